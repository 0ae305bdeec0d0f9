#pragma once

#include "INodeObserver.h"
#include "IProjectObserver.h"
#include "ITranslatable.h"

#include <QItemSelectionModel>
#include <QList>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QWidget>

class CKoFixture;
class CKoObject;
class QAction;
class QDialog;
class QToolBar;

// The stage as a tree of objects: it follows the model's node and project
// events, mirrors the stage's selection both ways and makes every structural
// change through an undo command.
class CSceneTreeView : public QWidget, public IProjectObserver, public INodeObserver, public ITranslatable
{
    Q_OBJECT
public:
    class CTreeWidget : public QTreeWidget
    {
    public:
        explicit CTreeWidget(QWidget *parent);
        QTreeWidgetItem *itemOf(const QModelIndex &index) const { return itemFromIndex(index); }
        QModelIndex indexOf(QTreeWidgetItem *item) const { return indexFromItem(item); }
        // A drop onto a group moves the selected objects into it, as one
        // undo step; any other drop changes nothing.
        void dropEvent(QDropEvent *event) override;

    protected:
        void mousePressEvent(QMouseEvent *event) override;
        void mouseReleaseEvent(QMouseEvent *event) override;
    };

    class CItem : public QTreeWidgetItem
    {
    public:
        CItem(CKoObject *object, QTreeWidget *tree);
        CItem(CKoObject *object, QTreeWidgetItem *parent);
        ~CItem() override;

        void refresh();
        CKoObject *object;
    };

    class CItemDelegate : public QStyledItemDelegate
    {
    public:
        explicit CItemDelegate(QObject *parent);
        ~CItemDelegate() override;
        void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    };

    // Passes the tree's selection on to the stage; the tree's own state
    // changes only through the selection events that come back.
    class CSelectionModel : public QItemSelectionModel
    {
    public:
        CSelectionModel(QAbstractItemModel *model, CSceneTreeView *view);
        ~CSelectionModel() override;
        using QItemSelectionModel::select;
        void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags flags) override;
        // The base class's own selection, for the events from the stage.
        void selectDirectly(const QModelIndex &index, QItemSelectionModel::SelectionFlags flags)
        {
            QItemSelectionModel::select(QItemSelection(index, index), flags);
        }

    private:
        CSceneTreeView *m_view;
    };

    enum ActionIndex {
        ImportObjectAction, AddFixtureAction, ImportFixturesAction, AddGroupAction, GroupSelectedAction,
        DeleteAction, CopyAction, PasteAction, ProfileSettingsAction, UpdateLibraryAction, SortByIndexAction,
        SortByAddressAction, SortByNameAction, ActionCount
    };

    explicit CSceneTreeView(QWidget *parent = nullptr);
    ~CSceneTreeView() override;

    void onProjectEvent(CKoProject *project, ProjectEvent event) override;
    void onNodeEvent(CKoObject *node, NodeEvent event) override;
    void retranslate() override;

    CItem *addItem(CKoObject *object, bool withChildren, QTreeWidgetItem *parentItem);
    CItem *findItem(const CKoObject *object, QTreeWidgetItem *start = nullptr) const;
    bool removeItem(const CKoObject *object);
    void rebuild();

    CTreeWidget *tree() const { return m_tree; }
    QToolBar *toolBar() const { return m_toolBar; }
    QAction *action(int index) const { return m_actions[index]; }
    // The objects of the selected rows, in selection order.
    QList<CKoObject *> selectedObjects() const;
    const QList<CKoObject *> &copiedObjects() const { return m_copiedObjects; }
    const QList<CKoObject *> &copiedFixtures() const { return m_copiedFixtures; }
    const QList<CKoObject *> &copiedGroups() const { return m_copiedGroups; }
    // The context menu as onShowContextMenu fills it, not shown.
    QMenu *makeContextMenu();
    // Answers the delete question in place of the box: a QDialogButtonBox
    // standard button; an empty one gives the box back.
    using DeleteQuestion = std::function<int(QWidget *parent)>;
    static void setDeleteQuestion(DeleteQuestion question);
    // Asks the centimetres one unit of a model file stands for, when the
    // file does not say; 0 cancels the import. An empty one asks the user.
    using UnitQuestion = std::function<double(QWidget *parent, const QString &path)>;
    static void setUnitQuestion(UnitQuestion question);
    // The question itself, not shown: its spin box, named "unit", holds the
    // centimetres.
    static QDialog *makeUnitDialog(QWidget *parent, const QString &path);
    // Adds the model file as a new 3D object at its true size; null, after
    // telling the user why, when it gives nothing or the import is cancelled.
    CKoObject *addObjectFromFile(const QString &path);

public slots:
    void onAddObject();
    void onAddGroup();
    void onGroupSelected();
    void onAddFixture();
    void onImportFixture();
    void onDeleteNode();
    void onSortByIndex();
    void onSortByAddress();
    void onSortByName();
    void onCopyNode();
    void onPasteNode();
    void onLibraryProperties();
    void onLibraryReload();
    void onShowContextMenu(const QPoint &point);
    void slot_doubleClick(QTreeWidgetItem *item, int column);

private:
    enum SortOrder { ByIndex, ByAddress, ByName };
    void sortSelectedGroup(SortOrder order);
    bool isGroup(const CKoObject *object) const;
    // The first selected node when it is a fixture with a profile.
    CKoFixture *firstSelectedFixture() const;
    // Every fixture of the fixture's profile rebuilt from it (the caller
    // holds both scene locks); the fixture's observers hear of it.
    static void rebuildProfileFixtures(CKoFixture *fixture);

    QToolBar *m_toolBar = nullptr;
    CTreeWidget *m_tree = nullptr;
    CSelectionModel *m_selectionModel = nullptr;
    CItemDelegate *m_delegate = nullptr;
    QAction *m_actions[ActionCount] = {};
    QList<CKoObject *> m_copiedObjects;
    QList<CKoObject *> m_copiedFixtures;
    QList<CKoObject *> m_copiedGroups;
};
