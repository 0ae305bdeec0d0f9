#pragma once

#include <QMutex>
#include <QObject>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

#include "QVexTimerTickSource.h"

// The engine's scheduler: every period (40 ms unless told otherwise) the
// scheduler thread tries to wake the worker, which runs the callback under
// the engine lock. A tick that finds the worker still busy with the previous
// one is dropped, never queued, so a slow engine lowers the frame rate
// instead of piling up work.
class QVexTimer : public QObject
{
public:
    using Callback = std::function<void()>;
    // Steady nanoseconds; the load figure is measured with it.
    using Clock = std::function<qint64()>;

    static constexpr int DefaultPeriodMs = 40;

    class QVexTimerWorker : public QThread
    {
    public:
        QVexTimerWorker(Callback callback, Clock clock);
        // Lets a running callback finish; no callback starts afterwards.
        ~QVexTimerWorker() override;

        // Started: the worker waits for ticks from here on.
        void waitUntilReady();
        // Called by the tick: true when the worker was waiting and now runs.
        bool tryWake();
        bool isWaiting();
        int load() const { return m_load.load(std::memory_order_relaxed); }
        // See QVexTimer::waitForTick.
        bool waitForCallback(int timeoutMs);

    protected:
        void run() override { processFunction(); }

    private:
        void processFunction();

        Callback m_callback;
        Clock m_clock;
        std::atomic<bool> m_stop{false};
        QMutex m_mutex;
        QWaitCondition m_wake;
        QMutex m_readyMutex;
        QWaitCondition m_readyCondition;
        bool m_ready = false;
        std::atomic<int> m_load{0};
        // Callbacks that took the engine lock and that ended.
        QMutex m_countMutex;
        QWaitCondition m_callbackEnded;
        quint64 m_startedCount = 0;
        quint64 m_endedCount = 0;
    };

    // A period of 0 means 40 ms. Without a source the system's monotonic
    // timer ticks; without a clock the steady clock measures. GUI thread.
    explicit QVexTimer(Callback callback, int periodMs = 0,
                       std::unique_ptr<QVexTimerTickSource> source = nullptr, Clock clock = Clock());
    ~QVexTimer() override;

    // No tick runs once this returns; a running one is finished first.
    void stop();

    // Percent of the 40 ms budget the callback takes, smoothed; 0 once
    // stopped.
    int load() const;
    int period() const { return m_period; }

    // Waits until a callback that takes the engine lock after this call has
    // ended, at most timeoutMs; true when one did. A project just read can
    // go out before the screens are built for it. GUI thread, without the
    // engine lock (the callback waits for it): false once stopped.
    bool waitForTick(int timeoutMs);
    // The one live scheduler, or null.
    static QVexTimer *instance() { return s_instance.load(); }

    // True while the worker waits for a tick. Takes the worker's mutex for
    // an instant, so a real tick at that moment would be dropped: tests only.
    bool workerWaiting();

private:
    void schedule();
    bool onTick();

    int m_period;
    std::unique_ptr<QVexTimerTickSource> m_source;
    std::unique_ptr<QThread> m_scheduler;
    // Held by the scheduler thread around each tick attempt, so stop() never
    // deletes the worker under it.
    QMutex m_tickMutex;
    std::atomic<QVexTimerWorker *> m_worker{nullptr};

    static std::atomic<QVexTimer *> s_instance;
};
