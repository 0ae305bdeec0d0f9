#pragma once

#include "IUndoCommandView.h"
#include "SetupFixtureActions.h"

#include <QItemSelection>
#include <QList>
#include <QTreeView>

class CFixture;
class QAction;
class QFixtureTreeModel;
class QMenu;

// The LIST tab of the SETUP page: the patch as a table of fixtures, each
// unfolding into its channels. Ticks and names are edited in place and
// become undoable commands; the menu acts on the selected fixtures.
class QControlPatchList : public QTreeView, public IUndoCommandView
{
    Q_OBJECT

public:
    explicit QControlPatchList(QWidget *parent = nullptr);

    // Only stores the list; updateView shows it.
    void setSelectedFixtures(const QList<CFixture *> &fixtures) { m_selection = fixtures; }
    const QList<CFixture *> &selectedFixtures() const { return m_selection; }
    // Rows anew when forced or when the number of fixtures changed, else
    // refreshed in place; the stored selection is shown without a signal.
    void updateView(bool forceRebuild);

    QMenu *contextMenu() const { return m_menu; }
    QMenu *addToGroupMenu() const { return m_addToGroupMenu; }
    QMenu *removeFromGroupMenu() const { return m_removeFromGroupMenu; }
    QAction *pasteAction() const { return m_pasteAction; }

    // "Spot.12" names the fixture "Spot": the number belongs to the
    // fixture, not to its name.
    static QString renamedText(const QString &text);

signals:
    void selectionChanged(QList<CFixture *> lFixtures);

public slots:
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void onDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                       const QVector<int> &roles = QVector<int>());
    void onControlPatchMenuRequested(const QPoint &pos);
    void onSelectAllFixture();
    void onCopyFixture();
    void onPasteFixure();
    void onDuplicateFixture();
    void onRenameFixture();
    void onDeleteFixture();
    void onAddToGroupMenu(QAction *action);
    void onRemoveFromGroupMenu(QAction *action);
    void onCreateGroupAction();
    void OnUpdateView() override;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QAction *addMenuAction(const QString &text, const QList<QKeySequence> &keys, void (QControlPatchList::*slot)());
    // Menu entries for the groups after "All", with the single selected
    // fixture's membership deciding which ones it may take.
    void fillGroupMenus();

    QFixtureTreeModel *m_model;
    QMenu *m_menu;
    QMenu *m_addToGroupMenu;
    QMenu *m_removeFromGroupMenu;
    QAction *m_selectAllAction = nullptr;
    QAction *m_deleteAction = nullptr;
    QAction *m_renameAction = nullptr;
    QAction *m_copyAction = nullptr;
    QAction *m_pasteAction = nullptr;
    QAction *m_duplicateAction = nullptr;
    QAction *m_createGroupAction = nullptr;
    QList<CFixture *> m_selection;
    SetupClipboard m_clipboard;
};
