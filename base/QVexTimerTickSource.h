#pragma once

#include <QtGlobal>

// Where the engine's ticks come from. The engine thread arms the source once
// and then blocks in waitForExpiry for each tick; tests put in their own
// source to deliver ticks one at a time.
class QVexTimerTickSource
{
public:
    virtual ~QVexTimerTickSource() = default;

    // Engine thread, once: starts a periodic source. False when none can be
    // had; the engine then never ticks.
    virtual bool arm(int periodMs) = 0;
    // Engine thread: blocks until the source expires and answers how many
    // periods passed since the last answer (at least 1), or 0 once
    // interrupted.
    virtual quint64 waitForExpiry() = 0;
    // Engine thread, after a tick: the periods that passed since the last
    // answer without waiting, 0 when none did. They came while the tick ran.
    virtual quint64 takeExpiries() { return 0; }
    // Engine thread, once for what waitForExpiry answered (true: a tick
    // runs) and once for what takeExpiries answered when not 0 (false: the
    // engine was busy, those periods are dropped).
    virtual void tickHandled(bool tickRuns) {}
    // Any thread: disarms for good; a blocked or later waitForExpiry answers 0.
    virtual void interrupt() = 0;
    // Engine thread: when the latest period answered so far ended, in
    // nanoseconds of the system's monotonic clock (CLOCK_MONOTONIC); -1 when
    // the source does not know, and then the frames are not paced.
    virtual qint64 lastExpiryNs() const { return -1; }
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
    quint64 takeExpiries() override;
    void interrupt() override;
    qint64 lastExpiryNs() const override;

private:
    int m_timerFd = -1;
    int m_wakeFd = -1;
    // Armed at an absolute time, the expiries keep to first + n x period.
    qint64 m_firstExpiryNs = 0;
    qint64 m_periodNs = 0;
    quint64 m_expiries = 0;
};
