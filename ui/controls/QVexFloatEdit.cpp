#include "QVexFloatEdit.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>
#include <limits>

QVexFloatEdit::QVexFloatValidator::QVexFloatValidator(double bottom, double top, int decimals,
                                                      QVexFloatEdit* field)
    : QDoubleValidator(bottom, top, decimals, field)
    , m_field(field)
{
    setLocale(QLocale(QLocale::English, QLocale::AnyCountry));
    setNotation(StandardNotation);
}

QValidator::State QVexFloatEdit::QVexFloatValidator::validate(QString& input, int& pos) const
{
    input.replace(QLatin1Char(','), QLatin1Char('.'));
    QString number = QVexEditState::withoutSuffix(input, m_field->suffix());
    return QDoubleValidator::validate(number, pos);
}

void QVexFloatEdit::QVexFloatValidator::fixup(QString& input) const
{
    bool ok = false;
    const double value = input.toDouble(&ok);
    if (ok)
        input = QString::number(qBound(bottom(), value, top()), 'f', decimals());
}

QVexFloatEdit::QVexFloatEdit(QWidget* parent, int decimals)
    : QLineEdit(parent)
{
    setAlignment(Qt::AlignVCenter);
    installValidator(-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), decimals);
    m_hasRange = true;
    // The cursor shows whether the field drags or types.
    setMouseTracking(true);
    connect(this, &QLineEdit::editingFinished, this, &QVexFloatEdit::onEditingFinished);
    setReadOnly(true);
}

void QVexFloatEdit::installValidator(double minimum, double maximum, int decimals)
{
    auto* validator = new QVexFloatValidator(minimum, maximum, decimals, this);
    setValidator(validator);
    delete m_validator;
    m_validator = validator;
    m_minimum = float(validator->bottom());
    m_maximum = float(validator->top());
    m_decimals = validator->decimals();
    m_shortDecimals = m_decimals - 1;
    m_shortDivisor = 1;
    for (int i = m_shortDecimals; i < m_decimals; ++i)
        m_shortDivisor *= 10;
    m_scale = 1;
    for (int i = 0; i < m_decimals; ++i)
        m_scale *= 10;
}

void QVexFloatEdit::setRange(float minimum, float maximum)
{
    m_hasRange = true;
    installValidator(minimum, maximum, m_decimals);
    setReadOnly(true);
}

void QVexFloatEdit::setMinimum(float minimum)
{
    setRange(minimum, m_maximum);
}

void QVexFloatEdit::setMaximum(float maximum)
{
    setRange(m_minimum, maximum);
}

void QVexFloatEdit::setValue(float value)
{
    m_value = value;
    reformat();
    emit valueChanged(m_value);
}

void QVexFloatEdit::setSuffix(const QString& suffix)
{
    m_suffix = suffix;
    reformat();
}

void QVexFloatEdit::setDragSteps(float coarse, float fine)
{
    m_coarseStep = coarse;
    m_fineStep = fine;
}

void QVexFloatEdit::setDefaultValue(float value)
{
    m_defaultValue = value;
    m_hasDefaultValue = true;
}

void QVexFloatEdit::setFineMode(bool fine)
{
    m_fineDisplay = fine;
    if (isReadOnly())
        reformat();
}

void QVexFloatEdit::reformat()
{
    if (m_hasRange)
        m_value = qBound(m_minimum, m_value, m_maximum);
    QString number;
    if (m_decimals > 0) {
        const double scaled = QVexEditState::roundHalfUp(double(m_value) * m_scale);
        const bool shortForm = !m_fineDisplay && std::fmod(scaled, double(m_shortDivisor)) == 0.0;
        number = QString::number(double(m_value), 'f', shortForm ? m_shortDecimals : m_decimals);
    } else {
        number = QString::number(double(m_value), 'g', 6);
    }
    setText(number + m_suffix);
}

float QVexFloatEdit::snappedToGrid(float value, int dy) const
{
    if (m_coarseStep <= 0.0f)
        return value;
    const double q = double(value) / double(m_coarseStep);
    const double whole = std::round(q);
    // A value one float rounding away from the grid is on it: 0.6 + 0.1
    // must not fall back to 0.6.
    if (std::abs(q - whole) <= 1e-3 + std::abs(q) * 1e-6)
        return float(whole * double(m_coarseStep));
    return float((dy > 0 ? std::floor(q) + 1.0 : std::floor(q)) * double(m_coarseStep));
}

void QVexFloatEdit::mousePressEvent(QMouseEvent* event)
{
    if (m_state.press(this, event))
        m_value = QVexEditState::withoutSuffix(text(), m_suffix).toFloat();
    QLineEdit::mousePressEvent(event);
}

void QVexFloatEdit::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_state.pressed() || !isReadOnly()) {
        if (QVexEditState::hover(this))
            QLineEdit::mouseMoveEvent(event);
        return;
    }
    const int dy = m_state.travel(this, event);
    if (dy == 0)
        return;
    m_fineDisplay = event->modifiers() & Qt::ShiftModifier;
    m_value -= float(dy) * (m_fineDisplay ? m_fineStep : m_coarseStep);
    if (!m_fineDisplay)
        m_value = snappedToGrid(m_value, dy);
    reformat();
    emit valueChanging(m_value);
    m_state.setPending();
}

void QVexFloatEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_state.release(this))
        emit valueChanged(m_value);
    QLineEdit::mouseReleaseEvent(event);
}

void QVexFloatEdit::mouseDoubleClickEvent(QMouseEvent*)
{
    QVexEditState::startEditing(this);
}

void QVexFloatEdit::wheelEvent(QWheelEvent* event)
{
    const int direction = m_state.wheelStep(this, event);
    if (direction == 0)
        return;
    m_value = QVexEditState::withoutSuffix(text(), m_suffix).toFloat() + float(direction) * m_wheelStep;
    reformat();
    emit valueChanging(m_value);
}

void QVexFloatEdit::keyPressEvent(QKeyEvent* event)
{
    m_state.keyPress(this, event, true);
    if (event->key() == Qt::Key_Shift && isReadOnly()) {
        m_fineDisplay = true;
        reformat();
    }
    QLineEdit::keyPressEvent(event);
}

void QVexFloatEdit::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift && isReadOnly()) {
        m_fineDisplay = false;
        reformat();
    }
    QWidget::keyReleaseEvent(event);
}

void QVexFloatEdit::focusOutEvent(QFocusEvent* event)
{
    setReadOnly(true);
    QLineEdit::focusOutEvent(event);
    m_state.cancel(this);
}

void QVexFloatEdit::onEditingFinished()
{
    if (m_state.takePending()) {
        QString typed = text();
        typed.replace(QLatin1Char(','), QLatin1Char('.'));
        m_value = QVexEditState::withoutSuffix(typed, m_suffix).toFloat();
        emit valueChanging(m_value);
        emit valueChanged(m_value);
        reformat();
    }
    setReadOnly(true);
}
