/*
 * Drives an AVI movie writer through its public calls and judges both the answers it gives and the
 * files it leaves. Solid-colour frames and small WAV files, built here or by aviprobe, go into the
 * writer; where the finished movie matters, aviprobe reads it back, which needs the movie closed
 * first. The tests work in one shared temporary directory, and the rows of a data-driven test
 * reuse the same file names. Two tests reach outside the writer: one forks a child with a
 * file-size limit, the other redirects the standard output to a file.
 */
#include "QAviVideoWriter.h"

#include "platform/avi/AviProbe.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ZenTestMain.h"

namespace {

// What the code under test writes to the standard output meanwhile.
class StdoutCapture
{
public:
    // Redirects at the level of the file descriptor, so output through printf, std::cout or a
    // plain write() is caught alike. The redirection lasts until finish() is called.
    explicit StdoutCapture(const QString &path)
        : m_path(path)
    {
        // Text already buffered belongs to the real output; without this flush it would land in
        // the file later.
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        const int file = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, STDOUT_FILENO);
        ::close(file);
    }
    // Puts the standard output back and returns what was written meanwhile, or an empty array if
    // the file can't be read. Call it once: it closes the saved descriptor.
    QByteArray finish()
    {
        // Must come before dup2(): text still in the stdio buffer would otherwise go to the
        // restored output and be absent from the result.
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QString m_path;
    int m_saved;
};

// The hue moves 11 degrees per index and wraps at 360, so neighbouring frames differ: index 2
// gives hue 22, index 33 gives 363 % 360 = 3.
QImage aviWriterFrame(int index)
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((index * 11) % 360, 180, 220));
    return image;
}

// A WAV file with a "LIST" chunk between "fmt " and "data", as many
// programs write them: the samples are not at a fixed offset.
QByteArray aviWriterWavWithList(const QByteArray &samples)
{
    QByteArray fmt;
    // WAV fields are little-endian; writing byte by byte keeps the result independent of the
    // host's byte order.
    const auto u16 = [](QByteArray &out, quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto u32 = [&](QByteArray &out, quint32 v) {
        u16(out, quint16(v & 0xffff));
        u16(out, quint16(v >> 16));
    };
    // The 16 bytes of a PCM "fmt " chunk in order: format 1 (PCM), 1 channel, 8000 samples per
    // second, 8000 bytes per second, 1 byte per sample frame, 8 bits per sample.
    u16(fmt, 1);
    u16(fmt, 1);
    u32(fmt, 8000);
    u32(fmt, 8000);
    u16(fmt, 1);
    u16(fmt, 8);
    QByteArray body("WAVE");
    body.append("fmt ");
    u32(body, quint32(fmt.size()));
    body.append(fmt);
    // The explicit length keeps the zero bytes, at which a plain C string would end.
    const QByteArray info("INFOISFT\x05\x00\x00\x00test\x00\x00", 18);
    body.append("LIST");
    // The chunk's real size is 17 (4 + 4 + 4 + 5 bytes), and the 18th byte is the padding RIFF
    // wants after an odd chunk. A reader must skip that byte too: "data" then starts at offset 62
    // and the samples at 70, not at the 44 of a plain header.
    u32(body, quint32(info.size() - 1));
    body.append(info);
    body.append("data");
    u32(body, quint32(samples.size()));
    body.append(samples);
    QByteArray wav("RIFF");
    // The RIFF size counts everything after this field, "WAVE" included. With 3 samples that is 4
    // + 24 + 26 + 11 = 65.
    u32(wav, quint32(body.size()));
    return wav + body;
}

} // namespace

class TestQAviVideoWriter : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The directory and its files last as long as the test object.
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    // Frames need an open movie.
    void framesNeedAnOpenMovie()
    {
        QAviVideoWriter writer(path(QStringLiteral("closed.avi")), QSize(320, 240), 25, QStringLiteral("MJPG"));
        QVERIFY(!writer.isOpen());
        QVERIFY(!writer.addFrame("abc", 3));
        QVERIFY(!writer.addFrame(aviWriterFrame(0), "JPG", -1));
        QVERIFY(!writer.addAudio(path(QStringLiteral("none.wav"))));
        QVERIFY(!writer.setSize(QSize(10, 10)));
        QVERIFY(!writer.close());
        QVERIFY(writer.open());
        // An empty file name is refused even while the movie is open.
        QVERIFY(!writer.addAudio(QString()));
        QVERIFY(writer.addFrame(aviWriterFrame(0), "JPG", -1));
        QVERIFY(writer.close());
        QVERIFY(!writer.addFrame(aviWriterFrame(1), "JPG", -1));
        QVERIFY(!writer.addFrame("abc", 3));
    }

    void codecs_data()
    {
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QString>("set");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("after");
        // False from setCodec() means that nothing changed, which covers a code already in use as
        // well as an unsupported one.
        QTest::newRow("same code") << "MJPG" << "MJPG" << "MJPG" << false << "MJPG";
        QTest::newRow("rejected code") << "MJPG" << "MJPG" << "ABCD" << false << "MJPG";
        QTest::newRow("MJPG after another") << "XVID" << "XVID" << "MJPG" << true << "MJPG";
        // A code refused by the constructor doesn't spoil the object: a supported one can still be
        // set afterwards.
        QTest::newRow("rejected at construction") << "ABCD" << "" << "MJPG" << true << "MJPG";
    }

    void codecs()
    {
        QFETCH(QString, made);
        QFETCH(QString, kept);
        QFETCH(QString, set);
        QFETCH(bool, accepted);
        QFETCH(QString, after);
        QAviVideoWriter writer(path(QStringLiteral("codec.avi")), QSize(32, 24), 25, made);
        QCOMPARE(writer.codec(), kept);
        QCOMPARE(writer.setCodec(set), accepted);
        QCOMPARE(writer.codec(), after);
        QVERIFY(QAviVideoWriter::isCodecSupported(QStringLiteral("MJPG")));
        QVERIFY(!QAviVideoWriter::isCodecSupported(QStringLiteral("ABCD")));
        QCOMPARE(QAviVideoWriter::supportedAudioFormats(), QList<QByteArray>({"WAV"}));
        QCOMPARE(QAviVideoWriter::supportedVideoFormats(), QList<QByteArray>({"AVI"}));
    }

    void setSize()
    {
        QAviVideoWriter writer(path(QStringLiteral("size.avi")), QSize(320, 240), 25, QStringLiteral("MJPG"));
        // The new size differs here, so the refusal comes from the closed movie alone; after
        // open() the unchanged size is what gets refused.
        QVERIFY(!writer.setSize(QSize(160, 120)));
        QVERIFY(writer.open());
        QVERIFY(!writer.setSize(QSize(320, 240)));
        QVERIFY(writer.setSize(QSize(160, 120)));
        QCOMPARE(writer.size(), QSize(160, 120));
        // The frames are scaled to the new size, and the probe below must find the new width in
        // the file, not the one given to the constructor.
        for (int i = 0; i < 3; ++i)
            QVERIFY(writer.addFrame(aviWriterFrame(i).scaled(160, 120), "JPG", 90));
        QVERIFY(writer.close());
        const auto streams = aviprobe::streams(path(QStringLiteral("size.avi")));
        QCOMPARE(streams.value(0).value(QStringLiteral("width")), QStringLiteral("160"));
    }

    // The recorder's movie: 50 JPEG frames of 320 x 240 at 25 fps, from
    // pixmaps and images, read whole by ffprobe and decoded by ffmpeg
    // without a word.
    void movie()
    {
        const QString movie = path(QStringLiteral("m.avi"));
        {
            QAviVideoWriter writer(movie, QSize(320, 240), 25, QStringLiteral("MJPG"));
            QVERIFY(writer.open());
            for (int i = 0; i < 50; ++i) {
                // Odd frames go through the QPixmap overload with Qt's default quality (-1), even
                // ones through the QImage overload at 75, so one movie mixes both.
                if (i % 2)
                    QVERIFY(writer.addFrame(QPixmap::fromImage(aviWriterFrame(i)), "JPG", -1));
                else
                    QVERIFY(writer.addFrame(aviWriterFrame(i), "JPG", 75));
            }
            // The destructor closes the movie.
        }
        const auto streams = aviprobe::streams(movie);
        QCOMPARE(streams.size(), 1);
        // Codec, frame rate, picture size and frame count; all 50 frames must be there.
        QCOMPARE(aviprobe::describeVideo(streams[0]), QStringLiteral("mjpeg 25/1 320x240 50"));
        QCOMPARE(aviprobe::decodeErrors(movie), QByteArray());
    }

    // WAV files made by Python's wave: the format read from the header, the
    // samples of the "data" chunk alone as the audio track, which ffmpeg
    // gives back sample for sample.
    void audioTrack_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("codec");
        QTest::newRow("8-bit mono 8000 Hz") << 1 << 8 << 8000 << "pcm_u8";
        QTest::newRow("16-bit stereo 44100 Hz") << 2 << 16 << 44100 << "pcm_s16le";
    }

    void audioTrack()
    {
        QFETCH(int, channels);
        QFETCH(int, bits);
        QFETCH(int, rate);
        QFETCH(QString, codec);
        const QString wav = path(QStringLiteral("track.wav"));
        // The sample width is passed in bytes: 8 bits give 1, 16 bits give 2.
        QVERIFY(aviprobe::makeWav(wav, channels, bits / 8, rate, rate * 2));
        QFile in(wav);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray samples = aviprobe::wavSamples(in.readAll());

        const QString movie = path(QStringLiteral("track.avi"));
        QAviVideoWriter writer(movie, QSize(160, 120), 25, QStringLiteral("MJPG"));
        // No format is known until a WAV file has been set and the movie opened.
        QCOMPARE(writer.audioChannels(), 0);
        writer.setAudioFile(wav);
        QVERIFY(writer.open());
        QCOMPARE(writer.audioChannels(), channels);
        QCOMPARE(writer.audioBits(), bits);
        QCOMPARE(writer.audioSampleRate(), rate);
        for (int i = 0; i < 50; ++i)
            QVERIFY(writer.addFrame(aviWriterFrame(i).scaled(160, 120), "JPG", -1));
        // addAudio() is never called here: naming the file with setAudioFile() must be enough to
        // get the second stream.
        QVERIFY(writer.close());

        const auto streams = aviprobe::streams(movie);
        QCOMPARE(streams.size(), 2);
        QCOMPARE(streams[1].value(QStringLiteral("codec_name")), codec);
        QCOMPARE(aviprobe::decodeErrors(movie), QByteArray());
        // Not one header byte among the samples.
        QCOMPARE(aviprobe::extractedSamples(movie, path(QStringLiteral("back.wav"))), samples);
    }

    // The samples are found by walking the chunks; a file without a "data"
    // chunk adds no audio.
    void dataChunk_data()
    {
        QTest::addColumn<QByteArray>("wav");
        QTest::addColumn<QByteArray>("samples");
        // An odd number of sample bytes, so a reader that rounds the chunk size up to even would
        // ask for a byte that isn't there.
        const QByteArray odd("\x10\x20\x30", 3);
        QTest::newRow("after a LIST chunk") << aviWriterWavWithList(odd) << odd;
        QByteArray noData = aviWriterWavWithList(odd);
        // The new name is as long as the old, so the chunk sizes stay valid and the walk reaches
        // the end without finding "data".
        noData.replace("data", "junk");
        QTest::newRow("no data chunk") << noData << QByteArray();
        QTest::newRow("not RIFF") << QByteArray("just some text, not a wave file at all") << QByteArray();
        QByteArray cut = aviWriterWavWithList(QByteArray(100, 'x'));
        // The header still announces 100 bytes but only 40 remain; the expected result is those
        // 40, not an empty array.
        cut.chop(60);
        QTest::newRow("cut short") << cut << QByteArray(40, 'x');
    }

    void dataChunk()
    {
        QFETCH(QByteArray, wav);
        QFETCH(QByteArray, samples);
        QCOMPARE(QAviVideoWriter::wavDataSamples(wav), samples);

        const QString file = path(QStringLiteral("chunks.wav"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(wav);
        // Closed before the writer reads the file, so that the buffered bytes are on disk.
        out.close();
        QAviVideoWriter writer(path(QStringLiteral("chunks.avi")), QSize(32, 24), 25, QStringLiteral("MJPG"));
        writer.setAudioFile(file);
        QVERIFY(writer.open());
        QVERIFY(writer.addFrame(aviWriterFrame(0).scaled(32, 24), "JPG", -1));
        // Expected true for the rows that yield samples, the cut file included, and false for the
        // other two.
        QCOMPARE(writer.addAudio(file), !samples.isEmpty() && wav.startsWith("RIFF"));
        writer.setAudioFile(QString());
        QVERIFY(writer.close());
    }

    // A full file system, simulated with a file-size limit in a child: the
    // writer answers false for the frame or the close, never true over a
    // cut file.
    void writeFailure()
    {
        const QString movie = path(QStringLiteral("full.avi"));
        // Encoded once before the fork, so the child only repeats the same bytes.
        QByteArray frame;
        {
            QBuffer buffer(&frame);
            buffer.open(QIODevice::WriteOnly);
            QVERIFY(aviWriterFrame(3).save(&buffer, "JPG", 95));
        }
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            // By default the signal sent at the limit kills the process; ignored, it lets the
            // write fail with an error the writer can report.
            std::signal(SIGXFSZ, SIG_IGN);
            // 307200 bytes: 200 frames pass this once a frame takes 1536 bytes or more.
            const rlimit limit{300 * 1024, 300 * 1024};
            setrlimit(RLIMIT_FSIZE, &limit);
            QAviVideoWriter writer(movie, QSize(320, 240), 25, QStringLiteral("MJPG"));
            if (!writer.open())
                _exit(3);
            for (int i = 0; i < 200; ++i) {
                // The child leaves through _exit() on every path, since a normal return would
                // carry on the test run in a second process and its copy of m_dir would delete the
                // shared directory. Codes: 0 all reported good, 1 frame and close both refused, 2
                // only the close refused, 3 not opened, 4 frame refused but close reported good.
                if (!writer.addFrame(frame.constData(), frame.size()))
                    _exit(writer.close() ? 4 : 1);
            }
            _exit(writer.close() ? 0 : 2);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // False if a signal ended the child, in which case there is no exit code to compare.
        QVERIFY(WIFEXITED(status));
        QVERIFY2(WEXITSTATUS(status) == 1 || WEXITSTATUS(status) == 2,
                 qPrintable(QString::number(WEXITSTATUS(status))));
    }

    // A WAV file of float samples (byte 20 = 3) is refused with the PCM
    // message, a missing one with the open message; the movie opens
    // without audio either way.
    void refusedAudio_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QByteArray>("message");
        QTest::newRow("float samples") << true << QByteArray("The input audio file is not a PCM type file!\n");
        QTest::newRow("missing") << false << QByteArray("Error opening the input audio file!\n");
    }

    void refusedAudio()
    {
        QFETCH(bool, exists);
        QFETCH(QByteArray, message);
        const QString wav = path(QStringLiteral("float.wav"));
        // Both rows use this name, so the file of the first would otherwise still exist for the
        // "missing" row.
        QFile::remove(wav);
        if (exists) {
            QVERIFY(aviprobe::makeWav(wav, 1, 2, 8000, 800));
            QFile file(wav);
            // ReadWrite keeps the existing contents, where WriteOnly alone would truncate the
            // file.
            QVERIFY(file.open(QIODevice::ReadWrite));
            // The format code follows the 12-byte RIFF header and the 8-byte "fmt " chunk header:
            // 12 + 8 = 20.
            file.seek(20);
            file.write(QByteArray("\x03\x00", 2));
        }
        const QString movie = path(QStringLiteral("float.avi"));
        QAviVideoWriter writer(movie, QSize(160, 120), 25, QStringLiteral("MJPG"));
        writer.setAudioFile(wav);
        StdoutCapture capture(path(QStringLiteral("stdout.txt")));
        // The result is kept and checked only after finish(), because a failing QVERIFY returns at
        // once and would leave the output redirected.
        const bool opened = writer.open();
        QCOMPARE(capture.finish(), message);
        QVERIFY(opened);
        QVERIFY(writer.addFrame(aviWriterFrame(0).scaled(160, 120), "JPG", -1));
        writer.setAudioFile(QString());
        QVERIFY(writer.close());
        // One stream, the video: the refused file must leave no empty audio track behind.
        QCOMPARE(aviprobe::streams(movie).size(), 1);
    }
};

ZEN_TEST_MAIN(TestQAviVideoWriter)
#include "tst_QAviVideoWriter.moc"
