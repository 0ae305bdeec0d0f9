// The 2D plan's canvas painting a large rig into a 1920 x 1080 image,
// offscreen: 2,048 placed fixtures, of which 66 are 16 x 16 LED panels
// (16,896 cells) and the rest single-beam pars, every beam holding a
// rendered picture; one panel is selected, so that its numbers are drawn.
// Cases: zoomed to fit (every item visible), scale 1 (most of the rig culled)
// and scale 0.05 (every beam a flat patch). The grid stays cached between
// paints, as it does while the view stands still; the "grid" variants
// rebuild it at every paint, as after a pan by whole pixels. The "zoom"
// variant zooms a step before every paint, as a turning wheel does: the
// grid is rebuilt and every picture in view scaled onto the plan anew.
// The "frames" variants give every beam a new colour (and picture) before
// each paint, as a running effect does, and time what the view does after
// the model's refresh: finding the changed beams, then the paint. The
// "100dpi" variants paint at the device ratio of a 100 dpi screen (100/96),
// as the program does offscreen: the grid image is laid scaled.
#include "BenchPlanRig.h"
#include "CDmxFixture.h"
#include "CFPXBeam.h"
#include "CFPXFixture.h"
#include "CFixtureAddr.h"
#include "CFixtureBeam.h"
#include "QView2DItemFixture.h"
#include "QView2DWidget.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QtMath>

#include <memory>
#include <vector>

namespace {

using BenchPlanRig::kFixtures;
using BenchPlanRig::kPanelSide;

// A beam whose rendered picture has a colour of its own, as a lit rig shows:
// a single-beam fixture's shows a lit disc through a gobo, a panel cell's is
// flat, as LEDs render.
class BenchPlanBeam : public CDmxFixtureBeam
{
public:
    using CDmxFixtureBeam::CDmxFixtureBeam;

    // The colours of another frame of an effect.
    void renderFrame(int frame)
    {
        m_frame = frame;
        renderImage();
    }

    void renderImage() override
    {
        ensureImages();
        // Red, green and blue, as the model computes its colours.
        m_look->color = QColor::fromHsv((index() * 37 + fixture()->index() * 11 + m_frame * 7) % 360, 255, 255).toRgb();
        if (fixture()->beamCount() > 1) {
            m_beamImage.fill(m_look->color);
            return;
        }
        m_beamImage.fill(Qt::black);
        QPainter painter(&m_beamImage);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_look->color);
        const QRectF disc = QRectF(m_beamImage.rect()).adjusted(4, 4, -4, -4);
        painter.drawEllipse(disc);
        painter.setBrush(Qt::black);
        painter.drawEllipse(disc.adjusted(10, 10, -10, -10));
    }

private:
    int m_frame = 0;
};

class BenchPlanBuilder : public QtVexCoreBuilder
{
public:
    CDmxFixtureBeam *createBeam(CDmxFixture *fixture, CFPXBeam *profileBeam, int beamIndex) override
    {
        return new BenchPlanBeam(fixture, profileBeam, beamIndex);
    }
};

class PlanRig
{
public:
    PlanRig()
    {
        QtVexCore::instance()->setCoreBuilder(new BenchPlanBuilder);
        m_par.reset(BenchPlanRig::gridProfile(1));
        m_panel.reset(BenchPlanRig::gridProfile(kPanelSide));
        canvas.resize(1920, 1080);
        canvas.setGridStyle(1);
        for (int i = 0; i < kFixtures; ++i) {
            CDmxFixture *fixture = BenchPlanRig::makeFixture(i, m_par.get(), m_panel.get());
            for (CFixtureBeam *beam : fixture->beams())
                beam->renderImage();
            m_fixtures.emplace_back(fixture);
            auto *item = new QView2DItemFixtureV5(fixture, &canvas);
            item->setPos(fixture->position());
            canvas.addFixtureItem(item);
        }
        canvas.fixtureItems().last()->setSelected(true);
    }

    ~PlanRig() { canvas.clear(); }

    void zoomToFit()
    {
        const QRect bounds = canvas.itemsBoundingRect();
        canvas.setScale(qMin(1920.0 / bounds.width(), 1080.0 / bounds.height()));
        const QPointF centre = canvas.viewTransform().map(QPointF(bounds.center()));
        canvas.setTranslation(QPointF(960, 540) - centre, true);
    }

    // About the rig's centre, kept in the middle of the image.
    void zoomTo(double scale)
    {
        canvas.setScale(scale);
        const QPointF centre = canvas.viewTransform().map(QPointF(canvas.itemsBoundingRect().center()));
        canvas.setTranslation(QPointF(960, 540) - centre, true);
    }

    std::unique_ptr<CFPXFixture> m_par;
    std::unique_ptr<CFPXFixture> m_panel;
    std::vector<std::unique_ptr<CDmxFixture>> m_fixtures;
    QView2DWidget canvas;
};

// Made at the first case and gone before the application.
std::unique_ptr<PlanRig> g_planRig;

PlanRig &rig()
{
    if (!g_planRig)
        g_planRig = std::make_unique<PlanRig>();
    return *g_planRig;
}

void paint(benchmark::State &state, double scale, bool rebuildGrid, bool rezoom = false, bool frames = false,
           qreal ratio = 1.0)
{
    PlanRig &r = rig();
    if (scale <= 0.0)
        r.zoomToFit();
    else
        r.zoomTo(scale);
    QImage image(qCeil(1920 * ratio), qCeil(1080 * ratio), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    int visible = 0;
    for (const QView2DItem *item : r.canvas.fixtureItems())
        visible += r.canvas.isItemVisible(item) ? 1 : 0;
    int step = 0;
    int frame = 0;
    for (auto _ : state) {
        if (frames) {
            // The model's refresh is not the view's.
            state.PauseTiming();
            ++frame;
            for (const auto &fixture : r.m_fixtures) {
                for (CFixtureBeam *beam : fixture->beams())
                    static_cast<BenchPlanBeam *>(beam)->renderFrame(frame);
            }
            state.ResumeTiming();
            r.canvas.updateChangedBeams();
        }
        if (rezoom) {
            // A step of a zoom, each to a scale the last few paints did not
            // show; the zoom itself is the wheel's, not the paint's.
            state.PauseTiming();
            step = (step + 1) % 5;
            r.zoomTo(scale * (1.0 - 0.01 * step));
            state.ResumeTiming();
        }
        if (rebuildGrid)
            r.canvas.invalidateGrid();
        image.fill(Qt::black);
        r.canvas.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["scale"] = r.canvas.scale();
    state.counters["visible"] = visible;
}

void BM_PlanPaintFit(benchmark::State &state) { paint(state, 0.0, false); }
void BM_PlanPaintScale1(benchmark::State &state) { paint(state, 1.0, false); }
void BM_PlanPaintScale005(benchmark::State &state) { paint(state, 0.05, false); }
void BM_PlanPaintFitGrid(benchmark::State &state) { paint(state, 0.0, true); }
void BM_PlanPaintScale1Grid(benchmark::State &state) { paint(state, 1.0, true); }
void BM_PlanPaintScale005Grid(benchmark::State &state) { paint(state, 0.05, true); }
void BM_PlanPaintScale1Zoom(benchmark::State &state) { paint(state, 1.0, true, true); }
void BM_PlanPaintFitFrames(benchmark::State &state) { paint(state, 0.0, false, false, true); }
void BM_PlanPaintScale005Frames(benchmark::State &state) { paint(state, 0.05, false, false, true); }
void BM_PlanPaintFitFrames100dpi(benchmark::State &state) { paint(state, 0.0, false, false, true, 100.0 / 96.0); }
void BM_PlanPaintScale005Frames100dpi(benchmark::State &state)
{
    paint(state, 0.05, false, false, true, 100.0 / 96.0);
}

} // namespace

BENCHMARK(BM_PlanPaintFit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanPaintScale1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanPaintScale005)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanPaintFitGrid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanPaintScale1Grid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanPaintScale005Grid)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanPaintScale1Zoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanPaintFitFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanPaintScale005Frames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanPaintFitFrames100dpi)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanPaintScale005Frames100dpi)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_planRig.reset();
    return 0;
}
