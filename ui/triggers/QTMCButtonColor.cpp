/*
 * Links a colour swatch to the touch page. A plain press goes to the base class and is then fed
 * back, while Alt+click and the context menu entry both run copyToTouch. A trigger flashes the
 * swatch whatever its value.
 */
#include "QTMCButtonColor.h"

#include "CZentrovaTouchPage.h"
#include "MappableControlTouch.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

QTMCButtonColor::QTMCButtonColor(QWidget *parent, int actionCode)
    : QButtonColor(parent), CTriggerMappingControl(this, actionCode)
{
}

void QTMCButtonColor::setMappingValue(float value)
{
    Q_UNUSED(value)
    MappableControlTouch::flash(this);
}

void QTMCButtonColor::copyToTouch()
{
    CZentrovaTouchControl *touch = MappableControlTouch::createTouchControl(TouchControlButton);
    if (!touch)
        return;
    touch->setIconColor(color().toQColor());
    MappableControlTouch::link(touch, this);
}

QMenu *QTMCButtonColor::createContextMenu(QWidget *parent)
{
    // The given parent owns the menu, but the entry stays connected to this swatch, so the copy
    // takes this swatch's colour whatever parent the caller passes.
    auto *menu = new QMenu(parent);
    menu->addActions(actions());
    connect(MappableControlTouch::addEntry(menu, this), &QAction::triggered, this, &QTMCButtonColor::copyToTouch);
    return menu;
}

void QTMCButtonColor::mousePressEvent(QMouseEvent *event)
{
    if (MappableControlTouch::isAltClick(event)) {
        copyToTouch();
        return;
    }
    QButtonColor::mousePressEvent(event);
    MappableControlTouch::sendFeedback(this, isChecked() ? 1.0f : 0.0f);
}

void QTMCButtonColor::contextMenuEvent(QContextMenuEvent *event)
{
    MappableControlTouch::popup(createContextMenu(this), event->globalPos());
}

#include "moc_QTMCButtonColor.cpp"
