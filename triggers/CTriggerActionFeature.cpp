/*
 * Reads and changes fixture attributes of beams for triggers: channel levels, presets, colours,
 * positions and the items of the feature board. The target mode picks the beams, either stored in
 * the target or currently selected. An action compares the event with the host's edit records,
 * collects new values in a ChangeTable and hands that to the host, while switching off goes to the
 * host directly. Feedback reads the same records without creating them. A stored level is relative
 * to its preset's DMX range, so much of the code converts between levels and bytes.
 */
#include "CTriggerActionFeature.h"

#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "CFPXPreset.h"
#include "CFixtureBeam.h"
#include "CFixtureBeamSelections.h"
#include "CShow.h"
#include "CTriggerHost.h"
#include "CTriggerSettings.h"
#include "QVexUuidManager.h"
#include "QtVexMappingManager.h"
#include "QtVexMappingManagerLock.h"
#include "QtVexWord.h"
#include "TriggerActionCode.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

typedef FixtureDataHash Table;

CTriggerHost *host()
{
    return CTriggerHost::instance();
}

// The changes of one perform; freed whatever happens to them.
struct ChangeTable
{
    Table table;
    ChangeTable() = default;
    // Copying is ruled out because the destructor frees what the table holds, and a second holder
    // would free it again.
    ChangeTable(const ChangeTable &) = delete;
    ChangeTable &operator=(const ChangeTable &) = delete;
    ~ChangeTable() { freeFixtureDataHash(table); }

    // Records are looked up by fixture, so beams of one fixture share a record and the setters
    // need the beam's index to tell them apart.
    CDmxFixtureData *of(const CFixtureBeam *beam) { return CShow::GetFixtureData(table, beam->fixture()); }
    void apply() { host()->changeFixtureData(table); }
};

// Null on either side counts as not held, so the loops that test with this skip a null beam before
// using it.
bool holds(const CFixtureBeam *beam, const CFPXChannel *channel)
{
    return beam && channel && beam->hasChannel(channel);
}

// In these modes the event's value is an amount added to the current level, so the action needs to
// know that level first.
bool isControlIncrement(int cMode)
{
    return cMode == ControlModeIncremental || cMode == ControlModeRelative || cMode == ControlModeVRelative;
}

// A 16-bit pair keeps its value in the fine half's entry.
const CFPXChannel *entryChannel(const CFPXChannel *channel)
{
    if (channel && channel->isMsb() && channel->pairedChannel())
        return channel->pairedChannel();
    return channel;
}

// The record's entry for a channel of its profile; null when the record's
// fixture has another profile or the entry lies past the record.
const SChannelValue *entryOf(const CDmxFixtureData *record, const CFPXChannel *channel)
{
    // A channel index has a meaning within its own profile alone. Without this test, the index of
    // a foreign channel would pick an unrelated entry of the record.
    if (!record || !channel || !record->fixture() || !record->fixture()->profile()
        || !record->fixture()->profile()->containsChannel(channel))
        return nullptr;
    const int c = entryChannel(channel)->index();
    // The pointer leads into the record itself, so it must not be kept longer than the record.
    return c >= 0 && c < record->channelCount() ? &record->channelValueAt(c) : nullptr;
}

// A stored level; a negative one stands for the preset's default.
float levelOf(const SChannelValue &entry)
{
    return entry.level < 0.0f ? CTriggerActionFeature::defaultLevel(entry.preset) : entry.level;
}

bool runsInReverse(const CFPXPreset *preset)
{
    return preset->paramMax() < preset->paramMin();
}

bool isCmyType(int type)
{
    return type == CFPXPreset::MixCyan || type == CFPXPreset::MixMagenta || type == CFPXPreset::MixYellow;
}

// The 16-bit value a pair's entry stands for, as the record reads it back:
// relative to its preset's range and direction. A level that came from two
// bytes can land just below its whole number after single-precision division
// and mirroring; the small allowance keeps it from losing one in the fine
// byte, as the record itself allows when it keeps a partner's byte. No
// preset reads as 0; a default level as the default byte in the coarse half.
int pairValue(const SChannelValue *entry)
{
    const CFPXPreset *p = entry ? entry->preset : nullptr;
    if (!p)
        return 0;
    if (entry->level < 0.0f)
        return int(p->dmxDefault()) * 256;
    // Two mirrorings can apply here, and a subtractive colour preset that also runs in reverse
    // gets both, which cancel out: 0.25 becomes 0.75 and then 0.25 again.
    double level = entry->level;
    if (runsInReverse(p))
        level = 1.0 - level;
    if (isCmyType(p->type()))
        level = 1.0 - level;
    // The range runs from the start byte with fine byte 0 to the end byte with fine byte 255. For
    // a preset on 0 to 127 the span is 127 * 256 + 255 = 32767, so level 1 gives 32767: coarse
    // 127, fine 255.
    const double start = double(p->dmxStart()) * 256.0;
    const double span = double(p->dmxEnd()) * 256.0 + 255.0 - start;
    // The allowance turns a sum of 32767.98 into 32768, where a bare floor would give 32767 and
    // change both bytes. The bounds keep the result within two bytes.
    return qBound(0, int(std::floor(span * level + start + 0.03)), 65535);
}

// The profile a channel belongs to.
const CFPXFixture *profileOf(const CFPXChannel *channel)
{
    return channel && channel->mode() ? channel->mode()->profile() : nullptr;
}

// The beam's counterpart of a preset of another beam of the same profile.
CFPXPreset *matchingPreset(const CFixtureBeam *beam, const CFPXPreset *preset)
{
    if (!beam || !preset || !beam->fixture() || beam->fixture()->profile() != profileOf(preset->channel()))
        return nullptr;
    const CFPXChannel *matching = beam->findMatchingChannel(preset->channel());
    // The preset is carried over by its place in the channel's preset list, the same number that
    // save writes and load looks up.
    return matching ? matching->findPreset(CTriggerActionFeature::presetIdentifier(preset)) : nullptr;
}

// Applies a preset at a level to one beam: a shared preset sets the beam's
// attribute; a profile preset goes to the channel when the beam holds it,
// else, on a fixture of several beams, to the beam's matching channel.
// False when the beam is left out.
bool applyPresetToBeam(ChangeTable &changes, const CFixtureBeam *beam, CFPXPreset *preset, float level)
{
    if (!beam || !preset)
        return false;
    if (preset->hasNoChannel()) {
        changes.of(beam)->setBeamValueByPresetType(preset, level, beam->index());
        return true;
    }
    if (holds(beam, preset->channel())) {
        changes.of(beam)->applyPresetLevel(preset, level);
        return true;
    }
    if (beam->fixture()->beamCount() > 1) {
        if (CFPXPreset *own = matchingPreset(beam, preset)) {
            changes.of(beam)->applyPresetLevel(own, level);
            return true;
        }
    }
    // performPresetLevel and stepPreset ignore this answer, so a beam that can't take the preset
    // is passed over and the action goes on with the rest.
    return false;
}

// The DMX byte rule of the fader: the level rule on 0..255. A 16-bit half
// keeps its byte where an 8-bit channel would be zeroed.
CTriggerAction::RuleResult faderByte(int x, double v, int s, const CTriggerSettings &st, bool keep, int &n)
{
    // The limits are cut down to whole bytes: with a minimum of 0.25 and a maximum of 0.75, lo is
    // 63 and hi is 191.
    const int lo = int(std::floor(255.0 * st.minValue));
    const int hi = int(std::floor(255.0 * st.maxValue));
    switch (st.cMode) {
    case ControlModeButton:
        if (st.sMode == ButtonModeToggle) {
            // With flash the state alone decides: a state other than 0 gives hi and 0 gives lo,
            // whatever the byte was before.
            if (st.flash) {
                n = s != 0 ? hi : lo;
            } else {
                if (s != TriggerStateOn)
                    return CTriggerAction::RuleRefused;
                // The toggle compares the byte with the middle of the range. For limits of 0.25
                // and 0.75 the middle is 127.5, so a byte of 127 goes to hi and one of 128 goes to
                // lo.
                n = x >= 255.0 * (st.minValue + (st.maxValue - st.minValue) * 0.5) ? lo : hi;
            }
        } else if (st.sMode == ButtonModeValue && s == TriggerStateOn) {
            n = hi;
        } else {
            n = keep ? x : 0;
        }
        break;
    case ControlModeAbsolute:
        // The value covers the whole byte range here, without lo and hi: 0.5 gives 127.
        n = int(std::floor(v * 255.0));
        break;
    case ControlModeIncremental:
    case ControlModeRelative:
    case ControlModeVRelative:
        // Floor rounds down on both sides of zero, so a step of 0.01 adds 2 and a step of -0.01
        // takes away 3.
        n = x + int(std::floor(v * 255.0));
        // Looping wraps when the byte leaves 0..255, not when it leaves lo..hi, and it lands on
        // the opposite limit. From 250, a step of 0.1 adds 25 and makes 275, which becomes lo.
        if (st.loop) {
            if (n < 0)
                n = hi;
            if (n > 255)
                n = lo;
        } else {
            n = qBound(lo, n, hi);
        }
        break;
    default:
        return CTriggerAction::RuleUnchanged;
    }
    // The caller casts the result to a single byte, where a number outside 0..255 would wrap round
    // to an unrelated level.
    n = qBound(0, n, 255);
    return CTriggerAction::RuleSet;
}

// The level rule as presets take it: a flashing button follows the value,
// and a value button acts on the press only.
CTriggerAction::RuleResult presetRule(double c, double v, int s, const CTriggerSettings &st, double &n)
{
    if (st.cMode == ControlModeButton) {
        if (st.sMode == ButtonModeToggle && st.flash) {
            n = v;
            return CTriggerAction::RuleSet;
        }
        // Unchanged rather than refused: performPresetLevel then leaves the beam as it is and
        // still reports success for the release.
        if (st.sMode == ButtonModeValue && s != TriggerStateOn)
            return CTriggerAction::RuleUnchanged;
    }
    return CTriggerAction::levelRule(c, v, s, st, n);
}

// A colour channel moved on a beam without a dimmer of its own would stay
// dark.
void openDimmerForColor(CDmxFixtureData *record, const CFixtureBeam *beam, const CFPXChannel *channel, int byte)
{
    const CFPXPreset *p = channel->presetForValue(quint8(byte));
    if (p && p->isColorMixComponent() && beam->profileBeam() && !beam->profileBeam()->dimmerPreset())
        record->setBeamDimmer(1.0f, beam->index());
}

// On (1) when every beam holding the channel has a preset on it, off (0)
// when one has none; no value when no beam holds the channel or one has no
// record for it.
float channelOnState(const QList<CFixtureBeam *> &beams, const CFPXChannel *channel)
{
    // Separates "no beam holds the channel" from "all of them are on", since the other flag starts
    // as true.
    bool any = false;
    bool all = true;
    for (CFixtureBeam *beam : beams) {
        if (!holds(beam, channel))
            continue;
        const SChannelValue *entry = entryOf(host()->fixtureDataForEdit(beam, false), channel);
        if (!entry)
            return CTriggerAction::NoValue;
        any = true;
        // The loop goes on after a beam that is off, because a later beam without a record still
        // turns the whole answer into no value.
        all = all && entry->preset;
    }
    if (!any)
        return CTriggerAction::NoValue;
    return all ? 1.0f : 0.0f;
}

const CTriggerEventTouch *touchEvent(const CTriggerEvent &event)
{
    // For other events the result is null, which tells perform that there is no colour or position
    // to take.
    return event.kind() == TriggerEventTouch ? dynamic_cast<const CTriggerEventTouch *>(&event) : nullptr;
}

} // namespace

CTriggerActionFeature::CTriggerActionFeature(int type) : CTriggerAction(type) {}

QStringList CTriggerActionFeature::targetModes() const
{
    // This test relies on the numeric order of the codes. A new code placed between these two
    // would lose its target modes as well.
    if (m_type >= TriggerCode::PreviousPreset && m_type <= TriggerCode::FeatureValue)
        return {};
    return {QtVexWord::tr("Beam"), QtVexWord::tr("Selected")};
}

QStringList CTriggerActionFeature::stateLabels() const
{
    if (!hasFeedbackState())
        return {};
    return {QtVexWord::tr("Off"), QtVexWord::tr("On")};
}

// ---------------------------------------------------------------- helpers

CFPXPreset *CTriggerActionFeature::sharedPresetOfType(int type)
{
    // Turns the type number in a saved target back into the shared preset. A type that isn't
    // listed gives null, and load then treats the target as having no preset.
    switch (type) {
    case CFPXPreset::DimmerProportional:
        return CFPXPreset::dimmerPreset();
    case CFPXPreset::Pan:
        return CFPXPreset::panPreset();
    case CFPXPreset::Tilt:
        return CFPXPreset::tiltPreset();
    case CFPXPreset::MixRed:
        return CFPXPreset::redPreset();
    case CFPXPreset::MixGreen:
        return CFPXPreset::greenPreset();
    case CFPXPreset::MixBlue:
        return CFPXPreset::bluePreset();
    case CFPXPreset::Hue:
        return CFPXPreset::huePreset();
    case CFPXPreset::Saturation:
        return CFPXPreset::saturationPreset();
    default:
        return nullptr;
    }
}

float CTriggerActionFeature::defaultLevel(const CFPXPreset *preset)
{
    if (!preset)
        return 0.0f;
    const int s0 = preset->dmxStart();
    const int s1 = preset->dmxEnd();
    // An empty range would make the division below divide by zero.
    if (s0 == s1)
        return 0.0f;
    // The default byte as a share of the preset's range, rounded to whole percents. On 0 to 255 a
    // default of 128 is 50.2 percent and gives 0.5; one of 100 gives 0.39.
    return float(std::lround(100.0 * (int(preset->dmxDefault()) - s0) / (s1 - s0))) / 100.0f;
}

int CTriggerActionFeature::presetIdentifier(const CFPXPreset *preset)
{
    // -1 stands for a preset without a channel; the list search below gives the same number for a
    // preset it doesn't find.
    if (!preset || !preset->channel())
        return -1;
    // The cast just matches the list's element type; the preset isn't changed.
    return preset->channel()->presetList().indexOf(const_cast<CFPXPreset *>(preset));
}

QList<CFixtureBeam *> CTriggerActionFeature::beamList(const CTriggerSettings &settings) const
{
    // Mode 0 uses the beams stored in the target, while mode 1 asks for the selection at each
    // call, so one action can reach different beams from press to press. Other modes give an empty
    // list, on which perform and currentValue stop.
    if (settings.tMode == 0)
        return m_target.beams;
    if (settings.tMode == 1) {
        if (CShow *show = CShow::instance())
            return show->currentBeamSelection().toList();
    }
    return {};
}

QList<CTriggerActionFeature::BoardItem> CTriggerActionFeature::boardItems(const CFixtureBeam *beam, int group)
{
    // The order of the items matters, because the target's index is a place in this list: shared
    // attributes first, then the remaining channels. In group 2, index 0 is pan, 1 is tilt and 2
    // is the first other channel. Reading and performing both build the list here, so they agree
    // on what an index means.
    QList<BoardItem> items;
    if (!beam || !beam->profileBeam() || group < 0 || group > 6)
        return items;
    auto shared = [&items](CFPXPreset *preset) {
        BoardItem item;
        item.shared = preset;
        items.append(item);
    };
    switch (group) {
    case 0:
        shared(CFPXPreset::dimmerPreset());
        break;
    case 1:
        shared(CFPXPreset::redPreset());
        shared(CFPXPreset::greenPreset());
        shared(CFPXPreset::bluePreset());
        break;
    case 2:
        shared(CFPXPreset::panPreset());
        shared(CFPXPreset::tiltPreset());
        break;
    default:
        break;
    }
    for (CFPXChannel *channel : beam->profileBeam()->channelsOfKind(group)) {
        const int type = channel->getType();
        // The leading items stand for the colour-mix, pan and tilt channels.
        if (group == 1 && type >= 25 && type <= 30)
            continue;
        if (group == 2 && (type == 1 || type == 2))
            continue;
        BoardItem item;
        item.channel = channel;
        items.append(item);
    }
    return items;
}

// ---------------------------------------------------------------- file form

bool CTriggerActionFeature::save(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("ACTION"));
    writeTypeAttribute(writer);
    const CTriggerTarget &t = m_target;
    // The form of the text tells load what the target is: an empty first part for a shared preset,
    // three filled parts for a channel's preset, two for a channel. The preset form has to be
    // tested before the channel form, since a preset target satisfies both and would lose its
    // preset.
    if (t.preset && t.preset->hasNoChannel()) {
        writer.writeAttribute(QStringLiteral("TARGET"), QStringLiteral(":-1:%1").arg(t.preset->type()));
    } else if (t.preset && t.profile && t.channel) {
        writer.writeAttribute(QStringLiteral("TARGET"), QStringLiteral("%1:%2:%3")
                                                            .arg(t.profile->uuid())
                                                            .arg(t.channel->index())
                                                            .arg(presetIdentifier(t.preset)));
    } else if (t.profile && t.channel) {
        writer.writeAttribute(QStringLiteral("TARGET"),
                              QStringLiteral("%1:%2").arg(t.profile->uuid()).arg(t.channel->index()));
    } else if (!t.preset && !t.profile) {
        // The index is written when there is neither preset nor profile. For a target of plain
        // beams, load reads a negative one back as no index.
        writer.writeAttribute(QStringLiteral("TARGETINDEX"), QString::number(t.index));
    }
    writer.writeStartElement(QStringLiteral("BEAMS"));
    // The count is for readers of the file; load doesn't use it and reads beams until the action
    // ends.
    writer.writeAttribute(QStringLiteral("NB"), QString::number(t.beams.size()));
    for (const CFixtureBeam *beam : t.beams) {
        writer.writeStartElement(QStringLiteral("BEAM"));
        writer.writeAttribute(QStringLiteral("FIXTURE"), beam && beam->fixture() ? beam->fixture()->uuid() : QString());
        // A null beam still gets its element, so the count stays right. Its number of -1 makes
        // load drop it.
        writer.writeAttribute(QStringLiteral("BEAMID"), QString::number(beam ? beam->index() : -1));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndElement();
    return true;
}

bool CTriggerActionFeature::load(QXmlStreamReader &reader)
{
    readTypeAttribute(reader);
    // Copied before the loop, because the reader's attributes belong to the current token and
    // reading on replaces them.
    const QXmlStreamAttributes a = reader.attributes();
    const QStringList parts = a.value(QLatin1String("TARGET")).toString().split(QLatin1Char(':'));
    bool hasIndex = false;
    int index = a.value(QLatin1String("TARGETINDEX")).toInt(&hasIndex);
    // A failed conversion yields 0, which is a valid index, so a missing or unreadable attribute
    // has to be marked with -1.
    if (!hasIndex)
        index = -1;

    // The beams come from a file: a fixture that is gone or a beam number
    // the fixture does not have adds nothing.
    QList<CFixtureBeam *> beams;
    // Reads through the nested elements up to the end of this action, so the reader is left on its
    // end element. An error or the end of the input stops the loop too, and the beams found so far
    // are kept.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.hasError())
            break;
        if (reader.isEndElement() && reader.name() == QLatin1String("ACTION"))
            break;
        if (!reader.isStartElement() || reader.name() != QLatin1String("BEAM"))
            continue;
        const QXmlStreamAttributes b = reader.attributes();
        auto *fixture = dynamic_cast<CDmxFixture *>(QVexUuidManager::findByUuid(b.value(QLatin1String("FIXTURE")).toString()));
        bool ok = false;
        const int id = b.value(QLatin1String("BEAMID")).toInt(&ok);
        if (fixture && ok && id >= 0 && id < fixture->beamCount())
            beams.append(fixture->beamAt(id));
    }

    CFPXPreset *preset = nullptr;
    CFPXChannel *channel = nullptr;
    // Splitting gives at least one part even when the attribute is missing, so the first part can
    // be read without a size test.
    if (parts.size() >= 3 && parts.at(0).isEmpty()) {
        bool ok = false;
        const int type = parts.at(2).toInt(&ok);
        preset = ok ? sharedPresetOfType(type) : nullptr;
    } else if (!parts.at(0).isEmpty()) {
        auto *profile = dynamic_cast<CFPXFixture *>(QVexUuidManager::findByUuid(parts.at(0)));
        bool ok = false;
        // With fewer than two parts the flag stays false and no channel is looked up.
        const int c = parts.size() >= 2 ? parts.at(1).toInt(&ok) : -1;
        // channelAt answers null for an index the current mode lacks.
        channel = profile && ok ? profile->channelAt(c) : nullptr;
        if (channel && parts.size() >= 3) {
            const int id = parts.at(2).toInt(&ok);
            // If the preset can't be found the channel remains, and the target falls back to the
            // channel alone.
            preset = ok ? channel->findPreset(id) : nullptr;
        }
    }

    // The most specific target found wins: preset, then channel, then index, then the bare beams.
    if (preset) {
        m_target = CTriggerTarget::fromPreset(beams, preset);
    } else if (channel) {
        m_target = CTriggerTarget::fromChannel(beams, channel);
    } else if (index < 0) {
        m_target = CTriggerTarget::fromBeams(beams);
    } else {
        m_target = CTriggerTarget::fromIndex(index, CTriggerTarget::Feature);
        // A board item or favourite colour still acts on the beams the file
        // lists (target mode "Beam"); dropping them would leave an action
        // that did something before saving with nothing to act on.
        m_target.beams = beams;
    }
    return true;
}

// ---------------------------------------------------------------- feedback

float CTriggerActionFeature::currentValue(const CTriggerSettings &settings)
{
    const QList<CFixtureBeam *> beams = beamList(settings);
    // boardValue takes the last beam without a test of its own and depends on this one.
    if (beams.isEmpty())
        return NoValue;
    switch (m_type) {
    case TriggerCode::Fader:
        return channelLevelValue(beams, settings);
    case TriggerCode::FaderSwitch:
        return channelOnValue(beams);
    case TriggerCode::FeaturePreset:
        return presetLevelValue(beams, settings);
    case TriggerCode::FeaturePresetSwitch:
        return presetOnValue(beams);
    case TriggerCode::FeatureValue:
        return boardValue(beams, settings);
    default:
        return NoValue;
    }
}

float CTriggerActionFeature::channelLevelValue(const QList<CFixtureBeam *> &beams, const CTriggerSettings &settings) const
{
    const CFPXChannel *channel = m_target.channel;
    if (!channel)
        return NoValue;
    const CFPXPreset *preset = nullptr;
    float level = 0.0f;
    for (CFixtureBeam *beam : beams) {
        if (!holds(beam, channel))
            continue;
        const CDmxFixtureData *record = host()->fixtureDataForEdit(beam, false);
        const SChannelValue *entry = entryOf(record, channel);
        if (!entry)
            return NoValue;
        // One beam with nothing on the channel settles the answer as 0, even if earlier beams had
        // a level.
        if (!entry->preset)
            return 0.0f;
        const float l = levelOf(*entry);
        // The first beam gives the preset and level to compare with. Later ones need exactly the
        // same level, or there is no common value to show, but their preset isn't compared.
        if (!preset) {
            preset = entry->preset;
            level = l;
        } else if (l != level) {
            return NoValue;
        }
    }
    // No beam in the list holds the channel.
    if (!preset)
        return NoValue;

    const double s0 = preset->dmxStart();
    const double s1 = preset->dmxEnd();
    const double l = runsInReverse(preset) ? 1.0 - level : level;
    double a;
    if (channel->is16BitPart()) {
        // The pair's value as a share of 65535. For a preset on 128 to 255, level 0 gives 32768,
        // so the coarse half shows 128 / 255, about 0.5, and the fine half shows 0.
        const double h = ((s1 * 256.0 - s0 * 256.0 + 255.0) * l + s0 * 256.0) / 65535.0;
        // Rounded for the reason the fader gives.
        const int wide = int(std::lround(h * 65535.0));
        if (channel->isMsb())
            a = double((wide >> 8) & 0xFF) / 255.0;
        else
            a = double(wide & 0xFF) / 255.0;
    } else {
        // The level is stretched over the preset's own range and then taken as a share of the
        // whole byte: level 1 of a preset on 0 to 127 gives 127 / 255, about 0.5.
        a = ((s1 - s0) * l + s0) / 255.0;
    }
    const float scaled = normalizedValue(a, settings);
    // Subtractive colours are mirrored last, after scaling, so a scaled 0.25 is shown as 0.75.
    return isCmyType(preset->type()) ? 1.0f - scaled : scaled;
}

float CTriggerActionFeature::channelOnValue(const QList<CFixtureBeam *> &beams) const
{
    return channelOnState(beams, m_target.channel);
}

float CTriggerActionFeature::presetLevelValue(const QList<CFixtureBeam *> &beams, const CTriggerSettings &settings) const
{
    CFPXPreset *preset = m_target.preset;
    if (!preset)
        return NoValue;
    bool found = false;
    float value = 0.0f;
    if (preset->hasNoChannel()) {
        for (CFixtureBeam *beam : beams) {
            const CDmxFixtureData *record = host()->fixtureDataForEdit(beam, false);
            if (!record || beam->index() >= record->beamCount())
                return NoValue;
            const float v = record->beamValueForPresetType(preset->type(), beam->index());
            // As with channels, beams that differ have no common value.
            if (found && v != value)
                return NoValue;
            value = v;
            found = true;
        }
    } else {
        for (CFixtureBeam *beam : beams) {
            if (!holds(beam, preset->channel()))
                continue;
            const SChannelValue *entry = entryOf(host()->fixtureDataForEdit(beam, false), preset->channel());
            if (!entry)
                return NoValue;
            // Another preset on the channel, or none, means that this one is off, so the control
            // shows 0.
            if (entry->preset != preset)
                return 0.0f;
            const float v = levelOf(*entry);
            if (found && v != value)
                return NoValue;
            value = v;
            found = true;
        }
    }
    // Nothing is found when the list holds no beam with the preset's channel.
    return found ? normalizedValue(value, settings) : NoValue;
}

float CTriggerActionFeature::presetOnValue(const QList<CFixtureBeam *> &beams) const
{
    CFPXPreset *preset = m_target.preset;
    if (!preset)
        return NoValue;
    // Any preset on the channel counts as on, not just the target's, which is also how the toggle
    // in performOnOff judges it.
    if (!preset->hasNoChannel())
        return channelOnState(beams, preset->channel());
    if (beams.isEmpty())
        return NoValue;
    bool all = true;
    for (CFixtureBeam *beam : beams) {
        const CDmxFixtureData *record = host()->fixtureDataForEdit(beam, false);
        if (!record || beam->index() >= record->beamCount())
            return NoValue;
        const int b = beam->index();
        // A type without a case below counts as set.
        bool set = true;
        switch (preset->type()) {
        case CFPXPreset::DimmerProportional:
            set = !record->isDimmerUnset(b);
            break;
        case CFPXPreset::MixRed:
            set = !record->isRedUnset(b);
            break;
        case CFPXPreset::MixGreen:
            set = !record->isGreenUnset(b);
            break;
        case CFPXPreset::MixBlue:
            set = !record->isBlueUnset(b);
            break;
        case CFPXPreset::Pan:
            set = !record->isPanUnset(b);
            break;
        case CFPXPreset::Tilt:
            set = !record->isTiltUnset(b);
            break;
        default:
            break;
        }
        all = all && set;
    }
    return all ? 1.0f : 0.0f;
}

float CTriggerActionFeature::boardValue(const QList<CFixtureBeam *> &beams, const CTriggerSettings &settings) const
{
    // The last beam in the list speaks for all of them, as it does in performBoard, so that
    // feedback and action look at the same board items.
    CFixtureBeam *reference = beams.last();
    const int group = host()->featureGroup();
    if (!reference || !reference->profileBeam() || group < 0 || group > 6
        || reference->profileBeam()->channelsOfKind(group).isEmpty())
        return NoValue;
    const CDmxFixtureData *record = host()->fixtureDataForEdit(reference, false);
    const QList<BoardItem> items = boardItems(reference, group);
    const int index = m_target.index;
    if (!record || index < 0 || index >= items.size() || reference->index() >= record->beamCount())
        return NoValue;
    const BoardItem &item = items.at(index);
    if (item.shared)
        return normalizedValue(record->beamValueForPresetType(item.shared->type(), reference->index()), settings);
    const SChannelValue *entry = entryOf(record, item.channel);
    // A channel without a preset has no level to show, so the answer is no value, not 0.
    if (!entry || !entry->preset)
        return NoValue;
    return normalizedValue(levelOf(*entry), settings);
}

// ---------------------------------------------------------------- perform

bool CTriggerActionFeature::perform(const CTriggerEvent &event, CTriggerSettings &settings)
{
    // Reading the edit buffers with creation inserts records into tables
    // the engine tick walks, so the whole action holds the engine lock.
    QtVexMappingEngineLock lock("CTriggerActionFeature::perform ");
    const QList<CFixtureBeam *> beams = beamList(settings);
    if (beams.isEmpty())
        return false;
    const int s = event.stateFor(&settings);
    const double v = event.valueFor(&settings);

    switch (m_type) {
    case TriggerCode::Fader:
        return performFader(beams, s, v, settings);
    case TriggerCode::FaderSwitch:
    case TriggerCode::FeaturePresetSwitch:
        return performOnOff(beams, s, settings);
    case TriggerCode::FeatureColorSwitch:
    case TriggerCode::FeaturePanTiltSwitch:
        return performColorOnOff(beams, s, settings);
    case TriggerCode::FeatureColor:
    case TriggerCode::FeaturePanTilt:
    case TriggerCode::FavoriteColor: {
        ChangeTable changes;
        const QList<QVexColor> favorites =
            m_type == TriggerCode::FavoriteColor ? host()->favoriteColors() : QList<QVexColor>();
        const int index = m_target.index;
        const CTriggerEventTouch *touch = touchEvent(event);
        // A favourite in range is used whatever the event is. A favourite index out of range falls
        // through to the colour of a touch, if there is one; an event that offers nothing usable
        // ends the action before anything is applied.
        if (m_type == TriggerCode::FavoriteColor && index >= 0 && index < favorites.size()) {
            for (CFixtureBeam *beam : beams)
                changes.of(beam)->setBeamColor(favorites.at(index), beam->index());
        } else if (touch && m_type == TriggerCode::FeaturePanTilt) {
            for (CFixtureBeam *beam : beams)
                changes.of(beam)->setBeamPosition(touch->position(), beam->index());
        } else if (touch) {
            const QVexColor color = QVexColor::fromQColor(touch->color());
            for (CFixtureBeam *beam : beams)
                changes.of(beam)->setBeamColor(color, beam->index());
        } else {
            return false;
        }
        changes.apply();
        return true;
    }
    case TriggerCode::FeaturePreset: {
        if (!m_target.preset)
            return false;
        QList<CFixtureBeam *> list = beams;
        // With the selection as target, a channel's preset goes just to beams that hold that very
        // channel. For stored beams the list stays whole, and other beams of the same profile can
        // take the preset on their matching channel.
        if (settings.tMode == 1 && !m_target.preset->hasNoChannel()) {
            list.clear();
            for (CFixtureBeam *beam : beams) {
                if (holds(beam, m_target.preset->channel()))
                    list.append(beam);
            }
        }
        ChangeTable changes;
        // A refusal returns before the changes are applied, so those already worked out for
        // earlier beams are freed unused.
        if (!performPresetLevel(list, m_target.preset, s, v, settings, changes.table))
            return false;
        changes.apply();
        // Asked for after the changes are applied, so the feedback reads the new levels.
        if (QtVexMappingManager *manager = QtVexMappingManager::instance())
            manager->refreshFeedback(CTriggerTarget::Feature);
        return true;
    }
    case TriggerCode::FeatureFan:
    case TriggerCode::PreviousPreset:
    case TriggerCode::NextPreset:
    case TriggerCode::FeatureValue:
        return performBoard(beams, s, v, settings);
    default:
        return false;
    }
}

bool CTriggerActionFeature::performFader(const QList<CFixtureBeam *> &beams, int s, double v,
                                         const CTriggerSettings &settings)
{
    const CFPXChannel *channel = m_target.channel;
    if (!channel)
        return false;
    // A profile may mark a channel as half of a pair and give no partner:
    // it is set as a channel of its own.
    const CFPXChannel *partner = channel->is16BitPart() ? channel->pairedChannel() : nullptr;
    const bool wide = partner != nullptr;
    // The pair's level is stored with the fine half, whichever half the action controls.
    const CFPXChannel *fine = channel->isLsb() ? channel : partner;
    const bool stepping = isControlIncrement(settings.cMode);
    ChangeTable changes;
    for (CFixtureBeam *beam : beams) {
        if (!holds(beam, channel))
            continue;
        CDmxFixtureData *current = host()->fixtureDataForEdit(beam, true);
        // A pair needs the partner's byte and a step needs the current one, so without a record
        // both pass the beam over. An 8-bit channel in another mode goes on with 0 as its current
        // byte.
        if (!current && (wide || stepping))
            continue;
        int x = 0;
        int other = 0; // the partner's byte, which a 16-bit pair keeps
        if (wide) {
            // The stored level is relative to the pair's preset (its range
            // and direction), so the bytes are read as the record renders
            // them, not as a share of the whole 16-bit range.
            const int value = pairValue(entryOf(current, fine));
            // A value of 32767 splits into 127 and 255. The controlled half becomes x and the
            // other is written back as it was.
            const int high = (value >> 8) & 0xFF;
            const int low = value & 0xFF;
            x = channel->isMsb() ? high : low;
            other = channel->isMsb() ? low : high;
        } else if (current) {
            x = current->channelDmxValue(channel->index());
        }
        int n = 0;
        const RuleResult rule = faderByte(x, v, s, settings, wide, n);
        // Leaves before the table is applied, so no beam changes, not even those handled earlier
        // in the loop.
        if (rule == RuleRefused)
            return false;
        if (rule != RuleSet)
            continue;
        CDmxFixtureData *record = changes.of(beam);
        if (wide) {
            // Coarse half first: it picks the preset, and a coarse byte that
            // moves into another preset drops whatever fine byte was there.
            const bool coarse = channel->isMsb();
            // Both halves are written whichever one is controlled. Moving the fine half to 10
            // while the coarse one is at 127 writes 127 first and then 10.
            record->setChannelDmx(coarse ? channel->index() : partner->index(), quint8(coarse ? n : other));
            record->setChannelDmx(coarse ? partner->index() : channel->index(), quint8(coarse ? other : n));
        } else {
            record->setChannelDmx(channel->index(), quint8(n));
        }
        // A pair set without stepping leaves the dimmer alone; steps and 8-bit channels check it.
        if (stepping || !wide)
            openDimmerForColor(record, beam, channel, n);
    }
    changes.apply();
    return true;
}

bool CTriggerActionFeature::performOnOff(const QList<CFixtureBeam *> &beams, int s, const CTriggerSettings &settings)
{
    CFPXPreset *preset = m_target.preset;
    CFPXChannel *channel = m_target.channel;
    if (!preset && !channel)
        return false;
    // One beam decides for the whole list, so beams in mixed states end up alike after a toggle.
    // perform has already ruled out an empty list.
    CFixtureBeam *reference = beams.last();
    auto switchOff = [&] {
        if (preset)
            host()->turnOffPreset(beams, preset);
        else
            host()->turnOffChannel(beams, channel);
    };
    // The toggle: off where the reference beam shows the target, else on.
    auto flip = [&](bool shown) {
        if (shown)
            switchOff();
        else
            switchOn(beams, reference, true);
        return true;
    };

    // A value button doesn't look at the current state: a press switches off when the maximum is
    // exactly 0 and on for any other maximum. The release changes nothing.
    if (settings.sMode == ButtonModeValue) {
        if (s != TriggerStateOn)
            return true;
        if (settings.maxValue == 0.0f)
            switchOff();
        else
            switchOn(beams, reference, false);
        return true;
    }
    if (settings.sMode != ButtonModeToggle)
        return true;
    // Without flash just the press flips the state. With flash the release gets through as well
    // and flips it back.
    if (!settings.flash && s != TriggerStateOn)
        return false;

    const CDmxFixtureData *current = host()->fixtureDataForEdit(reference, true);
    if (!preset) {
        const CFPXChannel *matching = nullptr;
        // If the reference beam doesn't hold the channel, its counterpart on a fixture of the same
        // profile is looked at instead. With no counterpart there is no state to flip, and nothing
        // changes.
        if (holds(reference, channel))
            matching = channel;
        else if (reference->fixture()->profile() == profileOf(channel))
            matching = reference->findMatchingChannel(channel);
        if (!matching)
            return true;
        const SChannelValue *entry = entryOf(current, matching);
        return flip(entry && entry->preset);
    }
    if (preset->hasNoChannel()) {
        const int b = reference->index();
        // A shared attribute counts as shown when its value isn't 0; a missing record or a beam
        // number past the record counts as not shown.
        return flip(current && b < current->beamCount() && current->beamValueForPresetType(preset->type(), b) != 0.0f);
    }
    const CFPXPreset *own = holds(reference, preset->channel()) ? preset : matchingPreset(reference, preset);
    if (!own)
        return true;
    const SChannelValue *entry = entryOf(current, own->channel());
    // Whatever preset sits on the channel counts as on, as the feedback shows it.
    return flip(entry && entry->preset);
}

// Channel on, shared attribute at 1, or the default presets of the preset's
// channel. The toggle (lookAtMatching) takes the channel the reference beam
// matches and keeps colour-mix subtractive channels at 0.
void CTriggerActionFeature::switchOn(const QList<CFixtureBeam *> &beams, CFixtureBeam *reference, bool lookAtMatching)
{
    CFPXPreset *preset = m_target.preset;
    CFPXChannel *channel = m_target.channel;
    if (!preset) {
        ChangeTable changes;
        const int type = channel->getType();
        // The whole condition before the question mark chooses 0. For a channel of type 28, a
        // toggle writes 0 and a value button writes 255.
        const quint8 on = lookAtMatching && type >= 28 && type <= 30 ? 0 : 255;
        for (CFixtureBeam *beam : beams) {
            if (holds(beam, channel))
                changes.of(beam)->setChannelDmx(channel->index(), on);
        }
        changes.apply();
        return;
    }
    if (preset->hasNoChannel()) {
        ChangeTable changes;
        for (CFixtureBeam *beam : beams)
            changes.of(beam)->setBeamValueByPresetType(preset, 1.0f, beam->index());
        changes.apply();
        return;
    }
    CFPXChannel *own = preset->channel();
    // A value button keeps the preset's own channel. A toggle moves to the reference beam's
    // matching channel, and beams that don't hold that one are left out below.
    if (lookAtMatching && !holds(reference, own)) {
        CFPXPreset *matching = matchingPreset(reference, preset);
        own = matching ? matching->channel() : nullptr;
    }
    if (!own)
        return;
    for (CFPXPreset *p : own->presetList()) {
        if (!p->isDefault())
            continue;
        // A table for each default preset, applied before the next one is built, so several
        // defaults reach the host one after another.
        ChangeTable changes;
        for (CFixtureBeam *beam : beams) {
            if (holds(beam, own))
                changes.of(beam)->applyPresetLevel(p, defaultLevel(p));
        }
        changes.apply();
    }
}

bool CTriggerActionFeature::performColorOnOff(const QList<CFixtureBeam *> &beams, int s, const CTriggerSettings &settings)
{
    const bool color = m_type == TriggerCode::FeatureColorSwitch;
    auto switchOnAll = [&] {
        ChangeTable changes;
        QVexColor white;
        white.setHueSaturation(0.0, 0.0);
        for (CFixtureBeam *beam : beams) {
            CDmxFixtureData *record = changes.of(beam);
            if (!color)
                record->setBeamPosition(QPointF(0.5, 0.5), beam->index());
            else if (settings.sMode == ButtonModeValue)
                record->setBeamRed(1.0f, beam->index());
            else
                record->setBeamColor(white, beam->index());
        }
        changes.apply();
    };
    auto switchOff = [&] {
        // These calls take no beam list, so it is the host that decides which beams are switched
        // off, while switching on uses the list passed in.
        if (color)
            host()->turnOffColor();
        else
            host()->turnOffPanTilt();
    };

    if (settings.sMode == ButtonModeValue) {
        if (s != TriggerStateOn)
            return true;
        if (settings.maxValue != 0.0f)
            switchOnAll();
        else
            switchOff();
        return true;
    }
    if (settings.sMode != ButtonModeToggle)
        return true;
    // As in performOnOff, the release counts just with flash, where it undoes the press.
    if (!settings.flash && s != TriggerStateOn)
        return false;
    CFixtureBeam *reference = beams.last();
    const CDmxFixtureData *current = host()->fixtureDataForEdit(reference, true);
    const int b = reference->index();
    // Stays false without a usable record, in which case the toggle switches off.
    bool off = false;
    // Position counts as off when both pan and tilt are unset. If one of them is set, the toggle
    // clears instead of centring.
    if (current && b < current->beamCount())
        off = color ? current->isColorUnset(b) : current->isPanUnset(b) && current->isTiltUnset(b);
    if (off)
        switchOnAll();
    else
        switchOff();
    return true;
}

bool CTriggerActionFeature::performPresetLevel(const QList<CFixtureBeam *> &beams, CFPXPreset *preset, int s,
                                               double v, const CTriggerSettings &settings, Table &table)
{
    // The caller owns the table; this borrows it for the application rule.
    ChangeTable changes;
    // Swapping moves the caller's entries here and leaves its table empty until the swap at the
    // end. Leaving the function in between would free those entries with the local table.
    changes.table.swap(table);
    bool result = true;
    for (CFixtureBeam *beam : beams) {
        // Each beam's own level is the starting point, so a step keeps the differences between
        // beams. A beam without a usable record or preset starts from 0.
        CDmxFixtureData *current = host()->fixtureDataForEdit(beam, true);
        double c = 0.0;
        if (preset->hasNoChannel()) {
            if (current && beam->index() < current->beamCount())
                c = current->beamValueForPresetType(preset->type(), beam->index());
        } else {
            const CFPXPreset *own = holds(beam, preset->channel()) ? preset : matchingPreset(beam, preset);
            const SChannelValue *entry = own ? entryOf(current, own->channel()) : nullptr;
            if (entry && entry->preset)
                c = levelOf(*entry);
        }
        double n = 0.0;
        const RuleResult rule = presetRule(c, v, s, settings, n);
        if (rule == RuleRefused) {
            result = false;
            // A break and not a return, so that the swap below still gives the table back. It may
            // then hold part of the changes, and the callers don't apply it after a false result.
            break;
        }
        if (rule == RuleSet)
            applyPresetToBeam(changes, beam, preset, float(n));
    }
    changes.table.swap(table);
    return result;
}

bool CTriggerActionFeature::performBoard(const QList<CFixtureBeam *> &beams, int s, double v,
                                         const CTriggerSettings &settings)
{
    const int group = host()->featureGroup();
    const int index = m_target.index;
    // Groups outside 0 to 6 have no board items, and a negative index names none.
    if (index < 0 || group < 0 || group > 6)
        return false;
    ChangeTable changes;
    // The fan action, and the release of previous or next, count as done with an empty table.
    // FeatureValue lets its release through, because a flash button needs it.
    if (m_type == TriggerCode::FeatureFan
        || ((m_type == TriggerCode::PreviousPreset || m_type == TriggerCode::NextPreset) && s != TriggerStateOn)) {
        changes.apply();
        return true;
    }
    CFixtureBeam *reference = beams.last();
    const QList<BoardItem> items = boardItems(reference, group);

    if (m_type == TriggerCode::FeatureValue) {
        const CDmxFixtureData *current = host()->fixtureDataForEdit(reference, true);
        if (!current || index >= items.size())
            return false;
        const BoardItem &item = items.at(index);
        CFPXPreset *preset = item.shared;
        if (!preset) {
            const SChannelValue *entry = entryOf(current, item.channel);
            // The preset comes from the reference beam, or is the channel's default when that beam
            // has none there, and is then applied to the whole list.
            preset = entry && entry->preset ? entry->preset : item.channel->defaultPreset();
        }
        if (!preset || !performPresetLevel(beams, preset, s, v, settings, changes.table))
            return false;
        changes.apply();
        return true;
    }

    // Activate previous (227) or next (228) preset.
    if (index < items.size()) {
        const BoardItem &item = items.at(index);
        // A shared attribute has no presets to step through, so previous and next alike set it to
        // 1, with pan and tilt going through their own setters. In group 2 the channel items are
        // left alone.
        if (item.shared) {
            for (CFixtureBeam *beam : beams) {
                CDmxFixtureData *record = changes.of(beam);
                if (group == 2 && item.shared->type() == CFPXPreset::Pan)
                    record->setBeamPan(1.0, beam->index());
                else if (group == 2)
                    record->setBeamTilt(1.0, beam->index());
                else
                    record->setBeamValueByPresetType(item.shared, 1.0f, beam->index());
            }
        } else if (group != 2) {
            stepPreset(beams, group, item, changes.table);
        }
    }
    changes.apply();
    return true;
}

// The preset before or after the one the reference beam holds on the item's
// channel, in the channel's order and round the ends, at its default level.
void CTriggerActionFeature::stepPreset(const QList<CFixtureBeam *> &beams, int group, const BoardItem &item,
                                       Table &table)
{
    CFPXChannel *channel = item.channel;
    const QList<CFPXPreset *> presets = channel->presetList();
    if (presets.isEmpty())
        return;
    CFixtureBeam *reference = beams.last();
    const SChannelValue *entry = entryOf(host()->fixtureDataForEdit(reference, true), channel);
    // -1 also when the beam has no preset on the channel, since the search finds no null in the
    // list.
    const int held = entry ? presets.indexOf(entry->preset) : -1;
    const int count = presets.size();
    int next;
    // With five presets, next goes from 4 to 0 and previous from 0 to 4. When none is held, next
    // starts at 0 and previous at 4.
    if (m_type == TriggerCode::NextPreset)
        next = held < 0 ? 0 : (held + 1) % count;
    else
        next = held <= 0 ? count - 1 : held - 1;
    CFPXPreset *preset = presets.at(next);
    const float level = defaultLevel(preset);

    ChangeTable changes;
    // Borrows the caller's table as performPresetLevel does; the early return for an empty preset
    // list comes before the swap and leaves that table untouched.
    changes.table.swap(table);
    // In group 0 the step changes the reference beam alone; in the other groups it goes to the
    // whole list.
    if (group == 0) {
        changes.of(reference)->applyPresetLevel(preset, level);
    } else if (group == 1) {
        for (CFixtureBeam *beam : beams)
            applyPresetToBeam(changes, beam, preset, level);
    } else {
        for (CFixtureBeam *beam : beams) {
            if (holds(beam, channel)) {
                changes.of(beam)->applyPresetLevel(preset, level);
            } else if (CFPXPreset *own = matchingPreset(beam, preset)) {
                changes.of(beam)->applyPresetLevel(own, level);
            }
        }
    }
    // Gives the entries back, so that performBoard can apply them.
    changes.table.swap(table);
}
