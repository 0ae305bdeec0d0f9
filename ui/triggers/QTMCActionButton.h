#pragma once

#include "CTriggerMappingControl.h"

#include <QToolButton>

// A tool button over its action that a trigger mapping can be made from;
// the mapping performs the global trigger action its creator names (turn
// beams off, on, centre them...).
class QTMCActionButton : public QToolButton, public CTriggerMappingControl
{
    Q_OBJECT

public:
    QTMCActionButton(QAction *action, int triggerActionCode, QWidget *parent = nullptr);

    int triggerActionCode() const { return actionType(); }

    // A checkable button takes the trigger's state as a click; any other
    // shows it as a short press while enabled. No signal either way.
    void setMappingValue(float value) override;
    float mappingValue() const override { return isChecked() ? 1.0f : 0.0f; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void copyToTouch();
};
