/*
 * Draws a hue and saturation picker and turns mouse input into colour changes. Moves without a
 * button run classify, which records in m_part what lies under the cursor; a press relies on that
 * record and does no hit test of its own. A drag then works from m_anchor and the unrounded
 * m_positions, rounds the result into m_colors and emits colorChanging, and the release emits
 * colorChanged and brings a hidden cursor back. Square, bars and ticks are painted at resize into
 * m_background, over which paintEvent lays the markers.
 */
#include "QVexColorSquare.h"

#include "QTooltipLabel.h"
#include "QTouchToMouseEventFilter.h"
#include "QVexStyle.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOption>

#include <algorithm>
#include <cmath>

namespace {

float colorSquareScaled(float length)
{
    if (const QVexStyle *style = QVexStyle::instance())
        return style->scaled(length);
    return std::max(float(qRound(length)), 1.0f);
}

QRect colorSquareRect(float x, float y, float width, float height)
{
    return QRect(int(colorSquareScaled(x)), int(colorSquareScaled(y)), int(colorSquareScaled(width)),
                 int(colorSquareScaled(height)));
}

QPen colorSquarePen(const QColor &color, float width)
{
    return QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

QVexColorSquare::QVexColorSquare(QWidget *parent)
    : QWidget(parent)
    , m_square(colorSquareRect(28, 8, 164, 164))
    , m_hueBar(colorSquareRect(26, 187, 168, 8))
    , m_saturationBar(colorSquareRect(6, 6, 8, 168))
{
    const int side = int(colorSquareScaled(200));
    setFixedSize(side, side);
    // classify needs moves without a button held, and a press acts on what the last such move
    // found.
    setMouseTracking(true);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Shift arrives as a key press only while the widget has the focus, which a click gives it.
    setFocusPolicy(Qt::ClickFocus);
    installEventFilter(QTouchToMouseEventFilter::instance());
}

void QVexColorSquare::setMarkerColors(const QColor &kept, const QColor &lines, const QColor &fill,
                                      const QColor &hover, const QColor &disabled)
{
    m_keptColor = kept;
    m_lineColor = lines;
    m_fillColor = fill;
    m_hoverColor = hover;
    m_disabledColor = disabled;
}

void QVexColorSquare::setColors(const QColor &first, const QColor &second)
{
    m_colors[0] = first;
    m_colors[1] = second;
    // Left at hue -1, the marker would be drawn a full square width to the left of the square.
    for (QColor &c : m_colors) {
        // A grey has no hue; it sits on the left edge of the square.
        if (c.isValid() && c.hsvHueF() < 0.0)
            c.setHsvF(0.0, c.hsvSaturationF(), c.valueF(), c.alphaF());
    }
    update();
}

QColor QVexColorSquare::colorAt(const QPointF &point)
{
    // Hue runs across and the top is full saturation, so the point (0.5, 0.25) gives hue 0.5 and
    // saturation 0.75. Value is fixed at 1.
    return QColor::fromHsvF(qBound(0.0, point.x(), 1.0), qBound(0.0, 1.0 - point.y(), 1.0), 1.0, 1.0);
}

QColor QVexColorSquare::roundedColorAt(const QPointF &point, bool fine)
{
    // Steps of a thousandth, or a ten-thousandth when fine: x = 0.12347 becomes 0.123 or 0.1235.
    // Fine goes with Shift drags, where one pixel of a 164 pixel square is worth just 0.00006.
    const double steps = fine ? 10000.0 : 1000.0;
    const double hue = std::round(qBound(0.0, point.x(), 1.0) * steps) / steps;
    const double saturation = std::round(qBound(0.0, 1.0 - point.y(), 1.0) * steps) / steps;
    return QColor::fromHsvF(hue, saturation, 1.0, 1.0);
}

QPointF QVexColorSquare::normalised(const QColor &color)
{
    return QPointF(color.hsvHueF(), 1.0 - color.hsvSaturationF());
}

QPointF QVexColorSquare::widgetPos(const QColor &color) const
{
    // With the square at (28, 8) and 164 wide, hue 0.5 and saturation 1 land on (110, 8).
    const QPointF n = normalised(color);
    return QPointF(m_square.left() + n.x() * m_square.width(), m_square.top() + n.y() * m_square.height());
}

QRectF QVexColorSquare::hueTick(int i) const
{
    // Tick i marks hue i / 6. At unscaled sizes the ticks start at x = 25, 52 and so on up to 187,
    // 27 pixels apart.
    const float r = colorSquareScaled(2);
    const float t = colorSquareScaled(5);
    // The 6 taken off the bar's width is not scaled.
    return QRectF(m_hueBar.x() - r / 2 + (m_hueBar.width() - 6) * i / 6.0, m_hueBar.y() - r / 2, t,
                  m_hueBar.height() + r);
}

QRectF QVexColorSquare::saturationTick(int j) const
{
    // Tick j marks saturation 1 - j / 4, full at the top. At unscaled sizes the ticks start at y =
    // 5, 46, 87, 128 and 169.
    const float r = colorSquareScaled(2);
    const float t = colorSquareScaled(5);
    return QRectF(m_saturationBar.x() - r / 2, m_saturationBar.y() - r / 2 + (m_saturationBar.height() - 4) * j * 0.25,
                  m_saturationBar.width() + r, t);
}

// Taking two points lets a click test its press and its release at once; hovering passes the same
// point twice.
int QVexColorSquare::tickHolding(bool hue, const QPointF &a, const QPointF &b) const
{
    const float g = colorSquareScaled(1);
    const int count = hue ? 7 : 5;
    for (int i = 0; i < count; ++i) {
        const QRectF tick = (hue ? hueTick(i) : saturationTick(i)).adjusted(-g, -g, g, g);
        if (tick.contains(a) && tick.contains(b))
            return i;
    }
    return -1;
}

bool QVexColorSquare::classify(const QPointF &pos)
{
    // The marker's box is centred on the first colour. Its x range is reused on the hue bar and
    // its y range on the saturation bar, since the bar markers share the square marker's
    // coordinates.
    const QPointF p = widgetPos(m_colors[0]);
    const float a = colorSquareScaled(9);
    const int side = int(2 * a);
    const QRectF box(p.x() - a, p.y() - a, side, side);

    Part part = None;
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (QRectF(m_square).contains(pos)) {
        if (box.contains(pos)) {
            part = SquareMarker;
            shape = Qt::PointingHandCursor;
        } else {
            part = Square;
            shape = Qt::SizeAllCursor;
        }
    } else if (QRectF(m_hueBar).contains(pos) || tickHolding(true, pos, pos) >= 0) {
        // The marker is tested before the ticks, so a tick under it cannot be clicked. A tick gets
        // the hand cursor but leaves part at None, which is how the release knows to look for one.
        if (pos.x() >= box.left() && pos.x() <= box.right()) {
            part = HueMarker;
            shape = Qt::PointingHandCursor;
        } else if (tickHolding(true, pos, pos) >= 0) {
            shape = Qt::PointingHandCursor;
        } else {
            part = HueBar;
            shape = Qt::SizeHorCursor;
        }
    } else if (QRectF(m_saturationBar).contains(pos) || tickHolding(false, pos, pos) >= 0) {
        if (pos.y() >= box.top() && pos.y() <= box.bottom()) {
            part = SaturationMarker;
            shape = Qt::PointingHandCursor;
        } else if (tickHolding(false, pos, pos) >= 0) {
            shape = Qt::PointingHandCursor;
        } else {
            part = SaturationBar;
            shape = Qt::SizeVerCursor;
        }
    }
    setCursor(shape);
    if (part == m_part)
        return false;
    m_part = part;
    update();
    return true;
}

void QVexColorSquare::storePositions()
{
    m_positions[0] = normalised(m_colors[0]);
    m_positions[1] = normalised(m_colors[1]);
}

void QVexColorSquare::putCursorAt(const QPointF &pos)
{
    const QPoint global = mapToGlobal(pos.toPoint());
    if (QScreen *screen = QGuiApplication::screenAt(global))
        QCursor::setPos(screen, global);
    else
        QCursor::setPos(global);
}

void QVexColorSquare::restoreCursor()
{
    // A blank cursor marks a drag that held it in place. After a marker drag it reappears on the
    // marker's new spot, after the square or a bar where the press was.
    if (cursor().shape() == Qt::BlankCursor) {
        const QPointF p = widgetPos(m_colors[0]);
        QPointF target;
        switch (m_part) {
        case SquareMarker:
            target = p;
            break;
        case HueMarker:
            target = QPointF(p.x(), QRectF(m_hueBar).center().y());
            break;
        case SaturationMarker:
            target = QPointF(QRectF(m_saturationBar).center().x(), p.y());
            break;
        case Square:
        case HueBar:
        case SaturationBar:
            target = m_pressPos;
            break;
        case None:
            break;
        }
        putCursorAt(target);
    }
    classify(mapFromGlobal(QCursor::pos()));
}

uchar QVexColorSquare::changeOf(Part part)
{
    // None also ends up at 2, so the colorChanged that follows a tick click carries 2.
    switch (part) {
    case HueBar:
    case HueMarker:
        return 0;
    case SaturationBar:
    case SaturationMarker:
        return 1;
    default:
        return 2;
    }
}

void QVexColorSquare::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressPos = event->localPos();
    m_anchor = m_pressPos;
    storePositions();
    // These drags are relative and pin the cursor, so it is hidden for their length. restoreCursor
    // recognises them by the blank shape.
    if (event->modifiers() == Qt::ShiftModifier || m_part == Square || m_part == HueBar
        || m_part == SaturationBar)
        setCursor(Qt::BlankCursor);
}

void QVexColorSquare::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->localPos();
    if (!(event->buttons() & Qt::LeftButton)) {
        classify(pos);
        return;
    }
    // The cursor put back on the anchor comes back as a move onto it.
    if (pos == m_anchor || m_part == None)
        return;

    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // Relative drags take the distance from the anchor and scale it down; the others let a marker
    // follow the mouse one to one.
    const bool relative = shift || m_part == Square || m_part == HueBar || m_part == SaturationBar;
    const QSizeF size = m_square.size();
    QPointF delta;
    QPointF clamped;
    QPointF point;
    if (relative) {
        // On a 164 pixel square, 10 pixels to the right add 10 / 164 * 0.1 = 0.0061 to the hue, or
        // 0.00061 with Shift.
        const double speed = shift ? 0.01 : 0.1;
        delta = QPointF((pos.x() - m_anchor.x()) / size.width() * speed,
                        (pos.y() - m_anchor.y()) / size.height() * speed);
        // A touch cannot hold the cursor: it drags from where it is.
        if (event->source() != Qt::MouseEventNotSynthesized)
            m_anchor = pos;
        else
            putCursorAt(m_anchor);
        // Without Shift the sum stays unrounded. On a 164 pixel square one pixel is worth 0.00061;
        // restarting from the rounded colour would turn each such move into a full 0.001.
        point = shift ? normalised(m_colors[0]) : m_positions[0];
    } else {
        const QRectF square(m_square);
        // The anchor is clamped along with the position, so movement beyond the edge adds nothing
        // and the way back counts from the edge.
        clamped = QPointF(qBound(square.left(), pos.x(), square.right()),
                          qBound(square.top(), pos.y(), square.bottom()));
        delta = QPointF((clamped.x() - m_anchor.x()) / size.width(), (clamped.y() - m_anchor.y()) / size.height());
        m_anchor = clamped;
        point = m_positions[0];
    }

    const bool moveX = m_part == Square || m_part == SquareMarker || m_part == HueBar || m_part == HueMarker;
    const bool moveY = m_part == Square || m_part == SquareMarker || m_part == SaturationBar
                       || m_part == SaturationMarker;
    if (moveX)
        point.rx() += delta.x();
    if (moveY)
        point.ry() += delta.y();
    // Kept in range so that a drag past the edge does not pile up distance that would have to be
    // undone before the marker moves again.
    if (relative && !shift) {
        point.setX(qBound(0.0, point.x(), 1.0));
        point.setY(qBound(0.0, point.y(), 1.0));
    }
    if (!relative) {
        // A marker held against an edge sits exactly on it.
        const QRectF square(m_square);
        // The marker may be grabbed off its centre: held 5 pixels to the right of it, the marker
        // would stop 5 pixels short of the right edge.
        if (moveX && clamped.x() <= square.left())
            point.setX(0.0);
        else if (moveX && clamped.x() >= square.right())
            point.setX(1.0);
        if (moveY && clamped.y() <= square.top())
            point.setY(0.0);
        else if (moveY && clamped.y() >= square.bottom())
            point.setY(1.0);
    }

    m_positions[0] = point;
    m_colors[0] = roundedColorAt(point, shift);
    emit colorChanging(m_colors[0], m_colors[1], changeOf(m_part));
    repaint();
}

void QVexColorSquare::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const QPointF pos = event->localPos();
    if (m_part == None) {
        // A tick is clicked only when the press and the release both hit it.
        const int i = tickHolding(true, m_pressPos, pos);
        if (i >= 0) {
            // Both colours take the tick's hue and keep their own saturation: tick 2 gives 2 / 6,
            // a third of the way round.
            for (QColor &c : m_colors)
                c.setHsvF(i / 6.0, c.hsvSaturationF(), c.valueF(), c.alphaF());
            emit colorChanging(m_colors[0], m_colors[1], 0);
            update();
        }
        const int j = tickHolding(false, m_pressPos, pos);
        if (j >= 0) {
            for (QColor &c : m_colors)
                c.setHsvF(std::max(c.hsvHueF(), 0.0), 1.0 - j / 4.0, c.valueF(), c.alphaF());
            emit colorChanging(m_colors[0], m_colors[1], 1);
            update();
        }
    }
    // Sent on each left release, even if no colour moved, and before the cursor goes back.
    emit colorChanged(changeOf(m_part));
    restoreCursor();
    QTooltipLabel::hideText();
}

void QVexColorSquare::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    const QPointF pos = event->localPos();
    int change = -1;
    if (QRectF(m_square).contains(pos)) {
        const QColor c = roundedColorAt(QPointF((pos.x() - m_square.left()) / m_square.width(),
                                                (pos.y() - m_square.top()) / m_square.height()),
                                        false);
        m_colors[0] = c;
        m_colors[1] = c;
        change = 2;
    } else if (QRectF(m_hueBar).contains(pos)) {
        const double hue = (pos.x() - m_hueBar.left()) / m_hueBar.width();
        for (QColor &c : m_colors)
            c = roundedColorAt(QPointF(hue, normalised(c).y()), false);
        change = 0;
    } else if (QRectF(m_saturationBar).contains(pos)) {
        const double y = (pos.y() - m_saturationBar.top()) / m_saturationBar.height();
        for (QColor &c : m_colors)
            c = roundedColorAt(QPointF(normalised(c).x(), y), false);
        change = 1;
    }
    if (change >= 0) {
        emit colorChanging(m_colors[0], m_colors[1], uchar(change));
        // The marker may have jumped under the cursor, so the part must be found again before a
        // drag can start.
        classify(pos);
        update();
    }
    // Qt delivers a double-click in place of the second press, so the start of a possible drag is
    // recorded here as well.
    storePositions();
    m_anchor = pos;
}

void QVexColorSquare::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Shift)
        setCursor(Qt::BlankCursor);
    QWidget::keyPressEvent(event);
}

void QVexColorSquare::keyReleaseEvent(QKeyEvent *event)
{
    // The square and the bars go on holding the cursor without Shift. A marker drag returns to
    // following the mouse, and the anchor must move with the restored cursor or the next move
    // would jump.
    if (event->key() == Qt::Key_Shift && m_part != Square && m_part != HueBar && m_part != SaturationBar) {
        restoreCursor();
        m_anchor = mapFromGlobal(QCursor::pos());
    }
    QWidget::keyReleaseEvent(event);
}

void QVexColorSquare::focusOutEvent(QFocusEvent *event)
{
    if (event->reason() != Qt::MouseFocusReason)
        m_part = None;
    QWidget::focusOutEvent(event);
}

void QVexColorSquare::leaveEvent(QEvent *event)
{
    QTooltipLabel::hideText();
    // A leave also comes while the held cursor is hidden on the square.
    if (!rect().contains(mapFromGlobal(QCursor::pos()))) {
        m_part = None;
        update();
    }
    QWidget::leaveEvent(event);
}

void QVexColorSquare::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const qreal ratio = devicePixelRatioF();
    // Built in device pixels so that ticks and bars stay sharp on a scaled display. A new QImage
    // holds undefined pixels, hence the transparent fill.
    m_background = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    m_background.setDevicePixelRatio(ratio);
    m_background.fill(Qt::transparent);
    QPainter painter(&m_background);
    painter.setRenderHint(QPainter::Antialiasing);

    QImage square(m_square.size(), QImage::Format_ARGB32);
    for (int i = 0; i < square.height(); ++i) {
        auto *line = reinterpret_cast<QRgb *>(square.scanLine(i));
        for (int n = 0; n < square.width(); ++n)
            line[n] = colorAt(QPointF(double(n) / square.width(), double(i) / square.height())).rgba();
    }
    painter.drawImage(m_square.topLeft(), square);

    QStyleOption option;
    option.initFrom(this);
    const QBrush window = option.palette.window();
    painter.setPen(Qt::NoPen);
    painter.setBrush(window);
    painter.drawRect(m_hueBar);
    painter.drawRect(m_saturationBar);

    painter.setPen(colorSquarePen(window.color(), colorSquareScaled(2)));
    for (int i = 0; i <= 6; ++i) {
        painter.setBrush(colorAt(QPointF(i / 6.0, 0.0)));
        painter.drawRect(hueTick(i));
    }
    painter.setBrush(m_lineColor);
    for (int j = 0; j <= 4; ++j)
        painter.drawRect(saturationTick(j));
}

void QVexColorSquare::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (!isEnabled())
        painter.setOpacity(0.3);
    painter.drawImage(0, 0, m_background);
    // An unset colour shows no markers.
    if (m_colors[0].valueF() < 1.0)
        return;
    QStyleOption option;
    option.initFrom(this);
    painter.setBrush(option.palette.window());
    if (!isEnabled() || !m_markersVisible)
        return;

    const auto s = colorSquareScaled;
    const QPointF p = widgetPos(m_colors[0]);
    const float a = s(9);
    // t is the flat base of the hue arrow below its bar, and l that of the saturation arrow to the
    // left of its bar; both tips lie 19 units towards the square.
    const float t = m_hueBar.top() - s(0.5) + s(9) + s(3);
    const float l = m_saturationBar.left() - s(0.5) - s(3);
    const float h = s(12) / 2;
    const QPen line = colorSquarePen(m_lineColor, s(2));
    const QPen hover = colorSquarePen(m_hoverColor, s(2));

    painter.setPen(line);
    if (m_square.top() < p.y() - a)
        painter.drawLine(QPointF(p.x(), m_square.top()), QPointF(p.x(), p.y() - a));
    // QRect::bottom() is one less than the true edge, hence the + 1.0. Near the bottom the line
    // starts at that edge instead of at the circle's lower side, which is clipped away.
    painter.drawLine(QPointF(p.x(), std::min(p.y() + a, m_square.bottom() + 1.0)), QPointF(p.x(), t - s(19)));
    const QPointF hueArrow[] = {{p.x() - h, t},
                                {p.x() - h, t - s(12.5)},
                                {p.x(), t - s(19)},
                                {p.x() + h, t - s(12.5)},
                                {p.x() + h, t}};
    painter.setPen(m_part == HueMarker ? hover : line);
    painter.drawPolygon(hueArrow, 5);

    painter.setPen(line);
    painter.drawLine(QPointF(l + s(19), p.y()), QPointF(std::max(m_square.left() - 1.0, p.x() - a), p.y()));
    if (m_square.right() > p.x() + a)
        painter.drawLine(QPointF(p.x() + a, p.y()), QPointF(m_square.right(), p.y()));
    const QPointF saturationArrow[] = {{l, p.y() - h},
                                       {l + s(12.5), p.y() - h},
                                       {l + s(19), p.y()},
                                       {l + s(12.5), p.y() + h},
                                       {l, p.y() + h}};
    painter.setPen(m_part == SaturationMarker ? hover : line);
    painter.drawPolygon(saturationArrow, 5);

    painter.setPen(Qt::NoPen);
    painter.setBrush(m_part == SaturationMarker ? m_hoverColor : m_fillColor);
    painter.drawRoundedRect(QRectF(m_saturationBar.left() - s(0.5), p.y() - s(4) / 2, s(9), s(4)), s(2), s(2));
    painter.setBrush(m_part == HueMarker ? m_hoverColor : m_fillColor);
    painter.drawRoundedRect(QRectF(p.x() - s(4) / 2, m_hueBar.top() - s(0.5), s(4), s(9)), s(2), s(2));

    // Set last because it clips what is drawn afterwards; the circle is cut at the square's edge,
    // with a pixel to spare.
    painter.setClipRect(m_square.adjusted(-1, -1, 1, 1));
    painter.setPen(colorSquarePen(m_lineColor, s(3)));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(p, a, a);
}
