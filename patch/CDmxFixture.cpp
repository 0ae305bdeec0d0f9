/*
 * Builds a patched DMX fixture from its profile and moves it to and from XML. Building creates a
 * channel for each profile channel, the beams, and a wheel state for each wheel image; readXml
 * then lays stored attributes, flags and beam offsets over them, so the profile has to be applied
 * first or there is nothing to receive them. replaceProfile moves the fixture to a matching
 * profile object while keeping its beams, channels and wheel states. Changes of address or
 * structure advance the patch generation, and a new address also marks the tooltip stale until
 * toolTip() rebuilds it.
 */
#include "CDmxFixture.h"

#include "CChannel.h"
#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXWheelImage.h"
#include "CFixtureBeam.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "QtVexWord.h"
#include "VexXmlWriters.h"
#include "VexZlib.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <array>
#include <cmath>

namespace {

// Far above any real fixture (a mode has at most 65535 channels), small
// enough that a hostile FLAG cannot inflate without bound.
constexpr int kMaxFlagBytes = 1 << 20;

// The fallback stands only for an absent attribute: text that is not a number reads as 0, which is
// what toInt() gives when it fails.
int intAttribute(const QXmlStreamAttributes &attributes, const char *name, int missing = 0)
{
    const QStringRef value = attributes.value(QLatin1String(name));
    if (value.isNull())
        return missing;
    return value.toInt();
}

// The attributes a fixture element may carry. A record of 8,192 fixtures
// asked its element for each by name, and each ask scanned every attribute:
// one pass that files each attribute by its name's length and then its
// letters costs a tenth of that.
enum FixtureAttribute {
    AttrVexUid,
    AttrName,
    AttrIndex,
    AttrShape,
    AttrSize,
    AttrPosX,
    AttrPosY,
    AttrAngle,
    AttrControlPoints,
    AttrControlPoints2,
    AttrUnivers,
    AttrAddress,
    AttrInvertPan,
    AttrInvertTilt,
    AttrSwapPanTilt,
    AttrMinPan,
    AttrMaxPan,
    AttrMinTilt,
    AttrMaxTilt,
    AttrMinDimmer,
    AttrMaxDimmer,
    AttrFlag,
    // Stays last, since it sizes the name table and the value array.
    FixtureAttributeCount
};

// Spelled in the order of FixtureAttribute, which indexes this table; a name out of place would
// file its value under another attribute.
const char *const kFixtureAttributeNames[FixtureAttributeCount] = {
    "VEXUID", "NAME",    "INDEX",   "SHAPE", "SIZE",  "POSX",         "POSY",   "ANGLE",
    "CONTROLPOINTS", "CONTROLPOINTS2", "UNIVERS", "ADDRESS", "IPAN",  "ITILT", "SWAP_PANTILT", "MINPAN",
    "MAXPAN", "MINTILT", "MAXTILT", "MINDIMMER", "MAXDIMMER", "FLAG"};

// Each attribute's value as value() would give it: the first of that name,
// null when there is none.
struct FixtureAttributes
{
    // Views into the attributes given to the constructor, not copies, so that list has to outlive
    // this object.
    QStringRef values[FixtureAttributeCount];

    explicit FixtureAttributes(const QXmlStreamAttributes &attributes)
    {
        static const std::array<int, FixtureAttributeCount> lengths = [] {
            std::array<int, FixtureAttributeCount> out{};
            for (int k = 0; k < FixtureAttributeCount; ++k)
                out[size_t(k)] = int(qstrlen(kFixtureAttributeNames[k]));
            return out;
        }();
        for (const QXmlStreamAttribute &attribute : attributes) {
            const QStringRef name = attribute.qualifiedName();
            for (int k = 0; k < FixtureAttributeCount; ++k) {
                // The length test avoids comparing letters where it can: ITILT has five, so only
                // INDEX, SHAPE and ANGLE can be compared before its own entry. Passing over a
                // filled slot is what keeps the first of two equal names.
                if (lengths[size_t(k)] != name.size() || !values[k].isNull())
                    continue;
                if (name == QLatin1String(kFixtureAttributeNames[k], lengths[size_t(k)])) {
                    values[k] = attribute.value();
                    break;
                }
            }
        }
    }

    const QStringRef &value(FixtureAttribute k) const { return values[k]; }
    bool has(FixtureAttribute k) const { return !values[k].isNull(); }
    int toInt(FixtureAttribute k, int missing = 0) const { return has(k) ? values[k].toInt() : missing; }
};

// A patch repeats a few FLAG blocks over thousands of fixtures of the same
// mode: the last block read is kept inflated.
bool inflateFlagBlock(const QStringRef &text, QByteArray *flags)
{
    // Each thread keeps its own block, so no lock is needed. The kept flag tells the very first
    // call from a later one: without it an empty text would equal the empty keptText and never
    // reach the inflate.
    thread_local bool kept = false;
    thread_local bool keptOk = false;
    thread_local QString keptText;
    thread_local QByteArray keptFlags;
    if (!kept || text != keptText) {
        // Copied out, because the kept block outlives the element its text came from. A block that
        // fails is kept with its result too, so the same text is not inflated again.
        keptText = text.toString();
        keptFlags.clear();
        keptOk = inflateSyncFlush(QByteArray::fromHex(text.toLatin1()), &keptFlags, kMaxFlagBytes);
        kept = true;
    }
    *flags = keptFlags;
    return keptOk;
}

// Deflates the bytes with a sync flush and writes them as hex, the form inflateFlagBlock undoes.
// No bytes give an empty text, not a compressed empty block.
QByteArray channelByteBlock(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QByteArray();
    return deflateSyncFlush(bytes).toHex();
}

// "x,y;x,y": entries without both coordinates as integers are skipped
// rather than read past their end.
QVector<QPoint> parsePoints(const QStringRef &text)
{
    // From "10,20;7;x,3" only (10,20) comes out: "7" has one part and "x" fails toInt(). Parts
    // after the second are ignored.
    QVector<QPoint> points;
    const QVector<QStringRef> entries = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QStringRef &entry : entries) {
        const QVector<QStringRef> xy = entry.split(QLatin1Char(','));
        if (xy.size() < 2)
            continue;
        bool okX = false;
        bool okY = false;
        const int x = xy.at(0).trimmed().toInt(&okX);
        const int y = xy.at(1).trimmed().toInt(&okY);
        if (okX && okY)
            points.append(QPoint(x, y));
    }
    return points;
}

} // namespace

CDmxFixture::CDmxFixture(CFPXFixture *profile) : CFixture(&m_dmxAddr)
{
    m_profile = profile;
    if (m_profile)
        initFromProfile();
}

CDmxFixture::~CDmxFixture()
{
    qDeleteAll(m_wheelStates);
    m_wheelStates.clear();
}

void CDmxFixture::setAddress(const CFixtureAddr &address)
{
    // An address of another kind changes nothing: the old one stays and the generation does not
    // advance.
    if (address.kind != CFixtureAddr::Dmx)
        return;
    m_dmxAddr.address = address.address;
    m_dmxAddr.universe = address.universe;
    // Built when first asked for: a project opens thousands of fixtures.
    m_toolTipStale = true;
    patchgeneration::advance();
}

bool CDmxFixture::containsAddress(const CFixtureAddr &address) const
{
    // A fixture still at the null address matches nothing, not even the null address itself.
    if (address.kind != m_dmxAddr.kind || m_dmxAddr == CDmxAddr::null())
        return false;
    if (address.universe != m_dmxAddr.universe)
        return false;
    // Both ends are included: address 10 with 5 channels covers 10 to 14. Without channels the
    // last falls below the first and nothing matches.
    const int first = m_dmxAddr.address;
    const int last = first + channelCount() - 1;
    return address.address >= first && address.address <= last;
}

// Judged by the first beam alone and the profile's answer for index 0; both have to report mixing.
bool CDmxFixture::hasColorMixing() const
{
    if (m_beams.isEmpty() || !m_profile)
        return false;
    const CFPXBeam *pb = m_beams.first()->profileBeam();
    return pb && pb->hasColorMix() && m_profile->hasColorMix(0);
}

// Rebuilds the cached text and clears the stale mark. Placeholders are numbered by argument, not
// by place in the text, so %4, the profile's file name, comes before %2 and %3. Universe 2 with
// address 17 shows as "2.17".
void CDmxFixture::toolTip()
{
    const QString text = QtVexWord::tr("Name") + QStringLiteral(": %1\n") + QtVexWord::tr("Library")
        + QStringLiteral(": %4\n") + QtVexWord::tr("Address") + QStringLiteral(":%5.%2\n")
        + QtVexWord::tr("Number of channels") + QStringLiteral(": %3");
    // One pass, so that a name holding "%2" stays as typed.
    m_toolTipText = text.arg(displayName(), QString::number(m_dmxAddr.address),
                             QString::number(channelCount()),
                             m_profile ? m_profile->fileBaseName() : QString(),
                             QString::number(m_dmxAddr.universe));
    m_toolTipStale = false;
}

void CDmxFixture::deleteContent()
{
    qDeleteAll(m_channels);
    m_channels.clear();
    // Follows the change of the channel list, as it does in initFromProfile.
    linkFadeFlags();
    qDeleteAll(m_beams);
    m_beams.clear();
    qDeleteAll(m_wheelStates);
    m_wheelStates.clear();
    patchgeneration::advance();
}

void CDmxFixture::applyDefaultChannelFlags()
{
    QVector<int> types;
    types.reserve(m_channels.size());
    for (int i = 0; i < m_channels.size(); ++i) {
        // A channel the profile has no entry for gets type 0 instead of being skipped, so index i
        // means the same channel in both lists.
        const CFPXChannel *channel = m_profile ? m_profile->channelAt(i) : nullptr;
        types.append(channel ? channel->getType() : 0);
    }
    CChannel::applyDefaultFlags(m_channels, types);
}

// Old content goes first, so pointers to earlier beams, channels and wheel states are dead after
// this call, even when the profile is null and nothing replaces them.
void CDmxFixture::initFromProfile()
{
    deleteContent();
    if (!m_profile)
        return;
    // Only a starting size: readXml overwrites it, with 30 when SIZE is absent or 0.
    if (m_profile->fixtureType() == CFPXFixture::Strip)
        m_size = 10;

    // A builder, when the core has one, may supply its own kind of beam; the cast below relies on
    // that being a CFixtureBeam.
    QtVexCoreBuilder *builder = QtVexCore::instance()->coreBuilder();
    const QList<CFPXBeam *> &profileBeams = m_profile->beams();
    for (int i = 0; i < profileBeams.size(); ++i) {
        CFixtureBeam *beam = builder ? static_cast<CFixtureBeam *>(builder->createBeam(this, profileBeams.at(i), i))
                                     : new CDmxFixtureBeam(this, profileBeams.at(i), i);
        // A null beam is left out, which moves later beams up one position and makes the list
        // shorter than the profile's. replaceProfile refuses a fixture in that state.
        if (beam)
            m_beams.append(beam);
    }
    const int count = m_profile->channelCount();
    m_channels.reserve(count);
    for (int i = 0; i < count; ++i) {
        auto *channel = new CChannel;
        channel->setFixture(this);
        m_channels.append(channel);
    }
    linkFadeFlags();
    // Keyed by the address of the profile's image object, so the keys mean something only for this
    // profile object; replaceProfile has to key them anew.
    for (const CFPXWheelImage *image : m_profile->wheelImages())
        m_wheelStates.insert(image, new CFPXWheelState(image));
    applyDefaultChannelFlags();
    updateBoundingRect();
    patchgeneration::advance();
}

// Everything is checked before anything changes, so false means the fixture is untouched. The
// match rests on the file's base name and the channel and beam counts. The old profile must still
// be alive during the call, as its wheel list is read here.
bool CDmxFixture::replaceProfile(CFPXFixture *profile)
{
    if (!profile || !m_profile)
        return false;
    if (profile->fileBaseName() != m_profile->fileBaseName()
        || profile->channelCount() != m_profile->channelCount()
        || profile->beamCount() != m_profile->beamCount() || profile->beamCount() != m_beams.size())
        return false;

    for (int i = 0; i < m_beams.size(); ++i) {
        CFixtureBeam *beam = m_beams.at(i);
        CFPXBeam *pb = profile->beamAt(i);
        beam->setProfileBeam(pb);
        // Taken from the new profile at the current size, replacing any offset readXml set from a
        // BEAM element.
        beam->setOffset(CFixtureBeam::scaledOffset(float(m_size), float(m_size), *pb));
    }

    // Wheel states follow their wheel by position: the reloaded profile has
    // new image objects for the same wheels.
    const QList<CFPXWheelImage *> &oldImages = m_profile->wheelImages();
    const QList<CFPXWheelImage *> &newImages = profile->wheelImages();
    QMap<const CFPXWheelImage *, CFPXWheelState *> rekeyed;
    for (int i = 0; i < newImages.size(); ++i) {
        // take() removes the state from the old map, so what stays there belongs to wheels the new
        // profile lacks and can be deleted after the loop. Going from three wheels to two keeps
        // states 0 and 1 and deletes state 2; going from two to three gives the last wheel a fresh
        // state.
        CFPXWheelState *state = i < oldImages.size() ? m_wheelStates.take(oldImages.at(i)) : nullptr;
        if (!state)
            state = new CFPXWheelState;
        state->wheelImage = newImages.at(i);
        rekeyed.insert(newImages.at(i), state);
    }
    qDeleteAll(m_wheelStates);
    m_wheelStates = rekeyed;

    // Switched only after the wheel loop, which reads the old profile's image list by reference.
    m_profile = profile;
    applyDefaultChannelFlags();
    updateBoundingRect();
    patchgeneration::advance();
    return true;
}

void CDmxFixture::writeXml(QXmlStreamWriter &writer) const
{
    const int type = m_profile ? m_profile->fixtureType() : 0;
    // Compares enum order: pan and tilt settings are written only for types placed before Trad, so
    // reordering the types would change what is saved.
    const bool moving = type < CFPXFixture::Trad;

    writer.writeStartElement(QStringLiteral("FIXTURE"));
    writeIntAttribute(writer, QStringLiteral("TYPE"), fixtureKind());
    writer.writeAttribute(QStringLiteral("VEXUID"), uuid());
    writer.writeAttribute(QStringLiteral("NAME"), m_name);
    writeIntAttribute(writer, QStringLiteral("INDEX"), m_index);
    writeIntAttribute(writer, QStringLiteral("SHAPE"), m_shape);
    writeIntAttribute(writer, QStringLiteral("SIZE"), m_size);
    writeIntAttribute(writer, QStringLiteral("POSX"), m_position.x());
    writeIntAttribute(writer, QStringLiteral("POSY"), m_position.y());
    writeFloatAttribute(writer, QStringLiteral("ANGLE"), m_angle);
    if (!m_controlPoints.isEmpty()) {
        QStringList entries;
        // Cut to whole numbers and padded to at least two characters: (5.8, 120) is written as
        // "05,120".
        for (const QPointF &p : m_controlPoints)
            entries << QStringLiteral("%1,%2").arg(int(p.x()), 2, 10, QLatin1Char('0')).arg(int(p.y()), 2, 10, QLatin1Char('0'));
        writer.writeAttribute(QStringLiteral("CONTROLPOINTS2"), entries.join(QLatin1Char(';')));
    }
    writeIntAttribute(writer, QStringLiteral("ADDRESS"), m_dmxAddr.address);
    writeIntAttribute(writer, QStringLiteral("UNIVERS"), m_dmxAddr.universe);
    if (moving) {
        if (m_invertPan)
            writeIntAttribute(writer, QStringLiteral("IPAN"), 1);
        if (m_invertTilt)
            writeIntAttribute(writer, QStringLiteral("ITILT"), 1);
        if (m_swapPanTilt)
            writeIntAttribute(writer, QStringLiteral("SWAP_PANTILT"), 1);
        // Limits are written as a pair once either end leaves the full range of 0 to 1, because
        // readXml looks for the MAX attribute alone before taking both.
        if (m_minPan > 0.0f || m_maxPan < 1.0f) {
            writeFloatAttribute(writer, QStringLiteral("MINPAN"), m_minPan);
            writeFloatAttribute(writer, QStringLiteral("MAXPAN"), m_maxPan);
        }
        if (m_minTilt > 0.0f || m_maxTilt < 1.0f) {
            writeFloatAttribute(writer, QStringLiteral("MINTILT"), m_minTilt);
            writeFloatAttribute(writer, QStringLiteral("MAXTILT"), m_maxTilt);
        }
    }
    if (m_minDimmer > 0.0f || m_maxDimmer < 1.0f) {
        writeFloatAttribute(writer, QStringLiteral("MINDIMMER"), m_minDimmer);
        writeFloatAttribute(writer, QStringLiteral("MAXDIMMER"), m_maxDimmer);
    }
    // The start tag has to stay open through this call: OUTMODE and FLAG are still to be written
    // as attributes, and a child element begun here would close it.
    writeExtraXml(writer);

    QByteArray outModes;
    QByteArray flags;
    outModes.reserve(m_channels.size());
    flags.reserve(m_channels.size());
    for (const CChannel *channel : m_channels) {
        outModes.append(char(quint8(channel->outMode())));
        flags.append(char(channel->flags()));
    }
    writer.writeAttribute(QStringLiteral("OUTMODE"), QString::fromLatin1(channelByteBlock(outModes)));
    writer.writeAttribute(QStringLiteral("FLAG"), QString::fromLatin1(channelByteBlock(flags)));

    for (int i = 0; i < m_beams.size(); ++i) {
        const CFixtureBeam *beam = m_beams.at(i);
        writer.writeStartElement(QStringLiteral("BEAM"));
        writeIntAttribute(writer, QStringLiteral("INDEX"), i);
        // Stored as an absolute position: a fixture at 100 with a beam offset of -15 writes 85.
        writeIntAttribute(writer, QStringLiteral("POSX"), m_position.x() + beam->offset().x());
        writeIntAttribute(writer, QStringLiteral("POSY"), m_position.y() + beam->offset().y());
        writer.writeEndElement();
    }
    writer.writeEndElement();
}

void CDmxFixture::readXml(QXmlStreamReader &reader)
{
    // The attributes are let go before the reader moves on: a copy still held
    // makes it copy its own list and text at the next element.
    {
        const QXmlStreamAttributes attributes = reader.attributes();
        const FixtureAttributes a(attributes);
        const QString uuid = a.value(AttrVexUid).toString();
        // Without a stored identifier the fixture keeps the one it has.
        if (!uuid.isEmpty())
            setUuid(uuid);
        setName(a.value(AttrName).toString());
        setIndex(a.toInt(AttrIndex));
        m_shape = a.toInt(AttrShape, Square);
        m_size = a.toInt(AttrSize);
        m_position = QPoint(a.toInt(AttrPosX), a.toInt(AttrPosY));
        // Whole degrees; a fraction from a hand-edited file is cut off.
        m_angle = float(std::trunc(a.value(AttrAngle).toDouble()));
        // Settled before the control points, whose older form uses half the size: with no SIZE, an
        // entry of 40,40 becomes 25,25.
        if (m_size == 0)
            m_size = 30;

        // When both forms are present the older one is used and the other ignored.
        if (a.has(AttrControlPoints)) {
            // The older form kept the corner of the symbol, not its centre.
            for (const QPoint &p : parsePoints(a.value(AttrControlPoints)))
                m_controlPoints.append(QPointF(p.x() - m_size / 2, p.y() - m_size / 2));
        } else if (a.has(AttrControlPoints2)) {
            for (const QPoint &p : parsePoints(a.value(AttrControlPoints2)))
                m_controlPoints.append(QPointF(p));
        }

        // The universe is kept whole: taken as 8 bits, universe 256 became 0,
        // which no buffer stands for.
        const int universe = a.toInt(AttrUnivers);
        // An absent or zero universe becomes 1, and 70000 becomes 65535.
        setAddress(CDmxAddr(quint16(a.toInt(AttrAddress)), quint16(qBound(1, universe, 0xFFFF))));

        m_invertPan = a.toInt(AttrInvertPan) != 0;
        m_invertTilt = a.toInt(AttrInvertTilt) != 0;
        m_swapPanTilt = a.toInt(AttrSwapPanTilt) != 0;
        // The maximum decides for the pair: without it both limits keep their present values, and
        // with it an absent minimum reads as 0. Tilt and dimmer below follow the same rule.
        if (a.has(AttrMaxPan)) {
            m_minPan = a.value(AttrMinPan).toFloat();
            m_maxPan = a.value(AttrMaxPan).toFloat();
        }
        if (a.has(AttrMaxTilt)) {
            m_minTilt = a.value(AttrMinTilt).toFloat();
            m_maxTilt = a.value(AttrMaxTilt).toFloat();
        }
        if (a.has(AttrMaxDimmer)) {
            m_minDimmer = a.value(AttrMinDimmer).toFloat();
            m_maxDimmer = a.value(AttrMaxDimmer).toFloat();
        }
        patchgeneration::advance();
        // Has to leave the reader on the FIXTURE start element, since the loop below looks for the
        // BEAM children from there.
        readExtraXml(reader);

        // Stored flags count only when they cover every channel exactly; the
        // profile's defaults stay otherwise.
        QByteArray flags;
        if (inflateFlagBlock(a.value(AttrFlag), &flags) && flags.size() == m_channels.size()) {
            for (int i = 0; i < m_channels.size(); ++i)
                m_channels.at(i)->setFlags(quint8(flags.at(i)));
        }
    }

    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("BEAM")) {
            const QXmlStreamAttributes b = reader.attributes();
            // An absent INDEX reads as -1 and fails the range check. The fixture's position is
            // already set by now, so subtracting it gives back the offset: 85 with the fixture at
            // 100 is -15.
            const int i = intAttribute(b, "INDEX", -1);
            if (i >= 0 && i < m_beams.size())
                m_beams.at(i)->setOffset(QPoint(intAttribute(b, "POSX") - m_position.x(),
                                                intAttribute(b, "POSY") - m_position.y()));
        }
        // CHANNEL elements of older files carried addresses the fixture now
        // derives itself.
        reader.skipCurrentElement();
    }

    // The size and offsets read above affect the beams' rectangles, so these are refreshed before
    // the fixture's own bounds.
    for (CFixtureBeam *beam : qAsConst(m_beams))
        beam->updateRect();
    updateBoundingRect();
}

// Asks the owner each time instead of storing an index, so there is none to keep in step when the
// channel list is rebuilt. A channel without a fixture gives -1.
int CChannel::indexInFixture() const
{
    const CFixture *owner = fixture();
    return owner ? owner->channelIndexOf(this) : -1;
}
