/*
 * Sets a scrollable touch page under a hint line and beside a properties panel of fixed width, and
 * scrolls the page as the left button drags. The constructor gives the page widget its holder, tab
 * widget and scroll area before placing it in that area. The mouse handlers share m_panning and
 * m_lastPanPos: a press starts a pan, each move scrolls by the distance since the last one, and a
 * release ends it.
 */
#include "QTouchPageHolder.h"

#include "QTouchControlWidget.h"
#include "QTouchProperties.h"
#include "QTouchTabWidget.h"
#include "QZentrovaTouchPageWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

QTouchPageHolder::QTouchPageHolder(CTouchPage *page, QTouchTabWidget *tabWidget)
    : QWidget(tabWidget)
    , m_pageWidget(new QZentrovaTouchPageWidget(page))
    , m_pageScrollArea(new QScrollArea(this))
    , m_propertiesPanel(new QTouchProperties(this))
    , m_propertiesScrollArea(new QScrollArea(this))
    , m_hintLabel(new QLabel(this))
{
    setObjectName(QStringLiteral("QTouchPageHolder"));
    m_pageWidget->setHolder(this);
    m_pageWidget->setTabWidget(tabWidget);
    m_pageWidget->setScrollArea(m_pageScrollArea);

    // One cell and its gap before zoom, 66 when touchScaled returns 6 and 60, so a single scroll
    // step moves by a whole cell.
    const int pitch = int(touchScaled(6) + touchScaled(60));
    for (QScrollBar *bar : {m_pageScrollArea->horizontalScrollBar(), m_pageScrollArea->verticalScrollBar()}) {
        bar->setSingleStep(pitch);
        bar->setPageStep(pitch);
    }
    m_pageScrollArea->verticalScrollBar()->setObjectName(QStringLiteral("NoRightBorderScrollBar"));
    // The scroll area takes ownership here; the page widget was created without a parent.
    m_pageScrollArea->setWidget(m_pageWidget);
    m_pageScrollArea->setWidgetResizable(true);
    // The page widget sees the scroll area's events before the area itself does, and can hold them
    // back.
    m_pageScrollArea->installEventFilter(m_pageWidget);

    m_hintLabel->setObjectName(QStringLiteral("TouchInfo"));
    m_hintLabel->setWordWrap(true);
    m_hintLabel->setText(tr("Alt + click a button, fader, pan tilt or palette to add it to Touch mode or press Edit "
                            "and drag controls from the list to the grid."));
    m_hintLabel->hide();
    // Above the page, not laid over it: in edit mode the grid's first row of
    // cells sits where an overlay would write.
    const int margin = int(touchScaled(10));
    m_hintLabel->setContentsMargins(margin, margin, margin, margin);

    m_propertiesScrollArea->setWidget(m_propertiesPanel);
    m_propertiesScrollArea->setWidgetResizable(true);
    m_propertiesScrollArea->setFixedWidth(int(touchScaled(280)));
    // Hiding the area hides the panel inside it too and gives its 280 scaled pixels to the page.
    m_propertiesScrollArea->hide();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(2);
    auto *pageColumn = new QVBoxLayout;
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    pageColumn->addWidget(m_hintLabel);
    // The stretch gives the page all spare height; the hint takes only what its text needs, and
    // nothing while hidden.
    pageColumn->addWidget(m_pageScrollArea, 1);
    layout->addLayout(pageColumn, 1);
    layout->addWidget(m_propertiesScrollArea);
}

void QTouchPageHolder::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_panning = true;
        m_lastPanPos = event->globalPos();
    }
    QWidget::mousePressEvent(event);
}

void QTouchPageHolder::mouseMoveEvent(QMouseEvent *event)
{
    if (m_panning) {
        const QPoint delta = event->globalPos() - m_lastPanPos;
        QScrollBar *h = m_pageScrollArea->horizontalScrollBar();
        QScrollBar *v = m_pageScrollArea->verticalScrollBar();
        // Subtracted so that the page follows the pointer: dragging 10 to the right lowers the
        // value by 10. setValue clamps at the ends.
        h->setValue(h->value() - delta.x());
        v->setValue(v->value() - delta.y());
        // Moved on even when a bar is at its end, so dragging back scrolls at once.
        m_lastPanPos = event->globalPos();
    }
    QWidget::mouseMoveEvent(event);
}

void QTouchPageHolder::mouseReleaseEvent(QMouseEvent *event)
{
    m_panning = false;
    QWidget::mouseReleaseEvent(event);
}

#include "moc_QTouchPageHolder.cpp"
