#include "QTMCTabBar.h"

namespace {

// One tab of the bar as a mapping control; it draws where the tab's chip is.
class QTMCTabBarItem : public CTriggerMappingControl
{
public:
    QTMCTabBarItem(QTMCTabBar *bar, int index) : CTriggerMappingControl(bar), m_bar(bar), m_index(index) {}

    // The bank trigger makes the tab current through the live page.
    void setMappingValue(float value) override { Q_UNUSED(value) }
    float mappingValue() const override { return m_bar->currentIndex() == m_index ? 1.0f : 0.0f; }
    QRect overlayRect() const override { return m_bar->tabPaintRect(m_index); }

private:
    QTMCTabBar *m_bar;
    int m_index;
};

} // namespace

QTMCTabBar::QTMCTabBar(QWidget *parent, int actionCode)
    : QGroupTabBar(parent), CTriggerMappingControl(this, actionCode)
{
}

QTMCTabBar::~QTMCTabBar()
{
    subControls().clear();
    qDeleteAll(m_tabControls);
}

void QTMCTabBar::setTabTargets(const QList<CTriggerTarget> &targets)
{
    while (m_tabControls.size() > targets.size()) {
        CTriggerMappingControl *control = m_tabControls.takeLast();
        subControls().removeOne(control);
        delete control;
    }
    while (m_tabControls.size() < targets.size())
        m_tabControls << new QTMCTabBarItem(this, m_tabControls.size());
    for (int i = 0; i < targets.size(); ++i)
        m_tabControls.at(i)->setActionTarget(targets.at(i));
}

#include "moc_QTMCTabBar.cpp"
