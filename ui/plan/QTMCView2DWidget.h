#pragma once

#include "CTriggerMappingControl.h"
#include "QView2DWidget.h"

#include <QRect>

// The plan's canvas as a trigger-mappable control: beams are mapped one by
// one through their own controls, listed here; the canvas itself takes no
// value and shows no overlay.
class QTMCView2DWidget : public QView2DWidget, public CTriggerMappingControl
{
    Q_OBJECT

public:
    static constexpr int ControlKind = 251;

    explicit QTMCView2DWidget(QWidget *parent = nullptr);

    // The canvas's colour of mapping areas, not a trigger's colour.
    using QView2DWidget::mappingColor;

    void setMappingValue(float value) override;
    float mappingValue() const override { return 0.0f; }
    QRect overlayRect() const override { return QRect(); }
    // Beams are outlined by their shapes.
    bool usesOverlayShape() const override { return true; }
    bool overlayChanged() const { return true; }

    // The beam items' controls are its sub-controls, in the order they were
    // made; they are forgotten with the items.
    void clear() override;
    void clearItems() { clear(); }
};
