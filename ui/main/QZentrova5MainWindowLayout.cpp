// The main window's layout: title, page buttons and tool bar in the frame's
// title bar, the pages above the control panel, and where the panel and the
// TOUCH page go (hidden, detached, full screen).

#include "QZentrova5MainWindow.h"

#include "QBusyIndicator.h"
#include "QControlPanelHideButton.h"
#include "QControlPanelWidget.h"
#include "QFixtureView.h"
#include "QFeatureBoardWidget.h"
#include "QSceneEditingToolsView.h"
#include <QTimer>
#include "QGlobalIni.h"
#include "QLiveWidget.h"
#include "QPXR5AdvancedPushButton.h"
#include "QPXR5MainWindowBorderless.h"
#include "QPXR5MainWindowTitleBar.h"
#include "QSetupLimitationsWidget.h"
#include "QSetupWidget.h"
#include "QTouchWidget.h"
#include "QVexDialog.h"
#include "QVexStyle.h"
#include "QtVexMappingManager.h"
#include "QtVexWord.h"
#include "QtTimeLineGenericView.h"
#include "QtTimeLineLiveWidget.h"
#include "QtTimeLineView.h"
#include "QContentsWidget.h"
#include "QSuperSceneProperties.h"

#include <QAction>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <climits>

namespace {

// Builds the window's widget tree and later rearranges it. The vertical splitter holds the page
// area at index 0 and the control panel at index 1, and a height of 0 at index 1 is what counts as
// a hidden panel. Hiding, detaching and touch full screen meet in that splitter, and the hide
// buttons of the three pages are kept alike through setControlPanelToggleState. While detached,
// the panel lives in m_controlPanelWindow, which goes back to null on attaching. buildLayout has
// to come before createMenus and createConnections, which use the widgets it makes.
int windowScaled(int length)
{
    return QVexStyle::scaledLength(length);
}

} // namespace

// Expects m_refreshTimer to exist already, since the views are connected to its timeout here. The
// splitter's children are made in index order, pages first and panel second, and the steps that
// address them by index come after both.
void QZentrova5MainWindow::buildLayout()
{
    auto *toolContainer = new QWidget(this);
    m_toolBarContainer = toolContainer;
    buildToolBar(toolContainer);

    m_titleWidget = new QWidget(this);
    m_titleWidget->setObjectName(QStringLiteral("MainMenuTitle"));
    m_titleWidget->setFixedHeight(windowScaled(40));
    auto *titleLayout = new QHBoxLayout(m_titleWidget);
    titleLayout->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    titleLayout->addLayout(buttons);
    // The sheet draws page tabs as tab bars; the page buttons look the same,
    // the active page underlined. Their padding is narrow enough that the
    // whole tool bar still stands beside them 1024 pixels wide.
    if (const QVexStyle *style = QVexStyle::instance()) {
        // %1 is the side padding, %2 the underline width and %3 the accent colour, which one arg()
        // call fills in at both places. arg() replaces the lowest marker left, so the three calls
        // must stay in this order. The unchecked button has a transparent underline of the same
        // width, so the text does not move when a page becomes active.
        m_titleWidget->setStyleSheet(QStringLiteral("QPushButton#MainMenuTab{padding:0px %1px;border:none;"
                                                    "border-bottom:%2px solid transparent;font-weight:bold;}"
                                                    "QPushButton#MainMenuTab:checked{color:%3;border-bottom-color:%3;}")
                                         .arg(windowScaled(5))
                                         .arg(windowScaled(2))
                                         .arg(style->color(9).name()));
    }
    m_pageButtons = new QButtonGroup(this);
    m_pageButtons->setExclusive(true);
    // The page ids index both arrays, so SETUP, CONTROL and TOUCH must be 0, 1 and 2 in this
    // order. The pointers to the members let the loop store each button where the rest of the
    // class finds it.
    QPXR5AdvancedPushButton **pageButtons[] = {&m_setupButton, &m_controlButton, &m_touchButton};
    const char *const texts[] = {"SETUP", "CONTROL", "TOUCH"};
    for (int id = SetupPage; id <= TouchPage; ++id) {
        auto *button = new QPXR5AdvancedPushButton(m_titleWidget);
        button->setObjectName(QStringLiteral("MainMenuTab"));
        button->setCheckable(true);
        button->setText(QString::fromLatin1(texts[id]));
        // The button's id is its page number, so the group's idPressed signal hands
        // onMainMenuChanged the page directly.
        m_pageButtons->addButton(button, id);
        buttons->addWidget(button);
        *pageButtons[id] = button;
    }

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("MainWindowSplitter"));
    m_splitter->setContentsMargins(0, 0, 0, 0);
    // The splitter still gives a handle of width 0 a few pixels to grab, so the panel can be
    // dragged without a visible bar.
    m_splitter->setHandleWidth(0);
    setCentralWidget(m_splitter);

    m_mainMenuButton = new QToolButton(this);
    m_mainMenuButton->setObjectName(QStringLiteral("WindowsMenuButton"));
    m_mainMenuButton->setIconSize(QSize(windowScaled(20), windowScaled(20)));
    if (const QVexStyle *style = QVexStyle::instance())
        m_mainMenuButton->setIcon(QIcon(style->iconPixmap(113, Qt::white, QSize(windowScaled(20), windowScaled(20)))));
    m_mainMenuButton->setFixedSize(windowScaled(40), windowScaled(40));

    // A widget created with the splitter as parent is appended to it: this one becomes index 0 and
    // the control panel below index 1. Creating them the other way round would swap the meaning of
    // sizes().value(1) and of the setCollapsible calls.
    auto *pageArea = new QWidget(m_splitter);
    auto *pageAreaLayout = new QVBoxLayout(pageArea);
    pageAreaLayout->setContentsMargins(0, 0, 0, 0);
    pageAreaLayout->setSpacing(0);
    if (QPXR5MainWindowBorderless *frame = this->frame()) {
        QPXR5MainWindowTitleBar *titleBar = frame->titleBar();
        titleBar->insertLeftWidget(m_mainMenuButton, 0);
        titleBar->insertLeftWidget(m_titleWidget, 1);
        titleBar->insertRightWidget(toolContainer, 0);
        // The title bar heads the pages, so that the control panel below
        // them can leave the window while the title stays.
        frame->layout()->removeWidget(titleBar);
        // The title bar now belongs to the page area, but frame->titleBar() still reaches it, as
        // setTouchFullScreen does to hide it.
        pageAreaLayout->addWidget(titleBar);
    } else {
        // Outside a frame (tests, tools) the same widgets head the pages.
        auto *header = new QHBoxLayout;
        header->setContentsMargins(0, 0, 0, 0);
        header->addWidget(m_mainMenuButton);
        header->addWidget(m_titleWidget);
        header->addStretch();
        header->addWidget(toolContainer);
        // Adding the header to a layout that is already installed also makes the page area the
        // parent of the widgets in it.
        pageAreaLayout->addLayout(header);
    }
    auto *pages = new QWidget(pageArea);
    auto *pagesLayout = new QVBoxLayout(pages);
    pagesLayout->setContentsMargins(0, 0, 0, 0);
    pagesLayout->setSpacing(0);
    m_setupWidget = new QSetupWidget(pages);
    m_liveWidget = new QLiveWidget(pages);
    m_touchWidget = new QTouchWidget(pages);
    for (QWidget *page : {static_cast<QWidget *>(m_setupWidget), static_cast<QWidget *>(m_liveWidget),
                          static_cast<QWidget *>(m_touchWidget)}) {
        // An explicitly hidden page stays hidden when its parent is shown and takes no room in the
        // layout, so the three can share one column.
        page->hide();
        pagesLayout->addWidget(page);
    }
    // The stretch gives the pages the spare height; the title bar or header above them keeps its
    // own.
    pageAreaLayout->addWidget(pages, 1);

    m_controlPanel = new QControlPanelWidget(m_splitter);
    connect(m_refreshTimer, &QTimer::timeout, m_controlPanel->fixtureView(), &QFixtureView::onTimerUpdate);
    // The scene editing tool bar, with the feature board, sits beside the
    // plan, after the scene names, on CONTROL and TOUCH.
    m_sceneTools = new QSceneEditingToolsView(m_controlPanel);
    m_featureBoard = m_sceneTools->featureBoard();
    m_controlPanel->setSceneToolsView(m_sceneTools, m_sceneTools);
    // The SETUP page's limitations panel stands there on SETUP.
    m_controlPanel->setLimitationsPanel(m_setupWidget->limitationsPanel());
    m_sceneTools->setCurrentTab(QSceneEditingToolsView::TabFeatures);
    connect(m_refreshTimer, &QTimer::timeout, m_sceneTools->timeLineWidget()->timeLineView(),
            &QtTimeLineGenericView::onTimerUpdate);
    // connect needs a raw pointer, hence data() on the guarded one.
    connect(m_refreshTimer, &QTimer::timeout, m_sceneTools.data(), &QSceneEditingToolsView::onTimerUpdate);
    {
        // Beside the super scene's contents, for the blocks picked in the
        // tool bar's timeline.
        QWidget *host = m_liveWidget->contentsWidget()->superSceneHost();
        auto *hostLayout = new QVBoxLayout(host);
        hostLayout->setContentsMargins(0, 0, 0, 0);
        m_blockProperties = new QSuperSceneProperties(host);
        hostLayout->addWidget(m_blockProperties);
        // blockSelected is a signal of QtTimeLineView, while the widget may hand out another view.
        // If the cast fails, the properties are simply not connected to a block selection.
        if (auto *view = qobject_cast<QtTimeLineView *>(m_sceneTools->timeLineWidget()->timeLineView()))
            connect(view, &QtTimeLineView::blockSelected, m_blockProperties.data(), &QSuperSceneProperties::onBlockSelected);
    }
    // Dragging can close the panel but not the pages. Both children must be in the splitter by now
    // for the indices to be valid.
    m_splitter->setCollapsible(0, false);
    m_splitter->setCollapsible(1, true);
    restoreSplitter();

    if (!m_busyIndicator)
        m_busyIndicator = new QBusyIndicator(this);

    // The hide buttons of all three pages lead to one slot, which then brings all three to the
    // same state.
    for (QControlPanelHideButton *button :
         {m_setupWidget->hidePanelButton(), m_liveWidget->hidePanelButton(), m_touchWidget->hidePanelButton()})
        connect(button, &QControlPanelHideButton::hiddenRequested, this, &QZentrova5MainWindow::setControlPanelHidden);
    // This request only enters full screen. The page learns the outcome from
    // touchFullScreenStateChanged, after the window has changed.
    connect(m_touchWidget, &QTouchWidget::fullScreenRequested, this, [this] { setTouchFullScreen(true); });
    connect(this, &QZentrova5MainWindow::touchFullScreenStateChanged, m_touchWidget,
            &QTouchWidget::onTouchFullScreenStateChanged);
}

// Needs both children in the splitter, as the saved sizes are applied by index. A state saved with
// the panel at height 0 brings it back hidden.
void QZentrova5MainWindow::restoreSplitter()
{
    const QGlobalIni ini;
    // restoreState fails on an empty or foreign byte array, as on a first start. Two equal sizes
    // are then scaled down to the real height, so 900 pixels become about 450 each unless a
    // minimum size stands in the way.
    if (!m_splitter->restoreState(ini.value(QStringLiteral("MainWindowSplitter")).toByteArray()))
        m_splitter->setSizes({INT_MAX, INT_MAX});
}

void QZentrova5MainWindow::setControlPanelToggleState(bool hidden, bool enabled)
{
    // The three pages are created together in buildLayout, so testing one of them covers the
    // others.
    if (!m_setupWidget)
        return;
    for (QControlPanelHideButton *button :
         {m_setupWidget->hidePanelButton(), m_liveWidget->hidePanelButton(), m_touchWidget->hidePanelButton()}) {
        button->setHiddenState(hidden);
        button->setEnabled(enabled);
    }
}

// Sets the panel's height in the splitter and lets onSplitterMoved bring the buttons into line. A
// detached panel is docked first, because without it the splitter has no index 1 to size.
void QZentrova5MainWindow::setControlPanelHidden(bool hide)
{
    if (!m_splitter)
        return;
    if (isControlPanelDetached())
        onAttachControlPanelWindow();
    {
        // The block ends this settings object before onSplitterMoved opens its own on the same
        // key.
        QGlobalIni ini;
        ini.setValue(QStringLiteral("ControlPanelHidden"), hide);
    }
    // The sizes are proportions to the splitter: {INT_MAX, 0} gives the pages everything,
    // {INT_MAX, INT_MAX} splits the height in half. An earlier dragged height is not kept.
    m_splitter->setSizes({INT_MAX, hide ? 0 : INT_MAX});
    m_splitter->setCollapsible(0, false);
    m_splitter->setCollapsible(1, true);
    // setSizes does not emit splitterMoved, so the handler is called by hand. It ignores both
    // arguments.
    onSplitterMoved(0, 1);
}

// Takes the hidden state from the real height, so dragging the panel shut counts the same as
// pressing a hide button.
void QZentrova5MainWindow::onSplitterMoved(int, int)
{
    const bool hidden = m_splitter->sizes().value(1) == 0;
    QGlobalIni ini;
    const QString key = QStringLiteral("ControlPanelHidden");
    // A drag calls this many times, so the setting is written only when the state flips.
    if (ini.value(key, false).toBool() != hidden)
        ini.setValue(key, hidden);
    setControlPanelToggleState(hidden, !isControlPanelDetached());
}

// Moves the panel into a window of its own. A call while that window exists builds nothing new and
// just sets the state again.
void QZentrova5MainWindow::onDetachControlPanelWindow()
{
    if (!m_controlPanel)
        return;
    if (!m_controlPanelWindow) {
        // The docked size is read before the panel moves, since the new window may lay it out
        // differently.
        const QSize size = m_controlPanel->size();
        // Without a parent the window is independent of the main one, so
        // onAttachControlPanelWindow has to delete it.
        m_controlPanelWindow = new QVexDialog(nullptr);
        m_controlPanelWindow->setObjectName(QStringLiteral("ControlPanelWindow"));
        m_controlPanelWindow->setTitle(QtVexWord::tr("Control Panel").toUpper());
        m_controlPanelWindow->setWindowFlags(m_controlPanelWindow->windowFlags() | Qt::WindowMinimizeButtonHint
                                             | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
        m_controlPanelWindow->setNonModalDialogFlag(true);
        m_controlPanelWindow->setModal(false);
        m_controlPanelWindow->setContentWidget(m_controlPanel);
        m_controlPanelWindow->setResizable(true);
        m_controlPanelWindow->setSaveGeometry(true);
        // The window is taller than the panel by its title bar, so the panel keeps the size it had
        // when docked.
        m_controlPanelWindow->resize(size + QSize(0, m_controlPanelWindow->titleBar()->height()));
        m_controlPanelWindow->show();
        // Closing the window docks the panel again.
        connect(m_controlPanelWindow, &QDialogBorderless::closeRequested, this,
                &QZentrova5MainWindow::onAttachControlPanelWindow);
    }
    m_controlPanel->setDetached(true);
    // value(1) yields 0 when the splitter has no second child, so a panel that has left it reads
    // as hidden. The buttons stay disabled until it is docked.
    setControlPanelToggleState(m_splitter->sizes().value(1) == 0, false);
}

void QZentrova5MainWindow::onAttachControlPanelWindow()
{
    if (!m_controlPanelWindow)
        return;
    // Inserting the panel reparents it to the splitter. This must happen before the window is
    // deleted, which would otherwise destroy the panel as its child.
    m_splitter->insertWidget(1, m_controlPanel);
    // The splitter keeps this flag per child and forgets it when the child leaves, so it is set
    // again.
    m_splitter->setCollapsible(1, true);
    m_controlPanel->show();
    m_controlPanel->setDetached(false);
    // The window may be closing itself right now: it goes once that is over.
    QVexDialog *window = m_controlPanelWindow;
    // Cleared before the window is hidden, so that a further call meanwhile returns at the check
    // above.
    m_controlPanelWindow = nullptr;
    window->hide();
    window->deleteLater();
    setControlPanelToggleState(m_splitter->sizes().value(1) == 0, true);
}

// The frame, where there is one, is the real top-level window and changes its own state; otherwise
// window() is switched directly.
void QZentrova5MainWindow::setFullScreen(bool on)
{
    QWidget *outer = window();
    if (QPXR5MainWindowBorderless *frame = this->frame()) {
        if (on)
            frame->enterFullScreen();
        else
            frame->leaveFullScreen();
    } else if (on) {
        outer->showFullScreen();
    } else {
        outer->showNormal();
    }
    if (m_fullScreenAction) {
        // The check mark only follows the state here; blocked signals keep listeners from taking
        // it for a new request.
        const QSignalBlocker blocker(m_fullScreenAction);
        m_fullScreenAction->setChecked(on);
    }
}

// Works only while TOUCH is the active page, in both directions, so full screen has to be left
// before the page is switched.
void QZentrova5MainWindow::setTouchFullScreen(bool on)
{
    if (m_activePage != TouchPage)
        return;
    m_touchFullScreen = on;
    setFullScreen(on);
    if (QPXR5MainWindowBorderless *frame = this->frame())
        frame->titleBar()->setVisible(!on);
    // Entering also docks a detached panel; leaving shows the panel whatever its state was before.
    setControlPanelHidden(on);
    emit touchFullScreenStateChanged(on);
    // Mapping overlays have no place on a show's touch surface.
    if (QtVexMappingManager *manager = QtVexMappingManager::instance()) {
        // Only the recording stops; m_mappingMode is kept, so leaving full screen resumes with the
        // same mode.
        if (on && manager->isRecording())
            manager->stopRecording();
        else if (!on && m_mappingMode != NoMapping)
            manager->startRecording(m_mappingMode);
    }
}

QFeatureBoardWidget *QZentrova5MainWindow::featureBoard() const
{
    return m_featureBoard.data();
}

int QZentrova5MainWindow::featureGroup() const
{
    // m_featureGroup stands in while there is no board. Once the board exists its current page is
    // the answer, and the stored number is no longer updated.
    return m_featureBoard ? m_featureBoard->currentPage() : m_featureGroup;
}

void QZentrova5MainWindow::setFeatureGroup(int group)
{
    if (m_featureBoard)
        m_featureBoard->setCurrentPage(group);
    else
        m_featureGroup = group;
}

void QZentrova5MainWindow::showSceneEditingPanel(int panel)
{
    // The view is refreshed after the tab change so that it draws the new tab. Without the view
    // the choice is only remembered.
    if (m_sceneTools) {
        m_sceneTools->setCurrentTab(panel);
        m_sceneTools->updateView();
    } else {
        m_sceneToolsTab = panel;
    }
}

QSceneEditingToolsView *QZentrova5MainWindow::sceneTools() const
{
    return m_sceneTools.data();
}

QSuperSceneProperties *QZentrova5MainWindow::blockProperties() const
{
    return m_blockProperties.data();
}
