#include "QZentrova5MainWindow.h"

#include "QGlobalIni.h"
#include "QVexApplication.h"
#include "QZentrova5SplashScreen.h"
#include "QtVexWord.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QStringList>

QZentrova5MainWindow::QZentrova5MainWindow()
{
    setObjectName(QStringLiteral("QZentrova5MainWindow"));
    setCentralWidget(new QWidget(this));
}

QZentrova5MainWindow::~QZentrova5MainWindow() = default;

void QZentrova5MainWindow::applyLanguage()
{
    const QGlobalIni ini;
    QtVexWord::instance()->setLanguage(ini.value(QStringLiteral("language"), 0).toInt());
}

bool QZentrova5MainWindow::loadProject(const QString &path)
{
    QFile file(QDir::toNativeSeparators(path));
    if (!file.open(QIODevice::ReadOnly)) {
        if (QVexApplication *app = QVexApplication::instance())
            app->information(this, QCoreApplication::applicationName(), QtVexWord::tr("Could not open file!"));
        return false;
    }
    m_projectPath = path;
    return true;
}

void QZentrova5MainWindow::openMostRecentProject()
{
    QGlobalIni ini;
    const QString loadPrevious = QStringLiteral("StartupPreferences/LoadPrevious");
    if (!ini.value(loadPrevious).toBool() && m_lockIndex == 0)
        return;
    const QStringList recent = ini.value(QStringLiteral("files/recentFileList")).toStringList();
    if (recent.isEmpty() || !loadProject(recent.first()))
        ini.remove(loadPrevious);
}

void QZentrova5MainWindow::showSplashScreen(bool clickToClose)
{
    if (m_splash)
        m_splash->deleteLater();
    m_splash = new QZentrova5SplashScreen(clickToClose, this);
    m_splash->show();
    m_splash->raise();
    m_splash->setFocus();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void QZentrova5MainWindow::hideSplashScreen()
{
    if (!m_splash)
        return;
    m_splash->accept();
    m_splash->hide();
}

QZentrova5SplashScreen *QZentrova5MainWindow::splashScreen() const
{
    return m_splash;
}

void QZentrova5MainWindow::OnUpdateView()
{
    emit updateView();
}

void QZentrova5MainWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit quitConfirmed();
}
