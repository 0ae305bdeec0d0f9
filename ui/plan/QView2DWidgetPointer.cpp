// The canvas's answers to the pointer and the wheel.

#include "QView2DItem.h"
#include "QView2DWidget.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <cmath>

namespace {

// Middle drags pan, and so do left drags with Shift.
bool view2DIsPanGesture(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    return (buttons & Qt::MiddleButton) || ((buttons & Qt::LeftButton) && (modifiers & Qt::ShiftModifier));
}

// The copy handed to the frame or an item; whoever claims it accepts it.
QMouseEvent view2DForwarded(const QMouseEvent *e, const QPoint &pos)
{
    QMouseEvent copy(e->type(), QPointF(pos), e->button(), e->buttons(), e->modifiers());
    // A new event starts out accepted. Without this, each forwarded copy would look claimed even
    // when its receiver ignored it.
    copy.setAccepted(false);
    return copy;
}

// The grid cell of a coordinate, counted so that a cell holds its lower
// bound on both sides of the origin.
int view2DGridCell(double v, int step)
{
    int cell = int(v / step);
    // The cast cuts towards zero, which would put 7 and -3 both in cell 0 for a step of 10. With
    // the extra step down -3 belongs to cell -1, and crossing the origin counts as a change of
    // cell.
    if (v < 0)
        --cell;
    return cell;
}

} // namespace

// The centre is a cached value that doesn't follow the items by itself: code that moves or selects
// items has to call this before the centre is read again.
void QView2DWidget::updateSelectionCentre()
{
    m_selectionCentre = selectionBoundingRect().center();
}

void QView2DWidget::startBand(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    if (buttons != Qt::LeftButton)
        return;
    // With Ctrl the band adds to the selection. Otherwise the old selection goes at once, and the
    // signal is sent only if there was one.
    if (!(modifiers & Qt::ControlModifier)
        && (!m_selectedBeams.isEmpty() || !m_selectedMappingItems.isEmpty() || !selectedItems().isEmpty())) {
        clearSelection();
        emit selectionChanged();
    }
    // The path now holds a single element, its starting point. mouseMoveEvent takes an element
    // count above zero as the sign that a band is open, and closeBand resets the path.
    m_bandPath = QPainterPath(QPointF(m_pressPlan));
}

// The press is offered in a fixed order: pan mode, then a mapping item in mapping mode, then the
// selection frame, then empty canvas, and last the item hit. The first that takes it ends the
// handling, so a frame handle lying over an item wins over that item.
void QView2DWidget::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    m_fitPending = false;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool alt = modifiers & Qt::AltModifier;
    // Compares the whole set of held buttons: a left press while another button is down doesn't
    // count.
    if (event->buttons() == Qt::LeftButton)
        m_pressed = true;
    const QPoint plan = mapToPlan(event->pos());
    // Held in widget pixels, as panning needs it. When a press starts on an item, it is replaced
    // below by the plan point that moveSelection works with.
    m_lastPoint = event->pos();
    m_pressPixel = event->pos();
    QView2DItem *hit = itemAt(plan);

    if (m_mode == ModePan) {
        if (event->buttons() == Qt::LeftButton)
            setCursor(Qt::ClosedHandCursor);
        return;
    }
    if (m_mode != ModeSelect && m_mode != ModeMapping)
        return;
    if (m_mode == ModeMapping && hit && hit->type() == QView2DItem::ItemMapping) {
        QMouseEvent forwarded = view2DForwarded(event, plan);
        hit->mousePress(&forwarded);
        if (forwarded.isAccepted())
            return;
    }
    m_pressPlan = plan;
    {
        // The selection frame is given widget pixels, whereas the mapping item above got plan
        // units.
        QMouseEvent forwarded = view2DForwarded(event, event->pos());
        m_selectionFrame.mousePress(&forwarded);
        if (forwarded.isAccepted())
            return;
    }
    if (!hit) {
        // Looks at the button that caused this press, not at all the buttons held.
        if (view2DIsPanGesture(event->button(), modifiers)) {
            setMode(ModePan);
            // A middle press didn't set this above. Without it the moves wouldn't pan, and the
            // release would return before restoring the mode.
            m_pressed = true;
            return;
        }
        startBand(event->buttons(), modifiers);
        return;
    }
    if (modifiers & Qt::ShiftModifier) {
        startBand(event->buttons(), modifiers);
        return;
    }
    bool changed = false;
    // A plain click on an item that is already selected changes nothing, so a whole selection can
    // be dragged by any of its members.
    if (!hit->isSelected()) {
        if (!ctrl) {
            clearSelection();
            nextSelectionOrder = 1;
        } else if (alt) {
            // Ctrl with Alt steps back so that the item joins the previous number: a counter of 3
            // becomes 2, the item is selected under 2, and the counter returns to 3.
            nextSelectionOrder = qMax(nextSelectionOrder - 1, 1);
        }
        hit->setSelected(true);
        ++nextSelectionOrder;
        changed = true;
    } else if (ctrl) {
        // Deselecting gives one number back, but the counter doesn't drop below 1.
        nextSelectionOrder = qMax(nextSelectionOrder - 1, 1);
        hit->setSelected(false);
        changed = true;
    }
    if (hit->type() != QView2DItem::ItemMapping) {
        QMouseEvent forwarded = view2DForwarded(event, event->pos());
        hit->mousePress(&forwarded);
    }
    setCursor(hit->isSelected() && m_mode == ModeSelect ? Qt::SizeAllCursor : Qt::ArrowCursor);
    // In mapping mode a fixture can be selected by a click but not dragged.
    m_movingItems = m_mode == ModeSelect || hit->type() == QView2DItem::ItemMapping;
    // From here on in plan units, for moveSelection.
    m_lastPoint = QPointF(plan);
    updateSelectionCentre();
    if (changed)
        emit selectionChanged();
}

// Moves by the distance since m_lastPoint, which must be in plan units here. When snapping, only
// crossed grid cells count: with a spacing of 10, going from 18 to 23 leaves cell 1 for cell 2 and
// moves by 10, while going from 12 to 17 moves nothing.
void QView2DWidget::moveSelection(const QPointF &plan)
{
    int dx = 0;
    int dy = 0;
    if (!m_snapToGrid) {
        dx = int(plan.x() - m_lastPoint.x());
        dy = int(plan.y() - m_lastPoint.y());
    } else {
        dx = (view2DGridCell(plan.x(), m_gridSpacing) - view2DGridCell(m_lastPoint.x(), m_gridSpacing)) * m_gridSpacing;
        dy = (view2DGridCell(plan.y(), m_gridSpacing) - view2DGridCell(m_lastPoint.y(), m_gridSpacing)) * m_gridSpacing;
    }
    if (dx == 0 && dy == 0)
        return;
    const QPoint delta(dx, dy);
    // The frame moves the fixtures in whole steps, keeping their offset from
    // the grid; mapping areas land on it.
    m_selectionFrame.moveBy(delta);
    // A selected child moves its parent. Without this list, a parent with several selected
    // children would move once for each of them.
    QList<QView2DItem *> moved;
    for (QView2DItem *item : qAsConst(m_selectedMappingItems)) {
        QView2DItem *owner = item->parentItem() ? item->parentItem() : item;
        if (moved.contains(owner) || !(owner->flags() & QView2DItem::ItemIsMovable))
            continue;
        moved.append(owner);
        owner->setPos(m_snapToGrid ? snapPoint(owner->pos() + delta) : owner->pos() + delta);
    }
    updateSelectionCentre();
    m_lastPoint = plan;
}

void QView2DWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!isEnabled())
        return;
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    QPoint plan = mapToPlan(event->pos());
    if (plan == m_pressPlan)
        return;
    // A drag on a handle or a band held with Shift stays what it began as.
    const bool panDrag = (event->buttons() & Qt::MiddleButton)
        || (view2DIsPanGesture(event->buttons(), modifiers) && m_bandPath.isEmpty()
            && m_selectionFrame.activeHandle() == CView2DSelectionFrame::HandleNone);
    if (panDrag) {
        const QPoint travel = event->pos() - m_pressPixel;
        // More than 3 pixels of travel are needed, so a slight jitter during a click doesn't start
        // a pan.
        if (travel.manhattanLength() > 3 && m_mode != ModePan) {
            setMode(ModePan);
            // The release hands the view back to the mode this gesture left.
            m_pressed = true;
            // May have held plan units until now. Restarting from the current pixel makes the
            // first translation zero and avoids a jump.
            m_lastPoint = event->pos();
        }
        // A pan gesture still below the threshold goes no further, so it neither moves items nor
        // grows a band.
        if (m_mode != ModePan)
            return;
    }
    if (m_mode == ModePan) {
        if (!m_pressed) {
            setCursor(Qt::OpenHandCursor);
        } else {
            setCursor(Qt::ClosedHandCursor);
            setTranslation(QPointF(event->pos()) - m_lastPoint, true);
            // The translation is relative, so the reference has to advance with each move.
            m_lastPoint = event->pos();
        }
    } else if (m_mode == ModeSelect || m_mode == ModeMapping) {
        bool frameTook = false;
        // In select mode the frame gets the move first; once it accepts, neither the items nor the
        // band see it.
        if (m_mode == ModeSelect) {
            QMouseEvent forwarded = view2DForwarded(event, event->pos());
            m_selectionFrame.mouseMove(&forwarded);
            frameTook = forwarded.isAccepted();
        }
        if (!frameTook) {
            QView2DItem *hit = itemAt(plan);
            if (!m_pressed) {
                if (hit) {
                    QMouseEvent forwarded = view2DForwarded(event, plan);
                    // Hovering reaches only the item under the pointer, while a held button below
                    // addresses the selected mapping items wherever the pointer is. An accepted
                    // move returns before the repaint at the end.
                    hit->mouseMove(&forwarded);
                    if (forwarded.isAccepted())
                        return;
                }
            } else {
                const QPoint target = m_snapToGrid ? snapPoint(plan) : plan;
                for (QView2DItem *item : qAsConst(m_selectedMappingItems)) {
                    QMouseEvent forwarded = view2DForwarded(event, target);
                    item->mouseMove(&forwarded);
                    if (forwarded.isAccepted())
                        return;
                }
            }
            setCursor(hit && hit->isSelected() && m_mode == ModeSelect ? Qt::SizeAllCursor : Qt::ArrowCursor);
            // The band grows only while no items are being dragged.
            if ((!m_pressed || !m_movingItems) && m_bandPath.elementCount() > 0) {
                if (m_selectMode == 0) {
                    // The rectangle is rebuilt from the press point each time and normalized,
                    // because the drag may go left or up.
                    m_bandPath = QPainterPath();
                    m_bandPath.addRect(QRectF(QPointF(m_pressPlan), QPointF(plan)).normalized());
                } else {
                    m_bandPath.lineTo(QPointF(plan));
                    // This mode selects items as the pointer passes over them, so they are
                    // numbered in the order touched. With Alt an item shares the previous number.
                    // The signal waits for closeBand.
                    if (m_selectMode == 2 && hit && !hit->isSelected()) {
                        if (nextSelectionOrder > 1 && (modifiers & Qt::AltModifier))
                            --nextSelectionOrder;
                        hit->setSelected(true);
                        ++nextSelectionOrder;
                        updateSelectionCentre();
                    }
                }
            }
            // Holding Ctrl keeps the items in place, so a Ctrl click that slips a little changes
            // only the selection.
            if (m_pressed && m_movingItems && !(modifiers & Qt::ControlModifier))
                moveSelection(QPointF(plan));
        }
    }
    update();
}

void QView2DWidget::closeBand(const QPoint &plan, const QPoint &pixel, Qt::KeyboardModifiers modifiers)
{
    bool changed = false;
    // Measured in widget pixels, so the limit doesn't depend on the zoom. A shorter drag counts as
    // a click and selects nothing here.
    if ((pixel - m_pressPixel).manhattanLength() >= 5) {
        if (m_selectMode == 2) {
            // The items were already selected during the drag; this sends the one signal for them.
            changed = true;
        } else {
            int order = OrderRowsDownRight;
            if (m_selectMode == 0) {
                // The rows are numbered in the direction of the drag: from (100, 100) to (40, 20)
                // is left and above, hence OrderRowsUpLeft. A free path keeps the default order.
                const bool left = plan.x() < m_pressPlan.x();
                const bool above = plan.y() < m_pressPlan.y();
                if (left)
                    order = above ? OrderRowsUpLeft : OrderRowsDownLeft;
                else if (above)
                    order = OrderRowsUpRight;
            }
            const QList<QView2DItem *> found = itemsInPath(m_bandPath, order);
            const bool alt = modifiers & Qt::AltModifier;
            if (!(modifiers & Qt::ControlModifier))
                nextSelectionOrder = 1;
            // With Alt all found items share one number: the counter steps back once, stands still
            // in the loop and advances once afterwards. With Ctrl and Alt, a counter of 4 and
            // three items, all are selected under 3 and the counter ends at 4 again. Without
            // either key they take 1, 2 and 3.
            if (alt)
                nextSelectionOrder = qMax(nextSelectionOrder - 1, 1);
            for (QView2DItem *item : found) {
                item->setSelected(true);
                if (!alt)
                    ++nextSelectionOrder;
            }
            if (alt)
                ++nextSelectionOrder;
            changed = !found.isEmpty();
            updateSelectionCentre();
        }
    }
    m_bandPath = QPainterPath();
    update();
    if (changed)
        emit selectionChanged();
}

void QView2DWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // A release without a registered press is ignored, including the one that follows a double
    // click, since mouseDoubleClickEvent doesn't set m_pressed.
    if (!isEnabled() || !m_pressed)
        return;
    const QPoint plan = mapToPlan(event->pos());
    QList<QView2DItem *> candidates;
    // Collects everything under the pointer, not just the topmost item. A parent is represented by
    // its child at that point and is left out when there is none there.
    for (QView2DItem *item : qAsConst(m_items)) {
        if (!item->contains(plan))
            continue;
        if (!item->hasChildren())
            candidates.append(item);
        else if (QView2DItem *child = item->childAt(plan))
            candidates.append(child);
    }
    m_pressed = false;

    if (m_mode == ModePan) {
        setCursor(Qt::OpenHandCursor);
        // Tests button(), because the released button is no longer among buttons(). A latched pan
        // mode stays on.
        if (!m_panLatched && view2DIsPanGesture(event->button(), event->modifiers()))
            setMode(m_savedMode);
        update();
        return;
    }
    if (m_mode != ModeSelect && m_mode != ModeMapping) {
        update();
        return;
    }
    for (QView2DItem *item : qAsConst(candidates)) {
        QMouseEvent forwarded = view2DForwarded(event, plan);
        item->mouseRelease(&forwarded);
        if (forwarded.isAccepted()) {
            emit positionChanged();
            break;
        }
    }
    // The selected mapping items hear of the release even when the pointer has left them; their
    // answer isn't used.
    for (QView2DItem *item : qAsConst(m_selectedMappingItems)) {
        QMouseEvent forwarded = view2DForwarded(event, event->pos());
        item->mouseRelease(&forwarded);
    }
    QMouseEvent forwarded = view2DForwarded(event, event->pos());
    m_selectionFrame.mouseRelease(&forwarded);
    // The frame has ended a gesture of its own, so any band or item drag is dropped with it.
    if (forwarded.isAccepted()) {
        m_movingItems = false;
        m_bandPath = QPainterPath();
        update();
        emit positionChanged();
        return;
    }
    // An item drag ends here and doesn't go on to closeBand, which would treat it as a band
    // selection.
    if (m_movingItems) {
        m_movingItems = false;
        const bool anySelected = !selectedItems().isEmpty() || !m_selectedMappingItems.isEmpty();
        m_bandPath = QPainterPath();
        update();
        if (anySelected && (plan - m_pressPlan).manhattanLength() > 5)
            emit positionChanged();
        return;
    }
    closeBand(plan, event->pos(), event->modifiers());
}

void QView2DWidget::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!isEnabled() || m_mode != ModeSelect)
        return;
    QMouseEvent forwarded = view2DForwarded(event, event->pos());
    m_selectionFrame.mouseDoubleClick(&forwarded);
    if (forwarded.isAccepted())
        emit positionChanged();
}

void QView2DWidget::wheelEvent(QWheelEvent *event)
{
    // Without Shift or Ctrl the base class ignores the event, which lets a parent widget scroll.
    if (!(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))) {
        QWidget::wheelEvent(event);
        return;
    }
    m_fitPending = false;
    const QPoint anchor = mapToPlan(event->position().toPoint());
    // The two directions undo each other: 1.0 / 0.95 is about 1.053, and times 0.95 it is 1.0
    // again. The size of the wheel step plays no part.
    const double s = event->angleDelta().y() > 0 ? m_scale / 0.95 : m_scale * 0.95;
    setScale(s, anchor, true);
    event->accept();
}
