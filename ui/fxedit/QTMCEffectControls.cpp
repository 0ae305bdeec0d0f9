#include "QTMCEffectControls.h"

#include "QVexSlider.h"

#include <QSignalBlocker>

QTMCSliderWithText::QTMCSliderWithText(int layoutType, int valueType, int actionCode, QWidget *parent)
    : QVexSliderWithText(layoutType, valueType, parent), CTriggerMappingControl(this, actionCode)
{
}

void QTMCSliderWithText::setMappingValue(float value)
{
    QVexSlider *s = slider();
    blockSignals(true);
    s->setValue(s->minimum() + qRound(qBound(0.0f, value, 1.0f) * float(s->maximum() - s->minimum())));
    updateText();
    blockSignals(false);
}

float QTMCSliderWithText::mappingValue() const
{
    const QVexSlider *s = slider();
    const int span = s->maximum() - s->minimum();
    return span > 0 ? float(s->value() - s->minimum()) / float(span) : 0.0f;
}

QTMCVexSwicthButton::QTMCVexSwicthButton(int actionCode, QWidget *parent)
    : QVexSwitchButton(parent), CTriggerMappingControl(this, actionCode)
{
}

void QTMCVexSwicthButton::setMappingValue(float value)
{
    const QSignalBlocker blocker(this);
    setState(value >= 0.5f ? 1 : 0);
}

QTMCComboBox::QTMCComboBox(int actionCode, QWidget *parent)
    : QCustomComboBox(parent), CTriggerMappingControl(this, actionCode)
{
}

void QTMCComboBox::setMappingValue(float value)
{
    if (count() == 0)
        return;
    const QSignalBlocker blocker(this);
    setCurrentIndex(qBound(0, int(qBound(0.0f, value, 1.0f) * float(count())), count() - 1));
}

float QTMCComboBox::mappingValue() const
{
    return count() > 1 ? float(qMax(0, currentIndex())) / float(count() - 1) : 0.0f;
}
