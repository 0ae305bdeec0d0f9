// Memory of a Media effect's first computation: a video of 6000 frames of
// 100 x 100 over the default 100 x 100 grid, so that every frame of the
// effect holds a whole picture. Two kinds of picture: ffmpeg's test pattern
// (flat areas, as titles and graphics are) and the Mandelbrot zoom (fine
// detail everywhere, the hard case for packing).
//
// Counters: peak_MB, how far the resident size rose above where it stood
// before the media was opened; held_MB, what stays once the frames are on
// show. The rise counts the video libraries' code too, mapped from their
// files when the first video opens and shared with every other process that
// uses them: own_peak_MB is the rise of the anonymous memory alone (the
// frames, the reader's buffers, the packing), sampled while the frames are
// computed, and code_MB the rise of the file-backed pages. For the first
// video of a process own_peak_MB also holds the libraries' own anonymous
// pages (their relocated data and static objects, some 5 MB): the
// effect's share is the figure after another video. The clips are made
// with ffmpeg in a temporary folder (about 180 MB each, raw video, so that
// decoding costs little).
//
// Playback: the time to read one frame of the Mandelbrot zoom once its
// frames are on show, in play order (each picture unpacked against the one
// before it) and jumping about (unpacked from the nearest key on).
#include "CEffectParameter.h"
#include "CMediaEffect.h"
#include "EffectCatalogue.h"

#include <benchmark/benchmark.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

constexpr int kFrames = 6000;

QTemporaryDir &clipFolder()
{
    static QTemporaryDir dir;
    return dir;
}

QString clipOf(const QString &source)
{
    const QString path = clipFolder().filePath(source.section(QLatin1Char('='), 0, 0) + QStringLiteral(".avi"));
    if (QFile::exists(path))
        return path;
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"), source, QStringLiteral("-frames:v"),
                  QString::number(kFrames), QStringLiteral("-c:v"), QStringLiteral("rawvideo"),
                  QStringLiteral("-pix_fmt"), QStringLiteral("bgr24"), path});
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0)
        return QString();
    return path;
}

// Kilobytes of the named line of /proc/self/status.
long statusKb(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(int(qstrlen(name))).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Lowers the resident peak to the present size.
bool resetPeak()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

void BM_MediaFirstComputation(benchmark::State &state, const char *source)
{
    const QString clip = clipOf(QString::fromLatin1(source));
    if (clip.isEmpty()) {
        state.SkipWithError("ffmpeg could not make the clip");
        return;
    }
    EffectCatalogueEntry entry;
    entry.name = QStringLiteral("Media");
    entry.effectId = 33;
    entry.effectType = 3;
    for (auto _ : state) {
        CMediaEffect effect(entry);
        effect.setDuration(kFrames * 40);
        effect.waitForCompute();
        if (!resetPeak()) {
            state.SkipWithError("the resident peak cannot be reset");
            return;
        }
        const long before = statusKb("VmRSS:");
        const long anonBefore = statusKb("RssAnon:");
        const long fileBefore = statusKb("RssFile:");
        long anonPeak = anonBefore;
        effect.mediaPathParameter()->setText(clip);
        QDeadlineTimer deadline(600000);
        while (!effect.isReady() && !deadline.hasExpired()) {
            anonPeak = qMax(anonPeak, statusKb("RssAnon:"));
            QThread::msleep(5);
        }
        anonPeak = qMax(anonPeak, statusKb("RssAnon:"));
        if (!effect.isReady() || effect.frameCount() != kFrames) {
            state.SkipWithError("the frames were not computed");
            return;
        }
        state.counters["peak_MB"] = double(statusKb("VmHWM:") - before) / 1024.0;
        state.counters["held_MB"] = double(statusKb("VmRSS:") - before) / 1024.0;
        state.counters["own_peak_MB"] = double(anonPeak - anonBefore) / 1024.0;
        state.counters["code_MB"] = double(statusKb("RssFile:") - fileBefore) / 1024.0;
    }
}

BENCHMARK_CAPTURE(BM_MediaFirstComputation, test_pattern, "testsrc=size=100x100:rate=25")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_MediaFirstComputation, mandelbrot, "mandelbrot=size=100x100:rate=25")
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// Computed once, outside the timed loops, and kept for the process's life:
// registered last, it leaves the memory figures above alone.
CMediaEffect *playbackEffect()
{
    static const std::unique_ptr<CMediaEffect> effect = []() -> std::unique_ptr<CMediaEffect> {
        const QString clip = clipOf(QStringLiteral("mandelbrot=size=100x100:rate=25"));
        if (clip.isEmpty())
            return nullptr;
        EffectCatalogueEntry entry;
        entry.name = QStringLiteral("Media");
        entry.effectId = 33;
        entry.effectType = 3;
        auto e = std::make_unique<CMediaEffect>(entry);
        e->setDuration(kFrames * 40);
        e->mediaPathParameter()->setText(clip);
        QDeadlineTimer deadline(600000);
        while (!e->isReady() && !deadline.hasExpired())
            QThread::msleep(20);
        if (!e->isReady() || e->frameCount() != kFrames)
            return nullptr;
        return e;
    }();
    return effect.get();
}

void BM_MediaPlayback(benchmark::State &state, int step)
{
    CMediaEffect *effect = playbackEffect();
    if (!effect) {
        state.SkipWithError("the frames were not computed");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        const QImage picture = effect->framePicture(frame);
        if (picture.isNull()) {
            state.SkipWithError("a frame has no picture");
            return;
        }
        benchmark::DoNotOptimize(picture.constBits());
        frame = (frame + step) % kFrames;
    }
}

BENCHMARK_CAPTURE(BM_MediaPlayback, mandelbrot_in_order, 1)->Unit(benchmark::kMicrosecond);
// 997 frames on: a different distance from the key each time.
BENCHMARK_CAPTURE(BM_MediaPlayback, mandelbrot_jumping, 997)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
