/*
 * Writes small AVI movies through the gwavi functions, then checks the finished files with the
 * aviprobe helpers and by walking their bytes. Each movie follows one order of calls: open, set a
 * segment limit or new size if the row asks for it, add frames and samples, close, and only then
 * read the file. Pictures are drawn and JPEG-encoded here, so the expected size and frame count
 * are known beforehand. All movies go into one temporary folder, which disappears with the test
 * object. The write-failure case runs the writer in a forked child, because the file-size limit it
 * needs would otherwise bind the test process too.
 */
#include "AviKit.h"
#include "AviProbe.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ZenTestMain.h"

namespace {

// A JPEG frame of its own picture, so that every frame differs.
QByteArray aviKitFrame(int index, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The hue moves 7 degrees a frame and wraps at 360: frame 52 gets 364 % 360 = 4. As 7 and 360
    // share no factor, a hue returns only after 360 frames.
    image.fill(QColor::fromHsv((index * 7) % 360, 200, 200));
    QPainter painter(&image);
    // The white bar moves 5 pixels a frame and starts again at the left: at width 160, frame 33
    // begins at 165 % 160 = 5. Near the right edge the painter clips it.
    painter.fillRect(QRect((index * 5) % width, height / 3, width / 8, height / 3), Qt::white);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 80);
    return bytes;
}

int aviKitAddFrame(gwavi_t *movie, const QByteArray &frame)
{
    // The writer's result goes back unchanged, so callers compare it with 0 for success or -1 for
    // refusal.
    return gwavi_add_frame(movie, reinterpret_cast<const unsigned char *>(frame.constData()), size_t(frame.size()));
}

int aviKitAddAudio(gwavi_t *movie, const QByteArray &samples)
{
    // The length passed on counts bytes, not samples or sample frames.
    return gwavi_add_audio(movie, reinterpret_cast<const unsigned char *>(samples.constData()),
                           size_t(samples.size()));
}

} // namespace

class TestAviKit : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Only builds the name and creates nothing, so a test can also name a folder that does not
    // exist.
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void fourcc_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<int>("result");
        QTest::newRow("MJPG") << QByteArray("MJPG") << 0;
        QTest::newRow("XVID") << QByteArray("XVID") << 0;
        // Letters count by case: MJPG passes above, its lower-case form is refused.
        QTest::newRow("lower case") << QByteArray("mjpg") << -1;
        QTest::newRow("five letters") << QByteArray("MJPEG") << -1;
        QTest::newRow("unknown") << QByteArray("ABCD") << -1;
        QTest::newRow("empty") << QByteArray("") << -1;
    }

    void fourcc()
    {
        QFETCH(QByteArray, code);
        QFETCH(int, result);
        QCOMPARE(gwavi_check_fourcc(code.constData()), result);
    }

    // No movie, no frames.
    void refusals()
    {
        QCOMPARE(gwavi_add_frame(nullptr, nullptr, 0), -1);
        QCOMPARE(gwavi_set_size(nullptr, 10, 10), -1);
        QCOMPARE(gwavi_close(nullptr), -1);
        // The folder "nofolder" is never made, so the file cannot be created and open has to
        // return null.
        QVERIFY(!gwavi_open(path(QStringLiteral("nofolder/m.avi")).toUtf8().constData(), 320, 240, "MJPG", 25,
                            nullptr));
        // The folder exists this time; what has to be refused is the frame rate of 0.
        QVERIFY(!gwavi_open(path(QStringLiteral("zero.avi")).toUtf8().constData(), 320, 240, "MJPG", 0, nullptr));
        gwavi_t *movie = gwavi_open(path(QStringLiteral("silent.avi")).toUtf8().constData(), 32, 24, "MJPG", 25,
                                    nullptr);
        QVERIFY(movie);
        // A movie without an audio stream takes no samples.
        QCOMPARE(aviKitAddAudio(movie, QByteArray(10, 'a')), -1);
        // The refused samples must not spoil the movie: it still closes with 0, even without a
        // single frame.
        QCOMPARE(gwavi_close(movie), 0);
    }

    // Movies as ffprobe and ffmpeg read them: every frame, the rate, the
    // size; a size set after opening is the one written.
    void video_data()
    {
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("fps");
        QTest::addColumn<QSize>("size");
        // An invalid QSize() means the movie keeps its opening size, and a segment limit of 0
        // means none is set.
        QTest::addColumn<QSize>("resized");
        QTest::addColumn<quint64>("segmentLimit");
        QTest::newRow("50 at 25") << 50 << 25 << QSize(320, 240) << QSize() << quint64(0);
        QTest::newRow("one frame") << 1 << 30 << QSize(64, 48) << QSize() << quint64(0);
        QTest::newRow("resized") << 10 << 25 << QSize(320, 240) << QSize(160, 120) << quint64(0);
        // Past a small segment limit the movie goes on in AVIX RIFFs.
        QTest::newRow("segments") << 50 << 25 << QSize(320, 240) << QSize() << quint64(64 * 1024);
    }

    void video()
    {
        QFETCH(int, frames);
        QFETCH(int, fps);
        QFETCH(QSize, size);
        QFETCH(QSize, resized);
        QFETCH(quint64, segmentLimit);
        // The row's tag goes into the file name, so that no row reads a movie left by another.
        const QString movie = path(QStringLiteral("video_%1.avi").arg(QTest::currentDataTag()));
        gwavi_t *avi = gwavi_open(movie.toUtf8().constData(), unsigned(size.width()), unsigned(size.height()),
                                  "MJPG", unsigned(fps), nullptr);
        QVERIFY(avi);
        // Set before the first frame, so that the whole movie is written under the limit.
        if (segmentLimit)
            QCOMPARE(gwavi_set_segment_limit(avi, segmentLimit), 0);
        // The pictures are drawn in the size the movie will declare; for the "resized" row that is
        // 160x120, not the 320x240 given to open.
        const QSize frameSize = resized.isValid() ? resized : size;
        if (resized.isValid())
            QCOMPARE(gwavi_set_size(avi, unsigned(resized.width()), unsigned(resized.height())), 0);
        for (int i = 0; i < frames; ++i)
            QCOMPARE(aviKitAddFrame(avi, aviKitFrame(i, frameSize.width(), frameSize.height())), 0);
        QCOMPARE(gwavi_close(avi), 0);

        QFile file(movie);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("RIFF"));
        // Checked both ways: a limited movie must have gone on into AVIX RIFFs, and an unlimited
        // one must not contain any.
        QCOMPARE(bytes.count("AVIX") > 0, segmentLimit != 0);
        if (segmentLimit) {
            // Every RIFF stays within the limit.
            for (int at = 0; at < bytes.size();) {
                // The size stands after the four-byte "RIFF" name, low byte first, and does not
                // count the eight bytes of name and size. With a limit of 65536 it may thus be
                // 65528 at most.
                const quint32 riff = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
                QVERIFY(riff + 8 <= segmentLimit);
                // RIFFs lie back to back, so a size of 60000 at offset 0 puts the next one at
                // 60008.
                at += 8 + int(riff);
            }
        }

        const auto streams = aviprobe::streams(movie);
        QCOMPARE(streams.size(), 1);
        // For the row "50 at 25" this expects "mjpeg 25/1 320x240 50": codec, rate, size and the
        // number of frames.
        QCOMPARE(aviprobe::describeVideo(streams[0]), QStringLiteral("mjpeg %1/1 %2x%3 %4")
                                                          .arg(fps)
                                                          .arg(frameSize.width())
                                                          .arg(frameSize.height())
                                                          .arg(frames));
        QCOMPARE(aviprobe::decodeErrors(movie), QByteArray());
    }

    // The audio stream as ffmpeg reads it back: the codec the samples were
    // written as, and every sample, also across segments.
    void audio_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("rate");
        // A sample frame is one sample for every channel: 16000 of them at rate 8000 last two
        // seconds, whatever the channel count.
        QTest::addColumn<int>("sampleFrames");
        QTest::addColumn<quint64>("segmentLimit");
        QTest::addColumn<QString>("codec");
        QTest::newRow("8-bit mono") << 1 << 8 << 8000 << 16000 << quint64(0) << "pcm_u8";
        QTest::newRow("16-bit stereo") << 2 << 16 << 22050 << 44100 << quint64(0) << "pcm_s16le";
        // 4001 samples of one byte make an odd number of bytes; all of them must come back, and no
        // padding byte with them.
        QTest::newRow("odd length") << 1 << 8 << 8000 << 4001 << quint64(0) << "pcm_u8";
        QTest::newRow("16-bit stereo in segments")
            << 2 << 16 << 44100 << 441000 << quint64(256 * 1024) << "pcm_s16le";
    }

    void audio()
    {
        QFETCH(int, channels);
        QFETCH(int, bits);
        QFETCH(int, rate);
        QFETCH(int, sampleFrames);
        QFETCH(quint64, segmentLimit);
        QFETCH(QString, codec);
        const QString wav = path(QStringLiteral("in.wav"));
        QVERIFY(aviprobe::makeWav(wav, channels, bits / 8, rate, sampleFrames));
        QFile in(wav);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray samples = aviprobe::wavSamples(in.readAll());
        // Bytes are sample frames times channels times bytes per sample: 44100 * 2 * 16 / 8 =
        // 176400 for the plain stereo row.
        QCOMPARE(samples.size(), sampleFrames * channels * bits / 8);

        const QString movie = path(QStringLiteral("audio.avi"));
        const gwavi_audio_t format{unsigned(channels), unsigned(bits), unsigned(rate)};
        gwavi_t *avi = gwavi_open(movie.toUtf8().constData(), 160, 120, "MJPG", 25, &format);
        QVERIFY(avi);
        if (segmentLimit)
            QCOMPARE(gwavi_set_segment_limit(avi, segmentLimit), 0);
        // As many frames as the sound lasts at 25 a second, rounded down: 16000 * 25 / 8000 = 50,
        // and 4001 * 25 / 8000 = 12.
        const int frames = int(qint64(sampleFrames) * 25 / rate);
        // The sound's bytes shared out over the frames: 1764000 / 250 = 7056 for the segmented
        // row. qMax keeps a sound shorter than one frame from dividing by zero.
        const int perFrame = samples.size() / qMax(frames, 1);
        for (int i = 0; i < frames; ++i) {
            QCOMPARE(aviKitAddFrame(avi, aviKitFrame(i, 160, 120)), 0);
            if (segmentLimit)
                QCOMPARE(aviKitAddAudio(avi, samples.mid(i * perFrame, perFrame)), 0);
        }
        // With segments the sound went in beside the frames, and this adds what the division left
        // over. In the segmented row nothing is left, so an empty piece must be accepted with 0 as
        // well. Without segments all samples go in as one piece after the last frame.
        if (segmentLimit)
            QCOMPARE(aviKitAddAudio(avi, samples.mid(frames * perFrame)), 0);
        else
            QCOMPARE(aviKitAddAudio(avi, samples), 0);
        QCOMPARE(gwavi_close(avi), 0);

        const auto streams = aviprobe::streams(movie);
        QCOMPARE(streams.size(), 2);
        // Stream 0 is the video and stream 1 the sound.
        QCOMPARE(streams[0].value(QStringLiteral("nb_read_frames")).toInt(), frames);
        QCOMPARE(streams[1].value(QStringLiteral("codec_name")), codec);
        QCOMPARE(streams[1].value(QStringLiteral("channels")).toInt(), channels);
        QCOMPARE(streams[1].value(QStringLiteral("sample_rate")).toInt(), rate);
        QCOMPARE(aviprobe::decodeErrors(movie), QByteArray());
        QCOMPARE(aviprobe::extractedSamples(movie, path(QStringLiteral("out.wav"))), samples);
    }

    // The indexes, read by the test's own reader: every idx1 entry names
    // its own chunk, and each stream's super index gives it its own
    // duration, all its frames or sample frames over the RIFFs. Frames of
    // odd sizes and audio in pieces of other sizes interleave the chunks.
    void indexes_data()
    {
        QTest::addColumn<int>("frames");
        // 0 channels stands for a movie without an audio stream.
        QTest::addColumn<int>("channels");
        QTest::addColumn<quint64>("segmentLimit");
        QTest::newRow("video") << 30 << 0 << quint64(0);
        QTest::newRow("video and stereo audio") << 30 << 2 << quint64(0);
        QTest::newRow("video in segments") << 60 << 0 << quint64(64 * 1024);
        QTest::newRow("video and mono audio in segments") << 60 << 1 << quint64(96 * 1024);
    }
    void indexes()
    {
        QFETCH(int, frames);
        QFETCH(int, channels);
        QFETCH(quint64, segmentLimit);
        constexpr int kRate = 8000;
        constexpr int kFps = 25;
        const QString movie = path(QStringLiteral("indexes_%1.avi").arg(QTest::currentDataTag()));
        // Built even for 0 channels, but then a null pointer goes to open instead.
        const gwavi_audio_t format{unsigned(channels), 16, unsigned(kRate)};
        gwavi_t *avi = gwavi_open(movie.toUtf8().constData(), 160, 120, "MJPG", kFps, channels ? &format : nullptr);
        QVERIFY(avi);
        if (segmentLimit)
            QCOMPARE(gwavi_set_segment_limit(avi, segmentLimit), 0);
        // Bytes in one 16-bit sample frame: 2 for mono, 4 for stereo, 0 without audio.
        const int align = channels * 2;
        qint64 sampleFrames = 0;
        for (int i = 0; i < frames; ++i) {
            QByteArray frame = aviKitFrame(i, 160, 120);
            // Every third frame of an odd size, so that chunks are padded.
            if (i % 3 == 1 && frame.size() % 2 == 0)
                frame.append('\0');
            QCOMPARE(aviKitAddFrame(avi, frame), 0);
            if (channels) {
                // A frame's worth of samples, more or less.
                const int count = kRate / kFps + (i % 4) * 17;
                QCOMPARE(aviKitAddAudio(avi, QByteArray(count * align, char(i))), 0);
                sampleFrames += count;
            }
        }
        QCOMPARE(gwavi_close(avi), 0);

        QFile file(movie);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QCOMPARE(bytes.count("AVIX") > 0, segmentLimit != 0);
        const QStringList problems = aviprobe::indexProblems(bytes, unsigned(align));
        // Only the first ten problems are printed, since one wrong offset can upset many entries.
        QVERIFY2(problems.isEmpty(), qPrintable(problems.mid(0, 10).join(QLatin1Char('\n'))));
        QCOMPARE(aviprobe::readIndexes(bytes).streamCount, channels ? 2 : 1);
        QCOMPARE(aviprobe::superIndexDuration(bytes, 0), quint64(frames));
        // Counted in sample frames, not bytes or pieces: 30 frames with sound give 30 * 320 + 43 *
        // 17 = 10331.
        if (channels)
            QCOMPARE(aviprobe::superIndexDuration(bytes, 1), quint64(sampleFrames));
    }

    // A full file system, simulated with a file-size limit in a child: some
    // write fails, and the frame or the close says so.
    void writeFailure()
    {
        const QString movie = path(QStringLiteral("full.avi"));
        // Encoded before the fork, so the limit in the child touches nothing but the movie.
        const QByteArray frame = aviKitFrame(1, 320, 240);
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // SIGXFSZ would kill the child at the limit; once it is ignored, the write fails with
            // an error that the writer can report.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{200 * 1024, 200 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
            gwavi_t *avi = gwavi_open(movie.toUtf8().constData(), 320, 240, "MJPG", 25, nullptr);
            // The child leaves through _exit everywhere: returning would carry on with the tests
            // in a second process and remove the temporary folder the parent still needs.
            if (!avi)
                _exit(3);
            for (int i = 0; i < 100; ++i) {
                if (aviKitAddFrame(avi, frame) != 0) {
                    gwavi_close(avi);
                    _exit(1);
                }
            }
            // Data still held back may meet the limit only on closing, so the result of close
            // decides between 0 and 2.
            _exit(gwavi_close(avi) == 0 ? 0 : 2);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // The child must have ended by itself; a crash while closing after a failed write would
        // show up here.
        QVERIFY(WIFEXITED(status));
        // 1: a frame failed, 2: the close failed; never 0 over a cut file.
        QVERIFY2(WEXITSTATUS(status) == 1 || WEXITSTATUS(status) == 2,
                 qPrintable(QString::number(WEXITSTATUS(status))));
        QVERIFY(QFileInfo(movie).size() <= 200 * 1024);
    }
};

ZEN_TEST_GUILESS_MAIN(TestAviKit)
#include "tst_AviKit.moc"
