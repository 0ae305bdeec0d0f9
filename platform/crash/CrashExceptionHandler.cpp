/*
 * Catches fatal signals and std::terminate, writes a text dump and lets a callback decide where
 * the signal goes next. The constructor registers signalHandler and saves the earlier
 * dispositions; a crash then runs through handleCrash and writeDumpFile to the callback, whose
 * answer picks what restoreDispositions sets. writeMinidump uses the same writer outside a signal.
 * terminateHandler keeps the exception's text and aborts, so it arrives as SIGABRT. The state is
 * process-wide: g_current points to the handler in use, and g_owner lets one thread at a time
 * write a dump.
 */
#include "CrashExceptionHandler.h"

#include "CrashThreadStack.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <cxxabi.h>
#include <exception>
#include <typeinfo>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <ucontext.h>
#include <unistd.h>

namespace {

// g_previous is indexed in step with this list: entry i holds the earlier disposition of
// kSignals[i].
const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kSignalCount = int(sizeof(kSignals) / sizeof(kSignals[0]));

// The same size that CrashThreadStack::prepare asks for, so a stack made by either side passes the
// other's size test.
constexpr std::size_t kAltStackSize = CrashThreadStack::Size;

std::atomic<CrashExceptionHandler *> g_current{nullptr};
struct sigaction g_previous[kSignalCount];
// True while the dispositions of kSignals are ours. It keeps the constructor from saving our own
// handler as the previous one.
bool g_installed = false;
std::terminate_handler g_previousTerminate = nullptr;

// Thread id of whoever writes a dump right now (0: nobody). A crash keeps it
// to the end, so a second crashing thread waits instead of cutting the first
// dump short.
std::atomic<long> g_owner{0};

std::atomic<long> g_utcOffset{0};

// Tells an abort that came through terminateHandler from a plain abort(). Set after
// g_terminateText is complete, so a reader that sees true finds the whole text.
std::atomic<bool> g_terminated{false};
char g_terminateText[1024];

long currentThreadId()
{
    return long(::syscall(SYS_gettid));
}

// Returns capacity when no terminator is found, and never reads beyond it.
std::size_t boundedLength(const char *s, std::size_t capacity)
{
    std::size_t n = 0;
    while (n < capacity && s[n])
        ++n;
    return n;
}

// The buffer must hold terminated text within its capacity. Text that does not fit is cut, and the
// last byte is kept for the terminator.
void appendText(char *buffer, std::size_t capacity, const char *text)
{
    std::size_t used = boundedLength(buffer, capacity);
    while (*text && used + 1 < capacity)
        buffer[used++] = *text++;
    buffer[used] = '\0';
}

// Buffered writes to a file descriptor with nothing but write(2).
class FdWriter
{
public:
    explicit FdWriter(int fd) : m_fd(fd) {}
    // Flushes but does not close: the descriptor belongs to the caller and must still be open when
    // the writer is destroyed.
    ~FdWriter() { flush(); }

    void bytes(const char *data, std::size_t length)
    {
        while (length > 0) {
            // With 1000 of the 1024 bytes used and 100 to add, 24 are copied, the full buffer is
            // flushed, and the other 76 start the next one.
            if (m_used == sizeof(m_buffer))
                flush();
            const std::size_t room = sizeof(m_buffer) - m_used;
            const std::size_t n = length < room ? length : room;
            std::memcpy(m_buffer + m_used, data, n);
            m_used += n;
            data += n;
            length -= n;
        }
    }
    void text(const char *s) { bytes(s, std::strlen(s)); }
    void decimal(long long value)
    {
        char digits[24];
        int n = 0;
        // Negated as unsigned, because the smallest long long has no positive counterpart and
        // negating it as signed would overflow.
        unsigned long long v = value < 0 ? 0ULL - (unsigned long long)value : (unsigned long long)value;
        // Digits come out lowest first and are printed backwards. The loop body runs at least
        // once, so zero prints as "0".
        do {
            digits[n++] = char('0' + v % 10);
            v /= 10;
        } while (v);
        if (value < 0)
            digits[n++] = '-';
        while (n)
            bytes(&digits[--n], 1);
    }
    void hex(std::uintptr_t value)
    {
        char digits[2 + 2 * sizeof(value)];
        int n = 0;
        do {
            digits[n++] = "0123456789abcdef"[value & 0xf];
            value >>= 4;
        } while (value);
        text("0x");
        while (n)
            bytes(&digits[--n], 1);
    }
    bool flush()
    {
        std::size_t done = 0;
        while (done < m_used) {
            const ssize_t n = ::write(m_fd, m_buffer + done, m_used - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // The failure sticks: later flushes still return false, so the last one answers
                // for all writes made through this object.
                m_ok = false;
                break;
            }
            done += std::size_t(n);
        }
        // Emptied even after a failure. Otherwise bytes() would find no room in the buffer and
        // loop forever.
        m_used = 0;
        return m_ok;
    }
    bool ok() const { return m_ok; }

private:
    int m_fd;
    bool m_ok = true;
    std::size_t m_used = 0;
    char m_buffer[1024];
};

const char *signalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGABRT: return "SIGABRT";
    default: return "none";
    }
}

// A random id in the form of a version-4 UUID; the clock and the process id
// stand in when /dev/urandom cannot be read.
void makeDumpId(char *out)
{
    unsigned char raw[16] = {};
    bool haveRandom = false;
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        // A short read counts as a failure, and the fallback then overwrites all 16 bytes.
        haveRandom = ::read(fd, raw, sizeof(raw)) == ssize_t(sizeof(raw));
        ::close(fd);
    }
    if (!haveRandom) {
        static std::atomic<unsigned> counter{0};
        timespec ts{};
        ::clock_gettime(CLOCK_REALTIME, &ts);
        std::uint64_t a = std::uint64_t(ts.tv_sec) * 1000000000ULL + std::uint64_t(ts.tv_nsec);
        // The counter keeps two ids of one process apart even when the clock returns the same
        // value twice.
        std::uint64_t b = (std::uint64_t(::getpid()) << 32) | counter.fetch_add(1);
        std::memcpy(raw, &a, 8);
        std::memcpy(raw + 8, &b, 8);
    }
    // Sets the version and variant bits whatever the source of the bytes: 0xab in byte 6 becomes
    // 0x4b, and 0xff in byte 8 becomes 0xbf.
    raw[6] = (raw[6] & 0x0f) | 0x40;
    raw[8] = (raw[8] & 0x3f) | 0x80;
    int o = 0;
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits. With the terminator
        // that is 37 bytes, which the callers' 40 hold.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            out[o++] = '-';
        out[o++] = "0123456789abcdef"[raw[i] >> 4];
        out[o++] = "0123456789abcdef"[raw[i] & 0xf];
    }
    out[o] = '\0';
}

void twoDigits(char *out, long value)
{
    // Prints the last two digits of a value that must not be negative: 7 gives "07".
    out[0] = char('0' + value / 10 % 10);
    out[1] = char('0' + value % 10);
}

// True sets the default action, so the signal ends the process; false puts back what g_previous
// saved. Clearing g_installed makes a second call do nothing.
void restoreDispositions(bool toDefault)
{
    if (!g_installed)
        return;
    for (int i = 0; i < kSignalCount; ++i) {
        if (toDefault) {
            struct sigaction sa;
            std::memset(&sa, 0, sizeof(sa));
            sigemptyset(&sa.sa_mask);
            sa.sa_handler = SIG_DFL;
            ::sigaction(kSignals[i], &sa, nullptr);
        } else {
            ::sigaction(kSignals[i], &g_previous[i], nullptr);
        }
    }
    g_installed = false;
}

// The installing thread's stack; other threads make theirs with
// CrashThreadStack::prepare.
void ensureAlternateStack()
{
    stack_t current;
    std::memset(&current, 0, sizeof(current));
    // A stack the thread already has is kept if it is large enough.
    if (::sigaltstack(nullptr, &current) == 0 && current.ss_sp && current.ss_size >= kAltStackSize
        && !(current.ss_flags & SS_DISABLE))
        return;
    // Kept for the life of the process: a signal may still be running on it.
    static void *stack = nullptr;
    if (!stack) {
        void *p = ::mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        // Without an alternate stack the handlers still work, on the thread's normal stack; a
        // stack overflow is then the case that cannot be caught.
        if (p == MAP_FAILED)
            return;
        stack = p;
    }
    stack_t alt;
    std::memset(&alt, 0, sizeof(alt));
    alt.ss_sp = stack;
    alt.ss_size = kAltStackSize;
    ::sigaltstack(&alt, nullptr);
}

} // namespace

CrashExceptionHandler::CrashExceptionHandler(const char *dumpFolder, DumpCallback callback, void *context)
    : m_callback(callback), m_context(context)
{
    setDumpPath(dumpFolder);
    refreshLocalTimeOffset();

    // The first backtrace() loads the unwinder, which allocates; that must
    // not first happen inside a signal handler.
    void *warm[2];
    ::backtrace(warm, 2);

    ensureAlternateStack();
    // Stored before the signals are registered, so that the first signal to arrive already finds a
    // handler.
    g_current.store(this);
    // When a handler is already installed, the newer one just takes over g_current. Registering
    // again would save signalHandler as its own predecessor and lose the real ones.
    if (!g_installed) {
        struct sigaction sa;
        std::memset(&sa, 0, sizeof(sa));
        sigemptyset(&sa.sa_mask);
        // All five signals are blocked while one is handled, so a fault inside the handler ends
        // the process instead of entering it again.
        for (int sig : kSignals)
            sigaddset(&sa.sa_mask, sig);
        sa.sa_sigaction = &CrashExceptionHandler::signalHandler;
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
        for (int i = 0; i < kSignalCount; ++i)
            ::sigaction(kSignals[i], &sa, &g_previous[i]);
        g_previousTerminate = std::set_terminate(&CrashExceptionHandler::terminateHandler);
        g_installed = true;
    }
}

CrashExceptionHandler::~CrashExceptionHandler()
{
    CrashExceptionHandler *self = this;
    // A handler that a newer one has replaced fails this exchange and leaves the newer one's
    // registration alone.
    if (g_current.compare_exchange_strong(self, nullptr)) {
        if (g_installed) {
            restoreDispositions(false);
            std::set_terminate(g_previousTerminate);
        }
    }
}

void CrashExceptionHandler::setDumpPath(const char *folder)
{
    const char *source = (folder && *folder) ? folder : ".";
    const std::size_t n = boundedLength(source, PathCapacity - 1);
    std::memcpy(m_folder, source, n);
    m_folder[n] = '\0';
}

bool CrashExceptionHandler::writeMinidump()
{
    const long tid = currentThreadId();
    long expected = 0;
    // Does not wait: if any thread is already writing a dump, the request fails at once.
    // signalHandler, in contrast, waits its turn.
    if (!g_owner.compare_exchange_strong(expected, tid))
        return false;
    // Picks up a change of the offset since start-up, such as daylight saving time; reading the
    // zone is allowed here, outside a signal.
    refreshLocalTimeOffset();
    char id[40];
    makeDumpId(id);
    const bool written = writeDumpFile(id, 0, nullptr, nullptr);
    if (m_callback)
        m_callback(m_folder, id, m_context, written);
    // Released after the callback, so a crash on another thread cannot enter the callback while
    // this one is still in it.
    g_owner.store(0);
    return written;
}

void CrashExceptionHandler::refreshLocalTimeOffset()
{
    const time_t now = ::time(nullptr);
    struct tm local;
    // If the conversion fails, the offset taken earlier stays in force.
    if (::localtime_r(&now, &local))
        g_utcOffset.store(local.tm_gmtoff);
}

void CrashExceptionHandler::formatLocalTime(char *out)
{
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    const long long t = (long long)ts.tv_sec + g_utcOffset.load();
    long long days = t / 86400;
    long long secs = t % 86400;
    // C++ division rounds toward zero, so times before 1970 need a correction: t = -1 gives 0 days
    // and -1 seconds, which becomes day -1 and 86399 seconds, 31.12.1969 23:59:59.
    if (secs < 0) {
        secs += 86400;
        --days;
    }
    // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
    const long long z = days + 719468;
    // Years are counted from 1 March, which puts the leap day at the end. For day 0, z is 719468,
    // era 4, doe 135080, yoe 369, doy 306 and mp 10; that gives day 1, month 1 and, with the extra
    // year for January and February, 369 + 1600 + 1 = 1970.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long day = long(doy - (153 * mp + 2) / 5 + 1);
    const long month = long(mp < 10 ? mp + 3 : mp - 9);
    const long year = long(yoe + era * 400 + (month <= 2 ? 1 : 0));
    const long ms = long(ts.tv_nsec / 1000000);

    twoDigits(out, day);
    out[2] = '.';
    twoDigits(out + 3, month);
    out[5] = '.';
    twoDigits(out + 6, year / 100);
    twoDigits(out + 8, year % 100);
    out[10] = ' ';
    twoDigits(out + 11, long(secs / 3600));
    out[13] = ':';
    twoDigits(out + 14, long(secs / 60 % 60));
    out[16] = ':';
    twoDigits(out + 17, long(secs % 60));
    out[19] = '.';
    out[20] = char('0' + ms / 100);
    twoDigits(out + 21, ms % 100);
    out[23] = '\0';
}

void CrashExceptionHandler::terminateHandler()
{
    // Not a signal handler yet: the text of the exception can still be taken.
    g_terminateText[0] = '\0';
    appendText(g_terminateText, sizeof(g_terminateText), "std::terminate");
    // Null when std::terminate was called with no exception in flight; the text then stays at
    // "std::terminate".
    if (const std::type_info *type = abi::__cxa_current_exception_type()) {
        appendText(g_terminateText, sizeof(g_terminateText), " after an uncaught exception of type ");
        appendText(g_terminateText, sizeof(g_terminateText), type->name());
        // Rethrowing is the way to reach what(). name() is the mangled form, so the text may read
        // "std::terminate after an uncaught exception of type St13runtime_error: disk full".
        try {
            if (std::exception_ptr current = std::current_exception())
                std::rethrow_exception(current);
        } catch (const std::exception &e) {
            appendText(g_terminateText, sizeof(g_terminateText), ": ");
            appendText(g_terminateText, sizeof(g_terminateText), e.what());
        } catch (...) {
        }
    }
    g_terminated.store(true);
    // Raises SIGABRT, which brings control to signalHandler and so to the dump.
    std::abort();
}

void CrashExceptionHandler::signalHandler(int sig, siginfo_t *info, void *ucontext)
{
    const long tid = currentThreadId();
    for (;;) {
        long expected = 0;
        if (g_owner.compare_exchange_strong(expected, tid))
            break;
        // The failed exchange has put the current owner into expected. If that is this thread,
        // waiting would never end, so the default action is set and the signal is left to end the
        // process.
        if (expected == tid) {
            // A crash while this thread writes a dump on demand: no second dump.
            restoreDispositions(true);
            if (info->si_code <= 0 || sig == SIGABRT)
                ::syscall(SYS_tgkill, ::getpid(), tid, sig);
            return;
        }
        // Another thread is writing its dump; once it is done the process
        // ends, or (on-demand dump) this thread takes its turn.
        timespec pause{0, 1000000};
        ::nanosleep(&pause, nullptr);
    }

    CrashExceptionHandler *handler = g_current.load();
    // Without a current handler the answer is false, and the signal goes to the earlier handlers.
    const bool handled = handler ? handler->handleCrash(sig, info, ucontext) : false;
    restoreDispositions(handled);

    // A fault returns to the faulting instruction and comes back to the
    // disposition set above; a sent signal (kill, raise, abort) must be sent
    // again. It stays pending until this handler returns.
    if (info->si_code <= 0 || sig == SIGABRT) {
        // If the signal cannot be sent again, returning would let the program run on after a fatal
        // signal, so the process ends here.
        if (::syscall(SYS_tgkill, ::getpid(), tid, sig) < 0)
            ::_exit(1);
    }
}

// The callback's answer replaces the write result; without a callback, a written dump counts as
// handled.
bool CrashExceptionHandler::handleCrash(int sig, const siginfo_t *info, const void *ucontext)
{
    char id[40];
    makeDumpId(id);
    const bool written = writeDumpFile(id, sig, info, ucontext);
    if (m_callback)
        return m_callback(m_folder, id, m_context, written);
    return written;
}

// Serves crashes and dumps on request. The latter pass signal 0 and null pointers, so the code,
// address and register lines are left out. The result is false when the file cannot be opened or a
// write through the writer or the close fails.
bool CrashExceptionHandler::writeDumpFile(const char *id, int sig, const siginfo_t *info, const void *ucontext)
{
    char path[PathCapacity];
    path[0] = '\0';
    appendText(path, sizeof(path), m_folder);
    appendText(path, sizeof(path), "/");
    appendText(path, sizeof(path), id);
    appendText(path, sizeof(path), ".dmp");

    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;

    bool ok;
    {
        // The inner scope makes the writer's destructor run before the descriptor is closed below.
        FdWriter out(fd);
        char when[32];
        formatLocalTime(when);
        out.text("Crash dump ");
        out.text(id);
        out.text("\nTime: ");
        out.text(when);
        out.text("\nProcess: ");
        out.decimal(::getpid());
        out.text("\nThread: ");
        out.decimal(currentThreadId());
        out.text("\nSignal: ");
        if (sig) {
            out.decimal(sig);
            out.text(" (");
            out.text(signalName(sig));
            out.text(")");
        } else {
            out.text("none (dump on request)");
        }
        if (info) {
            out.text("\nCode: ");
            out.decimal(info->si_code);
            // Only a fault has an address; a sent signal names its sender.
            if (info->si_code > 0) {
                out.text("\nAddress: ");
                out.hex(std::uintptr_t(info->si_addr));
            } else {
                out.text("\nSender: ");
                out.decimal(info->si_pid);
            }
        }
        if (ucontext) {
            const ucontext_t *uc = static_cast<const ucontext_t *>(ucontext);
#if defined(__x86_64__)
            out.text("\nInstruction: ");
            out.hex(std::uintptr_t(uc->uc_mcontext.gregs[REG_RIP]));
            out.text("\nStack: ");
            out.hex(std::uintptr_t(uc->uc_mcontext.gregs[REG_RSP]));
#elif defined(__aarch64__)
            out.text("\nInstruction: ");
            out.hex(std::uintptr_t(uc->uc_mcontext.pc));
            out.text("\nStack: ");
            out.hex(std::uintptr_t(uc->uc_mcontext.sp));
#else
            (void)uc;
#endif
        }
        if (sig == SIGABRT && g_terminated.load()) {
            out.text("\nTerminate: ");
            out.text(g_terminateText);
        }
        out.text("\n\nBacktrace:\n");
        // backtrace_symbols_fd writes to the descriptor directly, so buffered text must go out
        // first or it would land after the frames.
        out.flush();

        void *frames[128];
        // Taken from where this code runs, so the first frames are the dump writer's own, followed
        // by those of the crash; 128 is the limit for both together. Of the two symbol functions,
        // the one writing to a descriptor does not call malloc.
        const int count = ::backtrace(frames, 128);
        ::backtrace_symbols_fd(frames, count, fd);

        out.text("\nMemory map:\n");
        // Shows where each module was loaded, so the addresses above can be turned into offsets
        // within it. If it cannot be opened, the section stays empty.
        const int maps = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
        if (maps >= 0) {
            char chunk[512];
            for (;;) {
                const ssize_t n = ::read(maps, chunk, sizeof(chunk));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                out.bytes(chunk, std::size_t(n));
            }
            ::close(maps);
        }
        ok = out.flush();
    }
    // close comes first in the expression, so it runs even when ok is already false.
    ok = (::close(fd) == 0) && ok;
    return ok;
}
