/*
 * Connects a widget's mouse, wheel, touch, resize and drag events to a list of rows, and keeps
 * rows and cue flags in step with the rack. Row input goes on to m_list, and comparing the
 * selection before and after decides which signals are emitted; a press leaves its findings in
 * m_selectionChanged and m_hadSelection for the release. During a drag and drop, m_pendingBlock is
 * a preview owned here together with its model block, and dropPendingBlock is where both are
 * deleted. createTimeLineList has to run before the rows are drawn or get input.
 */
#include "QtTimeLineView.h"

#include "CRackForSceneWithTimeline.h"
#include "CSuperSceneTLBlock.h"
#include "CTimeLine.h"
#include "QTimerLocker.h"
#include "QtTimeLine.h"
#include "QtTimeLineBlock.h"
#include "QtTimeLineList.h"
#include "QtTimeLineManager.h"
#include "QtTimeLineTimeControl.h"

#include <QDebug>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QToolTip>
#include <QTouchEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

QtTimeLineView::QtTimeLineView(QtTimeLineManager *manager, QWidget *parent)
    : QtTimeLineGenericView(manager, parent), m_timeLineManager(manager)
{
    setAttribute(Qt::WA_AcceptTouchEvents);
    // Without tracking, moves would arrive only with a button down, and hovering over blocks would
    // go unnoticed.
    setMouseTracking(true);
    setAcceptDrops(true);
    setFocusPolicy(Qt::ClickFocus);
}

QtTimeLineView::~QtTimeLineView()
{
    // The members are still alive in the destructor's body, so the preview can be taken out of the
    // rows before m_list goes.
    dropPendingBlock();
}

void QtTimeLineView::createTimeLineList()
{
    m_list = std::make_unique<QtTimeLineList>(m_timeLineManager);
}

// ---- rows

void QtTimeLineView::drawTimeLines(QPainter *painter)
{
    m_list->draw(painter);
}

// Compares only the number of selected blocks, which is enough to notice a key that removes blocks
// from the selection or adds to it.
bool QtTimeLineView::keyPressTimeLines(QKeyEvent *event)
{
    const int before = m_timeLineManager->selectedBlocks().size();
    const bool used = m_list->keyPress(event);
    if (m_timeLineManager->selectedBlocks().size() != before)
        emit blockSelected();
    return used;
}

void QtTimeLineView::contextMenuTimeLines(QContextMenuEvent *event)
{
    m_list->contextMenuEvent(event);
}

void QtTimeLineView::contextMenuCue(QContextMenuEvent *) {}

bool QtTimeLineView::mouseDoubleClickTimeLines(QMouseEvent *event)
{
    const bool took = m_list->mouseDoubleClick(event);
    // Asked after the list has handled the event, so the row and its hovered block are those under
    // this double click.
    if (took && m_list->currentTimeLine() && m_list->currentTimeLine()->hoveredBlock())
        emit blockDoubleClicked();
    return took;
}

bool QtTimeLineView::mouseMoveTimeLines(QMouseEvent *event)
{
    if (!m_list->mouseMove(event))
        return false;
    // Scrolling at the edge applies to a drag that began in the rows. The list has already handled
    // the move, so the hovered block is current.
    if (event->buttons() != Qt::NoButton && m_list->pressState() == QtTimeLineList::PressRows) {
        const QtTimeLine *row = m_list->currentTimeLine();
        const QtTimeLineBlock *hovered = row ? row->hoveredBlock() : nullptr;
        // Key points, loop and fade handles stay inside their block.
        const bool handle = hovered && (hovered->activeAutomation() || hovered->hoverZone() == 5 ||
                                        hovered->hoverZone() == QtTimeLineBlock::FadeZone);
        if (!handle)
            autoScroll(event);
    }
    return true;
}

bool QtTimeLineView::mousePressTimeLines(QMouseEvent *event)
{
    // A copy, since the press may change the manager's list. Comparing the contents also catches
    // one block being swapped for another, which a count would miss.
    const QList<CTimeLineBlock *> before = m_timeLineManager->selectedBlocks();
    const bool result = m_list->mousePress(event);
    m_selectionChanged = before != m_timeLineManager->selectedBlocks();
    m_hadSelection = !before.isEmpty();
    // A press that hits no row while blocks were selected counts as a change, so the release will
    // announce it.
    if (!before.isEmpty() && !m_list->currentTimeLine())
        m_selectionChanged = true;
    return result;
}

bool QtTimeLineView::mouseReleaseTimeLines(QMouseEvent *event)
{
    // The base reaches here for a release that ended no cursor, duration or
    // bar drag: a plain click on empty rows moves the play position.
    const bool banded = m_list->rubberBand() && m_list->rubberAnchor() != m_list->rubberCorner();
    const QPointF pos = event->localPos();
    // Band and block drag are looked at before the list gets the release, while they still
    // describe the gesture that is ending.
    if (event->button() == Qt::LeftButton && !banded && !m_list->partRect(3).contains(pos) &&
        !m_list->partRect(4).contains(pos) && !m_list->isDraggingBlock() && m_manager->isEditable()) {
        QTimerLocker locker("QtTimeLineView::mousePressEvent");
        const VEXTime t = pointerTime(pos.x());
        // A click at or after the scene's end doesn't move the play position.
        if (t < m_manager->duration())
            m_manager->seek(t);
    }
    const int before = m_timeLineManager->selectedBlocks().size();
    m_rowsPressed = false;
    const bool took = m_list->mouseRelease(event);
    const int after = m_timeLineManager->selectedBlocks().size();
    if (took) {
        if (after != before)
            m_selectionChanged = true;
        // An earlier selection is enough for the signal when the list took the release, even if
        // the same blocks are still selected. Without the list taking it, only a real change is
        // announced.
        if (m_selectionChanged || m_hadSelection)
            emit blockSelected();
        if (after == 0)
            emit timeLineSelected();
    } else if (m_selectionChanged) {
        emit blockSelected();
    }
    return took;
}

bool QtTimeLineView::toolTipTimeLines(const QPoint &pos, QString &text)
{
    if (!m_list->partRect(1).contains(pos))
        return false;
    return m_list->toolTipAt(pos, text);
}

void QtTimeLineView::leaveEvent(QEvent *event)
{
    QtTimeLineGenericView::leaveEvent(event);
    m_list->leave();
}

// ---- wheel, touch, resize

void QtTimeLineView::wheelScroll(QWheelEvent *event)
{
    // Devices with pixel deltas scroll by those. For others the angle comes in eighths of a
    // degree, so a common wheel notch of 120 becomes 15 degrees, and the division by 15 below
    // makes it one scrollStep.
    const bool pixels = !event->pixelDelta().isNull();
    const QPoint delta = pixels ? event->pixelDelta() : event->angleDelta() / 8;
    const bool horizontal = delta.x() != 0;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // Shift swaps the axes: a sideways wheel moves through time and an upright one through the
    // rows, and with Shift held it is the other way round.
    const bool scrollTime = horizontal != shift;
    double amount = horizontal ? -delta.x() : delta.y();
    if (!pixels)
        amount = amount / 15.0 * QtTimeLineList::scrollStep();
    if (!scrollTime) {
        const double offset = m_list->scrollOffset();
        m_list->setScrollOffset(pixels ? offset + amount : offset - amount);
        return;
    }
    const int span = m_manager->viewEnd().msecs() - m_manager->viewStart().msecs();
    // A distance, not a place: the relative form would add the view start.
    const int dt = m_manager->xToTime(std::abs(amount), false).msecs() * (amount < 0 ? -1 : 1);
    // Moves the window without changing its span. With length 60000, span 10000, start 48000 and
    // dt 5000, the start stops at 50000 and the end at 60000. If the span exceeds the length the
    // limit is negative, and the start becomes 0.
    int start = std::min(m_manager->length().msecs() - span, m_manager->viewStart().msecs() + dt);
    if (start < 1)
        start = 0;
    m_manager->setViewStart(VEXTime::fromMSecs(start));
    m_manager->setViewEnd(VEXTime::fromMSecs(start + span));
}

// Needs two touch points, which handleTouch checks first. Returns true while both fingers are down
// and the first one started in the rows.
bool QtTimeLineView::pinchTest(QTouchEvent *event)
{
    const QList<QTouchEvent::TouchPoint> &points = event->touchPoints();
    const QTouchEvent::TouchPoint &first = points.first();
    const QTouchEvent::TouchPoint &last = points.last();
    if (!m_list->partRect(1).contains(first.startPos()))
        return false;
    const double startDistance = QLineF(first.startPos(), last.startPos()).length();
    const double distance = QLineF(first.pos(), last.pos()).length();
    // The ratio to the distance at the start of the touch: from 100 to 150 pixels is 1.5. Two
    // points starting at the same place count as 1.
    const double scale = startDistance > 0 ? distance / startDistance : 1.0;
    if (event->touchPointStates() & Qt::TouchPointReleased) {
        // Lifting a finger folds this gesture's scale into m_pinchScale, so the next pinch
        // continues from there: 1.5 followed by 2 gives 3.
        m_pinchScale *= scale;
        return false;
    }
    const QPointF centre = (first.pos() + last.pos()) / 2;
    const VEXTime t = VEXTime::fromEngineTicks(pointerTime(centre.x()).ticks());
    qDebug().noquote() << QStringLiteral("touch Scale = %1\nAt time = %2")
                              .arg(m_pinchScale * scale)
                              .arg(t.toString(false));
    return true;
}

bool QtTimeLineView::handleTouch(QTouchEvent *event)
{
    m_pinching = event->touchPoints().size() == 2 && pinchTest(event);
    return m_pinching;
}

void QtTimeLineView::resizeEvent(QResizeEvent *event)
{
    const double header = m_manager->metric(1);
    const double oldWidth = event->oldSize().width() - header;
    const double newWidth = event->size().width() - header;
    const bool hasScene = m_manager->hasScene();
    double span = 0.0;
    // Keeps the time per pixel constant: 10000 ms over 1000 pixels become 15000 ms over 1500. The
    // first resize has an invalid old size, so the span stays 0 and the view range is left alone.
    // It is read before setSize tells the manager the new size.
    if (hasScene && oldWidth > 0)
        span = double(m_manager->viewEnd().msecs() - m_manager->viewStart().msecs()) / oldWidth * newWidth;
    m_manager->setSize(event->size());
    m_list->setRect(rowsRect());
    if (hasScene && span > 0) {
        const int start = m_manager->viewStart().msecs();
        // The start stays put and the end stops at the length, so widening near the end shows less
        // time than the scaled span.
        m_manager->setViewEnd(
            VEXTime::fromMSecs(start + int(std::lround(std::min(span, double(m_manager->length().msecs() - start))))));
    }
    QtTimeLineGenericView::resizeEvent(event);
}

// ---- rows and cues from the rack

void QtTimeLineView::dropPendingBlock()
{
    if (!m_pendingBlock)
        return;
    // The order matters: the view lets go of its model, the rows let go of the view and the
    // selection lets go of the model, and only then are the two deleted. Any other order could
    // leave a pointer to a deleted object in between.
    CTimeLineBlock *block = m_pendingBlock->modelBlock();
    m_pendingBlock->setModelBlock(nullptr);
    for (int i = 0; i < m_list->timeLineCount(); ++i)
        m_list->timeLineAt(i)->removeBlock(m_pendingBlock);
    m_timeLineManager->setBlockSelected(block, false);
    delete m_pendingBlock;
    m_pendingBlock = nullptr;
    delete block;
}

// Matches the rows to the rack's time lines by index: surplus rows are deleted, existing ones get
// the line at their index, missing ones are created. Calls made before the list exists do nothing.
void QtTimeLineView::updateTimeLines(bool full)
{
    if (!m_list)
        return;
    m_list->setRect(rowsRect());
    if (full && m_pendingBlock) {
        dropPendingBlock();
        m_list->resetInteraction();
    }
    CRackForSceneWithTimeline *rack = m_timeLineManager->rack();
    if (rack) {
        const QList<CTimeLine *> &timeLines = rack->timeLines();
        // The bound is read anew each round, so deleting rows ends the loop: with 5 rows and 3
        // lines, index 3 is deleted twice.
        for (int i = 0; i < std::max(m_list->timeLineCount(), timeLines.size()); ++i) {
            QtTimeLine *row = m_list->timeLineAt(i);
            if (row && i >= timeLines.size()) {
                // The preview is owned here, so it has to leave the row before the row is deleted.
                // The same goes for the list's current row, which would otherwise dangle.
                if (m_pendingBlock && row->blocks().contains(m_pendingBlock))
                    dropPendingBlock();
                if (row == m_list->currentTimeLine())
                    m_list->clearCurrentTimeLine();
                delete m_list->takeTimeLineAt(i);
                --i;
            } else if (row) {
                // The row showing the preview is left untouched, so an update during a drag
                // doesn't disturb it. A full update has already dropped the preview and never gets
                // here.
                if (m_pendingBlock && row->blocks().contains(m_pendingBlock))
                    continue;
                if (full) {
                    row->resetMouseState();
                    row->clearGhostBlocks();
                }
                // The current row was chosen for the line it showed; with another line in its
                // place that choice no longer holds.
                if (row->timeLine() != timeLines.at(i))
                    m_list->clearCurrentTimeLine();
                row->setTimeLine(timeLines.at(i));
            } else if (QtTimeLine *fresh = m_timeLineManager->createTimeLine(timeLines.at(i), m_list.get())) {
                m_list->insertTimeLine(fresh, -1);
            } else {
                // Rows are matched by index, so a line without a row would put each later one out
                // of step. The loop stops instead.
                break;
            }
        }
        timeControl()->mirrorCues(rack);
    } else {
        // The rows delete their block views: a pending drop's view must go
        // first, whichever row holds it.
        dropPendingBlock();
        while (m_list->timeLineCount() > 0)
            delete m_list->takeTimeLineAt(m_list->timeLineCount() - 1);
        m_list->clearCurrentTimeLine();
        timeControl()->mirrorCues(nullptr);
    }
    m_list->updateLayout();
}

void QtTimeLineView::onScrollTimeOut()
{
    // While this is set, QtTimeLineTimeControl::draw doesn't reuse its cached picture as it
    // stands. It stays up across the scroll, the repeated move and updateControl.
    m_manager->setNeedsRepaint(true);
    m_manager->scrollBy(scrollDirection() * 40);
    // The pointer may rest at the edge and send no events while the content scrolls beneath it.
    // Repeating the last move lets the dragged item follow.
    if (QMouseEvent *last = lastMouseEvent()) {
        if (isDraggingDuration())
            mouseMoveDurationHandle(last, false);
        if (isDraggingCursor())
            mouseMoveCursor(last, false);
        else if (m_list->mouseDown())
            m_list->mouseMove(last);
    }
    updateControl(false);
    m_manager->setNeedsRepaint(false);
}

// ---- drag and drop

CSuperSceneTLBlock *QtTimeLineView::createDroppedBlock(QDropEvent *)
{
    // With no block, dragEnterEvent refuses the drag. A block returned here passes into the view's
    // ownership.
    return nullptr;
}

void QtTimeLineView::beforeDrop(QDropEvent *) {}

void QtTimeLineView::afterDrop(QDropEvent *) {}

void QtTimeLineView::dragEnterEvent(QDragEnterEvent *event)
{
    m_dirty = true;
    if (!m_manager->hasScene()) {
        event->ignore();
        return;
    }
    if (m_manager->isEditable()) {
        CSuperSceneTLBlock *block = createDroppedBlock(event);
        if (!block) {
            event->ignore();
            return;
        }
        // A block without length is refused, and since nothing has taken it over yet it has to be
        // deleted here.
        if (block->duration().msecs() <= 0) {
            delete block;
            event->ignore();
            return;
        }
        // A drag that never left (a second enter) leaves no earlier preview.
        dropPendingBlock();
        m_pendingBlock = m_timeLineManager->createBlock(nullptr, nullptr);
        if (!m_pendingBlock) {
            delete block;
            event->ignore();
            return;
        }
        // From here on dropPendingBlock deletes the model block along with the preview.
        m_pendingBlock->setModelBlock(block);
        m_pendingBlock->setDuration(block->duration());
        m_pendingBlock->setStart(VEXTime());
        m_pendingBlock->setFadeIn(block->fadeIn());
        m_pendingBlock->setFadeOut(block->fadeOut());

        QtTimeLine *row = m_list->timeLineAt(QPointF(event->pos()));
        if (row && row->timeLine() && row->timeLine()->acceptsBlockKind(block->kind())) {
            row->insertBlock(m_pendingBlock, -1);
            m_pendingBlock->setRow(row);
            block->setTimeLine(row->timeLine());
            QRectF column = m_pendingBlock->partRect(QtTimeLineBlock::ColumnPart);
            // Turns the pointer's x into one counted from time zero, with the block centred on it:
            // pointer 500, header 100, width 80 and a view start at 200 pixels give 500 - 100 - 40
            // + 200 = 560.
            const double left = event->pos().x() - m_manager->metric(1) - column.width() / 2 +
                                m_manager->timeToX(m_manager->viewStart(), false);
            column.moveTo(left, event->pos().y());
            m_timeLineManager->clearBlockSelection();
            m_timeLineManager->clearTimeLineSelection();
            row->blockEditing(m_pendingBlock, column.toRect(), event->pos(), 2);
            // The preview was in the row only for the blockEditing call. It is taken out and
            // unlinked again, and dragMoveEvent inserts it properly.
            row->removeBlock(m_pendingBlock);
            block->setTimeLine(nullptr);
            m_pendingBlock->setRow(nullptr);
        }
        update();
    }
    event->accept();
}

void QtTimeLineView::dragMoveEvent(QDragMoveEvent *event)
{
    m_dirty = true;
    if (!m_manager->isEditable() || !m_pendingBlock)
        return;
    CTimeLineBlock *block = m_pendingBlock->modelBlock();
    QtTimeLine *row = m_list->timeLineAt(QPointF(event->pos()));
    if (row) {
        if (!row->timeLine() || !row->timeLine()->acceptsBlockKind(block->kind())) {
            // The previous row keeps the preview until an accepting one.
            event->ignore();
        } else {
            // Taken out of each row first, so the preview is in one row at a time, including when
            // it stays in the same row.
            for (int i = 0; i < m_list->timeLineCount(); ++i)
                m_list->timeLineAt(i)->removeBlock(m_pendingBlock);
            row->insertBlock(m_pendingBlock, -1);
            m_pendingBlock->setRow(row);
            block->setTimeLine(row->timeLine());
            QRectF column = m_pendingBlock->partRect(QtTimeLineBlock::ColumnPart);
            column.moveTo(event->pos().x() - m_manager->metric(1) + m_manager->timeToX(m_manager->viewStart(), false),
                          event->pos().y());
            m_timeLineManager->clearBlockSelection();
            m_timeLineManager->clearTimeLineSelection();
            row->blockEditing(m_pendingBlock, column.toRect(), event->pos(), 2);
            m_list->updateLayout();
            event->accept();
        }
    } else {
        // Outside the rows the drop is refused, but m_pendingBlock is kept so that the drag can
        // come back.
        event->ignore();
        m_list->clearGhostBlocks();
        m_list->updateLayout();
    }
    update();
}

void QtTimeLineView::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_dirty = true;
    if (!m_manager->isEditable())
        QToolTip::hideText();
    m_list->clearGhostBlocks();
    if (m_pendingBlock) {
        // Row and time line are unlinked while both objects still exist; dropPendingBlock deletes
        // them right after.
        m_pendingBlock->setRow(nullptr);
        if (CTimeLineBlock *block = m_pendingBlock->modelBlock())
            block->setTimeLine(nullptr);
        dropPendingBlock();
    }
    m_list->updateLayout();
    update();
    event->accept();
}

void QtTimeLineView::dropEvent(QDropEvent *event)
{
    m_dirty = true;
    if (!m_manager->isEditable())
        QToolTip::hideText();
    // The ghosts go before beforeDrop runs, and the preview still exists at that point. By the
    // time afterDrop is called it has been deleted.
    m_list->clearGhostBlocks();
    beforeDrop(event);
    if (m_pendingBlock) {
        if (CTimeLineBlock *block = m_pendingBlock->modelBlock())
            block->setTimeLine(nullptr);
        // The list handles the finished edit while the preview and its model are alive. Both are
        // deleted just below, so nothing may hold on to them past this call.
        m_list->blockEdited(m_pendingBlock, 2, true);
        m_pendingBlock->setRow(nullptr);
        dropPendingBlock();
    }
    updateControl(false);
    event->accept();
    afterDrop(event);
}
