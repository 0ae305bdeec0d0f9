#include "QVexTimerTickSource.h"

#include <cerrno>
#include <cstdint>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <sys/timerfd.h>
#include <time.h>
#include <unistd.h>

QVexTimerFdSource::QVexTimerFdSource()
{
    // Made here rather than in arm() so that an interrupt that comes before
    // the scheduler thread has armed is not lost.
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

QVexTimerFdSource::~QVexTimerFdSource()
{
    if (m_timerFd >= 0)
        ::close(m_timerFd);
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
}

bool QVexTimerFdSource::arm(int periodMs)
{
    if (m_wakeFd < 0 || periodMs <= 0)
        return false;
    // The calling thread's expiries would otherwise be allowed 50 us late.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    m_timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    if (m_timerFd < 0)
        return false;
    itimerspec spec{};
    spec.it_interval.tv_sec = periodMs / 1000;
    spec.it_interval.tv_nsec = long(periodMs % 1000) * 1000000L;
    // Armed at an absolute time, so that the grid is known here: the pacing
    // of the frames counts from it.
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    m_periodNs = qint64(periodMs) * 1000000;
    m_firstExpiryNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec + m_periodNs;
    m_expiries = 0;
    spec.it_value.tv_sec = time_t(m_firstExpiryNs / 1000000000);
    spec.it_value.tv_nsec = long(m_firstExpiryNs % 1000000000);
    if (::timerfd_settime(m_timerFd, TFD_TIMER_ABSTIME, &spec, nullptr) != 0) {
        ::close(m_timerFd);
        m_timerFd = -1;
        return false;
    }
    return true;
}

quint64 QVexTimerFdSource::waitForExpiry()
{
    if (m_timerFd < 0)
        return 0;
    pollfd fds[2] = {{m_timerFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
    for (;;) {
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return 0;
        }
        if (fds[1].revents)
            return 0;
        if (fds[0].revents & POLLIN) {
            std::uint64_t expiries = 0;
            const ssize_t got = ::read(m_timerFd, &expiries, sizeof expiries);
            if (got == ssize_t(sizeof expiries) && expiries > 0) {
                m_expiries += expiries;
                return expiries;
            }
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            return 0;
        }
        if (fds[0].revents)
            return 0;
    }
}

quint64 QVexTimerFdSource::takeExpiries()
{
    if (m_timerFd < 0)
        return 0;
    std::uint64_t expiries = 0;
    ssize_t got;
    do {
        got = ::read(m_timerFd, &expiries, sizeof expiries);
    } while (got < 0 && errno == EINTR);
    if (got != ssize_t(sizeof expiries))
        return 0;
    m_expiries += expiries;
    return expiries;
}

qint64 QVexTimerFdSource::lastExpiryNs() const
{
    if (m_timerFd < 0 || m_expiries == 0)
        return -1;
    return m_firstExpiryNs + qint64(m_expiries - 1) * m_periodNs;
}

void QVexTimerFdSource::interrupt()
{
    if (m_wakeFd < 0)
        return;
    const std::uint64_t one = 1;
    // The counter only grows; once readable it stays readable.
    ssize_t written;
    do {
        written = ::write(m_wakeFd, &one, sizeof one);
    } while (written < 0 && errno == EINTR);
}
