/*
 * Holds a tree of items for the plan's canvas, each with a rectangle in its own coordinates, a
 * position and an angle. The outline is made from the rectangle, and transform() carries it to the
 * plan, where hit tests and area picks compare it. Selecting, painting and refreshing pass down to
 * the children, while a parent's selected state is read back up from them. Position and numbering
 * changes also drop the sorted order shared by the canvas class.
 */
#include "QView2DItem.h"

#include "QView2DWidget.h"

#include <QtGlobal>

QPoint QView2DItem::boundedPosition(const QPoint &p)
{
    // Each axis is clamped alone, so a point too far right keeps its y.
    return QPoint(qBound(-PositionLimit, p.x(), PositionLimit), qBound(-PositionLimit, p.y(), PositionLimit));
}

QView2DItem::QView2DItem(QView2DWidget *canvas) : m_canvas(canvas) {}

int QView2DItem::type() const
{
    return ItemDefault;
}

QView2DItem::~QView2DItem()
{
    qDeleteAll(m_children);
}

// The canvas repaints when something it shows changes, not on a timer.
static void repaintCanvas(QView2DWidget *canvas)
{
    if (canvas)
        canvas->updateItems();
}

void QView2DItem::setSelected(bool on)
{
    if (on != m_selected)
        repaintCanvas(m_canvas);
    m_selected = on;
    // Every child takes the next number, changed or not, so that the beams
    // of one fixture are numbered one after another.
    for (QView2DItem *child : qAsConst(m_children)) {
        child->setSelected(on);
        ++QView2DWidget::nextSelectionOrder;
    }
}

void QView2DItem::setSelectionOrder(int n)
{
    m_selectionOrder = n;
    QView2DWidget::forgetSortedOrder();
    repaintCanvas(m_canvas);
}

QPoint QView2DItem::pos() const
{
    // A child's position is relative: at (5, 0) in a parent at (100, 50) it reports (105, 50).
    return m_parentItem ? m_parentItem->pos() + m_position : m_position;
}

void QView2DItem::setPos(const QPoint &p)
{
    m_position = boundedPosition(p);
    QView2DWidget::forgetSortedOrder();
    repaintCanvas(m_canvas);
}

void QView2DItem::setSize(int w, int h)
{
    m_rect.setSize(QSizeF(w, h));
    resetOutline();
    repaintCanvas(m_canvas);
}

void QView2DItem::setAngle(double a)
{
    m_angle = a;
    // One turn at most is added or taken off: 370 becomes 10, -30 becomes 330, and exactly 360
    // stays.
    if (m_angle > 360.0)
        m_angle -= 360.0;
    if (m_angle < 0.0)
        m_angle += 360.0;
    repaintCanvas(m_canvas);
}

void QView2DItem::resetAngle()
{
    setAngle(0.0);
}

bool QView2DItem::dragHandle(const QPoint &, int)
{
    return false;
}

QString QView2DItem::text()
{
    return m_tipText;
}

bool QView2DItem::contains(const QPoint &p) const
{
    return shape().contains(QPointF(p));
}

bool QView2DItem::intersects(const QRect &r) const
{
    return shape().intersects(QRectF(r));
}

bool QView2DItem::intersects(const QPainterPath &path) const
{
    return path.intersects(shape());
}

int QView2DItem::handleAt(const QPoint &) const
{
    return 0;
}

void QView2DItem::mouseDoubleClick(QMouseEvent *) {}

void QView2DItem::mousePress(QMouseEvent *) {}

void QView2DItem::mouseRelease(QMouseEvent *) {}

void QView2DItem::mouseMove(QMouseEvent *) {}

void QView2DItem::paint(QPainter *p)
{
    for (QView2DItem *child : qAsConst(m_children))
        child->paint(p);
}

void QView2DItem::refresh()
{
    for (QView2DItem *child : qAsConst(m_children))
        child->refresh();
}

QRectF QView2DItem::boundingRect() const
{
    return m_rect.translated(m_position);
}

QPainterPath QView2DItem::shape() const
{
    QPainterPath path = transform().map(m_outline);
    if (m_parentItem)
        path = m_parentItem->transform().map(path);
    return path;
}

bool QView2DItem::hasChildren() const
{
    return !m_children.isEmpty();
}

void QView2DItem::updateGeometry()
{
    // A union ignores a null rectangle, so the first child's bounds are taken as they are, not
    // stretched to the origin.
    m_rect = QRectF();
    for (const QView2DItem *child : qAsConst(m_children))
        m_rect |= child->rect().translated(QPointF(child->pos() - m_position));
    const QPoint corner = m_rect.topLeft().toPoint();
    m_position = corner;
    m_rect.translate(-QPointF(corner));
    resetOutline();
    QView2DWidget::forgetSortedOrder();
    if (m_canvas)
        m_canvas->noteItemsChanged();
}

void QView2DItem::setFlag(int flag, bool on)
{
    if (on)
        m_flags |= flag;
    else
        m_flags &= ~flag;
}

void QView2DItem::setEnabled(bool on)
{
    if (on != m_enabled)
        repaintCanvas(m_canvas);
    m_enabled = on;
    // Disabling also deselects the item and its children; enabling later does not select them
    // again.
    if (!on)
        setSelected(false);
}

bool QView2DItem::isSelected() const
{
    // The item's own flag counts only without children; otherwise one selected child is enough.
    if (m_children.isEmpty())
        return m_selected;
    for (const QView2DItem *child : m_children) {
        if (child->isSelected())
            return true;
    }
    return false;
}

QTransform QView2DItem::transform() const
{
    const QPointF position(m_position);
    if (m_angle == 0.0)
        return QTransform::fromTranslate(position.x(), position.y());
    // Turns about the rectangle's centre: a 20 by 10 item at (100, 50) turned by 90 keeps its
    // centre at (110, 55), while its top-left corner lands on (115, 45).
    const QPointF c = m_rect.center();
    QTransform t;
    t.translate(c.x() + position.x(), c.y() + position.y());
    t.rotate(m_angle);
    t.translate(-c.x(), -c.y());
    return t;
}

QRectF QView2DItem::placedBounds() const
{
    QTransform t = transform();
    // Multiplying on the right applies the parent's transform after the item's own, the order
    // shape() uses.
    if (m_parentItem)
        t *= m_parentItem->transform();
    return t.mapRect(m_outline.boundingRect());
}

QPoint QView2DItem::center() const
{
    return (m_rect.center() + QPointF(m_position)).toPoint();
}

void QView2DItem::addChild(QView2DItem *child)
{
    m_children.append(child);
    // The child's place is read once, here, so it must be set before; a later setPos() on it does
    // not widen this rectangle.
    const QPointF offset(child->pos() - m_position);
    m_rect |= child->rect().translated(offset);
    resetOutline();
    if (m_canvas)
        m_canvas->noteItemsChanged();
}

QView2DItem *QView2DItem::childAt(const QPoint &p) const
{
    for (QView2DItem *child : m_children) {
        // Where children overlap, the first one added wins.
        if (child->contains(p))
            return child;
    }
    return nullptr;
}

QList<QView2DItem *> QView2DItem::childrenIn(const QPainterPath &path) const
{
    QList<QView2DItem *> found;
    for (QView2DItem *child : m_children) {
        if (child->intersects(path))
            found.append(child);
    }
    return found;
}

QList<QView2DItem *> QView2DItem::childrenIn(const QRect &r) const
{
    QList<QView2DItem *> found;
    for (QView2DItem *child : m_children) {
        if (child->intersects(r))
            found.append(child);
    }
    return found;
}

void QView2DItem::setColors(const QColor &normal, const QColor &selectedColour)
{
    // No repaint is asked for here, so new colours show with the next one.
    m_color = normal;
    m_selectedColor = selectedColour;
}

QPointF QView2DItem::mapToPlan(const QPoint &widgetPoint) const
{
    if (!m_canvas)
        return QPointF(widgetPoint);
    return m_canvas->viewTransform().inverted().map(QPointF(widgetPoint));
}

void QView2DItem::resetOutline()
{
    // addRect() appends to a path, so it must start empty or the old rectangle would stay part of
    // hit tests.
    m_outline = QPainterPath();
    m_outline.addRect(m_rect);
}
