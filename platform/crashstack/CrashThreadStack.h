#pragma once

#include <csignal>
#include <cstddef>

#include <sys/mman.h>

// The crash handler runs on an alternate signal stack: a thread whose own
// stack overflowed has no room left for it. The kernel gives every new thread
// none, so each thread that may crash prepares its own: the program's threads
// when they start, and tasks on Qt's thread pool when they start (the pool
// starts and ends its threads as it likes). Once a thread has its stack the
// call costs a thread-local test.
//
// Header only, so that the engine's libraries use it without linking the
// crash handler.
namespace CrashThreadStack {

// Room for the dump writer's buffers and a backtrace through libgcc.
constexpr std::size_t Size = 256 * 1024;

namespace detail {

// The stack a thread got here; given back when the thread ends.
struct OwnStack
{
    void *memory = nullptr;
    bool checked = false;

    ~OwnStack()
    {
        if (!memory)
            return;
        stack_t current{};
        if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp == memory) {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            if (::sigaltstack(&off, nullptr) != 0)
                return; // still in use: left mapped rather than pulled away
        }
        ::munmap(memory, Size);
    }
};

inline OwnStack &ownStack()
{
    thread_local OwnStack stack;
    return stack;
}

} // namespace detail

// Gives the calling thread an alternate signal stack of its own unless it
// has one of at least Size already (the thread that installed the handler).
inline void prepare()
{
    detail::OwnStack &own = detail::ownStack();
    if (own.checked)
        return;
    own.checked = true;
    stack_t current{};
    if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) && current.ss_sp
        && current.ss_size >= Size)
        return;
    void *memory = ::mmap(nullptr, Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    stack_t alt{};
    alt.ss_sp = memory;
    alt.ss_size = Size;
    if (::sigaltstack(&alt, nullptr) != 0) {
        ::munmap(memory, Size);
        return;
    }
    own.memory = memory;
}

} // namespace CrashThreadStack
