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
#include "StagedController.h"

#include "CRackForSceneWithTimelineLive.h"
#include "CSceneLive.h"
#include "CSuperSceneTLBlockMedia.h"
#include "CSuperSceneTimeline.h"
#include "CTriggerTarget.h"
#include "CZentrova5Project.h"
#include "QVexApplication.h"
#include "QtVexMappingManager.h"
#include "ZenTestMain.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

namespace {

// The mapping's action (Scene Play), as the project file stores it.
constexpr int kMediaBlockScenePlay = 107;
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
    StagedController m_controller{m_dir.path()};

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A project of one super scene, "Song", whose only track holds a media
    // block on the tone, toggled by the OSC message address f 1.
    bool writeProject(const QString &file, const QString &tone)
    {
        return StagedController::writeProject(
            file, path(QStringLiteral("writer/_global.ini")),
            [&tone](CZentrova5Project &project, QtVexMappingManager &manager) {
                auto *song = new CSceneLive;
                song->setName(QStringLiteral("Song"));
                auto *timeline = new CRackForSceneWithTimelineLive(song);
                song->setRack(timeline);
                auto *track = new CSuperSceneTimeline(timeline);
                timeline->insertTimeline(track, -1, false);
                track->addBlock(new CSuperSceneTLBlockMedia(tone, track, false, false));
                project.addScene(project.bankAt(0), song);
                StagedController::mapOsc(manager, kMediaBlockScenePlay, CTriggerTarget::fromScene(song),
                                         QString::fromLatin1(kMediaBlockAddress));
                return true;
            });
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
        QVERIFY2(QFileInfo(StagedController::builtProgram()).isExecutable(),
                 qPrintable(StagedController::builtProgram()));
        QVERIFY(QDir().mkpath(path(QStringLiteral("writer"))));
        const QString error = m_server.start(m_dir.path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(m_server.keepMonitorStreaming());
    }
    void cleanupTestCase()
    {
        m_controller.stop(5000);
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
        const quint16 port = StagedController::freeUdpPort();
        QVERIFY(port != 0);
        QVERIFY(m_controller.makeProgramFolder(port, {QStringLiteral("common"), QStringLiteral("Tessary")}));

        // The program and every client reach the test's server through
        // PULSE_SERVER, which the server's start put in this process's
        // environment.
        QVERIFY2(m_controller.start(project), qPrintable(m_controller.process().errorString()));
        QTRY_VERIFY2_WITH_TIMEOUT(m_controller.process().state() == QProcess::NotRunning
                                      || m_controller.readyOn(project, port),
                                  qPrintable(m_controller.output()), 15000);
        QVERIFY2(m_controller.process().state() == QProcess::Running, qPrintable(m_controller.output()));
        QCOMPARE(PulseAudioServer::playbackStreams(), 0);

        const QString sent = runAudioTool(QStringLiteral("oscsend"),
                                          {"127.0.0.1", QString::number(port), QLatin1String(kMediaBlockAddress), "f",
                                           "1"},
                                          nullptr, nullptr, 5000);
        QVERIFY2(sent.isEmpty(), qPrintable(sent));
        QTRY_VERIFY2_WITH_TIMEOUT(PulseAudioServer::playbackStreams() >= 1, qPrintable(m_controller.output()),
                                  10000);
        QTest::qWait(kMediaBlockSettleMs);
        const QString heard = path(QStringLiteral("heard.raw"));
        QVERIFY(PulseAudioServer::record(heard, 2000));
        const QStringList raw = PulseAudioServer::recordedFormat();
        const double amplitude = soxStat(heard, QStringLiteral("Maximum amplitude"), raw);
        const double frequency = soxStat(heard, QStringLiteral("Rough   frequency"), raw);
        QVERIFY2(amplitude > 0.05 && std::fabs(frequency - 440.0) <= 440.0 * 0.04,
                 qPrintable(QStringLiteral("%1 Hz at %2").arg(frequency).arg(amplitude)));
        QVERIFY2(m_controller.process().state() == QProcess::Running, qPrintable(m_controller.output()));
        m_controller.stop(5000);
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
