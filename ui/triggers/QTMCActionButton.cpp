/*
 * Ties a tool button to its action and to the touch page. Presses and toggles go out as feedback
 * of 1 or 0, while a trigger's value comes in through setMappingValue. Alt+click and the context
 * menu entry both end in copyToTouch, which passes the tool tip as the name.
 */
#include "QTMCActionButton.h"

#include "CZentrovaTouchPage.h"
#include "MappableControlTouch.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalBlocker>

QTMCActionButton::QTMCActionButton(QAction *action, int triggerActionCode, QWidget *parent)
    : QToolButton(parent), CTriggerMappingControl(this, triggerActionCode)
{
    setAutoRaise(true);
    setFocusPolicy(Qt::NoFocus);
    setDefaultAction(action);
    connect(this, &QAbstractButton::toggled, this,
            [this](bool on) { MappableControlTouch::sendFeedback(this, on ? 1.0f : 0.0f); });
}

void QTMCActionButton::setMappingValue(float value)
{
    const QSignalBlocker blocker(this);
    if (isCheckable()) {
        // click() makes QToolButton trigger its default action, whose own signals are not blocked
        // here; a state that already matches is left alone.
        if (isChecked() != (value != 0.0f))
            click();
    } else if (isEnabled()) {
        MappableControlTouch::flash(this);
    }
}

void QTMCActionButton::copyToTouch()
{
    MappableControlTouch::copyNamed(TouchControlButton, this, toolTip());
}

void QTMCActionButton::mousePressEvent(QMouseEvent *event)
{
    if (MappableControlTouch::isAltClick(event)) {
        copyToTouch();
        return;
    }
    QToolButton::mousePressEvent(event);
    // The check state changes on release, so a press sends the state from before the click.
    MappableControlTouch::sendFeedback(this, isChecked() ? 1.0f : 0.0f);
}

void QTMCActionButton::contextMenuEvent(QContextMenuEvent *event)
{
    Q_UNUSED(event)
    auto *menu = new QMenu(this);
    connect(MappableControlTouch::addEntry(menu, this), &QAction::triggered, this, &QTMCActionButton::copyToTouch);
    MappableControlTouch::popup(menu, QCursor::pos());
}
