/*
 * Keeps the content and the widgets in its layout as high as the viewport, so only sideways
 * scrolling remains. With key scrolling off, key events are returned unhandled and Qt offers them
 * to the parent.
 */
#include "QHorizontalScrollArea.h"

#include <QLayout>
#include <QResizeEvent>

QHorizontalScrollArea::QHorizontalScrollArea(QWidget *parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("QHorizontalScrollArea"));
    setAlignment(Qt::AlignTop);
    setWidgetResizable(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

bool QHorizontalScrollArea::event(QEvent *event)
{
    if (!m_keyScrolling && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
        return false;
    return QScrollArea::event(event);
}

void QHorizontalScrollArea::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    QWidget *content = widget();
    // Changes of width alone need no work here.
    if (event->size().height() == event->oldSize().height() || !content)
        return;
    const int height = viewport()->contentsRect().height();
    content->setFixedHeight(height);
    QLayout *layout = content->layout();
    if (!layout)
        return;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget *page = layout->itemAt(i)->widget();
        if (!page)
            continue;
        // A viewport 300 high and a top margin of 10 give a page 290 high.
        page->setFixedHeight(height - page->contentsMargins().top());
        page->move(page->x(), 0);
    }
}
