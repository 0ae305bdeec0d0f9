#pragma once

#include <QIcon>
#include <QTreeView>

class CFPXFixture;
class QMimeData;
class QStandardItem;
class QStandardItemModel;

namespace Ko2 {

// The profile library as a tree: brands, their folders, the profiles and,
// once a profile of several modes is chosen, its modes. A search shows a
// model of copies instead of the library's own rows.
class QControlFixtureList : public QTreeView
{
    Q_OBJECT

public:
    enum Role { FixturePathRole = Qt::UserRole + 1, ItemKindRole = Qt::UserRole + 2 };

    // Null icons take the library's own; the library folder is read at once.
    explicit QControlFixtureList(QWidget *parent, const QIcon &folderIcon = QIcon(),
                                 const QIcon &fixtureIcon = QIcon());

    // The profile file of the chosen row; empty for brands and folders.
    QString currentFixturePath() const;
    // The chosen row: the selected one, else the current one.
    QModelIndex chosenIndex() const;
    QStandardItemModel *fullModel() const { return m_model; }
    // Null while no search is on show.
    QStandardItemModel *filteredModel() const { return m_filtered; }
    // What a drag of the chosen row carries: the show's own profile of its
    // file and mode, by address, for this process only. Null when the row
    // is no profile or the show has none for it.
    QMimeData *dragMimeData() const;

    static constexpr const char *MimeFormat = "FPXFixture";

signals:
    void fixtureDoubleClick(CFPXFixture *profile);
    void patchListSelectionChanged();

public slots:
    void searchFixture(const QString &text);
    void searchBrand(const QString &text);

protected:
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;

private:
    QStandardItemModel *newModel();
    void scanFolder(const QString &folder, QStandardItem *parent);
    void appendChilds(const QStandardItem *source, QStandardItem *copy);
    QStandardItem *copyOf(const QStandardItem *source, bool draggable) const;
    void show(QStandardItemModel *model);
    QStandardItem *currentItem() const;
    // The row's place under its profile for a mode row, else 0.
    static int modeIndexOf(const QStandardItem *item);
    static CFPXFixture *showProfile(const QString &path, int mode);

    QStandardItemModel *m_model = nullptr;
    QIcon m_folderIcon;
    QIcon m_fixtureIcon;
    QStandardItemModel *m_filtered = nullptr;
};

} // namespace Ko2
