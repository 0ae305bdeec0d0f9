/*
 * Paints a slider by hand and handles its mouse drags, with the integer of QAbstractSlider as the
 * one stored value. In float mode that integer counts steps across the float range, and floats are
 * computed from it on demand. m_handle is the handle's rectangle; positionOfValue() and
 * valueAtPosition() convert between its leading edge and the value. During a drag the mouse
 * handlers place the handle and then set the value. Outside one, a change comes back through
 * onValueChanged(), which moves the handle and emits valueHasChanged; a drag emits that on
 * release.
 */
#include "QVexSlider.h"

#include "QTooltipLabel.h"
#include "QTouchToMouseEventFilter.h"
#include "QtVexWord.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOption>

#include <cmath>
#include <limits>

namespace {

// Halves go up below zero too: 2.5 gives 3 and -2.5 gives -2. The bound keeps the conversion
// defined for doubles that no int can hold.
int sliderRoundHalfUp(double value)
{
    const double rounded = std::floor(value + 0.5);
    return int(qBound<double>(std::numeric_limits<int>::min(), rounded, std::numeric_limits<int>::max()));
}

// An invalid colour paints nothing: users leave out the parts they do not
// want (a fader's handle keeps its fill when hovered).
QBrush sliderBrush(const QColor& color)
{
    return color.isValid() ? QBrush(color) : QBrush(Qt::NoBrush);
}

// Zero width has to become no pen at all, because Qt draws a pen of width 0 as a line one pixel
// wide.
QPen sliderPen(const QColor& color, double width)
{
    if (!color.isValid() || width <= 0.0)
        return QPen(Qt::NoPen);
    return QPen(color, width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

QVexSlider::QVexSlider(QWidget* parent)
    : QVexSlider(Qt::Vertical, parent)
{
}

QVexSlider::QVexSlider(Qt::Orientation orientation, QWidget* parent)
    : QSlider(orientation, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Moves must arrive with no button held, or the value tip could not appear over the handle.
    setMouseTracking(true);
    // Without this attribute Qt sends the widget no touch events for the filter to see.
    setAttribute(Qt::WA_AcceptTouchEvents);
    connect(this, &QAbstractSlider::valueChanged, this, &QVexSlider::onValueChanged);
    installEventFilter(QTouchToMouseEventFilter::instance());
}

double QVexSlider::length() const
{
    return vertical() ? height() : width();
}

double QVexSlider::along(const QPointF& point) const
{
    return vertical() ? point.y() : point.x();
}

// How far the handle's leading edge can move. Half the border is drawn outside the rectangle at
// either end, so a whole border width comes off with the handle: a length of 200 with a handle of
// 20 and a border of 2 leaves 178, from 1 to 179.
double QVexSlider::travel() const
{
    return length() - (m_handleLength + m_handleBorder);
}

double QVexSlider::clampedPosition(double position) const
{
    return qBound(m_handleBorder / 2, position, length() - m_handleLength - m_handleBorder / 2);
}

// With the range 0 to 100, a travel of 178 and a border of 2, the value 75 puts a vertical handle
// at 0.25 * 178 + 1 = 45.5 and a horizontal one at 134.5. An inverted appearance swaps the two.
double QVexSlider::positionOfValue(int value) const
{
    // Subtracted as doubles, since the span of the full int range does not fit an int.
    const double span = double(maximum()) - double(minimum());
    const double fraction = span == 0.0 ? 0.0 : (double(value) - double(minimum())) / span;
    // The maximum is at the top of a vertical slider.
    const bool fromEnd = vertical() != invertedAppearance();
    return travel() * (fromEnd ? 1.0 - fraction : fraction) + m_handleBorder / 2;
}

// The inverse of positionOfValue(), rounded to a whole value: 45.5 in the example there gives t =
// 0.25 and, on the vertical slider, 75 again. Positions beyond the ends count as the ends. With no
// travel t is 0, which is the value at the top or left end.
int QVexSlider::valueAtPosition(double position) const
{
    const double t = travel() > 0.0 ? (clampedPosition(position) - m_handleBorder / 2) / travel() : 0.0;
    const double span = double(maximum()) - double(minimum());
    const bool fromEnd = vertical() != invertedAppearance();
    return sliderRoundHalfUp(fromEnd ? maximum() - span * t : minimum() + span * t);
}

// The step under a position, cut to a multiple of stepMultiple and given as a float rounded to
// thousandths. With 10000 steps over 0 to 1, step 4567 becomes 0.457 for a jump, which passes 1,
// and 0.456 for a plain drag, which passes 10 and so cuts it to 4560 first.
float QVexSlider::floatAtPosition(double position, int stepMultiple) const
{
    if (m_steps == 0)
        return m_floatMinimum;
    int step = valueAtPosition(position);
    step -= step % stepMultiple;
    const float value = float(step) / float(m_steps) * (m_floatMaximum - m_floatMinimum) + m_floatMinimum;
    return float(std::floor(double(value) * 1000.0 + 0.5) / 1000.0);
}

int QVexSlider::stepOfFloat(float value) const
{
    // Equal bounds would divide by zero: their one value is the first step.
    const float span = m_floatMaximum - m_floatMinimum;
    const double fraction = span == 0.0f ? 0.0 : double((value - m_floatMinimum) / span);
    // Rounded, not truncated, so that a value computed from a step falls back on that step in
    // spite of small float errors. Nothing is clamped here; QAbstractSlider::setValue() does that.
    return sliderRoundHalfUp(fraction * m_steps);
}

// Moves the rectangle along the slider only and asks for no repaint; the callers do that.
void QVexSlider::setHandlePosition(double position)
{
    if (vertical()) {
        if (m_handle.top() != position)
            m_handle.moveTop(position);
    } else if (m_handle.left() != position) {
        m_handle.moveLeft(position);
    }
}

void QVexSlider::updateHandle()
{
    setHandlePosition(positionOfValue(value()));
    update();
}

// Across the slider the handle fills the widget less half a border on either side, so that the
// stroke fits: a width of 30 with a border of 2 gives 1 to 29. Along it, the place is then worked
// out again from the value.
void QVexSlider::layoutHandle()
{
    const double bw = m_handleBorder;
    if (vertical())
        m_handle = QRectF(bw / 2, m_handle.top(), width() - bw, m_handleLength);
    else
        m_handle = QRectF(m_handle.left(), bw / 2, m_handleLength, height() - bw);
    updateHandle();
}

// With signals on, the handle follows through valueChanged and onValueChanged(), which also serves
// the wheel and key changes made by the base class.
void QVexSlider::setValue(int value)
{
    if (value == this->value())
        return;
    QAbstractSlider::setValue(value);
    // Owners that show a value without sending it block the signals; the
    // handle follows all the same.
    if (signalsBlocked() && !m_pressed)
        updateHandle();
}

void QVexSlider::setRange(int minimum, int maximum)
{
    // Cleared before the base call, which may clamp the value and emit valueChanged:
    // onValueChanged() would otherwise send a float for an integer range.
    m_floatMode = false;
    m_steps = 0;
    QAbstractSlider::setRange(minimum, maximum);
    setSingleStep(1);
    // A hundredth of the range but at least 1, with the difference taken in 64 bits because it can
    // exceed an int.
    setPageStep(qMax(1, int((qint64(maximum) - minimum) / 100)));
    updateHandle();
}

// A count of -1 asks for 10000 steps, of which a wheel or arrow step is then 100, one hundredth of
// the range. The stored integer is not converted, only clamped, and from here on reads as a step
// number, so the value has to be set after the range.
void QVexSlider::setFloatRange(float minimum, float maximum, int steps)
{
    if (steps == -1)
        steps = 10000;
    // The float members come before the base setRange(): if that clamps the value,
    // onValueChanged() computes the float it emits from them.
    m_floatMinimum = minimum;
    m_floatMaximum = maximum;
    m_steps = steps;
    m_floatMode = true;
    setSingleStep(steps / 100);
    setPageStep(steps / 100);
    QAbstractSlider::setRange(0, steps);
    updateHandle();
}

// Step 2500 of 10000 over -1 to 1 gives 0.25 * 2 - 1 = -0.5. After setRange() there are no steps,
// and the result is 0.
float QVexSlider::floatValue() const
{
    if (m_steps == 0)
        return 0.0f;
    return float(value()) / float(m_steps) * (m_floatMaximum - m_floatMinimum) + m_floatMinimum;
}

// In integer mode the value is a fraction of the range: 0.5 over 0 to 127 gives 63.5, rounded to
// 64.
void QVexSlider::setFloatValue(float value)
{
    if (m_floatMode)
        setValue(stepOfFloat(value));
    else
        setValue(sliderRoundHalfUp(minimum() + (double(maximum()) - double(minimum())) * double(value)));
}

// -1 stands for no default: a double-click on the handle then leaves the value alone.
void QVexSlider::setDefaultValue(int value)
{
    m_defaultValue = value;
}

// Stored as a step number of the present float range, so the range has to be set first.
void QVexSlider::setDefaultFloatValue(float value)
{
    m_defaultValue = stepOfFloat(value);
}

void QVexSlider::setGroove(double width, const QColor& color, double radius)
{
    m_grooveWidth = width;
    m_grooveColor = color;
    m_grooveRadius = radius;
}

void QVexSlider::setFillMetrics(double width, double radius)
{
    m_fillWidth = width;
    m_fillRadius = radius;
}

// m_fillCurrent is what an enabled slider paints; enterEvent() and leaveEvent() switch it between
// normal and hover. The border, handle and indicator colours work the same way.
void QVexSlider::setFillColors(const QColor& normal, const QColor& hover, const QColor& disabled)
{
    m_fillNormal = normal;
    m_fillHover = hover;
    m_fillDisabled = disabled;
    m_fillCurrent = normal;
}

// An invalid colour keeps the one already set, whereas in the other colour setters it makes the
// part disappear.
void QVexSlider::setValueColors(const QColor& fill, const QColor& indicator)
{
    if (fill.isValid())
        m_fillNormal = fill;
    if (indicator.isValid())
        m_indicatorNormal = indicator;
    m_fillCurrent = m_fillNormal;
    m_indicatorCurrent = m_indicatorNormal;
}

void QVexSlider::setHandleMetrics(double length, double borderWidth, double radius)
{
    m_handleLength = length;
    m_handleBorder = borderWidth;
    m_handleRadius = radius;
    // The handle's size and place depend on these; a resize may not follow.
    layoutHandle();
}

void QVexSlider::setColors(const QColor& borderNormal, const QColor& borderHover, const QColor& borderDisabled,
                           const QColor& fillNormal, const QColor& fillHover)
{
    m_borderNormal = borderNormal;
    m_borderHover = borderHover;
    m_borderDisabled = borderDisabled;
    m_handleFillNormal = fillNormal;
    m_handleFillHover = fillHover;
    m_borderCurrent = borderNormal;
    m_handleFillCurrent = fillNormal;
}

void QVexSlider::setIndicatorMetrics(double width, double height, double radius)
{
    m_indicatorWidth = width;
    m_indicatorHeight = height;
    m_indicatorRadius = radius;
}

void QVexSlider::setIndicatorColors(const QColor& normal, const QColor& hover, const QColor& disabled)
{
    m_indicatorNormal = normal;
    m_indicatorHover = hover;
    m_indicatorDisabled = disabled;
    m_indicatorCurrent = normal;
}

void QVexSlider::setDivisions(int count)
{
    m_divisions = count;
    update();
}

void QVexSlider::setDivisionStyle(const QColor& across, double penWidth, const QColor& second, double start,
                                  double end)
{
    m_divisionColor = across;
    m_divisionPenWidth = penWidth;
    m_secondDivisionColor = second;
    m_secondStart = start;
    m_secondEnd = end;
}

void QVexSlider::setSpreadMode(bool spread)
{
    m_spreadMode = spread;
    update();
}

void QVexSlider::setSpread(float spread)
{
    m_spread = spread;
    update();
}

void QVexSlider::setFillFromMaximum(bool fromMaximum)
{
    m_fillFromMaximum = fromMaximum;
    update();
}

void QVexSlider::setActive(bool active)
{
    m_active = active;
    update();
}

void QVexSlider::setValueTipVisible(bool visible)
{
    m_valueTipVisible = visible;
}

QString QVexSlider::valueTipText() const
{
    if (!m_floatMode)
        return m_valueTipPrefix + QString::number(value());
    const float value = floatValue();
    // A second decimal only where there is one to show, or with Shift held.
    const bool hundredths = sliderRoundHalfUp(double(value) * 10000.0) % 10 != 0 || m_fine;
    // A value of 0.455 makes 4550 in the test above, a multiple of ten, and reads 45.5%; 0.4555
    // makes 4555 and reads 45.55%.
    return m_valueTipPrefix
           + QtVexWord::tr("%1%").arg(QString::number(double(value) * 100.0, 'f', hundredths ? 2 : 1));
}

void QVexSlider::showValueTip()
{
    if (m_valueTipVisible)
        QTooltipLabel::showText(valueTipText(), mapToGlobal(m_handle.center().toPoint()), true);
}

void QVexSlider::onValueChanged(int)
{
    // The base class's int signal carries the step number; this overload carries the value within
    // the float range.
    if (m_floatMode)
        emit valueChanged(floatValue());
    // A drag places the handle itself and completes the change on release.
    if (!m_pressed) {
        updateHandle();
        emit valueHasChanged();
    }
}

void QVexSlider::holdCursorAt(const QPoint& global)
{
    if (QScreen* screen = QGuiApplication::screenAt(global))
        QCursor::setPos(screen, global);
    else
        QCursor::setPos(global);
}

// Ends the hidden-cursor phase of a fine drag. The handle has moved while the pointer was held, so
// the pointer goes back to the spot on the handle where it was pressed, and m_lastPosition moves
// along with it so that the next move starts without a leap.
void QVexSlider::releaseCursor()
{
    const QPointF onHandle = m_handle.topLeft() + QPointF(m_pressOffset);
    QCursor::setPos(mapToGlobal(onHandle.toPoint()));
    m_lastPosition = along(onHandle);
    setCursor(Qt::ArrowCursor);
}

void QVexSlider::mousePressEvent(QMouseEvent* event)
{
    // Alt with no other modifier is ignored here and in the release handler alike, so the two stay
    // paired.
    if (event->modifiers() == Qt::AltModifier)
        return;
    if (event->button() == Qt::LeftButton) {
        // Set before a jump changes the value, so that onValueChanged() leaves the handle alone
        // and holds valueHasChanged back until the release.
        m_pressed = true;
        const double position = along(event->localPos());
        m_lastPosition = position;
        m_pressCursor = QCursor::pos();
        m_jumped = !m_handle.contains(event->localPos());
        if (m_jumped) {
            // Centres the handle on the pointer: a press at 100 with a handle of 20 puts the edge
            // at 90, unless an end of the slider is nearer.
            const double edge = clampedPosition(position - m_handleLength / 2);
            setHandlePosition(edge);
            update();
            if (hasTracking()) {
                if (m_floatMode)
                    setFloatValue(floatAtPosition(edge, 1));
                else
                    setValue(valueAtPosition(edge));
            }
        }
        // Measured after a jump, from the handle's new place; a plain drag keeps this distance
        // between pointer and handle.
        m_pressOffset = (event->localPos() - m_handle.topLeft()).toPoint();
        showValueTip();
        if (event->modifiers() & Qt::ShiftModifier)
            setCursor(Qt::BlankCursor);
        m_exactValue = m_floatMode ? double(floatValue()) : double(value());
    }
    emit sliderPressed();
}

void QVexSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed) {
        if (m_handle.contains(event->localPos()))
            showValueTip();
        return;
    }
    const double position = along(event->localPos());
    const double offset = along(QPointF(m_pressOffset));
    const bool fine = event->modifiers() & Qt::ShiftModifier;
    double delta = 0.0;
    // A fine drag measures each move and then puts the pointer back at the press point, so the
    // edge of the screen cannot stop it. The last position becomes that held point, and a move
    // event arriving there has a delta of 0 and ends below.
    if (fine) {
        delta = position - m_lastPosition;
        holdCursorAt(m_pressCursor);
        m_lastPosition = along(QPointF(mapFromGlobal(m_pressCursor)));
    } else {
        // As far as the press point can stay on the handle.
        const double limited = qBound(offset, position, length() - m_handleLength + offset);
        // In a plain drag delta only tells whether the handle can still move; the value comes from
        // the position. Past an end the limited position stays the same, and the event is dropped.
        delta = limited - m_lastPosition;
        m_lastPosition = limited;
    }
    if (delta == 0.0)
        return;

    // Dragging down lowers a vertical slider.
    const double forward = vertical() ? -delta : delta;
    if (!fine) {
        const double edge = clampedPosition(position - offset);
        setHandlePosition(edge);
        m_exactValue = m_floatMode ? double(floatAtPosition(edge, 10)) : double(valueAtPosition(edge));
    } else if (m_floatMode) {
        // One pixel is 0.0001 whatever the range, which is one step for 0 to 1 in 10000 steps. The
        // sum is kept in m_exactValue, unrounded, so moves smaller than a step add up.
        m_exactValue += forward / 10000.0;
    } else {
        m_exactValue = sliderRoundHalfUp(m_exactValue + (double(maximum()) - double(minimum())) * forward / 1000.0);
    }
    if (m_floatMode) {
        // A float range may run downwards, from 1 to 0 for instance, while qBound needs its limits
        // in ascending order.
        m_exactValue = qBound<double>(qMin(m_floatMinimum, m_floatMaximum), m_exactValue,
                                      qMax(m_floatMinimum, m_floatMaximum));
        setFloatValue(float(m_exactValue));
    } else {
        m_exactValue = qBound<double>(minimum(), m_exactValue, maximum());
        setValue(int(m_exactValue));
    }
    // With the pointer held, the handle has to be placed from the value, and onValueChanged() does
    // not do it during a drag. A plain drag has placed it under the pointer already.
    if (fine)
        setHandlePosition(positionOfValue(value()));
    repaint();
    showValueTip();
}

void QVexSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->modifiers() == Qt::AltModifier)
        return;
    if (event->button() == Qt::LeftButton) {
        m_pressed = false;
        // A blank cursor marks a fine drag, whose pointer still sits at the press point.
        if (cursor().shape() == Qt::BlankCursor)
            releaseCursor();
        emit valueHasChanged();
    }
    emit sliderReleased();
}

// Qt delivers this in place of the second press, so m_jumped still tells where the first one fell.
void QVexSlider::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Two quick presses off the handle are two jumps.
    if (m_jumped)
        mousePressEvent(event);
    else if (m_defaultValue != -1)
        setValue(m_defaultValue);
}

void QVexSlider::wheelEvent(QWheelEvent* event)
{
    // Without focus the wheel belongs to the scroll area around.
    if (hasFocus())
        QAbstractSlider::wheelEvent(event);
    else
        event->ignore();
}

void QVexSlider::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift) {
        m_fine = true;
        // Shift changes the number of decimals, so a tip on show is written again.
        if (QTooltipLabel::isShown())
            showValueTip();
        if (m_pressed)
            setCursor(Qt::BlankCursor);
    }
    QAbstractSlider::keyPressEvent(event);
}

void QVexSlider::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift) {
        m_fine = false;
        if (QTooltipLabel::isShown())
            showValueTip();
        // A plain drag goes on from the handle.
        if (m_pressed)
            releaseCursor();
    }
    QWidget::keyReleaseEvent(event);
}

void QVexSlider::focusOutEvent(QFocusEvent* event)
{
    // Losing focus other than by the mouse ends the drag: later moves with the button still down
    // no longer change the value.
    if (event->reason() != Qt::MouseFocusReason)
        m_pressed = false;
    setCursor(Qt::ArrowCursor);
    QAbstractSlider::focusOutEvent(event);
}

void QVexSlider::enterEvent(QEvent*)
{
    if (!isEnabled())
        return;
    m_fillCurrent = m_fillHover;
    m_borderCurrent = m_borderHover;
    m_handleFillCurrent = m_handleFillHover;
    m_indicatorCurrent = m_indicatorHover;
    update();
}

// Does not ask for an enabled slider as enterEvent() does: one disabled under the pointer must not
// come back later in its hover colours.
void QVexSlider::leaveEvent(QEvent*)
{
    m_fillCurrent = m_fillNormal;
    m_borderCurrent = m_borderNormal;
    m_handleFillCurrent = m_handleFillNormal;
    m_indicatorCurrent = m_indicatorNormal;
    update();
    if (m_valueTipVisible)
        QTooltipLabel::hideText();
}

void QVexSlider::resizeEvent(QResizeEvent*)
{
    layoutHandle();
}

void QVexSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so an inactive slider fades as a whole, background included.
    if (!m_active)
        painter.setOpacity(0.2);
    QStyleOption option;
    option.initFrom(this);
    // Draws the style sheet's background, which a paintEvent() of one's own otherwise leaves out.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    const bool enabled = isEnabled();
    const double span = length();
    const double breadth = vertical() ? width() : height();
    const double hl = m_handleLength;
    const double gw = m_grooveWidth;
    const double fw = m_fillWidth;
    // A band along the slider, centred across it.
    const auto band = [&](double start, double extent, double thickness) {
        const double side = (breadth - thickness) / 2;
        return vertical() ? QRectF(side, start, thickness, extent) : QRectF(start, side, extent, thickness);
    };

    painter.setPen(Qt::NoPen);
    painter.setBrush(sliderBrush(m_grooveColor));
    // Runs between the handle's centres at its two extremes: 10 to 190 for a length of 200 and a
    // handle of 20.
    const QRectF groove = band(hl / 2, span - hl, gw);
    if (m_grooveRadius != 0.0)
        painter.drawRoundedRect(groove, m_grooveRadius, m_grooveRadius);
    else
        painter.drawRect(groove);

    if (fw > 0.0) {
        painter.setBrush(sliderBrush(enabled ? m_fillCurrent : m_fillDisabled));
        // What the groove shows on either side of the fill is also kept free at the groove's end:
        // 1 for widths of 6 and 4.
        const double margin = (gw - fw) / 2;
        // Outside spread mode the fill joins one end of the groove to the middle of the handle.
        // For a horizontal slider of 200 with a handle of 20 at 50 and a margin of 1, it covers 11
        // to 61, or 60 to 189 when filled from the maximum.
        const QPointF centre = m_handle.center();
        QRectF fill;
        if (m_spreadMode) {
            // The spread is a share of the fill's full length, laid off on both sides of the
            // handle, and its sign does not matter: 0.25 of 178 reaches 44.5 each way.
            const double half = std::abs(double(m_spread)) * (span - hl - (gw - fw));
            fill = band(along(centre) - half, 2 * half, fw);
        } else if (invertedAppearance() || m_fillFromMaximum) {
            if (vertical())
                fill = band((hl + gw - fw) / 2, m_fillRadius != 0.0 ? m_handle.top() + fw / 2 : m_handle.top(), fw);
            else
                fill = band(centre.x(), width() - m_handle.right() - margin, fw);
        } else if (vertical()) {
            fill = band(centre.y(), height() - m_handle.bottom() - margin, fw);
        } else {
            fill = band((hl + gw - fw) / 2, m_handle.left(), fw);
        }
        if (m_fillRadius != 0.0)
            painter.drawRoundedRect(QRectF(fill.toRect()), m_fillRadius, m_fillRadius);
        else
            painter.drawRect(fill);
    }

    // The count is of parts, so 4 draws three lines. Each lies where the handle's centre stands at
    // that share of the range: with a travel of 178, a handle of 20 and a border of 2, at 55.5,
    // 100 and 144.5.
    if (m_divisions > 1) {
        const auto across = [&](double at, double from, double to) {
            return vertical() ? QLineF(from, at, to, at) : QLineF(at, from, at, to);
        };
        const double first = (hl + m_handleBorder) / 2;
        const double grooveSide = (breadth - gw) / 2;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(sliderPen(m_divisionColor, m_divisionPenWidth));
        for (int i = 1; i < m_divisions; ++i)
            painter.drawLine(across(travel() * i / m_divisions + first, grooveSide, grooveSide + gw));
        // A second stroke at the same places, between two fixed points across the widget; an
        // invalid colour leaves it out.
        painter.setPen(sliderPen(m_secondDivisionColor, m_divisionPenWidth));
        for (int i = 1; i < m_divisions; ++i)
            painter.drawLine(across(travel() * i / m_divisions + first, m_secondStart, m_secondEnd));
    }

    painter.setPen(sliderPen(enabled ? m_borderCurrent : m_borderDisabled, m_handleBorder));
    // The handle's fill has no disabled colour, unlike its border and indicator.
    painter.setBrush(sliderBrush(m_handleFillCurrent));
    painter.drawRoundedRect(m_handle, m_handleRadius, m_handleRadius);

    if (m_indicatorWidth > 0.0 && m_indicatorHeight > 0.0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(sliderBrush(enabled ? m_indicatorCurrent : m_indicatorDisabled));
        // The metrics are given as for a vertical slider and swapped for a horizontal one, so one
        // set serves both.
        QRectF indicator(QPointF(), vertical() ? QSizeF(m_indicatorWidth, m_indicatorHeight)
                                               : QSizeF(m_indicatorHeight, m_indicatorWidth));
        indicator.moveCenter(m_handle.center());
        painter.drawRoundedRect(indicator, m_indicatorRadius, m_indicatorRadius);
    }
}
