#pragma once

#include <QSortFilterProxyModel>

// Item data of the profile library lists.
namespace FixtureListRole {
// The cloud entry a row stands for.
constexpr int RemoteInfo = Qt::UserRole;
// Library-relative profile path (the downloaded file's full path under a
// cloud row).
constexpr int Path = Qt::UserRole + 1;
// "brand", "folder", "fixture" or "mode".
constexpr int Kind = Qt::UserRole + 2;
} // namespace FixtureListRole

// Sorts and filters one profile list. The filter text is a list of words,
// each of which must appear in the row, its parent or its grandparent, so
// "par acme" finds a par of that brand; the words are plain text, never a
// pattern.
class QSortFixtureProxyModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit QSortFixtureProxyModel(QObject *parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
};
