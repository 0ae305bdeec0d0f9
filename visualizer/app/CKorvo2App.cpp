#include "CKorvo2App.h"

#include "CDirectoryPath.h"
#include "CEngine.h"
#include "CKoConfiguration.h"
#include "CKoProject.h"
#include "CQtLogger.h"
#include "CSceneLock.h"
#include "ITranslatable.h"
#include "Ko2_BuildDate.h"
#include "Ko2_MainWindow.h"
#include "Ko_Builders.h"

#include "CDmxDataLink.h"
#include "CFixtureAddr.h"
#include "CSharedMemory.h"
#include "CZov3E2.h"
#include "QTimerLocker.h"
#include "QtFPX.h"
#include "QtVexCore.h"
#include "Zov3E2_SharedSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSurfaceFormat>
#include <QTimer>
#include <QTimerEvent>

#include <cstring>

namespace {
// Set while the fixtures slot's own import runs: a second signal meanwhile,
// delivered inside the import's question, is dropped rather than queued.
bool korvo2AppImportRunning = false;
}

CKorvo2App::CKorvo2App(int &argc, char **argv)
    : CKorvo2AppBase(argc, argv)
    , m_buildDate(compileDate(Ko2_buildDateText()))
    , m_dmxFrames(new quint8[FrameBytes]())
    , m_dmxIncoming(new quint8[FrameBytes]())
{
    setAttribute(Qt::AA_DontShowIconsInMenus);
}

CKorvo2App::~CKorvo2App()
{
    if (m_renderTimerId != 0) {
        killTimer(m_renderTimerId);
        m_renderTimerId = 0;
    }
    if (m_link) {
        for (const QMetaObject::Connection &connection : qAsConst(m_linkConnections))
            disconnect(connection);
        m_linkConnections.clear();
        delete m_link;
        m_link = nullptr;
    }
    delete CKoConfiguration::instance();
    CKoConfiguration::setInstance(nullptr);
    delete m_logger;
    m_logger = nullptr;
    leave();
}

QDate CKorvo2App::compileDate(const char *text)
{
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QByteArray date(text);
    int month = 0;
    for (int i = 0; i < 12; ++i) {
        if (date.startsWith(months[i])) {
            month = i + 1;
            break;
        }
    }
    if (month == 0 || date.size() < 11)
        return QDate();
    const int day = date.mid(4, 2).trimmed().toInt();
    const int year = date.mid(7, 4).toInt();
    return QDate(year, month, day);
}

bool CKorvo2App::showsSplash(const QStringList &arguments)
{
    return arguments.size() < 2 || arguments.at(1) != QLatin1String("noSplash");
}

bool CKorvo2App::init()
{
    QDir::setCurrent(applicationFolder().path());

    QtFPX::instance()->setBuilder(new Ko_FPXBuilder);
    QtVexCore::instance()->setCoreBuilder(new QtKo_VexCoreBuilder);
    QtVexCore::instance()->connectQuestion();

    CKoConfiguration *configuration = CKoConfiguration::load();
    if (!configuration)
        configuration = CKoConfiguration::createDefault();
    if (!configuration) {
        ILogger::logToAll(LogLevel::FatalError, tr("Failed to create the default configuration."));
        return false;
    }
    CKoConfiguration::setInstance(configuration);
    if (!configuration->locale)
        configuration->initLanguage();

    m_logger = new CQtLogger;

    const QString version = applicationVersion().replace(QStringLiteral("build"), QStringLiteral("{}build{white}"));
    const QString date = QLocale().toString(m_buildDate, QLocale::ShortFormat);
    ILogger::logToAll(LogLevel::Information, QStringLiteral("{white}%1{} version {white}%2{} ({yellow}%3{})")
                                                 .arg(applicationName(), version, date));
    ILogger::logFormatted(LogLevel::Information, "Qt version{pad20}{white}%u.%u.%u{}", unsigned(QT_VERSION_MAJOR),
                          unsigned(QT_VERSION_MINOR), unsigned(QT_VERSION_PATCH));

    QSurfaceFormat format;
    format.setVersion(3, 2);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    format.setSamples(4);
    format.setOption(QSurfaceFormat::DebugContext);
    QSurfaceFormat::setDefaultFormat(format);
    return true;
}

void CKorvo2App::startRenderTimer()
{
    m_renderTimerId = startTimer(RenderInterval, Qt::PreciseTimer);
}

void CKorvo2App::setupLink()
{
    if (m_link)
        return;
    zov3e2::logLevel = 0;
    m_link = new CZov3E2(0, QString(), QString());
    const std::pair<void (CZov3E2::*)(), void (CKorvo2App::*)()> routes[] = {
        {&CZov3E2::onDmxDataReceived, &CKorvo2App::onZov3E2DmxDataReceived},
        {&CZov3E2::onFixturesChanged, &CKorvo2App::onZov3E2FixturesChanged},
        {&CZov3E2::onFixturesPosChanged, &CKorvo2App::onZov3E2FixturesPosChanged},
        {&CZov3E2::onLanguageChanged, &CKorvo2App::onZov3E2LanguageChanged},
        {&CZov3E2::onLightingSoftwareChanged, &CKorvo2App::onZov3E2LightingSoftwareChanged},
        {&CZov3E2::onOemCodeChanged, &CKorvo2App::onZov3E2OemCodeChanged},
        {&CZov3E2::onShowFileRequested, &CKorvo2App::onZov3E2ShowFileRequested},
        {&CZov3E2::onShutdownRequested, &CKorvo2App::onZov3E2ShutdownRequested},
    };
    for (const auto &route : routes)
        m_linkConnections.append(connect(m_link, route.first, this, route.second, Qt::AutoConnection));
}

bool CKorvo2App::isControllerPresent() const
{
    return m_link && m_link->settings() && m_link->settings()->isControllerPresent();
}

quint8 CKorvo2App::dmxValue(const CDmxAddr &address) const
{
    if (address.universe < 1 || address.universe > UniverseCount)
        return 0;
    const int index = address.absoluteChannel();
    if (index < 0 || index >= FrameBytes)
        return 0;
    return m_dmxFrames[index];
}

QString CKorvo2App::projectDisplayName() const
{
    const QString path = CKoProject::instance()->filePath();
    if (path.isEmpty())
        return tr("untitled project");
    return QFileInfo(path).fileName();
}

void CKorvo2App::onZov3E2DmxDataReceived()
{
    if (!m_link)
        return;
    if (!isProjectUnlocked()) {
        // The controller writes a frame only when it changes, so the news
        // of one that arrives while the project is locked may be the last
        // for a long while: it is fetched once the lock is gone.
        if (!m_dmxPending) {
            m_dmxPending = true;
            QTimer::singleShot(40, this, [this] {
                m_dmxPending = false;
                onZov3E2DmxDataReceived();
            });
        }
        return;
    }
    quint32 mark = 0;
    if (!m_link->dmxData()->copyTo(m_dmxIncoming.get(), FrameBytes, &mark))
        return;
    const size_t length = qMin<size_t>(mark, FrameBytes);
    if (std::memcmp(m_dmxIncoming.get(), m_dmxFrames.get(), length) == 0)
        return;
    // No repaint asked here: the next step reads the frame, and only a light
    // whose look changed or a motor that moved makes it draw. A frame that
    // changes no patched channel costs no picture.
    std::memcpy(m_dmxFrames.get(), m_dmxIncoming.get(), length);
}

void CKorvo2App::onZov3E2FixturesChanged()
{
    Ko2_MainWindow *window = Ko2_MainWindow::instance();
    if (korvo2AppImportRunning || (window && window->isBusy()))
        return;
    korvo2AppImportRunning = true;
    CKoProject::instance()->ImportPatch();
    korvo2AppImportRunning = false;
}

void CKorvo2App::onZov3E2FixturesPosChanged()
{
    CKoProject::instance()->applyControllerBeamPositions();
}

void CKorvo2App::onZov3E2LanguageChanged()
{
    CKoConfiguration *configuration = CKoConfiguration::instance();
    if (!configuration || !isControllerPresent())
        return;
    configuration->setLanguage(m_link->settings()->language());
}

void CKorvo2App::onZov3E2LightingSoftwareChanged()
{
    ITranslatable::retranslateAll();
}

void CKorvo2App::onZov3E2OemCodeChanged()
{
    if (CKoConfiguration *configuration = CKoConfiguration::instance())
        configuration->dropBranding();
    if (Ko2_MainWindow *window = Ko2_MainWindow::instance())
        window->updateControllerStatus();
    ITranslatable::retranslateAll();
}

void CKorvo2App::onZov3E2ShowFileRequested()
{
    // Opening the requested show is not asked of the visualizer; the path is
    // read so that the request is taken off the link.
    if (m_link && Ko2_MainWindow::instance())
        m_link->settings()->requestedShowFile();
}

void CKorvo2App::onZov3E2ShutdownRequested()
{
    m_shutdownRequested = true;
    QCoreApplication::quit();
}

void CKorvo2App::timerEvent(QTimerEvent *event)
{
    Q_UNUSED(event)
    QTimerLocker engineLock("CKorvo2App::timerEvent");
    ++m_renderTicks;
    if (!isRenderUnlocked() || CKoProject::instance()->isLoading())
        return;
    // A still scene costs no frames: the views repaint only after a step
    // that changed what they show, an edit, or a camera still on its way.
    // Lights and fog show in the main view alone; the wire views draw
    // outlines, which only a moved or edited object changes.
    CEngine *engine = CEngine::instance();
    const bool stepChanged = engine->animate();
    QList<QObject *> asked;
    const bool all = engine->takeRedraw(asked);
    if (!all && !stepChanged && asked.isEmpty())
        return;
    const QList<QWidget *> views = Ko2_MainWindow::instance() ? Ko2_MainWindow::instance()->views()
                                                              : QList<QWidget *>();
    for (int i = 0; i < views.size(); ++i) {
        QWidget *view = views.at(i);
        if (view->isVisible() && (all || asked.contains(view) || (stepChanged && i == 0)))
            view->update();
    }
}
