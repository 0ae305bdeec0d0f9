#pragma once

#include <QRecursiveMutex>

// Holds the process-wide engine lock for the lifetime of the object. The
// engine tick, every model change from the screens, every undo command and
// every project load or save take it, so edits and ticks never overlap. The
// label names the caller; the holder's label is kept so that a stuck lock can
// be traced to its owner; it must outlive the locker (a string literal).
class QTimerLocker
{
public:
    explicit QTimerLocker(const char *label);
    ~QTimerLocker();

    QTimerLocker(const QTimerLocker &) = delete;
    QTimerLocker &operator=(const QTimerLocker &) = delete;

    // The label of the outermost current holder, or null when the lock is free.
    static const char *holder();
    static QRecursiveMutex &mutex();

private:
    const char *m_previousHolder;
};
