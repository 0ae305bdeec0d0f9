#pragma once

#include "CTriggerMappingControl.h"
#include "QGroupTabBar.h"

#include <QList>

// A group tab bar a trigger mapping can be made from, one tab at a time:
// each tab is a control of its own on the bar's overlay, acting on the
// target its owner gives it.
class QTMCTabBar : public QGroupTabBar, public CTriggerMappingControl
{
    Q_OBJECT

public:
    QTMCTabBar(QWidget *parent, int actionCode);
    ~QTMCTabBar() override;

    // One control per target, tab i taking target i; surplus controls go.
    void setTabTargets(const QList<CTriggerTarget> &targets);
    // Null past the controls made so far.
    CTriggerMappingControl *tabControl(int index) const { return m_tabControls.value(index); }
    int tabControlCount() const { return m_tabControls.size(); }

    // The bar itself is mapped only through its tabs.
    void setMappingValue(float value) override { Q_UNUSED(value) }
    float mappingValue() const override { return 0.0f; }

private:
    QList<CTriggerMappingControl *> m_tabControls;
};
