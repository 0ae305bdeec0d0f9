// The engine's output path, run every 40 ms: the merge table is reset, the
// playing scenes are merged into it and every patched fixture's record is
// rendered into the universes. The rig is 100 full universes: 2,000 moving
// lights of 25 channels (16-bit pan, tilt and dimmer, six colour emitters,
// shutter, iris and eleven plain channels), 20 to a universe.
#include "CDmxBufferSet.h"
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFixtureAddr.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "BenchReference.h"
#include "BenchSpotProfile.h"

namespace {

// Measures merging and rendering apart and as one tick, on a rig that the benchmarks share. The
// rig writes a profile to a temporary folder, loads it, patches the fixtures and fills sixteen
// scenes with one record for each fixture. merge() folds the scenes into table and render() reads
// table to fill output, so a render shows whatever the last merge left. A rig that could not load
// its profile keeps ok false, and the benchmarks then skip.
constexpr int kUniverses = 100;
constexpr int kFixturesPerUniverse = 20;
constexpr int kFixtures = kUniverses * kFixturesPerUniverse;
constexpr int kChannels = benchspot::kChannels;
constexpr int kAbsoluteScenes = 8;
constexpr int kFadingScenes = 4;
constexpr int kRelativeScenes = 4;
constexpr float kFadeRatio = 0.37f;

struct Rig
{
    QTemporaryDir folder;
    // The fixtures are built on a raw pointer to this profile, so it is declared before them and
    // goes after them.
    std::unique_ptr<CFPXFixture> profile;
    std::vector<std::unique_ptr<CDmxFixture>> fixtures;
    std::vector<FixtureDataHash> scenes; // absolute, then fading, then relative
    FixtureDataHash table;
    CDmxBufferSet output;
    bool ok = false;

    Rig() : output(kUniverses)
    {
        CFixtureAddr::setUniverseMaximum(kUniverses);
        QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        const QString path = folder.filePath(QStringLiteral("BenchSpot.xml"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(benchspot::profileDocument()) < 0)
            return;
        // Closing flushes the document to disk before the profile reads it by path.
        file.close();
        profile = std::make_unique<CFPXFixture>(path, false);
        if (profile->channelCount() != kChannels)
            return;

        fixtures.reserve(kFixtures);
        for (int i = 0; i < kFixtures; ++i) {
            auto fixture = std::make_unique<CDmxFixture>(profile.get());
            // Both numbers count from 1: fixture 45 gets universe 45 / 20 + 1 = 3 and address 5 *
            // 25 + 1 = 126. The last fixture of a universe starts at 476 and ends at 500, inside
            // the 512 channels.
            const int universe = i / kFixturesPerUniverse + 1;
            const int address = (i % kFixturesPerUniverse) * kChannels + 1;
            fixture->setAddress(CDmxAddr(quint16(address), quint8(universe)));
            fixtures.push_back(std::move(fixture));
        }
        const int sceneCount = kAbsoluteScenes + kFadingScenes + kRelativeScenes;
        // Scenes 12 to 15 are the relative ones; merge() relies on this order.
        for (int s = 0; s < sceneCount; ++s)
            scenes.push_back(makeScene(s, s >= kAbsoluteScenes + kFadingScenes));
        // The render benchmark never merges, so the table must be filled once here.
        tick();
        ok = true;
    }

    ~Rig()
    {
        // Records are made from fixtures and fixtures from the profile, so they are let go in that
        // order.
        freeFixtureDataHash(table);
        for (FixtureDataHash &scene : scenes)
            freeFixtureDataHash(scene);
        fixtures.clear();
    }

    // Every fixture, every beam value and every channel: a full scene.
    FixtureDataHash makeScene(int s, bool relative)
    {
        FixtureDataHash scene;
        for (int i = 0; i < kFixtures; ++i) {
            CDmxFixture *fixture = fixtures[size_t(i)].get();
            auto *data = new CDmxFixtureData(fixture);
            // Relative scenes get values close to the middle: a spread of 0 gives 0.4, 0.5 stays
            // 0.5 and 1 gives 0.6.
            const auto value = [&](int salt) {
                const float v = benchspot::spread(i, s, salt);
                return relative ? 0.4f + v * 0.2f : v;
            };
            QVexColor colour;
            for (int k = 0; k < QVexColor::Intensity; ++k)
                colour.setComponent(k, value(k));
            colour.setComponent(QVexColor::Intensity, 1.0f);
            data->setBeamColor(colour, 0);
            data->setBeamDimmer(value(10), 0);
            data->setBeamPan(value(11), 0);
            data->setBeamTilt(value(12), 0);
            data->setBeamIris(value(13), 0);
            data->setBeamShutter(SBeamState::ShutterOpen, 0);
            for (int c = 14; c < kChannels; ++c) {
                const CFPXChannel *channel = profile->channelAt(c);
                // The preset depends on fixture and scene: with three presets, fixture 5 in scene
                // 2 takes (5 + 2) % 3 = 1. The channel must have at least one preset, or the
                // remainder divides by zero.
                CFPXPreset *preset = channel->findPreset((i + s) % channel->presetCount());
                data->channelValueAt(c) = SChannelValue{preset, value(c)};
            }
            scene.insert(fixture, data);
        }
        return scene;
    }

    // As the engine merges: the reset and the first plain merge in one walk.
    void merge()
    {
        resetAndMergeFixtureDataHash(table, scenes[0]);
        // s runs on through all three loops: 1 to 7 are plain, 8 to 11 fading and 12 to 15
        // relative, as the constructor stored them.
        int s = 1;
        for (int n = 1; n < kAbsoluteScenes; ++n)
            mergeFixtureDataHash(table, scenes[size_t(s++)]);
        for (int n = 0; n < kFadingScenes; ++n)
            fadeMergeFixtureDataHash(table, scenes[size_t(s++)], kFadeRatio);
        for (int n = 0; n < kRelativeScenes; ++n)
            relativeMergeFixtureDataHash(table, scenes[size_t(s++)]);
    }

    void render()
    {
        output.clear();
        for (const CDmxFixtureData *record : qAsConst(table)) {
            if (record->fixture()->isPatched())
                record->render(output);
        }
    }

    void tick()
    {
        merge();
        render();
    }
};

Rig &rig()
{
    // Built on the first call and kept for all benchmarks; ready() makes that call ahead of the
    // timed loops, so the set-up is not measured.
    static Rig r;
    return r;
}

// Allocations per iteration of the loop just run.
void countAllocations(benchmark::State &state, long before)
{
    const long made = g_allocations.load(std::memory_order_relaxed) - before;
    state.counters["allocs"] = benchmark::Counter(double(made), benchmark::Counter::kAvgIterations);
}

// SkipWithError marks the run as failed but does not leave the caller, so each benchmark must
// return when this gives false.
bool ready(benchmark::State &state)
{
    if (!rig().ok)
        state.SkipWithError("the bench profile could not be loaded");
    return rig().ok;
}

void BM_RenderAllUniverses(benchmark::State &state)
{
    if (!ready(state))
        return;
    Rig &r = rig();
    // Read after rig() so that building the rig does not count.
    const long before = g_allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        r.render();
        benchmark::DoNotOptimize(r.output.buffers[0].constData());
    }
    countAllocations(state, before);
    // The label's strings allocate too, so they are made after the count is taken.
    state.SetLabel(QStringLiteral("%1 fixtures x %2 channels").arg(kFixtures).arg(kChannels).toStdString());
}
BENCHMARK(BM_RenderAllUniverses)->Unit(benchmark::kMillisecond);

void BM_MergeSixteenScenes(benchmark::State &state)
{
    if (!ready(state))
        return;
    Rig &r = rig();
    const long before = g_allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        r.merge();
        benchmark::ClobberMemory();
    }
    countAllocations(state, before);
    // The merge reads every scene's table and reads and writes its own.
    double touched = benchreference::tableBytes(r.table);
    for (const FixtureDataHash &scene : r.scenes)
        touched += benchreference::tableBytes(scene);
    benchreference::report(state, touched);
    state.SetLabel("reset, 8 absolute, 4 fading, 4 relative");
}
BENCHMARK(BM_MergeSixteenScenes)->Unit(benchmark::kMillisecond);

// Where the merge spends its time: the reset and sixteen merges of one kind,
// each scene's table in memory as the tick finds it.
void BM_MergeSixteenOfOneKind(benchmark::State &state)
{
    if (!ready(state))
        return;
    Rig &r = rig();
    const int kind = int(state.range(0));
    const long before = g_allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        // Unlike in merge(), the reset is a step of its own here, so all sixteen scenes go through
        // the function being timed, whatever kind they were filled for.
        resetFixtureDataHash(r.table);
        for (const FixtureDataHash &scene : r.scenes) {
            if (kind == 0)
                mergeFixtureDataHash(r.table, scene);
            else if (kind == 1)
                fadeMergeFixtureDataHash(r.table, scene, kFadeRatio);
            else
                relativeMergeFixtureDataHash(r.table, scene);
        }
        benchmark::ClobberMemory();
    }
    countAllocations(state, before);
    // Indexed by kind, so the order must match the branches above and the range of the
    // registration.
    static const char *names[] = {"absolute", "fading", "relative"};
    state.SetLabel(names[kind]);
}
// DenseRange includes both ends: three runs, for kinds 0, 1 and 2.
BENCHMARK(BM_MergeSixteenOfOneKind)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_EngineTick(benchmark::State &state)
{
    if (!ready(state))
        return;
    Rig &r = rig();
    const long before = g_allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        r.tick();
        benchmark::DoNotOptimize(r.output.buffers[0].constData());
    }
    countAllocations(state, before);
}
BENCHMARK(BM_EngineTick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
