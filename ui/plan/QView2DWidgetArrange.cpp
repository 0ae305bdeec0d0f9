// Placing many items at once: alignment, distribution, lines, circles,
// matrices, prepared layouts, new fixtures and the fit of the view.

#include "CFixture.h"
#include "QTimerLocker.h"
#include "QView2DItem.h"
#include "QView2DWidget.h"

#include <cmath>

namespace {

// Items without the movable flag are left where they are by the arranging methods. They still
// count as members of the selection: they take up their slot in a line, circle or matrix and enter
// the sizes that are measured.
bool view2DArrangeMovable(const QView2DItem *item)
{
    return item->flags() & QView2DItem::ItemIsMovable;
}

} // namespace

QPoint QView2DWidget::arrangedPoint(const QPointF &p) const
{
    // Without grid snapping the place is still rounded to whole plan units, so the fractional
    // steps computed by the callers don't reach setPos.
    return m_snapToGrid ? snapPoint(p) : p.toPoint();
}

void QView2DWidget::finishArranging()
{
    // Refreshed before the signal, so that a slot reading selectionCentre() gets the centre of the
    // new places.
    updateSelectionCentre();
    update();
    emit positionChanged();
}

// Each item is moved on its own towards a shared edge or axis of the selection's frame. Fewer than
// two items leave nothing to align, and then no signal is sent.
void QView2DWidget::alignItems(int alignment)
{
    const QList<QView2DItem *> selected = selectedItems();
    if (selected.size() < 2)
        return;
    // Measured once before the loop: moving the items changes the selection's bounds, and
    // measuring again would give later items another target.
    const QRect frame = selectionBoundingRect();
    for (QView2DItem *item : selected) {
        int x = item->pos().x();
        int y = item->pos().y();
        const QSize size = item->size();
        switch (alignment) {
        case Qt::AlignLeft:
            x = frame.left();
            break;
        case Qt::AlignRight:
            x = frame.right() - size.width();
            break;
        // AlignHCenter brings the centres onto one horizontal line and so changes y; AlignVCenter
        // below is its counterpart and changes x.
        case Qt::AlignHCenter:
            y = frame.center().y() - size.height() / 2;
            break;
        case Qt::AlignTop:
            y = frame.top();
            break;
        case Qt::AlignBottom:
            y = frame.bottom() - size.height();
            break;
        case Qt::AlignVCenter:
            x = frame.center().x() - size.width() / 2;
            break;
        // An unlisted value keeps both coordinates, but the item still goes through arrangedPoint
        // and lands on the grid when snapping is on.
        default:
            break;
        }
        if (view2DArrangeMovable(item))
            item->setPos(arrangedPoint(QPointF(x, y)));
    }
    finishArranging();
}

// Spaces the left (or top) edges evenly, not the gaps between items. The first item in sorted
// order stays, and the step is chosen so that the last one ends at the far side of the frame. With
// a frame 320 wide, four items and a last item 20 wide, the step is (320 - 20) / 3 = 100. At least
// two items are needed, because the step divides by n - 1.
void QView2DWidget::distributeItems(int orientation)
{
    QList<QView2DItem *> sorted = selectedItems();
    const int n = sorted.size();
    if (n < 2)
        return;
    // Accepts a Qt::Orientation as well as Qt::AlignHCenter; other values distribute vertically.
    const bool horizontal = orientation == Qt::Horizontal || orientation == Qt::AlignHCenter;
    sortItems(sorted, horizontal ? OrderLeftToRight : OrderTopToBottom);
    const QRect frame = selectionBoundingRect();
    const QSize last = sorted.last()->size();
    const float step = horizontal ? float(frame.width() - last.width()) / float(n - 1)
                                  : float(frame.height() - last.height()) / float(n - 1);
    float running = horizontal ? float(sorted.first()->pos().x()) : float(sorted.first()->pos().y());
    for (int i = 1; i < n; ++i) {
        QView2DItem *item = sorted.at(i);
        // The sum advances for fixed items too, so they use up their step. It stays unrounded, as
        // only the target is rounded, and rounding errors don't add up along the row.
        running += step;
        const QPointF target = horizontal ? QPointF(running, item->pos().y()) : QPointF(item->pos().x(), running);
        if (view2DArrangeMovable(item))
            item->setPos(arrangedPoint(target));
    }
    finishArranging();
}

// Works in two passes: the first resets the angles and measures the whole line, the second places
// the items from its start. Three items 20 wide give a total of 90 and a first offset of -44, so
// they start at -44, -14 and 16 from the centre.
void QView2DWidget::spreadLine(Qt::Orientation orientation)
{
    const QList<QView2DItem *> selected = selectedItems();
    if (selected.isEmpty())
        return;
    updateSelectionCentre();
    const QPoint c = m_selectionCentre;
    const bool horizontal = orientation == Qt::Horizontal;
    const auto along = [horizontal](const QView2DItem *item) {
        return horizontal ? item->rect().width() : item->rect().height();
    };
    const auto across = [horizontal](const QView2DItem *item) {
        return horizontal ? item->rect().height() : item->rect().width();
    };
    double total = 0.0;
    double half = 0.0;
    for (QView2DItem *item : selected) {
        if (view2DArrangeMovable(item))
            item->resetAngle();
        total += along(item) + 10;
        // The largest half extent across the line sets one common top (or left) edge for the row;
        // smaller items share that edge and are not centred on the line.
        half = qMax(half, across(item) / 2);
    }
    double offset = -total / 2 + 1;
    for (QView2DItem *item : selected) {
        if (view2DArrangeMovable(item)) {
            const QPointF target = horizontal ? QPointF(c.x() + offset, c.y() - half)
                                              : QPointF(c.x() - half, c.y() + offset);
            item->setPos(arrangedPoint(target));
        }
        // Advanced for fixed items as well, which leaves their room free in the line.
        offset += along(item) + 10;
    }
    finishArranging();
}

void QView2DWidget::spreadHorizontalLine()
{
    spreadLine(Qt::Horizontal);
}

void QView2DWidget::spreadVerticalLine()
{
    spreadLine(Qt::Vertical);
}

// Starts at the top of the circle and runs clockwise, since y grows downwards. Twelve items of 30
// by 40 have a diagonal of 50, giving a radius of int(12 * 50 / 2π) = 95; the first is centred 95
// above the selection's centre and the fourth 95 to its right.
void QView2DWidget::spreadCircle()
{
    const QList<QView2DItem *> selected = selectedItems();
    const int n = selected.size();
    if (n == 0)
        return;
    updateSelectionCentre();
    const QPoint c = m_selectionCentre;
    const QRectF first = selected.first()->rect();
    const double diagonal = std::sqrt(first.width() * first.width() + first.height() * first.height());
    // About one diagonal of the first item per item round the circle.
    const float radius = float(int(n * diagonal / (2 * M_PI)));
    for (int i = 0; i < n; ++i) {
        QView2DItem *item = selected.at(i);
        const float theta = float(i * 2 * M_PI / n - M_PI / 2);
        const QSize size = item->size();
        // The position is the item's top left corner, so half its size is taken off to put its
        // middle on the circle.
        const QPointF target(std::cos(theta) * radius - size.width() / 2 + c.x(),
                             std::sin(theta) * radius - size.height() / 2 + c.y());
        if (view2DArrangeMovable(item))
            item->setPos(arrangedPoint(target));
    }
    finishArranging();
}

// Fills row by row in selection order. Only the column count decides where a row breaks; the row
// count merely enters the vertical centring. Ten items with no shape given become 3 columns and 3
// rows, plus one extra row for the tenth.
void QView2DWidget::spreadMatrix(int rows, int columns)
{
    const QList<QView2DItem *> selected = selectedItems();
    const int n = selected.size();
    if (n == 0)
        return;
    if (columns < 1) {
        columns = qMax(1, int(std::sqrt(double(n))));
        rows = n / columns;
    } else if (rows < 1) {
        // The remainder's row is added below.
        rows = n / columns;
    }
    const int extra = n % columns != 0 ? 1 : 0;
    updateSelectionCentre();
    const QPoint c = m_selectionCentre;
    int dw = 0;
    int dh = 0;
    for (QView2DItem *item : selected) {
        if (view2DArrangeMovable(item))
            item->resetAngle();
        // One cell size for the whole matrix, taken from the widest and the tallest item, keeps
        // mixed items from overlapping.
        dw = qMax(dw, int(item->rect().width()));
        dh = qMax(dh, int(item->rect().height()));
    }
    int gx = 0;
    int gy = 0;
    int i = 0;
    for (QView2DItem *item : selected) {
        const QPointF target(gx - (dw * columns) / 2 + c.x(), gy - ((rows + extra) * dh) / 2 + c.y());
        if (view2DArrangeMovable(item))
            item->setPos(arrangedPoint(target));
        ++i;
        // Tested after counting the item just placed, so with 3 columns the row breaks after the
        // third, sixth and ninth item.
        if (i % columns == 0) {
            gx = 0;
            gy += dh + 10;
        } else {
            gx += dw + 10;
        }
    }
    finishArranging();
}

void QView2DWidget::applyPositions(const QList<QView2DItem *> &items, const QList<QPair<QPoint, int>> &entries)
{
    // Entries are matched to items by index. Too few of them leave everything unmoved and
    // unsignalled; surplus ones are ignored.
    if (entries.size() < items.size())
        return;
    for (int i = 0; i < items.size(); ++i) {
        QView2DItem *item = items.at(i);
        if (!view2DArrangeMovable(item))
            continue;
        // Set as given, without grid snapping, so a prepared layout keeps its exact places.
        item->setPos(entries.at(i).first);
        item->setAngle(entries.at(i).second);
    }
    finishArranging();
}

void QView2DWidget::addFixtureItems(const QList<QView2DItem *> &newItems)
{
    if (newItems.isEmpty())
        return;
    const int n = newItems.size();
    // Up to ten items form a single row, which the loop below treats as the special case of one
    // column. Twenty items get 4 columns, so the item with index 7 goes to column 3 of row 1.
    const int columns = n <= 10 ? 1 : int(std::sqrt(double(n)));
    // Taken before the new items are added, so that they don't shift their own starting point.
    const QRect existing = itemsBoundingRect();
    QPointF start;
    if (!existing.isEmpty()) {
        start = QPointF(existing.right() + 10, existing.top());
    } else {
        const QRectF first = newItems.first()->rect();
        const QPoint middle = m_translationTransform.inverted().map(rect().center());
        start = QPointF(middle - QPoint(qRound(int(first.width() * columns) * 0.5),
                                        qRound(int(first.height() * columns) * 0.5)));
    }
    const QPoint origin = snapPoint(start);
    // The engine tick and the visualizer read the fixtures' places.
    QTimerLocker locker("QView2DWidget::addFixtureItems");
    for (int k = 0; k < n; ++k) {
        QView2DItem *item = newItems.at(k);
        addFixtureItem(item);
        QPoint target = origin;
        if (k > 0) {
            const QRectF previous = newItems.at(k - 1)->rect();
            if (columns == 1)
                target = QPoint(origin.x() + int((previous.width() + 10) * k), origin.y());
            else
                target = QPoint(origin.x() + int((previous.width() + 10) * (k % columns)),
                                origin.y() + int((previous.height() + 10) * (k / columns)));
        }
        // An item without a model fixture is still placed on the canvas.
        if (CFixture *fixture = fixtureOf(item))
            fixture->setPosition(target);
        item->setPos(target);
    }
    zoomToFit();
    emit positionChanged();
}

void QView2DWidget::fitUntilMoved()
{
    m_fitPending = true;
    zoomToFit();
}

void QView2DWidget::zoomToFit()
{
    // The margin of 10 on each side also keeps the divisions below defined: bounds of zero size
    // become 20 by 20.
    const QRectF r = QRectF(itemsBoundingRect()).adjusted(-10, -10, 10, 10);
    const QRectF v(rect());
    const double s = qMin(v.width() / r.width(), v.height() / r.height());
    // Capped at 1, so a small plan is not enlarged. Bounds of 1600 by 600 with the margin, in a
    // view of 800 by 600, give min(0.5, 1.0) = 0.5.
    setScale(qMin(s, 1.0), QPoint(), false);
    // The scaling was about the centre of the items, which therefore kept its coordinates; the
    // plain difference of the two centres then brings it to the middle of the widget.
    const QPoint t = v.center().toPoint() - r.center().toPoint();
    setTranslation(QPointF(t));
    updateSelectionCentre();
}
