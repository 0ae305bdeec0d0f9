#pragma once

#include <QTreeView>

class QBusyIndicator;
class QSortFixtureProxyModel;
class QStandardItem;
class QStandardItemModel;

// The tree the user picks a fixture profile from: the local library, the
// public and the user cloud lists, or the profiles the project uses. Each
// list keeps its own model and filtering proxy; the view shows one of them.
class QControlFixtureList : public QTreeView
{
    Q_OBJECT

public:
    enum ListMode { LocalMode = 0, PublicCloudMode = 1, UserCloudMode = 2, ProjectMode = 3, ListModeCount = 4 };

    explicit QControlFixtureList(QWidget *parent = nullptr);
    ~QControlFixtureList() override;

    void setListMode(int mode);
    int listMode() const { return m_listMode; }
    // Null for a value that is no list mode.
    QSortFixtureProxyModel *proxyModel(int mode) const;
    QStandardItemModel *sourceModel(int mode) const;
    QString selectedPath() const { return m_selectedPath; }
    // The source item of the current row; null without a model.
    QStandardItem *currentItem() const;

    void refresh();
    void rescanLocalLibrary();
    void fillProjectList();
    void showUserList();

    QBusyIndicator *busyIndicator() const { return m_busy; }
    QWidget *logInPanel() const { return m_logInPanel; }

    // The mode a row asks the show for: a mode row's number under its
    // profile, else the profile's first mode.
    static int modeIndexOf(const QStandardItem *item);

signals:
    void enterKeyPressed();
    void patchListSelectionChanged();

public slots:
    void onSearch(const QString &text);
    // The cloud log-in is not wired yet: the panel's button does nothing.
    void onLogInClicked();
    void onOfflineClicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void showProxy(QSortFixtureProxyModel *proxy);
    void expandForFilter();
    void fillUserFolderList();
    QModelIndex currentSourceIndex() const;

    QStandardItemModel *m_models[ListModeCount];
    QSortFixtureProxyModel *m_proxies[ListModeCount];
    int m_listMode = -1;
    QString m_selectedPath;
    QString m_searchText;
    QBusyIndicator *m_busy;
    QWidget *m_logInPanel;
    bool m_scanning = false;
    bool m_rescanRequested = false;
};
