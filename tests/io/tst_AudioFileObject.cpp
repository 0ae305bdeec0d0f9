// The audio-file player as the timeline sees it before it sounds: the file's
// length from its container, a position that runs by an injected clock at the
// player's speed, and the record of calls made to it. Files are written by
// the test; lengths are frames / rate, worked out by hand.
#include "AudioFileObject.h"

#include "WavFile.h"
#include "ZenTestMain.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

class tst_AudioFileObject : public QObject
{
    Q_OBJECT

    qint64 m_now = 500000;
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        AudioFileObject::setClock([this] { return m_now; });
    }
    void cleanupTestCase() { AudioFileObject::setClock(nullptr); }

    void durationFromTheFile_data()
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
    void durationFromTheFile()
    {
        QFETCH(int, ms);
        QFETCH(int, rate);
        QFETCH(int, channels);
        QFETCH(qint64, expected);
        const QString file = path(QStringLiteral("d%1_%2_%3.wav").arg(ms).arg(rate).arg(channels));
        QVERIFY(writeWav(file, ms, rate, channels));
        AudioFileObject player(nullptr, file, true, false);
        QCOMPARE(player.duration(), expected);
        QCOMPARE(player.filePath(), QFileInfo(file).absoluteFilePath());
    }

    void noMediaNoLengthNoPlay_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << path(QStringLiteral("absent.wav"));
        QTest::newRow("text file") << path(QStringLiteral("notes.wav"));
        QTest::newRow("folder") << path(QStringLiteral("folder.wav"));
        QTest::newRow("network address") << QStringLiteral("http://127.0.0.1:9/song.wav");
    }
    void noMediaNoLengthNoPlay()
    {
        QFETCH(QString, name);
        {
            QFile text(path(QStringLiteral("notes.wav")));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("not a sound\n");
        }
        QDir(m_dir.path()).mkpath(QStringLiteral("folder.wav"));
        AudioFileObject player(nullptr, name, true, false);
        QCOMPARE(player.duration(), qint64(0));
        player.play();
        QVERIFY(!player.isPlaying());
        QCOMPARE(player.position(), qint64(0));
    }

    // One run through a 10 s file: position = time x speed, piece by piece.
    void positionFollowsClockAndSpeed()
    {
        const QString file = path(QStringLiteral("ten.wav"));
        QVERIFY(writeWav(file, 10000));
        AudioFileObject player(nullptr, file, true, false);
        QVERIFY(!player.isPlaying());
        player.seek(2000); // nothing plays yet: ignored
        player.play();
        QVERIFY(player.isPlaying());
        QCOMPARE(player.position(), qint64(0));
        m_now += 1000;
        QCOMPARE(player.position(), qint64(1000));
        player.setSpeed(0.5);
        m_now += 1000;
        QCOMPARE(player.position(), qint64(1500));
        player.setSpeed(4.0);
        m_now += 250;
        QCOMPARE(player.position(), qint64(2500));
        player.setSpeed(0.0); // pauses
        m_now += 1000;
        QCOMPARE(player.position(), qint64(2500));
        QVERIFY(player.isPlaying());
        player.setSpeed(1.0);
        m_now += 100;
        QCOMPARE(player.position(), qint64(2600));
        player.seek(-50);
        QCOMPARE(player.position(), qint64(0));
        player.seek(9000);
        m_now += 999;
        QCOMPARE(player.position(), qint64(9999));
        QVERIFY(player.isPlaying());
        m_now += 1;
        // The end of the file ends playback and resets the clock.
        QVERIFY(!player.isPlaying());
        QCOMPARE(player.position(), qint64(0));
    }

    void stopEndsPlayback()
    {
        const QString file = path(QStringLiteral("stop.wav"));
        QVERIFY(writeWav(file, 3000));
        AudioFileObject player(nullptr, file, true, false);
        player.play();
        m_now += 700;
        QCOMPARE(player.position(), qint64(700));
        QCOMPARE(player.stop(), false);
        QVERIFY(!player.isPlaying());
        QCOMPARE(player.position(), qint64(0));
        player.play();
        m_now += 40;
        QCOMPARE(player.position(), qint64(40));
    }

    void everyCallIsRecorded()
    {
        const QString file = path(QStringLiteral("calls.wav"));
        QVERIFY(writeWav(file, 1000));
        AudioFileObject player(nullptr, file, true, false);
        player.setOutputDevice(-1);
        player.setMute(true);
        player.setVolume(0.125);
        player.setSpeed(1.0); // unchanged: does nothing, but was asked
        player.play();
        player.seek(300);
        player.setBpm(128.0);
        QCOMPARE(player.outputDevice(), -1);
        QVERIFY(player.isMuted());
        QCOMPARE(player.volume(), 0.125);
        QVERIFY(player.isBpmCalculated());
        QCOMPARE(player.bpm(), 128.0);
        QStringList names;
        for (const AudioFileObject::Call &call : player.calls())
            names << call.name;
        QCOMPARE(names, QStringList({"setOutputDevice", "setMute", "setVolume", "setSpeed", "play", "seek", "setBpm"}));
        QCOMPARE(player.calls().at(2).argument.toDouble(), 0.125);
        QCOMPARE(player.calls().at(5).argument.toLongLong(), 300);
        player.clearCalls();
        QVERIFY(player.calls().isEmpty());
    }

    void recordStaysBounded()
    {
        AudioFileObject player(nullptr, path(QStringLiteral("absent.wav")), true, false);
        for (int i = 0; i < 10000; ++i)
            player.setVolume(double(i));
        QVERIFY(player.calls().size() <= 4096);
        QCOMPARE(player.calls().last().argument.toDouble(), 9999.0);
    }
};

ZEN_TEST_GUILESS_MAIN(tst_AudioFileObject)
#include "tst_AudioFileObject.moc"
