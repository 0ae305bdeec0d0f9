/*
 * Keeps an integer that drags, wheel notches and typed text change through the hooks
 * QVexNumberEdit calls. The hooks start from the displayed number and leave the new one in
 * m_value, limited only to what an int can hold. The field's own range is applied in reformat(),
 * which the base class calls after a drag step or a wheel notch and before it emits.
 */
#include "QVexIntEdit.h"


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
    : QVexNumberEdit(parent, false)
{
    installValidator(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    setReadOnly(true);
}

void QVexIntEdit::installValidator(int minimum, int maximum)
{
    auto* validator = new QVexIntValidator(minimum, maximum, this);
    setValidator(validator);
    // Deleted only after the new one is installed, so the field is never without a validator.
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

void QVexIntEdit::setDefaultValue(int value)
{
    m_defaultValue = value;
    m_hasDefaultValue = true;
}

void QVexIntEdit::reformat()
{
    if (m_hasRange) {
        m_value = qBound(m_minimum, m_value, m_maximum);
        // Bounded as well, so that a drag pushed past the range turns back from the bound without
        // first undoing the excess.
        m_accumulator = qBound(double(m_minimum), m_accumulator, double(m_maximum));
    }
    setText(QString::number(m_value) + suffix());
}

void QVexIntEdit::startDrag()
{
    m_accumulator = shownNumber().toInt();
}

bool QVexIntEdit::dragBy(int dy, bool fine)
{
    // dy grows downwards, hence the minus: five pixels up at 0.1 take 7 to 7.5, shown as 8.
    m_accumulator -= double(float(dy) * dragStep(fine));
    const double rounded = QVexEditState::roundHalfUp(m_accumulator);
    const int value = int(qBound<double>(std::numeric_limits<int>::min(), rounded, std::numeric_limits<int>::max()));
    if (value == m_value)
        return false;
    m_value = value;
    return true;
}

void QVexIntEdit::wheelBy(int direction)
{
    // In 64 bits, as a step up from the largest int would overflow before it is bounded.
    const qint64 value = qint64(shownNumber().toInt()) + direction * m_wheelStep;
    m_value = int(qBound<qint64>(std::numeric_limits<int>::min(), value, std::numeric_limits<int>::max()));
}

void QVexIntEdit::takeTyped()
{
    m_value = shownNumber().toInt();
}
