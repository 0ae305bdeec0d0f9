#pragma once

#include "CTriggerMappingControl.h"
#include "QPulseSlider.h"

// The main tool bar's pulse-threshold slider in its mappable form: a
// trigger sets the threshold through it, and Alt+click links it to a new
// touch fader.
class QTMCPulseSlider : public QPulseSlider, public CTriggerMappingControl
{
public:
    QTMCPulseSlider(QWidget *parent, int actionCode);

    // Shows the threshold a trigger set without setting it again.
    void setMappingValue(float value) override;
    float mappingValue() const override { return floatValue(); }

protected:
    void mousePressEvent(QMouseEvent *event) override;
};
