#include "CGroupBox.h"

#include "Ko2_Style.h"
#include "QtVexWord.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

CGroupBox::CGroupBox(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("gpb"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("gpbTitleBar"));
    titleBar->setAttribute(Qt::WA_StyledBackground);
    titleBar->setFixedHeight(26);
    auto *titleLayout = new QHBoxLayout(titleBar);
    titleLayout->setContentsMargins(1, 1, 1, 1);
    titleLayout->setSpacing(0);
    m_iconLabel = new QLabel(titleBar);
    m_iconLabel->setFixedWidth(13);
    titleLayout->addWidget(m_iconLabel);
    m_titleLabel = new QLabel(titleBar);
    m_titleLabel->setObjectName(QStringLiteral("gpbTitleText"));
    if (Ko2_Style *style = Ko2_Style::instance())
        m_titleLabel->setFont(*style->textFont());
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titleLayout->addWidget(m_titleLabel);
    titleLayout->addStretch();
    layout->addWidget(titleBar);

    auto *content = new QWidget(this);
    m_grid = new QGridLayout(content);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    layout->addWidget(content);
}

void CGroupBox::setTitle(const QString &title)
{
    m_title = title;
    m_titleLabel->setText(QtVexWord::tr(title));
}

void CGroupBox::addWidget(QWidget *widget, int row, int column, int rowSpan, int columnSpan,
                          Qt::Alignment alignment)
{
    m_grid->addWidget(widget, row, column, rowSpan, columnSpan, alignment);
}

void CGroupBox::addItem(QLayoutItem *item, int row, int column, int rowSpan, int columnSpan,
                        Qt::Alignment alignment)
{
    m_grid->addItem(item, row, column, rowSpan, columnSpan, alignment);
}

void CGroupBox::removeWidget(QWidget *widget)
{
    m_grid->removeWidget(widget);
}

void CGroupBox::paintEvent(QPaintEvent *)
{
    // Lets the style sheet paint the box's background and border.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

CVerticalSeparator::CVerticalSeparator(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("vertSep"));
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(2);
}
