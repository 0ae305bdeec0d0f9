// The steps table's operations on the list of steps: add, delete, re-time,
// copy and paste, and moving or copying rows by dragging.

#include "QTableViewSteps.h"

#include "CRackForSceneWithSteps.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CStep.h"
#include "CZentrova5Project.h"
#include "QTimeStepWindow.h"
#include "QTimerLocker.h"
#include "QVexDialog.h"
#include "QVexUndoCommand.h"
#include "IControllerWindow.h"
#include "RackStepCommands.h"
#include "StepsWindowAccess.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QDrag>
#include <QHash>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>

namespace {

const char *const StepsTableMimeFormat = "Steps";

// Called once a command has been pushed. Without an installed main window it does nothing.
void stepsTableMarkModified()
{
    if (IControllerWindow *window = IControllerWindow::installed())
        window->windowWidget()->setWindowModified(true);
}

// Makes new step objects, so that a command never shares a step with the list it was copied from.
// The clones still have to be given their owner, which pasteSteps and dropEvent do.
QList<CStep *> stepsTableCopies(const QList<CStep *> &steps)
{
    QList<CStep *> copies;
    for (CStep *step : steps)
        copies << new CStep(*step);
    return copies;
}

// The steps racks of the scenes in the project's banks, by scene identity.
QHash<QString, CRackForSceneWithSteps *> stepsTableRacksInBanks()
{
    QHash<QString, CRackForSceneWithSteps *> racks;
    CZentrova5Project *project = CZentrova5Project::instance();
    for (int b = 0; project && b < project->bankCount(); ++b) {
        const CSceneBank *bank = project->bankAt(b);
        for (CScene *scene : *bank) {
            // A scene of another type, or one whose rack 0 holds no steps, fails a cast here and
            // is left out.
            auto *live = dynamic_cast<CSceneLive *>(scene);
            if (auto *rack = live ? dynamic_cast<CRackForSceneWithSteps *>(live->rack(0)) : nullptr)
                racks.insert(live->uuid(), rack);
        }
    }
    return racks;
}

} // namespace

// Adds one step after the last selected one, as a copy of it: with 3 as the last selected row,
// step 3 is cloned and goes in at index 4. When no step is found for the selection, a fresh step
// of the rack's scene is added with index -1.
void QTableViewSteps::addStep()
{
    CRackForSceneWithSteps *rack = editedStepsRack();
    if (!rack)
        return;
    const int last = m_selectedRows.isEmpty() ? -1 : m_selectedRows.last();
    CStep *source = rack->step(last);
    if (!source)
        pushUndoCommand(new AddStepCommand(rack, new CStep(rack->scene()), -1, this));
    else
        pushUndoCommand(new AddStepCommand(rack, new CStep(*source), rack->indexOfStep(source) + 1, this));
    stepsTableMarkModified();
}

// Removes the selected steps as one undoable action. It refuses to empty the rack: of four steps,
// three selected ones can go, but with all four selected nothing happens.
void QTableViewSteps::deleteStepItem()
{
    CRackForSceneWithSteps *rack = editedStepsRack();
    if (!rack)
        return;
    QTimerLocker lock("QTableViewSteps::deleteStepItem");
    // A steps scene always keeps one step.
    if (m_selectedRows.isEmpty() || m_selectedRows.size() >= rack->steps().size())
        return;
    // The rows are turned into step pointers before anything is removed, because the row numbers
    // no longer fit the rack afterwards.
    const QList<CStep *> steps = stepsAtRows(rack, m_selectedRows);
    beginUndoMacro(tr("Delete Steps"));
    pushUndoCommand(new RemoveStepCommand(rack, steps, this));
    stepsTableMarkModified();
    for (CStep *step : steps) {
        // Walks backwards so that removeAt shifts only entries already visited. Dropping the
        // deleted steps here keeps a later paste from bringing them back.
        for (int i = m_copiedSteps.size() - 1; i >= 0; --i) {
            if (m_copiedSteps.at(i).step == step)
                m_copiedSteps.removeAt(i);
        }
    }
    updateSteps(false);
    endUndoMacro();
    selectRow(m_model->rowCount() - 1);
}

// Builds the dialog without running it. window is nulled first, so a caller can tell from either
// result that no step was selected. On success the caller deletes the dialog, as openStepDialog
// does.
QVexDialog *QTableViewSteps::makeStepDialog(QTimeStepWindow *&window)
{
    window = nullptr;
    CRackForSceneWithSteps *rack = editedStepsRack();
    CStep *last = rack && !m_selectedRows.isEmpty() ? rack->step(m_selectedRows.last()) : nullptr;
    if (!last)
        return nullptr;
    auto *dialog = new QVexDialog(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::Ok);
    dialog->setWindowFlags(dialog->windowFlags() | Qt::BypassWindowManagerHint
                           | Qt::MaximizeUsingFullscreenGeometryHint);
    dialog->setObjectName(QStringLiteral("StepTimeDialog"));
    dialog->setTitle(tr("Time"));
    window = new QTimeStepWindow(this);
    window->setStep(*last);
    dialog->setContentWidget(window);
    return dialog;
}

void QTableViewSteps::openStepDialog()
{
    QTimeStepWindow *window = nullptr;
    QVexDialog *dialog = makeStepDialog(window);
    if (!dialog)
        return;
    dialog->show();
    const int result = dialog->exec();
    // The dialog ran an event loop: the scene may have gone meanwhile.
    CRackForSceneWithSteps *rack = editedStepsRack();
    if (result == QDialog::Accepted && rack) {
        QTimerLocker lock("QTableViewSteps::openStepDialog");
        const QList<CStep *> targets =
            window->isSelectedStepsOnly() ? stepsAtRows(rack, m_selectedRows) : rack->steps();
        QList<CStep *> copies;
        // Every target is changed on a clone, and the command gets originals and clones as lists
        // in the same order. A time that was not applied in the dialog keeps each step's own
        // value: with only the fade applied, all targets get the same fade and keep their
        // different waits.
        for (CStep *target : targets) {
            auto *copy = new CStep(*target);
            if (window->isFadeTimeApplied())
                copy->setFadeTime(window->fadeTime());
            if (window->isWaitTimeApplied())
                copy->setWaitTime(window->waitTime());
            copies << copy;
        }
        if (!targets.isEmpty()) {
            pushUndoCommand(new ModifyStepCommand(rack, targets, copies, this));
            stepsTableMarkModified();
        }
    }
    delete dialog;
}

// Remembers pointers to the selected steps, not clones: pasteSteps clones them as they stand at
// the time of the paste. With nothing selected, the former copies are dropped all the same.
void QTableViewSteps::copySteps()
{
    CRackForSceneWithSteps *rack = editedStepsRack();
    if (!rack)
        return;
    m_copiedSteps.clear();
    CSceneLive *scene = rack->scene();
    for (CStep *step : stepsAtRows(rack, m_selectedRows))
        m_copiedSteps << CopiedStep{step, scene ? scene->uuid() : QString()};
    m_copySourceScene = scene;
    IControllerWindow *window = IControllerWindow::installed();
    if (window)
        window->updateLiveSceneSelection();
}

// Returns the copied steps in the order of copying. Calling it also shortens m_copiedSteps, and
// checkCopiedSteps calls it for that effect alone.
QList<CStep *> QTableViewSteps::copiedSteps()
{
    if (m_copiedSteps.isEmpty())
        return {};
    // Only the identities are compared: a step whose add was undone, or
    // that a compression or a discarded redo took out, may be freed.
    const QHash<QString, CRackForSceneWithSteps *> racks = stepsTableRacksInBanks();
    QList<CStep *> steps;
    // The index advances only when an entry is kept, since removeAt moves the next entry into its
    // place. copied refers into the list and must not be used after the removal.
    for (int i = 0; i < m_copiedSteps.size();) {
        const CopiedStep &copied = m_copiedSteps.at(i);
        const CRackForSceneWithSteps *rack = racks.value(copied.sceneUuid);
        if (rack && rack->steps().contains(copied.step)) {
            steps << copied.step;
            ++i;
        } else {
            m_copiedSteps.removeAt(i);
        }
    }
    return steps;
}

void QTableViewSteps::pasteSteps()
{
    CRackForSceneWithSteps *rack = editedStepsRack();
    if (!rack)
        return;
    const QList<CStep *> steps = copiedSteps();
    if (steps.isEmpty())
        return;
    // -1 stands for no selection; otherwise the clones go in after the last selected row, so row 2
    // gives index 3.
    const int index = m_selectedRows.isEmpty() ? -1 : m_selectedRows.last() + 1;
    QList<CStep *> copies = stepsTableCopies(steps);
    // The source step may belong to another scene, so each clone is handed to the scene it is
    // pasted into.
    for (CStep *copy : qAsConst(copies))
        copy->setOwner(rack->scene());
    pushUndoCommand(new AddStepCommand(rack, copies, index, this));
    stepsTableMarkModified();
}

void QTableViewSteps::clearCopiedSteps()
{
    m_copiedSteps.clear();
    m_copySourceScene = nullptr;
}

// Drops the copied steps once their scene has left the project's banks. The scene pointer is only
// compared here, never followed, as the scene may already be deleted. If the scene is still there,
// only the steps that are gone leave the list.
void QTableViewSteps::checkCopiedSteps()
{
    if (!m_copySourceScene)
        return;
    bool found = false;
    CZentrova5Project *project = CZentrova5Project::instance();
    for (int b = 0; project && !found && b < project->bankCount(); ++b) {
        const CSceneBank *bank = project->bankAt(b);
        for (int i = 0; !found && i < bank->size(); ++i)
            found = bank->at(i) == m_copySourceScene;
    }
    if (!found)
        clearCopiedSteps();
    else
        copiedSteps();
}

// Builds the menu for contextMenuEvent, which deletes it after use. Delete, Edit and Copy exist
// only with a selection. Paste and Select All are created first and added later, because their
// order differs between the two forms.
QMenu *QTableViewSteps::buildMenu(bool withSelection)
{
    auto *menu = new QMenu(tr("General"), this);
    QAction *remove = nullptr;
    QAction *edit = nullptr;
    QAction *copy = nullptr;
    if (withSelection) {
        remove = menu->addAction(tr("Delete"));
        remove->setShortcut(QKeySequence(Qt::Key_Delete));
        edit = menu->addAction(tr("Edit"));
        copy = menu->addAction(tr("Copy"));
        copy->setShortcut(QKeySequence::Copy);
    }
    QAction *paste = new QAction(tr("Paste"), menu);
    paste->setShortcut(QKeySequence::Paste);
    paste->setEnabled(!copiedSteps().isEmpty());
    QAction *selectEverything = new QAction(tr("Select All"), menu);
    selectEverything->setShortcut(QKeySequence::SelectAll);
    if (withSelection) {
        menu->addAction(paste);
        menu->addAction(selectEverything);
        CRackForSceneWithSteps *rack = editedStepsRack();
        // The same limit as in deleteStepItem: the entry is disabled when deletion would leave no
        // step.
        remove->setEnabled(rack && m_selectedRows.size() < rack->steps().size());
        connect(remove, &QAction::triggered, this, &QTableViewSteps::deleteStepItem);
        connect(edit, &QAction::triggered, this, &QTableViewSteps::openStepDialog);
        connect(copy, &QAction::triggered, this, &QTableViewSteps::copySteps);
    } else {
        menu->addAction(selectEverything);
        menu->addAction(paste);
    }
    for (QAction *action : menu->actions())
        action->setShortcutVisibleInContextMenu(true);
    connect(paste, &QAction::triggered, this, &QTableViewSteps::pasteSteps);
    connect(selectEverything, &QAction::triggered, this, &QTableViewSteps::selectAll);
    return menu;
}

void QTableViewSteps::contextMenuEvent(QContextMenuEvent *event)
{
    if (!editedStepsRack())
        return;
    QMenu *menu = buildMenu(!m_selectedRows.isEmpty());
    menu->setObjectName(QStringLiteral("StepsContextMenu"));
    menu->exec(event->globalPos());
    delete menu;
}

void QTableViewSteps::keyPressEvent(QKeyEvent *event)
{
    // An ignored key event goes on to the parent widget, so Space does not act on the selection
    // here.
    if (event->key() == Qt::Key_Space) {
        event->ignore();
        return;
    }
    if (event->matches(QKeySequence::Delete) || event->key() == Qt::Key_Backspace)
        deleteStepItem();
    else if (event->matches(QKeySequence::Copy))
        copySteps();
    else if (event->matches(QKeySequence::Paste))
        pasteSteps();
    else
        QAbstractItemView::keyPressEvent(event);
}

void QTableViewSteps::startDrag(Qt::DropActions supportedActions)
{
    auto *drag = new QDrag(this);
    auto *data = new QMimeData;
    data->setData(QLatin1String(StepsTableMimeFormat), QByteArray());
    drag->setMimeData(data);
    drag->exec(supportedActions);
}

void QTableViewSteps::dragEnterEvent(QDragEnterEvent *event)
{
    CRackForSceneWithSteps *rack = editedStepsRack();
    if (!rack || !event->mimeData()->hasFormat(QLatin1String(StepsTableMimeFormat))) {
        event->ignore();
        return;
    }
    m_draggedSteps = stepsAtRows(rack, m_selectedRows);
    m_dropIndicator = true;
    event->accept();
}

void QTableViewSteps::dragMoveEvent(QDragMoveEvent *event)
{
    // The modifiers must equal Ctrl exactly: Ctrl with Shift counts as a move. m_dropMode 1 means
    // copy and 2 means move, which paintEvent uses to place the line.
    if (event->keyboardModifiers() == Qt::ControlModifier) {
        m_dropMode = 1;
        event->setDropAction(Qt::CopyAction);
    } else {
        m_dropMode = 2;
        event->setDropAction(Qt::MoveAction);
    }
    viewport()->update();
    event->accept();
}

void QTableViewSteps::dragLeaveEvent(QDragLeaveEvent *event)
{
    m_dropIndicator = false;
    viewport()->update();
    event->accept();
}

void QTableViewSteps::dropEvent(QDropEvent *event)
{
    CRackForSceneWithSteps *rack = editedStepsRack();
    if (!rack)
        return;
    // A drop below the last row hits no index and gives -1, which goes to the command as the
    // target.
    const int target = indexAt(event->pos()).row();
    // The dragged steps were read when the drag entered: only those still
    // in the rack move.
    QList<CStep *> steps;
    for (CStep *step : qAsConst(m_draggedSteps)) {
        if (rack->steps().contains(step))
            steps << step;
    }
    if (!steps.isEmpty()) {
        if (event->keyboardModifiers() == Qt::ControlModifier) {
            QList<CStep *> copies = stepsTableCopies(steps);
            for (CStep *copy : qAsConst(copies))
                copy->setOwner(rack->scene());
            pushUndoCommand(new AddStepCommand(rack, copies, target, this));
        } else {
            pushUndoCommand(new MoveStepCommand(rack, steps, target, this));
        }
        stepsTableMarkModified();
    }
    m_dropIndicator = false;
    viewport()->update();
    m_draggedSteps.clear();
    event->accept();
}

void QTableViewSteps::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    CRackForSceneWithSteps *rack = editedStepsRack();
    if (!rack || m_draggedSteps.isEmpty() || !m_dropIndicator || (m_dropMode != 1 && m_dropMode != 2))
        return;
    const int offset = rowHeight(0);
    const QPoint cursor = mapFromGlobal(QCursor::pos()) - QPoint(offset, offset);
    const int row = rowAt(cursor.y());
    int y;
    // Chooses the height of the drop line. Below the last row it goes under that row. A copy puts
    // it at the upper edge of the row found. For a move the direction decides: with step 5 dragged
    // to row 3 it is the row's upper edge, with step 1 dragged to row 3 its lower edge.
    if (row < 0) {
        const int last = m_model->rowCount() - 1;
        y = last < 0 ? 0 : rowViewportPosition(last) + rowHeight(last);
    } else if (m_dropMode == 1 || rack->indexOfStep(m_draggedSteps.first()) >= row) {
        y = rowViewportPosition(row);
    } else {
        y = rowViewportPosition(row) + rowHeight(row);
    }
    QPainter painter(viewport());
    painter.setPen(Qt::white);
    const QRect area = viewport()->contentsRect();
    painter.drawLine(area.left(), y, area.right(), y);
}
