/*
 * Connects a dial with trigger mappings and the touch page. Each valueHasChanged signal of the
 * base dial leads to onValueHasChanged, which scales the value and sends it as feedback. Alt+click
 * and the context menu entry share copyToTouch.
 */
#include "QTMCDial.h"

#include "CZentrovaTouchPage.h"
#include "MappableControlTouch.h"
#include "QVexLabelDial.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

QTMCDial::QTMCDial(QWidget *parent, int actionCode)
    : QVexDial(parent), CTriggerMappingControl(this, actionCode)
{
    connect(this, &QVexDial::valueHasChanged, this, &QTMCDial::onValueHasChanged);
}

void QTMCDial::installFactory()
{
    QVexLabelDial::setDialFactory([](QWidget *parent) -> QVexDial * { return new QTMCDial(parent, -1); });
}

void QTMCDial::setMappingValue(float value)
{
    // The value is not scaled to the range: 0.5 sets the dial to 0.5, not to its middle.
    setFloatValue(value);
}

void QTMCDial::onValueHasChanged()
{
    const float span = floatMaximum() - floatMinimum();
    // With a range of -50 to 50, a value of 25 gives (25 + 50) / 100 = 0.75. An empty range sends
    // 0 instead of dividing by zero.
    MappableControlTouch::sendFeedback(this, span != 0.0f ? (floatValue() - floatMinimum()) / span : 0.0f);
}

void QTMCDial::copyToTouch()
{
    // A dial is linked only under the name its screen gave it for the
    // touch page; without one no touch control is made at all.
    const QString name = MappableControlTouch::touchName(this);
    if (!name.isEmpty())
        MappableControlTouch::copyNamed(TouchControlDial, this, name);
}

void QTMCDial::mousePressEvent(QMouseEvent *event)
{
    if (MappableControlTouch::isAltClick(event))
        copyToTouch();
    QVexDial::mousePressEvent(event);
}

void QTMCDial::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    connect(MappableControlTouch::addEntry(menu, this), &QAction::triggered, this, &QTMCDial::copyToTouch);
    MappableControlTouch::popup(menu, event->globalPos());
}

#include "moc_QTMCDial.cpp"
