// One whole engine tick of the controller (device poll, merge, mixers,
// render, overrides, Art-Net output, visualizer copy, edit overlay) on the
// full rig of BenchTickRig.h, and each of its parts alone. The first
// argument is the number of fixtures each of the 64 scenes drives; the
// second runs the scene advance on the thread pool (1) or on the engine
// thread (0). "allocs" counts heap allocations per tick in the timed loop.
#include "CDmxBufferSet.h"
#include "CDmxDataLink.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>

#include "AllocationCounter.h"
#include "BenchReference.h"
#include "BenchTickRig.h"

namespace {

benchtick::Rig &rig()
{
    static benchtick::Rig r;
    return r;
}

void countAllocations(benchmark::State &state, long before)
{
    const long made = g_allocations.load(std::memory_order_relaxed) - before;
    state.counters["allocs"] = benchmark::Counter(double(made), benchmark::Counter::kAvgIterations);
}

// What one tick reads or writes, each byte once: the engine's table (merge,
// mixers and render), every playing scene's own table (written by its
// advance, read by the merge), the step tables the scenes read (the step
// each is in and, for the share of the time it fades, the next one), the
// universes (rendered, sent, copied) and the visualizer's copy of the first
// 40. The fixtures, profiles and the scenes' bookkeeping are left out.
double tickBytes(benchtick::Rig &r)
{
    CZentrova5Project &project = r.project();
    double bytes = benchreference::tableBytes(project.fixtureData());
    for (CSceneLive *scene : project.playingScenes()) {
        bytes += benchreference::tableBytes(scene->outputFixtureDatas());
        const auto *rack = dynamic_cast<const CRackForSceneWithSteps *>(scene->rack(0));
        if (!rack || rack->steps().isEmpty())
            continue;
        double steps = 0.0;
        for (const CStep *step : rack->steps()) {
            const double fade = step->fadeTime().msecs();
            const double span = fade + step->waitTime().msecs();
            steps += benchreference::tableBytes(step->fixtureDatas()) * (1.0 + (span > 0.0 ? fade / span : 0.0));
        }
        bytes += steps / double(rack->steps().size());
    }
    const CDmxBufferSet &universes = project.universeBuffers();
    for (const QByteArray &universe : universes.buffers)
        bytes += double(universe.size());
    if (r.services().link)
        bytes += double(std::min(universes.buffers.size(), 40)) * 512.0;
    return bytes;
}

// Whole ticks of the rig as built, after one that settles it, with the
// allocations of the timed ones.
void timeTicks(benchmark::State &state, benchtick::Rig &r)
{
    r.tick();
    const long before = g_allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        r.tick();
        benchmark::ClobberMemory();
    }
    countAllocations(state, before);
    benchreference::report(state, tickBytes(r));
}

void BM_Tick(benchmark::State &state)
{
    benchtick::Rig &r = rig();
    if (!r.ok()) {
        state.SkipWithError("the bench rig could not be set up (profile or sink)");
        return;
    }
    r.build(int(state.range(0)));
    r.project().setParallelScenes(state.range(1) != 0);
    timeTicks(state, r);
    r.project().setParallelScenes(false);
    state.SetLabel(QStringLiteral("64 scenes x %1 fixtures, %2 Art-Net ports, %3")
                       .arg(state.range(0))
                       .arg(r.artNetPorts())
                       .arg(state.range(1) ? QStringLiteral("pool") : QStringLiteral("one core"))
                       .toStdString());
}
BENCHMARK(BM_Tick)
    ->Args({128, 0})
    ->Args({128, 1})
    ->Args({512, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The whole tick with the steps' and scenes' tables in the patch's order
// (0) or in the fixtures' UUID order (1), the order a project file lists
// them in: every merge of a scene into the engine's table then finds its
// records by hashing instead of one after the other.
void BM_TickTableOrder(benchmark::State &state)
{
    benchtick::Rig &r = rig();
    if (!r.ok()) {
        state.SkipWithError("the bench rig could not be set up (profile or sink)");
        return;
    }
    r.build(128, state.range(0) != 0);
    r.project().setParallelScenes(false);
    timeTicks(state, r);
    state.SetLabel(state.range(0) ? "tables in UUID order" : "tables in patch order");
}
BENCHMARK(BM_TickTableOrder)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();

enum Part { Poll, Scenes, Advance, Mixers, Render, Send, Link, Count };

const char *partName(int part)
{
    switch (part) {
    case Poll: return "device poll";
    case Scenes: return "scene advance, merge and mixers";
    case Advance: return "scene advance alone";
    case Mixers: return "group mixers alone";
    case Render: return "DMX calculation";
    case Send: return "Art-Net output";
    case Link: return "visualizer copy";
    default: return "";
    }
}

// The parts of the tick, one at a time, on one core.
void BM_TickPart(benchmark::State &state)
{
    benchtick::Rig &r = rig();
    if (!r.ok()) {
        state.SkipWithError("the bench rig could not be set up (profile or sink)");
        return;
    }
    r.build(128);
    r.project().setParallelScenes(false);
    r.tick();
    CZentrova5Project &project = r.project();
    HardwareOutputManager *output = r.output();
    CDmxDataLink *link = r.services().link ? r.services().link->dmxData() : nullptr;
    const int part = int(state.range(0));
    const long before = g_allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        switch (part) {
        case Poll:
            output->pollPorts();
            break;
        case Scenes:
            benchtick::clock() += 40;
            project.computeScenes();
            break;
        case Advance:
            benchtick::clock() += 40;
            for (CSceneLive *scene : project.playingScenes())
                scene->tick();
            break;
        case Mixers:
            project.applySettings();
            break;
        case Render:
            project.CalculateDmx();
            break;
        case Send:
            output->setUniverseBuffers(&project.universeBuffers());
            output->sendDmx();
            break;
        case Link:
            // As the tick sends them; the frame stands still here, as on an
            // idle tick.
            if (link)
                link->sendUniverses(project.universeBuffers().buffers, 40);
            break;
        default:
            break;
        }
        benchmark::ClobberMemory();
    }
    countAllocations(state, before);
    state.SetLabel(partName(part));
}
BENCHMARK(BM_TickPart)->DenseRange(0, Count - 1)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
