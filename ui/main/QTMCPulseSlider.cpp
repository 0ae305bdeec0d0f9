/*
 * Maps an incoming fraction onto the slider's range and reports changes of the slider back as
 * feedback. A mapped value comes in silently through setMappingValue, while a change that emits
 * valueHasChanged goes out through onValueHasChanged. Alt+click and the context menu entry both
 * end in copyToTouch.
 */
#include "QTMCPulseSlider.h"

#include "CZentrovaTouchPage.h"
#include "MappableControlTouch.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>

QTMCPulseSlider::QTMCPulseSlider(QWidget *parent, int actionCode) : QTMCPulseSlider(Qt::Horizontal, parent, actionCode)
{
}

QTMCPulseSlider::QTMCPulseSlider(Qt::Orientation orientation, QWidget *parent, int actionCode)
    : QPulseSlider(orientation, parent), CTriggerMappingControl(this, actionCode)
{
    connect(this, &QVexSlider::valueHasChanged, this, &QTMCPulseSlider::onValueHasChanged);
}

void QTMCPulseSlider::setMappingValue(float value)
{
    // The fraction is scaled to the range: with 20 to 80, 0.5 gives 50. Blocking the signals keeps
    // valueHasChanged from sending the value back as feedback.
    const QSignalBlocker blocker(this);
    setFloatValue(floatMinimum() + (floatMaximum() - floatMinimum()) * value);
}

void QTMCPulseSlider::onValueHasChanged()
{
    MappableControlTouch::sendFeedback(this, floatValue());
}

void QTMCPulseSlider::copyToTouch()
{
    MappableControlTouch::copyNamed(TouchControlFader, this, MappableControlTouch::touchName(this));
}

void QTMCPulseSlider::mousePressEvent(QMouseEvent *event)
{
    // The press would jump the handle to the pointer and move the
    // threshold the copy was made from.
    if (MappableControlTouch::isAltClick(event)) {
        copyToTouch();
        return;
    }
    QPulseSlider::mousePressEvent(event);
}

void QTMCPulseSlider::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    connect(MappableControlTouch::addEntry(menu, this), &QAction::triggered, this, &QTMCPulseSlider::copyToTouch);
    MappableControlTouch::popup(menu, event->globalPos());
}

#include "moc_QTMCPulseSlider.cpp"
