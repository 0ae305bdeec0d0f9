// The real scheduler (timerfd source, the engine thread at its real-time
// priority) running the whole engine tick of BenchTickRig.h for 500 ticks.
// Reported: how far each tick start lies from the 40 ms grid the timer was
// armed on (median, p99, largest, in microseconds), the ticks dropped
// because the previous one still ran or the thread woke late, and the
// tick's own length. Timing is measured here, never asserted.
#include "QVexTimer.h"
#include "QVexTimerTickSource.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSemaphore>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "BenchTickRig.h"

namespace {

// Runs the engine tick from a real timer and compares when ticks began with when they were due.
// The benchmark thread sleeps on a semaphore while the timer's callback records each tick's start
// and length; GridSource sits between timer and callback and notes the grid's origin and the lost
// periods. After the last tick the timer is stopped, and only then are the records turned into
// counters.
constexpr int kTicks = 500;
// The grid arithmetic and the 40 added to the bench clock for each tick assume the same period;
// change them together.
constexpr qint64 kPeriodNs = 40000000;

// A monotonic clock, so setting the system time cannot distort the differences.
qint64 steadyNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The program's own tick source, noting where its grid starts and every
// period the engine thread did not turn into a tick.
class GridSource : public QVexTimerFdSource
{
public:
    bool arm(int periodMs) override
    {
        // Taken just before arming, so the measured distances include the short time arming itself
        // takes.
        armedAt.store(steadyNs());
        return QVexTimerFdSource::arm(periodMs);
    }
    quint64 waitForExpiry() override
    {
        const quint64 n = QVexTimerFdSource::waitForExpiry();
        // The count covers expiries since the last wait: 3 means two periods went by unserved. The
        // test also keeps 0 from wrapping in the unsigned subtraction.
        if (n > 1)
            missed.fetch_add(long(n - 1));
        return n;
    }
    void tickHandled(bool tickRuns) override
    {
        if (!tickRuns)
            busy.fetch_add(1);
    }

    // Atomic because the engine thread counts while the benchmark thread reads.
    std::atomic<qint64> armedAt{0};
    std::atomic<long> missed{0};
    std::atomic<long> busy{0};
};

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t i = size_t(std::ceil(p * double(values.size()))) - 1;
    return values[std::min(i, values.size() - 1)];
}

void BM_TickSchedule(benchmark::State &state)
{
    static benchtick::Rig rig;
    if (!rig.ok()) {
        state.SkipWithError("the bench rig could not be set up (profile or sink)");
        return;
    }
    rig.build(int(state.range(0)));
    rig.project().setParallelScenes(state.range(1) != 0);

    for (auto _ : state) {
        std::vector<qint64> starts;
        std::vector<qint64> lengths;
        // Reserved up front so that no tick pays for a reallocation.
        starts.reserve(kTicks + 8);
        lengths.reserve(kTicks + 8);
        QSemaphore done;
        bool finished = false;
        // The timer takes ownership below; this pointer is valid only while the timer lives, so
        // the counters are read inside its block.
        auto *source = new GridSource;
        {
            QVexTimer timer(
                [&] {
                    const qint64 t0 = steadyNs();
                    // The timer may fire again before it is stopped; such calls must leave the
                    // vectors alone, as the other thread is about to read them.
                    if (finished)
                        return;
                    // Advances only for ticks that run, so a dropped period does not make the
                    // scenes jump.
                    benchtick::clock() += 40;
                    Zentrova5Engine::runTick(rig.project(), rig.services());
                    starts.push_back(t0);
                    lengths.push_back(steadyNs() - t0);
                    if (int(starts.size()) == kTicks) {
                        finished = true;
                        done.release();
                    }
                },
                0, std::unique_ptr<QVexTimerTickSource>(source));
            done.acquire();
            timer.stop();
            // From first to last start lie 499 periods, about 19.96 s when nothing is dropped.
            state.SetIterationTime(double(starts.back() - starts.front()) / 1e9);

            const qint64 grid = source->armedAt.load();
            std::vector<double> distances;
            distances.reserve(starts.size());
            for (qint64 t : starts) {
                // Adding half a period rounds to the nearest grid line: 83 ms after the origin
                // gives (83 + 20) / 40 = 2, a distance of 3 ms. No distance can exceed 20 ms; a
                // later start counts towards the next line.
                const qint64 k = (t - grid + kPeriodNs / 2) / kPeriodNs;
                distances.push_back(double(std::llabs(t - grid - k * kPeriodNs)) / 1000.0);
            }
            std::vector<double> ms;
            for (qint64 l : lengths)
                ms.push_back(double(l) / 1e6);
            const qint64 first = (starts.front() - grid + kPeriodNs / 2) / kPeriodNs;
            const qint64 last = (starts.back() - grid + kPeriodNs / 2) / kPeriodNs;
            state.counters["ticks"] = double(starts.size());
            state.counters["grid_periods"] = double(last - first + 1);
            // With a first line of 1 and a last of 503, 503 periods held 500 ticks, so 3 were
            // dropped.
            state.counters["dropped"] = double(last - first + 1 - qint64(starts.size()));
            state.counters["busy_drops"] = double(source->busy.load());
            state.counters["late_wakes"] = double(source->missed.load());
            state.counters["p50_us"] = percentile(distances, 0.50);
            state.counters["p99_us"] = percentile(distances, 0.99);
            state.counters["max_us"] = percentile(distances, 1.0);
            state.counters["tick_p50_ms"] = percentile(ms, 0.50);
            state.counters["tick_p99_ms"] = percentile(ms, 0.99);
        }
    }
    rig.project().setParallelScenes(false);
    state.SetLabel(QStringLiteral("500 ticks, 64 scenes x %1 fixtures, %2")
                       .arg(state.range(0))
                       .arg(state.range(1) ? QStringLiteral("pool") : QStringLiteral("one core"))
                       .toStdString());
}
// One iteration already holds all 500 ticks, and its time is the one set by hand above.
BENCHMARK(BM_TickSchedule)
    ->Args({128, 0})
    ->Args({128, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
