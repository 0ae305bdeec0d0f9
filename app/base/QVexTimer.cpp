#include "QVexTimer.h"

#include "CEngineActivity.h"
#include "QTimerLocker.h"
#include "platform/crash/CrashThreadStack.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

#include <chrono>

#include <pthread.h>
#include <sched.h>

std::atomic<QVexTimer *> QVexTimer::s_instance{nullptr};

namespace {

// Taken by the engine thread only when the load figure changed, which at a
// steady tick is never.
QMutex loadWatchMutex;
CEngineActivity *loadWatchActivity = nullptr;

// The tick must start on time even while other threads of the program are
// busy on the same core.
constexpr int kWorkerRealTimePriority = 80;

void tryRealTime(int priority)
{
    sched_param param{};
    param.sched_priority = priority;
    // Refused without the right to real-time scheduling: the thread simply
    // keeps its normal policy.
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
}

qint64 steadyNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

QVexTimer::QVexTimerWorker::QVexTimerWorker(Callback callback, Clock clock, QVexTimerTickSource *source,
                                            int periodMs)
    : m_callback(std::move(callback)),
      m_clock(clock ? std::move(clock) : Clock(&steadyNanoseconds)),
      m_source(source),
      m_period(periodMs)
{
    setObjectName(QStringLiteral("QVexTimerWorker"));
}

QVexTimer::QVexTimerWorker::~QVexTimerWorker()
{
    stop();
}

void QVexTimer::QVexTimerWorker::stop()
{
    m_stop.store(true);
    m_source->interrupt();
    // A running callback is allowed to end; the loop then sees the flag.
    wait();
}

void QVexTimer::QVexTimerWorker::run()
{
    CrashThreadStack::prepare();
    tryRealTime(kWorkerRealTimePriority);
    if (!m_source->arm(m_period))
        return; // no timer: the program runs without engine ticks
    while (!m_stop.load()) {
        m_waiting.store(true);
        // Expiries missed while this thread was held up give one tick, not
        // several: lost ticks are never made up.
        const quint64 expiries = m_source->waitForExpiry();
        if (expiries == 0 || m_stop.load())
            break;
        m_waiting.store(false);
        m_source->tickHandled(true);
        runCallback();
        // Periods that ended while the tick ran (or waited for the engine
        // lock) found the engine busy: dropped, so the next tick starts on
        // the grid instead of right after this one.
        if (!m_stop.load() && m_source->takeExpiries() > 0)
            m_source->tickHandled(false);
    }
    m_waiting.store(false);
}

void QVexTimer::QVexTimerWorker::runCallback()
{
    const qint64 t0 = m_clock();
    {
        QTimerLocker engine("QVexTimerWorker::processFunction ", QTimerLocker::EngineTick);
        {
            QMutexLocker count(&m_countMutex);
            ++m_startedCount;
        }
        m_callback();
    }
    {
        QMutexLocker count(&m_countMutex);
        ++m_endedCount;
        m_callbackEnded.wakeAll();
    }
    const qint64 t1 = m_clock();
    const qint64 micros = (t1 - t0) / 1000;
    // Always against the 40 ms budget, whatever the period.
    const float sample = float(micros) / 40000.0f * 100.0f * 0.1f;
    const int before = m_load.load(std::memory_order_relaxed);
    const int after = int(sample + float(before) * 0.9f);
    m_load.store(after, std::memory_order_relaxed);
    if (after != before)
        QVexTimer::noteLoadChanged();
}

bool QVexTimer::QVexTimerWorker::waitForCallback(int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QMutexLocker count(&m_countMutex);
    // Callbacks run one after the other: the next to start is this one.
    const quint64 next = m_startedCount + 1;
    while (m_endedCount < next) {
        if (!m_callbackEnded.wait(&m_countMutex, deadline))
            return m_endedCount >= next;
    }
    return true;
}

QVexTimer::QVexTimer(Callback callback, int periodMs, std::unique_ptr<QVexTimerTickSource> source, Clock clock)
    : m_period(periodMs == 0 ? DefaultPeriodMs : periodMs),
      m_source(source ? std::move(source) : std::make_unique<QVexTimerFdSource>())
{
    auto *worker = new QVexTimerWorker(std::move(callback), std::move(clock), m_source.get(), m_period);
    worker->start(QThread::TimeCriticalPriority);
    m_worker.store(worker);
    s_instance.store(this);
    noteLoadChanged();
}

QVexTimer::~QVexTimer()
{
    stop();
    QVexTimer *self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

void QVexTimer::stop()
{
    // GUI thread only, as the constructor: nothing else takes the worker.
    QVexTimerWorker *worker = m_worker.exchange(nullptr);
    delete worker;
    m_source->interrupt();
    // The figure reads 0 from here on.
    if (worker)
        noteLoadChanged();
}

void QVexTimer::setLoadWatch(CEngineActivity *watch)
{
    QMutexLocker lock(&loadWatchMutex);
    CEngineActivity *before = loadWatchActivity;
    loadWatchActivity = watch;
    // A watcher asleep on the watch it lost would never be woken again.
    if (before && before != watch)
        before->noteTick();
}

void QVexTimer::dropLoadWatch(CEngineActivity *watch)
{
    QMutexLocker lock(&loadWatchMutex);
    if (loadWatchActivity == watch)
        loadWatchActivity = nullptr;
}

CEngineActivity *QVexTimer::loadWatch()
{
    QMutexLocker lock(&loadWatchMutex);
    return loadWatchActivity;
}

void QVexTimer::noteLoadChanged()
{
    QMutexLocker lock(&loadWatchMutex);
    if (loadWatchActivity)
        loadWatchActivity->noteTick();
}

int QVexTimer::load() const
{
    const QVexTimerWorker *worker = m_worker.load();
    return worker ? worker->load() : 0;
}

bool QVexTimer::waitForTick(int timeoutMs)
{
    // Only stop(), on this same thread, takes the worker away.
    QVexTimerWorker *worker = m_worker.load();
    return worker && worker->waitForCallback(timeoutMs);
}

bool QVexTimer::workerWaiting()
{
    QVexTimerWorker *worker = m_worker.load();
    return worker && worker->isWaiting();
}
