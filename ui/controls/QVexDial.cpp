/*
 * Draws a rotary knob and turns drags, wheel steps and double-clicks into integer steps, which
 * floatValue() maps onto a float range. Each change goes through the base class's value; its
 * integer signal reaches onValueChanged(), which passes it on as a float and, outside a drag, as a
 * finished change. setDialSize() fixes the lengths from which updateGeometryRects() derives the
 * shapes that paintEvent() draws. Press, move and release share m_pressed, and a move without a
 * press changes nothing.
 */
#include "QVexDial.h"

#include "QTooltipLabel.h"
#include "QTouchToMouseEventFilter.h"
#include "QVexStyle.h"

#include <QGuiApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QtMath>

#include <cmath>

namespace {

// Without a style (tools, tests) lengths stay as given.
double dialScaled(float length, bool integral)
{
    if (const QVexStyle* style = QVexStyle::instance())
        return style->scaled(length, integral);
    return integral ? qRound(length) : length;
}

// Halves go towards positive infinity: -2.5 gives -2, where std::round would give -3.
int dialRoundHalfUp(double x)
{
    return int(std::floor(x + 0.5));
}

// Moves made from a touch cannot hold the cursor: the touch filter's carry
// no held button, and Qt marks its own translations as synthesized.
bool dialMoveFromTouch(const QMouseEvent* event)
{
    return event->source() != Qt::MouseEventNotSynthesized || !(event->buttons() & Qt::LeftButton);
}

} // namespace

QVexDial::QVexDial(QWidget* parent)
    : QDial(parent)
{
    setSingleStep(m_steps / 100);
    setPageStep(m_steps / 100);
    setRange(0, m_steps);
    // Qt delivers moves with no button held only to a widget that tracks the mouse, and the touch
    // filter's moves hold none.
    setMouseTracking(true);
    setWrapping(false);
    resetColors();
    setDialSize(int(dialScaled(42, true)));
    connect(this, &QAbstractSlider::valueChanged, this, &QVexDial::onValueChanged);
    setAttribute(Qt::WA_AcceptTouchEvents);
    installEventFilter(QTouchToMouseEventFilter::instance());
}

void QVexDial::setFloatRange(float minimum, float maximum, int steps)
{
    m_floatMode = true;
    m_floatMinimum = minimum;
    m_floatMaximum = maximum;
    m_steps = steps == -1 ? 10000 : steps;
    setSingleStep(m_steps / 100);
    setPageStep(m_steps / 100);
    setRange(0, m_steps);
}

float QVexDial::floatValue() const
{
    return float(value()) / float(m_steps) * (m_floatMaximum - m_floatMinimum) + m_floatMinimum;
}

// The inverse of floatValue(): in a range of -1..1 with 10000 steps, 0.5 lies at 1.5 / 2 = 0.75 of
// the span, which is step 7500.
int QVexDial::stepOf(float value) const
{
    const float span = m_floatMaximum - m_floatMinimum;
    // Equal bounds hold the minimum instead of dividing by zero.
    const double fraction = span != 0.0f ? double(value - m_floatMinimum) / double(span) : 0.0;
    return dialRoundHalfUp(fraction * m_steps);
}

float QVexDial::setFloatValue(float value)
{
    // This is the value of the current step, so setting what floatValue() returned does nothing.
    const float before = floatValue();
    if (value != before)
        setValue(stepOf(value));
    return before;
}

void QVexDial::setDefaultFloatValue(float value)
{
    // Stored as a step worked out from the range in force now, so setFloatRange() has to come
    // first.
    m_defaultValue = stepOf(value);
}

void QVexDial::resetToDefault()
{
    // A wrapping dial would take -1 for its maximum.
    setValue(m_defaultValue == -1 ? minimum() : m_defaultValue);
}

void QVexDial::setAngles(int travel, int start)
{
    m_travelAngle = travel;
    m_startAngle = start;
    setWrapping(travel == 360);
}

void QVexDial::setDialSize(int size)
{
    // The lengths are meant for a dial of 42 and stretched by this factor: without a style, a size
    // of 84 gives 2 and an arc diameter of 76.
    const double factor = size / dialScaled(42, true);
    m_outerSize = dialScaled(42, false) * factor;
    m_arcDiameter = dialScaled(38, false) * factor;
    m_arcWidth = dialScaled(1.5f, false) * factor;
    m_knobDiameter = dialScaled(25, true) * factor;
    m_knobOutlineWidth = dialScaled(2.5f, false) * factor;
    m_needleLength = dialScaled(7.5f, false) * factor;
    m_needleRadius = dialScaled(6.5f, false) * factor;
    m_needleWidth = dialScaled(3.5f, false) * factor;
    m_needleOutline = dialScaled(1, false) * factor;
    setFixedSize(size, size);
    // A hidden dial gets its resize event only when shown.
    updateGeometryRects();
    update();
}

void QVexDial::setArcMode(int mode)
{
    m_arcMode = mode;
    update();
}

void QVexDial::setGradient(const QConicalGradient& gradient)
{
    m_hasGradient = true;
    m_gradient = gradient;
    // The caller's centre is replaced by the dial's; updateGeometryRects() repeats this after a
    // resize.
    m_gradient.setCenter(width() / 2, height() / 2);
    update();
}

void QVexDial::setColors(const ColorSet& colors)
{
    m_colorSets[NormalSet] = colors;
    update();
}

void QVexDial::setAccentColor(const QColor& color)
{
    m_colorSets[NormalSet][NeedleColor] = color;
    m_colorSets[NormalSet][ArcColor] = color;
    update();
}

void QVexDial::resetColors()
{
    const QPalette palette = QGuiApplication::palette();
    m_colorSets[NormalSet] = {palette.color(QPalette::Base), palette.color(QPalette::Button),
                              palette.color(QPalette::AlternateBase), palette.color(QPalette::HighlightedText)};
    m_colorSets[HoverSet] = {palette.color(QPalette::Base), palette.color(QPalette::HighlightedText),
                             palette.color(QPalette::HighlightedText), palette.color(QPalette::HighlightedText)};
    m_colorSets[DisabledSet] = {palette.color(QPalette::Base),
                                palette.color(QPalette::Disabled, QPalette::Button),
                                palette.color(QPalette::Disabled, QPalette::AlternateBase),
                                palette.color(QPalette::Disabled, QPalette::Button)};
    update();
}

void QVexDial::showTipText(const QString& text)
{
    QTooltipLabel::showText(text, mapToGlobal(tipPlace()));
}

// QWidget::setEnabled() is not virtual, so this runs only for calls made on a QVexDial;
// changeEvent() covers the other ways, such as a disabled parent.
void QVexDial::setEnabled(bool enabled)
{
    m_currentSet = enabled ? NormalSet : DisabledSet;
    QDial::setEnabled(enabled);
}

void QVexDial::onValueChanged(int)
{
    if (m_floatMode)
        emit valueChanged(double(floatValue()));
    // During a drag the finished signal is held back until mouseReleaseEvent() sends it; a wheel
    // step reports it at once.
    if (!m_pressed)
        emit valueHasChanged();
}

// QDial's own handler is not called, since it would turn the dial to the angle of the click;
// sliderPressed() therefore has to be emitted here.
void QVexDial::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_lastPos = event->pos();
    m_pressCursorPos = QCursor::pos();
    setCursor(Qt::BlankCursor);
    emit sliderPressed();
}

void QVexDial::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed)
        return;
    // y grows downwards, so an upward move gives a positive dy and raises the value.
    const int dy = m_lastPos.y() - event->pos().y();
    if (dy == 0)
        return;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    int next;
    // One step per pixel here; otherwise a hundred, rounded down to a multiple of 100. From 5050,
    // one pixel up gives 5150 / 100 * 100 = 5100, one down gives 5000 and the next one down 4900.
    if (!m_floatMode || shift) {
        next = value() + dy;
    } else if (value() % 100 != 0 && dy < 0) {
        // The first step down lands on the grid instead of jumping past it.
        next = value() / 100 * 100;
    } else {
        next = (value() + 100 * dy) / 100 * 100;
    }
    if (dialMoveFromTouch(event)) {
        m_lastPos = event->pos();
    } else {
        // The move caused by putting the cursor back arrives at m_lastPos, so its dy is 0 and it
        // ends at the test above.
        QCursor::setPos(m_pressCursorPos);
        m_lastPos = mapFromGlobal(m_pressCursorPos);
    }
    // With a maximum of 10000, 10000 becomes 0 and 10100 becomes 100. A maximum of 0 would make
    // the remainder divide by zero.
    if (wrapping() && maximum() != 0)
        next %= maximum();
    setValue(next);
    showValueTip();
}

void QVexDial::mouseReleaseEvent(QMouseEvent*)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    QCursor::setPos(m_pressCursorPos);
    setCursor(Qt::ArrowCursor);
    // Sent even if the drag left the value as it was.
    emit valueHasChanged();
    emit sliderReleased();
}

void QVexDial::mouseDoubleClickEvent(QMouseEvent*)
{
    if (m_defaultValue != -1)
        setValue(m_defaultValue);
}

void QVexDial::wheelEvent(QWheelEvent* event)
{
    QDial::wheelEvent(event);
    showValueTip();
}

void QVexDial::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift) {
        // Only the tip text depends on m_fine, so it is set before the tip is built; a drag reads
        // Shift from its own events.
        m_fine = true;
        showValueTip();
    }
    // The dial's value has no keyboard control.
    QWidget::keyPressEvent(event);
}

void QVexDial::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift) {
        m_fine = false;
        showValueTip();
    }
    QWidget::keyReleaseEvent(event);
}

void QVexDial::focusOutEvent(QFocusEvent* event)
{
    if (event->reason() != Qt::MouseFocusReason)
        m_pressed = false;
    setCursor(Qt::ArrowCursor);
    QDial::focusOutEvent(event);
}

void QVexDial::enterEvent(QEvent* event)
{
    if (isEnabled()) {
        showValueTip();
        m_currentSet = HoverSet;
        update();
    }
    QDial::enterEvent(event);
}

void QVexDial::leaveEvent(QEvent* event)
{
    if (isEnabled()) {
        m_currentSet = NormalSet;
        // With its own tip off the dial leaves the label alone, as the owner may be showing a tip
        // there.
        if (m_showTip)
            QTooltipLabel::hideText();
        m_pressed = false;
        update();
    }
    QDial::leaveEvent(event);
}

void QVexDial::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        m_currentSet = isEnabled() ? NormalSet : DisabledSet;
    QDial::changeEvent(event);
}

void QVexDial::resizeEvent(QResizeEvent* event)
{
    QDial::resizeEvent(event);
    updateGeometryRects();
}

void QVexDial::updateGeometryRects()
{
    const QPointF centre(width() / 2.0, height() / 2.0);
    m_knobRect = QRectF(0, 0, m_knobDiameter, m_knobDiameter);
    m_knobRect.moveCenter(centre);
    m_arcRect = QRectF(0, 0, m_arcDiameter, m_arcDiameter);
    m_arcRect.moveCenter(centre);
    if (m_hasGradient)
        m_gradient.setCenter(width() / 2, height() / 2);
    // The needle is rebuilt here even at an unchanged angle, because the centre may have moved;
    // paintEvent() rebuilds it only for a new angle.
    m_lastNeedleAngle = qDegreesToRadians(double(needleDegrees()));
    updateNeedle(m_lastNeedleAngle);
}

double QVexDial::valueFraction() const
{
    if (maximum() == minimum())
        return 0.0;
    return double(value() - minimum()) / double(maximum() - minimum());
}

// These angles grow clockwise, hence the negated start: with the default angles, halfway is 300 *
// 0.5 - 240 = -90, straight up. The cast leaves whole degrees, so a small change of value may not
// move the needle.
int QVexDial::needleDegrees() const
{
    return int(m_travelAngle * valueFraction() - m_startAngle);
}

void QVexDial::updateNeedle(double radians)
{
    const double cx = width() / 2.0;
    const double cy = height() / 2.0;
    const double c = std::cos(radians);
    const double s = std::sin(radians);
    const double outer = m_needleRadius + m_needleLength;
    m_needle = QLineF(cx + m_needleRadius * c, cy + m_needleRadius * s, cx + outer * c, cy + outer * s);
}

QPoint QVexDial::tipPlace() const
{
    const QPoint centre = rect().center();
    if (!m_tipOffset.isNull())
        return centre + m_tipOffset;
    // Three quarters of the way to the corner: at 42 by 42 pixels the centre is 20, 21 * 0.75 =
    // 15.75 rounds to 16, and the tip goes to 36, 36.
    const QPointF corner = QPointF(rect().bottomRight() - centre) * 0.75;
    return centre + QPoint(dialRoundHalfUp(corner.x()), dialRoundHalfUp(corner.y()));
}

void QVexDial::showValueTip()
{
    if (!m_showTip)
        return;
    if (QToolTip::isVisible())
        QToolTip::hideText();
    QTooltipLabel::showText(valueTipText(), mapToGlobal(tipPlace()));
}

QString QVexDial::valueTipText() const
{
    if (!m_floatMode)
        return m_tipPrefix + QString::number(value());
    const float v = floatValue();
    // Counts hundredths of a percent: 0.5 gives 5000, a multiple of 100, and shows as 50%, while
    // 0.5025 gives 5025 and shows as 50.25%.
    const int n = dialRoundHalfUp(double(v) * 10000.0);
    if (n % 100 != 0 || m_fine)
        return m_tipPrefix + QString::number(double(v) * 100.0, 'f', 2) + QLatin1Char('%');
    return m_tipPrefix + QString::number(dialRoundHalfUp(double(v) * 100.0)) + QLatin1Char('%');
}

void QVexDial::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setPen(Qt::NoPen);
    painter.setBrush(color(KnobColor));
    painter.drawEllipse(m_knobRect);

    QPen outline(color(OutlineColor), m_knobOutlineWidth);
    outline.setCapStyle(Qt::RoundCap);
    painter.setPen(outline);
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(m_knobRect);

    const double angle = qDegreesToRadians(double(needleDegrees()));
    if (angle != m_lastNeedleAngle) {
        m_lastNeedleAngle = angle;
        updateNeedle(angle);
    }
    // The wider stroke in the knob colour goes first and leaves a rim around the needle, also
    // where it crosses the knob's outline.
    QPen needle(color(KnobColor), m_needleWidth + 2 * m_needleOutline);
    needle.setCapStyle(Qt::RoundCap);
    painter.setPen(needle);
    painter.drawLine(m_needle);
    needle.setColor(color(NeedleColor));
    needle.setWidthF(m_needleWidth);
    painter.setPen(needle);
    painter.drawLine(m_needle);

    // Qt's arcs run counter-clockwise for positive spans, in 16ths of a degree.
    int start = 0;
    int span = 0;
    switch (m_arcMode) {
    case 0:
        start = m_startAngle * 16;
        span = -m_travelAngle * 16;
        break;
    case 1:
        start = m_startAngle * 16;
        // Negative spans run clockwise: at half the default travel this is -2400, or 150 degrees
        // from the start.
        span = -dialRoundHalfUp(m_travelAngle * valueFraction() * 16);
        break;
    case 2:
        // With the default angles the arc starts at (240 - 150) * 16 = 1440, the top. A fraction
        // of 0.75 spans -1200, 75 degrees clockwise, and 0.25 spans 1200 the other way.
        start = (m_startAngle - m_travelAngle / 2) * 16;
        span = -dialRoundHalfUp((valueFraction() - 0.5) * m_travelAngle * 16);
        break;
    default:
        break;
    }
    QPen arc(m_hasGradient ? QBrush(m_gradient) : QBrush(color(ArcColor)), m_arcWidth);
    arc.setCapStyle(Qt::RoundCap);
    painter.setPen(arc);
    painter.drawArc(m_arcRect, start, span);
}
