/*
 * Shows the project's objects as a tree and turns clicks, drops and menu actions into changes of
 * the project, mostly through undo commands. Selection runs in a circle: CSelectionModel passes a
 * row's selection to its object, and the SelectionChanged event then marks the row in
 * onNodeEvent(). Rows follow the Created and Deleted events, while rebuild() fills the tree anew
 * for another project. Copied objects are kept as plain pointers, so they are dropped on a change
 * of project and checked again before a paste.
 */
#include "CSceneTreeView.h"

#include "AddFixtureObjectCommand.h"
#include "AddObjectCommand.h"
#include "CDirectoryPath.h"
#include "CKoFixture.h"
#include "CKoObject.h"
#include "CKoObject3D.h"
#include "CKoProject.h"
#include "CMeshAssimpModel.h"
#include "CSceneLock.h"
#include "Ko2_DialogAddFixture.h"
#include "Ko2_MainWindowBase.h"
#include "Ko2_Style.h"
#include "QBorderlessMessageBox.h"
#include "QDialogLibrarySettings.h"
#include "QVexUndoCommand.h"
#include "QtVexWord.h"
#include "SceneStructureCommands.h"

#include "CFPXFixture.h"
#include "QTimerLocker.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// One question shared by all views. It is empty until setUnitQuestion() fills it, and while it is
// empty addObjectFromFile() shows the dialog.
CSceneTreeView::UnitQuestion &CSceneTreeView_unitQuestion()
{
    static CSceneTreeView::UnitQuestion question;
    return question;
}

// Gives 0 when the dialog is cancelled. The spin box starts at 0.1, so 0 cannot be mistaken for a
// unit the user entered.
double CSceneTreeView_askUnit(QWidget *parent, const QString &path)
{
    // The dialog has a parent but is deleted on return, so repeated questions do not pile up under
    // the panel.
    const std::unique_ptr<QDialog> dialog(CSceneTreeView::makeUnitDialog(parent, path));
    const auto *unit = dialog->findChild<QDoubleSpinBox *>(QStringLiteral("unit"));
    return dialog->exec() == QDialog::Accepted ? unit->value() : 0.0;
}

// Works like the unit question: while it is empty, onDeleteNode() shows its own message box.
CSceneTreeView::DeleteQuestion &CSceneTreeView_deleteQuestion()
{
    static CSceneTreeView::DeleteQuestion question;
    return question;
}

// Without a style or a glyph this gives a null icon, which paints nothing, so callers need no
// check.
QIcon CSceneTreeView_glyph(ushort codePoint)
{
    Ko2_Style *style = Ko2_Style::instance();
    const QIcon *icon = style ? style->glyphIcon(codePoint) : nullptr;
    return icon ? *icon : QIcon();
}

ushort CSceneTreeView_iconOf(const CKoObject *object)
{
    switch (object->type()) {
    case CKoObject::Object3DType:
        return 0xE93E;
    case CKoObject::MotorType:
        return 0xE9E4;
    case CKoObject::LightType:
        return 0xE929;
    case CKoObject::FixtureType: {
        const auto *fixture = dynamic_cast<const CKoFixture *>(object);
        // A failed cast counts as 12, a value with no case of its own, and so ends at the default
        // icon.
        switch (fixture ? fixture->fixtureType() : 12) {
        case 0: return 0xE968;
        case 1:
        case 5: return 0xE971;
        case 2: return 0xE96A;
        case 4: return 0xE96E;
        case 8: return 0xE963;
        case 9: return 0xE962;
        case 3:
        case 6:
        case 7:
        case 10:
        case 11: return 0xE964;
        default: return 0xE9A7;
        }
    }
    default:
        return 0xE9A7;
    }
}

} // namespace

// Items -----------------------------------------------------------------------

CSceneTreeView::CItem::CItem(CKoObject *shown, QTreeWidget *tree)
    : QTreeWidgetItem(tree), object(shown)
{
}

// The base constructor appends the row to the parent at once, so it is already in the tree when
// refresh() gives it its icon, text and flags.
CSceneTreeView::CItem::CItem(CKoObject *shown, QTreeWidgetItem *parent)
    : QTreeWidgetItem(parent), object(shown)
{
}

// The base class deletes the rows below this one; the objects they show are left alone.
CSceneTreeView::CItem::~CItem() = default;

void CSceneTreeView::CItem::refresh()
{
    setIcon(0, CSceneTreeView_glyph(CSceneTreeView_iconOf(object)));
    setText(0, object->name());
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
    // Only rows of plain ObjectType take drops, the same type that dropEvent() demands of its
    // target.
    if (object->type() == CKoObject::ObjectType)
        flags |= Qt::ItemIsDropEnabled;
    setFlags(flags);
}

CSceneTreeView::CItemDelegate::CItemDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

CSceneTreeView::CItemDelegate::~CItemDelegate() = default;

// Rows of visible, unlocked objects are painted as usual. For the others the name is cut short,
// and one symbol for locked and one for hidden are painted in the space gained at the right.
void CSceneTreeView::CItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    auto *tree = dynamic_cast<const CTreeWidget *>(option.widget);
    auto *item = tree ? static_cast<CItem *>(tree->itemOf(index)) : nullptr;
    const CKoObject *object = item ? item->object : nullptr;
    if (!object || (!object->locked() && object->visible())) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem copy(option);
    initStyleOption(&copy, index);
    const QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &copy, option.widget);
    // Each symbol takes half the text height, and 2 more pixels stay free as a gap. A text area
    // 100 wide and 20 high, on an object both locked and hidden, leaves 100 - 10 - 10 - 2 = 78 for
    // the name.
    int width = text.width();
    if (object->locked())
        width -= text.height() / 2;
    if (!object->visible())
        width -= text.height() / 2;
    width -= 2;
    copy.text = copy.fontMetrics.elidedText(object->name(), Qt::ElideRight, width);
    style->drawControl(QStyle::CE_ItemViewItem, &copy, painter, option.widget);
    // The symbols use the middle half of the row: in a row 20 high they start 5 below its top and
    // are 10 high.
    QRect icon = option.rect;
    icon.setTop(icon.top() + icon.height() / 4);
    icon.setHeight(option.rect.height() / 2);
    const QIcon::Mode mode = object->selected() ? QIcon::Selected : QIcon::Normal;
    if (object->locked())
        CSceneTreeView_glyph(0xE9B1).paint(painter, icon, Qt::AlignRight | Qt::AlignVCenter, mode, QIcon::Off);
    if (!object->visible()) {
        // With both symbols the first keeps the right edge, and the second moves left by half the
        // row height so that they do not overlap.
        if (object->locked())
            icon.setRight(icon.right() - option.rect.height() / 2);
        CSceneTreeView_glyph(0xE950).paint(painter, icon, Qt::AlignRight | Qt::AlignVCenter, mode, QIcon::Off);
    }
}

CSceneTreeView::CSelectionModel::CSelectionModel(QAbstractItemModel *model, CSceneTreeView *view)
    : QItemSelectionModel(model), m_view(view)
{
}

CSceneTreeView::CSelectionModel::~CSelectionModel() = default;

// Changes the objects, not the rows: the base select() is not called. The rows are marked when the
// objects report their change to onNodeEvent(). A Clear flag empties the project's selection
// first, so a clear-and-select leaves just the new objects selected.
void CSceneTreeView::CSelectionModel::select(const QItemSelection &selection,
                                            QItemSelectionModel::SelectionFlags flags)
{
    if (flags.testFlag(Clear))
        CKoProject::instance()->clearSelection();
    const bool selecting = flags.testFlag(Select);
    // A call with Clear alone has done its work by now, and a bare Toggle is dropped.
    if (!selecting && !flags.testFlag(Deselect))
        return;
    const QModelIndexList indexes = selection.indexes();
    for (const QModelIndex &index : indexes) {
        auto *item = static_cast<CItem *>(m_view->tree()->itemOf(index));
        if (item)
            item->object->setSelected(selecting, true);
    }
}

CSceneTreeView::CTreeWidget::CTreeWidget(QWidget *parent)
    : QTreeWidget(parent)
{
}

void CSceneTreeView::CTreeWidget::mousePressEvent(QMouseEvent *event)
{
    // Ctrl+click would toggle a row; the stage keeps its selection instead
    // (the view turns the toggle into a plain select or deselect before the
    // selection model sees it).
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void CSceneTreeView::CTreeWidget::mouseReleaseEvent(QMouseEvent *event)
{
    // The matching press was kept from the base class, so the release is kept from it too.
    if (event->modifiers().testFlag(Qt::ControlModifier)) {
        event->accept();
        return;
    }
    QTreeWidget::mouseReleaseEvent(event);
}

// Moves the objects with an undo command instead of letting the base class move rows. All dragged
// objects are checked before anything is pushed, so one that cannot go refuses the whole drop.
void CSceneTreeView::CTreeWidget::dropEvent(QDropEvent *event)
{
    // Refused from the start, so that each early return below leaves the drop refused; only a
    // pushed move accepts it.
    event->ignore();
    // Rows of other views (the fixture library) never get here: the
    // internal-move mode refuses them while they are dragged over.
    auto *target = static_cast<CItem *>(itemAt(event->pos()));
    const QModelIndexList indexes = selectionModel()->selectedIndexes();
    // Empty space, objects that are no groups and the inner parts of a fixture are no targets.
    if (!target || indexes.isEmpty() || target->object->type() != CKoObject::ObjectType
        || target->object->ownerFixture())
        return;
    QList<CKoObject *> objects;
    for (const QModelIndex &index : indexes) {
        CKoObject *object = static_cast<CItem *>(itemOf(index))->object;
        // Onto itself or into its own subtree would loop the tree.
        if (object == target->object || target->object->hasAncestor(object))
            return;
        objects << object;
    }
    // One command carries all the objects, so a single undo puts them all back.
    pushUndoCommand(new MoveObjectCommand(objects, target->object));
    event->accept();
}

// The panel ------------------------------------------------------------------

void CSceneTreeView::setDeleteQuestion(DeleteQuestion question)
{
    // Applies to all views; an empty question brings the built-in message box back.
    CSceneTreeView_deleteQuestion() = std::move(question);
}

CSceneTreeView::CSceneTreeView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CSceneTreeView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 10, 2, 5);
    m_toolBar = new QToolBar(this);
    m_toolBar->setIconSize(QSize(16, 16));
    layout->addWidget(m_toolBar);

    m_tree = new CTreeWidget(this);
    m_tree->setColumnCount(1);
    m_tree->setHeaderLabel(QtVexWord::tr("Scene"));
    m_tree->header()->hide();
    // A double click selects through slot_doubleClick(), so it must not open or close the branch
    // as well.
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->setIconSize(QSize(16, 16));
    m_tree->setRootIsDecorated(true);
    m_tree->setAutoScroll(true);
    // A negative delay keeps closed branches closed while something is dragged over them.
    m_tree->setAutoExpandDelay(-1);
    m_tree->setAnimated(true);
    m_tree->setDragEnabled(true);
    m_tree->setDragDropMode(QAbstractItemView::InternalMove);
    m_tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // Without this flag on the hidden root, nothing can be dropped between or below the top rows;
    // a drop needs a group's row.
    m_tree->invisibleRootItem()->setFlags(m_tree->invisibleRootItem()->flags() & ~Qt::ItemIsDropEnabled);
    m_delegate = new CItemDelegate(this);
    m_tree->setItemDelegate(m_delegate);
    layout->addWidget(m_tree);
    // It has to be built on the tree's own model, as setSelectionModel() refuses a selection model
    // that works on another one.
    m_selectionModel = new CSelectionModel(m_tree->model(), this);
    m_tree->setSelectionModel(m_selectionModel);

    connect(m_tree, &QTreeWidget::customContextMenuRequested, this, &CSceneTreeView::onShowContextMenu);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, &CSceneTreeView::slot_doubleClick);
    // Handlers pair with actions by position: handlers[i] serves m_actions[i]. A new action needs
    // its handler at the same place here as in the enum, or the ones after it call the wrong
    // method.
    void (CSceneTreeView::*const handlers[ActionCount])() = {
        &CSceneTreeView::onAddObject,     &CSceneTreeView::onAddFixture,        &CSceneTreeView::onImportFixture,
        &CSceneTreeView::onAddGroup,      &CSceneTreeView::onGroupSelected,     &CSceneTreeView::onDeleteNode,
        &CSceneTreeView::onCopyNode,      &CSceneTreeView::onPasteNode,         &CSceneTreeView::onLibraryProperties,
        &CSceneTreeView::onLibraryReload, &CSceneTreeView::onSortByIndex,       &CSceneTreeView::onSortByAddress,
        &CSceneTreeView::onSortByName};
    for (int i = 0; i < ActionCount; ++i) {
        m_actions[i] = new QAction(this);
        connect(m_actions[i], &QAction::triggered, this, handlers[i]);
    }
    // Set once: these two do not follow a change of language.
    setupAction(m_actions[AddFixtureAction], 0xE935, QtVexWord::tr("Add fixture..."), QString(), nullptr);
    setupAction(m_actions[ImportFixturesAction], 0xE9AE, QtVexWord::tr("Import fixture(s) from the controller"),
                QString(), nullptr);
    for (int index : {ImportObjectAction, AddFixtureAction, ImportFixturesAction, AddGroupAction,
                      GroupSelectedAction, DeleteAction})
        m_toolBar->addAction(m_actions[index]);
    m_toolBar->setFixedHeight(28);
    // The key deletes what is selected wherever the focus is in the window,
    // in a 3D view as in the tree; a text field keeps it for itself.
    m_actions[DeleteAction]->setShortcut(QKeySequence::Delete);
    m_actions[DeleteAction]->setShortcutContext(Qt::WindowShortcut);
    // Gives the remaining actions their icons and texts; until now they are blank. It must come
    // after the loop that creates them.
    retranslate();
}

CSceneTreeView::~CSceneTreeView()
{
    // The selection model is a child of the tree's model, which goes with
    // the tree; the tree forgets it once deleted. Events that arrive until
    // the observer bases unregister find no tree.
    delete m_selectionModel;
    m_selectionModel = nullptr;
    delete m_tree;
    // The null pointer is what onNodeEvent() and addItem() test before they touch the tree.
    m_tree = nullptr;
}

void CSceneTreeView::retranslate()
{
    // Each entry names its action, so the order here is free, unlike in the handler table. The
    // texts stay untranslated keys and are looked up on each call, which is what lets a change of
    // language take effect.
    const struct
    {
        int index;
        ushort glyph;
        const char *text;
        const char *tip;
    } texts[] = {{ImportObjectAction, 0xE98D, "Add object...", "Import 3D object from an external file."},
                 {AddGroupAction, 0xE9A8, "Add group", "Add a group as a child of the selected node."},
                 {GroupSelectedAction, 0xE9A7, "Group selected", "Group selected node(s)."},
                 {DeleteAction, 0xE9C5, "Delete", "Delete the selected node and its children."},
                 {CopyAction, 0xE99F, "Copy", "Copy the selected node(s)."},
                 {PasteAction, 0xE9B8, "Paste...", "Paste the selected node(s)."},
                 {ProfileSettingsAction, 0xE9DC, "Profile settings...", "Settings of the profile."},
                 {UpdateLibraryAction, 0xE936, "Update profile library", "Update the FXP library."},
                 {SortByIndexAction, 0xE98A, "Index", "Sort by ndex."},
                 {SortByAddressAction, 0xE9DE, "Address", "Sort by address."},
                 {SortByNameAction, 0xE9DF, "Name", "Sort by name."}};
    for (const auto &entry : texts)
        setupAction(m_actions[entry.index], entry.glyph, QtVexWord::tr(entry.text), QtVexWord::tr(entry.tip), nullptr);
}

// Accepts null, so callers can pass an object's parent() unchecked. A plain object inside a
// fixture is not a group, as it belongs to the fixture's model.
bool CSceneTreeView::isGroup(const CKoObject *object) const
{
    return object && object->type() == CKoObject::ObjectType && !object->ownerFixture();
}

// The order is that of the selection model's indexes, not necessarily top to bottom. Callers that
// use first() or last() depend on it.
QList<CKoObject *> CSceneTreeView::selectedObjects() const
{
    QList<CKoObject *> objects;
    for (const QModelIndex &index : m_selectionModel->selectedIndexes()) {
        if (auto *item = static_cast<CItem *>(m_tree->itemOf(index)))
            objects << item->object;
    }
    return objects;
}

// Makes the row for an object and, if asked, the rows below it. It does not look for an existing
// row, so a caller that may meet one must call findItem() first. Gives null for parts of a fixture
// and once the tree is gone.
CSceneTreeView::CItem *CSceneTreeView::addItem(CKoObject *object, bool withChildren, QTreeWidgetItem *parentItem)
{
    if (!m_tree || !object || object->ownerFixture())
        return nullptr;
    // Missing ancestors are added first, without their other children. For C under B under A with
    // no rows yet, the call for C asks for B, which asks for A, and the rows then appear as A, B,
    // C.
    if (!parentItem && object->parent()) {
        parentItem = findItem(object->parent());
        if (!parentItem)
            parentItem = addItem(object->parent(), false, nullptr);
    }
    CItem *item = parentItem ? new CItem(object, parentItem) : new CItem(object, m_tree);
    item->refresh();
    // A fixture's children are the parts of its model, so its row stays a leaf.
    if (withChildren && object->type() != CKoObject::FixtureType) {
        const QList<CKoObject *> children = object->children();
        for (CKoObject *child : children)
            addItem(child, true, item);
    }
    return item;
}

// Finds the row by going down the object's own line of ancestors instead of searching the whole
// tree. With C under B under A, the top row A is an ancestor, its child B is the next step, and C
// is found among B's children. A given start row is not compared itself.
CSceneTreeView::CItem *CSceneTreeView::findItem(const CKoObject *object, QTreeWidgetItem *start) const
{
    if (!object)
        return nullptr;
    if (!start) {
        for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
            auto *top = static_cast<CItem *>(m_tree->topLevelItem(i));
            if (top->object == object)
                return top;
            // A top row that is no ancestor cannot hold the object, so its branch is skipped.
            if (!object->hasAncestor(top->object))
                continue;
            if (CItem *found = findItem(object, top))
                return found;
        }
        return nullptr;
    }
    while (start) {
        QTreeWidgetItem *next = nullptr;
        for (int i = 0; i < start->childCount(); ++i) {
            auto *child = static_cast<CItem *>(start->child(i));
            if (child->object == object)
                return child;
            // The ancestor is only noted here and the loop goes on, as a later sibling may be the
            // object itself.
            if (!next && object->hasAncestor(child->object))
                next = child;
        }
        // With no ancestor among the children this becomes null and the search ends without a row.
        start = next;
    }
    return nullptr;
}

// Takes the rows below along with the object's own. The object must still be alive, because
// findItem() asks it for its ancestors.
bool CSceneTreeView::removeItem(const CKoObject *object)
{
    CItem *item = findItem(object);
    if (!item)
        return false;
    // A tree item takes itself out of its tree when it is deleted.
    delete item;
    return true;
}

void CSceneTreeView::rebuild()
{
    CKoProject *project = CKoProject::instance();
    if (!project)
        return;
    m_tree->clear();
    // Paints go through now and then; keys and clicks wait until the tree is
    // whole. The list is read live, so an object that goes meanwhile is
    // never reached.
    QElapsedTimer sincePaint;
    sincePaint.start();
    const QList<CKoObject *> &objects = project->allObjects();
    for (int i = 0; i < objects.size(); ++i) {
        // Lets events through about every 15 ms. The test comes between two top-level objects, so
        // a large branch is still added in one go.
        if (sincePaint.elapsed() >= 15) {
            QTimerLocker::processEventsWhenFree();
            sincePaint.restart();
        }
        // The size is tested again because the list may have become shorter while events ran.
        // Objects with a parent are passed over, as addItem() reaches them through the parent.
        if (i < objects.size() && !objects.at(i)->parent())
            addItem(objects.at(i), true, nullptr);
    }
    m_tree->expandAll();
}

void CSceneTreeView::onProjectEvent(CKoProject *, ProjectEvent event)
{
    if (event != IProjectObserver::Current)
        return;
    // The clipboard points at objects of the project that went.
    m_copiedObjects.clear();
    m_copiedFixtures.clear();
    m_copiedGroups.clear();
    rebuild();
}

// Keeps the rows in step with the objects. Objects without a row, such as the parts of a fixture,
// fall through most cases without effect.
void CSceneTreeView::onNodeEvent(CKoObject *node, NodeEvent event)
{
    if (!m_tree)
        return;
    switch (event) {
    case INodeObserver::ChildrenChanged:
    case INodeObserver::Renamed:
        if (CItem *item = findItem(node))
            item->refresh();
        break;
    case INodeObserver::Created:
        // The row may exist already: adding a parent brings its children along, and their own
        // events can arrive afterwards.
        if (!findItem(node))
            addItem(node, true, nullptr);
        break;
    case INodeObserver::Deleted:
        removeItem(node);
        break;
    case SelectionChanged: {
        CItem *item = findItem(node);
        if (!item)
            return;
        item->refresh();
        const QModelIndex index = m_tree->indexOf(item);
        if (!index.isValid())
            return;
        if (!node->selected()) {
            // CSelectionModel::select() would hand the change back to the object, so the row is
            // changed by selectDirectly() here and below.
            m_selectionModel->selectDirectly(index, QItemSelectionModel::Deselect);
            return;
        }
        // An object is not to be selected together with one above or below it, and the newest
        // choice wins. If group G is selected and its child F is chosen, the walk up from F meets
        // G. The whole selection is then cleared and F selected alone. An ancestor counts only if
        // it has a row.
        bool related = node->hasSelectedDescendant();
        for (CKoObject *up = node->parent(); up && !related; up = up->parent())
            related = up->selected() && findItem(up);
        if (related) {
            CKoProject::instance()->clearSelection();
            node->setSelected(true, true);
            // The row is left to the event of the new selection, which finds no selected relative
            // any more.
            return;
        }
        m_selectionModel->selectDirectly(index, QItemSelectionModel::Select);
        m_tree->scrollToItem(item, QAbstractItemView::EnsureVisible);
        break;
    }
    default:
        break;
    }
}

void CSceneTreeView::slot_doubleClick(QTreeWidgetItem *item, int)
{
    if (item)
        static_cast<CItem *>(item)->object->setSelected(true, false);
}

// The caller owns the menu and deletes it; the actions belong to the panel and outlive it.
QMenu *CSceneTreeView::makeContextMenu()
{
    const int selected = m_selectionModel->selectedIndexes().size();
    auto *menu = new QMenu(m_tree);
    menu->setStyleSheet(Ko2_MainWindowBase::menuStyleSheet());
    menu->addActions({m_actions[ImportObjectAction], m_actions[AddGroupAction], m_actions[GroupSelectedAction],
                      m_actions[DeleteAction]});
    QMenu *sort = menu->addMenu(QtVexWord::tr("Sort by"));
    sort->setStyleSheet(Ko2_MainWindowBase::menuStyleSheet());
    sort->addActions({m_actions[SortByIndexAction], m_actions[SortByAddressAction], m_actions[SortByNameAction]});
    menu->addSeparator();
    menu->addActions({m_actions[CopyAction], m_actions[PasteAction]});
    menu->addSeparator();
    menu->addActions({m_actions[ProfileSettingsAction], m_actions[UpdateLibraryAction]});
    m_actions[DeleteAction]->setEnabled(selected > 0);
    m_actions[CopyAction]->setEnabled(selected > 0);
    // It is enough that something was copied; onPasteNode() checks whether it still exists.
    m_actions[PasteAction]->setEnabled(!m_copiedObjects.isEmpty() || !m_copiedFixtures.isEmpty()
                                       || !m_copiedGroups.isEmpty());
    return menu;
}

void CSceneTreeView::onShowContextMenu(const QPoint &point)
{
    QMenu *menu = makeContextMenu();
    // exec() returns when the menu has closed, so the menu can be deleted right after it. The
    // point arrives in viewport coordinates.
    menu->exec(m_tree->viewport()->mapToGlobal(point));
    delete menu;
}

// Most files without a unit come from tools that draw in metres.
QDialog *CSceneTreeView::makeUnitDialog(QWidget *parent, const QString &path)
{
    // The caller runs and deletes the dialog; nothing here shows it.
    auto *dialog = new QDialogBorderless(parent, QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::Ok);
    dialog->setTitle(QtVexWord::tr("Add 3D Object"));
    auto *layout = new QVBoxLayout;
    const int gap = QVexStyle::scaledLength(10);
    layout->setContentsMargins(gap, gap, gap, gap);
    layout->setSpacing(gap);
    layout->addWidget(new QLabel(QtVexWord::tr("%1 does not say in which unit it is drawn.\nOne unit of the file is:")
                                     .arg(QFileInfo(path).fileName())));
    auto *unit = new QDoubleSpinBox;
    // CSceneTreeView_askUnit() finds the spin box by this name, so the two must change together.
    unit->setObjectName(QStringLiteral("unit"));
    unit->setDecimals(3);
    unit->setRange(0.1, 100000.0);
    // One unit of 100 cm is a metre, the usual case.
    unit->setValue(100.0);
    unit->setSuffix(QStringLiteral(" cm"));
    layout->addWidget(unit);
    dialog->setContentLayout(layout);
    return dialog;
}

void CSceneTreeView::setUnitQuestion(UnitQuestion question)
{
    // An empty question brings the dialog back.
    CSceneTreeView_unitQuestion() = std::move(question);
}

void CSceneTreeView::onAddObject()
{
    const QString path =
        QFileDialog::getOpenFileName(this, QtVexWord::tr("Add 3D Object"), defaultFolder(Model3D).path(),
                                     QtVexWord::tr("3D Objects Files (%1)").arg(CMeshAssimpModel::readablePatterns()));
    if (path.isEmpty())
        return;
    // The folder is remembered before the file is read, so the next dialog opens there even if
    // this file turns out to be unreadable.
    CDirectoryPath folder;
    folder.setPath(QFileInfo(path).absolutePath());
    setDefaultFolder(Model3D, folder);
    addObjectFromFile(path);
}

// Reads the file, settles its unit, then adds the object with an undo command. Gives null, with
// nothing added, if the file cannot be read or the question about the unit is cancelled. Missing
// textures only cause a warning once the object is in.
CKoObject *CSceneTreeView::addObjectFromFile(const QString &path)
{
    Ko2_MainWindowBase *window = Ko2_MainWindowBase::instance();
    if (window)
        window->showBusyMessage(QtVexWord::tr("Adding object ..."));
    // Read before any object is made: a file that gives no model adds
    // nothing to the tree or the project.
    CKoProject *project = CKoProject::instance();
    QString reason;
    const bool read = project->preloadModel(path, &reason);
    // Taken down before any message box or question below, so that the busy message does not stand
    // beside a dialog that waits for the user.
    if (window)
        window->hideBusyMessage();
    if (!read) {
        QString message = QtVexWord::tr("Could not read the 3D object file %1.").arg(path);
        if (!reason.isEmpty())
            message += QLatin1Char('\n') + reason;
        QBorderlessMessageBox::warning(this, QtVexWord::tr("Add 3D Object"), message, QDialogButtonBox::Ok);
        return nullptr;
    }
    // The stage counts in centimetres; the file in its own unit.
    const auto *model = dynamic_cast<const CMeshAssimpModel *>(project->meshCache().value(path));
    // The unit becomes the object's scale. A file in metres has 100, so a part 2 units long is 200
    // cm on the stage; one in millimetres has 0.1. A value of 0 means the unit is not known and
    // has to be asked for.
    double unit = model ? model->unitInCentimetres() : 0.0;
    if (unit <= 0.0) {
        const UnitQuestion &question = CSceneTreeView_unitQuestion();
        unit = question ? question(this, path) : CSceneTreeView_askUnit(this, path);
        if (unit <= 0.0)
            return nullptr;
    }
    auto *object = new CKoObject3D(QFileInfo(path).fileName(), path);
    // Set before the command is pushed, so the object enters the project at its right size.
    object->setScale(QVector3D(float(unit), float(unit), float(unit)));
    const QList<CKoObject *> selected = selectedObjects();
    // The object goes into the first selected row if that is a group, else it gets no parent.
    CKoObject *parent = !selected.isEmpty() && isGroup(selected.first()) ? selected.first() : nullptr;
    pushUndoCommand(new AddObjectCommand(QString(), {object}, parent));
    if (model && !model->missingTextures().isEmpty()) {
        // "*1" is the file's own name for a picture it should carry inside.
        QStringList names = model->missingTextures();
        for (QString &name : names) {
            if (name.startsWith(QLatin1Char('*')))
                name = QtVexWord::tr("%1 (inside the file, not readable)").arg(name);
        }
        QBorderlessMessageBox::warning(this, QtVexWord::tr("Add 3D Object"),
                                       QtVexWord::tr("These textures of %1 could not be found:\n%2")
                                           .arg(QFileInfo(path).fileName(), names.join(QLatin1Char('\n'))),
                                       QDialogButtonBox::Ok);
    }
    return object;
}

// A selected group takes the new one inside. Any other object gets it as a sibling if its parent
// is a group, and otherwise the new group has no parent.
void CSceneTreeView::onAddGroup()
{
    auto *group = new CKoObject;
    group->setName(QtVexWord::tr("New Group"));
    const QList<CKoObject *> selected = selectedObjects();
    CKoObject *parent = nullptr;
    if (!selected.isEmpty()) {
        CKoObject *last = selected.last();
        parent = isGroup(last) ? last : (isGroup(last->parent()) ? last->parent() : nullptr);
    }
    // The parent is worked out above because the selection it comes from is gone after this.
    CKoProject::instance()->clearSelection();
    m_tree->clearSelection();
    pushUndoCommand(new AddObjectCommand(QString(), {group}, parent));
}

// The new group sits at the centre of the selection and goes under the parent of the last selected
// object, if that parent is a group.
void CSceneTreeView::onGroupSelected()
{
    CKoProject *project = CKoProject::instance();
    if (project->selection().isEmpty())
        return;
    auto *group = new CKoObject;
    group->setName(QtVexWord::tr("New Group"));
    group->setPosition(project->selectionCentre(true));
    // Objects and centre are both read before the selection is cleared, as both come from it.
    const QList<CKoObject *> objects = selectedObjects();
    CKoObject *parent = !objects.isEmpty() && isGroup(objects.last()->parent()) ? objects.last()->parent() : nullptr;
    project->clearSelection();
    m_tree->clearSelection();
    pushUndoCommand(new GroupObjectCommand(objects, group, parent));
}

void CSceneTreeView::onAddFixture()
{
    auto *dialog = new Ko2::QDialogAddFixture(Ko2_MainWindowBase::instance());
    // The dialog does not block the window. The method returns while it is open, and it deletes
    // itself on closing.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void CSceneTreeView::onImportFixture()
{
    CKoProject::instance()->ImportPatch();
}

void CSceneTreeView::onDeleteNode()
{
    QList<CKoObject *> objects = selectedObjects();
    if (objects.isEmpty())
        return;
    // The room is the stage itself: its walls go one by one, the room never
    // with the generic question.
    if (CKoObject *room = CKoProject::instance()->roomFolder()) {
        // The room is taken off the list in any case. If it was the only object, the message
        // explains why nothing happens; with the room and one fixture selected, the question and
        // the deletion concern the fixture alone.
        if (objects.removeAll(room) > 0 && objects.isEmpty()) {
            QBorderlessMessageBox::information(
                this, QtVexWord::tr("Delete"),
                QtVexWord::tr("The room \"%1\" cannot be deleted. Its walls can be deleted one by one.")
                    .arg(room->name()));
            return;
        }
    }
    const DeleteQuestion &question = CSceneTreeView_deleteQuestion();
    const int answer = question ? question(this)
                                : int(QBorderlessMessageBox::question(
                                      this, QtVexWord::tr("Delete"),
                                      QtVexWord::tr("Would you like to delete the selected object?"),
                                      QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::No));
    // Any answer but Yes, including a closed box, leaves the objects alone.
    if (answer != QDialogButtonBox::Yes)
        return;
    pushUndoCommand(new DeleteObjectCommand(objects));
    CKoProject::instance()->clearSelection();
}

// Works only with exactly one selected row that is a group, and sorts its direct children; deeper
// levels keep their order.
void CSceneTreeView::sortSelectedGroup(SortOrder order)
{
    const QList<CKoObject *> selected = selectedObjects();
    if (selected.size() != 1 || !isGroup(selected.first()))
        return;
    CKoObject *group = selected.first();
    QList<CKoObject *> children = group->children();
    if (order == ByName) {
        // Names compare by character code: "Spot 10" comes before "Spot 2", and "Z" before "a".
        // Equal names keep their order.
        std::stable_sort(children.begin(), children.end(),
                         [](const CKoObject *a, const CKoObject *b) { return a->name() < b->name(); });
    } else {
        // Fixtures first in the order asked; the others after them, as they were.
        const auto fixtureEnd = std::stable_partition(children.begin(), children.end(), [](const CKoObject *o) {
            return o->type() == CKoObject::FixtureType;
        });
        // Only the fixtures at the front are sorted. Children [wall, fixture 3, truss, fixture 1]
        // sorted by index become [fixture 1, fixture 3, wall, truss].
        std::stable_sort(children.begin(), fixtureEnd,
                         order == ByIndex ? &CKoObject::lessByNumber : &CKoObject::lessByAddress);
    }
    group->reorderChildren(children);
    // The rows still show the old order, so the branch is dropped and built again from the group's
    // children.
    removeItem(group);
    addItem(group, true, nullptr);
}

void CSceneTreeView::onSortByIndex()
{
    sortSelectedGroup(ByIndex);
}

void CSceneTreeView::onSortByAddress()
{
    sortSelectedGroup(ByAddress);
}

void CSceneTreeView::onSortByName()
{
    sortSelectedGroup(ByName);
}

// Keeps pointers to the selected objects and duplicates nothing yet, so a paste sees them as they
// are at that time. Copying with nothing selected empties the clipboard.
void CSceneTreeView::onCopyNode()
{
    m_copiedObjects.clear();
    m_copiedFixtures.clear();
    m_copiedGroups.clear();
    const QList<CKoObject *> selected = selectedObjects();
    if (selected.isEmpty())
        return;
    // A single group is copied as a whole, and an empty one leaves the clipboard empty. In a
    // selection of several rows, groups are passed over, as only 3D objects and fixtures are taken
    // there.
    if (selected.size() == 1 && isGroup(selected.first())) {
        if (selected.first()->hasChildren())
            m_copiedGroups << selected.first();
        return;
    }
    for (CKoObject *object : selected) {
        if (!object->selected())
            continue;
        if (object->type() == CKoObject::Object3DType)
            m_copiedObjects << object;
        else if (object->type() == CKoObject::FixtureType)
            m_copiedFixtures << object;
    }
}

// Pastes groups, 3D objects and fixtures with one command for each kind, all into the same target.
void CSceneTreeView::onPasteNode()
{
    CKoProject *project = CKoProject::instance();
    // Only what still lives in the project: an undone addition dropped by
    // the undo stack took its objects with it.
    const auto alive = [project](const QList<CKoObject *> &list) {
        QList<CKoObject *> kept;
        for (CKoObject *object : list) {
            // Only the pointer values are compared, so an object that is gone is not touched.
            if (project->allObjects().contains(object))
                kept << object;
        }
        return kept;
    };
    const QList<CKoObject *> groups = alive(m_copiedGroups);
    const QList<CKoObject *> objects = alive(m_copiedObjects);
    const QList<CKoObject *> fixtures = alive(m_copiedFixtures);
    if (groups.isEmpty() && objects.isEmpty() && fixtures.isEmpty())
        return;
    const QList<CKoObject *> selected = selectedObjects();
    // Climbs from the last selected object to the nearest one of plain ObjectType: with a fixture
    // in group G selected, the paste goes into G. With nothing selected the target is null.
    CKoObject *target = selected.isEmpty() ? nullptr : selected.last();
    while (target && target->type() != CKoObject::ObjectType)
        target = target->parent();
    Ko2_MainWindowBase *window = Ko2_MainWindowBase::instance();
    if (window)
        window->showBusyMessage(QtVexWord::tr("Paste object(s) ..."));
    // The macro makes one undo step of up to three commands. There must be no return before
    // endUndoMacro(), or later commands would land in it too.
    beginUndoMacro(QStringLiteral("Paste object(s)"));
    // Cleared first, so that the pasted 3D objects and fixtures selected below replace the old
    // selection.
    project->clearSelection();
    if (!groups.isEmpty())
        pushUndoCommand(new AddFolderObjectCommand(groups, target));
    if (!objects.isEmpty()) {
        auto *command = new AddObjectCommand(objects, target);
        pushUndoCommand(command);
        for (CKoObject *object : command->objects())
            object->setSelected(true, true);
    }
    if (!fixtures.isEmpty()) {
        QList<CKoFixture *> sources;
        for (CKoObject *object : fixtures)
            sources << static_cast<CKoFixture *>(object);
        auto *command = new AddFixtureObjectCommand(sources, target);
        pushUndoCommand(command);
        for (int i = 0; i < command->fixtures().size(); ++i) {
            command->fixtures().at(i)->setSelected(true, true);
            // The command may hold fewer scales than fixtures; those without one keep the scale
            // they have.
            if (i < command->scales().size())
                command->fixtures().at(i)->setScale(command->scales().at(i));
        }
    }
    endUndoMacro();
    if (window)
        window->hideBusyMessage();
}

// value(0) gives null for an empty selection, and the cast passes null on. A fixture without a
// profile counts as none, so callers can use profile() unchecked.
CKoFixture *CSceneTreeView::firstSelectedFixture() const
{
    auto *fixture = dynamic_cast<CKoFixture *>(selectedObjects().value(0));
    return fixture && fixture->profile() ? fixture : nullptr;
}

// The update goes by profile, not by fixture. The SelectionChanged event is then sent by hand, so
// that observers read the fixture again although its selection is the same.
void CSceneTreeView::rebuildProfileFixtures(CKoFixture *fixture)
{
    CKoProject::instance()->UpdateFixturesFPXData(fixture->profile());
    INodeObserver::notifyAll(fixture, INodeObserver::SelectionChanged);
}

void CSceneTreeView::onLibraryProperties()
{
    CKoFixture *fixture = firstSelectedFixture();
    if (!fixture || !QDialogLibrarySettings::editProfile(fixture->profile(), Ko2_MainWindowBase::instance()))
        return;
    // Taken only after the dialog was accepted, so no lock is held while the user edits. The guard
    // lasts to the end of the method.
    CSceneLockGuard locks(true, true);
    rebuildProfileFixtures(fixture);
}

void CSceneTreeView::onLibraryReload()
{
    CKoFixture *fixture = firstSelectedFixture();
    if (!fixture)
        return;
    // Taken before the reload, so that one guard covers both the new profile data and the
    // rebuilding of the fixtures from it.
    CSceneLockGuard locks(true, true);
    fixture->profile()->reload();
    rebuildProfileFixtures(fixture);
}
