#include "CTriggerHost.h"

#include "AudioManager.h"
#include "BpmManager.h"
#include "CDmxFixtureData.h"
#include "CFixture.h"
#include "CFixtureBeam.h"
#include "CFixtureBeamSelections.h"
#include "QVexColor.h"
#include "QVexUndoCommand.h"
#include "QtVexWord.h"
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
// Not owned: whoever installs a host keeps it alive, and its destructor clears this pointer.
std::atomic<CTriggerHost *> theHost{nullptr};
// True from the first refresh request until the queued call starts; requests in between post
// nothing.
std::atomic<bool> mainViewRefreshPending{false};
// The feature board's tab while no board answers through a host.
std::atomic<int> standInFeatureGroup{0};

// Adds a scene to a bank of the current show when redone, takes it out
// when undone; owns the scene while it is out.
class AddSceneToShowCommand : public QVexUndoCommand
{
public:
    // Only the bank's UUID is kept, so each redo works on the bank registered under it at that
    // moment.
    AddSceneToShowCommand(CSceneLive *scene, CSceneBank *bank, QUndoCommand *parent)
        : QVexUndoCommand(nullptr, parent), m_scene(scene), m_bankId(bank ? bank->uuid() : QString())
    {
        setText(QtVexWord::tr("Add Scene"));
    }
    ~AddSceneToShowCommand() override
    {
        // True before the first redo and after an undo. In between the show holds the scene, and
        // deleting it here would leave the show a dangling pointer.
        if (m_owned)
            delete m_scene;
    }

    void redo() override
    {
        CShowLive *show = CShowLive::liveInstance();
        auto *bank = dynamic_cast<CSceneBank *>(QVexUuidManager::findByUuid(m_bankId));
        // When the show or the bank is missing, m_owned stays true: a following undo changes
        // nothing and the command still deletes the scene.
        if (show && bank && m_owned) {
            QtVexMappingEngineLock lock("AddSceneToShowCommand::redo ");
            show->InsertScene(m_scene, -1);
            bank->addScene(m_scene);
            m_owned = false;
        }
        QVexUndoCommand::redo();
    }
    void undo() override
    {
        CShowLive *show = CShowLive::liveInstance();
        if (show && !m_owned) {
            QtVexMappingEngineLock lock("AddSceneToShowCommand::undo ");
            // The scene is asked for its present bank instead of using m_bankId, so a scene moved
            // to another bank since redo is removed from the one that holds it.
            if (CSceneBank *bank = m_scene->bank())
                bank->removeAll(m_scene);
            m_scene->setBank(nullptr);
            // The playing list must drop the scene too, because the command may delete it later.
            // DeleteScene has to leave the object alive, since the command takes it back on the
            // next line.
            show->removePlayingScene(m_scene);
            show->DeleteScene(m_scene);
            m_owned = true;
        }
        QVexUndoCommand::undo();
    }

private:
    CSceneLive *m_scene;
    QString m_bankId;
    bool m_owned = true;
};
}

CTriggerHost::~CTriggerHost()
{
    // Clears the pointer only while it still names this host, so destroying a host that was
    // already replaced leaves its successor installed. The local copy is needed because a failed
    // exchange writes the actual value into it.
    CTriggerHost *self = this;
    theHost.compare_exchange_strong(self, nullptr);
}

CTriggerHost *CTriggerHost::instance()
{
    // Without an installed host the defaults answer: the mapping manager's
    // pool and controls, the UUID registry, the hardware output manager.
    static CTriggerHost fallback;
    // Loaded once, so the pointer tested is the pointer returned even if another thread installs a
    // host in between.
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
    // The registry also holds other objects, such as banks, so the cast turns the UUID of anything
    // but a touch control into null.
    return dynamic_cast<CTriggerTouchControl *>(QVexUuidManager::findByUuid(uuid));
}

QString CTriggerHost::inputPortName(int serial, int port) const
{
    // A negative port would become a huge number in the unsigned conversion below.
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
    // Held until the return, so nobody else taking the lock finds the scene in the show but not
    // yet in its bank.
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
    // Without the clear, beams selected earlier would stay selected beside the new ones.
    show->ClearSelection();
    show->AddToSelection(selection);
}

void CTriggerHost::planSelectMenu(int) {}

void CTriggerHost::requestMainViewRefresh()
{
    QCoreApplication *app = QCoreApplication::instance();
    // No application object means no event loop to queue on, so this host refreshes on the calling
    // thread.
    if (!app) {
        updateMainView();
        return;
    }
    // exchange returns the old flag. Of three requests before the loop runs, the first sees false
    // and posts the call; the other two see true and return.
    if (mainViewRefreshPending.exchange(true))
        return;
    // Delivered through whichever host is installed by then.
    QMetaObject::invokeMethod(
        app,
        [] {
            // Reset before the refresh, so a request made while updateMainView runs posts a new
            // call instead of being dropped.
            mainViewRefreshPending = false;
            CTriggerHost::instance()->updateMainView();
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------- feature and global actions

bool CTriggerHost::isSceneEditMode() const
{
    return false;
}

CSceneLive *CTriggerHost::editedScene() const
{
    return nullptr;
}

int CTriggerHost::activePage() const
{
    return 1;
}

void CTriggerHost::setActivePage(int) {}

QList<CStep *> CTriggerHost::selectedSteps() const
{
    return {};
}

FixtureDataHash *CTriggerHost::liveEditData()
{
    return nullptr;
}

FixtureDataHash *CTriggerHost::sceneEditData()
{
    return nullptr;
}

QList<CSceneLive *> CTriggerHost::playingScenes() const
{
    CShowLive *show = CShowLive::liveInstance();
    return show ? show->playingScenes() : QList<CSceneLive *>();
}

// The main window edits and releases; without it nothing is edited.
CDmxFixtureData *CTriggerHost::fixtureDataForEdit(CFixtureBeam *, bool)
{
    return nullptr;
}

void CTriggerHost::changeFixtureData(const FixtureDataHash &) {}

void CTriggerHost::turnOffChannel(const QList<CFixtureBeam *> &, CFPXChannel *) {}

void CTriggerHost::turnOffPreset(const QList<CFixtureBeam *> &, CFPXPreset *) {}

void CTriggerHost::turnOffColor() {}

void CTriggerHost::turnOffPanTilt() {}

void CTriggerHost::showSceneEditingPanel(int) {}

int CTriggerHost::featureGroup() const
{
    return standInFeatureGroup.load();
}

void CTriggerHost::setFeatureGroup(int group)
{
    // Kept outside the object, so the tab outlives a change of host.
    standInFeatureGroup.store(group);
}

QList<QVexColor> CTriggerHost::favoriteColors() const
{
    return {};
}

int CTriggerHost::fixtureGroupCount() const
{
    return 0;
}

void CTriggerHost::addBank()
{
    CShowLive *show = CShowLive::liveInstance();
    if (!show)
        return;
    QtVexMappingEngineLock lock("CTriggerHost::addBank ");
    auto *bank = new CSceneBank;
    show->insertBank(bank, -1);
    bank->setUniqueName(QtVexWord::tr("Bank"));
}

void CTriggerHost::addFixtureGroup(const QString &) {}

QVexUndoCommand *CTriggerHost::makeAddSceneCommand(CSceneLive *scene, CSceneBank *bank, QUndoCommand *parent)
{
    // The command owns the scene from here until its first redo: the scene must not be in the show
    // yet, and the caller must not delete it.
    return new AddSceneToShowCommand(scene, bank, parent);
}

void CTriggerHost::markProjectModified() {}

void CTriggerHost::stopScenes(CSceneBank *) {}

void CTriggerHost::refreshLiveSelectionHeader() {}

void CTriggerHost::triggerGoPulse() {}

void CTriggerHost::tapTempo()
{
    if (BpmManager *tempo = BpmManager::instance())
        tempo->tap();
}
