/*
 * Presents a flat list of mappings as a table of category, target and input. setMappings replaces
 * the whole list in a model reset; after that data works out each text on request from the
 * mapping's action, settings and event, so no text is cached. The input column's heading follows
 * the manager's record kind, not the rows. The rows are bare pointers, so a new list must be set
 * before a mapping in it is destroyed.
 */
#include "MappingTableModel.h"

#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerSettings.h"
#include "QtVexMappingManager.h"

#include <QCoreApplication>

namespace {

QString mappingTableTr(const char *text)
{
    // The class has no Q_OBJECT, so tr() would search the base class's context; the context is
    // named here instead.
    return QCoreApplication::translate("MappingTableModel", text);
}

QString inputHeader(int kind)
{
    switch (kind) {
    case TriggerEventKeyboard:
        return mappingTableTr("Key");
    case TriggerEventMidi:
        return mappingTableTr("MIDI In");
    case TriggerEventTouch:
        return mappingTableTr("Touch");
    case TriggerEventOsc:
        return mappingTableTr("OSC");
    case TriggerEventDmx:
        return mappingTableTr("DMX In");
    case TriggerEventPort:
        return mappingTableTr("Port");
    default:
        return QString();
    }
}

} // namespace

void MappingTableModel::setMappings(const QList<CTriggerMapping *> &mappings)
{
    beginResetModel();
    // The swap has to lie between the two reset calls, which make views drop their indexes and
    // selection and read everything again.
    m_mappings = mappings;
    endResetModel();
}

int MappingTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_mappings.size();
}

int MappingTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QString MappingTableModel::targetText(const QString &description, const QString &category)
{
    // Every occurrence of the category goes, matched by case: "Clip Start Clip 2" with category
    // "Clip" leaves " Start  2", which simplifies to "Start 2".
    QString text = description;
    if (!category.isEmpty())
        text.remove(category, Qt::CaseSensitive);
    text = text.simplified();
    return text.isEmpty() ? mappingTableTr("Global") : text;
}

QVariant MappingTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_mappings.size())
        return QVariant();
    CTriggerMapping *mapping = m_mappings.at(index.row());
    if (role == MappingRole)
        return QVariant::fromValue(mapping);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    const CTriggerAction *action = mapping->getAction();
    // A mapping without an action still gets a row: its description is empty, so the target reads
    // "Global", and its input stays blank.
    const QString category = actionTypeName(action ? action->getType() : -1);
    switch (index.column()) {
    case 0:
        return category;
    case 1: {
        const CTriggerSettings *settings = mapping->getSettings();
        const QString description = action && settings ? action->description(*settings) : QString();
        return targetText(description, category);
    }
    case 2:
        return action && mapping->getEvent() ? mapping->getEvent()->displayText() : QString();
    default:
        return QVariant();
    }
}

QVariant MappingTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    switch (section) {
    case 0:
        return mappingTableTr("Category");
    case 1:
        return mappingTableTr("Target");
    case 2: {
        QtVexMappingManager *manager = QtVexMappingManager::instance();
        // No header signal is sent when the record kind changes; the new heading shows once a view
        // asks again, as after a reset.
        return inputHeader(manager ? manager->recordKind() : int(QtVexMappingManager::NoKind));
    }
    default:
        return QVariant();
    }
}
