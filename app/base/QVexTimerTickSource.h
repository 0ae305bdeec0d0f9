#pragma once

#include <QtGlobal>

// Where the engine's ticks come from. The scheduler thread arms the source
// once and then blocks in waitForExpiry for each tick; tests put in their own
// source to deliver ticks one at a time.
class QVexTimerTickSource
{
public:
    virtual ~QVexTimerTickSource() = default;

    // Scheduler thread, once: starts a periodic source. False when none can
    // be had; the engine then never ticks.
    virtual bool arm(int periodMs) = 0;
    // Scheduler thread: blocks until the source expires and answers how many
    // periods passed since the last answer (at least 1), or 0 once
    // interrupted.
    virtual quint64 waitForExpiry() = 0;
    // Scheduler thread, after each expiry: whether the tick woke the worker.
    virtual void tickHandled(bool workerWoken) {}
    // Any thread: disarms for good; a blocked or later waitForExpiry answers 0.
    virtual void interrupt() = 0;
};

// The system's monotonic clock through a timerfd with the finest slack the
// kernel allows, so ticks stay on a fixed 40 ms grid instead of drifting by
// the time each wake-up takes.
class QVexTimerFdSource : public QVexTimerTickSource
{
public:
    QVexTimerFdSource();
    ~QVexTimerFdSource() override;

    bool arm(int periodMs) override;
    quint64 waitForExpiry() override;
    void interrupt() override;

private:
    int m_timerFd = -1;
    int m_wakeFd = -1;
};
