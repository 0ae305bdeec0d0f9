/*
 * Keeps a range as two fractions of a total, paints it in a groove and turns pointer events into
 * changes of it. Moves without a press record the part under the pointer; a press then stores the
 * fractions and position that later moves are measured from, so a move must come before the press
 * that should grab something. Painting and hit testing both take their geometry from partRect, so
 * they agree. Dragging changes only the bar's own fractions, which its owner reads back, while
 * showAll writes straight to the manager.
 */
#include "QtCustomScrollBar.h"

#include "QtTimeLineGenericManager.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {
// Enough steps to tell a drag along the bar from one across it, few enough that a change of
// direction takes effect within a few events.
const int kScrollBarSamples = 4;

// Along the bar's axis, so one set of rules serves both orientations.
double scrollBarAlong(const QPointF &p, bool horizontal)
{
    return horizontal ? p.x() : p.y();
}

double scrollBarAcross(const QPointF &p, bool horizontal)
{
    return horizontal ? p.y() : p.x();
}
} // namespace

QtCustomScrollBar::QtCustomScrollBar(QtTimeLineGenericManager *manager) : m_manager(manager) {}

QtCustomScrollBar::~QtCustomScrollBar() = default;

bool QtCustomScrollBar::keyPress(QKeyEvent *)
{
    return false;
}

bool QtCustomScrollBar::showAll(QMouseEvent *)
{
    m_manager->setViewStart(VEXTime());
    m_manager->setViewEnd(m_manager->length());
    return true;
}

void QtCustomScrollBar::setRange(double start, double end)
{
    // A zero total would make the divisions meaningless, so the earlier fractions stay.
    if (m_total == 0.0)
        return;
    m_startFraction = start / m_total;
    m_endFraction = end / m_total;
}

// The result is not clamped: with a total of 100 and a range of 0.2 to 0.5, a start of 40 gives
// 0.4 to 0.7.
void QtCustomScrollBar::setStartKeepingSpan(double start)
{
    if (m_total == 0.0)
        return;
    const double span = m_endFraction - m_startFraction;
    m_startFraction = start / m_total;
    m_endFraction = m_startFraction + span;
}

QRectF QtCustomScrollBar::partRect(int part) const
{
    const bool h = horizontal();
    const double origin = h ? m_rect.x() : m_rect.y();
    const double length = h ? m_rect.width() : m_rect.height();
    // Without knobs k is zero, so the minimum width below is zero too and the handle fills the
    // whole range.
    const double k = m_resizable ? m_knobSize : 0.0;
    double s = m_startFraction;
    double e = m_endFraction;
    // A range too narrow to grab is drawn two and a half knobs wide, growing
    // away from the knob that was dragged last.
    if (length > 0.0) {
        // With a length of 400 and knobs of 10 the minimum is 0.0625. A range of 0.5 to 0.52 is
        // then placed at 0.4575 to 0.52 after a press on the start knob, otherwise at 0.5 to
        // 0.5625. Only the local copies change; the stored range stays narrow.
        const double m = 2.5 * k / length;
        if (e - s < m) {
            // mousePress stores a negative end for the start knob, and that mark outlives the
            // release, so the drawn range does not jump when the drag ends.
            if (m_endAtPress < 0.0) {
                s = e - m;
                // Growing leftwards may pass the groove's start; the excess is moved to the other
                // end so that the width is kept.
                if (s < 0.0) {
                    e -= s;
                    s = 0.0;
                }
            } else {
                e = s + m;
            }
        }
    }

    double from = 0.0;
    double size = 0.0;
    switch (part) {
    case PartGroove:
        return m_rect;
    case PartRange:
        from = origin + length * s;
        size = length * e - length * s;
        break;
    case PartHandle:
        from = origin + length * s + k;
        size = length * e - (length * s + 2.0 * k);
        break;
    case PartStartKnob:
        from = origin + length * s;
        size = k;
        break;
    case PartEndKnob:
        from = origin + length * e - k;
        size = k;
        break;
    default:
        return QRectF();
    }
    QRectF r = h ? QRectF(from, m_rect.y(), size, m_rect.height()) : QRectF(m_rect.x(), from, m_rect.width(), size);
    if (part == PartHandle)
        r.adjust(m_inset, m_inset, -m_inset, -m_inset);
    return r;
}

// The part returned is never PartRange: inside the groove a point is on the handle, on a knob or
// on the bare groove.
int QtCustomScrollBar::partAt(const QPointF &point) const
{
    if (!m_rect.contains(point))
        return PartNone;
    if (partRect(PartHandle).contains(point))
        return PartHandle;
    if (m_resizable) {
        if (partRect(PartStartKnob).contains(point))
            return PartStartKnob;
        if (partRect(PartEndKnob).contains(point))
            return PartEndKnob;
    }
    return PartGroove;
}

bool QtCustomScrollBar::mousePress(QMouseEvent *event)
{
    const QPointF p = event->localPos();
    if (!m_rect.contains(p))
        return false;
    m_pressPos = p;
    m_lastPos = p;
    m_lastAlong = 0.0;
    // A press on the bare groove also starts a drag and is consumed, but mouseMove then changes
    // nothing.
    m_dragging = true;
    if (m_hoverPart == PartHandle) {
        m_startAtPress = m_startFraction;
        m_endAtPress = m_endFraction;
    } else if (m_hoverPart == PartStartKnob) {
        m_startAtPress = m_startFraction;
        m_endAtPress = -1.0;
    } else if (m_hoverPart == PartEndKnob) {
        m_startAtPress = -1.0;
        m_endAtPress = m_endFraction;
    }
    return true;
}

bool QtCustomScrollBar::mouseMove(QMouseEvent *event)
{
    const QPointF p = event->localPos();
    if (!m_dragging) {
        m_hoverPart = partAt(p);
        return m_hoverPart == PartHandle || m_hoverPart == PartStartKnob || m_hoverPart == PartEndKnob;
    }

    const bool h = horizontal();
    const double length = h ? m_rect.width() : m_rect.height();
    // Measured from the press and not from the last event, so rounding does not add up over a long
    // drag.
    const double delta = scrollBarAlong(p, h) - scrollBarAlong(m_pressPos, h);
    if (length > 0.0) {
        if (m_hoverPart == PartHandle) {
            dragHandle(p);
        } else if (m_hoverPart == PartStartKnob) {
            // The start knob stops at the groove's start and at the range's end, so the range can
            // shrink to nothing but never turns over. Over a length of 200, a start of 0.25
            // dragged by 30 gives 80 / 200 = 0.4.
            const double edge = std::max(0.0, std::min(m_startAtPress * length + delta, m_endFraction * length));
            m_startFraction = edge / length;
        } else if (m_hoverPart == PartEndKnob) {
            const double edge = std::max(m_startFraction * length, std::min(m_endAtPress * length + delta, length));
            m_endFraction = edge / length;
        }
    }
    m_lastPos = p;
    return true;
}

void QtCustomScrollBar::dragHandle(const QPointF &p)
{
    const bool h = horizontal();
    const double length = h ? m_rect.width() : m_rect.height();
    double along = (scrollBarAlong(p, h) - scrollBarAlong(m_pressPos, h)) / length;

    // The sample is the step since the previous event, so mouseMove may update m_lastPos only
    // after this call.
    const QPair<double, double> sums =
        addDragSample(m_dragSamples, std::abs(scrollBarAlong(m_lastPos, h) - scrollBarAlong(p, h)),
                      std::abs(scrollBarAcross(m_lastPos, h) - scrollBarAcross(p, h)));
    // A hand that wanders across the bar must not drag the range with it.
    if (!(sums.first > sums.second))
        along = m_lastAlong;

    const double t = std::clamp(m_endAtPress, 0.0, 1.0);
    const double r = std::clamp(m_startAtPress, 0.0, 1.0);
    // The shift is limited so that both ends stay within 0 and 1 and the span is kept: 0.2 to 0.5
    // dragged by 0.7 moves by only 0.5, to 0.7 to 1.0.
    const double u = std::max(std::min(along, 1.0 - t), -r);
    m_lastAlong = u;
    m_startFraction = r + u;
    m_endFraction = t + u;
}

bool QtCustomScrollBar::mouseRelease(QMouseEvent *event)
{
    const bool wasDragging = m_dragging;
    m_dragging = false;
    // Old steps must not weigh on the direction of the next drag.
    m_dragSamples.clear();
    m_hoverPart = partAt(event->localPos());
    return wasDragging;
}

QPair<double, double> QtCustomScrollBar::addDragSample(QList<QPair<double, double>> &samples, double first,
                                                      double second)
{
    samples.append(qMakePair(first, second));
    while (samples.size() > kScrollBarSamples)
        samples.removeFirst();
    QPair<double, double> sums(0.0, 0.0);
    for (const auto &sample : samples) {
        sums.first += sample.first;
        sums.second += sample.second;
    }
    return sums;
}

void QtCustomScrollBar::clearHover()
{
    m_dragging = false;
    m_hoverPart = PartNone;
}

void QtCustomScrollBar::draw(QPainter *painter)
{
    // The caller's pen and brush are put back at the end, since the painter is shared.
    const QPen pen = painter->pen();
    const QBrush brush = painter->brush();

    const QColor groove = m_manager->color(45);
    const QColor handle = m_manager->color(m_hoverPart == PartHandle ? 48 : 46);
    const QColor startKnob = m_manager->color(m_hoverPart == PartStartKnob ? 51 : 49);
    const QColor endKnob = m_manager->color(m_hoverPart == PartEndKnob ? 51 : 49);

    painter->setPen(Qt::NoPen);
    painter->fillRect(m_rect, groove);

    painter->setBrush(handle);
    QRectF handleRect = partRect(PartHandle);
    if (m_resizable) {
        // The handle reaches to the middle of each knob, so that no groove shows between it and a
        // round knob; the knobs are painted over it afterwards.
        const double half = m_knobSize / 2.0;
        if (horizontal())
            handleRect.adjust(-half, 0.0, half, 0.0);
        else
            handleRect.adjust(0.0, -half, 0.0, half);
        painter->drawRect(handleRect);
    } else if (m_rounded == 1) {
        const double radius = handleRect.width() / 2.0;
        painter->drawRoundedRect(handleRect, radius, radius);
    } else {
        painter->drawRect(handleRect);
    }

    if (m_resizable) {
        painter->setBrush(startKnob);
        if (m_rounded == 1)
            painter->drawEllipse(partRect(PartStartKnob));
        else
            painter->drawRect(partRect(PartStartKnob));
        painter->setBrush(endKnob);
        if (m_rounded == 1)
            painter->drawEllipse(partRect(PartEndKnob));
        else
            painter->drawRect(partRect(PartEndKnob));
    }

    painter->setPen(pen);
    painter->setBrush(brush);
}

QtTimeLineNavBar::QtTimeLineNavBar(QtTimeLineGenericManager *manager) : QtCustomScrollBar(manager)
{
    setResizable(true);
    setStyle(1);
    setOrientation(1);
    setKnobSize(manager->metric(39));
    setInset(0.0f);
}
