#include "CTriggeringThread.h"

#include "CSharedMemory.h"
#include "CZov3E2.h"
#include "Zov3E2_SharedSettings.h"

#include <QMutexLocker>

namespace zov3e2 {

namespace {
constexpr unsigned long kPollPeriodMs = 40;
constexpr quint64 kSummaryCycles = 75;
std::atomic<quint64> g_cycleCounter{0};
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
        m_stop = true;
        m_wake.wakeAll();
    }
    wait();
}

void CTriggeringThread::run()
{
    while (!m_stop) {
        {
            QMutexLocker lock(&m_sleepMutex);
            if (!m_stop)
                m_wake.wait(&m_sleepMutex, kPollPeriodMs);
        }
        if (m_stop)
            break;
        bool dmxNew = false, fixturesNew = false, positionsNew = false, settingsNew = false;
        if (Zov3E2_SharedSettings *settings = m_owner->settings())
            settings->poll(&dmxNew, &fixturesNew, &positionsNew, &settingsNew);
        if (logLevel.load(std::memory_order_relaxed) != 0)
            continue;
        const quint64 cycle = ++g_cycleCounter;
        if (fixturesNew)
            qDebug() << "Zov3E2 : Changes detected on the patched fixtures.";
        if (cycle < kSummaryCycles)
            continue;
        g_cycleCounter = 0;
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
