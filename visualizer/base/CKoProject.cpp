/*
 * Announces project changes to the observers: a new project and an accepted patch import both send
 * Created. The import holds the scene and timer locks from the question to the end of the
 * notification, so observers run under them.
 */
#include "CKoProject.h"

#include "CKoConfiguration.h"
#include "CKorvo2App.h"
#include "CSceneLock.h"
#include "IProjectObserver.h"
#include "Ko2_MainWindow.h"
#include "QTimerLocker.h"

#include "CFixturesPosLink.h"
#include "CZov3E2.h"

#include <QCoreApplication>

CKoProject *CKoProject::s_instance = nullptr;

CKoProject *CKoProject::instance()
{
    if (!s_instance)
        s_instance = new CKoProject;
    return s_instance;
}

CKoProject::~CKoProject()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void CKoProject::newProject()
{
    IProjectObserver::notifyAll(this, IProjectObserver::Created);
    // Cleared after the notification, so changes observers make while building the scene do not
    // leave a new project marked as modified.
    if (CKorvo2App *app = CKorvo2App::instance())
        app->setWindowModified(false);
}

void CKoProject::ImportPatch()
{
    CSceneLockGuard sceneLock(true, true);
    QTimerLocker engineLock("CKoProject::ImportPatch");
    m_loading = true;
    bool import = true;
    CKoConfiguration *configuration = CKoConfiguration::instance();
    QVexApplication *app = QVexApplication::instance();
    // Without a configuration the user is asked; without an application object nobody can be, and
    // the import goes ahead.
    if (app && !(configuration && configuration->alwaysImportPatch())) {
        import = app->question(Ko2_MainWindow::instance(), QCoreApplication::translate("CKoProject", "Patch"),
                               QCoreApplication::translate("CKoProject",
                                                           "The patch has changed. Would you like to import it?"));
    }
    // Lowered before the observers run, while both locks are still held.
    m_loading = false;
    if (import)
        IProjectObserver::notifyAll(this, IProjectObserver::Created);
}

void CKoProject::applyControllerBeamPositions()
{
    CKorvo2App *app = CKorvo2App::instance();
    if (!app || !app->link() || !app->isControllerPresent())
        return;
    if (app->link()->fixturesPos()->count() != fixtureCount())
        return;
    // Matching the entries to fixtures by UUID comes with the scene model:
    // until then the project has no fixture to move.
}
