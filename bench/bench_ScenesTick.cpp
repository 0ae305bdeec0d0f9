// One engine tick of the scenes: 64 playing steps scenes over a rig of
// 2,048 moving lights of 25 channels (20 to a universe), each scene a loop of
// four crossfading steps. The tick advances every scene (on the thread pool,
// or on one core), applies the ends of play, and merges all scenes into the
// show's table. The argument is the number of fixtures each scene drives:
// 32 (the rig shared out among the scenes) or 2,048 (every scene drives all).
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFixtureAddr.h"
#include "CRackForSceneWithSteps.h"
#include "CSceneLive.h"
#include "CShowLive.h"
#include "CStep.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "BenchSpotProfile.h"
#include "BenchSpotRecord.h"

namespace {

constexpr int kFixtures = 2048;
constexpr int kFixturesPerUniverse = 20;
constexpr int kUniverses = (kFixtures + kFixturesPerUniverse - 1) / kFixturesPerUniverse;
constexpr int kChannels = benchspot::kChannels;
constexpr int kScenes = 64;
constexpr int kSteps = 4;

qint64 g_now = 1000;

struct Rig
{
    QTemporaryDir folder;
    std::unique_ptr<CFPXFixture> profile;
    std::vector<std::unique_ptr<CDmxFixture>> fixtures;
    std::unique_ptr<CShowLive> show;
    int perScene = 0;
    bool ok = false;

    Rig()
    {
        CFixtureAddr::setUniverseMaximum(kUniverses);
        QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        CSceneLive::setClock([] { return g_now; });
        const QString path = folder.filePath(QStringLiteral("BenchSpot.xml"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(benchspot::profileDocument()) < 0)
            return;
        file.close();
        profile = std::make_unique<CFPXFixture>(path, false);
        if (profile->channelCount() != kChannels)
            return;
        fixtures.reserve(kFixtures);
        for (int i = 0; i < kFixtures; ++i) {
            auto fixture = std::make_unique<CDmxFixture>(profile.get());
            const int universe = i / kFixturesPerUniverse + 1;
            const int address = (i % kFixturesPerUniverse) * kChannels + 1;
            fixture->setAddress(CDmxAddr(quint16(address), quint8(universe)));
            fixtures.push_back(std::move(fixture));
        }
        ok = true;
    }

    ~Rig()
    {
        show.reset();
        fixtures.clear();
    }

    void fillStep(CStep *step, int scene, int stepIndex, int count)
    {
        FixtureDataHash &table = step->editFixtureDatas();
        for (int n = 0; n < count; ++n) {
            const int i = (scene * count + n) % kFixtures;
            CDmxFixture *fixture = fixtures[size_t(i)].get();
            const int salt = scene * kSteps + stepIndex;
            table.insert(fixture, benchspot::stepRecord(fixture, *profile, i, salt));
        }
    }

    // A new show of 64 playing steps scenes, each over count fixtures; the
    // scenes start at staggered positions so their steps crossfade apart.
    void build(int count)
    {
        if (perScene == count && show)
            return;
        show.reset();
        show = std::make_unique<CShowLive>();
        show->SetUniverseCount(kUniverses);
        for (int s = 0; s < kScenes; ++s) {
            auto *scene = new CSceneLive;
            auto *rack = new CRackForSceneWithSteps(scene);
            for (int k = 0; k < kSteps; ++k) {
                auto *step = new CStep(scene);
                step->setFadeTime(VEXTime::fromEngineTicks(12));
                step->setWaitTime(VEXTime::fromEngineTicks(13));
                fillStep(step, s, k, count);
                rack->addStep(step, -1);
            }
            scene->insertRack(rack, -1);
            scene->setLtpPriority(s % 5);
            show->InsertScene(scene, -1);
            show->startScene(scene, false);
            scene->setPosition(double((s * 37) % (kSteps * 25)) * 40.0);
        }
        perScene = count;
        // Warm up: every table holds its records before measuring.
        for (int i = 0; i < 3; ++i)
            tick();
    }

    void tick()
    {
        g_now += 40;
        show->computeScenes();
    }
};

Rig &rig()
{
    static Rig r;
    return r;
}

void BM_ScenesTick(benchmark::State &state)
{
    Rig &r = rig();
    if (!r.ok) {
        state.SkipWithError("the bench profile could not be loaded");
        return;
    }
    r.build(int(state.range(0)));
    const bool parallel = state.range(1) != 0;
    r.show->setParallelScenes(parallel);
    const long before = g_allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        r.tick();
        benchmark::ClobberMemory();
    }
    const long made = g_allocations.load(std::memory_order_relaxed) - before;
    state.counters["allocs"] = benchmark::Counter(double(made), benchmark::Counter::kAvgIterations);
    state.SetLabel(QStringLiteral("%1 scenes x %2 fixtures, %3")
                       .arg(kScenes)
                       .arg(state.range(0))
                       .arg(parallel ? QStringLiteral("pool") : QStringLiteral("one core"))
                       .toStdString());
}
BENCHMARK(BM_ScenesTick)
    ->Args({32, 0})
    ->Args({32, 1})
    ->Args({2048, 0})
    ->Args({2048, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
