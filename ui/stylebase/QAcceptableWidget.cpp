/*
 * Draws the page through the style, since a QWidget subclass doesn't paint its style sheet
 * background by itself.
 */
#include "QAcceptableWidget.h"

#include <QPainter>
#include <QStyleOption>

void QAcceptableWidget::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

#include "moc_QAcceptableWidget.cpp"
