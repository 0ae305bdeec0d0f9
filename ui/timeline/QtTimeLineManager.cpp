/*
 * Holds what the timeline editor's parts share, namely scene and rack, selection, clipboard and
 * free start positions, and works out where a dragged or resized block may go. A drag enters
 * through constrainBlockEdit, which has computeFreeRanges list the starts that fit and then passes
 * the wish to a helper for the left edge, the right edge or a whole move. The helpers apply the
 * limits first and then snap to the grid, other blocks' edges or, when resizing, loop boundaries.
 * Snapping needs a scene that setScene has accepted, and a negative time means that there is no
 * result.
 */
#include "QtTimeLineManager.h"

#include "QDialogMessage.h"
#include "QtTimeLineWidget.h"

#include "CRackForSceneWithTimeline.h"
#include "CSceneLive.h"
#include "CTimeLine.h"
#include "CTimeLineBlock.h"

#include <QWidget>

#include <cmath>

QtTimeLineManager *QtTimeLineManager::s_instance = nullptr;

namespace {

// One engine tick in milliseconds. It is the step for whole-frame editing and also the shortest
// block that resizing leaves when overlaps are allowed.
constexpr int kTimeLineManagerFrame = VEXTime::msecsPerTick;
// A snapped edge is taken only this close to the dragged one, for callers
// that ask for a tolerance.
constexpr double kTimeLineManagerSnapTolerance = 4.0;

// The mark for "no time". Real times start at 0, so callers test for a negative value.
VEXTime timeLineManagerNone()
{
    return VEXTime::fromMSecs(-kTimeLineManagerFrame);
}

// Cuts towards zero and doesn't round: were a frame 25 ms long, 60 would become 50 and -30 would
// become -25.
double timeLineManagerWholeFrames(double msecs)
{
    return std::trunc(msecs / kTimeLineManagerFrame) * kTimeLineManagerFrame;
}

} // namespace

// The working values of one edit, in milliseconds except for left and width. They are doubles so
// that nothing is rounded until constrainBlockEdit writes the result back.
struct QtTimeLineManager::SEditValues
{
    // The start and length as wished for, which the helpers change in place.
    double s = 0.0;
    double l = 0.0;
    double origStart = 0.0;
    double origLen = 0.0;
    double origEnd = 0.0;
    // The earliest start of a block that can't loop. It stays 0 for other blocks.
    double minStart = 0.0;
    // The wished position and width in view units, taken before any limit applies. Snap distances
    // are measured from these, and so from where the user dragged the edge.
    double left = 0.0;
    double width = 0.0;
};

QtTimeLineManager::QtTimeLineManager()
{
    s_instance = this;
}

// The clipboard holds clones that belong to the manager, so they are deleted with it. The instance
// pointer is cleared only if no newer manager has taken it over.
QtTimeLineManager::~QtTimeLineManager()
{
    clearClipboard();
    if (s_instance == this)
        s_instance = nullptr;
}

void QtTimeLineManager::createInstance()
{
    // The constructor stores the new object in s_instance, so the pointer isn't lost.
    new QtTimeLineManager;
}

void QtTimeLineManager::destroyInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

VEXTime QtTimeLineManager::duration() const
{
    return m_scene ? m_scene->duration() : VEXTime();
}

// The scene's position can run past its duration, so it is wrapped into it: position 9500 in a
// scene of 4000 ms gives 1500.
VEXTime QtTimeLineManager::currentTime() const
{
    if (!m_scene)
        return VEXTime();
    const int position = m_scene->currentTime().msecs();
    const int length = m_scene->duration().msecs();
    if (snapsToFrames()) {
        // Here the wrapping counts whole frames. A scene shorter than two frames counts as one,
        // which keeps the modulus above zero and gives time 0.
        int frames = length / kTimeLineManagerFrame;
        if (frames < 2)
            frames = 1;
        return VEXTime::fromEngineTicks((position / kTimeLineManagerFrame) % frames);
    }
    return VEXTime::fromMSecs(position % (length < 2 ? 1 : length));
}

bool QtTimeLineManager::hasScene() const
{
    return m_scene != nullptr;
}

bool QtTimeLineManager::isPlaying() const
{
    return m_scene && m_scene->isPlaying();
}

QWidget *QtTimeLineManager::widget() const
{
    return m_widget.data();
}

void QtTimeLineManager::seek(const VEXTime &time)
{
    if (m_scene)
        m_scene->seek(time);
}

// Keeps the playhead where the user saw it. At position 11000 a scene of 4000 ms shows 3000; with
// a new length of 6000 the same position would show 5000, so the scene is sent back to 3000. The
// old time has to be read before the length changes.
void QtTimeLineManager::setDuration(const VEXTime &time)
{
    if (!m_scene)
        return;
    const int before = currentTime().msecs();
    m_scene->setDuration(time);
    const VEXTime after = currentTime();
    // A length of one frame or less is replaced by a frame, so that the modulus can't be zero.
    const int phase = before % (time.msecs() <= kTimeLineManagerFrame ? kTimeLineManagerFrame : time.msecs());
    if (phase != after.msecs())
        seek(VEXTime::fromMSecs(phase));
}

// Another kind of widget is stored as null, as if there were none.
void QtTimeLineManager::setWidget(QWidget *widget)
{
    m_widget = widget && widget->inherits("QtTimeLineWidget") ? widget : nullptr;
}

void QtTimeLineManager::updateWidget(bool full)
{
    // A plain call: updateView is no slot, and a call by name would only warn.
    if (auto *widget = qobject_cast<QtTimeLineWidget *>(m_widget.data()))
        widget->updateView(full);
}

// Walks up from the editor widget to the nearest control panel that encloses it. Without a
// manager, a widget or such a panel the result is null, which callers pass on to their commands as
// it is.
IUndoCommandView *QtTimeLineManager::commandView()
{
    const QtTimeLineManager *manager = instance();
    for (QObject *object = manager ? manager->widget() : nullptr; object; object = object->parent()) {
        if (object->inherits("QControlPanelWidget"))
            return dynamic_cast<IUndoCommandView *>(object);
    }
    return nullptr;
}

bool QtTimeLineManager::question(const QString &title, const QString &text, QMessageBox::StandardButton)
{
    // The program's own message box, Yes the default as before.
    return QDialogMessage::question(m_widget.data(), title, text, QDialogButtonBox::Yes);
}

// The base manager builds no views and no clones. Subclasses supply these three factories.
QtTimeLineBlock *QtTimeLineManager::createBlock(CTimeLineBlock *, QtTimeLine *)
{
    return nullptr;
}

QtTimeLine *QtTimeLineManager::createTimeLine(CTimeLine *, QtTimeLineList *)
{
    return nullptr;
}

// Callers skip a null clone, so with this version the clipboard stays empty.
CTimeLineBlock *QtTimeLineManager::cloneBlock(CTimeLineBlock *)
{
    return nullptr;
}

// Takes a scene only if its first rack is a timeline rack. Otherwise both m_scene and m_rack
// become null, so the two are set or missing together. Returns whether the scene was taken.
bool QtTimeLineManager::setScene(CScene *scene)
{
    // Compared before m_scene is replaced. Setting the current scene again keeps the selection,
    // while another scene drops it, since its pointers lead into the old rack.
    const bool changed = scene != m_scene;
    if (changed) {
        m_selectedBlocks.clear();
        m_selectedTimeLines.clear();
    }
    auto *live = dynamic_cast<CSceneLive *>(scene);
    CRackForSceneWithTimeline *rack = nullptr;
    if (live && !live->racks().isEmpty())
        rack = dynamic_cast<CRackForSceneWithTimeline *>(live->racks().first());
    m_scene = rack ? live : nullptr;
    m_rack = rack;
    updateLength(changed);
    chooseScales();
    return m_scene != nullptr;
}

// Starts from the nearest grid time and lets the edges of blocks on all rows compete with it. An
// edge has to be strictly nearer: for 1000 with the grid at 1100, an edge at 950 wins, but one at
// 900 is as far away and loses. The two bounds limit the grid time and not the edges.
VEXTime QtTimeLineManager::snapTime(const VEXTime &time, CTimeLine *, const VEXTime &minimum,
                                    const VEXTime &maximum)
{
    if (!m_scene || !m_rack)
        return timeLineManagerNone();
    const int t = time.msecs();
    int best = nearestGridTime(time, minimum, maximum).msecs();
    auto offer = [&](int candidate) {
        if (std::abs(candidate - t) < std::abs(best - t))
            best = candidate;
    };
    for (const CTimeLine *line : m_rack->timeLines()) {
        for (CTimeLineBlock *block : line->blocks()) {
            // Selected blocks move with the drag, so their own edges would hold it in place.
            if (m_selectedBlocks.contains(block))
                continue;
            offer(block->start().msecs());
            offer(block->end().msecs());
        }
    }
    return VEXTime::fromMSecs(best);
}

// Adds the points where the block's content repeats to the candidates of snapTime. For a block at
// 1000 with content of 400 and 2.5 loops they are 1000, 1400, 1800 and so on, so a time of 1790
// that snapTime took to 2000 ends at 1800.
VEXTime QtTimeLineManager::snapBlockTime(const VEXTime &time, CTimeLine *timeLine, const VEXTime &minimum,
                                         const VEXTime &maximum, CTimeLineBlock *block)
{
    if (!m_scene)
        return timeLineManagerNone();
    const VEXTime snapped = snapTime(time, timeLine, minimum, maximum);
    // A block without content, or whose content has no length, repeats
    // nothing and so offers no loop boundaries.
    if (!block || block->isStatic() || block->contentDuration() <= 0)
        return snapped;
    const qint64 t = time.msecs();
    const qint64 loopLength = block->contentDuration();
    qint64 best = snapped.msecs();
    // The content may begin before the block does, by the block's position into it, so the first
    // boundary can lie left of the block.
    qint64 p = qint64(block->start().msecs()) - block->position().msecs();
    const float loops = block->loopCount();
    for (int k = 0;; ++k) {
        if (std::llabs(p - t) < std::llabs(best - t))
            best = p;
        p += loopLength;
        // The search goes on past the block's last loop while a boundary still lies before the
        // best candidate, so a block can be lengthened to a loop it doesn't have yet. It ends
        // because the content length, checked above, is greater than zero.
        if (!(float(k + 1) <= loops || p < best))
            break;
    }
    return VEXTime::fromMSecs(int(best));
}

// An index outside the list appends. It doesn't check whether the block is already selected, as
// setBlockSelected does, so a second call would list the block twice.
void QtTimeLineManager::addSelectedBlock(CTimeLineBlock *block, int index)
{
    if (!block)
        return;
    if (index < 0 || index > m_selectedBlocks.size())
        m_selectedBlocks.append(block);
    else
        m_selectedBlocks.insert(index, block);
    // The row is selected along with its block. pruneSelection relies on this, since it keeps only
    // blocks whose row is selected.
    if (block->timeLine() && !m_selectedTimeLines.contains(block->timeLine()))
        m_selectedTimeLines.append(block->timeLine());
}

void QtTimeLineManager::setBlockSelected(CTimeLineBlock *block, bool selected)
{
    if (!block)
        return;
    if (!selected) {
        // The row stays selected, as other blocks on it may be.
        m_selectedBlocks.removeAll(block);
        return;
    }
    if (!m_selectedBlocks.contains(block))
        m_selectedBlocks.append(block);
    if (block->timeLine() && !m_selectedTimeLines.contains(block->timeLine()))
        m_selectedTimeLines.append(block->timeLine());
}

// Deselecting a row leaves its blocks selected until the next pruneSelection drops them.
void QtTimeLineManager::setTimeLineSelected(CTimeLine *timeLine, bool selected)
{
    if (!timeLine)
        return;
    if (!selected)
        m_selectedTimeLines.removeAll(timeLine);
    else if (!m_selectedTimeLines.contains(timeLine))
        m_selectedTimeLines.append(timeLine);
}

void QtTimeLineManager::selectAllBlocks()
{
    if (!m_rack)
        return;
    for (const CTimeLine *line : m_rack->timeLines()) {
        for (CTimeLineBlock *block : line->blocks())
            setBlockSelected(block, true);
    }
}

QList<CTimeLineBlock *> QtTimeLineManager::selectedBlocksOf(const CTimeLine *timeLine) const
{
    QList<CTimeLineBlock *> blocks;
    for (CTimeLineBlock *block : m_selectedBlocks) {
        if (block->timeLine() == timeLine)
            blocks.append(block);
    }
    return blocks;
}

// Drops rows that have left the rack, and then the blocks that aren't on one of the remaining
// selected rows. Removed rows and blocks may be gone by now, so their pointers are compared but
// not followed: a row's blocks are read only after the row was found in the rack. Both loops run
// backwards because they remove by index.
void QtTimeLineManager::pruneSelection()
{
    if (!m_rack)
        return;
    QList<const CTimeLineBlock *> kept;
    for (int i = m_selectedTimeLines.size() - 1; i >= 0; --i) {
        const CTimeLine *line = m_selectedTimeLines.at(i);
        if (!m_rack->timeLines().contains(const_cast<CTimeLine *>(line))) {
            m_selectedTimeLines.removeAt(i);
            continue;
        }
        for (const CTimeLineBlock *block : line->blocks())
            kept.append(block);
    }
    for (int i = m_selectedBlocks.size() - 1; i >= 0; --i) {
        if (!kept.contains(m_selectedBlocks.at(i)))
            m_selectedBlocks.removeAt(i);
    }
}

// Stores clones, so later edits to the originals don't reach the clipboard. The old content is
// deleted first, so the clipboard's own blocks must not be passed in.
void QtTimeLineManager::setClipboard(const QList<CTimeLineBlock *> &blocks)
{
    clearClipboard();
    for (CTimeLineBlock *block : blocks) {
        if (CTimeLineBlock *copy = cloneBlock(block)) {
            m_clipboard.append(copy);
            // Added only together with a clone, which keeps the rows parallel to the blocks.
            m_clipboardRows.append(block->timeLine() ? block->timeLine()->index() : 0);
        }
    }
}

// Without copies the caller gets the manager's own blocks, which it must not delete and which are
// gone after the next setClipboard. Fresh copies belong to the caller.
QList<CTimeLineBlock *> QtTimeLineManager::clipboardBlocks(bool copies)
{
    if (!copies)
        return m_clipboard;
    QList<CTimeLineBlock *> fresh;
    for (CTimeLineBlock *block : qAsConst(m_clipboard)) {
        if (CTimeLineBlock *copy = cloneBlock(block))
            fresh.append(copy);
    }
    return fresh;
}

void QtTimeLineManager::clearClipboard()
{
    while (!m_clipboard.isEmpty())
        delete m_clipboard.takeLast();
    m_clipboardRows.clear();
}

// Takes the starts between from and to out of the free ranges. Removing 300 to 500 from the range
// 0 to 1000 leaves 0 to 300 and 500 to 1000. Both ends stay allowed, because blocks may touch
// without overlapping.
void QtTimeLineManager::removeFreeInterval(double from, double width)
{
    const double to = from + width;
    QList<QPair<int, int>> ranges;
    // An interval that spans two ranges is taken out of both: trimming only
    // the first would let the moved blocks overlap in the second.
    for (const QPair<int, int> &range : qAsConst(m_freeRanges)) {
        const double lo = range.first;
        const double hi = range.second;
        if (lo <= from && to <= hi) {
            ranges.append(qMakePair(range.first, int(from)));
            ranges.append(qMakePair(int(to), range.second));
        } else if (from <= lo && hi <= to) {
            // The whole range is covered and so disappears. The next two cases cut off its
            // beginning or its end.
            continue;
        } else if (from < lo && lo < to) {
            ranges.append(qMakePair(int(to), range.second));
        } else if (from <= hi && hi < to) {
            ranges.append(qMakePair(range.first, int(from)));
        } else {
            ranges.append(range);
        }
    }
    m_freeRanges = ranges;
}

// Fills m_freeRanges with the starts, not the gaps, that are open to the dragged block on this
// row, in ascending order. A missing or locked row leaves the list empty. The other selected
// blocks then narrow it, as they move along by the same distance.
void QtTimeLineManager::computeFreeRanges(CTimeLineBlock *block, CTimeLine *timeLine)
{
    m_freeRanges.clear();
    if (!timeLine || timeLine->isLocked())
        return;
    // How many rows the drag goes down, or up if negative. The other selected blocks are taken to
    // shift by as many.
    const int rowShift =
        m_rack && block && block->timeLine()
            ? m_rack->timeLines().indexOf(timeLine) - m_rack->timeLines().indexOf(block->timeLine())
            : 0;
    double bs = block ? block->start().msecs() : 0.0;
    double bl = block ? block->duration().msecs() : 0.0;
    if (snapsToFrames()) {
        bs = timeLineManagerWholeFrames(bs);
        bl = timeLineManagerWholeFrames(bl);
    }

    if (!m_allowOverlap) {
        // Walks the gaps between blocks, which have to come in order of their start. For a block
        // of 1500 and neighbours at 1000 to 2000 and 5000 to 6000, the gap before the first is too
        // short, and the second gives the starts 2000 to 3500.
        double e = 0.0;
        for (CTimeLineBlock *x : timeLine->blocks()) {
            if (x == block || m_dragBlocks.contains(x))
                continue;
            if (x->start().msecs() - e >= bl)
                m_freeRanges.append(qMakePair(int(e), int(x->start().msecs() - bl)));
            e = x->end().msecs();
        }
        // The last range reaches to the extent itself and not to the last start that fits.
        // constrainMove holds the block's end inside the extent.
        if (m_extent.msecs() - e >= bl)
            m_freeRanges.append(qMakePair(int(e), m_extent.msecs()));
    }

    if (!m_rack)
        return;
    for (CTimeLineBlock *r : qAsConst(m_selectedBlocks)) {
        if (r == block || !r->timeLine())
            continue;
        // The distance from the other block's start to the dragged one's, which stays the same
        // during the drag. Adding it turns a start of the other block into one of the dragged
        // block.
        const double d = bs - r->start().msecs();
        const CTimeLine *other = m_rack->timelineAt(m_rack->timeLines().indexOf(r->timeLine()) + rowShift);
        if (!other)
            continue;
        // Round -1 stands for time 0: if the other block starts earlier by d, a start below d
        // would push it under zero.
        for (int j = d > 0.0 ? -1 : 0; j < other->blockCount(); ++j) {
            double m = 0.0;
            double w = d;
            if (j >= 0) {
                const CTimeLineBlock *x = other->blocks().at(j);
                if (m_dragBlocks.contains(const_cast<CTimeLineBlock *>(x)))
                    continue;
                // With d = 2000, a companion of 500 and an obstacle at 4000 to 5000, m is 5500 and
                // w is 1500. Starting at 5500 puts the companion at 3500, ending just where the
                // obstacle begins; starting at 7000 puts it right behind the obstacle.
                m = x->start().msecs() + d - r->duration().msecs();
                w = x->end().msecs() + d - m;
            }
            // The part before time 0 is cut off, and an interval with less than a millisecond left
            // removes nothing.
            if (m < 0.0) {
                w += m;
                m = 0.0;
                if (w < 1.0)
                    continue;
            }
            if (snapsToFrames()) {
                m = timeLineManagerWholeFrames(m);
                w = timeLineManagerWholeFrames(w);
            }
            removeFreeInterval(m, w);
        }
    }
}

// A time inside a range is returned as it is. Between 0 to 300 and 500 to 1000, a time of 400
// gives 500 forward and 300 backward. Before the first range both directions give its start;
// behind the last, forward returns the time unchanged. The ranges have to be in ascending order.
VEXTime QtTimeLineManager::nearestFreeStart(const VEXTime &time, bool forward) const
{
    const int t = time.msecs();
    if (m_freeRanges.isEmpty())
        return time;
    if (forward) {
        for (const QPair<int, int> &range : m_freeRanges) {
            if (range.first <= t && t <= range.second)
                return time;
            if (t < range.first)
                return VEXTime::fromMSecs(range.first);
        }
        return time;
    }
    for (int i = m_freeRanges.size() - 1; i >= 0; --i) {
        const QPair<int, int> &range = m_freeRanges.at(i);
        if (range.first <= t && t <= range.second)
            return time;
        if (range.second < t)
            return VEXTime::fromMSecs(range.second);
    }
    return VEXTime::fromMSecs(m_freeRanges.first().first);
}

// Changes start and length in place to what the row allows and returns true if they were fine as
// they came. A missing or locked row sets start to -1 and returns false.
bool QtTimeLineManager::constrainBlockEdit(CTimeLineBlock *block, CTimeLine *timeLine, int &start, int &length,
                                           const SBlockDragMode &mode)
{
    if (!timeLine || timeLine->isLocked()) {
        start = -1;
        return false;
    }
    // Has to come before the helpers, because constrainMove reads the ranges that this leaves
    // behind.
    computeFreeRanges(block, timeLine);

    SEditValues v;
    v.s = start;
    v.l = length;
    if (block) {
        v.origStart = block->start().msecs();
        v.origLen = block->duration().msecs();
        v.origEnd = block->end().msecs();
    } else {
        v.origStart = v.s;
        v.origLen = v.l;
        v.origEnd = v.s + v.l;
    }
    // A block that can't loop has no content before its beginning. Starting at 5000 with a
    // position of 800, it can be opened to the left as far as 4200.
    if (block && !block->allowLoop())
        v.minStart = v.origStart - std::max(0, block->position().msecs());
    if (snapsToFrames()) {
        v.s = timeLineManagerWholeFrames(v.s);
        v.l = timeLineManagerWholeFrames(v.l);
        v.origStart = timeLineManagerWholeFrames(v.origStart);
        v.origLen = timeLineManagerWholeFrames(v.origLen);
        v.origEnd = timeLineManagerWholeFrames(v.origEnd);
    }
    v.left = timeToX(VEXTime::fromMSecs(int(v.s)), true);
    v.width = timeToX(VEXTime::fromMSecs(int(v.l)), false);

    // An edge drag changes the length while the opposite edge stays. Whatever is left, including
    // an edit without a block, is handled as a move.
    const bool leftEdge = mode.startMoves && mode.lengthChanges && !mode.endMoves;
    const bool rightEdge = mode.lengthChanges && !mode.startMoves;
    if (block && leftEdge)
        constrainLeftEdge(block, timeLine, v, mode);
    else if (block && rightEdge)
        constrainRightEdge(block, timeLine, v, mode);
    else
        constrainMove(timeLine, v);

    const int newStart = int(std::lround(v.s));
    const int newLength = int(std::lround(v.l));
    // Compared with the caller's values, so cutting to whole frames counts as a change too.
    const bool unchanged = newStart == start && newLength == length;
    start = newStart;
    length = newLength;
    return unchanged;
}

// The end stays and the start moves between the previous block's end and the block's own end. With
// the previous block ending at 2000 and the own end at 5000, a wish for 1500 gives a start of 2000
// and a length of 3000.
void QtTimeLineManager::constrainLeftEdge(CTimeLineBlock *block, CTimeLine *timeLine, SEditValues &v,
                                          const SBlockDragMode &mode)
{
    if (!m_allowOverlap) {
        const int index = timeLine->indexOfBlock(block);
        if (timeLine->blockCount() < 2 || index < 0) {
            v.s = std::max(v.s, 0.0);
        } else {
            // The first block has nothing before it but time 0.
            v.s = std::min(v.s, v.origEnd - 1.0);
            v.s = std::max(v.s, index > 0 ? double(timeLine->blockAt(index - 1)->end().msecs()) : 0.0);
        }
        const CTimeLineBlock *next = timeLine->firstBlockFrom(VEXTime::fromMSecs(int(v.s)));
        const double end = next && next != block ? std::min(v.origEnd, double(next->start().msecs())) : v.origEnd;
        v.l = end - v.s;
    } else {
        // With overlaps allowed the neighbours don't matter. The start stops at time 0 and one
        // frame before the end.
        v.s = std::max(std::min(v.s, v.origEnd - kTimeLineManagerFrame), 0.0);
        v.l = v.origEnd - v.s;
    }
    if (!block->allowLoop() && v.s <= v.minStart) {
        v.s = v.minStart;
        v.l = v.origEnd - v.s;
    }
    if (!m_snapToGrid)
        return;
    const VEXTime r = snapBlockTime(VEXTime::fromMSecs(int(v.s)), timeLine, VEXTime(),
                                    VEXTime::fromMSecs(int(v.s + v.l - 1.0)), block);
    // Loop boundaries are not bounded by the maximum: one may be the block's
    // own end, which would leave nothing of it.
    const double minLength = m_allowOverlap ? kTimeLineManagerFrame : 1.0;
    if (r.msecs() < 0 || v.origEnd - r.msecs() < minLength) {
        setCursorTime(timeLineManagerNone());
        return;
    }
    // The distance is measured in the view, so the pull of a snap point feels the same at each
    // zoom. A drag that asks for no tolerance takes the snap however far it is.
    if (!mode.noTolerance && std::abs(timeToX(r, true) - v.left) > kTimeLineManagerSnapTolerance)
        return;
    v.s = r.msecs();
    v.l = v.origEnd - v.s;
    setCursorTime(r);
}

// Only the length changes. From a start of 1000 with the next block at 4000, a wished length of
// 3500 is cut to 3000.
void QtTimeLineManager::constrainRightEdge(CTimeLineBlock *block, CTimeLine *timeLine, SEditValues &v,
                                           const SBlockDragMode &mode)
{
    v.s = v.origStart;
    const double minLength = m_allowOverlap ? kTimeLineManagerFrame : 1.0;
    // A negative value means that no following block limits the end.
    double maxEnd = -1.0;
    if (!m_allowOverlap) {
        const int index = timeLine->indexOfBlock(block);
        if (index >= 0 && index < timeLine->blockCount() - 1) {
            maxEnd = timeLine->blockAt(index + 1)->start().msecs();
            v.l = std::min(v.l, maxEnd - v.s);
        }
    }
    v.l = std::max(v.l, minLength);
    if (!m_snapToGrid)
        return;
    const VEXTime r = snapBlockTime(VEXTime::fromMSecs(int(v.s + v.l)), timeLine, VEXTime::fromMSecs(int(v.s + 1.0)),
                                    VEXTime::fromMSecs(-1), block);
    // The grid search starts from time 0 and other blocks' edges are not
    // bounded, so a snap may land before the block's shortest end or past the
    // next block: such a snap is no snap.
    const double end = r.msecs();
    if (end < 0.0 || end < v.s + minLength || (maxEnd >= 0.0 && end > maxEnd)) {
        setCursorTime(timeLineManagerNone());
        return;
    }
    if (!mode.noTolerance && std::abs(timeToX(r, true) - (v.left + v.width)) > kTimeLineManagerSnapTolerance)
        return;
    v.l = end - v.s;
    setCursorTime(r);
}

// Moves the block without resizing it: collisions come first, then the end of the extent, then
// snapping. Returns true if one of the first two settled the position, in which case snapping is
// skipped so that it can't pull the block back.
bool QtTimeLineManager::constrainMove(CTimeLine *timeLine, SEditValues &v)
{
    v.l = v.origLen;
    bool changed = false;
    auto collide = [&]() {
        for (int i = 0; i < m_freeRanges.size(); ++i) {
            const double lo = m_freeRanges.at(i).first;
            const double hi = m_freeRanges.at(i).second;
            const bool last = i == m_freeRanges.size() - 1;
            // A hit only means that the start needs a closer look. If it already lies in a free
            // range, both searches below return it and nothing changes.
            const bool hit = (!last && v.s <= hi && m_freeRanges.at(i + 1).first <= v.s + v.l) ||
                             (lo < v.s && hi < v.s + v.l) || (v.s < lo && v.s + v.l < hi);
            if (!hit)
                continue;
            const double a = nearestFreeStart(VEXTime::fromMSecs(int(v.s)), false).msecs();
            const double b = nearestFreeStart(VEXTime::fromMSecs(int(v.s)), true).msecs();
            // Takes the nearer of the two free starts, and the later one from the midpoint on:
            // between 300 and 500, a start of 410 goes to 500 and one of 390 goes to 300.
            const double s = a < 0.0 || v.s >= a + (b - a) / 2.0 ? b : a;
            if (s != v.s)
                changed = true;
            v.s = s;
            return true;
        }
        return false;
    };

    collide();
    if (changed)
        return true;
    const double extent = m_extent.msecs();
    if (v.s > extent - v.l) {
        // In an extent of 10000, a block of 3000 at 8000 moves back to 7000. One of 12000 starts
        // at 0 and is cut to 10000. The new place may be taken, so collisions are resolved again.
        v.s = std::max(0.0, extent - v.l);
        v.l = extent - v.s;
        collide();
        return true;
    }
    if (!m_snapToGrid)
        return false;
    const VEXTime r1 = snapTime(VEXTime::fromMSecs(int(v.s)), timeLine, VEXTime(), VEXTime::fromMSecs(-1));
    const VEXTime r2 = snapTime(VEXTime::fromMSecs(int(v.s + v.l)), timeLine, VEXTime(), VEXTime::fromMSecs(-1));
    if (r1.msecs() < 0) {
        setCursorTime(timeLineManagerNone());
        return false;
    }
    // Start and end are snapped separately, and the one that moves less in the view wins. If the
    // end wins, the start follows from the length: a block of 1015 whose end snaps to 3000 starts
    // at 1985. Unlike edge drags, a move has no tolerance and takes the snap at any distance.
    if (m_snapBlockEnd && r2.msecs() >= 0 &&
        std::abs(timeToX(r2, true) - (v.left + v.width)) < std::abs(timeToX(r1, true) - v.left)) {
        v.s = r2.msecs() - v.l;
        setCursorTime(r2);
    } else {
        v.s = r1.msecs();
        setCursorTime(r1);
    }
    return false;
}
