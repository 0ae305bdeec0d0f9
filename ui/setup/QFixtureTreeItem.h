#pragma once

#include <QList>
#include <QVariant>

class CFixture;

// One row of the patch list: a fixture, or one channel of its fixture. An
// item owns its children.
class QFixtureTreeItem
{
public:
    QFixtureTreeItem(const QList<QVariant> &values, CFixture *fixture, QFixtureTreeItem *parent = nullptr);
    ~QFixtureTreeItem();
    QFixtureTreeItem(const QFixtureTreeItem &) = delete;
    QFixtureTreeItem &operator=(const QFixtureTreeItem &) = delete;

    void appendChild(QFixtureTreeItem *child);
    void clearChildren();
    // Null out of range.
    QFixtureTreeItem *child(int i) const;
    int childCount() const { return m_children.size(); }
    int columnCount() const { return m_values.size(); }
    // Invalid out of range.
    QVariant data(int column) const;
    void setData(int column, const QVariant &value);
    // 0 for the root.
    int row() const;
    QFixtureTreeItem *parentItem() const { return m_parent; }
    CFixture *fixture() const { return m_fixture; }

private:
    QList<QFixtureTreeItem *> m_children;
    QList<QVariant> m_values;
    CFixture *m_fixture;
    QFixtureTreeItem *m_parent;
    // Position among the parent's children, kept by appendChild: asked for
    // every parent() the view makes.
    int m_row = 0;
};
