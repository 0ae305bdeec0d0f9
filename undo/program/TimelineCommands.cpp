/*
 * Undoable edits of timeline lanes, blocks and automation lines. A constructor records what undo
 * will need (old indexes, settings, lanes or key points) before anything changes, so a command has
 * to be built while the rack is still in its old state. Redo and undo then shuttle the same
 * objects in and out of the rack, lane or block, and ownership flags tell the destructor whether
 * the command or the container has to free them. Under the lock, each redo and undo first changes
 * the model, then emits updateView, then calls the base class.
 */
#include "TimelineCommands.h"

#include "CRackForSceneWithTimelineLive.h"
#include "CSuperSceneTLBlock.h"
#include "CSuperSceneTimeline.h"
#include "QTimerLocker.h"

#include <QSet>

#include <algorithm>

namespace {

// Null for a null lane, for a lane without a rack and for a rack of another class. Callers take
// null to mean that there is no spare lane to handle.
CRackForSceneWithTimelineLive *rackOf(const CTimeLine *timeline)
{
    return timeline ? dynamic_cast<CRackForSceneWithTimelineLive *>(timeline->rack()) : nullptr;
}

// From last to first at the index, so the lanes keep their list order from
// there; an index outside the list appends them in list order instead.
void insertLanes(CRackForSceneWithTimelineLive *rack, const QList<CSuperSceneTimeline *> &lanes, int index)
{
    // The callers have taken the lanes out beforehand, so the count is that of the remaining
    // lanes. An index equal to the count still passes and places the lanes behind the last one.
    if (index < 0 || index > rack->timelineCount()) {
        for (CSuperSceneTimeline *lane : lanes)
            rack->insertTimeline(lane, -1, false);
        return;
    }
    // With lanes A and B and index 2, B goes in at 2 first, then A at 2 pushes B on to 3.
    for (int i = lanes.size() - 1; i >= 0; --i)
        rack->insertTimeline(lanes.at(i), index, false);
}

// Back at their old places: the lowest first, so each index counts the
// lanes already put back below it.
void restoreLanes(CRackForSceneWithTimelineLive *rack, const QList<CSuperSceneTimeline *> &lanes,
                  const QList<int> &oldIndexes)
{
    // For a rack A B C D that lost D (3) and B (1), A C remains. B returns at 1 to give A B C, and
    // only then does 3 mean the place behind C for D. Starting with D would ask for place 3 in a
    // list of two.
    QList<QPair<int, CSuperSceneTimeline *>> order;
    for (int i = 0; i < lanes.size() && i < oldIndexes.size(); ++i)
        order.append(qMakePair(oldIndexes.at(i), lanes.at(i)));
    std::stable_sort(order.begin(), order.end(),
                     [](const QPair<int, CSuperSceneTimeline *> &a, const QPair<int, CSuperSceneTimeline *> &b) {
                         return a.first < b.first;
                     });
    for (const auto &entry : qAsConst(order))
        rack->insertTimeline(entry.second, entry.first, false);
}

// Detaches the lanes without freeing them: the commands put the same pointers back later or free
// them in their destructors.
void removeLanes(CRackForSceneWithTimelineLive *rack, const QList<CSuperSceneTimeline *> &lanes)
{
    for (CSuperSceneTimeline *lane : lanes)
        rack->removeTimeline(lane);
}

// Entry i belongs to lane i of the list, the pairing restoreLanes relies on. It has to be taken
// before the first lane leaves, since each removal shifts the places behind it.
QList<int> indexesIn(const CRackForSceneWithTimelineLive *rack, const QList<CSuperSceneTimeline *> &lanes)
{
    QList<int> indexes;
    for (CSuperSceneTimeline *lane : lanes)
        indexes.append(rack->timeLines().indexOf(lane));
    return indexes;
}

// An emptied lane folds, as the editor shows a lane without blocks.
void foldIfEmpty(CTimeLine *lane)
{
    // Null gets through to here because block settings may name no lane.
    if (lane && lane->blockCount() == 0)
        lane->setDisplayMode(1);
}

// The list keeps its pointers after they are freed, so this is for destructors, where nobody reads
// the list again.
template <typename T>
void deleteLastFirst(const QList<T *> &objects)
{
    for (int i = objects.size() - 1; i >= 0; --i)
        delete objects.at(i);
}

} // namespace

// --- lanes ---------------------------------------------------------------------

AddTimeLineCommand::AddTimeLineCommand(const QList<CSuperSceneTimeline *> &timelines,
                                       CRackForSceneWithTimelineLive *rack, int index, QUndoCommand *parent,
                                       IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_timelines(timelines)
    , m_rack(rack)
    , m_index(index)
{
    setText(tr("Duplicate timeline(s)"));
}

// The lanes are freed only while they are out of the rack, that is before the first redo or after
// an undo.
AddTimeLineCommand::~AddTimeLineCommand()
{
    if (m_owns)
        deleteLastFirst(m_timelines);
}

void AddTimeLineCommand::redo()
{
    QTimerLocker lock("AddTimeLineCommand::redo");
    // Lanes that already stand in the rack are taken out first, so that none is listed twice and
    // m_index is checked against a count without them.
    removeLanes(m_rack, m_timelines);
    insertLanes(m_rack, m_timelines, m_index);
    m_owns = false;
    emit updateView();
    QVexUndoCommand::redo();
}

void AddTimeLineCommand::undo()
{
    QTimerLocker lock("AddTimeLineCommand::undo");
    removeLanes(m_rack, m_timelines);
    // From here until the next redo nobody but the command holds the lanes, so its destructor has
    // to free them.
    m_owns = true;
    emit updateView();
    QVexUndoCommand::undo();
}

EditTimeLineCommand::EditTimeLineCommand(CTimeLine *timeline, const STimeLineSettings &settings,
                                         QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_timeline(timeline)
    , m_new(settings)
{
    setText(tr("Edit timeline"));
    // Undo returns to the settings of this moment, not to those at the first redo, so the new
    // settings must not have been applied to the lane before the command is built.
    timeline->getSettings(m_old);
}

void EditTimeLineCommand::redo()
{
    QTimerLocker lock("EditTimeLineCommand::redo");
    m_timeline->applySettings(m_new);
    emit updateView();
    QVexUndoCommand::redo();
}

void EditTimeLineCommand::undo()
{
    QTimerLocker lock("EditTimeLineCommand::undo");
    m_timeline->applySettings(m_old);
    emit updateView();
    QVexUndoCommand::undo();
}

MoveTimeLineCommand::MoveTimeLineCommand(const QList<CSuperSceneTimeline *> &timelines,
                                         CRackForSceneWithTimelineLive *rack, int target, QUndoCommand *parent,
                                         IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_timelines(timelines)
    , m_rack(rack)
    , m_target(target)
    , m_oldIndexes(indexesIn(rack, timelines))
{
    setText(tr("Move timeline(s)"));
    // In a rack of five, a move that includes lane 4 takes the empty end lane away and needs a
    // spare, while moving lanes 1 and 2 does not. The check for last >= 0 keeps an empty rack out:
    // there last is -1, the same value indexOf gives for a lane it cannot find.
    const int last = rack->timelineCount() - 1;
    if (last >= 0 && m_oldIndexes.contains(last))
        m_spare = new CSuperSceneTimeline(nullptr);
}

// The moved lanes are in the rack after redo and after undo alike, so only the spare can be the
// command's to free. Without a spare the pointer is null and the delete does nothing.
MoveTimeLineCommand::~MoveTimeLineCommand()
{
    if (!m_spareInRack)
        delete m_spare;
}

void MoveTimeLineCommand::redo()
{
    QTimerLocker lock("MoveTimeLineCommand::redo");
    // The lanes leave first because the target counts without them. Moving B to 2 in A B C D
    // leaves A C D and then gives A C B D.
    removeLanes(m_rack, m_timelines);
    insertLanes(m_rack, m_timelines, m_target);
    // The spare goes in after the moved lanes, so it ends up last even when the target was the end
    // of the rack.
    if (m_spare) {
        m_rack->insertTimeline(m_spare, -1, false);
        m_spareInRack = true;
    }
    emit updateView();
    QVexUndoCommand::redo();
}

void MoveTimeLineCommand::undo()
{
    QTimerLocker lock("MoveTimeLineCommand::undo");
    removeLanes(m_rack, m_timelines);
    // The spare may still be in the rack here, as it stands behind all the old places. After D of
    // A B C D was moved to the front the rack is D A B C plus spare; taking D out and putting it
    // back at 3 lands it before the spare, which then leaves.
    restoreLanes(m_rack, m_timelines, m_oldIndexes);
    if (m_spare) {
        m_rack->removeTimeline(m_spare);
        m_spareInRack = false;
    }
    emit updateView();
    QVexUndoCommand::undo();
}

RemoveTimeLineCommand::RemoveTimeLineCommand(const QList<CSuperSceneTimeline *> &timelines,
                                             CRackForSceneWithTimelineLive *rack, QUndoCommand *parent,
                                             IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_timelines(timelines)
    , m_rack(rack)
    , m_oldIndexes(indexesIn(rack, timelines))
{
    setText(tr("Delete timeline(s)"));
}

// Ownership runs the other way round than for added lanes: the command holds them from redo until
// undo, and one that was never run frees nothing.
RemoveTimeLineCommand::~RemoveTimeLineCommand()
{
    if (m_owns)
        deleteLastFirst(m_timelines);
}

void RemoveTimeLineCommand::redo()
{
    QTimerLocker lock("RemoveTimeLineCommand::redo");
    removeLanes(m_rack, m_timelines);
    m_owns = true;
    emit updateView();
    QVexUndoCommand::redo();
}

void RemoveTimeLineCommand::undo()
{
    QTimerLocker lock("RemoveTimeLineCommand::undo");
    restoreLanes(m_rack, m_timelines, m_oldIndexes);
    m_owns = false;
    emit updateView();
    QVexUndoCommand::undo();
}

// --- blocks --------------------------------------------------------------------

AddBlockCommand::AddBlockCommand(CSuperSceneTLBlock *block, CSuperSceneTimeline *timeline, QUndoCommand *parent,
                                 IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_blocks{block}
    , m_timeline(timeline)
{
    setText(tr("Add block(s)"));
    CRackForSceneWithTimelineLive *rack = rackOf(timeline);
    // True when the block goes to the last lane, for example index 3 in a rack of four. The block
    // would use up the empty end lane, so its replacement is made now and kept for redo. A lane
    // outside such a rack gets none.
    if (rack && timeline->index() + 1 == rack->timelineCount())
        m_spares.append(new CSuperSceneTimeline(nullptr));
}

AddBlockCommand::~AddBlockCommand()
{
    // Block and spare are tracked by separate flags, because the spare depends on a rack being
    // found while the block does not.
    if (m_owns)
        deleteLastFirst(m_blocks);
    if (!m_spareInRack)
        deleteLastFirst(m_spares);
}

void AddBlockCommand::redo()
{
    QTimerLocker lock("AddBlockCommand::redo");
    m_owns = false;
    if (CRackForSceneWithTimelineLive *rack = rackOf(m_timeline)) {
        for (CSuperSceneTimeline *spare : qAsConst(m_spares))
            rack->insertTimeline(spare, -1, false);
        // Set only when a rack took the spares, since without one they remain the command's. With
        // no spares in the list the flag has no effect, as there is nothing to free.
        m_spareInRack = true;
    }
    for (CSuperSceneTLBlock *block : qAsConst(m_blocks))
        m_timeline->addBlock(block);
    emit updateView();
    QVexUndoCommand::redo();
}

void AddBlockCommand::undo()
{
    QTimerLocker lock("AddBlockCommand::undo");
    m_owns = true;
    for (CSuperSceneTLBlock *block : qAsConst(m_blocks))
        m_timeline->removeBlock(block);
    // The fold has to wait until the blocks are out, because only then can the block count have
    // dropped to zero.
    foldIfEmpty(m_timeline);
    if (CRackForSceneWithTimelineLive *rack = rackOf(m_timeline)) {
        for (CSuperSceneTimeline *spare : qAsConst(m_spares))
            rack->removeTimeline(spare);
    }
    m_spareInRack = false;
    emit updateView();
    QVexUndoCommand::undo();
}

EditBlockCommand::EditBlockCommand(const QList<CSuperSceneTLBlock *> &blocks,
                                   const QList<STimeLineBlockSettings> &settings, QUndoCommand *parent,
                                   IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_blocks(blocks)
    , m_new(settings)
{
    setText(tr("Edit block(s)"));
    // Settings without a block, or blocks without settings, are left out.
    while (m_new.size() > m_blocks.size())
        m_new.removeLast();
    while (m_blocks.size() > m_new.size())
        m_blocks.removeLast();
    // One old record for each kept block, so m_blocks, m_new and m_old line up index for index, as
    // place() reads them. The record includes the present lane, which is how undo finds its way
    // back.
    for (const CSuperSceneTLBlock *block : qAsConst(m_blocks)) {
        STimeLineBlockSettings s;
        block->getProperties(s);
        m_old.append(s);
    }
    // The first block's lane decides the rack for the whole edit. Without a rack the edit still
    // changes the blocks, but brings no spare and asks for no resync.
    if (!m_blocks.isEmpty())
        m_rack = rackOf(m_blocks.first()->timeLine());
    if (!m_rack)
        return;

    // The last lane that will hold a block after the edit: a target lane, or
    // a lane keeping a block the edit leaves alone.
    int highest = -1;
    for (const STimeLineBlockSettings &s : qAsConst(m_new)) {
        if (s.timeLine)
            highest = qMax(highest, s.timeLine->index());
    }
    // The present lanes of the edited blocks must not count, since the blocks are about to leave
    // them. Where they go was already counted above.
    QSet<const CTimeLineBlock *> edited;
    for (const CSuperSceneTLBlock *block : qAsConst(m_blocks))
        edited.insert(block);
    for (int i = 0; i < m_rack->timelineCount(); ++i) {
        for (const CTimeLineBlock *block : m_rack->timelineAt(i)->blocks()) {
            // One block that stays is enough to keep the lane in use, so the rest of the lane need
            // not be looked at.
            if (!edited.contains(block)) {
                highest = qMax(highest, i);
                break;
            }
        }
    }
    // In a rack of four, a block moved to lane 3 gives highest = 3 and needs a spare. If the edit
    // ends with blocks on lanes 0 to 2 only, highest is 2, lane 3 stays empty and no spare is
    // made.
    if (highest == m_rack->timelineCount() - 1)
        m_spares.append(new CSuperSceneTimeline(nullptr));
}

EditBlockCommand::EditBlockCommand(CSuperSceneTLBlock *block, const STimeLineBlockSettings &settings,
                                   QUndoCommand *parent, IUndoCommandView *view)
    : EditBlockCommand(QList<CSuperSceneTLBlock *>{block}, QList<STimeLineBlockSettings>{settings}, parent, view)
{
}

// The blocks are never the command's: they sit on a lane before and after the edit, so only spares
// outside the rack are freed.
EditBlockCommand::~EditBlockCommand()
{
    if (!m_spareInRack)
        deleteLastFirst(m_spares);
}

// Each block leaves the lane named in its from record before setProperties overwrites its
// settings, and joins the new lane afterwards. A block that keeps its lane is also taken out and
// added again, so the lane does not hold it while its properties change. Both lists need an entry
// for each block.
void EditBlockCommand::place(const QList<STimeLineBlockSettings> &from, const QList<STimeLineBlockSettings> &to)
{
    for (int i = 0; i < m_blocks.size(); ++i) {
        CSuperSceneTLBlock *block = m_blocks.at(i);
        if (CTimeLine *lane = from.at(i).timeLine)
            lane->removeBlock(block);
        block->setProperties(to.at(i));
        if (CTimeLine *lane = to.at(i).timeLine)
            lane->addBlock(block);
    }
}

// Runs after place() has finished with all the blocks, because a lane emptied halfway may receive
// another block later in the same loop. Here settings is the side the blocks came from.
void EditBlockCommand::foldEmptied(const QList<STimeLineBlockSettings> &settings)
{
    for (const STimeLineBlockSettings &s : settings)
        foldIfEmpty(s.timeLine);
}

void EditBlockCommand::resync()
{
    if (m_rack)
        m_rack->requestResync();
}

void EditBlockCommand::redo()
{
    QTimerLocker lock("EditBlockCommand::redo");
    place(m_old, m_new);
    foldEmptied(m_old);
    if (m_rack) {
        for (CSuperSceneTimeline *spare : qAsConst(m_spares))
            m_rack->insertTimeline(spare, -1, false);
        m_spareInRack = true;
    }
    // Asked for last, when the blocks and the spares have reached their final lanes.
    resync();
    emit updateView();
    QVexUndoCommand::redo();
}

void EditBlockCommand::undo()
{
    QTimerLocker lock("EditBlockCommand::undo");
    place(m_new, m_old);
    if (m_rack) {
        for (int i = m_spares.size() - 1; i >= 0; --i)
            m_rack->removeTimeline(m_spares.at(i));
    }
    m_spareInRack = false;
    foldEmptied(m_new);
    resync();
    emit updateView();
    QVexUndoCommand::undo();
}

RemoveBlockCommand::RemoveBlockCommand(const QList<CSuperSceneTLBlock *> &blocks, QUndoCommand *parent,
                                       IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_blocks(blocks)
{
    setText(tr("Remove block(s)"));
    // Lane i belongs to block i. Noting it here means undo does not depend on what a block says
    // about its lane once it has been taken out.
    for (const CSuperSceneTLBlock *block : blocks)
        m_timelines.append(block->timeLine());
}

RemoveBlockCommand::RemoveBlockCommand(CSuperSceneTLBlock *block, QUndoCommand *parent, IUndoCommandView *view)
    : RemoveBlockCommand(QList<CSuperSceneTLBlock *>{block}, parent, view)
{
}

RemoveBlockCommand::~RemoveBlockCommand()
{
    if (m_owns)
        deleteLastFirst(m_blocks);
}

void RemoveBlockCommand::redo()
{
    QTimerLocker lock("RemoveBlockCommand::redo");
    m_owns = true;
    for (int i = 0; i < m_blocks.size(); ++i) {
        if (CTimeLine *lane = m_timelines.at(i)) {
            lane->removeBlock(m_blocks.at(i));
            // For several blocks of one lane only the last removal can fold it: with two blocks
            // the count goes to 1, then to 0.
            foldIfEmpty(lane);
        }
    }
    emit updateView();
    QVexUndoCommand::redo();
}

void RemoveBlockCommand::undo()
{
    QTimerLocker lock("RemoveBlockCommand::undo");
    m_owns = false;
    for (int i = 0; i < m_blocks.size(); ++i) {
        if (CTimeLine *lane = m_timelines.at(i))
            lane->addBlock(m_blocks.at(i));
    }
    emit updateView();
    QVexUndoCommand::undo();
}

// --- automation -----------------------------------------------------------------

AddAutomationCommand::AddAutomationCommand(CTimeLineAutomation *line, CTimeLineBlock *block, QUndoCommand *parent,
                                           IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_block(block)
    , m_line(line)
{
    setText(tr("Add automation key point"));
}

// Once the line is in the block it is no longer the command's, so it is freed only before the
// first redo or after an undo.
AddAutomationCommand::~AddAutomationCommand()
{
    if (m_owns)
        delete m_line;
}

void AddAutomationCommand::redo()
{
    QTimerLocker lock("AddAutomationCommand::redo");
    m_owns = false;
    m_block->addAutomationLine(m_line, -1);
    emit updateView();
    QVexUndoCommand::redo();
}

void AddAutomationCommand::undo()
{
    QTimerLocker lock("AddAutomationCommand::undo");
    m_owns = true;
    m_block->removeAutomationLine(m_line);
    emit updateView();
    QVexUndoCommand::undo();
}

EditAutomationKeyPointsCommand::EditAutomationKeyPointsCommand(CTimeLineAutomation *line,
                                                               const QList<AutomationKeyPoint> &keyPoints,
                                                               QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_line(line)
    , m_new(keyPoints)
{
    setText(tr("Edit automation key point(s)"));
    // The key points are copied by value, because replace() removes the originals from the line
    // and a kept pointer would not outlive that.
    for (int i = 0; i < line->keyPointCount(); ++i)
        m_old.append(*line->keyPoint(i));
}

// Swaps the whole set of points in place, so the line object and pointers to it stay valid.
// Between the two loops the line is empty, which is why the callers hold the lock. An empty list
// leaves it without points.
void EditAutomationKeyPointsCommand::replace(const QList<AutomationKeyPoint> &keyPoints)
{
    // Going down keeps the remaining indexes valid: three points go as 2, 1, 0. Going up, each
    // removal would shift the next point under the index just done.
    for (int i = m_line->keyPointCount() - 1; i >= 0; --i)
        m_line->removeKeyPoint(i);
    for (const AutomationKeyPoint &k : keyPoints)
        m_line->insertKeyPoint(k);
}

void EditAutomationKeyPointsCommand::redo()
{
    QTimerLocker lock("EditAutomationKeyPointsCommand::redo");
    replace(m_new);
    emit updateView();
    QVexUndoCommand::redo();
}

void EditAutomationKeyPointsCommand::undo()
{
    QTimerLocker lock("EditAutomationKeyPointsCommand::undo");
    replace(m_old);
    emit updateView();
    QVexUndoCommand::undo();
}

#include "moc_TimelineCommands.cpp"
