#pragma once

#include "CTriggerMapping.h"

#include <QAbstractTableModel>
#include <QList>

// The rows of the mapping editor: one mapping a row, in the manager's order,
// with its category, its target and its input. The first user role gives
// the row's mapping. The list is a copy; the mappings belong to the manager
// or to an undo command.
class MappingTableModel : public QAbstractTableModel
{
public:
    enum { MappingRole = Qt::UserRole };

    explicit MappingTableModel(QObject *parent = nullptr) : QAbstractTableModel(parent) {}

    void setMappings(const QList<CTriggerMapping *> &mappings);
    const QList<CTriggerMapping *> &mappings() const { return m_mappings; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The target column's text: the description without the category's
    // name, white space simplified; "Global" when nothing is left.
    static QString targetText(const QString &description, const QString &category);

private:
    QList<CTriggerMapping *> m_mappings;
};

Q_DECLARE_METATYPE(CTriggerMapping *)
