// The main menu on the main-menu button, the wiring of the window's actions
// and views, and the menu commands that are the window's own.

#include "QZentrova5MainWindow.h"

#include "CSceneLive.h"
#include "CSceneSelector.h"
#include "HardwareOutputManager.h"
#include "QBpmWidget.h"
#include "QControlPanelWidget.h"
#include "QGlobalIni.h"
#include "QLiveWidget.h"
#include "QPreferencesWindow.h"
#include "QTouchWidget.h"
#include "QVexStyle.h"
#include "QVexUndoCommand.h"
#include "QtVexGoogleGateway.h"
#include "QtVexWord.h"
#include "RedoKeys.h"
#include "VersionCheck.h"

#include <QAction>
#include <QButtonGroup>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QToolButton>
#include <QUndoStack>

namespace {

// Builds the main menu and connects the window's actions, widgets and services to its slots.
// createMenus fills the action members that createConnections then uses, so it has to run first,
// and both need the widgets from buildLayout. Entries are connected either where they are made or
// later in createConnections, and the Help menu is also handled as a whole. The mapping commands
// differ only in the number they pass to setMappingMode.
QAction *menusAddAction(QMenu *menu, const char *text, const QKeySequence &shortcut = QKeySequence())
{
    QAction *action = menu->addAction(QtVexWord::tr(text));
    if (!shortcut.isEmpty())
        action->setShortcut(shortcut);
    return action;
}

// The undo stack's own action: its text follows the next command.
QAction *menusUndoStackAction(QAction *action, QKeySequence::StandardKey key, int icon)
{
    // Redo takes its keys from redoKeyBindings() rather than from the platform's list; other keys
    // use the standard bindings. setShortcuts takes the whole list, so alternative keys work too.
    action->setShortcuts(key == QKeySequence::Redo ? redoKeyBindings() : QKeySequence::keyBindings(key));
    // Undo and redo work from every window, the detached ones included.
    action->setShortcutContext(Qt::ApplicationShortcut);
    if (const QVexStyle *style = QVexStyle::instance())
        action->setIcon(style->icon(icon));
    return action;
}

} // namespace

// Expects m_mainMenuButton, m_lockAction and the undo stack to exist. It appends to
// m_recentFileActions and creates new menus, so it is meant to run once.
void QZentrova5MainWindow::createMenus()
{
    m_fileMenu = new QMenu(QtVexWord::tr("File"), this);
    connect(menusAddAction(m_fileMenu, "New", QKeySequence::New), &QAction::triggered, this,
            &QZentrova5MainWindow::onActionNewProject);
    connect(menusAddAction(m_fileMenu, "Open...", QKeySequence::Open), &QAction::triggered, this,
            &QZentrova5MainWindow::onActionOpenExistingProject);
    QMenu *recent = m_fileMenu->addMenu(QtVexWord::tr("Open Recent"));
    // The five entries are made once, empty and hidden, and share one slot.
    // updateRecentFileActions is called only after the list is complete.
    for (int i = 0; i < 5; ++i) {
        QAction *action = recent->addAction(QString());
        action->setVisible(false);
        connect(action, &QAction::triggered, this, &QZentrova5MainWindow::onActionOpenRecentProject);
        m_recentFileActions << action;
    }
    updateRecentFileActions();
    connect(menusAddAction(m_fileMenu, "Import patch..."), &QAction::triggered, this,
            &QZentrova5MainWindow::onActionImportPatchProject);
    connect(menusAddAction(m_fileMenu, "Import scenes..."), &QAction::triggered, this,
            &QZentrova5MainWindow::onActionImportScenesProject);
    m_fileMenu->addSeparator();
    connect(menusAddAction(m_fileMenu, "Check for missing files"), &QAction::triggered, this,
            &QZentrova5MainWindow::onActionCheckForMissingFile);
    m_fileMenu->addSeparator();
    connect(menusAddAction(m_fileMenu, "Save", QKeySequence::Save), &QAction::triggered, this,
            &QZentrova5MainWindow::onActionSaveProject);
    // Written out because the standard SaveAs key has no binding on some platforms.
    connect(menusAddAction(m_fileMenu, "Save As...", QKeySequence(QStringLiteral("Ctrl+Shift+S"))),
            &QAction::triggered, this, &QZentrova5MainWindow::onActionSaveProjectAs);

    m_editMenu = new QMenu(QtVexWord::tr("Edit"), this);
    QUndoStack *stack = undoStack();
    // The stack puts this prefix before the next command's text, so a command named Move reads as
    // Undo Move, and it enables the action only while there is something to undo. The ampersand
    // marks the mnemonic letter.
    m_undoAction = menusUndoStackAction(stack->createUndoAction(this, QStringLiteral("&") + QtVexWord::tr("Undo")),
                                        QKeySequence::Undo, 123);
    m_redoAction = menusUndoStackAction(stack->createRedoAction(this, QStringLiteral("&") + QtVexWord::tr("Redo")),
                                        QKeySequence::Redo, 122);
    m_editMenu->addAction(m_undoAction);
    m_editMenu->addAction(m_redoAction);
    m_editMenu->addSeparator();
    // The same lock action sits in this menu, so the text, icon and check mark set by the lock
    // methods show here as well.
    m_editMenu->addAction(m_lockAction);
    m_editMenu->addSeparator();
    m_logOutAction = menusAddAction(m_editMenu, "Log Out");
    m_editMenu->addSeparator();
    m_settingsAction = menusAddAction(m_editMenu, "Settings");
    m_settingsAction->setMenuRole(QAction::ApplicationSpecificRole);
    // The login can change at any time, so the entry's state is worked out each time the menu is
    // about to open.
    connect(m_editMenu, &QMenu::aboutToShow, this, &QZentrova5MainWindow::updateLogOutAction);

    m_viewMenu = new QMenu(QtVexWord::tr("View"), this);
    m_fullScreenAction = menusAddAction(m_viewMenu, "Full Screen", QKeySequence::FullScreen);
    // Triggering a checkable action flips its check mark before the slot runs, so setFullScreen
    // sets the mark again from the state it was asked for.
    m_fullScreenAction->setCheckable(true);
    m_restoreWindowsAction = menusAddAction(m_viewMenu, "Restore windows to default");
    connect(m_restoreWindowsAction, &QAction::triggered, this, &QZentrova5MainWindow::restoreWindowsToDefault);

    m_toolsMenu = new QMenu(QtVexWord::tr("Tools"), this);
    m_visualizerAction = menusAddAction(m_toolsMenu, "3D Visualizer");
    m_gearwellAction = menusAddAction(m_toolsMenu, "Gearwell");
    m_dmxLevelsAction = menusAddAction(m_toolsMenu, "DMX Levels");
    m_standAloneAction = menusAddAction(m_toolsMenu, "Stand Alone");
    m_profileBuilderAction = menusAddAction(m_toolsMenu, "Profile Builder");
    m_midiWatcherAction = menusAddAction(m_toolsMenu, "MIDI/OSC Watcher");

    m_mappingsMenu = new QMenu(QtVexWord::tr("Mappings"), this);
    // One row per mapping command, holding the untranslated text, the shortcut and the slot, so a
    // new mode needs a row here and a slot of its own. The rows give the menu's order, not the
    // mode numbers.
    const struct
    {
        const char *text;
        const char *shortcut;
        void (QZentrova5MainWindow::*slot)();
    } mappings[] = {{"Map Keyboard", "Ctrl+Shift+K", &QZentrova5MainWindow::onMapKeyboard},
                    {"Map MIDI", "Ctrl+Shift+M", &QZentrova5MainWindow::onMapMIDI},
                    {"Map Touch", "Ctrl+Shift+T", &QZentrova5MainWindow::onMapTouch},
                    {"Map DMX", "Ctrl+Shift+D", &QZentrova5MainWindow::onMapDmx},
                    {"Map Ports", "Ctrl+Shift+P", &QZentrova5MainWindow::onMapPort},
                    {"Map OSC", "Ctrl+Shift+O", &QZentrova5MainWindow::onMapOSC}};
    for (const auto &mapping : mappings) {
        QAction *action = menusAddAction(m_mappingsMenu, mapping.text, QKeySequence(QLatin1String(mapping.shortcut)));
        connect(action, &QAction::triggered, this, mapping.slot);
    }

    m_helpMenu = new QMenu(QtVexWord::tr("Help"), this);
    m_manualAction = menusAddAction(m_helpMenu, "Online Manual...");
    m_tutorialsAction = menusAddAction(m_helpMenu, "Video Tutorials...");
    m_checkUpdatesAction = menusAddAction(m_helpMenu, "Check for Updates...");
    m_helpMenu->addSeparator();
    m_aboutAction = menusAddAction(m_helpMenu, "About");
    m_aboutAction->setMenuRole(QAction::AboutRole);
    m_licenseAction = menusAddAction(m_helpMenu, "License");

    // Belongs to none of the six menus, so it is added separately to the window for its shortcut
    // and to the main menu for its entry.
    m_quitAction = new QAction(QtVexWord::tr("Quit"), this);
    m_quitAction->setMenuRole(QAction::QuitRole);
    m_quitAction->setShortcut(QKeySequence(QStringLiteral("Alt+F4")));

    // Without a menu bar the shortcuts work through the window itself.
    for (QMenu *menu : {m_fileMenu, m_editMenu, m_viewMenu, m_toolsMenu, m_mappingsMenu, m_helpMenu})
        addActions(menu->actions());
    addAction(m_quitAction);

    // The six menus become submenus of one popup. They are children of the window, not of this
    // menu, which only lists them.
    m_mainMenu = new QMenu(this);
    for (QMenu *menu : {m_fileMenu, m_editMenu, m_viewMenu, m_toolsMenu, m_mappingsMenu, m_helpMenu})
        m_mainMenu->addMenu(menu);
    m_mainMenu->addSeparator();
    m_mainMenu->addAction(m_quitAction);
    m_mainMenuButton->setMenu(m_mainMenu);
    // InstantPopup opens the menu as soon as the button is pressed, with no click action of its
    // own.
    m_mainMenuButton->setPopupMode(QToolButton::InstantPopup);
}

// Must run only once: a second run would connect the slots again, and each signal would then call
// them twice.
void QZentrova5MainWindow::createConnections()
{
    // The lambda drops the checked flag that triggered carries. Connected directly, the flag would
    // be converted to int and arrive as the page number.
    connect(m_settingsAction, &QAction::triggered, this, [this] { onPreferences(-1); });
    // The tempo widget's settings open on its own page through the same
    // command, which refreshes the views afterwards.
    QBpmWidget::setPreferencesOpener([self = QPointer<QZentrova5MainWindow>(this)](QWidget *, int page) {
        // The opener is handed over through a static call and can outlive this window. The guarded
        // pointer turns null when the window is destroyed, and the request is then ignored.
        if (self)
            self->onPreferences(page);
    });
    connect(m_visualizerAction, &QAction::triggered, this, &QZentrova5MainWindow::onActionOpen3DVisualizer);
    connect(m_gearwellAction, &QAction::triggered, this, &QZentrova5MainWindow::onActionOpenGW);
    connect(m_dmxLevelsAction, &QAction::triggered, this, &QZentrova5MainWindow::onActionOpenDmxOut);
    connect(m_standAloneAction, &QAction::triggered, this, &QZentrova5MainWindow::onActionStandAlone);
    connect(m_midiWatcherAction, &QAction::triggered, this, &QZentrova5MainWindow::onActionOpenMidiWatcher);
    connect(m_quitAction, &QAction::triggered, this, &QZentrova5MainWindow::onClose);
    connect(m_aboutAction, &QAction::triggered, this, &QZentrova5MainWindow::onAbout);
    connect(m_licenseAction, &QAction::triggered, this, &QZentrova5MainWindow::onLicense);
    connect(m_logOutAction, &QAction::triggered, this, &QZentrova5MainWindow::onLogOut);
    connect(m_profileBuilderAction, &QAction::triggered, this, &QZentrova5MainWindow::onProfileBuilder);
    // The frame leaves full screen on Escape behind the action's back: the
    // frame's state, not the check mark, says what the toggle is.
    connect(m_fullScreenAction, &QAction::triggered, this, [this] { setFullScreen(!window()->isFullScreen()); });
    // triggered is emitted for a user's action, not for setChecked, so the lock code can correct
    // the check mark without calling itself. It passes the new check state.
    connect(m_lockAction, &QAction::triggered, this, &QZentrova5MainWindow::onLockButtonClicked);
    // The menu's own signal fires for each of its entries, so About and License arrive here in
    // addition to their own slots. The manual, tutorial and update entries are connected through
    // this signal alone.
    connect(m_helpMenu, &QMenu::triggered, this, &QZentrova5MainWindow::onHelpMenu);

    // idPressed comes when the mouse goes down, so the page changes before the button is released.
    connect(m_pageButtons, &QButtonGroup::idPressed, this, &QZentrova5MainWindow::onMainMenuChanged);
    connect(m_controlPanel, &QControlPanelWidget::detachWindow, this,
            &QZentrova5MainWindow::onDetachControlPanelWindow);
    connect(m_liveWidget, &QLiveWidget::selectedFxChanged, this, &QZentrova5MainWindow::onFxSelectionChanged);
    connect(m_liveWidget->sceneSelector(), &CSceneSelector::sceneSelectionChanged, this,
            &QZentrova5MainWindow::onSceneSelectionChanged);
    // Lets any method refresh the views by emitting updateView, as applyLock and removeLock do.
    connect(this, &QZentrova5MainWindow::updateView, this, &QZentrova5MainWindow::OnUpdateView);
    // Covers dragging by the user; changes made through setSizes do not emit this signal.
    connect(m_splitter, &QSplitter::splitterMoved, this, &QZentrova5MainWindow::onSplitterMoved);
    // A change in the connected devices refreshes the same views.
    connect(HardwareOutputManager::instance(), &HardwareOutputManager::updateDevices, this,
            &QZentrova5MainWindow::OnUpdateView);
    connectToolBarServices();
}

// --- menu commands -----------------------------------------------------------------------

void QZentrova5MainWindow::onMapKeyboard()
{
    // These numbers are the mapping modes and must match what setMappingMode expects. They do not
    // follow the menu: OSC is 3 but stands last there, after DMX with 4 and ports with 5.
    setMappingMode(0);
}

void QZentrova5MainWindow::onMapMIDI()
{
    setMappingMode(1);
}

void QZentrova5MainWindow::onMapTouch()
{
    setMappingMode(2);
}

void QZentrova5MainWindow::onMapOSC()
{
    setMappingMode(3);
}

void QZentrova5MainWindow::onMapDmx()
{
    setMappingMode(4);
}

void QZentrova5MainWindow::onMapPort()
{
    setMappingMode(5);
}

// page is handed to the preferences window as it is; the Settings entry passes -1 and the tempo
// widget the page it wants.
void QZentrova5MainWindow::onPreferences(int page)
{
    auto *window = new QPreferencesWindow(this, page);
    window->exec();
    // exec returns once the window is closed. The views are refreshed whatever the result, since a
    // setting may have changed either way.
    OnUpdateView();
}

void QZentrova5MainWindow::onAbout()
{
    showSplashScreen(1);
}

void QZentrova5MainWindow::restoreWindowsToDefault()
{
    // The panel is docked first, so that the default arrangement starts from one window.
    if (isControlPanelDetached())
        onAttachControlPanelWindow();
    // The dock state is cleared both in the stored configuration and in the live widget; otherwise
    // the old arrangement could return from the copy left behind.
    m_viewConfiguration.touchDockState.clear();
    if (m_touchWidget)
        m_touchWidget->resetDockLayout();
    showTouchPageButton();
    QGlobalIni ini;
    ini.remove(QStringLiteral("window"));
}

// Uses m_logOutAction unchecked, so it can run only after createMenus. Both a grant and a token
// are needed: a token left over from an ended grant keeps the entry disabled, and so does a grant
// with an empty token.
void QZentrova5MainWindow::updateLogOutAction()
{
    // A log-out ends the grant but leaves the client its token: there is
    // nothing more to log out of until the next login.
    const QtVexGoogleGateway *gateway = QtVexGoogleGateway::instance();
    m_logOutAction->setEnabled(gateway->isAccessGranted() && !gateway->accessToken().isEmpty());
}
