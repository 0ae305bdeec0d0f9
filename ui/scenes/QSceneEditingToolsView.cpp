/*
 * Puts the feature board, the timeline and the mixer behind three tabs, under a title row that
 * holds the mode buttons and one tool bar per tab. User actions go to the controller window, the
 * project or the timeline manager; updateView then reads their state back and sets the buttons
 * from it. What the view keeps for itself is mainly the selected scenes and the current tab.
 * Transport calls into the project run under a QTimerLocker that ends before the refresh. Resets,
 * saves and snapshots reach the scenes as undo commands.
 */
#include "QSceneEditingToolsView.h"

#include <QActionGroup>
#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyleOption>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

#include "CDmxFixtureData.h"
#include "CFixture.h"
#include "CFixtureBeam.h"
#include "CFixtureBeamSelections.h"
#include "CFixtureGroup.h"
#include "CRackForSceneWithSteps.h"
#include "CRackForSceneWithTimeline.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CStep.h"
#include "CZentrova5Project.h"
#include "ChannelDataCommands.h"
#include "FeatureBoardAccess.h"
#include "LiveSceneCommands.h"
#include "QControlPanelWidget.h"
#include "QDialogMessage.h"
#include "QFeatureBoardWidget.h"
#include "QGlobalIni.h"
#include "QMixerWidget.h"
#include "QPXR5AdvancedPushButton.h"
#include "QTMCActionButton.h"
#include "QTimerLocker.h"
#include "QVexFloatEdit.h"
#include "QVexIntEdit.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "IControllerWindow.h"
#include "QtTimeLineLiveWidget.h"
#include "QtTimeLineManager.h"
#include "TriggerActionCode.h"

namespace {

// The most scenes a bank holds; a further one would take the trigger
// target numbers of the next bank's first scene.
constexpr int SceneToolsMaxScenesPerBank = 1000;
constexpr int SceneToolsAttachedPanelHeight = 441;
// What applyBeamChange is asked to do. It tests for off and centre and treats any other value as
// on, so a new kind needs its own branch there.
constexpr int SceneToolsBeamOff = 0;
constexpr int SceneToolsBeamOn = 1;
constexpr int SceneToolsBeamCenter = 2;

int sceneToolsScaled(int length)
{
    return QVexStyle::scaledLength(length);
}

QIcon sceneToolsIcon(int id, QSize size = QSize())
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->icon(id, size) : QIcon();
}

// The project's playing list, which start and stop change at once; the
// scene's own flag follows on the next tick.
bool sceneToolsPlays(CSceneLive *scene)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    return scene && project && project->playingScenes().contains(scene);
}

QFrame *sceneToolsSeparator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setObjectName(QStringLiteral("ToolbarSeparator"));
    line->setFrameShape(QFrame::VLine);
    line->setFixedWidth(sceneToolsScaled(1));
    return line;
}

// Builds one labelled line of the grid menu: the label on the left, a stretch, then the widgets on
// the right. The widgets are moved from their first parent to the row, so disabling the row
// disables the label and the fields together.
QWidget *sceneToolsGridRow(QWidget *parent, const QString &label, const QList<QWidget *> &widgets)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(sceneToolsScaled(5), 0, sceneToolsScaled(5), 0);
    layout->setSpacing(0);
    auto *title = new QLabel(label, row);
    title->setObjectName(QStringLiteral("SemiboldTitleLabel"));
    layout->addWidget(title, 0, Qt::AlignVCenter);
    layout->addStretch();
    for (QWidget *w : widgets) {
        w->setParent(row);
        layout->addWidget(w);
    }
    return row;
}

const char *const SceneToolsEditOrange = "QAdvancedPushButton:!checked{background-color: #EF532E; color:white;}";
const char *const SceneToolsBlindSheet = "QWidget{ background-color: #EF532E;color:white;}";

} // namespace

QSceneEditingToolsView::QSceneEditingToolsView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("QSceneEditingToolsView"));
    // Beside the plan a fixed minimum would push the control panel past a
    // small screen; the tool bars fold into their extension menus instead.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setFocusPolicy(Qt::StrongFocus);

    auto *title = new QWidget(this);
    title->setObjectName(QStringLiteral("TitleWidget"));
    title->setFixedHeight(sceneToolsScaled(40));
    auto *titleLayout = new QHBoxLayout(title);
    titleLayout->setContentsMargins(sceneToolsScaled(6), 0, sceneToolsScaled(6), 0);

    auto *modes = new QWidget(title);
    auto *modesLayout = new QHBoxLayout(modes);
    modesLayout->setContentsMargins(0, 0, 0, 0);
    modesLayout->setSpacing(sceneToolsScaled(0));
    m_editButton = new QPXR5AdvancedPushButton(modes);
    m_editButton->setObjectName(QStringLiteral("EditModeButton"));
    m_editButton->setToolTip(tr("Edit the scene contents"));
    m_editButton->setCheckable(true);
    m_editButton->setText(QStringLiteral("EDIT"));
    m_editButton->setFixedSize(sceneToolsScaled(39), sceneToolsScaled(24));
    m_editButton->setContextMenuPolicy(Qt::CustomContextMenu);
    m_editMenu = new QMenu(this);
    m_lockEditAction = m_editMenu->addAction(tr("Lock Edit Mode"));
    m_lockEditAction->setCheckable(true);
    m_blindButton = new QPXR5AdvancedPushButton(modes);
    m_blindButton->setObjectName(QStringLiteral("BlindModeButton"));
    m_blindButton->setToolTip(tr("Edit the scene contents without sending to output"));
    m_blindButton->setCheckable(true);
    m_blindButton->setStyleIcon(149, QSize(15, 15));
    m_blindButton->setLayoutDirection(Qt::RightToLeft);
    m_blindButton->setFixedSize(sceneToolsScaled(24), sceneToolsScaled(24));
    m_liveButton = new QPXR5AdvancedPushButton(modes);
    m_liveButton->setObjectName(QStringLiteral("LiveModeButton"));
    m_liveButton->setToolTip(tr("Live Edit (not saved in the scene)"));
    m_liveButton->setCheckable(true);
    m_liveButton->setText(QStringLiteral("LIVE"));
    m_liveButton->setFixedSize(sceneToolsScaled(39), sceneToolsScaled(24));
    m_modeGroup = new QButtonGroup(this);
    // The ids 0, 1 and 2 are the cases of onModeButtonClicked. An exclusive group still reports a
    // click on the button that is already checked, which is how a second click on EDIT leaves edit
    // mode.
    m_modeGroup->setExclusive(true);
    m_modeGroup->addButton(m_editButton, 0);
    m_modeGroup->addButton(m_blindButton, 1);
    m_modeGroup->addButton(m_liveButton, 2);
    for (QPXR5AdvancedPushButton *b : {m_editButton, m_blindButton, m_liveButton})
        modesLayout->addWidget(b);
    titleLayout->addWidget(modes, 0, Qt::AlignVCenter);

    // The order here is the order in the title row. updateView shows the beam bar with FEATURES,
    // the timeline bar with TIMELINE and the scenes bar with MIXER.
    m_scenesToolBar = addToolBar(titleLayout);
    m_beamToolBar = addToolBar(titleLayout);
    m_timeLineToolBar = addToolBar(titleLayout);
    m_beamToolBar->setContentsMargins(0, 0, 0, sceneToolsScaled(2));

    m_scenesToolBar->addWidget(sceneToolsSeparator(m_scenesToolBar));
    QAction *stop = addCommand(m_scenesToolBar, tr("Stop all scenes"), 156, TriggerCode::MasterShowStop);
    QAction *pause = addCommand(m_scenesToolBar, tr("Pause all scenes"), 32, TriggerCode::MasterShowPause, true);
    QAction *previous = addCommand(m_scenesToolBar, tr("Play previous scenes"), 131, TriggerCode::MasterShowPrevious);
    QAction *next = addCommand(m_scenesToolBar, tr("Play next scenes"), 132, TriggerCode::MasterShowNext);

    m_beamToolBar->addWidget(sceneToolsSeparator(m_beamToolBar));
    QAction *beamOff = addCommand(m_beamToolBar, tr("Turn Beam Off"), 114, TriggerCode::TurnBeamOff);
    QAction *beamOn = addCommand(m_beamToolBar, tr("Turn Beam On"), 115, TriggerCode::TurnBeamOn);
    QAction *center = addCommand(m_beamToolBar, tr("Center Beam"), 116, TriggerCode::CenterBeam);
    m_beamToolBar->addWidget(sceneToolsSeparator(m_beamToolBar));
    QAction *resetAll = addCommand(m_beamToolBar, tr("Reset All Beams"), 146, TriggerCode::ResetAllFixtures);
    QAction *resetSelected =
        addCommand(m_beamToolBar, tr("Reset Selected Beams"), 145, TriggerCode::ResetSelectedFixtures);
    m_beamToolBar->addWidget(sceneToolsSeparator(m_beamToolBar));
    QAction *save = addCommand(m_beamToolBar, tr("Save Adjusted Live Values into the current scene"), 47,
                               TriggerCode::SaveAdjustedValues);
    QAction *snapshotAll =
        addCommand(m_beamToolBar, tr("Snapshot All Values into a new scene"), 147, TriggerCode::SnapshotAllValues);
    QAction *snapshotAdjusted = addCommand(m_beamToolBar, tr("Snapshot Adjusted Live Values into a new scene"), 148,
                                           TriggerCode::SnapshotAdjustedValues);

    m_timeLineToolBar->addWidget(sceneToolsSeparator(m_timeLineToolBar));
    m_playButton = new QPXR5AdvancedPushButton(m_timeLineToolBar);
    m_playButton->setObjectName(QStringLiteral("PropertiesPlayButton"));
    m_playButton->setCheckable(true);
    m_playButton->setStyleIcon(157, QSize(15, 15));
    m_playButton->setFixedSize(sceneToolsScaled(28), sceneToolsScaled(28));
    m_playButton->setToolTip(tr("Click to start playback") + QStringLiteral("\n\n[") + tr("Space") + QStringLiteral("] ")
                             + tr("Toggle Play and Stop") + QStringLiteral("\n[") + tr("Ctrl") + QStringLiteral("+")
                             + tr("Space") + QStringLiteral("] ") + tr("Play from 0"));
    m_timeLineToolBar->addWidget(m_playButton);
    m_timeLineToolBar->addWidget(sceneToolsSeparator(m_timeLineToolBar));
    m_loopAction = addTimeLineAction(m_timeLineToolBar, tr("Loop content when resizing block"), 177, true);
    m_loopAction->setChecked(true);
    m_stretchAction = addTimeLineAction(m_timeLineToolBar, tr("Stretch content when resizing block"), 173, true);
    m_overlapAction = addTimeLineAction(m_timeLineToolBar, tr("Allow block overlap"), 154, true);
    m_timeLineToolBar->addWidget(sceneToolsSeparator(m_timeLineToolBar));
    m_autoScrollAction = addTimeLineAction(m_timeLineToolBar, tr("Auto-Scroll"), 178, true);
    m_snapAction = addTimeLineAction(m_timeLineToolBar, tr("Snap to grid"), 95, true);
    m_resizeModeGroup = new QActionGroup(this);
    m_resizeModeGroup->setExclusive(true);
    // The place in the group is the mode: the handler below takes the action's index, 0 for loop
    // and 1 for stretch, and turns stretching on when it is 1. Adding the actions in another order
    // would swap the two.
    m_resizeModeGroup->addAction(m_loopAction);
    m_resizeModeGroup->addAction(m_stretchAction);
    buildGridMenu();

    titleLayout->addStretch();
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(0, 0, 0, 2);
    tabRow->setSpacing(0);
    m_tabGroup = new QButtonGroup(this);
    const QString tabTexts[3] = {tr("FEATURES").toUpper(), tr("TIMELINE").toUpper(), tr("MIXER").toUpper()};
    const int tabWidths[3] = {120, 90, 90};
    // The button ids follow the loop index, and onTabButtonPressed hands the id to setCurrentTab
    // unchanged. The text, the width and the tab constant of one tab must therefore stay at the
    // same index.
    for (int i = 0; i < 3; ++i) {
        m_tabs[i] = new QPXR5AdvancedPushButton(title);
        m_tabs[i]->setObjectName(QStringLiteral("SceneEditorTab"));
        m_tabs[i]->setCheckable(true);
        m_tabs[i]->setText(tabTexts[i]);
        m_tabs[i]->setFixedWidth(sceneToolsScaled(tabWidths[i]));
        m_tabGroup->addButton(m_tabs[i], i);
        tabRow->addWidget(m_tabs[i]);
    }
    titleLayout->addLayout(tabRow);

    // The refresh shows the tool bar of the current tab, and TIMELINE only
    // for one super scene.
    m_tabs[TabTimeLine]->hide();
    m_scenesToolBar->hide();
    m_timeLineToolBar->hide();

    m_timeLine = new QtTimeLineLiveWidget(this);
    m_featureBoard = new QFeatureBoardWidget(this);
    m_mixer = new QMixerWidget(this);

    const QGlobalIni ini;
    const QString autoScrollKey = QStringLiteral("TimeLineAutoScroll");
    if (ini.contains(autoScrollKey)) {
        m_autoScrollAction->setChecked(ini.value(autoScrollKey).toBool());
        // setChecked does not emit triggered, so the handler connected below would not pass the
        // stored choice on; the manager is told here.
        if (QtTimeLineManager *manager = QtTimeLineManager::instance())
            manager->setAutoScroll(m_autoScrollAction->isChecked());
    } else {
        m_autoScrollAction->setChecked(true);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    layout->addWidget(title);
    layout->addWidget(m_featureBoard, 1);
    layout->addWidget(m_timeLine, 1);
    layout->addWidget(m_mixer, 1);

    connect(m_tabGroup, &QButtonGroup::idPressed, this, &QSceneEditingToolsView::onTabButtonPressed);
    connect(m_modeGroup, &QButtonGroup::idClicked, this, &QSceneEditingToolsView::onModeButtonClicked);
    connect(m_editButton, &QWidget::customContextMenuRequested, this, &QSceneEditingToolsView::onEditModeMenu);
    connect(previous, &QAction::triggered, this, &QSceneEditingToolsView::onGlobalPreviousButtonClicked);
    connect(next, &QAction::triggered, this, &QSceneEditingToolsView::onGlobalNextButtonClicked);
    connect(stop, &QAction::triggered, this, &QSceneEditingToolsView::onGlobalStopButtonClicked);
    connect(pause, &QAction::toggled, this, &QSceneEditingToolsView::onGlobalPauseButtonToggled);
    connect(beamOff, &QAction::triggered, this, &QSceneEditingToolsView::onBeamOffButtonClicked);
    connect(beamOn, &QAction::triggered, this, &QSceneEditingToolsView::onBeamOnButtonClicked);
    connect(center, &QAction::triggered, this, &QSceneEditingToolsView::onBeamCenterButtonClicked);
    connect(resetAll, &QAction::triggered, this, &QSceneEditingToolsView::onResetAllFixturesClicked);
    connect(resetSelected, &QAction::triggered, this, &QSceneEditingToolsView::onResetSelectedFixturesClicked);
    connect(snapshotAll, &QAction::triggered, this, &QSceneEditingToolsView::onSnapshotAllValuesClicked);
    connect(snapshotAdjusted, &QAction::triggered, this, &QSceneEditingToolsView::onSnapshotAdjustedValuesClicked);
    connect(save, &QAction::triggered, this, &QSceneEditingToolsView::onSaveAdjustedValuesClicked);
    // Only the refresh sets the play button's check mark.
    connect(m_playButton, &QAbstractButton::clicked, this, [this](bool checked) {
        {
            // The click has already flipped the mark, so it is flipped back before the command
            // runs. With no scene selected driveTimeLineScene returns early, and the mark would
            // otherwise show a playback that did not start.
            const QSignalBlocker blocker(m_playButton);
            m_playButton->setChecked(!checked);
        }
        onTimeLinePlayFromCurrentTime();
    });
    connect(m_timeLine, &QtTimeLineWidget::playSceneTriggered, this, &QSceneEditingToolsView::onTimeLinePlayFromCurrentTime);
    connect(m_timeLine, &QtTimeLineLiveWidget::editScenesRequested, this, &QSceneEditingToolsView::editScenes);
    connect(m_snapAction, &QAction::triggered, this, &QSceneEditingToolsView::onTimeLineSnapClicked);
    connect(m_overlapAction, &QAction::triggered, this, &QSceneEditingToolsView::onTimeLineEasyEditingActiveClicked);
    connect(m_autoScrollAction, &QAction::triggered, this, [this] {
        if (QtTimeLineManager *manager = QtTimeLineManager::instance())
            manager->setAutoScroll(m_autoScrollAction->isChecked());
        QGlobalIni().setValue(QStringLiteral("TimeLineAutoScroll"), m_autoScrollAction->isChecked());
    });
    connect(m_resizeModeGroup, &QActionGroup::triggered, this, [this](QAction *action) {
        const int mode = m_resizeModeGroup->actions().indexOf(action);
        QtTimeLineManager *manager = QtTimeLineManager::instance();
        if (manager && (mode == 0 || mode == 1))
            manager->setStretchOnResize(mode == 1);
    });
    connect(m_timeViewButton, &QToolButton::clicked, this, [this] { setGridMode(0); });
    connect(m_beatsViewButton, &QToolButton::clicked, this, [this] { setGridMode(1); });
    // valueChanging and valueChanged do different work: the first writes the tempo to the rack and
    // refreshes, the second asks whether to apply the tempo to the beat division. The offset has
    // no such question, so the first signal is enough for it.
    connect(m_tempoEdit, &QVexFloatEdit::valueChanging, this, &QSceneEditingToolsView::onBpmValueChanging);
    connect(m_tempoEdit, &QVexFloatEdit::valueChanged, this, &QSceneEditingToolsView::onBpmValueChanged);
    connect(m_offsetEdit, &QVexIntEdit::valueChanging, this, &QSceneEditingToolsView::onOffsetChanging);
}

QSceneEditingToolsView::~QSceneEditingToolsView()
{
    m_scenes.clear();
}

QToolBar *QSceneEditingToolsView::addToolBar(QLayout *layout)
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("SceneEditingToolBar"));
    bar->setIconSize(QSize(sceneToolsScaled(20), sceneToolsScaled(20)));
    bar->setFixedHeight(sceneToolsScaled(40));
    bar->setContentsMargins(0, 0, 0, 0);
    // Qt gives the button that opens a tool bar's hidden items this internal object name. It is
    // not part of the public API, so the lookup may find nothing, and the bar then keeps the
    // default icon.
    if (auto *ext = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
        ext->setIcon(sceneToolsIcon(97, bar->iconSize()));
    layout->addWidget(bar);
    return bar;
}

// Makes a command that can also be reached by its trigger code. The QTMCActionButton is given the
// code, and the pair stored in m_commands lets commandAction find the action later. The action
// belongs to the view, not to the bar.
QAction *QSceneEditingToolsView::addCommand(QToolBar *bar, const QString &text, int icon, int triggerActionCode,
                                            bool checkable)
{
    auto *action = new QAction(sceneToolsIcon(icon, bar->iconSize()), text, this);
    action->setCheckable(checkable);
    auto *button = new QTMCActionButton(action, triggerActionCode, bar);
    button->setIconSize(bar->iconSize());
    bar->addWidget(button);
    m_commands.append({triggerActionCode, action});
    return action;
}

QAction *QSceneEditingToolsView::addTimeLineAction(QToolBar *bar, const QString &text, int icon, bool checkable)
{
    QAction *action = bar->addAction(sceneToolsIcon(icon, bar->iconSize()), text);
    action->setCheckable(checkable);
    return action;
}

void QSceneEditingToolsView::buildGridMenu()
{
    QAction *grid = m_timeLineToolBar->addAction(sceneToolsIcon(176, m_timeLineToolBar->iconSize()), tr("Grid settings"));
    m_gridButton = qobject_cast<QToolButton *>(m_timeLineToolBar->widgetForAction(grid));
    m_gridMenu = new QMenu(this);
    m_gridMenu->setObjectName(QStringLiteral("FixtureViewMenu"));
    m_gridMenu->setFixedWidth(sceneToolsScaled(140));
    auto *content = new QWidget(m_gridMenu);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(sceneToolsScaled(5));
    auto *label = new QLabel(tr("Grid settings"), content);
    label->setObjectName(QStringLiteral("ToolBarLabel"));
    layout->addWidget(label);

    auto makeViewButton = [content](const QString &name, const QString &tip, int icon) {
        auto *b = new QToolButton(content);
        b->setObjectName(name);
        b->setToolTip(tip);
        b->setCheckable(true);
        b->setIcon(sceneToolsIcon(icon));
        b->setFixedSize(sceneToolsScaled(25), sceneToolsScaled(25));
        return b;
    };
    m_timeViewButton = makeViewButton(QStringLiteral("DualToolButtonLeft"), tr("Time View"), 175);
    m_beatsViewButton = makeViewButton(QStringLiteral("DualToolButtonRight"), tr("Beats View"), 174);
    auto *views = new QButtonGroup(content);
    views->setExclusive(true);
    views->addButton(m_timeViewButton);
    views->addButton(m_beatsViewButton);
    layout->addWidget(sceneToolsGridRow(content, tr("Display"), {m_timeViewButton, m_beatsViewButton}));
    auto *line = new QFrame(content);
    line->setObjectName(QStringLiteral("HLine"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // The ratio is cut to a whole number: 1.5 gives a line of height 1, and 2.0 gives 2.
    line->setFixedHeight(int(devicePixelRatioF()));
    layout->addWidget(line);
    m_tempoEdit = new QVexFloatEdit(content, 2);
    m_tempoEdit->setRange(60.0f, 500.0f);
    m_tempoEdit->setFixedSize(sceneToolsScaled(50), sceneToolsScaled(25));
    m_tempoEdit->setAlignment(Qt::AlignCenter);
    m_tempoRow = sceneToolsGridRow(content, tr("Tempo"), {m_tempoEdit});
    layout->addWidget(m_tempoRow);
    m_offsetEdit = new QVexIntEdit(content);
    m_offsetEdit->setValue(0);
    m_offsetEdit->setFixedSize(sceneToolsScaled(50), sceneToolsScaled(25));
    m_offsetEdit->setAlignment(Qt::AlignCenter);
    m_offsetRow = sceneToolsGridRow(content, tr("Offset"), {m_offsetEdit});
    layout->addWidget(m_offsetRow);
    auto *holder = new QWidgetAction(m_gridMenu);
    holder->setDefaultWidget(content);
    m_gridMenu->addAction(holder);
    grid->setMenu(m_gridMenu);
    if (m_gridButton)
        m_gridButton->setPopupMode(QToolButton::InstantPopup);
}

// Hides QWidget::window, so inside this class an unqualified window() is the controller and not
// the top-level widget. The result can be null when no controller is installed, so test it before
// use.
IControllerWindow *QSceneEditingToolsView::window() const
{
    return IControllerWindow::installed();
}

// Stores the list and nothing more: the screen does not change until updateView runs. The pointers
// are not owned, and later calls follow them, so the list must be replaced or reset before its
// scenes are deleted.
void QSceneEditingToolsView::setScenes(const QList<CSceneLive *> &scenes)
{
    m_scenes = scenes;
}

QAbstractButton *QSceneEditingToolsView::modeButton(int id) const
{
    return m_modeGroup->button(id);
}

QAbstractButton *QSceneEditingToolsView::tabButton(int id) const
{
    return m_tabGroup->button(id);
}

// Gives null for a code that addCommand has not registered. updateView and
// updateSaveAndSnapshotStates use the result without a test, so the codes they ask for must be
// among the constructor's commands.
QAction *QSceneEditingToolsView::commandAction(int triggerActionCode) const
{
    for (const auto &command : m_commands) {
        if (command.first == triggerActionCode)
            return command.second;
    }
    return nullptr;
}

// Lets go of the scenes held by the list and the timeline and goes back to FEATURES. It does not
// call updateView, so the tool bars and check marks keep their state until the next refresh.
void QSceneEditingToolsView::reset()
{
    const QSignalBlocker blocker(this);
    m_scenes.clear();
    m_featureBoard->resetControlList();
    m_timeLine->setScene(nullptr);
    setCurrentTab(TabFeatures);
}

// Hides the three panels before showing one, so that two of them do not share the column's height
// for a moment. It sets neither the tab's check mark nor the tool bars; a caller outside
// updateView has to refresh for that.
void QSceneEditingToolsView::setCurrentTab(int tab)
{
    m_featureBoard->hide();
    m_mixer->hide();
    m_timeLine->hide();
    m_currentTab = tab;
    if (tab == TabFeatures)
        m_featureBoard->show();
    else if (tab == TabTimeLine)
        m_timeLine->show();
    else if (tab == TabMixer)
        m_mixer->show();
}

void QSceneEditingToolsView::refreshFeatureBoard()
{
    m_featureBoard->updateControlList();
}

int QSceneEditingToolsView::featureBoardPage() const
{
    return m_featureBoard ? m_featureBoard->currentPage() : 0;
}

void QSceneEditingToolsView::setFeatureBoardPage(int page)
{
    m_featureBoard->setCurrentPage(page);
}

void QSceneEditingToolsView::setMixerFolded(bool folded)
{
    m_mixer->setAllFolded(folded);
}

void QSceneEditingToolsView::onTabButtonPressed(int id)
{
    if (id == m_currentTab)
        return;
    setCurrentTab(id);
    updateView();
}

void QSceneEditingToolsView::onModeButtonClicked(int id)
{
    IControllerWindow *w = window();
    if (!w)
        return;
    // Edit mode and blind mode are two flags of the window, and blind is used within edit mode.
    // EDIT clicked in plain edit mode goes live, while EDIT clicked in live or blind mode gives
    // plain edit.
    switch (id) {
    case 0:
        if (w->isEditMode() && !w->isBlindEditMode()) {
            w->setEditMode(false);
        } else {
            w->setEditMode(true);
            w->setBlindEditMode(false);
        }
        m_editButton->setStyleSheet(QString());
        break;
    case 1:
        if (w->isBlindEditMode()) {
            // A second click on the blind button falls back to plain edit. The id is sent through
            // the group again, so this method runs anew as case 0, where blind being on selects
            // the else branch. That inner call does the refresh, and the outer one returns without
            // a second.
            emit m_modeGroup->idClicked(0);
            return;
        }
        if (!w->isEditMode())
            w->setEditMode(true);
        w->setBlindEditMode(true);
        m_editButton->setStyleSheet(QLatin1String(SceneToolsEditOrange));
        break;
    case 2:
        w->setEditMode(false);
        m_editButton->setStyleSheet(QString());
        break;
    default:
        return;
    }
    updateView();
}

void QSceneEditingToolsView::onEditModeMenu(QPoint pos)
{
    IControllerWindow *w = window();
    if (!w)
        return;
    // The mark is set from the window each time the menu opens. exec waits for a choice and gives
    // null when the menu is closed without one; by the time it returns, the chosen action has
    // flipped its mark, so isChecked is the new state.
    m_lockEditAction->setChecked(w->lockEditMode());
    if (m_editMenu->exec(m_editButton->mapToGlobal(pos)) == m_lockEditAction)
        w->setLockEditMode(m_lockEditAction->isChecked());
}

void QSceneEditingToolsView::updateFeaturesTabText(bool editMode)
{
    QPXR5AdvancedPushButton *tab = m_tabs[TabFeatures];
    QString text = tr("LIVE EDIT");
    if (editMode) {
        IControllerWindow *w = window();
        const CSceneLive *edited = w ? w->editedScene() : nullptr;
        text = tr("EDIT").toUpper() + QStringLiteral(": ") + (edited ? edited->name() : tr("No scene"));
    }
    // The tab takes its text's width both ways: a short "EDIT: name" left
    // "LIVE EDIT" cut when the mode went back to live.
    const QFontMetrics metrics(tab->font());
    // The text is capped at 140 units before scaling, and the tab adds 20 around it. At a scale of
    // 1, a title 300 wide is elided to at most 140, giving a tab of at most 160.
    const QString elided = metrics.elidedText(text, Qt::ElideRight, sceneToolsScaled(140), Qt::TextShowMnemonic);
    tab->setText(elided);
    tab->setFixedWidth(sceneToolsScaled(20) + metrics.horizontalAdvance(elided));
}

// Reads the window, the project and the timeline manager and sets the widgets from them. The block
// for pages 1 and 2 handles the mode buttons, the tabs and the tool bars; what follows it runs on
// any page and fills the panel of the current tab. The block may change the current tab, so the
// lower half must stay after it.
void QSceneEditingToolsView::updateView()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    IControllerWindow *w = window();
    if (!project || !w)
        return;
    // The TIMELINE tab needs exactly one selected scene, and that scene must be a super scene. Two
    // super scenes selected together give false, as does an empty list.
    const bool single = m_scenes.size() == 1 && m_scenes.first()
                        && m_scenes.first()->sceneType() == CSceneWithRack::TypeSuperScene;
    const int page = w->activePage();
    const bool editMode = w->isEditMode();
    if (page == 1 || page == 2) {
        const bool unlocked = w->lockIndex() == 0;
        m_editButton->setEnabled(unlocked);
        m_blindButton->setEnabled(unlocked);
        const bool blind = w->isBlindEditMode();
        {
            const QSignalBlocker b(m_editButton);
            m_editButton->setChecked(editMode);
        }
        // The mode group is exclusive, so checking the blind button below unchecks EDIT again. In
        // blind mode this sheet is what shows on the EDIT button that editing is still on.
        const QString sheet = editMode && blind ? QLatin1String(SceneToolsBlindSheet) : QString();
        if (m_editButton->styleSheet() != sheet)
            m_editButton->setStyleSheet(sheet);
        {
            const QSignalBlocker b1(m_blindButton);
            const QSignalBlocker b2(m_liveButton);
            m_blindButton->setChecked(editMode && blind);
            m_liveButton->setChecked(!editMode);
        }
        if (single) {
            // Jumps to the timeline when its tab is about to appear in edit mode. Once the tab is
            // shown, a later refresh leaves the user's choice of FEATURES or MIXER in place.
            // isVisibleTo leaves the view's own visibility out of the test, so the answer also
            // holds while the whole view is hidden.
            if (editMode && !m_tabs[TabTimeLine]->isVisibleTo(this))
                setCurrentTab(TabTimeLine);
            m_tabs[TabTimeLine]->show();
        } else {
            m_tabs[TabTimeLine]->hide();
            if (m_currentTab == TabTimeLine)
                setCurrentTab(TabFeatures);
        }
        updateFeaturesTabText(editMode);
        m_tabs[TabFeatures]->show();
        if (m_currentTab == TabFeatures) {
            m_beamToolBar->show();
            m_scenesToolBar->hide();
            m_timeLineToolBar->hide();
        } else if (m_currentTab == TabTimeLine) {
            m_beamToolBar->hide();
            m_scenesToolBar->hide();
            m_timeLineToolBar->show();
            if (QtTimeLineManager *manager = QtTimeLineManager::instance()) {
                m_overlapAction->setChecked(manager->allowsOverlap());
                m_snapAction->setChecked(manager->snapToGrid());
                const QSignalBlocker b1(m_loopAction);
                const QSignalBlocker b2(m_stretchAction);
                m_loopAction->setChecked(!manager->stretchOnResize());
                m_stretchAction->setChecked(manager->stretchOnResize());
                const QSignalBlocker b(m_playButton);
                m_playButton->setChecked(sceneToolsPlays(manager->scene()));
            }
        } else if (m_currentTab == TabMixer) {
            m_beamToolBar->hide();
            m_timeLineToolBar->hide();
            m_scenesToolBar->show();
        }
        updateSaveAndSnapshotStates();
    }
    m_featureBoard->setVisible(m_currentTab == TabFeatures);
    m_timeLine->setVisible(m_currentTab == TabTimeLine);
    m_mixer->setVisible(m_currentTab == TabMixer);
    if (m_currentTab == TabTimeLine) {
        updateTimeLine(editMode ? w->editedScene() : nullptr);
    } else if (m_currentTab == TabMixer) {
        m_timeLine->setScene(nullptr);
        m_mixer->updateView();
    } else if (m_currentTab == TabFeatures) {
        m_timeLine->setScene(nullptr);
        bool boardEnabled = true;
        if (editMode) {
            CSceneLive *edited = w->editedScene();
            // In edit mode the board needs an edited scene, and a steps scene disables it while
            // playing. A super scene that plays leaves it enabled, and so does live mode, with or
            // without scenes.
            boardEnabled = edited
                           && !(edited->sceneType() == CSceneWithRack::TypeSteps
                                && project->playingScenes().contains(edited));
        }
        m_featureBoard->setEnabled(boardEnabled);
        // The beam commands need a selection and an enabled board. The resets need the same and,
        // in edit mode, a selected scene as well; in live mode they work on the live buffer and
        // need no scene.
        const bool beams = !project->currentBeamSelection().isEmpty() && boardEnabled;
        for (int code : {TriggerCode::TurnBeamOff, TriggerCode::TurnBeamOn, TriggerCode::CenterBeam})
            commandAction(code)->setEnabled(beams);
        for (int code : {TriggerCode::ResetAllFixtures, TriggerCode::ResetSelectedFixtures})
            commandAction(code)->setEnabled(beams && (!editMode || !m_scenes.isEmpty()));
        m_featureBoard->updateView();
    }
    updateControlPanelHeight();
    if (m_currentTab >= TabFeatures && m_currentTab <= TabMixer) {
        const QSignalBlocker b(m_tabGroup);
        m_tabs[m_currentTab]->setChecked(true);
    }
    QAction *pause = commandAction(TriggerCode::MasterShowPause);
    // toggled is connected to onGlobalPauseButtonToggled. Unblocked, showing a pause that was set
    // elsewhere would take the timer lock, set the pause again and start a second refresh from
    // within this one.
    const QSignalBlocker b(pause);
    pause->setChecked(project->globalPause());
}

// The limit set for one tab lasts until another call replaces it, so updateView calls this after
// the current tab is settled. A detached panel gets no new limit for the board or the mixer and
// keeps the one it had.
void QSceneEditingToolsView::updateControlPanelHeight()
{
    IControllerWindow *w = window();
    QWidget *panel = w ? w->controlPanel() : nullptr;
    if (!panel)
        return;
    // The timeline takes the height the board and the mixer leave.
    if (m_currentTab == TabTimeLine)
        panel->setMaximumHeight(QWIDGETSIZE_MAX);
    else if ((m_currentTab == TabFeatures || m_currentTab == TabMixer) && !w->isControlPanelDetached())
        panel->setMaximumHeight(QVexStyle::scaledLength(SceneToolsAttachedPanelHeight));
}

// Shows the first selected scene, or none, and fills the grid menu from its rack. setScene comes
// first because the rack is read back from the timeline manager, which gets it with the scene. The
// scene is editable here if it is also the window's edited scene; live mode passes null, which
// makes it read-only.
void QSceneEditingToolsView::updateTimeLine(const CSceneLive *editedScene)
{
    CSceneLive *scene = m_scenes.isEmpty() ? nullptr : m_scenes.first();
    m_timeLine->setScene(scene);
    if (m_timeLine->scene())
        m_timeLine->setEditable(editedScene && editedScene == scene);
    const CRackForSceneWithTimeline *rack = shownTimeLineRack();
    if (!rack)
        return;
    // Values filled in by a refresh must not come back as edits: the handlers of the two fields
    // write to the rack and call updateView again.
    const QSignalBlocker b1(m_timeViewButton);
    const QSignalBlocker b2(m_beatsViewButton);
    const QSignalBlocker b3(m_tempoEdit);
    const QSignalBlocker b4(m_offsetEdit);
    const bool beats = rack->displayMode() == 1;
    m_beatsViewButton->setChecked(beats);
    m_timeViewButton->setChecked(!beats);
    m_tempoEdit->setValue(float(rack->gridBpm()));
    m_offsetEdit->setValue(rack->gridOffset());
    m_tempoRow->setEnabled(beats);
    m_offsetRow->setEnabled(beats);
}

void QSceneEditingToolsView::updateCommandStates()
{
    if (m_currentTab != TabFeatures)
        return;
    m_featureBoard->updateView();
    updateSaveAndSnapshotStates();
}

// The three commands need a selected scene, live mode, some live values and an unlocked window.
// The snapshots also need room in the current bank: with 999 scenes they are enabled, with 1000
// they are not. Saving adds no scene, so a full bank does not affect it.
void QSceneEditingToolsView::updateSaveAndSnapshotStates()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    IControllerWindow *w = window();
    QAction *save = commandAction(TriggerCode::SaveAdjustedValues);
    QAction *all = commandAction(TriggerCode::SnapshotAllValues);
    QAction *adjusted = commandAction(TriggerCode::SnapshotAdjustedValues);
    if (!project || !w || m_scenes.isEmpty() || w->isEditMode() || project->liveEditData().isEmpty()) {
        for (QAction *a : {save, all, adjusted})
            a->setEnabled(false);
        return;
    }
    const bool unlocked = w->lockIndex() == 0;
    for (QAction *a : {save, all, adjusted})
        a->setEnabled(unlocked);
    if (const CSceneBank *bank = project->bankAt(w->currentBankIndex())) {
        const bool room = bank->count() < SceneToolsMaxScenesPerBank;
        all->setEnabled(all->isEnabled() && room);
        adjusted->setEnabled(adjusted->isEnabled() && room);
    }
}

// Keeps the play mark in step with the project's playing list without a full refresh, so a scene
// stopped elsewhere loses its mark. It acts when the first selected scene is a super scene, the
// kind the TIMELINE tab is shown for.
void QSceneEditingToolsView::onTimerUpdate()
{
    if (m_scenes.isEmpty() || !m_scenes.first() || m_scenes.first()->sceneType() != CSceneWithRack::TypeSuperScene)
        return;
    const QSignalBlocker b(m_playButton);
    m_playButton->setChecked(sceneToolsPlays(m_scenes.first()));
}

void QSceneEditingToolsView::keyPressEvent(QKeyEvent *event)
{
    // Plain Space starts at the timeline's current time, or stops; Ctrl+Space starts from the
    // beginning. Accepting the event keeps it from going on to the parent widget, and on other
    // tabs the key is left to the base class.
    if (event->key() == Qt::Key_Space && m_currentTab == TabTimeLine) {
        if (event->modifiers() & Qt::ControlModifier)
            onTimeLinePlayClicked();
        else
            onTimeLinePlayFromCurrentTime();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// A plain QWidget subclass does not draw its style sheet background by itself. Without this, a
// background set for the view in a style sheet would not show.
void QSceneEditingToolsView::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

// --- scene transport -------------------------------------------------------------

void QSceneEditingToolsView::onGlobalPreviousButtonClicked()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return;
    {
        // The braces end the lock before the refresh is requested, so it is held for the project
        // call alone.
        QTimerLocker lock("QSceneEditingToolsView::onGlobalPreviousButtonClicked");
        project->playPreviousScenes(nullptr);
    }
    if (IControllerWindow *w = window())
        w->requestViewUpdate();
}

void QSceneEditingToolsView::onGlobalNextButtonClicked()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return;
    {
        QTimerLocker lock("QSceneEditingToolsView::onGlobalNextButtonClicked");
        project->playNextScenes(nullptr);
    }
    if (IControllerWindow *w = window())
        w->requestViewUpdate();
}

void QSceneEditingToolsView::onGlobalPauseButtonToggled(bool bPaused)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return;
    {
        QTimerLocker lock("QSceneEditingToolsView::onGlobalPauseButtonToggled");
        project->setGlobalPause(bPaused);
    }
    updateView();
}

void QSceneEditingToolsView::onGlobalStopButtonClicked()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project || project->playingScenes().isEmpty())
        return;
    // The engine keeps ticking while the question is open; what it stopped
    // meanwhile is looked at again under the lock.
    if (!QDialogMessage::question(this, tr("Stop all scenes"),
                                  tr("Do you really want to stop all scenes") + QStringLiteral("?"),
                                  QDialogButtonBox::Yes))
        return;
    {
        QTimerLocker lock("QSceneEditingToolsView::onGlobalStopButtonClicked");
        if (project->playingScenes().isEmpty())
            return;
        project->stopScenes(nullptr);
    }
    if (IControllerWindow *w = window())
        w->requestViewUpdate();
}

// --- beams ---------------------------------------------------------------------------

void QSceneEditingToolsView::onBeamOffButtonClicked()
{
    applyBeamChange("QSceneEditingToolsView::onBeamOffButtonClicked", SceneToolsBeamOff);
}

void QSceneEditingToolsView::onBeamOnButtonClicked()
{
    applyBeamChange("QSceneEditingToolsView::onBeamOnButtonClicked", SceneToolsBeamOn);
}

void QSceneEditingToolsView::onBeamCenterButtonClicked()
{
    applyBeamChange("QSceneEditingToolsView::onBeamCenterButtonClicked", SceneToolsBeamCenter);
}

// Gathers the changes of the selected beams in one table, keyed by fixture, and hands it to the
// window in one call. Entries with no beam or fixture are skipped, and the lock is held until the
// table has been freed.
void QSceneEditingToolsView::applyBeamChange(const char *label, int kind)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    IControllerWindow *w = window();
    if (!project || !w || project->currentBeamSelection().isEmpty())
        return;
    QTimerLocker lock(label);
    const CFixtureBeamSelections &selection = project->currentBeamSelection();
    FixtureDataHash changes;
    for (int i = 0; i < selection.count(); ++i) {
        CFixtureBeam *beam = selection.itemAt(i)->beam;
        if (!beam || !beam->fixture())
            continue;
        // A record covers the beams of one fixture, told apart by their index b. An index beyond
        // the record's beam count is skipped.
        const int b = beam->index();
        CDmxFixtureData *record = CShow::GetFixtureData(changes, beam->fixture());
        if (b >= record->beamCount())
            continue;
        if (kind == SceneToolsBeamOff) {
            record->setBeamOff(b);
        } else if (kind == SceneToolsBeamCenter) {
            record->setBeamPosition(QPointF(0.5, 0.5), b);
        } else {
            // Turning on changes what keeps the beam dark and leaves the rest: an unset or black
            // colour becomes white, an unset or zero dimmer or iris becomes 1, and a shutter that
            // is not open is opened. A red beam with dimmer 0, iris 0.5 and an open shutter gets
            // dimmer 1 and stays red.
            const CDmxFixtureData *edited = w->fixtureDataForEdit(beam, true);
            // Without current values to compare with, the beam gets the plain on state and the
            // checks below are skipped.
            if (!edited || b >= edited->beamCount()) {
                record->setBeamOn(b);
                continue;
            }
            if (edited->isColorUnset(b) || edited->beamColor(b).toQColor(false) == QColor(Qt::black))
                record->setBeamColor(QVexColor::fromGlobalColor(Qt::white), b);
            if (edited->isDimmerUnset(b) || edited->beamDimmer(b) == 0.0f) {
                record->setBeamDimmer(1.0f, b);
                record->openMasterDimmer();
            }
            if (edited->isIrisUnset(b) || edited->beamIris(b) == 0.0f)
                record->setBeamIris(1.0f, b);
            if (edited->isShutterUnset(b) || edited->beamShutter(b) != SBeamState::ShutterOpen)
                record->setBeamShutter(SBeamState::ShutterOpen, b);
        }
    }
    w->changeFixtureData(changes);
    // The records are freed here, so changeFixtureData must be done with them when it returns.
    freeFixtureDataHash(changes);
}

// --- resets --------------------------------------------------------------------------

QList<CFixture *> QSceneEditingToolsView::groupFixtures() const
{
    // Collects the fixtures of the window's current group, in project order and without those that
    // have no beams. An empty list stands for no project, window or group as well, and
    // resetFixtures then does nothing.
    QList<CFixture *> fixtures;
    CZentrova5Project *project = CZentrova5Project::instance();
    IControllerWindow *w = window();
    const CFixtureGroup *group = project && w ? project->fixtureGroupAt(w->currentFixtureGroupIndex()) : nullptr;
    if (!group)
        return fixtures;
    for (CFixture *fixture : project->GetFixtures()) {
        if (group->contains(fixture) && !fixture->beams().isEmpty())
            fixtures.append(fixture);
    }
    return fixtures;
}

// A fixture with three selected beams appears once, at the place of its first beam in the
// selection.
QList<CFixture *> QSceneEditingToolsView::selectedFixtures() const
{
    QList<CFixture *> fixtures;
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return fixtures;
    const CFixtureBeamSelections &selection = project->currentBeamSelection();
    for (int i = 0; i < selection.count(); ++i) {
        CFixtureBeam *beam = selection.itemAt(i)->beam;
        if (beam && beam->fixture() && !fixtures.contains(beam->fixture()))
            fixtures.append(beam->fixture());
    }
    return fixtures;
}

void QSceneEditingToolsView::onResetAllFixturesClicked()
{
    resetFixtures(groupFixtures());
}

void QSceneEditingToolsView::onResetSelectedFixturesClicked()
{
    resetFixtures(selectedFixtures());
}

// The table owns its records, so a removed one is deleted here. take gives null for a fixture that
// has no record, and deleting null does nothing.
static void sceneToolsRemoveFixtures(FixtureDataHash &table, const QList<CFixture *> &fixtures)
{
    for (CFixture *fixture : fixtures)
        delete table.take(fixture);
}

// Resets by removing records, not by writing defaults, and acts on pages 1 and 2. Live mode
// changes the live buffer alone; edit mode clears the project's edit buffer, then the edited scene
// and, in a steps scene, its selected steps too.
void QSceneEditingToolsView::resetFixtures(const QList<CFixture *> &fixtures)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    IControllerWindow *w = window();
    if (!project || !w || (w->activePage() != 1 && w->activePage() != 2) || fixtures.isEmpty())
        return;
    if (!w->isEditMode()) {
        // The live buffer is not edited in place: the command gets a cut-down copy as the new
        // state, so the change goes through undo. The copy is freed after the push, which means
        // the command must not keep pointers into it.
        FixtureDataHash copy = copyFixtureDataHash(project->liveEditData());
        sceneToolsRemoveFixtures(copy, fixtures);
        pushUndoCommand(new SetFixtureDataCommand(nullptr, &project->liveEditData(), copy, nullptr, IControllerWindow::installedFixtureDataView()));
        freeFixtureDataHash(copy);
        return;
    }
    CSceneLive *scene = w->editedScene();
    if (!scene)
        return;
    {
        // The engine merges the buffer on every tick.
        QTimerLocker lock("QSceneEditingToolsView::resetFixtures");
        sceneToolsRemoveFixtures(project->editData(), fixtures);
    }
    // The scene and step commands take this one as their parent, so one undo takes them back
    // together.
    auto *group = new QVexUndoCommand(IControllerWindow::installed());
    group->setText(tr("Reset data"));
    new SetFixtureDataCommand(scene, &scene->fixtureDatas(), project->editData(), group, IControllerWindow::installedFixtureDataView());
    if (scene->sceneType() == CSceneWithRack::TypeSteps) {
        // Each selected step has data of its own and gets its own copy and command; steps that are
        // not selected keep theirs.
        for (CStep *step : w->selectedSteps()) {
            FixtureDataHash copy = copyFixtureDataHash(step->fixtureDatas());
            sceneToolsRemoveFixtures(copy, fixtures);
            new SetFixtureDataCommand(scene, &step->editFixtureDatas(), copy, group, IControllerWindow::installedFixtureDataView());
            freeFixtureDataHash(copy);
        }
    }
    pushUndoCommand(group);
}

// --- save and snapshots ----------------------------------------------------------

void QSceneEditingToolsView::onSaveAdjustedValuesClicked()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    IControllerWindow *w = window();
    if (!project || !w || m_scenes.isEmpty() || project->currentBeamSelection().isEmpty())
        return;
    QTimerLocker lock("QSceneEditingToolsView::onSaveAdjustedValuesClicked");
    FixtureDataHash live = copyFixtureDataHash(project->liveEditData());
    // The last selected scene is the one saved to, in line with editScenes, where the last scene
    // becomes the edited one.
    CSceneLive *scene = m_scenes.last();
    if (!live.isEmpty() && scene) {
        if (scene->sceneType() != CSceneWithRack::TypeSteps) {
            pushUndoCommand(new ChangeFixtureDataCommand(scene, &scene->fixtureDatas(), live, nullptr, IControllerWindow::installedFixtureDataView()));
        } else {
            // A steps scene gets the values in its own data and in each step of its rack, selected
            // or not, while a reset touches the selected steps. The commands form one undo step.
            auto *group = new QVexGroupUndoCommand(IControllerWindow::installed());
            group->setText(tr("Change fixture(s) step(s) data"));
            new ChangeFixtureDataCommand(scene, &scene->fixtureDatas(), live, group, IControllerWindow::installedFixtureDataView());
            if (auto *rack = dynamic_cast<CRackForSceneWithSteps *>(scene->rack(0))) {
                for (CStep *step : rack->steps())
                    new ChangeFixtureDataCommand(scene, &step->editFixtureDatas(), live, group, IControllerWindow::installedFixtureDataView());
            }
            pushUndoCommand(group);
            // In Qt's undo framework the id -1 stops a command from merging. Setting it after the
            // push keeps a following command from being merged into this save.
            if (QVexUndoCommand *top = lastUndoCommand())
                top->setId(-1);
        }
    }
    freeFixtureDataHash(live);
}

// Hands the filled scene to an undoable command that adds it to the current bank. The callers have
// tested the project, the window and the bank, and this method relies on that.
void QSceneEditingToolsView::snapshotIntoNewScene(CSceneLive *scene, const QString &text)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    IControllerWindow *w = window();
    CSceneBank *bank = project->bankAt(w->currentBankIndex());
    auto *command = new AddPXRSceneCommand(scene, bank, nullptr, IControllerWindow::installed());
    command->setText(text);
    pushUndoCommand(command);
    w->windowWidget()->setWindowModified(true);
}

void QSceneEditingToolsView::onSnapshotAdjustedValuesClicked()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    IControllerWindow *w = window();
    if (!project || !w || project->liveEditData().isEmpty())
        return;
    const CSceneBank *bank = project->bankAt(w->currentBankIndex());
    // The button's state may be older than the bank's last addition.
    if (!bank || bank->count() >= SceneToolsMaxScenesPerBank)
        return;
    auto *scene = new CSceneLive;
    assignFixtureDataHash(scene->fixtureDatas(), project->liveEditData());
    snapshotIntoNewScene(scene, tr("SnapShot Ajusted Values"));
}

void QSceneEditingToolsView::onSnapshotAllValuesClicked()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    IControllerWindow *w = window();
    if (!project || !w || project->liveEditData().isEmpty())
        return;
    const CSceneBank *bank = project->bankAt(w->currentBankIndex());
    if (!bank || bank->count() >= SceneToolsMaxScenesPerBank)
        return;
    auto *scene = new CSceneLive;
    {
        // The engine rewrites the output tables on every tick.
        QTimerLocker lock("QSceneEditingToolsView::onSnapshotAllValuesClicked");
        // The playing scenes are merged in list order and the live values last. qAsConst keeps the
        // loop from detaching a copy of the shared list.
        for (CSceneLive *playing : qAsConst(project->playingScenes()))
            mergeFixtureDataHash(scene->fixtureDatas(), playing->outputFixtureDatas());
        mergeFixtureDataHash(scene->fixtureDatas(), project->liveEditData());
    }
    snapshotIntoNewScene(scene, tr("SnapShot All Values"));
}

// --- timeline ------------------------------------------------------------------------

void QSceneEditingToolsView::driveTimeLineScene(const char *label,
                                                const std::function<void(CZentrova5Project *, CSceneLive *)> &step)
{
    // Common frame of the timeline transport commands: the step gets a project and a first scene
    // that are not null and runs under the lock, and the refresh is requested after the lock has
    // ended.
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project || m_scenes.isEmpty() || !m_scenes.first())
        return;
    {
        QTimerLocker lock(label);
        step(project, m_scenes.first());
    }
    if (IControllerWindow *w = window())
        w->requestViewUpdate();
}

void QSceneEditingToolsView::onTimeLinePlayClicked()
{
    const auto play = [](CZentrova5Project *project, CSceneLive *scene) {
        // A playing scene just jumps back to the start and goes on; a stopped one is rewound first
        // and then started.
        scene->seek(VEXTime());
        if (!sceneToolsPlays(scene))
            project->startScene(scene, false);
    };
    driveTimeLineScene("QSceneEditingToolsView::onTimeLinePlayClicked ", play);
}

void QSceneEditingToolsView::onTimeLinePlayFromCurrentTime()
{
    const auto playOrStop = [](CZentrova5Project *project, CSceneLive *scene) {
        if (sceneToolsPlays(scene)) {
            project->stopScene(scene, false);
        } else {
            QtTimeLineManager *manager = QtTimeLineManager::instance();
            // The time is read before the start and set after it, so the scene runs from the
            // timeline's position whatever position startScene leaves it at. Without a manager a
            // default time is used.
            const VEXTime position = manager ? manager->currentTime() : VEXTime();
            project->startScene(scene, false);
            scene->seek(position);
        }
    };
    driveTimeLineScene("QSceneEditingToolsView::onTimeLinePlayFromCurrentTime ", playOrStop);
}

void QSceneEditingToolsView::onTimeLineStopClicked()
{
    // Works in two presses: the first stops a playing scene, the next finds it stopped and rewinds
    // it.
    const auto stop = [](CZentrova5Project *project, CSceneLive *scene) {
        if (sceneToolsPlays(scene))
            project->stopScene(scene, false);
        else
            scene->seek(VEXTime());
    };
    driveTimeLineScene("QSceneEditingToolsView::onTimeLineStopClicked ", stop);
}

void QSceneEditingToolsView::editScenes(const QList<CSceneLive *> &scenes)
{
    // The new selection takes the super scene out of the timeline, and with
    // it the block whose menu asked: the change waits for the menu to end.
    QTimer::singleShot(0, this, [this, scenes] {
        // This runs from the event loop, so the window, the project and the lock are tested at
        // that time and not when the menu asked. The view is the timer's context, so nothing runs
        // if it has been destroyed.
        IControllerWindow *w = window();
        const CZentrova5Project *project = CZentrova5Project::instance();
        if (!w || !w->liveSceneView() || !project || w->lockIndex() != 0)
            return;
        QList<CSceneLive *> kept;
        // A scene may have left its bank in the meantime; those without one are dropped, and if
        // none is left the selection and the mode stay as they are.
        for (CSceneLive *scene : scenes) {
            if (project->bankOfScene(scene))
                kept << scene;
        }
        if (kept.isEmpty())
            return;
        // The selector tells the window, which makes the last scene the
        // edited one before editing starts.
        w->chooseLiveScenes(kept);
        w->setEditMode(true);
    });
}

void QSceneEditingToolsView::onTimeLineSnapClicked()
{
    // The manager's flag is the truth; the action only shows it.
    if (QtTimeLineManager *manager = QtTimeLineManager::instance())
        manager->setSnapToGrid(!manager->snapToGrid());
    updateView();
}

// triggered comes after the action has flipped its mark, so the mark is the wanted setting and is
// copied to the manager; onTimeLineSnapClicked inverts the manager's flag instead.
void QSceneEditingToolsView::onTimeLineEasyEditingActiveClicked()
{
    if (QtTimeLineManager *manager = QtTimeLineManager::instance())
        manager->setAllowOverlap(m_overlapAction->isChecked());
    updateView();
}

// The grid handlers work on the rack the timeline manager holds, not on the selected scenes. The
// result can be null, with or without a manager, and callers take that as nothing to change.
CRackForSceneWithTimeline *QSceneEditingToolsView::shownTimeLineRack() const
{
    QtTimeLineManager *manager = QtTimeLineManager::instance();
    return manager ? manager->rack() : nullptr;
}

// Mode 0 is the time view and 1 the beats view, the value updateTimeLine compares displayMode
// with. The rack is written directly, with no undo command pushed here.
void QSceneEditingToolsView::setGridMode(int mode)
{
    CRackForSceneWithTimeline *rack = shownTimeLineRack();
    if (!rack)
        return;
    rack->setDisplayMode(mode);
    // The manager reads the grid from the rack when it is given the scene.
    m_timeLine->setScene(dynamic_cast<CSceneLive *>(m_timeLine->scene()));
    if (IControllerWindow *w = window())
        w->requestViewUpdate();
}

void QSceneEditingToolsView::onBpmValueChanging(float fValue)
{
    if (CRackForSceneWithTimeline *rack = shownTimeLineRack())
        rack->setGridBpm(double(fValue));
    updateView();
}

void QSceneEditingToolsView::onOffsetChanging(int value)
{
    if (CRackForSceneWithTimeline *rack = shownTimeLineRack())
        rack->setGridOffset(value);
    updateView();
}

// The duration is narrowed to int, so it must stay within 2147483647 ms, a little under 25 days.
int QSceneEditingToolsView::beatDivisionsFor(qint64 durationMs, double bpm)
{
    return int(QtTimeLineLiveWidget::beatDivisionFor(VEXTime::fromMSecs(int(durationMs)), bpm));
}

// The new value is not read here, since storing it in the rack is the task of onBpmValueChanging.
// The question needs exactly one selected scene, and the manager must hold that same scene.
void QSceneEditingToolsView::onBpmValueChanged(float)
{
    // The question asks about the scene the timeline shows.
    const QtTimeLineManager *manager = QtTimeLineManager::instance();
    if (m_scenes.size() != 1 || !manager || manager->scene() != m_scenes.first())
        return;
    IControllerWindow *w = window();
    QtTimeLineLiveWidget::askApplyTempoToBeatDivision(this, w ? w->liveSceneView() : nullptr);
}
