/*
 * Draws a track with a minimum and a maximum handle and, on request, a number field for each. The
 * limits are kept as 0 to 1 while the fields work in 0 to 100, and a minimum of -1 means off.
 * Number fields and double-clicks change a limit through setMinValue() or setMaxValue(), which
 * bound it, move the handle, rewrite the field and finish in changed(). Grabbing and releasing are
 * handed to QLimitsSliderBase. valueChanging() goes out with each change of a limit,
 * valueHasChanged() when an edit is complete.
 */
#include "QFxLimitsSlider.h"

#include "QPinnedPointer.h"
#include "QVexFloatEdit.h"

#include <QDoubleValidator>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

QFxLimitsSlider::QFxLimitsSlider(QWidget *parent, int orientation, bool withEdits, bool independent)
    : QLimitsSliderBase(parent, orientation, independent)
{
    const qreal side = int(scaled(12));
    m_maxHandle = QRectF(0, 0, side, side);
    m_minHandle = m_maxHandle;
    m_trackColor = styleColor(26);
    m_normalColor = styleColor(30);
    m_hoverColor = styleColor(35);
    m_disabledColor = styleColor(37);
    if (withEdits) {
        m_maxEdit = new QVexFloatEdit(this, 2);
        m_minEdit = new QVexFloatEdit(this, 2);
        for (QVexFloatEdit *edit : {m_maxEdit, m_minEdit}) {
            edit->setObjectName(QStringLiteral("SliderLineEdit"));
            edit->setRange(0, 100);
            edit->setValidator(new QDoubleValidator(0, 100, 2, edit));
            edit->setAlignment(Qt::AlignCenter);
            if (isHorizontal())
                edit->setFixedWidth(int(scaled(24)));
            // A field's finished change is passed straight on as valueHasChanged(); its running
            // changes go through the setters, connected below.
            connect(edit, &QVexFloatEdit::valueChanged, this, &QFxLimitsSlider::valueHasChanged);
        }
        m_maxEdit->setDefaultValue(100);
        m_minEdit->setDefaultValue(0);
        m_maxEdit->setText(valueText(m_maximum, false));
        m_minEdit->setText(valueText(m_minimum, false));
        connect(m_maxEdit, &QVexFloatEdit::valueChanging, this, &QFxLimitsSlider::onLineEditMaxValueChanging);
        connect(m_minEdit, &QVexFloatEdit::valueChanging, this, &QFxLimitsSlider::onLineEditMinValueChanging);
        // The low end is on the left when horizontal and at the bottom when vertical, so the
        // fields swap places.
        if (isHorizontal())
            buildLayout(m_minEdit, m_maxEdit, Qt::AlignCenter);
        else
            buildLayout(m_maxEdit, m_minEdit, Qt::AlignCenter);
    } else {
        buildLayout(nullptr, nullptr, Qt::AlignCenter);
    }
}

void QFxLimitsSlider::setMaxValue(double value, bool moveHandle)
{
    // A stored setting may hold NaN, which no bound would catch.
    if (!std::isfinite(value))
        return;
    // Unless the limits are independent, the maximum stops at the minimum: with a minimum of 0.3,
    // a request for 0.1 gives 0.3. An off minimum of -1 counts as 0 here.
    const double lower = m_independent ? 0.0 : qMax(0.0, m_minimum);
    value = qBound(lower, value, 1.0);
    if (value == m_maximum)
        return;
    m_maximum = value;
    // The handle must be moved before changed(), which measures the range from the handle
    // rectangles. With moveHandle false the handle stays where the caller has it.
    if (moveHandle)
        placeAlong(m_maxHandle, m_maximum);
    if (m_maxEdit)
        m_maxEdit->setText(valueText(m_maximum, m_fine));
    changed();
}

void QFxLimitsSlider::setMinValue(double value, bool moveHandle)
{
    if (!std::isfinite(value))
        return;
    // Tested before the bounding below, which would turn -1 into 0. The handle keeps its place,
    // and any later value from 0 up ends the off state.
    if (value == -1) {
        if (isOff())
            return;
        m_minimum = -1;
        if (m_minEdit)
            m_minEdit->setText(QStringLiteral("OFF"));
        changed();
        return;
    }
    value = qBound(0.0, value, m_independent ? 1.0 : m_maximum);
    if (value == m_minimum)
        return;
    m_minimum = value;
    if (moveHandle)
        placeAlong(m_minHandle, m_minimum);
    if (m_minEdit)
        m_minEdit->setText(valueText(m_minimum, m_fine));
    changed();
}

// The common end of both setters. The range is recomputed first, so that a listener and the
// repaint find it matching the new limits.
void QFxLimitsSlider::changed()
{
    updateRange();
    refreshTooltip();
    emit valueChanging(float(m_minimum), float(m_maximum));
    update();
}

void QFxLimitsSlider::onLineEditMinValueChanging(float value)
{
    // The field counts in percent: 37.5 becomes 0.375.
    setMinValue(value / 100.0, true);
}

void QFxLimitsSlider::onLineEditMaxValueChanging(float value)
{
    setMaxValue(value / 100.0, true);
}

// Brings its own percent sign because OFF must not have one; that is why the tooltip adds the sign
// only after the maximum.
QString QFxLimitsSlider::minText() const
{
    return isOff() ? QStringLiteral("OFF") : valueText(m_minimum, m_fine) + QLatin1Char('%');
}

QString QFxLimitsSlider::tooltipText(int part) const
{
    switch (part) {
    case MaxHandle:
        return tr("Max value") + QStringLiteral(": %1%").arg(valueText(m_maximum, m_fine));
    case MinHandle:
        return tr("Min value") + QStringLiteral(": %1").arg(minText());
    case Range:
        return tr("Min value") + QStringLiteral(": %1\n").arg(minText()) + tr("Max value")
            + QStringLiteral(": %1%").arg(valueText(m_maximum, m_fine));
    default:
        return QString();
    }
}

int QFxLimitsSlider::partAt(const QPointF &point, bool press) const
{
    // With both limits at 1 the handles overlap and only the min handle can
    // part them again.
    if (m_minimum != 1 && m_maxHandle.contains(point))
        return MaxHandle;
    // While the minimum is off its handle answers a press but not a hover or a double-click.
    if ((press || !isOff()) && m_minHandle.contains(point))
        return MinHandle;
    // Tried after the handles, so that a handle wins where it touches the range.
    if (m_range.normalized().contains(point))
        return Range;
    return NoPart;
}

bool QFxLimitsSlider::canMove(int part) const
{
    // While the minimum is off the maximum is the only part that can move; dragging the range
    // would need both limits.
    return !isOff() || part == MaxHandle;
}

// The visible bar: as long as trackRect() but centred across the widget at its own thickness. A
// double-click on it resets both limits.
QRectF QFxLimitsSlider::paintedTrack() const
{
    const QRectF track = trackRect();
    const qreal thickness = scaled(6);
    if (isHorizontal())
        return QRectF(track.left(), (height() - thickness) / 2, track.width(), thickness);
    return QRectF((width() - thickness) / 2, track.top(), thickness, track.height());
}

void QFxLimitsSlider::placeHandles()
{
    for (QRectF *handle : {&m_maxHandle, &m_minHandle}) {
        if (isHorizontal())
            handle->moveTop((height() - handle->height()) / 2);
        else
            handle->moveLeft((width() - handle->width()) / 2);
    }
    placeAlong(m_maxHandle, m_maximum);
    // An off minimum of -1 has no place on the track, so its handle waits at 0.
    placeAlong(m_minHandle, qMax(0.0, m_minimum));
}

// Spans the gap between the facing edges of the handles, or starts from the widget's edge while
// the minimum is off. The vertical case runs from bottom to top: a minimum handle with its top at
// 80 and a maximum handle with its bottom at 20 give a height of -60. Independent limits that
// cross can also turn the rectangle round, so its users call normalized() first.
void QFxLimitsSlider::updateRange()
{
    const qreal thickness = scaled(3);
    if (isHorizontal()) {
        const qreal left = isOff() ? 0.0 : m_minHandle.right();
        m_range = QRectF(QPointF(left, (height() - thickness) / 2),
                         QPointF(m_maxHandle.left(), (height() + thickness) / 2));
    } else {
        const qreal bottom = isOff() ? qreal(height()) : m_minHandle.top();
        m_range = QRectF(QPointF((width() - thickness) / 2, bottom),
                         QPointF((width() + thickness) / 2, m_maxHandle.bottom()));
    }
}

void QFxLimitsSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        grabAt(event->localPos(), event->modifiers() & Qt::ShiftModifier);
}

void QFxLimitsSlider::mouseReleaseEvent(QMouseEvent *event)
{
    release(event->localPos());
}

void QFxLimitsSlider::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPointF point = event->localPos();
    // A handle resets just its own limit: with 0.3 and 0.6, a double-click on the maximum handle
    // gives 0.3 and 1. The range is not handled as a part of its own and falls to the track test,
    // which resets both limits and also ends the off state.
    const int part = partAt(point, false);
    if (part == MaxHandle) {
        setMaxValue(1, true);
    } else if (part == MinHandle) {
        setMinValue(0, true);
    } else if (paintedTrack().contains(point)) {
        setMinValue(0, true);
        setMaxValue(1, true);
    } else {
        return;
    }
    // The trigger settings keep the limits only at the end of a gesture, and
    // the release after a double click ends none.
    emit valueHasChanged();
}

void QFxLimitsSlider::keyPressEvent(QKeyEvent *event)
{
    // Auto-repeat is skipped so that holding Shift switches fine mode once. The base class still
    // gets the key.
    if (event->key() == Qt::Key_Shift && !event->isAutoRepeat()) {
        setFine(true);
        if (m_grabbed != NoPart)
            QPinnedPointer::hide(this);
    }
    QLimitsSliderBase::keyPressEvent(event);
}

void QFxLimitsSlider::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Shift && !event->isAutoRepeat()) {
        setFine(false);
        if (m_grabbed != NoPart) {
            restorePointer();
            // Recomputed from where the grabbed part is now plus the offset of the grab, so the
            // rest of the drag does not start from an outdated coordinate. A corner at 40 along
            // the track, grabbed 5 further on, gives 45.
            m_lastCoordinate = along(partRect(m_grabbed).topLeft() + QPointF(m_grabOffset));
            setCursor(Qt::ArrowCursor);
        }
    }
    QLimitsSliderBase::keyReleaseEvent(event);
}

void QFxLimitsSlider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.fillRect(paintedTrack(), m_trackColor);
    const auto colorOf = [this](int part) {
        // Disabled goes before hover, so a greyed slider shows no highlight even if m_hovered is
        // still set.
        if (!isEnabled())
            return m_disabledColor;
        return m_hovered == part ? m_hoverColor : m_normalColor;
    };
    painter.fillRect(m_range.normalized(), colorOf(Range));
    const qreal radius = scaled(12) / 2;
    const auto drawHandle = [&](int part) {
        painter.setBrush(colorOf(part));
        painter.drawEllipse(partRect(part).center(), radius, radius);
    };
    // The handle drawn last lies on top where the two overlap. Normally that is the maximum, which
    // partAt() also tries first; a hovered minimum is raised so that its highlight is not covered.
    if (m_hovered == MinHandle) {
        drawHandle(MaxHandle);
        drawHandle(MinHandle);
    } else {
        if (!isOff())
            drawHandle(MinHandle);
        drawHandle(MaxHandle);
    }
}
