// The plan's refresh of every beam from the show's records, as the view runs
// it after each computed frame, here on one thread: 8,192 RGB cells over 64
// universes (the whole-program rig) whose records a colour effect rewrote,
// so that nearly every beam changes colour. "Still" refreshes records that
// kept their values since the last refresh, as a chaser between its steps
// does. With evict:1 a 32 MB walk between frames pushes the beams, records
// and fixtures out of the caches first, as the engine, the effects and the
// paint do in the running program.
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXFixture.h"
#include "CFixtureBeam.h"
#include "CShow.h"
#include "QVexColor.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"

#include <benchmark/benchmark.h>

#include <QColor>
#include <QCoreApplication>

#include <memory>
#include <vector>

namespace {

constexpr int kCells = 8192;
constexpr int kCellsPerUniverse = 128;

class OneThreadShow : public CShow
{
public:
    OneThreadShow() { m_parallelRender = false; }
};

struct RefreshRig
{
    std::unique_ptr<CFPXFixture> profile;
    std::unique_ptr<OneThreadShow> show;
    std::vector<CDmxFixtureData *> records;
    std::vector<char> eviction = std::vector<char>(32 << 20, 1);
    int frame = 0;

    RefreshRig()
    {
        QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        profile.reset(new CFPXFixture(QStringLiteral(":/FPXFiles/RGB.fpx2"), false));
        show = std::make_unique<OneThreadShow>();
        show->SetUniverseCount(kCells / kCellsPerUniverse);
        QList<CFixture *> fixtures;
        for (int i = 0; i < kCells; ++i) {
            CDmxFixture *fixture = QtVexCore::instance()->coreBuilder()->createFixture(profile.get());
            fixture->setIndex(i + 1);
            fixture->setAddress(CDmxAddr(quint16(1 + 3 * (i % kCellsPerUniverse)), quint16(1 + i / kCellsPerUniverse)));
            fixtures.append(fixture);
        }
        show->AddFixtures(fixtures);
        for (CFixture *fixture : show->GetFixtures()) {
            records.push_back(show->fixtureData().value(fixture));
            records.back()->setBeamDimmer(1.0f, 0);
        }
        colour();
        // The first refresh makes every beam's pictures.
        show->RenderFixtureBeams();
    }

    ~RefreshRig()
    {
        // The fixtures point into the profile.
        show.reset();
    }

    // Another frame of a moving rainbow.
    void colour()
    {
        ++frame;
        for (size_t i = 0; i < records.size(); ++i) {
            const QColor c = QColor::fromHsv((int(i) * 7 + frame * 13) % 360, 255, 255);
            records[i]->setBeamColor(QVexColor::fromQColor(c), 0);
        }
    }

    void evict()
    {
        for (size_t i = 0; i < eviction.size(); i += 64)
            eviction[i] = char(eviction[i] + 1);
        benchmark::DoNotOptimize(eviction.data());
    }
};

RefreshRig &rig()
{
    static RefreshRig r;
    return r;
}

void BM_PlanRefreshFrames(benchmark::State &state)
{
    RefreshRig &r = rig();
    const bool evict = state.range(0) != 0;
    for (auto _ : state) {
        state.PauseTiming();
        r.colour();
        if (evict)
            r.evict();
        state.ResumeTiming();
        r.show->RenderFixtureBeams();
    }
    state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_PlanRefreshFrames)->ArgName("evict")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PlanRefreshStill(benchmark::State &state)
{
    RefreshRig &r = rig();
    const bool evict = state.range(0) != 0;
    r.show->RenderFixtureBeams();
    for (auto _ : state) {
        if (evict) {
            state.PauseTiming();
            r.evict();
            state.ResumeTiming();
        }
        r.show->RenderFixtureBeams();
    }
    state.SetItemsProcessed(state.iterations() * kCells);
}
BENCHMARK(BM_PlanRefreshStill)->ArgName("evict")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
