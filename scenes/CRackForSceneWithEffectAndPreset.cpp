/*
 * Turns an effect's level into channel data through a list of features, each pairing a preset with
 * a value range and the beams it acts on. Presets come in two sorts: those bound to a channel of a
 * fixture profile, and shared ones without a channel, which are told apart by type number.
 * Applying, writing and reading each branch on that difference. A channel preset is identified by
 * its place on the channel, and the same numbering serves for saving it and for finding its
 * counterpart in another mode of the profile. Features are applied in list order.
 */
#include "CRackForSceneWithEffectAndPreset.h"

#include "CDmxFixture.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "CFPXPreset.h"
#include "CFixtureBeam.h"
#include "CShow.h"
#include "VexXmlWriters.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

// The numbers are matched against a preset's type and are also what the PRESETS element stores for
// shared presets, so changing one would make saved projects name another preset.
enum SharedType {
    SharedDimmer = 4,
    SharedPan = 63,
    SharedTilt = 64,
    SharedRed = 65,
    SharedGreen = 66,
    SharedBlue = 67,
    SharedHue = 72,
    SharedSaturation = 73,
    SharedNothing = 74
};

// Null when the channel is null or belongs to no mode.
CFPXFixture *profileOf(const CFPXChannel *channel)
{
    return channel && channel->mode() ? channel->mode()->profile() : nullptr;
}

// The way back from a stored type number to the shared preset. Any other number, including the 0
// written for a feature without a preset, gives null, and the reader then drops that entry.
CFPXPreset *sharedPresetOfType(int type)
{
    switch (type) {
    case SharedDimmer: return CFPXPreset::dimmerPreset();
    case SharedPan: return CFPXPreset::panPreset();
    case SharedTilt: return CFPXPreset::tiltPreset();
    case SharedRed: return CFPXPreset::redPreset();
    case SharedGreen: return CFPXPreset::greenPreset();
    case SharedBlue: return CFPXPreset::bluePreset();
    case SharedHue: return CFPXPreset::huePreset();
    case SharedSaturation: return CFPXPreset::saturationPreset();
    default: return nullptr;
    }
}

} // namespace

CRackForSceneWithEffectAndPreset::~CRackForSceneWithEffectAndPreset() = default;

bool CRackForSceneWithEffectAndPreset::addFeature(CFPXPreset *preset, const QList<CFixtureBeam *> &beams, int index)
{
    EffectFeature feature;
    feature.preset = preset;
    for (CFixtureBeam *beam : beams)
        feature.beams.insert(beam, true);
    // The same preset may appear several times with different beams. The comparison covers the
    // on/off flags too, so a feature with one beam switched off does not count as a duplicate of
    // the same beams all on.
    for (const EffectFeature &f : qAsConst(m_features))
        if (f.preset == preset && f.beams == feature.beams)
            return false;
    // A negative lower end means that no lower end is set: applyFeaturesTo then scales from 0 and
    // writes nothing at level 0.
    if (preset && !preset->isProportional())
        feature.from = -1.0f;
    // An index outside the list, such as -1, appends; one equal to the size does the same through
    // insert.
    if (index < 0 || index > m_features.size())
        m_features.append(feature);
    else
        m_features.insert(index, feature);
    return true;
}

EffectFeature CRackForSceneWithEffectAndPreset::featureAt(int i) const
{
    // Gives a copy, so changes to it do not reach the rack; an index out of range gives a default
    // feature.
    return i >= 0 && i < m_features.size() ? m_features.at(i) : EffectFeature();
}

EffectFeature CRackForSceneWithEffectAndPreset::featureForPreset(const CFPXPreset *preset) const
{
    // The first match wins, though further features may use the same preset for other beams.
    for (const EffectFeature &f : m_features)
        if (f.preset == preset)
            return f;
    return EffectFeature();
}

void CRackForSceneWithEffectAndPreset::removeFeatureAt(int i)
{
    // Later features move down by one, so indexes a caller holds beyond this one are stale
    // afterwards.
    if (i >= 0 && i < m_features.size())
        m_features.remove(i);
}

void CRackForSceneWithEffectAndPreset::removeFeature(const CFPXPreset *preset)
{
    // Removes every feature of the preset, whatever its beams, unlike the lookup above, which
    // stops at the first.
    m_features.erase(std::remove_if(m_features.begin(), m_features.end(),
                                    [preset](const EffectFeature &f) { return f.preset == preset; }),
                     m_features.end());
}

void CRackForSceneWithEffectAndPreset::setFeatureRange(int i, float from, float to)
{
    if (i < 0 || i >= m_features.size())
        return;
    // The values are stored as given, without clamping; a negative from switches the feature to
    // having no lower end.
    m_features[i].from = from;
    m_features[i].to = to;
}

void CRackForSceneWithEffectAndPreset::setFeatureBeamOn(int i, CFixtureBeam *beam, bool on)
{
    if (i < 0 || i >= m_features.size())
        return;
    QHash<CFixtureBeam *, bool> &beams = m_features[i].beams;
    // Only beams the feature already lists can be switched. A beam turned off stays in the hash as
    // false, which matters because an empty hash means all beams, while one holding only false
    // entries means none.
    const auto it = beams.find(beam);
    if (it != beams.end())
        *it = on;
}

int CRackForSceneWithEffectAndPreset::presetPlace(const CFPXPreset *preset)
{
    const CFPXChannel *channel = preset ? preset->channel() : nullptr;
    if (!channel)
        return -1;
    // Places run on across the sets: with sets of 3 and 2 presets, the second preset of the second
    // set has place 4. A preset that is null, has no channel or is not on its channel gives -1.
    int place = 0;
    for (const QList<CFPXPreset *> &set : channel->presets()) {
        for (const CFPXPreset *p : set) {
            if (p == preset)
                return place;
            ++place;
        }
    }
    return -1;
}

void CRackForSceneWithEffectAndPreset::applyFeatures(FixtureDataHash &output, CFixtureBeam *beam, float level) const
{
    // Checked before the output table is asked for the fixture's record, so a rack without
    // features leaves the table alone.
    if (!beam || m_features.isEmpty())
        return;
    applyFeaturesTo(CShow::GetFixtureData(output, beam->fixture()), beam->index(), beam, level);
}

void CRackForSceneWithEffectAndPreset::applyFeaturesTo(CDmxFixtureData *record, int b, CFixtureBeam *beam,
                                                       float level) const
{
    for (const EffectFeature &f : m_features) {
        if (!f.preset)
            continue;
        // An empty hash lets every beam through; otherwise a beam that is missing or switched off
        // reads as false and is passed over.
        if (!f.beams.isEmpty() && !f.beams.value(beam))
            continue;
        const bool fromSet = f.from >= 0.0f;
        // With a range of 0.2 to 0.8, level 0.5 gives 0.2 + 0.6 * 0.5 = 0.5. With from at -1 and
        // to at 0.8, the same level gives 0.4.
        const float y = fromSet ? f.from + (f.to - f.from) * level : f.to * level;
        // A set range is written even when it yields 0. Without a lower end, a result of 0 is not
        // written, so the record keeps the value it already had.
        const bool write = fromSet || y > 0.0f;
        const CFPXChannel *channel = f.preset->channel();
        if (!channel) {
            // Each case ends in a continue of the feature loop, so shared presets never reach the
            // channel code below.
            switch (f.preset->type()) {
            case SharedDimmer:
                if (write)
                    record->setBeamDimmer(y, b);
                continue;
            case SharedPan:
                if (write)
                    record->setBeamPan(double(y), b);
                continue;
            case SharedTilt:
                if (write)
                    record->setBeamTilt(double(y), b);
                continue;
            case SharedRed:
                if (write)
                    record->setBeamRed(y, b);
                continue;
            case SharedGreen:
                if (write)
                    record->setBeamGreen(y, b);
                continue;
            case SharedBlue:
                if (write)
                    record->setBeamBlue(y, b);
                continue;
            case SharedHue:
                // Hue and saturation do not look at the write flag: they are set at 0 as well.
                record->setBeamHue(double(y), b);
                continue;
            case SharedSaturation:
                record->setBeamSaturation(double(y), b);
                continue;
            default:
                // A preset without a channel has nothing to apply to.
                continue;
            }
        }
        if (!write)
            continue;
        if (beam->hasChannel(channel)) {
            record->applyPresetLevel(f.preset, y);
            continue;
        }
        // The beam's fixture may run another mode, where the same function sits on a different
        // channel object. A place is only comparable within one profile, so a match from another
        // profile is passed over.
        const CFPXChannel *matching = beam->findMatchingChannel(channel);
        if (!matching || profileOf(matching) != profileOf(channel))
            continue;
        if (CFPXPreset *twin = matching->findPreset(presetPlace(f.preset)))
            record->applyPresetLevel(twin, y);
    }
}

bool CRackForSceneWithEffectAndPreset::writePresets(QXmlStreamWriter &writer) const
{
    // Without features the element is left out entirely.
    if (m_features.isEmpty())
        return true;
    writer.writeStartElement(QStringLiteral("PRESETS"));
    for (const EffectFeature &f : m_features) {
        writer.writeStartElement(QStringLiteral("PRESET"));
        const CFPXChannel *channel = f.preset ? f.preset->channel() : nullptr;
        if (channel) {
            const CFPXFixture *profile = profileOf(channel);
            writer.writeAttribute(QStringLiteral("FPXFIXTURE"), profile ? profile->uuid() : QString());
            writeIntAttribute(writer, QStringLiteral("FPXCHANNEL"), channel->index());
            // The place over all sets, which is what the reader looks up; a
            // place within one set would name another preset on a channel
            // with several sets.
            writeIntAttribute(writer, QStringLiteral("FPXPRESET"), presetPlace(f.preset));
        } else {
            // An empty FPXFIXTURE marks a shared preset for the reader, and FPXPRESET then holds a
            // type number instead of a place.
            writer.writeAttribute(QStringLiteral("FPXFIXTURE"), QString());
            writeIntAttribute(writer, QStringLiteral("FPXCHANNEL"), -1);
            writeIntAttribute(writer, QStringLiteral("FPXPRESET"), f.preset ? f.preset->type() : 0);
        }
        writeFloatAttribute(writer, QStringLiteral("MIN"), f.from);
        writeFloatAttribute(writer, QStringLiteral("MAX"), f.to);

        // A hash has no order; beams are written in patch order so that the
        // same rack always gives the same text.
        QVector<CFixtureBeam *> beams;
        for (auto it = f.beams.cbegin(); it != f.beams.cend(); ++it)
            if (it.value() && it.key())
                beams.append(it.key());
        // Fixture uuid decides first, then the beam index within the fixture; beams without a
        // fixture compare as an empty uuid and come first.
        std::sort(beams.begin(), beams.end(), [](const CFixtureBeam *l, const CFixtureBeam *r) {
            const QString lu = l->fixture() ? l->fixture()->uuid() : QString();
            const QString ru = r->fixture() ? r->fixture()->uuid() : QString();
            return lu != ru ? lu < ru : l->index() < r->index();
        });
        writer.writeStartElement(QStringLiteral("BEAMS"));
        for (const CFixtureBeam *beam : qAsConst(beams)) {
            writer.writeStartElement(QStringLiteral("BEAM"));
            writer.writeAttribute(QStringLiteral("FIXTURE"), beam->fixture() ? beam->fixture()->uuid() : QString());
            writeIntAttribute(writer, QStringLiteral("BEAMID"), beam->index());
            writer.writeEndElement();
        }
        writer.writeEndElement();
        writer.writeEndElement();
    }
    writer.writeEndElement();
    return true;
}

bool CRackForSceneWithEffectAndPreset::readPresets(QXmlStreamReader &reader)
{
    // Starts on the PRESETS start tag and stops on its end tag, so the element is consumed as
    // readChild requires. Features are added to those the rack already has.
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::Invalid)
            break;
        if (token == QXmlStreamReader::EndElement && reader.name() == QLatin1String("PRESETS"))
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() != QLatin1String("PRESET")) {
            reader.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes a = reader.attributes();
        const QString profileUuid = a.value(QLatin1String("FPXFIXTURE")).toString();
        const int presetNumber = a.value(QLatin1String("FPXPRESET")).toInt();
        CFPXPreset *preset = nullptr;
        if (profileUuid.isEmpty()) {
            // Fixture profiles must be registered before this runs: a uuid, channel or place that
            // cannot be resolved leaves the preset null, and the whole entry is skipped.
            preset = sharedPresetOfType(presetNumber);
        } else if (auto *profile = dynamic_cast<CFPXFixture *>(QVexUuidManager::findByUuid(profileUuid))) {
            if (CFPXChannel *channel = profile->channelAt(a.value(QLatin1String("FPXCHANNEL")).toInt()))
                preset = channel->findPreset(presetNumber);
        }
        if (!preset) {
            reader.skipCurrentElement();
            continue;
        }
        EffectFeature feature;
        feature.preset = preset;
        // Taken as stored, not through addFeature, so a saved -1 still means no lower end. A
        // missing MIN reads as 0, which is a set lower end.
        feature.from = a.value(QLatin1String("MIN")).toFloat();
        feature.to = a.value(QLatin1String("MAX")).toFloat();
        int depth = 0;
        while (!reader.atEnd()) {
            const QXmlStreamReader::TokenType t = reader.readNext();
            if (t == QXmlStreamReader::Invalid)
                break;
            if (t == QXmlStreamReader::EndElement) {
                // Depth counts the elements open inside PRESET. For BEAMS holding one BEAM it goes
                // 1, 2, 1, 0, and the next end tag, met at 0, is PRESET's own.
                if (depth-- == 0)
                    break;
                continue;
            }
            if (t != QXmlStreamReader::StartElement)
                continue;
            ++depth;
            if (reader.name() != QLatin1String("BEAM"))
                continue;
            const QXmlStreamAttributes b = reader.attributes();
            auto *fixture = dynamic_cast<CDmxFixture *>(
                QVexUuidManager::findByUuid(b.value(QLatin1String("FIXTURE")).toString()));
            const int beamId = b.value(QLatin1String("BEAMID")).toInt();
            // BEAMID is a position in the fixture's beam list; an entry whose fixture is gone or
            // has fewer beams now is ignored.
            if (fixture && beamId >= 0 && beamId < fixture->beams().size())
                feature.beams.insert(fixture->beams().at(beamId), true);
        }
        // A document that breaks off inside PRESET still leaves this feature in the list, but the
        // method then returns false.
        m_features.append(feature);
    }
    return !reader.hasError();
}
