/*
 * Shows a round picker with hue as the angle, saturation as the distance from the centre, and
 * value fixed at 1. setScale fixes the size, the resize builds the background and its gradients,
 * and colorAt and positionOf convert between points and colours using the radius kept there. A
 * press or drag goes through pickAt, which moves the marker and emits colorChanged; setColor moves
 * it without a signal.
 */
#include "QVexColorWheel.h"

#include "QTouchToMouseEventFilter.h"
#include "QVexStyle.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kColorWheelPi = 3.14159265358979323846;

int colorWheelSide(float factor)
{
    return qRound(QVexStyle::scaledLength(218) * factor);
}

} // namespace

QVexColorWheel::QVexColorWheel(QWidget *parent)
    : QWidget(parent)
    , m_backgroundColor(QApplication::palette().color(QPalette::Base))
    , m_markerOutlineColor(QApplication::palette().color(QPalette::AlternateBase))
{
    setObjectName(QStringLiteral("QVexColorWheel"));
    setAttribute(Qt::WA_AcceptTouchEvents);
    installEventFilter(QTouchToMouseEventFilter::instance());
    setMouseTracking(true);
    setScale(1.0f);
}

void QVexColorWheel::setColor(const QColor &color)
{
    m_color = color;
    m_marker = positionOf(color);
    update();
}

void QVexColorWheel::setScale(float factor)
{
    // Set before the size, because the resize handler computes the radius and origin from the
    // margin. At unscaled sizes and factor 1 the margin of 16 leaves room for the marker's radius
    // of 12 and half its pen when it sits on the rim.
    m_margin = QVexStyle::scaledLength(16) * double(factor);
    m_markerHalfSize = QVexStyle::scaledLength(16) * double(factor);
    m_markerRadius = QVexStyle::scaledLength(12) * double(factor);
    m_markerPenWidth = QVexStyle::scaledLength(2) * double(factor);
    const int side = colorWheelSide(factor);
    setFixedSize(side, side);
}

void QVexColorWheel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A width of 218 and a margin of 16 give radius 93 and centre (109, 109). The marker comes
    // last, since positionOf reads the gradient radius that buildBackground sets.
    m_radius = int((width() - 2.0 * m_margin) * 0.5);
    m_origin = QPoint(int(m_margin), int(m_margin));
    buildBackground();
    m_marker = positionOf(m_color);
    update();
}

void QVexColorWheel::buildBackground()
{
    const qreal ratio = devicePixelRatioF();
    m_background = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    m_background.setDevicePixelRatio(ratio);
    m_background.fill(Qt::transparent);

    const QRectF area(rect());
    const QPointF centre = area.center();
    m_hueGradient = QConicalGradient(centre, 90.0);
    // The conical gradient runs anticlockwise from the top, so the hues are listed backwards;
    // colorAt and positionOf rely on this order.
    const Qt::GlobalColor hues[] = {Qt::red, Qt::magenta, Qt::blue, Qt::cyan, Qt::green, Qt::yellow, Qt::red};
    for (int i = 0; i < 7; ++i)
        m_hueGradient.setColorAt(i / 6.0, hues[i]);
    m_saturationGradient = QRadialGradient(centre, m_radius);
    m_saturationGradient.setColorAt(0.0, Qt::white);
    m_saturationGradient.setColorAt(1.0, Qt::transparent);

    QPainter painter(&m_background);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_backgroundColor);
    painter.drawEllipse(area);
    const QRectF disc = area.adjusted(m_margin, m_margin, -m_margin, -m_margin);
    painter.setBrush(m_hueGradient);
    painter.drawEllipse(disc);
    painter.setBrush(m_saturationGradient);
    painter.drawEllipse(disc);
}

QColor QVexColorWheel::colorAt(const QPoint &pos) const
{
    const QPoint q = pos - m_origin;
    const double dx = q.x() - m_radius;
    // y is flipped to point up, and the angle is counted anticlockwise from the top. With radius
    // 93, a point 93 to the right of the centre has angle 3/2 pi, so hue 0.25, and saturation 1.
    const double dy = m_radius - q.y();
    const double outer = m_saturationGradient.radius();
    const double distance = outer > 0.0 ? std::hypot(dx, dy) / outer : 0.0;
    double angle = std::atan2(dy, dx) - kColorWheelPi / 2;
    if (angle < 0.0)
        angle += 2 * kColorWheelPi;
    return QColor::fromHsvF(1.0 - angle / (2 * kColorWheelPi), std::min(distance, 1.0), 1.0, 1.0);
}

QPoint QVexColorWheel::positionOf(const QColor &color) const
{
    // A grey has no hue (-1) but saturation 0, which puts it at the centre.
    const double length = m_saturationGradient.radius() * color.hsvSaturationF();
    // Undoes colorAt: hue 0.25 gives an angle of 2 pi, so the marker lies straight to the right of
    // the centre.
    const double a = (1.0 - color.hsvHueF()) * 2 * kColorWheelPi + kColorWheelPi / 2;
    return QPoint(m_radius + m_origin.x() + qRound(length * std::cos(a)),
                  m_origin.y() + m_radius - qRound(length * std::sin(a)));
}

void QVexColorWheel::pickAt(const QPoint &pos)
{
    m_color = colorAt(pos);
    const QPoint q = pos - m_origin;
    const bool inside = std::hypot(q.x() - m_radius, q.y() - m_radius) <= m_saturationGradient.radius();
    // Inside the disc the clicked pixel is kept, as going through the colour and back could round
    // it to a neighbour. Outside, the marker is pulled to the rim, where saturation is 1.
    m_marker = inside ? pos : positionOf(m_color);
    emit colorChanged(m_color);
    update();
}

void QVexColorWheel::updateHover(const QPoint &pos)
{
    const int side = int(2 * m_markerHalfSize);
    const QRectF box(m_marker.x() - m_markerHalfSize, m_marker.y() - m_markerHalfSize, side, side);
    const bool hovered = box.contains(pos);
    setCursor(hovered ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
}

void QVexColorWheel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_pressed = true;
    pickAt(event->pos());
    updateHover(event->pos());
}

void QVexColorWheel::mouseMoveEvent(QMouseEvent *event)
{
    // A touch drag comes without a held button: the press flag says it is one.
    if (m_pressed)
        pickAt(event->pos());
    else
        updateHover(event->pos());
}

void QVexColorWheel::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressed = false;
    updateHover(event->pos());
}

void QVexColorWheel::paintEvent(QPaintEvent *)
{
    // A move to a screen with another pixel ratio need not resize the widget, so the image is
    // checked here too.
    if (!qFuzzyCompare(m_background.devicePixelRatioF(), devicePixelRatioF()))
        buildBackground();
    QPainter painter(this);
    painter.setBackgroundMode(Qt::OpaqueMode);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawImage(QRectF(rect()), m_background);
    painter.setPen(QPen(m_markerOutlineColor, m_markerPenWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(m_color);
    painter.drawEllipse(QPointF(m_marker), m_markerRadius, m_markerRadius);
}
