/*
 * Registers the canvas as trigger target 0 and detaches its sub-controls before the base class
 * clears the items.
 */
#include "QTMCView2DWidget.h"

QTMCView2DWidget::QTMCView2DWidget(QWidget *parent) : QView2DWidget(parent), CTriggerMappingControl(this, ControlKind)
{
    CTriggerTarget target;
    target.index = 0;
    setActionTarget(target);
}

void QTMCView2DWidget::setMappingValue(float) {}

void QTMCView2DWidget::clear()
{
    detachSubControls();
    QView2DWidget::clear();
}

#include "moc_QTMCView2DWidget.cpp"
