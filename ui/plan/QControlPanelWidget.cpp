/*
 * Shows the fixture groups as tabs above a splitter holding the fixture plan and a tools area, and
 * turns tab actions into undo commands on the project. The tab bar's current index is the current
 * group, with tab i standing for group i. Choosing a group goes through setCurrentGroup, while
 * updateView brings tabs, tools and plan in line with the project and the active page. Refreshes
 * are dropped while the panel is hidden, and showEvent makes up for them.
 */
#include "QControlPanelWidget.h"

#include "CFixtureGroup.h"
#include "CSceneLive.h"
#include "CTriggerMapping.h"
#include "CTriggerMappingControl.h"
#include "CTriggerTarget.h"
#include "CZentrova5Project.h"
#include "FixtureGroupCommands.h"
#include "PageWidgets.h"
#include "QFixtureView.h"
#include "QGlobalIni.h"
#include "QGroupTabBar.h"
#include "QPXR5AdvancedPushButton.h"
#include "QTMCView2DWidget.h"
#include "QView2DItem.h"
#include "QVexApplication.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "QtVexMappingManager.h"
#include "QtVexWord.h"
#include "TriggerActionCode.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStyleOption>
#include <QToolBar>
#include <QVBoxLayout>

#include <climits>

namespace {

// A length before scaling; it binds the panel while attached, and setDetached lifts it.
constexpr int kAttachedMaximumHeight = 441;
const char *const kControlPanelSplitterKey = "ControlPanelSplitter";

int controlPanelScaled(int length)
{
    return QVexStyle::scaledLength(length);
}

// One group's tab as a mapping control, drawn over the tab's chip.
class ControlPanelTabControl : public CTriggerMappingControl
{
public:
    // The control is tied to a tab position, not to a group. When groups are reordered,
    // setTabTargets gives the control at that position another target.
    ControlPanelTabControl(CTriggerMappingControl *owner, QGroupTabBar *bar, int index)
        : CTriggerMappingControl(owner), m_bar(bar), m_index(index)
    {
    }
    // "Group Select" makes the group current through the trigger host.
    void setMappingValue(float value) override { Q_UNUSED(value) }
    float mappingValue() const override { return m_bar->currentIndex() == m_index ? 1.0f : 0.0f; }
    QRect overlayRect() const override { return m_bar->tabPaintRect(m_index); }

private:
    QGroupTabBar *m_bar;
    int m_index;
};

// The group tab bar a trigger mapping can be made from, a tab at a time.
class ControlPanelTabBar : public QGroupTabBar, public CTriggerMappingControl
{
public:
    explicit ControlPanelTabBar(QWidget *parent)
        : QGroupTabBar(parent)
        , CTriggerMappingControl(this, TriggerCode::GroupSelect)
    {}
    ~ControlPanelTabBar() override
    {
        // The list shared with the mapping base is emptied first, so it is not left holding
        // pointers to controls deleted on the next line.
        subControls().clear();
        qDeleteAll(m_tabControls);
    }

    // Fits the controls to the targets from the end and then assigns every target again. Going
    // from five targets to three deletes the controls at 4 and 3, while those at 0 to 2 survive
    // with their possibly changed targets.
    void setTabTargets(const QList<CTriggerTarget> &targets)
    {
        while (m_tabControls.size() > targets.size()) {
            CTriggerMappingControl *control = m_tabControls.takeLast();
            // The control leaves the shared list before it is deleted, or the list would keep a
            // dangling pointer.
            subControls().removeOne(control);
            delete control;
        }
        // The size before the append is the index of the new control.
        while (m_tabControls.size() < targets.size())
            m_tabControls << new ControlPanelTabControl(this, this, m_tabControls.size());
        for (int i = 0; i < targets.size(); ++i)
            m_tabControls.at(i)->setActionTarget(targets.at(i));
    }
    const QList<CTriggerMappingControl *> &tabControls() const { return m_tabControls; }

    void setMappingValue(float value) override { Q_UNUSED(value) }
    // The bar as a whole has no value of its own; the per-tab controls report which group is
    // current.
    float mappingValue() const override { return 0.0f; }

private:
    QList<CTriggerMappingControl *> m_tabControls;
};

// The previous and next group buttons: only mapped, never clicked.
class ControlPanelGroupButton : public QPXR5AdvancedPushButton, public CTriggerMappingControl
{
public:
    ControlPanelGroupButton(QWidget *parent, int code) : QPXR5AdvancedPushButton(parent), CTriggerMappingControl(this, code) {}
    void setMappingValue(float value) override { Q_UNUSED(value) }
    float mappingValue() const override { return 0.0f; }
};

// Gives the mapped buttons their common look and returns the same button, so the caller can store
// it as the plain button type.
QPXR5AdvancedPushButton *controlPanelButton(QPXR5AdvancedPushButton *button, const QString &tip, int icon)
{
    button->setObjectName(QStringLiteral("StandardButton"));
    button->setToolTip(tip);
    button->setStyleIcon(icon, QSize(controlPanelScaled(10), controlPanelScaled(10)));
    button->setFixedSize(controlPanelScaled(28), controlPanelScaled(28));
    return button;
}

} // namespace

QControlPanelWidget::QControlPanelWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("QControlPanelWidget"));
    setAttribute(Qt::WA_StyledBackground);
    // The order matters: the other two steps use widgets made by buildLayout, and the first tab is
    // added there before anything is connected, so its currentChanged reaches no slot.
    buildLayout();
    connectSignals();
    restoreSplitter();
    // Shown by the first refresh on a page that has the scene tools.
    m_toolsArea->hide();
}

QControlPanelWidget::~QControlPanelWidget()
{
    // The splitter is a child widget and is deleted later, by the QWidget destructor, so its state
    // can still be read here.
    QGlobalIni ini;
    ini.setValue(QLatin1String(kControlPanelSplitterKey), m_splitter->saveState());
}

void QControlPanelWidget::buildLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, controlPanelScaled(10), 0);
    header->setSpacing(0);

    m_labelArea = new QWidget(this);
    m_labelArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *labelLayout = new QHBoxLayout(m_labelArea);
    labelLayout->setContentsMargins(controlPanelScaled(17), 0, controlPanelScaled(5), 0);
    labelLayout->setSpacing(controlPanelScaled(11));
    auto *label = new QLabel(QtVexWord::tr("Groups").toUpper(), m_labelArea);
    label->setObjectName(QStringLiteral("ControlPanelMenuLabel"));
    labelLayout->addWidget(label);
    auto *line = new QFrame(m_labelArea);
    line->setObjectName(QStringLiteral("ControlPanelFrame"));
    line->setFrameShape(QFrame::VLine);
    line->setFixedSize(1, controlPanelScaled(30));
    labelLayout->addWidget(line);
    header->addWidget(m_labelArea);

    // m_tabBar keeps this object under its base type; refreshTabs and sendGroupFeedback cast it
    // back with static_cast, so no other kind of bar may be put there.
    auto *bar = new ControlPanelTabBar(this);
    m_tabBar = bar;
    m_tabBar->setObjectName(QStringLiteral("ControlPanelTabBar"));
    m_tabBar->setDrawBase(false);
    m_tabBar->setFixedHeight(controlPanelScaled(40) - 2);
    m_tabBar->setContentsMargins(0, 0, 0, 0);
    m_tabBar->setMovable(true);
    m_tabBar->setNumbered(true);
    m_tabBar->setFirstTabFixed();
    m_tabBar->addMenuAction(QGroupTabBar::DeleteAction, QtVexWord::tr("Delete"));
    m_tabBar->addMenuAction(QGroupTabBar::RenameAction, QtVexWord::tr("Rename"));
    // The first tab added becomes current, so the bar has index 0 before any refresh has run.
    m_tabBar->addTab(QtVexWord::tr("ALL"));
    header->addWidget(m_tabBar);

    header->addSpacing(controlPanelScaled(2));
    auto *previous = new ControlPanelGroupButton(this, 31);
    m_previousButton = controlPanelButton(previous, QtVexWord::tr("Activate previous group"), 131);
    header->addWidget(m_previousButton);
    header->addSpacing(controlPanelScaled(2));
    auto *next = new ControlPanelGroupButton(this, 32);
    m_nextButton = controlPanelButton(next, QtVexWord::tr("Activate next group"), 132);
    header->addWidget(m_nextButton);
    header->addSpacing(controlPanelScaled(2));
    m_newGroupButton = new QPXR5AdvancedPushButton(this);
    m_newGroupButton->setObjectName(QStringLiteral("StandardButton"));
    m_newGroupButton->setToolTip(QtVexWord::tr("Create new group"));
    m_newGroupButton->setStyleIcon(24);
    m_newGroupButton->setFixedSize(controlPanelScaled(28), controlPanelScaled(28));
    header->addWidget(m_newGroupButton);
    header->addStretch();

    auto *toolBar = new QToolBar(this);
    toolBar->setObjectName(QStringLiteral("WindowToolBar"));
    toolBar->setIconSize(QSize(controlPanelScaled(20), controlPanelScaled(20)));
    toolBar->setFixedHeight(controlPanelScaled(40));
    m_detachAction = toolBar->addAction(QtVexWord::tr("Detach window"));
    if (const QVexStyle *style = QVexStyle::instance())
        m_detachAction->setIcon(style->icon(3));
    header->addWidget(toolBar);
    layout->addLayout(header);

    m_splitter = new QSplitter(this);
    m_splitter->setObjectName(QStringLiteral("ControlPanelSplitter"));
    m_splitter->setChildrenCollapsible(false);
    m_splitter->setContentsMargins(4, 0, 4, 4);
    // The splitter takes its children in the order of creation, which puts the plan first and the
    // tools area after it.
    m_fixtureView = new QFixtureView(m_splitter);
    m_view2D = m_fixtureView->view2D();
    m_toolsArea = new QWidget(m_splitter);
    m_toolsArea->setObjectName(QStringLiteral("ControlPanelToolsArea"));
    // The layout stays empty until setSceneToolsView and setLimitationsPanel add their widgets
    // through it.
    auto *tools = new QHBoxLayout(m_toolsArea);
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(0);
    layout->addWidget(m_splitter, 1);

    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setMaximumHeight(controlPanelScaled(kAttachedMaximumHeight));
    setMinimumHeight(controlPanelScaled(300));
}

void QControlPanelWidget::connectSignals()
{
    connect(m_tabBar, &QTabBar::tabCloseRequested, this, &QControlPanelWidget::onCloseTab);
    connect(m_tabBar, &QGroupTabBar::tabRenamed, this, &QControlPanelWidget::onTabRenamed);
    connect(m_tabBar, &QTabBar::currentChanged, this, &QControlPanelWidget::onCurrentChanged);
    connect(m_tabBar, &QGroupTabBar::tabMovedAndReleased, this, &QControlPanelWidget::onTabMoved);
    connect(m_newGroupButton, &QAbstractButton::clicked, this, &QControlPanelWidget::onNewGroup);
    connect(m_detachAction, &QAction::triggered, this, &QControlPanelWidget::onDetachPressed);
}

// restoreState returns false when the stored bytes are empty or not a splitter state, for example
// before anything was saved. The flag then makes updateView hand out equal shares.
void QControlPanelWidget::restoreSplitter()
{
    QGlobalIni ini;
    // Shares are given once the tools are on screen: a hidden widget keeps
    // none.
    m_equalShares = !m_splitter->restoreState(ini.value(QLatin1String(kControlPanelSplitterKey)).toByteArray());
}

QObject *QControlPanelWidget::mainWindow()
{
    QVexApplication *app = QVexApplication::instance();
    return app ? app->mainWindow() : nullptr;
}

void QControlPanelWidget::markModified()
{
    if (QVexApplication *app = QVexApplication::instance()) {
        if (QWidget *window = app->mainWindow())
            window->setWindowModified(true);
    }
}

void QControlPanelWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Hidden, it let the refreshes pass.
    updateView();
}

// Lets the style draw the widget's background, so style sheet rules for this panel take effect.
void QControlPanelWidget::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

// The call for whoever holds this panel as a command view; the move command from onTabMoved is
// given it as such.
void QControlPanelWidget::OnUpdateView()
{
    updateView();
}

void QControlPanelWidget::onSceneSelectionChanged()
{
    updateView();
}

// The common refresh, run after most changes. Without a project it behaves as on the control page.
// The group button and the editing of tabs belong to the setup page; the scene tools belong to the
// other pages.
void QControlPanelWidget::updateView()
{
    if (!isVisible())
        return;
    CZentrova5Project *project = CZentrova5Project::instance();
    const int page = project ? project->editState().activePage : CEngineEditState::ControlPage;
    const bool setup = page == CEngineEditState::SetupPage;
    m_newGroupButton->setVisible(setup);
    m_newGroupButton->setEnabled(true);
    m_tabBar->setEditable(setup);
    m_tabBar->setMovable(setup);

    // Must come before the current index is read below. Removing tabs can shift that index, and
    // since setTabTexts is silent, the fixture view learns of it from this method.
    refreshTabs();

    // Without a limitations panel the plan takes the SETUP page's width.
    m_toolsArea->setVisible(!setup || m_limitations);
    if (m_sceneTools)
        m_sceneTools->setVisible(!setup);
    if (m_limitations)
        m_limitations->setVisible(setup);
    if (m_equalShares && m_toolsArea->isVisible()) {
        // QSplitter shares out the real width in proportion to the numbers given, so two equal
        // huge values make two halves. Clearing the flag keeps later refreshes from undoing a
        // position the user has dragged.
        m_splitter->setSizes({INT_MAX, INT_MAX});
        m_equalShares = false;
    }
    if (!setup)
        updateSceneTools();
    m_fixtureView->setCurrentGroupIndex(currentGroupIndex());
    m_fixtureView->setScenes(m_scenes);
    m_fixtureView->updateView();

    // The previous and next buttons serve as mapping targets, so they appear while a mapping is
    // being recorded.
    const QtVexMappingManager *manager = QtVexMappingManager::instance();
    const bool recording = manager && manager->isRecording();
    m_previousButton->setVisible(recording);
    m_nextButton->setVisible(recording);
}

// Builds texts and trigger targets side by side so that both have the group's index. Without a
// project the targets stay empty, which removes the tab controls, while the bar still shows one
// tab.
void QControlPanelWidget::refreshTabs()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    QStringList tabs;
    QList<CTriggerTarget> targets;
    for (int i = 0; project && i < project->fixtureGroupCount(); ++i) {
        CFixtureGroup *group = project->fixtureGroupAt(i);
        // The first tab has a fixed text whatever its group is called; the others carry the bar's
        // prefix before the name, which is why onTabRenamed has to tell the two apart.
        tabs << (i == 0 ? QStringLiteral("All") : m_tabBar->tabPrefix(i) + group->name());
        targets << CTriggerTarget::fromGroup(group);
    }
    // The first tab stands for every fixture, groups or not.
    if (tabs.isEmpty())
        tabs << QStringLiteral("All");
    setTabTexts(m_tabBar, tabs);
    static_cast<ControlPanelTabBar *>(m_tabBar)->setTabTargets(targets);
}

void QControlPanelWidget::sendGroupFeedback(int current)
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    if (!manager)
        return;
    const QList<CTriggerMappingControl *> &controls = static_cast<ControlPanelTabBar *>(m_tabBar)->tabControls();
    // Everything is switched off before the current tab is switched on; the other way round, this
    // loop would wipe the 1 again.
    for (const CTriggerMappingControl *control : controls) {
        for (CTriggerMapping *mapping : manager->mappingsForControl(control))
            mapping->sendFeedback(0.0f);
    }
    // value() yields null for an index outside the list, -1 included, and then nothing is lit.
    if (const CTriggerMappingControl *control = controls.value(current)) {
        const QList<CTriggerMapping *> mappings = manager->mappingsForControl(control);
        if (!mappings.isEmpty())
            mappings.first()->sendFeedback(1.0f);
    }
}

// The one path for choosing a group, whether by a click, a new group or a closed tab. It updates
// feedback, bar and plan, and ends in a full refresh.
void QControlPanelWidget::setCurrentGroup(int index)
{
    sendGroupFeedback(index);
    // A group just made has no tab yet.
    if (index >= m_tabBar->count())
        refreshTabs();
    // Compared with the plan's index, not the bar's: after a click the bar has already moved on,
    // and the change would go unnoticed.
    const bool switched = index != m_fixtureView->currentGroupIndex();
    if (index != m_tabBar->currentIndex()) {
        // Without the blocker, currentChanged would come back here through onCurrentChanged.
        const QSignalBlocker blocker(m_tabBar);
        m_tabBar->setCurrentIndex(index);
    }
    // Reads the bar again instead of using index, because QTabBar ignores an index it does not
    // have, such as -1, and the plan has to match the tab really shown.
    m_fixtureView->setCurrentGroupIndex(currentGroupIndex());
    m_fixtureView->updateView();
    // Another group is chosen with every one of its beams selected; the
    // same group again (after a patch into it) keeps the selection.
    if (switched)
        m_fixtureView->selectGroupBeams();
    updateView();
}

int QControlPanelWidget::currentGroupIndex() const
{
    return m_tabBar->currentIndex();
}

void QControlPanelWidget::refreshSelection()
{
    // The plan is given the project's beam selection here, before the general refresh.
    if (CZentrova5Project *project = CZentrova5Project::instance())
        m_fixtureView->showBeamSelection(project->currentBeamSelection());
    updateView();
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->refreshFeedback(5);
}

void QControlPanelWidget::onCurrentChanged(int index)
{
    // A change in the middle of a drag is not a choice of group. Once the tab is dropped,
    // onTabMoved makes a command whose signal arrives at this slot.
    if (m_tabBar->isDragging())
        return;
    setCurrentGroup(index);
    // The refresh inside setCurrentGroup may have changed the tabs, so the bar is put back on the
    // index, without another signal.
    if (index != m_tabBar->currentIndex()) {
        const QSignalBlocker blocker(m_tabBar);
        m_tabBar->setCurrentIndex(index);
    }
}

// Makes a group from the fixtures selected in the plan, then opens its name for editing. With
// nothing selected, the list is empty and the same steps run.
void QControlPanelWidget::onNewGroup()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return;
    QList<CFixture *> fixtures;
    for (const QView2DItem *item : m_view2D->selectedItems()) {
        if (CFixture *fixture = QView2DWidget::fixtureOf(item))
            fixtures.append(fixture);
    }
    // The macro joins both commands, so one undo takes back the group together with its fixtures.
    beginUndoMacro(QtVexWord::tr("Create group with fixtures"));
    pushUndoCommand(new AddFixturesGroupCommand(QtVexWord::tr("New Group"), -1, nullptr, QVexApplication::mainWindowView()));
    // Read after the first push, since the code counts on the new group being there and last: with
    // three groups before, n is 4 and the fixtures go to index 3.
    const int n = project->fixtureGroupCount();
    pushUndoCommand(new AddFixtureToGroupCommand(fixtures, n - 1, nullptr, QVexApplication::mainWindowView()));
    endUndoMacro();
    markModified();
    // Comes before the renaming because it refreshes the tabs when the new group has none yet.
    setCurrentGroup(n - 1);
    renameGroupTab(n - 1);
    // Clears the hover state, which would otherwise last until the button next gets a leave event.
    m_newGroupButton->setAttribute(Qt::WA_UnderMouse, false);
}

void QControlPanelWidget::renameGroupTab(int index)
{
    if (index >= m_tabBar->count())
        refreshTabs();
    m_tabBar->onRenameTab(index);
}

void QControlPanelWidget::onCloseTab(int index)
{
    // Moves to the left neighbour while the group still exists: closing the current tab 3 selects
    // 2. Closing another tab leaves the choice to the refresh.
    if (index == m_tabBar->currentIndex())
        setCurrentGroup(index - 1);
    pushUndoCommand(new RemoveFixturesGroupCommand(index, nullptr, QVexApplication::mainWindowView()));
    markModified();
}

void QControlPanelWidget::onTabRenamed(int index)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    CFixtureGroup *group = project && index >= 0 ? project->fixtureGroupAt(index) : nullptr;
    if (!group)
        return;
    const QString text = m_tabBar->tabText(index);
    // An unchanged name makes no undo command, but the refresh is still needed to bring the prefix
    // back into the tab.
    if (text == group->name()) {
        updateView();
        return;
    }
    pushUndoCommand(new RenameFixturesGroupCommand(group, text, nullptr, QVexApplication::mainWindowView()));
    markModified();
    // The typed name is shown numbered again.
    updateView();
}

void QControlPanelWidget::onTabMoved(int fromIndex, int toIndex)
{
    auto *command = new MoveFixturesGroupCommand(fromIndex, toIndex, nullptr, this);
    // Connected before the push, so that a signal sent while the command first runs is not missed.
    // Later undo and redo steps can then also report the group to select.
    connect(command, &MoveFixturesGroupCommand::setCurrentIndex, this, &QControlPanelWidget::onCurrentChanged);
    pushUndoCommand(command);
}

// Takes the widget and its refresh interface separately: the first is shown and hidden by page,
// the second is called by updateSceneTools. Adding it to the layout makes the tools area its
// parent.
void QControlPanelWidget::setSceneToolsView(QWidget *tools, IUndoCommandView *listener)
{
    m_sceneToolsListener = listener;
    m_sceneTools = tools;
    m_toolsArea->layout()->addWidget(tools);
}

void QControlPanelWidget::setLimitationsPanel(QWidget *limitations)
{
    m_limitations = limitations;
    // Its page kept it narrow beside the patch; here it has the tools' share.
    limitations->setMaximumWidth(QWIDGETSIZE_MAX);
    m_toolsArea->layout()->addWidget(limitations);
    // Starts hidden, and updateView then shows it if the setup page is active. While the panel
    // itself is off screen, that decision waits for showEvent.
    limitations->hide();
    updateView();
}

QWidget *QControlPanelWidget::sceneToolsView() const
{
    return m_sceneTools;
}

// The tool bar lives in a library this one does not link; it refreshes as
// every command refreshes it.
void QControlPanelWidget::updateSceneTools()
{
    if (m_sceneToolsListener)
        m_sceneToolsListener->OnUpdateView();
}

void QControlPanelWidget::clearViews()
{
    // Drops the pointers without deleting the scenes; the plan's items are cleared separately.
    m_scenes.clear();
    m_view2D->clear();
    m_view2D->updateItems();
}

void QControlPanelWidget::setScenes(const QList<CSceneLive *> &scenes)
{
    // Stored even while the panel is hidden; the next effective updateView hands the list to the
    // plan.
    m_scenes = scenes;
    updateView();
}

void QControlPanelWidget::setBackgroundImage(const QString &path)
{
    m_backgroundImage = path;
    m_fixtureView->setBackgroundImage(path);
}

void QControlPanelWidget::setDetached(bool detached)
{
    m_detached = detached;
    m_detachAction->setVisible(!detached);
    // Detached, the panel may grow as tall as its window; attached, it gets the scaled limit back.
    // The minimum height from buildLayout stays in both cases.
    if (detached) {
        setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        m_labelArea->show();
        setMaximumHeight(controlPanelScaled(kAttachedMaximumHeight));
    }
    updateView();
}

void QControlPanelWidget::onDetachPressed()
{
    // Notes the state and sends the request; the height limit and the action's visibility change
    // in setDetached.
    m_detached = true;
    emit detachWindow();
}

#include "moc_QControlPanelWidget.cpp"
