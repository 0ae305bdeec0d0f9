/*
 * Keeps the patch list's rows as a tree in which deleting an item deletes everything below it,
 * while the parent and the fixture are only borrowed.
 */
#include "QFixtureTreeItem.h"

// Naming a parent does not add the item to it; appendChild has to follow.
QFixtureTreeItem::QFixtureTreeItem(const QList<QVariant> &values, CFixture *fixture, QFixtureTreeItem *parent)
    : m_values(values)
    , m_fixture(fixture)
    , m_parent(parent)
{
}

QFixtureTreeItem::~QFixtureTreeItem()
{
    qDeleteAll(m_children);
}

void QFixtureTreeItem::appendChild(QFixtureTreeItem *child)
{
    // Read before the append, so the first child gets 0.
    child->m_row = m_children.size();
    m_children.append(child);
}

void QFixtureTreeItem::clearChildren()
{
    qDeleteAll(m_children);
    m_children.clear();
}

QFixtureTreeItem *QFixtureTreeItem::child(int i) const
{
    return i >= 0 && i < m_children.size() ? m_children.at(i) : nullptr;
}

QVariant QFixtureTreeItem::data(int column) const
{
    return column >= 0 && column < m_values.size() ? m_values.at(column) : QVariant();
}

void QFixtureTreeItem::setData(int column, const QVariant &value)
{
    if (column >= 0 && column < m_values.size())
        m_values[column] = value;
}

int QFixtureTreeItem::row() const
{
    return m_parent ? m_row : 0;
}
