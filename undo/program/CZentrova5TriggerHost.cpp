/*
 * Connects trigger actions to the running application: it answers questions about scenes, banks,
 * groups and pages, and carries out changes to them. A call goes to the main window where there is
 * one; without it the call falls back to the project or to the CTriggerHost base, or ends in a
 * neutral answer. Window and project are looked up afresh in the methods that use them, so no
 * pointer to them is kept. A new scene and a changed beam selection are wrapped in commands and
 * handed to pushUndoCommand.
 */
#include "CZentrova5TriggerHost.h"

#include "CFixtureBeamSelections.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CZentrova5Project.h"
#include "LiveSceneCommands.h"
#include "ProgramBeamSelectionCommands.h"
#include "QFeatureBoardWidget.h"
#include "QLiveWidget.h"
#include "QVexApplication.h"
#include "QZentrova5MainWindow.h"
#include "Zentrova5.h"

CZentrova5Project *CZentrova5TriggerHost::project()
{
    return CZentrova5Project::instance();
}

// Null when there is no application object or when its main window is of another class, so callers
// must test the result.
QZentrova5MainWindow *CZentrova5TriggerHost::mainWindow()
{
    QVexApplication *app = QVexApplication::instance();
    return app ? qobject_cast<QZentrova5MainWindow *>(app->mainWindow()) : nullptr;
}

QList<CSceneLive *> CZentrova5TriggerHost::selectedLiveScenes() const
{
    if (QZentrova5MainWindow *window = mainWindow())
        return window->selectedLiveScenes();
    CZentrova5Project *p = project();
    return p ? p->selectedLiveScenes() : QList<CSceneLive *>();
}

// The answer is -1 when neither window nor project exists.
int CZentrova5TriggerHost::currentBankIndex() const
{
    if (QZentrova5MainWindow *window = mainWindow())
        return window->currentBankIndex();
    CZentrova5Project *p = project();
    return p ? p->selectedLiveBank() : -1;
}

void CZentrova5TriggerHost::setCurrentBankIndex(int index)
{
    if (QZentrova5MainWindow *window = mainWindow())
        window->setCurrentBankIndex(index);
    else if (CZentrova5Project *p = project())
        p->setSelectedLiveBank(index);
}

// A window without a feature board counts like no window. The setter chooses by the same test, so
// a page that was set is read back from the same place.
int CZentrova5TriggerHost::featureGroup() const
{
    QZentrova5MainWindow *window = mainWindow();
    if (QFeatureBoardWidget *board = window ? window->featureBoard() : nullptr)
        return board->currentPage();
    return CTriggerHost::featureGroup();
}

void CZentrova5TriggerHost::setFeatureGroup(int group)
{
    QZentrova5MainWindow *window = mainWindow();
    if (QFeatureBoardWidget *board = window ? window->featureBoard() : nullptr)
        board->setCurrentPage(group);
    else
        CTriggerHost::setFeatureGroup(group);
}

int CZentrova5TriggerHost::fixtureGroupIndex(const CFixtureGroup *group) const
{
    CZentrova5Project *p = project();
    return p ? p->fixtureGroupIndex(group) : -1;
}

CFixtureGroup *CZentrova5TriggerHost::fixtureGroupAt(int index) const
{
    CZentrova5Project *p = project();
    return p ? p->fixtureGroupAt(index) : nullptr;
}

int CZentrova5TriggerHost::editLockIndex() const
{
    QZentrova5MainWindow *window = mainWindow();
    return window ? window->lockIndex() : 0;
}

int CZentrova5TriggerHost::currentFixtureGroupIndex() const
{
    QZentrova5MainWindow *window = mainWindow();
    return window ? window->currentFixtureGroupIndex() : CTriggerHost::currentFixtureGroupIndex();
}

void CZentrova5TriggerHost::setCurrentFixtureGroupIndex(int index)
{
    if (QZentrova5MainWindow *window = mainWindow())
        window->setCurrentFixtureGroupIndex(index);
    else
        CTriggerHost::setCurrentFixtureGroupIndex(index);
}

void CZentrova5TriggerHost::updateMainView()
{
    if (QZentrova5MainWindow *window = mainWindow())
        window->OnUpdateView();
}

// Only the first step of the list is passed on. An empty list, or a selectStep callback nobody has
// set, ends the call without any change.
void CZentrova5TriggerHost::selectSteps(const QList<CStep *> &steps)
{
    CZentrova5Project *p = project();
    if (!p || steps.isEmpty() || !p->editState().selectStep)
        return;
    p->editState().selectStep(steps.first());
}

void CZentrova5TriggerHost::playNextScenes(CSceneBank *bank)
{
    if (CZentrova5Project *p = project())
        p->playNextScenes(bank);
}

void CZentrova5TriggerHost::playPreviousScenes(CSceneBank *bank)
{
    if (CZentrova5Project *p = project())
        p->playPreviousScenes(bank);
}

CSceneLive *CZentrova5TriggerHost::addSceneToBank(CSceneBank *bank)
{
    if (!project() || !bank)
        return nullptr;
    auto *command = new AddPXRSceneCommand(bank, nullptr, mainWindow());
    // Read before the push, so that nothing is asked of the command once it has been handed over.
    CSceneLive *scene = command->scene();
    pushUndoCommand(command);
    return scene;
}

void CZentrova5TriggerHost::showAddedScene(CSceneLive *scene)
{
    CZentrova5Project *p = project();
    if (!p || !scene)
        return;
    QZentrova5MainWindow *window = mainWindow();
    // With a window the selection is set before the edited scene; without one only the project's
    // selection list is replaced.
    if (window) {
        window->setSelectedLiveScenes({scene});
        window->setEditedScene(scene);
    } else
        p->selectedLiveScenes() = {scene};
    if (window) {
        window->setWindowModified(true);
        window->OnUpdateView();
        if (QLiveWidget *live = window->liveWidget())
            live->showPage(QLiveWidget::ContentsPage);
    }
}

void CZentrova5TriggerHost::refreshLiveSelectionHeader()
{
    QZentrova5MainWindow *window = mainWindow();
    if (window && window->liveWidget())
        window->liveWidget()->updateSceneSelection();
}

void CZentrova5TriggerHost::changeBeamSelection(const CFixtureBeamSelections &selection)
{
    CZentrova5Project *p = project();
    if (!p) {
        CTriggerHost::changeBeamSelection(selection);
        return;
    }
    // The command is sender and context of the connection below, so the handler goes when the
    // command does.
    auto *command = new ChangeBeamSelectionCommand(selection, p->currentBeamSelection(), mainWindow());
    // Stands in for the plan view's slot, which makes the selection the
    // show's current one.
    QObject::connect(command, &ChangeBeamSelectionCommand::beamSelectionChanged, command,
                     [](const CFixtureBeamSelections &chosen) {
                         if (CShow *show = CShow::instance()) {
                             // Cleared first, so that the chosen beams replace the current
                             // selection instead of joining it.
                             show->ClearSelection();
                             show->AddToSelection(chosen);
                         }
                     });
    // Pushed after connecting, so that a redo run by the push already reaches the handler.
    pushUndoCommand(command);
}
