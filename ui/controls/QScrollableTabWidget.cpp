/*
 * Keeps a tab bar and a scrolling row of pages in step by index: tab i belongs to item i of
 * m_pageLayout, whose last item is a stretch. A change of tab reaches onTabChanged, which scrolls
 * after a short delay; removing or swapping pages goes through showCurrentPage at once. Both end
 * in onEnsureVisible, which moves the scroll bar through one shared animation. The current index
 * is read from the tab bar, so without a bar there is no current page to scroll to.
 */
#include "QScrollableTabWidget.h"

#include "QHorizontalScrollArea.h"
#include "QVexStyle.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStyleOption>
#include <QTabBar>
#include <QTimer>

// Members are initialised in the order the class declares them. The animation takes its target
// from m_scrollArea, so it must stay declared after it.
QScrollableTabWidget::QScrollableTabWidget(QWidget *parent, QTabBar *tabBar)
    : QWidget(parent)
    , m_mainLayout(new QVBoxLayout(this))
    , m_tabRow(new QWidget(this))
    , m_tabRowLayout(new QHBoxLayout(m_tabRow))
    , m_tabBar(tabBar)
    , m_scrollArea(new QHorizontalScrollArea(this))
    , m_pageContainer(new QWidget)
    , m_pageLayout(new QHBoxLayout(m_pageContainer))
    , m_scrollAnimation(new QPropertyAnimation(m_scrollArea->horizontalScrollBar(), "value", this))
{
    setObjectName(QStringLiteral("QScrollableTabWidget"));
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);

    m_tabRow->setObjectName(QStringLiteral("TabWidget"));
    m_tabRowLayout->setContentsMargins(0, 0, 0, 0);
    m_tabRowLayout->setSpacing(0);
    if (m_tabBar) {
        m_tabBar->setParent(this);
        // Keeps the bar visible even with a single tab.
        m_tabBar->setAutoHide(false);
        m_tabRowLayout->addWidget(m_tabBar);
    }

    m_scrollArea->setKeyScrolling(false);
    m_pageContainer->setObjectName(QStringLiteral("LayoutWidget"));
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    m_pageLayout->setSpacing(QVexStyle::scaledLength(5));
    // The area does not size its content: the row is as wide as its pages.
    m_pageLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_pageLayout->addStretch();
    m_scrollArea->setWidget(m_pageContainer);

    m_mainLayout->addWidget(m_tabRow);
    m_mainLayout->addSpacing(QVexStyle::scaledLength(5));
    m_mainLayout->addWidget(m_scrollArea);

    m_scrollAnimation->setEasingCurve(QEasingCurve::OutExpo);
    m_scrollAnimation->setDuration(200);

    connectTabBar();
}

void QScrollableTabWidget::connectTabBar()
{
    if (!m_tabBar)
        return;
    connect(m_tabBar, &QTabBar::tabBarClicked, this, &QScrollableTabWidget::onTabClicked);
    connect(m_tabBar, &QTabBar::currentChanged, this, &QScrollableTabWidget::onTabChanged);
    connect(m_tabBar, &QTabBar::tabMoved, this, &QScrollableTabWidget::onMoveWidget);
}

// Takes ownership and deletes the previous bar, so pointers to that one become invalid. Pages are
// left alone and no tabs are added: the new bar needs tabs matching the pages in number and order.
void QScrollableTabWidget::setTabBar(QTabBar *tabBar)
{
    if (m_tabBar) {
        disconnect(m_tabBar, nullptr, this, nullptr);
        m_tabRowLayout->removeWidget(m_tabBar);
        delete m_tabBar;
    }
    m_tabBar = tabBar;
    if (m_tabBar) {
        m_tabBar->setAutoHide(false);
        m_tabRowLayout->addWidget(m_tabBar);
        connectTabBar();
    }
}

void QScrollableTabWidget::addTab(const QString &text, QWidget *page)
{
    page->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    // Goes in before the stretch: with two pages the count is 3 and the new page lands at index 2.
    // The page comes before its tab because adding the first tab makes the bar emit
    // currentChanged, and onTabChanged then looks the page up.
    m_pageLayout->insertWidget(m_pageLayout->count() - 1, page, 0, Qt::AlignLeft | Qt::AlignTop);
    m_pageLayout->activate();
    if (m_tabBar)
        m_tabBar->addTab(text);
}

QWidget *QScrollableTabWidget::widget(int index) const
{
    // The last item is the stretch.
    if (index < 0 || index >= m_pageLayout->count() - 1)
        return nullptr;
    return m_pageLayout->itemAt(index)->widget();
}

void QScrollableTabWidget::removeTab(int index)
{
    QWidget *page = widget(index);
    if (!page)
        return;
    // The page leaves the row before its tab goes, so the indices agree again when the bar reports
    // a new current tab. The page is closed, not deleted, unless it has the delete-on-close
    // attribute.
    m_pageLayout->removeWidget(page);
    page->close();
    if (m_tabBar)
        m_tabBar->removeTab(index);
    showCurrentPage();
}

void QScrollableTabWidget::moveWidget(int from, int to)
{
    const int first = qMin(from, to);
    const int second = qMax(from, to);
    QWidget *firstPage = widget(first);
    QWidget *secondPage = widget(second);
    if (!firstPage || !secondPage || first == second)
        return;
    // The higher place is emptied first so the lower index stays valid, and refilled last for the
    // same reason. Swapping 0 and 2 in A B C leaves B, then C B, then C B A. Deleting a taken item
    // frees the layout's wrapper, not the page.
    delete m_pageLayout->takeAt(second);
    delete m_pageLayout->takeAt(first);
    m_pageLayout->insertWidget(first, secondPage, 0, Qt::AlignLeft | Qt::AlignTop);
    m_pageLayout->insertWidget(second, firstPage, 0, Qt::AlignLeft | Qt::AlignTop);
    m_pageLayout->activate();
    showCurrentPage();
    emit widgetMoved(from, to);
}

void QScrollableTabWidget::onMoveWidget(int from, int to)
{
    moveWidget(from, to);
}

void QScrollableTabWidget::showCurrentPage()
{
    if (QWidget *page = widget(currentIndex()))
        onEnsureVisible(page, true);
}

// Expects the page of the current tab, since the last-page test looks at the tab bar and not at
// pWidget.
void QScrollableTabWidget::onEnsureVisible(QWidget *pWidget, bool bAnimate)
{
    if (!pWidget)
        return;
    QScrollBar *bar = m_scrollArea->horizontalScrollBar();
    const int margin = QVexStyle::scaledLength(2);
    // The last page ends the row flush; any other starts a little inside.
    int target = currentIndex() == count() - 1 ? pWidget->geometry().right() + 1 + margin
                                               : pWidget->geometry().left() - margin;
    // At scale 1 a page starting at 305 gives 303. A last page whose right edge is 909 gives 912,
    // which is cut to the bar's maximum. The first page gives -2, which the scroll bar itself
    // raises to its minimum.
    target = qMin(target, bar->maximum());
    // A running animation would overwrite the value set below. Restarting from the bar's present
    // value lets a new target take over midway without a jump.
    m_scrollAnimation->stop();
    if (!bAnimate) {
        bar->setValue(target);
        return;
    }
    m_scrollAnimation->setStartValue(bar->value());
    m_scrollAnimation->setEndValue(target);
    m_scrollAnimation->start();
}

void QScrollableTabWidget::onTabChanged(int iIndex)
{
    // The bar reports -1 when its last tab is gone. The page is looked up again when the delay
    // ends, so one removed meanwhile yields null and is ignored; the timer is dropped if this
    // widget is destroyed first.
    if (iIndex == -1 || !isVisible() || !m_pageLayout->itemAt(iIndex))
        return;
    // After the tab bar and the pages have settled.
    QTimer::singleShot(20, this, [this, iIndex] { onEnsureVisible(widget(iIndex), true); });
}

void QScrollableTabWidget::onTabClicked(int iIndex)
{
    // Emitted for a click on a tab whether or not it is already current; selectTab does not lead
    // here. An index of -1 is a click beside the tabs.
    if (iIndex != -1)
        emit currentChanged();
}

void QScrollableTabWidget::selectTab(int index)
{
    if (m_tabBar)
        m_tabBar->setCurrentIndex(index);
}

int QScrollableTabWidget::currentIndex() const
{
    return m_tabBar ? m_tabBar->currentIndex() : -1;
}

int QScrollableTabWidget::count() const
{
    return m_tabBar ? m_tabBar->count() : 0;
}

// A plain QWidget subclass does not draw its style sheet's background and border unless it paints
// this primitive itself.
void QScrollableTabWidget::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
