#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

// What the trigger code reads and drives of a touch control. Touch events
// name their control by UUID and resolve it through CTriggerHost at each
// use, so a control that went away is simply not found.
class CTriggerTouchControl
{
public:
    // Control types, as the touch pages number them.
    enum Type {
        Label = 0,
        Button = 2,
        Fader = 3,
        Dial = 4,
        IncrementalWheel = 5,
        XYGrid = 6,
        ColorWheel = 7
    };

    virtual ~CTriggerTouchControl() = default;

    virtual QString controlUuid() const = 0;
    // May be empty.
    virtual QString controlName() const = 0;
    virtual QString pageName() const = 0;
    virtual int controlType() const = 0;
    virtual float value() const = 0;
    virtual QColor color() const = 0;
    virtual QPointF position() const = 0;

    virtual void setValue(float value) = 0;
    virtual void setState(bool on) = 0;
    virtual void setColor(const QColor &color) = 0;
    virtual void setPosition(const QPointF &point) = 0;
    virtual void setFlashMode(bool on) = 0;

    // Tells the remote-app link that the value changed (updateApp).
    virtual void notifyApp() = 0;
    // The run-time widget of the main window's touch view redraws itself
    // from the control.
    virtual void refreshWidget() = 0;
};
