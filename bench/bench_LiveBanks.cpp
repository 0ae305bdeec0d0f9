// The CONTROL page brings its bank tabs in line with the project after every
// command. With nothing changed, 100 banks of 100 scenes must cost little:
// no button is made, rebound or repainted.
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CZentrova5Project.h"
#include "QGlobalIni.h"
#include "QLiveSceneWidget.h"
#include "QLiveWidget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kBanks = 100;
constexpr int kScenes = 100;

void BM_UpdateBanksUnchanged(benchmark::State &state)
{
    QTemporaryDir dir;
    // Points the settings at the temporary folder before the project and the widgets are made.
    QGlobalIni::setFilePath(dir.filePath(QStringLiteral("_global.ini")));
    auto *project = new CZentrova5Project(false);
    for (int b = 0; b < kBanks; ++b) {
        auto *bank = new CSceneBank;
        bank->setUniqueName(QStringLiteral("Bank %1").arg(b + 1));
        for (int s = 0; s < kScenes; ++s) {
            auto *scene = new CSceneLive;
            scene->setName(QStringLiteral("Scene %1").arg(s + 1));
            project->addScene(bank, scene);
        }
        // The bank is appended once its scenes are in it.
        project->appendBank(bank);
    }
    auto live = std::make_unique<QLiveWidget>();
    live->resize(1600, 900);
    live->show();
    // This first call and the event round after it do the work of making and painting the buttons,
    // so the timed calls find nothing changed.
    live->bankTabs()->updateBanks();
    QCoreApplication::processEvents();
    for (auto _ : state)
        live->bankTabs()->updateBanks();
    // One item is one scene, 10,000 per iteration, so the rate reads as scenes checked per second.
    state.SetItemsProcessed(state.iterations() * kBanks * kScenes);
    // The widget goes before the project it shows, and the settings path is reset before the
    // temporary folder is removed at the end of the scope.
    live.reset();
    CZentrova5Project::deleteCurrentProject();
    QGlobalIni::setFilePath(QString());
}
BENCHMARK(BM_UpdateBanksUnchanged)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to precede QApplication, whose constructor reads it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
