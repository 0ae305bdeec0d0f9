// The audio manager on a real sound server: PulseAudio, started by the test
// with a null sink "v" and reached through a socket in the test's folder.
// A click track played into the sink comes back through its monitor
// "v.monitor" as onset pulses, and its tempo is what the tempo estimator
// reads from the captured blocks.
//
// PulseAudio refuses to run as root as a user's server, so under root it
// runs as the "pulse" user its package creates. No sound card or kernel
// module is needed; the test must run and pass on CI machines.
#include "AudioManager.h"

#include "BpmManager.h"
#include "CTempoEstimator.h"
#include "ClickTrack.h"
#include "QGlobalIni.h"
#include "ZenTestMain.h"

#include <QAudioInput>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <pwd.h>
#include <unistd.h>

namespace {

constexpr int kBpm = 128;
// Beats of the 20 s click track.
constexpr int kClicks = 43;

} // namespace

class tst_AudioManagerPulse : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QProcess m_server;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString socketPath() const { return path(QStringLiteral("run/native")); }

    static bool serverAnswers()
    {
        QProcess pactl;
        pactl.setStandardInputFile(QProcess::nullDevice());
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("info")});
        if (!pactl.waitForFinished(2000)) {
            pactl.kill();
            pactl.waitForFinished(1000);
            return false;
        }
        return pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
    }

    QString serverLog() const
    {
        QFile log(path(QStringLiteral("pulseaudio.log")));
        return log.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(log.readAll().right(4000)) : QString();
    }

    void stopServer()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const bool root = ::geteuid() == 0;
        QStringList tools{"pulseaudio", "pactl", "paplay", "ffmpeg"};
        if (root)
            tools << "setpriv";
        for (const QString &tool : qAsConst(tools)) {
            if (QStandardPaths::findExecutable(tool).isEmpty())
                QFAIL(qPrintable(tool + QStringLiteral(" is missing (scripts/install-deps.sh installs it)")));
        }

        // The server's home and runtime folders are its own; the socket
        // lies in the runtime folder, where the server may create it.
        QVERIFY(QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                        | QFileDevice::ExeOwner | QFileDevice::ReadGroup
                                                        | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                                        | QFileDevice::ExeOther));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("home")));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("run")));
        QVERIFY(QFile::setPermissions(path(QStringLiteral("run")),
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QString program = QStringLiteral("pulseaudio");
        QStringList arguments;
        if (root) {
            const passwd *user = ::getpwnam("pulse");
            if (!user)
                QFAIL("the user \"pulse\" is missing (the pulseaudio package creates it)");
            for (const char *folder : {"home", "run"})
                QCOMPARE(::chown(qPrintable(path(QLatin1String(folder))), user->pw_uid, user->pw_gid), 0);
            program = QStringLiteral("setpriv");
            arguments << QStringLiteral("--reuid=%1").arg(user->pw_uid) << QStringLiteral("--regid=%1").arg(user->pw_gid)
                      << QStringLiteral("--init-groups") << QStringLiteral("--") << QStringLiteral("pulseaudio");
        }
        arguments << QStringLiteral("-n") << QStringLiteral("--daemonize=no") << QStringLiteral("--exit-idle-time=-1")
                  << QStringLiteral("--realtime=no") << QStringLiteral("--high-priority=no")
                  << QStringLiteral("--load=module-native-protocol-unix auth-anonymous=1 socket=") + socketPath()
                  << QStringLiteral("--load=module-null-sink sink_name=v");

        // The server and every client of the test, this process among them,
        // keep to the test's folder and never look for a session bus.
        qputenv("HOME", path(QStringLiteral("home")).toLocal8Bit());
        qputenv("XDG_RUNTIME_DIR", path(QStringLiteral("run")).toLocal8Bit());
        qputenv("PULSE_SERVER", (QStringLiteral("unix:") + socketPath()).toLocal8Bit());
        qputenv("DBUS_SESSION_BUS_ADDRESS", (QStringLiteral("unix:path=") + path(QStringLiteral("no-bus"))).toLocal8Bit());

        m_server.setStandardInputFile(QProcess::nullDevice());
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        m_server.setStandardOutputFile(path(QStringLiteral("pulseaudio.log")));
        m_server.start(program, arguments);
        QVERIFY2(m_server.waitForStarted(5000), qPrintable(m_server.errorString()));
        QDeadlineTimer deadline(15000);
        bool up = false;
        while (!up && !deadline.hasExpired() && m_server.state() == QProcess::Running) {
            up = serverAnswers();
            if (!up)
                QTest::qWait(100);
        }
        QVERIFY2(up, qPrintable(QStringLiteral("the server does not answer:\n") + serverLog()));

        const QString error = writeClickTrack(kBpm, {"-ac", "1", path(QStringLiteral("click.wav"))});
        QVERIFY2(error.isEmpty(), qPrintable(error));

        QGlobalIni::setFilePath(path(QStringLiteral("_global.ini")));
    }

    void cleanupTestCase()
    {
        stopServer();
        QGlobalIni::setFilePath(QString());
    }

    void deviceLists()
    {
        AudioManager audio;
        QStringList inputs;
        for (const QAudioDeviceInfo &device : audio.inputDevices())
            inputs << device.deviceName();
        QVERIFY2(inputs.contains(QStringLiteral("v.monitor")), qPrintable(inputs.join(QLatin1Char(','))));
        // The server's default source is the sink's monitor.
        QCOMPARE(inputs.first(), QStringLiteral("v.monitor"));
        QStringList outputs;
        for (const AudioManager::OutputDevice &device : audio.outputDevices())
            outputs << device.second;
        QVERIFY2(outputs.contains(QStringLiteral("v")), qPrintable(outputs.join(QLatin1Char(','))));
        QCOMPARE(outputs.first(), QStringLiteral("Default Output Device"));
    }

    void clickTrackThroughTheServer()
    {
        std::unique_ptr<BpmManager> tempo(BpmManager::create());
        tempo->setSource(BpmManager::AudioInput);
        QGlobalIni().setValue(QStringLiteral("AudioInput"), -1);
        AudioManager audio;
        int monitor = -1;
        for (int i = 0; i < audio.inputDevices().size() && monitor < 0; ++i) {
            if (audio.inputDevices().at(i).deviceName() == QLatin1String("v.monitor"))
                monitor = i;
        }
        QVERIFY(monitor >= 0);
        audio.selectInput(monitor);
        QVERIFY(audio.audioInput());
        const int rate = audio.audioInput()->format().sampleRate();
        QCOMPARE(rate, 44100);

        // The stream as captured: loud blocks as the manager hands them on,
        // quiet ones as the silence they nearly are.
        QVector<float> stream;
        bool loud = false;
        float loudest = 0.0f;
        int pulses = 0;
        int onsets = 0;
        connect(&audio, &AudioManager::audioDataReady, this, [&](int count, float *samples) {
            stream.append(QVector<float>(samples, samples + count));
            loud = true;
        });
        connect(&audio, &AudioManager::audioPeakValueChanged, this, [&](float peak) {
            if (!loud)
                stream.append(QVector<float>(AudioManager::kBlockFrames, 0.0f));
            loud = false;
            loudest = std::max(loudest, peak);
        });
        connect(&audio, &AudioManager::peakAboveThresholdDetected, this, [&](bool above) { pulses += above; });
        connect(&audio, &AudioManager::onsetDetected, this, [&] { ++onsets; });

        QProcess player;
        player.setStandardInputFile(QProcess::nullDevice());
        player.setProcessChannelMode(QProcess::MergedChannels);
        player.start(QStringLiteral("paplay"), {QStringLiteral("-d"), QStringLiteral("v"), path(QStringLiteral("click.wav"))});
        QVERIFY(player.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(player.state() == QProcess::NotRunning, 60000);
        QVERIFY2(player.exitCode() == 0, player.readAll().constData());
        // What the server still held when the player ended.
        const int played = stream.size();
        QTRY_VERIFY_WITH_TIMEOUT(stream.size() >= played + 20 * AudioManager::kBlockFrames, 10000);
        disconnect(&audio, nullptr, this, nullptr);

        QVERIFY2(loudest > 0.9f, qPrintable(QString::number(loudest)));
        QVERIFY2(pulses >= kClicks - 3 && pulses <= kClicks, qPrintable(QString::number(pulses)));
        QCOMPARE(onsets, pulses);

        CTempoEstimator estimator(rate);
        estimator.setBPMRange(60, 500);
        estimator.process(stream.constData(), stream.size());
        const double bpm = estimator.estimateTempo();
        QVERIFY2(std::fabs(bpm - kBpm) <= 1.0, qPrintable(QString::number(bpm)));
    }
};

ZEN_TEST_GUILESS_MAIN(tst_AudioManagerPulse)
#include "tst_AudioManagerPulse.moc"
