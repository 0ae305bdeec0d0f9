#include "QTouchWidget.h"

#include "CZentrova5Project.h"
#include "CZentrovaTouchPage.h"
#include "PageWidgets.h"
#include "QControlPanelHideButton.h"
#include "QPXR5AdvancedPushButton.h"
#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>

QTouchWidget::QTouchWidget(QWidget *parent)
    : QWidget(parent)
    , m_tabs(makePageTabBar(this, QStringLiteral("TouchTabBar")))
    , m_page(new QLabel(this))
    , m_hidePanel(new QControlPanelHideButton(this))
{
    setObjectName(QStringLiteral("QTouchWidget"));
    setAttribute(Qt::WA_StyledBackground);
    m_page->setAlignment(Qt::AlignCenter);

    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("TouchContainerWidget"));
    auto *areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(2, 2, 2, 2);
    areaLayout->setSpacing(0);
    areaLayout->addWidget(m_tabs);
    areaLayout->addWidget(m_page, 1);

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
    m_page->clear();
}

void QTouchWidget::refresh()
{
    const CZentrova5Project *project = CZentrova5Project::instance();
    QStringList names;
    for (int i = 0; project && i < project->touchPageCount(); ++i)
        names << project->touchPageAt(i)->name();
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

void QTouchWidget::showCurrentPage()
{
    const CZentrova5Project *project = CZentrova5Project::instance();
    const int index = m_tabs->currentIndex();
    const CTouchPage *page = project && index >= 0 ? project->touchPageAt(index) : nullptr;
    m_page->setText(page ? QtVexWord::tr("%1 controls").arg(page->controls().size()) : QString());
}

#include "moc_QTouchWidget.cpp"
