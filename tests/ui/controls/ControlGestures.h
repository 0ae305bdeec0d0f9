#pragma once

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>
#include <QWidget>

// A person's gestures on a control, for the tests of the controls. Drags
// hold the cursor with QCursor::setPos, which the offscreen platform keeps:
// a test puts the cursor where the person moved it, sends the move, and
// reads where the control put the cursor back.
namespace gesture {

// A point of the screen away from the test windows (they sit at the top
// left): a cursor held there is not followed by the platform's own moves
// into a window.
inline QPoint awayFromWindows()
{
    return QGuiApplication::primaryScreen()->geometry().bottomRight() - QPoint(150, 150);
}

// The field at the top left of a shown, active window, and a second widget
// beside it to take the focus away.
inline void showWithFocusPartner(QWidget* window, QWidget* field, QWidget* other)
{
    window->setGeometry(0, 0, 240, 80);
    field->setGeometry(10, 10, 100, 24);
    other->setGeometry(120, 10, 100, 24);
    window->show();
    QApplication::setActiveWindow(window);
}

inline bool mouse(QWidget* widget, QEvent::Type type, const QPointF& local, Qt::MouseButton button,
                  Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  Qt::MouseEventSource source = Qt::MouseEventNotSynthesized, QPointF global = QPointF())
{
    if (global.isNull())
        global = QPointF(widget->mapToGlobal(QPoint())) + local;
    const QPointF inWindow = QPointF(widget->mapTo(widget->window(), QPoint())) + local;
    QMouseEvent event(type, local, inWindow, global, button, buttons, modifiers, source);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

inline void press(QWidget* widget, const QPointF& local, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    mouse(widget, QEvent::MouseButtonPress, local, Qt::LeftButton, Qt::LeftButton, modifiers);
}

// A move with the left button held.
inline void drag(QWidget* widget, const QPointF& local, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    mouse(widget, QEvent::MouseMove, local, Qt::NoButton, Qt::LeftButton, modifiers);
}

inline void release(QWidget* widget, const QPointF& local, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    mouse(widget, QEvent::MouseButtonRelease, local, Qt::LeftButton, Qt::NoButton, modifiers);
}

// A press on the field and vertical moves of these pixels (up is negative)
// with the cursor held away from the windows; false unless the field put
// the cursor back after every move. The button stays down.
inline bool heldVerticalDrag(QWidget* field, const QList<int>& moves, Qt::KeyboardModifiers modifiers)
{
    const QPoint held = awayFromWindows();
    const QPointF local(field->rect().center());
    QCursor::setPos(held);
    press(field, local, modifiers);
    bool putBack = true;
    for (int dy : moves) {
        QCursor::setPos(held + QPoint(0, dy));
        drag(field, local + QPointF(0, dy), modifiers);
        putBack = putBack && QCursor::pos() == held;
    }
    return putBack;
}

// Whether the widget (or a parent it passed the event to) accepted it.
inline bool wheel(QWidget* widget, const QPoint& angleDelta)
{
    const QPointF local(widget->rect().center());
    QWheelEvent event(local, QPointF(widget->mapToGlobal(local.toPoint())), QPoint(), angleDelta, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
    return event.isAccepted();
}

} // namespace gesture
