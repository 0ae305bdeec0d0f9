// Usage: crash_child <mode> <handled-result> <earlier-handler 0|1> [dump path]
// Modes: segv, abort, terminate, fpe, thread-segv, overflow, thread-overflow,
// pool-overflow, write, limits.
#include "BreakpadQt.h"
#include "CrashThreadStack.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Stands for whatever handler a program had before crash reporting came in.
void earlierHandler(int)
{
    const int fd = ::open("earlier_handler_ran", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0)
        ::close(fd);
    ::_exit(42);
}

void throwUncaught()
{
    throw std::runtime_error("boom from the test");
}

int divide(int a, int b)
{
    return a / b;
}

// Recurses until the stack runs out; the frame's bytes are used after the
// call, so it is neither a loop nor a tail call.
__attribute__((noinline)) int exhaustStack(int depth)
{
    volatile char frame[4096];
    frame[0] = char(depth);
    if (depth < 0)
        return 0;
    return exhaustStack(depth + 1) + frame[0];
}

// A thread as the engine starts its own: prepared for crashes first.
class OverflowingThread : public QThread
{
protected:
    void run() override
    {
        CrashThreadStack::prepare();
        std::printf("%d\n", exhaustStack(0));
    }
};

} // namespace

int main(int argc, char *argv[])
{
    // A crash must not leave a core file behind in the test's folders.
    struct rlimit noCore = {0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);

    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 2;
    const QString mode = args.at(1);
    const int handled = args.at(2).toInt();
    const bool earlier = args.at(3) == QLatin1String("1");
    const QString dumpPath = args.size() > 4 ? args.at(4) : QStringLiteral("crashes");

    if (earlier) {
        std::signal(SIGSEGV, earlierHandler);
        std::signal(SIGABRT, earlierHandler);
    }

    BreakpadQt &breakpad = BreakpadQt::instance();
    breakpad.setDumpPath(dumpPath);
    breakpad.setSoftName(QStringLiteral("ZenTrova5"));
    breakpad.setProductName(QString::fromUtf8(u8"Zentrova5 Éclairage ✦ Süd"));
    breakpad.setOem(QStringLiteral("ZENTROVA"));
    breakpad.setVersion(QStringLiteral("5.0.6.2"));
    breakpad.setBuildId(QStringLiteral("25.0905.165.111"));
    breakpad.setHandledResult(handled);

    // The current directory stays where the test started the program: the
    // dump folder and the reporter are found beside the program all the same.

    if (mode == QLatin1String("segv")) {
        volatile int *p = nullptr;
        *p = 1;
    } else if (mode == QLatin1String("abort")) {
        std::abort();
    } else if (mode == QLatin1String("terminate")) {
        throwUncaught();
    } else if (mode == QLatin1String("fpe")) {
        // Not 1 / x: the compiler turns that into a comparison that never traps.
        volatile int numerator = 7;
        volatile int zero = 0;
        std::printf("%d\n", divide(numerator, zero));
    } else if (mode == QLatin1String("thread-segv")) {
        std::thread worker([] {
            volatile int *p = nullptr;
            *p = 2;
        });
        worker.join();
    } else if (mode == QLatin1String("overflow")) {
        std::printf("%d\n", exhaustStack(0));
    } else if (mode == QLatin1String("thread-overflow")) {
        OverflowingThread worker;
        worker.start();
        worker.wait();
    } else if (mode == QLatin1String("pool-overflow")) {
        // As every task the program gives Qt's pool begins.
        QSemaphore done;
        QThreadPool::globalInstance()->start([&done] {
            CrashThreadStack::prepare();
            std::printf("%d\n", exhaustStack(0));
            done.release();
        });
        done.acquire();
    } else if (mode == QLatin1String("write")) {
        const bool first = breakpad.writeMinidump();
        const bool second = breakpad.writeMinidump();
        std::printf("written %d %d\n", int(first), int(second));
        return 0;
    } else if (mode == QLatin1String("limits")) {
        breakpad.setReporter(QString(2000, QLatin1Char('r')));
        breakpad.setDumpPath(QLatin1Char('/') + QString(5000, QLatin1Char('d')));
        std::printf("%d %d\n", int(breakpad.reporter().size()), int(breakpad.dumpPath().size()));
        return 0;
    }
    return 3;
}
