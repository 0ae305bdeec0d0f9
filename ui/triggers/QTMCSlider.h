#pragma once

#include "CTriggerMappingControl.h"
#include "QVexSlider.h"

class CTouchControl;
class QMenu;

// A painted slider a trigger mapping can be made from: a trigger moves it
// over its range without a signal, a hand on it is fed back as a fraction
// of that range, and Alt+click copies it to the TOUCH page as a fader.
class QTMCSlider : public QVexSlider, public CTriggerMappingControl
{
    Q_OBJECT

public:
    explicit QTMCSlider(QWidget *parent = nullptr, int actionCode = -1);
    QTMCSlider(Qt::Orientation orientation, QWidget *parent = nullptr, int actionCode = -1);

    void setMappingValue(float value) override;
    // The float value in float mode, the integer value otherwise.
    float mappingValue() const override;

signals:
    // Before the fader is linked: its owner may still decorate it.
    void touchCtrlAdded(CTouchControl *pControl);

public slots:
    void onValueHasChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void init();
};
