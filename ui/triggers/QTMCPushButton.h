#pragma once

#include "CTriggerMappingControl.h"

#include <QPushButton>

// A plain push button a trigger mapping can be made from; a trigger shows
// as a short press.
class QTMCPushButton : public QPushButton, public CTriggerMappingControl
{
    Q_OBJECT

public:
    explicit QTMCPushButton(QWidget *parent = nullptr, int actionCode = -1);

    void setMappingValue(float value) override;
    float mappingValue() const override { return isDown() ? 1.0f : 0.0f; }
};
