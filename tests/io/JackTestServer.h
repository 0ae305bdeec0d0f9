#pragma once

#include "CMidiBackend.h"
#include "ZenTestWaits.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <signal.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

// What the tests that run JACK's dummy server share.
namespace jacktest {

// Whether the server answers jack_lsp; its port list when asked for. A
// busy machine takes seconds to start the tool: only a hang runs out.
inline bool serverAnswers(QStringList *ports = nullptr)
{
    QProcess lsp;
    lsp.start(QStringLiteral("jack_lsp"), QStringList());
    if (!lsp.waitForFinished(20000)) {
        lsp.kill();
        lsp.waitForFinished(1000);
        return false;
    }
    if (ports)
        *ports = QString::fromLocal8Bit(lsp.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return lsp.exitStatus() == QProcess::NormalExit && lsp.exitCode() == 0;
}

// Two JACK servers started at the same moment on one machine can both hang
// before they answer (they share one registry), even under names of their
// own: the tests of every clone on the machine start theirs one at a time,
// each holding its turn until its server answers or fails.
class StartTurn
{
public:
    StartTurn()
        : m_lock(QDir::temp().filePath(QStringLiteral("zentest-jackd-start.lock")))
    {
        // A holder that died leaves no turn behind: the lock names its process.
        m_lock.setStaleLockTime(0);
        m_lock.tryLock(60000);
    }

private:
    QLockFile m_lock;
};

// JACK keeps one table of at most eight servers for the whole machine. A
// server that ends unasked (killed, or left behind by a test that crashed)
// keeps its entry until a server of the same name starts again, so servers
// named after each test's process filled the table for good, and every
// later server was refused ("Too many servers already active"). The tests
// name their servers from a few names instead, each held by one test
// program at a time until it ends: a name's next holder takes the entry of
// a server that died under it. Empty when no name came free within the wait.
inline QByteArray serverName()
{
    constexpr int kNames = 4;
    static QByteArray held;
    static std::vector<std::unique_ptr<QLockFile>> locks;
    if (!held.isEmpty())
        return held;
    QDeadlineTimer deadline(120000);
    do {
        for (int k = 0; k < kNames; ++k) {
            auto lock =
                std::make_unique<QLockFile>(QDir::temp().filePath(QStringLiteral("zentest-jackd-name-%1.lock").arg(k)));
            // A holder that died leaves the name free: the lock names its process.
            lock->setStaleLockTime(0);
            if (lock->tryLock(0)) {
                locks.push_back(std::move(lock));
                held = "zentest_" + QByteArray::number(k);
                // The semaphores of the clients of a server that died under
                // the name: a new client of the same name would open one with
                // the count it was left at, out of step with its server.
                const QDir shm(QStringLiteral("/dev/shm"));
                const QString prefix = QStringLiteral("jack_sem.%1_%2_").arg(::getuid()).arg(QString::fromLatin1(held));
                for (const QString &file : shm.entryList({prefix + QLatin1Char('*')}, QDir::Files | QDir::System))
                    QFile::remove(shm.filePath(file));
                return held;
            }
        }
        QTest::qWait(500);
    } while (!deadline.hasExpired());
    return QByteArray();
}

// Terminated, and killed only when it does not end within 30 s: a server
// killed leaves its entry in JACK's table.
inline void stop(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(zentest::kWaitGuardMs)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// A dummy server of this process's own, which the MIDI back end then uses;
// an empty text when it answers, else why not.
inline QString startDummyServer(QProcess &server)
{
    const QByteArray name = serverName();
    if (name.isEmpty())
        return QStringLiteral("no JACK server name came free within 120 s");
    const StartTurn turn;
    qputenv("JACK_DEFAULT_SERVER", name);
    qputenv("JACK_NO_AUDIO_RESERVATION", "1");
    // A client that misses this server must not start one of its own.
    qputenv("JACK_NO_START_SERVER", "1");
    qputenv(CMidiBackend::apiVariable(), "jack");

    server.setProcessChannelMode(QProcess::MergedChannels);
    QString log;
    // A server that a loaded machine lets die while it starts gets one more
    // go; one that runs without answering is not waited for again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        server.start(QStringLiteral("jackd"), {QStringLiteral("-n"), QString::fromLatin1(name), QStringLiteral("-r"),
                                               QStringLiteral("-d"), QStringLiteral("dummy"), QStringLiteral("-r"),
                                               QStringLiteral("48000"), QStringLiteral("-p"), QStringLiteral("128")});
        if (!server.waitForStarted(zentest::kWaitGuardMs))
            return QStringLiteral("jackd cannot be started here");
        QDeadlineTimer deadline(zentest::kWaitGuardMs);
        while (!serverAnswers() && !deadline.hasExpired() && server.state() == QProcess::Running)
            QTest::qWait(100);
        if (server.state() == QProcess::Running && serverAnswers())
            return QString();
        log += QString::fromLocal8Bit(server.readAll()).trimmed() + QLatin1Char('\n');
        const bool died = server.state() != QProcess::Running;
        stop(server);
        if (!died)
            break;
    }
    return QStringLiteral("the JACK dummy server does not answer: ") + log.trimmed();
}

// A call into the JACK library waits for good on a server that stopped
// answering in the middle of it. Held around such calls, the guard ends the
// test with what it was doing, and the JACK processes it was given, once
// the call has taken longer than any busy machine needs; the harness would
// otherwise wait minutes for its own time-out.
class HangGuard
{
public:
    HangGuard(const char *what, const QList<const QProcess *> &processes, int seconds = 60) : m_what(what)
    {
        for (const QProcess *process : processes) {
            if (process->processId() > 0)
                m_pids.push_back(pid_t(process->processId()));
        }
        m_thread = std::thread([this, seconds] {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (m_ended.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_done; }))
                return;
            std::fprintf(stderr, "FAIL! the JACK server stopped answering: %s took over %d s\n", m_what, seconds);
            std::fflush(stderr);
            // Where each side waits is what tells a stalled server from a
            // stalled client; gdb is used where the machine has it.
            dumpStacks(::getpid());
            for (pid_t pid : m_pids)
                dumpStacks(pid);
            // Asked to end first, so that the server leaves JACK's table.
            for (pid_t pid : m_pids)
                ::kill(pid, SIGTERM);
            std::this_thread::sleep_for(std::chrono::seconds(5));
            for (pid_t pid : m_pids)
                ::kill(pid, SIGKILL);
            std::_Exit(1);
        });
    }

    ~HangGuard()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_done = true;
        }
        m_ended.notify_all();
        m_thread.join();
    }

    HangGuard(const HangGuard &) = delete;
    HangGuard &operator=(const HangGuard &) = delete;

private:
    static void dumpStacks(pid_t pid)
    {
        const std::string command = "command -v gdb >/dev/null && timeout 30 gdb -p " + std::to_string(pid)
                                    + " -batch -nx -ex 'thread apply all bt' </dev/null 2>&1"
                                      " | grep -E '^(Thread|#)' 1>&2";
        std::fprintf(stderr, "stacks of process %d:\n", int(pid));
        std::fflush(stderr);
        if (std::system(command.c_str()) != 0)
            std::fprintf(stderr, "(no stacks)\n");
    }

    const char *m_what;
    std::vector<pid_t> m_pids;
    std::mutex m_mutex;
    std::condition_variable m_ended;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace jacktest
