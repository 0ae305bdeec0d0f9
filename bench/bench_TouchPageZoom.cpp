// The page tabs and the editor's Ctrl+wheel change a touch page's zoom step.
// On a full page of 800 buttons that lays out every control widget again
// and repaints the page once; it must stay well under a frame of a person's
// patience (30 ms).
#include "CZentrovaTouchPage.h"
#include "QApplicationRemoteManager.h"
#include "QTouchPageWidget.h"
#include "QZentrova5Style.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

namespace {

// Touch controls report to a remote manager; this one has no network.
class BenchRemote : public QApplicationRemoteManager
{
public:
    void onUpdateRemoteControls() override {}
};

void touchPageZoomStep(benchmark::State &state, bool editMode)
{
    QZentrova5Style style;
    QApplication::setPalette(style.standardPalette());
    BenchRemote remote;
    CZentrovaTouchPage page(QStringLiteral("Full"));
    for (int column = 0; column < TouchGridColumns; ++column) {
        for (int row = 0; row < TouchGridRows; ++row) {
            auto *button = new CZentrovaTouchControl(TouchControlButton, &page, QStringLiteral("B%1.%2").arg(column).arg(row), 1, 1);
            button->setGridPos(QPoint(column, row));
            page.addControl(button);
        }
    }
    auto view = std::make_unique<QTouchPageWidget>(&page);
    view->setEditMode(editMode);
    view->show();
    QCoreApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        step = step == 0 ? 1 : 0;
        view->setZoomStep(step);
        // The event loop lays the widgets out and repaints the window once,
        // into the offscreen platform's backing store.
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * page.controls().size());
    view.reset();
}

void BM_TouchZoomStepRun(benchmark::State &state)
{
    touchPageZoomStep(state, false);
}
BENCHMARK(BM_TouchZoomStepRun)->Unit(benchmark::kMillisecond);

void BM_TouchZoomStepEdit(benchmark::State &state)
{
    touchPageZoomStep(state, true);
}
BENCHMARK(BM_TouchZoomStepEdit)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
