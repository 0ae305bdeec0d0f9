#pragma once

#include "QTimerLocker.h"

// Qt's mutexes are not instrumented, so ThreadSanitizer cannot see that the
// engine lock orders the mapping lists' changes against the engine tick's
// reads; in a sanitizer build this locker tells it. Anything that reads the
// lists under the engine lock on another thread takes it the same way.
#if defined(__SANITIZE_THREAD__)
#define ZEN_TSAN_ENGINE_LOCK 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ZEN_TSAN_ENGINE_LOCK 1
#endif
#endif
#ifdef ZEN_TSAN_ENGINE_LOCK
#include <sanitizer/tsan_interface.h>
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

class QtVexMappingEngineLock
{
public:
    explicit QtVexMappingEngineLock(const char *label) : m_locker(label)
    {
#ifdef ZEN_TSAN_ENGINE_LOCK
        __tsan_acquire(&QTimerLocker::mutex());
#endif
    }
    ~QtVexMappingEngineLock()
    {
#ifdef ZEN_TSAN_ENGINE_LOCK
        __tsan_release(&QTimerLocker::mutex());
#endif
    }
    QtVexMappingEngineLock(const QtVexMappingEngineLock &) = delete;
    QtVexMappingEngineLock &operator=(const QtVexMappingEngineLock &) = delete;

private:
    QTimerLocker m_locker;
};

// A queued call from another thread grows the GUI thread's posted-event
// queue, and the GUI thread later compacts that queue; Qt orders the two with
// a mutex the sanitizer cannot see, so it pairs a memcpy inside the post with
// a memmove inside the event loop. While this is held, the sanitizer skips
// what the posting thread touches in memory, which inside the post is Qt's
// own queue and event. Whatever the posted call reads of ours must reach it
// through a lock the sanitizer sees (the manager's hand-off mutex).
class QtVexMappingQueuedPost
{
public:
    QtVexMappingQueuedPost()
    {
#ifdef ZEN_TSAN_ENGINE_LOCK
        __tsan_ignore_thread_begin();
#endif
    }
    ~QtVexMappingQueuedPost()
    {
#ifdef ZEN_TSAN_ENGINE_LOCK
        __tsan_ignore_thread_end();
#endif
    }
    QtVexMappingQueuedPost(const QtVexMappingQueuedPost &) = delete;
    QtVexMappingQueuedPost &operator=(const QtVexMappingQueuedPost &) = delete;
};
