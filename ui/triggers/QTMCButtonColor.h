#pragma once

#include "CTriggerMappingControl.h"
#include "QButtonColor.h"

class QMenu;

// A colour swatch a trigger mapping can be made from; a trigger shows as a
// short press, and Alt+click copies it to the TOUCH page as a button in its
// colour.
class QTMCButtonColor : public QButtonColor, public CTriggerMappingControl
{
    Q_OBJECT

public:
    explicit QTMCButtonColor(QWidget *parent = nullptr, int actionCode = -1);

    void setMappingValue(float value) override;
    float mappingValue() const override { return isDown() ? 1.0f : 0.0f; }

    // The button's own actions, then the touch entry; the caller shows it.
    QMenu *createContextMenu(QWidget *parent);
    void copyToTouch();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
};
