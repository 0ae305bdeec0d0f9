/*
 * Edits and draws one automation lane: points with a position across the width and a value up the
 * height, joined by segments whose shape is stored in their right-hand point. A press finds the
 * point or segment under the pointer and sets the drag anchor, moves shift the whole selection
 * within its limits, and the release reports the result through the callback. The selection is
 * held twice, as a flag in the point and as a list of indexes in the order of picking, and
 * setSelected keeps both in step. Searching and drawing rely on the points being sorted by
 * position. Changes set m_dirty, which makes paint rebuild its cached picture.
 */
#include "QtAutomation.h"

#include "QIconListSelector.h"
#include "QTooltipLabel.h"
#include "QtAutomationEditingCallBack.h"
#include "QtTimeLineGenericManager.h"

#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

// Compares the whole modifier set instead of testing one bit, so Ctrl+Shift counts as neither Ctrl
// nor Shift and falls through to the plain click.
bool automationExactly(const QInputEvent *event, Qt::KeyboardModifiers modifiers)
{
    return event->modifiers() == modifiers;
}

// Expects a code that has been through drawnTransition, since the number is cast straight to a
// QEasingCurve type. Progress is clamped, but the result may still leave 0 to 1 for curves that
// overshoot.
double automationEase(int transition, double progress)
{
    progress = qBound(0.0, progress, 1.0);
    if (transition == 0)
        return progress;
    return QEasingCurve(QEasingCurve::Type(transition)).valueForProgress(progress);
}

} // namespace

QtAutomation::QtAutomation(QtTimeLineGenericManager *manager, QtAutomationEditingCallBack *callBack)
    : m_manager(manager), m_callBack(callBack)
{
}

// The lane owns its points, which are held by pointer.
QtAutomation::~QtAutomation()
{
    qDeleteAll(m_points);
    if (m_menu)
        m_menu->deleteLater();
}

int QtAutomation::drawnTransition(int transition)
{
    // The splines need control points and Custom a function, neither of which
    // a project carries: like any unknown code they evaluate as a line.
    if (transition == CutIn || transition == CutOut)
        return transition;
    // BezierSpline, TCBSpline and Custom come last in the Qt enum, so one comparison rejects them
    // together with every higher code. The two cuts are let through first so that this range check
    // cannot turn them into lines.
    if (transition < 0 || transition >= QEasingCurve::BezierSpline)
        return 0;
    return transition;
}

// Shows a value as a percentage with two decimals: 0.5 becomes 50.00%.
QString QtAutomation::valueText(double value)
{
    return QString::asprintf("%.2f%%", value * 100.0);
}

void QtAutomation::setRect(const QRectF &rect)
{
    if (rect == m_rect)
        return;
    // The picture is drawn from the lane's own corner: a lane that only
    // moves up or down (the rows scrolled) keeps it. Across, the clipped
    // part may change.
    if (rect.size() != m_rect.size() || rect.x() != m_rect.x())
        m_dirty = true;
    m_rect = rect;
}

void QtAutomation::setStyle(const SAutomationStyle &style)
{
    // The style is stored first because makeMarkerImages reads its colours and sizes from m_style.
    m_style = style;
    makeMarkerImages();
    m_dirty = true;
}

void QtAutomation::setMargins(float top, float bottom)
{
    if (top == m_topMargin && bottom == m_bottomMargin)
        return;
    m_topMargin = top;
    m_bottomMargin = bottom;
    m_dirty = true;
}

void QtAutomation::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    m_dirty = true;
}

// The default sets the height of the flat line shown while the lane has no points; once there are
// points, the curve ignores it.
void QtAutomation::setDefaultValue(double value)
{
    if (value == m_defaultValue)
        return;
    m_defaultValue = value;
    m_dirty = true;
}

// Returns a copy, so changing it does not touch the lane; an index out of range gives a default
// point.
SAutomationPoint QtAutomation::point(int index) const
{
    if (index < 0 || index >= m_points.size())
        return SAutomationPoint();
    return *m_points.at(index);
}

// Gives the marker's centre relative to the lane's own corner, with y growing downwards. With a
// top margin of 10 and a usable height of 80, value 0.25 lies at 10 + 0.75 * 80 = 70. The index is
// not checked, so callers must pass a valid one.
QPointF QtAutomation::pointCenter(int index) const
{
    const SAutomationPoint *p = m_points.at(index);
    return QPointF(m_rect.width() * p->position,
                   m_topMargin + (1.0 - qBound(0.0, p->value, 1.0)) * usableHeight());
}

// The marker's square in lane coordinates; an index out of range gives a null rectangle, which
// intersects nothing.
QRectF QtAutomation::pointRect(int index) const
{
    if (index < 0 || index >= m_points.size())
        return QRectF();
    const SAutomationPoint *p = m_points.at(index);
    const double s = m_style.markerSize;
    const QPointF c(m_rect.width() * p->position, m_topMargin + (1.0 - p->value) * usableHeight());
    return QRectF(c.x() - s / 2, c.y() - s / 2, s, s);
}

// The inverse of pointCenter: with a top margin of 10 and a usable height of 80, y = 70 gives 1 -
// 60 / 80 = 0.25. A lane without width or height yields 0 instead of dividing by zero. The
// position is not limited to the lane, so x left of it gives a negative one.
QPointF QtAutomation::toValue(const QPointF &pos) const
{
    const double w = m_rect.width();
    const double hi = usableHeight();
    const double y = std::max(0.0, std::min(pos.y() - m_topMargin, m_rect.height() - m_bottomMargin));
    return QPointF(w > 0 ? pos.x() / w : 0.0, hi > 0 ? 1.0 - y / hi : 0.0);
}

int QtAutomation::insertPoint(double position, double value)
{
    auto *p = new SAutomationPoint;
    p->position = position;
    p->value = qBound(0.0, value, 1.0);
    p->transition = m_style.defaultTransition;
    int index = 0;
    // The new point goes behind the last one at or before its position, which keeps the list
    // sorted. Among positions 0.2, 0.5 and 0.5, another 0.5 is inserted at index 3.
    for (int i = 0; i < m_points.size(); ++i)
        if (m_points.at(i)->position <= position)
            index = i + 1;
    m_points.insert(index, p);
    m_dirty = true;
    return index;
}

void QtAutomation::removePoint(int index)
{
    if (index < 0 || index >= m_points.size())
        return;
    delete m_points.takeAt(index);
    m_selection.removeOne(index);
    m_dirty = true;
}

// Neither sorts the list nor limits the position, so the caller must keep the point between its
// neighbours.
void QtAutomation::setPointPosition(int index, double position)
{
    if (index < 0 || index >= m_points.size() || m_points.at(index)->position == position)
        return;
    m_points.at(index)->position = position;
    m_dirty = true;
}

// The value is stored as given; pointCenter clamps it to 0 to 1 when the curve is drawn.
void QtAutomation::setPointValue(int index, double value)
{
    if (index < 0 || index >= m_points.size() || m_points.at(index)->value == value)
        return;
    m_points.at(index)->value = value;
    m_dirty = true;
}

// Stores the raw code, even one that cannot be drawn; drawnTransition interprets it when the
// segment is tested or painted.
void QtAutomation::setPointTransition(int index, int transition)
{
    if (index < 0 || index >= m_points.size() || m_points.at(index)->transition == transition)
        return;
    m_points.at(index)->transition = transition;
    m_dirty = true;
}

// Flag and index list are compared separately, so an entry missing from one of them is made good
// even if the other is already right. New indexes go to the end, which leaves the earliest pick
// first, where a Shift click starts its range. An index out of range empties the index list,
// whatever on says.
void QtAutomation::setSelected(int index, bool on)
{
    if (index < 0 || index >= m_points.size()) {
        if (!m_selection.isEmpty())
            m_dirty = true;
        m_selection.clear();
        return;
    }
    SAutomationPoint *p = m_points.at(index);
    if (p->selected != on)
        m_dirty = true;
    p->selected = on;
    if (on && !m_selection.contains(index)) {
        m_selection.append(index);
        m_dirty = true;
    } else if (!on && m_selection.removeOne(index)) {
        m_dirty = true;
    }
}

void QtAutomation::clearSelection()
{
    // Each pass takes one index off the list, so the loop ends. An index beyond the points is
    // removed directly, because setSelected would answer it by emptying the list and the flags of
    // the remaining points would stay set.
    while (!m_selection.isEmpty()) {
        const int index = m_selection.first();
        if (index >= 0 && index < m_points.size())
            setSelected(index, false);
        else
            m_selection.removeFirst();
    }
}

void QtAutomation::deselectAll()
{
    // Goes through the points and not the index list, so a flag without a list entry is cleared
    // too; the final clear drops indexes that no longer have a point.
    for (int i = 0; i < m_points.size(); ++i)
        setSelected(i, false);
    m_selection.clear();
}

// Replaces the selection with the points whose markers touch the rectangle, given in lane
// coordinates. A rectangle without a positive width and height leaves the selection as it was.
void QtAutomation::selectInRect(const QRectF &rect)
{
    if (rect.isNull() || !rect.isValid())
        return;
    deselectAll();
    for (int i = 0; i < m_points.size(); ++i)
        if (pointRect(i).intersects(rect))
            setSelected(i, true);
}

// Height of the curve at x between a point and its right neighbour, which must exist. From (0, 70)
// to (100, 30), a straight line at x = 25 gives 70 + round(-40 * 0.25) = 60. Beyond the ends the
// clamped progress holds the end height, and a segment without width gives the left point's
// height.
double QtAutomation::segmentCurveY(int segment, double x, bool forHit) const
{
    const QPointF a = pointCenter(segment);
    const QPointF b = pointCenter(segment + 1);
    int t = drawnTransition(m_points.at(segment + 1)->transition);
    // For hit testing, a cut counts as the straight line between its points and not as the corner
    // that paintSegment draws.
    if (forHit && (t == CutIn || t == CutOut))
        t = 0;
    const double span = b.x() - a.x();
    const double progress = span != 0.0 ? (x - a.x()) / span : 0.0;
    return a.y() + qRound((b.y() - a.y()) * automationEase(t, progress));
}

// Height of the curve anywhere in the lane: level before the first point and after the last, and
// at the default height without points. Cuts are taken as straight lines here, as in hit testing.
double QtAutomation::curveY(double x) const
{
    if (m_points.isEmpty())
        return m_topMargin + (1.0 - m_defaultValue) * usableHeight();
    for (int i = 0; i + 1 < m_points.size(); ++i) {
        const double ax = pointCenter(i).x();
        const double bx = pointCenter(i + 1).x();
        // The right end is excluded, so an x exactly on a joint belongs to the segment that starts
        // there, and a segment without width never matches.
        if (ax <= x && x < bx)
            return segmentCurveY(i, x, true);
    }
    if (x < pointCenter(0).x())
        return pointCenter(0).y();
    return pointCenter(m_points.size() - 1).y();
}

// Returns the first point whose marker holds the position, so the lower index wins where markers
// overlap. A marker of size 9 centred at x = 50 covers 46 to 54, both ends included. With column
// set, the height is ignored and the whole strip above and below the marker counts.
int QtAutomation::pointAt(const QPointF &pos, bool column) const
{
    const QPoint p = pos.toPoint();
    const int half = int(m_style.markerSize) / 2;
    for (int i = 0; i < m_points.size(); ++i) {
        const QPointF c = pointCenter(i);
        const int left = int(c.x() - half);
        const int right = int(c.x() + half);
        const int top = column ? 0 : int(c.y() - half);
        const int bottom = column ? int(m_rect.height()) : int(c.y() + half);
        if (p.x() >= left && p.x() <= right && p.y() >= top && p.y() <= bottom)
            return i;
    }
    return -1;
}

// A segment is hit within half a marker above or below its curve, and up to two pixels past its
// ends. The first segment whose widened span holds x decides the answer. Markers are not excluded,
// so callers that prefer points ask pointAt first.
int QtAutomation::segmentAt(const QPointF &pos) const
{
    const QPoint p = pos.toPoint();
    const int side = int(m_style.markerSize);
    const int half = side / 2;
    for (int i = 0; i + 1 < m_points.size(); ++i) {
        const double ax = pointCenter(i).x();
        const double bx = pointCenter(i + 1).x();
        if (p.x() < ax - 2 || p.x() > ax + std::abs(bx - ax) + 2)
            continue;
        const int top = qRound(segmentCurveY(i, p.x(), true)) - half;
        return (p.y() >= top && p.y() <= top + side) ? i : -1;
    }
    return -1;
}

// Runs on the press and, if that click was deferred, again on the release. Both times it looks at
// m_pressPos, so the release acts on what was pressed, not on what now lies under the pointer.
void QtAutomation::clickSelect(QMouseEvent *event, bool pressing)
{
    const int k = pointAt(m_pressPos);
    const int sg = segmentAt(m_pressPos);
    if (k < 0 && sg < 0)
        return;
    if (automationExactly(event, Qt::ShiftModifier)) {
        if (!pressing || k < 0 || m_selection.isEmpty())
            return;
        // A Shift click extends from the earliest pick to the clicked point and only adds: with
        // first pick 5 and a click on 2, points 2 to 5 end up selected. Without a selection there
        // is no start, and the click does nothing.
        const int from = std::min(m_selection.first(), k);
        const int to = std::max(m_selection.first(), k);
        for (int i = from; i <= to; ++i)
            if (i < m_points.size() && !m_points.at(i)->selected)
                setSelected(i, true);
        return;
    }
    if (automationExactly(event, Qt::ControlModifier)) {
        if (!pressing)
            return;
        if (k >= 0) {
            setSelected(k, !m_points.at(k)->selected);
        } else {
            // A segment toggles as a pair: both ends are switched off only if both were on,
            // otherwise both are switched on.
            const bool both = m_points.at(sg)->selected && m_points.at(sg + 1)->selected;
            setSelected(sg, !both);
            setSelected(sg + 1, !both);
        }
        return;
    }
    const bool onSelection = k >= 0 ? m_points.at(k)->selected
                                    : (m_points.at(sg)->selected && m_points.at(sg + 1)->selected);
    // Pressing something already selected must not reduce the selection yet, as the press may
    // begin a drag of the whole group. The click is only noted; if no move cancels it, the release
    // comes back here and selects the clicked item alone.
    if (onSelection && (pressing || !m_deferredClick)) {
        m_deferredClick = true;
        return;
    }
    deselectAll();
    if (k >= 0) {
        setSelected(k, true);
    } else {
        setSelected(sg, true);
        setSelected(sg + 1, true);
    }
}

bool QtAutomation::mousePress(QMouseEvent *event)
{
    m_dirty = true;
    m_moved = false;
    const QPointF local = event->localPos() - m_rect.topLeft();
    m_pressPos = QPointF(int(local.x()), int(local.y()));
    m_globalPressPos = event->globalPos();

    const int k = pointAt(m_pressPos);
    const int sg = k < 0 ? segmentAt(m_pressPos) : -1;
    // The anchor is the lowest index among the pressed and the selected points, and the others
    // keep their distance from it. The grab offset stops it from jumping to the pointer: pressed
    // at 103 with its centre at 100, the offset is 3, and a pointer at 113 puts it at 110.
    auto setAnchor = [this](int first) {
        int anchor = first;
        for (int s : qAsConst(m_selection))
            anchor = std::min(anchor, s);
        m_dragAnchor = anchor;
        const QPointF c = pointCenter(anchor);
        m_grabOffset = m_pressPos - QPointF(qRound(c.x()), qRound(c.y()));
    };
    if (k >= 0) {
        m_precisionDrag = automationExactly(event, Qt::ShiftModifier);
        clickSelect(event, true);
        // The anchor is chosen after clickSelect because it depends on the selection that the
        // click has just changed.
        setAnchor(k);
        event->accept();
    } else if (sg >= 0) {
        // A segment with both ends selected skips the click, so that the whole selection can be
        // dragged by its line.
        if (!(m_points.at(sg)->selected && m_points.at(sg + 1)->selected)) {
            m_deferredClick = false;
            clickSelect(event, true);
        }
        m_precisionDrag = automationExactly(event, Qt::ShiftModifier);
        setAnchor(sg);
        event->ignore();
    } else {
        clearSelection();
    }
    return true;
}

// Drags the selection, or only tracks what lies under the pointer when there is no drag or Alt is
// held. Returns true only if points were moved. Any move cancels a deferred click, so the release
// after a drag keeps the selection.
bool QtAutomation::mouseMove(QMouseEvent *event)
{
    m_deferredClick = false;
    m_dirty = true;
    if (!m_active)
        return false;
    QPointF p = event->localPos() - m_rect.topLeft();
    const int k = pointAt(p);
    const int sg = k < 0 ? segmentAt(p) : -1;

    if (m_selection.isEmpty() || m_points.isEmpty() || m_dragAnchor < 0 || m_dragAnchor >= m_points.size()
        || automationExactly(event, Qt::AltModifier)) {
        m_hoveredPoint = k;
        m_hoveredSegment = sg;
        return false;
    }

    if (m_precisionDrag) {
        const double y = qBound(0.0, p.y(), m_rect.height());
        // Fifty pixels of pointer travel move the points by half a pixel. The offset adds up over
        // the whole drag, so even tiny steps are not lost.
        m_precisionOffset += QPointF(p.x() - m_pressPos.x(), y - m_pressPos.y());
        // Each event's travel is counted once, as the pointer restarts from
        // the press position after every step.
        p = m_pressPos + m_precisionOffset * 0.01;
        // The pointer stays where it was pressed so that it never runs off
        // while the points creep.
        QScreen *screen = QGuiApplication::screenAt(m_globalPressPos);
        if (screen)
            QCursor::setPos(screen, m_globalPressPos);
        else
            QCursor::setPos(m_globalPressPos);
    }

    QPointF target = p - m_grabOffset;
    // Only the anchor is snapped; the other points follow at their old distances and need not land
    // on a snap position themselves.
    if (m_callBack)
        target = m_callBack->snapPoint(target);
    const QPointF converted = toValue(target);
    double pos = converted.x();
    double val = converted.y();

    const SAutomationPoint *anchor = m_points.at(m_dragAnchor);
    QList<QPointF> result;
    bool aborted = false;
    int rounds = 0;
    // pos and val are where the anchor is to go. Each selected point is tested at the same shift;
    // one that breaks a limit corrects the anchor's target, and the test starts again from the
    // first point. With the anchor at 0.25, another selected point at 0.5 and an unselected one at
    // 0.625, a target of 0.5 would put the second point at 0.75. The target drops to 0.375, and
    // the second point stops at 0.625.
    for (int i = 0; i < m_selection.size();) {
        const int s = m_selection.at(i);
        if (s < 0 || s >= m_points.size()) {
            aborted = true;
            break;
        }
        const SAutomationPoint *ps = m_points.at(s);
        const double posS = ps->position - anchor->position + pos;
        const double valS = ps->value - anchor->value + val;
        bool corrected = false;
        const qint64 before = qint64(pos * 1e8);
        // Only unselected neighbours set a limit, as selected ones move along. Equal positions are
        // allowed, so a point may stop exactly above or below its neighbour.
        if (s > 0 && !m_points.at(s - 1)->selected && posS < m_points.at(s - 1)->position) {
            pos += m_points.at(s - 1)->position - posS;
            corrected = true;
        } else if (s + 1 < m_points.size() && !m_points.at(s + 1)->selected
                   && m_points.at(s + 1)->position < posS) {
            pos -= posS - m_points.at(s + 1)->position;
            corrected = true;
        }
        // A correction that leaves the target the same to eight decimals makes no headway, so the
        // step is given up.
        if (corrected && qint64(pos * 1e8) == before) {
            aborted = true;
            break;
        }
        // Height is looked at only once the position fits, so each round corrects one axis. A
        // point that would reach 1.25 lowers the whole group by 0.25.
        if (!corrected) {
            if (valS < 0) {
                val += -valS;
                corrected = true;
            } else if (valS > 1) {
                val += 1 - valS;
                corrected = true;
            }
        }
        if (!corrected) {
            result.append(QPointF(posS, valS));
            ++i;
            continue;
        }
        // Rounding can make corrections chase each other; a step that does
        // not settle is dropped like an impossible one.
        if (++rounds > MaxConstraintRounds) {
            aborted = true;
            break;
        }
        // The places gathered so far belong to the old target; clearing them keeps result in line
        // with the selection's order.
        result.clear();
        i = 0;
    }
    if (aborted)
        return false;
    // Points are written only when the whole group fits, so a dropped step leaves all of them
    // where they were.
    for (int i = 0; i < m_selection.size(); ++i) {
        SAutomationPoint *ps = m_points.at(m_selection.at(i));
        ps->position = result.at(i).x();
        ps->value = result.at(i).y();
    }
    m_moved = true;
    return true;
}

// Without an anchor, mouseMove only tracks the pointer. m_moved is left alone because mouseRelease
// reads it after this call.
void QtAutomation::endDrag()
{
    m_grabOffset = QPointF();
    m_precisionOffset = QPointF();
    m_dragAnchor = -1;
    m_precisionDrag = false;
}

// Reports a drag once, at its end, and not for each step. A deferred click that was never
// cancelled by a move is carried out instead, unless Alt is held. Returns whether points were
// moved.
bool QtAutomation::mouseRelease(QMouseEvent *event)
{
    endDrag();
    m_dirty = true;
    if (event->button() == Qt::LeftButton) {
        if (m_deferredClick && !automationExactly(event, Qt::AltModifier))
            clickSelect(event, false);
        else if (m_moved && m_callBack)
            m_callBack->keyPointsEdited(this, Moved, m_selection);
        const bool moved = m_moved;
        m_moved = false;
        event->accept();
        return moved;
    }
    if (event->button() == Qt::RightButton) {
        event->accept();
        return false;
    }
    return false;
}

bool QtAutomation::mouseDoubleClick(QMouseEvent *event)
{
    // With the deferred click dropped, the release that follows a double-click does not change the
    // selection.
    m_deferredClick = false;
    m_dirty = true;
    const QPointF local = event->localPos() - m_rect.topLeft();
    m_pressPos = QPointF(int(local.x()), int(local.y()));
    addAtPress();
    event->accept();
    return true;
}

void QtAutomation::pointerLeft()
{
    // With nothing hovered the picture is already right, and the lane is not redrawn.
    if (m_hoveredPoint < 0 && m_hoveredSegment < 0)
        return;
    m_hoveredPoint = -1;
    m_hoveredSegment = -1;
    m_dirty = true;
}

// Acts on the snapped press position in one of three ways. On a marker it reports that point as
// deleted and leaves the list as it is. Above or below a marker, it replaces that point with one
// at the pressed height, which starts with the default transition, and reports it as moved.
// Elsewhere it adds a point.
void QtAutomation::addAtPress()
{
    QPointF q = m_callBack ? m_callBack->snapPoint(m_pressPos) : m_pressPos;
    int k = pointAt(q);
    if (k >= 0) {
        if (m_callBack)
            m_callBack->keyPointsEdited(this, Deleted, {k});
        return;
    }
    k = pointAt(q, true);
    if (k >= 0) {
        removePoint(k);
        const QPointF v = toValue(q);
        const int index = insertPoint(v.x(), v.y());
        if (m_callBack)
            m_callBack->keyPointsEdited(this, Moved, {index});
        return;
    }
    // Close to the curve, the new point can take the curve's height instead of the pointer's.
    if (m_newPointOnCurve && segmentAt(q) >= 0)
        q.setY(curveY(q.x()));
    const QPointF v = toValue(q);
    const int index = insertPoint(v.x(), v.y());
    if (m_callBack)
        m_callBack->keyPointsEdited(this, Added, {index});
}

// Evens out the distances within each run of neighbouring selected points, with the ends fixed; an
// unselected point in between splits the run. Positions 0.1, 0.2 and 0.7 become 0.1, 0.4 and 0.7.
void QtAutomation::spreadPoints()
{
    if (m_selection.size() <= 2)
        return;
    QList<int> sorted = m_selection;
    // The selection is in picking order, while runs can only be found in index order.
    std::sort(sorted.begin(), sorted.end());
    for (int first = 0; first < sorted.size();) {
        int last = first;
        while (last + 1 < sorted.size() && sorted.at(last + 1) == sorted.at(last) + 1)
            ++last;
        const int n = last - first + 1;
        // A single point has nothing to spread, and n - 1 would be a division by zero.
        if (n > 1) {
            const double from = m_points.at(sorted.at(first))->position;
            const double to = m_points.at(sorted.at(last))->position;
            for (int k = 0; k < n; ++k)
                setPointPosition(sorted.at(first + k), from + (to - from) * k / (n - 1));
        }
        first = last + 1;
    }
    if (m_callBack)
        m_callBack->keyPointsEdited(this, Moved, m_selection);
}

// A segment's shape is stored in its right-hand point, so only points whose left neighbour is also
// selected are changed. With 2, 3 and 5 selected, only point 3 gets the new code.
void QtAutomation::applyTransition(QAction *action)
{
    if (!action)
        return;
    const int t = action->data().toInt();
    QList<int> targets;
    for (int s : qAsConst(m_selection))
        if (s > 0 && s < m_points.size() && m_selection.contains(s - 1))
            targets.append(s);
    for (int s : qAsConst(targets))
        setPointTransition(s, t);
    if (m_callBack)
        m_callBack->keyPointsEdited(this, TransitionChanged, targets);
}

void QtAutomation::contextMenu(QContextMenuEvent *event)
{
    // A drag must not go on once the menu runs its own event loop.
    endDrag();
    QWidget *parent = m_manager ? m_manager->widget() : nullptr;
    auto tr = [this](const char *text) {
        return m_manager ? m_manager->translate(QString::fromLatin1(text)) : QString::fromLatin1(text);
    };
    auto action = [this](const QString &text, QObject *owner) {
        return m_manager ? m_manager->createAction(text, owner) : new QAction(text, owner);
    };
    m_menu = m_manager ? m_manager->createMenu(QString(), parent) : new QMenu(parent);
    const int selected = m_selection.size();
    QAction *add = action(tr("Add point"), m_menu);
    add->setVisible(selected == 0);
    QAction *edit = action(selected < 2 ? tr("Edit point") : tr("Edit points"), m_menu);
    edit->setVisible(selected > 0);
    QAction *spread = action(tr("Spread points"), m_menu);
    spread->setEnabled(selected > 2);
    QAction *remove = action(selected < 2 ? tr("Delete point") : tr("Delete points"), m_menu);
    remove->setVisible(selected > 0);
    QAction *removeAll = action(tr("Delete all points"), m_menu);
    removeAll->setEnabled(!m_points.isEmpty());
    m_menu->addAction(add);
    m_menu->addAction(edit);
    m_menu->addAction(spread);
    m_menu->addAction(remove);
    m_menu->addSeparator();
    m_menu->addAction(removeAll);

    bool segmentSelected = false;
    // Transitions are offered only if two neighbouring points are selected, the same condition
    // applyTransition uses to find its targets.
    for (int s : qAsConst(m_selection))
        segmentSelected = segmentSelected || (s > 0 && m_selection.contains(s - 1));
    if (m_transitionsEditable && segmentSelected && m_manager) {
        m_transitionGroup = new QActionGroup(m_menu);
        m_transitionGroup->setExclusive(true);
        QMenu *holder = m_menu;
        QAction *chooser = nullptr;
        if (m_iconTransitionChooser) {
            auto *list = new QIconListAction(m_menu);
            list->setText(tr("Transition") + QLatin1Char(':'));
            // The menu is the connection's context object, so the connection ends with it.
            QObject::connect(list, &QIconListAction::triggered, holder, [this](QAction *chosen) {
                applyTransition(chosen);
            });
            chooser = list;
        } else {
            chooser = m_menu->addMenu(tr("Transition"))->menuAction();
        }
        for (const auto &entry : m_manager->icons()) {
            QAction *choice = m_manager->createAction(entry.second, QString(), m_menu);
            choice->setData(entry.first);
            choice->setCheckable(true);
            m_transitionGroup->addAction(choice);
            if (auto *list = qobject_cast<QIconListAction *>(chooser))
                list->addIconAction(choice);
            else
                chooser->menu()->addAction(choice);
        }
        if (m_iconTransitionChooser)
            m_menu->addAction(chooser);
    }
    m_menu->adjustSize();

    int current = NoTransition;
    const int k = pointAt(m_pressPos);
    const int sg = k < 0 ? segmentAt(m_pressPos) : -1;
    // The tick shows the shape of the pressed point's incoming segment, or of the pressed segment
    // itself, which its right-hand point holds.
    if (k >= 0)
        current = m_points.at(k)->transition;
    else if (sg >= 0)
        current = m_points.at(sg + 1)->transition;
    if (m_transitionGroup) {
        for (QAction *choice : m_transitionGroup->actions()) {
            // Blocked signals keep the ticking from looking like a choice by the user.
            const bool blocked = choice->blockSignals(true);
            choice->setCheckable(true);
            choice->setChecked(choice->data().toInt() == current);
            choice->blockSignals(blocked);
        }
    }

    QAction *chosen = m_menu->exec(event->globalPos());
    if (chosen == add) {
        addAtPress();
    } else if (chosen == edit) {
        // The pressed point, or the left end of the pressed segment, is put first in the list that
        // the callback receives for typing values.
        const int front = k >= 0 ? k : sg;
        if (front >= 0) {
            m_selection.removeOne(front);
            m_selection.prepend(front);
        }
        if (!m_selection.isEmpty() && m_callBack)
            m_callBack->keyPointsEdited(this, ValuesToType, m_selection);
    } else if (chosen == spread) {
        spreadPoints();
    } else if (chosen == remove) {
        // The callback gets its own copy of the list, which stays whole even if the selection
        // changes while points are being deleted.
        if (m_callBack)
            m_callBack->keyPointsEdited(this, Deleted, QList<int>(m_selection));
    } else if (chosen == removeAll) {
        QList<int> all;
        for (int i = 0; i < m_points.size(); ++i)
            all.append(i);
        if (m_callBack)
            m_callBack->keyPointsEdited(this, Deleted, all);
    } else if (chosen) {
        applyTransition(chosen);
    }

    // The group belongs to this menu. A pointer left behind would be used by the next menu that
    // offers no transitions, so it is cleared along with the menu's.
    if (m_transitionGroup) {
        const QList<QAction *> choices = m_transitionGroup->actions();
        for (int i = choices.size() - 1; i >= 0; --i)
            m_transitionGroup->removeAction(choices.at(i));
        m_transitionGroup->deleteLater();
        m_transitionGroup = nullptr;
    }
    m_menu->deleteLater();
    m_menu = nullptr;
}

// Draws the plain and the highlighted marker once, so that paint only has to copy them. At a pixel
// ratio of 2, a marker of size 9 gets an 18-pixel image that still measures 9 in lane coordinates.
void QtAutomation::makeMarkerImages()
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    const float s = m_style.markerSize;
    const int side = std::max(1, int(s * ratio));
    auto make = [&](const QColor &border, const QColor &fill) {
        QPixmap image(side, side);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // The outline is centred on the shape's edge, so half its width is kept free. With size 10
        // and pen width 2, the shape runs from 1 to 9 and the stroke just reaches the image's
        // edge.
        const qreal inset = m_style.markerPenWidth / 2.0;
        const QRectF shape(inset, inset, s - 2 * inset, s - 2 * inset);
        // Qt draws a pen of width 0 as a one-pixel line, so having no outline takes an explicit
        // NoPen.
        painter.setPen(m_style.markerPenWidth > 0 ? QPen(border, m_style.markerPenWidth) : QPen(Qt::NoPen));
        painter.setBrush(fill);
        if (m_style.markerShape == 1)
            painter.drawEllipse(shape);
        else
            painter.drawRect(shape);
        return image;
    };
    m_markerImage = make(m_style.markerBorderColor, m_style.lineColor);
    m_highlightMarkerImage = make(m_style.highlightMarkerBorderColor, m_style.highlightColor);
}

// Draws the line from a point to its right neighbour, plus the level stretch before the first
// point or after the last, which is never highlighted. It runs twice per segment: the full width
// in the border colour, then a narrower line on top. With a line width of 4 and an outline of 1,
// the inner line is 2 wide and leaves a rim of 1 on each side.
void QtAutomation::paintSegment(QPainter *painter, int index, float clipOffset, bool outline)
{
    const double w = m_rect.width();
    const bool highlighted = index + 1 < m_points.size()
        && (m_hoveredSegment == index || (m_points.at(index)->selected && m_points.at(index + 1)->selected));
    QColor color;
    double width;
    if (outline) {
        color = highlighted ? m_style.highlightMarkerBorderColor : m_style.markerBorderColor;
        width = m_style.lineWidth;
    } else {
        color = highlighted ? m_style.highlightColor : m_style.lineColor;
        width = m_style.lineWidth - 2 * m_style.outlineWidth;
    }
    QPen pen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    QPen plain(outline ? m_style.markerBorderColor : m_style.lineColor, width, Qt::SolidLine, Qt::SquareCap,
               Qt::BevelJoin);
    const QPointF shift(clipOffset, 0);
    const QPointF p = pointCenter(index) + shift;
    if (index == 0) {
        painter->setPen(plain);
        painter->drawLine(QPointF(clipOffset, p.y()), p);
    }
    if (index + 1 >= m_points.size()) {
        painter->setPen(plain);
        painter->drawLine(p, QPointF(clipOffset + w, p.y()));
        return;
    }
    const QPointF q = pointCenter(index + 1) + shift;
    const int t = drawnTransition(m_points.at(index + 1)->transition);
    painter->setPen(pen);
    if (t == 0) {
        painter->drawLine(p, q);
    } else if (t == CutIn) {
        // This cut holds the left point's height up to the right point and jumps there; the other
        // one jumps at the left point and then stays level.
        const QPointF corner(q.x(), p.y());
        painter->drawPolyline(QVector<QPointF>{p, corner, q});
    } else if (t == CutOut) {
        const QPointF corner(p.x(), q.y());
        painter->drawPolyline(QVector<QPointF>{p, corner, q});
    } else {
        const double span = q.x() - p.x();
        if (span <= 0)
            return;
        const QEasingCurve curve{QEasingCurve::Type(t)};
        const double low = m_topMargin;
        const double high = m_rect.height() - m_bottomMargin;
        QVector<QPointF> line;
        // One vertex per pixel follows the curve closely enough. Curves that overshoot are held
        // between the margins so that they do not leave the usable height.
        for (int k = 0; k < span; ++k) {
            const double y = p.y() + (q.y() - p.y()) * curve.valueForProgress(k / span);
            line.append(QPointF(p.x() + k, qBound(low, y, high)));
        }
        painter->drawPolyline(line);
    }
}

// Runs while the picture is being rebuilt, so the readout changes together with the highlighted
// marker.
void QtAutomation::showReadout()
{
    if (!m_manager || !m_manager->usesToolTips())
        return;
    if (m_hoveredPoint >= 0 && m_hoveredPoint < m_points.size())
        QTooltipLabel::showText(valueText(m_points.at(m_hoveredPoint)->value),
                                m_manager->clampToWidget(QCursor::pos()), true);
    else
        QTooltipLabel::hideText();
}

void QtAutomation::paint(QPainter *painter, const QRectF &target, const float &clipOffset)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // A picture made for another pixel ratio would be scaled when drawn, so moving to a different
    // screen forces a rebuild.
    if (m_cache.isNull() || m_cache.devicePixelRatioF() != ratio)
        m_dirty = true;
    if (!m_dirty && !(m_manager && m_manager->needsRepaint())) {
        painter->drawPixmap(target.topLeft(), m_cache);
        return;
    }
    const QSize size = target.size().toSize();
    // A lane without points is one flat line. Drawn straight onto the
    // block's picture, clipped to where its own picture would lie, it blends
    // exactly as that picture laid over it would, without making, clearing
    // and laying over a picture the lane's size at every zoom.
    if (m_points.isEmpty() && ratio == 1.0 && painter->transform().isIdentity() && painter->opacity() == 1.0
        && painter->compositionMode() == QPainter::CompositionMode_SourceOver) {
        // The empty cache also makes the next paint start as dirty, so it never tries to copy a
        // picture that was not made.
        m_cache = QPixmap();
        const QRect area(QPoint(qRound(target.x()), qRound(target.y())),
                         QSize(std::max(1, size.width()), std::max(1, size.height())));
        const double y = m_topMargin + (1.0 - m_defaultValue) * usableHeight();
        painter->save();
        painter->setClipRect(area, Qt::IntersectClip);
        painter->translate(area.topLeft());
        painter->setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        painter->setPen(QPen(m_style.lineColor, m_style.outlineWidth));
        painter->drawLine(QPointF(0, y), QPointF(m_rect.width(), y));
        painter->restore();
        m_dirty = false;
        return;
    }
    m_cache = QPixmap(std::max(1, qRound(size.width() * ratio)), std::max(1, qRound(size.height() * ratio)));
    m_cache.setDevicePixelRatio(ratio);
    m_cache.fill(Qt::transparent);
    {
        // The inner block ends this painter before the picture is drawn onto the lane.
        QPainter cache(&m_cache);
        cache.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        if (!m_points.isEmpty()) {
            const float s = m_style.markerSize;
            // Each marker is drawn after the line leaving it and after the one arriving from the
            // left, so it lies on top of both.
            for (int i = 0; i < m_points.size(); ++i) {
                if (m_style.outlineWidth > 0)
                    paintSegment(&cache, i, clipOffset, true);
                // An outline that takes up the whole width leaves no inner line to draw.
                if (m_style.lineWidth - 2 * m_style.outlineWidth > 0)
                    paintSegment(&cache, i, clipOffset, false);
                // A hovered segment highlights the markers at both of its ends.
                const bool highlighted = m_points.at(i)->selected || m_hoveredPoint == i || m_hoveredSegment == i
                    || (m_hoveredSegment >= 0 && m_hoveredSegment + 1 == i) || m_selection.contains(i);
                const QPointF c = pointCenter(i);
                cache.drawPixmap(QPointF(clipOffset + c.x() - s / 2, c.y() - s / 2),
                                 highlighted ? m_highlightMarkerImage : m_markerImage);
            }
            showReadout();
        } else {
            const double y = m_topMargin + (1.0 - m_defaultValue) * usableHeight();
            cache.setPen(QPen(m_style.lineColor, m_style.outlineWidth));
            cache.drawLine(QPointF(0, y), QPointF(m_rect.width(), y));
        }
    }
    painter->drawPixmap(target.topLeft(), m_cache);
    m_dirty = false;
}
