/*
 * Keeps the selected plan items and turns pointer drags on the frame around them into new
 * positions and angles. A press on a handle stores the frame rectangle and the items' centres and
 * angles; later moves are worked out from that stored state until the release clears the active
 * handle. Stored geometry is in plan units, while hit tests and the frame's painting go through
 * the canvas's view transform into widget pixels. A lone strip in the select mode gets press, move
 * and release before the frame's own handling.
 */
#include "CView2DSelectionFrame.h"

#include "QVexStyle.h"
#include "QView2DItem.h"
#include "QView2DWidget.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QtNumeric>

#include <cmath>

// The cursor pictures live in a static library: nothing registers them
// unless asked. Outside any namespace, as the resource macro requires.
static void registerPlanCursors()
{
    // The static's initialiser runs once, however often a rotate cursor is asked for.
    static const bool registered = [] {
        Q_INIT_RESOURCE(planCursors);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace {

const int kFrameScaleRadius = 8;
const int kFrameRotateRadius = 14;
// Outward shift on both axes. handleAt adds it in widget pixels for a group or a strip, but in
// plan units for another lone item, where it zooms with the view; the two radii are pixels in
// either case.
const int kFrameRotateOffset = 8;

bool frameDiscHit(const QPointF &centre, const QPoint &p, int radius)
{
    const QPointF d = QPointF(p) - centre;
    return d.x() * d.x() + d.y() * d.y() <= double(radius) * radius;
}

// Corner numbers run clockwise from the top left, in the order of the Handle values, which lets
// handleAt return ScaleTopLeft + corner or RotateTopLeft + corner.
QPointF frameCorner(const QRectF &r, int corner)
{
    switch (corner) {
    case 0:
        return r.topLeft();
    case 1:
        return r.topRight();
    case 2:
        return r.bottomRight();
    default:
        return r.bottomLeft();
    }
}

// The unit step outward of each corner, clockwise from the top left.
const QPoint kFrameOutward[4] = {QPoint(-1, -1), QPoint(1, -1), QPoint(1, 1), QPoint(-1, 1)};

} // namespace

CView2DSelectionFrame::CView2DSelectionFrame(QView2DWidget *canvas) : m_canvas(canvas) {}

void CView2DSelectionFrame::addItem(QView2DItem *item)
{
    if (m_items.contains(item))
        return;
    m_items.append(item);
    // A lone item lends the frame its own angle; with more, the frame stands upright over the
    // common bounds.
    m_frameAngle = m_items.size() == 1 ? int(item->angle()) : 0;
}

void CView2DSelectionFrame::removeItem(QView2DItem *item)
{
    m_items.removeOne(item);
}

bool CView2DSelectionFrame::contains(const QView2DItem *item) const
{
    return m_items.contains(const_cast<QView2DItem *>(item));
}

void CView2DSelectionFrame::clear()
{
    m_items.clear();
}

// A lone strip is handled like a group in handleAt and applyHandleDrag, so it has scale handles,
// which another lone item lacks.
bool CView2DSelectionFrame::singleStrip() const
{
    return m_items.size() == 1 && m_items.first()->type() == QView2DItem::ItemStrip;
}

QRect CView2DSelectionFrame::boundingRect() const
{
    if (m_items.size() == 1)
        return m_items.first()->boundingRect().toAlignedRect();
    QRectF bounds;
    for (const QView2DItem *item : m_items)
        bounds |= item->shape().boundingRect();
    return bounds.toAlignedRect();
}

int CView2DSelectionFrame::handleAt(const QPoint &pixel) const
{
    if (m_items.isEmpty() || !m_canvas)
        return HandleNone;
    const QTransform view = m_canvas->viewTransform();
    if (m_items.size() == 1 && !singleStrip()) {
        const QView2DItem *item = m_items.first();
        const QRectF r = item->boundingRect();
        // The rectangle is unturned, so the corners are turned about its centre here to lie where
        // the item is seen.
        QTransform turn;
        turn.translate(r.center().x(), r.center().y());
        turn.rotate(item->angle());
        turn.translate(-r.center().x(), -r.center().y());
        for (int corner = 0; corner < 4; ++corner) {
            const QPointF c = frameCorner(r, corner) + QPointF(kFrameOutward[corner] * kFrameRotateOffset);
            if (frameDiscHit(view.map(turn.map(c)), pixel, kFrameRotateRadius))
                return RotateTopLeft + corner;
        }
        return HandleNone;
    }
    const QRectF r = view.mapRect(QRectF(boundingRect()));
    // The scale discs lie inside the reach of the rotate discs and must be tried first. A point on
    // the corner itself is about 2.8 pixels from the scale centre and scales; one 10 pixels
    // outward on both axes is 11.3 away, misses, and turns instead.
    for (int corner = 0; corner < 4; ++corner) {
        if (frameDiscHit(frameCorner(r, corner) + QPointF(kFrameOutward[corner] * 2), pixel, kFrameScaleRadius))
            return ScaleTopLeft + corner;
    }
    for (int corner = 0; corner < 4; ++corner) {
        if (frameDiscHit(frameCorner(r, corner) + QPointF(kFrameOutward[corner] * kFrameRotateOffset), pixel,
                         kFrameRotateRadius))
            return RotateTopLeft + corner;
    }
    return HandleNone;
}

// Zero points up and the angle grows clockwise: just above the right-hand direction it is nearly
// 90, then it jumps to -270, with straight down at -180 and left at -90. The jump is harmless to a
// caller that brings differences back into one turn, as applyHandleDrag does.
double CView2DSelectionFrame::angleAt(const QPointF &p) const
{
    const QPointF c = QRectF(m_frameRect).center();
    const double dx = p.x() - c.x();
    const double dy = p.y() - c.y();
    const double d = std::sqrt(dx * dx + dy * dy);
    if (d == 0.0)
        return qQNaN();
    // The bound keeps a quotient rounded slightly past 1 from making acos return NaN.
    double t = std::acos(qBound(-1.0, dx / d, 1.0));
    if (dy >= 0)
        t = 2 * M_PI - t;
    return 90.0 - t * 180.0 / M_PI;
}

QString CView2DSelectionFrame::rotateCursorPath(int handle, int frameAngle)
{
    static const char *const names[4] = {":/Cursor/rotateTopLeft", ":/Cursor/rotateTopRight",
                                         ":/Cursor/rotateBottomRight", ":/Cursor/rotateBottomLeft"};
    // The pictures shift by one corner for each quarter turn, the ranges being centred on 90, 180
    // and 270. For RotateTopRight at 100 degrees, corner is 1 and k is 1, which gives the bottom
    // right picture.
    int k = 0;
    if (frameAngle >= 46 && frameAngle <= 135)
        k = 1;
    else if (frameAngle >= 136 && frameAngle <= 225)
        k = 2;
    else if (frameAngle >= 226 && frameAngle <= 315)
        k = 3;
    const int corner = qBound(0, handle - RotateTopLeft, 3);
    return QString::fromLatin1(names[(corner + k) % 4]);
}

void CView2DSelectionFrame::setHandleCursor(int handle)
{
    if (!m_canvas || handle == HandleNone)
        return;
    if (handle == ScaleTopLeft || handle == ScaleBottomRight) {
        m_canvas->setCursor(Qt::SizeFDiagCursor);
    } else if (handle == ScaleTopRight || handle == ScaleBottomLeft) {
        m_canvas->setCursor(Qt::SizeBDiagCursor);
    } else {
        // The resource has to be registered before the picture's path can be loaded.
        registerPlanCursors();
        QVexStyle *style = QVexStyle::instance();
        const QString path = rotateCursorPath(handle, m_frameAngle);
        const QPixmap picture = style ? style->renderSvgPixmap(path, QColor()) : QPixmap(path);
        m_canvas->setCursor(QCursor(picture));
    }
}

QList<QView2DItem *> CView2DSelectionFrame::owners() const
{
    QList<QView2DItem *> result;
    for (QView2DItem *item : m_items) {
        // Items sharing a parent yield that parent once; otherwise moveBy would shift it once per
        // item.
        QView2DItem *owner = item->parentItem() ? item->parentItem() : item;
        if (!result.contains(owner))
            result.append(owner);
    }
    return result;
}

void CView2DSelectionFrame::moveBy(const QPoint &delta)
{
    const QList<QView2DItem *> list = owners();
    for (QView2DItem *owner : list) {
        if (owner->flags() & QView2DItem::ItemIsMovable)
            owner->setPos(owner->pos() + delta);
    }
}

void CView2DSelectionFrame::setPositions(const QList<QPoint> &positions)
{
    // Positions are matched by index, so they must come in the order owners() gives; surplus
    // entries on either side are ignored.
    const QList<QView2DItem *> list = owners();
    for (int i = 0; i < list.size() && i < positions.size(); ++i) {
        if (list.at(i)->flags() & QView2DItem::ItemIsMovable)
            list.at(i)->setPos(positions.at(i));
    }
}

void CView2DSelectionFrame::mousePress(QMouseEvent *e)
{
    if (m_items.isEmpty())
        return;
    if (singleStrip() && m_canvas->mode() == QView2DWidget::ModeSelect) {
        m_items.first()->mousePress(e);
        if (e->isAccepted())
            return;
    }
    // This rectangle is the fixed reference of a handle drag: scale factors, pivot and angles are
    // measured against it, not against the bounds that change meanwhile.
    m_frameRect = boundingRect();
    m_pressPoint = m_canvas->mapToPlan(e->pos());
    m_pressed = true;
    m_activeHandle = handleAt(e->pos());
    m_lastRotation = 0.0;
    if (m_activeHandle != HandleNone) {
        m_savedPositions.clear();
        m_savedAngles.clear();
        for (const QView2DItem *item : qAsConst(m_items)) {
            // The centre in plan coordinates, which applyHandleDrag converts back by subtracting
            // the rectangle's centre again.
            m_savedPositions.append(item->rect().center() + QPointF(item->pos()));
            m_savedAngles.append(int(item->angle()));
        }
        e->accept();
    }
    m_frameAngle = m_items.size() == 1 ? int(m_items.first()->angle()) : 0;
}

void CView2DSelectionFrame::mouseMove(QMouseEvent *e)
{
    if (m_items.isEmpty())
        return;
    if (singleStrip() && m_canvas->mode() == QView2DWidget::ModeSelect) {
        m_items.first()->mouseMove(e);
        if (e->isAccepted())
            return;
    }
    if (e->buttons() != Qt::NoButton) {
        if (m_activeHandle == HandleNone) {
            // With no handle held, the items may be moved by others, so the rectangle follows
            // their bounds.
            m_frameRect = boundingRect();
            return;
        }
        setHandleCursor(m_activeHandle);
        applyHandleDrag(e->pos(), e->modifiers());
        e->accept();
        return;
    }
    const int h = handleAt(e->pos());
    setHandleCursor(h);
    if (h != HandleNone)
        e->accept();
}

void CView2DSelectionFrame::mouseRelease(QMouseEvent *e)
{
    // Cleared before the empty test, so a selection emptied during the drag leaves no press
    // behind.
    m_pressed = false;
    if (m_items.isEmpty())
        return;
    if (singleStrip() && m_canvas->mode() == QView2DWidget::ModeSelect) {
        m_items.first()->mouseRelease(e);
        m_frameAngle = 0;
    }
    if (m_activeHandle != HandleNone)
        e->accept();
    m_activeHandle = HandleNone;
    m_frameRect = boundingRect();
    // The turned group has new bounds, and the next frame starts upright on them.
    if (m_items.size() > 1)
        m_frameAngle = 0;
}

void CView2DSelectionFrame::mouseDoubleClick(QMouseEvent *e)
{
    if (singleStrip())
        m_items.first()->mouseDoubleClick(e);
}

void CView2DSelectionFrame::applyHandleDrag(const QPoint &pixel, Qt::KeyboardModifiers modifiers)
{
    const QPoint q = m_canvas->snapPoint(m_canvas->mapToPlan(pixel));
    QPointF anchor;
    double sx = 1.0;
    double sy = 1.0;
    double rotation = 0.0;
    if (m_activeHandle >= ScaleTopLeft && m_activeHandle <= ScaleBottomLeft) {
        QRect r = m_frameRect;
        // The dragged corner follows the pointer while the opposite one is the anchor. A frame 100
        // wide pulled to 150 gives sx 1.5, so a centre 40 from the anchor lands 60 from it;
        // pulling past the anchor makes the factor negative and mirrors the centres.
        switch (m_activeHandle) {
        case ScaleTopLeft:
            r.setTopLeft(q);
            anchor = r.bottomRight();
            break;
        case ScaleTopRight:
            r.setTopRight(q);
            anchor = r.bottomLeft();
            break;
        case ScaleBottomRight:
            r.setBottomRight(q);
            anchor = r.topLeft();
            break;
        default:
            r.setBottomLeft(q);
            anchor = r.topRight();
            break;
        }
        // A frame with no extent keeps its scale on that axis.
        if (m_frameRect.width() != 0)
            sx = double(r.width()) / m_frameRect.width();
        if (m_frameRect.height() != 0)
            sy = double(r.height()) / m_frameRect.height();
    } else {
        anchor = QRectF(m_frameRect).center();
        rotation = angleAt(q) - angleAt(m_pressPoint);
        // On the centre no direction exists; the turn reached stands.
        if (std::isnan(rotation))
            rotation = m_lastRotation;
        // Brings the difference into one turn: from straight up (0) to the left (-90) gives -90,
        // stored as 270.
        if (rotation < 0)
            rotation += 360;
        else if (rotation > 360)
            rotation -= 360;
        m_lastRotation = rotation;
    }
    m_frameAngle = int(rotation);
    const bool stepped = modifiers & Qt::ShiftModifier;
    if (m_items.size() == 1 && !singleStrip()) {
        // The turn is added to the angle the item had at the press: 300 plus 80 makes 380, brought
        // back to 20. With Shift the sum is cut down to a multiple of 45, so 100 becomes 90.
        m_frameAngle += m_savedAngles.value(0);
        if (stepped)
            m_frameAngle = (m_frameAngle / 45) * 45;
        if (m_frameAngle > 360)
            m_frameAngle -= 360;
        else if (m_frameAngle < 0)
            m_frameAngle += 360;
        m_items.first()->setAngle(m_frameAngle);
        return;
    }
    if (stepped)
        m_frameAngle = (m_frameAngle / 45) * 45;
    // QTransform applies the last call to a point first: move the anchor to the origin, turn,
    // scale, move back. Either the scale is 1 or the angle is 0 here, so those two do not
    // interfere.
    QTransform t;
    t.translate(anchor.x(), anchor.y());
    t.scale(sx, sy);
    t.rotate(m_frameAngle);
    t.translate(-anchor.x(), -anchor.y());
    // Starting from the saved centres on each move keeps the rounding to whole plan points from
    // adding up over a long drag.
    for (int i = 0; i < m_items.size() && i < m_savedPositions.size(); ++i) {
        QView2DItem *item = m_items.at(i);
        const QPointF centre = t.map(m_savedPositions.at(i));
        if (item->flags() & QView2DItem::ItemIsMovable) {
            item->setPos((centre - item->rect().center()).toPoint());
            item->setAngle(m_frameAngle + m_savedAngles.at(i));
        }
    }
}

void CView2DSelectionFrame::paint(QPainter *p)
{
    if (m_items.isEmpty())
        return;
    for (QView2DItem *item : qAsConst(m_items)) {
        if (!m_canvas || m_canvas->isItemVisible(item))
            item->paint(p);
    }
    if (!(m_items.first()->flags() & QView2DItem::ItemIsMovable) || !m_canvas)
        return;
    p->save();
    const QTransform view = m_canvas->viewTransform();
    // The frame is drawn in widget pixels, so its pen and corner knobs keep their size at any
    // zoom.
    p->resetTransform();
    // While turning, the rectangle from the press is drawn and rotated; the live bounds would
    // swell and shrink with the items.
    const bool rotating = m_activeHandle >= RotateTopLeft;
    const QRectF r =
        view.mapRect(QRectF(rotating ? m_frameRect : boundingRect())).adjusted(-2, -2, 2, 2);
    QPen pen(QColor(0xA0, 0xA0, 0xA4), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    const double turn = (m_items.size() >= 2 || m_pressed) ? m_frameAngle : m_items.first()->angle();
    p->translate(r.center());
    p->rotate(turn);
    p->translate(-r.center());
    p->drawRect(r);
    p->setPen(Qt::NoPen);
    p->setBrush(QColor(0x80, 0x80, 0x80));
    for (int corner = 0; corner < 4; ++corner)
        p->drawEllipse(frameCorner(r, corner), 4, 4);
    p->restore();
}
