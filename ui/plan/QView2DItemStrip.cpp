/*
 * Lays a fixture's beams along a smooth curve and lets the user reshape that curve with the mouse.
 * Changes to the control points or the position end in updateGeometry(), which rebuilds the curve,
 * moves the item's origin to the curve's corner, spaces the beams and recomputes the rectangle.
 * Hovering chooses m_activePoint, which a following left-button drag moves; a double click removes
 * or inserts a point. Control points and curve are relative to m_position, while mouse events
 * arrive in widget pixels and are converted first.
 */
#include "QView2DItemStrip.h"

#include "CFixture.h"
#include "QView2DItemFixtureBeam.h"
#include "QView2DWidget.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// A strip's curve always has these: a Catmull-Rom spline drawn finely
// enough for pixels a few units apart.
const double kStripTension = 0.5;
const int kStripSteps = 16;

qreal stripDistance(const QPointF &a, const QPointF &b)
{
    const QPointF d = a - b;
    return std::sqrt(d.x() * d.x() + d.y() * d.y());
}

} // namespace

QView2DItemStrip::QView2DItemStrip(CFixture *fixture, QView2DWidget *canvas) : QView2DItemFixture(fixture, canvas) {}

int QView2DItemStrip::type() const
{
    return ItemStrip;
}

// With the ends doubled, span j runs from e[j] to e[j + 1] and its tangents also need e[j - 1] and
// e[j + 2], which then exist for the first and last spans too. Three control points give two
// spans, evaluated at 34 places with 16 steps. Fewer than two points give an empty path.
QPainterPath QView2DItemStrip::splinePath(double tension, int steps) const
{
    QPainterPath path;
    const int m = m_controlPoints.size();
    if (m < 2 || steps < 1)
        return path;
    QVector<QPointF> e;
    e.reserve(m + 2);
    e << m_controlPoints.first() << m_controlPoints << m_controlPoints.last();
    path.moveTo(e.at(1));
    bool first = true;
    for (int j = 1; j < m; ++j) {
        const QPointF t1 = tension * (e.at(j + 1) - e.at(j - 1));
        const QPointF t2 = tension * (e.at(j + 2) - e.at(j));
        for (int i = 0; i <= steps; ++i) {
            const double t = double(i) / steps;
            const double t2p = t * t;
            const double t3p = t2p * t;
            // At t = 0 only h00 is 1 and the rest are 0, at t = 1 only h01 is, so the curve passes
            // through every control point.
            const double h00 = 2 * t3p - 3 * t2p + 1;
            const double h01 = 3 * t2p - 2 * t3p;
            const double h10 = t3p - 2 * t2p + t;
            const double h11 = t3p - t2p;
            const QPointF point = h00 * e.at(j) + h01 * e.at(j + 1) + h10 * t1 + h11 * t2;
            // The path starts on the first point; every later one is a line,
            // the joints between spans included twice.
            if (first)
                first = false;
            else
                path.lineTo(point);
        }
    }
    return path;
}

void QView2DItemStrip::setPos(const QPoint &p)
{
    QView2DItemFixture::setPos(p);
    updateGeometry();
}

// Needs the children and control points in place. With an empty curve the beams stay where they
// are and only the rectangle is rebuilt.
void QView2DItemStrip::updateGeometry()
{
    m_curve = splinePath(kStripTension, kStripSteps);
    if (!m_curve.isEmpty()) {
        // The position follows the curve's box; points and curve move the
        // other way so that nothing moves on the plan.
        const QPainterPath planCurve = m_curve.translated(QPointF(m_position));
        const QPoint corner = planCurve.boundingRect().topLeft().toPoint();
        // Taken before the position changes. If a point is dragged to x = -20 with the strip at
        // 100, the corner is 80 and d is 20: the position drops to 80 and the point returns to 0.
        const QPointF d(m_position - corner);
        // The base version is called by name, because this class's setPos() calls updateGeometry()
        // and would recurse without end.
        QView2DItemFixture::setPos(corner);
        for (QPointF &point : m_controlPoints)
            point += d;
        m_curve.translate(d);

        const QPainterPath placed = m_curve.translated(QPointF(m_position));
        const qreal length = placed.length();
        const int n = m_children.size();
        for (int i = 0; i < n; ++i) {
            // Five beams sit at 0, 0.25, 0.5, 0.75 and 1 of the length. A single beam takes the
            // 1.0 branch, which avoids dividing by zero, and sits at the curve's end.
            const qreal fraction = i < n - 1 ? qreal(i) / (n - 1) : 1.0;
            const QPoint point = placed.pointAtPercent(placed.percentAtLength(fraction * length)).toPoint();
            QView2DItem *beam = m_children.at(i);
            // Relative to the strip, less the beam's own centre, so that its middle lies on the
            // curve.
            beam->setPos(point - m_position - beam->rect().center().toPoint());
        }
    }
    // Built from the beams after they are placed, not from the curve; a strip without beams gets a
    // null rectangle.
    m_rect = QRectF();
    for (const QView2DItem *beam : qAsConst(m_children))
        m_rect |= beam->rect().translated(QPointF(beam->pos() - m_position));
    resetOutline();
    QView2DWidget::forgetSortedOrder();
}

QTransform QView2DItemStrip::screenTransform() const
{
    const QPointF c = QRectF(boundingRect().toAlignedRect()).center();
    QTransform turn;
    turn.translate(c.x(), c.y());
    turn.rotate(m_angle);
    turn.translate(-c.x(), -c.y());
    // The left factor applies first: the strip is turned on the plan, then the view maps it to the
    // widget.
    return m_canvas ? turn * m_canvas->viewTransform() : turn;
}

void QView2DItemStrip::mouseMove(QMouseEvent *e)
{
    const QTransform toScreen = screenTransform();
    if (e->buttons() == Qt::LeftButton) {
        // The first pixel of movement away from the press starts the drag, so a click that stays
        // put does not shift a point.
        if (!m_dragging && (m_pressPoint - e->pos()).manhattanLength() > 0)
            m_dragging = true;
        if (m_dragging && m_activePoint >= 0 && m_activePoint < m_controlPoints.size()) {
            // The pointer goes back through view and turn to whole plan units. updateGeometry()
            // may then rebase all the points, but their indices hold, so the drag continues with
            // the same point.
            const QPoint plan = toScreen.inverted().map(QPointF(e->pos())).toPoint();
            m_controlPoints[m_activePoint] = QPointF(plan - m_position);
            if (m_canvas)
                m_canvas->setCursor(Qt::PointingHandCursor);
            updateGeometry();
            e->accept();
        }
        return;
    }
    if (e->buttons() != Qt::NoButton)
        return;
    // Picked anew at each move without a button; a press relies on what the last hover found. The
    // distance is in widget pixels.
    m_activePoint = -1;
    const qreal radius = m_pointRadius;
    for (int i = 0; i < m_controlPoints.size(); ++i) {
        const QPointF onScreen = toScreen.map(QPointF(m_position) + m_controlPoints.at(i));
        if (stripDistance(onScreen, QPointF(e->pos())) <= radius) {
            m_activePoint = i;
            break;
        }
    }
    if (m_activePoint >= 0) {
        if (m_canvas)
            m_canvas->setCursor(Qt::PointingHandCursor);
        e->accept();
    }
}

void QView2DItemStrip::mousePress(QMouseEvent *e)
{
    if (!isSelected())
        return;
    if (m_activePoint != -1)
        e->accept();
    m_pressPoint = e->pos();
}

void QView2DItemStrip::mouseRelease(QMouseEvent *e)
{
    m_dragging = false;
    if (m_activePoint >= 0)
        e->accept();
    m_activePoint = -1;
}

// Removes a point within reach, otherwise inserts one beside the nearest. m_activePoint serves as
// a scratch index here and is reset to -1, so that no later drag picks it up.
void QView2DItemStrip::mouseDoubleClick(QMouseEvent *e)
{
    const QPointF q = mapToPlan(e->pos());
    m_activePoint = -1;
    qreal best = -1;
    for (int i = 0; i < m_controlPoints.size(); ++i) {
        const qreal d = stripDistance(q, QPointF(m_position) + m_controlPoints.at(i));
        if (best >= 0 && d >= best)
            continue;
        m_activePoint = i;
        // The reach grows with the number of points: a busy strip is long.
        if (d < 8.0 * m_controlPoints.size() && m_controlPoints.size() > 2) {
            m_controlPoints.remove(i);
            updateGeometry();
            m_activePoint = -1;
            e->accept();
            return;
        }
        best = d;
    }
    // A new point always lands between two others, never after the last.
    if (m_activePoint == m_controlPoints.size() - 1)
        --m_activePoint;
    m_controlPoints.insert(m_activePoint + 1, q - QPointF(m_position));
    updateGeometry();
    m_activePoint = -1;
    e->accept();
}

void QView2DItemStrip::paint(QPainter *p)
{
    p->save();
    p->setOpacity(m_enabled ? 1.0 : 0.3);
    p->setRenderHint(QPainter::Antialiasing);
    p->setTransform(transform(), true);
    const bool editing = m_canvas && m_canvas->mode() == QView2DWidget::ModeSelect && isSelected();
    // The order sets what covers what: curve, then beams, then control points on top. A disabled
    // canvas shows the beams without the curve.
    if (editing) {
        p->strokePath(m_curve, QPen(m_selectedColor, 2));
        paintBeams(p);
        QColor fill = m_selectedColor;
        fill.setAlphaF(0.6);
        p->setPen(m_selectedColor);
        p->setBrush(fill);
        // Six plan units from scale 1 up, six pixels when zoomed out.
        const qreal radius = m_pointRadius / qMin(1.0, m_canvas->scale());
        for (const QPointF &point : qAsConst(m_controlPoints))
            p->drawEllipse(point, radius, radius);
    } else if (m_canvas && !m_canvas->isEnabled()) {
        paintBeams(p);
    } else {
        p->strokePath(m_curve, QPen(m_color, 1));
        paintBeams(p);
    }
    p->restore();
}

QView2DItemStripV5::QView2DItemStripV5(CFixture *fixture, QView2DWidget *canvas) : QView2DItemStrip(fixture, canvas)
{
    // The beams come first, since the straight line for a strip without points runs between the
    // centres of the first and last. Without a fixture there are neither beams nor points.
    for (int i = 0; fixture && i < fixture->beamCount(); ++i)
        addChild(new QView2DItemFixtureBeamV5(this, fixture->beamAt(i), canvas));
    if (fixture) {
        m_angle = fixture->angle();
        m_controlPoints = fixture->controlPoints();
    }
    if (m_controlPoints.isEmpty() && !m_children.isEmpty()) {
        m_controlPoints << QPointF(m_children.first()->center()) << QPointF(m_children.last()->center());
        if (fixture)
            fixture->setControlPoints(m_controlPoints);
    }
    m_dragging = false;
    updateGeometry();
}
