#pragma once

#include <QHash>
#include <QList>
#include <QString>

class CDmxFixtureData;
class FixtureDataHash;
class CFixture;
class CFixtureBeam;
class CFixtureBeamSelections;
class CFixtureGroup;
class CFPXChannel;
class CFPXPreset;
class QUndoCommand;
class QVexColor;
class QVexUndoCommand;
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

    // -- feature and global actions --
    // The main window's editing state and the project's edit tables. The
    // defaults stand in until the app's host answers: no edit mode, the
    // CONTROL page, no tables, no selected steps.
    virtual bool isSceneEditMode() const;
    virtual CSceneLive *editedScene() const;
    // 0 SETUP, 1 CONTROL, 2 TOUCH.
    virtual int activePage() const;
    virtual void setActivePage(int page);
    virtual QList<CStep *> selectedSteps() const;
    virtual FixtureDataHash *liveEditData();
    virtual FixtureDataHash *sceneEditData();
    // In playing order; by default the current show's playing list.
    virtual QList<CSceneLive *> playingScenes() const;

    // The main window's operations (the app's host hands them over): the
    // beam's fixture record in the table edits go to, created when asked
    // (call it under the engine lock: creation inserts into a table the tick
    // walks); the changes as undoable commands on the tables of the current
    // edit mode; the releases of an attribute on the project's current beam
    // selection, whatever beams are passed. By default no table and nothing
    // changes.
    virtual CDmxFixtureData *fixtureDataForEdit(CFixtureBeam *beam, bool create);
    virtual void changeFixtureData(const FixtureDataHash &changes);
    virtual void turnOffChannel(const QList<CFixtureBeam *> &beams, CFPXChannel *channel);
    virtual void turnOffPreset(const QList<CFixtureBeam *> &beams, CFPXPreset *preset);
    virtual void turnOffColor();
    virtual void turnOffPanTilt();

    // The scene editing tools: 0 FEATURES, 1 TIMELINE, 2 MIXER.
    virtual void showSceneEditingPanel(int panel);
    // The feature board's group tab, 0 DIMMER to 7 FADER, negative for none.
    // Until the board exists the default host keeps the tab itself,
    // starting on DIMMER.
    virtual int featureGroup() const;
    virtual void setFeatureGroup(int group);
    // The application's favourite colours; none by default.
    virtual QList<QVexColor> favoriteColors() const;

    virtual int fixtureGroupCount() const;
    // A new bank at the end of the show, undoably where the app can. By
    // default it joins the current show directly, under the engine lock.
    virtual void addBank();
    // A new fixture group at the end of the project's list; nothing by
    // default, since the group list is the project's.
    virtual void addFixtureGroup(const QString &name);
    // The command that adds the scene at the end of the bank when redone and
    // takes it out when undone, as a child of parent. By default a command
    // that acts on the current show and the bank directly.
    virtual QVexUndoCommand *makeAddSceneCommand(CSceneLive *scene, CSceneBank *bank, QUndoCommand *parent);
    virtual void markProjectModified();
    // Every playing scene of the bank, of every bank for null, is released.
    virtual void stopScenes(CSceneBank *bank);
    // The live screen's properties header follows the selection again.
    virtual void refreshLiveSelectionHeader();
    // The manual GO pulse for the next engine tick.
    virtual void triggerGoPulse();
    // One tap of the tap-tempo input, by default the tempo manager's.
    virtual void tapTempo();

    // The touch control registered under the UUID. By default the UUID
    // registry answers, when the object found is a touch control.
    virtual CTriggerTouchControl *touchControl(const QString &uuid) const;
    // The name of a device's button input; empty when the device or port is
    // unknown. By default the hardware output manager answers.
    virtual QString inputPortName(int serial, int port) const;
};

// The touch control of a UUID through the host; null for an empty UUID.
CTriggerTouchControl *resolveTouchControl(const QString &uuid);
