// The plan's refresh of every beam from the show's records, as the view runs
// it after each computed frame, here on one thread: 8,192 RGB cells over 64
// universes (the whole-program rig) whose records a colour effect rewrote,
// so that nearly every beam changes colour. "Still" refreshes records that
// kept their values since the last refresh, as a chaser between its steps
// does. With evict:1 a 32 MB walk between frames pushes the beams, records
// and fixtures out of the caches first, as the engine, the effects and the
// paint do in the running program. "Elsewhere" has a thread on another CPU
// write the records before each refresh, as the engine thread does every
// tick (new colours for Frames, the same values again for Still): the
// refresh then waits on lines another core holds, which the one-thread
// cases never show.
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXFixture.h"
#include "CFixtureBeam.h"
#include "CShow.h"
#include "CacheEviction.h"
#include "QVexColor.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"

#include <benchmark/benchmark.h>

#include <QColor>
#include <QCoreApplication>

#include <pthread.h>
#include <sched.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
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
    CacheEviction eviction;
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
        paint(false);
    }

    // The engine writes the dimmer as well as the colour every tick.
    void paint(bool dimmers)
    {
        for (size_t i = 0; i < records.size(); ++i) {
            if (dimmers)
                records[i]->setBeamDimmer(1.0f, 0);
            const QColor c = QColor::fromHsv((int(i) * 7 + frame * 13) % 360, 255, 255);
            records[i]->setBeamColor(QVexColor::fromQColor(c), 0);
        }
    }

    void evict() { eviction.walk(); }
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

// The first two CPUs this process may use, or -1 when it has only one.
std::pair<int, int> twoCpus()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return {-1, -1};
    int first = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed))
            continue;
        if (first >= 0)
            return {first, cpu};
        first = cpu;
    }
    return {-1, -1};
}

void pinTo(pthread_t thread, int cpu)
{
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(cpu, &one);
    pthread_setaffinity_np(thread, sizeof one, &one);
}

// Writes the rig's records on its own CPU when asked, and says when done.
class Writer
{
public:
    explicit Writer(int cpu)
        : m_thread([this] { run(); })
    {
        pinTo(m_thread.native_handle(), cpu);
    }

    ~Writer()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    void write(bool newFrame)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_newFrame = newFrame;
        m_asked = true;
        m_wake.notify_one();
        m_wake.wait(lock, [this] { return !m_asked; });
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_asked || m_quit; });
            if (m_quit)
                return;
            RefreshRig &r = rig();
            r.frame += m_newFrame ? 1 : 0;
            r.paint(true);
            m_asked = false;
            m_wake.notify_one();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_asked = false;
    bool m_newFrame = false;
    bool m_quit = false;
    std::thread m_thread;
};

void refreshWrittenElsewhere(benchmark::State &state, bool newFrames)
{
    const std::pair<int, int> cpus = twoCpus();
    if (cpus.first < 0) {
        state.SkipWithError("needs two CPUs (taskset -c A,B)");
        return;
    }
    RefreshRig &r = rig();
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    pthread_getaffinity_np(pthread_self(), sizeof allowed, &allowed);
    pinTo(pthread_self(), cpus.first);
    {
        Writer writer(cpus.second);
        r.show->RenderFixtureBeams();
        for (auto _ : state) {
            state.PauseTiming();
            writer.write(newFrames);
            state.ResumeTiming();
            r.show->RenderFixtureBeams();
        }
    }
    pthread_setaffinity_np(pthread_self(), sizeof allowed, &allowed);
    state.SetItemsProcessed(state.iterations() * kCells);
}

void BM_PlanRefreshFramesElsewhere(benchmark::State &state)
{
    refreshWrittenElsewhere(state, true);
}
BENCHMARK(BM_PlanRefreshFramesElsewhere)->Unit(benchmark::kMillisecond);

void BM_PlanRefreshStillElsewhere(benchmark::State &state)
{
    refreshWrittenElsewhere(state, false);
}
BENCHMARK(BM_PlanRefreshStillElsewhere)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
