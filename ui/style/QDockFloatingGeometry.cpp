/*
 * Listens to the show and hide events of floating dock windows from outside, to carry their
 * geometry over through the settings. The manager's signal hands each new window to watch, which
 * puts the event filter on it.
 */
#include "QDockFloatingGeometry.h"

#include "QDialogBorderless.h"
#include "QGlobalIni.h"

#include <qtadvanceddocking/DockManager.h>
#include <qtadvanceddocking/FloatingDockContainer.h>

#include <QEvent>
#include <QGuiApplication>

QDockFloatingGeometry *QDockFloatingGeometry::install(ads::CDockManager *manager)
{
    return new QDockFloatingGeometry(manager);
}

QDockFloatingGeometry::QDockFloatingGeometry(ads::CDockManager *manager) : QObject(manager)
{
    connect(manager, &ads::CDockManager::floatingWidgetCreated, this, &QDockFloatingGeometry::watch);
}

void QDockFloatingGeometry::watch(ads::CFloatingDockContainer *window)
{
    if (window)
        window->installEventFilter(this);
}

bool QDockFloatingGeometry::eventFilter(QObject *watched, QEvent *event)
{
    auto *window = qobject_cast<QWidget *>(watched);
    if (!window || (event->type() != QEvent::Show && event->type() != QEvent::Hide))
        return QObject::eventFilter(watched, event);
    // The key is made from the title at the time of the event, so windows with equal titles share
    // one stored place.
    const QString key = QDialogBorderless::geometryKeyFor(window->windowTitle());
    if (event->type() == QEvent::Hide) {
        QGlobalIni().setValue(key, window->saveGeometry());
    } else if (!((QGuiApplication::keyboardModifiers() | QGuiApplication::queryKeyboardModifiers())
                 & Qt::ControlModifier)) {
        QByteArray geometry;
        {
            const QGlobalIni settings;
            geometry = settings.value(key).toByteArray();
        }
        // Nothing is stored before the first hide; the window then stays where it is.
        if (!geometry.isEmpty())
            restoreGeometryOnScreens(window, geometry);
    }
    return QObject::eventFilter(watched, event);
}

#include "moc_QDockFloatingGeometry.cpp"
