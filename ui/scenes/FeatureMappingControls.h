#pragma once

#include "CTriggerMappingControl.h"
#include "QModeButton.h"
#include "QPreset.h"
#include "QVexColorSquare.h"
#include "QVexPanTilt.h"
#include "QWidgetGridColor.h"

// The mappable forms of the feature board's controls. Each carries the
// action code and target its mappings are made with; a trigger value moves
// the control without a signal, the mapping action itself changes the
// fixtures.

class QTMCModeButton : public QModeButton, public CTriggerMappingControl
{
    Q_OBJECT
public:
    explicit QTMCModeButton(QWidget *parent = nullptr, int actionCode = 224);

    // Mappings that target the button are told whether its mode is on.
    void setMode(int mode);

    void setMappingValue(float value) override;
    float mappingValue() const override { return mode() != 0 ? 1.0f : 0.0f; }
};

class QTMCColorSquare : public QVexColorSquare, public CTriggerMappingControl
{
    Q_OBJECT
public:
    QTMCColorSquare(QWidget *parent, int actionCode);

    // The hue; the saturation stays.
    void setMappingValue(float value) override;
    float mappingValue() const override;
    QColor mappingColor() const override { return color(); }
};

class QTMCWidgetGridColor : public QWidgetGridColor, public CTriggerMappingControl
{
    Q_OBJECT
public:
    QTMCWidgetGridColor(bool addAllowed, QWidget *parent = nullptr);

    // Each swatch is reached through the target with its position as index.
    void setMappingTarget(const CTriggerTarget &target);

    // The swatch at that fraction of the list, as a click on it.
    void setMappingValue(float value) override;
    float mappingValue() const override { return 0.0f; }
};

class QTMCPanTilt : public QVexPanTilt, public CTriggerMappingControl
{
    Q_OBJECT
public:
    QTMCPanTilt(QWidget *parent, int actionCode);

    // The pan; the tilt stays.
    void setMappingValue(float value) override;
    float mappingValue() const override { return float(position().x()); }
    QPointF mappingPosition() const override { return position(); }
};

class QTMCPreset : public QPreset, public CTriggerMappingControl
{
    Q_OBJECT
public:
    QTMCPreset(QWidget *parent, int actionCode);

    // On from one half up, as a click.
    void setMappingValue(float value) override;
    float mappingValue() const override { return isSelected() ? 1.0f : 0.0f; }
};
