/*
 * Shows the project's fixtures as items on a 2D plan, with tool bars for selecting, arranging and
 * zooming and a side panel of the current group's named beam selections. What the user does on the
 * canvas arrives as signals and becomes undo commands; the project's state comes back through
 * updateView, showBeamSelection and the two refreshes for moved items. The static counter
 * QView2DWidget::nextSelectionOrder gives a beam its number when it is selected, so code that
 * selects or refreshes on its own saves and restores it. Many handlers find their task by an
 * action's position in its menu or group, so the order of creation must match their switches.
 * onTimerUpdate is a separate path that repaints the beams' light between edits.
 */
#include "QFixtureView.h"

#include "BeamSelectionCommands.h"
#include "CFixture.h"
#include "CFixtureBeam.h"
#include "CFixtureGroup.h"
#include "CFPXFixture.h"
#include "CMappingItem.h"
#include "CRackForSceneWithEffectMapping.h"
#include "CSceneLive.h"
#include "CTriggerTarget.h"
#include "CDmxFixtureData.h"
#include "CEffect.h"
#include "CTriggerMappingControl.h"
#include "CZentrova5Project.h"
#include "FixtureGroupCommands.h"
#include "ProgramBeamSelectionCommands.h"
#include "FixtureParamCommands.h"
#include "ProgramFixtureCommands.h"
#include "QControlPanelWidget.h"
#include "QDialogAdvancedPositioning.h"
#include "QDialogMessage.h"
#include "QGlobalIni.h"
#include "QPXR5AdvancedPushButton.h"
#include "QTimerLocker.h"
#include "QTMCView2DWidget.h"
#include "QVexApplication.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "QView2DItemFixture.h"
#include "QView2DItemFixtureBeam.h"
#include "QView2DItemMapping.h"
#include "QView2DItemStrip.h"
#include "QWidgetSelectionTable.h"
#include "Zentrova5Engine.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QSet>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

// Holds whether the selections panel is shown: read in the constructor, where a missing key means
// shown, and written back in the destructor.
const char *const kFixtureViewPanelKey = "FixtureSelection";
// The two ends of the zoom slider. scaleOfSliderValue and onScaledChanged both convert with this
// range, so they stay each other's inverse only while they share these constants.
const double kFixtureViewMinimumScale = 0.05;
const double kFixtureViewMaximumScale = 2.0;
// Larger pictures are refused before they are decoded.
const int kFixtureViewMaximumImageSide = 16384;

// Pixel lengths given in this file are passed through here so that they follow the style's
// scaling. Contents margins of 2 and the line widths of 2 are given unscaled.
int fixtureViewScaled(int length)
{
    return QVexStyle::scaledLength(length);
}

// Without a style instance the icon is empty, so the actions still exist and work, just without a
// picture.
QIcon fixtureViewIcon(int id, const QSize &size)
{
    const QVexStyle *style = QVexStyle::instance();
    return style ? style->icon(id, size) : QIcon();
}

// A left tool bar button a trigger mapping can press: it runs its action.
class FixtureViewActionButton : public QToolButton, public CTriggerMappingControl
{
public:
    // Shows the given action through setDefaultAction, so icon, tooltip and enabled state follow
    // the action. Without a focus policy, a click leaves the keyboard focus where it was.
    FixtureViewActionButton(QAction *action, int code, QWidget *parent)
        : QToolButton(parent), CTriggerMappingControl(this, code)
    {
        setAutoRaise(true);
        setFocusPolicy(Qt::NoFocus);
        setDefaultAction(action);
    }
    // A value above zero counts as a press; zero or less does nothing. A mapped key that sends 1
    // and then 0 therefore runs the action once, not twice.
    void setMappingValue(float value) override
    {
        if (value > 0.0f && defaultAction())
            defaultAction()->trigger();
    }
    // The actions have no on or off state to report, so the value read back is constant.
    float mappingValue() const override { return 0.0f; }
};

// The entries of these menus carry an icon and an empty text, so the tooltip is the only place
// their name appears; menus hide tooltips unless asked to show them.
QMenu *fixtureViewToolMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("FixtureViewMenu"));
    menu->setToolTipsVisible(true);
    menu->setWindowFlags(menu->windowFlags() | Qt::NoDropShadowWindowHint);
    return menu;
}

QFrame *fixtureViewLine(QWidget *parent, const QString &name, int width)
{
    auto *line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::VLine);
    line->setFixedWidth(width);
    return line;
}

} // namespace

// The order matters: buildActions puts its actions on the tool bars buildTree makes, and
// setSelectionPanelVisible touches both the panel and the action that hides it.
QFixtureView::QFixtureView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FixtureView"));
    buildTree();
    buildActions();
    {
        QGlobalIni ini;
        setSelectionPanelVisible(ini.contains(QLatin1String(kFixtureViewPanelKey))
                                     ? ini.value(QLatin1String(kFixtureViewPanelKey)).toBool()
                                     : true);
    }
    setMinimumWidth(fixtureViewScaled(400));
    m_view2D->setSnapToGrid(true);
}

// The panel's state is saved once, here, and not at each toggle.
QFixtureView::~QFixtureView()
{
    QGlobalIni ini;
    ini.setValue(QLatin1String(kFixtureViewPanelKey), m_selectionPanelVisible);
}

// Creates the widgets and wires the signals of the canvas and the selection list. The tool bars
// stay empty until buildActions; the layout is a column of top bar over left bar and canvas, with
// the selections panel to the right of it.
void QFixtureView::buildTree()
{
    const QSize iconSize(fixtureViewScaled(20), fixtureViewScaled(20));
    auto *layout = new QHBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *column = new QVBoxLayout;
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(column);

    m_topToolBar = new QToolBar(this);
    m_topToolBar->setObjectName(QStringLiteral("FixtureViewToolBar"));
    m_topToolBar->setIconSize(iconSize);
    m_topToolBar->setFixedHeight(fixtureViewScaled(40));
    m_topToolBar->setContentsMargins(0, 0, 0, 2);
    // Qt creates this overflow button itself and it can be reached only by its object name. If
    // none is found, Qt's own arrow stays.
    if (auto *extension = m_topToolBar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
        extension->setIcon(fixtureViewIcon(97, iconSize));
    column->addWidget(m_topToolBar);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    column->addLayout(row);
    m_leftToolBar = new QToolBar(this);
    m_leftToolBar->setObjectName(QStringLiteral("FixtureViewLeftToolBar"));
    m_leftToolBar->setIconSize(iconSize);
    m_leftToolBar->setFixedWidth(fixtureViewScaled(40));
    m_leftToolBar->setContentsMargins(0, 0, 0, 0);
    m_leftToolBar->setOrientation(Qt::Vertical);
    if (auto *extension = m_leftToolBar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button")))
        extension->setIcon(fixtureViewIcon(99, m_topToolBar->iconSize()));
    row->addWidget(m_leftToolBar);
    row->addWidget(fixtureViewLine(this, QStringLiteral("VLine"), 2));

    m_view2D = new QTMCView2DWidget(this);
    m_view2D->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The grid and fixture colours come from the style; without one the canvas keeps the colours
    // it starts with. The mapping and rubber band colours below are fixed and do not depend on it.
    if (const QVexStyle *style = QVexStyle::instance()) {
        m_view2D->setGridColor(style->color(33));
        m_view2D->setGridStyle(1);
        m_view2D->setFixtureColor(style->color(30));
        m_view2D->setSelectedColor(style->color(32));
    }
    m_view2D->setMappingColor(QColor(QStringLiteral("#FFFFFF")));
    m_view2D->setMappingFillColor(QColor(184, 84, 230, 100));
    m_view2D->setBandColor(QColor(QStringLiteral("#FFFFFF")));
    m_view2D->setBandFillColor(QColor(173, 164, 158, 47));
    row->addWidget(m_view2D);

    m_panelLine = fixtureViewLine(this, QStringLiteral("VLine"), 2);
    layout->addWidget(m_panelLine);
    m_selectionPanel = new QWidget(this);
    m_selectionPanel->setFixedWidth(fixtureViewScaled(110));
    auto *panel = new QVBoxLayout(m_selectionPanel);
    panel->setSpacing(0);
    panel->setContentsMargins(0, 0, 0, 0);
    m_panelToolBar = new QToolBar(m_selectionPanel);
    m_panelToolBar->setObjectName(QStringLiteral("FixtureViewToolBar"));
    m_panelToolBar->setIconSize(iconSize);
    m_panelToolBar->setFixedHeight(fixtureViewScaled(40));
    m_panelToolBar->setContentsMargins(0, 0, 0, 2);
    // The label is a child of the panel's own tool bar, so it is hidden and shown along with the
    // panel.
    auto *label = new QLabel(tr("SELECTIONS").toUpper(), m_panelToolBar);
    label->setObjectName(QStringLiteral("SelectLabel"));
    m_panelToolBar->addWidget(label);
    panel->addWidget(m_panelToolBar);
    m_selectionScroll = new QScrollArea(m_selectionPanel);
    // Lets the table fill the width of the scroll area instead of keeping its own size.
    m_selectionScroll->setWidgetResizable(true);
    m_selectionTable = new QWidgetSelectionTable;
    m_selectionScroll->setWidget(m_selectionTable);
    panel->addWidget(m_selectionScroll);
    m_bottomWidget = new QWidget(m_selectionPanel);
    m_bottomWidget->setObjectName(QStringLiteral("FixtureViewBottomWidget"));
    m_bottomWidget->setFixedHeight(fixtureViewScaled(32));
    m_bottomWidget->setContentsMargins(0, 0, 0, 0);
    auto *bottom = new QHBoxLayout(m_bottomWidget);
    bottom->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    bottom->setContentsMargins(0, 0, fixtureViewScaled(4), fixtureViewScaled(2));
    m_addSelectionButton = new QPXR5AdvancedPushButton(m_bottomWidget);
    m_addSelectionButton->setObjectName(QStringLiteral("AddSelectionButton"));
    m_addSelectionButton->setToolTip(tr("Add new selection"));
    m_addSelectionButton->setStyleIcon(24);
    m_addSelectionButton->setFixedSize(fixtureViewScaled(26), fixtureViewScaled(26));
    bottom->addWidget(m_addSelectionButton);
    panel->addWidget(m_bottomWidget);
    layout->addWidget(m_selectionPanel);

    // The panel's button and the list report here; the handlers push commands rather than change
    // the selections themselves.
    connect(m_addSelectionButton, &QAbstractButton::clicked, this, &QFixtureView::onAddSelectionGroup);
    connect(m_selectionTable, &QWidgetSelectionTable::selectionChanged, this, &QFixtureView::onListSelectionChanged);
    connect(m_selectionTable, &QWidgetSelectionTable::deleteSelectionGroup, this,
            &QFixtureView::onDeleteSelectionGroup);
    connect(m_selectionTable, &QWidgetSelectionTable::renameSelectionGroup, this,
            &QFixtureView::onRenameSelectionGroup);
    // The canvas reports what the user did after it happened: the items already carry the new
    // selection, scale or position when these slots run.
    connect(m_view2D, &QView2DWidget::selectionChanged, this, &QFixtureView::onSelection2DItemChanged);
    connect(m_view2D, &QView2DWidget::scaledChanged, this, &QFixtureView::onScaledChanged);
    connect(m_view2D, &QView2DWidget::positionChanged, this, &QFixtureView::onItemsPositionChanged);
    connect(m_view2D, &QView2DWidget::translatedChanged, this, &QFixtureView::onTranslatedChanged);
    connect(m_view2D, &QView2DWidget::beamLightOn, this, &QFixtureView::onLightBeamOn);
    connect(m_view2D, &QView2DWidget::beamLightOff, this, &QFixtureView::onLightBeamOff);
}

// Makes an action together with the mappable button that runs it, the code identifying the button
// to the trigger mapping. The action is not yet in m_selectGroup: buildActions adds it afterwards,
// in an order of its own.
QAction *QFixtureView::addSelectAction(const QString &text, int icon, int code)
{
    auto *action = new QAction(fixtureViewIcon(icon, m_leftToolBar->iconSize()), text, this);
    m_leftToolBar->addWidget(new FixtureViewActionButton(action, code, m_leftToolBar));
    return action;
}

// Creates the actions, menus and groups. The handlers look up a triggered action by its index, so
// moving, inserting or removing an entry here means changing the matching switch as well.
void QFixtureView::buildActions()
{
    const QSize iconSize = m_topToolBar->iconSize();

    // Top tool bar.
    m_selectModeGroup = new QActionGroup(this);
    m_selectModeGroup->setExclusive(true);
    // The position in this list is the number onSelectMode hands to the canvas: 0 rectangle, 1
    // lasso, 2 drag over.
    const QList<QPair<QString, int>> modes{{tr("Rectangle selection"), 139},
                                           {tr("Lasso selection"), 140},
                                           {tr("Drag over selection"), 141}};
    for (const auto &mode : modes) {
        QAction *action = m_topToolBar->addAction(fixtureViewIcon(mode.second, iconSize), mode.first);
        action->setCheckable(true);
        m_selectModeGroup->addAction(action);
    }
    // The first mode is only ticked here, which does not emit triggered; onSelectMode runs when
    // the user chooses one.
    m_selectModeGroup->actions().first()->setChecked(true);
    connect(m_selectModeGroup, &QActionGroup::triggered, this, &QFixtureView::onSelectMode);

    QIcon hand = fixtureViewIcon(161, iconSize);
    // The second picture is used while the action is checked, so the hand shows whether navigation
    // is on.
    if (const QVexStyle *style = QVexStyle::instance())
        hand.addPixmap(style->icon(160, iconSize).pixmap(iconSize), QIcon::Normal, QIcon::On);
    m_panAction = m_topToolBar->addAction(hand, tr("Navigate"));
    m_panAction->setCheckable(true);
    connect(m_panAction, &QAction::triggered, this, &QFixtureView::onPanTriggered);

    auto *separator = fixtureViewLine(m_topToolBar, QStringLiteral("ToolbarSeparator"), fixtureViewScaled(1));
    // The action that addWidget returns is kept because a widget on a tool bar is hidden through
    // its action. updateView hides this separator along with the spread and align menus.
    m_separatorAction = m_topToolBar->addWidget(separator);

    m_spreadButton = new QToolButton(m_topToolBar);
    m_spreadButton->setObjectName(QStringLiteral("StandardButton"));
    m_spreadButton->setPopupMode(QToolButton::InstantPopup);
    m_spreadButton->setToolTip(tr("Spreading menu"));
    m_spreadButton->setIcon(fixtureViewIcon(80, iconSize));
    m_spreadMenu = fixtureViewToolMenu(this);
    // onToolPositioning relies on this order: 0 matrix, 1 circle, 2 horizontal line, 3 vertical
    // line, 4 custom matrix.
    const QList<QPair<QString, int>> spreads{{tr("Spread matrix"), 83},
                                             {tr("Spread circle"), 84},
                                             {tr("Spread H line"), 81},
                                             {tr("Spread V line"), 82},
                                             {tr("Spread custom matrix"), 85}};
    for (const auto &spread : spreads)
        m_spreadMenu->addAction(fixtureViewIcon(spread.second, iconSize), QString())->setToolTip(spread.first);
    m_spreadButton->setMenu(m_spreadMenu);
    connect(m_spreadMenu, &QMenu::triggered, this, &QFixtureView::onToolPositioning);
    m_spreadAction = m_topToolBar->addWidget(m_spreadButton);

    m_alignButton = new QToolButton(m_topToolBar);
    m_alignButton->setObjectName(QStringLiteral("StandardButton"));
    m_alignButton->setPopupMode(QToolButton::InstantPopup);
    m_alignButton->setToolTip(tr("Alignment menu"));
    m_alignButton->setIcon(fixtureViewIcon(86, iconSize));
    m_alignMenu = fixtureViewToolMenu(this);
    // These six take the indices 0 to 5 in onToolAlign. The separator added after them is an
    // action too and takes 6, which is why the two distribute entries are 7 and 8.
    const QList<QPair<QString, int>> aligns{{tr("Align top"), 88},     {tr("Align bottom"), 87},
                                            {tr("Align left"), 89},    {tr("Align right"), 90},
                                            {tr("Align V center"), 92}, {tr("Align H center"), 91}};
    for (const auto &align : aligns)
        m_alignMenu->addAction(fixtureViewIcon(align.second, iconSize), QString())->setToolTip(align.first);
    m_alignMenu->addSeparator();
    m_alignMenu->addAction(fixtureViewIcon(94, iconSize), QString())->setToolTip(tr("Distribute vertically"));
    m_alignMenu->addAction(fixtureViewIcon(93, iconSize), QString())->setToolTip(tr("Distribute horizontally"));
    m_alignButton->setMenu(m_alignMenu);
    connect(m_alignMenu, &QMenu::triggered, this, &QFixtureView::onToolAlign);
    m_alignAction = m_topToolBar->addWidget(m_alignButton);

    m_topToolBar->addWidget(fixtureViewLine(m_topToolBar, QStringLiteral("ToolbarSeparator"), fixtureViewScaled(1)));

    // The group serves to give the three zoom actions one handler and an index, 0 fit, 1 out, 2
    // in. The slider stands between them on the bar but is not part of the group.
    m_zoomGroup = new QActionGroup(this);
    m_zoomGroup->setExclusive(false);
    m_zoomGroup->addAction(m_topToolBar->addAction(fixtureViewIcon(70, iconSize), tr("Zoom fit")));
    m_zoomGroup->addAction(m_topToolBar->addAction(fixtureViewIcon(69, iconSize), tr("Zoom out")));
    m_zoomSlider = new QSlider(Qt::Horizontal, m_topToolBar);
    m_zoomSlider->setObjectName(QStringLiteral("ZoomSlider"));
    m_zoomSlider->setFixedSize(fixtureViewScaled(80), fixtureViewScaled(22));
    // The range is the percentage scaleOfSliderValue divides by 100; changing the maximum needs a
    // change there.
    m_zoomSlider->setRange(0, 100);
    m_topToolBar->addWidget(m_zoomSlider);
    m_zoomGroup->addAction(m_topToolBar->addAction(fixtureViewIcon(68, iconSize), tr("Zoom in")));
    connect(m_zoomGroup, &QActionGroup::triggered, this, &QFixtureView::onToolZoom);
    connect(m_zoomSlider, &QSlider::valueChanged, this, &QFixtureView::onZoomSliderValueChanged);

    // An expanding blank widget that pushes the two actions after it to the right end of the bar.
    auto *spacer = new QWidget(m_topToolBar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_topToolBar->addWidget(spacer);

    QIcon fx;
    if (const QVexStyle *style = QVexStyle::instance())
        fx = QIcon(style->iconPixmap(133, QColor(), iconSize));
    m_addToFxAction = m_topToolBar->addAction(fx, tr("Update beam selection in effect engine"));
    // Stays hidden until updateView finds a scene being edited for which it makes sense.
    m_addToFxAction->setVisible(false);
    connect(m_addToFxAction, &QAction::triggered, this, &QFixtureView::onAddFixtureToFX);
    m_hideSelectionsAction = m_topToolBar->addAction(fixtureViewIcon(109, iconSize), tr("Hide selections"));
    connect(m_hideSelectionsAction, &QAction::triggered, this, &QFixtureView::onHideSelectPanelTriggered);

    // Left tool bar: the buttons' order differs from the group's.
    m_selectAllAction = addSelectAction(tr("Select all"), 71, 252);
    m_selectAllAction->setShortcut(QKeySequence::SelectAll);
    // The shortcut acts while the focus is in this view or one of its children. For that the
    // action must also belong to the view itself, hence the addAction below; on its button alone
    // it would react only to focus there.
    m_selectAllAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_selectAllAction->setShortcutVisibleInContextMenu(true);
    addAction(m_selectAllAction);
    QAction *invert = addSelectAction(tr("Invert selection"), 77, 253);
    QAction *half = addSelectAction(tr("Select") + QStringLiteral(" 1/2"), 74, 254);
    QAction *third = addSelectAction(tr("Select") + QStringLiteral(" 1/3"), 75, 255);
    QAction *quarter = addSelectAction(tr("Select") + QStringLiteral(" 1/4"), 76, 256);
    QAction *down = addSelectAction(tr("Shift down selection"), 79, 257);
    down->setShortcut(QKeySequence::MoveToPreviousChar);
    down->setShortcutVisibleInContextMenu(true);
    QAction *up = addSelectAction(tr("Shift up selection"), 78, 258);
    up->setShortcut(QKeySequence::MoveToNextChar);
    up->setShortcutVisibleInContextMenu(true);
    m_selectGroup = new QActionGroup(this);
    m_selectGroup->setExclusive(false);
    // This order, not that of the buttons, is what runSelectTool switches on: 0 all, 1 invert, 2
    // to 4 the fractions, 5 up, 6 down. updateView also depends on it, since it disables 1 to 4
    // when no beam is selected.
    for (QAction *action : {m_selectAllAction, invert, half, third, quarter, up, down})
        m_selectGroup->addAction(action);
    connect(m_selectGroup, &QActionGroup::triggered, this, &QFixtureView::onSelectMenu);

    // The context menu's menus.
    m_shapeMenu = new QMenu(tr("Shape"), this);
    // An action group is exclusive by default, so ticking one shape clears the previous one. The
    // order gives the shape value: 0 round, 1 square, 2 rectangle.
    auto *shapes = new QActionGroup(m_shapeMenu);
    for (const QString &text : {tr("Round"), tr("Square"), tr("Rectangle")}) {
        QAction *action = m_shapeMenu->addAction(text);
        action->setCheckable(true);
        shapes->addAction(action);
    }
    connect(m_shapeMenu, &QMenu::triggered, this, &QFixtureView::onFixtureShapeTriggered);
    m_sizeMenu = new QMenu(tr("Size"), this);
    auto *sizes = new QActionGroup(m_sizeMenu);
    // Six entries in step with kFixtureViewSizes: XS stands for size 10, S for 20, and so on up to
    // XXL for 60.
    for (const char *text : {"XS", "S", "M", "L", "XL", "XXL"}) {
        QAction *action = m_sizeMenu->addAction(QString::fromLatin1(text));
        action->setCheckable(true);
        sizes->addAction(action);
    }
    connect(m_sizeMenu, &QMenu::triggered, this, &QFixtureView::onFixtureShapeSizeTriggered);
    // This menu and the three selection menus start empty; addSelectionEntries fills them anew
    // each time the context menu is built.
    m_addToGroupMenu = new QMenu(tr("Add to group"), this);
    connect(m_addToGroupMenu, &QMenu::triggered, this, &QFixtureView::onAddToGroupMenu);
    m_selectionAddMenu = new QMenu(tr("Add to selection "), this);
    connect(m_selectionAddMenu, &QMenu::triggered, this, &QFixtureView::onSelectionAddToTriggered);
    m_selectionRemoveMenu = new QMenu(tr("Remove from selection "), this);
    connect(m_selectionRemoveMenu, &QMenu::triggered, this, &QFixtureView::onSelectionRemoveTriggered);
    m_selectionUpdateMenu = new QMenu(tr("Update selection"), this);
    connect(m_selectionUpdateMenu, &QMenu::triggered, this, &QFixtureView::onSelectionUpdateTriggered);
}

// Returns at once when nothing changes. Otherwise the action's text and icon are switched to offer
// the opposite step, and the panel is hidden together with the line beside it.
void QFixtureView::setSelectionPanelVisible(bool visible)
{
    if (visible == m_selectionPanelVisible)
        return;
    m_selectionPanelVisible = visible;
    const QSize iconSize = m_topToolBar->iconSize();
    m_hideSelectionsAction->setText(visible ? tr("Hide selections") : tr("Show selections"));
    m_hideSelectionsAction->setIcon(fixtureViewIcon(visible ? 109 : 110, iconSize));
    m_panelLine->setVisible(visible);
    m_selectionPanel->setVisible(visible);
}

// Null when there is no project or when the project has no group at the current index; callers
// have to check.
CFixtureGroup *QFixtureView::currentGroup() const
{
    CZentrova5Project *project = CZentrova5Project::instance();
    return project ? project->fixtureGroupAt(m_groupIndex) : nullptr;
}

// Returned as a plain QObject: callers read its properties, call its methods by name or cast it to
// an interface, so this view needs no knowledge of the window's class.
QObject *QFixtureView::mainWindow()
{
    QVexApplication *app = QVexApplication::instance();
    return app ? app->mainWindow() : nullptr;
}

void QFixtureView::markModified()
{
    if (QVexApplication *app = QVexApplication::instance()) {
        if (QWidget *window = app->mainWindow())
            window->setWindowModified(true);
    }
}

// Tells whether named selections may be created. The setup page allows it, the control page does
// unless bit 2 of the window's lockIndex is set, and other pages do not. With lockIndex 1 the
// control page still allows it (1 & 2 is 0); with 3 it does not (3 & 2 is 2). No project counts as
// the setup page.
bool QFixtureView::pageAllowsEditing() const
{
    CZentrova5Project *project = CZentrova5Project::instance();
    const int page = project ? project->editState().activePage : CEngineEditState::SetupPage;
    if (page == CEngineEditState::SetupPage)
        return true;
    const QObject *window = mainWindow();
    const int lock = window ? window->property("lockIndex").toInt() : 0;
    return page == CEngineEditState::ControlPage && !(lock & 2);
}

// --- refresh --------------------------------------------------------------------------

void QFixtureView::OnUpdateView()
{
    // When a signal calls this slot, sender() inside updateView still names the command that sent
    // it, because the call is nested in the slot.
    updateView();
}

// Brings the view in line with the project: items first, then which of them are enabled, the
// selection list, the mapping area, the mode for the active page and the state of the tools. The
// steps build on each other; the beam targets come last because they depend on which items are
// enabled.
void QFixtureView::updateView()
{
    QTimerLocker lock("QFixtureView::updateView");
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return;
    // Shape and size are baked into the items: their command always rebuilds.
    if (qobject_cast<ChangeFixtureParamCommand *>(sender()) || !itemsMatchProject())
        rebuildItems();

    // Kept and put back after the loop, so that enabling and disabling items cannot alter the
    // number the next picked beam gets.
    const int counter = QView2DWidget::nextSelectionOrder;
    const CFixtureGroup *group = currentGroup();
    for (QView2DItem *item : m_view2D->fixtureItems()) {
        CFixture *fixture = QView2DWidget::fixtureOf(item);
        // Group 0 holds every fixture, so it enables them all without asking; the same goes for an
        // index without a group. In any other group the fixtures outside it are disabled, which
        // also keeps them out of the select tools.
        item->setEnabled(!group || m_groupIndex == 0 || group->contains(fixture));
    }
    // Called directly to set the slider from the canvas; it blocks the slider's signal, so the
    // scale itself is not touched.
    onScaledChanged(m_view2D->scale());
    QView2DWidget::nextSelectionOrder = counter;

    m_bottomWidget->show();
    m_hideSelectionsAction->setVisible(true);
    // The lists hold pointers, so they differ when a selection was added, removed or reordered. A
    // renamed one leaves them equal and a plain refresh is enough, which keeps the existing
    // entries.
    if (group && group->beamSelections() != m_selectionTable->selections())
        m_selectionTable->setSelections(group->beamSelections());
    else
        m_selectionTable->refresh();

    // Mapping items are never carried over: they are removed here and the edited one, if there is
    // one, is made again below. Leaving the edit mode thus leaves none behind.
    m_view2D->removeMappingItems();
    const int page = project->editState().activePage;
    const bool setup = page == CEngineEditState::SetupPage;
    const bool live = page == CEngineEditState::ControlPage || page == CEngineEditState::TouchPage;
    // The mode follows the page: items can be selected and arranged on setup, mapping applies on
    // the control and touch pages, and elsewhere the canvas gets no mode.
    m_view2D->setMode(setup ? QView2DWidget::ModeSelect : live ? QView2DWidget::ModeMapping : QView2DWidget::ModeNone);
    m_separatorAction->setVisible(setup);
    m_spreadAction->setVisible(setup);
    m_alignAction->setVisible(setup);
    if (setup) {
        m_addToFxAction->setVisible(false);
    } else if (live && project->editState().editMode) {
        showEditedMappingArea();
        updateAddToFxState();
    } else {
        m_addToFxAction->setVisible(false);
    }
    // Fixtures can be dragged on the setup page only. The flag is set on each refresh because new
    // items may have been made above.
    for (QView2DItem *item : m_view2D->fixtureItems())
        item->setFlag(QView2DItem::ItemIsMovable, setup);
    m_view2D->updateItems();

    m_addSelectionButton->setEnabled(!m_workingSelection.isEmpty() && pageAllowsEditing());
    const QList<QAction *> tools = m_selectGroup->actions();
    const bool anySelected = !m_view2D->selectedBeams().isEmpty();
    // Invert and the three fractions work on an existing selection, so they need one. Select all,
    // index 0, is left out of both loops.
    for (int i = 1; i <= 4 && i < tools.size(); ++i)
        tools.at(i)->setEnabled(anySelected);
    // The shift tools stay available without a selection, since shiftSelection then starts from
    // the first beam.
    for (int i = 5; i < tools.size(); ++i)
        tools.at(i)->setEnabled(true);
    numberBeamTargets();
}

// Compares the fixtures behind the items with the project's, whatever their order. Equal counts
// are checked first; then each project fixture is taken out of the set, so one that has no item,
// or that appears twice, gives false. The project must exist: it is used without a check.
bool QFixtureView::itemsMatchProject() const
{
    const CFixtures &fixtures = CZentrova5Project::instance()->GetFixtures();
    const QList<QView2DItem *> &items = m_view2D->fixtureItems();
    if (items.size() != fixtures.size())
        return false;
    QSet<const CFixture *> shown;
    for (const QView2DItem *item : items)
        shown.insert(QView2DWidget::fixtureOf(item));
    for (const CFixture *fixture : fixtures) {
        if (!shown.remove(fixture))
            return false;
    }
    return true;
}

// Throws away all items and makes one per fixture, a strip item for strip profiles and a fixture
// item for the rest, including fixtures without a profile. Clearing loses the canvas selection, so
// it is restored from the project at the end.
void QFixtureView::rebuildItems()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    m_view2D->clear();
    QList<QView2DItem *> unplaced;
    for (CFixture *fixture : project->GetFixtures()) {
        const CFPXFixture *profile = fixture->profile();
        QView2DItemFixture *item = nullptr;
        if (profile && profile->fixtureType() == CFPXFixture::Strip)
            item = new QView2DItemStripV5(fixture, m_view2D);
        else
            item = new QView2DItemFixtureV5(fixture, m_view2D);
        // A position of 0,0 stands for not placed yet. Such items are collected and handed to the
        // canvas together, once the placed ones are on it, so that it can find room for them.
        if (fixture->position().isNull()) {
            unplaced.append(item);
            continue;
        }
        item->setPos(fixture->position());
        item->setAngle(fixture->angle());
        m_view2D->addFixtureItem(item);
    }
    if (!unplaced.isEmpty()) {
        {
            // A first place is written straight into the fixtures: no move
            // to record.
            const QSignalBlocker blocker(m_view2D);
            m_view2D->addFixtureItems(unplaced);
        }
        // With the canvas's signals blocked above, onItemsPositionChanged does not run, and that
        // is where the visualizer is normally told of new positions.
        Zentrova5Engine::sendFixturePositionsToVisualizer();
    }
    // A plan opened before its items existed fits the items now made.
    if (m_view2D->fitsUntilMoved())
        m_view2D->zoomToFit();
    // Shown from the project without pushing a command: a rebuild is not a change of selection
    // that the user should have to undo.
    showBeamSelection(project->currentBeamSelection());
}

// Finds the mapping area of the effect being edited: the scene in edit must be of the effects
// type, and its current rack must be a colour or value mapping. Null in every other case, which
// callers take as nothing to show.
CMappingItem *QFixtureView::editedMappingArea()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    const CSceneLive *scene = project ? project->editState().sceneInEdit() : nullptr;
    if (!scene || scene->sceneType() != CSceneWithRack::TypeEffects)
        return nullptr;
    CRackForScene *rack = scene->rack(scene->currentRackIndex());
    if (!rack || (rack->type() != CRackForScene::KindColorMapping && rack->type() != CRackForScene::KindValueMapping))
        return nullptr;
    // The kind was checked above, but the cast still decides: a rack of another class gives null
    // rather than a wrong pointer.
    auto *mapping = dynamic_cast<CRackForSceneWithEffectMapping *>(rack);
    return mapping ? mapping->mappingItem() : nullptr;
}

// Puts the edited area on the canvas, giving it a first place and size if it has none. Expects the
// old mapping items to have been removed, as updateView does, or the area would appear twice.
void QFixtureView::showEditedMappingArea()
{
    CMappingItem *area = editedMappingArea();
    if (!area)
        return;
    if (area->size().isEmpty()) {
        // Placed for the first time: around what is selected, or around the
        // whole plan when the selection is small.
        QRect around = m_view2D->selectionBoundingRect();
        // Small means below 100 in both directions: a selection of 80 by 60 falls back to the
        // whole plan, while one of 300 by 20 is kept.
        if (around.isEmpty() || (around.width() < 100 && around.height() < 100))
            around = m_view2D->itemsBoundingRect();
        // Neither a selection nor any item gives a rectangle to go by, so the area gets a fixed
        // size of 100 by 100.
        if (around.isEmpty()) {
            area->setPos(around.topLeft());
            area->setSize(QSize(100, 100));
        } else {
            // A margin of 10 on each side: a rectangle at 50,40 of 200 by 100 becomes one at 40,30
            // of 220 by 120.
            around.adjust(-10, -10, 10, 10);
            area->setPos(around.topLeft());
            area->setSize(around.size());
        }
    }
    auto *item = new QView2DItemMapping(area, m_view2D);
    m_view2D->addMappingItem(item);
    // The area remembers whether it was selected (onSelection2DItemChanged writes it), so the new
    // item takes over the state of the one it replaces.
    item->setSelected(area->isSelected());
}

// Shows the action when all chosen scenes are effect scenes with at least one rack; a single other
// scene hides it, as does an empty list. It is enabled when at least one current rack has a
// selection of its own that differs from the project's.
void QFixtureView::updateAddToFxState()
{
    const CZentrova5Project *project = CZentrova5Project::instance();
    bool visible = !m_scenes.isEmpty();
    bool enabled = false;
    for (const CSceneLive *scene : qAsConst(m_scenes)) {
        if (scene->sceneType() != CSceneWithRack::TypeEffects || scene->racks().isEmpty()) {
            visible = false;
            break;
        }
        const CRackForScene *rack = scene->rack(scene->currentRackIndex());
        // A rack with a linked selection never enables the action, and one that already matches
        // has nothing to take over. One differing rack among several is enough.
        if (rack && !rack->linkedSelection() && rack->beamSelection() != project->currentBeamSelection())
            enabled = true;
    }
    m_addToFxAction->setVisible(visible);
    m_addToFxAction->setEnabled(enabled);
}

// Gives the beams that a trigger can address consecutive numbers, going through the fixtures in
// their number order. Beams of disabled fixtures get -1 and use up no number: with two beams on
// the first fixture, three on a disabled second and one on the third, the targets are 0, 1, then
// -1 three times, then 2.
void QFixtureView::numberBeamTargets()
{
    int index = 0;
    for (QView2DItem *item : m_view2D->sortedItems(QView2DWidget::OrderNumber)) {
        for (QView2DItem *child : item->children()) {
            // A child that cannot be mapped is skipped and leaves no gap in the numbering.
            auto *beam = dynamic_cast<CTriggerMappingControl *>(child);
            if (!beam)
                continue;
            beam->setActionTarget(CTriggerTarget::fromIndex(item->isEnabled() ? index++ : -1, 5));
        }
    }
}

// Repaints the light on the plan, doing as little as it can. It returns early when neither the
// table nor an edit changed, repaints just the changed beams when only the table did, and repaints
// the whole plan otherwise. The state it last showed is kept in m_shownTable, m_shownEdits and
// m_shownValid.
void QFixtureView::onTimerUpdate()
{
    // Tested before the lock is taken, so a hidden view costs the engine nothing.
    if (!isVisible())
        return;
    // After a frame the engine computed and nothing else, only beams can
    // show something new: only where they changed is painted again.
    bool beamsOnly = false;
    {
        // A read of the merged table (the beams' pictures and the items are
        // the view's own): not an edit, so an idle or steady engine tick
        // keeps its frame rather than computing it again after each refresh.
        QTimerLocker lock("QFixtureView::onTimerUpdate", QTimerLocker::EngineTick);
        CZentrova5Project *project = CZentrova5Project::instance();
        if (!project)
            return;
        // Nothing the beams show can differ from the last refresh while the
        // table and every edit stayed as they were; the mapping previews of
        // the edit mode follow an effect, so they are read every time.
        const bool editMode = project->editState().editMode;
        const bool blind = project->editState().isLiveEditMode();
        // Both counters are read under the lock, so they belong to the same state that is rendered
        // further down.
        const quint64 table = project->tableGeneration();
        const quint64 edits = QTimerLocker::editHolds();
        if (!editMode && m_shownValid && table == m_shownTable && edits == m_shownEdits
            && blind == m_view2D->blind())
            return;
        // An edit, a change of blind or the edit mode may alter more than the beams, so each of
        // them forces the full repaint.
        beamsOnly = !editMode && m_shownValid && edits == m_shownEdits && blind == m_view2D->blind();
        // Nothing shown in edit mode counts as a valid last state. The first refresh after leaving
        // it is therefore a full one and clears the previews.
        m_shownValid = !editMode;
        m_shownTable = table;
        m_shownEdits = edits;
        // Starts with every mapping item; the edited one is taken out once it has its preview, and
        // what remains is blanked and disabled below.
        QList<QView2DItem *> rest = m_view2D->mappingItems();
        if (editMode) {
            if (const CMappingItem *area = editedMappingArea()) {
                const CSceneLive *scene = project->editState().sceneInEdit();
                // An area was found, so the scene in edit and its current rack exist and passed
                // the type checks in editedMappingArea. That is why neither is tested again and
                // the cast can be static.
                auto *rack = static_cast<CRackForSceneWithEffect *>(scene->rack(scene->currentRackIndex()));
                for (QView2DItem *item : m_view2D->mappingItems()) {
                    auto *mapping = static_cast<QView2DItemMapping *>(item);
                    if (mapping->area() != area)
                        continue;
                    // A rack without an effect shows an empty picture instead of keeping the last
                    // one.
                    mapping->setPreview(rack->effect() ? rack->effect()->valueNow().image : QImage());
                    rest.removeOne(item);
                }
            }
        }
        for (QView2DItem *item : qAsConst(rest)) {
            auto *mapping = static_cast<QView2DItemMapping *>(item);
            // The key identifies the image's content. If it differs after clearing, a preview has
            // just disappeared, and repainting only the beams would leave it on the screen.
            const qint64 shown = mapping->preview().cacheKey();
            mapping->setPreview(QImage());
            beamsOnly = beamsOnly && mapping->preview().cacheKey() == shown;
            item->setEnabled(false);
        }
        // The beams are rendered before the items are refreshed, and both happen within the same
        // lock, so the items do not show a half-updated table.
        project->RenderFixtureBeams();
        m_view2D->setBlind(blind);
        m_view2D->refreshItems();
    }
    // Painted later, outside the lock: the tick must not wait on a repaint.
    if (beamsOnly) {
        m_view2D->updateChangedBeams();
    } else {
        // Whatever else changed may have moved what the items show.
        m_view2D->updateItems();
    }
}

// Turns one beam on or off in the setup page's own data, which is separate from the selection and
// records no undo step. A missing item, beam or fixture is ignored.
void QFixtureView::setBeamLight(QView2DItemFixtureBeam *item, bool on)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    CFixtureBeam *beam = item ? item->beam() : nullptr;
    if (!project || !beam || !beam->fixture())
        return;
    // The engine tick reads this table.
    QTimerLocker lock("QFixtureView::setBeamLight");
    CDmxFixtureData *data = CShow::GetFixtureData(project->setupPageData(), beam->fixture());
    if (on)
        data->setBeamOn(beam->index());
    else
        data->setBeamOff(beam->index());
}

void QFixtureView::onLightBeamOn(QView2DItemFixtureBeam *beam)
{
    setBeamLight(beam, true);
}

void QFixtureView::onLightBeamOff(QView2DItemFixtureBeam *beam)
{
    setBeamLight(beam, false);
}

// Gives the project's current beam selection to the current rack of each chosen scene. The racks
// go into one command, so a single undo takes them all back. Works in edit mode only.
void QFixtureView::onAddFixtureToFX()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project || !project->editState().editMode)
        return;
    QList<CRackForScene *> racks;
    for (const CSceneLive *scene : qAsConst(m_scenes)) {
        // A scene without a current rack is passed over instead of stopping the others.
        if (CRackForScene *rack = scene->rack(scene->currentRackIndex()))
            racks.append(rack);
    }
    if (racks.isEmpty())
        return;
    pushUndoCommand(new ChangeBeamSelectionFromFxCommand(racks, project->currentBeamSelection(), QVexApplication::mainWindowView()));
    markModified();
    // Greyed out right away, since the racks have just been given the selection;
    // updateAddToFxState decides again at the next refresh.
    m_addToFxAction->setEnabled(false);
}

// Returns a null image for an empty path, a path that is no file, or a picture that is too large
// or unreadable. The caller hands a null image on to the canvas, and that is how the background is
// cleared.
QImage QFixtureView::readBackgroundImage(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return QImage();
    QImageReader reader(path);
    // Asks for the size the file declares without decoding its pixels. A picture of 20000 by 100
    // is refused by its width alone; one whose size cannot be told is refused as well.
    const QSize declared = reader.size();
    if (!declared.isValid() || declared.width() > kFixtureViewMaximumImageSide
        || declared.height() > kFixtureViewMaximumImageSide)
        return QImage();
    return reader.read();
}

// Loads the picture each time, but stores the path and marks the project modified only when the
// path differs. Showing the project's own picture again therefore does not make it look edited.
void QFixtureView::setBackgroundImage(const QString &path)
{
    m_view2D->setBackgroundImage(readBackgroundImage(path));
    m_view2D->updateItems();
    CZentrova5Project *project = CZentrova5Project::instance();
    if (project && project->backgroundImagePath() != path) {
        project->setBackgroundImagePath(path);
        markModified();
    }
}

// A widget derived from QWidget has to draw this primitive itself for a style sheet's background
// and border to appear.
void QFixtureView::paintEvent(QPaintEvent *event)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    QWidget::paintEvent(event);
}

// Copies positions and angles from the fixtures to the existing items, the opposite way to
// onItemsPositionChanged. No item is rebuilt, so the selection on the canvas stays.
void QFixtureView::OnUpdateViewFixtureMoved()
{
    for (QView2DItem *item : m_view2D->fixtureItems()) {
        CFixture *fixture = QView2DWidget::fixtureOf(item);
        if (!fixture)
            continue;
        item->setPos(fixture->position());
        item->setAngle(fixture->angle());
        // A strip also has a shape given by its control points; its geometry is worked out after
        // they are set, or it would still follow the old ones.
        if (item->type() == QView2DItem::ItemStrip) {
            auto *strip = static_cast<QView2DItemStrip *>(item);
            strip->setControlPoints(fixture->controlPoints());
            strip->updateGeometry();
        }
    }
    m_view2D->updateItems();
}

// The same for mapping areas: the items take the position stored in their area, and an item
// without an area is left where it is.
void QFixtureView::OnUpdateViewMappingMoved()
{
    for (QView2DItem *item : m_view2D->mappingItems()) {
        if (const CMappingItem *area = static_cast<QView2DItemMapping *>(item)->area())
            item->setPos(area->pos());
    }
    m_view2D->updateItems();
}

// --- canvas and model -----------------------------------------------------------------

CFixtureBeamSelections QFixtureView::canvasSelection() const
{
    // The canvas lists each beam once: appended without looking for it, a
    // whole rig's selection is built in one pass.
    struct Appending : CFixtureBeamSelections
    {
        // Does not look for the beam first, so it must not be used where a beam could come twice.
        void append(CFixtureBeam *beam, quint16 number)
        {
            appendItem(beam, number);
            // The highest number is kept up here because the item is appended directly.
            m_highest = qMax(m_highest, number);
        }
    } selection;
    // Reads the numbers the canvas gave the beams when they were picked. Items without a beam are
    // left out.
    for (QView2DItem *item : m_view2D->selectedBeams()) {
        if (CFixtureBeam *beam = static_cast<QView2DItemFixtureBeam *>(item)->beam())
            selection.append(beam, quint16(item->selectionOrder()));
    }
    // Returns just the base part. The local type adds no fields of its own, so nothing is lost in
    // the copy.
    return CFixtureBeamSelections(selection);
}

void QFixtureView::onSelection2DItemChanged()
{
    // Put back at the end, so that the refreshes the command sets off cannot change the number the
    // next picked beam gets.
    const int counter = QView2DWidget::nextSelectionOrder;
    // The canvas is the source here: its selection replaces the working copy, which then goes into
    // a command along with the project's previous selection so that undo can return to it.
    m_workingSelection = canvasSelection();
    m_workingSelection.sortAndCompact();
    CZentrova5Project *project = CZentrova5Project::instance();
    if (project) {
        // The flags of all areas in the project are cleared first, including areas that have no
        // item on the canvas now; then those selected on the canvas are set.
        for (CMappingItem *area : project->mappingItems())
            area->setSelected(false);
        for (QView2DItem *item : m_view2D->selectedMappingItems()) {
            if (CMappingItem *area = static_cast<QView2DItemMapping *>(item)->area())
                area->setSelected(true);
        }
    }
    pushUndoCommand(new ChangeBeamSelectionCommand(
        m_workingSelection, project ? project->currentBeamSelection() : CFixtureBeamSelections(), QVexApplication::mainWindowView()));
    QView2DWidget::nextSelectionOrder = counter;
}

// Shows a given selection on the canvas, the opposite way to onSelection2DItemChanged and without
// a command. Entries of the list are ticked when they are the project's active named selection,
// compared by pointer, so a selection with the same beams is not ticked.
void QFixtureView::showBeamSelection(const CFixtureBeamSelections &selection)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    const CFixtureBeamSelectionsShow *active = project ? project->activeBeamSelection() : nullptr;
    for (QWidgetSelectionTableItem *entry : m_selectionTable->entries())
        entry->setChecked(active && entry->selection() == active);
    const int counter = QView2DWidget::nextSelectionOrder;
    m_view2D->clearSelection();
    // The working copy takes the whole selection, including beams that cannot be marked below
    // because their fixture is disabled.
    m_workingSelection.clear();
    m_workingSelection.appendSelections(selection);
    m_addSelectionButton->setEnabled(!selection.isEmpty() && pageAllowsEditing());
    if (!selection.isEmpty()) {
        // Looked up by beam: the remaining copy shrinks as beams are found.
        QHash<const CFixtureBeam *, quint16> remaining;
        for (int i = 0; i < selection.count(); ++i) {
            const SBeamSelectionItem *item = selection.itemAt(i);
            // If a beam is listed twice, the number of its first entry is used.
            if (!remaining.contains(item->beam))
                remaining.insert(item->beam, item->number);
        }
        for (QView2DItem *item : m_view2D->sortedBeams(0)) {
            // The canvas was cleared above, so once every wanted beam is found the rest are
            // already unselected and need no visit.
            if (remaining.isEmpty())
                break;
            const CFixtureBeam *beam = static_cast<QView2DItemFixtureBeam *>(item)->beam();
            const auto found = remaining.constFind(beam);
            if (found == remaining.constEnd()) {
                item->setSelected(false);
            } else if (!item->parentItem() || item->parentItem()->isEnabled()) {
                // Selecting an item numbers it from this counter, so the stored number is loaded
                // just before. A beam saved as number 7 is shown as 7 again, whatever order the
                // loop meets it in.
                QView2DWidget::nextSelectionOrder = found.value();
                item->setSelected(true);
                remaining.erase(found);
            }
        }
    }
    // The loop left the counter at the last stored number it used; the user's own count goes on
    // from where it was.
    QView2DWidget::nextSelectionOrder = counter;
    m_view2D->updateItems();
}

// --- select tools ---------------------------------------------------------------------

void QFixtureView::onSelectMenu(QAction *action)
{
    // An action that is not in the group gives -1, which runSelectTool ignores.
    runSelectTool(m_selectGroup->actions().indexOf(action));
}

// Runs a tool by its index in m_selectGroup. A plan without beams is left alone, so no command is
// pushed for it.
void QFixtureView::runSelectTool(int index)
{
    if (m_view2D->sortedBeams(0).isEmpty())
        return;
    switch (index) {
    case 0: selectAllBeams(); break;
    case 1: invertBeamSelection(); break;
    case 2: selectOneOfTwo(); break;
    case 3: selectOneOfThree(); break;
    case 4: selectOneOfFour(); break;
    case 5: shiftSelectionUp(); break;
    case 6: shiftSelectionDown(); break;
    default: break;
    }
}

// Replaces the canvas selection with the given beams, numbered 1, 2, 3 in list order; after three
// beams the counter stands at 4. It changes the canvas only: the caller passes the result on with
// onSelection2DItemChanged or, as selectGroupBeams does, on its own. The list must be a copy, not
// the canvas's live selection, because that is cleared first.
void QFixtureView::selectInOrder(const QList<QView2DItem *> &beams)
{
    m_view2D->clearSelection();
    QView2DWidget::nextSelectionOrder = 1;
    for (QView2DItem *beam : beams) {
        beam->setSelected(true);
        ++QView2DWidget::nextSelectionOrder;
    }
}

// Takes the beams of enabled fixtures, so in a group other than 0 it means all beams of that
// group.
void QFixtureView::selectAllBeams()
{
    selectInOrder(m_view2D->sortedEnabledBeams(QView2DWidget::OrderRowsDownRight));
    onSelection2DItemChanged();
    m_view2D->updateItems();
}

// Selects all beams of the current group as the result of choosing the group, not as an edit: no
// undo command is pushed and the user's number counter is put back. The main window takes over if
// it can receive selections; otherwise the project is updated here.
void QFixtureView::selectGroupBeams()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return;
    const int counter = QView2DWidget::nextSelectionOrder;
    selectInOrder(m_view2D->sortedEnabledBeams(QView2DWidget::OrderRowsDownRight));
    m_workingSelection = canvasSelection();
    m_workingSelection.sortAndCompact();
    QView2DWidget::nextSelectionOrder = counter;
    // The selection now comes from the group, so no named selection counts as the active one.
    project->setActiveBeamSelection(nullptr);
    // The cast gives null both without a window and for a window that does not implement the
    // interface; the code below then does the work.
    if (auto *window = dynamic_cast<IBeamSelectionView *>(mainWindow())) {
        window->onFixtureBeamSelectionChanged(m_workingSelection);
        return;
    }
    {
        // The lock covers the clearing and refilling together, so the engine tick cannot see the
        // empty selection in between. It is released before the canvas is updated.
        QTimerLocker lock("QFixtureView::selectGroupBeams");
        project->ClearSelection();
        project->AddToSelection(m_workingSelection);
    }
    showBeamSelection(project->currentBeamSelection());
}

// Collects the unselected beams before anything is changed, then selects those. They are numbered
// anew in row order; inverting a full selection leaves none.
void QFixtureView::invertBeamSelection()
{
    QList<QView2DItem *> unselected;
    for (QView2DItem *beam : m_view2D->sortedEnabledBeams(QView2DWidget::OrderRowsDownRight)) {
        if (!beam->isSelected())
            unselected.append(beam);
    }
    selectInOrder(unselected);
    onSelection2DItemChanged();
    m_view2D->updateItems();
}

// Keeps the selected beams whose number divides by n. With six beams numbered 1 to 6, n = 2 keeps
// 2, 4 and 6 and renumbers them 1, 2, 3. For n = 3 the counter also advances over dropped beams,
// so 3 and 6 keep those numbers on the canvas. With one beam or none selected, just the counter is
// reset.
void QFixtureView::selectOneOf(int n)
{
    QView2DWidget::nextSelectionOrder = 1;
    // Copied before the selection is cleared, because the loop still needs the beams that were in
    // it.
    const QList<QView2DItem *> selected = m_view2D->selectedBeams();
    if (selected.size() <= 1)
        return;
    m_view2D->clearSelection();
    for (QView2DItem *beam : selected) {
        // Read after clearSelection, so this relies on an unselected item still holding the number
        // it had.
        const bool keep = beam->selectionOrder() % n == 0;
        if (n == 2) {
            if (keep) {
                beam->setSelected(true);
                ++QView2DWidget::nextSelectionOrder;
            }
            continue;
        }
        beam->setSelected(keep);
        ++QView2DWidget::nextSelectionOrder;
    }
    onSelection2DItemChanged();
    m_view2D->updateItems();
}

void QFixtureView::selectOneOfTwo()
{
    selectOneOf(2);
}

void QFixtureView::selectOneOfThree()
{
    selectOneOf(3);
}

void QFixtureView::selectOneOfFour()
{
    selectOneOf(4);
}

// Moves the selection one place along the row order, up being towards the end. Of five beams with
// the first and last selected, up selects the second and then the first, numbered 1 and 2. The new
// beams are collected before anything is selected, so a shifted beam is not shifted again.
void QFixtureView::shiftSelection(bool up)
{
    const QList<QView2DItem *> beams = m_view2D->sortedEnabledBeams(QView2DWidget::OrderRowsDownRight);
    const int n = beams.size();
    if (n == 0)
        return;
    // Each selected beam hands its place on to its neighbour, round the end.
    QList<QView2DItem *> shifted;
    if (up) {
        for (int i = 0; i < n; ++i) {
            if (beams.at(i)->isSelected())
                shifted.append(beams.at((i + 1) % n));
        }
    } else {
        // Begins at the second beam and treats the first one after the loop: it wraps round to the
        // last place and so also gets the highest number.
        for (int i = 1; i < n; ++i) {
            if (beams.at(i)->isSelected())
                shifted.append(beams.at(i - 1));
        }
        if (beams.at(0)->isSelected())
            shifted.append(beams.at(n - 1));
    }
    // With every beam selected a shift would give the same set, so the selection and its numbers
    // are left as they are.
    if (shifted.size() >= n)
        return;
    // Nothing was selected, so the tool starts with the first beam and can be pressed repeatedly
    // to walk through the plan.
    if (shifted.isEmpty())
        shifted.append(beams.first());
    selectInOrder(shifted);
    onSelection2DItemChanged();
}

void QFixtureView::shiftSelectionUp()
{
    shiftSelection(true);
}

void QFixtureView::shiftSelectionDown()
{
    shiftSelection(false);
}

// --- modes, panel and zoom ------------------------------------------------------------

void QFixtureView::onSelectMode(QAction *action)
{
    // An unknown action gives -1 and is not passed on.
    const int index = m_selectModeGroup->actions().indexOf(action);
    if (index >= 0 && index <= 2)
        m_view2D->setSelectMode(index);
}

// The select modes are disabled while navigating, since dragging then moves the plan; the chosen
// mode stays ticked and applies again afterwards.
void QFixtureView::onPanTriggered(bool on)
{
    m_selectModeGroup->setEnabled(!on);
    m_view2D->setPanMode(on);
    markModified();
}

void QFixtureView::onHideSelectPanelTriggered()
{
    setSelectionPanelVisible(!m_selectionPanelVisible);
    // Toggling the panel can move the button from under the pointer without a leave event, so its
    // hover state is cleared by hand or it could stay drawn as hovered.
    for (QWidget *widget : m_hideSelectionsAction->associatedWidgets()) {
        if (widget != m_topToolBar)
            widget->setAttribute(Qt::WA_UnderMouse, false);
    }
}

// Maps 0 to 100 linearly onto the scale range: 0 gives 0.05, 50 gives 0.5 * 1.95 + 0.05 = 1.025,
// and 100 gives 2.0.
double QFixtureView::scaleOfSliderValue(int value)
{
    // In single precision, as the slider's range of 0 to 100 is read.
    return double(float(value) / 100.0f * float(kFixtureViewMaximumScale - kFixtureViewMinimumScale)
                  + float(kFixtureViewMinimumScale));
}

void QFixtureView::onZoomSliderValueChanged(int value)
{
    {
        // The canvas does not move the slider back.
        const QSignalBlocker blocker(m_view2D);
        // Choosing a scale by hand ends the fitting, or rebuildItems would fit the plan again and
        // undo the user's zoom.
        m_view2D->stopFitting();
        m_view2D->setScale(scaleOfSliderValue(value));
    }
    m_view2D->updateItems();
    markModified();
}

// The inverse of scaleOfSliderValue, cut down to a whole step: a scale of 1.0 gives 0.95 / 1.95,
// about 0.487, and so 48. The slider's signal is blocked because its handler would otherwise set
// the canvas to the rounded scale, stop the fitting and mark the project modified.
void QFixtureView::onScaledChanged(double scale)
{
    const QSignalBlocker blocker(m_zoomSlider);
    const float ratio = float((scale - kFixtureViewMinimumScale) / (kFixtureViewMaximumScale - kFixtureViewMinimumScale));
    m_zoomSlider->setValue(int(float(m_zoomSlider->maximum()) * ratio));
}

void QFixtureView::onToolZoom(QAction *action)
{
    // The indices are those of m_zoomGroup: fit, out, in. The slider follows through the canvas's
    // scaledChanged signal.
    switch (m_zoomGroup->actions().indexOf(action)) {
    case 0: m_view2D->zoomToFit(); break;
    case 1: m_view2D->zoomOut(); break;
    case 2: m_view2D->zoomIn(); break;
    default: break;
    }
    markModified();
}

// --- arrangement ----------------------------------------------------------------------

void QFixtureView::onToolPositioning(QAction *action)
{
    // The tools arrange what is selected, so without a selected beam the user is told and nothing
    // is moved.
    if (m_view2D->selectedBeams().isEmpty()) {
        QDialogMessage::informationToMainWindow(tr("Warning!"), tr("Please select fixtures"));
        return;
    }
    // The cases follow the order in which buildActions filled the spread menu.
    switch (m_spreadMenu->actions().indexOf(action)) {
    case 0: m_view2D->spreadMatrix(0, 0); break;
    case 1: m_view2D->spreadCircle(); break;
    case 2: m_view2D->spreadHorizontalLine(); break;
    case 3: m_view2D->spreadVerticalLine(); break;
    case 4: spreadCustomMatrix(); break;
    default: break;
    }
    m_view2D->updateItems();
}

// Asks for a cell per selected item and places the items on a grid from the selection's top left
// corner. The cell size is that of the first item plus a gap of 10: with an item of 40 by 20, the
// cell 2,1 lies 100 right and 30 down. The angle passed for each is 0.
void QFixtureView::spreadCustomMatrix()
{
    const QList<QView2DItem *> &items = m_view2D->selectedItems();
    QDialogAdvancedPositioning dialog(unsigned(items.size()), this);
    // The list is a reference to the canvas's own, so whether it is empty is tested after the
    // dialog closed, before first() is used.
    if (dialog.exec() != QDialog::Accepted || items.isEmpty())
        return;
    const QList<QPoint> cells = dialog.positions();
    const QPoint origin = m_view2D->selectionBoundingRect().topLeft();
    const QRectF first = items.first()->boundingRect();
    const int w = int(first.width());
    const int h = int(first.height());
    QList<QPair<QPoint, int>> entries;
    // Stops at the shorter of the two lists, so there may be fewer places than items.
    for (int k = 0; k < items.size() && k < cells.size(); ++k)
        entries.append({origin + QPoint(cells.at(k).x() * (w + 10), cells.at(k).y() * (h + 10)), 0});
    m_view2D->applyPositions(items, entries);
}

void QFixtureView::onToolAlign(QAction *action)
{
    // Index 6 is the separator in the menu and has no case.
    switch (m_alignMenu->actions().indexOf(action)) {
    case 0: m_view2D->alignItems(Qt::AlignTop); break;
    case 1: m_view2D->alignItems(Qt::AlignBottom); break;
    case 2: m_view2D->alignItems(Qt::AlignLeft); break;
    case 3: m_view2D->alignItems(Qt::AlignRight); break;
    case 4: m_view2D->alignItems(Qt::AlignVCenter); break;
    case 5: m_view2D->alignItems(Qt::AlignHCenter); break;
    case 7: m_view2D->distributeItems(Qt::AlignVCenter); break;
    case 8: m_view2D->distributeItems(Qt::AlignHCenter); break;
    default: break;
    }
    m_view2D->updateItems();
}

// Sets the shape or the size of the selected fixtures with one command. Fixtures that already have
// the value are left out, and if none remains no undo step is made. Each record is a full copy of
// the fixture's properties with the one field changed, so the other properties stay as they are.
void QFixtureView::changeFixtureParam(bool shape, int value)
{
    QList<CFixture *> fixtures;
    QList<SFixtureProperties> records;
    for (const QView2DItem *item : m_view2D->selectedItems()) {
        CFixture *fixture = QView2DWidget::fixtureOf(item);
        if (!fixture || (shape ? fixture->shape() : fixture->size()) == value)
            continue;
        SFixtureProperties record = fixture->properties();
        (shape ? record.shape : record.size) = value;
        fixtures.append(fixture);
        records.append(record);
    }
    if (fixtures.isEmpty())
        return;
    markModified();
    // The view passes itself as the one to refresh. updateView recognises this command as the
    // sender and rebuilds the items, because the shape and size cannot be changed on an existing
    // one.
    pushUndoCommand(new ChangeFixtureParamCommand(fixtures, records, nullptr, this));
}

void QFixtureView::onFixtureShapeTriggered(QAction *action)
{
    const int index = m_shapeMenu->actions().indexOf(action);
    // The indices equal the shape values; anything other than the first or third entry, an unknown
    // action included, becomes 1, the square.
    changeFixtureParam(true, index == 0 ? 0 : index == 2 ? 2 : 1);
}

void QFixtureView::onFixtureShapeSizeTriggered(QAction *action)
{
    const int index = m_sizeMenu->actions().indexOf(action);
    // Index 0 to 5 gives 10 to 60, so M at index 2 is 30. An action outside the menu gives 0.
    changeFixtureParam(false, index >= 0 && index <= 5 ? 10 * (index + 1) : 0);
}

// Records a finished move: the items already stand at their new places, and the commands carry
// these over to the model. Fixtures and mapping areas have separate commands, so moving both at
// once makes two undo steps.
void QFixtureView::onItemsPositionChanged()
{
    const QList<QView2DItem *> &items = m_view2D->selectedItems();
    if (!items.isEmpty()) {
        QList<CFixture *> fixtures;
        QList<QPoint> positions;
        QList<int> angles;
        for (const QView2DItem *item : items) {
            fixtures.append(QView2DWidget::fixtureOf(item));
            positions.append(item->pos());
            // Fixture commands take whole degrees; the fraction is dropped towards zero, so 44.9
            // becomes 44 and -0.5 becomes 0.
            angles.append(int(std::trunc(item->angle())));
        }
        auto *command = new ChangeFixture2DPosCommand(fixtures, positions, angles, nullptr, this);
        // A strip's shape has to be in the command before it is pushed, as pushing is what applies
        // it.
        for (const QView2DItem *item : items) {
            if (item->type() == QView2DItem::ItemStrip)
                command->addControlPoints(QView2DWidget::fixtureOf(item),
                                          static_cast<const QView2DItemStrip *>(item)->controlPoints());
        }
        pushUndoCommand(command);
    }
    const QList<QView2DItem *> &areas = m_view2D->selectedMappingItems();
    if (!areas.isEmpty()) {
        QList<CMappingItem *> mappings;
        QList<QPoint> positions;
        QList<QSize> sizes;
        QList<float> angles;
        for (const QView2DItem *item : areas) {
            const auto *mapping = static_cast<const QView2DItemMapping *>(item);
            mappings.append(mapping->area());
            positions.append(mapping->pos());
            sizes.append(mapping->areaSize());
            angles.append(float(mapping->angle()));
        }
        pushUndoCommand(new ChangeMapping2DPosCommand(mappings, positions, sizes, angles, nullptr, this));
        markModified();
    }
    // Sent after the commands, when the fixtures hold the new positions.
    Zentrova5Engine::sendFixturePositionsToVisualizer();
}

// --- named selections -----------------------------------------------------------------

void QFixtureView::onListSelectionChanged(CFixtureBeamSelectionsShow *selection)
{
    if (!selection)
        return;
    CZentrova5Project *project = CZentrova5Project::instance();
    const CFixtureBeamSelections current = project ? project->currentBeamSelection() : CFixtureBeamSelections();
    // With Ctrl held, the named selection's beams are added to the working selection and the
    // command gets that mixture. Without it the command gets the named selection itself, not a
    // copy of its beams.
    if (QApplication::keyboardModifiers() & Qt::ControlModifier) {
        m_workingSelection.appendSelections(*selection);
        pushUndoCommand(new ChangeBeamSelectionCommand(m_workingSelection, current, QVexApplication::mainWindowView()));
    } else {
        pushUndoCommand(new ChangeBeamSelectionCommand(selection, current, QVexApplication::mainWindowView()));
    }
}

void QFixtureView::onAddSelectionGroup()
{
    CFixtureGroup *group = currentGroup();
    if (!group)
        return;
    // The name counts on from the number of selections: the third one is called Selection 3. It is
    // not checked against existing names, so after a deletion a name may come twice.
    const int n = group->beamSelections().size();
    auto *selection = new CFixtureBeamSelectionsShow(tr("Selection ") + QStringLiteral("%1").arg(n + 1, 0, 10, QLatin1Char(' ')));
    // Filled from the canvas, so the beams shown as selected are stored with the numbers they have
    // there.
    selection->appendSelections(canvasSelection());
    selection->sortAndCompact();
    pushUndoCommand(new AddPXRBeamSelectionCommand(group, selection, -1, nullptr, QVexApplication::mainWindowView()));
    markModified();
    // Without a window to refresh the list, the view does it.
    m_selectionTable->setSelections(group->beamSelections());
    // The new selection is taken to be the last entry, and its name is opened for editing at once.
    if (!m_selectionTable->entries().isEmpty())
        m_selectionTable->entries().last()->startRename();
}

void QFixtureView::onDeleteSelectionGroup(CFixtureBeamSelectionsShow *selection)
{
    pushUndoCommand(new RemovePXRBeamSelectionCommand(currentGroup(), selection, nullptr, QVexApplication::mainWindowView()));
    markModified();
}

void QFixtureView::onRenameSelectionGroup(CFixtureBeamSelectionsShow *pGroup, QString newText)
{
    // An unchanged name makes no command, so leaving the editor without a change adds no undo
    // step.
    if (!pGroup || pGroup->name() == newText)
        return;
    pushUndoCommand(new RenameBeamSelectionCommand(pGroup, newText, nullptr, QVexApplication::mainWindowView()));
    markModified();
}

CFixtureBeamSelectionsShow *QFixtureView::menuSelection(const QMenu *menu, QAction *action) const
{
    // The menus list the current group's selections in its order.
    const CFixtureGroup *group = currentGroup();
    // The position in the menu is the position in the group's list, which holds as long as
    // refillSelectionMenu filled the menu from the same group. An index out of range gives null,
    // and the callers then do nothing.
    const int a = menu->actions().indexOf(action);
    return group && a >= 0 && a < group->beamSelections().size() ? group->beamSelections().at(a) : nullptr;
}

void QFixtureView::onSelectionAddToTriggered(QAction *action)
{
    CFixtureBeamSelectionsShow *named = menuSelection(m_selectionAddMenu, action);
    if (!named)
        return;
    // Works on a copy: the named selection itself is left to the command, which can then restore
    // the old content on undo.
    CFixtureBeamSelections content(*named);
    bool changed = false;
    for (QView2DItem *item : m_view2D->selectedBeams()) {
        CFixtureBeam *beam = static_cast<QView2DItemFixtureBeam *>(item)->beam();
        // A beam that is already in keeps its number there; just the missing ones are added, with
        // their numbers from the canvas.
        if (beam && !content.contains(beam)) {
            content.addBeam(beam, quint16(item->selectionOrder()));
            changed = true;
        }
    }
    content.sortAndCompact();
    // Every beam was already in the selection, so no undo step is made.
    if (!changed)
        return;
    markModified();
    pushUndoCommand(new ModifyPXRBeamSelectionCommand(named, content));
}

void QFixtureView::onSelectionRemoveTriggered(QAction *action)
{
    CFixtureBeamSelectionsShow *named = menuSelection(m_selectionRemoveMenu, action);
    if (!named)
        return;
    CFixtureBeamSelections content(*named);
    bool changed = false;
    // The call stands before the || on purpose: the other way round, evaluation would stop at the
    // first success and the remaining beams would not be removed.
    for (QView2DItem *item : m_view2D->selectedBeams())
        changed = content.removeIfPresent(static_cast<QView2DItemFixtureBeam *>(item)->beam()) || changed;
    content.sortAndCompact();
    if (!changed)
        return;
    markModified();
    pushUndoCommand(new ModifyPXRBeamSelectionCommand(named, content));
}

void QFixtureView::onSelectionUpdateTriggered(QAction *action)
{
    CFixtureBeamSelectionsShow *named = menuSelection(m_selectionUpdateMenu, action);
    if (!named)
        return;
    // Starts empty, so the canvas selection replaces the named one instead of adding to it. With
    // no beam selected nothing is added, changed stays false and the named selection keeps its
    // content.
    CFixtureBeamSelections content;
    bool changed = false;
    for (QView2DItem *item : m_view2D->selectedBeams()) {
        CFixtureBeam *beam = static_cast<QView2DItemFixtureBeam *>(item)->beam();
        if (beam && !content.contains(beam)) {
            content.addBeam(beam, quint16(item->selectionOrder()));
            changed = true;
        }
    }
    if (!changed)
        return;
    markModified();
    pushUndoCommand(new ModifyPXRBeamSelectionCommand(named, content));
}

void QFixtureView::onAddToGroupMenu(QAction *action)
{
    const int k = m_addToGroupMenu->actions().indexOf(action);
    if (k < 0)
        return;
    QList<CFixture *> fixtures;
    for (const QView2DItem *item : m_view2D->selectedItems()) {
        if (CFixture *fixture = QView2DWidget::fixtureOf(item))
            fixtures.append(fixture);
    }
    // The menu lists the groups from 1 on, leaving out group 0, so its first entry, k = 0, stands
    // for group 1.
    pushUndoCommand(new AddFixtureToGroupCommand(fixtures, k + 1));
    markModified();
}
// --- context menu and keys ------------------------------------------------------------

namespace {

// One fixture of a copied layout: where it stood from the selection's corner
// and its whole-degree angle.
struct SFixtureLayoutEntry
{
    QPoint offset;
    qint32 angle = 0;
};

// One list for the whole program, made on first use: a layout copied in one view can be pasted in
// another and is lost when the program ends. The system clipboard is not involved.
QList<SFixtureLayoutEntry> &fixtureViewLayoutClipboard()
{
    static QList<SFixtureLayoutEntry> clipboard;
    return clipboard;
}

// One size per entry of m_sizeMenu, in the same order; addSelectionEntries reads it with the
// menu's index, so both must have the same length.
const int kFixtureViewSizes[] = {10, 20, 30, 40, 50, 60};

} // namespace

int QFixtureView::layoutClipboardSize()
{
    return fixtureViewLayoutClipboard().size();
}

// Keeps the order of the canvas selection, which copyLayout relies on, and skips items without a
// fixture.
QList<CFixture *> QFixtureView::selectedFixtures() const
{
    QList<CFixture *> fixtures;
    for (const QView2DItem *item : m_view2D->selectedItems()) {
        if (CFixture *fixture = QView2DWidget::fixtureOf(item))
            fixtures.append(fixture);
    }
    return fixtures;
}

// Builds a fresh menu for what is under way: entries for the selected items, or those of the plan
// when nothing is selected. The caller owns it. The submenus kept as members belong to the view,
// so deleting this menu leaves them alive for the next time.
QMenu *QFixtureView::createContextMenu()
{
    auto *menu = new QMenu;
    CZentrova5Project *project = CZentrova5Project::instance();
    const int page = project ? project->editState().activePage : CEngineEditState::SetupPage;
    const QObject *window = mainWindow();
    // Any lock at all counts here, unlike pageAllowsEditing, which looks at one bit.
    const bool locked = window && window->property("lockIndex").toInt() != 0;
    if (!m_view2D->selectedItems().isEmpty())
        addSelectionEntries(menu, page, locked);
    else
        addEmptyPlanEntries(menu, page);
    return menu;
}

// On the setup page the fixture entries come first. The entries for numbering and named selections
// follow on every page unless the window is locked.
void QFixtureView::addSelectionEntries(QMenu *menu, int page, bool locked)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (page == CEngineEditState::SetupPage) {
        m_addToGroupMenu->clear();
        m_addToGroupMenu->setEnabled(true);
        // Starts at 1 because group 0 holds every fixture and nothing can be added to it.
        // onAddToGroupMenu relies on this offset.
        for (int i = 1; project && i < project->fixtureGroupCount(); ++i) {
            QAction *action = m_addToGroupMenu->addAction(
                QStringLiteral("%1 - %2").arg(i).arg(project->fixtureGroupAt(i)->name()));
            action->setCheckable(true);
            action->setEnabled(i != m_groupIndex);
        }
        menu->addMenu(m_addToGroupMenu);
        menu->addAction(tr("Remove from current group"), this, &QFixtureView::removeFromCurrentGroup)
            ->setEnabled(m_groupIndex != 0);
        menu->addAction(tr("Create new group"), this, &QFixtureView::createGroupFromSelection);
        menu->addSeparator();
        menu->addMenu(m_shapeMenu);
        menu->addMenu(m_sizeMenu);
        // Several fixtures may differ, so the last selected one decides which shape and size are
        // ticked.
        const CFixture *last = QView2DWidget::fixtureOf(m_view2D->selectedItems().last());
        const QList<QAction *> shapes = m_shapeMenu->actions();
        // The rectangle is offered when that fixture has fewer than two beams.
        shapes.at(2)->setEnabled(last && last->beamCount() < 2);
        if (last && last->shape() >= 0 && last->shape() < shapes.size())
            shapes.at(last->shape())->setChecked(true);
        const QList<QAction *> sizes = m_sizeMenu->actions();
        for (int i = 0; last && i < sizes.size(); ++i) {
            if (kFixtureViewSizes[i] == last->size())
                sizes.at(i)->setChecked(true);
        }
        menu->addSeparator();
        const int selected = m_view2D->selectedItems().size();
        // A layout is about places relative to each other, so both copying and pasting need at
        // least two items.
        menu->addAction(tr("Copy layout"), this, &QFixtureView::copyLayout)->setEnabled(selected > 1);
        menu->addAction(tr("Paste layout"), this, &QFixtureView::pasteLayout)
            ->setEnabled(layoutClipboardSize() >= 2 && selected > 1);
        menu->addSeparator();
        QAction *remove = menu->addAction(tr("Delete"), this, &QFixtureView::deleteSelectedFixtures);
        // Mainly to show the key in the menu; while no menu is open, keyPressEvent does the
        // deleting.
        remove->setShortcut(QKeySequence::Delete);
        remove->setShortcutVisibleInContextMenu(true);
        menu->addSeparator();
    }
    if (locked)
        return;
    menu->addAction(tr("Invert the order"), this, &QFixtureView::invertSelectionOrder);
    menu->addAction(tr("Symmetry"), this, &QFixtureView::numberSymmetrically);
    menu->addAction(tr("Reset selection id"), this, &QFixtureView::resetSelectionOrder);
    menu->addSeparator();
    menu->addAction(tr("Create selection"), this, &QFixtureView::onAddSelectionGroup);
    for (QMenu *selections : {m_selectionAddMenu, m_selectionRemoveMenu, m_selectionUpdateMenu}) {
        refillSelectionMenu(selections);
        menu->addMenu(selections);
    }
}

// Lists the current group's selections by name, in the group's order, which menuSelection turns
// back into a selection. Without any the menu is greyed out.
void QFixtureView::refillSelectionMenu(QMenu *menu)
{
    menu->clear();
    const CFixtureGroup *group = currentGroup();
    const QList<CFixtureBeamSelectionsShow *> selections =
        group ? group->beamSelections() : QList<CFixtureBeamSelectionsShow *>();
    menu->setEnabled(!selections.isEmpty());
    for (const CFixtureBeamSelectionsShow *selection : selections)
        menu->addAction(selection->name());
}

void QFixtureView::addEmptyPlanEntries(QMenu *menu, int page)
{
    QMenu *grid = menu->addMenu(tr("Grid"));
    const QList<QPair<QString, int>> styles{{tr("Lines"), 1}, {tr("Dots"), 2}, {tr("None"), 0}};
    for (const auto &style : styles) {
        QAction *action = grid->addAction(style.first);
        action->setCheckable(true);
        action->setChecked(m_view2D->gridStyle() == style.second);
        // Copied into a variable of its own so that the lambda, which runs long after the loop,
        // holds the value.
        const int value = style.second;
        connect(action, &QAction::triggered, this, [this, value] {
            // Choosing the style already in use does not redraw the grid.
            if (m_view2D->gridStyle() == value)
                return;
            m_view2D->setGridStyle(value);
            m_view2D->invalidateGrid();
        });
    }
    QAction *snap = menu->addAction(tr("Snap to grid"));
    snap->setCheckable(true);
    snap->setChecked(m_view2D->snapToGrid());
    connect(snap, &QAction::triggered, this, [this](bool on) { m_view2D->setSnapToGrid(on); });
    if (page != CEngineEditState::SetupPage)
        return;
    menu->addAction(tr("Load background image..."), this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, tr("Background image"), QDir::homePath(),
                                                          QObject::tr("Image Files (*.png *.jpg *.bmp)"));
        // A cancelled dialog gives an empty path, which must not reach setBackgroundImage: there
        // it would clear the picture, as the next entry does on purpose.
        if (!path.isEmpty() && QFileInfo::exists(path))
            setBackgroundImage(path);
    });
    menu->addAction(tr("Clear background image"), this, [this] { setBackgroundImage(QString()); });
}

void QFixtureView::contextMenuEvent(QContextMenuEvent *event)
{
    // The event's position is relative to this view; it is converted so that a click on the tool
    // bars or the selections panel opens no menu.
    const QPoint at = m_view2D->mapFrom(this, event->pos());
    if (!m_view2D->rect().contains(at))
        return;
    // exec returns when the menu closes, after which the pointer deletes it.
    std::unique_ptr<QMenu> menu(createContextMenu());
    menu->exec(event->globalPos());
}

void QFixtureView::keyPressEvent(QKeyEvent *event)
{
    const CZentrova5Project *project = CZentrova5Project::instance();
    // Only Delete and Backspace, on the setup page and with something selected, are used here. Any
    // other key is ignored so that it goes on to the parent widget.
    if ((!event->matches(QKeySequence::Delete) && event->key() != Qt::Key_Backspace) || !project
        || project->editState().activePage != CEngineEditState::SetupPage || m_view2D->selectedItems().isEmpty()) {
        event->ignore();
        return;
    }
    deleteSelectedFixtures();
    // The frame round the selection is cleared too, since the items it enclosed have been deleted.
    m_view2D->selectionFrame().clear();
    event->accept();
}

void QFixtureView::keyReleaseEvent(QKeyEvent *event)
{
    // Releases are passed on as well, so a parent that follows keys sees them.
    event->ignore();
}

// Moving the plan changes nothing that this view shows outside the canvas.
void QFixtureView::onTranslatedChanged(QPointF &)
{
}

// Hands the numbers out in reverse among the selected beams: 1, 2, 3 becomes 3, 2, 1, and 2, 5, 9
// becomes 9, 5, 2, so gaps survive on the canvas. The numbers are copied first because the second
// loop overwrites them.
void QFixtureView::invertSelectionOrder()
{
    const QList<QView2DItem *> beams = m_view2D->selectedBeams();
    const int n = beams.size();
    if (n <= 1)
        return;
    QList<int> numbers;
    for (const QView2DItem *beam : beams)
        numbers.append(beam->selectionOrder());
    for (int j = 0; j < n; ++j)
        beams.at(j)->setSelectionOrder(numbers.at(n - 1 - j));
    onSelection2DItemChanged();
    m_view2D->updateItems();
}

// Numbers the beams from both ends towards the middle: five beams get 1, 2, 3, 2, 1 and four get
// 1, 2, 2, 1.
void QFixtureView::numberSymmetrically()
{
    const QList<QView2DItem *> beams = m_view2D->selectedBeams();
    const int n = beams.size();
    if (n <= 1)
        return;
    // Mirrored places share a number; an odd middle beam has its own.
    for (int j = 0; j < n; ++j)
        beams.at(j)->setSelectionOrder(qMin(j + 1, n - j));
    onSelection2DItemChanged();
    m_view2D->updateItems();
}

// Beams already selected keep their numbers; the next one picked gets 1 and may thus share it with
// another.
void QFixtureView::resetSelectionOrder()
{
    QView2DWidget::nextSelectionOrder = 1;
}

// Replaces the clipboard with the selected fixtures' places measured from the selection's top left
// corner. With the corner at 100,50 a fixture at 130,90 is stored as 30,40.
void QFixtureView::copyLayout()
{
    QList<SFixtureLayoutEntry> &clipboard = fixtureViewLayoutClipboard();
    clipboard.clear();
    const QPoint corner = m_view2D->selectionBoundingRect().topLeft();
    for (const CFixture *fixture : selectedFixtures())
        clipboard.append({fixture->position() - corner, qint32(fixture->angle())});
}

// Puts the stored places at the corner of the current selection, matched by order: the first
// selected item takes the first entry. An entry of 30,40 pasted at the corner 10,10 lands at
// 40,50. When the counts differ, the surplus items or entries are left out.
void QFixtureView::pasteLayout()
{
    const QList<SFixtureLayoutEntry> &clipboard = fixtureViewLayoutClipboard();
    const QPoint corner = m_view2D->selectionBoundingRect().topLeft();
    const QList<QView2DItem *> selected = m_view2D->selectedItems();
    const int k = qMin(selected.size(), clipboard.size());
    QList<QPair<QPoint, int>> targets;
    for (int i = 0; i < k; ++i)
        targets.append({clipboard.at(i).offset + corner, clipboard.at(i).angle});
    m_view2D->applyPositions(selected.mid(0, k), targets);
}

void QFixtureView::showBusy(const QString &text)
{
    // Called by name because the window is known here just as a QObject. Without a window nothing
    // is shown and the work goes on.
    if (QObject *window = mainWindow())
        QMetaObject::invokeMethod(window, "showBusyIndicator", Q_ARG(QString, text));
}

void QFixtureView::hideBusy()
{
    if (QObject *window = mainWindow())
        QMetaObject::invokeMethod(window, "hideBusyIndicator");
}

// Deletes the selected fixtures and empties the beam selection in one undo step, so that no
// deleted beam stays selected and undo brings both back.
void QFixtureView::deleteSelectedFixtures()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    const QList<CFixture *> fixtures = selectedFixtures();
    if (!project || fixtures.isEmpty())
        return;
    showBusy(tr("Deleting fixtures ..."));
    m_workingSelection.clear();
    auto *command = new DeletePXRFixtureCommand(fixtures, nullptr, QVexApplication::mainWindowView());
    // Not kept in a variable: as a child of the delete command it is owned by it and is run and
    // undone along with it.
    new ChangeBeamSelectionCommand(m_workingSelection, project->currentBeamSelection(), QVexApplication::mainWindowView(), command);
    pushUndoCommand(command);
    markModified();
    hideBusy();
}

void QFixtureView::removeFromCurrentGroup()
{
    // Group 0 holds every fixture, so nothing can be taken out of it; the menu greys the entry out
    // there as well.
    if (m_groupIndex == 0) {
        qWarning("Cannot remove fixture from All group");
        return;
    }
    pushUndoCommand(new RemoveFixtureFromGroupCommand(selectedFixtures(), m_groupIndex, nullptr, QVexApplication::mainWindowView()));
    markModified();
}

void QFixtureView::createGroupFromSelection()
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return;
    // Taken before the commands run, as their refreshes may change the canvas selection.
    const QList<CFixture *> fixtures = selectedFixtures();
    // The macro joins making the group and filling it, so one undo removes both.
    beginUndoMacro(tr("Create group with fixtures"));
    pushUndoCommand(new AddFixturesGroupCommand(tr("New Group"), -1, nullptr, QVexApplication::mainWindowView()));
    // Counted after the first push, when the new group is already in the project as the last one.
    // With three groups before, n is 4 and the new group's index is 3.
    const int n = project->fixtureGroupCount();
    pushUndoCommand(new AddFixtureToGroupCommand(fixtures, n - 1, nullptr, QVexApplication::mainWindowView()));
    endUndoMacro();
    markModified();
    // Looks upwards for the panel that holds the tabs, to open the new tab's name for editing. If
    // the view stands elsewhere, the group keeps its default name.
    for (QWidget *parent = parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto *panel = qobject_cast<QControlPanelWidget *>(parent)) {
            panel->renameGroupTab(n - 1);
            break;
        }
    }
}

