// The timeline editor's view with rows painted offscreen into a 1920 x 1080
// image: a super scene of 50 unfolded media rows with 20 blocks each (1,000
// blocks), every block showing one automation lane of 8 key points; the
// whole minute is in view, so every block of the ~12 visible rows is drawn.
// "Zoom" changes the visible range before every paint, so that every row's
// picture, the ruler and the list are redrawn; "Scroll" scrolls the rows by
// one wheel step (10 px) before every paint; "Still" repaints with nothing
// changed. The block views draw their background, lane, name and border
// with the base block's drawing steps.
// The "Live" runs paint the program's live view over the live manager's own
// rows and blocks: 1,000 blocks over 50 rows, half of them scene blocks,
// half media blocks whose players hold the waveform of a 3 s tone made by
// sox (without sox the media blocks show no waveform).
// With ZEN_BENCH_FRAMES=<folder> the program times nothing: it paints both
// views at a few zooms, time scrolls and row scrolls into PNGs there, and
// with ZEN_BENCH_FRAMES_BEFORE=<folder> also counts the pixels that differ
// from the frames of an earlier build in that folder, so a faster paint can
// be shown to paint the same.
#include "CRackForSceneWithTimelineLive.h"
#include "CSceneLive.h"
#include "CSuperSceneTLBlockMedia.h"
#include "CSuperSceneTLBlockScene.h"
#include "CSuperSceneTimeline.h"
#include "QZentrova5Style.h"
#include "QtAutomation.h"
#include "QtTimeLine.h"
#include "QtTimeLineBlock.h"
#include "QtTimeLineList.h"
#include "QtTimeLineManagerLive.h"
#include "QtTimeLineView.h"
#include "QtTimeLineViewLive.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kRows = 50;
constexpr int kBlocksPerRow = 20;
constexpr int kBlockMsecs = 3000;
constexpr int kKeyPoints = 8;

class BenchRowsMedia : public CSuperSceneTLBlockMedia
{
public:
    BenchRowsMedia() : CSuperSceneTLBlockMedia(nullptr) {}
    int contentDuration() const override { return 1500; }
};

class BenchRowsBlock : public QtTimeLineBlock
{
public:
    BenchRowsBlock(QtTimeLineGenericManager *manager, QtTimeLine *row) : QtTimeLineBlock(manager, row)
    {
        auto *lane = new QtAutomation(manager, this);
        insertAutomation(lane);
        for (int i = 0; i < kKeyPoints; ++i)
            lane->insertPoint(double(i) / (kKeyPoints - 1), (i % 3) / 2.0);
    }
    int blockType() const override { return CSuperSceneTLBlock::KindMedia; }
    bool draw(QPainter *painter, const QRectF &rowArea) override
    {
        const QPointF origin(m_area.x() - m_headerWidth - rowArea.x(), m_area.y() - rowArea.y());
        const QRectF column = partRect(ColumnPart).translated(-origin);
        if (column.width() <= 0)
            return false;
        const QRectF band(column.x(), column.y(), column.width(), m_blockHeight);
        m_nameRect = QRectF(band.x() + metricValue(16), band.y() + metricValue(18),
                            band.width() - 2 * metricValue(16), metricValue(14) - metricValue(18));
        drawBackground(painter, band);
        drawAutomations(painter, column, 0);
        drawName(painter, band, 0);
        drawBorder(painter, band, 0);
        m_dirty = false;
        return true;
    }
};

class BenchRowsManager : public QtTimeLineManagerLive
{
public:
    QtTimeLineBlock *createBlock(CTimeLineBlock *, QtTimeLine *row) override { return new BenchRowsBlock(this, row); }
    QtTimeLine *createTimeLine(CTimeLine *timeLine, QtTimeLineList *list) override
    {
        return new QtTimeLine(this, timeLine, list);
    }
    void setView(int fromMs, int toMs)
    {
        setViewStart(VEXTime::fromMSecs(fromMs));
        setViewEnd(VEXTime::fromMSecs(toMs));
    }
};

class BenchRowsView : public QtTimeLineView
{
public:
    explicit BenchRowsView(QtTimeLineManager *manager) : QtTimeLineView(manager, nullptr) { initControls(); }
};

struct RowsRig
{
    RowsRig()
    {
        style.setRatio(1.0f);
        auto *rack = new CRackForSceneWithTimelineLive(&scene);
        scene.insertRack(rack, -1);
        for (int r = 0; r < kRows; ++r) {
            auto *lane = new CSuperSceneTimeline(nullptr);
            rack->insertTimeline(lane, -1, false);
            for (int b = 0; b < kBlocksPerRow; ++b) {
                auto *block = new BenchRowsMedia;
                block->setStart(VEXTime::fromMSecs(b * kBlockMsecs));
                block->setDuration(VEXTime::fromMSecs(kBlockMsecs - 200));
                block->setName(QStringLiteral("Track %1.%2").arg(r + 1).arg(b + 1));
                lane->addBlock(block);
            }
            lane->setFolded(false);
        }
        rack->recomputeDuration();
        manager.setScene(&scene);
        manager.setEditable(true);
        view = std::make_unique<BenchRowsView>(&manager);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(1920, 1080);
        view->show();
        manager.setView(0, kBlocksPerRow * kBlockMsecs);
        view->updateControl(true);
    }

    QZentrova5Style style;
    CSceneLive scene;
    BenchRowsManager manager;
    std::unique_ptr<BenchRowsView> view;
};

std::unique_ptr<RowsRig> g_rowsRig;

RowsRig &rig()
{
    if (!g_rowsRig)
        g_rowsRig = std::make_unique<RowsRig>();
    return *g_rowsRig;
}

enum class Change { Still, Zoom, Scroll };

void paint(benchmark::State &state, Change change)
{
    RowsRig &r = rig();
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    int drawn = 0;
    for (auto _ : state) {
        // The change itself is the wheel's, not the paint's.
        state.PauseTiming();
        step = 1 - step;
        if (change == Change::Zoom)
            r.manager.setView(0, kBlocksPerRow * kBlockMsecs - step * 1000);
        else if (change == Change::Scroll)
            r.view->list()->setScrollOffset(step * QtTimeLineList::scrollStep());
        r.view->updateControl(change == Change::Zoom);
        state.ResumeTiming();
        image.fill(Qt::black);
        r.view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
    for (int i = 0; i < r.view->list()->timeLineCount(); ++i) {
        const QRectF row = r.view->list()->timeLineAt(i)->rect();
        if (row.bottom() >= r.view->list()->rect().top() && row.top() <= r.view->list()->rect().bottom())
            drawn += r.view->list()->timeLineAt(i)->blocks().size();
    }
    state.counters["blocks_in_view"] = drawn;
}

class BenchLiveManager : public QtTimeLineManagerLive
{
public:
    void setView(int fromMs, int toMs)
    {
        setViewStart(VEXTime::fromMSecs(fromMs));
        setViewEnd(VEXTime::fromMSecs(toMs));
    }
};

struct LiveRig
{
    LiveRig()
    {
        style.setRatio(1.0f);
        QString tone;
        if (dir.isValid()) {
            tone = dir.filePath(QStringLiteral("tone3s.wav"));
            QProcess sox;
            sox.start(QStringLiteral("sox"), {"-n", "-r", "44100", "-c", "2", tone, "synth", "3", "sine", "440"});
            if (!sox.waitForFinished(20000) || sox.exitCode() != 0)
                tone.clear();
        }
        auto *rack = new CRackForSceneWithTimelineLive(&scene);
        scene.insertRack(rack, -1);
        content.setName(QStringLiteral("Verse"));
        for (int r = 0; r < kRows; ++r) {
            auto *lane = new CSuperSceneTimeline(nullptr);
            rack->insertTimeline(lane, -1, false);
            for (int b = 0; b < kBlocksPerRow; ++b) {
                // Rows hold one kind: even rows scenes, odd rows media.
                CSuperSceneTLBlock *block = nullptr;
                if (r % 2 == 0) {
                    block = new CSuperSceneTLBlockScene(&content, nullptr);
                } else {
                    auto *media = new CSuperSceneTLBlockMedia(tone, nullptr, false, false);
                    // Asking for a waveform decodes the file here, once;
                    // an analysis started by hand would leave the first
                    // paint to decode it again.
                    if (media->player())
                        media->player()->waveform(1, 1);
                    block = media;
                }
                block->setStart(VEXTime::fromMSecs(b * kBlockMsecs));
                block->setDuration(VEXTime::fromMSecs(kBlockMsecs - 200));
                block->setName(QStringLiteral("Track %1.%2").arg(r + 1).arg(b + 1));
                lane->addBlock(block);
            }
            lane->setFolded(false);
        }
        rack->recomputeDuration();
        manager.setScene(&scene);
        manager.setEditable(true);
        view = std::make_unique<QtTimeLineViewLive>(&manager, nullptr);
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(1920, 1080);
        view->show();
        manager.setView(0, kBlocksPerRow * kBlockMsecs);
        view->updateControl(true);
    }
    ~LiveRig() { view.reset(); }

    QTemporaryDir dir;
    QZentrova5Style style;
    CSceneLive content;
    CSceneLive scene;
    BenchLiveManager manager;
    std::unique_ptr<QtTimeLineViewLive> view;
};

std::unique_ptr<LiveRig> g_liveRig;

void paintLive(benchmark::State &state, Change change)
{
    if (!g_liveRig)
        g_liveRig = std::make_unique<LiveRig>();
    LiveRig &r = *g_liveRig;
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        step = 1 - step;
        if (change == Change::Zoom)
            r.manager.setView(0, kBlocksPerRow * kBlockMsecs - step * 1000);
        else if (change == Change::Scroll)
            r.view->list()->setScrollOffset(step * QtTimeLineList::scrollStep());
        r.view->updateControl(change == Change::Zoom);
        state.ResumeTiming();
        image.fill(Qt::black);
        r.view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_TimeLineLiveStill(benchmark::State &state) { paintLive(state, Change::Still); }
void BM_TimeLineLiveZoom(benchmark::State &state) { paintLive(state, Change::Zoom); }
void BM_TimeLineLiveScroll(benchmark::State &state) { paintLive(state, Change::Scroll); }

void BM_TimeLineRowsStill(benchmark::State &state) { paint(state, Change::Still); }
void BM_TimeLineRowsZoom(benchmark::State &state) { paint(state, Change::Zoom); }
void BM_TimeLineRowsScroll(benchmark::State &state) { paint(state, Change::Scroll); }

// The frames, in an order that keeps the pictures of the frame before (as a
// zoom or scroll in the program would), then returns whether all matched.
template <typename Rig>
bool timeLineRowsFrames(Rig &r, const QString &kind, const QDir &out, const QString &before)
{
    struct Frame { int fromMs; int toMs; int scroll; };
    const Frame frames[] = {{0, 60000, 0},     {0, 59000, 0},        {0, 59000, 10},   {0, 30000, 10},
                            {5000, 20000, 0},  {1234, 7777, 0},      {1234, 7777, 137}, {2900, 3400, 0},
                            {0, 61000, 0},     {40000, 60000, 25}};
    bool same = true;
    int index = 0;
    for (const Frame &f : frames) {
        r.manager.setView(f.fromMs, f.toMs);
        r.view->list()->setScrollOffset(f.scroll);
        r.view->updateControl(true);
        QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        r.view->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QString name = QStringLiteral("%1-%2.png").arg(kind).arg(index++);
        image.save(out.filePath(name));
        if (before.isEmpty())
            continue;
        const QImage old = QImage(QDir(before).filePath(name)).convertToFormat(image.format());
        int differing = 0;
        int largest = 0;
        for (int y = 0; y < image.height() && y < old.height(); ++y) {
            const auto *a = reinterpret_cast<const QRgb *>(image.constScanLine(y));
            const auto *b = reinterpret_cast<const QRgb *>(old.constScanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if (a[x] == b[x])
                    continue;
                ++differing;
                largest = std::max({largest, std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                    std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
            }
        }
        if (old.size() != image.size())
            differing = image.width() * image.height();
        std::printf("%s: %d pixels differ, by at most %d\n", qPrintable(name), differing, largest);
        same = same && differing == 0;
    }
    return same;
}

} // namespace

BENCHMARK(BM_TimeLineRowsStill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimeLineRowsZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimeLineRowsScroll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimeLineLiveStill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimeLineLiveZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TimeLineLiveScroll)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString frames = qEnvironmentVariable("ZEN_BENCH_FRAMES");
    if (!frames.isEmpty()) {
        QDir().mkpath(frames);
        const QString before = qEnvironmentVariable("ZEN_BENCH_FRAMES_BEFORE");
        bool same = timeLineRowsFrames(rig(), QStringLiteral("rows"), QDir(frames), before);
        g_rowsRig.reset();
        g_liveRig = std::make_unique<LiveRig>();
        same = timeLineRowsFrames(*g_liveRig, QStringLiteral("live"), QDir(frames), before) && same;
        g_liveRig.reset();
        return same ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_rowsRig.reset();
    g_liveRig.reset();
    return 0;
}
