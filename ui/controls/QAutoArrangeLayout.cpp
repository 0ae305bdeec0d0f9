/*
 * Lays its items out left to right, in one row or wrapped into several, with one routine, place,
 * that both positions the items and measures the height for a width. The choice between the two
 * rests on the available size handed in by the owner and on the largest size hint, which
 * setGeometry renews on each pass. Until the first pass there is no item size, so
 * hasHeightForWidth and minimumSize answer as for a single row. A spacing given as negative is
 * looked up from the parent or the style.
 */
#include "QAutoArrangeLayout.h"

#include <QWidget>

QAutoArrangeLayout::QAutoArrangeLayout(QWidget *parent, int horizontalMargin, int verticalMargin,
                                       int horizontalSpacing, int verticalSpacing)
    : QLayout(parent)
    , m_horizontalSpacing(horizontalSpacing)
    , m_verticalSpacing(verticalSpacing)
{
    setContentsMargins(horizontalMargin, verticalMargin, horizontalMargin, verticalMargin);
    // place works with the two spacing members; the base class's value is what spacing() reports,
    // for instance to a layout of this class nested in this one.
    setSpacing(horizontalSpacing);
}

QAutoArrangeLayout::~QAutoArrangeLayout()
{
    // Deletes the layout items, not the widgets: a QWidgetItem does not own its widget.
    qDeleteAll(m_items);
}

void QAutoArrangeLayout::addWidget(QWidget *widget)
{
    insertWidget(-1, widget);
}

void QAutoArrangeLayout::insertWidget(int index, QWidget *widget, Qt::Alignment alignment)
{
    addChildWidget(widget);
    auto *item = new QWidgetItem(widget);
    item->setAlignment(alignment);
    if (index < 0 || index > m_items.size())
        m_items.append(item);
    else
        m_items.insert(index, item);
    invalidate();
}

void QAutoArrangeLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *QAutoArrangeLayout::takeAt(int index)
{
    // Null past the end stops the usual loop that takes index 0 until nothing is left. An item
    // taken out belongs to the caller.
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

bool QAutoArrangeLayout::hasHeightForWidth() const
{
    // Rows only when the area is clearly taller than one of them.
    return !m_items.isEmpty() && m_availableSize.isValid() && !m_itemSize.isEmpty()
           && m_availableSize.height() >= m_itemSize.height() + 12;
}

int QAutoArrangeLayout::heightForWidth(int width) const
{
    // The height of 0 is harmless, since wrapping reads only the left, top and right of the area.
    // With margins and spacings of 5 and three items of 40 by 20, a width of 100 puts two in the
    // first row and the third at y = 30, which gives 30 + 20 + 5 = 55.
    return place(QRect(0, 0, width, 0), Pass::Measure, true);
}

QSize QAutoArrangeLayout::minimumSize() const
{
    const QMargins margins = contentsMargins();
    if (hasHeightForWidth())
        return m_itemSize + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    int width = 0;
    for (int i = 0; i < m_items.size(); ++i) {
        QLayoutItem *item = m_items.at(i);
        if (item->isEmpty())
            continue;
        width += item->sizeHint().width();
        if (i != m_items.size() - 1)
            width += horizontalSpacing(item);
    }
    // Without a layout pass or without items the stored height is -1, hence the lower bound.
    return QSize(width, qMax(0, m_itemSize.height()));
}

void QAutoArrangeLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    QSize itemSize;
    for (const QLayoutItem *item : qAsConst(m_items))
        itemSize = itemSize.expandedTo(item->sizeHint());
    // Must be stored before the next line: hasHeightForWidth and place both read it.
    m_itemSize = itemSize;
    place(rect, Pass::Place, hasHeightForWidth());
}

int QAutoArrangeLayout::place(const QRect &rect, Pass pass, bool wrap) const
{
    const QMargins margins = contentsMargins();
    const QRect area = rect.marginsRemoved(margins);
    int x = area.x();
    int y = area.y();
    if (!wrap) {
        for (QLayoutItem *item : m_items) {
            const int width = item->sizeHint().width();
            if (pass == Pass::Place)
                item->setGeometry(QRect(x, area.y(), width, area.height()));
            // A hidden widget keeps its place in the list but takes no room.
            if (!item->widget() || !item->widget()->isHidden())
                x += width + horizontalSpacing(item);
        }
        return 0;
    }
    int rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        if (item->widget() && item->widget()->isHidden())
            continue;
        const int width = item->sizeHint().width();
        // A row height of 0 means the row is still empty, so an item wider than the area stays
        // where it is instead of leaving a blank row above it.
        if (x + width > area.right() && rowHeight > 0) {
            x = area.x();
            y += rowHeight + verticalSpacing(item);
            rowHeight = 0;
        }
        if (pass == Pass::Place)
            item->setGeometry(QRect(x, y, width, m_itemSize.height()));
        rowHeight = qMax(rowHeight, m_itemSize.height());
        x += width + horizontalSpacing(item);
    }
    return y + rowHeight + margins.bottom() - rect.y();
}

int QAutoArrangeLayout::horizontalSpacing(QLayoutItem *item) const
{
    return spacingOf(item, m_horizontalSpacing, QStyle::PM_LayoutHorizontalSpacing, Qt::Horizontal);
}

int QAutoArrangeLayout::verticalSpacing(QLayoutItem *item) const
{
    return spacingOf(item, m_verticalSpacing, QStyle::PM_LayoutVerticalSpacing, Qt::Vertical);
}

int QAutoArrangeLayout::spacingOf(QLayoutItem *item, int own, QStyle::PixelMetric metric,
                                  Qt::Orientation orientation) const
{
    if (own >= 0)
        return own;
    // -1 stands for "not known yet": the parent widget's style or the enclosing layout is asked
    // first, then the style of the item's own widget.
    int spacing = -1;
    if (QObject *owner = parent()) {
        if (owner->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(owner);
            spacing = widget->style()->pixelMetric(metric, nullptr, widget);
        } else if (auto *layout = qobject_cast<QLayout *>(owner)) {
            spacing = layout->spacing();
        }
    }
    if (spacing == -1 && item->widget())
        spacing = item->widget()->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton,
                                                         orientation);
    return spacing;
}
