/*
 * Turns mouse, wheel and key events into calls of the subclass hooks, with m_state judging what an
 * event means. While read-only the field displays and drags; while editable it is being typed in.
 * A drag step or wheel notch changes the number, then the text, and is announced last, so
 * receivers meet the reformatted value. Typed text is read when editingFinished comes, if a change
 * is pending.
 */
#include "QVexNumberEdit.h"

#include <QKeyEvent>
#include <QMouseEvent>

QVexNumberEdit::QVexNumberEdit(QWidget* parent, bool decimals)
    : QLineEdit(parent)
    , m_decimals(decimals)
{
    setAlignment(Qt::AlignVCenter);
    // The cursor shows whether the field drags or types.
    setMouseTracking(true);
    connect(this, &QLineEdit::editingFinished, this, &QVexNumberEdit::onEditingFinished);
}

void QVexNumberEdit::setSuffix(const QString& suffix)
{
    m_suffix = suffix;
    reformat();
}

void QVexNumberEdit::setDragSteps(float coarse, float fine)
{
    m_coarseStep = coarse;
    m_fineStep = fine;
}

void QVexNumberEdit::mousePressEvent(QMouseEvent* event)
{
    if (isEnabled() && m_state.press(this, event))
        startDrag();
    QLineEdit::mousePressEvent(event);
}

void QVexNumberEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_state.pressed() || !isReadOnly()) {
        if (QVexEditState::hover(this))
            QLineEdit::mouseMoveEvent(event);
        return;
    }
    const int dy = m_state.travel(this, event);
    // A move too short to change the value neither rewrites the text nor emits.
    if (dy == 0 || !dragBy(dy, event->modifiers() & Qt::ShiftModifier))
        return;
    reformat();
    emitChanging();
    m_state.setPending();
}

void QVexNumberEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_state.release(this))
        emitChanged();
    QLineEdit::mouseReleaseEvent(event);
}

void QVexNumberEdit::mouseDoubleClickEvent(QMouseEvent*)
{
    QVexEditState::startEditing(this);
}

void QVexNumberEdit::wheelEvent(QWheelEvent* event)
{
    const int direction = m_state.wheelStep(this, event);
    if (direction == 0)
        return;
    wheelBy(direction);
    reformat();
    emitChanging();
}

void QVexNumberEdit::keyPressEvent(QKeyEvent* event)
{
    // Before the base class sees the key, so that a digit that starts an edit is also typed.
    m_state.keyPress(this, event, m_decimals);
    QLineEdit::keyPressEvent(event);
}

void QVexNumberEdit::focusOutEvent(QFocusEvent* event)
{
    setReadOnly(true);
    // The base handler can emit editingFinished, so pending text is taken before the state is
    // cancelled below.
    QLineEdit::focusOutEvent(event);
    m_state.cancel(this);
}

void QVexNumberEdit::onEditingFinished()
{
    if (m_state.takePending()) {
        takeTyped();
        emitChanging();
        emitChanged();
        reformat();
    }
    setReadOnly(true);
}

#include "moc_QVexNumberEdit.cpp"
