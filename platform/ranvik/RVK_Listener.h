#pragma once

#include <QRecursiveMutex>
#include <QVector>

// Base of every object the library calls back.
class RVK_Listener
{
public:
    virtual ~RVK_Listener() = default;
};

// The registered listeners of one notification source. Deliveries hold the
// lock for the whole round, so remove() returns only when no call to the
// removed listener is running on another thread; a listener that removes
// itself or another one during a delivery runs on the same thread, passes
// the recursive lock, and the round skips the removed one from then on.
template <typename L>
class RVK_ListenerSet
{
public:
    RVK_ListenerSet() { m_listeners.reserve(8); }

    void add(L *listener)
    {
        QMutexLocker lock(&m_mutex);
        if (listener && !m_listeners.contains(listener))
            m_listeners.append(listener);
    }

    bool remove(L *listener)
    {
        QMutexLocker lock(&m_mutex);
        const int i = m_listeners.indexOf(listener);
        if (i < 0)
            return false;
        m_listeners.remove(i);
        if (i <= m_cursor)
            --m_cursor;
        return true;
    }

    bool contains(L *listener) const
    {
        QMutexLocker lock(&m_mutex);
        return m_listeners.contains(listener);
    }

    int count() const
    {
        QMutexLocker lock(&m_mutex);
        return m_listeners.size();
    }

    template <typename Call>
    void deliver(Call call)
    {
        QMutexLocker lock(&m_mutex);
        const int outer = m_cursor;
        for (m_cursor = 0; m_cursor < m_listeners.size(); ++m_cursor)
            call(m_listeners.at(m_cursor));
        m_cursor = outer;
    }

private:
    mutable QRecursiveMutex m_mutex;
    QVector<L *> m_listeners;
    int m_cursor = -1;
};
