/*
 * Builds a fixed-height title bar above a slot for one content widget, and paints its own style
 * sheet background. The title bar stays first in the vertical layout, and setWidget swaps whatever
 * follows it.
 */
#include "QGroupBoxWidget.h"

#include "QVexStyle.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyleOption>

QGroupBoxWidget::QGroupBoxWidget(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->setAlignment(Qt::AlignTop);

    auto* titleBar = new QWidget(this);
    // The object names let style sheet rules address the bar and its label.
    titleBar->setObjectName(QStringLiteral("GroupBoxTitle"));
    titleBar->setContentsMargins(0, 0, 0, 0);
    titleBar->setFixedHeight(QVexStyle::scaledLength(28));
    m_titleLayout = new QHBoxLayout(titleBar);
    const int side = QVexStyle::scaledLength(4);
    m_titleLayout->setContentsMargins(side, 0, side, 0);
    m_titleLayout->setSpacing(0);

    m_titleLabel = new QLabel(title.toUpper(), titleBar);
    m_titleLabel->setObjectName(QStringLiteral("GroupBoxLabel"));
    m_titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_titleLayout->addWidget(m_titleLabel);

    m_layout->addWidget(titleBar);
}

void QGroupBoxWidget::setWidget(QWidget* widget)
{
    if (!widget || widget == m_content)
        return;
    if (m_content) {
        // Removing a widget from the layout leaves its parent unchanged, so the old content
        // remains a child of this box, hidden by close, unless it is set to delete itself on
        // closing.
        m_layout->removeWidget(m_content);
        m_content->close();
    }
    m_content = widget;
    const int side = QVexStyle::scaledLength(5);
    widget->setContentsMargins(side, 0, side, side);
    m_layout->addWidget(widget);
}

// A plain QWidget subclass does not get its style sheet background drawn by itself; PE_Widget does
// it here.
void QGroupBoxWidget::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
