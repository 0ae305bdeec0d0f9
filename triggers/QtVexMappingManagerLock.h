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
