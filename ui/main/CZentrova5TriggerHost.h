#pragma once

#include "CTriggerHost.h"

class CZentrova5Project;
class QZentrova5MainWindow;

// The controller's trigger host: what trigger actions ask of the project,
// the main window and the undo stack reaches the real operations here. The
// main window's live state (scene selection, bank tab, edit lock) answers
// while there is a window; without one the project's stored values do. What
// has no counterpart yet (the control panel's current group, the plan
// view's select menu) keeps the default behaviour.
class CZentrova5TriggerHost : public CTriggerHost
{
public:
    CZentrova5TriggerHost() = default;
    ~CZentrova5TriggerHost() override = default;

    QList<CSceneLive *> selectedLiveScenes() const override;
    int currentBankIndex() const override;
    void setCurrentBankIndex(int index) override;
    int fixtureGroupIndex(const CFixtureGroup *group) const override;
    CFixtureGroup *fixtureGroupAt(int index) const override;
    int editLockIndex() const override;
    int currentFixtureGroupIndex() const override;
    void setCurrentFixtureGroupIndex(int index) override;

    void updateMainView() override;
    // The first step goes to the main window's step selection.
    void selectSteps(const QList<CStep *> &steps) override;

    void playNextScenes(CSceneBank *bank) override;
    void playPreviousScenes(CSceneBank *bank) override;
    // One undo step: the scene is added by an AddPXRSceneCommand.
    CSceneLive *addSceneToBank(CSceneBank *bank) override;
    // The scene becomes the live selection alone and the project counts as
    // modified; there is no scene editor to open it in yet.
    void showAddedScene(CSceneLive *scene) override;
    void refreshLiveSelectionHeader() override;
    // One undo step. Until the plan view takes the command's selection, the
    // show's current selection follows the command in redo and undo.
    void changeBeamSelection(const CFixtureBeamSelections &selection) override;
    // Runs the plan view's select tool of that entry.
    void planSelectMenu(int entry) override;

    // -- global actions --
    // Overrides of the global and feature actions' hooks (defined in
    // CZentrova5TriggerHostGlobal.cpp). The editing state and the edit
    // tables are the project's; new banks, groups and snapshot scenes are
    // the program's undo commands.
    bool isSceneEditMode() const override;
    CSceneLive *editedScene() const override;
    int activePage() const override;
    void setActivePage(int page) override;
    FixtureDataHash *liveEditData() override;
    FixtureDataHash *sceneEditData() override;
    QList<CSceneLive *> playingScenes() const override;
    QList<CStep *> selectedSteps() const override;
    // The main window's own operations, so trigger actions and the screens
    // edit and release alike; nothing without a window.
    CDmxFixtureData *fixtureDataForEdit(CFixtureBeam *beam, bool create) override;
    void changeFixtureData(const FixtureDataHash &changes) override;
    void turnOffChannel(const QList<CFixtureBeam *> &beams, CFPXChannel *channel) override;
    void turnOffPreset(const QList<CFixtureBeam *> &beams, CFPXPreset *preset) override;
    void turnOffColor() override;
    void turnOffPanTilt() override;
    int fixtureGroupCount() const override;
    // The window's, which keeps the tabs until its screens are built; the
    // default's own without a window.
    void showSceneEditingPanel(int panel) override;
    int featureGroup() const override;
    void setFeatureGroup(int group) override;
    void addBank() override;
    void addFixtureGroup(const QString &name) override;
    QVexUndoCommand *makeAddSceneCommand(CSceneLive *scene, CSceneBank *bank, QUndoCommand *parent) override;
    void markProjectModified() override;
    void stopScenes(CSceneBank *bank) override;
    void triggerGoPulse() override;
    // The application's favourite colours; none without an application.
    QList<QVexColor> favoriteColors() const override;
    // -- end global actions --

protected:
    static CZentrova5Project *project();
    // Null without an application object or before it has its window.
    static QZentrova5MainWindow *mainWindow();
};
