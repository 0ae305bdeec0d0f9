/*
 * Shows fixture profiles as a tree from several sources: libraries on disk, the certified and the
 * user's own lists of a web service, and the profiles used in the project. Each source has its own
 * item model and filter proxy, and setListMode decides which proxy the view shows. Cloud lists and
 * files arrive through one network manager, whose replies all end in onDownloadFinished. Selecting
 * a row sets m_selectedPath, for a cloud profile only once its file is stored, and startDrag
 * passes that profile on. Several methods let events run while they work and then check whether
 * the panel still exists.
 */
#include "QControlFixtureList.h"

#include "BoldDirectoryItemDelegate.h"
#include "CFPXFixture.h"
#include "CFixture.h"
#include "CShow.h"
#include "ProfileLibrary.h"
#include "COem.h"
#include "QBusyIndicator.h"
#include "QDialogMessage.h"
#include "QGlobalIni.h"
#include "QSortFixtureProxyModel.h"
#include "QTimerLocker.h"
#include "QVexStyle.h"
#include "QtVexGoogleGateway.h"
#include "RemoteFPXInfo.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMultiMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <memory>

namespace {

// The data under this format is a raw pointer written by startDrag, so it means something only
// inside this process and while the profile lives.
const QString kFixtureListMime = QStringLiteral("FPXFixture");

// Each request carries one of these kinds in the QNetworkRequest::User attribute, and
// onDownloadFinished reads it back from the reply to choose what to do with the body.
const QString kCloudPublicKind = QStringLiteral("Certified_FPX_List");
const QString kCloudUserKind = QStringLiteral("User_FPX_List");
const QString kCloudFileKind = QStringLiteral("FPX_File");
// What a download carries besides its kind: the profile's entry, not its
// row, which a list reply may delete before the file arrives. The row is
// found again by the entry's list and uid.
constexpr QNetworkRequest::Attribute kCloudEntryAttribute = QNetworkRequest::Attribute(QNetworkRequest::User + 1);

// The service, the web editor and the program's key with the service. The
// key is never written to the log, nor is the account's token.
const char kCloudServiceSetting[] = "CloudLibrary/ServiceAddress";
const char kCloudEditorSetting[] = "CloudLibrary/EditorAddress";
const char kCloudKeySetting[] = "CloudLibrary/ApiKey";
const char kCloudServiceDefault[] = "https://fixtures.zentrova.example";
const char kCloudEditorDefault[] = "https://editor.zentrova.example";

// Builds an address from a setting and a path. A setting that is no valid address or has no host
// gives way to the built-in one. A path in the setting stays as a prefix without its final slash:
// "/api/" and "/V2/x" give "/api/V2/x". Tolerant mode leaves the escapes of an encoded uid alone;
// the default mode would escape the percent sign again and turn "a%2Fb" into "a%252Fb".
QUrl fixtureListAddress(const char *key, const char *fallback, const QString &path)
{
    const QString text = QGlobalIni().value(QLatin1String(key), QLatin1String(fallback)).toString();
    QUrl url(text);
    if (!url.isValid() || url.host().isEmpty())
        url = QUrl(QLatin1String(fallback));
    QString prefix = url.path();
    if (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    // The path comes percent-encoded where it carries a uid.
    url.setPath(prefix + path, QUrl::TolerantMode);
    return url;
}

QByteArray fixtureListKeyAuthorization()
{
    return "key " + QGlobalIni().value(QLatin1String(kCloudKeySetting)).toString().toUtf8();
}

QByteArray fixtureListBearerAuthorization()
{
    return "bearer " + QtVexGoogleGateway::instance()->accessToken().toUtf8();
}

// A name from the service as one plain folder or file name: separators and
// control characters become "_"; empty when nothing usable is left.
QString fixtureListPlainName(const QString &text)
{
    QString name = text;
    for (QChar &c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    }
    // A leading dot would allow a hidden name or "..", so such a name is refused rather than
    // changed; "a/b" has already become "a_b" above.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return QString();
    return name;
}

// Makes one row for a profile file, its text the lower-case name without the extension. The path
// is stored without the library part when the file lies below it: "/lib/acme/spot.fpx2" in library
// "/lib/" is kept as "acme/spot.fpx2". A file elsewhere keeps its full path.
QStandardItem *fixtureListProfileRow(const QFileInfo &file, const QString &libraryPath)
{
    auto *row = new QStandardItem(file.fileName().toLower().remove(QStringLiteral(".fpx2")));
    row->setEditable(false);
    row->setDragEnabled(true);
    row->setData(QStringLiteral("fixture"), FixtureListRole::Kind);
    QString path = file.absoluteFilePath();
    if (path.startsWith(libraryPath))
        path.remove(0, libraryPath.size());
    row->setData(path, FixtureListRole::Path);
    return row;
}

// Runs on a pool thread: the rows it makes belong to no model until the GUI
// thread attaches the whole tree, so nothing the view or a search does in
// the meantime can see half of it.
QList<QStandardItem *> fixtureListScanFolder(const QString &folder, const QString &libraryPath, bool topLevel)
{
    QList<QStandardItem *> rows;
    const QStringList nameFilter{QStringLiteral("*.fpx2")};
    const QDir dir(folder);
    // QDir::AllDirs ignores the name filter for folders, so the filter restricts only the files
    // listed further down.
    const QFileInfoList subfolders = dir.entryInfoList(nameFilter, QDir::NoDotAndDotDot | QDir::AllDirs);
    for (const QFileInfo &sub : subfolders) {
        const QString name = sub.baseName();
        if (name.toLower() == QLatin1String("icon"))
            continue;
        // downloadPath stores cloud files under _user and _cloud, so these must not show up as
        // brands. Deeper down the same names are ordinary folders.
        if (topLevel
            && (name == QLatin1String("_user") || name == QLatin1String("_cloud") || name == QLatin1String("_temp")))
            continue;
        auto *row = new QStandardItem(name.toUpper());
        row->setDragEnabled(true);
        row->setEditable(false);
        row->setData(topLevel ? QStringLiteral("brand") : QStringLiteral("folder"), FixtureListRole::Kind);
        row->appendRows(fixtureListScanFolder(sub.absoluteFilePath(), libraryPath, false));
        rows << row;
    }
    const QFileInfoList files = dir.entryInfoList(nameFilter, QDir::NoDotAndDotDot | QDir::Files);
    for (const QFileInfo &file : files)
        rows << fixtureListProfileRow(file, libraryPath);
    return rows;
}

QString fixtureListKind(const QStandardItem *item)
{
    return item ? item->data(FixtureListRole::Kind).toString() : QString();
}

} // namespace

// Every mode gets its own model and proxy for the life of the panel, so a change of mode swaps
// only the proxy on show. The busy indicator and the login panel are hidden children laid over the
// view. The local library is scanned before the first mode is set.
QControlFixtureList::QControlFixtureList(QWidget *parent)
    : QTreeView(parent)
    , m_busy(new QBusyIndicator(this))
    , m_logInPanel(new QWidget(this))
    , m_network(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("ControlFixtureList"));
    verticalScrollBar()->setObjectName(QStringLiteral("NoRightBorderScrollBar"));
    setAnimated(true);
    setExpandsOnDoubleClick(true);
    setMinimumHeight(QVexStyle::scaledLength(39));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHeaderHidden(true);
    setItemDelegate(new BoldDirectoryItemDelegate(this));

    for (int mode = 0; mode < ListModeCount; ++mode) {
        m_models[mode] = new QStandardItemModel(0, 1, this);
        m_proxies[mode] = new QSortFixtureProxyModel(this);
        m_proxies[mode]->setSourceModel(m_models[mode]);
    }

    const int margin = QVexStyle::scaledLength(3);
    m_busy->setContentsMargins(margin, margin, margin, margin);
    m_busy->setSize(QVexStyle::scaledLength(44));
    m_busy->hide();

    auto *logIn = new QVBoxLayout(m_logInPanel);
    logIn->setContentsMargins(margin, margin, margin, margin);
    logIn->setSpacing(QVexStyle::scaledLength(10));
    logIn->addStretch(1);
    auto *label = new QLabel(tr("Log in to display your user cloud fixtures"), m_logInPanel);
    label->setObjectName(QStringLiteral("LogInLabel"));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    logIn->addWidget(label);
    auto *buttonRow = new QHBoxLayout;
    auto *button = new QPushButton(tr("Log In").toUpper(), m_logInPanel);
    button->setObjectName(QStringLiteral("DialogBorderlessButton"));
    button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Maximum);
    button->setMinimumWidth(QVexStyle::scaledLength(80));
    buttonRow->addWidget(button);
    logIn->addLayout(buttonRow);
    logIn->addStretch(1);
    m_logInPanel->hide();
    connect(button, &QPushButton::clicked, this, &QControlFixtureList::onLogInClicked);
    connect(m_network, &QNetworkAccessManager::finished, this, &QControlFixtureList::onDownloadFinished);

    rescanLocalLibrary();
    setListMode(LocalMode);
}

QControlFixtureList::~QControlFixtureList() = default;

QSortFixtureProxyModel *QControlFixtureList::proxyModel(int mode) const
{
    return mode >= 0 && mode < ListModeCount ? m_proxies[mode] : nullptr;
}

QStandardItemModel *QControlFixtureList::sourceModel(int mode) const
{
    return mode >= 0 && mode < ListModeCount ? m_models[mode] : nullptr;
}

void QControlFixtureList::showProxy(QSortFixtureProxyModel *proxy)
{
    if (model() != proxy)
        setModel(proxy);
}

// Switches the source on show; asking for the current mode does nothing. A filled public list is
// shown again without a request, while an empty one leaves the view without a model until
// fillCloudList brings the rows. The project list is rebuilt on each switch, since the project's
// fixtures may have changed.
void QControlFixtureList::setListMode(int mode)
{
    if (mode == m_listMode)
        return;
    m_listMode = mode;
    switch (mode) {
    case LocalMode:
        showProxy(m_proxies[LocalMode]);
        expandForFilter();
        m_busy->stop();
        m_logInPanel->hide();
        break;
    case PublicCloudMode:
        m_logInPanel->hide();
        if (m_models[PublicCloudMode]->rowCount() > 0) {
            showProxy(m_proxies[PublicCloudMode]);
            expandForFilter();
            m_busy->stop();
        } else {
            setModel(nullptr);
            requestPublicList();
            m_busy->start(tr("Downloading the list of fixture profiles..."));
        }
        break;
    case UserCloudMode:
        showUserList();
        break;
    case ProjectMode:
        fillProjectList();
        showProxy(m_proxies[ProjectMode]);
        m_busy->stop();
        m_logInPanel->hide();
        break;
    default:
        break;
    }
}

// Chooses among three states of the account. While a login is under way the busy text shows; with
// a valid token the list is requested, and fillCloudList shows it later; otherwise the login panel
// covers the view. The view has no model in the meantime.
void QControlFixtureList::showUserList()
{
    QtVexGoogleGateway *gateway = QtVexGoogleGateway::instance();
    setModel(nullptr);
    if (gateway->isWaitingForToken()) {
        m_busy->start(tr("Waiting for user to log in..."));
        return;
    }
    m_busy->stop();
    if (gateway->isTokenValid()) {
        requestUserList();
        return;
    }
    m_logInPanel->setGeometry(rect());
    m_logInPanel->show();
    m_logInPanel->raise();
}

// Starts a login and shows the waiting overlay at once; accessGranted later triggers
// requestUserList. If the gateway is not waiting after the request, the login either did not start
// or is already granted: showUserList picks what to show, and the refusal appears only when access
// was not granted.
void QControlFixtureList::onLogInClicked()
{
    m_logInPanel->hide();
    m_busy->start(tr("Waiting for user to log in..."));
    QtVexGoogleGateway *gateway = QtVexGoogleGateway::instance();
    const COem *oem = COem::instance();
    gateway->setApplication(QCoreApplication::applicationName(), oem ? oem->GetStringCodeOem() : QString());
    // One connection however often the user clicks: each grant asks for
    // the list once.
    connect(gateway, &QtVexGoogleGateway::accessGranted, this, &QControlFixtureList::requestUserList,
            Qt::UniqueConnection);
    gateway->requestAccessToken(false);
    // A login that could not start leaves nothing to wait for, and says why.
    if (!gateway->isWaitingForToken()) {
        m_busy->stop();
        showUserList();
        if (!gateway->isAccessGranted())
            QDialogMessage::information(this, tr("Log In"), logInRefusal(gateway->client()));
    }
}

// Turns the client's last error into a full sentence for the user. A missing client reads as not
// initialized. NoError can still arrive here when the login did not start, and is then put down to
// the browser.
QString QControlFixtureList::logInRefusal(QrwFarrowbyConnect *client)
{
    const QrwFarrowbyConnect::ConnectError error = client ? client->lastError() : QrwFarrowbyConnect::NotInitialized;
    switch (error) {
    case QrwFarrowbyConnect::NotInitialized:
        return tr("You cannot log in from this installation: it has no online account service set up.");
    case QrwFarrowbyConnect::NoInternet:
        return tr("You cannot log in now: the online account service cannot be reached. Check the Internet "
                  "connection and try again.");
    case QrwFarrowbyConnect::NoError:
        return tr("You cannot log in now: no web browser could be started to show the login page.");
    default:
        return tr("You cannot log in now: %1.").arg(QrwFarrowbyConnect::errorString(error));
    }
}

// The pointer to the reply serves as the flag: the request sets it, and onDownloadFinished clears
// it as one of its last steps.
bool QControlFixtureList::isListPending(int mode) const
{
    if (mode == PublicCloudMode)
        return m_pendingPublic;
    if (mode == UserCloudMode)
        return m_pendingUser;
    return false;
}

// Asks the service for the certified profiles, authorized by the program's key. While a request is
// under way further calls do nothing, so they share one reply. The loop adds the same query item
// once per name, giving "fields=uid&fields=name" and so on.
void QControlFixtureList::requestPublicList()
{
    if (m_pendingPublic)
        return;
    QUrl url = fixtureListAddress(kCloudServiceSetting, kCloudServiceDefault, QStringLiteral("/V2/ProfileLibraries/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("isCertified"), QStringLiteral("true"));
    query.addQueryItem(QStringLiteral("nLimit"), QStringLiteral("-1"));
    for (const char *field : {"uid", "name", "brand", "category", "isValid"})
        query.addQueryItem(QStringLiteral("fields"), QLatin1String(field));
    query.addQueryItem(QStringLiteral("replaceFields"), QStringLiteral("true"));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", fixtureListKeyAuthorization());
    request.setAttribute(QNetworkRequest::User, kCloudPublicKind);
    m_pendingPublic = m_network->get(request);
}

// Works like requestPublicList but asks for the account's own profiles and authorizes itself with
// the account's token. It runs from showUserList, from refresh and on the accessGranted signal, so
// the pending test matters when these come close together.
void QControlFixtureList::requestUserList()
{
    if (m_pendingUser)
        return;
    QUrl url = fixtureListAddress(kCloudServiceSetting, kCloudServiceDefault, QStringLiteral("/V2/ProfileLibraries/"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("ownerUid"), QStringLiteral("mine"));
    query.addQueryItem(QStringLiteral("nLimit"), QStringLiteral("-1"));
    for (const char *field : {"uid", "name", "brand", "category", "isValid", "ownerUid"})
        query.addQueryItem(QStringLiteral("fields"), QLatin1String(field));
    query.addQueryItem(QStringLiteral("replaceFields"), QStringLiteral("true"));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", fixtureListBearerAuthorization());
    request.setAttribute(QNetworkRequest::User, kCloudUserKind);
    m_pendingUser = m_network->get(request);
}

// Requests the file of one cloud profile; a row whose entry has no uid is skipped. The uid is
// percent-encoded because it becomes one part of the path. With an access token the request is
// made for the account, otherwise with the program's key. storeDownload handles the reply.
void QControlFixtureList::downloadProfile(QStandardItem *row)
{
    if (!row)
        return;
    const auto info = row->data(FixtureListRole::RemoteInfo).value<RemoteFPXInfo>();
    if (info.uid.isEmpty())
        return;
    const QString uid = QString::fromLatin1(QUrl::toPercentEncoding(info.uid));
    QNetworkRequest request(fixtureListAddress(kCloudServiceSetting, kCloudServiceDefault,
                                               QStringLiteral("/V2/ProfileLibraries/") + uid
                                                   + QStringLiteral("/Download/fpx2")));
    const bool token = !QtVexGoogleGateway::instance()->accessToken().isEmpty();
    request.setRawHeader("Authorization", token ? fixtureListBearerAuthorization() : fixtureListKeyAuthorization());
    request.setAttribute(QNetworkRequest::User, kCloudFileKind);
    request.setAttribute(kCloudEntryAttribute, QVariant::fromValue(info));
    m_network->get(request);
}

void QControlFixtureList::editProfileOnline(QStandardItem *row)
{
    if (!row)
        return;
    const auto info = row->data(FixtureListRole::RemoteInfo).value<RemoteFPXInfo>();
    const QString uid = QString::fromLatin1(QUrl::toPercentEncoding(info.uid));
    QDesktopServices::openUrl(fixtureListAddress(kCloudEditorSetting, kCloudEditorDefault,
                                                 QStringLiteral("/editor/") + uid + QStringLiteral("/properties")));
}

// Tells whether the rows on show come from the service. In user mode without a token they were
// filled from the disk by fillUserFolderList and carry a path instead of a remote entry, so
// selectionChanged treats them like local rows.
bool QControlFixtureList::cloudRowsOffered() const
{
    return m_listMode == PublicCloudMode
           || (m_listMode == UserCloudMode && !QtVexGoogleGateway::instance()->accessToken().isEmpty());
}

void QControlFixtureList::contextMenuEvent(QContextMenuEvent *event)
{
    QStandardItem *item = currentItem();
    if (!cloudRowsOffered() || fixtureListKind(item) != QLatin1String("fixture"))
        return;
    QMenu menu(this);
    QAction *edit = menu.addAction(tr("Edit profile online..."));
    connect(edit, &QAction::triggered, this, [this, item] { editProfileOnline(item); });
    menu.exec(event->globalPos());
}

// Handles the reply to every request of this panel. Wherever events run the panel may be deleted,
// and with it the network manager and the reply, so alive is tested before anything is touched
// again. The pending pointers are cleared only after the handler, so no second request for a list
// starts while its rows are still being filled in.
void QControlFixtureList::onDownloadFinished(QNetworkReply *pReply)
{
    const QPointer<QControlFixtureList> alive(this);
    const QString kind = pReply->request().attribute(QNetworkRequest::User).toString();
    QTimerLocker::processEventsWhenFree(QEventLoop::AllEvents);
    if (!alive)
        return;
    const QByteArray body = pReply->readAll();
    QTimerLocker::processEventsWhenFree(QEventLoop::AllEvents);
    if (!alive)
        return;
    if (body.isNull() || pReply->error() != QNetworkReply::NoError) {
        m_busy->stop();
        showDownloadError(pReply, body);
    } else if (kind == kCloudPublicKind) {
        fillCloudList(PublicCloudMode, body);
    } else if (kind == kCloudUserKind) {
        fillCloudList(UserCloudMode, body);
    } else if (kind == kCloudFileKind) {
        storeDownload(pReply, body);
    }
    if (!alive)
        return;
    if (pReply == m_pendingPublic)
        m_pendingPublic = nullptr;
    if (pReply == m_pendingUser)
        m_pendingUser = nullptr;
    pReply->deleteLater();
}

// Prefers the service's own explanation. The body of a failed reply may hold an "errors" array, of
// which the first entry is shown; "text" fills in when "message" is empty. A body that is not JSON
// gives an empty array, and the text of the network error is used instead.
void QControlFixtureList::showDownloadError(const QNetworkReply *reply, const QByteArray &body)
{
    if (reply->error() == QNetworkReply::HostNotFoundError) {
        QDialogMessage::informationToMainWindow(QCoreApplication::applicationName(),
                                                tr("Host not found. Check your internet connection."));
        return;
    }
    const QJsonArray errors = QJsonDocument::fromJson(body).object().value(QStringLiteral("errors")).toArray();
    if (errors.isEmpty()) {
        QDialogMessage::informationToMainWindow(tr("Download Error"), reply->errorString());
        return;
    }
    const QJsonObject error = errors.first().toObject();
    const QString message = error.value(QStringLiteral("message")).toString();
    const QJsonValue code = error.value(QStringLiteral("code"));
    // The service sends the code as text; a plain number reads the same.
    const QString codeText = code.isDouble() ? QString::number(code.toDouble()) : code.toString();
    QDialogMessage::informationToMainWindow(
        tr("Download Error"), QStringLiteral("Error code ") + codeText
                                  + QStringLiteral(" : ")
                                  + (message.isEmpty() ? error.value(QStringLiteral("text")).toString() : message));
}

// Rebuilds one cloud list from a reply. The entries are first collected by brand and then turned
// into rows: brand, category and profile for the public list, category and profile for the user's.
// Entries not marked valid are skipped, and a profile without a category hangs directly under its
// brand or the root.
void QControlFixtureList::fillCloudList(int mode, const QByteArray &body)
{
    const QPointer<QControlFixtureList> alive(this);
    const bool user = mode == UserCloudMode;
    QMultiMap<QString, RemoteFPXInfo> byBrand;
    const QJsonArray entries = QJsonDocument::fromJson(body).object().value(QStringLiteral("data")).toArray();
    for (const QJsonValue &value : entries) {
        // Events run between entries so that a long list does not freeze the window. Only local
        // data is touched in this loop, so the alive test is enough; the second loop writes to the
        // model and must also compare the generation.
        QTimerLocker::processEventsWhenFree(QEventLoop::AllEvents);
        if (!alive)
            return;
        const QJsonObject entry = value.toObject();
        if (!entry.value(QStringLiteral("isValid")).toBool())
            continue;
        RemoteFPXInfo info;
        info.name = entry.value(QStringLiteral("name")).toString();
        info.brand = entry.value(QStringLiteral("brand")).toString();
        info.category = entry.value(QStringLiteral("category")).toString();
        info.uid = entry.value(QStringLiteral("uid")).toString();
        info.userProfile = user;
        byBrand.insert(info.brand, info);
    }

    QStandardItemModel *model = m_models[mode];
    model->clear();
    // The number of this filling. Any later rebuild of the same list, here or in
    // fillUserFolderList, raises it, and this call then stops before touching rows that clear has
    // deleted.
    const int generation = ++m_generation[mode];
    QStandardItem *root = model->invisibleRootItem();
    for (const QString &brand : byBrand.uniqueKeys()) {
        QTimerLocker::processEventsWhenFree(QEventLoop::AllEvents);
        // Events let through may have closed the panel or rebuilt the list.
        if (!alive || m_generation[mode] != generation)
            return;
        QStandardItem *place = root;
        if (!user) {
            place = new QStandardItem(brand.toUpper());
            place->setData(QStringLiteral("brand"), FixtureListRole::Kind);
            place->setDragEnabled(true);
            root->appendRow(place);
        }
        QHash<QString, QStandardItem *> folders;
        // values() gives the most recently inserted first; the rows are
        // inserted first in turn, so they end up in the service's order.
        const QList<RemoteFPXInfo> infos = byBrand.values(brand);
        for (const RemoteFPXInfo &info : infos) {
            QStandardItem *folder = place;
            if (!info.category.isEmpty()) {
                const QString text = info.category.toUpper();
                // Within a brand there is one folder for each upper-case text, so "Spot" and
                // "SPOT" share a row.
                folder = folders.value(text);
                if (!folder) {
                    folder = new QStandardItem(text);
                    folder->setData(QStringLiteral("folder"), FixtureListRole::Kind);
                    folder->setDragEnabled(true);
                    place->appendRow(folder);
                    folders.insert(text, folder);
                }
            }
            auto *row = new QStandardItem(QFileInfo(info.name).fileName().toLower());
            row->setData(QVariant::fromValue(info), FixtureListRole::RemoteInfo);
            row->setData(QStringLiteral("fixture"), FixtureListRole::Kind);
            row->setEditable(false);
            folder->insertRow(0, row);
        }
    }
    QSortFixtureProxyModel *proxy = m_proxies[mode];
    if (!m_searchText.isEmpty())
        proxy->setFilterFixedString(m_searchText);
    // The reply may arrive after the user has moved to another mode. The model is filled all the
    // same, but the view and the overlay change only if this list is still on show.
    if (m_listMode == mode) {
        m_busy->stop();
        showProxy(proxy);
        expandForFilter();
        if (user)
            m_logInPanel->hide();
    }
}

// Builds the path a download is stored under, or an empty one when a name is unusable. A public
// profile "Wash 1" of brand "A/B" in category "Spot" becomes "_cloud/A_B/Spot/Wash 1.fpx2" below
// the library; the user's own profile leaves the brand out and becomes "_user/Spot/Wash 1.fpx2".
QString QControlFixtureList::downloadPath(const QString &library, const QString &name, const QString &brand,
                                          const QString &category, bool userProfile)
{
    QString folder = library;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    const QString base = folder + (userProfile ? QStringLiteral("_user") : QStringLiteral("_cloud"));
    QString path = base + QLatin1Char('/');
    if (!userProfile) {
        const QString plainBrand = fixtureListPlainName(brand);
        if (plainBrand.isEmpty())
            return QString();
        path += plainBrand + QLatin1Char('/');
    }
    if (!category.isEmpty()) {
        const QString plainCategory = fixtureListPlainName(category);
        if (plainCategory.isEmpty())
            return QString();
        path += plainCategory + QLatin1Char('/');
    }
    const QString plainName = fixtureListPlainName(name);
    if (plainName.isEmpty())
        return QString();
    path += plainName + QStringLiteral(".fpx2");
    // Plain names cannot climb out; this holds the line should that change.
    if (!QDir::cleanPath(path).startsWith(QDir::cleanPath(base) + QLatin1Char('/')))
        return QString();
    return path;
}

// Searches the tree level by level for the profile with this uid. Rows that are not profiles are
// queued for their children. Profile rows are compared but not entered, so the mode rows below
// them are not looked at. An empty uid finds nothing.
QStandardItem *QControlFixtureList::findCloudRow(int mode, const QString &uid) const
{
    QStandardItemModel *model = sourceModel(mode);
    if (!model || uid.isEmpty())
        return nullptr;
    QList<QStandardItem *> pending{model->invisibleRootItem()};
    while (!pending.isEmpty()) {
        QStandardItem *item = pending.takeFirst();
        for (int row = 0; row < item->rowCount(); ++row) {
            QStandardItem *child = item->child(row);
            if (fixtureListKind(child) == QLatin1String("fixture")) {
                if (child->data(FixtureListRole::RemoteInfo).value<RemoteFPXInfo>().uid == uid)
                    return child;
            } else {
                pending.append(child);
            }
        }
    }
    return nullptr;
}

// Writes a downloaded profile to disk and makes it the selected one. An older file of the same
// name is removed first, and so is a new one whose write fails part way. The stored file is then
// read back to learn its modes, and patchListSelectionChanged is emitted, which selectionChanged
// held back for a cloud profile.
void QControlFixtureList::storeDownload(const QNetworkReply *reply, const QByteArray &body)
{
    const auto info = reply->request().attribute(kCloudEntryAttribute).value<RemoteFPXInfo>();
    const QString library = profileUserLibraryPath();
    QDir().mkpath(library);
    const QString path = downloadPath(library, info.name, info.brand, info.category, info.userProfile);
    QFile file(path);
    bool written = false;
    if (!path.isEmpty() && QDir().mkpath(QFileInfo(path).absolutePath())) {
        QFile::remove(path);
        // The body waits in the file's buffer: only the flush tells that it
        // reached the disk.
        written = file.open(QIODevice::WriteOnly) && file.write(body) == body.size() && file.flush();
        file.close();
        if (!written)
            QFile::remove(path);
    }
    if (!written) {
        m_selectedPath.clear();
        QDialogMessage::informationToMainWindow(QCoreApplication::applicationName(),
                                                tr("Cannot write the downloaded file on your computer.")
                                                    + QLatin1Char('\n') + path + QStringLiteral("\n\n")
                                                    + tr("Check your folder permission."));
        return;
    }
    m_selectedPath = path;
    const CFPXFixture profile(path, true);
    // The list may have been rebuilt without the entry: the file is kept,
    // and shows when the entry comes back.
    QStandardItem *row = findCloudRow(info.userProfile ? UserCloudMode : PublicCloudMode, info.uid);
    // With fewer than two modes there is nothing to choose, so the row only gets a tooltip with
    // the channel count; several modes become child rows. hasChildren keeps them from being added
    // again when the same profile is downloaded twice.
    if (row && profile.modeCount() < 2) {
        row->setToolTip(profile.fileBaseName()
                        + QStringLiteral(" (%0 channels)").arg(profile.channelCount(CFPXFixture::CurrentMode)));
    } else if (row && !row->hasChildren()) {
        row->setDragEnabled(true);
        QList<QStandardItem *> modes;
        for (int index = 1; index <= profile.modeCount(); ++index) {
            auto *modeRow = new QStandardItem(QStringLiteral("Mode %1").arg(index));
            modeRow->setEditable(false);
            modeRow->setData(path, FixtureListRole::Path);
            modeRow->setData(QStringLiteral("mode"), FixtureListRole::Kind);
            modes << modeRow;
        }
        row->appendRows(modes);
    }
    emit patchListSelectionChanged();
}

void QControlFixtureList::onOfflineClicked()
{
    fillUserFolderList();
    showProxy(m_proxies[UserCloudMode]);
    m_logInPanel->hide();
}

// Fills the user list from the disk for use without a login. The generation is raised so that a
// fillCloudList still working on this model stops at its next check.
void QControlFixtureList::fillUserFolderList()
{
    QStandardItemModel *model = m_models[UserCloudMode];
    model->clear();
    ++m_generation[UserCloudMode];
    const QString library = profileUserLibraryPath();
    const QFileInfoList files = QDir(library + QStringLiteral("_user"))
                                    .entryInfoList({QStringLiteral("*.fpx2")}, QDir::NoDotAndDotDot | QDir::Files);
    for (const QFileInfo &file : files)
        model->appendRow(fixtureListProfileRow(file, library));
}

// Rebuilds the local list from a scan on a pool thread, while a nested event loop keeps the window
// responsive. Since events run, this method can be entered again: m_scanning turns such a call
// into a request for one more round. The model stays empty until the whole tree is ready.
void QControlFixtureList::rescanLocalLibrary()
{
    // An import during a scan (from a dialog the wait loop let through)
    // asks again; the running call scans once more when it is done.
    if (m_scanning) {
        m_rescanRequested = true;
        return;
    }
    m_scanning = true;
    QStandardItemModel *model = m_models[LocalMode];
    do {
        m_rescanRequested = false;
        model->clear();
        // The shipped library and, beside it, the user's own (its imports).
        const QStringList libraries = profileLibraryPaths();
        QFuture<QList<QStandardItem *>> scan = QtConcurrent::run([libraries] {
            QList<QStandardItem *> rows;
            for (const QString &library : libraries)
                rows << fixtureListScanFolder(library, library, true);
            return rows;
        });
        // Events keep flowing (the busy overlay turns) while waiting for this
        // scan alone: other pool tasks may run as long as they like.
        QFutureWatcher<QList<QStandardItem *>> watcher;
        QEventLoop loop;
        connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(scan);
        const QPointer<QControlFixtureList> alive(this);
        // The watcher reports the end through the event loop, so a scan that ends between this
        // test and exec still makes the loop quit.
        if (!scan.isFinished())
            loop.exec();
        const QList<QStandardItem *> rows = scan.result();
        // The events let through may have closed the panel.
        if (!alive) {
            // The rows belong to no model yet, so they must be deleted by hand.
            qDeleteAll(rows);
            return;
        }
        if (m_rescanRequested) {
            // This result is out of date. continue jumps to the loop condition, which is true
            // here, so a new scan follows.
            qDeleteAll(rows);
            continue;
        }
        // One row at a time: a list of rows joins the model without the
        // rows below them, whose items would then not know their model.
        for (QStandardItem *row : rows)
            model->appendRow(row);
        model->sort(0, Qt::AscendingOrder);
    } while (m_rescanRequested);
    m_scanning = false;
}

// Lists the profiles that fixtures of the project use. If several used profiles share a path, only
// the first gets a row. Without a project the list is left empty.
void QControlFixtureList::fillProjectList()
{
    QStandardItemModel *model = m_models[ProjectMode];
    model->clear();
    const CShow *show = CShow::instance();
    if (!show)
        return;
    QSet<const CFPXFixture *> used;
    for (const CFixture *fixture : show->GetFixtures())
        used.insert(fixture->profile());
    QSet<QString> kept;
    for (const CFPXFixture *profile : show->profiles()) {
        if (!used.contains(profile) || kept.contains(profile->path()))
            continue;
        kept.insert(profile->path());
        auto *row = new QStandardItem(profile->fileBaseName());
        row->setEditable(false);
        row->setDragEnabled(true);
        row->setData(QStringLiteral("fixture"), FixtureListRole::Kind);
        row->setData(profile->path(), FixtureListRole::Path);
        model->appendRow(row);
    }
}

// Remembers the text and filters the lists. A cloud list without rows is left alone; fillCloudList
// applies a non-empty text when the rows arrive.
void QControlFixtureList::onSearch(const QString &text)
{
    m_searchText = text;
    m_proxies[LocalMode]->setFilterFixedString(text);
    for (int mode : {PublicCloudMode, UserCloudMode}) {
        if (m_models[mode]->rowCount() > 0)
            m_proxies[mode]->setFilterFixedString(text);
    }
    m_proxies[ProjectMode]->setFilterFixedString(text);
    expandForFilter();
}

// With a filter, opens the top rows and their children, so that matches inside a brand's folders
// are in sight; without one, everything is closed. Does nothing while the view has no model.
void QControlFixtureList::expandForFilter()
{
    auto *proxy = qobject_cast<QSortFixtureProxyModel *>(model());
    if (!proxy)
        return;
    if (proxy->filterRegExp().pattern().isEmpty()) {
        collapseAll();
        return;
    }
    for (int row = 0; row < proxy->rowCount(); ++row) {
        const QModelIndex top = proxy->index(row, 0);
        expand(top);
        for (int child = 0; child < proxy->rowCount(top); ++child)
            expand(proxy->index(child, 0, top));
    }
}

// The view's index belongs to the proxy and must be mapped to the source model before the item is
// looked up. Returns null without a model or a current row.
QStandardItem *QControlFixtureList::currentItem() const
{
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(model());
    if (!proxy)
        return nullptr;
    auto *source = qobject_cast<QStandardItemModel *>(proxy->sourceModel());
    return source ? source->itemFromIndex(proxy->mapToSource(currentIndex())) : nullptr;
}

// A mode row's place under its profile is the mode index: "Mode 3" is row 2. Any other row, the
// profile itself included, gives 0, the same as "Mode 1". The row is that of the source model, so
// the proxy's sorting does not matter.
int QControlFixtureList::modeIndexOf(const QStandardItem *item)
{
    if (item && fixtureListKind(item->parent()) == QLatin1String("fixture"))
        return item->row();
    return 0;
}

// Turns a selection into m_selectedPath and announces it with patchListSelectionChanged. A folder
// has no path and so clears it, which leaves startDrag nothing to offer. For a cloud profile only
// the download starts here; path and signal follow in storeDownload.
void QControlFixtureList::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    if (!selectionModel() || !selectionModel()->hasSelection()) {
        if (selectionModel())
            selectionModel()->clearSelection();
        m_selectedPath.clear();
        emit patchListSelectionChanged();
    } else if (QStandardItem *item = currentItem()) {
        const QString path = item->data(FixtureListRole::Path).toString();
        if (m_listMode == ProjectMode) {
            // The path counts only if the project still holds a profile with it, so it is cleared
            // before the search.
            m_selectedPath.clear();
            if (const CShow *show = CShow::instance()) {
                for (const CFPXFixture *profile : show->profiles()) {
                    if (profile->path() != path)
                        continue;
                    item->setToolTip(profile->fileBaseName()
                                     + QStringLiteral(" (%0 channels)").arg(profile->channelCount(CFPXFixture::CurrentMode)));
                    m_selectedPath = path;
                }
            }
            emit patchListSelectionChanged();
        } else if (cloudRowsOffered()) {
            if (fixtureListKind(item) == QLatin1String("fixture")) {
                // The profile is chosen when its file has arrived.
                downloadProfile(item);
            } else {
                m_selectedPath = path;
                emit patchListSelectionChanged();
            }
        } else if (m_listMode == LocalMode || m_listMode == UserCloudMode) {
            // Folders carry no path and are passed over; only a row that stands for a file has its
            // profile read.
            if (!item->data(FixtureListRole::Path).isNull()) {
                const CFPXFixture profile(path, true);
                if (profile.modeCount() < 2) {
                    item->setToolTip(profile.fileBaseName()
                                     + QStringLiteral(" (%0 channels)").arg(profile.channelCount(CFPXFixture::CurrentMode)));
                } else if (!item->hasChildren()
                           && (!item->parent() || item->parent()->data(FixtureListRole::Path).toString() != path)) {
                    // A mode row has the same path as its parent, and the test above uses this to
                    // stop it from getting mode rows of its own.
                    QList<QStandardItem *> modes;
                    for (int mode = 1; mode <= profile.modeCount(); ++mode) {
                        auto *row = new QStandardItem(QStringLiteral("Mode %1").arg(mode));
                        row->setEditable(false);
                        row->setData(path, FixtureListRole::Path);
                        row->setData(QStringLiteral("mode"), FixtureListRole::Kind);
                        modes << row;
                    }
                    item->appendRows(modes);
                }
            }
            m_selectedPath = path;
            emit patchListSelectionChanged();
        }
    }
    QTreeView::selectionChanged(selected, deselected);
}

// A double click is passed on only for a row that can be used as it is: a mode, or a profile
// without mode rows. Any other row is opened or closed here, and the base class with its
// doubleClicked signal is not reached.
void QControlFixtureList::mouseDoubleClickEvent(QMouseEvent *event)
{
    QStandardItem *item = currentItem();
    if (!item)
        return;
    const QString kind = fixtureListKind(item);
    if ((kind == QLatin1String("fixture") && !item->hasChildren()) || kind == QLatin1String("mode")) {
        QTreeView::mouseDoubleClickEvent(event);
        return;
    }
    setExpanded(currentIndex(), !isExpanded(currentIndex()));
}

void QControlFixtureList::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        emit enterKeyPressed();
        return;
    }
    QTreeView::keyPressEvent(event);
}

// Starts a drag that carries a profile pointer. Without a selected path an empty drag with no
// allowed action runs. The mime data is attached first and filled afterwards, which works because
// the drag holds the same object.
void QControlFixtureList::startDrag(Qt::DropActions supportedActions)
{
    Q_UNUSED(supportedActions)
    auto *drag = new QDrag(this);
    auto *mime = new QMimeData;
    drag->setMimeData(mime);
    if (m_selectedPath.isEmpty()) {
        drag->exec(Qt::IgnoreAction);
        return;
    }
    CShow *show = CShow::instance();
    CFPXFixture *profile = show ? show->GetProfile(m_selectedPath, modeIndexOf(currentItem())) : nullptr;
    if (profile) {
        // The patch grid lives in this process and reads the pointer back.
        const quint64 address = quint64(quintptr(profile));
        mime->setData(kFixtureListMime, QByteArray(reinterpret_cast<const char *>(&address), sizeof(address)));
    }
    drag->exec(Qt::MoveAction);
}

void QControlFixtureList::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(kFixtureListMime))
        event->accept();
    else
        event->ignore();
}

// Both overlays cover the whole view and are in no layout, so they are resized by hand.
void QControlFixtureList::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    m_busy->setGeometry(rect());
    m_logInPanel->setGeometry(rect());
}

// Reloads the list on show. A running overlay means that work is still under way, so the call is
// ignored. The local scan is over when rescanLocalLibrary returns and the overlay can stop here;
// for the cloud lists it is left running, to be stopped when the reply is handled.
void QControlFixtureList::refresh()
{
    if (m_busy->isRunning())
        return;
    if (m_listMode == LocalMode) {
        m_busy->start(tr("Update Local Library..."));
        rescanLocalLibrary();
        m_busy->stop();
    } else if (m_listMode == PublicCloudMode) {
        m_busy->start(tr("Update Cloud Library..."));
        requestPublicList();
    } else if (m_listMode == UserCloudMode && QtVexGoogleGateway::instance()->isTokenValid()) {
        m_busy->start(tr("Update User Library..."));
        requestUserList();
    }
}

#include "moc_QControlFixtureList.cpp"
