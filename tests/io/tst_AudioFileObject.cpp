// The audio-file player's playback without a sound card: the object plays
// into an output of the test's that takes frames at the pace of a clock the
// test drives, and keeps what it heard. The files are ramps (sample i of a
// 8 kHz mono file holds i mod 32768), so every frame heard tells the place
// in the file it came from. Lengths of containers are checked against
// ffprobe on files ffmpeg writes.
#include "AudioFileObject.h"
#include "CAudioFileOutput.h"

#include "AudioFileTestSupport.h"
#include "WavFile.h"
#include "ZenTestMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

constexpr int kRate = 8000;

QVector<qint16> ramp(int ms)
{
    QVector<qint16> samples(kRate * ms / 1000);
    for (int i = 0; i < samples.size(); ++i)
        samples[i] = qint16(i % 32768);
    return samples;
}

// The ramp places of the float frames heard (the resampler scales 16-bit
// samples by 2^-15).
QVector<int> placesOf(const QByteArray &heard)
{
    QVector<int> places(heard.size() / int(sizeof(float)));
    for (int i = 0; i < places.size(); ++i) {
        float v;
        std::memcpy(&v, heard.constData() + i * int(sizeof(float)), sizeof(float));
        places[i] = qRound(double(v) * 32768.0);
    }
    return places;
}

// An output whose device never opens.
class RefusingOutput : public CAudioFileOutput
{
protected:
    bool acceptDevice(QAudioFormat &, int) override { return false; }
};

} // namespace

class tst_AudioFileObject : public QObject
{
    Q_OBJECT

    qint64 m_now = 500000;
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // A player of a ramp file on an output of the test's.
    struct Rig
    {
        std::unique_ptr<CAudioFileClockOutput> output;
        std::unique_ptr<AudioFileObject> player;
    };
    Rig rig(const QString &file)
    {
        Rig r;
        r.output = std::make_unique<CAudioFileClockOutput>([this] { return m_now; });
        r.output->setKeepHeard(true);
        r.player = std::make_unique<AudioFileObject>(r.output.get(), file, false, false);
        return r;
    }
    // Seeks made with the output sounding and muted.
    static void mutedRows()
    {
        QTest::addColumn<bool>("muted");
        QTest::newRow("sounding") << false;
        QTest::newRow("muted") << true;
    }
    // Runs the clock on and waits until the player's thread has given the
    // output all that the clock asks for.
    void run(Rig &r, int ms)
    {
        m_now += ms;
        QTRY_VERIFY_WITH_TIMEOUT((r.player->position(), r.output->hasCaughtUp()), 5000);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(writeWavSamples(path(QStringLiteral("ramp10.wav")), ramp(10000), kRate));
        QVERIFY(writeWavSamples(path(QStringLiteral("ramp1.wav")), ramp(1000), kRate));
    }

    void formatsAndFilter()
    {
        QCOMPARE(AudioFileObject::supportedFormats(), QStringList({"MP3", "M4A", "WAV", "FLAC"}));
        QCOMPARE(AudioFileObject::fileDialogFilter(), QStringLiteral(" *.MP3 *.M4A *.WAV *.FLAC"));
    }

    void durationOfHandWrittenFiles_data()
    {
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("3 s mono at 8000 Hz") << 3000 << 8000 << 1 << qint64(3000);
        QTest::newRow("1.5 s stereo at 44100 Hz") << 1500 << 44100 << 2 << qint64(1500);
        // 5512 frames of 22050 Hz last 249.98 ms: whole milliseconds, truncated.
        QTest::newRow("5512 frames at 22050 Hz") << 250 << 22050 << 1 << qint64(249);
    }
    void durationOfHandWrittenFiles()
    {
        QFETCH(int, ms);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(qint64, expected);
        const QString file = path(QStringLiteral("d%1_%2_%3.wav").arg(ms).arg(rate).arg(channels));
        QVERIFY(writeWav(file, ms, rate, channels));
        CAudioFileClockOutput output(nullptr);
        AudioFileObject player(&output, file, false, false);
        QCOMPARE(player.duration(), expected);
        QCOMPARE(player.filePath(), QFileInfo(file).absoluteFilePath());
    }

    // Two seconds of a stereo sine through each of the four formats.
    void durationAgainstFfprobe_data()
    {
        QTest::addColumn<QString>("suffix");
        for (const char *suffix : {"mp3", "m4a", "wav", "flac"})
            QTest::newRow(suffix) << QString::fromLatin1(suffix);
    }
    void durationAgainstFfprobe()
    {
        QFETCH(QString, suffix);
        const QString file = path(QStringLiteral("sine.") + suffix);
        QString error = runAudioTool(QStringLiteral("ffmpeg"), {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi",
                                                                "-i", "sine=d=2", "-ac", "2", file});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QByteArray out;
        error = runAudioTool(QStringLiteral("ffprobe"),
                             {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0", file}, &out);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const double probed = out.trimmed().toDouble() * 1000.0;
        CAudioFileClockOutput output(nullptr);
        AudioFileObject player(&output, file, false, false);
        QVERIFY2(qAbs(double(player.duration()) - probed) <= 30.0,
                 qPrintable(QStringLiteral("%1 against %2").arg(player.duration()).arg(probed)));
        player.play();
        QVERIFY(player.isPlaying());
        QVERIFY(!player.stop());
    }

    // Each failure of the set-up logs its warning; the object answers but
    // plays nothing.
    void setUpFailures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("warning");
        QTest::addColumn<bool>("output");
        const QString load = QStringLiteral("Failed to load file ");
        QTest::newRow("missing") << QStringLiteral("absent.wav") << load << true;
        QTest::newRow("text named .mp3") << QStringLiteral("notes.mp3") << load << true;
        QTest::newRow("folder") << QStringLiteral("folder.wav") << load << true;
        QTest::newRow("network address") << QStringLiteral("http://127.0.0.1:9/song.wav") << load << true;
        QTest::newRow("no audio stream") << QStringLiteral("picture.png")
                                         << QStringLiteral("failed to create audio decoder") << true;
        QTest::newRow("output refuses") << QStringLiteral("ramp1.wav") << QStringLiteral("problem with audio output")
                                        << false;
    }
    void setUpFailures()
    {
        QFETCH(QString, name);
        QFETCH(QString, warning);
        QFETCH(bool, output);
        {
            QFile text(path(QStringLiteral("notes.mp3")));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a sound\n");
        }
        QDir(m_dir.path()).mkpath(QStringLiteral("folder.wav"));
        if (!QFile::exists(path(QStringLiteral("picture.png")))) {
            const QString error = runAudioTool(QStringLiteral("ffmpeg"),
                                               {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                "color=c=red:s=8x8:d=0.04", "-frames:v", "1",
                                                path(QStringLiteral("picture.png"))});
            QVERIFY2(error.isEmpty(), qPrintable(error));
        }
        const QString file = name.contains(QLatin1Char(':')) ? name : path(name);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(warning)));
        CAudioFileClockOutput clock(nullptr);
        RefusingOutput refusing;
        AudioFileObject player(output ? static_cast<CAudioFileOutput *>(&clock) : &refusing, file, false, false);
        player.play();
        QVERIFY(!player.isPlaying());
        QCOMPARE(player.position(), qint64(0));
        player.seek(100);
        player.setSpeed(2.0);
        player.setVolume(0.5);
        QCOMPARE(player.speed(), 2.0);
        QCOMPARE(player.stop(), false);
    }

    // One run through a 10 s ramp: the frames heard are the file's, the
    // position is the place of the last one.
    void playingFollowsTheClock()
    {
        Rig r = rig(path(QStringLiteral("ramp10.wav")));
        QVERIFY(!r.player->isPlaying());
        r.player->play();
        QVERIFY(r.player->isPlaying());
        QCOMPARE(r.player->position(), qint64(0));
        run(r, 1000);
        QCOMPARE(r.player->position(), qint64(1000));
        QVector<int> places = placesOf(r.output->takeHeard());
        QCOMPARE(places.size(), kRate);
        QCOMPARE(places.first(), 0);
        QCOMPARE(places.last(), kRate - 1);
        run(r, 250);
        QCOMPARE(r.player->position(), qint64(1250));
        QCOMPARE(placesOf(r.output->takeHeard()).first(), kRate);
    }

    // A seek lands on the frame asked for; the output is muted until the
    // thread has moved there, then has the mute state it had before.
    void seekWhilePlaying_data() { mutedRows(); }
    void seekWhilePlaying()
    {
        QFETCH(bool, muted);
        Rig r = rig(path(QStringLiteral("ramp10.wav")));
        r.player->setMute(muted);
        r.player->play();
        run(r, 500);
        r.output->takeHeard();
        const MuteLog log(r.output.get());
        r.player->seek(2500);
        QCOMPARE(r.player->position(), qint64(2500));
        QCOMPARE(r.player->isMuted(), muted);
        const QVector<bool> muting = muted ? QVector<bool>() : QVector<bool>{true, false};
        QTRY_COMPARE_WITH_TIMEOUT(log.changes(), muting, 5000);
        run(r, 100);
        QCOMPARE(r.player->position(), qint64(2600));
        const QVector<int> places = placesOf(r.output->takeHeard());
        QCOMPARE(places.size(), kRate / 10);
        if (!muted) {
            QCOMPARE(places.first(), 2500 * kRate / 1000);
            QCOMPARE(places.last(), 2600 * kRate / 1000 - 1);
        }
        // A negative time seeks to the start.
        r.player->seek(-50);
        QCOMPARE(r.player->position(), qint64(0));
        QTRY_COMPARE_WITH_TIMEOUT(log.changes(), muting + muting, 5000);
    }

    // A mute asked for during a seek is the one kept after it.
    void muteAskedDuringASeek()
    {
        Rig r = rig(path(QStringLiteral("ramp10.wav")));
        r.player->play();
        r.player->seek(1000);
        r.player->setMute(true);
        QVERIFY(r.player->isMuted());
        QTRY_VERIFY_WITH_TIMEOUT(r.player->isMuted() && r.output->isMuted(), 5000);
        run(r, 100);
        QVERIFY(r.output->isMuted());
    }

    void seekWhileStoppedDoesNothing_data() { mutedRows(); }
    void seekWhileStoppedDoesNothing()
    {
        QFETCH(bool, muted);
        Rig r = rig(path(QStringLiteral("ramp10.wav")));
        r.player->setMute(muted);
        r.player->seek(2000);
        QCOMPARE(r.output->isMuted(), muted);
        QCOMPARE(r.player->isMuted(), muted);
        QCOMPARE(r.player->position(), qint64(0));
        r.player->play();
        run(r, 100);
        QCOMPARE(r.player->position(), qint64(100));
    }

    // Speed 0 pauses; the same speed again changes nothing; a positive
    // speed resamples, so the file goes that much faster once what was
    // queued at the old speed has been heard.
    void speed()
    {
        Rig r = rig(path(QStringLiteral("ramp10.wav")));
        r.player->play();
        run(r, 1000);
        r.player->setSpeed(0.0);
        QVERIFY(r.output->isPaused());
        run(r, 1000);
        QCOMPARE(r.player->position(), qint64(1000));
        QVERIFY(r.player->isPlaying());
        r.player->setSpeed(0.0);
        r.player->setSpeed(1.0);
        QVERIFY(!r.output->isPaused());
        run(r, 100);
        QCOMPARE(r.player->position(), qint64(1100));

        r.player->setSpeed(2.0);
        run(r, 500); // past the queue
        // The resampler's own delay moves each run's place by a fraction of
        // a millisecond; the position is in whole ones.
        const qint64 at = r.player->position();
        run(r, 1000);
        QVERIFY(qAbs(r.player->position() - (at + 2000)) <= 2);
        r.player->setSpeed(0.5);
        run(r, 500);
        const qint64 slow = r.player->position();
        run(r, 1000);
        QVERIFY(qAbs(r.player->position() - (slow + 500)) <= 2);
    }

    // The end of the file ends playback and resets the clock; stop does
    // the same at once, and a new start is at the beginning again.
    void endAndStop()
    {
        Rig r = rig(path(QStringLiteral("ramp1.wav")));
        r.player->play();
        run(r, 900);
        QVERIFY(r.player->isPlaying());
        m_now += 200;
        QTRY_VERIFY_WITH_TIMEOUT(!r.player->isPlaying(), 5000);
        QCOMPARE(r.player->position(), qint64(0));
        QCOMPARE(placesOf(r.output->takeHeard()).size(), kRate);

        r.player->play();
        run(r, 700);
        QCOMPARE(r.player->position(), qint64(700));
        QCOMPARE(r.player->stop(), false);
        QVERIFY(!r.player->isPlaying());
        QCOMPARE(r.player->position(), qint64(0));
        r.output->takeHeard();
        r.player->play();
        run(r, 40);
        QCOMPARE(r.player->position(), qint64(40));
        QCOMPARE(placesOf(r.output->takeHeard()).first(), 0);
    }

    void volumeAndMute_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<double>("gain");
        QTest::newRow("full") << 1.0 << false << 1.0;
        QTest::newRow("half") << 0.5 << false << 0.5;
        QTest::newRow("negative ignored") << -0.5 << false << 1.0;
        QTest::newRow("muted") << 1.0 << true << 0.0;
    }
    void volumeAndMute()
    {
        QFETCH(double, volume);
        QFETCH(bool, muted);
        QFETCH(double, gain);
        Rig r = rig(path(QStringLiteral("ramp10.wav")));
        r.player->setVolume(volume);
        r.player->setMute(muted);
        QCOMPARE(r.player->volume(), gain > 0.0 ? gain : 1.0);
        r.player->play();
        run(r, 100);
        const QVector<int> places = placesOf(r.output->takeHeard());
        QCOMPARE(places.size(), kRate / 10);
        for (int i = 0; i < places.size(); ++i)
            QVERIFY(qAbs(places[i] - qRound(i * gain)) <= 1);
    }

    // -1 closes the output: nothing is heard, but playback keeps its
    // place; 0 opens it again on the default device.
    void outputDevice()
    {
        Rig r = rig(path(QStringLiteral("ramp10.wav")));
        QCOMPARE(r.player->outputDevice(), 0);
        QVERIFY(r.output->isOpen());
        QCOMPARE(r.output->device(), 0);
        r.player->play();
        run(r, 100);
        r.player->setOutputDevice(-1);
        QCOMPARE(r.player->outputDevice(), -1);
        QVERIFY(!r.output->isOpen());
        r.output->takeHeard();
        run(r, 400);
        QVERIFY(r.output->takeHeard().isEmpty());
        QVERIFY(r.player->isPlaying());
        QVERIFY(r.player->position() >= 400);
        r.player->setOutputDevice(0);
        QVERIFY(r.output->isOpen());
        QCOMPARE(r.output->device(), 0);
        run(r, 100);
        QCOMPARE(placesOf(r.output->takeHeard()).size(), kRate / 10);
        r.player->setOutputDevice(2);
        QCOMPARE(r.output->device(), 2);
    }

    // Without an output of the caller's, the object plays into one driven
    // by the clock the tests set, and records its calls.
    void madeWithoutAnOutput()
    {
        AudioFileObject::setClock([this] { return m_now; });
        AudioFileObject player(nullptr, path(QStringLiteral("ramp10.wav")), false, false);
        AudioFileObject::setClock(nullptr);
        player.play();
        m_now += 300;
        QTRY_COMPARE_WITH_TIMEOUT(player.position(), qint64(300), 5000);
        player.setSpeed(1.0);
        player.seek(5000);
        QCOMPARE(player.position(), qint64(5000));
        player.setBpm(128.0);
        QVERIFY(player.isBpmCalculated());
        QCOMPARE(player.bpm(), 128.0);
        QStringList names;
        for (const AudioFileObject::Call &call : player.calls())
            names << call.name;
        QCOMPARE(names, QStringList({"play", "setSpeed", "seek", "setBpm"}));
        QCOMPARE(player.calls().at(2).argument.toLongLong(), 5000);
        player.clearCalls();
        QVERIFY(player.calls().isEmpty());
        for (int i = 0; i < 10000; ++i)
            player.setVolume(double(i) / 10000.0);
        QVERIFY(player.calls().size() <= 4096);
        QCOMPARE(player.calls().last().argument.toDouble(), 0.9999);
    }
};

ZEN_TEST_GUILESS_MAIN(tst_AudioFileObject)
#include "tst_AudioFileObject.moc"
