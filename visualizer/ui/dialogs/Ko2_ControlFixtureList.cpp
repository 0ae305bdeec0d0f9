/*
 * Fills a tree view with the fixture profiles found in the library folders and lets the user
 * search, open or drag them. The scan builds one full model that the searches only read from; a
 * search shows a second, filtered model made of copies, and empty text brings the full one back.
 * Two item roles, the row's kind and its file path, drive the rest: selecting a fixture loads its
 * profile and may add mode rows, and a double click or drag turns the chosen row into a profile
 * through CShow. The code must therefore keep both roles on each copied row.
 */
#include "Ko2_ControlFixtureList.h"

#include "CFPXFixture.h"
#include "CShow.h"
#include "ProfileLibrary.h"

#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyle>

namespace {

// Values kept under ItemKindRole. A brand is a folder directly below a library root, and a folder
// is one at any deeper level; only fixture and mode rows also carry a path.
const QString Ko2FixtureList_brand = QStringLiteral("brand");
const QString Ko2FixtureList_folder = QStringLiteral("folder");
const QString Ko2FixtureList_fixture = QStringLiteral("fixture");
const QString Ko2FixtureList_mode = QStringLiteral("mode");

QString Ko2FixtureList_kind(const QStandardItem *item)
{
    return item ? item->data(Ko2::QControlFixtureList::ItemKindRole).toString() : QString();
}

// Empty for a null item and for brand and folder rows, so callers test the path to learn whether a
// row stands for a profile.
QString Ko2FixtureList_path(const QStandardItem *item)
{
    return item ? item->data(Ko2::QControlFixtureList::FixturePathRole).toString() : QString();
}

// The library's own artwork when the program carries it, else the style's.
QIcon Ko2FixtureList_icon(const QIcon &given, const QString &resource, QStyle::StandardPixmap fallback,
                          const QStyle *style)
{
    if (!given.isNull())
        return given;
    if (QFile::exists(resource))
        return QIcon(resource);
    return style->standardIcon(fallback);
}

// Every row, each before its children.
void Ko2FixtureList_walk(QStandardItem *item, const std::function<void(QStandardItem *)> &visit)
{
    // The item passed in is not visited itself, which lets callers start from the model's
    // invisible root.
    for (int i = 0; i < item->rowCount(); ++i) {
        QStandardItem *child = item->child(i);
        if (!child)
            continue;
        visit(child);
        Ko2FixtureList_walk(child, visit);
    }
}

} // namespace

namespace Ko2 {

QControlFixtureList::QControlFixtureList(QWidget *parent, const QIcon &folderIcon, const QIcon &fixtureIcon)
    : QTreeView(parent)
{
    // The icons must be ready before the scan, since each row takes its icon when it is made.
    m_folderIcon = Ko2FixtureList_icon(folderIcon, QStringLiteral(":/PatchManager/fixturefolder"),
                                       QStyle::SP_DirIcon, style());
    m_fixtureIcon = Ko2FixtureList_icon(fixtureIcon, QStringLiteral(":/PatchManager/movinghead"),
                                        QStyle::SP_FileIcon, style());
    setAnimated(true);
    setExpandsOnDoubleClick(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHeaderHidden(true);
    m_model = newModel();
    // The shipped library, and the user's own beside it.
    for (const QString &library : profileLibraryPaths())
        scanFolder(library, nullptr);
    show(m_model);
}

QStandardItemModel *QControlFixtureList::newModel()
{
    // The models belong to the panel's owner, as the dialog's other parts
    // do; a tree of its own keeps them itself.
    QObject *owner = parentWidget() ? static_cast<QObject *>(parentWidget()) : this;
    auto *model = new QStandardItemModel(owner);
    model->setColumnCount(1);
    return model;
}

// Recurses through the folders below one library root; a null parent means the root itself, whose
// rows go straight into m_model. Subfolders are added before files, so they come first at each
// level, both sorted by name without regard to case. A folder without profiles still gets a row.
void QControlFixtureList::scanFolder(const QString &folder, QStandardItem *parent)
{
    const QDir dir(folder);
    const QFileInfoList folders =
        dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &info : folders) {
        if (info.baseName().toLower() == QLatin1String("icon"))
            continue;
        auto *row = new QStandardItem(m_folderIcon, info.baseName().toUpper());
        row->setEditable(false);
        row->setDragEnabled(false);
        // The subtree is filled before the row joins its parent, so a brand enters the model
        // complete, in one insertion.
        scanFolder(info.absoluteFilePath(), row);
        if (parent) {
            row->setData(Ko2FixtureList_folder, ItemKindRole);
            parent->appendRow(row);
        } else {
            row->setData(Ko2FixtureList_brand, ItemKindRole);
            m_model->appendRow(row);
        }
    }
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*.fpx2")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &info : files) {
        // Lower-casing comes first so that the extension is removed however it is written: "Spot
        // 250.FPX2" shows as "spot 250". The fixture search matches against this text, not against
        // the path.
        auto *row = new QStandardItem(m_fixtureIcon,
                                      info.fileName().toLower().remove(QStringLiteral(".fpx2")));
        row->setEditable(false);
        row->setDragEnabled(true);
        row->setData(Ko2FixtureList_fixture, ItemKindRole);
        row->setData(info.absoluteFilePath(), FixturePathRole);
        if (parent)
            parent->appendRow(row);
        else
            m_model->appendRow(row);
    }
}

// Setting the model already in use keeps the same selection model, hence the comparison before the
// delete. Callers that drop a filtered model call this first, so the view has moved on before the
// old model goes.
void QControlFixtureList::show(QStandardItemModel *model)
{
    QItemSelectionModel *previous = selectionModel();
    setModel(model);
    // The view makes a selection model per model and keeps the old one.
    if (previous && previous != selectionModel())
        delete previous;
}

QModelIndex QControlFixtureList::chosenIndex() const
{
    // A keyboard move selects before it makes the row current: the selected
    // row is the chosen one.
    const QModelIndexList selected = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    return selected.isEmpty() ? currentIndex() : selected.first();
}

// Looks in whichever model the view shows, full or filtered, so the result can be a copy. Null
// when nothing is chosen.
QStandardItem *QControlFixtureList::currentItem() const
{
    auto *model = qobject_cast<QStandardItemModel *>(this->model());
    const QModelIndex index = chosenIndex();
    return model && index.isValid() ? model->itemFromIndex(index) : nullptr;
}

QString QControlFixtureList::currentFixturePath() const
{
    return Ko2FixtureList_path(currentItem());
}

// Mode numbers count from zero and equal the row's place under its fixture: "Mode 3" is row 2 and
// gives 2. Other rows give 0, the first mode. Mode rows must therefore stay in order, with nothing
// else among a fixture's children.
int QControlFixtureList::modeIndexOf(const QStandardItem *item)
{
    if (Ko2FixtureList_kind(item) != Ko2FixtureList_mode)
        return 0;
    const QStandardItem *parent = item->parent();
    return parent && !Ko2FixtureList_path(parent).isEmpty() ? item->row() : 0;
}

// Null when there is no show or it has no such profile; callers then give up without a signal or a
// drag.
CFPXFixture *QControlFixtureList::showProfile(const QString &path, int mode)
{
    CShow *show = CShow::instance();
    return show ? show->GetProfile(path, mode) : nullptr;
}

// Adds mode rows on first selection, so the scan need not load each profile. Listeners are told
// after the rows exist and can already ask for the current path.
void QControlFixtureList::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    QStandardItem *item = currentItem();
    const QString path = Ko2FixtureList_path(item);
    if (!path.isEmpty()) {
        CFPXFixture profile(path, true);
        const int modes = profile.modeCount();
        // A mode row carries its fixture's path, so without this test selecting one would add
        // modes beneath it. The test for children stops a second selection from adding the same
        // modes again.
        const bool modeRow = item->parent() && Ko2FixtureList_path(item->parent()) == path;
        if (modes > 1 && !item->hasChildren() && !modeRow) {
            // With several modes the user has to drag one of them, so the fixture row gives up its
            // own drag.
            item->setDragEnabled(false);
            for (int i = 1; i <= modes; ++i) {
                auto *row = new QStandardItem(QStringLiteral("Mode %1").arg(i));
                row->setEditable(false);
                row->setDragEnabled(true);
                row->setData(path, FixturePathRole);
                row->setData(Ko2FixtureList_mode, ItemKindRole);
                item->appendRow(row);
            }
        }
        expand(item->index());
    }
    emit patchListSelectionChanged();
    QTreeView::selectionChanged(selected, deselected);
}

void QControlFixtureList::mouseDoubleClickEvent(QMouseEvent *event)
{
    QStandardItem *item = currentItem();
    auto *model = qobject_cast<QStandardItemModel *>(this->model());
    // The row under the pointer is checked as well as the chosen one, so a double click on empty
    // space does not open the fixture still selected.
    const QModelIndex under = indexAt(event->pos());
    const QString underKind = model && under.isValid() ? Ko2FixtureList_kind(model->itemFromIndex(under))
                                                       : QString();
    const QString kind = Ko2FixtureList_kind(item);
    // A fixture with mode rows fails the test for children and is folded or unfolded instead; its
    // modes are opened one by one.
    if (kind == Ko2FixtureList_fixture && !item->hasChildren() && underKind == Ko2FixtureList_fixture) {
        CFPXFixture *profile = showProfile(Ko2FixtureList_path(item), 0);
        if (!profile)
            return;
        emit fixtureDoubleClick(profile);
    } else if (kind == Ko2FixtureList_mode && underKind == Ko2FixtureList_mode) {
        CFPXFixture *profile = showProfile(Ko2FixtureList_path(item), modeIndexOf(item));
        if (!profile)
            return;
        emit fixtureDoubleClick(profile);
    } else if (item) {
        setExpanded(item->index(), !isExpanded(item->index()));
    }
    QTreeView::mouseDoubleClickEvent(event);
}

QMimeData *QControlFixtureList::dragMimeData() const
{
    const QStandardItem *item = currentItem();
    const QString path = Ko2FixtureList_path(item);
    if (path.isEmpty())
        return nullptr;
    CFPXFixture *profile = showProfile(path, modeIndexOf(item));
    if (!profile)
        return nullptr;
    // Widened to 64 bits, so the payload is eight bytes whatever the pointer size; a receiver must
    // read it back as a quint64.
    const quint64 address = quint64(reinterpret_cast<quintptr>(profile));
    auto *data = new QMimeData;
    data->setData(QLatin1String(MimeFormat),
                  QByteArray(reinterpret_cast<const char *>(&address), int(sizeof(address))));
    return data;
}

// Replaces the view's own drag, which would remove the dragged rows after a move; here the tree
// stays as it was.
void QControlFixtureList::startDrag(Qt::DropActions supportedActions)
{
    Q_UNUSED(supportedActions)
    const QStandardItem *item = currentItem();
    if (!item || !item->isDragEnabled())
        return;
    QMimeData *data = dragMimeData();
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    drag->exec(Qt::MoveAction);
}

void QControlFixtureList::dragEnterEvent(QDragEnterEvent *event)
{
    // The profile travels by address: only a drag that started in this
    // process (it has a source widget) carries one that means anything here.
    if (event->mimeData()->hasFormat(QLatin1String(MimeFormat)) && event->source())
        event->acceptProposedAction();
    else
        event->ignore();
}

// Copies one row without its children. The caller decides on dragging, because a source fixture
// that has shown its modes is no longer draggable.
QStandardItem *QControlFixtureList::copyOf(const QStandardItem *source, bool draggable) const
{
    auto *copy = new QStandardItem(source->icon(), source->text());
    copy->setData(source->data(FixturePathRole), FixturePathRole);
    copy->setData(source->data(ItemKindRole), ItemKindRole);
    copy->setEditable(false);
    copy->setDragEnabled(draggable);
    return copy;
}

void QControlFixtureList::appendChilds(const QStandardItem *source, QStandardItem *copy)
{
    for (int i = 0; i < source->rowCount(); ++i) {
        const QStandardItem *child = source->child(i);
        // Mode rows are left out because selecting the copied fixture makes them again.
        if (!child || Ko2FixtureList_kind(child) == Ko2FixtureList_mode)
            continue;
        QStandardItem *childCopy = copyOf(child, true);
        copy->appendRow(childCopy);
        if (Ko2FixtureList_kind(child) == Ko2FixtureList_folder) {
            childCopy->setDragEnabled(false);
            appendChilds(child, childCopy);
        }
    }
}

// Lists matching fixtures directly under their brand, dropping the folders between: a hit in
// brand/folder/fixture appears as brand/fixture.
void QControlFixtureList::searchFixture(const QString &text)
{
    if (text.isEmpty()) {
        if (m_filtered) {
            show(m_model);
            delete m_filtered;
            m_filtered = nullptr;
        }
        collapseAll();
        return;
    }
    QList<QStandardItem *> hits;
    Ko2FixtureList_walk(m_model->invisibleRootItem(), [&](QStandardItem *item) {
        if (Ko2FixtureList_kind(item) == Ko2FixtureList_fixture && item->text().contains(text, Qt::CaseInsensitive))
            hits.append(item);
    });
    QStandardItemModel *previous = m_filtered;
    m_filtered = newModel();
    show(m_filtered);
    delete previous;
    for (const QStandardItem *hit : qAsConst(hits)) {
        const QStandardItem *brand = hit->parent();
        // Climbs to the top-level row. A fixture lying in the library root has no parent, so it
        // stays at the top level of the result.
        while (brand && brand->parent())
            brand = brand->parent();
        if (!brand) {
            m_filtered->appendRow(copyOf(hit, true));
            continue;
        }
        QStandardItem *brandCopy = nullptr;
        // Brands are matched by their text, so hits from the same brand in two libraries share one
        // row here.
        for (int i = 0; i < m_filtered->rowCount() && !brandCopy; ++i)
            if (m_filtered->item(i)->text() == brand->text())
                brandCopy = m_filtered->item(i);
        if (!brandCopy) {
            brandCopy = copyOf(brand, false);
            m_filtered->appendRow(brandCopy);
        }
        brandCopy->appendRow(copyOf(hit, true));
        expand(brandCopy->index());
    }
}

// Unlike the fixture search, keeps each matching brand's whole folder structure, and gives each
// hit its own row even when two have the same name.
void QControlFixtureList::searchBrand(const QString &text)
{
    if (text.isEmpty()) {
        searchFixture(text);
        return;
    }
    QList<QStandardItem *> hits;
    Ko2FixtureList_walk(m_model->invisibleRootItem(), [&](QStandardItem *item) {
        if (Ko2FixtureList_kind(item) == Ko2FixtureList_brand && item->text().contains(text, Qt::CaseInsensitive))
            hits.append(item);
    });
    // The hits point into m_model, so they outlive the previous filtered model deleted here.
    QStandardItemModel *previous = m_filtered;
    m_filtered = newModel();
    show(m_filtered);
    delete previous;
    for (const QStandardItem *hit : qAsConst(hits)) {
        QStandardItem *copy = copyOf(hit, false);
        m_filtered->appendRow(copy);
        appendChilds(hit, copy);
        expand(copy->index());
    }
}

} // namespace Ko2
