#pragma once

#include "CTriggerMappingControl.h"
#include "QCustomComboBox.h"
#include "QVexSliderWithText.h"
#include "QVexSwitchButton.h"

// The mappable forms of the effect rows' editors. Each carries the action
// code and the target its mappings are made with; a trigger value moves the
// editor without a signal, the mapping action itself changes the model.

class QTMCSliderWithText : public QVexSliderWithText, public CTriggerMappingControl
{
    Q_OBJECT
public:
    QTMCSliderWithText(int layoutType, int valueType, int actionCode, QWidget *parent = nullptr);

    // A fraction of the slider's range.
    void setMappingValue(float value) override;
    float mappingValue() const override;
};

class QTMCVexSwicthButton : public QVexSwitchButton, public CTriggerMappingControl
{
    Q_OBJECT
public:
    QTMCVexSwicthButton(int actionCode, QWidget *parent = nullptr);

    // On from one half up.
    void setMappingValue(float value) override;
    float mappingValue() const override { return isChecked() ? 1.0f : 0.0f; }
};

class QTMCComboBox : public QCustomComboBox, public CTriggerMappingControl
{
    Q_OBJECT
public:
    QTMCComboBox(int actionCode, QWidget *parent = nullptr);

    // The items share the range evenly.
    void setMappingValue(float value) override;
    float mappingValue() const override;
};
