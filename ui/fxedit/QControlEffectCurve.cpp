/*
 * Draws an effect's level curve, its beams and the custom curve's control points, and turns mouse
 * input into edits of a local copy of those points. Hovering and pressing set m_currentPoint,
 * which dragging, deletion and painting read; release clears it. Dragging a point sends
 * valueChanging as it moves and valueChanged once at the end. setEffect() empties the copy, so
 * updatePoints() has to follow before points can be edited. With no points the mouse handlers
 * return at once, which leaves the other curves display-only.
 */
#include "QControlEffectCurve.h"

#include "CCustomCurveEffect.h"
#include "CEffectCurve.h"
#include "QIconListSelector.h"
#include "QPinnedPointer.h"
#include "QTooltipLabel.h"
#include "QVexApplication.h"
#include "QVexFloatEdit.h"
#include "QVexEditState.h"
#include "QVexStyle.h"

#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QToolTip>

#include <cmath>

namespace {

const char *const curveTransitionIcons[5] = {
    ":/Icons/easeLinear", ":/Icons/easeInCubic", ":/Icons/easeOutCubic", ":/Icons/easeInOutCubic",
    ":/Icons/easeOutInCubic",
};

QColor curveStyleColor(int index)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->color(index) : QColor(Qt::gray);
}

double curveRounded(double value, double steps)
{
    return std::round(value * steps) / steps;
}

} // namespace

QControlEffectCurve::QControlEffectCurve(QWidget *parent)
    : QWidget(parent)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_Hover, true);
}

// Takes the fraction of the packed y. A full level leaves no fraction, so a whole number that is
// not a multiple of ten reads as 1: 20.0 gives 0, 20.35 gives 0.35, 21.0 gives 1.
double QControlEffectCurve::levelOf(double y)
{
    const double whole = std::floor(y);
    const double level = y - whole;
    if (level == 0.0 && int(whole) % 10 != 0)
        return 1.0;
    return level;
}

int QControlEffectCurve::transitionOf(double y)
{
    return int(y) / 10;
}

// The level has to stay within 0..1: only then can levelOf() and transitionOf() take the two apart
// again.
double QControlEffectCurve::packed(int transition, double level)
{
    return 10.0 * transition + level;
}

// The effect is kept as a plain pointer and read when painting, so it has to stay alive until
// another effect or null is set here.
void QControlEffectCurve::setEffect(CEffectCurve *effect)
{
    m_effect = effect;
    m_points.clear();
    m_currentPoint = -1;
    update();
}

void QControlEffectCurve::updatePoints(const QList<QPointF> &)
{
    // The id check is what the downcast relies on: an effect with CustomCurveId has to be a
    // CCustomCurveEffect.
    if (m_effect && m_effect->effectId() == CustomCurveId)
        m_points = static_cast<CCustomCurveEffect *>(m_effect)->points();
    else
        m_points.clear();
    if (m_currentPoint >= m_points.size())
        m_currentPoint = -1;
    update();
}

void QControlEffectCurve::setPointPosition(int index, const QPointF &position)
{
    if (index < 0 || index >= m_points.size())
        return;
    // The incoming y is a plain level, not a packed one; the transition comes from the stored
    // point.
    m_points[index] = QPointF(position.x(), packed(transitionOf(m_points.at(index).y()), position.y()));
    update();
}

void QControlEffectCurve::setPointTransition(int index, int transition)
{
    if (index < 0 || index >= m_points.size())
        return;
    m_points[index].setY(packed(transition, levelOf(m_points.at(index).y())));
    update();
}

// Leaves 4 pixels free on each side and turns y over, so level 1 is at the top. In a widget of 208
// by 108, (0.5, 1) is drawn at (104, 4).
QPointF QControlEffectCurve::pointToWidget(const QPointF &xLevel) const
{
    const double w = width() - 8;
    const double h = height() - 8;
    return {xLevel.x() * w + 4, h - xLevel.y() * h + 4};
}

QPointF QControlEffectCurve::widgetToPoint(const QPointF &position) const
{
    const double w = qMax(1, width() - 8);
    const double h = qMax(1, height() - 8);
    return {qBound(0.0, position.x() / w, 1.0), qBound(0.0, 1.0 - position.y() / h, 1.0)};
}

int QControlEffectCurve::hitTest(const QPointF &position) const
{
    for (int i = 0; i < m_points.size(); ++i) {
        const QPointF &p = m_points.at(i);
        // The stored y is packed, so its level is taken out before the point can be placed.
        // Distances are compared squared, 16 standing for 4 pixels.
        const QPointF d = pointToWidget(QPointF(p.x(), levelOf(p.y()))) - position;
        if (d.x() * d.x() + d.y() * d.y() <= 16.0)
            return i;
    }
    return -1;
}

int QControlEffectCurve::durationTicks() const
{
    return m_effect ? m_effect->durationTicks() : 0;
}

double QControlEffectCurve::levelAtTick(float tick) const
{
    return m_effect ? double(m_effect->valueAtTime(tick).level) : 0.0;
}

// Keeps the list sorted by x, a tie going before the equal point. With points at 0, 0.5 and 1, an
// x of 0.7 or 1 gives 2, and 0 falls through to the last return.
int QControlEffectCurve::insertionIndex(double x) const
{
    if (m_points.isEmpty() || x > m_points.last().x())
        return m_points.size();
    for (int i = 0; i + 1 < m_points.size(); ++i) {
        if (m_points.at(i).x() < x && m_points.at(i + 1).x() >= x)
            return i + 1;
    }
    return 0;
}

void QControlEffectCurve::insertPoint(const QPointF &xLevel)
{
    if (m_points.size() >= MaximumPoints)
        return;
    const int index = insertionIndex(xLevel.x());
    m_points.insert(index, QPointF(xLevel.x(), packed(0, xLevel.y())));
    m_currentPoint = index;
    emit valueChanged(m_points);
    update();
}

void QControlEffectCurve::deleteCurrentPoint()
{
    // The double click and the menu's Delete both end here, so this test keeps the minimum for
    // both.
    if (m_currentPoint < 0 || m_currentPoint >= m_points.size() || m_points.size() <= MinimumPoints)
        return;
    m_points.removeAt(m_currentPoint);
    m_currentPoint = -1;
    emit valueChanged(m_points);
    update();
}

QString QControlEffectCurve::percentText(double level, int decimals)
{
    return QStringLiteral("%1%").arg(level * 100.0, 0, 'f', decimals);
}

bool QControlEffectCurve::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        if (m_dragging)
            return false;
        QTooltipLabel::hideText();
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = hitTest(help->pos());
        if (index >= 0) {
            const double percent = levelOf(m_points.at(index).y()) * 100.0;
            // Whole percents are shown without decimals, others with two: 0.25 gives 25% and 0.125
            // gives 12.50%. The tolerance absorbs floating-point error.
            const bool whole = std::fabs(percent - std::round(percent)) < 0.005;
            QToolTip::showText(help->globalPos(), percentText(percent / 100.0, whole ? 0 : 2), this);
        } else {
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    if (event->type() == QEvent::Leave) {
        m_hoverTick = -1.0f;
        QTooltipLabel::hideText();
    }
    return QWidget::event(event);
}

void QControlEffectCurve::mousePressEvent(QMouseEvent *event)
{
    if (m_points.isEmpty())
        return;
    // A press beside the points leaves -1 here, and a drag that follows then moves nothing.
    m_currentPoint = hitTest(event->localPos());
    if (event->button() == Qt::LeftButton)
        m_pressPosition = event->localPos();
}

void QControlEffectCurve::hover(const QPointF &position)
{
    const int ticks = durationTicks();
    // A curve of no length has no tick under the pointer.
    if (ticks > 0) {
        const float t = float(position.x() / qMax(1, width() - 8) * ticks);
        const double underPointer = 1.0 - position.y() / qMax(1, height() - 8);
        if (std::fabs(levelAtTick(t) - underPointer) < 0.08) {
            m_hoverTick = t;
        } else {
            m_hoverTick = -1.0f;
            QToolTip::hideText();
        }
    } else {
        m_hoverTick = -1.0f;
    }
    m_currentPoint = hitTest(position);
    if (m_currentPoint >= 0) {
        setCursor(Qt::PointingHandCursor);
        // A point takes precedence over the curve under it, so only one of the two is marked.
        m_hoverTick = -1.0f;
    } else {
        unsetCursor();
    }
}

void QControlEffectCurve::drag(QMouseEvent *event)
{
    m_hoverTick = -1.0f;
    m_dragging = true;
    if (m_currentPoint < 0 || m_currentPoint >= m_points.size())
        return;
    QPinnedPointer::hide(this);
    const bool fine = event->modifiers() == Qt::ShiftModifier;
    // The pointer is put back on the press position after each step, so this offset is the
    // movement since the last step, not since the press. Shift alone, without other modifiers,
    // makes it fine.
    const QPointF delta = (event->localPos() - m_pressPosition) * (fine ? 0.01 : 0.5);
    QPinnedPointer::moveTo(this, m_pressPosition);

    const double d = fine ? 10000.0 : 100.0;
    // Whole steps of 1%, or of 0.01% when fine. With 100 usable pixels, 4 pixels up become -2 and
    // take a level of 0.5 to 0.52; in fine mode they become -4 and give 0.5004.
    const double e = std::round(delta.y() / qMax(1, height() - 8) * d);
    const QPointF p = m_points.at(m_currentPoint);
    double x = p.x();
    const double candidate = x + delta.x() / qMax(1, width() - 8);
    const int last = m_points.size() - 1;
    const int i = m_currentPoint;
    // The points stay sorted because a move past a neighbour is refused: x then keeps its value
    // while the level still follows. A point may reach the x of the one before it, but not of the
    // one after.
    bool keepsOrder = false;
    if (m_points.size() == 1)
        keepsOrder = true;
    else if (i == 0)
        keepsOrder = candidate < m_points.at(1).x();
    else if (i == last)
        keepsOrder = candidate >= m_points.at(i - 1).x();
    else
        keepsOrder = candidate >= m_points.at(i - 1).x() && candidate < m_points.at(i + 1).x();
    if (keepsOrder)
        x = qBound(0.0, candidate, 1.0);
    // Subtracted because widget y grows downward while the level grows upward. The clamp also
    // keeps the packed y readable.
    const double level = curveRounded(qBound(0.0, levelOf(p.y()) - e / d, 1.0), fine ? 10000.0 : 100.0);

    QTooltipLabel::showText(percentText(level, fine ? 2 : 0),
                            mapToGlobal(pointToWidget(QPointF(x, level)).toPoint()), true);
    setPointPosition(i, QPointF(x, level));
    emit valueChanging(m_points);
}

void QControlEffectCurve::mouseMoveEvent(QMouseEvent *event)
{
    if (m_points.isEmpty())
        return;
    if (event->buttons() & Qt::LeftButton)
        drag(event);
    else
        hover(event->localPos());
}

void QControlEffectCurve::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_points.isEmpty())
        return;
    if (hitTest(event->localPos()) >= 0)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    if (m_dragging && m_currentPoint >= 0 && m_currentPoint < m_points.size()) {
        const QPointF &p = m_points.at(m_currentPoint);
        // The hidden pointer was held at the press position; it is moved to where the point is
        // drawn now.
        QPinnedPointer::moveTo(this, pointToWidget(QPointF(p.x(), levelOf(p.y()))));
        setCursor(Qt::PointingHandCursor);
        emit valueChanged(m_points);
    }
    m_dragging = false;
    m_currentPoint = -1;
    update();
}

// On a point this deletes it. Elsewhere it adds one at the pointer's own height, while the menu's
// Add Value takes the level from the curve.
void QControlEffectCurve::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_points.isEmpty() || event->button() != Qt::LeftButton)
        return;
    const int index = hitTest(event->localPos());
    if (index >= 0) {
        m_currentPoint = index;
        deleteCurrentPoint();
        return;
    }
    insertPoint(widgetToPoint(event->localPos()));
}

void QControlEffectCurve::contextMenuEvent(QContextMenuEvent *event)
{
    if (m_points.isEmpty())
        return;
    QToolTip::hideText();
    m_currentPoint = hitTest(event->pos());
    if (m_currentPoint < 0 && m_hoverTick < 0.0f)
        return;

    // Copied because the menu runs its own event loop, in which a Leave event can clear
    // m_hoverTick before the choice is handled.
    const int index = m_currentPoint;
    const float tick = m_hoverTick;
    auto *menu = new QMenu(this);
    QAction *add = menu->addAction(tr("Add Value"));
    QAction *remove = menu->addAction(tr("Delete"));
    QAction *edit = menu->addAction(tr("Edit"));
    add->setEnabled(index < 0 && durationTicks() > 0);
    remove->setEnabled(index > 0 || (index == 0 && m_points.size() > MinimumPoints));
    edit->setEnabled(index >= 0);
    // A transition leads into a point from the one before it, so the first point has none to
    // choose.
    if (index > 0) {
        menu->addSeparator();
        auto *transitions = new QIconListAction(menu);
        transitions->setText(tr("Transition:"));
        const QVexStyle *style = QVexStyle::instance();
        for (int t = 0; t < 5; ++t) {
            auto *entry = new QAction(transitions);
            if (style)
                entry->setIcon(style->svgIcon(QString::fromLatin1(curveTransitionIcons[t]), Qt::white));
            entry->setData(t);
            transitions->addIconAction(entry);
        }
        connect(transitions, &QIconListAction::triggered, this, [this](QAction *entry) {
            setPointTransition(m_currentPoint, entry->data().toInt());
            emit valueChanged(m_points);
        });
        menu->addAction(transitions);
    }
    const QPoint globalPos = event->globalPos();
    connect(add, &QAction::triggered, this, [this, tick] {
        const int ticks = durationTicks();
        // The length is read again when the item fires, as x divides by it: tick 100 of 400 gives
        // 0.25.
        if (ticks > 0)
            insertPoint(QPointF(double(tick) / ticks, levelAtTick(tick)));
    });
    connect(remove, &QAction::triggered, this, &QControlEffectCurve::deleteCurrentPoint);
    // The field opens once the menu has gone: a menu closing after it gives
    // the focus back to the view and leaves the field read-only.
    QAction *chosen = menu->exec(globalPos);
    // The deletion is deferred, so the actions still exist for the comparison below; chosen is
    // null when the menu was dismissed.
    menu->deleteLater();
    if (chosen == edit)
        editLevel(index, globalPos);
}

void QControlEffectCurve::editLevel(int index, const QPoint &globalPos)
{
    if (index < 0 || index >= m_points.size())
        return;
    QWidget *host = QVexApplication::instance() ? QVexApplication::instance()->mainWindow() : nullptr;
    if (!host)
        host = window();
    const double x = m_points.at(index).x();
    auto *field = new QVexFloatEdit(host, 2);
    field->setObjectName(QStringLiteral("TooltipInlineEdit"));
    field->setRange(0.0f, 100.0f);
    field->setFont(QToolTip::font());
    field->setSuffix(QStringLiteral("%"));
    field->setAlignment(Qt::AlignHCenter);
    field->setValue(float(levelOf(m_points.at(index).y()) * 100.0));
    field->setFixedSize(QVexStyle::scaledLength(50), QVexStyle::scaledLength(20));
    field->move(host->mapFromGlobal(globalPos) + QPoint(2, 16));
    // The field belongs to the host and can outlive this widget, hence the guarded pointer. The
    // index is tested again too, since the list may have shrunk meanwhile.
    QPointer<QControlEffectCurve> self(this);
    connect(field, &QLineEdit::editingFinished, field, [self, field, index, x] {
        // The field finishes once; a later focus loss must not type again.
        field->disconnect(self.data());
        field->deleteLater();
        if (!self || index >= self->m_points.size())
            return;
        self->setPointPosition(index, QPointF(x, double(field->value()) / 100.0));
        emit self->valueChanging(self->m_points);
    });
    QVexEditState::startEditing(field);
    field->selectAll();
    field->show();
    field->setFocus();
}

QList<EffectBeamDot> QControlEffectCurve::beamMarkers() const
{
    QList<EffectBeamDot> markers;
    const int ticks = durationTicks();
    // Their places divide by the length.
    if (!m_effect || ticks <= 0)
        return markers;
    const double duration = ticks;
    // Each further beam lies one step behind the last and wraps at the start of the curve. With
    // 100 ticks, a phasing of 0.1 and the first beam at 5, the places are 5, 95 and 85.
    const double step = duration * double(m_effect->phasing());
    double l = std::fmod(double(m_effect->position()), duration);
    const int beams = int(qMin<quint32>(m_effect->count(), EffectBeamDotLimit));
    for (int i = 0; i < beams; ++i) {
        const double level = m_effect->valueAtTick(quint32(std::lround(l))).level;
        // The alpha falls by 15 a beam and reaches 0 at the eighteenth; qMax keeps it from going
        // negative after that.
        markers.append({pointToWidget(QPointF(l / duration, level)), i == 0 ? 4.0 : 3.0, qMax(0, 255 - 15 * i)});
        if (l < step)
            l += duration;
        l -= step;
    }
    return markers;
}

void QControlEffectCurve::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(curveStyleColor(30));
    painter.setBrush(curveStyleColor(26));
    painter.drawRect(rect());

    QColor gridColor(88, 88, 88);
    gridColor.setAlpha(100);
    painter.setPen(QPen(gridColor, 1, Qt::DashLine));
    const int w = width();
    const int h = height();
    painter.drawLine(0, h / 2, w, h / 2);
    // Quarter lines of the area inside the margins: a width of 208 gives 54, 104 and 154.
    for (int x : {(w - 8) / 4 + 4, w / 2, (3 * w - 24) / 4 + 4})
        painter.drawLine(x, 0, x, h);

    const int ticks = durationTicks();
    if (m_effect) {
        QPainterPath curve = m_effect->curvePath(w - 8, h - 8);
        // The same margin as in pointToWidget(), so that beams and points fall on the line.
        curve.translate(4, 4);
        painter.setPen(QPen(curveStyleColor(30), 2, Qt::SolidLine, Qt::RoundCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(curve);

        paintEffectBeamDots(painter, beamMarkers());
    }

    const double radius = QVexStyle::scaledLength(4);
    // Painting the beams leaves the painter without a pen, so the outlines need one set again.
    painter.setPen(curveStyleColor(36));
    for (int i = 0; i < m_points.size(); ++i) {
        const QPointF &p = m_points.at(i);
        painter.setBrush(i == m_currentPoint ? QBrush(curveStyleColor(15)) : QBrush(Qt::NoBrush));
        painter.drawEllipse(pointToWidget(QPointF(p.x(), levelOf(p.y()))), radius, radius);
    }

    // The length is tested again because it may have dropped to 0 since the hover, and the place
    // divides by it.
    if (m_hoverTick >= 0.0f && ticks > 0) {
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(pointToWidget(QPointF(double(m_hoverTick) / ticks, levelAtTick(m_hoverTick))), 3.0, 3.0);
    }
}
