/*
 * Trigger values above 0.5 check a checkable button with its signals blocked; other buttons ignore
 * them.
 */
#include "QTMCIconButton.h"

#include <QSignalBlocker>

QTMCIconButton::QTMCIconButton(QWidget *parent, int actionCode) : QPXR5AdvancedPushButton(parent), CTriggerMappingControl(this, actionCode)
{
}

void QTMCIconButton::setMappingValue(float value)
{
    if (!isCheckable())
        return;
    const QSignalBlocker blocker(this);
    setChecked(value > 0.5f);
}
