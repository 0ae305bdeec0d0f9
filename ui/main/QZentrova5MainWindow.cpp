#include "QZentrova5MainWindow.h"

#include "QGlobalIni.h"
#include "QTimerLocker.h"
#include "QTooltipLabel.h"
#include "QVexApplication.h"
#include "QWidgetDmxLevels.h"
#include "QZentrova5ProjectFileHandler.h"
#include "QZentrova5SplashScreen.h"
#include "QtVexWord.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <QStringList>

QZentrova5MainWindow::QZentrova5MainWindow()
{
    setObjectName(QStringLiteral("QZentrova5MainWindow"));
    setCentralWidget(new QWidget(this));
    QTooltipLabel::createInstance(this);
}

QZentrova5MainWindow::~QZentrova5MainWindow()
{
    QTooltipLabel::destroyInstance();
}

void QZentrova5MainWindow::setProjectFileHandler(std::unique_ptr<QZentrova5ProjectFileHandler> handler)
{
    m_projectFileHandler = std::move(handler);
}

bool QZentrova5MainWindow::saveProject(const QString &path)
{
    return m_projectFileHandler && m_projectFileHandler->saveProject(*this, path);
}

bool QZentrova5MainWindow::writeProjectFile(QXmlStreamWriter &writer)
{
    return m_projectFileHandler && m_projectFileHandler->writeProjectFile(*this, writer);
}

bool QZentrova5MainWindow::readProjectFile(QXmlStreamReader &reader)
{
    return m_projectFileHandler && m_projectFileHandler->readProjectFile(*this, reader);
}

void QZentrova5MainWindow::createNewProject()
{
    if (m_projectFileHandler)
        m_projectFileHandler->createNewProject(*this);
}

void QZentrova5MainWindow::setProjectPath(const QString &path)
{
    m_projectPath = path;
    const QString name = QCoreApplication::applicationName();
    setWindowTitle(path.isEmpty() ? name : QStringLiteral("%1 - %2").arg(name, QFileInfo(path).fileName()));
}

void QZentrova5MainWindow::setCurrentVersions(int version, int fileVersion)
{
    m_currentVersion = version;
    m_currentFileVersion = fileVersion;
}

void QZentrova5MainWindow::showBusyIndicator(const QString &text)
{
    m_busyShown = true;
    setBusyIndicatorText(text);
}

void QZentrova5MainWindow::setBusyIndicatorText(const QString &text)
{
    m_busyText = text;
    if (m_busyShown)
        statusBar()->showMessage(text);
}

void QZentrova5MainWindow::hideBusyIndicator()
{
    m_busyShown = false;
    m_busyText.clear();
    statusBar()->clearMessage();
}

void QZentrova5MainWindow::applyLanguage()
{
    const QGlobalIni ini;
    QtVexWord::instance()->setLanguage(ini.value(QStringLiteral("language"), 0).toInt());
}

bool QZentrova5MainWindow::loadProject(const QString &path)
{
    if (m_projectFileHandler)
        return m_projectFileHandler->loadProject(*this, path);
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

QWidgetDmxLevels *QZentrova5MainWindow::dmxLevelsWindow() const
{
    return m_dmxLevels;
}

void QZentrova5MainWindow::onActionOpenDmxOut()
{
    QTimerLocker lock("QZentrova5MainWindow::onActionOpenDmxOut");
    if (!m_dmxLevels)
        m_dmxLevels = new QWidgetDmxLevels(this);
    if (!m_dmxLevels->isVisible())
        m_dmxLevels->show();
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

#include "moc_QZentrova5MainWindow.cpp"
