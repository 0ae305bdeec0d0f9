#pragma once

#include "CTriggerMappingControl.h"
#include "QPXR5AdvancedPushButton.h"

// A tab of the feature board: a checkable push button with a dot in the
// mode-button colour of its indicator (1 set in scene edit, 2 in live edit)
// when the selection has a value set on that tab.
class QFeatureTabButton : public QPXR5AdvancedPushButton
{
    Q_OBJECT

public:
    explicit QFeatureTabButton(const QString &text, QWidget *parent = nullptr);

    void setIndicator(int indicator);
    int indicator() const { return m_indicator; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_indicator = 0;
};

// The tab as a mappable control: action 27 on the tab's feature group.
class QTMCFeatureTabButton : public QFeatureTabButton, public CTriggerMappingControl
{
    Q_OBJECT

public:
    QTMCFeatureTabButton(const QString &text, QWidget *parent = nullptr);

    // Any value but 0 clicks the tab, 0 unchecks it; the board's own
    // handlers follow either way.
    void setMappingValue(float value) override;
    float mappingValue() const override { return isChecked() ? 1.0f : 0.0f; }
    // Beside the tab's indicator strip; empty while hidden.
    QRect overlayRect() const override;
};
