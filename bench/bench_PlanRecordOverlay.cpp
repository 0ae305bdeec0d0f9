// Repaints of the 2D plan's record-mode overlay, offscreen: a 1920 x 1080
// canvas zoomed to fit 2,048 single-beam fixtures, each beam a mappable
// sub-control outlined by its shape, and 500 of them carrying a MIDI mapping
// whose cell is labelled. A blink and a pointer move each ask for one; target
// under 16 ms on one core. A pan redraws every outline.
#include "BenchPlanRig.h"
#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CFixtureBeam.h"
#include "CMidiMessage.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerMappingControlOverlay.h"
#include "CTriggerTarget.h"
#include "QTMCView2DWidget.h"
#include "QView2DItemFixture.h"
#include "QView2DItemFixtureBeam.h"
#include "QtVexMappingManager.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTimerEvent>

#include <memory>
#include <vector>

namespace {

constexpr int kMappedBeams = 500;
// The record selection that blinks: a few beams, some of them mapped.
constexpr int kSelectedBeams = 6;

class RecordOverlayRig
{
public:
    RecordOverlayRig()
    {
        CTriggerMappingControlOverlay::installFactory();
        m_manager = QtVexMappingManager::createInstance();
        m_par.reset(BenchPlanRig::gridProfile(1));
        canvas = std::make_unique<QTMCView2DWidget>();
        canvas->resize(1920, 1080);
        // The rig's panel places hold pars too: one beam per fixture.
        for (int i = 0; i < BenchPlanRig::kFixtures; ++i) {
            CDmxFixture *fixture = BenchPlanRig::makeFixture(i, m_par.get(), m_par.get());
            m_fixtures.emplace_back(fixture);
            auto *item = new QView2DItemFixtureV5(fixture, canvas.get());
            item->setPos(fixture->position());
            canvas->addFixtureItem(item);
        }
        int index = 0;
        for (CTriggerMappingControl *beam : canvas->subControls())
            beam->setActionTarget(CTriggerTarget::fromIndex(index++, CTriggerTarget::Selection));
        for (int i = 0; i < kMappedBeams; ++i) {
            CMidiMessageData data;
            data.bytes = QByteArray(3, char(0x7f));
            data.bytes[0] = char(0x90 | (i / 128));
            data.bytes[1] = char(i % 128);
            auto *mapping = new CTriggerMapping(m_manager->createAction(canvas->subControls().at(i * 4)),
                                                new CTriggerEventMidi(CMidiMessage(data, QStringLiteral("Pads"))));
            m_manager->addMapping(TriggerEventMidi, mapping);
        }
        const QRect bounds = canvas->itemsBoundingRect();
        canvas->setScale(qMin(1920.0 / bounds.width(), 1080.0 / bounds.height()));
        const QPointF centre = canvas->viewTransform().map(QPointF(bounds.center()));
        canvas->setTranslation(QPointF(960, 540) - centre, true);
        m_manager->setRecordingState(true, TriggerEventMidi);
        QList<QPoint> targets;
        for (int i = 0; i < kSelectedBeams; ++i) {
            CTriggerMappingControl *beam = canvas->subControls().at(i * 331);
            targets.append(QPoint(m_manager->mappableControls().indexOf(beam), -1));
        }
        m_manager->setRecordTargets(targets);
        // Two beams for the pointer to move between, one of them mapped.
        for (int i : {1200, 1203}) {
            CTriggerMappingControl *beam = canvas->subControls().at(i);
            hoverPoints.append(beam->overlayShape().boundingRect().center().toPoint());
            if (canvas->subControlAt(hoverPoints.last()) != beam)
                hoverPoints.clear();
        }
    }

    ~RecordOverlayRig()
    {
        m_manager->setRecordingState(false, QtVexMappingManager::NoKind);
        m_manager->deleteAllMappings();
        canvas.reset();
        QtVexMappingManager::destroyInstance();
    }

    std::unique_ptr<CFPXFixture> m_par;
    std::vector<std::unique_ptr<CDmxFixture>> m_fixtures;
    std::unique_ptr<QTMCView2DWidget> canvas;
    QtVexMappingManager *m_manager = nullptr;
    QList<QPoint> hoverPoints;
};

std::unique_ptr<RecordOverlayRig> g_overlayRig;

// Before each repaint of the whole overlay, or of the part of it in
// exposed, step(i) changes what it shows as the i-th blink, pointer move or
// pan would.
template <typename Step>
void runOverlayRepaint(benchmark::State &state, const QRect &exposed, Step step)
{
    if (!g_overlayRig)
        g_overlayRig = std::make_unique<RecordOverlayRig>();
    QWidget *overlay = CTriggerMappingControlOverlay::of(g_overlayRig->canvas.get());
    if (!overlay || g_overlayRig->hoverPoints.size() != 2) {
        state.SkipWithError("no overlay, or no beam under the pointer");
        return;
    }
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const QRegion region = exposed.isNull() ? QRegion() : QRegion(exposed);
    int i = 0;
    for (auto _ : state) {
        step(overlay, i++);
        image.fill(Qt::transparent);
        overlay->render(&image, exposed.topLeft(), region, QWidget::RenderFlags());
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["beams"] = g_overlayRig->canvas->subControls().size();
    state.counters["mappings"] = g_overlayRig->m_manager->mappingsOfKind(TriggerEventMidi).size();
}

void noStep(QWidget *, int) {}

// The whole overlay after a pan of one pixel, back and forth: every
// outline moves.
void BM_PlanRecordOverlayRepaint(benchmark::State &state)
{
    runOverlayRepaint(state, QRect(), [](QWidget *, int i) {
        g_overlayRig->canvas->setTranslation(QPointF(i % 2 ? -1 : 1, 0), true);
    });
    if (g_overlayRig && state.iterations() % 2)
        g_overlayRig->canvas->setTranslation(QPointF(-1, 0), true);
}

// The whole overlay after the record selection's blink turns on or off.
void BM_PlanRecordOverlayBlink(benchmark::State &state)
{
    runOverlayRepaint(state, QRect(), [](QWidget *overlay, int) {
        QTimerEvent tick(static_cast<CTriggerMappingControlOverlay *>(overlay)->blinkTimerId());
        QApplication::sendEvent(overlay, &tick);
    });
}

// The whole overlay after the pointer moves from one beam to another.
void BM_PlanRecordOverlayHover(benchmark::State &state)
{
    runOverlayRepaint(state, QRect(), [](QWidget *overlay, int i) {
        QMouseEvent move(QEvent::MouseMove, g_overlayRig->hoverPoints.at(i % 2), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(overlay, &move);
    });
}

// A 64 x 64 part with nothing changed, as when the canvas beneath repaints
// a beam whose picture changed and the overlay over it repaints with it.
void BM_PlanRecordOverlayPartRepaint(benchmark::State &state)
{
    runOverlayRepaint(state, QRect(928, 508, 64, 64), noStep);
}

} // namespace

BENCHMARK(BM_PlanRecordOverlayRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanRecordOverlayBlink)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanRecordOverlayHover)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlanRecordOverlayPartRepaint)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_overlayRig.reset();
    return 0;
}
