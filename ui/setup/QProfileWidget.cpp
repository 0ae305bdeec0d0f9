/*
 * Browses the fixture profiles and imports profile files into the user's library. The search box
 * and the source buttons act directly on the list; a selection in the list is turned into a
 * profile by the show and passed on through profileSelectionChanged. An import runs from the file
 * dialog through importFiles(), which copies the files one by one, has the local library rescanned
 * once and then selects a row in the rebuilt list. The local list has to be rescanned before the
 * row is looked up, since the lookup reads the list's model.
 */
#include "QProfileWidget.h"

#include "CShow.h"
#include "ProfileLibrary.h"
#include "QBusyIndicator.h"
#include "QControlFixtureList.h"
#include "QControlSearchBox.h"
#include "QDialogMessage.h"
#include "QPXR5AdvancedPushButton.h"
#include "QSortFixtureProxyModel.h"
#include "QVexApplication.h"
#include "QVexStyle.h"
#include "RemoteFPXInfo.h"
#include "WholeSave.h"

#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QSaveFile>
#include <QStandardItemModel>
#include <QStyleOption>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace {

QPXR5AdvancedPushButton *profileWidgetButton(QWidget *parent, int icon, const QString &toolTip, bool checkable)
{
    auto *button = new QPXR5AdvancedPushButton(parent);
    button->setObjectName(QStringLiteral("StandardButton"));
    button->setFixedSize(QVexStyle::scaledLength(28), QVexStyle::scaledLength(28));
    button->setStyleIcon(icon);
    button->setToolTip(toolTip);
    button->setCheckable(checkable);
    return button;
}

} // namespace

QProfileWidget::QProfileWidget(QWidget *parent)
    : QWidget(parent)
    , m_search(new QControlSearchBox(this))
    , m_refresh(profileWidgetButton(this, 48, tr("Refresh the library"), false))
    , m_import(profileWidgetButton(this, 47, tr("Import a fixture file from your disk"), false))
    , m_list(new QControlFixtureList(this))
    , m_sources(new QButtonGroup(this))
{
    // Registering the type by name lets Qt carry it through queued signal connections.
    qRegisterMetaType<RemoteFPXInfo>("RemoteFPXInfo");
    const int margin = QVexStyle::scaledLength(7);
    const int spacing = QVexStyle::scaledLength(6);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *treeColumn = new QVBoxLayout;
    treeColumn->setContentsMargins(margin, margin, margin, margin);
    treeColumn->setSpacing(spacing);
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(spacing);
    m_search->setObjectName(QStringLiteral("SearchProfileLineEdit"));
    m_search->setPlaceholderText(tr("Search for fixtures"));
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_refresh);
    searchRow->addWidget(m_import);
    treeColumn->addLayout(searchRow);
    treeColumn->addWidget(m_list, 1);
    layout->addLayout(treeColumn, 1);

    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("VLine"));
    line->setFrameShape(QFrame::VLine);
    line->setFixedWidth(QVexStyle::scaledLength(2));
    layout->addWidget(line);

    auto *sourceColumn = new QVBoxLayout;
    sourceColumn->setContentsMargins(margin, margin, margin, margin);
    sourceColumn->setSpacing(spacing);
    // The order of this table matters: the position of an entry becomes its button id, and that id
    // is handed to setListMode() as the list mode. Moving an entry would leave its icon and
    // tooltip on a button that opens another list.
    const struct
    {
        int icon;
        QString toolTip;
    } sources[] = {
        {167, tr("Display your local fixtures")},
        {166, tr("Display the public cloud fixtures")},
        {169, tr("Display your user cloud fixtures")},
        {168, tr("Display your project fixtures")},
    };
    int id = 0;
    for (const auto &source : sources) {
        QPXR5AdvancedPushButton *button = profileWidgetButton(this, source.icon, source.toolTip, true);
        // The group is exclusive by default, so checking one source button releases the others.
        m_sources->addButton(button, id++);
        sourceColumn->addWidget(button);
    }
    sourceColumn->addStretch(1);
    layout->addLayout(sourceColumn);

    // Shows the list's starting mode on the buttons. Checking a button from code does not emit
    // idClicked, so this does not set the mode again. button() returns null for a mode without a
    // button, and then none is checked.
    if (QAbstractButton *current = m_sources->button(m_list->listMode()))
        current->setChecked(true);

    connect(m_sources, &QButtonGroup::idClicked, m_list, &QControlFixtureList::setListMode);
    connect(m_search, &QLineEdit::textChanged, m_list, &QControlFixtureList::onSearch);
    connect(m_list, &QControlFixtureList::patchListSelectionChanged, this,
            &QProfileWidget::onPatchListSelectionChanged);
    // A double click and the Enter key share one slot, so both reach the panel as
    // fixtureDoubleClicked.
    connect(m_list, &QAbstractItemView::doubleClicked, this, &QProfileWidget::onTreeFixtureDoubleClick);
    connect(m_list, &QControlFixtureList::enterKeyPressed, this, &QProfileWidget::onTreeFixtureDoubleClick);
    connect(m_refresh, &QAbstractButton::clicked, this, &QProfileWidget::onRefreshClicked);
    connect(m_import, &QAbstractButton::clicked, this, &QProfileWidget::onImportClicked);
}

// Reports a null profile when there is no current row, when the row has no path or when no show
// exists, so that listeners drop the profile they had before.
void QProfileWidget::onPatchListSelectionChanged()
{
    if (!m_list->currentIndex().isValid()) {
        emit profileSelectionChanged(nullptr);
        return;
    }
    const QString path = m_list->selectedPath();
    CShow *show = CShow::instance();
    if (path.isEmpty() || !show) {
        emit profileSelectionChanged(nullptr);
        return;
    }
    // The path names the profile file, and the current item supplies the mode index within it.
    emit profileSelectionChanged(show->GetProfile(path, QControlFixtureList::modeIndexOf(m_list->currentItem())));
}

void QProfileWidget::onTreeFixtureDoubleClick()
{
    emit fixtureDoubleClicked();
}

void QProfileWidget::onRefreshClicked()
{
    m_list->refresh();
}

void QProfileWidget::onImportClicked()
{
    QVexApplication *app = QVexApplication::instance();
    // The main window is preferred as the parent; without an application object the dialog falls
    // back to the window that holds this tab.
    auto *dialog = new QFileDialog(app ? app->mainWindow() : window(), tr("Import fixture files"), QDir::homePath(),
                                   tr("Fixture Files") + QStringLiteral(" (*.fpx2)"));
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setModal(true);
    if (dialog->exec() == QDialog::Accepted)
        importFiles(dialog->selectedFiles());
    // The parent outlives this call, so without this each import would leave one more dialog
    // behind.
    dialog->deleteLater();
}

namespace {

// The same file on disk, whatever the names: a link or a second hard link
// to the library's own file is that file.
bool QProfileWidget_sameFile(const QString &a, const QString &b)
{
    struct stat first;
    struct stat second;
    // stat() follows links and compares device and inode, not names. It fails when the target does
    // not exist yet, so a first import counts as a different file.
    return ::stat(QFile::encodeName(a).constData(), &first) == 0
           && ::stat(QFile::encodeName(b).constData(), &second) == 0 && first.st_dev == second.st_dev
           && first.st_ino == second.st_ino;
}

// Copied beside the target and put in its place once whole: a copy that
// fails leaves the library's file as it was.
bool QProfileWidget_replaceWithCopy(const QString &source, const QString &target)
{
    QFile from(source);
    if (!from.open(QIODevice::ReadOnly))
        return false;
    // A save file writes where a link at the target points: the link itself
    // is replaced instead.
    if (QFileInfo(target).isSymLink() && !QFile::remove(target))
        return false;
    QSaveFile copy(target);
    if (!copy.open(QIODevice::WriteOnly))
        return false;
    // Copies in pieces of 1 << 16 = 65536 bytes. An empty piece before the end of the file is a
    // read error; treating it as a failure also keeps the loop from spinning. Leaving early
    // destroys the save file without a commit, which discards what was written so far. An empty
    // source skips the loop and is committed as an empty file.
    while (!from.atEnd()) {
        const QByteArray chunk = from.read(1 << 16);
        if (chunk.isEmpty() || copy.write(chunk) != chunk.size())
            return false;
    }
    return commitWholeSave(copy);
}

} // namespace

// Each file is handled on its own: one that is already there, declined or unreadable is skipped
// and the rest still go through.
void QProfileWidget::importFiles(const QStringList &paths)
{
    // Imports are the user's: the shipped library may be read-only.
    const QString library = profileUserLibraryPath();
    // No separator is added here, so the library path has to end with one for the folder to lie
    // inside the library.
    const QString folder = library + QStringLiteral("_imported");
    bool copied = false;
    for (const QString &path : paths) {
        QDir().mkpath(folder);
        // Only the file name is kept. Two chosen files with the same name from different folders
        // therefore meet at one target, and the second raises the overwrite question.
        const QString target = folder + QLatin1Char('/') + QFileInfo(path).fileName();
        // Comes before the overwrite question, since a file that already is the target leaves
        // nothing to copy or to ask.
        if (QProfileWidget_sameFile(path, target)) {
            QDialogMessage::informationToMainWindow(tr("Import Fixture"),
                                                    tr("This fixture file is already in the library: ") + path);
            continue;
        }
        if (QFileInfo::exists(target)
            && !QDialogMessage::question(
                this, tr("Import Fixture"),
                tr("A fixture file with the same name already exists.\nWould you like to overwrite it ?"),
                QDialogButtonBox::Yes))
            continue;
        if (QProfileWidget_replaceWithCopy(path, target))
            copied = true;
        else
            QDialogMessage::informationToMainWindow(tr("An error occurred"),
                                                    tr("Unable to import selected file ") + path);
    }
    // A rescan is worth its time only if at least one file reached the library.
    if (!copied)
        return;
    // The busy indicator belongs to the visible list, so it is shown only while that list is the
    // local one. The rescan itself runs in any mode.
    const bool local = m_list->listMode() == QControlFixtureList::LocalMode;
    if (local)
        m_list->busyIndicator()->start(tr("Update Local Library..."));
    m_list->rescanLocalLibrary();
    if (local)
        m_list->busyIndicator()->stop();
    if (!paths.isEmpty())
        selectImportedRow(QFileInfo(paths.first()).baseName());
}

// Walks the two levels of the local model, folder rows and the profile rows under them, and looks
// for the name under "_imported" without regard to case. The first match ends the search; without
// a match the selection stays as it is.
void QProfileWidget::selectImportedRow(const QString &baseName)
{
    const QStandardItemModel *model = m_list->sourceModel(QControlFixtureList::LocalMode);
    const QSortFixtureProxyModel *proxy = m_list->proxyModel(QControlFixtureList::LocalMode);
    for (int row = 0; row < model->rowCount(); ++row) {
        const QStandardItem *brand = model->item(row);
        if (brand->text().compare(QLatin1String("_imported"), Qt::CaseInsensitive) != 0)
            continue;
        for (int child = 0; child < brand->rowCount(); ++child) {
            const QStandardItem *profile = brand->child(child);
            if (profile->text().compare(baseName, Qt::CaseInsensitive) != 0)
                continue;
            // The match is found in the source model, but the view works with proxy indexes. The
            // mapped index is invalid when the current search filters the row out, and it may be
            // used only while the view shows this very proxy.
            const QModelIndex index = proxy->mapFromSource(profile->index());
            if (index.isValid() && m_list->model() == proxy) {
                m_list->setCurrentIndex(index);
                // Replaces the earlier selection and covers the whole row, not just the cell that
                // was found.
                m_list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect
                                                            | QItemSelectionModel::Rows);
            }
            return;
        }
    }
}

// A plain QWidget subclass has to draw PE_Widget itself for a style sheet background to appear.
void QProfileWidget::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event)
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

#include "moc_QProfileWidget.cpp"
