/*
 * Edits a list of unit-square points over the outline of a CEffectPosition. Hovering stores what
 * lies under the pointer in m_hitCode; a press selects a point and copies points and outline, and
 * the moves after it shift points or transform the copies, depending on that code. Outline, box
 * and handles are in widget pixels and come from the effect, so toWidget and normalised stand
 * between them and the points. The outline follows an edit only when takeShapePath runs after the
 * owner has applied the emitted list.
 */
#include "QControlEffectPosition.h"

#include "CEffectPosition.h"
#include "QPinnedPointer.h"
#include "QVexStyle.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QTransform>

#include <cmath>

namespace {

QColor positionStyleColor(int index)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->color(index) : QColor(Qt::gray);
}

bool positionWithin(const QPointF &a, const QPointF &b, double radius)
{
    const QPointF d = a - b;
    return d.x() * d.x() + d.y() * d.y() <= radius * radius;
}

QPointF positionBounded(const QPointF &p)
{
    return {qBound(0.0, p.x(), 1.0), qBound(0.0, p.y(), 1.0)};
}

} // namespace

QControlEffectPosition::QControlEffectPosition(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("QControlEffectPosition"));
    // The press takes over the hit code left by the last move without a button; without tracking
    // those moves would not arrive.
    setMouseTracking(true);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::ClickFocus);
}

void QControlEffectPosition::setEffect(CEffectPosition *effect, int minimum, int maximum)
{
    m_effect = effect;
    m_minimumCount = minimum;
    m_maximumCount = maximum;
    takeShapePath();
    m_startShapePath = m_shapePath;
}

void QControlEffectPosition::setPoints(const QList<QPointF> &points)
{
    m_points = points;
    // The outline comes from the effect, not from the list just stored, so it shows the new points
    // only if the effect already has them.
    takeShapePath();
    m_startShapePath = m_shapePath;
    update();
}

void QControlEffectPosition::takeShapePath()
{
    m_shapePath = m_effect ? m_effect->outline(width(), height()) : QPainterPath();
}

QPointF QControlEffectPosition::toWidget(const QPointF &point) const
{
    // Unit y grows upwards and widget y downwards: in a 200 by 200 field (0.25, 0.75) lands on
    // (50, 50).
    return {point.x() * width(), height() - point.y() * height()};
}

QPointF QControlEffectPosition::normalised(const QPointF &position) const
{
    const double w = qMax(1, width());
    const double h = qMax(1, height());
    return positionBounded(QPointF(position.x() / w, 1.0 - position.y() / h));
}

// The reach is in unit coordinates and grows with the widget: 0.05 is 10 pixels in a field 200
// wide, against the fixed 4 pixels of hitTest. A press can therefore select a point while
// m_hitCode names something else.
int QControlEffectPosition::nearestPoint(const QPointF &position) const
{
    const QPointF q = normalised(position);
    int nearest = -1;
    double best = 0.05;
    for (int i = 0; i < m_points.size(); ++i) {
        const QPointF d = m_points.at(i) - q;
        const double distance = std::sqrt(d.x() * d.x() + d.y() * d.y());
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

QRect QControlEffectPosition::box() const
{
    return m_shapePath.boundingRect().toAlignedRect().adjusted(-5, -5, 5, 5);
}

QPoint QControlEffectPosition::rotationKnob() const
{
    const QRect b = box();
    return {b.topLeft().x() + (b.topRight().x() - b.topLeft().x()) / 2, b.top() - 15};
}

// The order of the tests decides where targets overlap. The interior has to come last, since its
// rectangle covers the path and would hide it.
int QControlEffectPosition::hitTest(const QPointF &position) const
{
    if (!m_effect)
        return HitNone;
    for (const QPointF &p : m_points) {
        if (positionWithin(toWidget(p), position, 4.0))
            return HitPoint;
    }
    const QRect b = box();
    if (b.width() > 5 && b.height() > 5) {
        // Clockwise from the top left, as HitCode 1 to 4 run; HitTopLeft + i is right only while
        // both orders agree, here and in paintEvent.
        const QPoint corners[4] = {b.topLeft(), b.topRight(), b.bottomRight(), b.bottomLeft()};
        for (int i = 0; i < 4; ++i) {
            if (positionWithin(corners[i], position, 4.0))
                return HitTopLeft + i;
        }
    }
    if (positionWithin(rotationKnob(), position, 4.0))
        return HitRotation;
    if (!m_shapePath.isEmpty()) {
        for (int i = 0; i < 100; ++i) {
            if (positionWithin(m_shapePath.pointAtPercent(i / 100.0), position, 4.0))
                return HitPath;
        }
    }
    if (m_shapePath.boundingRect().adjusted(-5, -5, 5, 5).contains(position))
        return HitInside;
    return HitNone;
}

void QControlEffectPosition::applyHitCursor()
{
    switch (m_hitCode) {
    case HitPoint:
        setCursor(Qt::PointingHandCursor);
        break;
    case HitTopLeft:
    case HitBottomRight:
        setCursor(Qt::SizeFDiagCursor);
        break;
    case HitTopRight:
    case HitBottomLeft:
        setCursor(Qt::SizeBDiagCursor);
        break;
    case HitRotation:
        setCursor(Qt::SizeHorCursor);
        break;
    case HitPath:
        setCursor(Qt::CrossCursor);
        break;
    case HitInside:
        setCursor(Qt::SizeAllCursor);
        break;
    default:
        unsetCursor();
        break;
    }
}

// Losing the selection is silent: currentPointChanged goes out only for a new index that is valid.
void QControlEffectPosition::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const int nearest = nearestPoint(event->localPos());
    if (nearest != m_currentIndex) {
        m_currentIndex = nearest;
        if (nearest >= 0)
            emit currentPointChanged(nearest);
    }
    m_pressPos = event->localPos();
    m_dragPos = m_pressPos;
    m_pressed = true;
    m_changing = false;
    m_fineDrag = (event->modifiers() & Qt::ShiftModifier) && m_hitCode != HitNone;
    if (m_fineDrag)
        QPinnedPointer::hide(this);
    // applyTransform works from these copies during the whole drag, so rounding and clamping do
    // not pile up from move to move.
    m_startPoints = m_points;
    m_startShapePath = m_shapePath;
}

void QControlEffectPosition::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)) {
        if (event->buttons() == Qt::NoButton) {
            m_hitCode = hitTest(event->localPos());
            applyHitCursor();
            update();
        }
        return;
    }
    if (!m_pressed)
        return;
    const QPointF position = event->localPos();
    if (!m_dragging) {
        // A click with a slight tremble changes nothing: a move of (3, 2) adds up to 5 and is
        // still ignored.
        if ((position - m_pressPos).manhattanLength() <= 5.0)
            return;
        m_dragging = true;
    }
    if (m_hitCode == HitNone)
        return;

    QPointF delta = position - m_dragPos;
    // A fine drag takes a tenth of the movement: 20 pixels advance m_dragPos by 2. The pointer is
    // sent to m_dragPos because the next delta is measured from there.
    if (m_fineDrag) {
        delta /= 10.0;
        m_dragPos += delta;
        QPinnedPointer::moveTo(this, m_dragPos);
    } else {
        // Beyond the border that axis stops while the other goes on. m_dragPos keeps its last
        // value there, so the figure catches up once the pointer is back.
        if (position.x() < 0 || position.x() > width())
            delta.setX(0);
        if (position.y() < 0 || position.y() > height())
            delta.setY(0);
        m_dragPos += delta;
    }

    const QPointF step(delta.x() / qMax(1, width()), -delta.y() / qMax(1, height()));
    if (m_hitCode == HitPoint) {
        // In a field under 80 pixels hitTest reaches further than nearestPoint and can report a
        // point without an index, hence the check.
        if (m_currentIndex >= 0 && m_currentIndex < m_points.size())
            m_points[m_currentIndex] = positionBounded(m_points.at(m_currentIndex) + step);
    } else if (m_hitCode == HitInside) {
        for (QPointF &p : m_points)
            p = positionBounded(p + step);
    } else {
        // HitPath lands here too; it matches no branch of applyTransform, so the transform stays
        // the identity and the points keep their values from the press.
        applyTransform(m_dragPos.toPoint(), m_hitCode);
    }

    update();
    takeShapePath();
    m_changing = true;
    emit valueChanging(m_points);
}

// Direction from the outline's centre in degrees, clockwise on screen: right is 0, below 90, above
// 270. acos covers only half a turn, so the sign of y picks the half: straight above, a is 90
// degrees and 360 - 90 gives 270.
double QControlEffectPosition::angleAt(const QPointF &position) const
{
    const QPointF d = position - m_shapePath.boundingRect().center();
    const double r = std::sqrt(d.x() * d.x() + d.y() * d.y());
    if (r <= 0.0)
        return 0.0;
    const double a = std::acos(qBound(-1.0, d.x() / r, 1.0));
    return 360.0 - (d.y() >= 0 ? 2.0 * M_PI - a : a) * 180.0 / M_PI;
}

// Maps the state at the press to the current pointer in a single transform. The points pass
// through widget pixels, which keeps a rotation true in a field that is not square.
void QControlEffectPosition::applyTransform(const QPoint &position, int code)
{
    const QRectF r = m_startShapePath.boundingRect();
    const QPointF c = r.center();
    QTransform transform;
    if (code >= HitTopLeft && code <= HitBottomLeft) {
        QRectF moved = r;
        switch (code) {
        case HitTopLeft:
            moved.setTopLeft(position);
            break;
        case HitTopRight:
            moved.setTopRight(position);
            break;
        case HitBottomRight:
            moved.setBottomRight(position);
            break;
        default:
            moved.setBottomLeft(position);
            break;
        }
        // The opposite corner moves the other way: the figure keeps its centre.
        const double sx = r.width() == 0.0 ? 1.0 : (r.width() + 2.0 * (moved.width() - r.width())) / r.width();
        // The change counts twice because both sides move: a height of 100 with the bottom edge
        // pulled 10 further gives 120 / 100 = 1.2, and half of 120 reaches just to the pointer.
        // Past the centre the factor turns negative and mirrors the figure. A flat figure keeps 1,
        // which avoids dividing by zero.
        const double sy = r.height() == 0.0 ? 1.0 : (r.height() + 2.0 * (moved.height() - r.height())) / r.height();
        // QTransform applies the last call first: the centre moves to the origin, the figure is
        // scaled there and moved back.
        transform.translate(c.x(), c.y());
        transform.scale(sx, sy);
        transform.translate(-c.x(), -c.y());
    } else if (code == HitRotation) {
        double a = angleAt(position) - angleAt(m_pressPos);
        // Brings the turn into one full circle: from 350 to 10 degrees the difference is -340 and
        // becomes 20.
        if (a < 0.0)
            a += 360.0;
        if (a > 360.0)
            a -= 360.0;
        transform.translate(c.x(), c.y());
        transform.rotate(a, Qt::ZAxis);
        transform.translate(-c.x(), -c.y());
    }
    // A slot may have replaced m_points during the drag, so the loop stops at the end of the
    // shorter list.
    for (int i = 0; i < m_startPoints.size() && i < m_points.size(); ++i)
        m_points[i] = normalised(transform.map(toWidget(m_startPoints.at(i))));
    m_shapePath = transform.map(m_startShapePath);
}

// Tests the hit again where the button came up. A plain click on the figure therefore emits
// valueChanged too, with an unchanged list.
void QControlEffectPosition::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    m_fineDrag = false;
    m_hitCode = hitTest(event->localPos());
    applyHitCursor();
    if (m_hitCode == HitPoint && m_currentIndex >= 0 && m_currentIndex < m_points.size())
        QPinnedPointer::moveTo(this, toWidget(m_points.at(m_currentIndex)));
    // A drag that ends off the box still ends: the owner closes its undo step
    // on this signal.
    if (m_hitCode != HitNone || m_changing)
        emit valueChanged(m_points);
    m_changing = false;
    m_pressed = false;
    m_pressPos = QPointF();
}

void QControlEffectPosition::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Shift && m_pressed && m_hitCode != HitNone) {
        QPinnedPointer::hide(this);
        m_fineDrag = true;
    }
    QWidget::keyPressEvent(event);
}

void QControlEffectPosition::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Shift && m_pressed && m_hitCode != HitNone) {
        m_fineDrag = false;
        applyHitCursor();
    }
    QWidget::keyReleaseEvent(event);
}

// Removes the point nearby or, with none there, adds one, within the limits given to setEffect.
// The release before it left m_pressed false, so moving with the button still held drags nothing.
void QControlEffectPosition::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF position = event->localPos();
    m_currentIndex = nearestPoint(position);
    m_dragPos = position;
    m_pressPos = position;
    if (m_currentIndex >= 0) {
        if (m_minimumCount >= m_points.size())
            return;
        m_points.removeAt(m_currentIndex);
    } else {
        if (m_points.size() >= m_maximumCount)
            return;
        const QPointF q = normalised(position);
        const int n = m_points.size();
        int segment = -1;
        double best = 0.0;
        // The list is read as a closed polygon: the last segment runs back to point 0, and a point
        // on it is appended. Of equally near segments the first wins.
        for (int i = 0; i < n; ++i) {
            const QPointF a = m_points.at(i);
            const QPointF b = m_points.at((i + 1) % n);
            const QPointF ab = b - a;
            const double length2 = ab.x() * ab.x() + ab.y() * ab.y();
            QPointF nearest = a;
            // Projects q onto the segment: with a (0, 0), b (1, 0) and q (0.3, 0.2), t is 0.3 and
            // the squared distance 0.04. Coinciding ends have no direction, so a itself serves.
            if (length2 > 0.0) {
                const QPointF u = ab / std::sqrt(length2);
                const double t = u.x() * (q.x() - a.x()) + u.y() * (q.y() - a.y());
                if (t < 0.0)
                    nearest = a;
                else if (t * t > length2)
                    nearest = b;
                else
                    nearest = a + t * u;
            }
            const QPointF d = q - nearest;
            const double distance2 = d.x() * d.x() + d.y() * d.y();
            if (segment < 0 || distance2 < best) {
                segment = i;
                best = distance2;
            }
        }
        if (segment >= 0) {
            m_points.insert(segment + 1, q);
            m_currentIndex = segment + 1;
        }
        m_startPoints = m_points;
        m_startShapePath = m_shapePath;
    }
    commitChange();
}

void QControlEffectPosition::commitChange()
{
    // Emitting first lets a directly connected owner update the effect, so that the outline
    // fetched next already shows the change.
    emit valueChanged(m_points);
    takeShapePath();
    update();
}

// Follows the effect in time until it comes within 0.1 of q on both axes, then inserts q behind
// the point it passed last before that. With point 0 passed at tick 3, point 1 at tick 8 and q
// reached at tick 12, q gets index 2.
void QControlEffectPosition::addPointAlongPath(const QPointF &position)
{
    const QPointF q = normalised(position);
    auto near = [](const QPointF &a, const QPointF &b) {
        return std::fabs(a.x() - b.x()) <= 0.1 && std::fabs(a.y() - b.y()) <= 0.1;
    };
    // Clamped before the cast, as a negative duration would become a huge count. Without an effect
    // the count is 0 and the loop never touches the pointer.
    const quint32 ticks = quint32(qMax(0, m_effect ? m_effect->durationTicks() : 0));
    QList<QPointF> travelled;
    int reached = -1;
    for (quint32 t = 0; t < ticks; ++t) {
        travelled.append(m_effect->valueAtTick(t).position);
        if (near(travelled.last(), q)) {
            reached = int(t);
            break;
        }
    }
    int noted = -1;
    // Only the inner loop breaks, so later ticks overwrite noted. If q was never reached, this
    // loop does not run and q goes to the end of the list.
    for (int j = 0; j < reached; ++j) {
        for (int k = 0; k < m_points.size(); ++k) {
            if (near(m_points.at(k), travelled.at(j))) {
                noted = k;
                break;
            }
        }
    }
    if (noted >= 0) {
        m_points.insert(noted + 1, q);
        m_currentIndex = noted + 1;
    } else {
        m_points.append(q);
    }
    m_startPoints = m_points;
    m_startShapePath = m_shapePath;
    commitChange();
}

void QControlEffectPosition::removePoint(int index)
{
    m_points.removeAt(index);
    commitChange();
}

void QControlEffectPosition::contextMenuEvent(QContextMenuEvent *event)
{
    const QPointF position = event->pos();
    const int nearest = nearestPoint(position);
    auto *menu = new QMenu(this);
    QAction *add = menu->addAction(tr("Add Point"));
    add->setEnabled(nearest < 0 && m_points.size() < m_maximumCount);
    connect(add, &QAction::triggered, this, [this, position] { addPointAlongPath(position); });
    QAction *remove = menu->addAction(tr("Remove Point"));
    remove->setEnabled(nearest >= 0 && m_minimumCount < m_points.size());
    connect(remove, &QAction::triggered, this, [this, nearest] { removePoint(nearest); });
    menu->exec(event->globalPos());
    menu->deleteLater();
}

bool QControlEffectPosition::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    auto *help = static_cast<QHelpEvent *>(event);
    const int i = nearestPoint(help->pos());
    if (i >= 0) {
        const QPointF &p = m_points.at(i);
        QToolTip::showText(help->globalPos(), QStringLiteral("#%1\nx : %2% y : %3%")
                                                  .arg(i + 1)
                                                  .arg(p.x() * 100.0, 0, 'f', 2)
                                                  .arg(p.y() * 100.0, 0, 'f', 2));
    } else {
        QToolTip::hideText();
        event->ignore();
    }
    return true;
}

void QControlEffectPosition::resizeEvent(QResizeEvent *event)
{
    // The outline is in pixels and depends on the size; the points need no conversion.
    takeShapePath();
    m_startShapePath = m_shapePath;
    QWidget::resizeEvent(event);
}

// Steps back in time by duration times phasing for each further dot, wrapping at the start:
// duration 1000, phasing 0.25 and position 300 give 300, 50, 800 and 550. With no phasing the dots
// would coincide, so one is enough.
QList<EffectBeamDot> QControlEffectPosition::beamDots() const
{
    QList<EffectBeamDot> dots;
    if (!m_effect || m_effect->count() == 0)
        return dots;
    const double phasing = qMax(0.0, double(m_effect->phasing()));
    const int n = phasing == 0.0 ? 1 : int(qMin<quint32>(m_effect->count(), EffectBeamDotLimit));
    const double d = m_effect->durationTicks();
    const double lag = d * phasing;
    double t = m_effect->position();
    for (int i = 0; i < n; ++i) {
        dots.append({toWidget(m_effect->valueAtTime(float(t)).position), i == 0 ? 4.0 : 3.0, qMax(255 - 15 * i, 0)});
        t = lag > t ? t + (d - lag) : t - lag;
    }
    return dots;
}

// Paints from back to front: field, grid, outline with handles, beams, and the points last so that
// none of these covers them.
void QControlEffectPosition::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(positionStyleColor(30));
    painter.setBrush(positionStyleColor(26));
    painter.drawRect(rect());

    QColor gridColor = positionStyleColor(30);
    gridColor.setAlpha(100);
    painter.setPen(QPen(gridColor, QVexStyle::scaledLength(1), Qt::DotLine));
    for (int i = 1; i <= 3; ++i) {
        painter.drawLine(i * (width() / 4), 0, i * (width() / 4), height());
        painter.drawLine(0, i * (height() / 4), width(), i * (height() / 4));
    }

    if (m_effect) {
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QColor(146, 146, 146));
        painter.drawPath(m_shapePath);
        if (!(m_dragging && m_hitCode == HitRotation)) {
            const QRect b = box();
            painter.setPen(QPen(Qt::gray, 1, Qt::DashLine));
            painter.drawRect(b);
            const QPoint knob = rotationKnob();
            const QPoint topMiddle(knob.x(), b.top());
            painter.drawLine(knob, topMiddle);
            painter.setPen(Qt::NoPen);
            const QPoint corners[4] = {b.topLeft(), b.topRight(), b.bottomRight(), b.bottomLeft()};
            for (int i = 0; i < 4; ++i) {
                painter.setBrush(m_hitCode == HitTopLeft + i ? Qt::white : Qt::darkGray);
                painter.drawRect(QRect(corners[i] - QPoint(4, 4), QSize(8, 8)));
            }
            painter.setBrush(m_hitCode == HitRotation ? Qt::white : Qt::darkGray);
            painter.drawEllipse(QPointF(knob), 4.0, 4.0);
        }
        paintEffectBeamDots(painter, beamDots());
    }

    painter.setPen(positionStyleColor(36));
    painter.setBrush(Qt::NoBrush);
    const double radius = QVexStyle::scaledLength(4);
    for (const QPointF &p : m_points)
        painter.drawEllipse(toWidget(p), radius, radius);
}
