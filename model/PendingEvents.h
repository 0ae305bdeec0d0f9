#pragma once

#include "QTimerLocker.h"

#include <QCoreApplication>

#include <chrono>

// Long reads and rebuilds of the show let the program's events through now
// and then, so that its windows keep painting; without an application
// object (tools, tests of the model alone) there is nothing to let through.
// Called per record, it lets them through at most every 20 ms: a pass of the
// event loop per fixture made opening a large project a tenth slower. Under
// the engine lock nothing is let through: an event served then would act on
// the half-read show.
inline void processPendingEvents()
{
    if (!QCoreApplication::instance() || QTimerLocker::heldByThisThread())
        return;
    using Clock = std::chrono::steady_clock;
    thread_local Clock::time_point last;
    const Clock::time_point now = Clock::now();
    if (now - last < std::chrono::milliseconds(20))
        return;
    QTimerLocker::processEventsWhenFree(QEventLoop::AllEvents);
    last = Clock::now();
}
