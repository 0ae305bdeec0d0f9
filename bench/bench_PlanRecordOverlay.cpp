// One repaint of the 2D plan's record-mode overlay, offscreen, as every
// blink and pointer move in MIDI record mode asks for: a 1920 x 1080 canvas
// zoomed to fit 2,048 single-beam fixtures, each beam a mappable sub-control
// outlined by its shape, and 500 of them carrying a MIDI mapping whose cell
// is labelled. Target: under 16 ms on one core.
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

#include <memory>
#include <vector>

namespace {

constexpr int kMappedBeams = 500;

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
    }

    ~RecordOverlayRig()
    {
        m_manager->setRecordingState(false, QtVexMappingManager::NoKind);
        m_manager->clearMappings();
        canvas.reset();
        QtVexMappingManager::destroyInstance();
    }

    std::unique_ptr<CFPXFixture> m_par;
    std::vector<std::unique_ptr<CDmxFixture>> m_fixtures;
    std::unique_ptr<QTMCView2DWidget> canvas;
    QtVexMappingManager *m_manager = nullptr;
};

std::unique_ptr<RecordOverlayRig> g_overlayRig;

// The whole overlay, or the part of it in exposed.
void runOverlayRepaint(benchmark::State &state, const QRect &exposed)
{
    if (!g_overlayRig)
        g_overlayRig = std::make_unique<RecordOverlayRig>();
    QWidget *overlay = g_overlayRig->canvas->overlay();
    if (!overlay) {
        state.SkipWithError("no overlay");
        return;
    }
    QImage image(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const QRegion region = exposed.isNull() ? QRegion() : QRegion(exposed);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        overlay->render(&image, exposed.topLeft(), region, QWidget::RenderFlags());
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["beams"] = g_overlayRig->canvas->subControls().size();
    state.counters["mappings"] = g_overlayRig->m_manager->mappingsOfKind(TriggerEventMidi).size();
}

void BM_PlanRecordOverlayRepaint(benchmark::State &state)
{
    runOverlayRepaint(state, QRect());
}

// A 64 x 64 part, as when the canvas beneath repaints a beam whose picture
// changed and the overlay over it repaints with it.
void BM_PlanRecordOverlayPartRepaint(benchmark::State &state)
{
    runOverlayRepaint(state, QRect(928, 508, 64, 64));
}

} // namespace

BENCHMARK(BM_PlanRecordOverlayRepaint)->Unit(benchmark::kMillisecond);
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
