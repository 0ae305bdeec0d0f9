#include "CKeyStateTracker.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {

QPointer<CKeyStateTracker> g_keyStateTracker;

} // namespace

CKeyStateTracker::CKeyStateTracker(QObject *application) : QObject(application)
{
    application->installEventFilter(this);
}

CKeyStateTracker *CKeyStateTracker::install()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return nullptr;
    // A tracker of an earlier application went with it.
    if (!g_keyStateTracker)
        g_keyStateTracker = new CKeyStateTracker(application);
    return g_keyStateTracker;
}

bool CKeyStateTracker::isKeyDown(int key)
{
    return g_keyStateTracker && g_keyStateTracker->keyDown(key);
}

bool CKeyStateTracker::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto *keyEvent = static_cast<QKeyEvent *>(event);
        if (keyEvent->isAutoRepeat())
            break;
        // One key event reaches the filter once for every object it is
        // passed on to; a set holds the key once whatever the count.
        if (event->type() == QEvent::KeyPress)
            m_down.insert(keyEvent->key());
        else
            m_down.remove(keyEvent->key());
        break;
    }
    case QEvent::ApplicationDeactivate:
        m_down.clear();
        break;
    case QEvent::ApplicationStateChange:
        if (static_cast<QApplicationStateChangeEvent *>(event)->applicationState() != Qt::ApplicationActive)
            m_down.clear();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

#include "moc_CKeyStateTracker.cpp"
