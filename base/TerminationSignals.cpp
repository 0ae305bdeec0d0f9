/*
 * Turns SIGTERM and SIGINT into a Qt quit through a pipe: the handler sets a flag and writes a
 * byte, and a notifier on the read end wakes the event loop, which calls quit().
 */
#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <atomic>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

int g_terminationPipe[2] = {-1, -1};
std::atomic<bool> g_terminationRequested{false};

void onTerminationSignal(int)
{
    g_terminationRequested.store(true);
    const char byte = 1;
    const ssize_t written = ::write(g_terminationPipe[1], &byte, 1);
    Q_UNUSED(written)
}

} // namespace

void quitOnTerminationSignals(QCoreApplication &app)
{
    // Both ends are non-blocking: the drain loop below ends on an empty pipe, and a full one
    // cannot hang the handler.
    if (::pipe2(g_terminationPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto *notifier = new QSocketNotifier(g_terminationPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
        char byte = 0;
        while (::read(g_terminationPipe[0], &byte, 1) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action = {};
    action.sa_handler = &onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

bool terminationRequested()
{
    return g_terminationRequested.load();
}
