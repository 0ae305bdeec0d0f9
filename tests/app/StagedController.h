#pragma once

// The staged controller (stage/Zentrova5/Zentrova5) as a child process, for
// the tests that drive the real program: linked into a program folder of its
// own beside the stage's shared folders, as an installation lays it out, with
// a _global.ini that turns OSC input on at a port, and started offscreen with
// a home and settings inside the test's folder. Its output goes to files
// there.

#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CZentrova5Project.h"
#include "HardwareOutputManager.h"
#include "PlacedProgram.h"
#include "QGlobalIni.h"
#include "QOscMessage.h"
#include "QZentrova5MainWindow.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "QtVexMappingManager.h"
#include "VexGlobals.h"
#include "Zentrova5ProjectFileProcedures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QUdpSocket>

#include <functional>
#include <memory>

#include <unistd.h>

class StagedController
{
public:
    // root: the test's folder; the program folder is root/stage/Zentrova5.
    explicit StagedController(const QString &root) : m_root(root) {}
    ~StagedController() { stop(10000); }
    StagedController(const StagedController &) = delete;
    StagedController &operator=(const StagedController &) = delete;

    // The program the build staged, seen from a test program in
    // build/tests/<folder>/.
    static QString builtProgram()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/../../stage/Zentrova5/Zentrova5");
    }

    // Writes a project with the controller's own window procedures, under
    // settings of the test's own (settingsFile): fill builds it in a new
    // project with the mapping manager and the hardware manager at hand.
    static bool writeProject(const QString &file, const QString &settingsFile,
                             const std::function<bool(CZentrova5Project &, QtVexMappingManager &)> &fill)
    {
        QGlobalIni::setFilePath(settingsFile);
        setBeamImageSize(36);
        QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        QtVexMappingManager *manager = QtVexMappingManager::createInstance();
        auto window = std::make_unique<QZentrova5MainWindow>();
        Zentrova5ProjectFileProcedures::install(*window);
        window->createNewProject();
        const bool saved = fill(*CZentrova5Project::instance(), *manager) && window->saveProject(file);
        HardwareOutputManager *hardware = HardwareOutputManager::instance();
        hardware->setUniverseBuffers(nullptr);
        CZentrova5Project::deleteCurrentProject();
        hardware->setDeviceList(nullptr);
        window.reset();
        // With the Art-Net nodes fill made: the test's process sends no
        // frame of its own.
        delete hardware;
        QtVexMappingManager::destroyInstance();
        QGlobalIni::setFilePath(QString());
        return saved;
    }

    // Maps the OSC message "address f 1" to the action of the code and
    // target, as the mapping editor does.
    static void mapOsc(QtVexMappingManager &manager, int code, const CTriggerTarget &target, const QString &address)
    {
        // The event kind OSC, as the project file stores it.
        constexpr int oscKind = 3;
        CTriggerAction *action = createTriggerAction(code);
        action->setTarget(target);
        manager.registerAction(action);
        QOscMessage key(address);
        key.append(QOscValue(1.0f));
        manager.addMapping(oscKind, new CTriggerMapping(action, new CTriggerEventOSC(key)));
    }

    QString path(const QString &name) const { return QDir(m_root).filePath(name); }
    QString programFolder() const { return path(QStringLiteral("stage/Zentrova5")); }
    QProcess &process() { return m_process; }

    // A loopback port no one holds at the moment.
    static quint16 freeUdpPort()
    {
        QUdpSocket probe;
        return probe.bind(QHostAddress(QHostAddress::LocalHost), 0) ? probe.localPort() : 0;
    }

    // Whether some socket of this machine is bound to the UDP port.
    static bool udpPortBound(quint16 port)
    {
        // The local address, the second field, ends in the port in hex.
        const QByteArray local = ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
        for (const char *table : {"/proc/net/udp", "/proc/net/udp6"}) {
            QFile file{QString::fromLatin1(table)};
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &line : file.readAll().split('\n')) {
                const QList<QByteArray> fields = line.simplified().split(' ');
                if (fields.size() > 1 && fields.at(1).endsWith(local))
                    return true;
            }
        }
        return false;
    }

    // The program linked in with OSC input on the port; the stage's shared
    // folders named are linked beside it, the others are the test's to
    // make.
    bool makeProgramFolder(quint16 port, const QStringList &sharedFolders)
    {
        const QString built = builtProgram();
        const QString stage = QDir::cleanPath(QFileInfo(built).absolutePath() + QStringLiteral("/.."));
        const QString target = programFolder() + QStringLiteral("/Zentrova5");
        for (const char *folder : {"stage/Zentrova5", "controller/data", "controller/config", "controller/cache"}) {
            if (!QDir().mkpath(path(QLatin1String(folder))))
                return false;
        }
        if (!zentest::placeStagedProgram(built, target))
            return false;
        // The modules the program loads on first use (audio, video) are
        // looked for beside it.
        const QDir builtFolder = QFileInfo(built).absoluteDir();
        for (const QString &module : builtFolder.entryList({QStringLiteral("libZen*.so")}, QDir::Files)) {
            const QString from = builtFolder.absoluteFilePath(module);
            const QString to = programFolder() + QLatin1Char('/') + module;
            if (!zentest::placeProgram(from, to))
                return false;
        }
        for (const QString &shared : sharedFolders) {
            const QString from = QDir(stage).absoluteFilePath(shared);
            if (QFileInfo::exists(from) && !QFile::link(from, path(QStringLiteral("stage/")) + shared))
                return false;
        }
        QFile ini(programFolder() + QStringLiteral("/_global.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        // The start-up version check asks a closed port of this machine.
        ini.write(QStringLiteral("[General]\nOEM=ZENTROVA\nratio=1\nlanguage=0\n"
                                 "[WebService]\nBaseUrl=https://127.0.0.1:9\n"
                                 "[OSC]\nOSCIntput=true\nIncomingPort=%1\nOSCOutput=false\n")
                      .arg(port)
                      .toLatin1());
        return true;
    }

    // Starts the program on the project with this process's environment
    // but for the platform, the home and settings folders and what extra
    // sets.
    bool start(const QString &project, const QProcessEnvironment &extra = QProcessEnvironment())
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("controller")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("controller/data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("controller/config")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("controller/cache")));
        env.insert(QStringLiteral("XDG_STATE_HOME"), path(QStringLiteral("controller/state")));
        for (const QString &key : extra.keys())
            env.insert(key, extra.value(key));
        m_process.setProcessEnvironment(env);
        m_process.setStandardInputFile(QProcess::nullDevice());
        m_process.setStandardOutputFile(path(QStringLiteral("controller.out")));
        m_process.setStandardErrorFile(path(QStringLiteral("controller.err")));
        m_process.start(programFolder() + QStringLiteral("/Zentrova5"), {project});
        return m_process.waitForStarted(10000);
    }

    // The user's settings, first copied from the program folder's.
    QString userSettings() const { return path(QStringLiteral("controller/config/Zentrova5/_global.ini")); }

    // The program writes the recent-file list once the project has opened;
    // its OSC socket opens before the project.
    bool readyOn(const QString &project, quint16 port) const
    {
        const QSettings ini(userSettings(), QSettings::IniFormat);
        return ini.value(QStringLiteral("files/recentFileList")).toStringList().contains(project)
            && udpPortBound(port);
    }

    // The end of what the program wrote to its error output.
    QByteArray errors() const { return tail(path(QStringLiteral("controller.err"))); }

    // The ends of its output, its error output and its log.
    QString output() const
    {
        return QString::fromLocal8Bit(tail(path(QStringLiteral("controller.out"))) + '\n' + errors() + '\n'
                                      + tail(path(QStringLiteral("controller/state/Zentrova5/log.txt"))));
    }

    // Ends the program by its own process id, as the system would, and
    // kills it when it does not end within the time.
    void stop(int timeoutMs)
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(timeoutMs)) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }

private:
    static QByteArray tail(const QString &file)
    {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll().right(3000) : QByteArray();
    }

    QString m_root;
    QProcess m_process;
};
