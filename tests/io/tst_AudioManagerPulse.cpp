// The audio manager on a real sound server: PulseAudio, started by the test
// (PulseAudioServer.h) with a null sink "v". A click track played into the
// sink comes back through its monitor "v.monitor" as onset pulses, and its
// tempo is what the tempo estimator reads from the captured blocks.
#include "AudioManager.h"

#include "BpmManager.h"
#include "CTempoEstimator.h"
#include "ClickTrack.h"
#include "PulseAudioServer.h"
#include "QGlobalIni.h"
#include "ZenTestMain.h"

#include <QAudioInput>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr int kBpm = 128;
// Beats of the 20 s click track.
constexpr int kClicks = 43;

} // namespace

class tst_AudioManagerPulse : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    PulseAudioServer m_server;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty())
            QFAIL("ffmpeg is missing (scripts/install-deps.sh installs it)");
        const QString started = m_server.start(m_dir.path());
        QVERIFY2(started.isEmpty(), qPrintable(started));

        const QString error = writeClickTrack(kBpm, {"-ac", "1", path(QStringLiteral("click.wav"))});
        QVERIFY2(error.isEmpty(), qPrintable(error));

        QGlobalIni::setFilePath(path(QStringLiteral("_global.ini")));
    }

    void cleanupTestCase()
    {
        m_server.stop();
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

        // The stream as the tempo manager hears it: loud blocks as the
        // manager hands them on, quiet ones as silence.
        QVector<float> stream;
        float loudest = 0.0f;
        int pulses = 0;
        int onsets = 0;
        connect(&audio, &AudioManager::audioDataReady, this, [&](int count, float *samples) {
            stream.append(QVector<float>(samples, samples + count));
        });
        connect(&audio, &AudioManager::audioSilenceReady, this,
                [&](int count) { stream.append(QVector<float>(count, 0.0f)); });
        connect(&audio, &AudioManager::audioPeakValueChanged, this,
                [&](float peak) { loudest = std::max(loudest, peak); });
        connect(&audio, &AudioManager::peakAboveThresholdDetected, this, [&](bool above) { pulses += above; });
        connect(&audio, &AudioManager::onsetDetected, this, [&] { ++onsets; });

        QProcess player;
        PulseAudioServer::play(player, path(QStringLiteral("click.wav")));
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
