#include "QMappingTableWidget.h"

#include "MappingTableModel.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "QtVexMappingManager.h"
#include "TriggerCommands.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QSortFilterProxyModel>

QMappingTableWidget::QMappingTableWidget(QWidget *parent)
    : QTableView(parent), m_model(new MappingTableModel(this)), m_proxy(new QSortFilterProxyModel(this))
{
    m_proxy->setSourceModel(m_model);
    setModel(m_proxy);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setShowGrid(false);
    setColumnWidth(0, QVexStyle::scaledLength(100));
    setColumnWidth(1, QVexStyle::scaledLength(170));
    setColumnWidth(2, QVexStyle::scaledLength(50));
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // Unsorted until the user clicks a header: the rows keep the manager's
    // order, which is the order mappings are offered an input.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    setSortingEnabled(true);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &QMappingTableWidget::onSelectionChanged);
}

void QMappingTableWidget::setMappings(QList<CTriggerMapping *> &mappings)
{
    m_model->setMappings(mappings);
    m_selectedMappings.clear();
}

void QMappingTableWidget::selectMapping(CTriggerMapping *mapping)
{
    const int row = m_model->mappings().indexOf(mapping);
    if (row < 0)
        return;
    const QModelIndex index = m_proxy->mapFromSource(m_model->index(row, 0));
    selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    scrollTo(index, QAbstractItemView::EnsureVisible);
}

void QMappingTableWidget::onSelectionChanged(const QItemSelection &, const QItemSelection &)
{
    m_selectedMappings.clear();
    const QModelIndexList rows = selectionModel()->selectedRows(0);
    for (const QModelIndex &index : rows) {
        const QModelIndex source = m_proxy->mapToSource(index);
        if (auto *mapping = m_model->data(source, MappingTableModel::MappingRole).value<CTriggerMapping *>())
            m_selectedMappings.append(mapping);
    }
    emit selectionChanged(m_selectedMappings);
}

void QMappingTableWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Delete) || event->key() == Qt::Key_Backspace) {
        if (!m_selectedMappings.isEmpty())
            pushUndoCommand(new DeleteTriggerCommand(m_selectedMappings, QtVexMappingManager::instance()));
        return;
    }
    // A typed key is an input to record, not a search through the rows: the
    // search would move the current row and with it the record targets.
    // Such keys go on to the dialog, where the keyboard filter sees them;
    // the navigation and selection keys stay the table's.
    const QString text = event->text();
    if (!text.isEmpty() && text.at(0).category() != QChar::Other_Control && event->key() != Qt::Key_Space) {
        event->ignore();
        return;
    }
    QTableView::keyPressEvent(event);
}

#include "moc_QMappingTableWidget.cpp"
