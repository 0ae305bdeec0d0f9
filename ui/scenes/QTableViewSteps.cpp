/*
 * Shows the steps of the edited scene's rack as rows and turns edits of their times into undo
 * commands. updateSteps() carries data from the rack into the model and restores the selection;
 * selectionChanged() goes the other way, seeking the scene and reporting the selected steps to the
 * controller window. Editing starts in QPXRTimeDelegate, which notes the cell in the table, and
 * ends in closeEditor(), which applies the time to all selected rows. Selection changes made by
 * code run with the selection model's signals blocked, so they do not seek the scene.
 */
#include "QTableViewSteps.h"

#include "CRackForSceneWithSteps.h"
#include "CSceneLive.h"
#include "CStep.h"
#include "IControllerWindow.h"
#include "QVexStyle.h"
#include "QVexTimeEdit.h"
#include "RackStepCommands.h"
#include "StepsWindowAccess.h"
#include "VEXTime.h"

#include <QApplication>
#include <QDataStream>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

// The model never streams a step: the pointer is only meaningful in this
// process. Outside any namespace, so that the meta-type finds them.
static QDataStream &operator<<(QDataStream &stream, CStep *const &)
{
    // Nothing is written and the reading operator consumes nothing, so the two agree on the stream
    // position.
    return stream;
}

static QDataStream &operator>>(QDataStream &stream, CStep *&)
{
    return stream;
}

namespace {

void stepsTableRegisterTypes()
{
    // A static initialised by a lambda registers the types once per process, however many models
    // are created.
    static const bool done = [] {
        qRegisterMetaType<VEXTime>("VEXTime");
        qRegisterMetaType<CStep *>("CStep*");
        qRegisterMetaTypeStreamOperators<CStep *>("CStep");
        return true;
    }();
    Q_UNUSED(done)
}

} // namespace

// --- model and delegates ----------------------------------------------------------

QStepItemModel::QStepItemModel(QObject *parent)
    : QStandardItemModel(0, 3, parent)
{
    stepsTableRegisterTypes();
}

QVariant QStepItemModel::data(const QModelIndex &index, int role) const
{
    // Answered here for every cell, so the items need no alignment of their own.
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QStandardItemModel::data(index, role);
}

void QTableViewStepsDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                    const QModelIndex &index) const
{
    // The option passed in is const, so the bold font is set on a copy.
    QStyleOptionViewItem bold(option);
    bold.font.setBold(true);
    bold.font.setPixelSize(StepsWindowAccess::scaled(12));
    initStyleOption(&bold, index);
    QStyledItemDelegate::paint(painter, bold, index);
}

QWidget *QPXRTimeDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const
{
    auto *editor = new QVexTimeEdit(parent, 0);
    m_editor = editor;
    // The view creates editors as children of its viewport, whose parent is the table. The cell
    // noted here tells closeEditor() later which row and which time were edited.
    if (auto *table = parent ? qobject_cast<QTableViewSteps *>(parent->parentWidget()) : nullptr) {
        table->m_editColumn = index.column();
        table->m_editRow = index.row();
    }
    // The view filters only the editor's own events, but keys and focus go to the fields inside
    // it. Each child therefore gets this delegate as its event filter.
    const QList<QObject *> children = editor->findChildren<QObject *>();
    for (QObject *child : children)
        child->installEventFilter(const_cast<QPXRTimeDelegate *>(this));
    return editor;
}

void QPXRTimeDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *timeEdit = qobject_cast<QVexTimeEdit *>(editor);
    if (!timeEdit)
        return;
    // Filling the editor is not an edit by the user, so its signals are held back.
    const QSignalBlocker blocker(timeEdit);
    // The cells are filled under EditRole; QStandardItem keeps one value for the edit and display
    // roles, so this reads the same time.
    timeEdit->setTime(index.data(Qt::DisplayRole).value<VEXTime>().toQTime());
}

void QPXRTimeDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *timeEdit = qobject_cast<QVexTimeEdit *>(editor))
        model->setData(index, QVariant::fromValue(VEXTime::fromQTime(timeEdit->time())), Qt::EditRole);
}

QString QPXRTimeDelegate::displayText(const QVariant &value, const QLocale &) const
{
    return value.value<VEXTime>().toString(false);
}

bool QPXRTimeDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return false;
    QVexTimeEdit *editor = m_editor;
    if (event->type() == QEvent::FocusOut && editor) {
        // When FocusOut arrives, this already names the widget that gains the focus, or null when
        // no widget in the application has it.
        QWidget *focus = QApplication::focusWidget();
        // The commit comes first, while the editor still holds the time; closing then leads to the
        // table's closeEditor().
        const auto closeIt = [this, editor] {
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            return true;
        };
        if (widget->window()->isActiveWindow() && focus == editor)
            return closeIt();
        // Moving from one field to another inside the same editor keeps it open.
        if (focus && editor->isAncestorOf(focus))
            return false;
        return closeIt();
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Tab goes through to the field. The base class would take it as a request to commit and
        // open the next cell.
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
            return false;
    }
    // The fields are the editor's own children: the view knows only the
    // editor, so Escape and Enter in a field act on the editor.
    QObject *target = editor && editor->isAncestorOf(widget) ? editor : object;
    return QStyledItemDelegate::eventFilter(target, event);
}

// --- the table ----------------------------------------------------------------------

QTableViewSteps::QTableViewSteps(QWidget *parent)
    : QTableView(parent)
{
    setMouseTracking(true);
    setObjectName(QStringLiteral("TableViewSteps"));
    m_model = new QStepItemModel(this);
    // Column 0 holds the step number or start time, 1 the wait time and 2 the fade time; the rest
    // of the code relies on these numbers.
    m_model->setHorizontalHeaderLabels(
        {tr("Steps") + QStringLiteral(" #"), tr("Wait time"), tr("Fade time")});
    setModel(m_model);
    setCornerButtonEnabled(false);
    setSortingEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setAlternatingRowColors(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::DoubleClicked);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    QHeaderView *header = horizontalHeader();
    header->setObjectName(QStringLiteral("StepsHorizontalHeader"));
    header->setDefaultAlignment(Qt::AlignCenter);
    header->resizeSection(0, StepsWindowAccess::scaled(80));
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    header->setSectionResizeMode(2, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    verticalHeader()->hide();
    setItemDelegateForColumn(0, new QTableViewStepsDelegate(this));
    // Each time column has its own delegate, because a delegate remembers only its last editor and
    // openTimeEditor() picks one by column.
    m_fadeDelegate = new QPXRTimeDelegate(this);
    m_waitDelegate = new QPXRTimeDelegate(this);
    setItemDelegateForColumn(2, m_fadeDelegate);
    setItemDelegateForColumn(1, m_waitDelegate);
    setDragDropMode(QAbstractItemView::DragDrop);
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(header, &QWidget::customContextMenuRequested, this, &QTableViewSteps::header_customContextMenu);
    if (IControllerWindow *window = IControllerWindow::installed()) {
        if (window->refreshTimer())
            connect(window->refreshTimer(), &QTimer::timeout, this, &QTableViewSteps::onTimerUpdate);
    }
}

// Null when there is no live scene or its first rack is of another kind; callers here return early
// in that case.
CRackForSceneWithSteps *QTableViewSteps::editedStepsRack()
{
    CSceneLive *scene = StepsWindowAccess::currentLiveScene();
    return scene ? dynamic_cast<CRackForSceneWithSteps *>(scene->rack(0)) : nullptr;
}

QVexTimeEdit *QTableViewSteps::openTimeEditor() const
{
    QVexTimeEdit *editor = m_editColumn == 2 ? m_fadeDelegate->lastEditor() : m_waitDelegate->lastEditor();
    // A closed editor is hidden before it is deleted, so only a visible one counts as open.
    return editor && editor->isVisible() ? editor : nullptr;
}

// Rows for which the rack has no step are skipped, so the result can be shorter than the list of
// rows.
QList<CStep *> QTableViewSteps::stepsAtRows(CRackForSceneWithSteps *rack, const QList<int> &rows) const
{
    QList<CStep *> steps;
    for (int row : rows) {
        if (CStep *step = rack->step(row))
            steps << step;
    }
    return steps;
}

void QTableViewSteps::OnUpdateView()
{
    // Start times shift whenever any step changes.
    updateSteps(m_model->displayTime);
}

void QTableViewSteps::updateSteps(bool force)
{
    CRackForSceneWithSteps *rack = editedStepsRack();
    if (!rack)
        return;
    const QList<CStep *> &steps = rack->steps();
    // Only the row count and the two times are compared. Column 0 is not, so a switch between
    // numbers and start times needs force to be noticed.
    bool same = !force && m_model->rowCount() == steps.size();
    for (int row = 0; same && row < steps.size(); ++row) {
        const CStep *step = steps.at(row);
        same = step && m_model->index(row, 2).data(Qt::EditRole).value<VEXTime>() == step->fadeTime()
            && m_model->index(row, 1).data(Qt::EditRole).value<VEXTime>() == step->waitTime();
    }
    QItemSelectionModel *selection = selectionModel();
    if (!same) {
        // Removing rows changes the selection; unblocked, that would run selectionChanged() and
        // seek the scene during a mere refresh.
        const QSignalBlocker blocker(selection);
        m_model->removeRows(0, m_model->rowCount());
        for (CStep *step : steps) {
            if (step)
                appendStepRow(step);
        }
        resizeRowsToContents();
    }
    {
        const QSignalBlocker blocker(selection);
        const QList<CStep *> selected = StepsWindowAccess::selectedSteps();
        // With fewer than two steps selected, the row follows the rack's current step and is
        // scrolled into view. A larger selection is rebuilt from the steps themselves, as their
        // row numbers may have changed.
        if (selected.size() < 2) {
            const QModelIndex index = m_model->index(rack->currentStepIndex(), 0);
            selection->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            if (index.isValid())
                scrollTo(index);
        } else {
            QItemSelection rows;
            for (CStep *step : selected) {
                const QModelIndex index = m_model->index(rack->indexOfStep(step), 0);
                // A step whose index is outside the model gets an invalid index and is left out of
                // the selection.
                if (index.isValid())
                    rows.merge(QItemSelection(index, index), QItemSelectionModel::Select | QItemSelectionModel::Rows);
            }
            selection->select(rows, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        }
    }
    // With signals blocked, selectionChanged() did not run and the view was not told to redraw, so
    // both are done by hand.
    updateSelectedRows();
    viewport()->update();
}

void QTableViewSteps::insertStepRow(QStepItemModel *model, CStep *step, int row)
{
    model->insertRow(row);
    // The blocker comes after insertRow(), because the view must hear about the new row. The cells
    // are then filled without a change signal for each one.
    const QSignalBlocker blocker(model);
    QString first = QString::number(row + 1);
    // The start is the sum of the durations of all earlier steps: after steps of 2 and 3 seconds,
    // row 2 shows 5 seconds. The rack is reached through the step's owner, not through the edited
    // scene.
    if (model->displayTime) {
        VEXTime start;
        const auto *rack =
            step->owner() ? dynamic_cast<const CRackForSceneWithSteps *>(step->owner()->rack(0)) : nullptr;
        for (int i = 0; rack && i < row; ++i) {
            if (const CStep *earlier = rack->step(i))
                start += earlier->duration();
        }
        first = start.toString(false);
    }
    auto *number = new QStandardItem(first);
    // With column 0 not editable, a double click opens an editor only in the two time columns.
    number->setFlags(number->flags() & ~Qt::ItemIsEditable);
    model->setItem(row, 0, number);
    auto *fade = new QStandardItem;
    // The typed VEXTime is stored instead of text, so that updateSteps() can compare it and the
    // delegate can format it.
    fade->setData(QVariant::fromValue(step->fadeTime()), Qt::EditRole);
    model->setItem(row, 2, fade);
    auto *wait = new QStandardItem;
    wait->setData(QVariant::fromValue(step->waitTime()), Qt::EditRole);
    model->setItem(row, 1, wait);
}

void QTableViewSteps::appendStepRow(CStep *step)
{
    insertStepRow(m_model, step, m_model->rowCount());
}

void QTableViewSteps::updateSelectedRows()
{
    m_selectedRows.clear();
    const QModelIndexList rows = selectionModel()->selectedRows(0);
    for (const QModelIndex &index : rows)
        m_selectedRows << index.row();
}

void QTableViewSteps::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    CRackForSceneWithSteps *rack = editedStepsRack();
    if (!rack)
        return;
    QTableView::selectionChanged(selected, deselected);
    updateSelectedRows();
    // The scene moves to the start of the last row in the list. Blocking the table's own signals
    // allows a selection without that seek.
    if (!m_selectedRows.isEmpty() && !signalsBlocked()) {
        if (CStep *step = rack->step(m_selectedRows.last())) {
            if (CSceneLive *scene = rack->scene())
                scene->seek(rack->stepStartTime(step));
        }
    }
    // Also sent for an empty selection, so the window learns that no step is selected any more.
    if (IControllerWindow *window = IControllerWindow::installed())
        window->onStepSelectionChanged(stepsAtRows(rack, m_selectedRows));
}

void QTableViewSteps::onTimerUpdate()
{
    // Hidden, as it is on every page but the scene editor's, it has nothing
    // to follow: the edited scene is not looked up on every tick.
    if (!isVisible())
        return;
    CRackForSceneWithSteps *rack = editedStepsRack();
    if (!rack || !rack->scene() || !rack->scene()->isPlaying())
        return;
    {
        // Without the blocker, following playback would count as a selection by the user and seek
        // the scene back to the start of the step.
        const QSignalBlocker blocker(selectionModel());
        selectionModel()->select(m_model->index(rack->currentStepIndex(), 0),
                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    viewport()->update();
}

void QTableViewSteps::header_customContextMenu(const QPoint &pos)
{
    // Only the first column has a menu, as it is the one that can switch between number and start
    // time.
    if (!editedStepsRack() || horizontalHeader()->logicalIndexAt(pos.x()) != 0)
        return;
    QMenu menu(this);
    QAction *display = menu.addAction(tr("Display time"));
    display->setCheckable(true);
    display->setChecked(m_model->displayTime);
    connect(display, &QAction::triggered, this, [this] {
        m_model->displayTime = !m_model->displayTime;
        // Forced, because the wait and fade times are unchanged and the rows would otherwise be
        // taken as up to date.
        updateSteps(true);
    });
    menu.exec(horizontalHeader()->mapToGlobal(pos));
}

void QTableViewSteps::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Enter keeps editing; the time applies when the editor is left.
    if (hint == QAbstractItemDelegate::SubmitModelCache)
        return;
    CRackForSceneWithSteps *rack = editedStepsRack();
    auto *timeEdit = qobject_cast<QVexTimeEdit *>(editor);
    if (!rack || !timeEdit)
        return;
    // The edited row is included even if it is not selected. The new time then goes to all rows in
    // the list: with rows 0 and 2 selected, a wait time entered in row 2 is also given to row 0.
    if (!m_selectedRows.contains(m_editRow))
        m_selectedRows << m_editRow;
    const VEXTime time = VEXTime::fromQTime(timeEdit->time());
    QList<CStep *> oldSteps;
    QList<CStep *> newSteps;
    for (int row : qAsConst(m_selectedRows)) {
        CStep *step = rack->step(row);
        if (!step)
            continue;
        oldSteps << step;
        // The rack's steps are not touched here. The command gets the old steps and their changed
        // copies as two lists in the same order, which lets it replace one with the other.
        auto *copy = new CStep(*step);
        if (m_editColumn == 2)
            copy->setFadeTime(time);
        else if (m_editColumn == 1)
            copy->setWaitTime(time);
        newSteps << copy;
    }
    // The editor leaves the view before the command rebuilds its rows.
    QTableView::closeEditor(editor, hint);
    if (!oldSteps.isEmpty())
        pushUndoCommand(new ModifyStepCommand(rack, oldSteps, newSteps, this));
}

void QTableViewSteps::mouseReleaseEvent(QMouseEvent *event)
{
    if (indexAt(event->pos()).isValid()) {
        QTableView::mouseReleaseEvent(event);
        return;
    }
    // On a release outside the rows, the current index is cleared and set again, which makes the
    // view select that row once more.
    const QModelIndex current = currentIndex();
    setCurrentIndex(QModelIndex());
    setCurrentIndex(current);
}
