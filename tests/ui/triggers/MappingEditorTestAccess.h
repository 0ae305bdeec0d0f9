#pragma once

// The mapping editor as the manager makes it, seen through its table: the
// rows in the order shown and a selection made on the table's selection
// model, as a user's clicks make it.

#include "MappingTableModel.h"
#include "QDialogMappingEditor.h"
#include "QMappingTableWidget.h"
#include "QtVexMappingManager.h"

#include <QItemSelectionModel>

#include <algorithm>

inline QDialogMappingEditor *mappingEditorOf(const QtVexMappingManager *manager)
{
    return manager ? qobject_cast<QDialogMappingEditor *>(manager->mappingEditor()) : nullptr;
}

inline QList<CTriggerMapping *> editorRows(const QDialogMappingEditor *editor)
{
    QList<CTriggerMapping *> rows;
    const QAbstractItemModel *model = editor->table()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        rows << model->index(row, 0).data(MappingTableModel::MappingRole).value<CTriggerMapping *>();
    return rows;
}

// Rows top to bottom, whatever order they are given in.
inline void selectEditorRows(QDialogMappingEditor *editor, QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    const QAbstractItemModel *model = editor->table()->model();
    QItemSelection selection;
    for (int row : rows)
        selection.select(model->index(row, 0), model->index(row, model->columnCount() - 1));
    editor->table()->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

inline QList<int> selectedEditorRows(const QDialogMappingEditor *editor)
{
    QList<int> rows;
    const QModelIndexList indexes = editor->table()->selectionModel()->selectedRows();
    for (const QModelIndex &index : indexes)
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}
