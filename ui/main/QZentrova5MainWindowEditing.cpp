// The main window's edit modes, where on-screen and trigger edits of fixture
// values go, and the release commands.

#include "QZentrova5MainWindow.h"

#include "CDmxFixtureData.h"
#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXMode.h"
#include "CFPXPreset.h"
#include "CFixture.h"
#include "CFixtureBeam.h"
#include "CFixtureBeamSelections.h"
#include "CFixtureGroup.h"
#include "CRack.h"
#include "CRackForSceneWithSteps.h"
#include "CSceneLive.h"
#include "CSceneWithRack.h"
#include "CStep.h"
#include "CZentrova5Project.h"
#include "ChannelDataCommands.h"
#include "QControlPanelWidget.h"
#include "QFeatureBoardWidget.h"
#include "QGlobalIni.h"
#include "QLiveWidget.h"
#include "QSetupWidget.h"
#include "QTimerLocker.h"
#include "QVexColor.h"
#include "QVexUndoCommand.h"
#include "QtVexMappingManager.h"
#include "Zentrova5.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// Decides where an edit of fixture values lands and keeps the edit table in step with what is
// selected. With edit mode off, an edit goes to the project's live table; with it on, to the
// edited scene's own data or, for a steps scene, to the selected steps. Scene and step selection
// set the target first, then load the edit table from it, then refresh the views. The flags and
// the edited scene sit in the project's edit state, and their setters take the timer lock. Edits
// and releases reach the tables as undo commands, so that each can be taken back.
CRackForSceneWithSteps *mainWindowStepsRack(CSceneLive *scene)
{
    return scene && scene->sceneType() == CSceneWithRack::TypeSteps
               ? dynamic_cast<CRackForSceneWithSteps *>(scene->rack(0))
               : nullptr;
}

// Reads the project without a null check, so callers test it first.
bool mainWindowEditsPage(const CZentrova5Project *project)
{
    const int page = project->editState().activePage;
    return page == CEngineEditState::ControlPage || page == CEngineEditState::TouchPage;
}

// A profile channel off the record; the second byte of a 16-bit pair goes
// with it.
void mainWindowReleaseChannel(CDmxFixtureData &record, const CFPXChannel *channel)
{
    record.turnOffChannel(channel->index());
    if (!channel->is16BitPart())
        return;
    // A 16-bit part may still have no partner; then only its own byte is released.
    if (const CFPXChannel *other = channel->pairedChannel())
        record.turnOffChannel(other->index());
}

// Compares through the modes, so channels from two modes of one profile count as the same. A
// channel without a mode matches nothing.
bool mainWindowSameProfile(const CFPXChannel *a, const CFPXChannel *b)
{
    return a->mode() && b->mode() && a->mode()->profile() == b->mode()->profile();
}

} // namespace

// --- state ------------------------------------------------------------------------------

CSceneLive *QZentrova5MainWindow::editedScene() const
{
    const CZentrova5Project *project = CZentrova5Project::instance();
    // Asks currentEditedScene(), not the editedScene field that setEditedScene() writes, so the
    // answer is that function's to decide.
    return project ? project->editState().currentEditedScene() : nullptr;
}

void QZentrova5MainWindow::setEditedScene(CSceneLive *scene)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return;
    QTimerLocker lock("QZentrova5MainWindow::setEditedScene");
    // At lock index 2 null is stored whatever scene is passed, and code that asks for the edited
    // scene must cope with that.
    project->editState().editedScene = m_lockIndex == 2 ? nullptr : scene;
}

bool QZentrova5MainWindow::isEditMode() const
{
    const CZentrova5Project *project = CZentrova5Project::instance();
    return project && project->editState().editMode;
}

void QZentrova5MainWindow::setEditMode(bool on)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    // A repeated value stops here, so updateEditMode() does not run again. A caller that needs the
    // edit table refilled while the mode stays on must call it directly, as
    // onSceneSelectionChanged() does.
    if (!project || project->editState().editMode == on)
        return;
    {
        // The block ends the lock before the signal goes out. onSceneSelectionChanged() gets here
        // with the lock already held, so the same thread must be able to take it twice.
        QTimerLocker lock("QZentrova5MainWindow::setEditMode");
        project->editState().editMode = on;
    }
    // Must follow the change of the flag: updateEditMode() returns at once while edit mode is off,
    // so switching off leaves the edit table as it was.
    updateEditMode();
    emit updateView();
}

// Blind in this name is liveEditMode in the edit state: true here means isLiveEditMode() is true,
// not its opposite.
bool QZentrova5MainWindow::isBlindEditMode() const
{
    const CZentrova5Project *project = CZentrova5Project::instance();
    return project && project->editState().isLiveEditMode();
}

void QZentrova5MainWindow::setBlindEditMode(bool on)
{
    setEditFlag(&CEngineEditState::liveEditMode, on);
}

// The engine reads the flags on its own thread: they change under its lock.
void QZentrova5MainWindow::setEditFlag(bool CEngineEditState::*flag, bool on)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    // The member pointer picks the flag, so one function serves any bool of the edit state. An
    // unchanged value sends no updateView().
    if (!project || project->editState().*flag == on)
        return;
    {
        QTimerLocker lock("QZentrova5MainWindow::setEditFlag");
        project->editState().*flag = on;
    }
    emit updateView();
}

// Locking also turns edit mode on if it was off; unlocking leaves the mode as it stands. The
// choice is written to the settings on every call.
void QZentrova5MainWindow::setLockEditMode(bool on)
{
    m_lockEditMode = on;
    if (on && !isEditMode()) {
        setBlindEditMode(false);
        // setEditMode() emits updateView() itself, which is why only the other branch does so
        // here.
        setEditMode(true);
    } else {
        emit updateView();
    }
    QGlobalIni ini;
    ini.setValue(QStringLiteral("LockEditMode"), on);
}

int QZentrova5MainWindow::currentFixtureGroupIndex() const
{
    const CZentrova5Project *project = CZentrova5Project::instance();
    // The control panel holds the index once it exists; the member serves only while there is no
    // panel, and is not kept up to date afterwards.
    const int index = m_controlPanel ? m_controlPanel->currentGroupIndex() : m_currentFixtureGroupIndex;
    // Anything outside 1 to count - 1 becomes 0. With 4 groups, 3 stays 3, while 4 and -1 both
    // give 0.
    return project && index > 0 && index < project->fixtureGroupCount() ? index : 0;
}

void QZentrova5MainWindow::setCurrentFixtureGroupIndex(int index)
{
    // Stored unchecked; currentFixtureGroupIndex() does the range check on reading.
    if (m_controlPanel)
        m_controlPanel->setCurrentGroup(index);
    else
        m_currentFixtureGroupIndex = index;
}

// --- target tables ----------------------------------------------------------------------

CDmxFixtureData *QZentrova5MainWindow::fixtureDataForEdit(CFixtureBeam *beam, bool create)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project || !beam || !beam->fixture() || !mainWindowEditsPage(project))
        return nullptr;
    FixtureDataHash *table = &project->liveEditData();
    if (isEditMode()) {
        // Edit mode without a scene gives null rather than the live table, so an edit meant for a
        // scene cannot end up in the live values.
        if (!editedScene())
            return nullptr;
        table = &project->editData();
    }
    // Without create, a fixture the table does not hold gives null and the table stays untouched.
    return create ? CShow::GetFixtureData(*table, beam->fixture()) : table->value(beam->fixture());
}

// Takes one of three routes: the live table, the scene's own data, or every selected step under a
// single undo entry. An empty change set does nothing at all.
void QZentrova5MainWindow::changeFixtureData(const FixtureDataHash &changes)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (changes.isEmpty() || !project)
        return;
    QTimerLocker lock("QZentrova5MainWindow::changeFixtureData ");
    if (!mainWindowEditsPage(project))
        return;
    // Live edits belong to no scene, hence the null, and they return before the window is marked
    // as modified.
    if (!isEditMode()) {
        pushUndoCommand(new ChangeFixtureDataCommand(nullptr, &project->liveEditData(), changes, nullptr, this));
        return;
    }
    CSceneLive *scene = editedScene();
    if (scene && scene->sceneType() != CSceneWithRack::TypeSteps) {
        // For a steps scene only the first selected step is checked for its owner, as
        // onStepSelectionChanged() does when it stores the list. A selection left from another
        // scene is therefore not written to.
        pushUndoCommand(new ChangeFixtureDataCommand(scene, &scene->fixtureDatas(), changes, nullptr, this));
    } else if (scene && !m_selectedSteps.isEmpty() && m_selectedSteps.first()->owner() == scene) {
        // Each child command joins the group through its parent argument, so one undo takes back
        // the change in all the steps.
        auto *group = new QVexGroupUndoCommand(this);
        group->setText(tr("Change Fixture Step Data"));
        for (CStep *step : qAsConst(m_selectedSteps))
            new ChangeFixtureDataCommand(scene, &step->editFixtureDatas(), changes, group, this);
        // The scene stands at the start of the last step changed, so the
        // change is what plays.
        if (CRackForSceneWithSteps *rack = mainWindowStepsRack(scene)) {
            // The position is the sum of the durations before the last selected step. With steps
            // of 2000, 3000 and 1000 ms and the third one last, it is 5000; for the first step the
            // loop does not run and it stays 0.
            const int last = rack->indexOfStep(m_selectedSteps.last());
            qint64 ms = 0;
            for (int i = 0; i < last; ++i)
                ms += rack->steps().at(i)->duration().msecs();
            scene->setPosition(double(ms));
        }
        pushUndoCommand(group);
    }
    // Even an edit that found no step leaves the project modified.
    setWindowModified(true);
}

// Copies from the scene into the edit table, never back. It takes no lock itself: its callers here
// already hold one.
void QZentrova5MainWindow::reloadEditData(CSceneLive *scene)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project || !scene)
        return;
    if (scene->sceneType() != CSceneWithRack::TypeSteps) {
        assignFixtureDataHash(project->editData(), scene->fixtureDatas());
        return;
    }
    CRackForSceneWithSteps *rack = mainWindowStepsRack(scene);
    // The step is the one at the scene's current time, not the selected one. When there is none,
    // the edit table keeps what it had.
    if (CStep *step = rack ? rack->stepAt(scene->currentTime()) : nullptr)
        assignFixtureDataHash(project->editData(), step->fixtureDatas());
}

// Brings selection, edit table and output in line with the edited scene. It needs edit mode on and
// a scene to edit; otherwise nothing is touched.
void QZentrova5MainWindow::updateEditMode()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    CSceneLive *scene = editedScene();
    if (!project || !scene || !isEditMode())
        return;
    QTimerLocker lock("QZentrova5MainWindow::updateEditMode");
    // Emptied first because reloadEditData() may find no step to copy; the table then stays empty
    // instead of showing the previous scene's values.
    clearFixtureDataHash(project->editData());

    // Without a group the selection is left alone, but the table is still reloaded below.
    if (const CFixtureGroup *group = project->fixtureGroupAt(currentFixtureGroupIndex())) {
        CFixtureBeamSelections selection;
        // Fixtures outside the current group are skipped; one inside it brings in all its beams.
        auto addFixture = [&](CFixture *fixture) {
            if (group->contains(fixture)) {
                for (CFixtureBeam *beam : fixture->beams())
                    selection.addBeam(beam);
            }
        };
        // Static and steps scenes replace the selection only if they yield at least one beam, so
        // an empty scene does not wipe what the user had selected.
        bool apply = false;
        const int kind = scene->sceneType();
        if (kind == CSceneWithRack::TypeStatic) {
            // The patch keeps its fixtures in patch order.
            for (CFixture *fixture : project->GetFixtures()) {
                if (scene->fixtureDatas().contains(fixture))
                    addFixture(fixture);
            }
            apply = !selection.isEmpty();
        } else if (kind == CSceneWithRack::TypeSteps) {
            CRackForSceneWithSteps *rack = mainWindowStepsRack(scene);
            // Fixtures are gathered only if a step stands at the current time. They come from the
            // scene's table in that table's order, not in patch order.
            if (rack && rack->stepAt(scene->currentTime())) {
                for (auto it = scene->fixtureDatas().cbegin(); it != scene->fixtureDatas().cend(); ++it)
                    addFixture(it.key());
            }
            apply = !selection.isEmpty();
        } else if (CRackForScene *rack = scene->rack(0)) {
            // The rack brings its own selection, taken whole: the group does not filter it, and it
            // is applied even when empty.
            selection = rack->selections();
            apply = true;
        }
        if (apply) {
            project->ClearSelection();
            project->AddToSelection(selection);
        }
    }

    // The table is filled and the fade state reset before the tick, so the tick finds both in
    // place.
    reloadEditData(scene);
    scene->setFadeState(0);
    scene->tick();
    if (m_controlPanel)
        m_controlPanel->updateView();
}

// --- selection slots --------------------------------------------------------------------

void QZentrova5MainWindow::onSceneSelectionChanged(QList<CSceneLive *> newSelections)
{
    QTimerLocker lock("QZentrova5MainWindow::onSceneSelectionChanged");
    // Of several selected scenes the last one is edited. An empty list stores null and, further
    // down, clears the selected steps.
    CSceneLive *scene = newSelections.isEmpty() ? nullptr : newSelections.last();
    // Has to come first: updateEditMode() and onStepSelectionChanged() both ask for the edited
    // scene.
    setEditedScene(scene);
    // With the lock on, edit mode survives the change of scene and only the table is refilled;
    // without it, selecting a scene leaves edit mode.
    if (m_lockEditMode)
        updateEditMode();
    else
        setEditMode(false);

    QList<CStep *> steps;
    if (CRackForSceneWithSteps *rack = mainWindowStepsRack(scene)) {
        // A negative index means no current step; the empty list then clears the step selection.
        const int index = rack->currentStepIndex();
        if (index >= 0)
            steps << rack->steps().value(index);
    }
    onStepSelectionChanged(steps);

    if (m_liveWidget)
        m_liveWidget->updateSceneSelection();
    if (m_controlPanel)
        m_controlPanel->setScenes(newSelections);
    // The scene mappings' feedback shows which scenes are selected.
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->refreshFeedback(2);
}

void QZentrova5MainWindow::onStepSelectionChanged(QList<CStep *> steps)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return;
    QTimerLocker lock("QZentrova5MainWindow::onStepSelectionChanged ");
    // An empty list passes and clears the selection. A null first step, or one of another scene,
    // leaves the old selection standing. Only the first is tested, so callers must pass steps of a
    // single scene.
    if (!steps.isEmpty() && (!steps.first() || !editedScene() || steps.first()->owner() != editedScene()))
        return;
    m_selectedSteps = steps;
    if (steps.isEmpty())
        return;
    // The table shows the first step only, although changeFixtureData() writes to all the selected
    // ones.
    assignFixtureDataHash(project->editData(), steps.first()->fixtureDatas());
    // Refreshes queued before this selection would show the old step.
    QCoreApplication::removePostedEvents(this, QEvent::MetaCall);
    // Emitted after the queue is cleared, so that this refresh is not dropped along with the old
    // ones.
    emit updateView();
}

void QZentrova5MainWindow::installStepSelection()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return;
    // The engine may call this function from its thread, so it is replaced under the lock.
    QTimerLocker lock("QZentrova5MainWindow::installStepSelection");
    // The engine may stop the scene on its own thread: the selection is made
    // on the window's, once the step is sure to be still the edited scene's.
    project->editState().selectStep = [this](CStep *step) {
        QMetaObject::invokeMethod(
            this,
            [this, step] {
                // The step may be gone by the time the queued call runs, so the pointer is only
                // compared with the rack's list until it is found there.
                CRackForSceneWithSteps *rack = mainWindowStepsRack(editedScene());
                if (rack && rack->steps().contains(step))
                    onStepSelectionChanged({step});
            },
            Qt::QueuedConnection);
    };
}

void QZentrova5MainWindow::onSetupSelectionChanged(QList<CFixture *> fixtures)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    // The same fixtures in the same order end here, which spares the views a needless refresh.
    if (!project || fixtures == project->selectedFixtures())
        return;
    CFixtureBeamSelections selection;
    for (CFixture *fixture : qAsConst(fixtures)) {
        if (!fixture)
            continue;
        for (CFixtureBeam *beam : fixture->beams())
            selection.addBeam(beam);
    }
    // Numbers the beams anew once all are added, before the selection is handed on.
    selection.renumber();
    setSelectedBeams(selection);
}

void QZentrova5MainWindow::setSelectedBeams(const CFixtureBeamSelections &selection)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return;
    QTimerLocker lock("QZentrova5MainWindow::setSelectedBeams ");
    // Clearing first makes this a replacement; AddToSelection() alone would extend the old
    // selection.
    project->ClearSelection();
    project->AddToSelection(selection);
    // The setup widget is refreshed only while its page is the active one.
    if (m_activePage == SetupPage && m_setupWidget)
        m_setupWidget->refreshView();
    if (m_controlPanel)
        m_controlPanel->refreshSelection();
    if (m_featureBoard) {
        m_featureBoard->updateControlList();
        m_featureBoard->updateView();
    }
    if (m_liveWidget)
        m_liveWidget->updateSceneSelection();
}

void QZentrova5MainWindow::onFixtureBeamSelectionChanged(const CFixtureBeamSelections &selection)
{
    setSelectedBeams(selection);
}

void QZentrova5MainWindow::onFxSelectionChanged(int rack)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    CSceneLive *scene = editedScene();
    // Only edit mode lets an effect's rack drive the selection; a missing rack leaves it as it is.
    CRackForScene *selected = scene && isEditMode() ? scene->rack(rack) : nullptr;
    if (!project || !selected)
        return;
    project->ClearSelection();
    project->AddToSelection(selected->selections());
    if (m_controlPanel)
        m_controlPanel->refreshSelection();
}

void QZentrova5MainWindow::onPatchChanged()
{
    if (m_setupWidget)
        m_setupWidget->refreshAfterPatchChange();
    if (m_controlPanel)
        m_controlPanel->updateView();
    if (m_featureBoard)
        m_featureBoard->updateControlList();
    // Outside edit mode the table is left alone. reloadEditData() accepts a null scene.
    if (isEditMode()) {
        QTimerLocker lock("QZentrova5MainWindow::onPatchChanged");
        reloadEditData(editedScene());
    }
    Zentrova5::sendPatchToVisualizer();
}

void QZentrova5MainWindow::OnFixtureDataChanged(CScene *scene)
{
    // Scenes of another class skip the reload, but the scene tools below are refreshed for them
    // too.
    if (auto *live = dynamic_cast<CSceneLive *>(scene)) {
        QTimerLocker lock("QZentrova5MainWindow::OnFixtureDataChanged");
        reloadEditData(live);
        // A scene that is not playing is ticked by hand here.
        if (!live->isPlaying())
            live->tick();
    }
    if (m_controlPanel) {
        // Calls still queued for the view are dropped, since the update that follows makes them
        // redundant.
        QCoreApplication::removePostedEvents(m_controlPanel->sceneToolsView(), QEvent::MetaCall);
        m_controlPanel->updateSceneTools();
    }
}

// --- releases ---------------------------------------------------------------------------

void QZentrova5MainWindow::releaseSelected(
    const char *label, const std::function<void(CDmxFixtureData &, CFixtureBeam *, bool)> &release)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return;
    QTimerLocker lock(label);
    if (!mainWindowEditsPage(project))
        return;
    // The beams come from the project's selection, which is why the release commands ignore the
    // list they are passed.
    const QList<CFixtureBeam *> beams = project->currentBeamSelection().toList();
    // A copy of the table, released for every selected beam.
    auto released = [&](const FixtureDataHash &source, bool dimmerFirst) {
        // Working on a copy leaves the real table untouched until the undo command puts the result
        // in.
        FixtureDataHash table = copyFixtureDataHash(source);
        for (CFixtureBeam *beam : beams) {
            if (beam && beam->fixture())
                release(*CShow::GetFixtureData(table, beam->fixture()), beam, dimmerFirst);
        }
        return table;
    };

    if (!isEditMode()) {
        FixtureDataHash table = released(project->liveEditData(), false);
        // Sets the whole table, unlike ChangeFixtureDataCommand, which is given only the changes.
        pushUndoCommand(new SetFixtureDataCommand(nullptr, &project->liveEditData(), table, nullptr, this));
        freeFixtureDataHash(table);
        return;
    }
    CSceneLive *scene = editedScene();
    if (!scene)
        return;
    auto *parent = new QVexUndoCommand(this);
    if (scene->sceneType() == CSceneWithRack::TypeSteps) {
        for (CStep *step : qAsConst(m_selectedSteps)) {
            // Each step is checked for its owner, as the selection may hold steps of another
            // scene.
            if (step->owner() != scene)
                continue;
            FixtureDataHash table = released(step->editFixtureDatas(), false);
            new SetFixtureDataCommand(scene, &step->editFixtureDatas(), table, parent, this);
            // Freed before the parent is pushed, so the command must not lean on this table once
            // its constructor is done.
            freeFixtureDataHash(table);
        }
    } else {
        // Starts from the edit table but writes to the scene's own data. This is the only route
        // that passes dimmerFirst as true.
        FixtureDataHash table = released(project->editData(), true);
        new SetFixtureDataCommand(scene, &scene->fixtureDatas(), table, parent, this);
        freeFixtureDataHash(table);
    }
    pushUndoCommand(parent);
}

void QZentrova5MainWindow::turnOfFeature(const QList<CFixtureBeam *> &, int kind)
{
    releaseSelected("QZentrova5MainWindow::turnOfFeature ",
                    [kind](CDmxFixtureData &record, CFixtureBeam *beam, bool dimmerFirst) {
                        const CFPXBeam *profileBeam = beam->profileBeam();
                        // A beam without a profile has no channels to look up and is left alone.
                        if (!profileBeam)
                            return;
                        // The extra dimmer release by beam index happens only for a scene's table,
                        // not for live values or steps.
                        if (dimmerFirst && kind == CFPXChannel::Dimmer)
                            record.turnOffDimmer(beam->index());
                        // Kinds from 7 up mean every channel of the beam; lower ones pick the
                        // channels of that kind.
                        const QList<CFPXChannel *> channels =
                            kind >= 7 ? profileBeam->channels() : profileBeam->channelsOfKind(kind);
                        for (const CFPXChannel *channel : channels)
                            mainWindowReleaseChannel(record, channel);
                    });
}

void QZentrova5MainWindow::turnOffChannel(const QList<CFixtureBeam *> &, CFPXChannel *channel)
{
    releaseSelected("QZentrova5MainWindow::turnOffChannel ",
                    [channel](CDmxFixtureData &record, CFixtureBeam *beam, bool) {
                        // A beam that does not hold the channel keeps its values.
                        if (channel && beam->hasChannel(channel))
                            mainWindowReleaseChannel(record, channel);
                    });
}

void QZentrova5MainWindow::turnOffColor(const QList<CFixtureBeam *> &)
{
    releaseSelected("QZentrova5MainWindow::turnOffColor ", [](CDmxFixtureData &record, CFixtureBeam *beam, bool) {
        record.turnOffColor(beam->index());
    });
}

void QZentrova5MainWindow::turnOffDimmer(const QList<CFixtureBeam *> &)
{
    releaseSelected("QZentrova5MainWindow::turnOffDimmer ", [](CDmxFixtureData &record, CFixtureBeam *beam, bool) {
        record.turnOffDimmer(beam->index());
    });
}

void QZentrova5MainWindow::turnOffPanTilt(const QList<CFixtureBeam *> &)
{
    releaseSelected("QZentrova5MainWindow::turnOffPanTilt ", [](CDmxFixtureData &record, CFixtureBeam *beam, bool) {
        record.turnOffPan(beam->index());
        record.turnOffTilt(beam->index());
    });
}

void QZentrova5MainWindow::turnOffPreset(const QList<CFixtureBeam *> &, CFPXPreset *preset)
{
    releaseSelected("QZentrova5MainWindow::turnOffPreset ", [preset](CDmxFixtureData &record, CFixtureBeam *beam,
                                                                     bool) {
        if (!preset)
            return;
        const int b = beam->index();
        // A preset tied to a channel is released through that channel and never reaches the table
        // of names below.
        if (const CFPXChannel *channel = preset->channel()) {
            const CFPXChannel *target = nullptr;
            if (beam->hasChannel(channel)) {
                target = channel;
            } else if (beam->fixture()->beamCount() >= 2) {
                // The same control of this beam; never a channel the beam
                // does not hold, such as a master dimmer.
                const CFPXChannel *match = beam->findMatchingChannel(channel);
                if (match && beam->hasChannel(match) && mainWindowSameProfile(match, channel))
                    target = match;
            }
            if (!target)
                return;
            record.turnOffChannel(target->index());
            // The preset's channel decides whether a pair is released, but the partner comes from
            // the target, so the second byte belongs to this beam as well.
            if (channel->is16BitPart()) {
                if (const CFPXChannel *other = target->pairedChannel())
                    record.turnOffChannel(other->index());
            }
            return;
        }
        // The shared presets, known by name.
        static const struct
        {
            const char *name;
            void (CDmxFixtureData::*release)(int);
            // A colour primary, or -1 for entries that have no colour component to unset.
            int component;
        } shared[] = {
            {"Dimmer", &CDmxFixtureData::turnOffDimmer, -1},
            {"Red", &CDmxFixtureData::turnOffRed, QVexColor::Red},
            {"Green", &CDmxFixtureData::turnOffGreen, QVexColor::Green},
            {"Blue", &CDmxFixtureData::turnOffBlue, QVexColor::Blue},
            {"Pan", &CDmxFixtureData::turnOffPan, -1},
            {"Tilt", &CDmxFixtureData::turnOffTilt, -1},
        };
        for (const auto &entry : shared) {
            // The name must match exactly, case included; a preset with any other name releases
            // nothing.
            if (preset->name() != QLatin1String(entry.name))
                continue;
            // The record clears a primary's channels only; the component
            // itself becomes unset here.
            if (entry.component >= 0 && b < record.beamCount())
                record.beamState(b).color.setComponent(entry.component, -1.0f);
            (record.*entry.release)(b);
            return;
        }
    });
}
