#include "CEngineActivity.h"

#include <QMutexLocker>

void CEngineActivity::noteTick()
{
    // Sequentially consistent on both sides: either this tick sees the sleep
    // or the sleeper sees this tick, so a change is never left unshown.
    m_ticks.fetch_add(1);
    if (!m_asleep.load() || !m_asleep.exchange(false))
        return;
    QMutexLocker lock(&m_wakeMutex);
    if (m_wake)
        m_wake();
}

bool CEngineActivity::sleep(quint64 seenTicks)
{
    m_asleep.store(true);
    if (m_ticks.load() == seenTicks)
        return true;
    m_asleep.store(false);
    return false;
}

void CEngineActivity::setWake(Wake wake)
{
    QMutexLocker lock(&m_wakeMutex);
    m_wake = std::move(wake);
}
