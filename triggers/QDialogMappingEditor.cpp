/*
 * Shows the active mappings of one event kind as input and action text, and keeps the row
 * selection in step with the mapping manager. setEventKind picks the kind, and refreshTable then
 * copies the manager's list into m_rows, so a table row number is also an index into that list. A
 * selection change made in the table travels through tableSelectionChanged and leaves as
 * selectionChanged, while one restored by refreshTable is held back by m_rebuilding. The rows are
 * plain pointers, so the table has to be refreshed after the manager's list changes.
 */
#include "QDialogMappingEditor.h"

#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerSettings.h"
#include "QtVexMappingManager.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A typed key is an input to record, not a search through the rows: the
// search would move the current row and with it the record targets. Such
// keys go on to the dialog, where the keyboard filter sees them; the
// navigation and selection keys stay the table's.
class MappingTable : public QTableWidget
{
public:
    using QTableWidget::QTableWidget;

protected:
    // Sorts keys by the text they produce. The letter A gives printable text and is ignored here,
    // which makes Qt offer it to the parent widget. An arrow key gives no text, and Return or
    // Escape gives a control character, so these reach the table. Space is printable but named as
    // an exception, because the table selects with it.
    void keyPressEvent(QKeyEvent *event) override
    {
        const QString text = event->text();
        if (!text.isEmpty() && text.at(0).category() != QChar::Other_Control && event->key() != Qt::Key_Space) {
            event->ignore();
            return;
        }
        QTableWidget::keyPressEvent(event);
    }
};

// A free function has no tr of its own, so the strings go through the dialog's class and stay in
// its translation context.
QString titleOf(int kind)
{
    switch (kind) {
    case TriggerEventKeyboard:
        return QDialogMappingEditor::tr("Keyboard Mappings");
    case TriggerEventMidi:
        return QDialogMappingEditor::tr("MIDI Mappings");
    case TriggerEventTouch:
        return QDialogMappingEditor::tr("Touch Mappings");
    case TriggerEventOsc:
        return QDialogMappingEditor::tr("OSC Mappings");
    case TriggerEventDmx:
        return QDialogMappingEditor::tr("DMX Mappings");
    case TriggerEventPort:
        return QDialogMappingEditor::tr("Port Mappings");
    default:
        return QDialogMappingEditor::tr("Mappings");
    }
}

QString hintOf(int kind)
{
    switch (kind) {
    case TriggerEventKeyboard:
        return QDialogMappingEditor::tr("Click controls or select mappings, then press a key.");
    case TriggerEventMidi:
        return QDialogMappingEditor::tr("Click controls or select mappings, then move a MIDI control.");
    case TriggerEventTouch:
        return QDialogMappingEditor::tr("Click controls or select mappings, then use a touch control.");
    case TriggerEventOsc:
        return QDialogMappingEditor::tr("Click controls or select mappings, then send an OSC command.");
    case TriggerEventDmx:
        return QDialogMappingEditor::tr("Click controls or select mappings, then change a DMX input channel.");
    case TriggerEventPort:
        return QDialogMappingEditor::tr("Click controls or select mappings, then use a hardware port.");
    default:
        return QString();
    }
}

} // namespace

QDialogMappingEditor::QDialogMappingEditor(QWidget *parent) : QDialog(parent)
{
    m_hint = new QLabel(this);
    m_hint->setWordWrap(true);
    m_table = new MappingTable(0, 2, this);
    m_table->setHorizontalHeaderLabels({tr("Input"), tr("Action")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    // Whole rows are selected because selectedRows, used in tableSelectionChanged, reports a row
    // only when each of its columns is selected.
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table instead of walking its cells.
    m_table->setTabKeyNavigation(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_hint);
    layout->addWidget(m_table);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &QDialogMappingEditor::tableSelectionChanged);
}

QDialogMappingEditor::~QDialogMappingEditor()
{
    // The table goes with the dialog's base; its last selection changes must
    // not reach this part, which is already gone.
    m_table->disconnect(this);
}

// The kind is stored first, since refreshTable reads it to choose the list.
void QDialogMappingEditor::setEventKind(int kind)
{
    m_kind = kind;
    setWindowTitle(titleOf(kind));
    m_hint->setText(hintOf(kind));
    refreshTable();
}

void QDialogMappingEditor::refreshTable()
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    // Clearing, resizing and reselecting below all make the table signal a selection change.
    // Without this flag the manager would be told of an empty selection halfway through and could
    // lose the one being restored.
    m_rebuilding = true;
    // No manager, or a kind outside 0 to KindCount - 1, leaves the table empty.
    m_rows = manager && m_kind >= 0 && m_kind < QtVexMappingManager::KindCount ? manager->mappingsOfKind(m_kind)
                                                                                : QList<CTriggerMapping *>();
    m_table->clearSelection();
    m_table->setRowCount(m_rows.size());
    for (int row = 0; row < m_rows.size(); ++row) {
        const CTriggerMapping *mapping = m_rows.at(row);
        const CTriggerEvent *event = mapping->getEvent();
        const CTriggerAction *action = mapping->getAction();
        const CTriggerSettings *settings = mapping->getSettings();
        // The table owns the items, and setting a new one deletes the item that was in the cell.
        m_table->setItem(row, 0, new QTableWidgetItem(event ? event->displayText() : QString()));
        m_table->setItem(row, 1,
                         new QTableWidgetItem(action && settings ? action->description(*settings) : QString()));
    }
    if (manager) {
        QItemSelectionModel *model = m_table->selectionModel();
        // The manager's selection may hold mappings of another kind; indexOf gives -1 for these
        // and they are passed over.
        for (CTriggerMapping *selected : manager->selectedMappings()) {
            const int row = m_rows.indexOf(selected);
            if (row >= 0)
                model->select(m_table->model()->index(row, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    m_rebuilding = false;
}

// Rows outside the table are skipped, and a list with no usable row clears the selection. The
// ranges are gathered first and applied in one step, so listeners hear of the final selection once
// instead of once per row. Each range spans both columns, as selectedRows requires.
void QDialogMappingEditor::selectRows(const QList<int> &rows)
{
    QItemSelection selection;
    for (int row : rows) {
        if (row >= 0 && row < m_rows.size())
            selection.select(m_table->model()->index(row, 0), m_table->model()->index(row, 1));
    }
    m_table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void QDialogMappingEditor::tableSelectionChanged()
{
    if (m_rebuilding)
        return;
    QList<int> rows;
    const QModelIndexList indexes = m_table->selectionModel()->selectedRows();
    for (const QModelIndex &index : indexes)
        rows.append(index.row());
    // The selection model gives the rows in no promised order. Clicking row 4 and then adding row
    // 1 still has to report the mappings of rows 1 and 4 in that order.
    std::sort(rows.begin(), rows.end());
    QList<CTriggerMapping *> mappings;
    for (int row : qAsConst(rows)) {
        if (row < m_rows.size())
            mappings.append(m_rows.at(row));
    }
    // The signal takes a non-const reference, so it needs a named list. A directly connected
    // receiver that alters it changes this local copy, not m_rows.
    emit selectionChanged(mappings);
}

// Qt calls this for Escape and also when a visible dialog is closed by its window button, so both
// ways end recording. The manager may already be gone by then.
void QDialogMappingEditor::reject()
{
    QDialog::reject();
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->stopRecording();
}

#include "moc_QDialogMappingEditor.cpp"
