#include "QControlFixtureList.h"

#include "BoldDirectoryItemDelegate.h"
#include "CFPXFixture.h"
#include "CFixture.h"
#include "CShow.h"
#include "ProfileLibrary.h"
#include "QBusyIndicator.h"
#include "QSortFixtureProxyModel.h"
#include "QVexStyle.h"

#include <QCoreApplication>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <QtConcurrent>

#include <memory>

namespace {

const QString kFixtureListMime = QStringLiteral("FPXFixture");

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
    const QFileInfoList subfolders = dir.entryInfoList(nameFilter, QDir::NoDotAndDotDot | QDir::AllDirs);
    for (const QFileInfo &sub : subfolders) {
        const QString name = sub.baseName();
        if (name.toLower() == QLatin1String("icon"))
            continue;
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

QControlFixtureList::QControlFixtureList(QWidget *parent)
    : QTreeView(parent)
    , m_busy(new QBusyIndicator(this))
    , m_logInPanel(new QWidget(this))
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
        } else {
            // The cloud list is not requested yet: the mode shows an empty
            // tree.
            setModel(nullptr);
        }
        m_busy->stop();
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

void QControlFixtureList::showUserList()
{
    // Nobody can be logged in yet: the mode offers the log-in.
    m_busy->stop();
    setModel(nullptr);
    m_logInPanel->setGeometry(rect());
    m_logInPanel->show();
    m_logInPanel->raise();
}

void QControlFixtureList::onLogInClicked()
{
}

void QControlFixtureList::onOfflineClicked()
{
    fillUserFolderList();
    showProxy(m_proxies[UserCloudMode]);
    m_logInPanel->hide();
}

void QControlFixtureList::fillUserFolderList()
{
    QStandardItemModel *model = m_models[UserCloudMode];
    model->clear();
    const QString library = profileLibraryPath();
    const QFileInfoList files = QDir(library + QStringLiteral("_user"))
                                    .entryInfoList({QStringLiteral("*.fpx2")}, QDir::NoDotAndDotDot | QDir::Files);
    for (const QFileInfo &file : files)
        model->appendRow(fixtureListProfileRow(file, library));
}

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
        const QString library = profileLibraryPath();
        QFuture<QList<QStandardItem *>> scan
            = QtConcurrent::run([library] { return fixtureListScanFolder(library, library, true); });
        // Events keep flowing (the busy overlay turns) while waiting for this
        // scan alone: other pool tasks may run as long as they like.
        QFutureWatcher<QList<QStandardItem *>> watcher;
        QEventLoop loop;
        connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        watcher.setFuture(scan);
        const QPointer<QControlFixtureList> alive(this);
        if (!scan.isFinished())
            loop.exec();
        const QList<QStandardItem *> rows = scan.result();
        // The events let through may have closed the panel.
        if (!alive) {
            qDeleteAll(rows);
            return;
        }
        if (m_rescanRequested) {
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

QModelIndex QControlFixtureList::currentSourceIndex() const
{
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(model());
    if (!proxy)
        return QModelIndex();
    return proxy->mapToSource(currentIndex());
}

QStandardItem *QControlFixtureList::currentItem() const
{
    auto *proxy = qobject_cast<QSortFilterProxyModel *>(model());
    if (!proxy)
        return nullptr;
    auto *source = qobject_cast<QStandardItemModel *>(proxy->sourceModel());
    return source ? source->itemFromIndex(proxy->mapToSource(currentIndex())) : nullptr;
}

int QControlFixtureList::modeIndexOf(const QStandardItem *item)
{
    if (item && fixtureListKind(item->parent()) == QLatin1String("fixture"))
        return item->row();
    return 0;
}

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
        } else if (m_listMode == LocalMode || m_listMode == UserCloudMode) {
            if (!item->data(FixtureListRole::Path).isNull()) {
                const CFPXFixture profile(path, true);
                if (profile.modeCount() < 2) {
                    item->setToolTip(profile.fileBaseName()
                                     + QStringLiteral(" (%0 channels)").arg(profile.channelCount(CFPXFixture::CurrentMode)));
                } else if (!item->hasChildren()
                           && (!item->parent() || item->parent()->data(FixtureListRole::Path).toString() != path)) {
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
        } else if (fixtureListKind(item) != QLatin1String("fixture")) {
            // A cloud profile is downloaded before it can be chosen; the
            // download is not there yet.
            m_selectedPath = path;
            emit patchListSelectionChanged();
        }
    }
    QTreeView::selectionChanged(selected, deselected);
}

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

void QControlFixtureList::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    m_busy->setGeometry(rect());
    m_logInPanel->setGeometry(rect());
}

void QControlFixtureList::refresh()
{
    if (m_busy->isRunning())
        return;
    if (m_listMode == LocalMode) {
        m_busy->start(tr("Update Local Library..."));
        rescanLocalLibrary();
        m_busy->stop();
    }
}

#include "moc_QControlFixtureList.cpp"
