#pragma once

#include "CTriggerMappingControl.h"
#include "QPXR5AdvancedPushButton.h"

// An icon tool button a trigger mapping can be made from; the mapping
// performs the button's action on its target.
class QTMCIconButton : public QPXR5AdvancedPushButton, public CTriggerMappingControl
{
public:
    QTMCIconButton(QWidget *parent, int actionCode);

    // A latching button shows the trigger's state without acting again.
    void setMappingValue(float value) override;
    float mappingValue() const override { return isChecked() ? 1.0f : 0.0f; }
};
