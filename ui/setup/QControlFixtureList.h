#pragma once

#include <QPointer>
#include <QTreeView>

class QBusyIndicator;
class QNetworkAccessManager;
class QrwFarrowbyConnect;
class QNetworkReply;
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

    // The cloud lists: one request of each list in flight at a time.
    void requestPublicList();
    void requestUserList();
    // Fetches a cloud row's profile into the library; the row is looked up
    // again when the file arrives, since a list reply may rebuild the tree
    // in the meantime.
    void downloadProfile(QStandardItem *row);
    void editProfileOnline(QStandardItem *row);
    // Rebuilds a cloud list (public or user mode) from the body of its
    // reply; a body that is no JSON leaves the list empty.
    void fillCloudList(int mode, const QByteArray &body);
    bool isListPending(int mode) const;

    // Where downloads of a cloud list go: the library's "_user" or
    // "_cloud/<brand>" with the category below; empty, with the reason
    // shown, when a name from the service is no plain file name.
    static QString downloadPath(const QString &library, const QString &name, const QString &brand,
                                const QString &category, bool userProfile);

    QBusyIndicator *busyIndicator() const { return m_busy; }
    QWidget *logInPanel() const { return m_logInPanel; }

    // The mode a row asks the show for: a mode row's number under its
    // profile, else the profile's first mode.
    static int modeIndexOf(const QStandardItem *item);
    // Why a login did not start, for the person who asked for it.
    static QString logInRefusal(QrwFarrowbyConnect *client);

signals:
    void enterKeyPressed();
    void patchListSelectionChanged();

public slots:
    void onSearch(const QString &text);
    void onLogInClicked();
    void onDownloadFinished(QNetworkReply *pReply);
    void onOfflineClicked();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected) override;
    void startDrag(Qt::DropActions supportedActions) override;

private:
    void showProxy(QSortFixtureProxyModel *proxy);
    void expandForFilter();
    void fillUserFolderList();
    void storeDownload(const QNetworkReply *reply, const QByteArray &body);
    void showDownloadError(const QNetworkReply *reply, const QByteArray &body);
    QStandardItem *findCloudRow(int mode, const QString &uid) const;
    bool cloudRowsOffered() const;

    QStandardItemModel *m_models[ListModeCount];
    QSortFixtureProxyModel *m_proxies[ListModeCount];
    int m_listMode = -1;
    QString m_selectedPath;
    QString m_searchText;
    QBusyIndicator *m_busy;
    QWidget *m_logInPanel;
    QNetworkAccessManager *m_network;
    QPointer<QNetworkReply> m_pendingPublic;
    QPointer<QNetworkReply> m_pendingUser;
    // Counts the rebuilds of each model, so that a rebuild that lets events
    // through sees whether another one cleared the model meanwhile.
    int m_generation[ListModeCount] = {};
    bool m_scanning = false;
    bool m_rescanRequested = false;
};
