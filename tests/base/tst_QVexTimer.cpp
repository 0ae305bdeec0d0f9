#include <QtTest/QtTest>

#include "OutputPacer.h"
#include "QTimerLocker.h"
#include "QVexTimer.h"
#include "ThreadNames.h"
#include "ZenTestMain.h"
#include "CrashThreadStack.h"

#include <QElapsedTimer>
#include <QSemaphore>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include <time.h>

namespace {

// Ticks delivered by hand: tick() hands one expiry batch to the engine
// thread and returns once that thread has dealt with it, with the outcome;
// post() hands one over without waiting, as a period that ends while a tick
// runs.
class ManualTickSource : public QVexTimerTickSource
{
public:
    bool arm(int periodMs) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armedPeriod = periodMs;
        m_armed = true;
        m_changed.notify_all();
        return true;
    }
    quint64 waitForExpiry() override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_pending > 0 || m_interrupted; });
        if (m_interrupted)
            return 0;
        const quint64 n = m_pending;
        m_pending = 0;
        return n;
    }
    quint64 takeExpiries() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const quint64 n = m_pending;
        m_pending = 0;
        return n;
    }
    void tickHandled(bool tickRuns) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ran = tickRuns;
        m_outcomes << tickRuns;
        ++m_handled;
        m_changed.notify_all();
    }
    void interrupt() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_interrupted = true;
        m_changed.notify_all();
    }

    // False when the tick was dropped or the source is disarmed.
    bool tick(quint64 expiries = 1)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_armed || m_interrupted; });
        if (m_interrupted)
            return false;
        const int handledBefore = m_handled;
        m_pending = expiries;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_handled != handledBefore || m_interrupted; });
        return m_handled != handledBefore && m_ran;
    }
    void post(quint64 expiries = 1)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending += expiries;
        m_changed.notify_all();
    }
    // Every tickHandled so far: true where a tick ran, false where periods
    // were dropped.
    QList<bool> outcomes()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_outcomes;
    }
    int armedPeriod()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_armed; });
        return m_armedPeriod;
    }
    int handledCount()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_handled;
    }
    bool interrupted()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_interrupted;
    }
    void waitInterrupted()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [this] { return m_interrupted; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_armed = false;
    bool m_interrupted = false;
    int m_armedPeriod = -1;
    quint64 m_pending = 0;
    int m_handled = 0;
    bool m_ran = false;
    QList<bool> m_outcomes;
};

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Hand-made ticks that say when their period began.
class GridTickSource : public ManualTickSource
{
public:
    qint64 lastExpiryNs() const override { return grid.load(); }

    std::atomic<qint64> grid{-1};
};

// Notes the alternate signal stack of the thread that arms it.
class StackNotingSource : public ManualTickSource
{
public:
    bool arm(int periodMs) override
    {
        ::sigaltstack(nullptr, &armingStack);
        return ManualTickSource::arm(periodMs);
    }

    stack_t armingStack{};
};

// Spins (yielding) until the condition holds; the deadline only keeps a
// broken build from hanging the suite.
template <typename Pred>
bool eventually(Pred pred)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > 20000)
            return false;
        QThread::yieldCurrentThread();
    }
    return true;
}

constexpr qint64 kMs = 1000000;

// An engine callback that takes `duration` of the injected clock and can be
// held inside until the test lets it end.
struct ScriptedEngine
{
    std::atomic<qint64> now{0};
    std::atomic<qint64> duration{0};
    std::atomic<int> calls{0};
    std::atomic<bool> holdInside{false};
    std::atomic<bool> lastFinished{false};
    QSemaphore started;
    QSemaphore gate;

    QVexTimer::Callback callback()
    {
        return [this] {
            lastFinished = false;
            ++calls;
            now += duration.load();
            started.release();
            if (holdInside)
                gate.acquire();
            lastFinished = true;
        };
    }
    QVexTimer::Clock clock()
    {
        return [this] { return now.load(); };
    }
};

} // namespace

class TestQVexTimer : public QObject
{
    Q_OBJECT
private slots:
    void periodArmed_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("armed");
        QTest::newRow("0 means 40") << 0 << 40;
        QTest::newRow("40") << 40 << 40;
        QTest::newRow("20") << 20 << 20;
    }
    void periodArmed()
    {
        QFETCH(int, period);
        QFETCH(int, armed);
        auto *source = new ManualTickSource;
        QVexTimer timer([] {}, period, std::unique_ptr<QVexTimerTickSource>(source));
        QCOMPARE(source->armedPeriod(), armed);
        QCOMPARE(timer.period(), armed);
        QCOMPARE(QVexTimer::instance(), &timer);
    }

    // Every tick finds the worker idle here; the figure follows
    // trunc(t / 40 ms x 100 x 0.1 + previous x 0.9) whatever the period.
    void loadFigure_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("callbackMs");
        QTest::addColumn<QList<int>>("firstLoads");
        QTest::addColumn<int>("settled");
        QTest::newRow("50 ms") << 0 << 50 << QList<int>{12, 23, 33, 42, 50} << 116;
        QTest::newRow("50 ms, period 20") << 20 << 50 << QList<int>{12, 23, 33, 42, 50} << 116;
        QTest::newRow("4 ms") << 0 << 4 << QList<int>{1, 1, 1, 1, 1} << 1;
        QTest::newRow("40 ms") << 0 << 40 << QList<int>{10, 19, 27, 34, 40} << 91;
        QTest::newRow("0 ms") << 0 << 0 << QList<int>{0, 0, 0, 0, 0} << 0;
    }
    void loadFigure()
    {
        QFETCH(int, period);
        QFETCH(int, callbackMs);
        QFETCH(QList<int>, firstLoads);
        QFETCH(int, settled);
        ScriptedEngine engine;
        engine.duration = callbackMs * kMs;
        auto *source = new ManualTickSource;
        QVexTimer timer(engine.callback(), period, std::unique_ptr<QVexTimerTickSource>(source), engine.clock());
        QCOMPARE(timer.load(), 0);
        QList<int> loads;
        for (int i = 0; i < 80; ++i) {
            QVERIFY(eventually([&] { return timer.workerWaiting(); }));
            QVERIFY(source->tick());
            QVERIFY(eventually([&] { return engine.calls == i + 1 && timer.workerWaiting(); }));
            loads << timer.load();
        }
        QCOMPARE(loads.mid(0, 5), firstLoads);
        QCOMPARE(loads.last(), settled);
        QCOMPARE(loads.at(loads.size() - 2), settled);
    }

    // Ticks every 40 ms of the injected clock, a callback of 50 ms: the
    // period ending while it runs is dropped, so it runs on every second tick.
    void slowCallbackRunsEverySecondTick()
    {
        ScriptedEngine engine;
        engine.duration = 50 * kMs;
        engine.holdInside = true;
        auto *source = new ManualTickSource;
        QVexTimer timer(engine.callback(), 0, std::unique_ptr<QVexTimerTickSource>(source), engine.clock());

        bool running = false;
        qint64 runEnds = 0;
        QList<qint64> startTimes;
        for (int k = 0; k < 12; ++k) {
            const qint64 tickTime = k * 40 * kMs;
            if (running && tickTime >= runEnds) {
                engine.gate.release();
                QVERIFY(eventually([&] { return timer.workerWaiting(); }));
                running = false;
            }
            engine.now = std::max(engine.now.load(), tickTime);
            if (running) {
                // The engine thread sees this period only once the tick ends.
                source->post();
                continue;
            }
            QVERIFY(source->tick());
            engine.started.acquire();
            running = true;
            startTimes << tickTime;
            runEnds = tickTime + 50 * kMs;
        }
        engine.gate.release();
        QVERIFY(eventually([&] { return timer.workerWaiting(); }));

        const QList<bool> alternate{true, false, true, false, true, false, true, false, true, false, true, false};
        QCOMPARE(source->outcomes(), alternate);
        QCOMPARE(engine.calls.load(), 6);
        for (int i = 1; i < startTimes.size(); ++i)
            QCOMPARE(startTimes.at(i) - startTimes.at(i - 1), 80 * kMs);
        // Six callbacks of 50 ms: the sixth value of the 50 ms row.
        QCOMPARE(timer.load(), 57);
    }

    void ticksDuringEngineLockGiveOneCallback()
    {
        ScriptedEngine engine;
        auto *source = new ManualTickSource;
        QVexTimer timer(engine.callback(), 0, std::unique_ptr<QVexTimerTickSource>(source), engine.clock());
        QVERIFY(eventually([&] { return timer.workerWaiting(); }));
        {
            QTimerLocker gui("TestQVexTimer::handler ");
            QVERIFY(source->tick());
            // The engine thread is awake and blocked on the engine lock.
            QVERIFY(!timer.workerWaiting());
            for (int i = 0; i < 5; ++i) {
                source->post();
                QThread::msleep(2);
            }
            QCOMPARE(engine.calls.load(), 0);
        }
        QVERIFY(eventually([&] { return engine.calls == 1 && timer.workerWaiting(); }));
        // The five periods are dropped at once, and none is made up later.
        QCOMPARE(source->outcomes(), (QList<bool>{true, false}));
        QThread::msleep(20);
        QCOMPARE(engine.calls.load(), 1);
        QVERIFY(source->tick());
        QVERIFY(eventually([&] { return engine.calls == 2 && timer.workerWaiting(); }));
    }

    // What the wait for a tick sees: only a callback that takes the engine
    // lock after the call counts; one already running when it was called,
    // or none at all, lets it give up at its deadline; a stopped timer
    // answers at once.
    void waitForTickCountsOnlyALaterCallback_data()
    {
        QTest::addColumn<bool>("runningWhenAsked"); // a callback holds the lock when the wait starts
        QTest::addColumn<bool>("tickDuringWait");   // the scheduler wakes the worker during the wait
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<bool>("seen");
        QTest::addColumn<int>("calls");

        QTest::newRow("a tick during the wait") << false << true << false << true << 1;
        QTest::newRow("no tick") << false << false << false << false << 0;
        QTest::newRow("only the one running when asked") << true << false << false << false << 1;
        QTest::newRow("the one running, then a tick") << true << true << false << true << 2;
        QTest::newRow("stopped") << false << false << true << false << 0;
    }

    void waitForTickCountsOnlyALaterCallback()
    {
        QFETCH(bool, runningWhenAsked);
        QFETCH(bool, tickDuringWait);
        QFETCH(bool, stopped);

        ScriptedEngine engine;
        auto *source = new ManualTickSource;
        QVexTimer timer(engine.callback(), 0, std::unique_ptr<QVexTimerTickSource>(source), engine.clock());
        QVERIFY(eventually([&] { return timer.workerWaiting(); }));
        if (runningWhenAsked) {
            engine.holdInside = true;
            QVERIFY(source->tick());
            engine.started.acquire();
        }
        if (stopped)
            timer.stop();

        // The other side of the wait: let the running callback end, then
        // give ticks until the wait is over (the first may come before the
        // wait has begun on a busy machine).
        std::atomic<bool> over{false};
        std::thread other([&] {
            QThread::msleep(20);
            if (runningWhenAsked) {
                engine.holdInside = false;
                engine.gate.release();
                eventually([&] { return timer.workerWaiting(); });
            }
            while (tickDuringWait && !over) {
                source->tick();
                QThread::msleep(10);
            }
        });
        QElapsedTimer waited;
        waited.start();
        const bool seen = timer.waitForTick(stopped ? 5000 : 300);
        const qint64 ms = waited.elapsed();
        over = true;
        other.join();

        QTEST(seen, "seen");
        QFETCH(int, calls);
        if (tickDuringWait)
            QVERIFY2(engine.calls.load() >= calls, qPrintable(QString::number(engine.calls.load())));
        else
            QCOMPARE(engine.calls.load(), calls);
        if (stopped)
            QVERIFY2(ms < 1000, qPrintable(QString::number(ms)));
        else if (!seen)
            QVERIFY2(ms >= 250, qPrintable(QString::number(ms)));
    }

    void missedExpiriesGiveOneAttempt()
    {
        ScriptedEngine engine;
        auto *source = new ManualTickSource;
        QVexTimer timer(engine.callback(), 0, std::unique_ptr<QVexTimerTickSource>(source), engine.clock());
        QVERIFY(eventually([&] { return timer.workerWaiting(); }));
        QVERIFY(source->tick(3));
        QVERIFY(eventually([&] { return engine.calls == 1 && timer.workerWaiting(); }));
        QCOMPARE(source->handledCount(), 1);
        QCOMPARE(engine.calls.load(), 1);
    }

    void stopWaitsForTheRunningCallback()
    {
        ScriptedEngine engine;
        engine.holdInside = true;
        auto *source = new ManualTickSource;
        QVexTimer timer(engine.callback(), 0, std::unique_ptr<QVexTimerTickSource>(source), engine.clock());
        QVERIFY(eventually([&] { return timer.workerWaiting(); }));
        QVERIFY(source->tick());
        engine.started.acquire();

        // Lets the callback end only once stop() is under way.
        std::thread releaser([&] {
            source->waitInterrupted();
            engine.gate.release();
        });
        timer.stop();
        const bool finishedWhenStopReturned = engine.lastFinished;
        releaser.join();

        QVERIFY(finishedWhenStopReturned);
        QVERIFY(!source->tick());
        QCOMPARE(engine.calls.load(), 1);
        QCOMPARE(timer.load(), 0);
        QVERIFY(!timer.workerWaiting());
    }

    void stopWhileIdleRunsNoFurtherCallback()
    {
        ScriptedEngine engine;
        auto *source = new ManualTickSource;
        {
            QVexTimer timer(engine.callback(), 0, std::unique_ptr<QVexTimerTickSource>(source), engine.clock());
            QVERIFY(eventually([&] { return timer.workerWaiting(); }));
            QVERIFY(source->tick());
            QVERIFY(eventually([&] { return engine.calls == 1 && timer.workerWaiting(); }));
            timer.stop();
            QCOMPARE(engine.calls.load(), 1);
        }
        QCOMPARE(engine.calls.load(), 1);
        QCOMPARE(QVexTimer::instance(), static_cast<QVexTimer *>(nullptr));
    }

    void destructorWithoutStop()
    {
        ScriptedEngine engine;
        auto *timer = new QVexTimer(engine.callback(), 0, std::make_unique<ManualTickSource>(), engine.clock());
        QCOMPARE(QVexTimer::instance(), timer);
        delete timer;
        QCOMPARE(QVexTimer::instance(), static_cast<QVexTimer *>(nullptr));
        QCOMPARE(engine.calls.load(), 0);
    }

    void callbackHoldsTheEngineLock()
    {
        ScriptedEngine engine;
        std::atomic<bool> lockHeldInside{false};
        std::atomic<bool> labelSeen{false};
        auto *source = new ManualTickSource;
        QVexTimer timer(
            [&] {
                // Another thread cannot take the engine lock meanwhile.
                bool taken = false;
                std::thread other([&] {
                    taken = QTimerLocker::mutex().try_lock();
                    if (taken)
                        QTimerLocker::mutex().unlock();
                });
                other.join();
                lockHeldInside = !taken;
                labelSeen = QByteArray(QTimerLocker::holder()) == "QVexTimerWorker::processFunction ";
                ++engine.calls;
            },
            0, std::unique_ptr<QVexTimerTickSource>(source), engine.clock());
        QVERIFY(eventually([&] { return timer.workerWaiting(); }));
        QVERIFY(source->tick());
        QVERIFY(eventually([&] { return engine.calls == 1 && timer.workerWaiting(); }));
        QVERIFY(lockHeldInside);
        QVERIFY(labelSeen);
        QCOMPARE(QTimerLocker::holder(), static_cast<const char *>(nullptr));
    }

    // A stack overflow reaches the crash handler only on an alternate signal
    // stack, and the kernel gives a new thread none: the engine thread makes
    // its own, before it arms the source and for every tick.
    void threadHasItsOwnSignalStack()
    {
        stack_t tickStack{};
        stack_t ownStack{};
        ::sigaltstack(nullptr, &ownStack);
        std::atomic<int> calls{0};
        auto *source = new StackNotingSource;
        QVexTimer timer([&] {
            ::sigaltstack(nullptr, &tickStack);
            ++calls;
        }, 0, std::unique_ptr<QVexTimerTickSource>(source));
        QCOMPARE(source->armedPeriod(), 40);
        QVERIFY(eventually([&] { return timer.workerWaiting(); }));
        QVERIFY(source->tick());
        QVERIFY(eventually([&] { return calls == 1; }));
        timer.stop();

        for (const stack_t &stack : {source->armingStack, tickStack}) {
            QVERIFY(!(stack.ss_flags & SS_DISABLE));
            QVERIFY(stack.ss_sp);
            QVERIFY(stack.ss_size >= CrashThreadStack::Size);
        }
        QCOMPARE(source->armingStack.ss_sp, tickStack.ss_sp);
        QVERIFY(tickStack.ss_sp != ownStack.ss_sp);
    }

    // The system's timer read without waiting, as after a tick: nothing
    // while no period has ended, else every period that has, once; a wait
    // afterwards gets the next period. Interrupted, the wait answers 0.
    void fdSourceTakesThePeriodsATickOverran()
    {
        QVexTimerFdSource source;
        QCOMPARE(source.takeExpiries(), quint64(0));
        QVERIFY(source.arm(200));
        QCOMPARE(source.takeExpiries(), quint64(0));
        QThread::msleep(650);
        QVERIFY(source.takeExpiries() >= 3);
        QCOMPARE(source.takeExpiries(), quint64(0));
        QVERIFY(source.waitForExpiry() >= 1);
        source.interrupt();
        QCOMPARE(source.waitForExpiry(), quint64(0));
    }

    // The grid the source reports is the one the kernel keeps: whole
    // periods from the first expiry, however late they are read.
    void fdSourceReportsItsGrid()
    {
        QVexTimerFdSource source;
        const qint64 before = monotonicNs();
        QVERIFY(source.arm(30));
        QCOMPARE(source.lastExpiryNs(), qint64(-1));
        QVERIFY(source.waitForExpiry() >= 1);
        const qint64 first = source.lastExpiryNs();
        QVERIFY(first >= before + 30 * kMs);
        QVERIFY(first <= monotonicNs());
        QThread::msleep(100);
        const quint64 later = source.takeExpiries();
        QVERIFY(later >= 3);
        QCOMPARE(source.lastExpiryNs() - first, qint64(later) * 30 * kMs);
        const quint64 next = source.waitForExpiry();
        QCOMPARE(source.lastExpiryNs() - first, qint64(later + next) * 30 * kMs);
    }

    // A tick ready 12 ms into its period holds its frames a margin longer;
    // the next, ready at once, holds them as long, and the load figure
    // counts only the work. A long period, so that a slow machine cannot
    // push the first tick past where pacing stops.
    void framesLeaveAtTheLatestRecentReadiness()
    {
        std::atomic<int> calls{0};
        std::atomic<qint64> ready{0};
        std::atomic<qint64> left{0};
        std::atomic<qint64> busyNs{0};
        auto *source = new GridTickSource;
        QVexTimer timer(
            [&] {
                const qint64 busyUntil = source->grid.load() + busyNs.load();
                while (monotonicNs() < busyUntil) {
                }
                ready = monotonicNs();
                QVexTimer::paceOutput();
                left = monotonicNs();
                ++calls;
            },
            400, std::unique_ptr<QVexTimerTickSource>(source));

        busyNs = 12 * kMs;
        QVERIFY(eventually([&] { return timer.workerWaiting(); }));
        source->grid = monotonicNs();
        QVERIFY(source->tick());
        QVERIFY(eventually([&] { return calls == 1 && timer.workerWaiting(); }));
        const qint64 offset = ready - source->grid + OutputPacer::marginFor(ready - source->grid);
        QVERIFY(offset < 150 * kMs);
        QVERIFY(left - source->grid >= offset);
        const int loadAfterWork = timer.load();
        QVERIFY(loadAfterWork >= 2);

        busyNs = 0;
        source->grid = monotonicNs();
        QVERIFY(source->tick());
        QVERIFY(eventually([&] { return calls == 2 && timer.workerWaiting(); }));
        QVERIFY(left - source->grid >= offset);
        // Counting the ~12 ms held back would have raised it.
        QVERIFY(timer.load() <= loadAfterWork);
    }

    // Outside a callback of the live scheduler there is nothing to pace.
    // The live scheduler's last tick began a minute from now: its own
    // thread would hold frames until then, a call from here returns at once
    // (well before, however busy the machine).
    void paceOutputElsewhereReturns()
    {
        QVexTimer::paceOutput();
        auto *source = new GridTickSource;
        std::atomic<int> calls{0};
        QVexTimer timer([&] { ++calls; }, 0, std::unique_ptr<QVexTimerTickSource>(source));
        QVERIFY(eventually([&] { return timer.workerWaiting(); }));
        source->grid = monotonicNs() + 60000 * kMs;
        QVERIFY(source->tick());
        QVERIFY(eventually([&] { return calls == 1 && timer.workerWaiting(); }));
        QElapsedTimer elapsed;
        elapsed.start();
        QVexTimer::paceOutput();
        QVERIFY(elapsed.elapsed() < 30000);
    }

    // The system's own timer: the engine ticks on one thread, which carries
    // its name, and wakes once a tick, not by way of a second thread.
    void realTimerTicksOnNamedThread()
    {
        std::atomic<int> calls{0};
        QVexTimer timer([&] { ++calls; });
        QTRY_VERIFY_WITH_TIMEOUT(zentest::threadNames().contains(QStringLiteral("QVexTimerWorker")), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(calls >= 3, 10000);
        QCOMPARE(zentest::threadNames().filter(QStringLiteral("QVexTimer")),
                 QStringList{QStringLiteral("QVexTimerWorker")});
        timer.stop();
        const int after = calls;
        QCOMPARE(calls.load(), after);
        // The thread has ended when stop() returns, but the kernel lists it
        // until it has finished exiting.
        QTRY_VERIFY_WITH_TIMEOUT(!zentest::threadNames().contains(QStringLiteral("QVexTimerWorker")), 10000);
    }
};

ZEN_TEST_GUILESS_MAIN(TestQVexTimer)
#include "tst_QVexTimer.moc"
