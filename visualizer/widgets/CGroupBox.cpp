/*
 * Stacks a title strip over a grid and hands widget and item placement on to that grid. The
 * constructor must set the title label and grid first, as the other methods use them unchecked.
 */
#include "CGroupBox.h"

#include "CDockWidget.h"
#include "QtVexWord.h"

#include <QGridLayout>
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

    layout->addWidget(makeGroupTitleBar(this, &m_iconLabel, &m_titleLabel));

    auto *content = new QWidget(this);
    // Widgets added to this grid become children of content, not of the box itself.
    m_grid = new QGridLayout(content);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    layout->addWidget(content);
}

void CGroupBox::setTitle(const QString &title)
{
    // Keeps the text as given, so title() returns it untranslated.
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
    // Only leaves the layout: the widget stays a child of content until the caller hides, moves or
    // deletes it.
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
    // Without this a QWidget subclass ignores a style sheet background, unless it paints PE_Widget
    // itself as CGroupBox does.
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(2);
}
