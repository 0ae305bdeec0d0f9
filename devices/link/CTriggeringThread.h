#pragma once

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>

class CZov3E2;

namespace zov3e2 {

// Runs the poll cycles of the link, at the owner's pollPeriodMs(), until
// stopped.
class CTriggeringThread : public QThread
{
    Q_OBJECT
public:
    explicit CTriggeringThread(CZov3E2 *owner);
    ~CTriggeringThread() override;

    // Returns once the loop has ended: a thread cut off while it holds a
    // segment lock would leave the other program waiting for ever.
    void stop();

protected:
    void run() override;

private:
    CZov3E2 *m_owner;
    std::atomic<bool> m_stop{false};
    QMutex m_sleepMutex;
    QWaitCondition m_wake;
};

} // namespace zov3e2
