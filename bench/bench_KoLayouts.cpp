// One slider step of the positions wizard's circle over 512 selected
// fixtures: the slider's value, the circle laid out and its transform
// command pushed, and the panel's fields brought up to date, repainted.
#include "CCamera.h"
#include "CEngine.h"
#include "CKoFixture.h"
#include "CKoProject.h"
#include "CPositionsWizard.h"
#include "Ko2_Style.h"
#include "Ko_Builders.h"
#include "QVexUndoCommand.h"
#include "QtVexCore.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QUndoStack>
#include <QtTest>

namespace {

constexpr int kFixtures = 512;

void BM_KoCircleSliderStep(benchmark::State &state)
{
    // The engine is handed a plain pointer to this local, so the pointer has to be taken back
    // before the function ends.
    CCamera camera;
    CEngine::instance()->setCamera(&camera);
    CKoProject::setInstance(new CKoProject);
    CKoProject *project = CKoProject::instance();
    QList<CKoObject *> fixtures;
    for (int i = 0; i < kFixtures; ++i) {
        auto *fixture = new CKoFixture;
        fixture->setName(QStringLiteral("Head %1").arg(i + 1));
        // Lays the heads out in rows of 32, 50 apart: i = 32 starts the second row at x 0, z 50,
        // and the last, i = 511, stands at x 1550, z 750.
        fixture->setPosition(QVector3D(float(i % 32) * 50.0f, 400.0f, float(i / 32) * 50.0f));
        project->addObjectTree(fixture);
        fixtures.append(fixture);
    }
    CPositionsWizard wizard;
    wizard.show();
    if (!QTest::qWaitForWindowExposed(&wizard)) {
        state.SkipWithError("the wizard did not show");
        return;
    }
    for (CKoObject *fixture : fixtures)
        fixture->setSelected(true, true);
    wizard.selectMode(PositionsCircle);
    // The mode is read back because a refused selectMode() would leave the steps below timing
    // another page.
    if (wizard.currentMode() != PositionsCircle) {
        state.SkipWithError("the circle is not offered");
        return;
    }
    CPositionsWizardControlPanel *panel = wizard.panel(PositionsCircle);
    QSlider *slider = panel->slider(0);
    int position = 100;
    const auto step = [&] {
        // Moves through 100 to 900 and then starts over, so each call passes a value other than
        // the last: QSlider emits valueChanged only on a change, and a repeated value would time
        // little but the repaint.
        position = position == 900 ? 100 : position + 1;
        slider->setValue(position);
        wizard.repaint();
    };
    // The first step, to 101, runs untimed and takes the one-off costs.
    step();
    for (auto _ : state)
        step();
    state.SetLabel("512 fixtures");
    // Empties the undo stack while the wizard and the fixtures still exist.
    undoStackClear();
    CEngine::instance()->setCamera(nullptr);
}
BENCHMARK(BM_KoCircleSliderStep)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Set before QApplication is constructed, which is when Qt picks its platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtVexCore::instance()->setCoreBuilder(new QtKo_VexCoreBuilder);
    CKoFixture::installFactories();
    auto *style = new Ko2_Style;
    Ko2_Style::setInstance(style);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Commands go before the project whose fixtures they were made for, and the style is withdrawn
    // as instance before it is deleted.
    undoStackClear();
    delete CKoProject::instance();
    delete CEngine::instance();
    QtKo_VexCoreBuilder::setSceneFactories(nullptr, nullptr);
    QtVexCore::instance()->setCoreBuilder(nullptr);
    Ko2_Style::setInstance(nullptr);
    delete style;
    return 0;
}
