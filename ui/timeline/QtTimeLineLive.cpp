/*
 * Turns the menus, keys and lock and mute toggles of one live timeline row into undo commands.
 * Menu entries and keys meet in the same few operations: a view position becomes a start time
 * through insertionTicks, blocks or rows are built or cloned, and the result is pushed as a
 * command or handed to the list's applyBlockEdits. Selection, clipboard and rack belong to the
 * shared manager, so deleting and duplicating act on its selected rows, not on the row clicked.
 * Pasting and deleting compare the scene's length before and after and offer the beat division
 * change inside the same undo macro.
 */
#include "QtTimeLineLive.h"

#include "AudioFileObject.h"
#include "CRackForSceneWithTimelineLive.h"
#include "CSceneLive.h"
#include "CSuperSceneTLBlockMedia.h"
#include "CSuperSceneTLBlockScene.h"
#include "CSuperSceneTimeline.h"
#include "QDialogScenePicker.h"
#include "QVexUndoCommand.h"
#include "QtTimeLineBlock.h"
#include "QtTimeLineList.h"
#include "QtTimeLineListLive.h"
#include "QtTimeLineLiveWidget.h"
#include "QtTimeLineManager.h"
#include "TimelineCommands.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>

#include <cmath>
#include <memory>

// Both hooks are static and so shared by all rows. An empty hook means that the real dialog is
// opened.
QtTimeLineLive::OpenFileHook QtTimeLineLive::s_openFileHook;
QtTimeLineLive::PickerHook QtTimeLineLive::s_pickerHook;

namespace {

// Gives null both when the manager has no rack and when its rack is of another kind, so callers
// need one test for the two cases.
CRackForSceneWithTimelineLive *timeLineLiveRack(const QtTimeLineManager *manager)
{
    return dynamic_cast<CRackForSceneWithTimelineLive *>(manager->rack());
}

// Zero stands for a missing rack. Callers compare two readings taken around an edit, so the value
// matters less than whether it changed.
int timeLineLiveDuration(const QtTimeLineManager *manager)
{
    const CRackForSceneWithTimeline *rack = manager->rack();
    return rack ? rack->duration().msecs() : 0;
}

// Pushed while the macro is being built: the views refresh once at its end.
void timeLineLivePushQuiet(QVexUndoCommand *command)
{
    command->blockSignals(true);
    pushUndoCommand(command);
    command->blockSignals(false);
}

} // namespace

QtTimeLineLive::QtTimeLineLive(QtTimeLineManager *manager, CTimeLine *timeLine, QtTimeLineList *list)
    : QtTimeLine(manager, timeLine, list)
{
}

QtTimeLineLive::~QtTimeLineLive() = default;

void QtTimeLineLive::setOpenFileHook(OpenFileHook hook)
{
    s_openFileHook = std::move(hook);
}

void QtTimeLineLive::setPickerHook(PickerHook hook)
{
    s_pickerHook = std::move(hook);
}

// Formats WAV and MP3, for instance, give "Audio files (*.wav *.WAV *.mp3 *.MP3)". Each pattern is
// added with a space before it, and trimmed() drops the first of these.
QString QtTimeLineLive::audioFileFilter()
{
    // Some platforms' file dialogs match patterns case-sensitively: both
    // spellings are listed.
    QString patterns;
    for (const QString &format : AudioFileObject::supportedFormats())
        patterns += QStringLiteral(" *.") + format.toLower() + QStringLiteral(" *.") + format.toUpper();
    return QObject::tr("Audio files") + QStringLiteral(" (") + patterns.trimmed() + QStringLiteral(")");
}

bool QtTimeLineLive::addGhostBlock(const VEXTime &start, const VEXTime &duration, const VEXTime &contentOffset,
                                   CTimeLineBlock *block, const QColor &color)
{
    // The base call comes first because it may append the ghost that is corrected below through
    // m_ghostBlocks.last().
    QtTimeLine::addGhostBlock(start, duration, contentOffset, block, color);
    if (!block || m_ghostBlocks.isEmpty())
        return false;
    SGhostBlock &ghost = m_ghostBlocks.last();
    // When resizing stretches, the content grows with the block: content of 1000 ms in a block of
    // 4000 ms that is dragged to 6000 ms is shown as 1000 * 6000 / 4000 = 1500 ms. A block of zero
    // duration is left out because the ratio divides by it.
    if (m_manager->stretchOnResize() && block->duration().msecs() > 0)
        ghost.contentLength = VEXTime::fromMSecs(
            int(std::lround(double(block->contentDuration()) * duration.msecs() / block->duration().msecs())));
    auto *scene = dynamic_cast<CSuperSceneTLBlockScene *>(block);
    // A scene block with no scene, or whose scene has no racks, has nothing to repeat. This comes
    // after the stretching so that the zero length wins over a scaled one.
    if (block->kind() == CSuperSceneTLBlock::KindScene && scene
        && (!scene->scene() || scene->scene()->racks().isEmpty()))
        ghost.contentLength = VEXTime();
    return false;
}

// The position is in view coordinates, so the left edge of the block area is taken off before the
// manager converts and snaps it. The snapped time is then rounded to the nearest tick: were a tick
// 25 ms long, 1030 ms would be 41.2 ticks and give 41.
int QtTimeLineLive::insertionTicks(const QPoint &pos) const
{
    const double left = partRect(BlockAreaPart).left();
    const VEXTime time = m_manager->xToSnappedTime(double(pos.x()) - left, true);
    return int(std::lround(double(time.msecs()) / VEXTime::msecsPerTick));
}

// Asks for the stored clipboard blocks and not for copies, since copies would belong to the caller
// and have to be deleted just to answer this question.
bool QtTimeLineLive::canPaste() const
{
    return m_timeLine && !m_timeLine->isLocked() && !m_manager->clipboardBlocks(false).isEmpty();
}

void QtTimeLineLive::showAreaMenu(QContextMenuEvent *event)
{
    if (!m_timeLine)
        return;
    const double header = m_manager->metric(1);
    // A click left of the block area is moved to its edge, which is time 0 before any scrolling is
    // counted. The snapped time is then turned back into a position, so that every entry below
    // works from the same snapped point and not from the raw click.
    const VEXTime t = m_manager->xToSnappedTime(std::max(double(event->pos().x()), header) - header, true);
    const QPoint at(int(m_manager->timeToX(t, true) + header), event->pos().y());
    const bool locked = m_timeLine->isLocked();
    QMenu menu;
    QMenu *edit = m_manager->createMenu(m_manager->translate(QStringLiteral("Edit")), &menu);
    QMenu *insert = m_manager->createMenu(m_manager->translate(QStringLiteral("Insert")), edit);
    // A locked row disables the whole submenu. On an unlocked row each entry still depends on the
    // kind of block that the row takes.
    insert->setEnabled(!locked);
    QAction *scenes = m_manager->createAction(m_manager->translate(QStringLiteral("Insert scene")), insert);
    scenes->setEnabled(m_timeLine->acceptsBlockKind(CSuperSceneTLBlock::KindScene));
    QObject::connect(scenes, &QAction::triggered, [this, at]() { insertScenes(at); });
    insert->addAction(scenes);
    QAction *audio = m_manager->createAction(m_manager->translate(QStringLiteral("Insert audio file...")), insert);
    audio->setEnabled(m_timeLine->acceptsBlockKind(CSuperSceneTLBlock::KindMedia));
    QObject::connect(audio, &QAction::triggered, [this, at]() { insertAudioFile(at); });
    insert->addAction(audio);
    edit->addMenu(insert);
    QAction *pasteAction = m_manager->createAction(m_manager->translate(QStringLiteral("Paste")), edit);
    pasteAction->setShortcut(QKeySequence::Paste);
    // Same test as for the key in keyPressed, so that menu and shortcut agree on when a paste is
    // possible.
    pasteAction->setEnabled(canPaste());
    QObject::connect(pasteAction, &QAction::triggered, [this, at]() { paste(at); });
    edit->addAction(pasteAction);
    menu.addMenu(edit);

    QMenu *grid = m_manager->createMenu(m_manager->translate(QStringLiteral("Grid")), &menu);
    if (m_manager->scaleMode() == 1) {
        QMenu *offset = m_manager->createMenu(m_manager->translate(QStringLiteral("Offset")), grid);
        offset->setEnabled(!locked);
        QtTimeLineManager *manager = m_manager;
        // The offset goes to the rack as well as to the manager, so that the two don't disagree.
        // It captures the manager and not the row, as nothing in it concerns this row.
        auto applyOffset = [manager](int msecs) {
            if (CRackForSceneWithTimeline *rack = manager->rack())
                rack->setGridOffset(msecs);
            manager->setGridOffset(msecs);
            manager->updateWidget(true);
        };
        // The first callback puts the grid's origin at the edit time, the second puts it back to
        // 0.
        QtTimeLineListLive::addOffsetActions(
            offset, manager, [manager, applyOffset]() { applyOffset(manager->editTime().msecs()); },
            [applyOffset]() { applyOffset(0); });
        grid->addMenu(offset);
    }
    QtTimeLineListLive::addSnapAction(grid, m_manager);
    menu.addMenu(grid);
    QMenu *zoom = m_manager->createMenu(m_manager->translate(QStringLiteral("Zoom")), &menu);
    QtTimeLineListLive::addZoomActions(zoom, m_manager);
    menu.addMenu(zoom);
    // exec returns once an entry was chosen or the menu was closed, so the menu on the stack
    // outlives the handlers it triggers.
    menu.exec(event->globalPos());
}

void QtTimeLineLive::showHeaderMenu(QContextMenuEvent *event)
{
    if (!m_timeLine)
        return;
    // The state is read once and used for the label and the action alike. With "all", the rows are
    // set to the opposite of this row's state; they are not toggled one by one.
    const bool folded = m_timeLine->isFolded();
    // Delete and Duplicate work on the manager's selected rows, so they are enabled by that
    // selection even if this row isn't part of it.
    const bool selection = !m_manager->selectedTimeLines().isEmpty();
    QMenu menu;
    QAction *fold = m_manager->createAction(
        m_manager->translate(folded ? QStringLiteral("Unfold") : QStringLiteral("Fold")), &menu);
    QObject::connect(fold, &QAction::triggered, [this, folded]() {
        foldTimeLines(!folded, false);
        m_manager->updateWidget(false);
    });
    menu.addAction(fold);
    QAction *foldAll = m_manager->createAction(
        m_manager->translate(folded ? QStringLiteral("Unfold all") : QStringLiteral("Fold all")), &menu);
    QObject::connect(foldAll, &QAction::triggered, [this, folded]() {
        foldTimeLines(!folded, true);
        m_manager->updateWidget(false);
    });
    menu.addAction(foldAll);
    menu.addSeparator();
    QAction *insert = m_manager->createAction(m_manager->translate(QStringLiteral("Insert a new timeline")), &menu);
    const int index = m_timeLine->index();
    QObject::connect(insert, &QAction::triggered, [this, index]() { insertTimeLine(index); });
    menu.addAction(insert);
    menu.addSeparator();
    QAction *remove = m_manager->createAction(m_manager->translate(QStringLiteral("Delete")), &menu);
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    remove->setEnabled(selection);
    QObject::connect(remove, &QAction::triggered, [this]() { deleteSelectedTimeLines(); });
    menu.addAction(remove);
    QAction *duplicate = m_manager->createAction(m_manager->translate(QStringLiteral("Duplicate")), &menu);
    duplicate->setEnabled(selection);
    QObject::connect(duplicate, &QAction::triggered, [this]() { duplicateSelectedTimeLines(); });
    menu.addAction(duplicate);
    menu.exec(event->globalPos());
}

// A hovered block gets the key first and its answer is final. Otherwise the place of the last
// press decides: Paste counts in the block area, Delete in the header column. True means that the
// key was used up, and other keys return false for the caller to handle.
bool QtTimeLineLive::keyPressed(QKeyEvent *event)
{
    if (m_hoveredBlock)
        return m_hoveredBlock->keyPressed(event);
    if (event->matches(QKeySequence::Paste) && partRect(BlockAreaPart).contains(m_pressPos)) {
        // The key follows the menu entry: nothing on a locked row.
        if (canPaste())
            paste(m_pressPos);
        return true;
    }
    if (event->key() == Qt::Key_Delete && partRect(HeaderColumnPart).contains(m_pressPos)) {
        deleteSelectedTimeLines();
        return true;
    }
    return false;
}

// The settings are read in full and one flag is flipped, so the command carries the others along
// unchanged. The row itself isn't touched here: the command applies the new settings.
void QtTimeLineLive::editSettings(bool lock)
{
    if (!m_timeLine)
        return;
    STimeLineSettings settings;
    m_timeLine->getSettings(settings);
    if (lock)
        settings.locked = !settings.locked;
    else
        settings.muted = !settings.muted;
    timeLineLivePushQuiet(new EditTimeLineCommand(m_timeLine, settings, nullptr, QtTimeLineManager::commandView()));
}

void QtTimeLineLive::toggleLock()
{
    editSettings(true);
}

void QtTimeLineLive::toggleMute()
{
    editSettings(false);
}

void QtTimeLineLive::insertTimeLine(int index)
{
    CRackForSceneWithTimelineLive *rack = timeLineLiveRack(m_manager);
    if (!rack)
        return;
    // The new row has no parent and no blocks, and the command puts it into the rack at the given
    // index.
    pushUndoCommand(new AddTimeLineCommand({new CSuperSceneTimeline(nullptr)}, rack, index, nullptr, QtTimeLineManager::commandView()));
}

// Each early return leaves the row as it was. The block is held by a unique_ptr until it has
// passed the last test, so a refused file frees it again.
void QtTimeLineLive::insertAudioFile(const QPoint &pos)
{
    auto *timeLine = dynamic_cast<CSuperSceneTimeline *>(m_timeLine);
    if (!timeLine)
        return;
    // The start is worked out before the dialog opens, so scrolling or zooming in the meantime
    // can't move the insertion.
    const int ticks = insertionTicks(pos);
    const QString filter = audioFileFilter();
    QWidget *parent = m_manager->widget();
    const QString path = s_openFileHook
                             ? s_openFileHook(parent, filter)
                             : QFileDialog::getOpenFileName(parent, QObject::tr("Open Media"), QString(), filter);
    // The dialog's filter doesn't bind the user, who may type another name, and a hook may return
    // any text. The suffix is compared in upper case, so "song.mp3" is looked up as "MP3".
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()
        || !AudioFileObject::supportedFormats().contains(info.suffix().toUpper()))
        return;
    auto block = std::make_unique<CSuperSceneTLBlockMedia>(path, nullptr, true, true);
    // A file that decodes to nothing would give a block of no content,
    // which later edits divide by.
    if (!block->player() || block->player()->duration() <= 0)
        return;
    if (!timeLine->acceptsBlockKind(block->kind()))
        return;
    STimeLineBlockSettings record;
    // The record is filled from the block first, so that only the start and the row differ from
    // the block's own values.
    block->getProperties(record);
    record.start = VEXTime::fromEngineTicks(ticks);
    record.timeLine = timeLine;
    // release() hands the block over to the list. The record lives on this stack, so its pointer
    // is good for the duration of the call and no longer.
    m_list->applyBlockEdits({block.release()}, {&record});
}

// Lays the chosen scenes end to end in the picker's order: at 1000 ms, scenes of 2000 and 3000 ms
// start at 1000 and 3000 ms. Cancelling or choosing nothing leaves the row alone.
void QtTimeLineLive::insertScenes(const QPoint &pos)
{
    auto *timeLine = dynamic_cast<CSuperSceneTimeline *>(m_timeLine);
    if (!timeLine)
        return;
    const int ticks = insertionTicks(pos);
    QDialogScenePicker picker(m_manager->widget());
    const bool accepted = s_pickerHook ? s_pickerHook(&picker) : picker.exec() == QDialog::Accepted;
    if (!accepted)
        return;
    const QList<CSceneLive *> scenes = picker.selectedScenes();
    if (scenes.isEmpty())
        return;
    QList<CTimeLineBlock *> blocks;
    QList<STimeLineBlockSettings> records;
    VEXTime start = VEXTime::fromEngineTicks(ticks);
    for (CSceneLive *scene : scenes) {
        auto *block = new CSuperSceneTLBlockScene(scene, nullptr);
        STimeLineBlockSettings record;
        block->getProperties(record);
        record.start = start;
        record.timeLine = timeLine;
        start = start + block->duration();
        blocks << block;
        records << record;
    }
    // The pointers are taken in a second pass, when records no longer grows, because appending to
    // a list may invalidate pointers to its elements.
    QList<STimeLineBlockSettings *> pointers;
    for (STimeLineBlockSettings &record : records)
        pointers << &record;
    m_list->applyBlockEdits(blocks, pointers);
}

// Keeps the blocks' distances in time and in rows. Blocks copied from tick 100 on row 2 and tick
// 150 on row 4, pasted at tick 400 on row 1, aim for tick 400 on row 1 and tick 450 on row 3. The
// clipboard keeps its own blocks and clones are placed, so the same content can be pasted again.
void QtTimeLineLive::paste(const QPoint &pos)
{
    CRackForSceneWithTimelineLive *rack = timeLineLiveRack(m_manager);
    const QList<CTimeLineBlock *> clipboard = m_manager->clipboardBlocks(false);
    if (!rack || !m_timeLine || clipboard.isEmpty())
        return;
    // A copy belongs to no timeline: its row is the one it was copied from,
    // noted when it was copied.
    const QList<int> rows = m_manager->clipboardRows();
    const int target = insertionTicks(pos);
    // The earliest start and the topmost row are found separately and may come from different
    // blocks. Together they form the corner that is put at the target.
    int first = clipboard.first()->start().ticks();
    int minRow = rows.value(0);
    for (int i = 0; i < clipboard.size(); ++i) {
        first = std::min(first, clipboard.at(i)->start().ticks());
        minRow = std::min(minRow, rows.value(i));
    }
    const int row = m_timeLine->index();
    const int last = rack->timelineCount() - 1;
    // Targets are found before any push: a block on the last row brings a
    // new empty row with it.
    QList<QPair<CSuperSceneTLBlock *, CSuperSceneTimeline *>> placed;
    for (int i = 0; i < clipboard.size(); ++i) {
        auto *copy = dynamic_cast<CSuperSceneTLBlock *>(m_manager->cloneBlock(clipboard.at(i)));
        if (!copy)
            continue;
        copy->setStart(VEXTime::fromEngineTicks(target + clipboard.at(i)->start().ticks() - first));
        CSuperSceneTimeline *line = nullptr;
        // Rows past the last fold onto it; a locked row or one of the other
        // kind passes the block on to the next row down.
        for (int index = std::min(std::max(row + rows.value(i) - minRow, 0), last); index <= last; ++index) {
            auto *candidate = dynamic_cast<CSuperSceneTimeline *>(rack->timelineAt(index));
            if (candidate && !candidate->isLocked() && candidate->acceptsBlockKind(copy->kind())) {
                line = candidate;
                break;
            }
        }
        // A block that finds no row is dropped, and the others are still pasted.
        if (!line) {
            delete copy;
            continue;
        }
        placed << qMakePair(copy, line);
    }
    // Leaving before the macro opens avoids an undo step that does nothing.
    if (placed.isEmpty())
        return;
    beginUndoMacro(QObject::tr("Paste block(s)"));
    const int before = timeLineLiveDuration(m_manager);
    for (const auto &entry : qAsConst(placed))
        timeLineLivePushQuiet(new AddBlockCommand(entry.first, entry.second, nullptr, QtTimeLineManager::commandView()));
    // Asked while the macro is still open, so that one undo takes back both the blocks and the new
    // beat division.
    if (timeLineLiveDuration(m_manager) != before)
        QtTimeLineLiveWidget::askApplyTempoToBeatDivision(m_manager->widget());
    endUndoMacro();
    // The pushes above were silent, so the views are refreshed here, once for all the blocks.
    if (QVexUndoCommand *command = lastUndoCommand())
        emit command->updateView();
}

// Removes the selected rows as one undo step. If the last row is spared and was the only one
// selected, nothing is pushed.
void QtTimeLineLive::deleteSelectedTimeLines()
{
    CRackForSceneWithTimelineLive *rack = timeLineLiveRack(m_manager);
    if (!rack)
        return;
    const QList<CTimeLine *> selection = m_manager->selectedTimeLines();
    CTimeLine *last = rack->timelineAt(rack->timelineCount() - 1);
    // The rack ends on an empty row: the last one stays unless another empty
    // row would remain after it.
    const bool keepLast = last && selection.contains(last) && rack->lastOtherTrackHasBlocks(last, selection);
    QList<CSuperSceneTimeline *> candidates;
    for (CTimeLine *line : selection) {
        auto *live = dynamic_cast<CSuperSceneTimeline *>(line);
        if (live && !(keepLast && line == last))
            candidates << live;
    }
    if (candidates.isEmpty())
        return;
    const int before = timeLineLiveDuration(m_manager);
    // The command is built before the macro opens because the macro takes its title from it.
    auto *command = new RemoveTimeLineCommand(candidates, rack, nullptr, QtTimeLineManager::commandView());
    beginUndoMacro(command->text());
    pushUndoCommand(command);
    if (timeLineLiveDuration(m_manager) != before)
        QtTimeLineLiveWidget::askApplyTempoToBeatDivision(m_manager->widget());
    endUndoMacro();
}

// Copies the blocks of each selected row into a new row. Only the blocks are carried over:
// settings such as lock and mute start as in any new row.
void QtTimeLineLive::duplicateSelectedTimeLines()
{
    CRackForSceneWithTimelineLive *rack = timeLineLiveRack(m_manager);
    const QList<CTimeLine *> selection = m_manager->selectedTimeLines();
    if (!rack || selection.isEmpty())
        return;
    int index = 0;
    QList<CSuperSceneTimeline *> copies;
    for (CTimeLine *line : selection) {
        // The copies go below the lowest selected row, wherever it stands in the selection: with
        // rows 1 and 3 selected the index is 4.
        index = std::max(index, rack->timeLines().indexOf(line) + 1);
        auto *copy = new CSuperSceneTimeline(nullptr);
        for (CTimeLineBlock *block : line->blocks()) {
            if (CTimeLineBlock *clone = m_manager->cloneBlock(block))
                copy->addBlock(clone);
        }
        copies << copy;
    }
    // The selection moves to the copies before the push, so a refresh caused by the push already
    // finds them selected. Nothing may prune the selection in between, as pruneSelection drops
    // rows that the rack doesn't hold yet.
    m_manager->clearTimeLineSelection();
    for (CSuperSceneTimeline *copy : qAsConst(copies))
        m_manager->setTimeLineSelected(copy, true);
    pushUndoCommand(new AddTimeLineCommand(copies, rack, index, nullptr, QtTimeLineManager::commandView()));
}
