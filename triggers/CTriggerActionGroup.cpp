/*
 * Applies trigger events to one fixture group, either making it the current group or changing its
 * mixer values, and reads the same values back as feedback. perform resolves the group, reduces
 * the event to a state and a value, and passes mixer codes other than the color reset to
 * applyMixer under the engine lock. There levelRule or mixerSwitchRule weighs the event against
 * the present value and decides whether to set, leave or refuse. Two tables of member pointers tie
 * a code to its getter and setter, so reading and writing go through the same row. A refused event
 * returns false before a view refresh is requested.
 */
#include "CTriggerActionGroup.h"

#include "CFixtureGroup.h"
#include "CTriggerHost.h"
#include "CTriggerSettings.h"
#include "QVexUuidManager.h"
#include "QtVexMappingManagerLock.h"
#include "QtVexWord.h"
#include "TriggerActionCode.h"

#include <QDebug>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <iterator>

namespace {

// The engine-lock labels of the mixer codes 230 to 241; 234 takes no lock.
const char *const mixerLockLabels[] = {
    "CTriggerActionGroup::perform::eTMC_Mixer_Reset",
    "CTriggerActionGroup::perform::eTMC_Mixer_Dimmer",
    "CTriggerActionGroup::perform::eTMC_Mixer_Hue",
    "CTriggerActionGroup::perform::eTMC_Mixer_Saturation",
    nullptr,
    "CTriggerActionGroup::perform::eTMC_Mixer_Blackout",
    "CTriggerActionGroup::perform::eTMC_Mixer_Strobe",
    "CTriggerActionGroup::perform::eTMC_Mixer_Full",
    "CTriggerActionGroup::perform::eTMC_Mixer_Full_Exclusive",
    "CTriggerActionGroup::perform::eTMC_Mixer_Flash",
    "CTriggerActionGroup::perform::eTMC_Mixer_Flash_Exclusive",
    "CTriggerActionGroup::perform::eTMC_Mixer_Strobe_Speed",
};

// The group's value behind each mixer switch code and behind each level
// code; a code without a switch reads as off and sets nothing.
template <typename Value>
struct MixerField
{
    int code;
    Value (CFixtureGroup::*get)() const;
    void (CFixtureGroup::*set)(Value);
};

// One row per on/off code. applyMixer sends codes it does not name to this table, so a new switch
// needs a row here, a lock label and a case in currentValue.
const MixerField<bool> mixerSwitches[] = {
    {TriggerCode::MixerBlackout, &CFixtureGroup::blackout, &CFixtureGroup::setBlackout},
    {TriggerCode::MixerStrobe, &CFixtureGroup::strobe, &CFixtureGroup::setStrobe},
    {TriggerCode::MixerFull, &CFixtureGroup::full, &CFixtureGroup::setFull},
    {TriggerCode::MixerFullExclusive, &CFixtureGroup::exclusiveFull, &CFixtureGroup::setExclusiveFull},
    {TriggerCode::MixerFlash, &CFixtureGroup::flash, &CFixtureGroup::setFlash},
    {TriggerCode::MixerFlashExclusive, &CFixtureGroup::exclusiveFlash, &CFixtureGroup::setExclusiveFlash},
};

// The strobe speed last: it stands for every other code.
const MixerField<float> mixerLevels[] = {
    {TriggerCode::MixerDimmer, &CFixtureGroup::dimmer, &CFixtureGroup::setDimmer},
    {TriggerCode::MixerHue, &CFixtureGroup::hue, &CFixtureGroup::setHue},
    {TriggerCode::MixerSaturation, &CFixtureGroup::saturation, &CFixtureGroup::setSaturation},
    {TriggerCode::MixerStrobeSpeed, &CFixtureGroup::strobeFrequency, &CFixtureGroup::setStrobeFrequency},
};

// Linear search in which the first matching row wins. The array is taken by reference so that N is
// deduced and the loop covers the whole table without a separate count. Null means there is no
// row, and the callers decide what that stands for.
template <typename Value, std::size_t N>
const MixerField<Value> *findMixerField(const MixerField<Value> (&fields)[N], int code)
{
    for (const MixerField<Value> &field : fields) {
        if (field.code == code)
            return &field;
    }
    return nullptr;
}

// Returns a reference rather than a pointer because an unlisted code falls back to the last row.
// This makes the order of mixerLevels matter: a row appended after the strobe speed would become
// the fallback.
const MixerField<float> &findMixerLevel(int code)
{
    const MixerField<float> *field = findMixerField(mixerLevels, code);
    return field ? *field : mixerLevels[std::size(mixerLevels) - 1];
}

bool mixerSwitch(const CFixtureGroup *group, int code)
{
    const MixerField<bool> *field = findMixerField(mixerSwitches, code);
    return field && (group->*field->get)();
}

void setMixerSwitch(CFixtureGroup *group, int code, bool on)
{
    if (const MixerField<bool> *field = findMixerField(mixerSwitches, code))
        (group->*field->set)(on);
}

double mixerLevel(const CFixtureGroup *group, int code)
{
    return (group->*findMixerLevel(code).get)();
}

void setMixerLevel(CFixtureGroup *group, int code, float value)
{
    (group->*findMixerLevel(code).set)(value);
}

// The switch rule as the mixer applies it: the switch follows the value
// under flash, and an absolute control sets it from the value's sign.
CTriggerAction::RuleResult mixerSwitchRule(bool b, double v, int s, const CTriggerSettings &st, bool &n)
{
    if (st.cMode == ControlModeButton) {
        // Without flash a button counts on the press alone, and any other state is refused. With
        // flash both press and release go on to switchRule.
        if (!st.flash && s != TriggerStateOn)
            return CTriggerAction::RuleRefused;
        return CTriggerAction::switchRule(b, v, s, st, n, true);
    }
    if (st.cMode == ControlModeAbsolute) {
        // A value of 0.01 switches on and 0.0 switches off. The result is RuleSet even when the
        // switch already stands that way, so a repeated value is simply written again.
        n = v > 0.0;
        return CTriggerAction::RuleSet;
    }
    // The remaining control modes leave a switch alone, but the event still counts as accepted, so
    // perform goes on to request the refresh.
    return CTriggerAction::RuleUnchanged;
}

// False when the rule refused the event.
bool applyMixer(CFixtureGroup *group, int code, int s, double v, const CTriggerSettings &settings)
{
    switch (code) {
    case TriggerCode::MixerReset:
        // The reset runs on the press; a release is accepted without effect instead of being
        // refused.
        if (s == TriggerStateOn)
            group->resetMixer();
        return true;
    case TriggerCode::MixerDimmer:
    case TriggerCode::MixerHue:
    case TriggerCode::MixerSaturation:
    case TriggerCode::MixerStrobeSpeed: {
        // n holds a usable level only after RuleSet. RuleUnchanged falls through to true with
        // nothing stored.
        double n = 0.0;
        const CTriggerAction::RuleResult rule = CTriggerAction::levelRule(mixerLevel(group, code), v, s, settings, n);
        if (rule == CTriggerAction::RuleRefused)
            return false;
        if (rule == CTriggerAction::RuleSet)
            setMixerLevel(group, code, float(n));
        return true;
    }
    default: {
        bool n = false;
        const CTriggerAction::RuleResult rule = mixerSwitchRule(mixerSwitch(group, code), v, s, settings, n);
        if (rule == CTriggerAction::RuleRefused)
            return false;
        if (rule == CTriggerAction::RuleSet)
            setMixerSwitch(group, code, n);
        return true;
    }
    }
}

} // namespace

CTriggerActionGroup::CTriggerActionGroup(int type) : CTriggerAction(type) {}

CTriggerActionGroup::CTriggerActionGroup(CFixtureGroup *group, int type) : CTriggerAction(type)
{
    m_target = CTriggerTarget::fromGroup(group);
}

// The mode numbers are positions in the list from targetModes, so the two must change together. An
// unknown mode gives null, which currentValue turns into NoValue and perform into a refusal.
CFixtureGroup *CTriggerActionGroup::resolveGroup(int tMode) const
{
    CTriggerHost *host = CTriggerHost::instance();
    switch (tMode) {
    case 0:
        if (CFixtureGroup *group = m_target.group())
            return group;
        return host->fixtureGroupAt(m_target.index);
    case 1:
        return host->fixtureGroupAt(m_target.index);
    default:
        return nullptr;
    }
}

QStringList CTriggerActionGroup::targetModes() const
{
    return {QtVexWord::tr("Group"), QtVexWord::tr("Index")};
}

QStringList CTriggerActionGroup::stateLabels() const
{
    return {QtVexWord::tr("Off"), QtVexWord::tr("On")};
}

// Identity and index are both written when present, so that load can fall back on the index if the
// uuid no longer leads to a group. The attributes have to come right after writeStartElement,
// because QXmlStreamWriter takes none once content follows.
bool CTriggerActionGroup::save(QXmlStreamWriter &writer)
{
    writer.writeStartElement(QStringLiteral("ACTION"));
    writeTypeAttribute(writer);
    if (auto *object = m_target.group())
        writer.writeAttribute(QStringLiteral("TARGET"), object->uuid());
    if (m_target.index >= 0)
        writer.writeAttribute(QStringLiteral("TARGETINDEX"), QString::number(m_target.index));
    writer.writeEndElement();
    return true;
}

// The uuid wins over the index. An id that is absent, unknown or held by another kind of object
// ends up as null, and TARGETINDEX is used instead. The lookup happens here and now, so a group
// must already be registered to be found by identity. With neither attribute usable, m_target
// stays as it was.
bool CTriggerActionGroup::load(QXmlStreamReader &reader)
{
    readTypeAttribute(reader);
    const QXmlStreamAttributes a = reader.attributes();
    const QString id = a.value(QLatin1String("TARGET")).toString();
    if (CFixtureGroup *object = id.isEmpty() ? nullptr : dynamic_cast<CFixtureGroup *>(QVexUuidManager::findByUuid(id)))
        m_target = CTriggerTarget::fromGroup(object);
    else if (a.hasAttribute(QLatin1String("TARGETINDEX")))
        m_target = CTriggerTarget::fromIndex(a.value(QLatin1String("TARGETINDEX")).toInt(), CTriggerTarget::Group);
    return true;
}

float CTriggerActionGroup::currentValue(const CTriggerSettings &settings)
{
    CFixtureGroup *group = resolveGroup(settings.tMode);
    if (!group)
        return NoValue;
    switch (m_type) {
    case TriggerCode::GroupSelect: {
        CTriggerHost *host = CTriggerHost::instance();
        const int index = host->fixtureGroupIndex(group);
        // The first test keeps a negative index from matching an equally negative current index
        // and reporting the group as selected.
        return index >= 0 && index == host->currentFixtureGroupIndex() ? 1.0f : 0.0f;
    }
    case TriggerCode::MixerReset:
        return group->active() ? 1.0f : 0.0f;
    case TriggerCode::MixerDimmer:
        return group->dimmer();
    case TriggerCode::MixerHue:
        return group->hue();
    case TriggerCode::MixerSaturation:
        return group->saturation();
    case TriggerCode::MixerColor:
        // Hue and saturation both at -1 is what the color reset in perform leaves behind, and it
        // reads as 0. One value elsewhere is enough for 1: hue 0.3 with saturation -1 gives 1.
        return group->hue() != -1.0f || group->saturation() != -1.0f ? 1.0f : 0.0f;
    case TriggerCode::MixerBlackout:
    case TriggerCode::MixerStrobe:
    case TriggerCode::MixerFull:
    case TriggerCode::MixerFullExclusive:
    case TriggerCode::MixerFlash:
    case TriggerCode::MixerFlashExclusive:
        return mixerSwitch(group, m_type) ? 1.0f : 0.0f;
    case TriggerCode::MixerStrobeSpeed:
        return group->strobeFrequency();
    default:
        return NoValue;
    }
}

bool CTriggerActionGroup::perform(const CTriggerEvent &event, CTriggerSettings &settings)
{
    CFixtureGroup *group = resolveGroup(settings.tMode);
    if (!group)
        return false;
    CTriggerHost *host = CTriggerHost::instance();
    const int s = event.stateFor(&settings);

    if (m_type == TriggerCode::GroupSelect) {
        // Selection acts on the press and returns before the mixer path, so it takes no engine
        // lock here and requests no refresh.
        if (s != TriggerStateOn)
            return false;
        host->setCurrentFixtureGroupIndex(host->fixtureGroupIndex(group));
        return true;
    }
    // This range test also guards the label lookup below, where m_type - 230 has to lie within 0
    // to 11.
    if (m_type < TriggerCode::MixerReset || m_type > TriggerCode::MixerStrobeSpeed) {
        qDebug().noquote() << QStringLiteral("Triggering other shortcut in mixer %1").arg(group->name());
        return false;
    }

    // This code has a null lock label and no row in either table, so it must not reach the branch
    // below.
    if (m_type == TriggerCode::MixerColor) {
        // Two single float stores the tick reads as they come; no lock.
        if (s == TriggerStateOn) {
            group->setHue(-1.0f);
            group->setSaturation(-1.0f);
        }
    } else {
        // Reading the old value, applying the rule and writing the result happen under one lock,
        // so no other holder of it can come between them. The lock ends with this block, ahead of
        // the refresh request. Code 231, for example, takes label 1.
        QtVexMappingEngineLock engine(mixerLockLabels[m_type - 230]);
        if (!applyMixer(group, m_type, s, event.valueFor(&settings), settings))
            return false;
    }
    // A fader sends a stream of values: one refresh serves them all, and
    // nothing else queued for the main window is dropped on the way.
    host->requestMainViewRefresh();
    return true;
}
