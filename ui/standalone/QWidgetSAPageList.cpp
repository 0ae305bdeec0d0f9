/*
 * Shows the scenes of one zone as numbered pages, with the row order as the page order. A row
 * keeps the scene's UUID beside its text, so each use looks the scene up again. Drops and removals
 * change the rows, rename them and then emit treeViewChanged, while setScenes and setZoneIndex
 * rename without emitting, so filling the list is not reported as an edit. Time triggers live on
 * the scenes, so their changes skip that signal and go to markStandAloneEditModified.
 */
#include "QWidgetSAPageList.h"

#include "CSceneLive.h"
#include "CTimeTrigger.h"
#include "QVexStyle.h"
#include "QWidgetSABankList.h"
#include "QtVexTimeTriggerDialog.h"
#include "StandAloneEdits.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStandardItemModel>

namespace {

// Gives null for a row without a UUID or one whose UUID no longer leads to a CSceneLive; callers
// skip such rows.
CSceneLive *pageListSceneOf(const QModelIndex &index)
{
    const QString uuid = index.data(Qt::UserRole).toString();
    return uuid.isEmpty() ? nullptr : dynamic_cast<CSceneLive *>(QVexUuidManager::findByUuid(uuid));
}

} // namespace

QWidgetSAPageList::QWidgetSAPageList(QWidget *parent) : QTreeView(parent)
{
    setupModel();
    setAnimated(true);
    setExpandsOnDoubleClick(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHeaderHidden(true);
}

void QWidgetSAPageList::setupModel()
{
    QStandardItemModel *old = m_model;
    m_model = new QStandardItemModel(parent() ? parent() : static_cast<QObject *>(this));
    // The view moves to the new model before the old one is deleted. setModel also creates a new
    // selection model, so a selectionModel() pointer taken earlier is out of date.
    setModel(m_model);
    delete old;
}

QStandardItem *QWidgetSAPageList::makeEntry(CSceneLive *scene) const
{
    auto *item = new QStandardItem(scene->name());
    item->setData(scene->uuid(), Qt::UserRole);
    // Without Qt::ItemIsDropEnabled the view offers places above or below a row, not on it, which
    // is what dropEvent expects.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled);
    item->setSizeHint(QSize(fontMetrics().horizontalAdvance(scene->name()), QVexStyle::scaledLength(20)));
    return item;
}

// Null scenes are skipped, but duplicates stay, so one scene can fill several pages.
void QWidgetSAPageList::setScenes(const QList<CSceneLive *> &scenes)
{
    m_model->removeRows(0, m_model->rowCount());
    for (CSceneLive *scene : scenes)
        if (scene)
            m_model->appendRow(makeEntry(scene));
    updatePageNames();
}

void QWidgetSAPageList::setZoneIndex(int zone)
{
    m_zoneIndex = zone;
    updatePageNames();
}

void QWidgetSAPageList::updatePageNames()
{
    // Zone 0 gives the letter A, zone 1 gives B.
    const QChar letter(QLatin1Char('A').unicode() + m_zoneIndex);
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem *item = m_model->item(row);
        // The third row of zone 1 becomes "B03" and the scene name. The name is filled in last, so
        // a percent sign in it is not taken for a placeholder. A row whose scene is gone keeps its
        // text but still uses up a number.
        if (CSceneLive *scene = pageListSceneOf(item->index()))
            item->setText(QStringLiteral("%1%2 %3").arg(letter).arg(row + 1, 2, 10, QLatin1Char('0')).arg(scene->name()));
    }
}

QList<CSceneLive *> QWidgetSAPageList::scenes() const
{
    QList<CSceneLive *> list;
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (CSceneLive *scene = pageListSceneOf(m_model->index(row, 0)))
            list << scene;
    return list;
}

// The entries come in selection order, which need not be the row order.
QList<QModelIndex> QWidgetSAPageList::selectedEntries() const
{
    QList<QModelIndex> entries;
    for (const QModelIndex &index : selectionModel()->selectedIndexes())
        if (index.column() == 0 && !entries.contains(index))
            entries << index;
    return entries;
}

QList<CSceneLive *> QWidgetSAPageList::selectedScenes() const
{
    QList<CSceneLive *> list;
    for (const QModelIndex &index : selectedEntries())
        if (CSceneLive *scene = pageListSceneOf(index))
            list << scene;
    return list;
}

void QWidgetSAPageList::removeSelected()
{
    // Persistent indexes follow their rows: with rows 1 and 3 selected, removing row 1 moves the
    // other to row 2, and its entry then says 2.
    QList<QPersistentModelIndex> entries;
    for (const QModelIndex &index : selectedEntries())
        entries << QPersistentModelIndex(index);
    for (const QPersistentModelIndex &entry : entries)
        if (entry.isValid())
            m_model->removeRow(entry.row());
    updatePageNames();
    emit treeViewChanged();
}

void QWidgetSAPageList::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
        removeSelected();
    QTreeView::keyPressEvent(event);
}

void QWidgetSAPageList::dragMoveEvent(QDragMoveEvent *event)
{
    // dropEvent switches the indicator off, and the base class works out the drop position only
    // while it is on, so it must be on before the base call.
    setDropIndicatorShown(true);
    QTreeView::dragMoveEvent(event);
}

// Null when the drag comes from another application; dropEvent then refuses it.
QObject *QWidgetSAPageList::dropSource(const QDropEvent *event) const
{
    return event->source();
}

// Handles a move within the list and a copy from the bank list. Bank scenes dropped on the empty
// area are appended; own entries dropped there stay where they are.
void QWidgetSAPageList::dropEvent(QDropEvent *event)
{
    QObject *source = dropSource(event);
    const bool internal = source == this;
    auto *bankList = qobject_cast<QWidgetSABankList *>(source);
    if (!internal && !bankList) {
        event->ignore();
        return;
    }
    QStringList uuids;
    QList<QModelIndex> moved;
    if (internal) {
        moved = selectedEntries();
        for (const QModelIndex &index : moved)
            uuids << index.data(Qt::UserRole).toString();
    } else {
        uuids = bankList->draggedUuids();
    }

    const QModelIndex target = indexAt(event->pos());
    const DropIndicatorPosition position = dropIndicatorPosition();
    if (target.isValid() && position != OnViewport) {
        int row = -1;
        if (position == AboveItem)
            row = target.row();
        else if (position == BelowItem)
            row = target.row() + 1;
        if (row >= 0) {
            // Plain indexes would go stale once rows are inserted above them. The list runs
            // parallel to uuids, so position i means the same entry in both.
            QList<QPersistentModelIndex> movedEntries;
            for (const QModelIndex &index : moved)
                movedEntries << QPersistentModelIndex(index);
            // Holds only entries that really got a new row, so an entry whose scene cannot be
            // found is not lost in the move.
            QList<QPersistentModelIndex> sources;
            for (int i = 0; i < uuids.size(); ++i) {
                auto *scene = dynamic_cast<CSceneLive *>(QVexUuidManager::findByUuid(uuids.at(i)));
                if (!scene)
                    continue;
                if (internal)
                    sources << movedEntries.at(i);
                // New rows go in first and the old ones are removed afterwards, so the target row
                // needs no correction. With A B C D, dropping B below D inserts at row 4, giving A
                // B C D B, and removing old row 1 leaves A C D B. Counting row up keeps several
                // scenes in order.
                m_model->insertRow(row++, makeEntry(scene));
            }
            for (const QPersistentModelIndex &entry : sources)
                if (entry.isValid())
                    m_model->removeRow(entry.row());
        }
    } else if (!internal) {
        for (const QString &uuid : uuids)
            if (auto *scene = dynamic_cast<CSceneLive *>(QVexUuidManager::findByUuid(uuid)))
                m_model->appendRow(makeEntry(scene));
    }
    updatePageNames();
    emit treeViewChanged();
    // The base dropEvent is not called, so the view's drag state is reset here.
    setDropIndicatorShown(false);
    stopAutoScroll();
    setState(NoState);
    // The move is complete here: reporting Move would make the dragging
    // view remove the rows once more (and the bank list its scenes).
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

Qt::DropAction QWidgetSAPageList::runDrag(QDrag *drag, Qt::DropActions supportedActions, Qt::DropAction defaultAction)
{
    return drag->exec(supportedActions, defaultAction);
}

void QWidgetSAPageList::startDrag(Qt::DropActions supportedActions)
{
    const QList<QModelIndex> entries = selectedEntries();
    if (entries.isEmpty())
        return;
    QMimeData *data = m_model->mimeData(entries);
    if (!data)
        return;
    QList<QPersistentModelIndex> kept;
    // Rows may shift while the drag runs, so the entries are kept as persistent indexes.
    for (const QModelIndex &index : entries)
        kept << QPersistentModelIndex(index);
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    const Qt::DropAction defaultAction = supportedActions & Qt::MoveAction ? Qt::MoveAction : Qt::IgnoreAction;
    if (runDrag(drag, supportedActions, defaultAction) == Qt::MoveAction) {
        for (const QPersistentModelIndex &entry : kept)
            if (entry.isValid())
                m_model->removeRow(entry.row());
    }
}

void QWidgetSAPageList::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    // The menu actions work on the selection. Clicking an unselected entry selects it alone;
    // clicking inside a selection keeps all of it.
    if (index.isValid() && !selectionModel()->isSelected(index))
        selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    CSceneLive *clicked = index.isValid() ? pageListSceneOf(index) : nullptr;
    if (!clicked)
        return;

    QMenu menu(this);
    QAction *edit = nullptr;
    QAction *removeTrigger = nullptr;
    if (m_timeTriggersAvailable) {
        if (clicked->standAloneTimeTrigger()) {
            QMenu *sub = menu.addMenu(tr("Time Trigger"));
            edit = sub->addAction(tr("Edit"));
            removeTrigger = sub->addAction(tr("Remove"));
        } else {
            edit = menu.addAction(tr("Time Trigger"));
        }
    }
    QAction *remove = menu.addAction(tr("Remove"));
    QAction *chosen = menu.exec(event->globalPos());
    // Must come before the comparisons: edit and removeTrigger are null when not offered, and a
    // dismissed menu, also null, would match them.
    if (!chosen)
        return;
    if (chosen == edit)
        editTimeTrigger(clicked);
    else if (chosen == removeTrigger)
        removeTimeTriggers();
    else if (chosen == remove)
        removeSelected();
}

// Gives all selected scenes the same trigger. The dialog starts with the clicked scene's trigger,
// unless the selected scenes have different ones.
void QWidgetSAPageList::editTimeTrigger(CSceneLive *clicked)
{
    const QList<CSceneLive *> selected = selectedScenes();
    QString common;
    bool agrees = true;
    for (const CSceneLive *scene : selected) {
        const CTimeTrigger *trigger = scene->standAloneTimeTrigger();
        if (common.isNull()) {
            if (trigger)
                common = trigger->toText();
        } else if (!trigger || trigger->toText() != common) {
            agrees = false;
            break;
        }
    }

    // The dialog runs its own event loop and may be destroyed with its parent meanwhile; the
    // QPointer then turns null and nothing is changed.
    QPointer<QtVexTimeTriggerDialog> dialog = new QtVexTimeTriggerDialog(this);
    CTimeTrigger shown;
    if (agrees && clicked->standAloneTimeTrigger()) {
        // A copy made through the text form, so the dialog is not handed the scene's own trigger.
        shown = CTimeTrigger(clicked->standAloneTimeTrigger()->toText());
        dialog->setTrigger(&shown);
    }
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return;
    // Read before the dialog is deleted. Cancelling, or accepting without a trigger, gives a null
    // string and leaves the scenes as they are.
    const QString text = accepted && dialog->trigger() ? dialog->trigger()->toText() : QString();
    delete dialog;
    if (text.isNull())
        return;
    // Each scene gets a trigger object of its own; one that already exists is overwritten in
    // place.
    for (CSceneLive *scene : selected) {
        if (CTimeTrigger *trigger = scene->standAloneTimeTrigger())
            *trigger = CTimeTrigger(text);
        else
            scene->setStandAloneTimeTrigger(new CTimeTrigger(text));
    }
    markStandAloneEditModified();
}

void QWidgetSAPageList::removeTimeTriggers()
{
    bool changed = false;
    for (CSceneLive *scene : selectedScenes()) {
        if (scene->standAloneTimeTrigger()) {
            scene->setStandAloneTimeTrigger(nullptr);
            changed = true;
        }
    }
    // If no selected scene had a trigger, the project is not marked as modified.
    if (changed)
        markStandAloneEditModified();
}

#include "moc_QWidgetSAPageList.cpp"
