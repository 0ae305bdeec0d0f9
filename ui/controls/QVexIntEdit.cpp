#include "QVexIntEdit.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <limits>

QVexIntEdit::QVexIntValidator::QVexIntValidator(int bottom, int top, QVexIntEdit* field)
    : QIntValidator(bottom, top, field)
    , m_field(field)
{
}

QValidator::State QVexIntEdit::QVexIntValidator::validate(QString& input, int& pos) const
{
    QString number = QVexEditState::withoutSuffix(input, m_field->suffix());
    return QIntValidator::validate(number, pos);
}

void QVexIntEdit::QVexIntValidator::fixup(QString& input) const
{
    bool ok = false;
    const int value = input.toInt(&ok);
    if (ok)
        input = QString::number(qBound(bottom(), value, top()));
}

QVexIntEdit::QVexIntEdit(QWidget* parent)
    : QLineEdit(parent)
{
    installValidator(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    setAlignment(Qt::AlignVCenter);
    // The cursor shows whether the field drags or types.
    setMouseTracking(true);
    connect(this, &QLineEdit::editingFinished, this, &QVexIntEdit::onEditingFinished);
    setReadOnly(true);
}

void QVexIntEdit::installValidator(int minimum, int maximum)
{
    auto* validator = new QVexIntValidator(minimum, maximum, this);
    setValidator(validator);
    delete m_validator;
    m_validator = validator;
    m_minimum = validator->bottom();
    m_maximum = validator->top();
    m_hasRange = true;
}

void QVexIntEdit::setRange(int minimum, int maximum)
{
    installValidator(minimum, maximum);
    setReadOnly(true);
}

void QVexIntEdit::setMaximum(int maximum)
{
    setRange(m_minimum, maximum);
}

void QVexIntEdit::setValue(int value)
{
    m_value = value;
    reformat();
}

void QVexIntEdit::setSuffix(const QString& suffix)
{
    m_suffix = suffix;
    reformat();
}

void QVexIntEdit::setDragSteps(float coarse, float fine)
{
    m_coarseStep = coarse;
    m_fineStep = fine;
}

void QVexIntEdit::setDefaultValue(int value)
{
    m_defaultValue = value;
    m_hasDefaultValue = true;
}

void QVexIntEdit::reformat()
{
    if (m_hasRange) {
        m_value = qBound(m_minimum, m_value, m_maximum);
        m_accumulator = qBound(double(m_minimum), m_accumulator, double(m_maximum));
    }
    setText(QString::number(m_value) + m_suffix);
}

void QVexIntEdit::mousePressEvent(QMouseEvent* event)
{
    if (isEnabled() && m_state.press(this, event))
        m_accumulator = QVexEditState::withoutSuffix(text(), m_suffix).toInt();
    QLineEdit::mousePressEvent(event);
}

void QVexIntEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_state.pressed() || !isReadOnly()) {
        if (QVexEditState::hover(this))
            QLineEdit::mouseMoveEvent(event);
        return;
    }
    const int dy = m_state.travel(this, event);
    if (dy == 0)
        return;
    const float step = (event->modifiers() & Qt::ShiftModifier) ? m_fineStep : m_coarseStep;
    m_accumulator -= double(float(dy) * step);
    const double rounded = QVexEditState::roundHalfUp(m_accumulator);
    const int value = int(qBound<double>(std::numeric_limits<int>::min(), rounded, std::numeric_limits<int>::max()));
    if (value == m_value)
        return;
    m_value = value;
    reformat();
    emit valueChanging(m_value);
    m_state.setPending();
}

void QVexIntEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_state.release(this))
        emit valueChanged(m_value);
    QLineEdit::mouseReleaseEvent(event);
}

void QVexIntEdit::mouseDoubleClickEvent(QMouseEvent*)
{
    QVexEditState::startEditing(this);
}

void QVexIntEdit::wheelEvent(QWheelEvent* event)
{
    const int direction = m_state.wheelStep(this, event);
    if (direction == 0)
        return;
    const qint64 value = qint64(QVexEditState::withoutSuffix(text(), m_suffix).toInt()) + direction * m_wheelStep;
    m_value = int(qBound<qint64>(std::numeric_limits<int>::min(), value, std::numeric_limits<int>::max()));
    reformat();
    emit valueChanging(m_value);
}

void QVexIntEdit::keyPressEvent(QKeyEvent* event)
{
    m_state.keyPress(this, event, false);
    QLineEdit::keyPressEvent(event);
}

void QVexIntEdit::focusOutEvent(QFocusEvent* event)
{
    setReadOnly(true);
    QLineEdit::focusOutEvent(event);
    m_state.cancel(this);
}

void QVexIntEdit::onEditingFinished()
{
    if (m_state.takePending()) {
        m_value = QVexEditState::withoutSuffix(text(), m_suffix).toInt();
        emit valueChanging(m_value);
        emit valueChanged(m_value);
        reformat();
    }
    setReadOnly(true);
}
