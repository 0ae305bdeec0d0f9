/*
 * Carries out program-wide trigger commands: page and panel switching, stepping through groups and
 * banks, fixture resets, snapshots, playback control, master speed and the pulse threshold.
 * perform() sorts the event by type code into a handler; view and playback commands go straight to
 * the host, while fixture data is gathered in a table first and then handed to the host or wrapped
 * in an undo command. Handlers return false when they refuse an event, typically a release, and
 * several send the resulting state back to the control through syncControl(). For speed, pause and
 * threshold, currentValue() reads the same show and audio objects that the handlers write.
 */
#include "CTriggerActionGlobal.h"

#include "AudioManager.h"
#include "CDmxFixtureData.h"
#include "CFixture.h"
#include "CFixtureBeam.h"
#include "CFixtureBeamSelections.h"
#include "CFixtureGroup.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CShowLive.h"
#include "CStep.h"
#include "CTriggerHost.h"
#include "CTriggerSettings.h"
#include "ChannelDataCommands.h"
#include "QVexUndoCommand.h"
#include "QtVexMappingManager.h"
#include "QtVexMappingManagerLock.h"
#include "QtVexWord.h"
#include "TriggerActionCode.h"

#include <QDebug>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <functional>

namespace {

// The table owns its records, so taking an entry out must also delete it. A fixture without an
// entry yields a null pointer from take(), and deleting null does nothing.
void removeFixtures(FixtureDataHash &table, const QList<CFixture *> &fixtures)
{
    for (CFixture *fixture : fixtures)
        delete table.take(fixture);
}

// The fixtures of the beams, once each, in beam order.
QList<CFixture *> fixturesOf(const QList<CFixtureBeam *> &beams)
{
    // A fixture with several selected beams turns up several times, hence the contains() test; a
    // list rather than a set keeps the beam order.
    QList<CFixture *> fixtures;
    for (const CFixtureBeam *beam : beams) {
        if (beam && beam->fixture() && !fixtures.contains(beam->fixture()))
            fixtures.append(beam->fixture());
    }
    return fixtures;
}

// Tests the 8-bit channels of the converted colour, so a colour so faint that all three round to 0
// counts as black too.
bool rendersBlack(const CDmxFixtureData &data, int b)
{
    const QColor c = data.beamColor(b).toQColor();
    return c.red() == 0 && c.green() == 0 && c.blue() == 0;
}

// The index before or after the current one among count, round the ends.
int steppedIndex(int current, int count, bool back)
{
    // With 4 entries, going back from 0 gives -1 and lands on 3, and going forward from 3 gives 4
    // and lands on 0. A current index of -1 also ends inside the range. The count must be above 0,
    // which both callers check first.
    int next = back ? current - 1 : current + 1;
    if (next < 0)
        next = count - 1;
    if (next >= count)
        next = 0;
    return next;
}

// The button rule on a setting with a range of its own: a flashing toggle
// follows the press, a toggle flips about the middle of the range, a value
// button goes to the maximum. False when the press is refused.
bool buttonTarget(double c, int s, const CTriggerSettings &st, double &n)
{
    if (st.sMode == ButtonModeToggle) {
        // With flash set, press and release both take effect: the maximum while held, the minimum
        // afterwards.
        if (st.flash) {
            n = s != 0 ? st.maxValue : st.minValue;
            return true;
        }
        // Without flash the release must be refused, or it would flip the value straight back.
        if (s != TriggerStateOn)
            return false;
        // With a range of 0.2 to 0.8 the middle is 0.5: a current value of 0.6 goes to 0.2, and
        // 0.3 goes to 0.8.
        n = c >= st.minValue + (st.maxValue - st.minValue) * 0.5 ? st.minValue : st.maxValue;
        return true;
    }
    // The state is not looked at here, so a release sets the maximum just as a press does.
    if (st.sMode == ButtonModeValue) {
        n = st.maxValue;
        return true;
    }
    // On every refusal n is left untouched, so a caller may read it only after a true result.
    return false;
}

} // namespace

CTriggerActionGlobal::CTriggerActionGlobal(int type) : CTriggerAction(type)
{
    m_target.kind = CTriggerTarget::Global;
}

CTriggerActionGlobal::CTriggerActionGlobal(int index, int type) : CTriggerAction(type)
{
    m_target = CTriggerTarget::fromIndex(index, CTriggerTarget::Global);
}

QStringList CTriggerActionGlobal::targetModes() const
{
    // An empty list, as these actions offer no choice of target mode.
    return {};
}

QStringList CTriggerActionGlobal::stateLabels() const
{
    if (!hasFeedbackState())
        return {};
    return {QtVexWord::tr("Off"), QtVexWord::tr("On")};
}

bool CTriggerActionGlobal::save(QXmlStreamWriter &writer)
{
    // load() reads the same attributes back, so their names must stay in step with it.
    writer.writeStartElement(QStringLiteral("ACTION"));
    writeTypeAttribute(writer);
    writer.writeAttribute(QStringLiteral("TARGETINDEX"), QString::number(m_target.index));
    writer.writeEndElement();
    return true;
}

bool CTriggerActionGlobal::load(QXmlStreamReader &reader)
{
    // Reads attributes only and does not advance the reader, which must therefore stand on the
    // start element. A missing TARGETINDEX converts to index 0.
    readTypeAttribute(reader);
    const QXmlStreamAttributes a = reader.attributes();
    m_target = CTriggerTarget::fromIndex(a.value(QLatin1String("TARGETINDEX")).toInt(), CTriggerTarget::Global);
    return true;
}

// Maps a control position to a speed in two straight pieces that meet at speed 1 in the middle.
// Position 0.25 gives 0.5, 0.5 gives 1, 0.75 gives 12 * 0.25 + 1 = 4, and 1 gives 7. The lower
// half thus covers 0 to 1 and the upper half 1 to 7.
float CTriggerActionGlobal::masterSpeedOf(double x)
{
    return float(x <= 0.5 ? 2.0 * x : (7.0 - 1.0) * 2.0 * (x - 0.5) + 1.0);
}

// NoValue is the answer when the show or audio manager is absent, and for the types that have no
// value to read back.
float CTriggerActionGlobal::currentValue(const CTriggerSettings &)
{
    CShowLive *show = CShowLive::liveInstance();
    switch (m_type) {
    case TriggerCode::MasterSpeed:
        return show ? show->masterSpeed() : NoValue;
    case TriggerCode::MasterShowPause:
        return show ? (show->globalPause() ? 1.0f : 0.0f) : NoValue;
    case TriggerCode::PulseThreshold: {
        AudioManager *audio = AudioManager::instance();
        return audio ? audio->pulseThreshold() : NoValue;
    }
    default:
        return NoValue;
    }
}

bool CTriggerActionGlobal::perform(const CTriggerEvent &event, CTriggerSettings &settings)
{
    // The lock object lives until perform() returns, so it spans whichever handler is called
    // below.
    QtVexMappingEngineLock lock("CTriggerActionGlobal::perform ");
    const int c = m_type;
    using namespace TriggerCode;
    // The range tests rely on the numeric order of the type codes: moving a code, or adding one
    // inside a range, changes its handler. A code that gets here without a case in
    // performOnTouch() is refused by its default branch.
    if ((c >= ShowSetupPage && c <= AddBank) || c == AddFixtureGroup || (c >= ResetAllFixtures && c <= FeatureGroupNext)
        || c == GroupSelectPrevious || c == GroupSelectNext || c == BankSelectPrevious || c == BankSelectNext
        || (c >= MasterSpeed && c <= MasterShowStop))
        return performOnTouch(event, settings);
    if (c == GlobalTouch)
        return performTouch(event, settings);
    if (c >= GlobalOnSceneFirst && c <= GlobalOnSceneLast)
        return performOnScene(event, settings);
    if (c >= GlobalOnSelection && c <= CenterBeam)
        return performOnSelection(event, settings);
    return false;
}

bool CTriggerActionGlobal::performTouch(const CTriggerEvent &, CTriggerSettings &)
{
    qDebug("Performing touch CTriggerActionGlobal.");
    return false;
}

bool CTriggerActionGlobal::performOnScene(const CTriggerEvent &, CTriggerSettings &)
{
    qDebug("Performing CTriggerActionGlobal on Scene.");
    return false;
}

bool CTriggerActionGlobal::performOnSelection(const CTriggerEvent &event, CTriggerSettings &settings)
{
    if (m_type == TriggerCode::GlobalOnSelection) {
        qDebug("Performing selection CTriggerActionGlobal.");
        return false;
    }
    if (event.stateFor(&settings) != TriggerStateOn)
        return false;
    CShow *show = CShow::instance();
    const QList<CFixtureBeam *> beams = show ? show->currentBeamSelection().toList() : QList<CFixtureBeam *>();
    // Collects the changes of all beams so that the host receives them in one call. With an empty
    // selection the table stays empty and the press still counts as handled.
    FixtureDataHash changes;
    for (CFixtureBeam *beam : beams) {
        if (!beam || !beam->fixture())
            continue;
        CDmxFixtureData *record = CShow::GetFixtureData(changes, beam->fixture());
        const int b = beam->index();
        if (m_type == TriggerCode::TurnBeamOff) {
            record->setBeamOff(b);
        } else if (m_type == TriggerCode::CenterBeam) {
            record->setBeamPosition(QPointF(0.5, 0.5), b);
        } else {
            // Turning a beam on looks at its present data first, so that settings which already
            // let light through are kept.
            const CDmxFixtureData *current = CTriggerHost::instance()->fixtureDataForEdit(beam, true);
            // With no data for this beam index there is nothing to compare, so the plain switch-on
            // is used.
            if (!current || b >= current->beamCount()) {
                record->setBeamOn(b);
                continue;
            }
            // A red beam stays red; white is set only where the colour is unset or black.
            if (current->isColorUnset(b) || rendersBlack(*current, b))
                record->setBeamColor(QVexColor::fromGlobalColor(Qt::white), b);
            // A dimmer at 0.3 stays at 0.3. The master dimmer is opened only when the beam's own
            // dimmer had to be raised.
            if (current->isDimmerUnset(b) || current->beamDimmer(b) == 0.0f) {
                record->setBeamDimmer(1.0f, b);
                record->openMasterDimmer();
            }
            if (current->isIrisUnset(b) || current->beamIris(b) == 0.0f)
                record->setBeamIris(1.0f, b);
            // Stricter than dimmer and iris, where any value other than zero is kept: every
            // shutter state except open is replaced.
            if (current->isShutterUnset(b) || current->beamShutter(b) != SBeamState::ShutterOpen)
                record->setBeamShutter(SBeamState::ShutterOpen, b);
        }
    }
    // The host must be done with the table when this call returns, because its records are freed
    // on the next line.
    CTriggerHost::instance()->changeFixtureData(changes);
    freeFixtureDataHash(changes);
    syncControl(0, settings);
    return true;
}

bool CTriggerActionGlobal::performOnTouch(const CTriggerEvent &event, CTriggerSettings &settings)
{
    const int s = event.stateFor(&settings);
    const double v = event.valueFor(&settings);
    // Most cases below act on the press alone and refuse the release by returning false.
    const bool on = s == TriggerStateOn;
    CTriggerHost *h = CTriggerHost::instance();
    CShowLive *show = CShowLive::liveInstance();

    switch (m_type) {
    case TriggerCode::ShowSetupPage:
    case TriggerCode::ShowControlPage:
    case TriggerCode::ShowTouchPage:
        if (!on)
            return false;
        // The type code itself serves as the page number, so the host has to know these codes.
        h->setActivePage(m_type);
        return true;
    case TriggerCode::ShowTimelinePanel:
    case TriggerCode::ShowFeaturesPanel:
    case TriggerCode::ShowMixerPanel:
        if (!on)
            return false;
        h->showSceneEditingPanel(m_type == TriggerCode::ShowTimelinePanel   ? 1
                                 : m_type == TriggerCode::ShowFeaturesPanel ? 0
                                                                            : 2);
        return true;
    case TriggerCode::NoOperation:
        return true;
    case TriggerCode::AddBank:
        if (!on)
            return false;
        h->addBank();
        return true;
    case TriggerCode::AddFixtureGroup:
        if (!on)
            return false;
        h->addFixtureGroup(QtVexWord::tr("New Group"));
        h->markProjectModified();
        return true;
    case TriggerCode::ResetAllFixtures: {
        if (!on)
            return false;
        // "All" means the fixtures of the current group, not of the whole show. Without a current
        // group the list is empty and the third argument tells resetFixtures() to change nothing.
        CFixtureGroup *group = h->fixtureGroupAt(h->currentFixtureGroupIndex());
        QList<CFixture *> fixtures;
        if (group) {
            for (CFixture *fixture : *group)
                fixtures.append(fixture);
        }
        return resetFixtures(fixtures, true, group != nullptr, settings);
    }
    case TriggerCode::ResetSelectedFixtures: {
        if (!on)
            return false;
        CShow *current = CShow::instance();
        const QList<CFixtureBeam *> beams = current ? current->currentBeamSelection().toList() : QList<CFixtureBeam *>();
        return resetFixtures(fixturesOf(beams), false, true, settings);
    }
    // The state is passed on unchecked because snapshot() tests the edit lock before it tests for
    // a press.
    case TriggerCode::SnapshotAllValues:
    case TriggerCode::SnapshotAdjustedValues:
        return snapshot(s, m_type == TriggerCode::SnapshotAllValues, settings);
    case TriggerCode::SaveAdjustedValues:
        return saveAdjustedValues(s, settings);
    case TriggerCode::FeatureGroupSelect:
        if (!on)
            return false;
        syncControl(1, settings);
        return true;
    case TriggerCode::FeatureGroupPrevious:
    case TriggerCode::FeatureGroupNext: {
        if (!on)
            return false;
        // Groups run from 0 to 7 and wrap: previous from 0 gives 7, next from 7 gives 0. A number
        // outside the range is brought back in, so next from -1 gives 0 and previous from 9 gives
        // 7.
        const int g = h->featureGroup();
        if (m_type == TriggerCode::FeatureGroupPrevious)
            h->setFeatureGroup(g <= 0 || g > 7 ? 7 : g - 1);
        else
            h->setFeatureGroup(g < 0 || g >= 7 ? 0 : g + 1);
        return true;
    }
    case TriggerCode::GroupSelectPrevious:
    case TriggerCode::GroupSelectNext: {
        if (!on)
            return false;
        const int count = h->fixtureGroupCount();
        if (count <= 0)
            return true;
        h->setCurrentFixtureGroupIndex(
            steppedIndex(h->currentFixtureGroupIndex(), count, m_type == TriggerCode::GroupSelectPrevious));
        return true;
    }
    case TriggerCode::BankSelectPrevious:
    case TriggerCode::BankSelectNext: {
        if (!on)
            return false;
        const int count = show ? show->bankCount() : 0;
        if (count > 0)
            h->setCurrentBankIndex(
                steppedIndex(h->currentBankIndex(), count, m_type == TriggerCode::BankSelectPrevious));
        // Comes after the index change, so that the feedback of scene targets is refreshed with
        // the new bank current.
        if (QtVexMappingManager *manager = QtVexMappingManager::instance())
            manager->refreshFeedback(CTriggerTarget::Scene);
        return true;
    }
    case TriggerCode::MasterSpeed:
        return masterSpeed(s, v, settings);
    case TriggerCode::MasterShowNext:
    case TriggerCode::MasterShowPrevious:
    case TriggerCode::OtherGo:
    case TriggerCode::BpmTap:
    case TriggerCode::MasterShowStop:
        if (!on)
            return false;
        if (m_type == TriggerCode::MasterShowNext)
            h->playNextScenes(nullptr);
        else if (m_type == TriggerCode::MasterShowPrevious)
            h->playPreviousScenes(nullptr);
        else if (m_type == TriggerCode::OtherGo)
            h->triggerGoPulse();
        else if (m_type == TriggerCode::BpmTap)
            h->tapTempo();
        else
            h->stopScenes(nullptr);
        syncControl(1, settings);
        return true;
    case TriggerCode::MasterShowPause: {
        // The flag goes in as the present state and holds the new one when the rule answers
        // RuleSet.
        bool paused = show && show->globalPause();
        const RuleResult rule = switchRule(paused, v, s, settings, paused);
        if (rule == RuleRefused)
            return false;
        if (rule == RuleSet && show)
            show->setGlobalPause(paused);
        h->refreshLiveSelectionHeader();
        // The state is read from the show again instead of taken from the flag, so the control
        // shows what really applies, and 0 when there is no show.
        syncControl(show && show->globalPause() ? 1 : 0, settings);
        return true;
    }
    case TriggerCode::PulseThreshold:
        return pulseThreshold(s, v, settings);
    default:
        return false;
    }
}

// Takes the fixtures out of whatever is edited: the scene-edit buffer, then
// given to the edited scene (and the selected steps of a steps scene), or a
// copy of the live-edit data.
bool CTriggerActionGlobal::resetFixtures(const QList<CFixture *> &fixtures, bool allOfGroup, bool groupExists,
                                         const CTriggerSettings &settings)
{
    CTriggerHost *h = CTriggerHost::instance();
    if (h->isSceneEditMode()) {
        CSceneLive *scene = h->editedScene();
        FixtureDataHash *buffer = h->sceneEditData();
        if (scene && groupExists && buffer) {
            // The buffer is changed in place, and this must come before the commands below, which
            // are built from its reduced content.
            removeFixtures(*buffer, fixtures);
            const bool steps = scene->sceneType() == CSceneWithRack::TypeSteps;
            if (steps || !allOfGroup) {
                // Child commands attach to this parent, so one undo step restores the scene and
                // all selected steps together.
                auto *parent = new QVexUndoCommand;
                parent->setText(allOfGroup ? QtVexWord::tr("Reset Data") : QtVexWord::tr("Reset data"));
                new SetFixtureDataCommand(scene, &scene->fixtureDatas(), *buffer, parent);
                if (steps) {
                    for (CStep *step : h->selectedSteps()) {
                        if (!step)
                            continue;
                        // The step's own table must change only through the command, so the
                        // fixtures are removed from a copy. The copy is freed once the command is
                        // built, so the command cannot rely on its records.
                        FixtureDataHash copy = copyFixtureDataHash(step->fixtureDatas());
                        removeFixtures(copy, fixtures);
                        new SetFixtureDataCommand(scene, &step->editFixtureDatas(), copy, parent);
                        freeFixtureDataHash(copy);
                    }
                }
                pushUndoCommand(parent);
            } else {
                pushUndoCommand(new SetFixtureDataCommand(scene, &scene->fixtureDatas(), *buffer));
            }
        }
        syncControl(1, settings);
        return true;
    }
    FixtureDataHash *live = h->liveEditData();
    if (live && groupExists) {
        // Removing from the live table directly would bypass undo, so the command receives a
        // reduced copy instead.
        FixtureDataHash copy = copyFixtureDataHash(*live);
        removeFixtures(copy, fixtures);
        pushUndoCommand(new SetFixtureDataCommand(nullptr, live, copy));
        freeFixtureDataHash(copy);
        syncControl(1, settings);
    }
    return true;
}

bool CTriggerActionGlobal::snapshot(int s, bool withPlayingScenes, const CTriggerSettings &settings)
{
    CTriggerHost *h = CTriggerHost::instance();
    // While the edit lock index is not 0 the event is swallowed: true is returned, for a release
    // as well, and nothing is stored.
    if (h->editLockIndex() != 0)
        return true;
    if (s != TriggerStateOn)
        return false;
    FixtureDataHash *live = h->liveEditData();
    if (!live || live->isEmpty())
        return false;

    auto *scene = new CSceneLive;
    // The live values go in first, then the output of each playing scene is merged in list order.
    // The adjusted-values variant leaves out the merge.
    assignFixtureDataHash(scene->fixtureDatas(), *live);
    if (withPlayingScenes) {
        for (CSceneLive *playing : h->playingScenes()) {
            if (playing)
                mergeFixtureDataHash(scene->fixtureDatas(), playing->outputFixtureDatas());
        }
    }
    CShowLive *show = CShowLive::liveInstance();
    CSceneBank *bank = show ? show->bankAt(h->currentBankIndex()) : nullptr;
    // A bank holds at most this many scenes; the scene goes nowhere then.
    if (!bank || bank->size() >= CTriggerTarget::ScenesPerBank) {
        // No command has been given the scene yet, so it still belongs to this method and must be
        // freed here.
        delete scene;
        return true;
    }
    // Groups adding the scene with emptying the live data, so that undo removes the scene and
    // brings the live values back in one step.
    auto *parent = new QVexGroupUndoCommand;
    h->makeAddSceneCommand(scene, bank, parent);
    new SetFixtureDataCommand(nullptr, live, FixtureDataHash(), parent);
    pushUndoCommand(parent);
    // In Qt's undo framework an id of -1 marks a command that does not merge, which keeps the
    // snapshot a step of its own.
    if (QVexUndoCommand *top = lastUndoCommand())
        top->setId(-1);
    h->markProjectModified();
    syncControl(1, settings);
    return true;
}

bool CTriggerActionGlobal::saveAdjustedValues(int s, const CTriggerSettings &settings)
{
    CTriggerHost *h = CTriggerHost::instance();
    if (h->editLockIndex() != 0)
        return true;
    if (s != TriggerStateOn)
        return false;
    const QList<CSceneLive *> selected = h->selectedLiveScenes();
    CShow *show = CShow::instance();
    FixtureDataHash *live = h->liveEditData();
    CSceneLive *scene = selected.isEmpty() ? nullptr : selected.last();
    // Some beam must be selected, although the selection does not filter anything: the whole live
    // table goes into the last selected scene.
    if (!scene || !show || show->currentBeamSelection().isEmpty() || !live || live->isEmpty())
        return false;
    // Unlike snapshot(), this leaves the live data in place after storing it.
    pushUndoCommand(new ChangeFixtureDataCommand(scene, &scene->fixtureDatas(), *live));
    syncControl(1, settings);
    return true;
}

bool CTriggerActionGlobal::masterSpeed(int s, double v, const CTriggerSettings &st)
{
    CShowLive *show = CShowLive::liveInstance();
    // Without a show, 1.0 stands in for the calculation and nothing is written at the end.
    const double m = show ? show->masterSpeed() : 1.0;
    double n = m;
    switch (st.cMode) {
    case ControlModeButton: {
        double x;
        // The speed is compared in its own unit with the 0..1 range.
        if (!buttonTarget(m, s, st, x))
            return false;
        // The button rule yields a control position, which still has to be converted: a maximum of
        // 1 becomes speed 7.
        n = masterSpeedOf(x);
        break;
    }
    case ControlModeAbsolute:
        n = masterSpeedOf(v);
        break;
    case ControlModeIncremental:
    case ControlModeRelative:
    case ControlModeVRelative: {
        // Above speed 1 a step counts six times, matching masterSpeedOf(), whose slope is 12 there
        // and 2 below. A step of 0.1 takes 0.5 to 0.6, but 2.0 to 2.6.
        n = m > 1.0 ? m + 6.0 * v : m + v;
        const double lo = 7.0 * st.minValue;
        const double hi = 7.0 * st.maxValue;
        // Looping jumps to the opposite limit only on passing 0 or 7: with limits 0 and 7, 6.9
        // plus a step of 0.1 gives 7.5 and becomes 0. Without looping the result is held between
        // the limits.
        if (st.loop) {
            if (n < 0.0)
                n = hi;
            if (n > 7.0)
                n = lo;
        } else {
            n = qBound(lo, n, hi);
        }
        break;
    }
    default:
        break;
    }
    if (show) {
        show->setMasterSpeed(float(n));
        // Sends back the speed the show reports after the change, not the one calculated here.
        syncControl(show->masterSpeed(), st);
    }
    return true;
}

bool CTriggerActionGlobal::pulseThreshold(int s, double v, const CTriggerSettings &st)
{
    AudioManager *audio = AudioManager::instance();
    const double t = audio ? audio->pulseThreshold() : 0.0;
    double n = t;
    bool write = true;
    switch (st.cMode) {
    case ControlModeButton:
        // The threshold is used in the unit of the settings' range, so the button result needs no
        // conversion as it does for the master speed.
        if (!buttonTarget(t, s, st, n))
            return false;
        break;
    case ControlModeAbsolute:
        n = v;
        break;
    case ControlModeIncremental:
    case ControlModeRelative:
    case ControlModeVRelative:
        // Stops at the limits: with a range of 0 to 1, 0.95 plus 0.1 gives 1. The loop setting
        // plays no part here.
        n = qBound(double(st.minValue), t + v, double(st.maxValue));
        break;
    default:
        // Any other control mode leaves the threshold alone, yet the control is still brought in
        // line with it below.
        write = false;
        break;
    }
    if (audio) {
        if (write)
            audio->setPulseThreshold(float(n));
        syncControl(audio->pulseThreshold(), st);
    }
    return true;
}
