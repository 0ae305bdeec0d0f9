#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>

class QZentrova5SplashScreen;

// The controller's main window. Start-up drives it through these steps;
// the pages, menus and project commands build on it.
class QZentrova5MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    QZentrova5MainWindow();
    ~QZentrova5MainWindow() override;

    // The language stored under "language".
    void applyLanguage();

    // 0 while the user edit lock is off.
    int lockIndex() const { return m_lockIndex; }

    // True whenever the file could be opened; otherwise the user is told.
    bool loadProject(const QString &path);
    // The first entry of "files/recentFileList", when
    // "StartupPreferences/LoadPrevious" is set or the edit lock is on; a
    // failure removes "StartupPreferences/LoadPrevious".
    void openMostRecentProject();

    // Replaces any splash shown before; the About box passes true.
    void showSplashScreen(bool clickToClose);
    // Fades the splash out and hides it at once; nothing without one.
    void hideSplashScreen();
    QZentrova5SplashScreen *splashScreen() const;

signals:
    void updateView();
    // The user closed the window and answered the questions: the program
    // is about to end.
    void quitConfirmed();

public slots:
    void OnUpdateView();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    int m_lockIndex = 0;
    QString m_projectPath;
    QPointer<QZentrova5SplashScreen> m_splash;
};
