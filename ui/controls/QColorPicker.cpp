/*
 * A popup that changes a colour by relative mouse movement while the hidden cursor is held at the
 * point where it was opened. Each move is measured from the last position, turned into a fraction
 * of the bar or slide, applied by moveGrey or moveColor, and announced with colorChanging;
 * releasing the mouse announces colorChanged and closes the popup. Vertical movement changes the
 * brightness of a grey or the hue of a colour, and horizontal movement runs a colour from white
 * through the pure hue to black. Unrounded positions are kept beside the colour so that small
 * moves add up while snapping.
 */
#include "QColorPicker.h"

#include "QVexStyle.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

QPen colorPickerPen(const QColor &color, double width)
{
    return QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

QColorPicker::QColorPicker(int index, const QColor &color, int mode, QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_mode(mode)
    , m_index(index)
    , m_color(color)
    , m_start(QCursor::pos())
    , m_hue(color.hsvHueF())
    , m_brightness(color.valueF())
{
    setObjectName(QStringLiteral("ColorPickerPopup"));
    // The popup deletes itself after closing, so an owner must not keep using its pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::BlankCursor);
    const double saturation = color.hsvSaturationF();
    // One number for white to black: -1 is white, 0 the pure hue, 1 black. Saturation 0.25 gives
    // -0.75; full saturation with value 0.25 gives 0.75.
    m_axis = saturation != 1.0 ? saturation - 1.0 : 1.0 - color.valueF();
}

void QColorPicker::setFrameColors(const QColor &background, const QColor &outline)
{
    // Asks for no repaint, so the colours are best set before the popup is shown.
    m_background = background;
    m_outline = outline;
}

void QColorPicker::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int m = QVexStyle::scaledLength(61);
    // The arrow's 12 pixels are not scaled.
    m_frame = QRect(m, m_arrowSide == 1 ? 0 : 12, width() - 2 * m, height() - 12);
    const int barHeight = m_frame.height() - QVexStyle::scaledLength(40);
    const QPoint centre = m_frame.center();
    m_bar = QRect(centre.x() - 4, centre.y() - barHeight / 2, 8, barHeight);
    m_barGradient = QLinearGradient(m_bar.topLeft(), m_bar.bottomLeft());
    if (greyMode()) {
        m_barGradient.setColorAt(0.0, Qt::white);
        m_barGradient.setColorAt(1.0, Qt::black);
    } else {
        const Qt::GlobalColor hues[] = {Qt::red, Qt::yellow, Qt::green, Qt::cyan, Qt::blue, Qt::magenta, Qt::red};
        // Seven stops a sixth apart, the same steps to which moveColor rounds the hue when
        // snapping.
        for (int i = 0; i < 7; ++i)
            m_barGradient.setColorAt(i / 6.0, hues[i]);
        m_slide = QRectF(0, 0, QVexStyle::scaledLength(80), QVexStyle::scaledLength(8));
    }
    // The first move is measured from the opening point, expressed in the popup's own coordinates.
    m_last = mapFromGlobal(m_start);
}

void QColorPicker::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->pos();
    // Putting the cursor back comes in as a move onto the last position.
    if (p == m_last)
        return;
    const double speed = event->modifiers() & Qt::ShiftModifier ? 0.1 : 1.0;
    const bool snap = event->modifiers() & Qt::ControlModifier;
    // Ten pixels down a bar 100 high make 0.1, or 0.01 with Shift. The lower bound of 1 avoids
    // dividing by zero.
    const double e = (p.y() - m_last.y()) / double(std::max(m_bar.height(), 1)) * speed;
    if (greyMode()) {
        moveGrey(e, snap);
    } else {
        const double f = (p.x() - m_last.x()) / std::max(m_slide.width(), 1.0) * speed;
        moveColor(e, f, snap);
    }
    // Comes after the deltas are taken, since it resets m_last, the point they are measured from.
    holdCursor();
    emit colorChanging(m_index, m_color);
    repaint();
}

void QColorPicker::moveGrey(double e, bool snap)
{
    double value;
    if (snap) {
        // Keeps the unrounded brightness, or small moves would be rounded away. From 0.5, three
        // moves of 0.05 down show 0.5, 0.5 and then 0.25, as 0.35 * 4 rounds to 1.
        m_brightness = qBound(0.0, m_brightness - e, 1.0);
        value = std::round(m_brightness * 4) * 0.25;
    } else {
        value = qBound(0.0, m_color.valueF() - e, 1.0);
        m_brightness = value;
    }
    m_color = QColor::fromHsvF(0.0, 0.0, value, 1.0);
}

void QColorPicker::moveColor(double e, double f, bool snap)
{
    // On the white-to-black axis one of the two is always full.
    double hue;
    double saturation = 1.0;
    double value = 1.0;
    if (snap) {
        // A grey reports its hue as -1, so a small first move is bounded to 0, which is red.
        m_hue = qBound(0.0, m_hue + e, 1.0);
        hue = std::round(m_hue * 6) / 6;
        m_axis = qBound(-1.0, m_axis + f, 1.0);
        // Quarter steps: an axis of -0.3 rounds to -0.25 and gives saturation 0.75 at full value;
        // 0.6 rounds to 0.5 and gives value 0.5 at full saturation.
        const double a = std::round(m_axis * 4) * 0.25;
        if (a >= 0.0)
            value = 1.0 - a;
        else
            saturation = 1.0 + a;
    } else {
        hue = qBound(0.0, m_color.hsvHueF() + e, 1.0);
        m_hue = hue;
        const double s = m_color.hsvSaturationF();
        const double v = m_color.valueF();
        // Right darkens a saturated colour and saturates a pale one; left
        // pales a bright colour and brightens a dark one.
        const bool changesValue = f >= 0.0 ? s == 1.0 : v != 1.0;
        // The component not chosen here goes to full. One move stops at the pure hue and does not
        // cross it: saturation 0.9 moved by 0.3 ends at 1, and only the next move to the right
        // darkens.
        if (changesValue) {
            value = qBound(0.0, v - f, 1.0);
            m_axis = 1.0 - value;
        } else {
            saturation = qBound(0.0, s + f, 1.0);
            m_axis = saturation - 1.0;
        }
    }
    // Built from HSV, the colour keeps its hue even at saturation or value 0, so going to white or
    // black and back does not lose it.
    m_color = QColor::fromHsvF(hue, saturation, value, 1.0);
}

void QColorPicker::holdCursor()
{
    if (QScreen *screen = QGuiApplication::screenAt(m_start))
        QCursor::setPos(screen, m_start);
    else
        QCursor::setPos(m_start);
    // The move event caused by setting the cursor arrives at this position and is ignored by
    // mouseMoveEvent.
    m_last = mapFromGlobal(m_start);
}

void QColorPicker::mouseReleaseEvent(QMouseEvent *)
{
    emit colorChanged(m_index, m_color);
    // Deletion on close is deferred to the event loop, so the members can still be used in the
    // lines below.
    close();
    holdCursor();
    setCursor(Qt::ArrowCursor);
}

void QColorPicker::paintFrame(QPainter &painter)
{
    const int b = QVexStyle::scaledLength(1);
    const double l = QVexStyle::scaledLength(12);
    const double w = width();
    const double h = height();
    const QRectF frame = QRectF(m_frame).adjusted(b, b, -b, -b);
    painter.setBrush(m_background);
    painter.setPen(colorPickerPen(m_outline, b));
    painter.drawRect(frame);

    const bool bottom = m_arrowSide == 1;
    // Tip and base, and the way into the popup from them.
    const double tipY = bottom ? h : 0.0;
    const double baseY = bottom ? h - l : l;
    const double in = bottom ? -1.0 : 1.0;
    const QPointF arrow[] = {{w / 2 - l, baseY}, {w / 2, tipY}, {w / 2 + l, baseY}};
    // No pen here: the arrow is filled with the background brush set above, and covers the frame's
    // edge where it joins it.
    painter.setPen(Qt::NoPen);
    painter.drawPolygon(arrow, 3);

    // The outline leaves the frame where the arrow's sides cross its edge:
    // past ratio 1 the scaled arrow reaches into the frame, whose gap for
    // it is not scaled.
    const double edgeY = bottom ? frame.bottom() : frame.top();
    // The arrow's sides slope at 45 degrees, so its half width equals the distance from the tip.
    // With l = 24 and the edge 14 from the tip, half is 13, matching a tip drawn one pixel further
    // in.
    const double half = std::min(qAbs(tipY - edgeY), l) - 1;
    QPolygonF outline;
    const QPointF arrowIn[] = {{w / 2 - half, edgeY}, {w / 2, tipY + in}, {w / 2 + half, edgeY}};
    if (bottom) {
        // The points run clockwise, so the arrow on the bottom edge is entered from right to left.
        outline << frame.topLeft() << frame.topRight() << frame.bottomRight() << arrowIn[2] << arrowIn[1]
                << arrowIn[0] << frame.bottomLeft();
    } else {
        outline << frame.topLeft() << arrowIn[0] << arrowIn[1] << arrowIn[2] << frame.topRight()
                << frame.bottomRight() << frame.bottomLeft();
    }
    painter.setPen(colorPickerPen(m_outline, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(outline);
}

void QColorPicker::paintMarker(QPainter &painter, double y)
{
    const int side = QVexStyle::scaledLength(20);
    const double radius = QVexStyle::scaledLength(3);
    const QRectF marker(QRectF(m_bar).center().x() - side / 2.0, y - side / 2.0, side, side);
    // Sets only the brush; the outline uses the pen the caller left active.
    painter.setBrush(m_color);
    painter.drawRoundedRect(marker, radius, radius);
}

void QColorPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFrame(painter);

    const QPen black = colorPickerPen(Qt::black, QVexStyle::scaledLength(2));
    painter.setPen(black);
    painter.setBrush(m_barGradient);
    painter.drawRect(m_bar);
    if (greyMode()) {
        paintMarker(painter, m_bar.top() + m_bar.height() * (1.0 - m_color.valueF()));
        return;
    }

    const double hue = m_color.hsvHueF();
    const double saturation = m_color.hsvSaturationF();
    const double value = m_color.valueF();
    // A grey has no hue: its marker sits at the top.
    const double y = m_bar.top() + std::max(hue, 0.0) * m_bar.height();
    const double slideWidth = m_slide.width();
    // The marker stays on the bar and the slide shifts beneath it. With a slide 80 wide,
    // saturation 0.5 moves it 20 to the left, so the marker stands at 60, halfway between the pure
    // hue at 40 and white at 80. Value 0 moves it 40 to the right, under its black end.
    double left = QRectF(m_bar).center().x() - slideWidth / 2;
    if (saturation != 1.0)
        left -= slideWidth * (1.0 - saturation) / 2;
    else
        left += slideWidth * (1.0 - value) / 2;
    const QRectF slide(left, y - m_slide.height() / 2, slideWidth, m_slide.height());
    const QColor pure = QColor::fromHsvF(std::max(hue, 0.0), 1.0, 1.0);
    const double middle = slide.center().x();
    QLinearGradient dark(slide.left(), 0, middle, 0);
    dark.setColorAt(0.0, Qt::black);
    dark.setColorAt(1.0, pure);
    QLinearGradient light(middle, 0, slide.right(), 0);
    light.setColorAt(0.0, pure);
    light.setColorAt(1.0, Qt::white);
    painter.setPen(Qt::NoPen);
    painter.fillRect(QRectF(slide.left(), slide.top(), slideWidth / 2, slide.height()), dark);
    painter.fillRect(QRectF(middle, slide.top(), slideWidth / 2, slide.height()), light);
    painter.setPen(black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(slide);
    // Painted last so that it lies over both the bar and the slide.
    paintMarker(painter, y);
}
