#pragma once

#include "CTriggerMappingControl.h"
#include "QCustomComboBox.h"
#include "QVexSliderWithText.h"
#include "QVexSwitchButton.h"

// The mappable forms of the effect rows' editors. Each carries the action
// code and the target its mappings are made with; the mapping action itself
// changes the model.

class QTMCSliderWithText : public QVexSliderWithText, public CTriggerMappingControl
{
    Q_OBJECT
public:
    QTMCSliderWithText(int layoutType, int valueType, int actionCode, QWidget *parent = nullptr);

    // A fraction of the range, without a signal.
    void setMappingValue(float value) override;
    // The float value in float mode, the integer value otherwise.
    float mappingValue() const override;

    // Alt+press on the inner slider copies the pair to the TOUCH page.
    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void copyToTouch();

    QAction *m_touchEntry = nullptr;
};

class QTMCVexSwicthButton : public QVexSwitchButton, public CTriggerMappingControl
{
    Q_OBJECT
public:
    QTMCVexSwicthButton(int actionCode, QWidget *parent = nullptr);

    // On for any value but 0, without a signal.
    void setMappingValue(float value) override;
    float mappingValue() const override { return isChecked() ? 1.0f : 0.0f; }
};

class QTMCComboBox : public QCustomComboBox, public CTriggerMappingControl
{
    Q_OBJECT
public:
    QTMCComboBox(int actionCode, QWidget *parent = nullptr);

    // The items share the range evenly; the row's own handler follows.
    // Without items the value is ignored.
    void setMappingValue(float value) override;
    float mappingValue() const override;
};
