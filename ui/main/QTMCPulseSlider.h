#pragma once

#include "CTriggerMappingControl.h"
#include "QPulseSlider.h"

// The main tool bar's pulse-threshold slider in its mappable form: a
// trigger sets the threshold through it, a hand on it is fed back, and
// Alt+click links it to a new touch fader.
class QTMCPulseSlider : public QPulseSlider, public CTriggerMappingControl
{
    Q_OBJECT

public:
    QTMCPulseSlider(QWidget *parent, int actionCode);
    QTMCPulseSlider(Qt::Orientation orientation, QWidget *parent, int actionCode);

    // Shows the threshold a trigger set without setting it again.
    void setMappingValue(float value) override;
    float mappingValue() const override { return floatValue(); }

public slots:
    // The float value itself, not a fraction of the range.
    void onValueHasChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void copyToTouch();
};
