/*
 * Shows a pan and tilt pair, both fractions from 0 to 1, as a handle on a grid and lets the mouse
 * drag it. A press inside the grid puts the handle there, moves shift it from m_lastPosition and
 * emit positionChanging, and a release emits positionChanged. m_hoverState links the parts:
 * hoverTest sets it, showValueTip shows the tip only while it is 1, and a drag is ignored while it
 * is 0. The grid is rendered to an image on resize, and painting adds the handle on top.
 */
#include "QPanTiltGrid.h"

#include "QTooltipLabel.h"
#include "QTouchToMouseEventFilter.h"
#include "QVexStyle.h"
#include "QtVexWord.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOption>

namespace {

// The handle's radii are half pixels: lengths here are not rounded.
qreal panTiltScaled(float length)
{
    if (const QVexStyle *style = QVexStyle::instance())
        return style->scaled(length, false);
    return length;
}

double panTiltRounded(double value, double precision)
{
    // The precision is the number of steps per unit: 0.12344 becomes 0.123 with 1000 and 0.1234
    // with 10000.
    return qRound(value * precision) / precision;
}

// A second decimal only where there is one to show, or while Shift is held.
QString panTiltPercent(double value, bool fine)
{
    // 0.123 gives 1230, whose last digit is 0, so it shows as 12.3; 0.1234 gives 1234 and shows as
    // 12.34.
    const bool hundredths = fine || qRound(value * 10000) % 10 != 0;
    return QString::number(value * 100.0, 'f', hundredths ? 2 : 1);
}

} // namespace

QPanTiltGrid::QPanTiltGrid(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    // Closing the grid destroys it, so a plain pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::ClickFocus);
    const QPalette palette = QApplication::palette();
    m_gridColor = palette.color(QPalette::Midlight);
    m_ringColor = palette.color(QPalette::AlternateBase);
    m_hoverDotColor = palette.color(QPalette::HighlightedText);
    m_dotColor = palette.color(QPalette::Button);
    // Qt sends touch events only to widgets with this attribute, so without it the filter below
    // would receive none.
    setAttribute(Qt::WA_AcceptTouchEvents);
    installEventFilter(QTouchToMouseEventFilter::instance());
}

// Emits nothing, so an owner can show a value without hearing it back. The position is not clamped
// here; callers have to keep both parts within 0 to 1.
void QPanTiltGrid::setPosition(const QPointF &position)
{
    m_pan = position.x();
    m_tilt = position.y();
    update();
}

QPointF QPanTiltGrid::handlePoint() const
{
    // Tilt is measured up from the bottom, because widget coordinates grow downwards. In a grid of
    // 200 by 200, pan 0.25 and tilt 0.75 give the point (50, 50).
    return QPointF(m_gridRect.left() + m_gridRect.width() * m_pan, m_gridRect.bottom() - m_gridRect.height() * m_tilt);
}

void QPanTiltGrid::hoverTest(const QPointF &point)
{
    // The sensitive area is the square around the outer ring, 21 pixels wide when unscaled.
    const int side = int(2 * panTiltScaled(10.5f) * m_scale);
    QRectF handle(0, 0, side, side);
    handle.moveCenter(handlePoint());
    const int state = handle.contains(point) ? 1 : 0;
    setCursor(state == 1 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (state != m_hoverState) {
        m_hoverState = state;
        update();
    }
}

void QPanTiltGrid::showValueTip()
{
    if (m_hoverState != 1) {
        QTooltipLabel::hideText();
        return;
    }
    const QString text = QtVexWord::tr("Pan: %1% - Tilt: %2%")
                             .arg(panTiltPercent(m_pan, m_fine), panTiltPercent(m_tilt, m_fine));
    QTooltipLabel::showText(text, mapToGlobal(handlePoint().toPoint()), true);
}

void QPanTiltGrid::restoreCursor()
{
    // A fine drag hid the pointer where it started; it comes back on the handle.
    if (cursor().shape() == Qt::BlankCursor)
        QCursor::setPos(mapToGlobal(handlePoint().toPoint()));
    // Testing after the move finds the pointer on the handle, and hoverTest replaces the blank
    // cursor with a visible one.
    hoverTest(mapFromGlobal(QCursor::pos()));
}

void QPanTiltGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF point = event->localPos();
    m_dragging = true;
    m_lastPosition = point;
    if (m_gridRect.contains(point)) {
        m_pan = panTiltRounded((point.x() - m_gridRect.left()) / m_gridRect.width(), 1000);
        m_tilt = panTiltRounded(-(point.y() - m_gridRect.bottom()) / m_gridRect.height(), 1000);
        emit positionChanging(QPointF(m_pan, m_tilt));
        // The handle is now under the pointer, so this sets m_hoverState to 1; otherwise the moves
        // that follow would be ignored. It also has to come before the Shift test below, because
        // it sets the cursor.
        hoverTest(point);
        showValueTip();
        update();
    }
    if (event->modifiers() == Qt::ShiftModifier)
        setCursor(Qt::BlankCursor);
}

void QPanTiltGrid::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF point = event->localPos();
    if (!m_dragging) {
        hoverTest(point);
        showValueTip();
        return;
    }
    // The pointer put back by a fine drag comes back as a move onto it.
    if (point == m_lastPosition || m_hoverState == 0)
        return;

    double pan;
    double tilt;
    double precision;
    if (event->modifiers() & Qt::ShiftModifier) {
        // A hundredth of normal speed: 20 pixels on a grid 200 wide change pan by 0.001.
        // m_lastPosition stays as it is and the pointer is put back there, so each move counts
        // from the same point.
        pan = m_pan + (point.x() - m_lastPosition.x()) / m_gridRect.width() * 0.01;
        tilt = m_tilt + (m_lastPosition.y() - point.y()) / m_gridRect.height() * 0.01;
        QCursor::setPos(mapToGlobal(m_lastPosition.toPoint()));
        // The finer rounding keeps small steps: 8 pixels in that grid give 0.0004, which a
        // precision of 1000 would round away.
        precision = 10000;
    } else {
        // Held against an edge the handle sits on it, and coming back moves
        // it at once.
        const QRectF area(rect());
        const QPointF clamped(qBound(area.left(), point.x(), area.right()),
                              qBound(area.top(), point.y(), area.bottom()));
        const QPointF previous = m_lastPosition;
        // Storing the clamped point means distance past the edge is not added up. In an area 200
        // wide, a pointer at 260 counts as 200 and pan is 1.0; coming back to 190 gives 1.0 - 10 /
        // 200 = 0.95 straight away.
        m_lastPosition = clamped;
        if (clamped.x() >= area.right())
            pan = 1.0;
        else if (clamped.x() <= area.left())
            pan = 0.0;
        else
            pan = m_pan + (clamped.x() - previous.x()) / area.width();
        if (clamped.y() <= area.top())
            tilt = 1.0;
        else if (clamped.y() >= area.bottom())
            tilt = 0.0;
        else
            tilt = m_tilt - (clamped.y() - previous.y()) / area.height();
        precision = 1000;
    }
    m_pan = panTiltRounded(qBound(0.0, pan, 1.0), precision);
    m_tilt = panTiltRounded(qBound(0.0, tilt, 1.0), precision);
    emit positionChanging(QPointF(m_pan, m_tilt));
    showValueTip();
    update();
}

void QPanTiltGrid::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
    emit positionChanged();
    restoreCursor();
    QTooltipLabel::hideText();
}

// Key events go on to the parent as well.
void QPanTiltGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Shift) {
        setCursor(Qt::BlankCursor);
        m_fine = true;
        showValueTip();
    }
    event->ignore();
}

void QPanTiltGrid::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Shift) {
        restoreCursor();
        // restoreCursor may have moved the pointer to the handle. Starting again from where it is
        // now keeps the next normal move from jumping by the distance between the two points.
        m_lastPosition = mapFromGlobal(QCursor::pos());
        m_fine = false;
        showValueTip();
    }
    event->ignore();
}

void QPanTiltGrid::focusOutEvent(QFocusEvent *event)
{
    // A focus change not made by the mouse ends the drag and clears the hover state, so the next
    // move is a plain hover test.
    if (event->reason() != Qt::MouseFocusReason) {
        m_dragging = false;
        m_hoverState = 0;
    }
    QWidget::focusOutEvent(event);
}

void QPanTiltGrid::leaveEvent(QEvent *event)
{
    QTooltipLabel::hideText();
    QWidget::leaveEvent(event);
}

void QPanTiltGrid::resizeEvent(QResizeEvent *event)
{
    m_gridRect = QRectF(rect());
    // Drawn once per size, so repaints during a drag only copy the image.
    renderBackground();
    QWidget::resizeEvent(event);
}

void QPanTiltGrid::renderBackground()
{
    const qreal ratio = devicePixelRatioF();
    // The image is sized in device pixels but painted in widget coordinates: at a ratio of 2, a
    // widget 200 wide gets 400 pixels and is still drawn from 0 to 200.
    m_background = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    m_background.setDevicePixelRatio(ratio);
    m_background.fill(Qt::transparent);
    QPainter painter(&m_background);
    painter.setRenderHint(QPainter::Antialiasing);
    QStyleOption option;
    option.initFrom(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(option.palette.window());
    const qreal radius = panTiltScaled(7);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);

    painter.setPen(QPen(m_gridColor, panTiltScaled(1) * m_scale, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    const QRect area = rect();
    for (int i = 1; i < 8; ++i) {
        // Whole-number eighths keep the lines on whole coordinates, and the remainder goes to the
        // last cell: a width of 100 puts lines at 12, 24 and so on to 84.
        const int x = i * (area.width() / 8) + area.left();
        const int y = i * (area.height() / 8) + area.top();
        painter.drawLine(x, area.top(), x, area.bottom());
        painter.drawLine(area.left(), y, area.right(), y);
    }
}

void QPanTiltGrid::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.drawImage(QPointF(0, 0), m_background);
    const qreal grow = panTiltScaled(1) * m_scale;
    // Near an edge the handle reaches beyond the grid; the clip cuts it off there, with a small
    // margin.
    painter.setClipRect(m_gridRect.adjusted(-grow, -grow, grow, grow));
    painter.setPen(Qt::NoPen);
    const QPointF centre = handlePoint();
    const auto circle = [&](float radius) {
        const qreal r = panTiltScaled(radius) * m_scale;
        painter.drawEllipse(centre, r, r);
    };
    painter.setBrush(m_ringColor);
    // Painted from largest to smallest, each circle covers the middle of the one before, which
    // leaves a ring, a gap in the window colour and a dot.
    circle(10.5f);
    QStyleOption option;
    option.initFrom(this);
    painter.setBrush(option.palette.window());
    circle(7.5f);
    painter.setBrush(m_hoverState == 1 ? m_hoverDotColor : m_dotColor);
    circle(5.0f);
}
