#pragma once

#include "CTriggerMappingControl.h"
#include "QPXR5AdvancedPushButton.h"

// An icon tool button a trigger mapping can be made from; the mapping
// performs the button's action on its target. Alt+click copies it to the
// TOUCH page as a button with its tool tip and icon.
class QTMCIconButton : public QPXR5AdvancedPushButton, public CTriggerMappingControl
{
    Q_OBJECT

public:
    QTMCIconButton(QWidget *parent, int actionCode);

    // A latching button takes the state; a momentary one shows a short press.
    void setMappingValue(float value) override;
    float mappingValue() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    bool isLatchingCheckable() const { return isLatching() && isCheckable(); }
    void copyToTouch();
};
