/*
 * Keeps the engine lock, a recursive mutex, together with a record of who holds it. Both
 * constructors go through take, which locks, raises the thread's depth and notes the outermost
 * label; the destructor undoes this before it unlocks. Depth and intended pauses are counted per
 * thread, so the question check and the event pass judge the calling thread alone, while the
 * holder's label and the edit count can be read without the lock.
 */
#include "QTimerLocker.h"

#include <QCoreApplication>
#include <QtGlobal>

#include <atomic>

namespace {
std::atomic<const char *> g_holder{nullptr};
std::atomic<quint64> g_editHolds{0};
thread_local int t_depth = 0;
thread_local int t_intendedPauses = 0;
} // namespace

QRecursiveMutex &QTimerLocker::mutex()
{
    // Never destroyed: threads still running while the process exits may
    // take the lock after static destructors have begun.
    static QRecursiveMutex *m = new QRecursiveMutex;
    return *m;
}

QTimerLocker::QTimerLocker(const char *label)
{
    take(label);
    // Counted with the lock already held, so another thread's edit cannot move the count while a
    // tick is holding it.
    g_editHolds.fetch_add(1, std::memory_order_relaxed);
}

QTimerLocker::QTimerLocker(const char *label, EngineTickTag)
{
    take(label);
}

void QTimerLocker::take(const char *label)
{
    mutex().lock();
    ++t_depth;
    // Only a thread that has the lock writes the holder, so a label found here belongs to an outer
    // locker of this same thread.
    m_previousHolder = g_holder.load(std::memory_order_relaxed);
    // A missing label still marks the lock as held, so nested lockers keep
    // the outermost holder's name.
    if (!m_previousHolder)
        g_holder.store(label ? label : "", std::memory_order_relaxed);
}

QTimerLocker::~QTimerLocker()
{
    // Must come before the unlock: afterwards another thread may have stored its own label, which
    // this would wipe out.
    if (!m_previousHolder)
        g_holder.store(nullptr, std::memory_order_relaxed);
    --t_depth;
    mutex().unlock();
}

const char *QTimerLocker::holder()
{
    return g_holder.load(std::memory_order_relaxed);
}

quint64 QTimerLocker::editHolds()
{
    return g_editHolds.load(std::memory_order_relaxed);
}

bool QTimerLocker::heldByThisThread()
{
    return t_depth > 0;
}

QTimerLocker::IntendedPause::IntendedPause()
{
    ++t_intendedPauses;
}

QTimerLocker::IntendedPause::~IntendedPause()
{
    --t_intendedPauses;
}

void QTimerLocker::checkFreeForQuestion(const char *question)
{
    if (!heldByThisThread() || t_intendedPauses > 0)
        return;
    const char *held = holder();
#ifdef QT_NO_DEBUG
    // Read once, at the first question that gets this far; setting the variable later changes
    // nothing.
    static const bool fatal = qEnvironmentVariableIsSet("ZEN_LOCKED_QUESTION_FATAL");
#else
    const bool fatal = true;
#endif
    if (fatal)
        qFatal("%s asked with the engine lock held by %s", question, held ? held : "");
    qWarning("%s asked with the engine lock held by %s", question, held ? held : "");
}

void QTimerLocker::processEventsWhenFree(QEventLoop::ProcessEventsFlags flags, int maxTimeMs)
{
    if (heldByThisThread() || !QCoreApplication::instance())
        return;
    if (maxTimeMs < 0)
        QCoreApplication::processEvents(flags);
    else
        QCoreApplication::processEvents(flags, maxTimeMs);
}
