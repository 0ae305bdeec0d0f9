/*
 * Holds a float and shows it in a line edit with a suffix and no more decimals than needed. Drags,
 * the wheel and typing only set m_value; reformat() afterwards clamps it to the range and writes
 * the text. Each change of range or decimals goes through installValidator(), which keeps the
 * validator, the bounds and the rounding factors in step.
 */
#include "QVexFloatEdit.h"

#include <QKeyEvent>

#include <cmath>
#include <limits>

QVexFloatEdit::QVexFloatValidator::QVexFloatValidator(double bottom, double top, int decimals,
                                                      QVexFloatEdit* field)
    : QDoubleValidator(bottom, top, decimals, field)
    , m_field(field)
{
    // Fixes the point as decimal sign whatever the system locale, to match the comma replaced in
    // validate() and the number parsing in fixup().
    setLocale(QLocale(QLocale::English, QLocale::AnyCountry));
    setNotation(StandardNotation);
}

QValidator::State QVexFloatEdit::QVexFloatValidator::validate(QString& input, int& pos) const
{
    input.replace(QLatin1Char(','), QLatin1Char('.'));
    // The suffix is taken off a copy, so the field keeps it, while the replaced comma does reach
    // the field.
    QString number = QVexEditState::withoutSuffix(input, m_field->suffix());
    return QDoubleValidator::validate(number, pos);
}

void QVexFloatEdit::QVexFloatValidator::fixup(QString& input) const
{
    bool ok = false;
    const double value = input.toDouble(&ok);
    // With bounds 0..1 and two decimals, 3 becomes 1.00; text that does not parse is left as it
    // is.
    if (ok)
        input = QString::number(qBound(bottom(), value, top()), 'f', decimals());
}

QVexFloatEdit::QVexFloatEdit(QWidget* parent, int decimals)
    : QVexNumberEdit(parent, true)
{
    installValidator(-std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(), decimals);
    m_hasRange = true;
    setReadOnly(true);
}

void QVexFloatEdit::installValidator(double minimum, double maximum, int decimals)
{
    auto* validator = new QVexFloatValidator(minimum, maximum, decimals, this);
    // The new validator goes in before the old one is deleted, so the field never points to a
    // deleted one.
    setValidator(validator);
    delete m_validator;
    m_validator = validator;
    m_minimum = float(validator->bottom());
    m_maximum = float(validator->top());
    m_decimals = validator->decimals();
    // Two decimals give one short decimal, a divisor of 10 and a scale of 100, which reformat()
    // uses to test whether the last digit is zero.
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
    // Clamps m_value first, so the signal carries the value in range.
    reformat();
    emit valueChanged(m_value);
}

void QVexFloatEdit::setDefaultValue(float value)
{
    m_defaultValue = value;
    m_hasDefaultValue = true;
}

void QVexFloatEdit::setFineMode(bool fine)
{
    m_fineDisplay = fine;
    // Text being typed is not rewritten.
    if (isReadOnly())
        reformat();
}

void QVexFloatEdit::reformat()
{
    if (m_hasRange)
        m_value = qBound(m_minimum, m_value, m_maximum);
    QString number;
    if (m_decimals > 0) {
        // With two decimals, 0.5 scales to 50, a multiple of 10, and shows as 0.5, while 0.55
        // gives 55 and keeps both digits. Rounding first removes float noise.
        const double scaled = QVexEditState::roundHalfUp(double(m_value) * m_scale);
        const bool shortForm = !m_fineDisplay && std::fmod(scaled, double(m_shortDivisor)) == 0.0;
        number = QString::number(double(m_value), 'f', shortForm ? m_shortDecimals : m_decimals);
    } else {
        number = QString::number(double(m_value), 'g', 6);
    }
    setText(number + suffix());
}

// Moves a value off the grid back to the first grid point passed. With steps of 0.1, a drag up
// from 0.55 reaches 0.65 and gives 0.6; a drag down reaches 0.45 and gives 0.5.
float QVexFloatEdit::snappedToGrid(float value, int dy) const
{
    if (coarseStep() <= 0.0f)
        return value;
    const double q = double(value) / double(coarseStep());
    const double whole = std::round(q);
    // A value one float rounding away from the grid is on it: 0.6 + 0.1
    // must not fall back to 0.6.
    if (std::abs(q - whole) <= 1e-3 + std::abs(q) * 1e-6)
        return float(whole * double(coarseStep()));
    return float((dy > 0 ? std::floor(q) + 1.0 : std::floor(q)) * double(coarseStep()));
}

void QVexFloatEdit::startDrag()
{
    // Starts from the number on display, so digits hidden by rounding do not carry into the drag.
    m_value = shownNumber().toFloat();
}

bool QVexFloatEdit::dragBy(int dy, bool fine)
{
    m_fineDisplay = fine;
    // Dragging down gives a positive dy and lowers the value.
    m_value -= float(dy) * dragStep(fine);
    if (!fine)
        m_value = snappedToGrid(m_value, dy);
    return true;
}

void QVexFloatEdit::wheelBy(int direction)
{
    m_value = shownNumber().toFloat() + float(direction) * m_wheelStep;
}

void QVexFloatEdit::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift && isReadOnly()) {
        // Shift shows all decimals while it is held, but only on the display, so typed text is not
        // overwritten.
        m_fineDisplay = true;
        reformat();
    }
    QVexNumberEdit::keyPressEvent(event);
}

void QVexFloatEdit::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift && isReadOnly()) {
        m_fineDisplay = false;
        reformat();
    }
    QWidget::keyReleaseEvent(event);
}

void QVexFloatEdit::takeTyped()
{
    QString typed = text();
    // toFloat() accepts only a point as decimal sign.
    typed.replace(QLatin1Char(','), QLatin1Char('.'));
    m_value = QVexEditState::withoutSuffix(typed, suffix()).toFloat();
}
