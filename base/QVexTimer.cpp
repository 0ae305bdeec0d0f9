#include "QVexTimer.h"

#include "CEngineActivity.h"
#include "QTimerLocker.h"
#include "CrashThreadStack.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include <pthread.h>
#include <sched.h>
#include <time.h>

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
      m_period(periodMs),
      // Past three eighths of the period a frame is sent as soon as it is
      // ready: holding it longer would cost more delay than the steadiness
      // is worth.
      m_pacer(qint64(periodMs) * 1000000 * 3 / 8)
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
        m_tickGridNs = m_source->lastExpiryNs();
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
    m_pacedNs = 0;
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
    const qint64 micros = std::max<qint64>(0, t1 - t0 - m_pacedNs) / 1000;
    // Always against the 40 ms budget, whatever the period.
    const float sample = float(micros) / 40000.0f * 100.0f * 0.1f;
    const int before = m_load.load(std::memory_order_relaxed);
    const int after = int(sample + float(before) * 0.9f);
    m_load.store(after, std::memory_order_relaxed);
    if (after != before)
        QVexTimer::noteLoadChanged();
}

void QVexTimer::QVexTimerWorker::paceOutput()
{
    if (m_tickGridNs < 0)
        return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const qint64 nowNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    const qint64 ready = nowNs - m_tickGridNs;
    const qint64 offset = m_pacer.sendOffset(ready);
    if (offset <= ready)
        return;
    const qint64 untilNs = m_tickGridNs + offset;
    timespec until{};
    until.tv_sec = time_t(untilNs / 1000000000);
    until.tv_nsec = long(untilNs % 1000000000);
    const qint64 w0 = m_clock();
    // An absolute deadline: a signal that cuts the sleep short resumes it
    // to the same moment.
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    m_pacedNs += m_clock() - w0;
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

void QVexTimer::paceOutput()
{
    QVexTimer *timer = s_instance.load();
    QVexTimerWorker *worker = timer ? timer->m_worker.load() : nullptr;
    if (worker && QThread::currentThread() == worker)
        worker->paceOutput();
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
