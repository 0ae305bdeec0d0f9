// The audio-file player's analysis: the file decoded whole into floats,
// its peaks (one per rate x channels / 1000 + 1 interleaved samples), the
// waveform pictures drawn from them, and the tempo. Files are written by sox
// and ffmpeg in the test's folder and measured by sox; the click tracks are
// those of the tempo estimator's tests.
#include "AudioFileObject.h"
#include "AudioModule.h"
#include "CAudioFileOutput.h"
#include "CAudioFileSource.h"

#include "AudioFileTestSupport.h"
#include "ClickTrack.h"
#include "WavFile.h"
#include "ZenTestMain.h"

#include <QDeadlineTimer>
#include <QLibraryInfo>
#include <QPainter>
#include <QSemaphore>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

extern "C" {
#include <libavutil/samplefmt.h>
}

namespace {

template <typename T>
std::vector<uint8_t> bytesOf(std::initializer_list<T> values)
{
    std::vector<uint8_t> bytes(values.size() * sizeof(T));
    std::memcpy(bytes.data(), values.begin(), bytes.size());
    return bytes;
}

// Ten peaks of a 8 kHz mono file: each covers 9 samples, whose largest
// magnitude is the peak.
const QVector<double> kTenPeaks{0.1, 0.2, 0.3, 0.25, 0.5, 0.4, 0.7, 0.6, 0.9, 1.0};

// Holds every thread of the global pool, so that an object's analysis task
// starts only once the test has connected to its signals.
class PoolHold
{
public:
    PoolHold() : m_count(QThreadPool::globalInstance()->maxThreadCount())
    {
        // Shared with the holding tasks, which may outlive the hold.
        const std::shared_ptr<QSemaphore> gate = m_gate;
        for (int i = 0; i < m_count; ++i)
            QThreadPool::globalInstance()->start([gate] { gate->tryAcquire(1, 30000); });
    }
    ~PoolHold() { release(); }
    void release()
    {
        m_gate->release(m_count);
        m_count = 0;
    }

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    int m_count;
};

} // namespace

Q_DECLARE_METATYPE(std::vector<float>)

class tst_AudioFileAnalysis : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    CAudioFileClockOutput m_output{nullptr};

    QString path(const QString &name) const { return m_dir.filePath(name); }

    std::unique_ptr<AudioFileObject> player(const QString &file, bool waveform, bool tempo)
    {
        return std::make_unique<AudioFileObject>(&m_output, file, waveform, tempo);
    }
    // A player whose waveform was computed at load and announced once;
    // null when it was not.
    std::unique_ptr<AudioFileObject> loadedPlayer(const QString &file)
    {
        PoolHold hold;
        auto object = player(file, true, false);
        int loaded = 0;
        connect(object.get(), &AudioFileObject::waveformLoaded, this, [&] { ++loaded; });
        hold.release();
        QDeadlineTimer deadline(10000);
        while (loaded == 0 && !deadline.hasExpired())
            QTest::qWait(10);
        disconnect(object.get(), nullptr, this, nullptr);
        return loaded == 1 ? std::move(object) : nullptr;
    }

    // Rows of pixels set in each column of the picture.
    static QVector<int> columnHeights(const QPixmap &picture, QColor *colour = nullptr)
    {
        const QImage image = picture.toImage();
        QVector<int> heights(image.width(), 0);
        for (int x = 0; x < image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() == 0)
                    continue;
                ++heights[x];
                if (colour)
                    *colour = pixel;
            }
        }
        return heights;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        for (const char *tool : {"sox", "ffmpeg"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                QFAIL(qPrintable(QStringLiteral("%1 is missing (scripts/install-deps.sh installs it)").arg(tool)));
        }
        const QString error = runAudioTool(QStringLiteral("sox"), {"-n", "-r", "44100", "-c", "2", path("one.flac"),
                                                                   "synth", "1.0", "sine", "440", "vol", "0.5"});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVector<qint16> samples;
        for (const double peak : kTenPeaks) {
            for (int i = 0; i < 9; ++i)
                samples << qint16(i == 4 ? std::lround(peak * 32767.0) : 0);
        }
        QVERIFY(writeWavSamples(path("ten.wav"), samples, 8000));
    }

    // The decoders and the beat tracker bind some hundred libraries, which
    // held up every start of the program: they come with the first file
    // read, not before. First of the test functions, so that no other has
    // read a file yet.
    void decodersLoadWithTheFirstFile()
    {
        const auto mapped = [](const char *library) {
            QFile maps(QStringLiteral("/proc/self/maps"));
            return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
        };
        QVERIFY2(!mapped("libavformat"), "the decoders are linked into the program");
        QVERIFY2(!mapped("libaubio"), "the beat tracker is linked into the program");
        std::vector<float> samples;
        int rate = 0;
        int channels = 0;
        QVERIFY(AudioFileObject::decodeSamples(path("one.flac"), samples, rate, channels));
        QCOMPARE(int(samples.size()), 88200);
        QVERIFY(mapped("libavformat"));
        QVERIFY(mapped("libaubio"));
        QVERIFY(CAudioFileSource::modulePath().endsWith(QLatin1String("libZenAudio.so")));
    }

    // A module that cannot be used says why, naming its path, and hands out
    // no function.
    void unusableModule_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << path("absent/libZenAudio.so") << QStringLiteral("cannot load");
        QTest::newRow("not a library") << path("words.so") << QStringLiteral("cannot load");
        QTest::newRow("another library") << QLibraryInfo::location(QLibraryInfo::LibrariesPath)
                                                + QStringLiteral("/libQt5Core.so.5")
                                         << QStringLiteral("lacks zenAudioFileOpen");
    }
    void unusableModule()
    {
        QFETCH(QString, module);
        QFETCH(QString, reason);
        {
            QFile text(path("words.so"));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("these are words, not code\n");
        }
        const AudioModule loaded = AudioModule::load(module);
        QVERIFY(!loaded.isLoaded());
        QVERIFY2(loaded.error.contains(module) && loaded.error.contains(reason), qPrintable(loaded.error));
        QVERIFY(!loaded.fileOpen && !loaded.fileNext && !loaded.resamplerOpen && !loaded.tempoOpen && !loaded.onsetDo);
    }

    // One second of a stereo sine: 88,200 samples, blocks of 88 give 992
    // peaks, the largest sox's maximum amplitude.
    void sinePeaks()
    {
        std::vector<float> samples;
        int rate = 0;
        int channels = 0;
        QVERIFY(AudioFileObject::decodeSamples(path("one.flac"), samples, rate, channels));
        QCOMPARE(rate, 44100);
        QCOMPARE(channels, 2);
        QCOMPARE(int(samples.size()), 88200);

        auto object = loadedPlayer(path("one.flac"));
        QVERIFY(object);
        const std::vector<float> peaks = object->peaks();
        QCOMPARE(int(peaks.size()), 992);
        const double largest = double(*std::max_element(peaks.begin(), peaks.end()));
        const double sox = soxStat(path("one.flac"), QStringLiteral("Maximum amplitude"));
        QVERIFY2(std::fabs(largest - sox) <= 1e-4, qPrintable(QStringLiteral("%1 against %2").arg(largest).arg(sox)));
        // The last peak closes on the last sample: 88200 = 991 x 89 + 1.
        QVERIFY(peaks.back() <= 0.5f);
    }

    // The same signal stored as each WAV encoding decodes to the same
    // samples, within the step of the encoding.
    void wavEncodings_data()
    {
        QTest::addColumn<QStringList>("encoding");
        QTest::addColumn<double>("step");
        QTest::newRow("unsigned 8-bit") << QStringList{"-e", "unsigned-integer", "-b", "8"} << 1.0 / 128.0;
        QTest::newRow("signed 16-bit") << QStringList{"-e", "signed-integer", "-b", "16"} << 1.0 / 32767.0;
        QTest::newRow("signed 32-bit") << QStringList{"-e", "signed-integer", "-b", "32"} << 1.0 / 2147483648.0;
        QTest::newRow("32-bit float") << QStringList{"-e", "floating-point", "-b", "32"} << 1e-7;
        QTest::newRow("64-bit float") << QStringList{"-e", "floating-point", "-b", "64"} << 1e-7;
    }
    void wavEncodings()
    {
        QFETCH(QStringList, encoding);
        QFETCH(double, step);
        const QString reference = path("reference.wav");
        const QString file = path(encoding.join(QString()) + QStringLiteral(".wav"));
        QString error = runAudioTool(QStringLiteral("sox"), {path("one.flac"), "-e", "floating-point", "-b", "32",
                                                             reference});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        error = runAudioTool(QStringLiteral("sox"), QStringList{path("one.flac")} + encoding + QStringList{file});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        std::vector<float> expected;
        std::vector<float> decoded;
        int rate = 0;
        int channels = 0;
        QVERIFY(AudioFileObject::decodeSamples(reference, expected, rate, channels));
        QVERIFY(AudioFileObject::decodeSamples(file, decoded, rate, channels));
        QCOMPARE(decoded.size(), expected.size());
        double worst = 0.0;
        for (std::size_t i = 0; i < decoded.size(); ++i)
            worst = std::max(worst, std::fabs(double(decoded[i]) - double(expected[i])));
        // Rounding to the encoding's grid (sox dithers 8- and 16-bit files
        // by up to one more step).
        QVERIFY2(worst <= 2.0 * step + 1e-7, qPrintable(QString::number(worst)));
    }

    // Every sample format FFmpeg decodes to, planar 8-bit and 64-bit
    // integers among them: two frames of two channels, interleaved.
    void sampleFormats_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<std::vector<float>>("expected");
        const std::vector<float> halves{0.5f, -0.5f, -1.0f, 0.25f};
        QTest::newRow("u8") << int(AV_SAMPLE_FMT_U8) << halves;
        QTest::newRow("u8 planar") << int(AV_SAMPLE_FMT_U8P) << halves;
        QTest::newRow("s16") << int(AV_SAMPLE_FMT_S16) << std::vector<float>{1.0f, -0.5f, -1.0f, 0.25f};
        QTest::newRow("s16 planar") << int(AV_SAMPLE_FMT_S16P) << std::vector<float>{1.0f, -0.5f, -1.0f, 0.25f};
        QTest::newRow("s32") << int(AV_SAMPLE_FMT_S32) << halves;
        QTest::newRow("s32 planar") << int(AV_SAMPLE_FMT_S32P) << halves;
        QTest::newRow("s64") << int(AV_SAMPLE_FMT_S64) << halves;
        QTest::newRow("s64 planar") << int(AV_SAMPLE_FMT_S64P) << halves;
        QTest::newRow("float") << int(AV_SAMPLE_FMT_FLT) << halves;
        QTest::newRow("float planar") << int(AV_SAMPLE_FMT_FLTP) << halves;
        QTest::newRow("double") << int(AV_SAMPLE_FMT_DBL) << halves;
        QTest::newRow("double planar") << int(AV_SAMPLE_FMT_DBLP) << halves;
    }
    void sampleFormats()
    {
        QFETCH(int, format);
        QFETCH(std::vector<float>, expected);
        // Frame 0 is (L, R) = (expected 0, expected 1), frame 1 the rest.
        std::vector<std::vector<uint8_t>> planes;
        const bool planar = av_sample_fmt_is_planar(AVSampleFormat(format));
        auto add = [&](auto l0, auto r0, auto l1, auto r1) {
            using T = decltype(l0);
            if (planar) {
                planes.push_back(bytesOf<T>({l0, l1}));
                planes.push_back(bytesOf<T>({r0, r1}));
            } else {
                planes.push_back(bytesOf<T>({l0, r0, l1, r1}));
            }
        };
        switch (av_get_packed_sample_fmt(AVSampleFormat(format))) {
        case AV_SAMPLE_FMT_U8: add(uint8_t(192), uint8_t(64), uint8_t(0), uint8_t(160)); break;
        case AV_SAMPLE_FMT_S16: add(int16_t(32767), int16_t(-16384), int16_t(-32767), int16_t(8192)); break;
        case AV_SAMPLE_FMT_S32: add(int32_t(1 << 30), int32_t(-(1 << 30)), int32_t(INT32_MIN), int32_t(1 << 29)); break;
        case AV_SAMPLE_FMT_S64:
            add(int64_t(1) << 62, -(int64_t(1) << 62), int64_t(INT64_MIN), int64_t(1) << 61);
            break;
        case AV_SAMPLE_FMT_FLT: add(0.5f, -0.5f, -1.0f, 0.25f); break;
        case AV_SAMPLE_FMT_DBL: add(0.5, -0.5, -1.0, 0.25); break;
        default: QFAIL("no such format");
        }
        std::vector<const uint8_t *> pointers;
        for (const auto &plane : planes)
            pointers.push_back(plane.data());
        std::vector<float> out{9.0f};
        QVERIFY(CAudioFileSource::appendSamples(format, pointers.data(), 2, 2, out));
        expected.insert(expected.begin(), 9.0f);
        QCOMPARE(out.size(), expected.size());
        for (std::size_t i = 0; i < out.size(); ++i)
            QVERIFY2(std::fabs(out[i] - expected[i]) < 1e-4f, qPrintable(QStringLiteral("%1: %2").arg(i).arg(out[i])));
    }

    // Ten peaks drawn 4 columns wide: two peaks a column (10 / 4), so the
    // columns show peaks 0-1, 2-3, 4-5, 6-7, and 8-9 fall outside.
    void waveformColumns()
    {
        auto object = loadedPlayer(path("ten.wav"));
        QVERIFY(object);
        const std::vector<float> peaks = object->peaks();
        QCOMPARE(int(peaks.size()), kTenPeaks.size());
        for (int i = 0; i < kTenPeaks.size(); ++i)
            QVERIFY(std::fabs(double(peaks[std::size_t(i)]) - kTenPeaks[i]) < 1e-3);

        object->setWaveformColor(Qt::red);
        const QPixmap whole = object->waveform(4, 100);
        QCOMPARE(whole.size(), QSize(4, 100));
        QColor colour;
        const QVector<int> heights = columnHeights(whole, &colour);
        const QVector<int> expected{20, 30, 50, 70};
        for (int x = 0; x < 4; ++x)
            QVERIFY2(qAbs(heights[x] - expected[x]) <= 1, qPrintable(QStringLiteral("%1: %2").arg(x).arg(heights[x])));
        QCOMPARE(colour, QColor(Qt::red));
        // Drawn from the bottom edge up.
        const QImage image = whole.toImage();
        QVERIFY(image.pixelColor(0, 99).alpha() > 0);
        QVERIFY(image.pixelColor(0, 70).alpha() == 0);

        // The second half: five peaks over 4 columns, 1.25 a column, the
        // last column takes two.
        const QVector<int> half = columnHeights(object->waveform(0.5f, 1.0f, 4, 100));
        const QVector<int> halfExpected{40, 70, 60, 100};
        for (int x = 0; x < 4; ++x)
            QVERIFY2(qAbs(half[x] - halfExpected[x]) <= 1, qPrintable(QStringLiteral("%1: %2").arg(x).arg(half[x])));
    }

    // The pictures copy their columns from bars drawn once for a height and
    // colour; each must be the picture drawn line by line from the peaks:
    // one line per column from the bottom edge, as tall as the column's
    // largest peak. Rows alternate heights and colours over the shared bars.
    void waveformAsDrawnByLines_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<float>("from");
        QTest::addColumn<float>("to");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("ten, whole, 4 x 100") << "ten.wav" << 0.0f << 1.0f << QSize(4, 100) << QColor(Qt::red);
        QTest::newRow("ten, second half, 4 x 100") << "ten.wav" << 0.5f << 1.0f << QSize(4, 100) << QColor(Qt::red);
        QTest::newRow("ten, wider than its peaks") << "ten.wav" << 0.1f << 0.35f << QSize(37, 7)
                                                   << QColor(20, 200, 90, 120);
        QTest::newRow("sine, whole, 300 x 40") << "one.flac" << 0.0f << 1.0f << QSize(300, 40) << QColor(Qt::darkGray);
        QTest::newRow("sine, one column") << "one.flac" << 0.25f << 0.75f << QSize(1, 3) << QColor(Qt::darkGray);
        QTest::newRow("sine, translucent, full height") << "one.flac" << 0.3f << 0.9f << QSize(501, 33)
                                                        << QColor(0, 0, 255, 77);
        QTest::newRow("sine, back to 40 high") << "one.flac" << 0.0f << 0.5f << QSize(123, 40) << QColor(Qt::darkGray);
    }

    void waveformAsDrawnByLines()
    {
        QFETCH(QString, file);
        QFETCH(float, from);
        QFETCH(float, to);
        QFETCH(QSize, size);
        QFETCH(QColor, colour);
        auto object = loadedPlayer(path(file));
        QVERIFY(object);
        object->setWaveformColor(colour);
        const QImage picture = (from == 0.0f && to == 1.0f ? object->waveform(size.width(), size.height())
                                                            : object->waveform(from, to, size.width(), size.height()))
                                   .toImage()
                                   .convertToFormat(QImage::Format_ARGB32_Premultiplied);

        const std::vector<float> peaks = object->peaks();
        const int count = int(peaks.size());
        const int first = int(float(count) * from);
        const float perColumn = from == 0.0f && to == 1.0f ? float(count / size.width())
                                                            : float(int(float(count) * to) - first) / float(size.width());
        QImage expected(size, QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        QPainter painter(&expected);
        painter.translate(0, size.height());
        painter.scale(1, -1);
        painter.setPen(colour);
        int shown = 0;
        for (int x = 0; x < size.width(); ++x) {
            float value = 0.0f;
            for (int i = std::max(0, first + int(float(x) * perColumn));
                 i < std::min(count, first + int(float(x + 1) * perColumn)); ++i)
                value = std::max(value, peaks[std::size_t(i)]);
            shown += int(float(size.height()) * value) > 0 ? 1 : 0;
            painter.drawLine(x, 0, x, int(float(size.height()) * value));
        }
        painter.end();
        QVERIFY(shown > 0);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                QVERIFY2(picture.pixel(x, y) == expected.pixel(x, y), qPrintable(QStringLiteral("%1, %2").arg(x).arg(y)));
        }
    }

    // A picture is drawn again only for a new size, range or colour.
    void waveformCaches()
    {
        auto object = loadedPlayer(path("ten.wav"));
        QVERIFY(object);
        const qint64 whole = object->waveform(4, 100).cacheKey();
        const qint64 range = object->waveform(0.0f, 0.5f, 4, 100).cacheKey();
        QVERIFY(whole != range);
        QCOMPARE(object->waveform(4, 100).cacheKey(), whole);
        QCOMPARE(object->waveform(0.0f, 0.5f, 4, 100).cacheKey(), range);
        QVERIFY(object->waveform(5, 100).cacheKey() != whole);
        QVERIFY(object->waveform(0.0f, 0.6f, 4, 100).cacheKey() != range);

        const qint64 before = object->waveform(5, 100).cacheKey();
        object->setWaveformColor(Qt::blue);
        const QPixmap again = object->waveform(5, 100);
        QVERIFY(again.cacheKey() != before);
        QColor colour;
        columnHeights(again, &colour);
        QCOMPARE(colour, QColor(Qt::blue));
        QVERIFY(object->waveform(0.0f, 0.6f, 4, 100).cacheKey() != range);
    }

    // Without analysis at load, asking is analysing, on the caller's thread.
    void analysedWhenAskedFor()
    {
        auto object = player(path("ten.wav"), false, false);
        QSignalSpy loaded(object.get(), &AudioFileObject::waveformLoaded);
        QVERIFY(!object->waveform(4, 100).isNull());
        QCOMPARE(loaded.count(), 1);
        QVERIFY(!object->isBpmCalculated());
        QCOMPARE(object->bpm(), 0.0);
        QVERIFY(object->isBpmCalculated());
        object->setBpm(128.0);
        QCOMPARE(object->bpm(), 128.0);
    }

    // A file without audio plays nothing, draws nothing and never reports
    // a tempo.
    void textFileNamedMp3()
    {
        {
            QFile text(path("words.mp3"));
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("these are words, not sound\n");
        }
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Failed to load file ")));
        PoolHold hold;
        auto object = player(path("words.mp3"), true, true);
        int loaded = 0;
        int tempo = 0;
        connect(object.get(), &AudioFileObject::waveformLoaded, this, [&] { ++loaded; });
        connect(object.get(), &AudioFileObject::bpmCalculated, this, [&] { ++tempo; });
        hold.release();
        object->play();
        QVERIFY(!object->isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount() == 0, 10000);
        QVERIFY(object->waveform(4, 100).isNull());
        QVERIFY(object->waveform(0.0f, 1.0f, 4, 100).isNull());
        QCOMPARE(object->bpm(), 0.0);
        QVERIFY(!object->isBpmCalculated());
        QCoreApplication::processEvents();
        QCOMPARE(loaded, 0);
        QCOMPARE(tempo, 0);
    }

    // Click tracks in stereo and mono: the channels are mixed to one before
    // the estimate, so a stereo file is not heard at half its tempo.
    void clickTempo_data()
    {
        QTest::addColumn<int>("bpm");
        QTest::addColumn<int>("channels");
        for (const int channels : {2, 1}) {
            for (const int bpm : {90, 120, 128, 174})
                QTest::addRow("%d BPM, %d channels", bpm, channels) << bpm << channels;
        }
    }
    void clickTempo()
    {
        QFETCH(int, bpm);
        QFETCH(int, channels);
        const QString file = path(QStringLiteral("click%1_%2.flac").arg(bpm).arg(channels));
        const QString error = writeClickTrack(bpm, {"-ac", QString::number(channels), file});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        PoolHold hold;
        auto object = player(file, false, true);
        // Queued to this thread, in the order they were emitted.
        QList<float> progress;
        int done = 0;
        bool doneAfterTheEnd = false;
        connect(object.get(), &AudioFileObject::bpmCalculationChanged, this, [&](float ratio) { progress << ratio; });
        connect(object.get(), &AudioFileObject::bpmCalculated, this, [&] {
            ++done;
            doneAfterTheEnd = !progress.isEmpty() && progress.last() == 1.0f;
        });
        hold.release();
        QTRY_COMPARE_WITH_TIMEOUT(done, 1, 30000);
        QVERIFY(doneAfterTheEnd);
        QCOMPARE(progress.first(), 0.0f);
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        QVERIFY(progress.size() > 100);
        QVERIFY(object->isBpmCalculated());
        QVERIFY2(std::fabs(object->bpm() - bpm) <= 1.0, qPrintable(QString::number(object->bpm())));
    }

    // An object deleted before its task starts: the task finds nobody.
    void deletedBeforeItsTaskStarts()
    {
        PoolHold hold;
        player(path("one.flac"), true, true).reset();
        hold.release();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
    }

    // An object deleted while its task estimates: the task stops at its
    // next block and reports no tempo. Three minutes of clicks make 7,938
    // blocks.
    void deletedWhileItsTaskRuns()
    {
        const QString file = path("long.flac");
        const QString error = writeClickTrack(120, {"-af", "aloop=loop=8:size=882000", "-ac", "2", file});
        QVERIFY2(error.isEmpty(), qPrintable(error));
        PoolHold hold;
        auto object = player(file, true, true);
        std::atomic<int> reports{0};
        std::atomic<bool> calculated{false};
        QSemaphore estimating;
        connect(
            object.get(), &AudioFileObject::bpmCalculationChanged, this,
            [&](float) {
                if (++reports == 10)
                    estimating.release();
            },
            Qt::DirectConnection);
        connect(object.get(), &AudioFileObject::bpmCalculated, this, [&] { calculated = true; },
                Qt::DirectConnection);
        hold.release();
        QVERIFY(estimating.tryAcquire(1, 30000));
        object.reset();
        QVERIFY(QThreadPool::globalInstance()->waitForDone(20000));
        QVERIFY(!calculated.load());
        QVERIFY2(reports.load() < 7938 / 2, qPrintable(QString::number(reports.load())));
    }
};

ZEN_TEST_MAIN(tst_AudioFileAnalysis)
#include "tst_AudioFileAnalysis.moc"
