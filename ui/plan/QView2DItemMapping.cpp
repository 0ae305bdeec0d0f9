/*
 * Turns an area's stored position, size and angle into geometry that can be drawn, hit-tested and
 * resized on the plan. The shape is kept twice: unturned (m_polygon, m_areaRect) for corner tests
 * and drawing, and turned (m_rotatedPolygon, m_rect) for the box the position refers to. settle()
 * shifts both by the same amount so that they stay aligned. A press picks a corner with
 * handleAt(), moves pass it to dragHandle(), and the release clears it. The area's position, size
 * and angle are read here but not written back.
 */
#include "QView2DItemMapping.h"

#include "CMappingItem.h"
#include "QView2DWidget.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QtMath>

#include <cmath>

namespace {

// Corners run clockwise from the top left, so index k is handle k + 1: 1 top left, 2 top right, 3
// bottom right, 4 bottom left. handleAt() and dragHandle() index by this order.
QPolygonF mappingCorners(const QRectF &r)
{
    return QPolygonF({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()});
}

qreal mappingLength(const QPointF &v)
{
    return std::sqrt(QPointF::dotProduct(v, v));
}

} // namespace

QView2DItemMapping::QView2DItemMapping(CMappingItem *area, QView2DWidget *canvas)
    : QView2DItem(canvas), m_area(area), m_preview(PreviewSide, PreviewSide)
{
    // Without ItemIsResizable, handleAt() reports no corner, so a locked area cannot be resized by
    // its handles.
    m_flags = area && area->isLocked() ? ItemIsSelectable : (ItemIsMovable | ItemIsSelectable | ItemIsResizable);
    m_preview.fill(Qt::transparent);
    if (!area)
        return;
    // The outline is moved to the origin, and stored that way in the area, because the scaling
    // below is about (0, 0). An outline 200 wide and 50 high is scaled by 0.5 and 2 to fill the
    // 100 by 100 thumbnail.
    const QRect bounds = area->outline().boundingRect().toRect();
    area->setOutline(area->outline().translated(-QPointF(bounds.topLeft())));
    m_areaOutline = area->outline();
    // An outline without width or height (points on one line) has no shape
    // to scale into the thumbnail; its preview stays clear.
    if (bounds.width() > 0 && bounds.height() > 0)
        m_thumbnailOutline = QTransform::fromScale(qreal(PreviewSide) / bounds.width(),
                                                   qreal(PreviewSide) / bounds.height())
                                 .map(m_areaOutline);
    // The size goes before the angle: setSize() lays out an unturned rectangle and would wipe out
    // a turn made earlier.
    setPos(area->pos());
    setSize(area->size().width(), area->size().height());
    setAngle(double(area->angle()));
    m_tipText = area->name();
}

int QView2DItemMapping::type() const
{
    return ItemMapping;
}

QSize QView2DItemMapping::areaSize() const
{
    // Rounded, not aligned outward: after an odd resize a turned area's
    // unturned corners sit on half units, and aligned they would gain a
    // unit at every step of a drag.
    const QSizeF size = m_polygon.boundingRect().size();
    return QSize(qRound(size.width()), qRound(size.height()));
}

void QView2DItemMapping::setPreview(const QImage &image)
{
    if (image.isNull() && m_previewEmpty && m_previewFill == m_fillColor && m_previewOutline == m_thumbnailOutline)
        return;
    m_previewEmpty = image.isNull();
    m_previewFill = m_fillColor;
    m_previewOutline = m_thumbnailOutline;
    // Cleared before the outline is tested, so that an area without a shape shows nothing instead
    // of its previous preview.
    m_preview.fill(Qt::transparent);
    if (m_thumbnailOutline.isEmpty())
        return;
    QPainter painter(&m_preview);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(m_thumbnailOutline);
    const QRect whole(0, 0, PreviewSide, PreviewSide);
    if (image.isNull())
        painter.fillRect(whole, m_fillColor);
    else
        painter.drawImage(whole, image);
}

// Keeps the canvas's list of selected areas in step with the flag. The check for an existing entry
// keeps an area from being listed twice; without a canvas only the flag changes.
void QView2DItemMapping::setSelected(bool on)
{
    if (on == m_selected)
        return;
    if (m_canvas) {
        m_canvas->update();
        QList<QView2DItem *> &selected = m_canvas->selectedMappingItems();
        if (on && !selected.contains(this))
            selected.append(this);
        else if (!on)
            selected.removeOne(this);
    }
    m_selected = on;
}

// Starts over from an unturned rectangle at the origin. m_angle is kept but not applied to the
// shapes, so a turned area needs setAngle() afterwards.
void QView2DItemMapping::setSize(int w, int h)
{
    m_polygon = mappingCorners(QRectF(0, 0, w, h));
    m_rotatedPolygon = m_polygon;
    m_areaRect = m_polygon.boundingRect();
    m_rect = m_areaRect;
    resetOutline();
    if (m_canvas)
        m_canvas->update();
}

// The calls take effect in reverse: the centre is moved to the origin, the turn made there, and
// the centre moved back, so the centre stays where it is.
QTransform QView2DItemMapping::turn() const
{
    const QPointF c = m_rect.center();
    QTransform t;
    t.translate(c.x(), c.y());
    t.rotate(m_angle);
    t.translate(-c.x(), -c.y());
    return t;
}

// Turns the unturned polygon afresh, so a new angle replaces the old one instead of adding to it.
// A 200 by 100 area turned by 90 degrees gets a box from (50, -50) to (150, 150); settle() moves
// it to (0, 0), 100 wide and 200 high, and leaves the position alone.
void QView2DItemMapping::setAngle(double a)
{
    m_angle = a;
    m_rotatedPolygon = turn().map(m_polygon);
    m_rect = m_rotatedPolygon.boundingRect();
    settle(false);
    if (m_canvas)
        m_canvas->update();
}

void QView2DItemMapping::settle(bool keepOnPlan)
{
    // Rounded because positions are whole units; the box may therefore start up to half a unit
    // away from (0, 0).
    const QPointF corner(m_rect.topLeft().toPoint());
    // The position gains what the geometry loses below, so nothing moves on the plan. If a drag
    // takes the box's left edge to -30, a position of 400 becomes 370 and the edge returns to 0.
    if (keepOnPlan)
        QView2DItem::setPos(m_position + corner.toPoint());
    m_rect.translate(-corner);
    m_areaRect.translate(-corner);
    m_polygon.translate(-corner);
    m_rotatedPolygon.translate(-corner);
    m_outline = QPainterPath();
    m_outline.addRect(m_areaRect);
    QView2DWidget::forgetSortedOrder();
}

int QView2DItemMapping::handleAt(const QPoint &planPoint) const
{
    if (!(m_flags & ItemIsResizable))
        return 0;
    const QTransform view = m_canvas ? m_canvas->viewTransform() : QTransform();
    // The point is turned back into the polygon's unturned coordinates, then both it and the
    // corners go through the view. The reach of 10 is thus measured after zooming: at a view scale
    // of 0.5 it covers 20 plan units.
    const QPointF q = view.map(transform().inverted().map(QPointF(planPoint)));
    const qreal reach = 2.0 * m_handleRadius;
    for (int k = 0; k < m_polygon.size() && k < 4; ++k) {
        if (mappingLength(view.map(m_polygon.at(k)) - q) <= reach)
            return k + 1;
    }
    return 0;
}

bool QView2DItemMapping::dragHandle(const QPoint &planPoint, int handle)
{
    if (handle < 1 || handle > 4 || m_rotatedPolygon.size() < 4)
        return true;
    const QTransform t = turn();
    const QTransform back = t.inverted();
    // Unit vectors along the area's turned width and height. Taking differences cancels the
    // translation within the turn.
    const QPointF u = t.map(QPointF(1, 0)) - t.map(QPointF(0, 0));
    const QPointF v = t.map(QPointF(0, 1)) - t.map(QPointF(0, 0));
    // Relative to the position, as m_rotatedPolygon is.
    const QPointF p = QPointF(planPoint - m_position);
    QPolygonF c = m_rotatedPolygon;

    // The dragged corner follows the pointer, the opposite one stays, and the
    // other two are rebuilt along the turned axes from the fixed corner.
    switch (handle) {
    // In each case w and h are the pointer's distances to the two neighbouring corners as they
    // stood before this step, cut to whole units.
    case 1: {
        const qreal w = std::trunc(mappingLength(p - c[1]));
        const qreal h = std::trunc(mappingLength(p - c[3]));
        c[0] = p;
        c[3] = c[2] - w * u;
        c[1] = c[2] - h * v;
        break;
    }
    case 2: {
        const qreal w = std::trunc(mappingLength(p - c[0]));
        const qreal h = std::trunc(mappingLength(p - c[2]));
        c[1] = p;
        c[2] = c[3] + w * u;
        c[0] = c[3] - h * v;
        break;
    }
    case 3: {
        const qreal w = std::trunc(mappingLength(p - c[3]));
        const qreal h = std::trunc(mappingLength(p - c[1]));
        c[2] = p;
        c[1] = c[0] + w * u;
        c[3] = c[0] + h * v;
        break;
    }
    default: {
        const qreal w = std::trunc(mappingLength(p - c[2]));
        const qreal h = std::trunc(mappingLength(p - c[0]));
        c[3] = p;
        c[2] = c[1] + h * v;
        c[0] = c[1] - w * u;
        break;
    }
    }
    // Back in unturned coordinates the sides can be compared by plain x and y. This has to use the
    // same turn as above, since m_rect, which sets its centre, is about to change.
    QPolygonF q = back.map(c);

    // The dragged sides may not pass the fixed ones.
    bool reshaped = false;
    const bool left = handle == 1 || handle == 4;
    const bool top = handle == 1 || handle == 2;
    if (left) {
        const int moving = handle == 1 ? 0 : 3;
        const int fixed = handle == 1 ? 1 : 2;
        // With the right side at 200 and the pointer at 230, the left side is put at 150, the
        // minimum size short of the fixed side.
        if (q[moving].x() > q[fixed].x()) {
            q[0].rx() = q[3].rx() = q[fixed].x() - m_minimumSize;
            reshaped = true;
        }
    } else {
        const int fixed = handle == 2 ? 0 : 3;
        const int moving = handle == 2 ? 1 : 2;
        if (q[fixed].x() > q[moving].x()) {
            q[1].rx() = q[2].rx() = q[fixed].x() + m_minimumSize;
            reshaped = true;
        }
    }
    if (top) {
        const int moving = handle == 1 ? 0 : 1;
        const int fixed = handle == 1 ? 3 : 2;
        if (q[moving].y() > q[fixed].y()) {
            q[0].ry() = q[1].ry() = q[fixed].y() - m_minimumSize;
            reshaped = true;
        }
    } else {
        const int moving = handle == 3 ? 2 : 3;
        const int fixed = handle == 3 ? 1 : 0;
        if (q[moving].y() < q[fixed].y()) {
            q[2].ry() = q[3].ry() = q[fixed].y() + m_minimumSize;
            reshaped = true;
        }
    }
    QRectF r = q.boundingRect();
    if (reshaped)
        q = mappingCorners(r);

    // Size limits: the dragged sides give way.
    bool limited = false;
    const auto limit = [&](qreal extent) { return qBound(qreal(m_minimumSize), extent, qreal(m_maximumSize)); };
    // The side opposite the dragged one is the anchor: with a left handle, a right side at 200 and
    // a left side at 170, the width of 30 becomes 50 and the left side moves to 150.
    if (r.width() != limit(r.width())) {
        if (left)
            r.setLeft(r.right() - limit(r.width()));
        else
            r.setRight(r.left() + limit(r.width()));
        limited = true;
    }
    if (r.height() != limit(r.height())) {
        if (top)
            r.setTop(r.bottom() - limit(r.height()));
        else
            r.setBottom(r.top() + limit(r.height()));
        limited = true;
    }
    if (limited)
        q = mappingCorners(r);
    m_polygon = q;
    // An unaltered drag keeps the corners built above, with the dragged one exactly at the
    // pointer; a corrected rectangle has to be turned anew.
    m_rotatedPolygon = (reshaped || limited) ? t.map(q) : c;
    m_areaRect = m_polygon.boundingRect();
    m_rect = m_rotatedPolygon.boundingRect();
    settle(true);
    return true;
}

void QView2DItemMapping::setHandleCursor(int handle) const
{
    if (m_canvas)
        m_canvas->setCursor(handle == 1 || handle == 3 ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
}

void QView2DItemMapping::mousePress(QMouseEvent *e)
{
    m_pressed = true;
    // The corner is chosen once, at the press, so a drag keeps hold of it however far the pointer
    // runs ahead.
    m_activeHandle = handleAt(e->pos());
}

void QView2DItemMapping::mouseRelease(QMouseEvent *e)
{
    m_pressed = false;
    // Tested before the handle is cleared, since only a resize accepts the release here.
    if (m_activeHandle != 0)
        e->accept();
    m_activeHandle = 0;
}

void QView2DItemMapping::mouseMove(QMouseEvent *e)
{
    // With a button down, only a corner drag is handled here. With none down, the cursor shows
    // what a press would do, and the event is accepted only over a corner.
    if (e->buttons() != Qt::NoButton) {
        if (m_activeHandle != 0) {
            setHandleCursor(m_activeHandle);
            dragHandle(e->pos(), m_activeHandle);
            e->accept();
        }
    } else if (m_selected && (m_flags & ItemIsMovable)) {
        const int handle = handleAt(e->pos());
        if (handle != 0) {
            setHandleCursor(handle);
            e->accept();
        } else if (m_canvas) {
            m_canvas->setCursor(Qt::SizeAllCursor);
        }
    }
    if (m_canvas)
        m_canvas->update();
}

void QView2DItemMapping::paint(QPainter *p)
{
    // Drawn turned with the area, which is what the effect lays its picture
    // on; pens and dots keep their size in pixels at every zoom.
    const QTransform placed = transform() * p->transform();
    const QRectF frame(m_areaRect.toRect());
    p->save();
    p->setTransform(placed);
    p->setRenderHint(QPainter::SmoothPixmapTransform);
    p->setPen(Qt::NoPen);
    p->drawPixmap(frame, m_preview, QRectF(m_preview.rect()));
    p->setBrush(Qt::NoBrush);
    // The corner dots and the selection colour give way while a button is held on the area,
    // leaving the plain frame.
    const bool plain = !m_selected || m_activeHandle != 0 || m_pressed;
    QPen pen(plain ? m_color : m_selectedColor, 2, Qt::DashLine);
    pen.setCosmetic(true);
    p->setPen(pen);
    p->drawRect(frame);
    if (!plain) {
        // The dots are drawn in device pixels, with their centres mapped by hand, so that zoom and
        // turn leave them round and of the same radius.
        p->resetTransform();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(m_selectedColor);
        for (const QPointF &corner : mappingCorners(frame))
            p->drawEllipse(placed.map(corner), qreal(m_handleRadius), qreal(m_handleRadius));
    }
    p->restore();
}
