/*
 * Shows one timeline as a row: a header with number, fold, mute and lock parts, and an area
 * holding a view for each block. syncFromModel matches the views to the model's blocks and must
 * run after the model changes; setRect then gives the row its height and places the views.
 * Painting goes into a kept picture that is redrawn when m_dirty is set, the visible time or pixel
 * ratio changes, or the manager asks for it. A press decides which header part or block receives
 * the following moves and the release. The selection lives in the manager, and edits of blocks are
 * passed on to the list.
 */
#include "QtTimeLine.h"

#include "CTimeLine.h"
#include "CTimeLineBlock.h"
#include "CRackForSceneWithTimeline.h"
#include "QtTimeLineBlock.h"
#include "QtTimeLineList.h"
#include "QtTimeLineManager.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintDevice>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

// selectByClick runs for presses, releases and double clicks; whatever is not a release counts
// there as a press.
bool timeLineIsRelease(const QMouseEvent *event)
{
    return event->type() == QEvent::MouseButtonRelease;
}

// Below the platform's drag distance a release still counts as a click, so a slightly shaking hand
// neither drops timelines nor loses a selection.
bool timeLineWithinDrag(const QPoint &a, const QPoint &b)
{
    return (a - b).manhattanLength() < QApplication::startDragDistance();
}

} // namespace

// The metrics are read once here, so a later change in the manager's values for them does not
// reach an existing row.
QtTimeLine::QtTimeLine(QtTimeLineManager *manager, CTimeLine *timeLine, QtTimeLineList *list)
    : m_manager(manager),
      m_list(list),
      m_timeLine(timeLine),
      m_lineHeight(float(manager->metric(7))),
      m_headerWidth(float(manager->metric(1))),
      m_laneHeight(float(manager->metric(27))),
      m_buttonSize(float(manager->metric(4))),
      m_iconSize(float(manager->metric(5)))
{
    syncFromModel();
}

QtTimeLine::~QtTimeLine()
{
    // The row owns its block views, but not the model they show.
    qDeleteAll(m_blocks);
}

// ---- callbacks: the list decides

void QtTimeLine::blockEditing(QtTimeLineBlock *block, const QRect &ghost, const QPoint &pos, const int &mode)
{
    if (m_list)
        m_list->blockEditing(block, ghost, pos, mode);
}

void QtTimeLine::blockEdited(QtTimeLineBlock *block, const int &mode, const bool &copy)
{
    if (m_list)
        m_list->blockEdited(block, mode, copy);
}

void QtTimeLine::applyBlockEdits(const QList<CTimeLineBlock *> &blocks, const QList<STimeLineBlockSettings *> &settings)
{
    if (m_list)
        m_list->applyBlockEdits(blocks, settings);
}

// ---- geometry

double QtTimeLine::height() const
{
    if (!m_timeLine)
        return 0.0;
    if (m_timeLine->isFolded())
        return m_lineHeight;
    // A line height of 40 with three lanes of 20 gives 100; the same row folded gives 40.
    return m_lineHeight + m_laneCount * m_laneHeight;
}

// Rectangles are in the coordinates of m_rect, the same as those of pointer events. Drawing into
// the row's picture has to shift them by the row's corner first.
QRectF QtTimeLine::partRect(int part) const
{
    const double x = m_rect.x();
    const double y = m_rect.y();
    const double w = m_rect.width();
    const double h = m_rect.height();
    const double margin = m_manager->metric(6);
    // A row without a model counts as folded, so its lane parts are empty and contain no point.
    const bool folded = !m_timeLine || m_timeLine->isFolded();
    switch (part) {
    case RowPart:
        return m_rect;
    case MainHeaderPart:
        return QRectF(x, y, m_headerWidth, m_lineHeight);
    case FoldPart:
        return QRectF(x + margin, y + (m_lineHeight - m_iconSize) / 2, m_iconSize, m_iconSize);
    case NumberPart: {
        const double x4 = x + 2 * margin + m_iconSize;
        return QRectF(x4, y + (m_lineHeight - m_iconSize) / 2, m_headerWidth - 2 * margin - x4 - m_buttonSize,
                      m_manager->metric(3));
    }
    case MutePart:
        // Mute and lock are stacked at the header's right edge: with a header 120 wide and buttons
        // of 20, both span 100 to 120, lock directly below mute.
        return QRectF(x + m_headerWidth - m_buttonSize, y, m_buttonSize, m_buttonSize);
    case LockPart:
        return QRectF(x + m_headerWidth - m_buttonSize, y + m_buttonSize, m_buttonSize, m_buttonSize);
    case LaneHeadersPart:
        return folded ? QRectF() : QRectF(x, y + m_lineHeight, m_headerWidth, m_laneCount * m_laneHeight);
    case LaneColumnPart:
        return folded ? QRectF()
                      : QRectF(x + m_headerWidth - m_buttonSize, y + m_lineHeight, m_buttonSize,
                               m_laneCount * m_laneHeight);
    case BlockBandPart:
        return QRectF(x + m_headerWidth, y, w - m_headerWidth, m_lineHeight);
    case BlockAreaPart:
        return QRectF(x + m_headerWidth, y, w, h);
    case HeaderColumnPart:
        return QRectF(x, y, m_headerWidth, h);
    default:
        return QRectF();
    }
}

void QtTimeLine::setRect(const QRectF &rect)
{
    // The height passed in is ignored; fold state and lane count decide it. After either changes,
    // setRect has to run again before the row takes its new size.
    const QRectF r(rect.x(), rect.y(), rect.width(), height());
    // The picture is drawn from the row's own corner: scrolling the list
    // moves it without drawing it again.
    if (r.size() != m_rect.size())
        m_dirty = true;
    m_rect = r;
    placeBlocks();
}

void QtTimeLine::placeBlocks()
{
    for (QtTimeLineBlock *view : qAsConst(m_blocks))
        placeBlock(view);
}

void QtTimeLine::placeBlock(QtTimeLineBlock *view)
{
    const bool folded = !m_timeLine || m_timeLine->isFolded();
    // The views get the row's geometry pushed to them, so it has to be sent again whenever the row
    // moves, folds or changes its lanes.
    view->setRowGeometry(partRect(BlockAreaPart), m_lineHeight, m_laneHeight, m_headerWidth, folded);
}

// ---- state

void QtTimeLine::setHoveredBlock(QtTimeLineBlock *block)
{
    // Setting the same block again must not reset its pressed state or its active automation.
    if (block == m_hoveredBlock)
        return;
    clearHoveredBlock();
    m_hoveredBlock = block;
}

void QtTimeLine::clearHoveredBlock()
{
    if (!m_hoveredBlock)
        return;
    // The view is told before it is forgotten, otherwise it would keep a pressed state that no
    // release will end.
    m_hoveredBlock->clearActiveAutomation();
    m_hoveredBlock->setLeftPressed(false);
    m_hoveredBlock = nullptr;
}

void QtTimeLine::resetMouseState()
{
    // The hovered block is left as it is; clearHoveredBlock is what resets that.
    m_buttonDown = false;
    m_hoverPart = NoPart;
    m_pressedPart = NoPart;
    m_dirty = true;
}

void QtTimeLine::clearGhostBlocks()
{
    if (m_ghostBlocks.isEmpty())
        return;
    m_ghostBlocks.clear();
    m_dirty = true;
}

// Returns null for a block of another timeline, which selectByClick relies on when the last
// selected block lies in a different row.
QtTimeLineBlock *QtTimeLine::blockForModel(const CTimeLineBlock *block) const
{
    for (QtTimeLineBlock *view : m_blocks)
        if (view->modelBlock() == block)
            return view;
    return nullptr;
}

void QtTimeLine::setTimeLine(CTimeLine *timeLine)
{
    if (timeLine != m_timeLine) {
        m_timeLine = timeLine;
        m_dirty = true;
    }
    // Runs even for the same timeline, since its contents may have changed behind an unchanged
    // pointer.
    syncFromModel();
}

// The row takes ownership of the view. An index outside the list appends it.
void QtTimeLine::insertBlock(QtTimeLineBlock *block, int index)
{
    if (index < 0 || index > m_blocks.size())
        m_blocks.append(block);
    else
        m_blocks.insert(index, block);
    // Forgotten without clearing: the view may be the one under the pointer.
    m_hoveredBlock = nullptr;
    m_dirty = true;
    placeBlocks();
}

void QtTimeLine::removeBlock(QtTimeLineBlock *block)
{
    if (block == m_hoveredBlock)
        clearHoveredBlock();
    // The view is taken out but not deleted, so from here on the row's destructor no longer frees
    // it.
    m_blocks.removeAll(block);
    // This list holds plain pointers, so a view that leaves the row must leave it as well.
    m_ctrlAddedBlocks.removeAll(block);
    m_dirty = true;
}

void QtTimeLine::syncFromModel()
{
    if (!m_timeLine) {
        clearHoveredBlock();
        // Without a model no block can be shown, so the views are deleted and the row keeps no
        // lanes.
        while (!m_blocks.isEmpty())
            delete m_blocks.takeLast();
        m_ctrlAddedBlocks.clear();
        m_laneCount = 0;
        return;
    }
    m_nameText = QString::number(m_timeLine->index() + 1);
    m_headerToolTip.clear();
    // Each state is compared with the kept one before being overwritten, so that a sync without
    // changes leaves the picture valid.
    if (m_timeLine->isMuted() != m_muted)
        m_dirty = true;
    m_muted = m_timeLine->isMuted();
    if (m_timeLine->isLocked() != m_locked)
        m_dirty = true;
    m_locked = m_timeLine->isLocked();
    if (m_timeLine->subLineCount() != m_laneCount)
        m_dirty = true;
    m_laneCount = m_timeLine->subLineCount();
    m_background = m_manager->color(12);
    m_background.setAlphaF(0.2);

    const QList<CTimeLineBlock *> &model = m_timeLine->blocks();
    // Views and blocks are paired by index, and both sizes are read again on every pass because
    // the body adds and removes views. When the first of three blocks of one kind is removed, the
    // first two views take over the remaining blocks and the third view is deleted.
    for (int i = 0; i < std::max(m_blocks.size(), model.size()); ++i) {
        // value() gives null past the end of a list, which is how a surplus view or a missing one
        // is recognised.
        CTimeLineBlock *block = model.value(i);
        QtTimeLineBlock *view = m_blocks.value(i);
        if (view && !block) {
            if (view == m_hoveredBlock)
                clearHoveredBlock();
            m_blocks.removeAt(i);
            m_ctrlAddedBlocks.removeAll(view);
            delete view;
            m_dirty = true;
            // The next view has moved into this index, so the index is visited again.
            --i;
            continue;
        }
        if (!view) {
            view = m_manager->createBlock(block, this);
            if (!view)
                continue;
            m_blocks.append(view);
            m_hoveredBlock = nullptr;
            m_dirty = true;
        } else if (view->blockType() != block->kind()) {
            QtTimeLineBlock *fresh = m_manager->createBlock(block, this);
            if (view == m_hoveredBlock)
                clearHoveredBlock();
            m_blocks.removeAt(i);
            m_ctrlAddedBlocks.removeAll(view);
            delete view;
            m_hoveredBlock = nullptr;
            m_dirty = true;
            if (!fresh) {
                // Without a replacement the following view slides into this index and is tried
                // against the same block. Each retry has one view fewer, so this ends.
                --i;
                continue;
            }
            m_blocks.insert(i, fresh);
            view = fresh;
        }
        view->setRow(this);
        view->setEditingCallBack(this);
        // Texts are laid out to the block's width when it reads the model.
        placeBlock(view);
        if (view->modelBlock() != block) {
            // The block being dragged keeps its model until the release.
            if (!(m_buttonDown && view == m_hoveredBlock))
                view->setModelBlock(block);
            clearHoveredBlock();
            m_dirty = true;
        }
        // Asks about the view's own model and not about `block`, because the two can differ while
        // a drag is under way.
        const bool selected = m_manager->selectedBlocks().contains(view->modelBlock());
        if (selected != view->isSelected()) {
            view->setSelected(selected);
            m_dirty = true;
        }
        // The view reports whether anything it shows has changed, and only then is the row drawn
        // again.
        if (view->syncFromModel())
            m_dirty = true;
    }
    placeBlocks();
    const bool highlighted = m_manager->selectedTimeLines().contains(m_timeLine);
    if (highlighted != m_highlighted) {
        m_highlighted = highlighted;
        m_dirty = true;
    }
}

bool QtTimeLine::addGhostBlock(const VEXTime &start, const VEXTime &duration, const VEXTime &contentOffset,
                               CTimeLineBlock *block, const QColor &color)
{
    SGhostBlock ghost;
    ghost.start = start;
    ghost.duration = duration;
    ghost.contentOffset = contentOffset;
    // Without a block the content length is zero, and drawGhostBlocks then draws no content marks.
    ghost.contentLength = VEXTime::fromMSecs(block ? block->contentDuration() : 0);
    ghost.color = color;
    ghost.loopAllowed = block ? block->allowLoop() : true;
    m_ghostBlocks.append(ghost);
    m_dirty = true;
    return false;
}

void QtTimeLine::foldTimeLines(bool folded, bool wholeRack)
{
    // The whole rack is folded only if the row has a model with a rack; otherwise the selected
    // timelines are.
    const QList<CTimeLine *> timeLines = wholeRack && m_timeLine && m_timeLine->rack()
                                             ? m_timeLine->rack()->timeLines()
                                             : m_manager->selectedTimeLines();
    for (CTimeLine *timeLine : timeLines)
        timeLine->setFolded(folded);
    m_dirty = true;
}

void QtTimeLine::toggleLock() {}

void QtTimeLine::toggleMute() {}

void QtTimeLine::showAreaMenu(QContextMenuEvent *) {}

void QtTimeLine::showHeaderMenu(QContextMenuEvent *) {}

bool QtTimeLine::keyPressed(QKeyEvent *event)
{
    // Keys go to the block under the pointer or last pressed; with none the key is left unhandled.
    return m_hoveredBlock ? m_hoveredBlock->keyPressed(event) : false;
}

// ---- painting

void QtTimeLine::draw(QPainter *painter)
{
    if (!m_timeLine)
        return;
    QPaintDevice *device = painter->device();
    const qreal dpr = device ? device->devicePixelRatioF() : 1.0;
    // The blocks' positions depend on the visible time, so a scroll or zoom makes the picture
    // stale even when nothing in the model changed.
    if (m_picture.devicePixelRatioF() != dpr || m_pictureStart != m_manager->viewStart() ||
        m_pictureEnd != m_manager->viewEnd())
        m_dirty = true;
    if (!m_dirty && !m_manager->needsRepaint() && !m_picture.isNull()) {
        painter->drawPixmap(m_rect.topLeft(), m_picture);
        return;
    }
    m_dirty = false;
    m_pictureStart = m_manager->viewStart();
    m_pictureEnd = m_manager->viewEnd();
    // A pixmap without width or height could not be painted on, hence at least one pixel each way.
    const int w = std::max(1, int(m_rect.width()));
    const int h = std::max(1, int(m_rect.height()));
    // Rounded up to device pixels so that the last column is not cut: a width of 501 at a ratio of
    // 1.5 needs 752.
    const QSize size(int(std::ceil(w * dpr)), int(std::ceil(h * dpr)));
    if (m_picture.size() != size || m_picture.devicePixelRatioF() != dpr) {
        m_picture = QPixmap(size);
        m_picture.setDevicePixelRatio(dpr);
    }
    // Filling replaces the old pixels instead of blending with them, so the translucent background
    // does not build up from one drawing to the next.
    m_picture.fill(m_background);
    QPainter p(&m_picture);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.setFont(painter->font());

    if (!m_timeLine->isFolded()) {
        p.setPen(m_manager->color(30));
        // One line more than there are lanes, so that the last lane is closed at its bottom.
        for (int k = 0; k <= m_laneCount; ++k) {
            const double y = m_lineHeight + k * m_laneHeight;
            p.drawLine(QPointF(0, y), QPointF(w, y));
        }
    }
    drawBlocks(&p);
    drawGhostBlocks(&p);
    if (m_locked) {
        p.setPen(m_manager->color(4));
        const double band = m_headerWidth;
        // Slanted lines across a locked row, each going down one pixel for every pixel to the
        // right, half a line height apart.
        for (double x = 0; x < w; x += m_lineHeight / 2) {
            double x0 = x;
            double y0 = 0;
            if (x0 < band) {
                // Starts on the band's edge, never inside the header.
                y0 = band - x0;
                x0 = band;
                if (y0 >= h)
                    continue;
            }
            p.drawLine(QPointF(x0, y0), QPointF(x + h, h));
        }
    }
    // The header comes last, so that it covers blocks and ghosts reaching in from the left of the
    // visible time.
    drawHeader(&p, float(m_rect.x()), float(m_rect.y()));
    // Painting has to end before the pixmap is drawn as a source.
    p.end();
    painter->drawPixmap(m_rect.topLeft(), m_picture);
}

void QtTimeLine::drawBlocks(QPainter *painter)
{
    const QRectF area(0, 0, m_rect.width(), m_rect.height());
    // Later views are painted over earlier ones; topBlockAt searches from the end to match.
    for (QtTimeLineBlock *view : qAsConst(m_blocks))
        view->draw(painter, area);
}

void QtTimeLine::drawGhostBlocks(QPainter *painter)
{
    if (m_ghostBlocks.isEmpty())
        return;
    const double areaLeft = m_headerWidth;
    const double inset8 = m_manager->metric(8);
    const double inset9 = m_manager->metric(9);
    const double radius = m_manager->metric(10);
    const double mark = m_manager->metric(17);
    const qreal dpr = qApp->devicePixelRatio();
    for (const SGhostBlock &ghost : qAsConst(m_ghostBlocks)) {
        // The start is converted as a position in the view, the duration as a plain length.
        const double gx = m_manager->timeToX(ghost.start, true);
        const double gw = m_manager->timeToX(ghost.duration, false);
        const QRectF g(areaLeft + gx, 0, gw, m_rect.height());
        // Ghosts too narrow to leave anything inside their insets are skipped below.
        const QRectF inner = g.adjusted(inset9 / 2, inset8, -inset9 / 2, -inset8);
        if (inner.width() <= 0)
            continue;
        // Negative when the ghost starts left of the picture. With a left edge of -30 the pixmap
        // is placed at 0 and the rounded rectangle is drawn 30 further left inside it, so the
        // rectangle still lands where it belongs.
        const double clip = std::min(0.0, g.left());
        QColor c = ghost.color.isValid() ? ghost.color : QColor(0, 255, 0);
        c.setAlpha(100);
        QPixmap pix(std::max(1, int(std::ceil(g.width() * dpr))), std::max(1, int(std::ceil(g.height() * dpr))));
        pix.setDevicePixelRatio(dpr);
        pix.fill(Qt::transparent);
        QPainter gp(&pix);
        gp.setRenderHint(QPainter::Antialiasing);
        gp.setPen(c);
        gp.setBrush(c.darker(200));
        gp.drawRoundedRect(inner.translated(-g.left() + clip, -g.top()), radius, radius, Qt::AbsoluteSize);

        const double period = m_manager->timeToX(ghost.contentLength, false);
        // The length test guards the remainder below against division by zero. The width test
        // keeps the marks from running into each other and the loop from advancing in tiny steps.
        if (ghost.contentLength.msecs() > 0 && period >= mark) {
            // The offset is reduced to less than one content length. With a length of 1000 ms
            // shown 100 wide and an offset of 2500 ms, 500 ms remain, so m0 is -50 and the marks
            // of a looping ghost fall at 50, 150 and so on.
            const int ticks = (ghost.contentOffset.msecs() % ghost.contentLength.msecs()) / VEXTime::msecsPerTick;
            const double m0 = -m_manager->timeToX(VEXTime::fromEngineTicks(ticks), false);
            const double top = inset9;
            gp.setPen(Qt::NoPen);
            gp.setBrush(c);
            auto drawMark = [&](double m) {
                const QPolygonF triangle(
                    QVector<QPointF>{QPointF(m - mark / 2, top), QPointF(m + mark / 2, top), QPointF(m, top + mark / 2)});
                gp.drawPolygon(triangle);
                gp.fillRect(QRectF(m - 0.5, top, 1.0, g.height() - 2 * inset9), c);
            };
            if (ghost.loopAllowed) {
                for (double m = m0; m < gw + mark; m += period)
                    if (m >= 0)
                        drawMark(m);
            } else {
                // Content that may not loop has one start, visible only if the offset has not
                // pushed it out to the left, and one end. From that end a strip runs to the
                // ghost's right edge, showing the stretch without content.
                if (m0 >= 0)
                    drawMark(m0);
                const double m1 = m0 + period;
                if (m1 > 0 && m1 < gw + mark) {
                    gp.drawPolygon(QPolygonF(
                        QVector<QPointF>{QPointF(m1 - mark / 2, top), QPointF(m1, top), QPointF(m1, top + mark / 2)}));
                    gp.fillRect(QRectF(m1, top, gw - m1, mark / 2), c);
                }
            }
        }
        gp.end();
        painter->drawPixmap(QPointF(g.left() - clip, g.top()), pix);
    }
}

void QtTimeLine::drawHeader(QPainter *painter, float x, float y)
{
    // The picture starts at the row's corner, while partRect counts from the list's, so every part
    // is shifted back.
    const QPointF shift(-x, -y);
    QFont font = painter->font();
    font.setPixelSize(std::max(1, int(m_manager->metric(35))));
    painter->setFont(font);
    painter->fillRect(partRect(HeaderColumnPart).translated(shift), m_manager->color(m_highlighted ? 13 : 12));

    const double margin = m_manager->metric(6);
    if (!m_timeLine->isFolded()) {
        for (int k = 0; k < m_laneCount; ++k) {
            const double top = m_lineHeight + k * m_laneHeight;
            painter->setPen(m_manager->color(30));
            painter->drawLine(QPointF(0, top), QPointF(m_headerWidth, top));
            painter->setPen(m_manager->color(44));
            painter->drawText(QRectF(margin, top, m_headerWidth - m_buttonSize - 2 * margin, m_laneHeight),
                              Qt::AlignCenter, m_timeLine->subLineName(k));
        }
    }
    // A timeline without lanes has nothing to fold, so it gets no triangle; headerPartAt and the
    // tooltip apply the same condition.
    if (m_laneCount != 0) {
        const QRectF r = partRect(FoldPart).translated(shift);
        painter->setPen(Qt::NoPen);
        painter->setBrush(m_manager->color(m_hoverPart == FoldPart ? 22 : 21));
        const double aw = r.width();
        const double ah = r.height();
        // Points right when folded and down when open.
        if (m_timeLine->isFolded())
            painter->drawPolygon(QPolygonF(QVector<QPointF>{QPointF(r.left() + aw / 4, r.top()),
                                                            QPointF(r.left() + 3 * aw / 4, r.top() + ah / 2),
                                                            QPointF(r.left() + aw / 4, r.bottom())}));
        else
            painter->drawPolygon(QPolygonF(QVector<QPointF>{QPointF(r.left(), r.top() + aw / 4),
                                                            QPointF(r.right(), r.top() + aw / 4),
                                                            QPointF(r.left() + aw / 2, r.top() + 3 * aw / 4)}));
        painter->setBrush(Qt::NoBrush);
    }
    // drawName works with unshifted rectangles, so the painter is moved for it. Restoring also
    // undoes the font it sets.
    painter->save();
    painter->translate(shift);
    drawName(painter, x, y);
    painter->restore();

    const QRectF mute = partRect(MutePart).translated(shift);
    const QRectF lock = partRect(LockPart).translated(shift);
    painter->setPen(QPen(m_manager->color(6), m_manager->metric(0), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->drawLine(QPointF(mute.left(), mute.top()), QPointF(mute.left(), m_rect.height()));
    painter->drawLine(QPointF(mute.left(), mute.bottom()), QPointF(mute.right(), mute.bottom()));
    // Hover goes before press when the icon is chosen, so the pressed icon appears only while the
    // pointer's part is not the button.
    int muteIcon = m_muted ? 6 : 0;
    if (m_hoverPart == MutePart) {
        painter->fillRect(mute, m_manager->color(28));
        muteIcon = m_muted ? 5 : 1;
    } else if (m_pressedPart == MutePart) {
        muteIcon = m_muted ? 6 : 2;
    }
    int lockIcon = m_locked ? 10 : 8;
    if (m_hoverPart == LockPart) {
        painter->fillRect(lock, m_manager->color(28));
        lockIcon = 9;
    } else if (m_pressedPart == LockPart) {
        lockIcon = 10;
    }
    const double half = m_iconSize / 2;
    auto drawIcon = [&](const QRectF &button, int index) {
        // An icon the manager does not have is left out.
        if (index >= m_manager->pixmapCount())
            return;
        // Whole coordinates keep the icon from being smeared over neighbouring pixels by smooth
        // scaling.
        const QPointF at(std::round(button.center().x() - half), std::round(button.center().y() - half));
        painter->drawPixmap(QRectF(at, QSizeF(m_iconSize, m_iconSize)), m_manager->pixmap(index),
                            QRectF(m_manager->pixmap(index).rect()));
    };
    drawIcon(mute, muteIcon);
    drawIcon(lock, lockIcon);
}

void QtTimeLine::drawName(QPainter *painter, float, float)
{
    painter->setPen(m_manager->color(18));
    QFont font = painter->font();
    if (font.pixelSize() != int(m_manager->metric(2))) {
        font.setPixelSize(std::max(1, int(m_manager->metric(2))));
        painter->setFont(font);
    }
    painter->drawText(partRect(NumberPart), Qt::AlignCenter, m_nameText);
}

// ---- pointer

QtTimeLineBlock *QtTimeLine::topBlockAt(const QPointF &pos) const
{
    // From the end, so that where blocks overlap the one painted on top is found.
    for (int i = m_blocks.size() - 1; i >= 0; --i)
        if (m_blocks.at(i)->partRect(QtTimeLineBlock::ColumnPart).contains(pos))
            return m_blocks.at(i);
    return nullptr;
}

// Takes the earliest view in the list, so where blocks overlap it can give a different one than
// topBlockAt. Hovering, double clicks and the context menu use this one; presses and tooltips use
// the other.
QtTimeLineBlock *QtTimeLine::firstBlockAt(const QPointF &pos) const
{
    for (QtTimeLineBlock *view : m_blocks)
        if (view->partRect(QtTimeLineBlock::ColumnPart).contains(pos))
            return view;
    return nullptr;
}

// Callers test that the point is in the main header first, because any other point would also give
// MainHeaderPart. Mute and lock count as plain header while the timeline cannot be edited.
int QtTimeLine::headerPartAt(const QPointF &pos, bool foldOnly) const
{
    if (m_laneCount != 0 && partRect(FoldPart).contains(pos))
        return FoldPart;
    if (foldOnly)
        return NoPart;
    if (m_manager->isEditable() && partRect(MutePart).contains(pos))
        return MutePart;
    if (m_manager->isEditable() && partRect(LockPart).contains(pos))
        return LockPart;
    return MainHeaderPart;
}

bool QtTimeLine::mousePress(QMouseEvent *event)
{
    m_selectionChanged = false;
    const QPointF pos = event->localPos();
    if (!m_rect.contains(pos)) {
        clearHoveredBlock();
        return false;
    }
    m_dirty = true;
    m_buttonDown = true;
    m_pressPos = event->pos();
    bool result = true;
    // A locked or read-only row does not pass presses on to its blocks; they are consumed further
    // down.
    if (partRect(BlockAreaPart).contains(pos) && m_manager->isEditable() && !m_locked) {
        QtTimeLineBlock *view = topBlockAt(pos);
        if (view) {
            clearHoveredBlock();
            // Kept until the release, so that the pressed block receives all moves of the drag,
            // even those outside the row.
            m_hoveredBlock = view;
            // The view handles the press before the selection changes.
            result = view->mousePress(event);
            selectByClick(event, view);
        } else {
            // A press beside the blocks clears the selection but reports false, leaving the event
            // to the caller.
            deselectAllBlocks();
            clearHoveredBlock();
            result = false;
        }
        // Marks that the press began in the block area, so the release is not taken for one on a
        // header part.
        m_pressedPart = BlockBandPart;
        return result;
    }
    clearHoveredBlock();
    if (partRect(MainHeaderPart).contains(pos)) {
        m_pressedPart = headerPartAt(pos, false);
        // Folding leaves the block selection alone; a press elsewhere in the main header clears
        // it.
        if (m_pressedPart != FoldPart)
            deselectAllBlocks();
    }
    return true;
}

bool QtTimeLine::mouseMove(QMouseEvent *event)
{
    const QPointF pos = event->localPos();
    // While a button is down, moves outside the row still belong to it.
    if (!m_rect.contains(pos) && !m_buttonDown) {
        if (m_hoverPart != NoPart || m_pressedPart != NoPart)
            m_dirty = true;
        m_hoverPart = NoPart;
        m_pressedPart = NoPart;
        return false;
    }
    m_dirty = true;
    if (!m_buttonDown) {
        m_hoverPart = partRect(MainHeaderPart).contains(pos) ? headerPartAt(pos, false) : NoPart;
    } else {
        if (m_hoveredBlock) {
            m_hoverPart = BlockAreaPart;
            return m_hoveredBlock->mouseMove(event);
        }
        if (m_pressedPart == MainHeaderPart) {
            // Only the left button on its own moves timelines; the list decides where they would
            // land.
            if (m_manager->isEditable() && event->buttons() == Qt::LeftButton && m_list)
                m_list->updateTimeLineDrop(this, event->pos());
            return true;
        }
    }
    if (partRect(BlockAreaPart).contains(pos)) {
        m_hoverPart = BlockAreaPart;
        if (m_locked) {
            m_manager->setCursorShape(11);
        } else if (QtTimeLineBlock *view = firstBlockAt(pos)) {
            view->mouseMove(event);
        }
    }
    return true;
}

bool QtTimeLine::mouseRelease(QMouseEvent *event)
{
    const bool wasDown = m_buttonDown;
    m_buttonDown = false;
    bool result = wasDown;
    const QPointF pos = event->localPos();
    // A header button acts only if the release is on the part that was pressed, so sliding off it
    // cancels.
    if (m_pressedPart == FoldPart && partRect(FoldPart).contains(pos)) {
        m_timeLine->setFolded(!m_timeLine->isFolded());
        result = true;
    } else if (m_pressedPart == MutePart && partRect(MutePart).contains(pos)) {
        toggleMute();
        result = true;
    } else if (m_pressedPart == LockPart && partRect(LockPart).contains(pos)) {
        toggleLock();
        result = true;
    } else if (m_pressedPart == MainHeaderPart) {
        // Below the drag distance this was a click on the header, and nothing is dropped.
        if (!timeLineWithinDrag(event->pos(), m_pressPos) && m_list)
            m_list->dropTimeLines(this);
    } else if (m_hoveredBlock && m_manager->isEditable()) {
        QtTimeLineBlock *view = m_hoveredBlock;
        // A click without a drag settles the selection here: a plain click on one of several
        // selected blocks leaves only that one. It runs before the view handles the release.
        if (view->partRect(QtTimeLineBlock::BlockAreaPart).contains(pos) && !m_manager->selectedBlocks().isEmpty() &&
            timeLineWithinDrag(event->pos(), m_pressPos)) {
            selectByClick(event, view);
            m_dirty = true;
        }
        view->mouseRelease(event);
    }
    m_dirty = true;
    m_hoverPart = NoPart;
    m_pressedPart = NoPart;
    // Cleared only now, because selectByClick above still needs to know what this press added.
    m_ctrlAddedBlocks.clear();
    return result;
}

bool QtTimeLine::mouseDoubleClick(QMouseEvent *event)
{
    clearHoveredBlock();
    const QPointF pos = event->localPos();
    if (!m_rect.contains(pos))
        return false;
    m_dirty = true;
    if (partRect(HeaderColumnPart).contains(pos)) {
        // On the buttons only the part is noted; the release that follows the double click then
        // acts as it does after a press.
        if (m_laneCount != 0 && partRect(FoldPart).contains(pos))
            m_pressedPart = FoldPart;
        else if (m_manager->isEditable() && partRect(MutePart).contains(pos))
            m_pressedPart = MutePart;
        else if (m_manager->isEditable() && partRect(LockPart).contains(pos))
            m_pressedPart = LockPart;
        else {
            m_pressedPart = MainHeaderPart;
            // Elsewhere in the main header the fold changes at once, while a double click beside
            // the lanes below it does nothing more.
            if (partRect(MainHeaderPart).contains(pos))
                m_timeLine->setFolded(!m_timeLine->isFolded());
        }
        return true;
    }
    if (partRect(BlockAreaPart).contains(pos) && m_manager->isEditable() && !m_locked) {
        if (QtTimeLineBlock *view = firstBlockAt(pos)) {
            // Set without a press, so that the release following the double click reaches this
            // view.
            m_hoveredBlock = view;
            const bool result = view->mouseDoubleClick(event);
            selectByClick(event, view);
            return result;
        }
        m_pressedPart = BlockBandPart;
        deselectAllBlocks();
        clearHoveredBlock();
    }
    return false;
}

void QtTimeLine::contextMenuEvent(QContextMenuEvent *event)
{
    // Moves after the menu must not be taken for the rest of a drag.
    m_buttonDown = false;
    const QPointF pos = event->pos();
    if (partRect(BlockAreaPart).contains(pos)) {
        // The block's menu needs a block that is already hovered; otherwise the area menu is
        // shown, even over a block.
        QtTimeLineBlock *view = m_hoveredBlock ? firstBlockAt(pos) : nullptr;
        if (view) {
            setHoveredBlock(view);
            view->contextMenu(event);
        } else {
            showAreaMenu(event);
        }
    } else if (QRectF(m_rect.x(), m_rect.y(), m_headerWidth, m_lineHeight).contains(pos)) {
        showHeaderMenu(event);
    }
}

bool QtTimeLine::toolTipAt(const QPoint &pos, QString &text) const
{
    if (!m_rect.contains(pos))
        return false;
    if (partRect(BlockAreaPart).contains(pos)) {
        const QtTimeLineBlock *view = topBlockAt(pos);
        return view ? view->tooltipAt(pos, text) : false;
    }
    if (partRect(MainHeaderPart).contains(pos)) {
        // Both words are translated separately and joined by a slash, so the text is the same in
        // either state.
        auto pair = [this](const char *a, const char *b) {
            return m_manager->translate(QString::fromLatin1(a)) + QLatin1Char('/') +
                   m_manager->translate(QString::fromLatin1(b));
        };
        if (m_laneCount != 0 && partRect(FoldPart).contains(pos))
            text = pair("Fold", "Unfold");
        else if (partRect(MutePart).contains(pos))
            text = pair("Mute", "Unmute");
        else if (partRect(LockPart).contains(pos))
            text = pair("Lock", "Unlock");
        else
            text = m_headerToolTip;
        return true;
    }
    return false;
}

// ---- block selection

void QtTimeLine::deselectAllBlocks()
{
    // A copy, because each deselection changes the manager's list during the walk. The selection
    // is shared, so blocks of other rows are deselected too.
    const QList<CTimeLineBlock *> selected = m_manager->selectedBlocks();
    for (int i = selected.size() - 1; i >= 0; --i) {
        m_manager->setBlockSelected(selected.at(i), false);
        m_selectionChanged = true;
        m_dirty = true;
    }
}

void QtTimeLine::selectByClick(QMouseEvent *event, QtTimeLineBlock *view)
{
    m_selectionChanged = false;
    const bool release = timeLineIsRelease(event);
    const Qt::KeyboardModifiers mods = event->modifiers();
    CTimeLineBlock *block = view->modelBlock();
    // Shift selects the run from the last selected block to the clicked one. Without a selection
    // there is no start for it, and the click does nothing.
    if (mods & Qt::ShiftModifier) {
        const QList<CTimeLineBlock *> &selected = m_manager->selectedBlocks();
        if (selected.isEmpty())
            return;
        if (release) {
            m_dirty = true;
            return;
        }
        // Looked up before everything is deselected, since `selected` refers to the manager's live
        // list. If the last block lies in another row, the run starts at this row's first block.
        QtTimeLineBlock *last = blockForModel(selected.last());
        const int a = last ? m_blocks.indexOf(last) : 0;
        const int b = m_blocks.indexOf(view);
        deselectAllBlocks();
        // Walks in either direction and includes both ends: from index 4 to index 1 it selects 4,
        // 3, 2 and 1.
        const int step = b >= a ? 1 : -1;
        for (int i = a;; i += step) {
            if (CTimeLineBlock *m = m_blocks.at(i)->modelBlock())
                m_manager->setBlockSelected(m, true);
            if (i == b)
                break;
        }
        m_selectionChanged = true;
    } else if (mods & Qt::ControlModifier) {
        const bool selected = m_manager->selectedBlocks().contains(block);
        if (!selected) {
            if (release)
                return;
            // Remembered so that the release of the same click does not take the block out again.
            m_ctrlAddedBlocks.append(view);
            m_manager->setBlockSelected(block, true);
        } else {
            // A selected block is removed only on release, so that pressing it with Control can
            // still begin a drag of the whole selection.
            if (!release || m_ctrlAddedBlocks.contains(view))
                return;
            m_manager->setBlockSelected(block, false);
        }
        m_selectionChanged = true;
    } else {
        // The release after a real drag leaves the dragged selection as it is.
        if (release && !timeLineWithinDrag(event->pos(), m_pressPos))
            return;
        // A press on a selected block keeps the selection for a drag.
        if (!release && m_manager->selectedBlocks().contains(block))
            return;
        const QList<CTimeLineBlock *> before = m_manager->selectedBlocks();
        deselectAllBlocks();
        m_manager->clearTimeLineSelection();
        m_manager->setBlockSelected(block, true);
        // Compared as whole lists, because deselecting has already set the flag even when the same
        // single block ends up selected again.
        m_selectionChanged = before != m_manager->selectedBlocks();
    }
    m_dirty = true;
}
