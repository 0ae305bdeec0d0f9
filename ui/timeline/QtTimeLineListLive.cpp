/*
 * Turns finished block drags and timeline moves into undoable commands and builds the list's
 * context menu. makeBlockSettings fills one settings record for a block, and applyBlockEdits takes
 * blocks and records paired by index. It first works out, on copied settings alone, what remains
 * of the other blocks on the target timelines, asks before an incompatible timeline is cleared,
 * and only then pushes commands inside one macro. Remaining pieces are added as clones, then the
 * edited blocks are committed, and the originals of the changed neighbours are removed last.
 */
#include "QtTimeLineListLive.h"

#include "CRackForSceneWithTimelineLive.h"
#include "CSuperSceneTLBlockMedia.h"
#include "CSuperSceneTimeline.h"
#include "CTimeLineAutomation.h"
#include "QVexUndoCommand.h"
#include "QtTimeLineBlock.h"
#include "QtTimeLineLiveWidget.h"
#include "QtTimeLineManager.h"
#include "TimelineCommands.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>

#include <algorithm>

namespace {

// A block settings record and the block it is meant for.
struct SListLiveEntry
{
    // The original block. After a split, two entries point to the same one.
    CSuperSceneTLBlock *block;
    // A working copy that clipping may change freely; the block keeps its own values until
    // commands are pushed.
    STimeLineBlockSettings settings;
};

// A media block whose file is gone or decodes to nothing has no pass of
// content to repeat, whatever its content length says.
bool listLiveHasContent(const CTimeLineBlock *block)
{
    if (auto *media = dynamic_cast<const CSuperSceneTLBlockMedia *>(block))
        return media->player() && media->player()->duration() > 0;
    return block->contentDuration() > 0;
}

// Pushes with the command's signals blocked, so a batch can be followed by one updateView at its
// end. The command must still exist after the push, because its signals are unblocked then.
void listLivePushQuiet(QVexUndoCommand *command)
{
    command->blockSignals(true);
    pushUndoCommand(command);
    command->blockSignals(false);
}

// What is left of the collected blocks of a timeline once the edited block
// lands at [o, e): covered blocks get length 0, a block under one edge is
// cut, and a block under the middle is split into a second entry.
void listLiveClip(QList<SListLiveEntry> &collected, const CTimeLine *target, bool accepted, int o, int e)
{
    // Works on settings only. With [4000, 6000) landing on a block at 0 to 10000, the head keeps 0
    // to 4000 and a new entry takes 6000 to 10000, each with 0.4 of the loop count.
    for (int k = 0; k < collected.size(); ++k) {
        STimeLineBlockSettings &p = collected[k].settings;
        if (p.timeLine != target || p.duration.msecs() <= 0)
            continue;
        // A timeline that does not accept the edited block's kind loses each of its collected
        // blocks, wherever they lie.
        if (!accepted) {
            p.duration = VEXTime();
            continue;
        }
        const int f = p.start.msecs();
        const int w = f + p.duration.msecs();
        if (f >= o && w <= e) {
            p.duration = VEXTime();
            continue;
        }
        // Ranges are half open, so blocks that merely touch the edited one stay whole.
        if (w <= o || f >= e)
            continue;
        // The old length and the tail must be taken before p is shortened, since both parts derive
        // from the uncut values.
        const int oldLength = p.duration.msecs();
        STimeLineBlockSettings after = p;
        after.start = VEXTime::fromMSecs(std::max(e, f));
        after.duration = VEXTime::fromMSecs(w - e);
        // Both parts keep the speed of the whole.
        after.loopCount = p.loopCount * float(w - e) / float(oldLength);
        // No head is left, so the tail replaces the entry instead of adding one: 2000 to 8000
        // under [0, 5000) becomes 5000 to 8000.
        if (o - f < 1) {
            p = after;
            continue;
        }
        p.duration = VEXTime::fromMSecs(o - f);
        p.loopCount = p.loopCount * float(o - f) / float(oldLength);
        // A block cut only at its end has a tail of zero or negative length, which must not become
        // an entry. The extra step of k passes over the inserted tail, which already starts at e.
        if (w - e > 0) {
            collected.insert(k + 1, SListLiveEntry{collected.at(k).block, after});
            ++k;
        }
    }
}

// The block's automation follows an edit of its length: points of the new
// window are kept, shifted with the content offset and scaled by the speed.
void listLiveAdjustAutomation(CSuperSceneTLBlock *block, const STimeLineBlockSettings &old, float oldSpeed)
{
    // Call this after the edit has reached the block: the block supplies the new values, while old
    // and oldSpeed must have been read before.
    const int shift = block->start().msecs() - old.start.msecs();
    const int offsetChange = block->position().msecs() - old.position.msecs();
    const float newSpeed = block->speed();
    for (CTimeLineAutomation *line : block->automationLines()) {
        // Moving the start to the right moves the window along by the same amount; moving it to
        // the left does not pull the window below the old content offset.
        const float from = float(std::max(0, shift) + old.position.msecs());
        bool changed = false;
        QList<AutomationKeyPoint> points =
            line->keyPointsInRange(from, from + float(block->duration().msecs()), changed);
        bool moved = false;
        for (AutomationKeyPoint &point : points) {
            float time = point.position();
            // In a plain left trim the two terms cancel out: if start and content offset both grow
            // by 1000, a point at 1500 stays at 1500.
            if (offsetChange != 0)
                time = time - float(shift) + float(offsetChange);
            // Twice the speed halves the times, so a point at 3000 goes to 1500 when the speed
            // rises from 1 to 2. The check on newSpeed also prevents a division by zero.
            if (newSpeed != oldSpeed && newSpeed > 0.0f)
                time *= oldSpeed / newSpeed;
            if (time != point.position()) {
                point.setPosition(time);
                moved = true;
            }
        }
        if (changed || moved)
            pushUndoCommand(new EditAutomationKeyPointsCommand(line, points, nullptr, QtTimeLineManager::commandView()));
    }
}

} // namespace

QtTimeLineListLive::QtTimeLineListLive(QtTimeLineManager *manager) : QtTimeLineList(manager) {}

QtTimeLineListLive::~QtTimeLineListLive() = default;

void QtTimeLineListLive::makeBlockSettings(QtTimeLineBlock *block, CTimeLineBlock *modelBlock, const int &mode,
                                           const STimeLineBlockSettings &pending,
                                           QList<STimeLineBlockSettings *> &out)
{
    auto *live = dynamic_cast<CSuperSceneTLBlock *>(modelBlock);
    if (!live) {
        QtTimeLineList::makeBlockSettings(block, modelBlock, mode, pending, out);
        return;
    }
    // The record is allocated here and handed over through out; no pointer to it is kept. It
    // starts from the block's current properties, so fields the mode does not touch keep their
    // values.
    auto *record = new STimeLineBlockSettings;
    live->getProperties(*record);
    const STimeLineBlockSettings old = *record;
    record->loopCount = block->loopCount();
    if (mode == 2) {
        record->start = pending.start;
        record->position = pending.position;
    } else if (mode == 3) {
        record->duration = pending.duration;
        record->position = pending.position;
    } else if (mode == 4) {
        record->start = pending.start;
        // The end stays fixed while the start moves: a block at 1000 with length 4000 and a
        // pending start of 2000 gets length 3000 and still ends at 5000.
        record->duration = VEXTime::fromMSecs(old.start.msecs() + old.duration.msecs() - pending.start.msecs());
        record->position = pending.position;
    }
    // A change of position alone does not count here. The pending timeline is taken when start or
    // length changed, or when it is set while edits are pending; otherwise the record keeps the
    // block's own.
    const bool changed = record->start != old.start || record->duration != old.duration;
    if (changed || (!m_pendingEdits.isEmpty() && pending.timeLine))
        record->timeLine = pending.timeLine;
    out << record;
}

void QtTimeLineListLive::applyBlockEdits(const QList<CTimeLineBlock *> &blocks,
                                         const QList<STimeLineBlockSettings *> &settings)
{
    QList<CSuperSceneTLBlock *> edited;
    // A block of another type becomes a null entry rather than being left out, so that indexes
    // still match those of settings.
    for (CTimeLineBlock *block : blocks)
        edited << dynamic_cast<CSuperSceneTLBlock *>(block);

    QList<SListLiveEntry> collected;
    auto isCollected = [&collected](const CTimeLineBlock *block) {
        return std::any_of(collected.cbegin(), collected.cend(),
                           [block](const SListLiveEntry &entry) { return entry.block == block; });
    };
    bool incompatible = false;
    for (int i = 0; i < edited.size() && i < settings.size(); ++i) {
        CSuperSceneTLBlock *b = edited.at(i);
        const STimeLineBlockSettings &s = *settings.at(i);
        CTimeLine *target = s.timeLine;
        if (!b || !target)
            continue;
        const bool accepted = target->acceptsBlockKind(b->kind());
        incompatible = incompatible || !accepted;
        for (CTimeLineBlock *x : target->blocks()) {
            auto *other = dynamic_cast<CSuperSceneTLBlock *>(x);
            // Edited blocks never clip each other. A timeline targeted by several edits is
            // collected once, so each later edit cuts what the earlier ones left.
            if (!other || blocks.contains(x) || isCollected(x))
                continue;
            SListLiveEntry entry{other, {}};
            other->getProperties(entry.settings);
            collected << entry;
        }
        listLiveClip(collected, target, accepted, s.start.msecs(), s.start.msecs() + s.duration.msecs());
    }

    // Blocks without a timeline are new ones (a drop or a copy): whoever
    // commits them owns them.
    auto dropNewBlocks = [&]() {
        for (CTimeLineBlock *block : blocks) {
            if (!block->timeLine())
                delete block;
        }
    };
    if (incompatible) {
        const QString text = m_manager->translate(
                                 QStringLiteral("One or more blocks will be moved to a timeline of incompatible type"))
                             + QStringLiteral(".\n")
                             + m_manager->translate(
                                 QStringLiteral("Do you wish to clear the timeline and proceed with the editing?"));
        if (!m_manager->question(m_manager->translate(QStringLiteral("Timelines")), text, QMessageBox::Yes)) {
            dropNewBlocks();
            return;
        }
    }

    const CRackForSceneWithTimeline *rack = m_manager->rack();
    const int before = rack ? rack->duration().msecs() : 0;
    // The macro stays open until endUndoMacro below, so any path added in between must not return
    // early.
    beginUndoMacro(QObject::tr("Move block(s)"));
    bool pushed = false;

    QList<CSuperSceneTLBlock *> removals;
    for (const SListLiveEntry &entry : qAsConst(collected)) {
        CSuperSceneTLBlock *x = entry.block;
        const STimeLineBlockSettings &p = entry.settings;
        // Entries that clipping did not touch need no command and keep their original block.
        if (p.duration == x->duration() && p.start == x->start() && p.position == x->position())
            continue;
        // Both halves of a split name the same block, which must be removed only once.
        if (!removals.contains(x))
            removals << x;
        if (p.duration.msecs() <= 0)
            continue;
        auto *copy = dynamic_cast<CSuperSceneTLBlock *>(m_manager->cloneBlock(x));
        auto *line = dynamic_cast<CSuperSceneTimeline *>(p.timeLine);
        if (!copy || !line) {
            delete copy;
            continue;
        }
        STimeLineBlockSettings moved = p;
        moved.timeLine = nullptr;
        // The content offset follows the new start, so the tail goes on where it would have
        // played: starting 6000 later turns an offset of 500 into 6500. A head keeps its start and
        // thus its offset.
        moved.position = p.position + VEXTime::fromMSecs(p.start.msecs() - x->start().msecs());
        copy->setProperties(moved);
        listLivePushQuiet(new AddBlockCommand(copy, line, nullptr, QtTimeLineManager::commandView()));
        pushed = true;
    }

    // Each block committed below is selected again, so the selection ends up as the edited blocks.
    if (!edited.isEmpty())
        m_manager->clearBlockSelection();

    for (int i = 0; i < edited.size() && i < settings.size(); ++i) {
        CSuperSceneTLBlock *b = edited.at(i);
        if (!b)
            continue;
        STimeLineBlockSettings s = *settings.at(i);
        const bool content = listLiveHasContent(b);
        // When stretching, the loop count stays as passed in and is marked fixed. Otherwise it
        // follows the length: 6000 over content of 4000 gives 1.5 loops. Blocks without content
        // keep both fields as they came.
        if (m_manager->stretchOnResize() && content) {
            s.fixedLoopCount = true;
        } else if (content) {
            s.fixedLoopCount = false;
            s.loopCount = float(s.duration.msecs()) / float(b->contentDuration());
        }
        STimeLineBlockSettings old;
        b->getProperties(old);
        const float oldSpeed = b->speed();
        auto *line = dynamic_cast<CSuperSceneTimeline *>(s.timeLine);
        if (!b->timeLine()) {
            // A new block with no usable timeline has nobody to take it over, so it is deleted
            // here and neither pushed nor selected.
            if (!line) {
                delete b;
                continue;
            }
            // The command receives the timeline as its own argument, so the properties are set
            // without one.
            s.timeLine = nullptr;
            b->setProperties(s);
            listLivePushQuiet(new AddBlockCommand(b, line, nullptr, QtTimeLineManager::commandView()));
        } else {
            listLivePushQuiet(new EditBlockCommand(b, s, nullptr, QtTimeLineManager::commandView()));
            if (s.duration != old.duration)
                listLiveAdjustAutomation(b, old, oldSpeed);
        }
        pushed = true;
        m_manager->setBlockSelected(b, true);
    }

    if (!removals.isEmpty()) {
        listLivePushQuiet(new RemoveBlockCommand(removals, nullptr, QtTimeLineManager::commandView()));
        pushed = true;
    }
    // Compared only after the additions, edits and removals, as each can change the rack's length.
    // The macro is still open, so commands pushed in response join the same undo step.
    if (rack && rack->duration().msecs() != before)
        QtTimeLineLiveWidget::askApplyTempoToBeatDivision(m_manager->widget());
    endUndoMacro();
    if (pushed) {
        if (QVexUndoCommand *command = lastUndoCommand())
            emit command->updateView();
    }
}

void QtTimeLineListLive::moveTimeLines(const QList<CTimeLine *> &timeLines, CRackForSceneWithTimeline *rack,
                                       int index)
{
    auto *live = dynamic_cast<CRackForSceneWithTimelineLive *>(rack);
    QList<CSuperSceneTimeline *> lines;
    for (CTimeLine *line : timeLines) {
        if (auto *superLine = dynamic_cast<CSuperSceneTimeline *>(line))
            lines << superLine;
    }
    // Lines of other types were left out above; with none left, or a rack that is not live, no
    // command is pushed.
    if (!live || lines.isEmpty())
        return;
    pushUndoCommand(new MoveTimeLineCommand(lines, live, index, nullptr, QtTimeLineManager::commandView()));
}

void QtTimeLineListLive::addOffsetActions(QMenu *menu, QtTimeLineManager *manager, const std::function<void()> &set,
                                          const std::function<void()> &reset)
{
    QAction *setAction = manager->createAction(manager->translate(QStringLiteral("Set offset")), menu);
    // The connection has no receiver object and lasts as long as the action, so whatever the
    // callbacks capture must outlive the menu.
    QObject::connect(setAction, &QAction::triggered, set);
    menu->addAction(setAction);
    QAction *resetAction = manager->createAction(manager->translate(QStringLiteral("Reset offset")), menu);
    QObject::connect(resetAction, &QAction::triggered, reset);
    menu->addAction(resetAction);
}

void QtTimeLineListLive::addSnapAction(QMenu *menu, QtTimeLineManager *manager)
{
    QAction *snap = manager->createAction(manager->translate(QStringLiteral("Snap to grid")), menu);
    snap->setCheckable(true);
    // The state is set before connecting, so that showing the current value does not call
    // setSnapToGrid.
    snap->setChecked(manager->snapToGrid());
    QObject::connect(snap, &QAction::toggled, [manager](bool on) { manager->setSnapToGrid(on); });
    menu->addAction(snap);
}

void QtTimeLineListLive::addZoomActions(QMenu *menu, QtTimeLineManager *manager)
{
    QAction *invert = manager->createAction(manager->translate(QStringLiteral("Invert zoom control")), menu);
    invert->setCheckable(true);
    invert->setChecked(manager->invertZoom());
    QObject::connect(invert, &QAction::toggled, [manager](bool on) { manager->setInvertZoom(on); });
    menu->addAction(invert);
    QAction *reset = manager->createAction(manager->translate(QStringLiteral("Reset zoom")), menu);
    QObject::connect(reset, &QAction::triggered, [manager]() {
        manager->resetZoom();
        manager->updateWidget(true);
    });
    menu->addAction(reset);
}

void QtTimeLineListLive::showContextMenu(QContextMenuEvent *event)
{
    QMenu menu;
    QMenu *grid = m_manager->createMenu(m_manager->translate(QStringLiteral("Grid")), &menu);
    addSnapAction(grid, m_manager);
    menu.addMenu(grid);
    QMenu *zoom = m_manager->createMenu(m_manager->translate(QStringLiteral("Zoom")), &menu);
    addZoomActions(zoom, m_manager);
    menu.addMenu(zoom);
    if (m_manager->scaleMode() == 1) {
        QMenu *offset = m_manager->createMenu(m_manager->translate(QStringLiteral("Offset")), &menu);
        // The position is copied so that the offset is set where the menu was opened, not where
        // the pointer is when the entry is chosen.
        const QPoint at = event->pos();
        addOffsetActions(
            offset, m_manager, [this, at]() { setGridOffsetAt(at); }, [this]() { resetGridOffset(); });
        menu.addMenu(offset);
    }
    // exec blocks until the menu closes, which is why the menu can live on the stack and the
    // callbacks can capture this.
    menu.exec(event->globalPos());
}
