#pragma once

#include "CTriggerMappingControl.h"
#include "QVexDial.h"

// A rotary knob a trigger mapping can be made from. A trigger's value is
// taken as the dial's float value itself; a turn by hand is fed back as a
// fraction of the float range. Alt+click copies it to the TOUCH page as a
// dial named by its "TouchName" property.
class QTMCDial : public QVexDial, public CTriggerMappingControl
{
    Q_OBJECT

public:
    explicit QTMCDial(QWidget *parent = nullptr, int actionCode = -1);
    // Labelled dials are made as this class from then on, unregistered
    // until their owner gives them a code.
    static void installFactory();

    void setMappingValue(float value) override;
    float mappingValue() const override { return floatValue(); }

public slots:
    void onValueHasChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void copyToTouch();
};
