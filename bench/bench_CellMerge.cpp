// The engine's merges on the whole-program rig (bench/whole-program.sh):
// 8,192 RGB cells over 64 universes, a steps scene holding a colour and a
// dimmer for every cell, a colour effect's table over the first 48 universes
// and a chaser's dimmers over the last 16. One tick resets the merge table
// and merges the steps scene in one walk, then merges the effect and the
// chaser over it, as the engine does with the three scenes playing.
//
// With evict:1 a 32 MB walk between ticks pushes the tables out of the
// caches first, as the plan refresh, the racks and the paint do between two
// ticks of the running program; there the merges wait on memory for every
// record, and here the look-ahead of each walk is what the figure shows.
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXFixture.h"
#include "QVexColor.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "CacheEviction.h"

namespace {

constexpr int kUniverses = 64;
constexpr int kCellsPerUniverse = 128;
constexpr int kCells = kUniverses * kCellsPerUniverse;
constexpr int kEffectCells = 48 * kCellsPerUniverse;

struct CellRig
{
    std::unique_ptr<CFPXFixture> profile;
    std::vector<std::unique_ptr<CDmxFixture>> fixtures;
    FixtureDataHash steps;
    FixtureDataHash effect;
    FixtureDataHash chaser;
    FixtureDataHash table;
    CacheEviction eviction;
    int frame = 0;
    bool ok = false;

    CellRig()
    {
        QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        profile = std::make_unique<CFPXFixture>(QStringLiteral(":/FPXFiles/RGB.fpx2"), false);
        fixtures.reserve(kCells);
        for (int i = 0; i < kCells; ++i) {
            auto fixture = std::make_unique<CDmxFixture>(profile.get());
            fixture->setAddress(CDmxAddr(quint16(1 + 3 * (i % kCellsPerUniverse)), quint8(1 + i / kCellsPerUniverse)));
            fixtures.push_back(std::move(fixture));
        }
        for (int i = 0; i < kCells; ++i) {
            CDmxFixture *fixture = fixtures[size_t(i)].get();
            auto *record = new CDmxFixtureData(fixture);
            const float x = float(i % kCellsPerUniverse) / float(kCellsPerUniverse);
            const float y = float(i / kCellsPerUniverse) / float(kUniverses);
            record->setBeamColor(QVexColor::fromRgbF(x, y, 1.0f - x, 1.0f), -1);
            record->setBeamDimmer(1.0f, -1);
            steps.insert(fixture, record);
        }
        for (int i = 0; i < kCells; ++i) {
            CDmxFixture *fixture = fixtures[size_t(i)].get();
            if (i < kEffectCells)
                effect.insert(fixture, new CDmxFixtureData(fixture));
            else
                chaser.insert(fixture, new CDmxFixtureData(fixture));
        }
        paint();
        tick();
        ok = profile->channelCount() == 3 && table.size() == kCells;
    }

    ~CellRig()
    {
        freeFixtureDataHash(table);
        freeFixtureDataHash(steps);
        freeFixtureDataHash(effect);
        freeFixtureDataHash(chaser);
        fixtures.clear();
    }

    // The effect's next frame of colours and the chaser's next dimmers, as
    // their racks write them before the merge.
    void paint()
    {
        ++frame;
        int i = 0;
        for (CDmxFixtureData *record : qAsConst(effect)) {
            const float t = float((i * 7 + frame * 13) % 360) / 360.0f;
            record->setBeamColor(QVexColor::fromRgbF(t, 1.0f - t, 0.5f, 1.0f), 0);
            ++i;
        }
        for (CDmxFixtureData *record : qAsConst(chaser)) {
            record->setBeamDimmer((i + frame) % 16 == 0 ? 1.0f : 0.0f, 0);
            ++i;
        }
    }

    void tick()
    {
        resetAndMergeFixtureDataHash(table, steps);
        mergeFixtureDataHash(table, effect);
        mergeFixtureDataHash(table, chaser);
    }

    void evict() { eviction.walk(); }
};

CellRig &rig()
{
    static CellRig r;
    return r;
}

void BM_CellMergeTick(benchmark::State &state)
{
    CellRig &r = rig();
    if (!r.ok) {
        state.SkipWithError("the RGB cell profile could not be read");
        return;
    }
    const bool evict = state.range(0) != 0;
    const long before = g_allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        state.PauseTiming();
        r.paint();
        if (evict)
            r.evict();
        state.ResumeTiming();
        r.tick();
    }
    const long made = g_allocations.load(std::memory_order_relaxed) - before;
    state.counters["allocs"] = benchmark::Counter(double(made), benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_CellMergeTick)->ArgName("evict")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
