#include "CTriggerHost.h"

#include "CFixtureBeamSelections.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CShowLive.h"
#include "CTriggerTouchControl.h"
#include "HardwareOutputManager.h"
#include "QVexUuidManager.h"
#include "QtVexMappingManager.h"
#include "QtVexMappingManagerLock.h"

#include <QCoreApplication>

#include <atomic>

namespace {
std::atomic<CTriggerHost *> theHost{nullptr};
std::atomic<bool> mainViewRefreshPending{false};
}

CTriggerHost::~CTriggerHost()
{
    CTriggerHost *self = this;
    theHost.compare_exchange_strong(self, nullptr);
}

CTriggerHost *CTriggerHost::instance()
{
    // Without an installed host the defaults answer: the mapping manager's
    // pool and controls, the UUID registry, the hardware output manager.
    static CTriggerHost fallback;
    CTriggerHost *host = theHost.load();
    return host ? host : &fallback;
}

void CTriggerHost::install(CTriggerHost *host)
{
    theHost.store(host);
}

QList<CSceneLive *> CTriggerHost::selectedLiveScenes() const
{
    return {};
}

int CTriggerHost::currentBankIndex() const
{
    return -1;
}

int CTriggerHost::fixtureGroupIndex(const CFixtureGroup *) const
{
    return -1;
}

void CTriggerHost::registerAction(CTriggerAction *action)
{
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->registerAction(action);
}

void CTriggerHost::registerControl(CTriggerMappingControl *control)
{
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->registerControl(control);
}

void CTriggerHost::unregisterControl(CTriggerMappingControl *control)
{
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->unregisterControl(control);
}

QList<CTriggerMappingControl *> CTriggerHost::mappingControls() const
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    return manager ? manager->mappableControls() : QList<CTriggerMappingControl *>();
}

void CTriggerHost::sendOsc(const QOscMessage &message)
{
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->sendOsc(message);
}

CTriggerTouchControl *CTriggerHost::touchControl(const QString &uuid) const
{
    return dynamic_cast<CTriggerTouchControl *>(QVexUuidManager::findByUuid(uuid));
}

QString CTriggerHost::inputPortName(int serial, int port) const
{
    if (port < 0)
        return QString();
    return HardwareOutputManager::instance()->portLabel(serial, unsigned(port));
}

CTriggerTouchControl *resolveTouchControl(const QString &uuid)
{
    if (uuid.isEmpty())
        return nullptr;
    return CTriggerHost::instance()->touchControl(uuid);
}

void CTriggerHost::updateMainView() {}

void CTriggerHost::selectSteps(const QList<CStep *> &) {}

void CTriggerHost::setCurrentBankIndex(int) {}

int CTriggerHost::editLockIndex() const
{
    return 0;
}

void CTriggerHost::playNextScenes(CSceneBank *) {}

void CTriggerHost::playPreviousScenes(CSceneBank *) {}

CSceneLive *CTriggerHost::addSceneToBank(CSceneBank *bank)
{
    CShowLive *show = CShowLive::liveInstance();
    if (!show || !bank)
        return nullptr;
    QtVexMappingEngineLock lock("CTriggerHost::addSceneToBank ");
    auto *scene = new CSceneLive;
    scene->setColor(bank->color());
    show->InsertScene(scene, -1);
    bank->addScene(scene);
    return scene;
}

void CTriggerHost::showAddedScene(CSceneLive *) {}

CFixtureGroup *CTriggerHost::fixtureGroupAt(int) const
{
    return nullptr;
}

int CTriggerHost::currentFixtureGroupIndex() const
{
    return -1;
}

void CTriggerHost::setCurrentFixtureGroupIndex(int) {}

void CTriggerHost::changeBeamSelection(const CFixtureBeamSelections &selection)
{
    CShow *show = CShow::instance();
    if (!show)
        return;
    show->ClearSelection();
    show->AddToSelection(selection);
}

void CTriggerHost::planSelectMenu(int) {}

void CTriggerHost::requestMainViewRefresh()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app) {
        updateMainView();
        return;
    }
    if (mainViewRefreshPending.exchange(true))
        return;
    // Delivered through whichever host is installed by then.
    QMetaObject::invokeMethod(
        app,
        [] {
            mainViewRefreshPending = false;
            CTriggerHost::instance()->updateMainView();
        },
        Qt::QueuedConnection);
}
