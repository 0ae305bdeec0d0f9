/*
 * Makes single tabs mappable through a list of overlay controls in which position i stands for tab
 * i. The owner has to synchronise after tabs are added or removed, since a tab without a control
 * ignores presses and menus. Touch copies are linked to the tab's control, not to the bar.
 */
#include "QTMCTabBar.h"

#include "CZentrovaTouchPage.h"
#include "MappableControlTouch.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

QTMCTabOverlayControl::QTMCTabOverlayControl(QTMCTabBar *tabBar) : CTriggerMappingControl(tabBar), m_tabBar(tabBar)
{
}

QRect QTMCTabOverlayControl::overlayRect() const
{
    // A control not numbered yet (-1) or numbered past the last tab also gets an empty rectangle.
    if (!m_tabBar || !m_tabBar->isVisible() || m_tabIndex < 0 || m_tabIndex >= m_tabBar->count()
        || !m_tabBar->isTabVisible(m_tabIndex))
        return QRect();
    return m_tabBar->tabPaintRect(m_tabIndex);
}

QTMCTabBar::QTMCTabBar(QWidget *parent, int actionCode)
    : QGroupTabBar(parent), CTriggerMappingControl(this, actionCode)
{
}

QTMCTabBar::~QTMCTabBar()
{
    // Before the bar's own mix-in goes: each overlay control unregisters.
    const QList<CTriggerMappingControl *> controls = subControls();
    // The list is copied and emptied first, so the deletion does not walk a list that the
    // controls' destructors may change.
    subControls().clear();
    qDeleteAll(controls);
}

void QTMCTabBar::syncOverlayControls()
{
    // Nothing here appends the new control: the loop ends because each one joins subControls()
    // while it is constructed.
    while (subControls().size() < count())
        new QTMCTabOverlayControl(this);
    for (int i = 0; i < count(); ++i)
        tabControl(i)->setTabIndex(i);
    // Matching is by position: if the first of 3 tabs goes, the third control is deleted and the
    // other two keep their targets until setTabTargets replaces them.
    while (subControls().size() > count())
        delete subControls().takeLast();
}

void QTMCTabBar::setTabTargets(const QList<CTriggerTarget> &targets)
{
    syncOverlayControls();
    // Tabs beyond a shorter list keep their old targets; surplus targets are ignored.
    for (int i = 0; i < targets.size() && i < tabControlCount(); ++i)
        tabControl(i)->setActionTarget(targets.at(i));
}

QTMCTabOverlayControl *QTMCTabBar::tabControl(int index) const
{
    // value() gives null for an index out of range, -1 included.
    return static_cast<QTMCTabOverlayControl *>(subControls().value(index));
}

void QTMCTabBar::copyTabToTouch(int index)
{
    QTMCTabOverlayControl *control = tabControl(index);
    if (!control)
        return;
    if (CZentrovaTouchControl *touch = MappableControlTouch::createTouchControl(TouchControlButton)) {
        touch->CTouchControl::setName(tabText(index));
        MappableControlTouch::link(touch, control);
    }
    MappableControlTouch::updateView();
}

void QTMCTabBar::mousePressEvent(QMouseEvent *event)
{
    const int index = tabAt(event->pos());
    // A press beside the tabs, or on a tab the owner has not synchronised
    // yet, is dropped.
    if (index < 0 || !tabControl(index))
        return;
    if (MappableControlTouch::isAltClick(event)) {
        if (!MappableControlTouch::isLocked())
            copyTabToTouch(index);
        return;
    }
    QGroupTabBar::mousePressEvent(event);
}

void QTMCTabBar::contextMenuEvent(QContextMenuEvent *event)
{
    const int index = tabAt(event->pos());
    if (index < 0 || !tabControl(index) || !menu())
        return;
    // Lent to the base's menu for this opening only.
    QAction *line = menu()->addSeparator();
    QAction *entry = MappableControlTouch::addEntry(menu(), nullptr, false);
    connect(entry, &QAction::triggered, this, [this, index] { copyTabToTouch(index); });
    // The two entries live only until this call returns, so the base has to keep the menu open
    // until then for a click to reach copyTabToTouch.
    QGroupTabBar::contextMenuEvent(event);
    menu()->removeAction(line);
    menu()->removeAction(entry);
    delete line;
    delete entry;
}

#include "moc_QTMCTabBar.cpp"
