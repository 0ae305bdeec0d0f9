#pragma once

// What an engine benchmark reports beside its time, so that a figure can be
// read on any machine: the bytes one iteration touches, and the reference
// copy of CopyReference.h timed at the end of the same benchmark.
//
//   touched    bytes one iteration reads or writes, each counted once
//              however often the iteration comes back to it; the data it
//              walks, counted by the benchmark from the sizes it holds
//   bytes_per_second   touched over the iteration's time
//   copy_us    one reference copy (CopyReference.h), timed just after
//   x_copy     the iteration's time over the copy's
//   x_touched  the iteration's time over what a copy would take to touch
//              as many bytes (a copy touches its size twice: read and
//              written)
// The console prints the two ratios with an "s" behind them, as it does
// every inverted rate; they are plain ratios.
//
// A record counts as the cache lines it lies in: its first line (its own
// fields) and the lines of its channel entries and beam states, wherever
// they are; a table adds its key and record pointer per record.
#include "CDmxFixtureData.h"
#include "CopyReference.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>

namespace benchreference {

inline double recordBytes(const CDmxFixtureData &record)
{
    constexpr std::uintptr_t kLine = 64;
    struct Lines
    {
        std::uintptr_t first;
        std::uintptr_t end;
    };
    const auto linesOf = [](const void *at, std::size_t bytes) {
        const auto start = reinterpret_cast<std::uintptr_t>(at);
        return Lines{start / kLine, (start + std::max<std::size_t>(bytes, 1) + kLine - 1) / kLine};
    };
    Lines spans[] = {
        linesOf(&record, 1),
        linesOf(record.channelValues(), std::size_t(record.channelCount()) * sizeof(SChannelValue)),
        linesOf(record.beamStates(), std::size_t(record.beamCount()) * sizeof(SBeamState)),
    };
    std::sort(std::begin(spans), std::end(spans), [](const Lines &a, const Lines &b) { return a.first < b.first; });
    std::uintptr_t lines = 0;
    std::uintptr_t reached = 0;
    for (const Lines &span : spans) {
        const std::uintptr_t from = std::max(span.first, reached);
        if (span.end > from)
            lines += span.end - from;
        reached = std::max(reached, span.end);
    }
    return double(lines * kLine);
}

inline double tableBytes(const FixtureDataHash &table)
{
    double bytes = double(table.size()) * double(sizeof(FixtureDataHash::Pair));
    for (const CDmxFixtureData *record : table)
        bytes += recordBytes(*record);
    return bytes;
}

// The counters above, for a benchmark whose iteration touches `touched`
// bytes; call it after the timed loop. The library runs the loop several
// times, growing the count, and each run after this one starts with caches
// the copies emptied: one cold iteration among the many of the run it
// reports.
inline void report(benchmark::State &state, double touched)
{
    const double copy = copyreference::copy().seconds();
    const double copyTouchedPerSecond = 2.0 * double(copyreference::kTableBytes) / copy;
    state.counters["touched"] = touched;
    state.SetBytesProcessed(int64_t(touched * double(state.iterations())));
    state.counters["copy_us"] = copy * 1e6;
    // The iteration's time appears as the rate's divisor; inverted, the
    // quotient is that time over the copy's.
    const auto perIterationTime = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
    state.counters["x_copy"] = benchmark::Counter(copy, perIterationTime);
    state.counters["x_touched"] = benchmark::Counter(touched / copyTouchedPerSecond, perIterationTime);
}

// The copy alone, as a row of its own in every program that reports
// against it.
inline void BM_CopyReference(benchmark::State &state)
{
    copyreference::Copy &copy = copyreference::copy();
    for (auto _ : state)
        copy.once();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(copyreference::kTableBytes));
    state.SetLabel("memcpy of the merge table's size, from memory");
}
BENCHMARK(BM_CopyReference)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace benchreference
