#pragma once

#include <QAbstractItemModel>

class CFixture;
class QFixtureTreeItem;

// The patch as a two-level tree: one row per fixture of the show, in the
// show's order, and under it one row per channel. Edits only store the new
// value and report it; the patch list turns the report into a command.
class QFixtureTreeModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum Column {
        AddressColumn,
        NameColumn,
        LibraryColumn,
        GroupColumn,
        FadeColumn,
        DimmerColumn,
        MinValueColumn,
        MaxValueColumn,
        InvertPanColumn,
        InvertTiltColumn,
        SwapPanTiltColumn,
        ColumnCount
    };

    explicit QFixtureTreeModel(QObject *parent = nullptr);
    ~QFixtureTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Rows anew from the show's fixtures; only while the show is the project.
    void rebuild();
    // The cells that follow the fixtures' addresses, names, groups, limits
    // and pan/tilt flags, written in place without dataChanged: the list
    // keeps its rows, expansion and scroll position.
    void refreshRows();
    // Names, pan/tilt flags and channel flags, written in place without
    // dataChanged, after a command changed them.
    void refreshFlags();

    QFixtureTreeItem *rootItem() const { return m_root; }
    QFixtureTreeItem *itemAt(const QModelIndex &index) const;

    // "50.0%", "12.34%": two decimals only where they carry a digit.
    static QString percentText(float value);
    static bool isCheckColumn(int column);

private:
    QFixtureTreeItem *m_root;
};
