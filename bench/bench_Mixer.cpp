// The scene editing tool bar refreshes its mixer with every refresh of the
// CONTROL page. With nothing changed, 100 groups must cost little: no strip
// is made or rebound, no style sheet set again.
#include "CFixtureGroup.h"
#include "CZentrova5Project.h"
#include "QGlobalIni.h"
#include "QMixerWidget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int kGroups = 100;

void BM_UpdateMixerUnchanged(benchmark::State &state)
{
    QTemporaryDir dir;
    QGlobalIni::setFilePath(dir.filePath(QStringLiteral("_global.ini")));
    auto *project = new CZentrova5Project(false);
    if (project->fixtureGroupCount() == 0)
        project->insertFixtureGroup(new CFixtureGroup(QStringLiteral("All")), -1);
    while (project->fixtureGroupCount() < kGroups) {
        auto *group = new CFixtureGroup(QStringLiteral("Group %1").arg(project->fixtureGroupCount()));
        // Some strips with a colour and a flag, as on a show.
        if (project->fixtureGroupCount() % 3 == 0) {
            group->setHue(0.3f);
            group->setBlackout(true);
        }
        project->insertFixtureGroup(group, -1);
    }
    auto mixer = std::make_unique<QMixerWidget>();
    mixer->resize(1600, 400);
    mixer->show();
    mixer->updateElements();
    QCoreApplication::processEvents();
    for (auto _ : state)
        mixer->updateElements();
    state.SetItemsProcessed(state.iterations() * kGroups);
    mixer.reset();
    CZentrova5Project::deleteCurrentProject();
    QGlobalIni::setFilePath(QString());
}
BENCHMARK(BM_UpdateMixerUnchanged)->Unit(benchmark::kMillisecond);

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
