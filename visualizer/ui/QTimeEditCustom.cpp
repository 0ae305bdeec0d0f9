/*
 * Builds a duration field from a read-only display and two spin boxes reduced to their arrows. A
 * step on either box comes back through its valueChanged signal into setSeconds or setMSeconds,
 * which update the stored numbers, write the value to the box and redraw the text. Writing a value
 * the box already has emits nothing, which ends these loops.
 */
#include "QTimeEditCustom.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <limits>

QSpinBoxTime::QSpinBoxTime(QTimeEditCustom *parent)
    : QSpinBox(parent)
{
    // With the text field hidden and squeezed to no width, the 12 pixels hold just the arrows.
    lineEdit()->hide();
    lineEdit()->setFixedWidth(0);
    setAccelerated(true);
    setFixedWidth(12);
}

void QSpinBoxTime::setDownEnabled(bool enabled)
{
    m_downEnabled = enabled;
    update();
}

// Replaces the base's range check: up stays enabled even at the maximum, where the box's range
// still stops the value.
QAbstractSpinBox::StepEnabled QSpinBoxTime::stepEnabled() const
{
    return m_downEnabled ? (StepUpEnabled | StepDownEnabled) : StepUpEnabled;
}

QTimeEditCustom::QTimeEditCustom(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_display = new QLineEdit(this);
    m_display->setReadOnly(true);
    m_display->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_display);
    m_secondsSpin = new QSpinBoxTime(this);
    m_secondsSpin->setSingleStep(1);
    m_secondsSpin->setRange(0, std::numeric_limits<int>::max());
    layout->addWidget(m_secondsSpin);
    m_hundredthsSpin = new QSpinBoxTime(this);
    m_hundredthsSpin->setSingleStep(4);
    // One step either side of the shown range carries into the seconds.
    m_hundredthsSpin->setRange(-4, 100);
    layout->addWidget(m_hundredthsSpin);
    connect(m_secondsSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &QTimeEditCustom::setSeconds);
    connect(m_hundredthsSpin, QOverload<int>::of(&QSpinBox::valueChanged), this, &QTimeEditCustom::setMSeconds);
    refreshDisplay();
}

void QTimeEditCustom::setSeconds(int value)
{
    m_seconds = value;
    m_secondsSpin->setDownEnabled(value != 0);
    m_secondsSpin->setValue(value);
    refreshDisplay();
}

void QTimeEditCustom::setMSeconds(int value)
{
    // The carry goes through the boxes, whose signals call setSeconds and this method again. At
    // 05s00 a step down gives -4: the seconds box goes to 4, the hundredths box to 96, and the
    // display reads 04s96.
    if (value == -4) {
        if (m_seconds > 0) {
            m_secondsSpin->setValue(m_seconds - 1);
            m_hundredthsSpin->setValue(96);
        } else {
            m_hundredths = 0;
            m_hundredthsSpin->setValue(0);
            m_hundredthsSpin->setDownEnabled(false);
        }
    } else if (value == 100) {
        m_secondsSpin->setValue(m_seconds + 1);
        m_hundredthsSpin->setValue(0);
    } else {
        m_hundredths = value;
        m_hundredthsSpin->setValue(value);
        m_hundredthsSpin->setDownEnabled(m_seconds != 0 || m_hundredths != 0);
    }
    refreshDisplay();
}

void QTimeEditCustom::setTime(int milliseconds)
{
    // 5437 ms gives 43 hundredths and 5 seconds; the last 7 ms are dropped, so time() returns
    // 5430.
    setMSeconds((milliseconds % 1000) / 10);
    m_seconds = milliseconds / 1000;
    m_secondsSpin->setDownEnabled(m_seconds != 0);
    m_secondsSpin->setValue(m_seconds);
    refreshDisplay();
}

int QTimeEditCustom::time() const
{
    return m_seconds * 1000 + m_hundredths * 10;
}

void QTimeEditCustom::setFocus()
{
    m_hundredthsSpin->setFocus();
}

void QTimeEditCustom::refreshDisplay()
{
    const QChar zero(QLatin1Char('0'));
    m_display->setText(tr("%1s%2").arg(m_seconds, 2, 10, zero).arg(m_hundredths, 2, 10, zero));
}
