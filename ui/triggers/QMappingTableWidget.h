#pragma once

#include <QList>
#include <QTableView>

class CTriggerMapping;
class MappingTableModel;
class QItemSelection;
class QSortFilterProxyModel;

// The mapping editor's table: sortable by any column, whole rows selected
// by the user, Delete and Backspace delete the selected mappings.
class QMappingTableWidget : public QTableView
{
    Q_OBJECT
public:
    explicit QMappingTableWidget(QWidget *parent = nullptr);

    void setMappings(QList<CTriggerMapping *> &mappings);
    // Adds the mapping's row to the selection and scrolls to it.
    void selectMapping(CTriggerMapping *mapping);
    // In the order the selection model lists the selected rows.
    const QList<CTriggerMapping *> &selectedMappings() const { return m_selectedMappings; }

signals:
    void selectionChanged(QList<CTriggerMapping *> &mappings);

public slots:
    void onSelectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void keyPressEvent(QKeyEvent *event) override;

private:
    MappingTableModel *m_model;
    QSortFilterProxyModel *m_proxy;
    QList<CTriggerMapping *> m_selectedMappings;
};
