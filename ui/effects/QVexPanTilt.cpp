/*
 * A square pad with a ruler below and one to its left, for setting a pan and tilt pair as
 * fractions from 0 to 1. Hovering picks the part under the pointer into m_part, and a press and
 * its moves then act on that part, so the drag mode is settled before the button goes down, except
 * on ruler ticks, where the press picks it. Each move adds to m_rawPosition, rounds the result
 * into m_position, emits positionChanging and repaints. The release emits positionChanged and puts
 * a hidden pointer back on the part. The pad, rulers and ticks are drawn once into an image, over
 * which painting adds the lines, markers and handle.
 */
#include "QVexPanTilt.h"

#include "QPinnedPointer.h"
#include "QTooltipLabel.h"
#include "QTouchToMouseEventFilter.h"
#include "QVexStyle.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace {

// Falls back to whole pixels when there is no style instance, so 10.5 becomes 11.
qreal panTiltScaled(qreal length)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? qreal(style->scaled(float(length))) : qreal(qRound(length));
}

QColor panTiltColor(int index)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->color(index) : QColor(Qt::gray);
}

// Rounds v to steps of 1/k: 0.12344 gives 0.123 with k = 1000 and 0.1234 with k = 10000.
qreal panTiltQuantised(qreal v, qreal k)
{
    return qRound(v * k) / k;
}

} // namespace

QVexPanTilt::QVexPanTilt(QWidget *parent)
    : QWidget(parent)
{
    // Without tracking, moves would arrive only while a button is held, and m_part would not
    // follow the pointer before a press.
    setMouseTracking(true);
    // The Shift handling needs key events, so a click has to give the widget the focus.
    setFocusPolicy(Qt::ClickFocus);
    // close() deletes the widget, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_AcceptTouchEvents);
    const auto S = panTiltScaled;
    setFixedSize(int(S(200)), int(S(200)));
    m_pad = QRectF(S(28), S(8), S(164), S(164));
    m_panRuler = QRectF(S(26), S(187), S(168), S(8));
    m_tiltRuler = QRectF(S(6), S(6), S(8), S(168));
    for (int i = 0; i < 5; ++i) {
        // Five ticks, a quarter of the range apart, lined up with the pad rather than the ruler.
        // At a scale of 1 the third starts at 26 - 1 + 164 * 0.5 = 107 and is 5 wide, which puts
        // its middle at 109.5 beside the pad's centre at 110.
        m_panTicks << QRectF(m_panRuler.x() - S(2) / 2 + (m_panRuler.width() - 4) * i * 0.25,
                             m_panRuler.y() - S(2) / 2, S(5), m_panRuler.height() + S(2));
        m_tiltTicks << QRectF(m_tiltRuler.x() - S(2) / 2,
                              m_tiltRuler.y() - S(2) / 2 + (m_tiltRuler.height() - 4) * i * 0.25,
                              m_tiltRuler.width() + S(2), S(5));
    }
    m_gridColor = panTiltColor(76);
    m_lineColor = panTiltColor(30);
    m_activeColor = panTiltColor(35);
    m_handleColor = panTiltColor(34);
    installEventFilter(QTouchToMouseEventFilter::instance());
}

// Takes the value unbounded and emits nothing. m_rawPosition stays as it was until the next press
// or double click copies m_position into it, so a plain drag in progress carries on from its own
// value.
void QVexPanTilt::setPosition(const QPointF &pos)
{
    m_position = pos;
    update();
}

void QVexPanTilt::setActive(bool active)
{
    m_active = active;
    update();
}

// Tilt grows upwards while widget y grows downwards, hence the subtraction from the bottom. At a
// scale of 1 the value (0.25, 0.75) lands at x = 28 + 41 = 69 and y = 172 - 123 = 49.
QPointF QVexPanTilt::pointOf(const QPointF &value) const
{
    return {m_pad.left() + value.x() * m_pad.width(), m_pad.bottom() - value.y() * m_pad.height()};
}

// The inverse of pointOf. The result is not bounded: a point outside the pad gives a value below 0
// or above 1.
QPointF QVexPanTilt::valueAt(const QPointF &point) const
{
    return {(point.x() - m_pad.left()) / m_pad.width(), (m_pad.bottom() - point.y()) / m_pad.height()};
}

// Converts a distance, not a place, so the pad's origin drops out and only the sign of y turns. On
// a pad 164 wide and high, a move of (16.4, -16.4) is a step of (0.1, 0.1).
QPointF QVexPanTilt::valueStep(const QPointF &move) const
{
    return {move.x() / m_pad.width(), -move.y() / m_pad.height()};
}

int QVexPanTilt::panTickAt(const QPointF &point) const
{
    const qreal grow = panTiltScaled(1);
    for (int i = 0; i < m_panTicks.size(); ++i) {
        if (m_panTicks.at(i).adjusted(-grow, -grow, grow, grow).contains(point))
            return i;
    }
    return -1;
}

// Index 0 is the top tick, which stands for a tilt of 1.
int QVexPanTilt::tiltTickAt(const QPointF &point) const
{
    const qreal grow = panTiltScaled(1);
    for (int i = 0; i < m_tiltTicks.size(); ++i) {
        if (m_tiltTicks.at(i).adjusted(-grow, -grow, grow, grow).contains(point))
            return i;
    }
    return -1;
}

// Sets m_part and the cursor from the point and the current position, so m_position must be up to
// date before the call. On a ruler the marker wins over a tick beneath it. A free tick leaves the
// part at None and gets the hand cursor; mousePressEvent then turns it into a marker.
void QVexPanTilt::applyHover(const QPointF &point)
{
    // The same radius as the outer ring of the painted handle.
    const qreal r = panTiltScaled(10.5);
    const QPointF p = pointOf(m_position);
    const QRectF handle(p - QPointF(r, r), QSizeF(int(2 * r), int(2 * r)));
    int part = None;
    Qt::CursorShape shape = Qt::ArrowCursor;
    const bool onPanTick = panTickAt(point) >= 0;
    const bool onTiltTick = tiltTickAt(point) >= 0;
    if (m_pad.contains(point)) {
        part = handle.contains(point) ? Handle : Pad;
    } else if (m_panRuler.contains(point) || onPanTick) {
        // The marker can be grabbed over the handle's full width, anywhere across the ruler.
        if (point.x() >= handle.left() && point.x() <= handle.right())
            part = PanMarker;
        else if (onPanTick)
            shape = Qt::PointingHandCursor;
        else
            part = PanRuler;
    } else if (m_tiltRuler.contains(point) || onTiltTick) {
        if (point.y() >= handle.top() && point.y() <= handle.bottom())
            part = TiltMarker;
        else if (onTiltTick)
            shape = Qt::PointingHandCursor;
        else
            part = TiltRuler;
    }
    switch (part) {
    case Pad:
        shape = Qt::SizeAllCursor;
        break;
    case PanRuler:
        shape = Qt::SizeHorCursor;
        break;
    case TiltRuler:
        shape = Qt::SizeVerCursor;
        break;
    case Handle:
    case PanMarker:
    case TiltMarker:
        shape = Qt::PointingHandCursor;
        break;
    default:
        break;
    }
    setCursor(shape);
    if (part != m_part) {
        m_part = part;
        update();
    }
}

// Does nothing unless the pointer is hidden. A handle or marker gets the pointer at its present
// place, since the value may have moved on while the pointer stood still; the pad and rulers get
// it back where the press began.
void QVexPanTilt::restorePointer()
{
    if (!QPinnedPointer::isHidden(this))
        return;
    const QPointF p = pointOf(m_position);
    switch (m_part) {
    case Handle:
        QPinnedPointer::moveTo(this, p);
        break;
    case PanMarker:
        QPinnedPointer::moveTo(this, QPointF(p.x(), m_panRuler.center().y()));
        break;
    case TiltMarker:
        QPinnedPointer::moveTo(this, QPointF(m_tiltRuler.center().x(), p.y()));
        break;
    case Pad:
    case PanRuler:
    case TiltRuler:
        QPinnedPointer::moveTo(this, m_pressPoint);
        break;
    default:
        // Hidden by Shift over nothing: the pointer stays where it is and
        // only gets its arrow back.
        break;
    }
    // The pointer may now be over another part than the one dragged, so the part and cursor are
    // worked out afresh.
    applyHover(QPinnedPointer::position(this));
}

void QVexPanTilt::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_pressPoint = m_lastPoint = event->localPos();
    const int panTick = panTickAt(event->localPos());
    // A tick press jumps to its value, tick 3 to 0.75, and then becomes a marker drag, so holding
    // on and moving continues from there.
    if (panTick >= 0) {
        m_position.setX(panTick * 0.25);
        emit positionChanging(m_position, 1);
        update();
        m_part = PanMarker;
    }
    const int tiltTick = tiltTickAt(event->localPos());
    if (tiltTick >= 0) {
        // Tilt ticks count from the top: tick 1 gives 0.75 and tick 4 gives 0.
        m_position.setY(1.0 - tiltTick * 0.25);
        emit positionChanging(m_position, 2);
        update();
        m_part = TiltMarker;
    }
    // The drag starts from the value on show, including one a tick has just set.
    m_rawPosition = m_position;
    if (event->modifiers() == Qt::ShiftModifier || m_part == Pad || m_part == PanRuler || m_part == TiltRuler)
        QPinnedPointer::hide(this);
}

void QVexPanTilt::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = event->localPos();
    if (!(event->buttons() & Qt::LeftButton)) {
        applyHover(point);
        return;
    }
    // A move that reports m_lastPoint again, as can happen once the pointer has been put back
    // there, carries no travel and must not emit.
    if ((qFuzzyCompare(point.x(), m_lastPoint.x()) && qFuzzyCompare(point.y(), m_lastPoint.y())) || m_part == None)
        return;
    const bool shift = event->modifiers().testFlag(Qt::ShiftModifier);
    // Relative drags turn travel into a slowed step; the others let the handle or marker follow
    // the pointer one to one.
    const bool relative = shift || m_part == Pad || m_part == PanRuler || m_part == TiltRuler;
    QPointF d;
    QPointF q;
    if (relative) {
        // Travel across the whole pad changes the value by 0.05, or by 0.01 with Shift.
        d = valueStep(point - m_lastPoint) * (shift ? 0.01 : 0.05);
        // A finger cannot be put back, so for synthesized events the reference point moves along.
        // A real mouse returns to m_lastPoint after each step, so the edge of the screen does not
        // end the drag.
        if (event->source() != Qt::MouseEventNotSynthesized)
            m_lastPoint = point;
        else
            QPinnedPointer::moveTo(this, m_lastPoint);
    } else {
        // Bounding the point, and keeping the bounded one as m_lastPoint, makes travel outside the
        // pad count for nothing. The rulers lie outside the pad, so the other axis of q jumps to
        // its edge in a marker drag, but those cases below use one axis of d.
        q = QPointF(qBound(m_pad.left(), point.x(), m_pad.right()), qBound(m_pad.top(), point.y(), m_pad.bottom()));
        d = valueStep(q - m_lastPoint);
        m_lastPoint = q;
    }
    // Plain drags add to the unrounded value, or slow ones would stall: on a pad 164 wide, one
    // pixel is 0.0003, which rounds away at 1000 steps, while two add up to 0.0006 and show as
    // 0.001. With Shift the rounded value is the base, so a single pixel, 0.00006, already counts
    // as 0.0001.
    const QPointF b = shift ? m_position : m_rawPosition;
    QPointF c = b;
    const bool snap = !relative;
    // The handle keeps its distance from the pointer, so gripped 5 pixels left of its centre it
    // would stop 5 short of the left edge. Reaching an edge of the pad therefore sets the end
    // value itself.
    const auto snapX = [&] {
        if (q.x() <= m_pad.left())
            c.setX(0);
        else if (q.x() >= m_pad.right())
            c.setX(1);
    };
    const auto snapY = [&] {
        if (q.y() >= m_pad.bottom())
            c.setY(0);
        else if (q.y() <= m_pad.top())
            c.setY(1);
    };
    bool boundX = true;
    bool boundY = true;
    // Tells receivers which axis was dragged: 1 is pan, 2 is tilt, 0 is both.
    uchar change = 0;
    switch (m_part) {
    case Pad:
    case Handle:
        c = b + d;
        if (m_part == Handle && snap) {
            snapX();
            snapY();
        }
        break;
    case PanRuler:
    case PanMarker:
        c = QPointF(b.x() + d.x(), b.y());
        if (m_part == PanMarker && snap)
            snapX();
        // A ruler drag leaves the other axis unbounded, so a tilt outside 0 to 1 given to
        // setPosition passes through; a marker drag brings it into range.
        boundY = m_part == PanMarker;
        change = 1;
        break;
    case TiltRuler:
    case TiltMarker:
        c = QPointF(b.x(), b.y() + d.y());
        if (m_part == TiltMarker && snap)
            snapY();
        boundX = m_part == TiltMarker;
        change = 2;
        break;
    default:
        break;
    }
    if (boundX)
        c.setX(qBound(0.0, c.x(), 1.0));
    if (boundY)
        c.setY(qBound(0.0, c.y(), 1.0));
    m_rawPosition = c;
    const qreal k = shift ? 10000 : 1000;
    m_position = QPointF(panTiltQuantised(c.x(), k), panTiltQuantised(c.y(), k));
    emit positionChanging(m_position, change);
    repaint();
}

// Emits positionChanged after any left press, even if the value did not change.
void QVexPanTilt::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    emit positionChanged();
    restorePointer();
    QTooltipLabel::hideText();
}

// Jumps to the point clicked. Only positionChanging is emitted here; the release that follows a
// double click emits positionChanged.
void QVexPanTilt::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF point = event->localPos();
    const QPointF at = valueAt(point);
    QPointF v;
    uchar change = 0;
    if (m_pad.contains(point)) {
        v = at;
    } else if (m_panRuler.contains(point)) {
        v = QPointF(at.x(), m_position.y());
        change = 1;
    } else if (m_tiltRuler.contains(point)) {
        v = QPointF(m_position.x(), at.y());
        change = 2;
    } else {
        m_rawPosition = m_position;
        m_lastPoint = point;
        return;
    }
    // The rulers reach beyond the pad at both ends.
    m_position = QPointF(panTiltQuantised(qBound(0.0, v.x(), 1.0), 1000),
                         panTiltQuantised(qBound(0.0, v.y(), 1.0), 1000));
    emit positionChanging(m_position, change);
    // Needs the new m_position: the handle or marker now lies under the pointer and becomes the
    // part, so holding the button and moving drags it on from here.
    applyHover(point);
    update();
    m_rawPosition = m_position;
    m_lastPoint = point;
}

void QVexPanTilt::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Shift)
        QPinnedPointer::hide(this);
    QWidget::keyPressEvent(event);
}

void QVexPanTilt::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Shift) {
        restorePointer();
        // restorePointer may have moved the pointer. Without this, a drag still going on would
        // count that jump as travel.
        m_lastPoint = QPinnedPointer::position(this);
    }
    QWidget::keyReleaseEvent(event);
}

// Losing the focus for a reason other than a click ends a drag in progress, because mouseMoveEvent
// ignores moves while the part is None.
void QVexPanTilt::focusOutEvent(QFocusEvent *event)
{
    if (event->reason() != Qt::MouseFocusReason) {
        m_pressed = false;
        m_part = None;
    }
    QWidget::focusOutEvent(event);
}

void QVexPanTilt::leaveEvent(QEvent *event)
{
    QTooltipLabel::hideText();
    // A leave can arrive with the pointer still inside; the part is then kept.
    if (!rect().contains(QPinnedPointer::position(this))) {
        m_part = None;
        update();
    }
    QWidget::leaveEvent(event);
}

void QVexPanTilt::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    renderBackground();
}

void QVexPanTilt::renderBackground()
{
    const qreal dpr = devicePixelRatioF();
    // The image holds device pixels, 400 by 400 for a 200 pixel widget at a ratio of 2. Setting
    // the ratio on it lets the painter go on using widget coordinates.
    m_background = QImage(size() * dpr, QImage::Format_ARGB32_Premultiplied);
    m_background.setDevicePixelRatio(dpr);
    m_background.fill(Qt::transparent);
    QPainter painter(&m_background);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette().window());
    painter.drawRect(m_pad);
    painter.drawRect(m_panRuler);
    painter.drawRect(m_tiltRuler);
    painter.setPen(QPen(m_gridColor, panTiltScaled(1)));
    painter.setBrush(Qt::NoBrush);
    painter.drawLine(QPointF(m_pad.left(), m_pad.center().y()), QPointF(m_pad.right(), m_pad.center().y()));
    painter.drawLine(QPointF(m_pad.center().x(), m_pad.top()), QPointF(m_pad.center().x(), m_pad.bottom()));
    // The outline in the window colour sets the ticks off from what lies under them.
    painter.setPen(QPen(palette().window().color(), panTiltScaled(2)));
    painter.setBrush(m_lineColor);
    for (const QRectF &tick : m_panTicks + m_tiltTicks)
        painter.drawRect(QRect(int(tick.x()), int(tick.y()), int(tick.width()), int(tick.height())));
}

void QVexPanTilt::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawImage(0, 0, m_background);
    // A disabled or inactive widget shows the bare background, without a position.
    if (!isEnabled() || !m_active)
        return;
    const auto S = panTiltScaled;
    const qreal t = S(0.5), o = S(3), L = S(9), T = S(4), R = S(2), w = S(12) / 2, N = S(12.5), A = S(19);
    const QPointF P = pointOf(m_position);
    // B is the base of the pan marker and C that of the tilt marker. Each is a five-cornered arrow
    // A long, pointing at the pad, with its shoulders N from the base. At a scale of 1 the pan
    // marker has its base at 187 - 0.5 + 9 + 3 = 198.5 and its tip at 179.5, where the line across
    // the pad ends.
    const qreal B = m_panRuler.top() - t + L + o;
    const qreal C = m_tiltRuler.left() - t - o;

    painter.setBrush(palette().window());
    painter.setPen(QPen(m_lineColor, S(2)));
    painter.drawLine(QPointF(P.x(), m_pad.top()), QPointF(P.x(), B - A));
    const QPointF panMarker[] = {{P.x() - w, B}, {P.x() - w, B - N}, {P.x(), B - A}, {P.x() + w, B - N}, {P.x() + w, B}};
    painter.setPen(QPen(m_part == PanMarker ? m_activeColor : m_lineColor, S(2)));
    painter.drawPolygon(panMarker, 5);
    painter.setPen(QPen(m_lineColor, S(2)));
    painter.drawLine(QPointF(C + A, P.y()), QPointF(m_pad.right(), P.y()));
    const QPointF tiltMarker[] = {{C, P.y() - w}, {C + N, P.y() - w}, {C + A, P.y()}, {C + N, P.y() + w}, {C, P.y() + w}};
    painter.setPen(QPen(m_part == TiltMarker ? m_activeColor : m_lineColor, S(2)));
    painter.drawPolygon(tiltMarker, 5);

    painter.setPen(Qt::NoPen);
    painter.setBrush(m_part == TiltMarker ? m_activeColor : m_handleColor);
    painter.drawRoundedRect(QRectF(m_tiltRuler.left() - t, P.y() - T / 2, L, T), R, R);
    painter.setBrush(m_part == PanMarker ? m_activeColor : m_handleColor);
    painter.drawRoundedRect(QRectF(P.x() - T / 2, m_panRuler.top() - t, T, L), R, R);

    // Cuts the handle off just outside the pad when the value is near an end. It has to follow the
    // markers, which lie outside this area.
    painter.setClipRect(m_pad.adjusted(-1, -1, 1, 1));
    painter.setBrush(m_lineColor);
    // Largest circle first: each smaller one covers the middle of the last, leaving a ring, a gap
    // and a core.
    painter.drawEllipse(P, S(10.5), S(10.5));
    painter.setBrush(palette().window());
    painter.drawEllipse(P, S(7.5), S(7.5));
    painter.setBrush(m_part == Handle ? m_activeColor : m_handleColor);
    painter.drawEllipse(P, S(5), S(5));
}
