/*
 * Translates single-finger touch events into mouse events sent straight to the watched object, and
 * stops the mouse events the system makes from touches.
 */
#include "QTouchToMouseEventFilter.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTouchEvent>

QTouchToMouseEventFilter::QTouchToMouseEventFilter(QObject* parent)
    : QObject(parent)
{
}

bool QTouchToMouseEventFilter::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
        if (static_cast<QMouseEvent*>(event)->source() == Qt::MouseEventSynthesizedBySystem) {
            event->accept();
            return true;
        }
        break;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        const auto* touch = static_cast<QTouchEvent*>(event);
        // With any other number of points the touch goes on to the control untranslated.
        if (touch->touchPoints().size() != 1)
            break;
        const QTouchEvent::TouchPoint& point = touch->touchPoints().first();
        const QEvent::Type type = event->type() == QEvent::TouchBegin ? QEvent::MouseButtonPress
                                : event->type() == QEvent::TouchEnd   ? QEvent::MouseButtonRelease
                                                                      : QEvent::MouseMove;
        // Buttons none even on press and move: controls that follow a held
        // button see a touch drag as hover moves and cope with that.
        QMouseEvent mouse(type, point.pos(), point.screenPos(), Qt::LeftButton, Qt::NoButton,
                          Qt::NoModifier);
        // The new event passes through this same filter on its way to the control. It is not
        // marked as synthesized by the system, so the check above lets it by; returning true then
        // ends the touch event here.
        QCoreApplication::sendEvent(watched, &mouse);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
