/*
 * Lets an icon button work as a latching switch or as a momentary key for trigger mappings. Which
 * of the two it is decides how a trigger's value is shown and what mappingValue reports. Presses,
 * releases and toggles send the check state as feedback, and both copy gestures build a touch
 * button in copyToTouch.
 */
#include "QTMCIconButton.h"

#include "CZentrovaTouchPage.h"
#include "MappableControlTouch.h"
#include "QVexStyle.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

QTMCIconButton::QTMCIconButton(QWidget *parent, int actionCode)
    : QPXR5AdvancedPushButton(parent), CTriggerMappingControl(this, actionCode)
{
    connect(this, &QAbstractButton::toggled, this,
            [this](bool on) { MappableControlTouch::sendFeedback(this, on ? 1.0f : 0.0f); });
}

void QTMCIconButton::setMappingValue(float value)
{
    // A latching button emits toggled when its state really changes, so the constructor's handler
    // feeds that change back; setting the same state again sends nothing.
    if (isLatchingCheckable())
        setChecked(value != 0.0f);
    else
        MappableControlTouch::flash(this);
}

float QTMCIconButton::mappingValue() const
{
    if (isLatchingCheckable())
        return isChecked() ? 1.0f : 0.0f;
    return isDown() ? 1.0f : 0.0f;
}

void QTMCIconButton::copyToTouch()
{
    CZentrovaTouchControl *touch = MappableControlTouch::createTouchControl(TouchControlButton);
    if (!touch)
        return;
    // An empty tool tip leaves the touch control with the name it was created with.
    if (!toolTip().isEmpty())
        touch->CTouchControl::setName(toolTip());
    // An icon id of -1 stands for no icon, so no path is looked up.
    if (iconId() != -1)
        touch->setIconPath(QVexStyle::iconPath(iconId()), false);
    MappableControlTouch::link(touch, this);
}

void QTMCIconButton::mousePressEvent(QMouseEvent *event)
{
    if (MappableControlTouch::isAltClick(event)) {
        copyToTouch();
        return;
    }
    QPXR5AdvancedPushButton::mousePressEvent(event);
    MappableControlTouch::sendFeedback(this, isChecked() ? 1.0f : 0.0f);
}

void QTMCIconButton::mouseReleaseEvent(QMouseEvent *event)
{
    QPXR5AdvancedPushButton::mouseReleaseEvent(event);
    // The base class has handled the click by now, so a checkable button sends its new state and
    // an uncheckable one sends 0.
    MappableControlTouch::sendFeedback(this, isChecked() ? 1.0f : 0.0f);
}

void QTMCIconButton::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    menu->addActions(actions());
    connect(MappableControlTouch::addEntry(menu, this), &QAction::triggered, this, &QTMCIconButton::copyToTouch);
    MappableControlTouch::popup(menu, event->globalPos());
}

#include "moc_QTMCIconButton.cpp"
