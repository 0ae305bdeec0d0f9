/*
 * Answers trigger actions by passing each request to the main window when there is one, and
 * otherwise to the current project, the base class or a neutral value such as -1 or null. The
 * window and the project are looked up when a request comes in and are never stored, so a call
 * made before either exists does little or nothing rather than failing. Adding a scene and
 * changing the beam selection go through undo commands, while playback and plain selection changes
 * act directly.
 */
#include "CZentrova5TriggerHost.h"

#include "CFixtureBeamSelections.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CZentrova5Project.h"
#include "LiveSceneCommands.h"
#include "ProgramBeamSelectionCommands.h"
#include "QLiveWidget.h"
#include "QVexApplication.h"
#include "QZentrova5MainWindow.h"
#include "Zentrova5.h"

#include <QApplication>

CZentrova5Project *CZentrova5TriggerHost::project()
{
    return CZentrova5Project::instance();
}

QZentrova5MainWindow *CZentrova5TriggerHost::mainWindow()
{
    // The cast gives null both when the application has no window yet and when its window is of
    // another class, so callers have a single pointer to test.
    QVexApplication *app = QVexApplication::instance();
    return app ? qobject_cast<QZentrova5MainWindow *>(app->mainWindow()) : nullptr;
}

QList<CSceneLive *> CZentrova5TriggerHost::selectedLiveScenes() const
{
    if (QZentrova5MainWindow *window = mainWindow())
        return window->selectedLiveScenes();
    CZentrova5Project *p = project();
    // With neither a window nor a project the answer is an empty list, so callers can loop over it
    // without a test.
    return p ? p->selectedLiveScenes() : QList<CSceneLive *>();
}

int CZentrova5TriggerHost::currentBankIndex() const
{
    if (QZentrova5MainWindow *window = mainWindow())
        return window->currentBankIndex();
    // Without a window the project's stored bank index answers; -1 means there is no project to
    // ask.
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

void CZentrova5TriggerHost::showSceneEditingPanel(int panel)
{
    if (QZentrova5MainWindow *window = mainWindow())
        window->showSceneEditingPanel(panel);
}

int CZentrova5TriggerHost::featureGroup() const
{
    QZentrova5MainWindow *window = mainWindow();
    // The call is qualified with the base class on purpose: a plain featureGroup() is virtual and
    // would come straight back here without end.
    return window ? window->featureGroup() : CTriggerHost::featureGroup();
}

void CZentrova5TriggerHost::setFeatureGroup(int group)
{
    if (QZentrova5MainWindow *window = mainWindow())
        window->setFeatureGroup(group);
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
    // Without a window the answer is 0, the value that ProjectSession also treats as unlocked.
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

void CZentrova5TriggerHost::selectSteps(const QList<CStep *> &steps)
{
    CZentrova5Project *p = project();
    // The callback may be unset, so it is tested before it is called, and the list is tested
    // because first() must not be used on an empty one.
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
    // The command is built without a scene and creates its own, unlike makeAddSceneCommand(),
    // which is handed one.
    auto *command = new AddPXRSceneCommand(bank, nullptr, mainWindow());
    // The pointer is read before the push, so the result does not depend on what the undo stack
    // does with the command afterwards.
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
    if (window) {
        window->setSelectedLiveScenes({scene});
        window->setEditedScene(scene);
    } else
        p->selectedLiveScenes() = {scene};
    // The modified mark, the view update and the page change all belong to the window; without
    // one, the project's selection is all that changes.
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

void CZentrova5TriggerHost::planSelectMenu(int entry)
{
    // The plan's view may stand in the main window or in the control panel's
    // own window; it is reached by name, from below its library.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        // A top-level widget can itself be the view, which findChild() would miss because it looks
        // only at descendants. The first match takes the entry and ends the search.
        QObject *view = top->objectName() == QLatin1String("FixtureView")
                            ? top
                            : top->findChild<QObject *>(QStringLiteral("FixtureView"));
        if (view) {
            // The method is found by its name at run time, so renaming runSelectTool or changing
            // its int parameter breaks this call without a compile error.
            QMetaObject::invokeMethod(view, "runSelectTool", Q_ARG(int, entry));
            return;
        }
    }
}

void CZentrova5TriggerHost::changeBeamSelection(const CFixtureBeamSelections &selection)
{
    CZentrova5Project *p = project();
    if (!p) {
        CTriggerHost::changeBeamSelection(selection);
        return;
    }
    QZentrova5MainWindow *window = mainWindow();
    // A named selection of the show applied whole becomes the active one, as
    // a click on its entry makes it.
    auto *named = dynamic_cast<CFixtureBeamSelectionsShow *>(const_cast<CFixtureBeamSelections *>(&selection));
    // Being of the named type is not enough: the project's list must hold this very object. A
    // named selection from elsewhere is passed on by its content, through the other constructor.
    if (named && !p->beamSelections().contains(named))
        named = nullptr;
    // The current selection is read here, before the push, while it is still the one about to be
    // replaced.
    auto *command = named ? new ChangeBeamSelectionCommand(named, p->currentBeamSelection(), window)
                          : new ChangeBeamSelectionCommand(selection, p->currentBeamSelection(), window);
    // The window makes the selection the show's current one and has the plan
    // show it; without a window the show takes it here.
    if (!window) {
        // The connection is made before the push because an undo stack runs redo() while pushing,
        // and a later one would miss that first change. With the command as context, it ends when
        // the command is deleted.
        QObject::connect(command, &ChangeBeamSelectionCommand::beamSelectionChanged, command,
                         [](const CFixtureBeamSelections &chosen) {
                             if (CShow *show = CShow::instance()) {
                                 // Clearing first makes this a replacement: with beams 1 and 2
                                 // selected and beam 3 chosen, the result is 3, not 1, 2 and 3.
                                 show->ClearSelection();
                                 show->AddToSelection(chosen);
                             }
                         });
    }
    pushUndoCommand(command);
}
