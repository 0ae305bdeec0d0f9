/*
 * Turns pointer moves into limit changes for a slider with two handles on a track. A press stores
 * the part and where it was taken, each move goes through dragTo and moveBy into the subclass's
 * setters, and release ends the grab and emits valueHasChanged. Absolute drags move the rectangles
 * first and read the values from them; fine drags change the values and let the setters place the
 * handles. A subclass has to call buildLayout and route press, release and Shift events to grabAt,
 * release and setFine.
 */
#include "QLimitsSliderBase.h"

#include "QPinnedPointer.h"
#include "QTooltipLabel.h"
#include "QVexStyle.h"

#include <QBoxLayout>
#include <QEvent>
#include <QMouseEvent>

QLimitsSliderBase::QLimitsSliderBase(QWidget *parent, int orientation, bool independent)
    : QWidget(parent)
    , m_orientation(orientation == Qt::Vertical ? Qt::Vertical : Qt::Horizontal)
    , m_independent(independent)
    , m_track(new QWidget(this))
{
    setMouseTracking(true);
    // Shift reaches the key handlers just while the slider has the focus, which StrongFocus grants
    // on a click.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);
    // The track is a plain child only for its geometry; the slider paints it
    // and takes its pointer events.
    m_track->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_track->setSizePolicy(isHorizontal() ? QSizePolicy::MinimumExpanding : QSizePolicy::Fixed,
                           isHorizontal() ? QSizePolicy::Fixed : QSizePolicy::MinimumExpanding);
    m_track->installEventFilter(this);
}

QString QLimitsSliderBase::valueText(double value, bool fine)
{
    // 0.1234 becomes 1234, whose last digit calls for "12.34"; 0.123 becomes 1230 and shows as
    // "12.3".
    const bool hundredths = fine || qRound(value * 10000) % 10 != 0;
    return QString::number(value * 100, 'f', hundredths ? 2 : 1);
}

double QLimitsSliderBase::quantised(double value, bool fine)
{
    // 0.12344 gives 0.1234 in fine mode and 0.123 otherwise.
    const double k = fine ? 10000 : 1000;
    return qRound(value * k) / k;
}

qreal QLimitsSliderBase::scaled(qreal length)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? qreal(style->scaled(float(length))) : qreal(qRound(length));
}

QColor QLimitsSliderBase::styleColor(int index)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->color(index) : QColor(Qt::gray);
}

void QLimitsSliderBase::buildLayout(QWidget *first, QWidget *last, Qt::Alignment fieldAlignment)
{
    auto *layout = new QBoxLayout(isHorizontal() ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, this);
    layout->setContentsMargins(0, 0, 0, 0);
    // One missing field is enough to leave both out of the layout.
    if (!first || !last) {
        // Room for half a handle beyond each end of the track.
        const int margin = int((scaled(2) + scaled(12)) / 2);
        layout->setSpacing(0);
        layout->addSpacing(margin);
        layout->addWidget(m_track);
        layout->addSpacing(margin);
        return;
    }
    layout->setSpacing(int(scaled(8)));
    layout->addWidget(first, 0, fieldAlignment);
    layout->addWidget(m_track);
    layout->addWidget(last, 0, fieldAlignment);
}

QRectF QLimitsSliderBase::trackRect() const
{
    return QRectF(m_track->geometry());
}

qreal QLimitsSliderBase::positionOf(double value) const
{
    const QRectF track = trackRect();
    // Vertically 1 is at the top: on a track starting at 10 with a height of 200, 0.25 lies at 10
    // + 0.75 × 200 = 160. valueAt undoes this.
    return isHorizontal() ? track.left() + value * track.width() : track.top() + (1 - value) * track.height();
}

double QLimitsSliderBase::valueAt(qreal position) const
{
    const QRectF track = trackRect();
    // A track without extent gives 0 instead of a division by zero.
    if (isHorizontal())
        return track.width() > 0 ? (position - track.left()) / track.width() : 0.0;
    return track.height() > 0 ? 1 - (position - track.top()) / track.height() : 0.0;
}

QRectF QLimitsSliderBase::partRect(int part) const
{
    switch (part) {
    case MaxHandle:
        return m_maxHandle;
    case MinHandle:
        return m_minHandle;
    case Range:
        return m_range.normalized();
    default:
        return QRectF();
    }
}

void QLimitsSliderBase::placeAlong(QRectF &handle, double value) const
{
    // The centre lands on the position: for 110, a handle of 12 starts at 104. At 0 and 1 half the
    // handle therefore reaches past the track.
    moveAlong(handle, positionOf(value) - extentAlong(handle) / 2 - leadingOf(handle));
}

void QLimitsSliderBase::moveAlong(QRectF &rect, qreal delta) const
{
    rect.translate(isHorizontal() ? QPointF(delta, 0) : QPointF(0, delta));
}

bool QLimitsSliderBase::canMove(int) const
{
    return true;
}

void QLimitsSliderBase::dragMargins(qreal &start, qreal &end) const
{
    start = 0;
    end = 0;
}

void QLimitsSliderBase::refreshTooltip()
{
    // The grabbed part goes first, since hovering is not updated during a drag.
    const int part = m_grabbed != NoPart ? m_grabbed : m_hovered;
    if (m_tooltips && part != NoPart)
        QTooltipLabel::updateText(tooltipText(part));
}

void QLimitsSliderBase::hoverAt(const QPointF &point)
{
    const int part = partAt(point, false);
    if (m_tooltips) {
        if (part != NoPart)
            QTooltipLabel::showText(tooltipText(part), mapToGlobal(partRect(part).center().toPoint()), true);
        else
            QTooltipLabel::hideText();
    }
    if (part != m_hovered) {
        m_hovered = part;
        update();
    }
}

bool QLimitsSliderBase::grabAt(const QPointF &point, bool shift)
{
    const int part = partAt(point, true);
    if (part == NoPart)
        return false;
    // Set before setFine, which refreshes the tooltip of the grabbed part.
    m_grabbed = part;
    // The press is kept in three forms: as an offset inside the part for bounding and restoring,
    // along the axis for the next delta, and on the screen as the pin point of fine drags.
    const QPointF offset = point - partRect(part).topLeft();
    m_grabOffset = QPoint(qRound(offset.x()), qRound(offset.y()));
    m_lastCoordinate = along(point);
    m_pressPoint = mapToGlobal(point.toPoint());
    if (shift) {
        setFine(true);
        QPinnedPointer::hide(this);
    }
    return true;
}

void QLimitsSliderBase::dragTo(const QPointF &point)
{
    qreal delta = 0;
    if (m_fine) {
        delta = along(point) - m_lastCoordinate;
        // The warp itself comes back as a move onto the press point; warping
        // again from there would never end.
        if (mapToGlobal(point.toPoint()) != m_pressPoint)
            QPinnedPointer::moveTo(m_pressPoint);
        // The pin point becomes the new reference, so the move that the warp causes yields a delta
        // of 0 and changes nothing.
        m_lastCoordinate = along(QPointF(mapFromGlobal(m_pressPoint)));
    } else {
        const qreal offset = along(QPointF(m_grabOffset));
        const qreal extent = extentAlong(partRect(m_grabbed));
        const qreal length = isHorizontal() ? width() : height();
        qreal start = 0;
        qreal end = 0;
        dragMargins(start, end);
        // Keeps the grabbed part inside the widget: with a length of 200, a handle of 12 taken 4
        // from its start allows 4 to 192. The margins can narrow this further; should the two
        // bounds cross, the lower one wins.
        const qreal low = qMax(offset, start);
        const qreal high = qMin(length - (extent - offset), length - end);
        const qreal bounded = qMax(low, qMin(high, along(point)));
        delta = bounded - m_lastCoordinate;
        m_lastCoordinate = bounded;
    }
    if (delta != 0) {
        moveBy(delta);
        repaint();
    }
}

void QLimitsSliderBase::moveBy(qreal delta)
{
    const int part = m_grabbed;
    if (!canMove(part))
        return;
    // Along a vertical slider, down is towards 0.
    const bool upwards = isHorizontal() ? delta > 0 : delta < 0;
    if (m_fine) {
        qreal step = delta / 10000;
        if (!isHorizontal())
            step = -step;
        if (part == MaxHandle) {
            setMaxValue(quantised(m_maximum + step, true), true);
        } else if (part == MinHandle) {
            setMinValue(quantised(m_minimum + step, true), true);
        } else {
            // Bounded once for both limits, so the range keeps its width at the ends: 0.2..0.9995
            // moved by 0.001 gets 0.0005.
            step = qBound(-m_minimum, step, 1 - m_maximum);
            const double minimum = quantised(m_minimum + step, true);
            const double maximum = quantised(m_maximum + step, true);
            // The limit in front moves first so the other is never held
            // back by its old value.
            if (upwards) {
                setMaxValue(maximum, true);
                setMinValue(minimum, true);
            } else {
                setMinValue(minimum, true);
                setMaxValue(maximum, true);
            }
        }
    } else {
        const QRectF track = trackRect();
        const qreal trackStart = isHorizontal() ? track.left() : track.top();
        const qreal trackEnd = isHorizontal() ? track.right() : track.bottom();
        if (part == MaxHandle || part == MinHandle) {
            QRectF &handle = part == MaxHandle ? m_maxHandle : m_minHandle;
            const qreal extent = extentAlong(handle);
            qreal leading = qBound(trackStart - extent / 2, leadingOf(handle) + delta, trackEnd - extent / 2);
            // A minimum of −1 is the OFF state of QFxLimitsSlider; the handles then do not hold
            // each other back.
            if (!m_independent && m_minimum >= 0) {
                // The max handle lies after the min handle horizontally and
                // before it vertically; neither passes the other.
                const bool beforeOther = (part == MaxHandle) != isHorizontal();
                const qreal other = leadingOf(part == MaxHandle ? m_minHandle : m_maxHandle);
                leading = beforeOther ? qMin(leading, other) : qMax(leading, other);
            }
            moveAlong(handle, leading - leadingOf(handle));
            const double value = quantised(valueAt(leading + extent / 2), false);
            // Passing false leaves the handle where the pointer put it instead of snapping it to
            // the rounded value.
            if (part == MaxHandle)
                setMaxValue(value, false);
            else
                setMinValue(value, false);
        } else {
            const qreal maxCentre = along(m_maxHandle.center());
            const qreal minCentre = along(m_minHandle.center());
            // Both centres must stay on the track: with centres at 50 and 150 on a track of
            // 10..210, a delta of 80 is cut to 60 for both handles.
            delta = qBound(trackStart - qMin(maxCentre, minCentre), delta, trackEnd - qMax(maxCentre, minCentre));
            moveAlong(m_maxHandle, delta);
            moveAlong(m_minHandle, delta);
            const double maximum = quantised(valueAt(along(m_maxHandle.center())), false);
            const double minimum = quantised(valueAt(along(m_minHandle.center())), false);
            // With setters that bound each limit by the other, moving 0.2..0.4 to 0.5..0.7 minimum
            // first would stop the minimum at 0.4.
            if (upwards) {
                setMaxValue(maximum, false);
                setMinValue(minimum, false);
            } else {
                setMinValue(minimum, false);
                setMaxValue(maximum, false);
            }
            // A move too small to change a rounded value has still shifted the handles, so the
            // range is recomputed apart from the setters.
            updateRange();
        }
    }
    if (m_tooltips)
        QTooltipLabel::showText(tooltipText(part), mapToGlobal(partRect(part).center().toPoint()), true);
}

bool QLimitsSliderBase::release(const QPointF &point)
{
    if (m_grabbed == NoPart)
        return false;
    // Runs while m_grabbed is still set, because restorePointer looks up that part's rectangle.
    if (QPinnedPointer::isHidden(this)) {
        restorePointer();
        setCursor(Qt::ArrowCursor);
    }
    m_grabbed = NoPart;
    hoverAt(point);
    // Goes out after a plain click on a part as well.
    emit valueHasChanged();
    return true;
}

void QLimitsSliderBase::setFine(bool fine)
{
    m_fine = fine;
    refreshTooltip();
}

void QLimitsSliderBase::restorePointer()
{
    QPinnedPointer::moveTo(this, partRect(m_grabbed).topLeft() + QPointF(m_grabOffset));
}

bool QLimitsSliderBase::eventFilter(QObject *watched, QEvent *event)
{
    // The layout places the track after the slider's own resize event.
    if (watched == m_track && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) {
        placeHandles();
        updateRange();
        update();
    }
    return QWidget::eventFilter(watched, event);
}

void QLimitsSliderBase::mouseMoveEvent(QMouseEvent *event)
{
    if (m_grabbed != NoPart)
        dragTo(event->localPos());
    else
        hoverAt(event->localPos());
}

void QLimitsSliderBase::focusOutEvent(QFocusEvent *event)
{
    // Ends a drag without valueHasChanged; the limits set so far stay.
    m_grabbed = NoPart;
    setCursor(Qt::ArrowCursor);
    QWidget::focusOutEvent(event);
}

void QLimitsSliderBase::enterEvent(QEvent *event)
{
    if (m_grabbed == NoPart)
        hoverAt(QPinnedPointer::position(this));
    QWidget::enterEvent(event);
}

void QLimitsSliderBase::leaveEvent(QEvent *event)
{
    if (m_grabbed == NoPart)
        hoverAt(QPinnedPointer::position(this));
    QWidget::leaveEvent(event);
}

void QLimitsSliderBase::resizeEvent(QResizeEvent *event)
{
    // QLimitsSlider centres its handles across the axis by the widget's own width or height, so a
    // resize has to place them just as a move of the track does.
    placeHandles();
    updateRange();
    QWidget::resizeEvent(event);
}
