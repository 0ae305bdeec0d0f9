#include "Zentrova5.h"

#include "AudioManager.h"
#include "BpmManager.h"
#include "CDmxLevelsOverride.h"
#include "CFixture.h"
#include "CFixtureAddr.h"
#include "CFixtureGroup.h"
#include "CMidiDevice.h"
#include "CMidiManager.h"
#include "CZentrova5Project.h"
#include "CZov3E2.h"
#include "HardwareOutputManager.h"
#include "LogLimit.h"
#include "QDialogMessage.h"
#include "QGlobalIni.h"
#include "QOscInterface.h"
#include "QTimerLocker.h"
#include "QVexTimer.h"
#include "QZentrova5MainWindow.h"
#include "QZentrovaRemoteManager.h"
#include "QtVexMappingManager.h"
#include "QtVexWord.h"
#include "UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QMutex>
#include <QSettings>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

namespace {
// The software kind the branding layer knows the controller by.
constexpr int kOemSoftwareKind = 12;
// The visualizer link's number for the current controller.
constexpr int kLinkSoftwareType = 7;
} // namespace

Zentrova5::Zentrova5(int &argc, char **argv) : QVexApplication(argc, argv), m_oem(this)
{
    QDir::setCurrent(applicationDirPath());
    setAttribute(Qt::AA_UseHighDpiPixmaps);
}

Zentrova5::~Zentrova5()
{
    delete m_bpm;
    delete m_audio;
    // Asking for the manager makes one; only one that was started is ended.
    if (m_hardwareStarted)
        delete HardwareOutputManager::instance();
    setFavoriteColors({});
}

Zentrova5 *Zentrova5::instance()
{
    return qobject_cast<Zentrova5 *>(QCoreApplication::instance());
}

QZentrova5MainWindow *Zentrova5::mainWindow() const
{
    return qobject_cast<QZentrova5MainWindow *>(QVexApplication::mainWindow());
}

void Zentrova5::setMainWindow(QZentrova5MainWindow *window)
{
    QVexApplication::setMainWindow(window);
}

bool Zentrova5::initOem()
{
    // Which program this is comes with it, whatever the user's copy says.
    const QSettings ini(QGlobalIni::defaultsPath(), QSettings::IniFormat);
    const QString key = QStringLiteral("OEM");
    if (!ini.contains(key)) {
        critical(nullptr, QtVexWord::tr("Error"), QtVexWord::tr("Invalid _global.ini file"));
        return false;
    }
    if (!m_oem.InitSoftwareType(ini.value(key).toString(), kOemSoftwareKind)) {
        critical(nullptr, QtVexWord::tr("Error"), QtVexWord::tr("Invalid _global.ini file !"));
        return false;
    }
    return true;
}

void Zentrova5::createServices()
{
    // Each service is made once, however often this runs.
    if (!m_link)
        m_link = new CZov3E2(kLinkSoftwareType, m_oem.GetTitle(), m_oem.GetStringCodeOem(), this);

    // The main window turns its onsets into the engine's audio pulse.
    if (!m_audio)
        m_audio = new AudioManager(nullptr, AudioManager::DeviceScan::Later);
    if (!m_bpm) {
        m_bpm = BpmManager::create();
        BpmManager::UserInterface ui;
        ui.information = [](const QString &title, const QString &text) {
            QDialogMessage::informationToMainWindow(title, text);
        };
        ui.updateView = [this] {
            if (QZentrova5MainWindow *window = mainWindow())
                emit window->updateView();
        };
        m_bpm->setUserInterface(std::move(ui));
        m_audio->serveTempoManager(m_bpm);
    }

    if (!m_remote) {
        m_remote = new QZentrovaRemoteManager;
        m_remote->setParent(this);
        m_remote->setServerEnabled(QZentrovaRemoteManager::enabledInSettings());
        // Whichever project is current when the remote app reloads.
        m_remote->setPageSource([] {
            CZentrova5Project *project = CZentrova5Project::instance();
            return project ? project->touchPages() : QList<CTouchPage *>();
        });
        m_remote->setNameSource([this] {
            QZentrova5MainWindow *window = mainWindow();
            return window && !window->projectPath().isEmpty() ? QFileInfo(window->projectPath()).completeBaseName()
                                                              : QString();
        });
        m_remote->setFixtureSource([] {
            QList<SRemoteFixture> fixtures;
            CZentrova5Project *project = CZentrova5Project::instance();
            if (!project || project->fixtureGroups().isEmpty())
                return fixtures;
            for (const CFixture *fixture : *project->firstFixtureGroup()) {
                const CFixtureAddr *address = fixture->addr();
                fixtures.append({fixture->name(), address ? int(address->universe) : 1,
                                 address ? int(address->address) : 1});
            }
            return fixtures;
        });
    }

    QtVexMappingManager::createInstance();
    // Mouse moves reach the key filter while no button is down.
    if (QWidget *window = QVexApplication::mainWindow())
        window->setMouseTracking(true);

    resetDefaultPalettes();
    loadColorPalettes();

    const QGlobalIni ini;
    readFavoriteColors(ini);
}

void Zentrova5::openMidiAndOscDevices()
{
    CMidiManager *midi = CMidiManager::instance();
    midi->startScan();
    midi->scan();

    const QString disconnected = QtVexWord::tr("The device may be disconnected or in use by another application");
    {
        const QGlobalIni ini;
        const QList<CMidiDevice *> devices = midi->devices();
        for (CMidiDevice *device : devices) {
            const QString name = device->fullName();
            if (ini.contains(QStringLiteral("MIDI/IN ") + name) && !device->openInput())
                information(mainWindow(), name + QtVexWord::tr(" input cannot be opened"), disconnected);
            if (ini.contains(QStringLiteral("MIDI/OUT ") + name) && !device->openOutput())
                information(mainWindow(), name + QtVexWord::tr(" output cannot be opened"), disconnected);
            if (ini.contains(QStringLiteral("MIDI/CLOCK ") + name)) {
                if (device->openClock())
                    midi->setClockInput(device->input());
                else
                    information(mainWindow(), name + QtVexWord::tr(" clock cannot be opened"), disconnected);
            }
        }

        const QVariant source = ini.value(QStringLiteral("BPMSource"));
        if (source.isValid() && m_bpm)
            restoreTempoSource(source.toInt());
    }

    m_hardwareStarted = true;
    HardwareOutputManager::instance()->startEnumeration();

    QOscInterface *osc = oscInterface();
    if (!osc)
        return;
    const QGlobalIni ini;
    const QString input = QStringLiteral("OSC/OSCIntput");
    if (ini.contains(input))
        osc->setInputEnabled(ini.value(input).toBool());
    const QString incoming = QStringLiteral("OSC/IncomingPort");
    if (ini.contains(incoming))
        osc->setLocalPort(quint16(ini.value(incoming).toInt()));
    const QString output = QStringLiteral("OSC/OSCOutput");
    if (ini.contains(output))
        osc->setOutputEnabled(ini.value(output).toBool());
    const QString address = QStringLiteral("OSC/OutgoingAddress");
    if (ini.contains(address))
        osc->setRemoteAddr(ini.value(address).toString());
    const QString outgoing = QStringLiteral("OSC/OutgoingPort");
    if (ini.contains(outgoing))
        osc->setRemotePort(quint16(ini.value(outgoing).toInt()));
    // A port another program holds leaves the input deaf: say so once.
    if (osc->inputEnabled() && !osc->isListening())
        information(mainWindow(),
                    QtVexWord::tr("OSC input cannot be opened on port %1").arg(ini.value(incoming, 7000).toInt()),
                    QtVexWord::tr("The port may be in use by another application"));
}

void Zentrova5::restoreTempoSource(int source)
{
    // The sound devices are listed after the first frame: the audio input
    // as the tempo source waits for them, or it would find no input and
    // tell the user to choose one that is chosen already.
    if (source != BpmManager::AudioInput || !m_audio || m_audio->devicesScanned()) {
        m_bpm->setSource(source);
        return;
    }
    auto once = std::make_shared<QMetaObject::Connection>();
    *once = connect(m_audio, &AudioManager::devicesListed, m_bpm, [bpm = m_bpm, source, once] {
        QObject::disconnect(*once);
        bpm->setSource(source);
    });
}

void Zentrova5::scanAudioDevices()
{
    if (m_audio)
        m_audio->scanDevicesInBackground();
}

QOscInterface *Zentrova5::oscInterface() const
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    return manager ? manager->oscInterface() : nullptr;
}

void Zentrova5::deleteProjectAndMappings()
{
    // The hardware manager keeps a pointer to the project's device list;
    // asking for a manager that was never started would make one.
    if (m_hardwareStarted)
        HardwareOutputManager::instance()->setDeviceList(nullptr);
    if (CShow::instance())
        CZentrova5Project::deleteCurrentProject();
    QtVexMappingManager::destroyInstance();
}

void Zentrova5::prepareQuit()
{
    CMidiManager::deleteInstance();
    {
        QGlobalIni ini;
        writeFavoriteColors(ini);
    }
    QTimerLocker::processEventsWhenFree(QEventLoop::AllEvents);
}

QString Zentrova5::deviceToolPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Gearwell/Gearwell");
}

Zentrova5::TickServices Zentrova5::tickServices()
{
    TickServices services;
    // Asking for the manager makes one: only a started one is served.
    if (m_hardwareStarted)
        services.output = HardwareOutputManager::instance();
    services.tempo = m_bpm;
    services.link = m_link;
    services.levels = &CDmxLevelsOverride::instance();
    services.beatPulse = &beatPulse;
    services.goPulse = &goPulse;
    services.audioPeakPulse = &audioPeakPulse;
    services.activity = &engineActivity;
    services.pace = &QVexTimer::paceOutput;
    return services;
}

bool Zentrova5::event(QEvent *event)
{
    if (event->type() == QEvent::FileOpen) {
        const QString path = static_cast<QFileOpenEvent *>(event)->file();
        if (m_fileOpensHeld) {
            m_heldFileOpen = path;
        } else {
            QTimer::singleShot(10, this, [this, path] {
                // As a dropped file: the open project's changes are asked
                // about first, and the file joins the recent list.
                QZentrova5MainWindow *window = mainWindow();
                if (window && window->closeProject())
                    window->openProject(path);
            });
        }
    }
    return QVexApplication::event(event);
}

void Zentrova5::holdFileOpens()
{
    m_fileOpensHeld = true;
}

QString Zentrova5::takeHeldFileOpen()
{
    return std::exchange(m_heldFileOpen, QString());
}

void Zentrova5::releaseFileOpens()
{
    m_fileOpensHeld = false;
    const QString path = takeHeldFileOpen();
    if (path.isEmpty())
        return;
    QFileOpenEvent again(path);
    event(&again);
}

namespace {

QtMessageHandler previousHandler = nullptr;
constexpr qint64 kMaxLogBytes = 4 * 1024 * 1024;

// One file object and one lock for every thread that logs, so that lines
// written at the same moment stay whole.
struct LogFile
{
    QMutex mutex;
    // Written only when the user made it (an empty file asks for the log).
    QFile file{userfolders::stateFolder(QStringLiteral("Zentrova5")) + QStringLiteral("log.txt")};
};

LogFile &logFile()
{
    static LogFile *log = new LogFile; // never destroyed: threads may log during exit
    return *log;
}

} // namespace

void installMessageHandler()
{
    previousHandler = qInstallMessageHandler(messageHandler);
}

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogFile &log = logFile();
    {
        QMutexLocker lock(&log.mutex);
        if (!log.file.exists())
            return;
        if (log.file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            const QByteArray line = QByteArray(context.file ? context.file : "") + ':'
                                    + QByteArray::number(context.line) + ':'
                                    + QByteArray(context.function ? context.function : "") + ": "
                                    + message.toUtf8() + '\n';
            log.file.write(line);
            const qint64 size = log.file.size();
            log.file.close();
            // A log left on for weeks, or filled by a peer on the network,
            // must not fill the disk: past its bound it starts again, the
            // previous one kept beside it.
            if (size > kMaxLogBytes)
                rotateLogFile(log.file.fileName(), kMaxLogBytes);
        }
    }

    const char *kind = nullptr;
    switch (type) {
    case QtDebugMsg: kind = "Debug: "; break;
    case QtWarningMsg: kind = "Warning: "; break;
    case QtCriticalMsg: kind = "Critical: "; break;
    case QtFatalMsg: kind = "Fatal: "; break;
    case QtInfoMsg: kind = "Info: "; break;
    }
    // "Debug: message (file:line, function)" and so on; a kind Qt may add
    // later passes on an empty text.
    const QString text = kind ? QLatin1String(kind) + message + QStringLiteral(" (")
                                    + QString::fromUtf8(context.file ? context.file : "") + QLatin1Char(':')
                                    + QString::number(context.line) + QStringLiteral(", ")
                                    + QString::fromUtf8(context.function ? context.function : "")
                                    + QLatin1Char(')')
                              : QString();
    if (type == QtFatalMsg)
        std::abort();
    if (previousHandler)
        previousHandler(type, context, text);
}

#include "moc_Zentrova5.cpp"
