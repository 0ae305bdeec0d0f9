/*
 * Tracks a drag on a line edit and whether its text holds an uncommitted change. A drag runs from
 * press() through travel() for each move to release() or cancel(), which give up the mouse grab.
 * Wheel steps and typed digits mark a change as pending, and takePending() hands it out once.
 */
#include "QVexEditState.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QWheelEvent>

#include <cmath>

bool QVexEditState::takePending()
{
    const bool pending = m_pending;
    m_pending = false;
    return pending;
}

bool QVexEditState::press(QLineEdit* field, QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !field->isReadOnly())
        return false;
    // travel() must take its point from the same source, or the first distance would mix cursor
    // and touch positions.
    m_pressPos = event->source() == Qt::MouseEventNotSynthesized ? QCursor::pos() : event->globalPos();
    m_pressed = true;
    field->setCursor(Qt::BlankCursor);
    field->grabMouse(Qt::BlankCursor);
    return true;
}

int QVexEditState::travel(QLineEdit* field, QMouseEvent* event)
{
    const bool mouse = event->source() == Qt::MouseEventNotSynthesized;
    const QPoint now = mouse ? QCursor::pos() : event->globalPos();
    // From a press at y 300 to 297 this is -3, an upward drag.
    const int dy = now.y() - m_pressPos.y();
    if (dy == 0)
        return 0;
    if (mouse) {
        if (QScreen* screen = QGuiApplication::screenAt(now))
            QCursor::setPos(screen, m_pressPos);
        else
            QCursor::setPos(m_pressPos);
        field->setCursor(Qt::BlankCursor);
    } else {
        m_pressPos = now;
    }
    return dy;
}

bool QVexEditState::release(QLineEdit* field)
{
    // Comes first so that the grab ends even when the field has become editable; a typed change
    // then stays pending.
    cancel(field);
    if (!field->isReadOnly())
        return false;
    field->setCursor(Qt::SizeVerCursor);
    return takePending();
}

void QVexEditState::cancel(QLineEdit* field)
{
    // releaseMouse() would also end another widget's grab.
    if (QWidget::mouseGrabber() == field)
        field->releaseMouse();
    m_pressed = false;
}

bool QVexEditState::hover(QLineEdit* field)
{
    field->setCursor(field->isReadOnly() ? Qt::SizeVerCursor : Qt::IBeamCursor);
    return !field->isReadOnly();
}

void QVexEditState::startEditing(QLineEdit* field)
{
    field->setReadOnly(false);
    // With everything selected, the first typed digit replaces the number.
    field->selectAll();
    field->setCursor(Qt::IBeamCursor);
}

int QVexEditState::wheelStep(QLineEdit* field, QWheelEvent* event)
{
    if (!field->hasFocus()) {
        event->ignore();
        return 0;
    }
    event->accept();
    m_pending = true;
    return event->angleDelta().y() > 0 ? 1 : -1;
}

// Has to run before the line edit handles the key, which a read-only field would refuse.
void QVexEditState::keyPress(QLineEdit* field, QKeyEvent* event, bool decimals)
{
    const int key = event->key();
    if ((key < Qt::Key_0 || key > Qt::Key_9) && !(decimals && key == Qt::Key_Period))
        return;
    if (field->isReadOnly()) {
        // Text not yet committed (typed before an unacceptable focus loss,
        // or wheeled) is typed on rather than replaced.
        if (!m_pending)
            field->selectAll();
        field->setReadOnly(false);
    }
    m_pending = true;
}

QString QVexEditState::withoutSuffix(QString text, const QString& suffix)
{
    // Removes the suffix wherever it occurs, not just at the end.
    if (!suffix.isEmpty())
        text.remove(suffix);
    return text;
}

double QVexEditState::roundHalfUp(double value)
{
    // Halves go up for negative values too: -2.5 gives -2.
    return std::floor(value + 0.5);
}
