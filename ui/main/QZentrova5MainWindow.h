#pragma once

#include "CSceneSelectionView.h"
#include "ChannelDataCommands.h"
#include "IControllerWindow.h"
#include "IProjectManagement.h"
#include "ProgramBeamSelectionCommands.h"
#include "ProgramFixtureCommands.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMainWindow>
#include <QPalette>
#include <QPointF>
#include <QPointer>
#include <QProcess>
#include <QString>

#include <functional>
#include <memory>

class CDmxFixtureData;
class CEngineActivity;
class FixtureDataHash;
struct SLibraryNotice;
class CPULoadWidget;
class CTriggerMappingControl;
class CZentrovaTouchControl;
class CFPXChannel;
class CFPXPreset;
class CFixture;
class CFixtureBeam;
class CFixtureBeamSelections;
class CScene;
class CSceneLive;
class CStep;
struct CEngineEditState;
class QAction;
class QBpmWidget;
class QInputIndicatorWidget;
class QLabel;
class QTMCIconButton;
class QTMCPulseSlider;
class QDialogMessage;
class QMenu;
class QtVexBrokenLinkFixerDialog;
class QBusyIndicator;
class QButtonGroup;
class QControlPanelWidget;
class QFeatureBoardWidget;
class QSceneEditingToolsView;
class QSuperSceneProperties;
class QLiveWidget;
class QPXR5AdvancedPushButton;
class QPXR5MainWindowBorderless;
class QSetupWidget;
class QSplitter;
class QTimer;
class QToolButton;
class QTouchWidget;
class QVexDialog;
class QWidgetDmxLevels;
class QXmlStreamReader;
class QXmlStreamWriter;
class ProjectSession;
class QZentrova5ProjectFileHandler;
class QZentrova5SplashScreen;

// The controller's one main window: the pages SETUP, CONTROL and TOUCH above
// the control panel, the busy indicator and the splash screen, the 40 ms
// refresh timer every view repaints from, and the one place a project is
// made, opened, saved and closed. Those commands run in the window's
// ProjectSession; the window's own methods for them are the entry points the
// program and the menus call, and its views show what they leave.
//
// Built in two steps: the constructor, then initialize once the
// application's services exist and the window sits in its frame. Start-up
// splits the second step: startWithoutScreens, the project opened (its
// first frame goes out), then buildScreens.
class QZentrova5MainWindow : public QMainWindow, public IProjectManagement, public IControllerWindow,
                             public CSceneSelectionView, public IFixtureDataView, public IBeamSelectionView,
                             public IPatchView
{
    Q_OBJECT
    // Read by widgets of libraries below this one, which cannot name the class.
    Q_PROPERTY(int lockIndex READ lockIndex)

public:
    explicit QZentrova5MainWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~QZentrova5MainWindow() override;

    // Builds the pages, the control panel and the tool bar, starts with a
    // new project and restores the page, lock and panel settings.
    void initialize();
    // The part of initialize the engine's first frame depends on: a new
    // project, the page, lock and edit-mode settings, the busy indicator.
    // Projects open, fail and report as with screens; the selection and bank
    // tab are kept for the screens to come.
    void startWithoutScreens();
    // The rest: pages, control panel, tool bar and menus, built over the
    // project open now and showing it as if they had been there all along.
    // Once only.
    void buildScreens();
    bool hasScreens() const { return m_splitter != nullptr; }
    // The language stored under "language".
    void applyLanguage();

    // --- project ---------------------------------------------------------------
    // The File menu's side of the one current project; it runs the
    // procedures of the installed handler (the program's own, or a test's),
    // without which nothing is made, saved or read.
    ProjectSession &projectSession() { return *m_session; }
    void createNewProject() override;
    bool saveProject(const QString &path) override;
    // The recent-file list follows; a file that does not open leaves a new
    // project. Always true.
    bool openProject(const QString &path) override;
    // Asks to save a modified project; false when the user cancels.
    bool closeProject() override;
    bool loadProject(const QString &path) override;
    bool writeProjectFile(QXmlStreamWriter &writer) override;
    bool readProjectFile(QXmlStreamReader &reader) override;
    // The imports: a new project with the file's patch and one empty bank,
    // or the file's scenes added to this one. False only when the file
    // cannot be opened.
    bool loadPatch(const QString &path);
    bool loadScenes(const QString &path);

    void setProjectFileHandler(std::unique_ptr<QZentrova5ProjectFileHandler> handler);

    // The first entry of "files/recentFileList", when
    // "StartupPreferences/LoadPrevious" is set or the edit lock is on; a
    // failure removes "StartupPreferences/LoadPrevious".
    void loadPreviousProject();
    // The window's side of a project that was just loaded: views, selection,
    // the edited scene, edit mode off.
    void initProject();
    // Before the project goes, or after a profile was read again: no view
    // keeps anything of it, mapping mode ends.
    void resetPages() override;
    // The project procedures' name for the same reset.
    void resetViews() { resetPages(); }
    // The pages' views back to nothing shown (those that are built).
    void resetPageViews();
    // The window's side of a project just read: views, the first group, the
    // missing files offered.
    void finishProjectLoad();
    // The playing-scenes question, then the save question unless locked.
    bool canQuit();

    // The path first in "files/recentFileList", at most five kept; the
    // Open Recent actions follow.
    void addRecentFile(const QString &path);
    void updateRecentFileActions();
    const QList<QAction *> &recentFileActions() const { return m_recentFileActions; }
    // The main-menu button's pop-up and its six menus.
    QMenu *mainMenu() const { return m_mainMenu; }
    QToolButton *mainMenuButton() const { return m_mainMenuButton; }
    QMenu *fileMenu() const { return m_fileMenu; }
    QMenu *editMenu() const { return m_editMenu; }
    QMenu *viewMenu() const { return m_viewMenu; }
    QMenu *toolsMenu() const { return m_toolsMenu; }
    QMenu *mappingsMenu() const { return m_mappingsMenu; }
    QMenu *helpMenu() const { return m_helpMenu; }
    // The legal notes of the libraries in use; a licence text comes from
    // licenceFolder when its file is there and opens.
    static QList<SLibraryNotice> legalNotices(const QString &licenceFolder);
    QAction *quitAction() const { return m_quitAction; }
    QAction *undoAction() const { return m_undoAction; }
    QAction *redoAction() const { return m_redoAction; }
    QAction *logOutAction() const { return m_logOutAction; }
    QAction *settingsAction() const { return m_settingsAction; }
    QAction *fullScreenAction() const { return m_fullScreenAction; }
    QAction *standAloneAction() const { return m_standAloneAction; }

    const QString &projectPath() const;
    // A non-empty path becomes the project's; the title follows.
    void setCurrentFile(const QString &path);
    // The file name, or "Untitled.pxr"; Qt shows the "*" while modified.
    void updateWindowTitle(bool modified);

    // What the project's CONFIGURATION element keeps of the 2D plan view and
    // the touch area until those views hold it themselves.
    struct ViewConfiguration
    {
        float zoom = 1.0f;
        QPointF position;
        QByteArray touchDockState;
        QList<int> touchZooms;
    };
    ViewConfiguration &viewConfiguration() { return m_viewConfiguration; }
    // The touch pages' arrangement and zoom steps into the view
    // configuration before a save, and from it after a load.
    void storeTouchLayout();
    void applyTouchLayout();

    // --- pages ------------------------------------------------------------------
    int activePage() const override { return m_activePage; }
    // Under the engine lock; SETUP drops the SETUP page's scenes and data.
    void setActivePage(int page);
    // Hides the TOUCH button; from TOUCH the window goes to CONTROL.
    void hideTouchPage() override;
    void showTouchPageButton() override;
    QControlPanelWidget *controlPanel() const override { return m_controlPanel; }
    // The feature board beside the plan; null once the panel is gone.
    QFeatureBoardWidget *featureBoard() const;
    // The scene editing tool bar under the plan; null once the panel is gone.
    QSceneEditingToolsView *sceneTools() const override;
    // The block properties of the super scene in the timeline, in the live
    // page's contents panel.
    QSuperSceneProperties *blockProperties() const;
    QSetupWidget *setupWidget() const { return m_setupWidget; }
    QLiveWidget *liveWidget() const override { return m_liveWidget; }
    QTouchWidget *getTouchWidget() const override { return m_touchWidget; }
    QWidget *windowWidget() override { return this; }
    IUndoCommandView *liveSceneView() const override;
    void chooseLiveScenes(const QList<CSceneLive *> &scenes) override;
    void updateLiveSceneSelection() override;
    void requestViewUpdate() override { emit updateView(); }
    QSplitter *splitter() const { return m_splitter; }
    QPXR5AdvancedPushButton *pageButton(int page) const;
    QWidget *titleWidget() const { return m_titleWidget; }
    // Views connect its timeout to their own periodic update.
    QTimer *refreshTimer() const override { return m_refreshTimer; }
    // With the engine's activity the refresh timer stops once a few
    // refreshes in a row found no tick that did more than send an idle frame
    // again and no user input, and starts again at the first such tick or
    // input (or updateView, or a mapped input arriving): an idle program
    // refreshes nothing. Without it the timer runs all the time. The
    // activity must outlive the window or be set to null first.
    void setEngineActivity(CEngineActivity *activity);
    bool isRefreshAsleep() const { return m_refreshAsleep; }
    // Starts a sleeping refresh again at once; nothing while it runs or is
    // held by the busy indicator.
    void wakeRefresh();

    // The live scenes selected on the CONTROL page, in selection order, and
    // the CONTROL page's bank tab. A window without pages keeps them itself.
    QList<CSceneLive *> selectedLiveScenes() const override;
    void setSelectedLiveScenes(const QList<CSceneLive *> &scenes) override;
    void followSceneSelection(const QList<CSceneLive *> &scenes) override { onSceneSelectionChanged(scenes); }
    // The last of the selected live scenes; null when none.
    CSceneLive *currentLiveScene() const override;
    int currentBankIndex() const override;
    void setCurrentBankIndex(int index);
    // The checked button of the CONTROL page's effect selector; -1 on other
    // pages or without one.
    int selectedFxIndex() const;

    int preferencesPage() const { return m_preferencesPage; }
    void setPreferencesPage(int page) { m_preferencesPage = page; }

    // --- mapping, edit modes and lock ---------------------------------------------
    int mappingMode() const { return m_mappingMode; }
    void setMappingMode(int kind) override;
    const QList<QAction *> &mappingActions() const { return m_mappingActions; }

    // --- edit modes and fixture-data editing ------------------------------------
    // The edit and blind flags and the edited scene live in the project's
    // engine record, which the engine reads.
    // Null on the SETUP page.
    CSceneLive *editedScene() const override;
    // Null whatever is given while the CONTROL page is locked.
    void setEditedScene(CSceneLive *scene) override;
    bool isEditMode() const override;
    // A change reloads the scene-edit table from the edited scene.
    void setEditMode(bool on) override;
    bool isBlindEditMode() const override;
    void setBlindEditMode(bool on) override;
    bool lockEditMode() const override { return m_lockEditMode; }
    // Stored as "LockEditMode"; locking from LIVE EDIT switches to EDIT.
    void setLockEditMode(bool on) override;
    const QList<CStep *> &selectedSteps() const override { return m_selectedSteps; }

    // The beam's fixture record in the table edits go to: the scene-edit
    // table in edit mode (null without an edited scene), the live-edit table
    // otherwise; null on SETUP. With create a missing record is made empty.
    IFixtureDataView *fixtureDataView() override { return this; }
    CDmxFixtureData *fixtureDataForEdit(CFixtureBeam *beam, bool create) override;
    // The changes as undoable commands on the table of the current mode:
    // the live-edit table, the edited scene's, or each selected step's.
    void changeFixtureData(const FixtureDataHash &changes) override;
    // The scene-edit table and the beam selection from the edited scene.
    void updateEditMode();
    // The control panel's group tab; 0 when it names no group. A window
    // without the panel keeps the tab for the panel to come.
    int currentFixtureGroupIndex() const override;
    void setCurrentFixtureGroupIndex(int index) override;
    // The feature board's group tab and the scene editing tools' tab
    // (QSceneEditingToolsView::Tab); a window without them keeps the tabs
    // asked for until they are built.
    int featureGroup() const;
    void setFeatureGroup(int group);
    void showSceneEditingPanel(int panel);
    void setSelectedBeams(const CFixtureBeamSelections &selection);

    // Releases on the project's current beam selection; the beam list the
    // callers pass is not read. Each pushes undoable commands on the tables
    // of the current mode.
    void turnOfFeature(const QList<CFixtureBeam *> &beams, int kind) override;
    void turnOffChannel(const QList<CFixtureBeam *> &beams, CFPXChannel *channel) override;
    void turnOffColor(const QList<CFixtureBeam *> &beams) override;
    void turnOffDimmer(const QList<CFixtureBeam *> &beams) override;
    void turnOffPanTilt(const QList<CFixtureBeam *> &beams) override;
    void turnOffPreset(const QList<CFixtureBeam *> &beams, CFPXPreset *preset) override;

    // 0 while the edit lock is off, 2 with CONTROL locked, 4 with TOUCH.
    int lockIndex() const override { return m_lockIndex; }
    // The locked state of the current lock index (start-up and locking).
    void applyLock();
    // The screens' side of applyLock alone: buttons, actions, touch pages.
    void showLock();
    // Back to the unlocked state; the first selected scene is edited again.
    void removeLock();
    QAction *lockAction() const { return m_lockAction; }
    QWidget *lockButton() const { return m_lockButton; }

    // --- control panel and full screen ------------------------------------------
    // A detached panel is attached first; "ControlPanelHidden" follows.
    void setControlPanelHidden(bool hide);
    bool isControlPanelDetached() const override { return m_controlPanelWindow != nullptr; }
    QVexDialog *controlPanelWindow() const { return m_controlPanelWindow; }
    // The frame's full screen; the View menu's check mark follows.
    void setFullScreen(bool on);
    // The control panel back in the window, the touch layout as it came,
    // every frame window at its default place next time it opens.
    void restoreWindowsToDefault();
    // "Log Out" only while the account holds a token.
    void updateLogOutAction();
    // TOUCH only: full screen without title bar or control panel, mapping
    // mode left while it lasts.
    void setTouchFullScreen(bool on);
    bool isTouchFullScreen() const { return m_touchFullScreen; }

    // --- busy indicator and splash --------------------------------------------------
    // Invokable by the views of libraries below this one.
    Q_INVOKABLE void showBusyIndicator(const QString &text) override;
    void setBusyIndicatorText(const QString &text);
    Q_INVOKABLE void hideBusyIndicator() override;
    bool isBusyIndicatorShown() const { return m_busyShown; }
    QBusyIndicator *busyIndicator() const { return m_busyIndicator; }

    // 0 at start-up; 1 is the About box, closed by a click.
    void showSplashScreen(int kind);
    // Fades the splash out and hides it at once; nothing without one.
    void hideSplashScreen();
    // hideSplashScreen, then the missing-file check a load asked for while
    // the splash was up.
    void closeSplashScreen();
    QZentrova5SplashScreen *splashScreen() const;
    // Notes the check for closeSplashScreen while the splash is up.
    void checkForMissingFiles(bool reportNone);
    void runDeferredMissingFileCheck();
    // The project's files that are not there: the plan's background, media
    // of timelines and media effects, touch-control pictures.
    QtVexBrokenLinkFixerDialog *createMissingFilesDialog();
    // Asked before Save writes a project read from another version: Yes
    // goes on to Save As.
    QDialogMessage *createVersionWarning();

    // Null until the window was opened once.
    QWidgetDmxLevels *dmxLevelsWindow() const;

    // --- tool bar, tools and touch links ---------------------------------------------
    // The right-hand part of the title with the tool bar and the load gauge.
    QWidget *toolBarContainer() const { return m_toolBarContainer; }
    QTMCIconButton *beatGoButton() const { return m_beatGoButton; }
    QBpmWidget *bpmWidget() const { return m_bpmWidget; }
    QTMCIconButton *tapTempoButton() const { return m_tapTempoButton; }
    QLabel *pulseLabel() const { return m_pulseLabel; }
    QTMCPulseSlider *pulseSlider() const { return m_pulseSlider; }
    QInputIndicatorWidget *inputIndicator() const { return m_inputIndicator; }
    CPULoadWidget *engineLoadGauge() const { return m_engineLoadGauge; }
    // The PULSE label is lit for an audio peak.
    bool isPeakShown() const { return m_peakShown; }
    // Milliseconds on a steady clock, which times how long the PULSE label
    // stays lit; tests bring their own.
    using PeakClock = std::function<qint64()>;
    void setPeakClock(PeakClock clock);
    QAction *visualizerAction() const { return m_visualizerAction; }
    QAction *gearwellAction() const { return m_gearwellAction; }
    QAction *midiWatcherAction() const { return m_midiWatcherAction; }
    // The running device tool; null when it does not run.
    QProcess *deviceToolProcess() const { return m_deviceTool; }
    // Null while the watcher is closed.
    QVexDialog *midiWatcher() const;

    // A touch control of the kind at the first free place of the TOUCH
    // page's current page (a new page when the project has none), not yet on
    // the page; null, after telling the user, when the page is full.
    CZentrovaTouchControl *createTouchControl(int kind) override;
    // One undoable step that adds the touch control to its page and maps it
    // to the control's action, the control's value copied. A control
    // already driven by 10 touch mappings gets no more: the touch control
    // is then deleted unless it already sits on its page. False then.
    bool linkTouchControl(CZentrovaTouchControl *touch, CTriggerMappingControl *control) override;
    // Both of the above for a touchable control; null when nothing was added.
    CZentrovaTouchControl *addMappingControlToTouch(int kind, CTriggerMappingControl *control) override;

signals:
    void updateView();
    // Declared for a progress dialog; nothing emits them.
    void dialogRaise();
    void periodicUpdate();
    void setDialogMin(int value);
    void setDialogMax(int value);
    void setDialogVal(int value);
    void setDialogTxt(QString text);
    void touchFullScreenStateChanged(bool bValue);

public slots:
    void onActionNewProject();
    void onActionOpenExistingProject();
    void onActionOpenRecentProject();
    void onActionImportPatchProject();
    void onActionImportScenesProject();
    void onActionCheckForMissingFile();
    // Saves to the project's file when it has one of the current version,
    // otherwise asks for one.
    bool onActionSaveProject(bool checked = false);
    bool onActionSaveProjectAs(bool checked = false);
    void onClose();
    void onAbout();
    // Runs the preferences on the page (-1: the one shown last), then
    // refreshes the views.
    void onPreferences(int page);
    void onMapKeyboard();
    void onMapMIDI();
    void onMapTouch();
    void onMapPort();
    void onMapDmx();
    void onMapOSC();
    void onLicense();
    void onHelpMenu(QAction *action);
    void onLogOut();
    void onProfileBuilder();
    void onActionOpen3DVisualizer();
    void onActionStandAlone();
    void onActionOpenMidiWatcher();
    void onActionOpenGW();
    void onClosed3DVisualizer();
    void onClosedDmxOut();
    void onClosedGW(int exitCode, QProcess::ExitStatus status);
    void onBeatGoButtonClicked();
    void onTapTempoClicked();
    void onTempoChanged(qreal bpm);
    // One audio pulse per rise above the threshold; the label stays lit at
    // least 50 ms.
    void onPeakAboveThreshold(bool above);
    void onPulseChanged(float value);
    // Checked asks for a new password and locks the active page; unchecked
    // asks for the password and unlocks.
    void onLockButtonClicked(bool checked);

private slots:
    void onMidiDeviceListChanged();
    void onMainMenuChanged(int page);
    void onMappingButtonClicked(bool checked);

public slots:
    // Builds the DMX levels window on the first call and keeps it; shows it
    // whenever it is hidden.
    void onActionOpenDmxOut();
    void OnUpdateView() override;

private slots:
    void onAttachControlPanelWindow();
    void onDetachControlPanelWindow();
    void onSplitterMoved(int pos, int index);

public slots:
    void onSceneSelectionChanged(QList<CSceneLive *> newSelections);
    // Steps of another scene than the edited one are ignored.
    void onStepSelectionChanged(QList<CStep *> steps) override;
    void onSetupSelectionChanged(QList<CFixture *> fixtures) override;
    void onFxSelectionChanged(int rack);
    void onFixtureBeamSelectionChanged(const CFixtureBeamSelections &selection) override;
    void onPatchChanged() override;
    // Every fixture-data command reports here with the scene it changed.
    void OnFixtureDataChanged(CScene *scene) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The frame around the window, when there is one.
    QPXR5MainWindowBorderless *frame() const;
    void buildLayout();
    // The page buttons, pages and lock controls of m_activePage.
    void showActivePage();
    // The screens just built take the open project as initProject or
    // createNewProject would have shown it.
    void showProjectOnScreens();
    void buildToolBar(QWidget *container);
    // The connections of the services' signals, some of them sent from
    // other threads, through the window's own receiver.
    void connectToolBarServices();
    void setPulseLabelLit(bool lit);
    void createMenus();
    void createConnections();
    // The items the edit lock takes away while it is on.
    void setLockedItemsEnabled(bool enabled);
    // The step a stopped edited scene stands on, selected from the engine.
    void installStepSelection();
    void restoreSplitter();
    void updateLockButtonStyle();
    // "LockIndex" and "LockHash" as start-up finds them; false leaves the
    // window unlocked.
    bool readLockSettings();
    void setEditFlag(bool CEngineEditState::*flag, bool on);
    // The scene-edit table from the scene's own, or from the step under its
    // time for a steps scene.
    void reloadEditData(CSceneLive *scene);
    // The common frame of the releases: one new table per table concerned,
    // the release applied to each selected beam's record in it.
    void releaseSelected(const char *label, const std::function<void(CDmxFixtureData &, CFixtureBeam *, bool)> &release);
    // The page buttons, panel and full-screen state of a page.
    void setPageButtonsEnabled(bool setup, bool control, bool touch);
    void setControlPanelToggleState(bool hidden, bool enabled);
    // The session's hooks into the views.
    friend class ProjectSession;
    // The views' side of createNewProject: the project's one scene selected
    // and edited, as after a click on it.
    void showNewProject();
    // The views neither update nor paint while `read` runs: they follow the
    // project after its first frame has gone out.
    void whileProjectOpens(const std::function<void()> &read);
    // The view update asked for while a project was being read.
    void updateViewIfPending();

    QPointer<QWidgetDmxLevels> m_dmxLevels;
    QWidget *m_toolBarContainer = nullptr;
    QTMCIconButton *m_beatGoButton = nullptr;
    QBpmWidget *m_bpmWidget = nullptr;
    QTMCIconButton *m_tapTempoButton = nullptr;
    QLabel *m_pulseLabel = nullptr;
    QTMCPulseSlider *m_pulseSlider = nullptr;
    QInputIndicatorWidget *m_inputIndicator = nullptr;
    CPULoadWidget *m_engineLoadGauge = nullptr;
    QPalette m_pulsePalette;
    QPalette m_peakPalette;
    bool m_peakShown = false;
    qint64 m_lastPeakMs = 0;
    PeakClock m_peakClock;
    // Queued signals of other threads land here rather than on the window,
    // whose own queued calls a step selection throws away.
    QObject *m_serviceReceiver = nullptr;
    QProcess *m_deviceTool = nullptr;
    QPointer<QVexDialog> m_midiWatcher;
    QWidget *m_titleWidget = nullptr;
    QButtonGroup *m_pageButtons = nullptr;
    QPXR5AdvancedPushButton *m_setupButton = nullptr;
    QPXR5AdvancedPushButton *m_controlButton = nullptr;
    QPXR5AdvancedPushButton *m_touchButton = nullptr;
    QList<QAction *> m_mappingActions;
    QAction *m_lockAction = nullptr;
    QWidget *m_lockButton = nullptr;
    QToolButton *m_mainMenuButton = nullptr;
    QMenu *m_mainMenu = nullptr;
    QMenu *m_fileMenu = nullptr;
    QMenu *m_editMenu = nullptr;
    QMenu *m_viewMenu = nullptr;
    QMenu *m_toolsMenu = nullptr;
    QMenu *m_mappingsMenu = nullptr;
    QMenu *m_helpMenu = nullptr;
    QAction *m_quitAction = nullptr;
    QAction *m_undoAction = nullptr;
    QAction *m_redoAction = nullptr;
    QAction *m_logOutAction = nullptr;
    QAction *m_settingsAction = nullptr;
    QAction *m_fullScreenAction = nullptr;
    QAction *m_restoreWindowsAction = nullptr;
    QAction *m_visualizerAction = nullptr;
    QAction *m_gearwellAction = nullptr;
    QAction *m_dmxLevelsAction = nullptr;
    QAction *m_standAloneAction = nullptr;
    QAction *m_profileBuilderAction = nullptr;
    QAction *m_midiWatcherAction = nullptr;
    QAction *m_manualAction = nullptr;
    QAction *m_tutorialsAction = nullptr;
    QAction *m_checkUpdatesAction = nullptr;
    QAction *m_aboutAction = nullptr;
    QAction *m_licenseAction = nullptr;
    QList<QAction *> m_recentFileActions;
    QVexDialog *m_controlPanelWindow = nullptr;
    QControlPanelWidget *m_controlPanel = nullptr;
    QPointer<QFeatureBoardWidget> m_featureBoard;
    QPointer<QSceneEditingToolsView> m_sceneTools;
    QPointer<QSuperSceneProperties> m_blockProperties;
    QBusyIndicator *m_busyIndicator = nullptr;
    QSetupWidget *m_setupWidget = nullptr;
    QLiveWidget *m_liveWidget = nullptr;
    QTouchWidget *m_touchWidget = nullptr;
    QSplitter *m_splitter = nullptr;
    QPointer<QZentrova5SplashScreen> m_splash;
    int m_activePage = -1;
    int m_mappingMode = NoMapping;
    QTimer *m_refreshTimer = nullptr;
    // See setEngineActivity.
    CEngineActivity *m_engineActivity = nullptr;
    QObject *m_refreshInputWatcher = nullptr;
    quint64 m_seenEngineTicks = 0;
    int m_quietRefreshes = 0;
    bool m_refreshAsleep = false;
    void startRefresh();
    void holdRefresh();
    void onRefreshPaced();
    friend class RefreshInputWatcher;
    int m_lockIndex = 0;
    int m_preferencesPage = 0;
    QByteArray m_lockHash;
    bool m_lockEditMode = false;
    QList<CStep *> m_selectedSteps;
    bool m_deferredMissingFileCheck = false;
    bool m_touchFullScreen = false;

    bool m_busyShown = false;
    // While a project is being opened the views are neither updated (that
    // waits, see m_viewUpdatePending) nor painted when the busy indicator
    // goes: both come after the project's first frame.
    bool m_openingProject = false;
    bool m_viewUpdatePending = false;
    // The project came from a file (initProject), not from createNewProject:
    // screens built later show it the same way.
    bool m_projectFromFile = false;
    std::unique_ptr<ProjectSession> m_session;
    ViewConfiguration m_viewConfiguration;
    // The selection and tabs of a window without pages and panel.
    QList<CSceneLive *> m_selectedLiveScenes;
    int m_currentBankIndex = 0;
    int m_currentFixtureGroupIndex = 0;
    // DIMMER and FEATURES, where the board and the tools start.
    int m_featureGroup = 0;
    int m_sceneToolsTab = 0;
};
