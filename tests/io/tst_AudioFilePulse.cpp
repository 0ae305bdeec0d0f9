// The audio-file player on a real sound server: PulseAudio with a null sink
// "v", started by the test (PulseAudioServer.h). What the player plays into
// the sink is recorded from its monitor with parec and measured with sox:
// a 440 Hz sine in each of the four formats sounds at 440 Hz, mute and
// speed 0 leave silence, speed 2 an octave up in half the time.
//
// Sound servers run in wall time: the waits here are the server's latency
// and the length of each recording, each bounded.
#include "AudioFileObject.h"
#include "CAudioFileOutput.h"

#include "AudioFileTestSupport.h"
#include "PulseAudioServer.h"
#include "ZenTestMain.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What the player's queue and the stream's buffer still hold after a change.
constexpr int kSettleMs = 350;
// How long a change may take to be heard before it counts as lost: a busy
// two-processor machine can hold the player's thread and the server's for
// seconds.
constexpr int kHeardWithinMs = 10000;

// A tone that outlasts any run of the test, whose own time-out is at most
// this long (in a ThreadSanitizer build): a check that takes its time on a
// busy machine must not find the file played out.
constexpr int kLongToneSeconds = 900;

const QStringList kRawMono{"-t", "raw", "-r", "44100", "-e", "signed", "-b", "16", "-c", "1"};

} // namespace

class tst_AudioFilePulse : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    PulseAudioServer m_server;
    int m_recordings = 0;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // What the sink played for ms, mono 16-bit at 44.1 kHz.
    QString record(int ms)
    {
        const QString file = path(QStringLiteral("heard%1.raw").arg(++m_recordings));
        return PulseAudioServer::record(file, ms) ? file : QString();
    }

    // What the sink plays is heard within a few recordings: a loaded
    // machine may take longer than kSettleMs to pass a change through the
    // player's queue and the server.
    void expectTone(int ms, double hertz)
    {
        QElapsedTimer waited;
        waited.start();
        QString heard;
        do {
            const QString file = record(ms);
            const double amplitude = soxStat(file, QStringLiteral("Maximum amplitude"), kRawMono);
            const double frequency = soxStat(file, QStringLiteral("Rough   frequency"), kRawMono);
            if (amplitude > 0.05 && std::fabs(frequency - hertz) <= hertz * 0.04)
                return;
            heard = QStringLiteral("%1 Hz at %2").arg(frequency).arg(amplitude);
        } while (waited.elapsed() < kHeardWithinMs);
        QFAIL(qPrintable(heard));
    }
    void expectSilence(int ms)
    {
        QElapsedTimer waited;
        waited.start();
        double amplitude = 0.0;
        do {
            amplitude = soxStat(record(ms), QStringLiteral("Maximum amplitude"), kRawMono);
            if (amplitude < 0.005)
                return;
        } while (waited.elapsed() < kHeardWithinMs);
        QFAIL(qPrintable(QString::number(amplitude)));
    }

    static int streams() { return PulseAudioServer::playbackStreams(); }

    static void formatRows()
    {
        QTest::addColumn<QString>("suffix");
        for (const char *suffix : {"mp3", "m4a", "wav", "flac"})
            QTest::newRow(suffix) << QString::fromLatin1(suffix);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString error = m_server.start(m_dir.path());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // A recording of the whole test keeps the monitor streaming: a
        // recording started on an idle sink hears it late.
        QVERIFY(m_server.keepMonitorStreaming());
        for (const char *suffix : {"mp3", "m4a", "wav", "flac"}) {
            for (const int seconds : {10, 2}) {
                const QString made = runAudioTool(
                    QStringLiteral("ffmpeg"),
                    {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                     QStringLiteral("sine=f=440:d=%1").arg(seconds), "-ac", "2",
                     path(QStringLiteral("tone%1.%2").arg(seconds).arg(QLatin1String(suffix)))});
                QVERIFY2(made.isEmpty(), qPrintable(made));
            }
        }
        const QString made =
            runAudioTool(QStringLiteral("ffmpeg"), {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                    QStringLiteral("sine=f=440:d=%1").arg(kLongToneSeconds), "-ac", "2",
                                                    path(QStringLiteral("long.flac"))});
        QVERIFY2(made.isEmpty(), qPrintable(made));
    }
    void cleanupTestCase()
    {
        m_server.stop();
    }

    // Sound, silence while muted and while paused by speed 0, sound again
    // at speed 1, an octave up at speed 2; a seek lands within 50 ms and
    // leaves the output as unmuted as it was.
    void playsOnTheServer_data() { formatRows(); }
    void playsOnTheServer()
    {
        QFETCH(QString, suffix);
        CAudioFileDeviceOutput output;
        AudioFileObject player(&output, path(QStringLiteral("tone10.") + suffix), false, false);
        QVERIFY(output.isOpen());
        player.play();
        QVERIFY(player.isPlaying());
        QTest::qWait(kSettleMs);
        expectTone(600, 440.0);

        player.setMute(true);
        QTest::qWait(kSettleMs);
        expectSilence(600);
        player.setMute(false);
        player.setSpeed(0.0);
        // A block already on its way may still move the position once.
        QTest::qWait(kSettleMs);
        const qint64 paused = player.position();
        expectSilence(600);
        QCOMPARE(player.position(), paused);
        player.setSpeed(1.0);
        QTest::qWait(kSettleMs);
        expectTone(600, 440.0);
        player.setSpeed(2.0);
        QTest::qWait(kSettleMs);
        expectTone(400, 880.0);
        player.setSpeed(1.0);

        const MuteLog log(&output);
        QElapsedTimer sinceSeek;
        sinceSeek.start();
        player.seek(6000);
        QVERIFY(!player.isMuted());
        QTRY_COMPARE_WITH_TIMEOUT(log.changes(), QVector<bool>({true, false}), 2000);
        const qint64 landed = player.position();
        QVERIFY2(landed >= 5950 && landed <= 6050 + sinceSeek.elapsed(),
                 qPrintable(QStringLiteral("%1 after %2 ms").arg(landed).arg(sinceSeek.elapsed())));
        QTest::qWait(kSettleMs);
        expectTone(400, 440.0);
        QCOMPARE(player.stop(), false);
        QVERIFY(!player.isPlaying());
    }

    // A seek while stopped does nothing: the mute state stays.
    void seekWhileStopped()
    {
        CAudioFileDeviceOutput output;
        AudioFileObject player(&output, path(QStringLiteral("tone2.wav")), false, false);
        player.setMute(true);
        player.seek(1000);
        QVERIFY(output.isMuted());
        player.setMute(false);
        player.seek(1000);
        QVERIFY(!output.isMuted());
        QCOMPARE(player.position(), qint64(0));
    }

    // Two seconds play in about two seconds, and in about one at speed 2.
    // A loaded machine only adds to either time, at random: a pair it
    // spoiled is played again, a few times at most, while a player that
    // gets its speed wrong misses in every pair.
    void speedTwoHalvesThePlayingTime_data() { formatRows(); }
    void speedTwoHalvesThePlayingTime()
    {
        QFETCH(QString, suffix);
        constexpr int kPairs = 4;
        QStringList pairs;
        for (int pair = 0; pair < kPairs; ++pair) {
            QList<qint64> taken;
            for (const double speed : {1.0, 2.0}) {
                CAudioFileDeviceOutput output;
                AudioFileObject player(&output, path(QStringLiteral("tone2.") + suffix), false, false);
                player.setSpeed(speed);
                QElapsedTimer playing;
                playing.start();
                player.play();
                QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 10000);
                taken << playing.elapsed();
                QCOMPARE(player.position(), qint64(0));
            }
            const double ratio = double(taken[1]) / double(taken[0]);
            pairs << QStringLiteral("%1 of %2 ms").arg(taken[1]).arg(taken[0]);
            if (taken[0] >= 1900 && taken[0] <= 3000 && ratio >= 0.4 && ratio <= 0.65)
                return;
        }
        QFAIL(qPrintable(pairs.join(QStringLiteral(", "))));
    }

    // -1 closes the output: no stream, no sound, but playback goes on; 0
    // opens the default device, 1 the first of the system's list (the sink).
    // Each device's checks start processes and wait for the tone, which
    // under ThreadSanitizer on a busy machine took longer than a ten-second
    // file lasts: the long tone plays throughout.
    void outputDevices()
    {
        CAudioFileDeviceOutput output;
        AudioFileObject player(&output, path(QStringLiteral("long.flac")), false, false);
        player.setOutputDevice(-1);
        QVERIFY(!output.isOpen());
        player.play();
        QTest::qWait(kSettleMs);
        QCOMPARE(streams(), 0);
        expectSilence(400);
        QVERIFY(player.isPlaying());
        QVERIFY(player.position() >= kSettleMs);

        for (const int device : {0, 1}) {
            player.setOutputDevice(device);
            QVERIFY(output.isOpen());
            QCOMPARE(output.device(), device);
            // The server lists a new stream late when the machine is busy.
            QTRY_COMPARE_WITH_TIMEOUT(streams(), 1, 10000);
            QTest::qWait(kSettleMs);
            expectTone(400, 440.0);
        }
        player.stop();
        QTRY_COMPARE_WITH_TIMEOUT(streams(), 0, 10000);
    }
};

ZEN_TEST_GUILESS_MAIN(tst_AudioFilePulse)
#include "tst_AudioFilePulse.moc"
