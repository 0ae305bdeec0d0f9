#pragma once

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <memory>

class CSceneLive;
class QWidgetDmxLevels;
class QXmlStreamReader;
class QXmlStreamWriter;
class QZentrova5ProjectFileHandler;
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

    // Null until the window was opened once.
    QWidgetDmxLevels *dmxLevelsWindow() const;

    // --- project file ---------------------------------------------------------
    // The procedures below run through the installed handler; loadProject
    // without one only checks that the file opens.
    void setProjectFileHandler(std::unique_ptr<QZentrova5ProjectFileHandler> handler);
    QZentrova5ProjectFileHandler *projectFileHandler() const { return m_projectFileHandler.get(); }
    bool saveProject(const QString &path);
    bool writeProjectFile(QXmlStreamWriter &writer);
    bool readProjectFile(QXmlStreamReader &reader);
    void createNewProject();

    const QString &projectPath() const { return m_projectPath; }
    // Records the project's file and retitles the window.
    void setProjectPath(const QString &path);
    // The header of the file last read or written: 5 and 2 for our own.
    int currentVersion() const { return m_currentVersion; }
    int currentFileVersion() const { return m_currentFileVersion; }
    void setCurrentVersions(int version, int fileVersion);

    void showBusyIndicator(const QString &text);
    void setBusyIndicatorText(const QString &text);
    void hideBusyIndicator();
    bool isBusyIndicatorShown() const { return m_busyShown; }
    const QString &busyIndicatorText() const { return m_busyText; }

    // What the project's CONFIGURATION element keeps of the 2D plan view and
    // the touch area; the views read and write it here.
    struct ViewConfiguration
    {
        float zoom = 1.0f;
        QPointF position;
        QByteArray touchDockState;
        QList<int> touchZooms;
    };
    ViewConfiguration &viewConfiguration() { return m_viewConfiguration; }

    // The live scenes selected on the CONTROL page, in selection order, and
    // the live screen's current bank tab. Not owned.
    const QList<CSceneLive *> &selectedLiveScenes() const { return m_selectedLiveScenes; }
    void setSelectedLiveScenes(const QList<CSceneLive *> &scenes) { m_selectedLiveScenes = scenes; }
    int currentBankIndex() const { return m_currentBankIndex; }
    void setCurrentBankIndex(int index) { m_currentBankIndex = index; }

signals:
    void updateView();
    // The user closed the window and answered the questions: the program
    // is about to end.
    void quitConfirmed();

public slots:
    void OnUpdateView();
    // Builds the DMX levels window on the first call and keeps it; shows it
    // whenever it is hidden.
    void onActionOpenDmxOut();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    int m_lockIndex = 0;
    QString m_projectPath;
    QPointer<QZentrova5SplashScreen> m_splash;
    QPointer<QWidgetDmxLevels> m_dmxLevels;
    std::unique_ptr<QZentrova5ProjectFileHandler> m_projectFileHandler;
    int m_currentVersion = 5;
    int m_currentFileVersion = 2;
    bool m_busyShown = false;
    QString m_busyText;
    ViewConfiguration m_viewConfiguration;
    QList<CSceneLive *> m_selectedLiveScenes;
    int m_currentBankIndex = 0;
};
