/*
 * Turns vertical drags into a wrapping angle and draws the wheel by hand. A press records where
 * the pointer is and takes the current value as the start; each move changes the value by its
 * vertical distance and puts a mouse pointer back, so a drag never runs out of screen. The marks
 * are kept as a path centred on the origin, rebuilt on resize, and painting just moves and rotates
 * that path by the value.
 */
#include "QInfiniteWheel.h"

#include "QVexStyle.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QTransform>

namespace {

// Moves made from a touch cannot hold the pointer: the touch filter's carry
// no held button, and Qt marks its own translations as synthesized.
bool infiniteWheelMoveFromTouch(const QMouseEvent *event)
{
    return event->source() != Qt::MouseEventNotSynthesized || !(event->buttons() & Qt::LeftButton);
}

} // namespace

QInfiniteWheel::QInfiniteWheel(QWidget *parent)
    : QDial(parent)
{
    setWrapping(true);
    setRange(0, 360);
    const QPalette palette = QApplication::palette();
    m_normalColor = palette.color(QPalette::Base);
    m_hoverColor = palette.color(QPalette::Base);
    m_currentColor = m_normalColor;
    m_fillColor = palette.color(QPalette::AlternateBase);
    setDiameter(QVexStyle::scaledLength(42));
}

void QInfiniteWheel::setDiameter(int d)
{
    // The drawing is laid out for a wheel 100 units across, so 42 pixels give a scale of 0.42. The
    // scale is set before the size because the resize leads to buildMarks, which reads it.
    m_scale = d / 100.0;
    setFixedSize(d, d);
}

void QInfiniteWheel::buildMarks()
{
    const double s = m_scale;
    m_marks = QPainterPath();
    const QRectF bars[] = {QRectF(15 * s, -4 * s, 22 * s, 8 * s), QRectF(-37 * s, -4 * s, 22 * s, 8 * s),
                           QRectF(-4 * s, 15 * s, 8 * s, 22 * s), QRectF(-4 * s, -37 * s, 8 * s, 22 * s)};
    for (const QRectF &bar : bars)
        m_marks.addRoundedRect(bar, 4 * s, 4 * s);

    // Arrow tips point at the centre from this distance. For a width of 100 the scale is 1 and w
    // is 39, so the tip lies 39 from the centre and the base, 8 wide, at 45.
    const int w = int(width() / 2 - 11 * s);
    const QPolygonF arrow({QPointF(0, -w), QPointF(-4 * s, -(w + 6 * s)), QPointF(4 * s, -(w + 6 * s)), QPointF(0, -w)});
    for (int i = 0; i < 8; ++i)
        m_marks.addPolygon(QTransform().rotate(45.0 * i).map(arrow));
    m_currentColor = m_normalColor;
}

void QInfiniteWheel::resizeEvent(QResizeEvent *event)
{
    QDial::resizeEvent(event);
    buildMarks();
}

void QInfiniteWheel::paintEvent(QPaintEvent *)
{
    const double s = m_scale;
    QPainter painter(this);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_currentColor, 7 * s, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(m_fillColor);
    painter.drawEllipse(QRectF(rect()).adjusted(3.5 * s, 3.5 * s, -3.5 * s, -3.5 * s));

    const QPointF centre = QPointF(width() / 2, height() / 2) + QPointF(1, 1);
    painter.setPen(QPen(m_currentColor, 6 * s, Qt::SolidLine, Qt::RoundCap));
    painter.drawPoint(centre);

    painter.setPen(Qt::NoPen);
    painter.setBrush(m_currentColor);
    painter.translate(centre);
    // The range is 0 to 360, so the value serves directly as degrees.
    painter.rotate(value());
    painter.drawPath(m_marks);
}

void QInfiniteWheel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_lastPosition = event->pos();
    m_pressPosition = QCursor::pos();
    setCursor(Qt::BlankCursor);
    m_accumulator = value();
    emit sliderPressed();
}

void QInfiniteWheel::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const int dy = m_lastPosition.y() - event->pos().y();
    if (dy == 0)
        return;
    if (event->modifiers() & Qt::ShiftModifier) {
        // Whole degrees only: the fraction waits in the accumulator.
        m_accumulator += dy / 100.0;
        // From 90, a Shift drag of 30 pixels leaves 90.3 and still shows 90; 20 more make 90.5,
        // which rounds to 91.
        setValue(qRound(m_accumulator));
    } else {
        // Wrapping brings a sum past the end round again: 350 plus 20 gives 10. The accumulator
        // then takes the wrapped value, so a later Shift drag goes on from there.
        setValue(value() + dy);
        m_accumulator = value();
    }
    if (infiniteWheelMoveFromTouch(event)) {
        m_lastPosition = event->pos();
    } else {
        // The next distance is measured from the press point, where the pointer now is. The move
        // event caused by this jump has a distance of zero and is dropped above.
        QCursor::setPos(m_pressPosition);
        m_lastPosition = mapFromGlobal(m_pressPosition);
    }
}

void QInfiniteWheel::mouseReleaseEvent(QMouseEvent *)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    QCursor::setPos(m_pressPosition);
    setCursor(Qt::ArrowCursor);
    emit sliderReleased();
}

void QInfiniteWheel::focusOutEvent(QFocusEvent *event)
{
    // Losing the focus ends the drag, so later moves are ignored and the hidden pointer shows
    // again.
    m_pressed = false;
    setCursor(Qt::ArrowCursor);
    QDial::focusOutEvent(event);
}

void QInfiniteWheel::enterEvent(QEvent *event)
{
    if (isEnabled()) {
        m_currentColor = m_hoverColor;
        update();
    }
    QDial::enterEvent(event);
}

void QInfiniteWheel::leaveEvent(QEvent *event)
{
    if (isEnabled()) {
        m_currentColor = m_normalColor;
        update();
    }
    QDial::leaveEvent(event);
}
