#pragma once

#include "ITranslatable.h"
#include "Ko2_MainWindowBase.h"
#include "QDialogDmxOut.h"
#include "QVexSplashScreen.h"

#include <QDialog>
#include <QList>
#include <QMainWindow>
#include <QPair>
#include <QPointer>

#include <functional>

class CDockWidget;
class CGizmo;
class QAction;
class QBusyIndicator;
class QGridLayout;
class QLabel;
class QMenu;
class QMenuBar;
class QMessageWidget;

// The visualizer's one main window: the 3D views in its centre, the panels
// in docks, the tool bar, the status line, the menus in the frame's title bar
// and the commands on the project file.
class Ko2_MainWindow : public Ko2_MainWindowBase, public ITranslatable
{
    Q_OBJECT
public:
    explicit Ko2_MainWindow(QWidget *parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~Ko2_MainWindow() override;

    static Ko2_MainWindow *instance() { return static_cast<Ko2_MainWindow *>(Ko2_MainWindowBase::instance()); }

    // Makes the 3D view of a kind (0 perspective, 1 top, 2 right, 3 front).
    // Programs without OpenGL (the screenshot program's controller page, the
    // window's offscreen tests) put a factory of plain widgets in place; an
    // empty one gives the 3D views back.
    using ViewFactory = std::function<QWidget *(int kind, QWidget *parent)>;
    static void setViewFactory(ViewFactory factory);

    // Answers the save question with a QDialogButtonBox standard button in
    // place of the dialog; an empty one gives the dialog back.
    using SaveQuestion = std::function<int(QWidget *parent)>;
    static void setSaveQuestion(SaveQuestion question);

    // The splash of start-up, or the About screen that a click closes.
    void showSplashScreen(bool about);
    void closeSplashScreen();
    QVexSplashScreen *splashScreen() const { return m_splash; }
    void initialize();
    // Acts only when the window's state differs, so that a resize does not
    // show the frame again.
    void applyAlwaysOnTop(bool on);
    void setSaveEnabled(bool enabled) override;
    bool isSaveEnabled() const;
    void updateTitle(bool modified) override;
    void retranslate() override;

    // Shown while a project is read or a patch imported; the patch import
    // slot stays away meanwhile.
    void showBusyMessage(const QString &text) override;
    void hideBusyMessage() override;
    bool isBusy() const;
    int execInOverlay(QDialog *dialog) override;
    QBusyIndicator *busyIndicator() const { return m_busyIndicator; }
    QMessageWidget *messageOverlay() const { return m_messageOverlay; }

    enum DockIndex { VisualSettingsDock, ObjectsDock, PropertiesDock, PositionsWizardDock, FixturesDock, DockCount };
    // Null before initialize.
    CDockWidget *dock(int index) const { return m_docks[index]; }
    // The menu bar of the frame's title bar when the window sits in its
    // frame, else the window's own.
    virtual QMenuBar *frameMenuBar();
    // Build view shows the docks and may show four views, live view one.
    bool isBuildView() const;
    bool allViewsShown() const { return m_allViewsShown; }

    enum ActionIndex {
        NewAction, OpenAction, SaveAction, SaveAsAction, StartWithLastAction, RestoreDefaultsAction,
        DefaultCameraAction, FrontCameraAction, LeftCameraAction, BackCameraAction, RightCameraAction,
        TopCameraAction, MovieRecorderAction, AboutMenuAction, LogAction, UndoAction, RedoAction,
        ViewModeAction, AlwaysOnTopAction, SettingsAction, DmxInputAction, TranslateAction, RotateAction,
        ScaleAction, SnapToGridAction, SnapToObjectsAction, AboutToolAction, ExitAction, ActionCount
    };
    // Null before initialize.
    QAction *action(int index) const { return m_actions[index]; }
    QAction *viewModeAction() const { return m_actions[ViewModeAction]; }
    QAction *recentFileAction(int index) const { return m_recentFileActions[index]; }
    QMenu *fileMenu() const { return m_fileMenu; }
    QMenu *cameraMenu() const { return m_cameraMenu; }
    QMenu *languageMenu() const { return m_languageMenu; }
    QMenu *helpMenu() const { return m_helpMenu; }
    QDialog *dmxMonitor() const { return m_dmxMonitor; }
    QDialog *movieRecorder() const { return m_movieRecorder; }

    QList<QWidget *> views() const override { return m_views; }
    void addView(QWidget *view) { m_views.append(view); }
    // The input controller of a 3D view; null for other widgets.
    static CGizmo *controllerOf(QWidget *view);
    void updateControllerStatus();
    // The vertices of the visible 3D objects, in the status bar.
    void setPointsCount(int count);
    // The project's name for the same call.
    void showPointCount(quint32 count) override { setPointsCount(int(count)); }
    void setFrameRate(double fps) override;
    void updateRendererInfo() override;
    void toggleViewMaximized(QWidget *view) override;
    QLabel *linkCaption() const { return m_linkCaption; }
    QLabel *linkValue() const { return m_linkValue; }
    QLabel *pointsValue() const { return m_pointsValue; }

    // The project file commands.
    static const char *defaultFileName() { return "default.ko2"; }
    static const char *softwareVersion() { return "25.702.0.59"; }
    static QString mainKey();
    static QString stageKey();
    // The name Save as writes: the chosen one, with ".ko2" when it has no
    // suffix.
    static QString projectFileName(const QString &chosen);
    bool maybeSave();
    bool openProjectFile(const QString &path);
    bool loadProjectAsync(QByteArray bytes, const QString &format);
    // One read of a prepared document under the engine lock; missing, when
    // given, receives the files it names that are not there, not asked
    // about (CKoProject::MissingFile: whether a model, and the path).
    bool readProjectLocked(const QByteArray &bytes, const QString &format, QList<QPair<bool, QString>> *missing);
    bool openProject(const QString &path);
    void openLastProject();
    bool saveProject(const QString &path);
    void setCurrentFile(const QString &path);
    void updateRecentFileActions();
    static QStringList recentFiles();
    static QString openErrorTitle();
    static QString openErrorText(const QString &path);

public slots:
    void createNewProject();
    void openExistingProject();
    bool saveProject();
    void openRecentProject();
    bool saveProjectAs();
    void displayAbout();
    void displayLogWindow();
    void editSceneSettings();
    void toggleViewMode();
    void toggleStartWithLastShow();
    void restoreDefaultSettings();
    void onAlwaysOnTopTriggered();
    void onExitTriggered();
    void onCameraChanged();
    void onLanguageTriggered();
    void onOpenLightBeamsWindowTriggered();
    void onOpenSceneTreeViewWindowTriggered();
    void onOpenPropertiesEditorWindowTriggered();
    void onOpenPositionWizardWindowTriggered();
    void onResetAllWindowToDefaultTriggered();
    void onSnappingTriggered();
    void onSwitchTransformModeTriggered();
    void onViewDmx();
    void onScreenshot();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void sizeDocksOnce();
    void createViews();
    void createDocks();
    void createActions();
    void createMenus();
    void createToolBar();
    void createStatusBar();
    void recordDockLayout();
    void showViews(bool all, const QWidget *kept);
    void setViewMode(int mode);
    void showOpenError(const QString &path);
    void showSaveError();
    static void putFirstInRecentList(const QString &path);
    void dropFromRecentList(const QString &path);
    // Opens the file, or leaves everything as it is but the file's recent
    // entry; true when it opened.
    bool openOrKeep(const QString &path);
    // After a file that did not open: changes that the save question let go
    // are still the open project's.
    void keepDiscardedChanges();
    void markModified(bool modified);

    QList<QWidget *> m_views;
    QPointer<QVexSplashScreen> m_splash;
    bool m_saving = false;
    // The last save question was answered No: the changes were to go with
    // the project.
    bool m_changesDiscarded = false;
    QPointer<QDialog> m_movieRecorder;
    bool m_allViewsShown = false;
    bool m_docksSized = false;
    QPointer<QDialogDmxOut> m_dmxMonitor;
    QAction *m_actions[ActionCount] = {};
    QMenu *m_fileMenu = nullptr;
    QMenu *m_cameraMenu = nullptr;
    QMenu *m_languageMenu = nullptr;
    QMenu *m_helpMenu = nullptr;
    QAction *m_recentFileActions[5] = {};
    QAction *m_recentSeparator = nullptr;
    QMessageWidget *m_messageOverlay = nullptr;
    QGridLayout *m_viewGrid = nullptr;
    QWidget *m_viewHolders[4] = {};
    CDockWidget *m_docks[DockCount] = {};
    QBusyIndicator *m_busyIndicator = nullptr;
    QLabel *m_fpsValue = nullptr;
    QLabel *m_linkCaption = nullptr;
    QLabel *m_linkValue = nullptr;
    QLabel *m_rendererValue = nullptr;
    QLabel *m_openGLValue = nullptr;
    QLabel *m_pointsValue = nullptr;
};
