/*
 * Shows the project's touch pages as dock tabs, with dock i standing for page i. The project holds
 * the truth: renaming, deleting, duplicating and moving tabs push undo commands, and OnUpdateView
 * then fits docks, titles, indices and holders to the page list. While it runs, m_updating keeps
 * the docking library's signals from being taken for user actions. The tab areas carry zoom and
 * edit controls that act on their current page and are refreshed by updateAreaControls. Dock
 * arrangements are saved and restored as XML, with the docks' names translated on the way back.
 */
#include "QTouchTabWidget.h"

#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CZentrova5Project.h"
#include "QPXR5AdvancedPushButton.h"
#include "QTouchControlWidget.h"
#include "QTouchPageHolder.h"
#include "QVexUndoCommand.h"
#include "IControllerWindow.h"
#include "QZentrovaTouchPageWidget.h"
#include "QtVexMappingManager.h"
#include "TouchCommands.h"
#include "TriggerCommands.h"

#include <qtadvanceddocking/DockAreaTabBar.h>
#include <qtadvanceddocking/DockAreaTitleBar.h>
#include <qtadvanceddocking/DockAreaWidget.h>
#include <qtadvanceddocking/DockContainerWidget.h>
#include <qtadvanceddocking/DockManager.h>
#include <qtadvanceddocking/DockWidget.h>
#include <qtadvanceddocking/DockWidgetTab.h>
#include <qtadvanceddocking/FloatingDockContainer.h>

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Name of the dynamic property that holds a dock's page index; createPageDock sets it and
// OnUpdateView renews it.
const char kTouchPageIndex[] = "TouchPageIndex";
const char kTouchTitle[] = "TOUCH";

QPXR5AdvancedPushButton *touchTabsZoomButton(QWidget *parent, const QString &tip, int icon)
{
    auto *button = new QPXR5AdvancedPushButton(parent);
    button->setObjectName(QStringLiteral("StandardButton"));
    button->setToolTip(tip);
    button->setStyleIcon(icon, QSize(QVexStyle::scaledLength(20), QVexStyle::scaledLength(20)));
    button->setFixedSize(QVexStyle::scaledLength(28), QVexStyle::scaledLength(28));
    return button;
}

// The state with every dock's current name put back to the name the library
// registered it under.
QByteArray touchTabsRenamedState(const QByteArray &state, const QHash<QString, QString> &names)
{
    QByteArray out;
    QXmlStreamReader reader(state);
    QXmlStreamWriter writer(&out);
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("Widget")) {
            writer.writeStartElement(reader.name().toString());
            for (const QXmlStreamAttribute &a : reader.attributes()) {
                const QString value = a.value().toString();
                writer.writeAttribute(a.qualifiedName().toString(),
                                      a.name() == QLatin1String("Name") ? names.value(value, value) : value);
            }
        } else if (reader.tokenType() != QXmlStreamReader::Invalid) {
            writer.writeCurrentToken(reader);
        }
    }
    // A state that does not parse is handed on unchanged rather than cut off at the error.
    return reader.hasError() ? state : out;
}

} // namespace

QTouchTabWidget::QTouchTabWidget(QWidget *parent)
    : QWidget(parent)
    , m_dockManager(nullptr)
    , m_hoverTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("QTouchTabWidget"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    using M = ads::CDockManager;
    // The flags are static and have to be set before the manager is created, which reads them as
    // it builds itself.
    M::setConfigFlag(M::FocusHighlighting, true);
    // XmlCompressionEnabled has to stay off: touchTabsRenamedState reads the saved state as plain
    // XML.
    for (M::eConfigFlag off : {M::ActiveTabHasCloseButton, M::DockAreaHasCloseButton, M::AllTabsHaveCloseButton,
                               M::DragPreviewHasWindowFrame, M::AlwaysShowTabs, M::DockAreaHasUndockButton,
                               M::DockAreaHasTabsMenuButton, M::XmlCompressionEnabled})
        M::setConfigFlag(off, false);
    m_dockManager = new ads::CDockManager(this);
    // The docking library's own sheet, set on the manager, outranks the
    // application's: its active tab came out light grey on white. The
    // program's sheet styles the docking classes itself.
    m_dockManager->setStyleSheet(QString());
    layout->addWidget(m_dockManager);
    // How long a drag has to rest on a tab before eventFilter opens that tab.
    m_hoverTimer->setInterval(1000);
    m_hoverTimer->setSingleShot(true);

    // Connected before the first dock exists, so that the first area gets its zoom and edit
    // controls too.
    connect(m_dockManager, &ads::CDockManager::dockAreaCreated, this, &QTouchTabWidget::decorateDockArea);
    connect(m_dockManager, &ads::CDockManager::dockAreasAdded, this, &QTouchTabWidget::updateAreaFullScreen);
    connect(m_dockManager, &ads::CDockManager::dockAreasRemoved, this, &QTouchTabWidget::updateAreaFullScreen);
    connect(m_dockManager, &ads::CDockManager::floatingWidgetCreated, this,
            [](ads::CFloatingDockContainer *floating) {
                floating->setMinimumSize(QVexStyle::scaledLength(600), QVexStyle::scaledLength(300));
            });
}

QTouchTabWidget::~QTouchTabWidget()
{
    // The page editors leave the selection as they go: before it does.
    m_pageDocks.clear();
    delete m_dockManager;
}

bool QTouchTabWidget::isTouchLocked() const
{
    const IControllerWindow *window = IControllerWindow::installed();
    // Tests a single bit of the lock value, so other locks do not count here; without a window
    // nothing is locked.
    return window && (window->lockIndex() & 4);
}

int QTouchTabWidget::pageIndexOf(const ads::CDockWidget *dock) const
{
    // A dock without the property reads as 0, not -1, so a dock of unknown origin has to be looked
    // up in m_pageDocks first, as currentPageIndex does.
    return dock ? dock->property(kTouchPageIndex).toInt() : -1;
}

int QTouchTabWidget::currentPageIndex() const
{
    const ads::CDockWidget *focused = m_dockManager->focusedDockWidget();
    // The const_cast serves the lookup alone, since the list holds non-const pointers. The result
    // is -1 when no page dock has the focus, which setPageEditMode and showPage ignore.
    return m_pageDocks.contains(const_cast<ads::CDockWidget *>(focused)) ? pageIndexOf(focused) : -1;
}

QTouchPageHolder *QTouchTabWidget::holderAt(int index) const
{
    // Null for an index out of range, which lets callers pass on -1 unchecked.
    return index >= 0 && index < m_pageDocks.size() ? qobject_cast<QTouchPageHolder *>(m_pageDocks.at(index)->widget())
                                                    : nullptr;
}

QZentrovaTouchPageWidget *QTouchTabWidget::pageWidgetAt(int index) const
{
    QTouchPageHolder *holder = holderAt(index);
    return holder ? holder->pageWidget() : nullptr;
}

QTouchControlWidget *QTouchTabWidget::controlWidgetFor(CTouchControl *control) const
{
    for (int i = 0; i < m_pageDocks.size(); ++i) {
        if (QTouchControlWidget *widget = pageWidgetAt(i)->controlWidgetOf(control))
            return widget;
    }
    return nullptr;
}

// Finds a name not yet in names by counting up from 2: "Page" stays "Page" when free, becomes
// "Page (2)" when that is taken, and "Page (3)" when both are. Saved arrangements tell docks apart
// by these names.
QString QTouchTabWidget::uniqueDockName(const QString &name, const QStringList &names)
{
    static const QRegularExpression numbered(QStringLiteral(" \\(\\d+\\)$"));
    QString stripped = name;
    stripped.remove(numbered);
    QString candidate = names.contains(stripped) ? stripped : name;
    for (int n = 2; names.contains(candidate); ++n)
        candidate = QStringLiteral("%1 (%2)").arg(name).arg(n);
    return candidate;
}

// ---------------------------------------------------------------- docks

ads::CDockWidget *QTouchTabWidget::createPageDock(int index)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    CTouchPage *page = project->touchPageAt(index);
    auto *dock = new ads::CDockWidget(page->name(), this);
    dock->setProperty(kTouchPageIndex, index);
    // With custom handling a close request does not close the dock but emits closeRequested, which
    // leads to reattachPage: closing a floating page brings it back.
    dock->setFeature(ads::CDockWidget::CustomCloseHandling, true);
    dock->setFeature(ads::CDockWidget::DockWidgetClosable, true);
    auto *holder = new QTouchPageHolder(page, this);
    // The pages share one selection list, which this widget owns; removePageDock and OnUpdateView
    // therefore have to take out the widgets of a view that goes away.
    holder->pageWidget()->setSelectionList(&m_selectedControlWidgets);
    // A page may change its zoom without the slider, so the slider has to follow. The area is
    // looked up at that moment because the dock can move between areas.
    connect(holder->pageWidget(), &QZentrovaTouchPageWidget::zoomStepChanged, this, [this, dock] {
        if (dock->dockAreaWidget())
            updateAreaControls(dock->dockAreaWidget());
    });
    // The holder brings its own scroll area for the page, so the library must not wrap it in
    // another.
    dock->setWidget(holder, ads::CDockWidget::ForceNoScrollArea);

    ads::CDockWidgetTab *tab = dock->tabWidget();
    // The tab has to be able to take the focus, because the shortcuts below work just while it or
    // a child of it has the focus.
    tab->setFocusPolicy(Qt::ClickFocus);
    tab->setContextMenuPolicy(Qt::CustomContextMenu);
    tab->installEventFilter(this);
    tab->setAcceptDrops(true);
    // The order of the three calls below matters: tabMenuActions picks the actions by position.
    const auto addTabAction = [this, tab](const QString &text, const QList<QKeySequence> &keys,
                                          std::function<void()> run) {
        auto *action = new QAction(text, this);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this, run);
        tab->addAction(action);
    };
    addTabAction(tr("Rename"), {QKeySequence(Qt::CTRL + Qt::Key_R)}, [this, dock] { renamePage(dock); });
    addTabAction(tr("Duplicate"), {QKeySequence(Qt::CTRL + Qt::Key_D)}, [this, dock] { duplicatePage(dock); });
    addTabAction(tr("Delete"), {QKeySequence(QKeySequence::Delete), QKeySequence(Qt::Key_Backspace)},
                 [this, dock] { deletePage(dock); });

    connect(dock, &ads::CDockWidget::titleChanged, this, &QTouchTabWidget::onPageRenamed);
    connect(dock, &ads::CDockWidget::closeRequested, this, [this, dock] { reattachPage(dock); });
    connect(tab, &QWidget::customContextMenuRequested, this, [this, dock](const QPoint &pos) {
        showTabMenu(dock, pos);
    });
    // Listed before it joins an area: the handlers that run on joining ignore docks that are not
    // in the list.
    m_pageDocks.append(dock);

    dock->setObjectName(page->name());
    // Kept for restoreDockState, since the object name changes later on with the page's name.
    m_registeredNames.insert(dock, page->name());
    // A new page opens as a tab beside the focused page, even in a floating window; else in the
    // first docked area, or in a new one if there is none.
    ads::CDockWidget *focused = m_dockManager->focusedDockWidget();
    if (focused && focused->dockAreaWidget() && m_pageDocks.contains(focused))
        m_dockManager->addDockWidgetTabToArea(dock, focused->dockAreaWidget());
    else
        m_dockManager->addDockWidget(ads::CenterDockWidgetArea, dock, m_dockManager->dockAreaCount() > 0
                                                                          ? m_dockManager->dockArea(0)
                                                                          : nullptr);
    return dock;
}

void QTouchTabWidget::removePageDock(int index)
{
    // Fetched before takeAt, after which the index stands for the next page.
    QZentrovaTouchPageWidget *view = pageWidgetAt(index);
    ads::CDockWidget *dock = m_pageDocks.takeAt(index);
    // Selected widgets of this view are about to be deleted and must not stay in the shared list.
    // Going backwards keeps the remaining indices valid while entries are removed.
    for (int i = m_selectedControlWidgets.size() - 1; i >= 0; --i) {
        if (m_selectedControlWidgets.at(i)->pageView() == view)
            m_selectedControlWidgets.removeAt(i);
    }
    if (ads::CDockAreaWidget *area = dock->dockAreaWidget()) {
        const int at = area->dockWidgets().indexOf(dock);
        // The tab to the left takes over as current and focused. For the first tab, or one that is
        // not current, the choice is left to the library.
        if (area->currentDockWidget() == dock && at > 0) {
            area->setCurrentDockWidget(area->dockWidget(at - 1));
            m_dockManager->setDockWidgetFocused(area->dockWidget(at - 1));
        }
    }
    m_registeredNames.remove(dock);
    // Unregistered first, so that the manager does not keep a pointer to a deleted dock.
    m_dockManager->removeDockWidget(dock);
    delete dock;
}

void QTouchTabWidget::clearPages()
{
    while (!m_pageDocks.isEmpty())
        removePageDock(m_pageDocks.size() - 1);
    m_selectedControlWidgets.clear();
}

void QTouchTabWidget::OnUpdateView()
{
    // Creating docks and setting titles fire the same signals as user actions; onPageRenamed and
    // onTabInserted return early while this is set, so no undo command comes of it.
    m_updating = true;
    CZentrova5Project *project = CZentrova5Project::instance();
    const int pages = project ? project->touchPageCount() : 0;
    // Docks are added and dropped at the end. If a page in the middle has gone, the loop further
    // down gives the docks after it new holders.
    while (m_pageDocks.size() < pages)
        createPageDock(m_pageDocks.size());
    while (m_pageDocks.size() > pages)
        removePageDock(m_pageDocks.size() - 1);

    const bool locked = isTouchLocked();
    QStringList dockNames;
    for (int i = 0; i < pages; ++i) {
        CTouchPage *page = project->touchPageAt(i);
        ads::CDockWidget *dock = m_pageDocks.at(i);
        if (dock->windowTitle() != page->name()) {
            // Blocked, so that taking over the project's name is not announced as a rename; the
            // tab's text is therefore set directly as well.
            const QSignalBlocker blocker(dock);
            dock->setWindowTitle(page->name());
            dock->tabWidget()->setText(page->name());
        }
        // Pages may share a title, but the saved arrangement needs distinct names, so repeats are
        // numbered in page order.
        const QString name = uniqueDockName(page->name(), dockNames);
        dock->setObjectName(name);
        dockNames << name;
        // Renewed on each update, because a moved or removed page shifts the indices of the
        // others.
        dock->setProperty(kTouchPageIndex, i);
        // Locking keeps the docks where they are: they can be neither moved nor floated.
        dock->setFeature(ads::CDockWidget::DockWidgetMovable, !locked);
        dock->setFeature(ads::CDockWidget::DockWidgetFloatable, !locked);
        QTouchPageHolder *holder = holderAt(i);
        if (holder->pageWidget()->page() != page) {
            // Pages moved: the holder follows the page at its index.
            auto *fresh = new QTouchPageHolder(page, this);
            fresh->pageWidget()->setSelectionList(&m_selectedControlWidgets);
            // The new holder takes zoom and mode from the one it replaces in this dock, so the tab
            // looks the same although its page changed.
            fresh->pageWidget()->setZoomStep(holder->pageWidget()->zoomStep());
            fresh->pageWidget()->setEditMode(holder->pageWidget()->isEditMode());
            for (int s = m_selectedControlWidgets.size() - 1; s >= 0; --s) {
                if (m_selectedControlWidgets.at(s)->pageView() == holder->pageWidget())
                    m_selectedControlWidgets.removeAt(s);
            }
            // The new widget goes in before the old holder is hidden and dropped, so the dock is
            // not left empty.
            dock->setWidget(fresh, ads::CDockWidget::ForceNoScrollArea);
            // Its page may be gone already (a project loaded): never shown again.
            holder->hide();
            // Deferred, as this update may have been started by an event of the old holder.
            holder->deleteLater();
            holder = fresh;
            // The connection made in createPageDock belongs to the old view, so the new one needs
            // its own.
            connect(holder->pageWidget(), &QZentrovaTouchPageWidget::zoomStepChanged, this, [this, dock] {
                if (dock->dockAreaWidget())
                    updateAreaControls(dock->dockAreaWidget());
            });
        }
        holder->propertiesScrollArea()->setVisible(holder->pageWidget()->isEditMode());
        holder->pageWidget()->OnUpdateView();
    }
    if (ads::CDockWidget *focused = m_dockManager->focusedDockWidget()) {
        if (focused->isInFloatingContainer() && focused->dockContainer()->floatingWidget())
            focused->dockContainer()->floatingWidget()->setWindowTitle(QLatin1String(kTouchTitle) + QLatin1Char(' ')
                                                                       + focused->windowTitle());
    }
    // Last, once views and indices are settled: the slider and the EDIT button are filled from
    // them.
    for (int i = 0; i < m_dockManager->dockAreaCount(); ++i)
        updateAreaControls(m_dockManager->dockArea(i));
    m_updating = false;
}

void QTouchTabWidget::onSelectIndex(int index)
{
    if (index < 0 || index >= m_pageDocks.size())
        return;
    ads::CDockWidget *dock = m_pageDocks.at(index);
    // The area is switched to the tab first, so that the focus goes to a page that is on top.
    if (ads::CDockAreaWidget *area = dock->dockAreaWidget())
        area->setCurrentDockWidget(dock);
    if (m_dockManager->focusedDockWidget() != dock)
        m_dockManager->setDockWidgetFocused(dock);
}

// ---------------------------------------------------------------- page operations

void QTouchTabWidget::onPageRenamed(const QString &name)
{
    // Titles set by OnUpdateView are not renames. The comparison with the page's own name below
    // stops the echo of a name the project already has.
    if (m_updating)
        return;
    // sender() identifies the renamed dock, so this slot works just when called through the dock's
    // signal.
    const int index = pageIndexOf(qobject_cast<ads::CDockWidget *>(sender()));
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project || index < 0 || index >= project->touchPageCount() || project->touchPageAt(index)->name() == name)
        return;
    pushUndoCommand(new RenameTouchPageCommand(index, name, this));
}

// Lays a line edit over the tab's label. One rename runs at a time, and a second request is
// ignored until finishRename has cleared m_renameEdit.
void QTouchTabWidget::renamePage(ads::CDockWidget *dock)
{
    ads::CDockWidgetTab *tab = dock->tabWidget();
    auto *label = tab->findChild<QLabel *>();
    if (!label || m_renameEdit)
        return;
    auto *edit = new QLineEdit(dock->windowTitle(), tab);
    edit->setObjectName(QStringLiteral("TouchTabRename"));
    edit->setGeometry(label->geometry().adjusted(-3, -1, 5, 0));
    edit->selectAll();
    edit->show();
    edit->setFocus();
    // For Escape, which eventFilter turns into finishRename(false).
    edit->installEventFilter(this);
    m_renameEdit = edit;
    m_renameDock = dock;
    // Fires on Enter and also on losing the focus, so clicking elsewhere commits the name.
    connect(edit, &QLineEdit::editingFinished, this, [this] { finishRename(true); });
}

void QTouchTabWidget::finishRename(bool commit)
{
    QLineEdit *edit = m_renameEdit;
    ads::CDockWidget *dock = m_renameDock;
    if (!edit)
        return;
    // Cleared and disconnected before the edit is hidden: hiding takes its focus away, which would
    // emit editingFinished and end the rename a second time, even after Escape.
    m_renameEdit = nullptr;
    edit->disconnect(this);
    edit->hide();
    edit->deleteLater();
    const QString text = edit->text();
    // The library announces the new title; the page takes it from there.
    if (commit && dock && !text.isEmpty() && text != dock->windowTitle())
        dock->setWindowTitle(text);
}

void QTouchTabWidget::deletePage(ads::CDockWidget *dock)
{
    const int index = pageIndexOf(dock);
    CZentrova5Project *project = CZentrova5Project::instance();
    // The last remaining page cannot be deleted.
    if (!project || index < 0 || index >= project->touchPageCount() || project->touchPageCount() < 2)
        return;
    auto *command = new RemoveTouchPageCommand(index, this);
    // Connected before the push, so that a selectIndex signal sent while the command runs is not
    // lost.
    connect(command, &RemoveTouchPageCommand::selectIndex, this, &QTouchTabWidget::onSelectIndex);
    pushUndoCommand(command);
}

// Copies the page together with the touch mappings of its controls, as one group and so as one
// undo step. The copy is expected right behind the original and opens in the mode the original is
// in.
void QTouchTabWidget::duplicatePage(ads::CDockWidget *dock)
{
    const int index = pageIndexOf(dock);
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project || index < 0 || index >= project->touchPageCount())
        return;
    const bool editing = pageWidgetAt(index)->isEditMode();
    auto *group = new QVexGroupUndoCommand(this);
    auto *duplicate = new DuplicateTouchPageCommand(index, this, group);
    connect(duplicate, &DuplicateTouchPageCommand::selectIndex, this, &QTouchTabWidget::onSelectIndex);
    group->setText(duplicate->text());
    const QList<CTouchControl *> controls = project->touchPageAt(index)->controls();
    CTouchPage *copy = duplicate->copy();
    if (QtVexMappingManager *manager = QtVexMappingManager::instance()) {
        for (CTriggerMappingControl *target : manager->mappableControls()) {
            const QList<CTriggerMapping *> mappings = manager->mappingsForTarget(target, TriggerEventTouch);
            // A target that already has ten or more touch mappings gets no further ones from the
            // copy.
            if (mappings.size() >= 10)
                continue;
            for (const CTriggerMapping *mapping : mappings) {
                // The static_cast rests on the request above, which asks for touch mappings alone.
                const CTriggerTouchControl *source = static_cast<const CTriggerEventTouch *>(mapping->getEvent())->control();
                // Original and copy are paired by position: the k-th control of the copy takes
                // over the mappings of the k-th control of the page.
                for (int k = 0; copy && k < controls.size() && k < copy->controls().size(); ++k) {
                    // Both sides are brought to the same base type before comparing, since the
                    // pointers to a control's different base classes may differ. A control that is
                    // no trigger source gives null and is passed over.
                    if (dynamic_cast<CTriggerTouchControl *>(controls.at(k)) != source)
                        continue;
                    if (auto *touch = dynamic_cast<CTriggerTouchControl *>(copy->controls().at(k)))
                        new AddTriggerCommand(target, touch, nullptr, group);
                }
            }
        }
    }
    pushUndoCommand(group);
    if (QVexUndoCommand *last = lastUndoCommand())
        last->setId(-1);
    // Set before showPage, which reads the mode back for the EDIT button.
    setPageEditMode(index + 1, editing);
    showPage(index + 1);
}

void QTouchTabWidget::movePage(int from, int to)
{
    // The docks take the new order before the command is pushed. When OnUpdateView then compares
    // pages index by index, the docks already hold theirs and no holder has to be rebuilt.
    m_pageDocks.move(from, to);
    auto *command = new MoveTouchPageCommand(from, to, this);
    connect(command, &MoveTouchPageCommand::setCurrentIndex, this, &QTouchTabWidget::onSelectIndex);
    pushUndoCommand(command);
}

void QTouchTabWidget::reattachPage(ads::CDockWidget *dock)
{
    // A page docked in the main window ignores the close request.
    if (!dock->isFloating() && !dock->isInFloatingContainer())
        return;
    if (m_dockManager->dockAreaCount() > 0)
        m_dockManager->addDockWidgetTabToArea(dock, m_dockManager->dockArea(0));
    else
        m_dockManager->addDockWidget(ads::CenterDockWidgetArea, dock);
    OnUpdateView();
    updateTouchButton();
}

// Moves the docked areas into one floating window, centred on the screen that shows the controller
// window.
void QTouchTabWidget::onDetachClicked()
{
    const int count = m_dockManager->dockAreaCount();
    if (count == 0)
        return;
    // Areas, current tabs and positions are noted first, because areas leave the manager as their
    // docks move and dockArea(i) would then mean another one.
    QList<ads::CDockAreaWidget *> areas;
    QList<ads::CDockWidget *> current;
    QList<QRect> places;
    for (int i = 0; i < count; ++i) {
        ads::CDockAreaWidget *area = m_dockManager->dockArea(i);
        areas << area;
        current << area->currentDockWidget();
        places << QRect(area->mapTo(m_dockManager, QPoint()), area->size());
    }
    // The first area goes whole; each other one follows with its tabs,
    // below the first when it lay below it, else beside. The packaged
    // library restores no saved arrangement into a floating window, so a
    // deeper nesting of splits comes out flattened.
    auto *floating = new ads::CFloatingDockContainer(areas.first());
    ads::CDockContainerWidget *container = floating->dockContainer();
    for (int i = 1; i < areas.size(); ++i) {
        // Positions are in the manager's coordinates. With a first area 300 high at the top,
        // bottom() is 299: an area starting at 304 goes below, one starting at 0 goes to the
        // right.
        const ads::DockWidgetArea side = places.at(i).top() >= places.first().bottom() ? ads::BottomDockWidgetArea
                                                                                        : ads::RightDockWidgetArea;
        const QList<ads::CDockWidget *> docks = areas.at(i)->dockWidgets();
        ads::CDockAreaWidget *target = nullptr;
        for (ads::CDockWidget *dock : docks)
            target = container->addDockWidget(target ? ads::CenterDockWidgetArea : side, dock, target);
        // Adding tabs changes which one is on top, so the earlier current tab is raised again.
        if (current.at(i))
            current.at(i)->setAsCurrentTab();
    }
    if (current.first())
        current.first()->setAsCurrentTab();
    floating->setMinimumSize(QVexStyle::scaledLength(600), QVexStyle::scaledLength(300));
    // As large as the touch page was, but not below the minimum set above.
    floating->resize(size().expandedTo(floating->minimumSize()));
    const QWidget *window = IControllerWindow::installedWidget();
    // Null when the window's centre lies on no screen; the primary screen is then used.
    QScreen *screen = window ? QGuiApplication::screenAt(window->mapToGlobal(window->rect().center())) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = floating->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        floating->move(frame.topLeft());
    }
    floating->show();
    OnUpdateView();
    updateTouchButton();
}

void QTouchTabWidget::attachAllPages()
{
    bool moved = false;
    for (ads::CDockWidget *dock : qAsConst(m_pageDocks)) {
        // Already docked in the main window: the manager is itself the container of those docks.
        if (dock->dockAreaWidget() && dock->dockContainer() == m_dockManager)
            continue;
        if (m_dockManager->dockAreaCount() > 0)
            m_dockManager->addDockWidgetTabToArea(dock, m_dockManager->dockArea(0));
        else
            m_dockManager->addDockWidget(ads::CenterDockWidgetArea, dock);
        // Opens a dock that was closed; one that is merely added back would stay hidden.
        dock->toggleView(true);
        moved = true;
    }
    if (moved)
        OnUpdateView();
}

// ---------------------------------------------------------------- modes and zoom

void QTouchTabWidget::setPageEditMode(int index, bool on)
{
    QTouchPageHolder *holder = holderAt(index);
    if (!holder)
        return;
    holder->pageWidget()->setEditMode(on);
    // The view and its properties area switch together. The EDIT button is not touched here, so
    // callers follow up with showPage where it has to change.
    holder->propertiesScrollArea()->setVisible(on);
}

// Does not bring the page to the front: it refreshes the slider and the EDIT button of the area
// that holds the page, and they show whichever tab is current there.
void QTouchTabWidget::showPage(int index)
{
    if (index < 0 || index >= m_pageDocks.size())
        return;
    if (ads::CDockAreaWidget *area = m_pageDocks.at(index)->dockAreaWidget())
        updateAreaControls(area);
}

void QTouchTabWidget::setCurrentPageEditMode(bool on)
{
    setPageEditMode(currentPageIndex(), on);
    showPage(currentPageIndex());
}

void QTouchTabWidget::refreshPages(bool leaveEditMode)
{
    for (int i = 0; i < m_pageDocks.size(); ++i) {
        if (leaveEditMode)
            setPageEditMode(i, false);
        showPage(i);
    }
}

// Steps in page order, separated by commas, such as "1,0,-3"; setZoomSteps reads the same form.
QString QTouchTabWidget::zoomStepsText() const
{
    QStringList steps;
    for (int i = 0; i < m_pageDocks.size(); ++i)
        steps << QString::number(pageWidgetAt(i)->zoomStep());
    return steps.join(QLatin1Char(','));
}

void QTouchTabWidget::setZoomSteps(const QString &text)
{
    const QStringList steps = text.split(QLatin1Char(','));
    // Surplus entries are dropped and pages without one keep their zoom. Text that is no number
    // counts as step 0, and setZoomStep limits the rest: "2, 9" gives 2 and 6.
    for (int i = 0; i < steps.size() && i < m_pageDocks.size(); ++i)
        pageWidgetAt(i)->setZoomStep(steps.at(i).trimmed().toInt());
    for (int i = 0; i < m_dockManager->dockAreaCount(); ++i)
        updateAreaControls(m_dockManager->dockArea(i));
}

QByteArray QTouchTabWidget::saveDockState() const
{
    // The 0 is the version number of the state; restoreDockState has to pass the same one or the
    // library rejects it.
    return m_dockManager->saveState(0);
}

// Applies a saved arrangement to the docks that exist now, so the pages have to be in place
// before. It does nothing in full screen, without pages or for an empty state.
void QTouchTabWidget::restoreDockState(const QByteArray &state)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project || project->touchPageCount() == 0 || m_fullScreen || state.isEmpty())
        return;
    // The library knows each dock by the name it had when it was added.
    QHash<QString, QString> names;
    for (ads::CDockWidget *dock : qAsConst(m_pageDocks))
        names.insert(dock->objectName(), m_registeredNames.value(dock));
    m_dockManager->restoreState(touchTabsRenamedState(state, names), 0);
    // The state may not mention pages that were added after it was saved; a page left without an
    // area or closed is looked for here and brought back.
    bool lost = false;
    for (ads::CDockWidget *dock : qAsConst(m_pageDocks))
        lost = lost || !dock->dockAreaWidget() || dock->isClosed();
    if (lost)
        attachAllPages();
    // Called here because updateAreaFullScreen leaves the button alone during the restore.
    updateTouchButton();
}

void QTouchTabWidget::setFullScreen(bool on)
{
    m_fullScreen = on;
    updateAreaFullScreen();
}

void QTouchTabWidget::updateTouchButton()
{
    const bool any = m_dockManager->dockAreaCount() > 0;
    if (IControllerWindow *window = IControllerWindow::installed()) {
        // Every page floats in a window of its own: the TOUCH page is empty.
        if (any)
            window->showTouchPageButton();
        else if (!m_pageDocks.isEmpty())
            window->hideTouchPage();
    }
    // Sent even without a controller window; true means that at least one area is docked here.
    emit touchAreasChanged(any);
}

void QTouchTabWidget::updateAreaFullScreen()
{
    // Areas come and go in the middle of an update or a restore, and acting on that would hide the
    // TOUCH page for a moment.
    if (!m_updating && !m_dockManager->isRestoringState())
        updateTouchButton();
    const int areas = m_dockManager->dockAreaCount();
    for (int i = 0; i < areas; ++i) {
        ads::CDockAreaWidget *area = m_dockManager->dockArea(i);
        // The library has no full-screen area: ours is a flag that hides the
        // area's title bar while it is the only one.
        const bool full = i == 0 && areas == 1 && m_fullScreen;
        area->setProperty("touchFullScreen", full);
        area->titleBar()->setVisible(!full);
    }
}

// ---------------------------------------------------------------- tab areas

void QTouchTabWidget::decorateDockArea(ads::CDockAreaWidget *area)
{
    ads::CDockAreaTitleBar *bar = area->titleBar();
    auto *controls = new QWidget(bar);
    controls->setObjectName(QStringLiteral("TabWidget"));
    auto *row = new QHBoxLayout(controls);
    row->setSpacing(QVexStyle::scaledLength(6));
    row->setContentsMargins(0, 0, QVexStyle::scaledLength(5), 0);
    row->setAlignment(Qt::AlignRight);
    QPXR5AdvancedPushButton *fit = touchTabsZoomButton(controls, tr("Zoom fit"), 70);
    QPXR5AdvancedPushButton *out = touchTabsZoomButton(controls, tr("Zoom out"), 69);
    auto *slider = new QSlider(Qt::Horizontal, controls);
    slider->setObjectName(QStringLiteral("ZoomSlider"));
    slider->setFixedSize(QVexStyle::scaledLength(80), QVexStyle::scaledLength(22));
    slider->setRange(QTouchPageWidget::MinimumZoomStep, QTouchPageWidget::MaximumZoomStep);
    // The step a new view starts with, so slider and view agree before the first update.
    slider->setValue(1);
    QPXR5AdvancedPushButton *in = touchTabsZoomButton(controls, tr("Zoom in"), 68);
    auto *edit = new QPXR5AdvancedPushButton(controls);
    edit->setObjectName(QStringLiteral("EditTouchButton"));
    edit->setCheckable(true);
    edit->setText(QStringLiteral("EDIT"));
    edit->setToolTip(tr("Edit Touch Page"));
    edit->setFixedSize(QVexStyle::scaledLength(40), QVexStyle::scaledLength(24));
    for (QWidget *w : {static_cast<QWidget *>(fit), static_cast<QWidget *>(out), static_cast<QWidget *>(slider),
                       static_cast<QWidget *>(in), static_cast<QWidget *>(edit)})
        row->addWidget(w);
    // Directly after the tabs in the title bar.
    bar->insertWidget(bar->indexOf(bar->tabBar()) + 1, controls);
    bar->setFixedHeight(QVexStyle::scaledLength(40));

    // Null unless the area's current dock is one of the page docks.
    const auto current = [this, area]() -> QZentrovaTouchPageWidget * {
        const int index = pageIndexOf(area->currentDockWidget());
        return m_pageDocks.contains(area->currentDockWidget()) ? pageWidgetAt(index) : nullptr;
    };
    // The buttons move the slider and not the view: its range stops them at the ends, and its
    // valueChanged signal does the zooming.
    connect(in, &QPushButton::clicked, slider, [slider] { slider->setValue(slider->value() + 1); });
    connect(out, &QPushButton::clicked, slider, [slider] { slider->setValue(slider->value() - 1); });
    connect(slider, &QSlider::valueChanged, this, [current](int step) {
        if (QZentrovaTouchPageWidget *view = current())
            view->setZoomStep(step);
    });
    connect(fit, &QPushButton::clicked, this, [current, slider] {
        if (QZentrovaTouchPageWidget *view = current()) {
            view->zoomToFit();
            // Without the blocker the slider's change would call setZoomStep and replace the
            // fitted factor, say 0.756, by that of the whole step, about 0.751.
            const QSignalBlocker blocker(slider);
            slider->setValue(view->zoomStep());
        }
    });
    connect(edit, &QPushButton::toggled, this, [this, area](bool on) {
        setPageEditMode(pageIndexOf(area->currentDockWidget()), on);
    });
    // Another tab came to the front, and its page has its own zoom and mode.
    connect(area, &ads::CDockAreaWidget::currentChanged, this, [this, area] { updateAreaControls(area); });
    ads::CDockAreaTabBar *tabs = bar->tabBar();
    connect(tabs, &ads::CDockAreaTabBar::tabMoved, this, [this, area](int from, int to) {
        onTabMoved(area, from, to);
    });
    connect(tabs, &ads::CDockAreaTabBar::tabInserted, this, [this, area](int index) { onTabInserted(area, index); });
}

void QTouchTabWidget::updateAreaControls(ads::CDockAreaWidget *area)
{
    ads::CDockWidget *dock = area->currentDockWidget();
    if (!dock || !m_pageDocks.contains(dock))
        return;
    QZentrovaTouchPageWidget *view = pageWidgetAt(pageIndexOf(dock));
    if (!view)
        return;
    if (area->dockContainer() && area->dockContainer()->isFloating() && area->dockContainer()->floatingWidget())
        area->dockContainer()->floatingWidget()->setWindowTitle(QLatin1String(kTouchTitle) + QLatin1Char(' ')
                                                               + dock->windowTitle());
    // Found by the object names given in decorateDockArea, which must stay the same in both
    // places.
    if (auto *slider = area->titleBar()->findChild<QSlider *>(QStringLiteral("ZoomSlider"))) {
        // The slider follows the view here; unblocked, it would set the zoom again and lose a
        // fitted factor between two steps.
        const QSignalBlocker blocker(slider);
        slider->setValue(view->zoomStep());
    }
    if (auto *edit = area->titleBar()->findChild<QPushButton *>(QStringLiteral("EditTouchButton"))) {
        // Blocked for the same reason: the toggle would set the edit mode it has just been read
        // from.
        const QSignalBlocker blocker(edit);
        edit->setChecked(view->isEditMode());
        edit->setEnabled(!isTouchLocked());
    }
}

void QTouchTabWidget::onTabMoved(ads::CDockAreaWidget *area, int from, int to)
{
    // The library reports the move once made: the page goes where the tab
    // it took the place of was.
    QList<ads::CDockWidget *> before = area->dockWidgets();
    if (from < 0 || to < 0 || from >= before.size() || to >= before.size())
        return;
    ads::CDockWidget *moved = before.at(to);
    before.move(to, from);
    ads::CDockWidget *other = before.at(to);
    if (!m_pageDocks.contains(moved) || !m_pageDocks.contains(other))
        return;
    area->setCurrentDockWidget(moved);
    m_dockManager->setDockWidgetFocused(moved);
    const int p = pageIndexOf(moved);
    const int q = pageIndexOf(other);
    // Equal indices would push a command that changes nothing.
    if (p != q)
        movePage(p, q);
}

// A tab that the user drops into another area moves its page as well, so that the page order
// follows the tabs.
void QTouchTabWidget::onTabInserted(ads::CDockAreaWidget *area, int index)
{
    // Tabs inserted by createPageDock or by a restore are no user moves and must not reorder
    // pages.
    if (m_updating || m_dockManager->isRestoringState())
        return;
    ads::CDockWidget *dock = area->dockWidget(index);
    if (!dock || !m_pageDocks.contains(dock))
        return;
    const int last = m_pageDocks.size() - 1;
    const int p = pageIndexOf(dock);
    int q = last;
    const QList<ads::CDockWidget *> docks = area->dockWidgets();
    if (docks.size() > 1)
        q = qMin(pageIndexOf(docks.at(docks.size() - 2)) + 1, last);
    if (p != q && q >= 0)
        movePage(p, q);
}

// ---------------------------------------------------------------- tab events and menu

void QTouchTabWidget::prepareTabMenu(ads::CDockWidget *dock)
{
    const bool locked = isTouchLocked();
    const CZentrova5Project *project = CZentrova5Project::instance();
    const int pages = project ? project->touchPageCount() : 0;
    for (QAction *action : dock->tabWidget()->actions()) {
        // Recognised by its text, which has to match the one given in createPageDock. Delete also
        // needs a second page, as deletePage does.
        if (action->text() == tr("Delete"))
            action->setEnabled(pages >= 2 && !locked);
        else
            action->setEnabled(!locked);
    }
}

QList<QAction *> QTouchTabWidget::tabMenuActions(ads::CDockWidget *dock) const
{
    // Delete, Rename, Duplicate.
    QList<QAction *> actions = dock->tabWidget()->actions();
    if (actions.size() == 3)
        return {actions.at(2), actions.at(0), actions.at(1)};
    return actions;
}

void QTouchTabWidget::showTabMenu(ads::CDockWidget *dock, const QPoint &pos)
{
    if (dock->tabWidget()->isHidden())
        return;
    // The page comes to the front before the menu opens, so the user sees which one the actions
    // will change.
    if (m_dockManager->focusedDockWidget() != dock)
        m_dockManager->setDockWidgetFocused(dock);
    if (ads::CDockAreaWidget *area = dock->dockAreaWidget())
        area->setCurrentDockWidget(dock);
    // Right before the menu opens, since the lock and the page count may have changed since the
    // last time.
    prepareTabMenu(dock);
    QMenu menu(this);
    for (QAction *action : tabMenuActions(dock))
        menu.addAction(action);
    menu.exec(dock->tabWidget()->mapToGlobal(pos));
}

// Watches two kinds of objects: the rename edit for Escape, and the page tabs for double clicks
// and for drags passing over them.
bool QTouchTabWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_renameEdit && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        finishRename(false);
        return true;
    }
    auto *tab = qobject_cast<ads::CDockWidgetTab *>(watched);
    if (!tab || !tab->dockWidget() || !m_pageDocks.contains(tab->dockWidget()))
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonDblClick:
        renamePage(tab->dockWidget());
        // Consumed, so that the library does not react to the double click as well.
        return true;
    case QEvent::DragEnter:
        // Drops the connection to the tab hovered before, so that the shared timer opens just the
        // present one.
        disconnect(m_hoverConnection);
        // The timer fires the tab's own clicked signal, so the library switches to it as for a
        // real click and the drag can go on to that page.
        m_hoverConnection = connect(m_hoverTimer, &QTimer::timeout, tab, &ads::CDockWidgetTab::clicked);
        m_hoverTimer->start();
        // Accepted so that Qt goes on sending the drag's events to this tab, including the leave
        // or drop that stops the timer.
        event->accept();
        return true;
    case QEvent::DragLeave:
    case QEvent::Drop:
        m_hoverTimer->stop();
        disconnect(m_hoverConnection);
        return true;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

#include "moc_QTouchTabWidget.cpp"
