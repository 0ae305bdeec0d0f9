/*
 * Lists the missing files of a project and repairs them one by one through Browse or in bulk
 * through a folder search. A search copies the wanted names into a shared object, a pool thread
 * walks the tree and posts folders and finds there, and the GUI thread collects them in a loop,
 * repairs the records and keeps handling events meanwhile. While m_searching is set, rows don't
 * read their records and Browse does nothing, because repaired records are deleted before the rows
 * are matched again by updateList.
 */
#include "QtVexBrokenLinkFixerView.h"

#include "QBusyIndicator.h"
#include "QDialogMessage.h"
#include "QElideLabel.h"
#include "QGlobalIni.h"
#include "QGroupBoxWidget.h"
#include "QTimerLocker.h"
#include "QVexApplication.h"
#include "QVexStyle.h"
#include "QtVexWord.h"
#include "SBrokenLink.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMutex>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <QStandardPaths>
#include <QStyleOption>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QWaitCondition>

#include <memory>
#include <utility>

namespace {

const char kMediaSearchFolderKey[] = "mediaSearchFolder";

// One search through a folder tree, shared by the pool thread that walks the
// folders and the GUI thread that applies what it finds. The pool thread
// only reads the file system: the records, the rows and the project objects
// they point at are never touched there.
class BrokenLinkSearch
{
public:
    // The name is copied out of the record so that the pool thread needn't follow link, which it
    // merely carries along as a key for the GUI thread.
    struct Wanted
    {
        SBrokenLink *link;
        QString fileName;
    };
    struct Found
    {
        SBrokenLink *link;
        QString path;
    };

    explicit BrokenLinkSearch(QList<Wanted> wanted) : m_wanted(std::move(wanted)) {}

    // Pool thread. root ends with "/".
    void run(const QString &root)
    {
        // The end is announced after the walk and under the lock, so a caller that sees m_finished
        // also gets the last finds in the same call.
        searchIn(root);
        QMutexLocker lock(&m_mutex);
        m_finished = true;
        m_news.wakeAll();
    }

    // GUI thread: waits at most ms for news, then hands over the folders
    // entered and the files found so far. True once the search has ended and
    // all it found was handed over.
    bool takeNews(int ms, QStringList &folders, QList<Found> &found)
    {
        QMutexLocker lock(&m_mutex);
        // No loop around the wait: an early wake-up just hands over empty lists, and the caller
        // asks again.
        if (!m_finished && m_folders.isEmpty() && m_found.isEmpty())
            m_news.wait(&m_mutex, ulong(ms));
        // Emptied under the lock, so each find is handed over once.
        folders = std::exchange(m_folders, {});
        found = std::exchange(m_found, {});
        return m_finished;
    }

private:
    // Depth first: the first folder in this order that holds a wanted name
    // repairs every record of that name.
    void searchIn(const QString &folder)
    {
        // Linked folders are listed like any other; one linking back to a
        // parent would walk the same tree again and again.
        const QString canonical = QFileInfo(folder).canonicalFilePath();
        // The canonical path is empty for a folder that doesn't exist, so a search folder that has
        // gone ends the search with no finds.
        if (canonical.isEmpty() || m_visited.contains(canonical))
            return;
        m_visited.insert(canonical);
        qDebug().noquote() << QStringLiteral("Looking in  ") + folder;
        post([&] { m_folders << QDir(folder).dirName(); });

        // The index moves on after a miss but stays after a find, since removeAt shifts the next
        // entry into its place. With a.wav, b.png, a.wav wanted and a.wav in this folder, entry 0
        // is found and removed, b.png is missed at 0, and the second a.wav is found at 1, which
        // leaves b.png for the subfolders.
        for (int i = 0; i < m_wanted.size();) {
            const QString candidate = folder + m_wanted.at(i).fileName;
            if (!QFileInfo(candidate).isFile()) {
                ++i;
                continue;
            }
            const Found found{m_wanted.at(i).link, candidate};
            post([&] { m_found << found; });
            m_wanted.removeAt(i);
            if (m_wanted.isEmpty())
                return;
        }
        // Sorted without regard to case, which fixes which of several files with the same name
        // wins. Hidden folders aren't listed, as QDir::Hidden isn't asked for.
        const QStringList subfolders =
            QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
        for (const QString &subfolder : subfolders) {
            // Ends the walk at every level once a deeper folder has supplied the last wanted name.
            if (m_wanted.isEmpty())
                return;
            searchIn(folder + subfolder + QLatin1Char('/'));
        }
    }

    // Holds the lock just for the append, never during file system access, so a slow disk or
    // network folder doesn't block the GUI thread in takeNews.
    template<typename Fn>
    void post(Fn &&fn)
    {
        QMutexLocker lock(&m_mutex);
        fn();
        m_news.wakeAll();
    }

    // The pool thread's own.
    QList<Wanted> m_wanted;
    // Canonical paths of the folders entered, so that a folder reached by two routes is searched
    // once.
    QSet<QString> m_visited;

    // Guards the four members below, which both threads use.
    QMutex m_mutex;
    QWaitCondition m_news;
    QStringList m_folders;
    QList<Found> m_found;
    bool m_finished = false;
};

void brokenLinkMarkModified()
{
    if (QVexApplication *app = QVexApplication::instance()) {
        if (QWidget *window = app->mainWindow())
            window->setWindowModified(true);
    }
}

void brokenLinkPaintBackground(QWidget *widget)
{
    QStyleOption option;
    option.initFrom(widget);
    QPainter painter(widget);
    widget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, widget);
}

} // namespace

// --- QtVexBrokenLinkFixerTableItem ------------------------------------------

QtVexBrokenLinkFixerTableItem::QtVexBrokenLinkFixerTableItem(QtVexBrokenLinkFixerView *view)
    : QWidget(view), m_view(view)
{
    auto *layout = new QHBoxLayout(this);
    const int margin = QVexStyle::scaledLength(5);
    layout->setContentsMargins(margin, margin, margin, margin);
    m_name = new QLabel(this);
    // refresh shortens the name to this same width, so the two stay in step.
    m_name->setMaximumWidth(QVexStyle::scaledLength(250));
    layout->addWidget(m_name);
    layout->addStretch();
    m_browse = new QPushButton(QtVexWord::tr("Browse") + QStringLiteral("..."), this);
    m_browse->setStyleSheet(QStringLiteral("QPushButton{background:transparent}"));
    layout->addWidget(m_browse);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The slot finds the row as the parent of the clicked button, so the button must stay a direct
    // child of the row.
    connect(m_browse, &QPushButton::clicked, view, &QtVexBrokenLinkFixerView::onBrowseClicked);
}

void QtVexBrokenLinkFixerTableItem::setBrokenLink(SBrokenLink *link)
{
    // During a search the pointer is stored but the texts stay as they were until the next refresh
    // after it.
    m_link = link;
    refresh();
}

void QtVexBrokenLinkFixerTableItem::refresh()
{
    // While a search runs the records it repairs go away under the rows.
    if (m_view->isSearching())
        return;
    // The texts are copied, so painting the label and showing the tooltip don't need the record. A
    // null record gives empty texts.
    m_fileName = m_link ? m_link->fileName : QString();
    m_path = m_link ? m_link->path : QString();
    m_name->setText(m_name->fontMetrics().elidedText(m_fileName, Qt::ElideMiddle, m_name->maximumWidth()));
    m_name->setToolTip(m_path);
    update();
}

void QtVexBrokenLinkFixerTableItem::resizeEvent(QResizeEvent *event)
{
    refresh();
    QWidget::resizeEvent(event);
}

// --- QtVexBrokenLinkFixerView -----------------------------------------------

QtVexBrokenLinkFixerView::QtVexBrokenLinkFixerView(QWidget *parent) : QWidget(parent)
{
    // Used until a folder has been stored. A stored value wins even if it is empty, and Search
    // then does nothing.
    m_searchFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    {
        const QGlobalIni settings;
        if (settings.contains(QLatin1String(kMediaSearchFolderKey)))
            m_searchFolder = settings.value(QLatin1String(kMediaSearchFolderKey)).toString();
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(QVexStyle::scaledLength(1));
    const int margin = QVexStyle::scaledLength(2);

    auto *searchBox = new QGroupBoxWidget(QtVexWord::tr("Automatic search"), this);
    auto *searchRow = new QWidget(searchBox);
    auto *row = new QHBoxLayout(searchRow);
    row->setContentsMargins(margin, margin, margin, margin);
    m_folderLabel = new QElideLabel(m_searchFolder, searchRow);
    row->addWidget(m_folderLabel);
    row->addStretch();
    auto *set = new QPushButton(QtVexWord::tr("Set") + QStringLiteral("..."), searchRow);
    auto *search = new QPushButton(QtVexWord::tr("Search"), searchRow);
    for (QPushButton *button : {set, search}) {
        button->setObjectName(QStringLiteral("PreferenceButton"));
        button->setFixedWidth(QVexStyle::scaledLength(100));
        row->addWidget(button);
    }
    searchBox->setWidget(searchRow);
    layout->addWidget(searchBox);
    connect(set, &QPushButton::clicked, this, &QtVexBrokenLinkFixerView::chooseSearchFolder);
    connect(search, &QPushButton::clicked, this, &QtVexBrokenLinkFixerView::onSearchClicked);

    auto *missingBox = new QGroupBoxWidget(QtVexWord::tr("Missing files"), this);
    auto *listPage = new QWidget(missingBox);
    auto *listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(margin, margin, margin, margin);
    m_list = new QListWidget(listPage);
    listLayout->addWidget(m_list);
    missingBox->setWidget(listPage);
    layout->addWidget(missingBox, 1);
}

QtVexBrokenLinkFixerView::~QtVexBrokenLinkFixerView()
{
    // The rows go with the list after this; none may read a record then.
    for (int i = 0; i < m_list->count(); ++i) {
        if (auto *row = qobject_cast<QtVexBrokenLinkFixerTableItem *>(m_list->itemWidget(m_list->item(i))))
            row->setBrokenLink(nullptr);
    }
    // Frees the records still missing; repaired ones were deleted when they left the list.
    qDeleteAll(m_links);
}

void QtVexBrokenLinkFixerView::addBrokenLink(SBrokenLink *link)
{
    m_links.append(link);
    updateList();
}

// Rows may still point at the deleted record afterwards, so the caller must run updateList before
// any row reads it again.
void QtVexBrokenLinkFixerView::removeBrokenLink(SBrokenLink *link)
{
    m_links.removeAll(link);
    delete link;
}

void QtVexBrokenLinkFixerView::updateList()
{
    // Rows aren't tied to particular records. If B goes from A, B, C, the top row is removed and
    // the two left, which showed B and C, are set to A and C below.
    while (m_list->count() > m_links.size()) {
        QListWidgetItem *item = m_list->item(0);
        // The row widget can outlive its item until the event loop deletes it, for instance while
        // its own Browse click is still being handled, so it gives up its record first.
        if (auto *row = qobject_cast<QtVexBrokenLinkFixerTableItem *>(m_list->itemWidget(item)))
            row->setBrokenLink(nullptr);
        m_list->removeItemWidget(item);
        delete m_list->takeItem(0);
    }
    for (int i = 0; i < m_links.size(); ++i) {
        if (i < m_list->count()) {
            if (auto *row = qobject_cast<QtVexBrokenLinkFixerTableItem *>(m_list->itemWidget(m_list->item(i))))
                row->setBrokenLink(m_links.at(i));
            continue;
        }
        auto *item = new QListWidgetItem(m_list);
        auto *row = new QtVexBrokenLinkFixerTableItem(this);
        row->setBrokenLink(m_links.at(i));
        // Taken from the filled row, because the item itself has no text and would otherwise get a
        // height that ignores the row widget.
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
    }
}

bool QtVexBrokenLinkFixerView::repairChosen(SBrokenLink *link, const QString &path)
{
    // Membership is tested before the record is touched, so a pointer to a record that has already
    // gone is turned down without being read. A failed repair keeps the record and its row.
    if (!m_links.contains(link) || !link->repair(path))
        return false;
    removeBrokenLink(link);
    updateList();
    brokenLinkMarkModified();
    return true;
}

void QtVexBrokenLinkFixerView::chooseSearchFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(this, QtVexWord::tr("Choose folder:"), m_searchFolder,
                                                             QFileDialog::ShowDirsOnly);
    // Cancelling gives an empty text and keeps the folder in use.
    if (folder.isEmpty())
        return;
    m_searchFolder = folder;
    m_folderLabel->setText(folder);
    QGlobalIni().setValue(QLatin1String(kMediaSearchFolderKey), folder);
}

void QtVexBrokenLinkFixerView::onBrowseClicked()
{
    // The search loop handles events, so a click can arrive here while records are being deleted.
    if (m_searching)
        return;
    // Called directly rather than by a button's signal, sender() is null and nothing happens.
    auto *row = qobject_cast<QtVexBrokenLinkFixerTableItem *>(sender() ? sender()->parent() : nullptr);
    SBrokenLink *link = row ? row->brokenLink() : nullptr;
    if (!link)
        return;
    const BrokenLinkTargets *targets = SBrokenLink::targets();
    // Stays empty for a record of no kind, or for an effect file without targets; the file dialog
    // then offers all files.
    QString filter;
    if (link->mediaBlock)
        filter = QtVexWord::tr("Audio files") + QStringLiteral(" (")
                 + (targets ? targets->audioFilePatterns() : QString()) + QLatin1Char(')');
    else if (link->touchControl)
        filter = QtVexWord::tr("Image Files") + QStringLiteral("(*.png *.jpg *.jpeg *.ico)");
    else if (link->backgroundImage)
        filter = QtVexWord::tr("Image Files") + QStringLiteral("(*.png *.jpg *.bmp)");
    else if (link->effectParameter && targets)
        filter = targets->effectFileFilter(link->effectParameter);
    // Opens in the folder the project names for the missing file.
    const QString chosen =
        QFileDialog::getOpenFileName(this, QtVexWord::tr("Browse file"), QFileInfo(link->path).path(), filter);
    if (!chosen.isEmpty())
        repairChosen(link, chosen);
}

void QtVexBrokenLinkFixerView::onSearchClicked()
{
    // The second test stops a nested search, since a click on Search can be delivered by the event
    // handling in the loop below.
    if (m_searchFolder.isEmpty() || m_searching)
        return;
    m_busy = new QBusyIndicator(this);
    m_busy->setGeometry(rect());
    m_busy->start(QString());
    const int before = m_links.size();
    // Set before events are handled, so that no row refresh or Browse click gets at the records
    // from here on.
    m_searching = true;

    QList<BrokenLinkSearch::Wanted> wanted;
    for (SBrokenLink *link : qAsConst(m_links))
        wanted.append({link, link->fileName});
    auto search = std::make_shared<BrokenLinkSearch>(wanted);
    const QString root = m_searchFolder + QLatin1Char('/');
    // The task holds its own reference to the search. The object therefore lives until run has
    // returned, even if this method has seen the end and moved on.
    QThreadPool::globalInstance()->start([search, root] { search->run(root); });

    int repaired = 0;
    for (bool finished = false; !finished;) {
        QStringList folders;
        QList<BrokenLinkSearch::Found> found;
        // Waits at most 50 ms, so events get their turn even while the walk reports nothing.
        finished = search->takeNews(50, folders, found);
        for (const QString &folder : qAsConst(folders))
            m_busy->addMessage(QtVexWord::tr("Looking in: ") + folder);
        for (const BrokenLinkSearch::Found &file : qAsConst(found)) {
            // If the repair fails, the record stays listed as missing. The walk has already
            // dropped its entry, so no other candidate is tried until the next search.
            if (m_links.contains(file.link) && file.link->repair(file.path)) {
                // The rows are left alone here and keep stale pointers; updateList after the loop
                // gives them live records or removes them.
                removeBrokenLink(file.link);
                ++repaired;
            }
        }
        QTimerLocker::processEventsWhenFree(QEventLoop::AllEvents);
    }

    m_busy->stop();
    delete m_busy;
    // resizeEvent tests this pointer, so it must not outlast the indicator.
    m_busy = nullptr;
    // The rows read their records again from here on.
    m_searching = false;
    // Needs m_searching cleared first, or the rows would take their new records but keep showing
    // the old names.
    updateList();

    if (repaired > 0) {
        // With 8 records before the search and 3 repaired, the text starts "3 / 8 ".
        QString text = QStringLiteral("%0 / %1 ");
        text.replace(QLatin1String("%0"), QString::number(repaired));
        text.replace(QLatin1String("%1"), QString::number(before));
        QDialogMessage::information(nullptr, QString(), text + QtVexWord::tr("new candidates found."));
        brokenLinkMarkModified();
    } else {
        QDialogMessage::information(nullptr, QString(), QtVexWord::tr("No new candidates found."));
    }
}

void QtVexBrokenLinkFixerView::paintEvent(QPaintEvent *)
{
    brokenLinkPaintBackground(this);
}

// Keeps the busy indicator over the whole view when the window is resized during a search.
void QtVexBrokenLinkFixerView::resizeEvent(QResizeEvent *event)
{
    if (m_busy)
        m_busy->setGeometry(rect());
    QWidget::resizeEvent(event);
}

#include "moc_QtVexBrokenLinkFixerView.cpp"
