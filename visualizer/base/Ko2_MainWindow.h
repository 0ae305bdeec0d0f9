#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>

class CDockWidget;
class QAction;
class QBusyIndicator;
class QDialog;
class QLabel;
class QMenuBar;
class QMessageWidget;
class QSplashScreen;

// The visualizer's one main window. For now a shell that offers what start-up
// and the link slots call: the splash, the title and Save state, the busy
// message, the list of 3D views and the docks that the panels will fill.
class Ko2_MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit Ko2_MainWindow(QWidget *parent = nullptr);
    ~Ko2_MainWindow() override;

    static Ko2_MainWindow *instance() { return s_instance; }

    void showSplashScreen();
    void closeSplashScreen();
    bool hasSplashScreen() const { return !m_splash.isNull(); }
    void initialize();
    void applyAlwaysOnTop(bool on);
    // False when the recent-file list is empty.
    bool openLastProject();
    void setSaveEnabled(bool enabled);
    bool isSaveEnabled() const { return m_saveEnabled; }
    void updateTitle();

    // Shown while a project is read or a patch imported; the patch import
    // slot stays away meanwhile.
    void showBusyMessage(const QString &text);
    void hideBusyMessage();
    bool isBusy() const;
    // Runs the dialog on a dark veil over the window; the dialog's result.
    int execInOverlay(QDialog *dialog);
    QBusyIndicator *busyIndicator() const { return m_busyIndicator; }
    QMessageWidget *messageOverlay() const { return m_messageOverlay; }

    enum DockIndex { VisualSettingsDock, ObjectsDock, PropertiesDock, PositionsWizardDock, FixturesDock, DockCount };
    // Null before initialize.
    CDockWidget *dock(int index) const { return m_docks[index]; }
    // The menu bar of the frame's title bar when the window sits in its
    // frame, else the window's own.
    virtual QMenuBar *frameMenuBar();
    // Build view shows the docks, live view hides them.
    bool isBuildView() const { return m_buildView; }
    QAction *viewModeAction() const { return m_viewModeAction; }

    QList<QWidget *> views() const { return m_views; }
    void addView(QWidget *view) { m_views.append(view); }
    void refreshControllerStatus();
    // The vertices of the visible 3D objects, in the status bar.
    void showPointCount(quint32 count);
    // The last second's frames and the render size; nothing when negative.
    void setFrameRate(double fps);
    // The graphics card and OpenGL version, in the status bar.
    void updateRendererInfo();
    // One view alone or all of them, from a double click in a view.
    void toggleViewMaximized(QWidget *view);

public slots:
    void toggleViewMode();
    void onResetAllWindowToDefaultTriggered();
    void onExitTriggered();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createDocks();
    void recordDockLayout();

    QPointer<QSplashScreen> m_splash;
    QBusyIndicator *m_busyIndicator = nullptr;
    QMessageWidget *m_messageOverlay = nullptr;
    CDockWidget *m_docks[DockCount] = {};
    QAction *m_viewModeAction = nullptr;
    bool m_buildView = false;
    QLabel *m_status = nullptr;
    QLabel *m_points = nullptr;
    QLabel *m_frameRate = nullptr;
    QLabel *m_renderer = nullptr;
    QLabel *m_openGL = nullptr;
    bool m_allViewsShown = true;
    QList<QWidget *> m_views;
    bool m_saveEnabled = false;
    static Ko2_MainWindow *s_instance;
};
