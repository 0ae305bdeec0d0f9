// One tick of the visualizer's DMX monitor: the copy of one universe out of
// the received frames and the repaint of the 705 x 513 view, every one of
// the 512 levels non-zero (each cell draws a bar and a number), the grid
// and channel numbers coming from the cached picture. The monitor ticks
// every 25 ms: target 4 ms. Offscreen platform.
#include "CKoProject.h"
#include "Ko2_Style.h"
#include "QCustomComboBox.h"
#include "QDialogDmxOut.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTimerEvent>
#include <QtTest>

#include <vector>

namespace {

void BM_KoDmxMonitorTick(benchmark::State &state)
{
    std::vector<quint8> frames(40 * 512);
    for (size_t i = 0; i < frames.size(); ++i)
        frames[i] = quint8(1 + (i * 7 + i / 512) % 255);
    QDialogDmxOut dialog;
    dialog.setFrames(frames.data(), 40);
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog) || dialog.refreshTimerId() == 0) {
        state.SkipWithError("the monitor did not show");
        return;
    }
    int universe = 0;
    const auto tick = [&] {
        // Another universe each time, so that every tick has new levels.
        dialog.universeBox()->setCurrentIndex(universe);
        universe = (universe + 1) % 40;
        QTimerEvent event(dialog.refreshTimerId());
        QCoreApplication::sendEvent(&dialog, &event);
        dialog.view()->repaint();
    };
    tick();
    for (auto _ : state)
        tick();
    state.SetLabel("705 x 513, 512 levels");
}
BENCHMARK(BM_KoDmxMonitorTick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto *style = new Ko2_Style;
    Ko2_Style::setInstance(style);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete CKoProject::instance();
    Ko2_Style::setInstance(nullptr);
    delete style;
    return 0;
}
