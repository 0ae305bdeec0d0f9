#pragma once

#include "CTriggerMappingControl.h"
#include "QGroupTabBar.h"

#include <QList>

class QTMCTabBar;

// One tab of a mappable tab bar as a control of its own: no widget, drawn
// on the bar's overlay where the tab's chip is, acting on the target the
// bar's owner gives it.
class QTMCTabOverlayControl : public CTriggerMappingControl
{
public:
    explicit QTMCTabOverlayControl(QTMCTabBar *tabBar);

    int tabIndex() const { return m_tabIndex; }
    void setTabIndex(int index) { m_tabIndex = index; }
    QTMCTabBar *tabBar() const { return m_tabBar; }

    void setMappingValue(float value) override { Q_UNUSED(value) }
    float mappingValue() const override { return 0.0f; }
    // The tab's chip; empty while the bar or the tab is hidden.
    QRect overlayRect() const override;

private:
    QTMCTabBar *m_tabBar;
    int m_tabIndex = -1;
};

// A group tab bar a trigger mapping can be made from, one tab at a time
// through one overlay control per tab. Alt+click on a tab, or the entry the
// bar adds to its tab menu, copies the tab to the TOUCH page as a button.
class QTMCTabBar : public QGroupTabBar, public CTriggerMappingControl
{
    Q_OBJECT

public:
    QTMCTabBar(QWidget *parent, int actionCode);
    ~QTMCTabBar() override;

    // One overlay control per tab, in tab order: missing ones are made,
    // surplus ones go; those kept keep their targets.
    void syncOverlayControls();
    // Synchronises, then gives tab i target i.
    void setTabTargets(const QList<CTriggerTarget> &targets);
    // Null past the overlay controls made so far.
    QTMCTabOverlayControl *tabControl(int index) const;
    int tabControlCount() const { return subControls().size(); }

    // The bar itself is mapped only through its tabs.
    void setMappingValue(float value) override { Q_UNUSED(value) }
    float mappingValue() const override { return 0.0f; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void copyTabToTouch(int index);
};
