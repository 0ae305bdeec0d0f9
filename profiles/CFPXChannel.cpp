/*
 * Reads, holds and writes one channel of a fixture profile together with its sets of presets.
 * readXml takes the attributes first, because the type settles the colours and whether presets
 * come from the file or from generatePresets, then walks the child elements and finally picks the
 * default preset. writeXml stores the data in the same element order, less the presets that can be
 * generated again. Lookups by position or DMX value walk the sets in order. The 16-bit flags are
 * kept as the profile states them, and pairedChannel checks them against the mode when asked.
 */
#include "CFPXChannel.h"

#include "CFPXBeam.h"
#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "CFPXPreset.h"
#include "FPXAttributes.h"
#include "QtFPX.h"
#include "QtFPXBuilder.h"
#include "VexXmlWriters.h"

#include <QDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Reading and writing share these names, so changing one makes the matching data in files already
// saved unreadable.
const QLatin1String kChannel("FPXCHANNEL");
const QLatin1String kType("FPXCHANNELTYPE");
const QLatin1String kName("FPXCHANNELNAME");
const QLatin1String kTypeIndex("FPXCHANNELTYPEINDEX");
const QLatin1String kIcon("FPXCHANNELICON");
const QLatin1String kMsb("FPXCHANNELMSB");
const QLatin1String kLsb("FPXCHANNELLSB");
const QLatin1String kPartner("FPXCHANNEL16BITSINDEX");
const QLatin1String kTwoSets("FPXCHANNEL2PRESETS");
const QLatin1String kLinkIndex("FPXCHANNEL2PRESETSINDEX");
const QLatin1String kColorMin("FPXCHANNELCOLORMIN");
const QLatin1String kColorMax("FPXCHANNELCOLORMAX");
const QLatin1String kRanges("FPXCHANNELDMXRANGES");
const QLatin1String kRangeCount("FPXCHANNELNBRANGE");
const QLatin1String kRange("FPXCHANNELDMXRANGE");
const QLatin1String kRangeIndex("FPXCHANNELRANGEINDEX");
const QLatin1String kRangeMin("FPXCHANNELRANGEMIN");
const QLatin1String kRangeMax("FPXCHANNELRANGEMAX");
const QLatin1String kBeams("FPXBEAMS");
const QLatin1String kBeamCount("FPXNBBEAM");
const QLatin1String kBeam("FPXBEAM");
const QLatin1String kBeamIndex("FPXBEAMINDEX");
const QLatin1String kPresets("FPXPRESETS");
// Accepted when reading in place of FPXPRESETS; writing uses FPXPRESETS for each set, including
// the second.
const QLatin1String kPresets2("FPXPRESETS2");
const QLatin1String kPresetCount("FPXNBPRESET");
const QLatin1String kPreset("FPXPRESET");

// The types whose two end colours are stored in the file. Types 25 to 30 get fixed colours on
// reading, so writing leaves theirs out.
bool hasEmitterColors(int type)
{
    return type == 31 || (type >= 43 && type <= 52);
}

// Stands in for the upper end colour when the file has none; a type not listed gets white.
QColor defaultColorMax(int type)
{
    switch (type) {
    case 43: return QColor(254, 255, 178);
    case 44: return QColor(223, 251, 253);
    case 45: return QColor(255, 190, 0);
    case 46: return QColor(85, 12, 170);
    case 48: return QColor(213, 255, 0);
    default: return QColor(Qt::white);
    }
}

// What generatePresets chooses for a channel type. A type of 0 means the plain range, and the icon
// and colours are then not used.
struct GeneratedPreset
{
    int type;
    const char *icon;
    QColor color1;
    QColor color2;
};

} // namespace

// The sets own their presets, so a preset handed to a channel must not be deleted elsewhere or
// placed in a second channel.
CFPXPresetArray::~CFPXPresetArray()
{
    for (const QList<CFPXPreset *> &set : qAsConst(*this))
        qDeleteAll(set);
}

CFPXChannel::CFPXChannel() = default;

CFPXChannel::CFPXChannel(const CFPXChannel &other)
    : m_type(other.m_type)
    , m_name(other.m_name)
    , m_index(other.m_index)
    , m_typeIndex(other.m_typeIndex)
    , m_isMsb(other.m_isMsb)
    , m_isLsb(other.m_isLsb)
    , m_hasTwoPresetSets(other.m_hasTwoPresetSets)
    , m_isLinkTarget(other.m_isLinkTarget)
    , m_partnerIndex(other.m_partnerIndex)
    , m_linkIndex(other.m_linkIndex)
    , m_rangeCount(other.m_rangeCount)
    , m_colorMin(other.m_colorMin)
    , m_colorMax(other.m_colorMax)
    , m_beamIndexes(other.m_beamIndexes)
    , m_dmxRanges(other.m_dmxRanges)
{
    // Each channel deletes its own presets, so the copy needs clones; sharing the pointers would
    // delete every preset twice.
    QtFPXBuilder *builder = QtFPX::instance()->builder();
    for (const QList<CFPXPreset *> &set : other.m_presets) {
        QList<CFPXPreset *> copies;
        copies.reserve(set.size());
        for (const CFPXPreset *preset : set) {
            CFPXPreset *copy = builder->copyPreset(preset);
            // Targets are resolved again by the mode the copy joins.
            copy->setTarget(nullptr);
            copies.append(copy);
        }
        addPresetSet(copies);
    }
    // The default preset must be one of the copy's own presets.
    updateDefaultPreset();
}

CFPXChannel::~CFPXChannel() = default;

CFPXChannel::FeatureKind CFPXChannel::featureKindOfType(int type)
{
    switch (type) {
    case 7:
        return Dimmer;
    case 5: case 6:
        return Color;
    case 1: case 2:
        return Position;
    case 8: case 9: case 10: case 11: case 12: case 32:
        return Gobo;
    case 13: case 15: case 17: case 19: case 20: case 21:
        return Beam;
    case 14: case 16:
        return Focus;
    default:
        break;
    }
    // Type 53 lies outside both ranges and so counts as Other.
    if ((type >= 25 && type <= 31) || (type >= 43 && type <= 52))
        return Color;
    return Other;
}

int CFPXChannel::modeChannelCount() const
{
    return m_mode ? m_mode->channelCount() : 0;
}

// Without a mode there is nothing to check the pair against, so the stated flags are taken as they
// are.
bool CFPXChannel::pairResolves() const
{
    if (!m_mode)
        return true;
    return pairedChannel() != nullptr;
}

CFPXChannel *CFPXChannel::pairedChannel() const
{
    if (!m_mode || !(m_isMsb || m_isLsb))
        return nullptr;
    // A partner index outside the mode, or one that names the channel itself, makes no pair.
    if (m_partnerIndex < 0 || m_partnerIndex >= m_mode->channelCount() || m_partnerIndex == m_index)
        return nullptr;
    CFPXChannel *other = m_mode->channelAt(m_partnerIndex);
    if (!other || other == this)
        return nullptr;
    // The halves must name each other and state opposite roles; anything
    // else would let one half act as a pair while the other does not.
    const bool opposite = m_isMsb ? (other->m_isLsb && !other->m_isMsb) : other->m_isMsb;
    // A coarse channel 3 naming 4 and a fine channel 4 naming 3 form a pair. If channel 4 named 5
    // instead, channel 3 would get null here.
    return opposite && other->m_partnerIndex == m_index ? other : nullptr;
}

void CFPXChannel::addDmxRange(const CFPXDmxRange &range)
{
    m_dmxRanges.append(range);
    // Keeps the count in step with the list; writeXml stores this count beside the ranges.
    ++m_rangeCount;
}

void CFPXChannel::setIndex(int index)
{
    m_index = index;
    for (const QList<CFPXPreset *> &set : qAsConst(m_presets)) {
        for (CFPXPreset *preset : set) {
            // A preset that names another channel as its own is passed over, since its index
            // follows that channel.
            if (preset->channel() == this)
                preset->channelIndexChanged(index);
        }
    }
}

void CFPXChannel::addPresetSet(const QList<CFPXPreset *> &set)
{
    // An empty set takes no place in the list, so later sets move up: if the first set of a file
    // is empty, the second becomes set 0.
    if (set.isEmpty())
        return;
    for (CFPXPreset *preset : set)
        preset->setChannel(this);
    m_presets.append(set);
}

int CFPXChannel::presetCount() const
{
    int count = 0;
    for (const QList<CFPXPreset *> &set : m_presets)
        count += set.size();
    return count;
}

QList<CFPXPreset *> CFPXChannel::presetSet(int i) const
{
    // A position outside the list gives an empty list, not an error.
    return i >= 0 && i < m_presets.size() ? m_presets.at(i) : QList<CFPXPreset *>();
}

// A negative number asks for the presets of all sets, joined in set order.
QList<CFPXPreset *> CFPXChannel::presetList(int s) const
{
    if (s >= 0)
        return presetSet(s);
    QList<CFPXPreset *> all;
    for (const QList<CFPXPreset *> &set : m_presets)
        all.append(set);
    return all;
}

CFPXPreset *CFPXChannel::findPreset(int n) const
{
    if (n < 0)
        return nullptr;
    // The position counts on from one set to the next. With sets of 3 and 2 presets, 4 passes the
    // first set, becomes 1 and gives the second preset of the second set.
    for (const QList<CFPXPreset *> &set : m_presets) {
        if (n < set.size())
            return set.at(n);
        n -= set.size();
    }
    return nullptr;
}

CFPXPreset *CFPXChannel::presetForValue(quint8 v) const
{
    for (const QList<CFPXPreset *> &set : m_presets) {
        for (CFPXPreset *preset : set) {
            // Both ends belong to the range, and the first match wins where ranges overlap: with 0
            // to 127 before 100 to 200, the value 110 gives the first preset.
            if (preset->dmxStart() <= v && v <= preset->dmxEnd())
                return preset;
        }
    }
    return nullptr;
}

// The pointer leads into the channel's own sets, so this has to run again after presets are added
// or their default flags change. Of several defaults the first in set order is used, and with none
// the pointer is null.
void CFPXChannel::updateDefaultPreset()
{
    m_defaultPreset = nullptr;
    for (const QList<CFPXPreset *> &set : m_presets) {
        for (CFPXPreset *preset : set) {
            if (preset->isDefault()) {
                m_defaultPreset = preset;
                return;
            }
        }
    }
}

bool CFPXChannel::isSharedByBeams() const
{
    // The beams are reached through the mode, so without a mode or a profile the answer is false.
    // CFPXBeam::analyse then treats a default dimmer preset as the beam's own.
    const CFPXFixture *profile = m_mode ? m_mode->profile() : nullptr;
    if (!profile)
        return false;
    int count = 0;
    for (const CFPXBeam *beam : profile->beams()) {
        // The walk stops at the second beam that has the channel, as the exact number does not
        // matter.
        if (beam->hasChannel(this) && ++count > 1)
            return true;
    }
    return false;
}

// For these types readPresetSet passes over the presets in the file and leaves them to
// generatePresets. That builds none for types 49 to 52 and only the plain range for 53.
bool CFPXChannel::presetsAreGenerated() const
{
    return m_type == 1 || m_type == 2 || (m_type >= 25 && m_type <= 31)
        || (m_type >= 43 && m_type <= 53);
}

// The count stated in the file is not read; addDmxRange counts the ranges really found.
void CFPXChannel::readRanges(QXmlStreamReader &reader)
{
    fpxReadChildren(reader, [&] {
        if (reader.name() != kRange)
            return;
        const QXmlStreamAttributes a = reader.attributes();
        CFPXDmxRange range;
        range.index = fpxByteAttribute(a, kRangeIndex);
        range.min = fpxByteAttribute(a, kRangeMin);
        range.max = fpxByteAttribute(a, kRangeMax);
        addDmxRange(range);
    });
}

void CFPXChannel::readBeams(QXmlStreamReader &reader)
{
    fpxReadChildren(reader, [&] {
        // Only the numbers are kept, in file order and with repeats; nothing is matched to a beam
        // here.
        if (reader.name() == kBeam)
            m_beamIndexes.append(fpxIntAttribute(reader.attributes(), kBeamIndex));
    });
}

bool CFPXChannel::readPresetSet(QXmlStreamReader &reader)
{
    // Starts as the count stated in the file and drops by one for each preset left out, so that
    // the comparison at the end still works. A stated 3 with one unreadable preset becomes 2 and
    // matches the two kept.
    int expected = fpxIntAttribute(reader.attributes(), kPresetCount);
    int position = 0;
    const bool skipFilePresets = presetsAreGenerated();
    QList<CFPXPreset *> set;
    QtFPXBuilder *builder = QtFPX::instance()->builder();

    const bool intact = fpxReadChildren(reader, [&] {
        if (reader.name() != kPreset && reader.name() != kPresets2)
            return;
        if (skipFilePresets) {
            --expected;
            return;
        }
        CFPXPreset *preset = builder->createPreset();
        preset->setId(position);
        preset->setChannel(this);
        // Counts a preset before it is known to be readable, so ids follow the place in the file:
        // if the second of three fails, the others keep ids 0 and 2.
        ++position;
        if (preset->readXml(reader)) {
            set.append(preset);
        } else {
            delete preset;
            --expected;
        }
    });

    // The channel does not own these presets until addPresetSet, so a broken read has to delete
    // them here.
    if (!intact) {
        qDeleteAll(set);
        return false;
    }
    // A set left with one preset, once the presets this reader regenerates
    // are out, holds its default. Decided after the walk and by what the set
    // holds, which is the count saving writes: a dropped preset after the
    // kept one, or a count that disagrees with the presets, must not make
    // the set mean something else once saved and read again.
    if (set.size() == 1)
        set.first()->setDefault(true);
    addPresetSet(set);
    // A wrong count is only reported; the presets that were read stay in the channel.
    return expected == set.size();
}

bool CFPXChannel::readXml(QXmlStreamReader &reader)
{
    if (!reader.isStartElement())
        return false;

    const QXmlStreamAttributes a = reader.attributes();
    m_type = fpxIntAttribute(a, kType);
    m_name = a.value(kName).toString();
    m_typeIndex = fpxIntAttribute(a, kTypeIndex);
    m_icon = a.value(kIcon).toString();
    // The partner index is read only when one of the two flags is set, and the coarse flag wins if
    // the file states both.
    m_isMsb = fpxFlagAttribute(a, kMsb);
    if (m_isMsb) {
        m_partnerIndex = fpxIntAttribute(a, kPartner);
    } else {
        m_isLsb = fpxFlagAttribute(a, kLsb);
        if (m_isLsb)
            m_partnerIndex = fpxIntAttribute(a, kPartner);
    }
    m_hasTwoPresetSets = fpxFlagAttribute(a, kTwoSets);
    m_linkIndex = fpxIntAttribute(a, kLinkIndex);

    // The colours have to be settled before generatePresets runs, because some generated presets
    // take theirs from the channel.
    switch (m_type) {
    case 25: m_colorMin = Qt::black; m_colorMax = QColor(255, 0, 0); break;
    case 26: m_colorMin = Qt::black; m_colorMax = QColor(0, 255, 0); break;
    case 27: m_colorMin = Qt::black; m_colorMax = QColor(0, 0, 255); break;
    case 28: m_colorMin = Qt::white; m_colorMax = QColor(0, 255, 255); break;
    case 29: m_colorMin = Qt::white; m_colorMax = QColor(255, 0, 255); break;
    case 30: m_colorMin = Qt::white; m_colorMax = QColor(255, 255, 0); break;
    default:
        if (hasEmitterColors(m_type)) {
            if ((m_type == 31 || m_type == 47) && a.hasAttribute(kColorMin)) {
                // Older editors saved every emitter as white or extra colour
                // and told them apart only by name.
                const QString lower = m_name.toLower();
                // A channel of type 31 named "Amber" becomes type 45 here, so both the default
                // colour below and the generated preset are those of amber.
                if (lower == QLatin1String("amber"))
                    m_type = 45;
                else if (lower == QLatin1String("ww") || lower == QLatin1String("warm white"))
                    m_type = 43;
                else if (lower == QLatin1String("cw") || lower == QLatin1String("cold white"))
                    m_type = 44;
                else if (lower == QLatin1String("uv"))
                    m_type = 46;
                else if (lower == QLatin1String("lime"))
                    m_type = 48;
            }
            m_colorMin = a.hasAttribute(kColorMin) ? fpxColorAttribute(a, kColorMin)
                                                   : QColor(Qt::black);
            m_colorMax = a.hasAttribute(kColorMax) ? fpxColorAttribute(a, kColorMax)
                                                   : defaultColorMax(m_type);
        }
        break;
    }

    // Children come in a fixed order; one out of order is passed over. Every
    // child is consumed whole, so the loop ends on this channel's own end
    // element and never reads into the next channel.
    enum Stage { BeforeRanges, BeforeBeams, InPresets };
    Stage stage = BeforeRanges;
    bool result = true;
    const bool intact = fpxReadChildren(reader, [&] {
        const QStringRef name = reader.name();
        // Ranges are taken once and only before beams or presets; the stage moves forward and
        // never back.
        if (name == kRanges && stage == BeforeRanges) {
            readRanges(reader);
            stage = BeforeBeams;
        } else if (name == kBeams && stage != InPresets) {
            readBeams(reader);
            // Skips ahead to the presets, so a second beam list is passed over and its indexes are
            // not added to the first.
            stage = InPresets;
        } else if (name == kPresets || name == kPresets2) {
            stage = InPresets;
            result = readPresetSet(reader);
        }
    });
    // After a broken read the steps below are left out: no presets are generated and no default is
    // chosen.
    if (!intact)
        return false;

    // While the mode is still being read the partner may not exist yet, so
    // the stated flag decides here.
    if (!m_isLsb)
        generatePresets();

    // Pan and tilt channels lose their file name: type 1 is called X and type 2 Y, with a micro
    // sign in front for the fine half.
    const QChar micro(0xB5);
    if (m_type == 1)
        m_name = m_isLsb ? QString(micro) + QLatin1Char('X') : QStringLiteral("X");
    else if (m_type == 2)
        m_name = m_isLsb ? QString(micro) + QLatin1Char('Y') : QStringLiteral("Y");

    // generatePresets does this itself when it adds a preset, but it returns early for a channel
    // whose presets came from the file, which gets its default here.
    updateDefaultPreset();
    return result;
}

void CFPXChannel::generatePresets()
{
    // Presets already in place are kept, so a repeated call adds nothing. A fine half gets none,
    // because it shows those of its partner.
    if (presetCount() > 0 || isLsb())
        return;

    static const QColor black(Qt::black);
    static const QColor white(Qt::white);
    // The type stays 0 for a channel type without a case of its own, and that selects the plain
    // range below.
    GeneratedPreset g{0, nullptr, white, white};
    switch (m_type) {
    case 1: g = {63, "Tessary/icon/Presets/PanTilt/pan", white, white}; break;
    case 2: g = {64, "Tessary/icon/Presets/PanTilt/tilt", white, white}; break;
    case 25: g = {65, "Tessary/icon/Presets/Color/Red", QColor(255, 0, 0), black}; break;
    case 26: g = {66, "Tessary/icon/Presets/Color/Green", QColor(0, 255, 0), black}; break;
    case 27: g = {67, "Tessary/icon/Presets/Color/Blue", QColor(0, 0, 255), black}; break;
    case 28: g = {69, "Tessary/icon/Presets/Color/Cyan", QColor(0, 255, 255), black}; break;
    case 29: g = {70, "Tessary/icon/Presets/Color/Magenta", QColor(255, 0, 255), black}; break;
    case 30: g = {71, "Tessary/icon/Presets/Color/Yellow", QColor(255, 255, 0), black}; break;
    case 31: g = {78, "Tessary/icon/Presets/Color/White", QColor(255, 255, 255), black}; break;
    case 43: g = {79, "Tessary/icon/Presets/Color/warmwhite", QColor(254, 255, 178), black}; break;
    case 44: g = {80, "Tessary/icon/Presets/Color/coldwhite", QColor(223, 251, 253), black}; break;
    case 45: g = {81, "Tessary/icon/Presets/Color/amber", QColor(255, 190, 0), black}; break;
    case 46: g = {82, "Tessary/icon/Presets/Color/uv", QColor(85, 12, 170), black}; break;
    // The extra colour takes both colours from the channel, and lime its second one, so the
    // channel's colours must be set before this point.
    case 47: g = {83, "Tessary/icon/Presets/Color/extraClr", m_colorMax, m_colorMin}; break;
    case 48: g = {84, "Tessary/icon/Presets/Color/lime", QColor(213, 255, 0), m_colorMin}; break;
    // The channel is left without presets, and CFPXBeam::analyse skips such a channel when it
    // sorts presets by role.
    case 49: case 50: case 51: case 52:
        return;
    default:
        break;
    }

    CFPXPreset *preset = nullptr;
    if (g.type == 0) {
        // Channels without presets of their own get one plain range so that
        // every channel can be set; it is neither default nor proportional.
        preset = new CFPXPreset;
        preset->setDmxStart(0);
        preset->setDmxEnd(255);
        preset->setDmxDefault(0);
    } else {
        preset = QtFPX::instance()->builder()->createPreset();
        preset->setType(g.type);
        // Pan and tilt presets have fixed names; the others take the channel's name as it is at
        // this moment, so a later renaming does not reach them.
        preset->setName(g.type == 63 ? QStringLiteral("Pan")
                        : g.type == 64 ? QStringLiteral("Tilt") : m_name);
        preset->setIconPath(QDir::toNativeSeparators(QString::fromLatin1(g.icon)));
        preset->setColor1(g.color1);
        preset->setColor2(g.color2);
        preset->setFullRangeDefaults(255);
    }
    addPresetSet({preset});
    // The channel had no presets until now, so its default has to be looked for again.
    updateDefaultPreset();
}

namespace {

// The preset generatePresets gives a channel without presets of its own: read
// back from a file it would be a set's lone preset, and so the default.
bool isGeneratedPlainRange(const CFPXPreset &p)
{
    // Every value has to match. A range that ends at 200, or one that was given a name, no longer
    // counts as generated.
    return p.type() == 0 && p.dmxStart() == 0 && p.dmxEnd() == 255 && p.dmxDefault() == 0 && !p.isDefault()
        && !p.showDimmer() && p.name().isEmpty() && p.iconPath().isEmpty();
}

} // namespace

void CFPXChannel::writeXml(QXmlStreamWriter &writer) const
{
    writer.writeStartElement(kChannel);
    writeIntAttribute(writer, kType, m_type);
    writer.writeAttribute(kName, m_name);
    writeIntAttribute(writer, kTypeIndex, m_typeIndex);
    writer.writeAttribute(kIcon, m_icon);
    if (hasEmitterColors(m_type)) {
        writeIntAttribute(writer, kColorMin, colorToInt(m_colorMin));
        writeIntAttribute(writer, kColorMax, colorToInt(m_colorMax));
    }
    // The flags are written as the profile stated them, resolving or not.
    if (m_isMsb) {
        fpxWriteFlag(writer, kMsb, true);
        fpxWriteFlag(writer, kLsb, false);
        writeIntAttribute(writer, kPartner, m_partnerIndex);
    } else {
        fpxWriteFlag(writer, kMsb, false);
        if (m_isLsb) {
            fpxWriteFlag(writer, kLsb, true);
            writeIntAttribute(writer, kPartner, m_partnerIndex);
        } else {
            fpxWriteFlag(writer, kLsb, false);
        }
    }
    // Ranges, beams and presets go out in this order because readXml passes over ranges or beams
    // that come too late. Ranges are stored only for a channel with two preset sets.
    if (m_hasTwoPresetSets) {
        fpxWriteFlag(writer, kTwoSets, true);
        writeIntAttribute(writer, kLinkIndex, m_linkIndex);
        writer.writeStartElement(kRanges);
        writeIntAttribute(writer, kRangeCount, m_rangeCount);
        // Guards the list access should the count be larger than the number of ranges held.
        const int count = qMin(m_rangeCount, m_dmxRanges.size());
        for (int i = 0; i < count; ++i) {
            const CFPXDmxRange &range = m_dmxRanges.at(i);
            writer.writeStartElement(kRange);
            writeIntAttribute(writer, kRangeIndex, range.index);
            writeIntAttribute(writer, kRangeMin, range.min);
            writeIntAttribute(writer, kRangeMax, range.max);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    } else {
        fpxWriteFlag(writer, kTwoSets, false);
    }
    if (!m_beamIndexes.isEmpty()) {
        writer.writeStartElement(kBeams);
        writeIntAttribute(writer, kBeamCount, m_beamIndexes.size());
        for (int index : m_beamIndexes) {
            writer.writeStartElement(kBeam);
            writeIntAttribute(writer, kBeamIndex, index);
            writer.writeEndElement();
        }
        writer.writeEndElement();
    }
    // A fine half shows its partner's presets; they are stored with the
    // partner only.
    if (!isLsb()) {
        // Stored, the generated plain range would come back as a file's
        // lone preset, which becomes the default.
        const bool plainRangeOnly = m_presets.size() == 1 && m_presets.first().size() == 1
            && isGeneratedPlainRange(*m_presets.first().first());
        // A set whose presets are all left out is still written, with a count of 0. On reading it
        // adds no set, and generatePresets then fills the gap.
        for (const QList<CFPXPreset *> &set : m_presets) {
            // The count is an attribute and has to be written before the presets, hence the
            // separate pass. Its test must agree with the one in the loop below, or readPresetSet
            // finds a count that does not match and returns false.
            int written = 0;
            for (const CFPXPreset *preset : set)
                written += plainRangeOnly || CFPXPreset::isGeneratedType(preset->type()) ? 0 : 1;
            writer.writeStartElement(kPresets);
            writeIntAttribute(writer, kPresetCount, written);
            for (const CFPXPreset *preset : set) {
                if (!plainRangeOnly && !CFPXPreset::isGeneratedType(preset->type()))
                    preset->writeXml(writer);
            }
            writer.writeEndElement();
        }
    }
    writer.writeEndElement();
}
