#pragma once

#include <QEventLoop>
#include <QRecursiveMutex>
#include <QtGlobal>

// Holds the process-wide engine lock for the lifetime of the object. The
// engine tick, every model change from the screens, every undo command and
// every project load or save take it, so edits and ticks never overlap. The
// label names the caller; the holder's label is kept so that a stuck lock can
// be traced to its owner; it must outlive the locker (a string literal).
class QTimerLocker
{
public:
    // The engine tick's own hold around its callback, the one hold that
    // changes nothing the next tick needs to hear of.
    enum EngineTickTag { EngineTick };

    explicit QTimerLocker(const char *label);
    QTimerLocker(const char *label, EngineTickTag);
    ~QTimerLocker();

    QTimerLocker(const QTimerLocker &) = delete;
    QTimerLocker &operator=(const QTimerLocker &) = delete;

    // The label of the outermost current holder, or null when the lock is free.
    static const char *holder();
    static QRecursiveMutex &mutex();
    // How many lockers other than the engine tick's own were made, nested
    // ones included. Every change to the model is made under one, so a tick
    // that finds the count where it was has seen no edit in between.
    static quint64 editHolds();
    // Whether the calling thread holds the lock: a question or a wait for a
    // person must never begin while it does, or the output stops with it.
    static bool heldByThisThread();
    // Where a question, a dialog or a wait for a person begins. With the lock
    // held here the output would stand still until it is answered: debug
    // builds and the test suite (ZEN_LOCKED_QUESTION_FATAL set) stop at once,
    // so that no such place goes unseen; a release build logs it and goes on.
    static void checkFreeForQuestion(const char *question);
    // Lets the program's events through (by default user input excepted)
    // unless this thread holds the lock: a timer or a socket served then
    // would act on a model half changed, and the windows repaint once the
    // lock goes. The one way the program's own code runs a pass of the event
    // loop; a source check in the suite holds every other call to a list.
    static void processEventsWhenFree(
        QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeUserInputEvents, int maxTimeMs = -1);

    // Held, together with the lock, where the output is meant to stand
    // still while a person watches (the device playing its own stored
    // show): the question check lets that one wait through.
    class IntendedPause
    {
    public:
        IntendedPause();
        ~IntendedPause();
        IntendedPause(const IntendedPause &) = delete;
        IntendedPause &operator=(const IntendedPause &) = delete;
    };

private:
    void take(const char *label);

    const char *m_previousHolder;
};
