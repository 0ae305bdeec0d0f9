#pragma once

#include <QMutex>
#include <QObject>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

#include "OutputPacer.h"
#include "QVexTimerTickSource.h"

class CEngineActivity;

// The engine's scheduler: every period (40 ms unless told otherwise) one
// thread wakes on the tick source and runs the callback under the engine
// lock itself. Periods that end while a callback still runs are dropped,
// never queued, so a slow engine lowers the frame rate instead of piling up
// work, and the next tick keeps to the grid.
class QVexTimer : public QObject
{
public:
    using Callback = std::function<void()>;
    // Steady nanoseconds; the load figure is measured with it.
    using Clock = std::function<qint64()>;

    static constexpr int DefaultPeriodMs = 40;

    // The engine thread: waits for the source and runs each tick.
    class QVexTimerWorker : public QThread
    {
    public:
        QVexTimerWorker(Callback callback, Clock clock, QVexTimerTickSource *source, int periodMs);
        // See stop().
        ~QVexTimerWorker() override;

        // Lets a running callback finish; no callback starts afterwards.
        void stop();
        bool isWaiting() const { return m_waiting.load(); }
        int load() const { return m_load.load(std::memory_order_relaxed); }
        // See QVexTimer::waitForTick.
        bool waitForCallback(int timeoutMs);
        // See QVexTimer::paceOutput.
        void paceOutput();

    protected:
        void run() override;

    private:
        void runCallback();

        Callback m_callback;
        Clock m_clock;
        QVexTimerTickSource *m_source;
        int m_period;
        OutputPacer m_pacer;
        // When the running tick's period began (the source's clock), -1 when
        // the source does not say; and how long its frames were held back,
        // which the load figure leaves out.
        qint64 m_tickGridNs = -1;
        qint64 m_pacedNs = 0;
        std::atomic<bool> m_stop{false};
        std::atomic<bool> m_waiting{false};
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

    // Called by the callback just before the tick's frames leave: waits
    // until their steady place in the period (see OutputPacer), counted from
    // when the tick's period began. Nothing when called elsewhere than in a
    // callback of the live scheduler, or when its source keeps no grid.
    static void paceOutput();

    // True while the engine thread waits for a tick: tests only.
    bool workerWaiting();

    // Told (noteTick) each time the load figure of the live scheduler
    // changes, and when a scheduler starts or stops: the load gauge sleeps
    // on it while its figure stands still. One watch for the program; a
    // watch set to null or replaced is not called once this returns (a
    // replaced one is told once more, so that it does not sleep on it).
    static void setLoadWatch(CEngineActivity *watch);
    // Takes the watch away when it is this one.
    static void dropLoadWatch(CEngineActivity *watch);
    static CEngineActivity *loadWatch();
    static void noteLoadChanged();

private:
    int m_period;
    std::unique_ptr<QVexTimerTickSource> m_source;
    std::atomic<QVexTimerWorker *> m_worker{nullptr};

    static std::atomic<QVexTimer *> s_instance;
};
