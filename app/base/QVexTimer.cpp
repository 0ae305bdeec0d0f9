#include "QVexTimer.h"

#include "QTimerLocker.h"
#include "platform/crash/CrashThreadStack.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

#include <chrono>

#include <pthread.h>
#include <sched.h>

std::atomic<QVexTimer *> QVexTimer::s_instance{nullptr};

namespace {

// The scheduler sits one step above the worker: it must decide a tick on
// time even while the worker is busy on the same core, or a late tick would
// find the worker idle and so be queued after all.
constexpr int kWorkerRealTimePriority = 80;
constexpr int kSchedulerRealTimePriority = 81;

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

QVexTimer::QVexTimerWorker::QVexTimerWorker(Callback callback, Clock clock)
    : m_callback(std::move(callback)), m_clock(clock ? std::move(clock) : Clock(&steadyNanoseconds))
{
    setObjectName(QStringLiteral("QVexTimerWorker"));
}

QVexTimer::QVexTimerWorker::~QVexTimerWorker()
{
    while (isRunning()) {
        m_stop.store(true);
        if (m_mutex.tryLock()) {
            m_wake.wakeAll();
            m_mutex.unlock();
        }
        // A running callback is allowed to end; the loop then sees the flag.
        wait(100);
    }
}

void QVexTimer::QVexTimerWorker::waitUntilReady()
{
    QMutexLocker lock(&m_readyMutex);
    while (!m_ready)
        m_readyCondition.wait(&m_readyMutex);
}

bool QVexTimer::QVexTimerWorker::tryWake()
{
    // The worker holds its mutex except while it waits, so getting it proves
    // the worker is idle. Busy: this tick is lost.
    if (!m_mutex.tryLock())
        return false;
    m_wake.wakeAll();
    m_mutex.unlock();
    return true;
}

bool QVexTimer::QVexTimerWorker::isWaiting()
{
    if (!m_mutex.tryLock())
        return false;
    m_mutex.unlock();
    return true;
}

void QVexTimer::QVexTimerWorker::processFunction()
{
    CrashThreadStack::prepare();
    tryRealTime(kWorkerRealTimePriority);
    m_mutex.lock();
    {
        QMutexLocker lock(&m_readyMutex);
        m_ready = true;
        m_readyCondition.wakeAll();
    }
    while (!m_stop.load()) {
        m_wake.wait(&m_mutex);
        // Woken to stop: no tick after stop was asked for.
        if (m_stop.load())
            break;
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
        m_load.store(int(sample + float(m_load.load(std::memory_order_relaxed)) * 0.9f),
                     std::memory_order_relaxed);
    }
    m_mutex.unlock();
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
    auto *worker = new QVexTimerWorker(std::move(callback), std::move(clock));
    worker->start(QThread::TimeCriticalPriority);
    worker->waitUntilReady();
    m_worker.store(worker);

    m_scheduler.reset(QThread::create([this] { schedule(); }));
    m_scheduler->setObjectName(QStringLiteral("QVexTimerScheduler"));
    m_scheduler->start(QThread::HighPriority);

    s_instance.store(this);
}

QVexTimer::~QVexTimer()
{
    stop();
    m_scheduler->wait();
    m_scheduler.reset();
    QVexTimer *self = this;
    s_instance.compare_exchange_strong(self, nullptr);
}

void QVexTimer::schedule()
{
    CrashThreadStack::prepare();
    tryRealTime(kSchedulerRealTimePriority);
    if (!m_source->arm(m_period))
        return; // no timer: the program runs without engine ticks
    // Expiries missed while this thread was held up give one attempt, not
    // several: lost ticks are never made up.
    while (m_source->waitForExpiry() > 0)
        m_source->tickHandled(onTick());
}

bool QVexTimer::onTick()
{
    QMutexLocker lock(&m_tickMutex);
    QVexTimerWorker *worker = m_worker.load();
    return worker && worker->tryWake();
}

void QVexTimer::stop()
{
    m_source->interrupt();
    QVexTimerWorker *worker;
    {
        QMutexLocker lock(&m_tickMutex);
        worker = m_worker.exchange(nullptr);
    }
    delete worker;
}

int QVexTimer::load() const
{
    const QVexTimerWorker *worker = m_worker.load();
    return worker ? worker->load() : 0;
}

bool QVexTimer::waitForTick(int timeoutMs)
{
    // Not under m_tickMutex: the scheduler takes it to wake the worker. Only
    // stop(), on this same thread, takes the worker away.
    QVexTimerWorker *worker = m_worker.load();
    return worker && worker->waitForCallback(timeoutMs);
}

bool QVexTimer::workerWaiting()
{
    QMutexLocker lock(&m_tickMutex);
    QVexTimerWorker *worker = m_worker.load();
    return worker && worker->isWaiting();
}
