/*
 * Drives the link's poll cycles on a thread of its own. run() sleeps on a wait condition, has the
 * shared settings poll, and then asks the owner how long to sleep next. stop() ends the loop and
 * joins the thread; CZov3E2 calls it before deleting the settings object, which the loop uses
 * without a lock.
 */
#include "CTriggeringThread.h"

#include "CSharedMemory.h"
#include "CZov3E2.h"
#include "Zov3E2_SharedSettings.h"

#include <QMutexLocker>

namespace zov3e2 {

namespace {
// The change summary goes out every three seconds, whatever the cycle.
constexpr quint64 kSummaryMs = 3000;
std::atomic<quint64> g_msSinceSummary{0};
} // namespace

CTriggeringThread::CTriggeringThread(CZov3E2 *owner) : m_owner(owner)
{
    setObjectName(QStringLiteral("Zov3E2"));
}

CTriggeringThread::~CTriggeringThread()
{
    stop();
}

void CTriggeringThread::stop()
{
    {
        QMutexLocker lock(&m_sleepMutex);
        // Set under the mutex that run() holds while it tests the flag, so the wake-up cannot fall
        // between that test and the wait and leave stop() waiting out a whole period.
        m_stop = true;
        m_wake.wakeAll();
    }
    wait();
}

void CTriggeringThread::run()
{
    // The first cycle attaches the data segments: it comes at the full
    // pace whoever is there.
    int period = CZov3E2::kPollPeriodMs;
    while (!m_stop) {
        {
            QMutexLocker lock(&m_sleepMutex);
            if (!m_stop)
                m_wake.wait(&m_sleepMutex, static_cast<unsigned long>(period));
        }
        if (m_stop)
            break;
        bool dmxNew = false, fixturesNew = false, positionsNew = false, settingsNew = false;
        if (Zov3E2_SharedSettings *settings = m_owner->settings())
            settings->poll(&dmxNew, &fixturesNew, &positionsNew, &settingsNew);
        // The wait that has just ended, read before period takes its next value. Counting
        // milliseconds keeps the summary at three seconds at either pace: 75 cycles of 40 ms or 15
        // of 200 ms.
        const quint64 elapsedMs = quint64(period);
        period = m_owner->pollPeriodMs();
        if (logLevel.load(std::memory_order_relaxed) != 0)
            continue;
        const quint64 sinceSummaryMs = g_msSinceSummary += elapsedMs;
        if (fixturesNew)
            qDebug() << "Zov3E2 : Changes detected on the patched fixtures.";
        if (sinceSummaryMs < kSummaryMs)
            continue;
        g_msSinceSummary = 0;
        if (dmxNew && settingsNew)
            qDebug() << "Zov3E2 : Changes detected on the DMX data and the settings.";
        else if (dmxNew)
            qDebug() << "Zov3E2 : Changes detected on the DMX data.";
        else if (settingsNew)
            qDebug() << "Zov3E2 : Changes detected on the settings.";
    }
}

} // namespace zov3e2

#include "moc_CTriggeringThread.cpp"
