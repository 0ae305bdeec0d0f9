#pragma once

#include <QList>
#include <QString>

class CFixtureBeamSelections;
class CFixtureGroup;
class CSceneBank;
class CSceneLive;
class CStep;
class CTriggerAction;
class CTriggerMappingControl;
class CTriggerTouchControl;
class QOscMessage;

// The project-level services the trigger model uses but cannot link: the
// main window's selection, the live screen's bank tab, the project's group
// list, the mapping manager's action pool, control list and OSC interface.
// The application installs one host when its services exist and removes it
// at shut-down; until then a default host answers with empty selections,
// -1 indexes and the mapping manager's own pool, controls and OSC output.
class CTriggerHost
{
public:
    virtual ~CTriggerHost();

    // The installed host, else the default one; never null.
    static CTriggerHost *instance();
    // Replaces the installed host (null removes it); not owned.
    static void install(CTriggerHost *host);

    // The live scenes selected on the CONTROL page, in selection order.
    virtual QList<CSceneLive *> selectedLiveScenes() const;
    // The live screen's current bank tab, -1 when there is none.
    virtual int currentBankIndex() const;
    // The group's place in the project's group list, -1 when absent.
    virtual int fixtureGroupIndex(const CFixtureGroup *group) const;

    // The action joins the manager's pool, which keeps it.
    virtual void registerAction(CTriggerAction *action);
    virtual void registerControl(CTriggerMappingControl *control);
    virtual void unregisterControl(CTriggerMappingControl *control);
    // The trigger-mappable controls on screen, in registration order.
    virtual QList<CTriggerMappingControl *> mappingControls() const;
    // Sends through the manager's OSC interface.
    virtual void sendOsc(const QOscMessage &message);

    // The main window refreshes its views (its updateView signal).
    virtual void updateMainView();
    // The main window selects these steps of the edited scene.
    virtual void selectSteps(const QList<CStep *> &steps);

    // Bank, group and selection actions. The defaults stand in until the
    // main window exists: no edit lock, no groups, no plan view.
    // The live screen shows the bank's tab.
    virtual void setCurrentBankIndex(int index);
    // The main window's edit lock, 0 when unlocked.
    virtual int editLockIndex() const;
    virtual void playNextScenes(CSceneBank *bank);
    virtual void playPreviousScenes(CSceneBank *bank);
    // A new empty scene at the end of the bank, undoably where the app can;
    // null when none was added. By default the scene joins the current show
    // and the bank directly, under the engine lock.
    virtual CSceneLive *addSceneToBank(CSceneBank *bank);
    // A scene a trigger added: the main window selects it alone, edits it,
    // shows the live screen's contents and counts the project modified.
    virtual void showAddedScene(CSceneLive *scene);
    // The project's group list and the control panel's current group.
    virtual CFixtureGroup *fixtureGroupAt(int index) const;
    virtual int currentFixtureGroupIndex() const;
    virtual void setCurrentFixtureGroupIndex(int index);
    // The project's current beam selection becomes this one (undoably where
    // the app can). By default the current show takes it directly.
    virtual void changeBeamSelection(const CFixtureBeamSelections &selection);
    // One of the plan view's select-menu operations by menu entry.
    virtual void planSelectMenu(int entry);
    // One refresh of the main view for any number of requests made before
    // the event loop runs again; nothing else queued for the window is
    // touched. Without an application object the refresh runs at once.
    virtual void requestMainViewRefresh();

    // The touch control registered under the UUID. By default the UUID
    // registry answers, when the object found is a touch control.
    virtual CTriggerTouchControl *touchControl(const QString &uuid) const;
    // The name of a device's button input; empty when the device or port is
    // unknown. By default the hardware output manager answers.
    virtual QString inputPortName(int serial, int port) const;
};

// The touch control of a UUID through the host; null for an empty UUID.
CTriggerTouchControl *resolveTouchControl(const QString &uuid);
