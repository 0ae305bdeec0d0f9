/*
 * Keeps a tree view of fixtures and their channels in step with the show and turns edits made in
 * it into undoable commands. The stored selection links both directions: a change the user makes
 * in the view refills it and is announced, while a selection set from outside only appears once
 * updateView runs, silently. Ticks come back as the model's data change and end in a parameter
 * command. The menu entries work on the stored selection or the clipboard through the shared setup
 * helpers, and their enabled state and group lists are worked out again just before the menu
 * opens.
 */
#include "QControlPatchList.h"

#include "CChannel.h"
#include "CFixture.h"
#include "CFixtureAddr.h"
#include "CFixtureGroup.h"
#include "CShow.h"
#include "CZentrova5Project.h"
#include "CheckBoxDelegate.h"
#include "FixtureParamCommands.h"
#include "ProgramFixtureCommands.h"
#include "QFixtureTreeItem.h"
#include "QFixtureTreeModel.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "IControllerWindow.h"
#include "SetupFixtureActions.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QSet>

// The two submenus take m_menu as parent, so m_menu has to stay declared before them in the class:
// members are initialised in declaration order, not in the order written here.
QControlPatchList::QControlPatchList(QWidget *parent)
    : QTreeView(parent)
    , m_model(new QFixtureTreeModel(this))
    , m_menu(new QMenu(this))
    , m_addToGroupMenu(new QMenu(tr("Add to group"), m_menu))
    , m_removeFromGroupMenu(new QMenu(tr("Remove from group"), m_menu))
{
    setObjectName(QStringLiteral("PatchList"));
    m_model->setObjectName(QStringLiteral("Model"));
    setModel(m_model);
    setAnimated(true);
    setAlternatingRowColors(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Lets the tree measure one row and reuse its height for the rest, which keeps long patches
    // quick to lay out. It holds only while fixture and channel rows are equally high.
    setUniformRowHeights(true);
    header()->setDefaultAlignment(Qt::AlignCenter);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    // One width per model column, scaled to the style below. The loop runs to ColumnCount, so a
    // new column needs an entry here too, or the read goes past the end of the array.
    const int widths[] = {105, 200, 355, 200, 80, 80, 80, 80, 80, 80, 90};
    for (int column = 0; column < QFixtureTreeModel::ColumnCount; ++column)
        header()->resizeSection(column, QVexStyle::scaledLength(widths[column]));
    // One delegate serves all five tick columns. The view does not take ownership of column
    // delegates, so the parent is what frees it.
    auto *delegate = new CheckBoxDelegate(this);
    for (int column : {int(QFixtureTreeModel::FadeColumn), int(QFixtureTreeModel::DimmerColumn),
                       int(QFixtureTreeModel::InvertPanColumn), int(QFixtureTreeModel::InvertTiltColumn),
                       int(QFixtureTreeModel::SwapPanTiltColumn)})
        setItemDelegateForColumn(column, delegate);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &QControlPatchList::onDataChanged);
    // With this policy Qt emits customContextMenuRequested instead of calling contextMenuEvent,
    // and that signal is what opens the menu.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &QControlPatchList::onControlPatchMenuRequested);

    m_selectAllAction = addMenuAction(tr("Select All"), QKeySequence::keyBindings(QKeySequence::SelectAll),
                                      &QControlPatchList::onSelectAllFixture);
    m_deleteAction = addMenuAction(tr("Delete"),
                                   QKeySequence::keyBindings(QKeySequence::Delete) << QKeySequence(Qt::Key_Backspace),
                                   &QControlPatchList::onDeleteFixture);
    m_renameAction = addMenuAction(tr("Rename"), {QKeySequence(Qt::CTRL + Qt::Key_R)},
                                   &QControlPatchList::onRenameFixture);
    m_copyAction = addMenuAction(tr("Copy"), QKeySequence::keyBindings(QKeySequence::Copy),
                                 &QControlPatchList::onCopyFixture);
    m_pasteAction = addMenuAction(tr("Paste"), QKeySequence::keyBindings(QKeySequence::Paste),
                                  &QControlPatchList::onPasteFixure);
    m_duplicateAction = addMenuAction(tr("Duplicate"), {QKeySequence(Qt::CTRL + Qt::Key_D)},
                                      &QControlPatchList::onDuplicateFixture);
    m_menu->addMenu(m_addToGroupMenu);
    m_menu->addMenu(m_removeFromGroupMenu);
    connect(m_addToGroupMenu, &QMenu::triggered, this, &QControlPatchList::onAddToGroupMenu);
    connect(m_removeFromGroupMenu, &QMenu::triggered, this, &QControlPatchList::onRemoveFromGroupMenu);
    m_createGroupAction = new QAction(tr("Create new group"), this);
    connect(m_createGroupAction, &QAction::triggered, this, &QControlPatchList::onCreateGroupAction);
    m_menu->addAction(m_createGroupAction);
    // Nothing has been copied yet; onCopyFixture enables the entry once the clipboard holds
    // fixtures.
    m_pasteAction->setEnabled(false);
}

QAction *QControlPatchList::addMenuAction(const QString &text, const QList<QKeySequence> &keys,
                                          void (QControlPatchList::*slot)())
{
    QAction *action = setupAddMenuAction(this, m_menu, text, keys);
    connect(action, &QAction::triggered, this, slot);
    return action;
}

// Only a tail that parses whole as a decimal int is cut, and only after the last dot: "Spot.12"
// gives "Spot" and "A.1.2" gives "A.1", while "Spot.left", "Spot." and a number too large for int
// stay as typed. ".5" gives an empty name.
QString QControlPatchList::renamedText(const QString &text)
{
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return text;
    bool number = false;
    text.mid(dot + 1).toInt(&number, 10);
    return number ? text.left(dot) : text;
}

void QControlPatchList::updateView(bool forceRebuild)
{
    // Both the view and its selection model are muted, so showing the stored selection neither
    // refills m_selection through selectionChanged nor reports back to whoever set it. The earlier
    // blocked states are put back at the end, which keeps a caller's own blocking intact.
    const bool viewBlocked = blockSignals(true);
    QItemSelectionModel *selection = selectionModel();
    const bool selectionBlocked = selection->blockSignals(true);
    const CShow *show = CShow::instance();
    const int fixtures = show ? show->GetFixtureCount() : 0;
    if (forceRebuild || fixtures != m_model->rowCount())
        m_model->rebuild();
    else
        m_model->refreshRows();
    // Neighbouring rows make one range: a selection of thousands of rows
    // stays a few ranges for the selection model to merge.
    const QSet<CFixture *> wanted(m_selection.begin(), m_selection.end());
    // Collects runs of selected rows; first is the start of the open run, or -1 when none is open.
    // The loop goes one step past the last row so that a run reaching the end is closed as well.
    // With 8 rows and 2, 3, 4 and 7 wanted, row 5 closes the range 2 to 4 and the extra step, row
    // 8, closes 7 to 7.
    QItemSelection rows;
    QModelIndex last;
    int first = -1;
    const int count = m_model->rowCount();
    for (int row = 0; row <= count; ++row) {
        const bool selected = row < count && wanted.contains(m_model->rootItem()->child(row)->fixture());
        if (selected && first < 0)
            first = row;
        if (!selected && first >= 0) {
            last = m_model->index(row - 1, 0);
            rows.append(QItemSelectionRange(m_model->index(first, 0), last));
            first = -1;
        }
    }
    // An empty set of ranges still clears the old selection, so an empty m_selection leaves no row
    // marked.
    selection->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (last.isValid())
        scrollTo(last);
    selection->blockSignals(selectionBlocked);
    blockSignals(viewBlocked);
    // With the selection model muted the view hears of no change, so the repaint has to be asked
    // for.
    viewport()->update();
}

// Called through the undo command view interface, which the channel command and the rename helper
// are handed this object for. It refreshes flags and repaints without rebuilding rows or selecting
// anew.
void QControlPatchList::OnUpdateView()
{
    m_model->refreshFlags();
    viewport()->update();
}

// Runs when the selection model reports a change. The base class goes first so the view does its
// own updating, then m_selection is rebuilt from scratch instead of being patched with the two
// deltas. Order matters to later users: renaming offers the first fixture's name, duplicating
// places copies behind the last.
void QControlPatchList::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QTreeView::selectionChanged(selected, deselected);
    m_selection.clear();
    for (const QModelIndex &index : selectionModel()->selectedRows(0)) {
        if (CFixture *fixture = m_model->itemAt(index)->fixture())
            m_selection.append(fixture);
    }
    // The one-argument overload is the signal, not this slot. Receivers get a separate list, so
    // one that calls setSelectedFixtures does not alter what the others see.
    const QList<CFixture *> copy = m_selection;
    emit selectionChanged(copy);
    viewport()->update();
}

// Turns a tick already written to the model into an undoable command. Only the top left cell is
// looked at, so a change spanning several cells is handled as that one cell. Other columns, such
// as the name, fall through without a command.
void QControlPatchList::onDataChanged(const QModelIndex &topLeft, const QModelIndex &, const QVector<int> &)
{
    const QFixtureTreeItem *item = topLeft.isValid() ? m_model->itemAt(topLeft) : nullptr;
    CFixture *fixture = item ? item->fixture() : nullptr;
    if (!fixture)
        return;
    const int column = topLeft.column();
    const bool checked = item->data(column).toInt() != 0;
    // Relies on the column order of the model: the invert pan, invert tilt and swap columns come
    // last, so anything beyond the first two is taken as swap. The record is a full copy of the
    // fixture's properties with one flag changed, which leaves the others as they were.
    if (column >= QFixtureTreeModel::InvertPanColumn) {
        SFixtureProperties record = fixture->properties();
        if (column == QFixtureTreeModel::InvertPanColumn)
            record.invertPan = checked;
        else if (column == QFixtureTreeModel::InvertTiltColumn)
            record.invertTilt = checked;
        else
            record.swapPanTilt = checked;
        pushUndoCommand(new ChangeFixtureParamCommand({fixture}, {record}, nullptr, IControllerWindow::installed()));
        setupMarkModified();
    } else if (column == QFixtureTreeModel::FadeColumn || column == QFixtureTreeModel::DimmerColumn) {
        // The row within its parent serves as the channel index, so channel rows must keep the
        // order of the fixture's channels.
        const int position = topLeft.row();
        if (position < 0 || position >= fixture->channelCount())
            return;
        CChannel *channel = fixture->channelAt(position);
        // Both flags travel together in the command, first fade and then dimmer, so the one not
        // ticked is passed with its current value.
        QPair<bool, bool> flags(channel->isFade(), channel->isDimmer());
        if (column == QFixtureTreeModel::FadeColumn)
            flags.first = checked;
        else
            flags.second = checked;
        pushUndoCommand(new ChangeChannelParamCommand(channel, flags, nullptr, this));
        setupMarkModified();
    }
}

// The base class is not called, so a double click neither unfolds a row nor opens an editor.
// Renaming covers the whole selection, not just the row under the cursor.
void QControlPatchList::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    // Names change through the rename dialog, never in an in-place editor.
    if (index.column() == QFixtureTreeModel::NameColumn && (m_model->flags(index) & Qt::ItemIsEditable))
        onRenameFixture();
}

void QControlPatchList::fillGroupMenus()
{
    m_addToGroupMenu->clear();
    m_removeFromGroupMenu->clear();
    const CZentrova5Project *project = CZentrova5Project::instance();
    if (m_selection.isEmpty() || !project)
        return;
    // Membership is only looked up for a single fixture. With several selected, entries stay
    // enabled in both submenus, as the fixtures may differ in their groups.
    const QList<CFixtureGroup *> memberOf =
        m_selection.size() == 1 ? project->groupsContaining(m_selection.first()) : QList<CFixtureGroup *>();
    for (int i = 1; i < project->fixtureGroupCount(); ++i) {
        CFixtureGroup *group = project->fixtureGroupAt(i);
        if (!group)
            continue;
        QAction *add = m_addToGroupMenu->addAction(group->name());
        QAction *remove = m_removeFromGroupMenu->addAction(group->name());
        add->setCheckable(true);
        remove->setCheckable(true);
        if (m_selection.size() == 1) {
            const bool member = memberOf.contains(group);
            add->setEnabled(!member);
            remove->setEnabled(member);
        }
    }
}

void QControlPatchList::onControlPatchMenuRequested(const QPoint &pos)
{
    // Pruning comes before the check, so that a clipboard left empty by it disables Paste. The
    // entry is not enabled here; that is left to copying.
    setupPruneClipboard(m_clipboard);
    if (m_clipboard.isEmpty())
        m_pasteAction->setEnabled(false);
    const bool any = !m_selection.isEmpty();
    const CZentrova5Project *project = CZentrova5Project::instance();
    // Group 0 is not listed in the submenus, so it takes at least two groups for them to have
    // anything to offer.
    const bool groups = any && project && project->fixtureGroupCount() >= 2;
    m_deleteAction->setEnabled(any);
    m_renameAction->setEnabled(any);
    m_copyAction->setEnabled(any);
    m_duplicateAction->setEnabled(any);
    m_addToGroupMenu->setEnabled(groups);
    m_removeFromGroupMenu->setEnabled(groups);
    fillGroupMenus();
    // The position is relative to the viewport, which starts below the header, while mapToGlobal
    // works from the view's own corner; adding the header height makes up the difference.
    m_menu->exec(mapToGlobal(pos + QPoint(0, header()->height())));
}

void QControlPatchList::onSelectAllFixture()
{
    selectAll();
}

void QControlPatchList::onCopyFixture()
{
    m_clipboard.copy(m_selection);
    m_pasteAction->setEnabled(!m_clipboard.isEmpty());
}

// Pastes one copy of the clipboard, starting at address 1 in the universe of its first fixture, or
// in universe 1 if that fixture has no address. The numbering handed over begins one past the
// show's fixture count.
void QControlPatchList::onPasteFixure()
{
    setupPruneClipboard(m_clipboard);
    const CShow *show = CShow::instance();
    if (m_clipboard.isEmpty() || !show) {
        m_pasteAction->setEnabled(false);
        return;
    }
    const CFixtureAddr *addr = m_clipboard.fixtures.first()->addr();
    const CDmxAddr start(1, addr ? addr->universe : 1);
    pushUndoCommand(new DuplicateFixtureCommand(m_clipboard.fixtures, start, show->GetFixtureCount() + 1, 1, nullptr,
                                                IControllerWindow::installed()));
    setupMarkModified();
}

void QControlPatchList::onDuplicateFixture()
{
    const CShow *show = CShow::instance();
    if (m_selection.isEmpty() || !show)
        return;
    const int largest = setupLargestDuplicateCount(m_selection.last());
    if (largest < 1)
        return;
    const int count = setupAskDuplicateCount(this, largest);
    // The selection is tested again because it can change while the prompt is open, and last()
    // needs a list that is not empty.
    if (count < 1 || m_selection.isEmpty())
        return;
    const CFixture *last = m_selection.last();
    // The copies start right behind the last selected fixture: at address 101 with 16 channels,
    // that is 117 in the same universe.
    const CDmxAddr start(quint16(last->addr()->address + last->channelCount()), last->addr()->universe);
    pushUndoCommand(new DuplicateFixtureCommand(m_selection, start, show->GetFixtureCount() + 1, count, nullptr,
                                                IControllerWindow::installed()));
    setupMarkModified();
}

void QControlPatchList::onRenameFixture()
{
    if (m_selection.isEmpty())
        return;
    QString text;
    // The text offered is the first fixture's name, but the answer goes to all selected ones, with
    // a trailing number removed.
    if (!setupAskFixtureName(this, m_selection.first()->name(), &text) || m_selection.isEmpty())
        return;
    setupRenameFixtures(m_selection, renamedText(text), this);
}

void QControlPatchList::onDeleteFixture()
{
    if (m_selection.isEmpty())
        return;
    setupDeleteFixtures(m_selection, IControllerWindow::installed());
    // Drops the pointers to the deleted fixtures and tells listeners directly, without waiting for
    // the view to report a change of its own.
    m_selection.clear();
    emit selectionChanged(m_selection);
}

void QControlPatchList::onAddToGroupMenu(QAction *action)
{
    setupAddToGroup(m_selection, m_addToGroupMenu->actions().indexOf(action) + 1, IControllerWindow::installed());
}

void QControlPatchList::onRemoveFromGroupMenu(QAction *action)
{
    setupRemoveFromGroup(m_selection, m_removeFromGroupMenu->actions().indexOf(action) + 1, IControllerWindow::installed());
}

void QControlPatchList::onCreateGroupAction()
{
    setupCreateGroupWithFixtures(m_selection, IControllerWindow::installed());
}

#include "moc_QControlPatchList.cpp"
