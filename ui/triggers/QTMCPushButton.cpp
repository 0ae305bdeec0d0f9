/*
 * Registers a plain push button under its action code and flashes it on a trigger, whatever the
 * value.
 */
#include "QTMCPushButton.h"

#include "MappableControlTouch.h"

QTMCPushButton::QTMCPushButton(QWidget *parent, int actionCode)
    : QPushButton(parent), CTriggerMappingControl(this, actionCode)
{
}

void QTMCPushButton::setMappingValue(float value)
{
    Q_UNUSED(value)
    MappableControlTouch::flash(this);
}

#include "moc_QTMCPushButton.cpp"
