#include "CTriggerActionGroup.h"

#include "CFixtureGroup.h"
#include "CTriggerHost.h"
#include "CTriggerSettings.h"
#include "QVexUuidManager.h"
#include "QtVexMappingManagerLock.h"
#include "QtVexWord.h"

#include <QDebug>

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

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

bool mixerSwitch(const CFixtureGroup *group, int code)
{
    switch (code) {
    case 235:
        return group->blackout();
    case 236:
        return group->strobe();
    case 237:
        return group->full();
    case 238:
        return group->exclusiveFull();
    case 239:
        return group->flash();
    case 240:
        return group->exclusiveFlash();
    default:
        return false;
    }
}

void setMixerSwitch(CFixtureGroup *group, int code, bool on)
{
    switch (code) {
    case 235:
        group->setBlackout(on);
        break;
    case 236:
        group->setStrobe(on);
        break;
    case 237:
        group->setFull(on);
        break;
    case 238:
        group->setExclusiveFull(on);
        break;
    case 239:
        group->setFlash(on);
        break;
    case 240:
        group->setExclusiveFlash(on);
        break;
    default:
        break;
    }
}

double mixerLevel(const CFixtureGroup *group, int code)
{
    switch (code) {
    case 231:
        return group->dimmer();
    case 232:
        return group->hue();
    case 233:
        return group->saturation();
    default:
        return group->strobeFrequency();
    }
}

void setMixerLevel(CFixtureGroup *group, int code, float value)
{
    switch (code) {
    case 231:
        group->setDimmer(value);
        break;
    case 232:
        group->setHue(value);
        break;
    case 233:
        group->setSaturation(value);
        break;
    default:
        group->setStrobeFrequency(value);
        break;
    }
}

// The switch rule as the mixer applies it: the switch follows the value
// under flash, and an absolute control sets it from the value's sign.
CTriggerAction::RuleResult mixerSwitchRule(bool b, double v, int s, const CTriggerSettings &st, bool &n)
{
    if (st.cMode == ControlModeButton) {
        if (!st.flash && s != TriggerStateOn)
            return CTriggerAction::RuleRefused;
        return CTriggerAction::switchRule(b, v, s, st, n, true);
    }
    if (st.cMode == ControlModeAbsolute) {
        n = v > 0.0;
        return CTriggerAction::RuleSet;
    }
    return CTriggerAction::RuleUnchanged;
}

// False when the rule refused the event.
bool applyMixer(CFixtureGroup *group, int code, int s, double v, const CTriggerSettings &settings)
{
    switch (code) {
    case 230:
        if (s == TriggerStateOn)
            group->resetMixer();
        return true;
    case 231:
    case 232:
    case 233:
    case 241: {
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

bool CTriggerActionGroup::isAnalog() const
{
    const int c = m_type;
    return c == 231 || c == 232 || c == 233 || c == 241;
}

bool CTriggerActionGroup::hasFeedbackState() const
{
    const int c = m_type;
    return c == 30 || (c >= 230 && c <= 241);
}

QStringList CTriggerActionGroup::targetModes() const
{
    return {QtVexWord::tr("Group"), QtVexWord::tr("Index")};
}

QStringList CTriggerActionGroup::stateLabels() const
{
    return {QtVexWord::tr("Off"), QtVexWord::tr("On")};
}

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
    case 30: {
        CTriggerHost *host = CTriggerHost::instance();
        const int index = host->fixtureGroupIndex(group);
        return index >= 0 && index == host->currentFixtureGroupIndex() ? 1.0f : 0.0f;
    }
    case 230:
        return group->active() ? 1.0f : 0.0f;
    case 231:
        return group->dimmer();
    case 232:
        return group->hue();
    case 233:
        return group->saturation();
    case 234:
        return group->hue() != -1.0f || group->saturation() != -1.0f ? 1.0f : 0.0f;
    case 235:
    case 236:
    case 237:
    case 238:
    case 239:
    case 240:
        return mixerSwitch(group, m_type) ? 1.0f : 0.0f;
    case 241:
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

    if (m_type == 30) {
        if (s != TriggerStateOn)
            return false;
        host->setCurrentFixtureGroupIndex(host->fixtureGroupIndex(group));
        return true;
    }
    if (m_type < 230 || m_type > 241) {
        qDebug().noquote() << QStringLiteral("Triggering other shortcut in mixer %1").arg(group->name());
        return false;
    }

    if (m_type == 234) {
        // Two single float stores the tick reads as they come; no lock.
        if (s == TriggerStateOn) {
            group->setHue(-1.0f);
            group->setSaturation(-1.0f);
        }
    } else {
        QtVexMappingEngineLock engine(mixerLockLabels[m_type - 230]);
        if (!applyMixer(group, m_type, s, event.valueFor(&settings), settings))
            return false;
    }
    // A fader sends a stream of values: one refresh serves them all, and
    // nothing else queued for the main window is dropped on the way.
    host->requestMainViewRefresh();
    return true;
}
