/*
 * Takes no focus from the wheel and passes unfocused wheel events on to the parent.
 */
#include "QCustomComboBox.h"

#include <QWheelEvent>

QCustomComboBox::QCustomComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // StrongFocus leaves out focus by wheel, which would make hasFocus() true in wheelEvent.
    setFocusPolicy(Qt::StrongFocus);
}

void QCustomComboBox::wheelEvent(QWheelEvent *event)
{
    if (hasFocus())
        QComboBox::wheelEvent(event);
    else
        event->ignore();
}
