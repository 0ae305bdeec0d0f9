/*
 * Serves the global trigger actions from three sources: the project for editing state, edit tables
 * and playback, the main window for edits to fixture data, and undo commands for new banks, groups
 * and scenes. Queries return false, zero, null, an empty list or a default page when their source
 * is absent, and actions then do nothing. Only the page change takes the engine lock here, and
 * only when no window does the work.
 */
#include "CZentrova5TriggerHost.h"

#include "BankCommands.h"
#include "CZentrova5Project.h"
#include "FixtureGroupCommands.h"
#include "LiveSceneCommands.h"
#include "QVexApplication.h"
#include "QZentrova5MainWindow.h"
#include "QtVexMappingManagerLock.h"
#include "Zentrova5.h"

bool CZentrova5TriggerHost::isSceneEditMode() const
{
    CZentrova5Project *p = project();
    return p && p->editState().isSceneEditMode();
}

CSceneLive *CZentrova5TriggerHost::editedScene() const
{
    CZentrova5Project *p = project();
    return p ? p->editState().currentEditedScene() : nullptr;
}

int CZentrova5TriggerHost::activePage() const
{
    CZentrova5Project *p = project();
    return p ? p->editState().activePage : CEngineEditState::ControlPage;
}

// The page record is what the engine reads of the window's pages; it
// changes under the engine lock like every edit state.
void CZentrova5TriggerHost::setActivePage(int page)
{
    CZentrova5Project *p = project();
    // The test relies on SetupPage being the lowest page value and TouchPage the highest. A page
    // outside them is ignored, and so is any page while there is no project, even with a window
    // open.
    if (!p || page < CEngineEditState::SetupPage || page > CEngineEditState::TouchPage)
        return;
    // The window shows the page as its own button would, and keeps the
    // engine's page record with it.
    if (QZentrova5MainWindow *window = mainWindow()) {
        window->setActivePage(page);
        window->OnUpdateView();
        return;
    }
    // The lock is a local object, so it is held until the function returns and covers the write
    // below.
    QtVexMappingEngineLock lock("CZentrova5TriggerHost::setActivePage ");
    p->editState().activePage = page;
}

FixtureDataHash *CZentrova5TriggerHost::liveEditData()
{
    CZentrova5Project *p = project();
    // This is the address of the project's own table, not a copy: what the caller writes lands in
    // the project, and the pointer must not outlive it.
    return p ? &p->liveEditData() : nullptr;
}

FixtureDataHash *CZentrova5TriggerHost::sceneEditData()
{
    CZentrova5Project *p = project();
    return p ? &p->editData() : nullptr;
}

QList<CSceneLive *> CZentrova5TriggerHost::playingScenes() const
{
    CZentrova5Project *p = project();
    return p ? p->playingScenes() : QList<CSceneLive *>();
}

QList<CStep *> CZentrova5TriggerHost::selectedSteps() const
{
    QZentrova5MainWindow *window = mainWindow();
    return window ? window->selectedSteps() : QList<CStep *>();
}

CDmxFixtureData *CZentrova5TriggerHost::fixtureDataForEdit(CFixtureBeam *beam, bool create)
{
    QZentrova5MainWindow *window = mainWindow();
    // Null is a normal answer here, so callers must test it even when they ask for creation.
    return window ? window->fixtureDataForEdit(beam, create) : nullptr;
}

void CZentrova5TriggerHost::changeFixtureData(const FixtureDataHash &changes)
{
    if (QZentrova5MainWindow *window = mainWindow())
        window->changeFixtureData(changes);
}

void CZentrova5TriggerHost::turnOffChannel(const QList<CFixtureBeam *> &beams, CFPXChannel *channel)
{
    if (QZentrova5MainWindow *window = mainWindow())
        window->turnOffChannel(beams, channel);
}

void CZentrova5TriggerHost::turnOffPreset(const QList<CFixtureBeam *> &beams, CFPXPreset *preset)
{
    if (QZentrova5MainWindow *window = mainWindow())
        window->turnOffPreset(beams, preset);
}

void CZentrova5TriggerHost::turnOffColor()
{
    // The action names no beams, so an empty argument is passed, whereas turnOffChannel() hands on
    // the caller's list.
    if (QZentrova5MainWindow *window = mainWindow())
        window->turnOffColor({});
}

void CZentrova5TriggerHost::turnOffPanTilt()
{
    if (QZentrova5MainWindow *window = mainWindow())
        window->turnOffPanTilt({});
}

int CZentrova5TriggerHost::fixtureGroupCount() const
{
    CZentrova5Project *p = project();
    return p ? p->fixtureGroupCount() : 0;
}

void CZentrova5TriggerHost::addBank()
{
    // The project is only tested, not passed on; the test keeps a command from reaching the undo
    // stack with nothing to work on. The null parent makes it an undo step of its own.
    if (project())
        pushUndoCommand(new AddBankCommand(nullptr, mainWindow()));
}

void CZentrova5TriggerHost::addFixtureGroup(const QString &name)
{
    if (project())
        pushUndoCommand(new AddFixturesGroupCommand(name, -1, nullptr, mainWindow()));
}

QVexUndoCommand *CZentrova5TriggerHost::makeAddSceneCommand(CSceneLive *scene, CSceneBank *bank,
                                                            QUndoCommand *parent)
{
    // The command is returned, not pushed, so that the caller can group it: given a parent, it is
    // undone with that parent and owned by it. With a null parent the caller must push or delete
    // it.
    return new AddPXRSceneCommand(scene, bank, parent, mainWindow());
}

void CZentrova5TriggerHost::markProjectModified()
{
    if (QZentrova5MainWindow *window = mainWindow())
        window->setWindowModified(true);
}

void CZentrova5TriggerHost::stopScenes(CSceneBank *bank)
{
    if (CZentrova5Project *p = project())
        p->stopScenes(bank);
}

void CZentrova5TriggerHost::triggerGoPulse()
{
    if (Zentrova5 *app = Zentrova5::instance())
        app->goPulse.store(1);
}

QList<QVexColor> CZentrova5TriggerHost::favoriteColors() const
{
    const QVexApplication *app = QVexApplication::instance();
    return app ? app->favoriteColors() : QList<QVexColor>();
}
