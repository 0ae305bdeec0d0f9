#pragma once

#include <csignal>
#include <cstddef>

// The in-process crash handler of the controller on Linux. Fatal signals
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) and std::terminate are caught
// on an alternate stack (the installing thread gets one here, every other
// thread makes its own with CrashThreadStack::prepare); a text dump
// "<id>.dmp" (signal, fault address, backtrace, memory map) is written into
// the dump folder and the callback is told about it. Everything that runs
// after a crash uses async-signal-safe calls only: no allocation, no locks,
// no stdio.
//
// The callback's answer decides where the signal goes next: true (handled)
// lets the default action end the process, false hands the signal on to the
// handlers that were installed before this one.
class CrashExceptionHandler
{
public:
    // dumpFolder and dumpId are only valid during the call; succeeded tells
    // whether the dump file was written.
    using DumpCallback = bool (*)(const char *dumpFolder, const char *dumpId, void *context,
                                  bool succeeded);

    static constexpr std::size_t PathCapacity = 4096;

    // Installs the handlers; only one handler is installed at a time, a
    // newer one replaces the older. An empty folder means the current one.
    CrashExceptionHandler(const char *dumpFolder, DumpCallback callback, void *context);
    ~CrashExceptionHandler();

    CrashExceptionHandler(const CrashExceptionHandler &) = delete;
    CrashExceptionHandler &operator=(const CrashExceptionHandler &) = delete;

    // Cut to PathCapacity - 1 bytes. Meant for start-up, before any crash.
    void setDumpPath(const char *folder);
    const char *dumpPath() const { return m_folder; }

    // A dump of the calling thread now, through the same callback; the
    // process goes on. True when the dump file was written.
    bool writeMinidump();

    // Seconds east of UTC that crash times are written with: taken now from
    // the time zone, since the zone database cannot be read inside a signal
    // handler.
    static void refreshLocalTimeOffset();
    // "dd.MM.yyyy hh:mm:ss.zzz" of the current local time into out (at
    // least 24 bytes, terminated); async-signal-safe.
    static void formatLocalTime(char *out);

private:
    static void signalHandler(int sig, siginfo_t *info, void *ucontext);
    static void terminateHandler();

    bool handleCrash(int sig, const siginfo_t *info, const void *ucontext);
    bool writeDumpFile(const char *id, int sig, const siginfo_t *info, const void *ucontext);

    char m_folder[PathCapacity] = {};
    DumpCallback m_callback;
    void *m_context;
};
