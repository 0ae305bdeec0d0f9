/*
 * Keeps one recursive lock for the process and a label that nested lockers leave to the outermost
 * one.
 */
#include "QTimerLocker.h"

#include <atomic>

namespace {
std::atomic<const char *> g_holder{nullptr};
}

QRecursiveMutex &QTimerLocker::mutex()
{
    static QRecursiveMutex m;
    return m;
}

QTimerLocker::QTimerLocker(const char *label)
{
    mutex().lock();
    m_previousHolder = g_holder.load(std::memory_order_relaxed);
    if (!m_previousHolder)
        g_holder.store(label, std::memory_order_relaxed);
}

QTimerLocker::~QTimerLocker()
{
    if (!m_previousHolder)
        g_holder.store(nullptr, std::memory_order_relaxed);
    mutex().unlock();
}

const char *QTimerLocker::holder()
{
    // Read without the mutex, so another thread can name a stuck holder.
    return g_holder.load(std::memory_order_relaxed);
}
