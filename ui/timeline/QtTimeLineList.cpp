/*
 * Stacks the timeline rows under one another, scrolls them, and turns mouse and key input over
 * them into selections, row drops and block edits. A press goes to the scroll bar first, then to
 * the row under the pointer, and one that no row takes may start a rubber band. State set by
 * mousePress steers the moves that follow, and mouseRelease ends with resetInteraction, which
 * wipes it. A block drag has two halves: blockEditing fills m_pendingEdits and the ghost blocks,
 * then blockEdited turns those records into settings for applyBlockEdits. The selection is kept by
 * the manager, so the methods here read and change it there.
 */
#include "QtTimeLineList.h"

#include "CRackForSceneWithTimeline.h"
#include "CTimeLine.h"
#include "QtCustomScrollBar.h"
#include "QtTimeLine.h"
#include "QtTimeLineBlock.h"
#include "QtTimeLineManager.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

QtTimeLineList::QtTimeLineList(QtTimeLineManager *manager)
    : m_manager(manager), m_scrollBar(new QtCustomScrollBar(manager))
{
    m_scrollBar->setOrientation(2);
    m_scrollBar->setStyle(1);
    m_scrollBar->setInset(float(manager->metric(40)));
}

// The list owns its scroll bar and the rows it still holds. A row removed with takeTimeLineAt is
// no longer deleted here and belongs to whoever took it.
QtTimeLineList::~QtTimeLineList()
{
    delete m_scrollBar;
    qDeleteAll(m_timeLines);
}

// ---- rows and layout

void QtTimeLineList::setRect(const QRectF &rect)
{
    if (rect == m_rect)
        return;
    m_rect = rect;
    updateLayout();
}

// Part 2 is the block area right of the row headers, 3 the header column and 4 the scroll bar
// strip; other numbers give the whole rectangle. The strip lies over the right end of part 2, so
// hit tests must ask the scroll bar before the rows.
QRectF QtTimeLineList::partRect(int part) const
{
    const double header = m_manager->metric(1);
    const double bar = m_manager->metric(37);
    switch (part) {
    case 2:
        return QRectF(m_rect.x() + header, m_rect.y(), m_rect.width() - header, m_rect.height());
    case 3:
        return QRectF(m_rect.x(), m_rect.y(), header, m_rect.height());
    case 4:
        return QRectF(m_rect.right() - bar, m_rect.y(), bar, m_rect.height());
    default:
        return m_rect;
    }
}

// Takes over the row, which must not be null because the layout pass calls it at once. An index
// outside 0 to size appends instead of failing, so -1 works as "at the end".
void QtTimeLineList::insertTimeLine(QtTimeLine *row, int index)
{
    if (index < 0 || index > m_timeLines.size())
        m_timeLines.append(row);
    else
        m_timeLines.insert(index, row);
    m_dirty = true;
    updateLayout();
}

// Row rectangles already include the scroll offset, and a scrolled-out row keeps one outside
// m_rect. Callers that care must test m_rect themselves first, as mousePress and toolTipAt do.
QtTimeLine *QtTimeLineList::timeLineAt(const QPointF &pos) const
{
    for (QtTimeLine *row : m_timeLines)
        if (row->rect().contains(pos))
            return row;
    return nullptr;
}

// Hands the row back to the caller, who then owns it. Both places that remember rows by pointer
// are cleared of it, or they would dangle once the caller deletes it. The remaining rows keep
// their old places until the next updateLayout.
QtTimeLine *QtTimeLineList::takeTimeLineAt(int index)
{
    if (index < 0 || index >= m_timeLines.size())
        return nullptr;
    QtTimeLine *row = m_timeLines.takeAt(index);
    if (row == m_currentTimeLine)
        m_currentTimeLine = nullptr;
    m_ctrlAddedTimeLines.removeAll(row);
    m_dirty = true;
    return row;
}

// A null timeline is refused up front, since otherwise it would match a row that has no timeline.
QtTimeLine *QtTimeLineList::rowOf(const CTimeLine *timeLine) const
{
    if (!timeLine)
        return nullptr;
    for (QtTimeLine *row : m_timeLines)
        if (row->timeLine() == timeLine)
            return row;
    return nullptr;
}

void QtTimeLineList::clearCurrentTimeLine()
{
    if (m_currentTimeLine)
        m_currentTimeLine->clearHoveredBlock();
    m_currentTimeLine = nullptr;
}

// Each row counts one unit more than its height, the gap that holds the separator line.
// updateLayout steps by the same amount, and the two must agree or the last row could not be
// scrolled fully into view. Rows of 30 and 50 give 82.
double QtTimeLineList::contentHeight() const
{
    double content = 0.0;
    for (const QtTimeLine *row : m_timeLines)
        content += row->height() + 1;
    return content;
}

// Settles the scroll offset first, then places the rows with it. With 82 units of rows in a height
// of 60 the offset can reach 22; the first row of 30 then starts 22 above the top and the second 9
// below it.
void QtTimeLineList::updateLayout()
{
    const double content = contentHeight();
    const double height = m_rect.height();
    if (content > height) {
        m_scrollBar->setRect(partRect(4));
        m_scrollBarShown = true;
        // After rows were removed or folded the old offset may point past the end, so it is pulled
        // back. A changed offset makes setScrollOffset call updateLayout again; the nested pass
        // finds the value already settled and goes no deeper.
        setScrollOffset(std::min(m_scrollOffset, content - height));
        m_scrollBar->setTotal(content);
        m_scrollBar->setRange(m_scrollOffset, m_scrollOffset + height);
    } else {
        setScrollOffset(0);
        m_scrollBarShown = false;
    }
    double sum = 0.0;
    for (QtTimeLine *row : qAsConst(m_timeLines)) {
        // The list passes -1 as the height and steps on by what the row itself reports, so a row's
        // height is not decided here.
        row->setRect(QRectF(m_rect.x(), m_rect.y() + sum - m_scrollOffset, m_rect.width(), -1));
        sum += row->height() + 1;
    }
    m_dirty = true;
}

// Clamps to the range from 0 to the hidden height. The lower bound is applied last because the
// upper one is negative when the rows are shorter than the area.
void QtTimeLineList::setScrollOffset(double offset)
{
    double v = std::min(offset, contentHeight() - m_rect.height());
    v = std::max(v, 0.0);
    // This early return also ends the mutual recursion with updateLayout, so it must compare the
    // clamped value and not the requested one.
    if (v == m_scrollOffset)
        return;
    m_scrollOffset = v;
    updateLayout();
}

// ---- painting

void QtTimeLineList::draw(QPainter *painter)
{
    // Drawn straight into the view's picture: the rows keep pictures of their
    // own, and a picture of the list would add a fill and a blend of the whole
    // rows area to every refresh of the view.
    m_dirty = false;
    painter->save();
    // Partly scrolled rows reach beyond the area; the clip keeps them off whatever the view paints
    // above and below.
    painter->setClipRect(m_rect, Qt::IntersectClip);
    drawTimeLines(painter);
    drawRubberBand(painter);
    if (m_scrollBarShown)
        m_scrollBar->draw(painter);
    painter->restore();
}

void QtTimeLineList::drawTimeLines(QPainter *painter)
{
    const double header = m_manager->metric(1);
    painter->fillRect(QRectF(m_rect.x(), m_rect.y(), header, m_rect.height()), m_manager->color(12));
    const double pen = m_manager->metric(0);
    for (QtTimeLine *row : qAsConst(m_timeLines)) {
        const QRectF r = row->rect();
        // Rows wholly scrolled out cost nothing.
        if (r.bottom() + pen < m_rect.top() || r.top() > m_rect.bottom())
            continue;
        row->draw(painter);
        painter->setPen(QPen(m_manager->color(9), pen, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        // Half a pen width below the row centres the line in the gap, so it does not paint over
        // the row's own bottom edge.
        const double y = r.bottom() + pen / 2;
        painter->drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    if (m_dropIndex >= 0 && m_dropIndex < m_timeLines.size()) {
        const QRectF r = m_timeLines.at(m_dropIndex)->rect();
        painter->setPen(QPen(m_manager->color(58), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawLine(r.topLeft(), r.topRight());
    }
    painter->setPen(m_manager->color(3));
    painter->drawLine(QPointF(m_rect.x() + header, m_rect.top()), QPointF(m_rect.x() + header, m_rect.bottom()));
    if (!m_manager->isEditable()) {
        QColor cover = m_manager->color(6);
        // Alpha 100 of 255 dims the blocks but leaves them readable. The headers lie outside part
        // 2 and keep their normal look.
        cover.setAlpha(100);
        painter->fillRect(partRect(2), cover);
    }
}

void QtTimeLineList::drawRubberBand(QPainter *painter)
{
    if (!m_rubberBand)
        return;
    // The anchor's x is worked out again from its time, so when the view scrolls sideways during
    // the drag the band stays fixed to the moment where it began. The other corner is a plain
    // pixel position that follows the pointer.
    const double left = partRect(2).left();
    QRectF band =
        QRectF(QPointF(m_manager->timeToX(m_rubberAnchorTime, true) + left, m_rubberAnchor.y()), m_rubberCorner)
            .normalized();
    // Both edges are held at the start of the block area, so a band dragged over the headers is
    // cut off there and one lying wholly over them shrinks to no width.
    band.setLeft(std::max(band.left(), left));
    band.setRight(std::max(band.right(), left));
    painter->setPen(
        QPen(m_manager->color(57), m_manager->metric(42), Qt::DashLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(m_manager->color(56));
    painter->drawRect(band);
    painter->setBrush(Qt::NoBrush);
}

// ---- events

void QtTimeLineList::startRubberBand(const QPointF &pos)
{
    // Both corners start at the press point, so a click without a drag gives an empty band that
    // selectInRect can still use to find the row below it.
    m_rubberAnchor = pos;
    m_rubberCorner = pos;
    m_rubberAnchorTime = m_manager->xToTime(pos.x() - partRect(2).left(), true);
}

bool QtTimeLineList::mousePress(QMouseEvent *event)
{
    const QPointF pos = event->localPos();
    if (!m_rect.contains(pos))
        return false;
    m_mouseDown = true;
    m_pressState = PressIdle;
    bool result = false;
    // The bar lies over the rows, so it gets the press first; otherwise the row beneath would
    // react to it as well.
    if (m_scrollBarShown && m_scrollBar->mousePress(event)) {
        m_pressState = PressScrollBar;
        result = true;
    } else if (QtTimeLine *row = timeLineAt(pos)) {
        m_currentTimeLine = row;
        result = row->mousePress(event);
        // Runs after the row's own mousePress because it reads pressedPart and selectionChanged
        // from the row. A press on the fold part leaves the timeline selection alone.
        if (row->pressedPart() != QtTimeLine::FoldPart)
            selectTimeLineByClick(event, row);
        const bool inBlocks = partRect(2).contains(pos);
        m_pressState = inBlocks ? PressRows : PressHeader;
        // A band starts only where the row did not take the press itself, inside the block area,
        // and with the left button as the sole one held.
        m_rubberBand = !result && inBlocks && event->buttons() == Qt::LeftButton;
        startRubberBand(pos);
    } else if (m_manager->isEditable() && event->buttons() == Qt::LeftButton) {
        m_currentTimeLine = nullptr;
        m_pressState = PressRows;
        m_rubberBand = true;
        startRubberBand(pos);
        result = true;
    } else {
        m_manager->clearTimeLineSelection();
        m_currentTimeLine = nullptr;
    }
    // Rows report their own heights, so the stack is rebuilt after they have handled an event.
    updateLayout();
    return result;
}

bool QtTimeLineList::mouseMove(QMouseEvent *event)
{
    bool used = false;
    auto hoverAll = [this, event]() {
        bool any = false;
        // The call stands left of the || so that each row sees the move. With the operands
        // swapped, rows after the first that used it would be skipped and could keep a stale hover
        // state.
        for (QtTimeLine *row : qAsConst(m_timeLines))
            any = row->mouseMove(event) || any;
        return any;
    };
    if (event->buttons() == Qt::NoButton) {
        used = (m_scrollBarShown && m_scrollBar->mouseMove(event)) || hoverAll();
    } else if (m_scrollBar->isDragging()) {
        used = m_scrollBar->mouseMove(event);
        // The bar reports its start as a share of its total: 0.25 of a total of 400 scrolls to
        // 100.
        if (used)
            setScrollOffset(m_scrollBar->startFraction() * m_scrollBar->total());
    } else if (!m_rubberBand) {
        // While a button is down, the row that took the press keeps getting the moves, even when
        // the pointer has left it.
        used = m_currentTimeLine ? m_currentTimeLine->mouseMove(event) : false;
    } else if ((event->localPos() - m_rubberAnchor).manhattanLength() >= QApplication::startDragDistance()) {
        // Below the platform's drag distance the corner stays put, so a slightly shaky click does
        // not turn into a small band.
        m_rubberCorner = event->localPos();
        used = true;
    } else {
        used = hoverAll();
    }
    updateLayout();
    return used;
}

bool QtTimeLineList::mouseRelease(QMouseEvent *event)
{
    m_mouseDown = false;
    bool result = false;
    if (m_scrollBar->isDragging()) {
        result = m_scrollBar->mouseRelease(event);
    } else {
        if (m_currentTimeLine)
            result = m_currentTimeLine->mouseRelease(event);
        if (m_rubberBand) {
            // Rebuilt from the stored time just as in drawRubberBand, so the selection covers what
            // the band showed even if the view scrolled meanwhile.
            const QPointF anchor(m_manager->timeToX(m_rubberAnchorTime, true) + partRect(2).left(), m_rubberAnchor.y());
            selectInRect(QRectF(anchor, m_rubberCorner).normalized(), event);
            result = !m_manager->selectedBlocks().isEmpty() || !m_manager->selectedTimeLines().isEmpty();
        } else {
            selectTimeLineByClick(event, m_currentTimeLine);
        }
    }
    // Must come last: it clears the band, its anchor and the list of Ctrl-added rows, all of which
    // the steps above still read.
    resetInteraction();
    updateLayout();
    return result;
}

bool QtTimeLineList::mouseDoubleClick(QMouseEvent *event)
{
    bool result = false;
    if (m_scrollBarShown && m_scrollBar->rect().contains(event->localPos())) {
        // Qt reports the second press of a quick pair as a double click, so it is passed on as a
        // press to keep rapid clicks on the bar working.
        result = m_scrollBar->mousePress(event);
    } else if (QtTimeLine *row = timeLineAt(event->localPos())) {
        m_currentTimeLine = row;
        result = row->mouseDoubleClick(event);
        selectTimeLineByClick(event, row);
        m_rubberBand = false;
    } else {
        m_manager->clearTimeLineSelection();
        m_currentTimeLine = nullptr;
    }
    updateLayout();
    return result;
}

// Offers the key in turn to select-all, the current row, the selected blocks and the selected
// timelines, and stops at the first that uses it. Blocks and timelines are tried from the latest
// entry of the selection backwards. During a rubber band or a scroll bar drag the key is reported
// as unused.
bool QtTimeLineList::keyPress(QKeyEvent *event)
{
    if (m_rubberBand)
        return false;
    if (m_scrollBar->isDragging()) {
        m_scrollBar->keyPress(event);
        return false;
    }
    bool used = false;
    if (event->matches(QKeySequence::SelectAll)) {
        m_manager->selectAllBlocks();
        m_manager->updateWidget(false);
        used = true;
    }
    if (!used && m_currentTimeLine)
        used = m_currentTimeLine->keyPressed(event);
    if (!used) {
        // A copy, so the index stays valid if a key handler changes the selection.
        const QList<CTimeLineBlock *> blocks = m_manager->selectedBlocks();
        for (int i = blocks.size() - 1; i >= 0 && !used; --i) {
            QtTimeLine *row = rowOf(blocks.at(i)->timeLine());
            QtTimeLineBlock *view = row ? row->blockForModel(blocks.at(i)) : nullptr;
            used = view && view->keyPressed(event);
        }
    }
    if (!used) {
        const QList<CTimeLine *> timeLines = m_manager->selectedTimeLines();
        for (int i = timeLines.size() - 1; i >= 0 && !used; --i) {
            QtTimeLine *row = rowOf(timeLines.at(i));
            used = row && row->keyPressed(event);
        }
    }
    updateLayout();
    return used;
}

void QtTimeLineList::leave()
{
    resetInteraction();
    for (QtTimeLine *row : qAsConst(m_timeLines))
        row->resetMouseState();
}

void QtTimeLineList::contextMenuEvent(QContextMenuEvent *event)
{
    resetInteraction();
    if (QtTimeLine *row = timeLineAt(QPointF(event->pos()))) {
        m_currentTimeLine = row;
        row->contextMenuEvent(event);
    } else {
        showContextMenu(event);
    }
}

void QtTimeLineList::showContextMenu(QContextMenuEvent *) {}

bool QtTimeLineList::toolTipAt(const QPoint &pos, QString &text)
{
    if (!m_rect.contains(pos))
        return false;
    QtTimeLine *row = timeLineAt(QPointF(pos));
    return row && row->toolTipAt(pos, text);
}

bool QtTimeLineList::isDraggingBlock() const
{
    return m_pressState == PressRows && m_currentTimeLine && m_currentTimeLine->hoveredBlock();
}

// Ends whatever the pointer was doing and drops its preview. The current row and the scroll offset
// survive, so keys still reach the row that was last clicked.
void QtTimeLineList::resetInteraction()
{
    clearGhostBlocks();
    m_mouseDown = false;
    m_rubberBand = false;
    m_pendingEdits.clear();
    m_rubberAnchor = QPointF(-1, -1);
    m_rubberCorner = QPointF(-1, -1);
    m_rubberAnchorTime = VEXTime();
    m_pressState = PressIdle;
    m_dropIndex = -1;
    m_ctrlAddedTimeLines.clear();
    m_dirty = true;
}

void QtTimeLineList::clearGhostBlocks()
{
    for (QtTimeLine *row : qAsConst(m_timeLines))
        row->clearGhostBlocks();
    m_dirty = true;
}

void QtTimeLineList::setGridOffsetAt(const QPoint &pos)
{
    const double header = m_manager->metric(1);
    // A position over the headers counts as the left edge of the block area: with a header of 200,
    // x = 150 gives 0 and x = 260 gives 60.
    const VEXTime time = m_manager->xToSnappedTime(std::max(double(pos.x()), header) - header, true);
    // The offset goes to the rack, when there is one, and to the manager as well, so the two hold
    // the same value before the widget is refreshed.
    if (CRackForSceneWithTimeline *rack = m_manager->rack())
        rack->setGridOffset(time.msecs());
    m_manager->setGridOffset(time.msecs());
    m_manager->updateWidget(true);
}

void QtTimeLineList::resetGridOffset()
{
    if (CRackForSceneWithTimeline *rack = m_manager->rack())
        rack->setGridOffset(0);
    m_manager->setGridOffset(0);
    m_manager->updateWidget(true);
}

// ---- selection

void QtTimeLineList::selectTimeLineByClick(QMouseEvent *event, QtTimeLine *row)
{
    // Called for presses, double clicks and releases alike; the event type decides what may
    // happen. Only Ctrl acts on a release, while Shift and plain clicks finish their work on the
    // press.
    if (!row || !row->timeLine())
        return;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    CTimeLine *timeLine = row->timeLine();
    const QList<CTimeLine *> &selected = m_manager->selectedTimeLines();
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (mods & Qt::ShiftModifier) {
        if (release || selected.isEmpty())
            return;
        // Selects from the last selected row to the clicked one, in either direction: last 4 and
        // click on 2 gives 4, 3, 2. The start must be read before the selection is cleared. A
        // negative index, for a timeline without a row here, becomes 0.
        const int from = std::max(0, indexOf(rowOf(selected.last())));
        const int to = indexOf(row);
        m_manager->clearTimeLineSelection();
        const int step = to >= from ? 1 : -1;
        for (int i = from;; i += step) {
            m_manager->setTimeLineSelected(m_timeLines.at(i)->timeLine(), true);
            if (i == to)
                break;
        }
    } else if (mods & Qt::ControlModifier) {
        if (!selected.contains(timeLine)) {
            if (release)
                return;
            // Remembers that this very press added the row. Without it the release of the same
            // click would find the timeline selected and take it out again.
            m_ctrlAddedTimeLines.append(row);
            m_manager->setTimeLineSelected(timeLine, true);
        } else if (release && m_manager->selectedBlocksOf(timeLine).isEmpty() && !m_ctrlAddedTimeLines.contains(row)) {
            m_manager->setTimeLineSelected(timeLine, false);
        }
    } else {
        if (release)
            return;
        // A press on the free part of a row with no selected blocks starts a new selection. A
        // press on the header of a selected timeline keeps the others selected, so that several
        // rows can be dragged together.
        const bool emptyPress = m_manager->selectedBlocksOf(timeLine).isEmpty() &&
                                row->pressedPart() == QtTimeLine::BlockBandPart;
        if (emptyPress || !selected.contains(timeLine)) {
            m_manager->clearTimeLineSelection();
            m_manager->setTimeLineSelected(timeLine, true);
        } else if (row->selectionChanged()) {
            // A copy, because selected refers to the manager's own list, which shrinks while the
            // loop deselects.
            const QList<CTimeLine *> others = selected;
            for (CTimeLine *other : others)
                if (other != timeLine)
                    m_manager->setTimeLineSelected(other, false);
        }
    }
    m_dirty = true;
}

void QtTimeLineList::selectInRect(const QRectF &rect, QMouseEvent *)
{
    if (m_timeLines.isEmpty())
        return;
    const QRectF area = partRect(2);
    // A band can reach left of time zero when the view starts near it; the start is held at 0.
    const VEXTime from = VEXTime::fromMSecs(std::max(0, m_manager->xToTime(rect.left() - area.left(), true).msecs()));
    const VEXTime to = m_manager->xToTime(rect.right() - area.left(), true);
    QtTimeLine *first = timeLineAt(QPointF(area.left(), std::max(rect.top(), area.top())));
    // The lower probe stops one unit above the area's edge, so a band dragged past the bottom
    // still finds the last visible row.
    QtTimeLine *last = timeLineAt(QPointF(area.left(), std::min(area.bottom() - 1, rect.bottom())));
    if (!first && !last) {
        m_manager->clearBlockSelection();
        m_manager->clearTimeLineSelection();
        return;
    }
    // An edge that meets no row extends the range to that end of the list, as when the band ends
    // below the last row. If neither edge met one, the code above has already cleared the
    // selection.
    const int a = first ? indexOf(first) : 0;
    const int b = last ? indexOf(last) : m_timeLines.size() - 1;
    QList<CTimeLineBlock *> blocks;
    QList<CTimeLine *> timeLines;
    for (int i = a; i <= b; ++i) {
        CTimeLine *timeLine = m_timeLines.at(i)->timeLine();
        // Locked timelines are passed over with all their blocks. Others are selected even when
        // the band touched none of their blocks.
        if (!timeLine || timeLine->isLocked())
            continue;
        blocks += timeLine->blocksInRange(from, to);
        timeLines << timeLine;
    }
    m_manager->clearBlockSelection();
    m_manager->clearTimeLineSelection();
    for (CTimeLineBlock *block : qAsConst(blocks))
        m_manager->setBlockSelected(block, true);
    for (CTimeLine *timeLine : qAsConst(timeLines))
        m_manager->setTimeLineSelected(timeLine, true);
}

// ---- reordering

void QtTimeLineList::updateTimeLineDrop(QtTimeLine *, const QPoint &pos)
{
    for (int i = 0; i < m_timeLines.size(); ++i) {
        const QRectF r = m_timeLines.at(i)->rect();
        if (r.contains(pos)) {
            // The index is a gap between rows, counted before anything moves: over row 2 the upper
            // half gives 2 and the lower half 3. With the pointer outside the rows the last gap is
            // kept.
            m_dropIndex = pos.y() > r.center().y() ? i + 1 : i;
            m_dirty = true;
            return;
        }
    }
}

void QtTimeLineList::dropTimeLines(QtTimeLine *)
{
    const QList<CTimeLine *> selected = m_manager->selectedTimeLines();
    // A Shift press on a header with nothing selected leaves nothing to move.
    if (m_dropIndex < 0 || selected.isEmpty())
        return;
    int target = m_dropIndex;
    // Selected rows above the gap leave their places when moved, so each lowers the target by one.
    // Dropping rows 0 and 1 at gap 4 gives target 2.
    for (int i = 0; i < m_dropIndex && i < m_timeLines.size(); ++i)
        if (selected.contains(m_timeLines.at(i)->timeLine()))
            --target;
    moveTimeLines(selected, selected.first()->rack(), target);
}

void QtTimeLineList::moveTimeLines(const QList<CTimeLine *> &, CRackForSceneWithTimeline *, int) {}

// ---- block drags

void QtTimeLineList::clearPreview()
{
    m_pendingEdits.clear();
    clearGhostBlocks();
}

void QtTimeLineList::addGhostBlockAt(double y, const VEXTime &start, const VEXTime &duration,
                                     const VEXTime &contentOffset, CTimeLineBlock *block, const QColor &color)
{
    for (QtTimeLine *row : qAsConst(m_timeLines)) {
        const QRect r = row->rect().toRect();
        if (y >= r.top() && y <= r.bottom()) {
            row->addGhostBlock(start, duration, contentOffset, block, color);
            return;
        }
    }
}

// Computes one step of a block drag and shows it as ghosts without touching the model. Mode 2
// moves the blocks, 3 moves the end and 4 the start. ghost.x and ghost.y are offsets from the
// block's present place, while its width is the proposed length in pixels.
void QtTimeLineList::blockEditing(QtTimeLineBlock *block, const QRect &ghost, const QPoint &pos, const int &mode)
{
    if (!block || !block->modelBlock())
        return;
    CTimeLineBlock *leader = block->modelBlock();
    // Taking the block out and putting it back at index 0 makes it the leader. The loop below
    // handles entry 0 first and derives the shifts for the rest from it.
    m_manager->setBlockSelected(leader, false);
    m_manager->addSelectedBlock(leader, 0);
    const QList<CTimeLineBlock *> selection = m_manager->selectedBlocks();

    const int rows = m_timeLines.size();
    int minIndex = rows;
    int maxIndex = -1;
    int minStart = leader->start().msecs();
    for (CTimeLineBlock *b : selection) {
        if (!b->timeLine())
            continue;
        minIndex = std::min(minIndex, b->timeLine()->index());
        maxIndex = std::max(maxIndex, b->timeLine()->index());
        minStart = std::min(minStart, b->start().msecs());
    }
    // Limits that keep the whole group on existing rows: with 6 rows and blocks on rows 1 and 3,
    // the shift may run from -1 to 2.
    const int shiftLow = -minIndex;
    const int shiftHigh = rows - 1 - maxIndex;

    clearPreview();
    // Filled for the length of this call and cleared at the end. The loop therefore leaves by
    // break and not by return, which would skip the clearing.
    m_manager->dragBlocks() = selection;
    const QRectF area = partRect(2);
    const CRackForSceneWithTimeline *rack = leader->timeLine() ? leader->timeLine()->rack() : nullptr;
    const int rackCount = rack ? rack->timelineCount() : rows;

    // With blocks of different kinds in the selection each one stays on its own row and the drag
    // moves them in time only.
    bool mixedTypes = false;
    for (int i = 1; i < selection.size(); ++i)
        if (selection.at(i)->kind() != selection.at(i - 1)->kind())
            mixedTypes = true;

    int timeShift = 0;
    int rowShift = 0;
    for (int i = 0; i < selection.size(); ++i) {
        // Resizing concerns the leader alone; the other selected blocks follow only a move.
        if (i > 0 && mode != 2)
            break;
        CTimeLineBlock *model = selection.at(i);
        QtTimeLine *ownRow = rowOf(model->timeLine());
        QtTimeLineBlock *view = i == 0 ? block : ownRow ? ownRow->blockForModel(model) : nullptr;
        if (!ownRow)
            continue;
        if (!view)
            continue;
        STimeLineBlockSettings record;
        model->getSettings(record);
        const QRectF column = view->partRect(QtTimeLineBlock::ColumnPart);
        const QRectF proposed(column.left() - area.left() + ghost.x(), column.top() + ghost.y(), ghost.width(),
                              ghost.height());
        const int ownIndex = model->timeLine()->index();

        QtTimeLine *target = ownRow;
        if (mode == 2 && !mixedTypes) {
            if (i == 0) {
                QtTimeLine *under = nullptr;
                for (QtTimeLine *row : qAsConst(m_timeLines))
                    if (pos.y() >= row->rect().top() && pos.y() < row->rect().bottom())
                        under = row;
                if (!under || !under->timeLine()) {
                    clearPreview();
                    break;
                }
                const int wanted = under->timeLine()->index() - ownIndex;
                // The upper limit is raised to the lower one where needed, because std::clamp is
                // undefined when they are reversed. If the shift was cut, the target is looked up
                // by index instead of taken from under the pointer.
                const int shift = std::clamp(wanted, shiftLow, std::max(shiftLow, shiftHigh));
                target = shift == wanted ? under : m_timeLines.value(ownIndex + shift);
            } else {
                const int index = ownIndex + rowShift;
                if (index < 0 || index >= rackCount) {
                    clearPreview();
                    break;
                }
                target = m_timeLines.value(index);
            }
        }
        if (!target || !target->timeLine() || target->timeLine()->isLocked()) {
            // One forbidden target cancels the drag step for the whole group, including ghosts
            // already added, so a group is not previewed in part.
            clearPreview();
            break;
        }
        if (i == 0) {
            SBlockDragMode flags;
            flags.startMoves = mode == 2 || mode == 4;
            flags.lengthChanges = mode == 3 || mode == 4;
            flags.endMoves = mode == 2 || mode == 3;
            flags.noTolerance = true;
            const int oldStart = model->start().msecs();
            const int oldDuration = model->duration().msecs();
            // Keeps the earliest block of the group at or after 0: with the leader at 5000 and the
            // earliest at 2000, the leader stops at 3000.
            int start = std::max(m_manager->xToTime(proposed.x(), true).msecs(), oldStart - minStart);
            int length = m_manager->xToTime(proposed.width(), false).msecs();
            m_manager->constrainBlockEdit(model, target->timeLine(), start, length, flags);
            // The start was not negative before constrainBlockEdit, so a negative one here comes
            // from that call and ends the step without a preview.
            if (start < 0) {
                clearPreview();
                break;
            }
            // Moving the start from 0 to 500 on a block of 4000 with offset 1000 leaves 3500.
            // Without stretching the offset becomes 1500, so the content stays in place in time;
            // with stretching it scales to 875. The test for a positive old duration avoids
            // dividing by zero.
            int offset = record.position.msecs();
            const bool stretch = m_manager->stretchOnResize() && oldDuration > 0;
            if (mode == 4)
                offset = stretch ? int(offset * double(length) / oldDuration) : offset + (start - oldStart);
            else if (mode == 3 && stretch)
                offset = int(offset * double(length) / oldDuration);
            record.position = VEXTime::fromMSecs(offset);
            record.loopCount = view->loopCount();
            record.start = VEXTime::fromMSecs(start);
            record.duration = VEXTime::fromMSecs(length);
            record.timeLine = target->timeLine();
            m_pendingEdits.append(record);
            addGhostBlockAt(target->rect().top(), record.start, record.duration, record.position, model,
                            view->selectedBorderColor());
            // Taken after the constraints have been applied, so the followers move by the distance
            // the leader really moved and the group keeps its shape.
            timeShift = start - oldStart;
            rowShift = target->timeLine()->index() - ownIndex;
        } else {
            record.start = VEXTime::fromMSecs(model->start().msecs() + timeShift);
            record.duration = model->duration();
            record.timeLine = target->timeLine();
            m_pendingEdits.append(record);
            addGhostBlockAt(target->rect().top(), record.start, record.duration, model->position(), model,
                            view->selectedBorderColor());
        }
    }
    m_manager->dragBlocks().clear();
    m_dirty = true;
}

// Turns the last preview into final settings: selection entry i is paired with pending record i,
// and entry 0 uses the view passed in. If the preview was cancelled there are no records, so
// nothing is applied.
void QtTimeLineList::blockEdited(QtTimeLineBlock *block, const int &mode, const bool &copy)
{
    if (mode == 0)
        return;
    // These start as the visible range and are widened only by copies, so moving or resizing
    // leaves the view range as it is.
    VEXTime lo = m_manager->viewStart();
    VEXTime hi = m_manager->viewEnd();
    QList<CTimeLineBlock *> blocks;
    QList<STimeLineBlockSettings *> records;
    const QList<CTimeLineBlock *> selection = m_manager->selectedBlocks();
    for (int i = 0; i < selection.size(); ++i) {
        CTimeLineBlock *model = selection.at(i);
        QtTimeLineBlock *view = block;
        if (i > 0) {
            QtTimeLine *row = rowOf(model->timeLine());
            view = row ? row->blockForModel(model) : nullptr;
        }
        if (!view)
            continue;
        if (i >= m_pendingEdits.size())
            break;
        if (i > 0 && mode != 2) {
            view->setVisible(true);
            break;
        }
        if (copy) {
            model = m_manager->cloneBlock(model);
            if (!model) {
                view->setVisible(true);
                continue;
            }
            // The clone is detached here; its target timeline travels in the settings record
            // instead.
            model->setTimeLine(nullptr);
        }
        makeBlockSettings(view, model, mode, m_pendingEdits.at(i), records);
        blocks << model;
        if (copy) {
            const STimeLineBlockSettings *r = records.last();
            lo = std::min(lo, r->start);
            hi = std::max(hi, VEXTime::fromMSecs(r->start.msecs() + r->duration.msecs()));
        }
        view->setVisible(true);
    }
    m_manager->setCursorTime(VEXTime::fromEngineTicks(-1));
    m_pendingEdits.clear();
    const CRackForSceneWithTimeline *rack = m_manager->rack();
    if (rack && rack->hasNoBlocks()) {
        if (lo < m_manager->viewStart())
            m_manager->setViewStart(lo);
        if (hi > m_manager->viewEnd())
            m_manager->setViewEnd(hi);
    }
    // blocks and records run in parallel, one record per block. The records are deleted right
    // after the call, so applyBlockEdits must copy whatever it wants to keep.
    if (!blocks.isEmpty())
        applyBlockEdits(blocks, records);
    qDeleteAll(records);
}

void QtTimeLineList::applyBlockEdits(const QList<CTimeLineBlock *> &, const QList<STimeLineBlockSettings *> &) {}

// Starts from the model's present settings and overwrites just what the mode may change. The new
// record is appended to out, and the caller has to delete it.
void QtTimeLineList::makeBlockSettings(QtTimeLineBlock *block, CTimeLineBlock *modelBlock, const int &mode,
                                       const STimeLineBlockSettings &pending, QList<STimeLineBlockSettings *> &out)
{
    auto *record = new STimeLineBlockSettings;
    modelBlock->getSettings(*record);
    record->loopCount = block->loopCount();
    const VEXTime oldStart = record->start;
    const VEXTime oldDuration = record->duration;
    if (mode == 2) {
        record->start = pending.start;
        record->position = pending.position;
    } else if (mode == 3) {
        record->duration = pending.duration;
        record->position = pending.position;
    } else if (mode == 4) {
        record->start = pending.start;
        record->position = pending.position;
        // The length is derived from the old end so that the end stays put: start 1000 and length
        // 4000 with a new start of 1500 give 3500, still ending at 5000.
        record->duration = VEXTime::fromMSecs(oldStart.msecs() + oldDuration.msecs() - pending.start.msecs());
    }
    // An unchanged block whose pending record names no timeline keeps the one from its own
    // settings.
    const bool moved = record->start != oldStart || record->duration != oldDuration;
    if (moved || pending.timeLine)
        record->timeLine = pending.timeLine;
    out << record;
}
