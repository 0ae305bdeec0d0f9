// The real controller plays a super scene's media block on a real sound
// server: PulseAudio with a null sink "v", started by the test
// (PulseAudioServer.h). The test writes a project whose super scene holds a
// media block on a 440 Hz tone and whose OSC mapping starts that scene,
// opens it in the program (stage/Zentrova5/Zentrova5, offscreen, in a
// program folder and home of its own), sends the mapping's message with
// oscsend and records the sink's monitor with parec: sox must hear 440 Hz.
//
// The program and the sound server run in wall time: every wait is bounded
// and only bounds a failure, but for the latency of the server's streams.
#include "../io/AudioFileTestSupport.h"
#include "../io/PulseAudioServer.h"

#include "CRackForSceneWithTimelineLive.h"
#include "CSceneLive.h"
#include "CSuperSceneTLBlockMedia.h"
#include "CSuperSceneTimeline.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerTarget.h"
#include "CZentrova5Project.h"
#include "HardwareOutputManager.h"
#include "QGlobalIni.h"
#include "QOscMessage.h"
#include "QVexApplication.h"
#include "QZentrova5MainWindow.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "QtVexMappingManager.h"
#include "VexGlobals.h"
#include "Zentrova5ProjectFileProcedures.h"
#include "ZenTestMain.h"

#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <cmath>
#include <memory>

#include <unistd.h>

namespace {

// The mapping's action (Scene Play) and event kind (OSC), as the project
// file stores them.
constexpr int kMediaBlockScenePlay = 107;
constexpr int kMediaBlockOscKind = 3;
const char kMediaBlockAddress[] = "/song/play";
// What the player's queue and the stream's buffer hold before the sink
// plays what the scene started.
constexpr int kMediaBlockSettleMs = 350;

} // namespace

class tst_Zentrova5MediaBlock : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    PulseAudioServer m_server;
    QProcess m_controller;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString programFolder() const { return path(QStringLiteral("stage/Zentrova5")); }

    static QString builtProgram()
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/../../stage/Zentrova5/Zentrova5");
    }

    // A project of one super scene, "Song", whose only track holds a media
    // block on the tone, toggled by the OSC message address f 1.
    bool writeProject(const QString &file, const QString &tone)
    {
        QGlobalIni::setFilePath(path(QStringLiteral("writer/_global.ini")));
        setBeamImageSize(36);
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        QtVexMappingManager *manager = QtVexMappingManager::createInstance();
        auto window = std::make_unique<QZentrova5MainWindow>();
        Zentrova5ProjectFileProcedures::install(*window);
        window->createNewProject();
        CZentrova5Project *project = CZentrova5Project::instance();

        auto *song = new CSceneLive;
        song->setName(QStringLiteral("Song"));
        auto *timeline = new CRackForSceneWithTimelineLive(song);
        song->setRack(timeline);
        auto *track = new CSuperSceneTimeline(timeline);
        timeline->insertTimeline(track, -1, false);
        track->addBlock(new CSuperSceneTLBlockMedia(tone, track, false, false));
        project->addScene(project->bankAt(0), song);

        CTriggerAction *action = createTriggerAction(kMediaBlockScenePlay);
        action->setTarget(CTriggerTarget::fromScene(song));
        manager->registerAction(action);
        QOscMessage key(QString::fromLatin1(kMediaBlockAddress));
        key.append(QOscValue(1.0f));
        manager->addMapping(kMediaBlockOscKind, new CTriggerMapping(action, new CTriggerEventOSC(key)));

        const bool saved = window->saveProject(file);
        CZentrova5Project::deleteCurrentProject();
        HardwareOutputManager::instance()->setDeviceList(nullptr);
        window.reset();
        QtVexMappingManager::destroyInstance();
        QGlobalIni::setFilePath(QString());
        return saved;
    }

    // The program linked into a folder of its own beside the shared
    // resources, as an installation lays it out, with OSC input on port.
    bool makeProgramFolder(quint16 port)
    {
        const QString stage = QDir::cleanPath(QFileInfo(builtProgram()).absolutePath() + QStringLiteral("/.."));
        const QString target = programFolder() + QStringLiteral("/Zentrova5");
        if (!QDir().mkpath(programFolder()) || !QDir().mkpath(path(QStringLiteral("controller/data")))
            || !QDir().mkpath(path(QStringLiteral("controller/config"))))
            return false;
        if (::link(QFile::encodeName(builtProgram()).constData(), QFile::encodeName(target).constData()) != 0
            && !QFile::copy(builtProgram(), target))
            return false;
        QFile(target).setPermissions(QFile(builtProgram()).permissions());
        for (const char *shared : {"common", "Tessary"}) {
            const QString from = QDir(stage).absoluteFilePath(QLatin1String(shared));
            if (QFileInfo::exists(from) && !QFile::link(from, path(QStringLiteral("stage/")) + QLatin1String(shared)))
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

    // A loopback port no one holds at the moment.
    static quint16 freePort()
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

    // The program writes the recent-file list once the project has opened.
    bool projectOpened(const QString &project) const
    {
        const QSettings ini(programFolder() + QStringLiteral("/_global.ini"), QSettings::IniFormat);
        return ini.value(QStringLiteral("files/recentFileList")).toStringList().contains(project);
    }

    QString controllerOutput()
    {
        QFile log(programFolder() + QStringLiteral("/log.txt"));
        const QByteArray logged = log.open(QIODevice::ReadOnly) ? log.readAll().right(3000) : QByteArray();
        return QString::fromLocal8Bit(m_controller.readAll().right(3000) + logged);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (const char *tool : {"pulseaudio", "parec", "oscsend", "sox"}) {
            const QString missing =
                QLatin1String(tool) + QStringLiteral(" is missing (scripts/install-deps.sh installs it)");
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QSKIP(qPrintable(missing));
        }
        QVERIFY2(QFileInfo(builtProgram()).isExecutable(), qPrintable(builtProgram()));
        QVERIFY(QDir().mkpath(path(QStringLiteral("writer"))));
        const QString error = m_server.start(m_dir.path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(m_server.keepMonitorStreaming());
    }
    void cleanupTestCase()
    {
        PulseAudioServer::endProcess(m_controller);
        m_server.stop();
    }

    void oscStartsTheSongOnTheSink()
    {
        const QString tone = path(QStringLiteral("tone.wav"));
        const QString made = runAudioTool(QStringLiteral("sox"), {"-n", "-r", "44100", "-c", "2", tone, "synth",
                                                                  "10", "sine", "440", "vol", "0.5"});
        QVERIFY2(made.isEmpty(), qPrintable(made));
        const QString project = path(QStringLiteral("song.pxr"));
        QVERIFY(writeProject(project, tone));
        const quint16 port = freePort();
        QVERIFY(port != 0);
        QVERIFY(makeProgramFolder(port));

        // The program and every client reach the test's server through
        // PULSE_SERVER, which the server's start put in this process's
        // environment.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), path(QStringLiteral("controller")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("controller/data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("controller/config")));
        m_controller.setProcessEnvironment(env);
        m_controller.setProcessChannelMode(QProcess::MergedChannels);
        m_controller.setStandardInputFile(QProcess::nullDevice());
        m_controller.start(programFolder() + QStringLiteral("/Zentrova5"), {project});
        QVERIFY2(m_controller.waitForStarted(5000), qPrintable(m_controller.errorString()));
        // Its OSC socket opens before the project; a message that comes
        // once both are there is read by its event loop.
        QTRY_VERIFY2_WITH_TIMEOUT(m_controller.state() == QProcess::NotRunning
                                      || (projectOpened(project) && udpPortBound(port)),
                                  qPrintable(controllerOutput()), 15000);
        QVERIFY2(m_controller.state() == QProcess::Running, qPrintable(controllerOutput()));
        QCOMPARE(PulseAudioServer::playbackStreams(), 0);

        const QString sent = runAudioTool(QStringLiteral("oscsend"),
                                          {"127.0.0.1", QString::number(port), QLatin1String(kMediaBlockAddress), "f",
                                           "1"},
                                          nullptr, nullptr, 5000);
        QVERIFY2(sent.isEmpty(), qPrintable(sent));
        QTRY_VERIFY2_WITH_TIMEOUT(PulseAudioServer::playbackStreams() >= 1, qPrintable(controllerOutput()), 10000);
        QTest::qWait(kMediaBlockSettleMs);
        const QString heard = path(QStringLiteral("heard.raw"));
        QVERIFY(PulseAudioServer::record(heard, 2000));
        const QStringList raw = PulseAudioServer::recordedFormat();
        const double amplitude = soxStat(heard, QStringLiteral("Maximum amplitude"), raw);
        const double frequency = soxStat(heard, QStringLiteral("Rough   frequency"), raw);
        QVERIFY2(amplitude > 0.05 && std::fabs(frequency - 440.0) <= 440.0 * 0.04,
                 qPrintable(QStringLiteral("%1 Hz at %2").arg(frequency).arg(amplitude)));
        QVERIFY2(m_controller.state() == QProcess::Running, qPrintable(controllerOutput()));
        PulseAudioServer::endProcess(m_controller);
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_Zentrova5MediaBlock test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Zentrova5MediaBlock.moc"
