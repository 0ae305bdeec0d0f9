/*
 * Lets trigger mappings drive the sliders, switches and combo boxes of the effect rows.
 * setMappingValue turns an incoming value into the widget's state, and mappingValue reads that
 * state back. The slider pair can also be copied to the touch page, by Alt+press or from its
 * context menu, and both ways end in copyToTouch.
 */
#include "QTMCEffectControls.h"

#include "CZentrovaTouchPage.h"
#include "MappableControlTouch.h"
#include "QVexSlider.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>

#include <cmath>

QTMCSliderWithText::QTMCSliderWithText(int layoutType, int valueType, int actionCode, QWidget *parent)
    : QVexSliderWithText(layoutType, valueType, parent), CTriggerMappingControl(this, actionCode)
{
    // The mouse press goes to the inner slider, so Alt+press has to be caught there.
    slider()->installEventFilter(this);
}

void QTMCSliderWithText::setMappingValue(float value)
{
    QVexSlider *s = slider();
    blockSignals(true);
    // On an integer range of 0 to 255, a value of 0.5 gives 127.5, cut to 127. The value is not
    // limited to 0 to 1 here.
    if (s->isFloatMode())
        s->setFloatValue(s->floatMinimum() + (s->floatMaximum() - s->floatMinimum()) * value);
    else
        s->setValue(int(std::trunc(double(s->minimum()) + double(s->maximum() - s->minimum()) * double(value))));
    updateText();
    blockSignals(false);
}

float QTMCSliderWithText::mappingValue() const
{
    const QVexSlider *s = slider();
    return s->isFloatMode() ? s->floatValue() : float(s->value());
}

void QTMCSliderWithText::copyToTouch()
{
    MappableControlTouch::copyNamed(TouchControlFader, this, MappableControlTouch::touchName(this));
}

bool QTMCSliderWithText::eventFilter(QObject *watched, QEvent *event)
{
    // The press is consumed, so copying does not move the slider. While the touch page is locked,
    // it acts as a normal press.
    if (watched == slider() && event->type() == QEvent::MouseButtonPress
        && MappableControlTouch::isAltClick(static_cast<QMouseEvent *>(event)) && !MappableControlTouch::isLocked()) {
        copyToTouch();
        return true;
    }
    return QVexSliderWithText::eventFilter(watched, event);
}

void QTMCSliderWithText::contextMenuEvent(QContextMenuEvent *event)
{
    // The base's fillContextMenu has to leave m_menu set; the touch entry is then added once.
    if (!m_menu) {
        fillContextMenu();
        m_menu->addSeparator();
        m_touchEntry = MappableControlTouch::addEntry(m_menu, this);
        connect(m_touchEntry, &QAction::triggered, this, &QTMCSliderWithText::copyToTouch);
    }
    // The menu is kept: the lock and the target may have changed since.
    m_touchEntry->setEnabled(!MappableControlTouch::isLocked() && isTouchable());
    m_menu->popup(event->globalPos());
}

QTMCVexSwicthButton::QTMCVexSwicthButton(int actionCode, QWidget *parent)
    : QVexSwitchButton(parent), CTriggerMappingControl(this, actionCode)
{
}

void QTMCVexSwicthButton::setMappingValue(float value)
{
    const QSignalBlocker blocker(this);
    setState(value != 0.0f ? 1 : 0);
}

QTMCComboBox::QTMCComboBox(int actionCode, QWidget *parent)
    : QCustomComboBox(parent), CTriggerMappingControl(this, actionCode)
{
}

void QTMCComboBox::setMappingValue(float value)
{
    if (count() == 0)
        return;
    // With 4 items, 0.3 gives 1.2 and so index 1, while 1.0 gives 4 and is held at 3.
    setCurrentIndex(qBound(0, int(std::trunc(float(count()) * value)), count() - 1));
}

float QTMCComboBox::mappingValue() const
{
    // Index 1 of 4 reads as 0.25; no selection reads as 0.
    return count() > 0 ? float(qMax(0, currentIndex())) / float(count()) : 0.0f;
}
