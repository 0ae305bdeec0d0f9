#include "CTriggerAction.h"

#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFixtureGroup.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CTriggerActionBank.h"
#include "CTriggerActionFeature.h"
#include "CTriggerActionGlobal.h"
#include "CTriggerActionGroup.h"
#include "CTriggerActionScene.h"
#include "CTriggerActionSelection.h"
#include "CTriggerHost.h"
#include "CTriggerMappingControl.h"
#include "CTriggerSettings.h"
#include "QtVexWord.h"

#include <QCoreApplication>
#include <QThread>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

struct CatalogueEntry
{
    int first;
    int last;
    const char *name; // null: the code has no display name
    bool analog;
    bool feedback;
};

const CatalogueEntry catalogue[] = {
    {0, 6, nullptr, false, true},
    {7, 18, nullptr, false, false},
    {19, 19, "Turn Beam Off", false, false},
    {20, 20, "Turn Beam On", false, false},
    {21, 21, "Center Beam", false, false},
    {22, 22, "Reset All Fixtures", false, false},
    {23, 23, "Reset Selected Fixtures", false, false},
    {24, 24, "Snapshot All Values", false, false},
    {25, 25, "Snapshot Adjusted Values", false, false},
    {26, 26, "Save Adjusted Values to the current scene", false, false},
    {27, 29, "Feature Group Selection", false, false},
    {30, 30, "Group Select", false, true},
    {31, 32, "Group Select", false, false},
    {33, 33, "Bank Selection", false, true},
    {34, 35, "Bank Selection", false, false},
    {36, 49, nullptr, false, true},
    {50, 50, "Master Speed", true, true},
    {51, 51, "Master Show Next", false, false},
    {52, 52, "Master Show Previous", false, false},
    {53, 53, "Master Show Pause", false, true},
    {54, 54, "Other GO", false, false},
    {55, 55, "Bpm Tap", false, false},
    {56, 56, "Pulse Threshold", true, true},
    {57, 57, "Master Show Stop", false, false},
    {100, 100, "Scene Dimmer", true, true},
    {101, 101, "Scene Speed", true, true},
    {102, 102, "Scene Phase", true, true},
    {103, 103, "Scene Size", true, true},
    {104, 104, "Scene Progress", true, true},
    {105, 105, "Scene Next", false, false},
    {106, 106, "Scene Previous", false, false},
    {107, 107, "Scene Play", false, true},
    {108, 108, "Scene Play Forwards", false, false},
    {109, 109, nullptr, false, true},
    {110, 110, "Scene Play Backwards", false, false},
    {111, 111, "Scene Play Back & Forth", false, false},
    {112, 112, "Fade Speed", true, true},
    {113, 113, "Scene FX", true, true},
    {150, 150, "Bank Pause", false, true},
    {151, 151, "Bank Next", false, false},
    {152, 152, "Bank Previous", false, false},
    {153, 153, "Scene Add", false, false},
    {210, 210, "Fader", true, true},
    {211, 211, "Fader", false, true},
    {220, 220, "Feature Fan", true, true},
    {221, 221, "Feature Color", true, true},
    {222, 222, "Feature Pan/Tilt", true, true},
    {223, 223, "Feature Preset", true, true},
    {224, 224, "Feature Preset", false, true},
    {225, 225, "Feature Color", false, true},
    {226, 226, "Feature Pan/Tilt", false, true},
    {227, 227, "Activate previous preset", false, false},
    {228, 228, "Activate next preset", false, false},
    {229, 229, "Feature Value", true, true},
    {230, 230, "Mixer Reset", false, true},
    {231, 231, "Mixer Dimmer", true, true},
    {232, 232, "Mixer Hue", true, true},
    {233, 233, "Mixer Saturation", true, true},
    {234, 234, "Mixer Color", false, true},
    {235, 235, "Mixer Blackout", false, true},
    {236, 236, "Mixer Strobe", false, true},
    {237, 237, "Mixer Full", false, true},
    {238, 238, "Mixer Full Exclusive", false, true},
    {239, 239, "Mixer Flash", false, true},
    {240, 240, "Mixer Flash Exclusive", false, true},
    {241, 241, "Mixer Strobe Speed", true, true},
    {250, 258, "Beam Selection", false, false},
    {259, 259, "Favorite Color", false, false},
};

const CatalogueEntry *entryOf(int code)
{
    for (const CatalogueEntry &e : catalogue) {
        if (code >= e.first && code <= e.last)
            return &e;
    }
    return nullptr;
}

QString tr(const char *text)
{
    return QtVexWord::tr(text);
}

QString noData()
{
    return tr("No Data");
}

QString profileBaseName(const CTriggerTarget &t)
{
    return t.profile ? t.profile->fileBaseName() : QString();
}

QString channelName(const CTriggerTarget &t)
{
    return t.channel ? t.channel->getName() : QString();
}

QString presetName(const CTriggerTarget &t)
{
    return t.preset ? t.preset->name() : QString();
}

// The scene rows of the description table, shared by Scene FX.
QString sceneText(const QString &name, const CTriggerTarget &t, int mode)
{
    const int n = CTriggerTarget::ScenesPerBank;
    switch (mode) {
    case 0: {
        CSceneLive *scene = t.getSceneLive();
        if (!scene)
            return tr("Invalid scene");
        const QString bankName = scene->bank() ? scene->bank()->name() : QString();
        return QStringLiteral("%1 %2: %3").arg(name, bankName.toUpper(), scene->name());
    }
    case 1:
        return QStringLiteral("%1 %2 ").arg(name, tr("Selected scene"));
    case 2:
        return QStringLiteral("%1 %2 %3: %4 %5")
            .arg(name, tr("Bank").toUpper())
            .arg(t.index / n + 1)
            .arg(tr("Scene"))
            .arg(t.index % n + 1);
    case 3: {
        CSceneLive *scene = t.getSceneLive();
        if (!scene)
            return tr("Invalid");
        const QString bankName = scene->bank() ? scene->bank()->name() : QString();
        return QStringLiteral("%1 %2: %3").arg(name, bankName.toUpper(), tr("All scenes"));
    }
    case 4:
        return QStringLiteral("%1 %2 : %3 %4")
            .arg(name, tr("Selected Bank").toUpper(), tr("Scene"))
            .arg(t.index % n + 1);
    default:
        return noData();
    }
}

// "NAME (object)" when the object exists, else "NAME WORD number ".
QString namedOrNumbered(const QString &name, const QString &objectName, bool found, const char *word, int index)
{
    if (found)
        return QStringLiteral("%1 (%2)").arg(name, objectName);
    return QStringLiteral("%1 %2 %3 ").arg(name, tr(word).toUpper()).arg(index + 1);
}

} // namespace

// ---------------------------------------------------------------- catalogue

QString actionTypeName(int code)
{
    const CatalogueEntry *e = entryOf(code);
    return e && e->name ? tr(e->name) : noData();
}

int actionTypeCategory(int code)
{
    // 36 to 49 perform nothing, but are global like their neighbours: a
    // mapping that carries one must load, list and save unchanged.
    if ((code >= 0 && code <= 29) || (code >= 31 && code <= 32) || (code >= 34 && code <= 57))
        return CTriggerTarget::Global;
    if (code == 33 || (code >= 150 && code <= 153))
        return CTriggerTarget::Bank;
    if (code >= 100 && code <= 113)
        return CTriggerTarget::Scene;
    if (code == 210 || code == 211 || (code >= 220 && code <= 229) || code == 259)
        return CTriggerTarget::Feature;
    if (code == 30 || (code >= 230 && code <= 241))
        return CTriggerTarget::Group;
    if (code >= 250 && code <= 258)
        return CTriggerTarget::Selection;
    return CTriggerTarget::None;
}

QString actionKindName(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("Global");
    case 1:
        return QStringLiteral("Bank");
    case 2:
        return QStringLiteral("Scene");
    case 3:
        return QStringLiteral("Feature");
    case 4:
        return QStringLiteral("Group");
    case 5:
        return QStringLiteral("Selection");
    default:
        return QStringLiteral("Unknown");
    }
}

bool actionTypeIsAnalog(int code)
{
    const CatalogueEntry *e = entryOf(code);
    return e && e->analog;
}

bool actionTypeHasFeedbackState(int code)
{
    const CatalogueEntry *e = entryOf(code);
    return e && e->feedback;
}

CTriggerAction *createTriggerAction(int code)
{
    switch (actionTypeCategory(code)) {
    case CTriggerTarget::Global:
        return new CTriggerActionGlobal(code);
    case CTriggerTarget::Bank:
        return new CTriggerActionBank(code);
    case CTriggerTarget::Scene:
        return new CTriggerActionScene(code);
    case CTriggerTarget::Feature:
        return new CTriggerActionFeature(code);
    case CTriggerTarget::Group:
        return new CTriggerActionGroup(code);
    case CTriggerTarget::Selection:
        return new CTriggerActionSelection(code);
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------- base

CTriggerAction::CTriggerAction(int type) : m_type(type) {}

QStringList CTriggerAction::targetModes() const
{
    return {};
}

QStringList CTriggerAction::stateLabels() const
{
    return {};
}

void CTriggerAction::writeTypeAttribute(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("TYPE"), QString::number(m_type));
}

void CTriggerAction::readTypeAttribute(QXmlStreamReader &reader)
{
    m_type = reader.attributes().value(QLatin1String("TYPE")).toInt();
}

CTriggerAction::RuleResult CTriggerAction::levelRule(double c, double v, int s, const CTriggerSettings &st, double &n)
{
    const double lo = st.minValue;
    const double hi = st.maxValue;
    switch (st.cMode) {
    case ControlModeButton:
        if (st.sMode == ButtonModeToggle) {
            if (st.flash) {
                n = s != 0 ? hi : lo;
                return RuleSet;
            }
            if (s != TriggerStateOn)
                return RuleRefused;
            n = c >= lo + (hi - lo) * 0.5 ? lo : hi;
            return RuleSet;
        }
        if (st.sMode == ButtonModeValue) {
            n = hi;
            return RuleSet;
        }
        return RuleRefused;
    case ControlModeAbsolute:
        n = v;
        return RuleSet;
    case ControlModeIncremental:
    case ControlModeRelative:
    case ControlModeVRelative:
        n = c + v;
        if (st.loop) {
            if (n < 0.0)
                n = hi;
            if (n > 1.0)
                n = lo;
        } else {
            n = std::max(lo, std::min(hi, n));
        }
        return RuleSet;
    default:
        return RuleUnchanged;
    }
}

CTriggerAction::RuleResult CTriggerAction::switchRule(bool b, double v, int s, const CTriggerSettings &st, bool &n,
                                                      bool flashFollowsValue)
{
    if (st.sMode == ButtonModeToggle) {
        if (st.flash) {
            n = flashFollowsValue ? v != 0.0 : !b;
            return RuleSet;
        }
        if (s != TriggerStateOn)
            return RuleRefused;
        n = !b;
        return RuleSet;
    }
    if (st.sMode == ButtonModeValue) {
        if (s != TriggerStateOn)
            return RuleUnchanged;
        n = st.maxValue != 0.0f;
        return RuleSet;
    }
    return RuleUnchanged;
}

float CTriggerAction::normalizedValue(double a, const CTriggerSettings &st)
{
    const double range = double(st.maxValue) - double(st.minValue);
    // A SETTINGS without MAX leaves minValue and maxValue both 0; dividing
    // by that range would hand NaN to the feedback.
    const double x = range == 0.0 ? (a > st.minValue ? 1.0 : 0.0) : (a - st.minValue) / range;
    return float(st.invert ? 1.0 - x : x);
}

namespace {

void CTriggerActionSyncFirstControl(int type, const CTriggerTarget &target, double value, const CTriggerSettings &settings)
{
    CTriggerHost *host = CTriggerHost::instance();
    if (!host)
        return;
    const QList<CTriggerMappingControl *> controls = host->mappingControls();
    for (CTriggerMappingControl *control : controls) {
        if (control && control->actionType() == type && target.matches(control->actionTarget(), &settings)) {
            control->setMappingValue(float(value));
            return;
        }
    }
}

} // namespace

void CTriggerAction::syncControl(double value, const CTriggerSettings &settings) const
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // Widgets live on the GUI thread, and so does the control list: the
        // lookup runs there too, after the action may already be gone.
        const int type = m_type;
        const CTriggerTarget target = m_target;
        const CTriggerSettings copied(settings);
        QMetaObject::invokeMethod(
            app, [type, target, value, copied] { CTriggerActionSyncFirstControl(type, target, value, copied); },
            Qt::QueuedConnection);
        return;
    }
    CTriggerActionSyncFirstControl(m_type, m_target, value, settings);
}

QString CTriggerAction::description(const CTriggerSettings &settings) const
{
    const int code = m_type;
    const int mode = settings.tMode;
    const QString name = actionTypeName(code);
    const CTriggerTarget &t = m_target;
    const int number = t.index + 1;
    const int beamCount = t.beams.size();

    if ((code >= 19 && code <= 25) || (code >= 50 && code <= 57))
        return name;
    if (code == 27) {
        static const char *const groups[] = {"DIMMER", "COLOR", "POSITION", "GOBO", "BEAM", "FOCUS", "OTHER", "FADER"};
        return t.index >= 0 && t.index < 8 ? QString::fromLatin1(groups[t.index]) : noData();
    }
    if (code == 28 || code == 31 || code == 34)
        return tr("Previous");
    if (code == 29 || code == 32 || code == 35)
        return tr("Next");
    if (code == 30 || (code >= 230 && code <= 241)) {
        CFixtureGroup *group = t.group();
        if (mode == 0 || mode == 1)
            return namedOrNumbered(name, group ? group->name() : QString(), mode == 0 && group, "Group", t.index);
        return noData();
    }
    if (code == 33) {
        CSceneBank *bank = t.bank();
        if (mode == 0 || mode == 1)
            return namedOrNumbered(name, bank ? bank->name() : QString(), mode == 0 && bank, "Bank", t.index);
        return noData();
    }
    if ((code >= 100 && code <= 108) || (code >= 110 && code <= 112))
        return sceneText(name, t, mode);
    if (code == 113) {
        return QStringLiteral("%1 %2 %3 %4 - ")
                   .arg(tr("Rack"))
                   .arg(t.index2 / 100 + 1)
                   .arg(tr("Param"))
                   .arg(t.index2 % 100 + 1)
               + sceneText(name, t, mode);
    }
    if (code >= 150 && code <= 153) {
        CSceneBank *bank = t.bank();
        return namedOrNumbered(name, bank ? bank->name().toUpper() : QString(), bank, "Bank", t.index);
    }
    if (code == 210 || code == 211) {
        if (!t.profile)
            return noData();
        if (mode == 0)
            return QStringLiteral("%1 %2: %3 (%4 %5)")
                .arg(name, profileBaseName(t), channelName(t))
                .arg(beamCount)
                .arg(tr("beam(s)"));
        if (mode == 1)
            return QStringLiteral("%1 %2: %3 (%4)").arg(name, profileBaseName(t), channelName(t), tr("Selected beam"));
        return noData();
    }
    if (code == 220)
        return QStringLiteral("%1 %2").arg(tr("Fan")).arg(number);
    if (code == 221)
        return tr("Color");
    if (code == 222)
        return tr("Pan/Tilt");
    if (code >= 223 && code <= 226) {
        // A shared preset belongs to no profile.
        const bool shared = t.preset && !t.profile;
        const bool onOff = code != 223;
        QStringList parts{name};
        if (shared) {
            parts << tr("GENERIC") << presetName(t);
        } else if (t.profile && (onOff || t.preset)) {
            parts << profileBaseName(t).toUpper() << channelName(t);
            if (!onOff)
                parts << presetName(t);
        } else {
            return noData();
        }
        if (onOff)
            parts << tr("On/Off");
        QString head = QStringLiteral("%1 %2: %3").arg(parts.at(0), parts.at(1), parts.at(2));
        if (parts.size() > 3)
            head += QLatin1Char(' ') + parts.at(3);
        if (mode == 0)
            return QStringLiteral("%1 (%2 %3)").arg(head).arg(beamCount).arg(tr("beam(s)"));
        if (mode == 1)
            return QStringLiteral("%1 (%2)").arg(head, tr("Selected beam"));
        return noData();
    }
    if (code == 227 || code == 228)
        return tr("Selected Preset");
    if (code == 229)
        return QStringLiteral("%1 %2").arg(tr("Feature")).arg(number);
    if (code >= 250 && code <= 258)
        return QStringLiteral("%1 ").arg(name);
    if (code == 259) {
        if (mode == 0)
            return QStringLiteral("%1 %2 %3: %4 %5")
                .arg(name, tr("Color"))
                .arg(number)
                .arg(beamCount)
                .arg(tr("beam(s)"));
        if (mode == 1)
            return QStringLiteral("%1 %2 %3: %4").arg(name, tr("Color")).arg(number).arg(tr("Selected beam"));
        return noData();
    }
    return noData();
}
