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

    void setMappingValue(float value) override;
    float mappingValue() const { return 0.0f; }
    QRect overlayRect() const { return QRect(); }
    bool overlayChanged() const { return true; }

    // The beam items' controls, in the order they were made.
    void addSubControl(CTriggerMappingControl *control) { m_subControls.append(control); }
    const QList<CTriggerMappingControl *> &subControls() const { return m_subControls; }

    void clear() override;

private:
    QList<CTriggerMappingControl *> m_subControls;
};
