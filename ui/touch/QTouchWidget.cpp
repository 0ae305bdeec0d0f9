#include "QTouchWidget.h"

#include "CZentrova5Project.h"
#include "CZentrovaTouchPage.h"
#include "PageWidgets.h"
#include "QControlPanelHideButton.h"
#include "QPXR5AdvancedPushButton.h"
#include "QTouchPageWidget.h"
#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

QTouchWidget::QTouchWidget(QWidget *parent)
    : QWidget(parent)
    , m_tabs(makePageTabBar(this, QStringLiteral("TouchTabBar")))
    , m_pages(new QStackedWidget(this))
    , m_hidePanel(new QControlPanelHideButton(this))
{
    setObjectName(QStringLiteral("QTouchWidget"));
    setAttribute(Qt::WA_StyledBackground);

    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("TouchContainerWidget"));
    auto *areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(2, 2, 2, 2);
    areaLayout->setSpacing(0);
    areaLayout->addWidget(m_tabs);
    areaLayout->addWidget(m_pages, 1);

    auto *fullScreen = new QPXR5AdvancedPushButton(this);
    fullScreen->setStyleIcon(1, QSize(20, 20));
    fullScreen->setToolTip(QtVexWord::tr("Full Screen"));
    fullScreen->setFixedSize(QVexStyle::scaledLength(28), QVexStyle::scaledLength(28));
    m_fullScreen = fullScreen;
    m_buttonColumn = makePageButtonColumn(this, m_hidePanel, {m_fullScreen});

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);
    layout->addWidget(area, 1);
    layout->addWidget(m_buttonColumn);

    connect(m_fullScreen, &QPushButton::clicked, this, &QTouchWidget::fullScreenRequested);
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { showCurrentPage(); });
}

void QTouchWidget::clear()
{
    setTabTexts(m_tabs, {});
    while (m_pages->count() > 0) {
        QWidget *area = m_pages->widget(0);
        m_pages->removeWidget(area);
        delete area;
    }
}

void QTouchWidget::refresh()
{
    const CZentrova5Project *project = CZentrova5Project::instance();
    QStringList names;
    const int count = project ? project->touchPageCount() : 0;
    for (int i = 0; i < count; ++i) {
        CTouchPage *page = project->touchPageAt(i);
        names << page->name();
        QTouchPageWidget *view = pageView(i);
        if (view && view->page() == page) {
            view->OnUpdateView();
            continue;
        }
        // A page that moved or is new gets a view of its own; the one that
        // showed another page there goes.
        if (view) {
            QWidget *old = m_pages->widget(i);
            m_pages->removeWidget(old);
            old->hide();
            old->deleteLater();
        }
        auto *area = new QScrollArea(m_pages);
        area->setObjectName(QStringLiteral("TouchPageScrollArea"));
        area->setAlignment(Qt::AlignCenter);
        auto *newView = new QTouchPageWidget(page, area);
        newView->setScrollArea(area);
        area->setWidget(newView);
        newView->setEditMode(false);
        m_pages->insertWidget(i, area);
    }
    while (m_pages->count() > count) {
        QWidget *old = m_pages->widget(count);
        m_pages->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    setTabTexts(m_tabs, names);
    showCurrentPage();
}

int QTouchWidget::currentPageIndex() const
{
    return m_tabs->currentIndex();
}

void QTouchWidget::onTouchFullScreenStateChanged(bool on)
{
    m_buttonColumn->setVisible(!on);
}

QTouchPageWidget *QTouchWidget::pageView(int index) const
{
    auto *area = qobject_cast<QScrollArea *>(m_pages->widget(index));
    return area ? qobject_cast<QTouchPageWidget *>(area->widget()) : nullptr;
}

void QTouchWidget::showCurrentPage()
{
    const int index = m_tabs->currentIndex();
    if (index >= 0 && index < m_pages->count())
        m_pages->setCurrentIndex(index);
}

#include "moc_QTouchWidget.cpp"
