#include "QVexPoolWait.h"

#include <QEventLoop>
#include <QFutureWatcher>

namespace {

QVexPoolWait::InputHold g_hold;
int g_waiting = 0;

} // namespace

void QVexPoolWait::setInputHold(InputHold hold)
{
    g_hold = std::move(hold);
}

bool QVexPoolWait::isWaiting()
{
    return g_waiting > 0;
}

void QVexPoolWait::waitFor(const QFuture<void> &task)
{
    ++g_waiting;
    if (g_hold)
        g_hold(true);
    if (!task.isFinished()) {
        // The watcher reports the end as an event, so a task that ends
        // between the test and exec() still ends the loop.
        QEventLoop loop;
        QFutureWatcher<void> watcher;
        QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(task);
        if (!task.isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (g_hold)
        g_hold(false);
    --g_waiting;
}
