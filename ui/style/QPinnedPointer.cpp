/*
 * Hides, warps and reads the mouse pointer without state of its own: whether it is hidden is read
 * back from the widget's cursor shape.
 */
#include "QPinnedPointer.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void QPinnedPointer::hide(QWidget *widget)
{
    widget->setCursor(Qt::BlankCursor);
}

bool QPinnedPointer::isHidden(const QWidget *widget)
{
    return widget->cursor().shape() == Qt::BlankCursor;
}

void QPinnedPointer::moveTo(const QPoint &global)
{
    // screenAt() gives null for a point on no screen; the other overload then goes by the primary
    // screen.
    if (QScreen *screen = QGuiApplication::screenAt(global))
        QCursor::setPos(screen, global);
    else
        QCursor::setPos(global);
}

void QPinnedPointer::moveTo(const QWidget *widget, const QPointF &local)
{
    moveTo(widget->mapToGlobal(QPoint(int(local.x()), int(local.y()))));
}

QPoint QPinnedPointer::position(const QWidget *widget)
{
    return widget->mapFromGlobal(QCursor::pos());
}
