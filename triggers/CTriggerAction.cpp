/*
 * Looks up trigger action codes in one constant table and supplies the behaviour that the action
 * families share. The row found for a code gives its display name, its family and its analog and
 * feedback flags, and the family decides which class createTriggerAction builds. levelRule and
 * switchRule work out a new parameter value from the current one, the event and the settings, and
 * leave the writing to their caller. normalizedValue scales a raw value for feedback, while
 * syncControl carries a value to a matching control on the GUI thread. description turns the code,
 * the target and the target mode into the text for the mapping editor.
 */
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
#include "TriggerActionCode.h"

#include <QCoreApplication>
#include <QThread>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

// One row covers a run of consecutive codes that share all their properties. Both ends are
// inclusive, so a single code has first equal to last.
struct CatalogueEntry
{
    int first;
    int last;
    const char *name; // null: the code has no display name
    CTriggerTarget::Kind family;
    bool analog;
    bool feedback;
};

// A row for one code, which serves as both ends of its range.
constexpr CatalogueEntry row(TriggerCode::Code code, const char *name, CTriggerTarget::Kind family, bool analog,
                             bool feedback)
{
    return {code, code, name, family, analog, feedback};
}

// A row for a run of codes without display names. Such codes are listed as No Data and are not
// analog, so a code that needs either property must get a row of its own.
constexpr CatalogueEntry rows(TriggerCode::Code first, TriggerCode::Code last, CTriggerTarget::Kind family,
                              bool feedback)
{
    return {first, last, nullptr, family, false, feedback};
}

// The codes and families by their short names for the table only: a unity
// batch would carry them into the next file.
namespace rowsOfCatalogue {
using namespace TriggerCode;
constexpr CTriggerTarget::Kind Global = CTriggerTarget::Global;
constexpr CTriggerTarget::Kind Bank = CTriggerTarget::Bank;
constexpr CTriggerTarget::Kind Scene = CTriggerTarget::Scene;
constexpr CTriggerTarget::Kind Feature = CTriggerTarget::Feature;
constexpr CTriggerTarget::Kind Group = CTriggerTarget::Group;
constexpr CTriggerTarget::Kind Selection = CTriggerTarget::Selection;

// Every code that exists, once. The family decides which class a mapping's
// TYPE makes: 30 and 33 sit among the global numbers but are a group and a
// bank action. 36 to 49 perform nothing, but a mapping that carries one must
// load, list and save unchanged.
const CatalogueEntry catalogue[] = {
    rows(ShowSetupPage, ShowMixerPanel, Global, true),
    rows(AddBank, GlobalOnSelection, Global, false),
    row(TurnBeamOff, "Turn Beam Off", Global, false, false),
    row(TurnBeamOn, "Turn Beam On", Global, false, false),
    row(CenterBeam, "Center Beam", Global, false, false),
    row(ResetAllFixtures, "Reset All Fixtures", Global, false, false),
    row(ResetSelectedFixtures, "Reset Selected Fixtures", Global, false, false),
    row(SnapshotAllValues, "Snapshot All Values", Global, false, false),
    row(SnapshotAdjustedValues, "Snapshot Adjusted Values", Global, false, false),
    row(SaveAdjustedValues, "Save Adjusted Values to the current scene", Global, false, false),
    row(FeatureGroupSelect, "Feature Group Selection", Global, false, false),
    row(FeatureGroupPrevious, "Feature Group Selection", Global, false, false),
    row(FeatureGroupNext, "Feature Group Selection", Global, false, false),
    row(GroupSelect, "Group Select", Group, false, true),
    row(GroupSelectPrevious, "Group Select", Global, false, false),
    row(GroupSelectNext, "Group Select", Global, false, false),
    row(BankSelect, "Bank Selection", Bank, false, true),
    row(BankSelectPrevious, "Bank Selection", Global, false, false),
    row(BankSelectNext, "Bank Selection", Global, false, false),
    rows(ReservedFirst, ReservedLast, Global, true),
    row(MasterSpeed, "Master Speed", Global, true, true),
    row(MasterShowNext, "Master Show Next", Global, false, false),
    row(MasterShowPrevious, "Master Show Previous", Global, false, false),
    row(MasterShowPause, "Master Show Pause", Global, false, true),
    row(OtherGo, "Other GO", Global, false, false),
    row(BpmTap, "Bpm Tap", Global, false, false),
    row(PulseThreshold, "Pulse Threshold", Global, true, true),
    row(MasterShowStop, "Master Show Stop", Global, false, false),
    row(SceneDimmer, "Scene Dimmer", Scene, true, true),
    row(SceneSpeed, "Scene Speed", Scene, true, true),
    row(ScenePhase, "Scene Phase", Scene, true, true),
    row(SceneSize, "Scene Size", Scene, true, true),
    row(SceneProgress, "Scene Progress", Scene, true, true),
    row(SceneNext, "Scene Next", Scene, false, false),
    row(ScenePrevious, "Scene Previous", Scene, false, false),
    row(ScenePlay, "Scene Play", Scene, false, true),
    row(ScenePlayForwards, "Scene Play Forwards", Scene, false, false),
    row(ScenePause, nullptr, Scene, false, true),
    row(ScenePlayBackwards, "Scene Play Backwards", Scene, false, false),
    row(ScenePlayBackAndForth, "Scene Play Back & Forth", Scene, false, false),
    row(FadeSpeed, "Fade Speed", Scene, true, true),
    row(SceneFx, "Scene FX", Scene, true, true),
    row(BankPause, "Bank Pause", Bank, false, true),
    row(BankNext, "Bank Next", Bank, false, false),
    row(BankPrevious, "Bank Previous", Bank, false, false),
    row(SceneAdd, "Scene Add", Bank, false, false),
    row(Fader, "Fader", Feature, true, true),
    row(FaderSwitch, "Fader", Feature, false, true),
    row(FeatureFan, "Feature Fan", Feature, true, true),
    row(FeatureColor, "Feature Color", Feature, true, true),
    row(FeaturePanTilt, "Feature Pan/Tilt", Feature, true, true),
    row(FeaturePreset, "Feature Preset", Feature, true, true),
    row(FeaturePresetSwitch, "Feature Preset", Feature, false, true),
    row(FeatureColorSwitch, "Feature Color", Feature, false, true),
    row(FeaturePanTiltSwitch, "Feature Pan/Tilt", Feature, false, true),
    row(PreviousPreset, "Activate previous preset", Feature, false, false),
    row(NextPreset, "Activate next preset", Feature, false, false),
    row(FeatureValue, "Feature Value", Feature, true, true),
    row(MixerReset, "Mixer Reset", Group, false, true),
    row(MixerDimmer, "Mixer Dimmer", Group, true, true),
    row(MixerHue, "Mixer Hue", Group, true, true),
    row(MixerSaturation, "Mixer Saturation", Group, true, true),
    row(MixerColor, "Mixer Color", Group, false, true),
    row(MixerBlackout, "Mixer Blackout", Group, false, true),
    row(MixerStrobe, "Mixer Strobe", Group, false, true),
    row(MixerFull, "Mixer Full", Group, false, true),
    row(MixerFullExclusive, "Mixer Full Exclusive", Group, false, true),
    row(MixerFlash, "Mixer Flash", Group, false, true),
    row(MixerFlashExclusive, "Mixer Flash Exclusive", Group, false, true),
    row(MixerStrobeSpeed, "Mixer Strobe Speed", Group, true, true),
    {BeamSelection, PlanShiftUpSelection, "Beam Selection", Selection, false, false},
    row(FavoriteColor, "Favorite Color", Feature, false, false),
};
} // namespace rowsOfCatalogue

// Scans the table from the top and returns the first row whose range holds the code. Null means
// that no row covers it, and each caller has to handle that. The pointer refers to static data and
// is not to be freed.
const CatalogueEntry *entryOf(int code)
{
    for (const CatalogueEntry &e : rowsOfCatalogue::catalogue) {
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

// The target may name no profile; the text is then empty, so the description can still be put
// together.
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
    // A scene target's index runs on through all banks, so the quotient by n is the bank and the
    // remainder the scene within it.
    const int n = CTriggerTarget::ScenesPerBank;
    switch (mode) {
    case 0: {
        // The scene is looked up when the text is built, so a renamed scene shows its present
        // name. A target whose scene cannot be found still yields a text.
        CSceneLive *scene = t.getSceneLive();
        if (!scene)
            return tr("Invalid scene");
        const QString bankName = scene->bank() ? scene->bank()->name() : QString();
        // All three strings go in with one arg call, so a percent marker inside a bank or scene
        // name stays plain text instead of being filled by a later argument.
        return QStringLiteral("%1 %2: %3").arg(name, bankName.toUpper(), scene->name());
    }
    case 1:
        return QStringLiteral("%1 %2 ").arg(name, tr("Selected scene"));
    case 2:
        // Both numbers are shown counting from 1. If a bank held 8 scenes, index 17 would read as
        // bank 3, scene 2: 17 / 8 is 2, 17 % 8 is 1, and each gains one.
        return QStringLiteral("%1 %2 %3: %4 %5")
            .arg(name, tr("Bank").toUpper())
            .arg(t.index / n + 1)
            .arg(tr("Scene"))
            .arg(t.index % n + 1);
    case 3: {
        // The scene serves only to find its bank here; the text names the bank and stands for all
        // its scenes.
        CSceneLive *scene = t.getSceneLive();
        if (!scene)
            return tr("Invalid");
        const QString bankName = scene->bank() ? scene->bank()->name() : QString();
        return QStringLiteral("%1 %2: %3").arg(name, bankName.toUpper(), tr("All scenes"));
    }
    case 4:
        // The bank is whichever one is selected, so only the position within a bank is taken from
        // the index and the bank part is dropped.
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
    // The caller decides what counts as found. For groups and bank selection that includes target
    // mode 0, so mode 1 shows the number even when the object exists.
    if (found)
        return QStringLiteral("%1 (%2)").arg(name, objectName);
    return QStringLiteral("%1 %2 %3 ").arg(name, tr(word).toUpper()).arg(index + 1);
}

} // namespace

// ---------------------------------------------------------------- catalogue

QString actionTypeName(int code)
{
    // A code without a row and a row without a name give the same text, so No Data does not prove
    // that a code is unknown.
    const CatalogueEntry *e = entryOf(code);
    return e && e->name ? tr(e->name) : noData();
}

int actionTypeCategory(int code)
{
    // None for an unknown code is what makes createTriggerAction return null.
    const CatalogueEntry *e = entryOf(code);
    return e ? e->family : CTriggerTarget::None;
}

QString actionKindName(int kind)
{
    // The numbers are those of actionTypeCategory. These names are fixed English and, unlike those
    // of actionTypeName, do not pass through the translation.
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

// The caller owns the new action and must be ready for null, which it gets for a code outside the
// table. The reserved codes do have a row and so become global actions.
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

// The table is asked on each call and nothing is cached, so the answer follows m_type when
// readTypeAttribute changes it.
bool CTriggerAction::isAnalog() const
{
    return actionTypeIsAnalog(m_type);
}

bool CTriggerAction::hasFeedbackState() const
{
    return actionTypeHasFeedbackState(m_type);
}

// Default for families that offer no choice of target mode.
QStringList CTriggerAction::targetModes() const
{
    return {};
}

// Default for families that have no named states.
QStringList CTriggerAction::stateLabels() const
{
    return {};
}

void CTriggerAction::writeTypeAttribute(QXmlStreamWriter &writer) const
{
    writer.writeAttribute(QStringLiteral("TYPE"), QString::number(m_type));
}

// The reader must stand on the start element that carries TYPE. A missing or non-numeric attribute
// gives 0. Only the code changes, not the class of the object, so the code that chose the class
// has to be the one read here.
void CTriggerAction::readTypeAttribute(QXmlStreamReader &reader)
{
    m_type = reader.attributes().value(QLatin1String("TYPE")).toInt();
}

// n is written only when the result is RuleSet; for the other results the caller must not use it.
// The control mode is decided first, and the button mode counts only for buttons.
CTriggerAction::RuleResult CTriggerAction::levelRule(double c, double v, int s, const CTriggerSettings &st, double &n)
{
    const double lo = st.minValue;
    const double hi = st.maxValue;
    switch (st.cMode) {
    case ControlModeButton:
        if (st.sMode == ButtonModeToggle) {
            // Flash is tested before the state check below because the release matters too: any
            // non-zero state gives the upper limit, and state 0 returns to the lower one.
            if (st.flash) {
                n = s != 0 ? hi : lo;
                return RuleSet;
            }
            // Only the press toggles. If the release came through, it would undo the press at
            // once.
            if (s != TriggerStateOn)
                return RuleRefused;
            // The midpoint of the range decides the direction, so a value changed elsewhere still
            // toggles sensibly. With limits 0.2 and 0.8 the midpoint is 0.5: a current value of
            // 0.5 goes to 0.2, and 0.4 goes to 0.8.
            n = c >= lo + (hi - lo) * 0.5 ? lo : hi;
            return RuleSet;
        }
        // Value mode sets the upper limit whatever the event's state is.
        if (st.sMode == ButtonModeValue) {
            n = hi;
            return RuleSet;
        }
        return RuleRefused;
    case ControlModeAbsolute:
        // The event's value replaces the current one as it stands; no limit is applied here.
        n = v;
        return RuleSet;
    case ControlModeIncremental:
    case ControlModeRelative:
    case ControlModeVRelative:
        // In these three modes v is a signed step to add to the current value, not a position.
        n = c + v;
        // With loop, a step beyond 0 or 1 lands on the opposite limit and the excess is dropped.
        // With limits 0 and 1, 0.95 plus 0.1 gives 0, not 0.05, while a sum of exactly 1 stays.
        if (st.loop) {
            if (n < 0.0)
                n = hi;
            if (n > 1.0)
                n = lo;
        } else {
            // Without loop the sum stops at the limits: with an upper limit of 0.8, 0.75 plus 0.1
            // gives 0.8.
            n = std::max(lo, std::min(hi, n));
        }
        return RuleSet;
    default:
        return RuleUnchanged;
    }
}

// b is the present state, and n is written only with RuleSet. Unlike levelRule, this looks only at
// the button mode and never at the control mode.
CTriggerAction::RuleResult CTriggerAction::switchRule(bool b, double v, int s, const CTriggerSettings &st, bool &n,
                                                      bool flashFollowsValue)
{
    if (st.sMode == ButtonModeToggle) {
        if (st.flash) {
            // There is no state check here, so both edges act. By default the press inverts the
            // state and the release inverts it back; with flashFollowsValue the state is simply
            // whether the value is non-zero.
            n = flashFollowsValue ? v != 0.0 : !b;
            return RuleSet;
        }
        // A release is refused, as in levelRule, so that one press and release make a single
        // toggle.
        if (s != TriggerStateOn)
            return RuleRefused;
        n = !b;
        return RuleSet;
    }
    if (st.sMode == ButtonModeValue) {
        // Here a release counts as unchanged rather than refused; callers can tell the two apart.
        if (s != TriggerStateOn)
            return RuleUnchanged;
        // The upper limit doubles as the value to set: 0 switches off and anything else switches
        // on.
        n = st.maxValue != 0.0f;
        return RuleSet;
    }
    return RuleUnchanged;
}

// The result is not clamped. With limits 0.2 and 0.8, a raw 0.35 gives 0.25, or 0.75 when
// inverted, and a raw 0.95 gives 1.25.
float CTriggerAction::normalizedValue(double a, const CTriggerSettings &st)
{
    const double range = double(st.maxValue) - double(st.minValue);
    // A SETTINGS without MAX leaves minValue and maxValue both 0; dividing
    // by that range would hand NaN to the feedback.
    const double x = range == 0.0 ? (a > st.minValue ? 1.0 : 0.0) : (a - st.minValue) / range;
    return float(st.invert ? 1.0 - x : x);
}

namespace {

// Must run on the GUI thread. Without a host nothing happens, null entries are skipped, and the
// search ends at the first control with the same code and a matching target, so further matches
// are not updated.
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

// On the GUI thread the control is updated before this returns. From another thread the update is
// only queued, so the caller cannot count on it having happened.
void CTriggerAction::syncControl(double value, const CTriggerSettings &settings) const
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // Widgets live on the GUI thread, and so does the control list: the
        // lookup runs there too, after the action may already be gone.
        const int type = m_type;
        const CTriggerTarget target = m_target;
        // settings is a reference to the caller's object, which may change or vanish before the
        // queued call runs, so the call carries its own copy.
        const CTriggerSettings copied(settings);
        // With app as the context object, the queued lambda runs in the application's thread, from
        // its event loop. It captures by value and does not capture this.
        QMetaObject::invokeMethod(
            app, [type, target, value, copied] { CTriggerActionSyncFirstControl(type, target, value, copied); },
            Qt::QueuedConnection);
        // Going on would also run the lookup on this thread, where widgets must not be touched.
        return;
    }
    CTriggerActionSyncFirstControl(m_type, m_target, value, settings);
}

// The branches test single codes and numeric ranges of codes, so a code added or renumbered inside
// a range takes that branch's text. Whatever no branch handles ends as No Data.
QString CTriggerAction::description(const CTriggerSettings &settings) const
{
    using namespace TriggerCode;
    const int code = m_type;
    const int mode = settings.tMode;
    const QString name = actionTypeName(code);
    const CTriggerTarget &t = m_target;
    // Indexes count from 0, the numbers shown from 1.
    const int number = t.index + 1;
    const int beamCount = t.beams.size();

    // These actions have no target worth naming, so the name is the whole text.
    if ((code >= TurnBeamOff && code <= SnapshotAdjustedValues) || (code >= MasterSpeed && code <= MasterShowStop))
        return name;
    if (code == FeatureGroupSelect) {
        // The position in this list is the target index: 0 reads DIMMER and 7 reads FADER. The
        // bounds are checked before the access, and both the list and the limit of 8 must change
        // together.
        static const char *const groups[] = {"DIMMER", "COLOR", "POSITION", "GOBO", "BEAM", "FOCUS", "OTHER", "FADER"};
        return t.index >= 0 && t.index < 8 ? QString::fromLatin1(groups[t.index]) : noData();
    }
    // The table gives these codes the same name as their select action, so the direction is shown
    // instead.
    if (code == FeatureGroupPrevious || code == GroupSelectPrevious || code == BankSelectPrevious)
        return tr("Previous");
    if (code == FeatureGroupNext || code == GroupSelectNext || code == BankSelectNext)
        return tr("Next");
    if (code == GroupSelect || (code >= MixerReset && code <= MixerStrobeSpeed)) {
        // In mode 0 a group that no longer resolves falls back to its number, so index 2 reads
        // GROUP 3. Modes other than 0 and 1 have no text.
        CFixtureGroup *group = t.group();
        if (mode == 0 || mode == 1)
            return namedOrNumbered(name, group ? group->name() : QString(), mode == 0 && group, "Group", t.index);
        return noData();
    }
    if (code == BankSelect) {
        CSceneBank *bank = t.bank();
        if (mode == 0 || mode == 1)
            return namedOrNumbered(name, bank ? bank->name() : QString(), mode == 0 && bank, "Bank", t.index);
        return noData();
    }
    // By the order of the table, ScenePause lies between the two ranges; it has no display name
    // and ends as No Data.
    if ((code >= SceneDimmer && code <= ScenePlayForwards) || (code >= ScenePlayBackwards && code <= FadeSpeed))
        return sceneText(name, t, mode);
    if (code == SceneFx) {
        // index2 packs two zero-based numbers, rack times 100 plus parameter: 203 reads as Rack 3,
        // Param 4. The scene itself still comes from index, through sceneText.
        return QStringLiteral("%1 %2 %3 %4 - ")
                   .arg(tr("Rack"))
                   .arg(t.index2 / 100 + 1)
                   .arg(tr("Param"))
                   .arg(t.index2 % 100 + 1)
               + sceneText(name, t, mode);
    }
    // The target mode plays no part here: the bank's name is used whenever the bank exists,
    // otherwise its number.
    if (code >= BankPause && code <= SceneAdd) {
        CSceneBank *bank = t.bank();
        return namedOrNumbered(name, bank ? bank->name().toUpper() : QString(), bank, "Bank", t.index);
    }
    if (code == Fader || code == FaderSwitch) {
        // A fader is named by its profile and channel, so without a profile there is nothing to
        // show in either mode.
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
    if (code == FeatureFan)
        return QStringLiteral("%1 %2").arg(tr("Fan")).arg(number);
    if (code == FeatureColor)
        return tr("Color");
    if (code == FeaturePanTilt)
        return tr("Pan/Tilt");
    if (code >= FeaturePreset && code <= FeaturePanTiltSwitch) {
        // A shared preset belongs to no profile.
        const bool shared = t.preset && !t.profile;
        // In this range only FeaturePreset sets a preset's level; the others are switches and get
        // On/Off added.
        const bool onOff = code != FeaturePreset;
        // Collects the name, the owner, the detail and perhaps a fourth part. Each branch that
        // goes on leaves at least three parts, which the fixed positions read below depend on.
        QStringList parts{name};
        if (shared) {
            parts << tr("GENERIC") << presetName(t);
        } else if (t.profile && (onOff || t.preset)) {
            // A switch may do without a preset, since profile and channel already name it.
            // FeaturePreset needs one, and its name becomes the fourth part.
            parts << profileBaseName(t).toUpper() << channelName(t);
            if (!onOff)
                parts << presetName(t);
        } else {
            return noData();
        }
        if (onOff)
            parts << tr("On/Off");
        QString head = QStringLiteral("%1 %2: %3").arg(parts.at(0), parts.at(1), parts.at(2));
        // The fourth part is On/Off for a switch or the preset's name for a profile's preset. A
        // shared preset without On/Off has only three.
        if (parts.size() > 3)
            head += QLatin1Char(' ') + parts.at(3);
        if (mode == 0)
            return QStringLiteral("%1 (%2 %3)").arg(head).arg(beamCount).arg(tr("beam(s)"));
        if (mode == 1)
            return QStringLiteral("%1 (%2)").arg(head, tr("Selected beam"));
        return noData();
    }
    if (code == PreviousPreset || code == NextPreset)
        return tr("Selected Preset");
    if (code == FeatureValue)
        return QStringLiteral("%1 %2").arg(tr("Feature")).arg(number);
    // Selection actions share one display name for the whole range, so the text does not tell them
    // apart.
    if (code >= BeamSelection && code <= PlanShiftUpSelection)
        return QStringLiteral("%1 ").arg(name);
    // index picks the favorite colour here, not a target object; the mode decides whether the
    // stored beams or the selected beam are named.
    if (code == FavoriteColor) {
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
