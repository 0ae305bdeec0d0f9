#pragma once

// Counts the heap allocations of the calling thread while
// zentest::countingAllocations is set: Qt's containers allocate with malloc,
// so that is where the count is taken. Replaces the C allocator's entry
// points: include it in one test file per test program. Under Address- and
// ThreadSanitizer the runtime owns malloc (a replacement would run, and under
// ThreadSanitizer be instrumented, before the runtime is up): its allocation
// hook counts instead.

#include <cstddef>

namespace zentest {
inline thread_local bool countingAllocations = false;
inline thread_local long allocationCount = 0;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtime's own interface (GCC ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void *, size_t),
                                                         void (*freeHook)(const volatile void *));

namespace zentest {
inline void countAllocation(const volatile void *, size_t)
{
    if (countingAllocations)
        ++allocationCount;
}
inline void ignoreFree(const volatile void *) {}
inline const int allocationHookInstalled = __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreFree);
}
#else
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *p, size_t size);
}

extern "C" void *malloc(size_t size)
{
    if (zentest::countingAllocations)
        ++zentest::allocationCount;
    return __libc_malloc(size);
}

extern "C" void *calloc(size_t count, size_t size)
{
    if (zentest::countingAllocations)
        ++zentest::allocationCount;
    return __libc_calloc(count, size);
}

extern "C" void *realloc(void *p, size_t size)
{
    if (zentest::countingAllocations)
        ++zentest::allocationCount;
    return __libc_realloc(p, size);
}
#endif
