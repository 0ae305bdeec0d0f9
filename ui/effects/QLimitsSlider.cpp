/*
 * Keeps a minimum and a maximum in 0..1 in step with two arrow handles, the range line between
 * them and two optional percent fields. Presses and the Shift key become grabs and fine mode here,
 * while the base class turns moves into calls of setMaxValue and setMinValue. Drags, field edits
 * and outside callers all meet in those two setters, which bound the value, update the handle and
 * range, emit and write the field back. Painting works from the handle rectangles, so the track
 * has to be laid out before they mean anything.
 */
#include "QLimitsSlider.h"

#include "QPinnedPointer.h"
#include "QVexFloatEdit.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QSignalBlocker>

#include <cmath>

QLimitsSlider::QLimitsSlider(QWidget *parent, int orientation, bool withEdits, bool independent)
    : QLimitsSliderBase(parent, orientation, independent)
{
    // Length runs across the track and breadth along it: a vertical slider's handles are 19 wide
    // and 12 high before scaling.
    const qreal length = int(scaled(19));
    const qreal breadth = int(scaled(12));
    m_maxHandle = isHorizontal() ? QRectF(0, 0, breadth, length) : QRectF(0, 0, length, breadth);
    m_minHandle = m_maxHandle;
    setColors(styleColor(34), styleColor(41), styleColor(30), styleColor(26), styleColor(34), styleColor(35),
              styleColor(33));
    const Qt::Alignment alignment = isHorizontal() ? Qt::AlignVCenter : Qt::AlignHCenter;
    if (withEdits) {
        m_maxEdit = new QVexFloatEdit(this, 2);
        m_minEdit = new QVexFloatEdit(this, 2);
        for (QVexFloatEdit *edit : {m_maxEdit, m_minEdit}) {
            edit->setObjectName(QStringLiteral("SliderLineEdit"));
            edit->setRange(0, 100);
            edit->setSuffix(QStringLiteral("%"));
            if (isHorizontal())
                edit->setFixedWidth(int(scaled(30)));
            connect(edit, &QVexFloatEdit::valueChanged, this, &QLimitsSlider::valueHasChanged);
        }
        m_maxEdit->setDefaultValue(100);
        m_minEdit->setDefaultValue(0);
        {
            const QSignalBlocker maxBlocker(m_maxEdit);
            const QSignalBlocker minBlocker(m_minEdit);
            m_maxEdit->setValue(float(m_maximum * 100));
            m_minEdit->setValue(float(m_minimum * 100));
        }
        connect(m_maxEdit, &QVexFloatEdit::valueChanging, this, &QLimitsSlider::onLineEditMaxValueChanging);
        connect(m_minEdit, &QVexFloatEdit::valueChanging, this, &QLimitsSlider::onLineEditMinValueChanging);
        // The max field comes first, which on a vertical slider is the top, where positionOf puts
        // 1. dragMargins relies on this order.
        buildLayout(m_maxEdit, m_minEdit, alignment);
    } else {
        buildLayout(nullptr, nullptr, alignment);
    }
}

// The minimum is the lower bound unless the limits are independent: with a minimum of 0.4, a
// request for 0.2 gives 0.4. During an absolute drag moveHandle is false, because the handle
// already sits at the pointer and placing it again would snap it to the rounded value.
void QLimitsSlider::setMaxValue(double value, bool moveHandle)
{
    // Infinities are dropped here too instead of being bounded. A stored NaN would compare unequal
    // to everything and spoil the handle's position.
    if (!std::isfinite(value))
        return;
    value = qBound(m_independent ? 0.0 : m_minimum, value, 1.0);
    if (value != m_maximum) {
        m_maximum = value;
        // The handle moves before updateRange, which reads the handle centres.
        if (moveHandle)
            placeHandle(MaxHandle);
        updateRange();
        refreshTooltip();
        emit maxValueChanging(float(m_maximum));
        update();
    }
    // Done even when the limit did not change, so an entry that was bounded is replaced: 20 typed
    // against a minimum of 0.4 turns into 40. The blocker keeps this write from coming back
    // through onLineEditMaxValueChanging.
    if (m_maxEdit) {
        const QSignalBlocker blocker(m_maxEdit);
        m_maxEdit->setValue(float(m_maximum * 100));
    }
}

void QLimitsSlider::setMinValue(double value, bool moveHandle)
{
    if (!std::isfinite(value))
        return;
    value = qBound(0.0, value, m_independent ? 1.0 : m_maximum);
    if (value != m_minimum) {
        m_minimum = value;
        if (moveHandle)
            placeHandle(MinHandle);
        updateRange();
        refreshTooltip();
        emit minValueChanging(float(m_minimum));
        update();
    }
    if (m_minEdit) {
        const QSignalBlocker blocker(m_minEdit);
        m_minEdit->setValue(float(m_minimum * 100));
    }
}

void QLimitsSlider::setValues(float minimum, float maximum)
{
    // With 0.5..0.8 shown and 0.1..0.3 asked for, the minimum drops to 0.1 and leaves room for
    // 0.3; maximum first would stop at 0.5. The blocker holds back the slider's own signals, while
    // handles, fields and repaint still follow.
    const QSignalBlocker blocker(this);
    setMinValue(minimum, true);
    setMaxValue(maximum, true);
}

void QLimitsSlider::setColors(const QColor &range, const QColor &track, const QColor &outline, const QColor &fill,
                              const QColor &bar, const QColor &hover, const QColor &disabled)
{
    m_rangeColor = range;
    m_trackColor = track;
    m_outlineColor = outline;
    m_fillColor = fill;
    m_barColor = bar;
    m_hoverColor = hover;
    m_disabledColor = disabled;
    update();
}

void QLimitsSlider::setTooltipsVisible(bool visible)
{
    m_tooltips = visible;
}

void QLimitsSlider::onLineEditMinValueChanging(float value)
{
    setMinValue(value / 100.0, true);
}

void QLimitsSlider::onLineEditMaxValueChanging(float value)
{
    setMaxValue(value / 100.0, true);
}

QString QLimitsSlider::tooltipText(int part) const
{
    switch (part) {
    case MaxHandle:
        return QStringLiteral("Max value: %1%").arg(valueText(m_maximum, m_fine));
    case MinHandle:
        return QStringLiteral("Min value: %1%").arg(valueText(m_minimum, m_fine));
    case Range:
        return QStringLiteral("Min value: %1%\nMax value: %2%")
            .arg(valueText(m_minimum, m_fine), valueText(m_maximum, m_fine));
    default:
        return QString();
    }
}

// The handles are tested before the range because the range ends at their centres and so overlaps
// them. Hover and press hit the same areas here, hence the unused flag.
int QLimitsSlider::partAt(const QPointF &point, bool) const
{
    if (m_maxHandle.contains(point))
        return MaxHandle;
    if (m_minHandle.contains(point))
        return MinHandle;
    if (m_range.normalized().contains(point))
        return Range;
    return NoPart;
}

void QLimitsSlider::placeHandle(int part)
{
    QRectF &handle = part == MaxHandle ? m_maxHandle : m_minHandle;
    // The max handle lies left of (or below) the line, the min handle right
    // of (or above) it.
    if (isHorizontal())
        handle.moveTop(part == MaxHandle ? height() / 2.0 : height() / 2.0 - handle.height());
    else
        handle.moveLeft(part == MaxHandle ? width() / 2.0 - handle.width() : width() / 2.0);
    placeAlong(handle, part == MaxHandle ? m_maximum : m_minimum);
}

void QLimitsSlider::placeHandles()
{
    placeHandle(MaxHandle);
    placeHandle(MinHandle);
}

void QLimitsSlider::updateRange()
{
    const qreal thickness = scaled(3);
    if (isHorizontal())
        m_range = QRectF(QPointF(m_minHandle.center().x(), (height() - thickness) / 2),
                         QPointF(m_maxHandle.center().x(), (height() + thickness) / 2));
    else
        m_range = QRectF(QPointF((width() - thickness) / 2, m_maxHandle.center().y()),
                         QPointF((width() + thickness) / 2, m_minHandle.center().y()));
}

void QLimitsSlider::dragMargins(qreal &start, qreal &end) const
{
    start = 0;
    end = 0;
    if (!m_maxEdit || !m_minEdit)
        return;
    // An absolute drag stops short of the number fields.
    start = (isHorizontal() ? m_maxEdit->width() : m_maxEdit->height()) + scaled(1);
    end = (isHorizontal() ? m_minEdit->width() : m_minEdit->height()) + scaled(1);
}

// setFine changes just the slider's own flag, so the fields are switched alongside it wherever
// fine mode changes.
void QLimitsSlider::setFieldsFine(bool fine)
{
    if (m_maxEdit)
        m_maxEdit->setFineMode(fine);
    if (m_minEdit)
        m_minEdit->setFineMode(fine);
}

void QLimitsSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (grabAt(event->localPos(), event->modifiers() & Qt::ShiftModifier) && m_fine)
        setFieldsFine(true);
}

void QLimitsSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // When the button goes up with Shift still held, fine mode stays on and keyReleaseEvent ends
    // it later.
    if (release(event->localPos()) && m_fine && !(event->modifiers() & Qt::ShiftModifier)) {
        setFine(false);
        setFieldsFine(false);
    }
}

void QLimitsSlider::keyPressEvent(QKeyEvent *event)
{
    // Auto-repeat is left out, and Shift counts here just while a part is held. From now on dragTo
    // reads relative moves and pins the pointer where the button went down.
    if (event->key() == Qt::Key_Shift && !event->isAutoRepeat() && m_grabbed != NoPart) {
        setFine(true);
        setFieldsFine(true);
        QPinnedPointer::hide(this);
    }
    event->ignore();
}

void QLimitsSlider::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Shift && !event->isAutoRepeat() && m_fine) {
        setFine(false);
        setFieldsFine(false);
        if (m_grabbed != NoPart) {
            // The pointer returns to its spot on the part, and the drag's reference is set to that
            // same spot. Otherwise the first absolute move would include the distance from the pin
            // point and the handle would jump.
            restorePointer();
            m_lastCoordinate = along(partRect(m_grabbed).topLeft() + QPointF(m_grabOffset));
            setCursor(Qt::ArrowCursor);
        }
    }
    event->ignore();
}

// Five points from the flat side round the tip; drawPolygon closes the shape. The tip is half as
// deep as the handle's extent along the track, so at 19 by 12 the slope starts 13 from the flat
// side. Both tips touch the middle line.
QPolygonF QLimitsSlider::outline(int part) const
{
    const QRectF r = partRect(part);
    QPolygonF shape;
    if (!isHorizontal()) {
        const qreal tip = r.height() / 2;
        if (part == MaxHandle)
            shape << r.topLeft() << QPointF(r.right() - tip, r.top()) << QPointF(r.right(), r.center().y())
                  << QPointF(r.right() - tip, r.bottom()) << r.bottomLeft();
        else
            shape << r.topRight() << QPointF(r.left() + tip, r.top()) << QPointF(r.left(), r.center().y())
                  << QPointF(r.left() + tip, r.bottom()) << r.bottomRight();
    } else {
        const qreal tip = r.width() / 2;
        if (part == MaxHandle)
            shape << r.bottomLeft() << QPointF(r.left(), r.top() + tip) << QPointF(r.center().x(), r.top())
                  << QPointF(r.right(), r.top() + tip) << r.bottomRight();
        else
            shape << r.topLeft() << QPointF(r.left(), r.bottom() - tip) << QPointF(r.center().x(), r.bottom())
                  << QPointF(r.right(), r.bottom() - tip) << r.topRight();
    }
    return shape;
}

// A mark near the flat side. Unscaled it covers 3 to 12 of the handle's 19, so it ends before the
// slope begins at 13.
QRectF QLimitsSlider::barOf(int part) const
{
    const QRectF r = partRect(part);
    const qreal length = scaled(9);
    const qreal breadth = scaled(4);
    const qreal inset = scaled(3);
    if (!isHorizontal()) {
        const qreal x = part == MaxHandle ? r.left() + inset : r.right() - length - inset;
        return QRectF(x, r.center().y() - breadth / 2, length, breadth);
    }
    const qreal y = part == MaxHandle ? r.bottom() - length - inset : r.top() + inset;
    return QRectF(r.center().x() - breadth / 2, y, breadth, length);
}

void QLimitsSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = trackRect();
    painter.setPen(QPen(m_trackColor, scaled(6)));
    if (isHorizontal())
        painter.drawLine(QPointF(track.left(), height() / 2.0), QPointF(track.right(), height() / 2.0));
    else
        painter.drawLine(QPointF(width() / 2.0, track.top()), QPointF(width() / 2.0, track.bottom()));

    // The range's hit rectangle follows the handles as they are drawn.
    updateRange();
    const auto colorOf = [this](int part, const QColor &normal) {
        if (!isEnabled())
            return m_disabledColor;
        return m_hovered == part ? m_hoverColor : normal;
    };
    const qreal middle = isHorizontal() ? height() / 2.0 : width() / 2.0;
    // The handle centres lie beside the line, so each is projected onto it before the range is
    // drawn.
    const auto onLine = [&](const QPointF &centre) {
        return isHorizontal() ? QPointF(centre.x(), middle) : QPointF(middle, centre.y());
    };
    painter.setPen(QPen(colorOf(Range, m_rangeColor), scaled(3)));
    painter.drawLine(onLine(m_maxHandle.center()), onLine(m_minHandle.center()));

    painter.setBrush(m_fillColor);
    for (int part : {int(MaxHandle), int(MinHandle)}) {
        painter.setPen(QPen(colorOf(part, m_outlineColor), scaled(2)));
        painter.drawPolygon(outline(part));
    }
    painter.setPen(Qt::NoPen);
    const qreal radius = scaled(3);
    for (int part : {int(MaxHandle), int(MinHandle)}) {
        painter.setBrush(colorOf(part, m_barColor));
        painter.drawRoundedRect(barOf(part), radius, radius);
    }
}
