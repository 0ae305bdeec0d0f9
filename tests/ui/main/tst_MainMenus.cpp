/*
 * Walks the main menu by its titles and checks each item's key, role and enabled state, then what
 * the commands do to the window, the settings and the undo stack. menuNamed() and item() find
 * entries by their visible text, so a renamed item makes its test fail. Tests open the window
 * through m_rig, either unlocked or locked on CONTROL, and act through triggers, mouse clicks or
 * key presses. The undo stack, the mapping manager and the account token are shared by the
 * process, so tests that change them also put them back.
 */
#include "MainWindowRig.h"

#include "COem.h"
#include "CSceneBank.h"
#include "LiveSceneCommands.h"
#include "QControlPanelWidget.h"
#include "QPXR5AdvancedPushButton.h"
#include "QVexDialog.h"
#include "QVexUndoCommand.h"
#include "QZentrova5SplashScreen.h"
#include "QtVexGoogleGateway.h"
#include "account/OAuthTestServer.h"
#include "ZenTestMain.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QToolButton>
#include <QUndoStack>

// The main menu driven from the main-menu button and the keyboard, checked
// against the window's state, the settings and the undo stack.
class tst_MainMenus : public MainWindowTestCase
{
    Q_OBJECT

    QZentrova5MainWindow *window() const { return m_rig.window; }
    CZentrova5Project *project() const { return CZentrova5Project::instance(); }

    // Matches the exact title among the top-level entries. Separators and Quit carry no submenu
    // and are passed over, and an unknown title gives a null pointer.
    QMenu *menuNamed(const QString &title) const
    {
        for (QAction *action : window()->mainMenu()->actions()) {
            if (action->menu() && action->text() == title)
                return action->menu();
        }
        return nullptr;
    }

    // Looks one level deep and does not enter submenus. A missing menu is treated as an empty one,
    // so the result is null whether the menu or the item is absent.
    QAction *item(const QString &menu, const QString &text) const
    {
        QMenu *found = menuNamed(menu);
        for (QAction *action : found ? found->actions() : QList<QAction *>()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

private slots:
    void cleanup()
    {
        m_rig.close();
        // The stack is reached through a free function and does not go away with the window, so
        // commands pushed by one test would still be there for the next.
        undoStackClear();
    }

    void menuItems_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<int>("role");
        QTest::addColumn<bool>("lockedEnabled");
        // This is the role Qt gives an action by default, where macOS may move the item according
        // to its text. Settings and About are expected to have a fixed role instead.
        const int text = QAction::TextHeuristicRole;
        // Fills the first two columns and names the row after them; the caller streams in the
        // other three. The return type has to be spelled out, because a deduced one would be a
        // copy of QTestData instead of a reference to the row just added.
        const auto row = [](const char *menu, const char *item) -> QTestData & {
            return QTest::addRow("%s %s", menu, item) << QString::fromLatin1(menu) << QString::fromLatin1(item);
        };
        // The values added here are the shortcut, the menu role and whether the item stays enabled
        // while the window is locked. A standard key such as QKeySequence::New stands for the
        // platform's own first binding.
        row("File", "New") << QKeySequence(QKeySequence::New) << text << false;
        row("File", "Open...") << QKeySequence(QKeySequence::Open) << text << false;
        row("File", "Open Recent") << QKeySequence() << text << false;
        row("File", "Import patch...") << QKeySequence() << text << false;
        row("File", "Import scenes...") << QKeySequence() << text << false;
        row("File", "Check for missing files") << QKeySequence() << text << false;
        row("File", "Save") << QKeySequence(QKeySequence::Save) << text << false;
        row("File", "Save As...") << QKeySequence(QStringLiteral("Ctrl+Shift+S")) << text << false;
        // Lock has to stay enabled while the window is locked, since it is then the item that
        // unlocks it.
        row("Edit", "Lock") << QKeySequence() << text << true;
        row("Edit", "Log Out") << QKeySequence() << text << false;
        row("Edit", "Settings") << QKeySequence() << int(QAction::ApplicationSpecificRole) << false;
        row("View", "Full Screen") << QKeySequence(QKeySequence::FullScreen) << text << true;
        row("View", "Restore windows to default") << QKeySequence() << text << true;
        row("Tools", "3D Visualizer") << QKeySequence() << text << true;
        row("Tools", "Gearwell") << QKeySequence() << text << true;
        row("Tools", "DMX Levels") << QKeySequence() << text << true;
        row("Tools", "Stand Alone") << QKeySequence() << text << false;
        row("Tools", "Profile Builder") << QKeySequence() << text << true;
        row("Tools", "MIDI/OSC Watcher") << QKeySequence() << text << true;
        row("Mappings", "Map Keyboard") << QKeySequence(QStringLiteral("Ctrl+Shift+K")) << text << false;
        row("Mappings", "Map MIDI") << QKeySequence(QStringLiteral("Ctrl+Shift+M")) << text << false;
        row("Mappings", "Map Touch") << QKeySequence(QStringLiteral("Ctrl+Shift+T")) << text << false;
        row("Mappings", "Map DMX") << QKeySequence(QStringLiteral("Ctrl+Shift+D")) << text << false;
        row("Mappings", "Map Ports") << QKeySequence(QStringLiteral("Ctrl+Shift+P")) << text << false;
        row("Mappings", "Map OSC") << QKeySequence(QStringLiteral("Ctrl+Shift+O")) << text << false;
        row("Help", "Online Manual...") << QKeySequence() << text << true;
        row("Help", "Video Tutorials...") << QKeySequence() << text << true;
        row("Help", "Check for Updates...") << QKeySequence() << text << true;
        row("Help", "About") << QKeySequence() << int(QAction::AboutRole) << true;
        row("Help", "License") << QKeySequence() << text << true;
    }
    // Each item unlocked and with CONTROL locked. Log Out stays disabled in
    // both: no account token is held.
    void menuItems()
    {
        QFETCH(QString, menu);
        QFETCH(QString, text);
        QFETCH(QKeySequence, shortcut);
        QFETCH(int, role);
        QFETCH(bool, lockedEnabled);
        const bool logOut = text == QLatin1String("Log Out");
        // Each row runs twice on the same rig, first unlocked and then locked, so the second pass
        // replaces the window of the first.
        for (const bool locked : {false, true}) {
            QVERIFY(locked ? m_rig.openLocked(2) : m_rig.open());
            window()->setActivePage(QZentrova5MainWindow::ControlPage);
            // The entry is normally updated when the Edit menu opens. The menu is not opened here,
            // so the update is asked for directly.
            window()->updateLogOutAction();
            // Locked, the Lock item reads Unlock.
            const bool unlockItem = locked && text == QLatin1String("Lock");
            QAction *action = item(menu, unlockItem ? QStringLiteral("Unlock") : text);
            QVERIFY2(action, qPrintable(menu + QLatin1Char('/') + text));
            QCOMPARE(action->shortcut(), shortcut);
            QCOMPARE(int(action->menuRole()), role);
            // For File/New this expects enabled, then disabled when locked; for Help/About enabled
            // both times; for Log Out disabled both times, whatever its row says.
            QCOMPARE(action->isEnabled(), !logOut && (!locked || lockedEnabled));
            // File and Mappings are the only menus disabled as a whole. Edit and Tools stay usable
            // when locked and have single items switched off, as Edit must still offer Unlock.
            QCOMPARE(menuNamed(menu)->isEnabled(), !locked || (menu != QLatin1String("File")
                                                               && menu != QLatin1String("Mappings")));
        }
    }

    // The menu's order, undo and redo from the undo stack, and the button
    // that carries it all: no menu bar anywhere.
    void mainMenuOpensOnTheFirstPress()
    {
        QVERIFY(m_rig.open());
        QStringList titles;
        for (QAction *action : window()->mainMenu()->actions())
            titles << (action->isSeparator() ? QStringLiteral("|") : action->text());
        QCOMPARE(titles, (QStringList{"File", "Edit", "View", "Tools", "Mappings", "Help", "|", "Quit"}));
        const QList<QAction *> edit = window()->editMenu()->actions();
        // value() gives a null pointer for a position past the end, so a menu that is too short
        // fails the comparison and does not run out of range.
        QCOMPARE(edit.value(0), window()->undoAction());
        QCOMPARE(edit.value(1), window()->redoAction());
        QVERIFY(edit.value(2)->isSeparator());
        QCOMPARE(edit.value(3), window()->lockAction());
        QCOMPARE(window()->undoAction()->shortcut(), QKeySequence(QKeySequence::Undo));
        QCOMPARE(window()->redoAction()->shortcut(), QKeySequence(QKeySequence::Redo));
        // With an application-wide context the key also works when another window of the program
        // is active, which undoFromADetachedWindow() relies on.
        QCOMPARE(window()->undoAction()->shortcutContext(), Qt::ApplicationShortcut);
        QVERIFY(!window()->undoAction()->icon().isNull());
        QCOMPARE(window()->quitAction()->menuRole(), QAction::QuitRole);
        QVERIFY(window()->helpMenu()->actions().value(3)->isSeparator());

        // menuWidget() only reports what is there, whereas QMainWindow::menuBar() would create an
        // empty bar when asked and so spoil the check.
        QVERIFY(!window()->menuWidget());
        QVERIFY(m_rig.frame->findChildren<QMenuBar *>().isEmpty());
        QToolButton *button = window()->mainMenuButton();
        QCOMPARE(button->popupMode(), QToolButton::InstantPopup);
        bool opened = false;
        // The timer has to be started before the click. With InstantPopup the press opens the
        // menu, and the click does not return until the menu is closed, so the timer must both
        // look at the menu and close it.
        QTimer::singleShot(50, this, [this, &opened] {
            opened = QApplication::activePopupWidget() == window()->mainMenu();
            window()->mainMenu()->close();
        });
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(opened);
    }

    // Undo texts follow the stack; Ctrl+Z, the redo key and Ctrl+Y work in
    // the detached control panel's window too.
    void undoFromADetachedWindow()
    {
        QVERIFY(m_rig.open());
        CSceneBank *bank = project()->bankAt(0);
        const int scenes = bank->count();
        // Pushing a command also carries it out, so the bank grows at once. From here the count
        // swings between scenes and scenes + 1 with each undo and redo.
        pushUndoCommand(new AddPXRSceneCommand(bank, nullptr, window()));
        QCOMPARE(bank->count(), scenes + 1);
        QVERIFY(window()->undoAction()->isEnabled());
        // Only the start is compared, because the undo stack appends the text of the command to
        // this prefix.
        QVERIFY(window()->undoAction()->text().startsWith(QStringLiteral("&Undo")));
        window()->controlPanel()->detachAction()->trigger();
        QVexDialog *panelWindow = window()->controlPanelWindow();
        QVERIFY(panelWindow);
        panelWindow->activateWindow();
        // Qt delivers shortcuts to the active window, so a key sent before the panel's window is
        // active could be lost.
        QVERIFY(QTest::qWaitForWindowActive(panelWindow));
        QTest::keyClick(panelWindow, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(bank->count(), scenes);
        QVERIFY(window()->redoAction()->isEnabled());
        QTest::keySequence(panelWindow, QKeySequence(QKeySequence::Redo));
        QCOMPARE(bank->count(), scenes + 1);
        // Ctrl+Y is the second redo key.
        QTest::keyClick(panelWindow, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(bank->count(), scenes);
        QTest::keyClick(panelWindow, Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(bank->count(), scenes + 1);
    }

    // Locked, the keys of the disabled items do nothing; unlocked the same
    // mapping key works.
    void lockedShortcutsDoNothing()
    {
        QVERIFY(m_rig.openLocked(2));
        QAction *saveAs = item(QStringLiteral("File"), QStringLiteral("Save As..."));
        // The action itself is watched, so the test sees an attempt to save even if nothing else
        // were to change.
        QSignalSpy saves(saveAs, &QAction::triggered);
        QTest::keyClick(window(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(window(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(saves.count(), 0);
        QCOMPARE(window()->mappingMode(), int(QZentrova5MainWindow::NoMapping));
        QVERIFY(!QtVexMappingManager::instance()->isRecording());

        // The same key on an unlocked window is the counterpart: it shows that the key press does
        // reach the window, so the silence above is due to the lock.
        QVERIFY(m_rig.open());
        QTest::keyClick(window(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
        // Mode 0 is keyboard mapping, a real mode, so NoMapping must be a different value and 0
        // must not be taken to mean off.
        QCOMPARE(window()->mappingMode(), 0);
        QVERIFY(window()->mappingActions().at(0)->isChecked());
        QVERIFY(QtVexMappingManager::instance()->isRecording());
        window()->setMappingMode(QZentrova5MainWindow::NoMapping);
    }

    void mappingItemsSetTheMappingMode_data()
    {
        QTest::addColumn<QString>("text");
        // One number serves in three places: as the window's mapping mode, as the manager's record
        // kind and as the position in mappingActions(). Adding a kind means keeping all three in
        // step.
        QTest::addColumn<int>("kind");
        QTest::newRow("Map Keyboard") << "Map Keyboard" << 0;
        QTest::newRow("Map MIDI") << "Map MIDI" << 1;
        QTest::newRow("Map Touch") << "Map Touch" << 2;
        QTest::newRow("Map OSC") << "Map OSC" << 3;
        QTest::newRow("Map DMX") << "Map DMX" << 4;
        QTest::newRow("Map Ports") << "Map Ports" << 5;
    }
    void mappingItemsSetTheMappingMode()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QVERIFY(m_rig.open());
        item(QStringLiteral("Mappings"), text)->trigger();
        QCOMPARE(window()->mappingMode(), kind);
        QtVexMappingManager *manager = QtVexMappingManager::instance();
        QVERIFY(manager->isRecording());
        QCOMPARE(manager->recordKind(), kind);
        // Exactly one item may be checked. For "Map OSC" with kind 3, that is position 3, and the
        // others must be clear.
        for (int i = 0; i < window()->mappingActions().size(); ++i)
            QCOMPARE(window()->mappingActions().at(i)->isChecked(), i == kind);
        window()->setMappingMode(QZentrova5MainWindow::NoMapping);
        QVERIFY(!manager->isRecording());
    }

    void fullScreenOffClearsTheCheckMark()
    {
        QVERIFY(m_rig.open());
        QAction *action = window()->fullScreenAction();
        action->trigger();
        // Entering and leaving full screen may take effect through later events, so the state is
        // polled and not read once.
        QTRY_VERIFY(m_rig.frame->isFullScreen());
        QVERIFY(action->isChecked());
        // The spies are created after full screen is on, so they count only the signals that
        // leaving it might send.
        QSignalSpy toggles(action, &QAction::toggled);
        QSignalSpy triggers(action, &QAction::triggered);
        window()->setFullScreen(false);
        QTRY_VERIFY(!m_rig.frame->isFullScreen());
        QVERIFY(!action->isChecked());
        // The mark must go without any signal, although a plain setChecked() would emit toggled().
        // Otherwise a slot connected to the action would run for a change that was not made
        // through it.
        QCOMPARE(toggles.count(), 0);
        QCOMPARE(triggers.count(), 0);
    }

    void restoreWindowsToDefault_data()
    {
        QTest::addColumn<bool>("detached");
        QTest::newRow("panel attached") << false;
        QTest::newRow("panel detached") << true;
    }
    // Only the "window/" group goes; the panel comes back into the window,
    // the TOUCH button shows and the touch layout starts over.
    void restoreWindowsToDefault()
    {
        QFETCH(bool, detached);
        // The settings start with entries inside and outside the window group, so the test can
        // tell a targeted removal from a general one. Keys under [General] are listed without a
        // prefix, while the others read like "window/wGeometry".
        QVERIFY(m_rig.open("[General]\nControlPanelHidden=false\nLockEditMode=true\n"
                           "[window]\nwGeometry=@ByteArray(1)\nControlPanelWindow=@ByteArray(2)\n"
                           "[files]\nrecentFileList=/a.pxr\n"));
        if (detached)
            window()->controlPanel()->detachAction()->trigger();
        QCOMPARE(window()->isControlPanelDetached(), detached);
        // A hidden TOUCH page and a stored dock state give the command something to undo; on a
        // fresh window the checks below could pass without it doing anything.
        window()->hideTouchPage();
        window()->viewConfiguration().touchDockState = QByteArray("docks");
        item(QStringLiteral("View"), QStringLiteral("Restore windows to default"))->trigger();
        // Objects released with deleteLater() are destroyed only when this event is delivered.
        // Sending it now lets a detached panel's window finish closing, and write its settings,
        // before they are read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!window()->isControlPanelDetached());
        QVERIFY(window()->pageButton(QZentrova5MainWindow::TouchPage)->isVisible());
        QVERIFY(window()->viewConfiguration().touchDockState.isEmpty());
        QGlobalIni ini;
        // Syncing brings in what other settings objects have written, so the key list reflects the
        // state after the command.
        ini.sync();
        QStringList keys = ini.allKeys();
        keys.sort();
        // A detached panel writes its place when it goes; restoring writes
        // no window place of its own.
        keys.removeAll(QStringLiteral("window/ControlPanelWindow"));
        QVERIFY(!keys.contains(QStringLiteral("window/wGeometry")));
        QVERIFY(keys.contains(QStringLiteral("ControlPanelHidden")));
        QVERIFY(keys.contains(QStringLiteral("LockEditMode")));
        QVERIFY(keys.contains(QStringLiteral("files/recentFileList")));
        // With the panel attached nothing writes the group again, so it must be gone entirely.
        // With the panel detached, its one key may have come back.
        if (!detached)
            QVERIFY(!ini.childGroups().contains(QStringLiteral("window")));
    }

    void logOutFollowsTheToken()
    {
        QVERIFY(m_rig.open());
        QAction *logOut = window()->logOutAction();
        // Showing the menu for a moment sends the same signal as a user opening it, and that is
        // when the entry is matched to the token.
        const auto openEditMenu = [this] {
            window()->editMenu()->popup(QPoint(10, 10));
            window()->editMenu()->close();
        };
        // The entry is enabled against the facts, so the check after opening proves that the menu
        // turned it off and that it was not merely off already.
        logOut->setEnabled(true);
        openEditMenu();
        QVERIFY(!logOut->isEnabled());
        setAccountToken(QStringLiteral("token"));
        openEditMenu();
        QVERIFY(logOut->isEnabled());
        setAccountToken(QString());
        openEditMenu();
        QVERIFY(!logOut->isEnabled());
    }

    // About shows the splash as a box a click closes.
    void aboutOpensTheSplash()
    {
        QVERIFY(m_rig.open());
        item(QStringLiteral("Help"), QStringLiteral("About"))->trigger();
        QZentrova5SplashScreen *splash = window()->splashScreen();
        QVERIFY(splash);
        QVERIFY(splash->isVisible());
        QTest::mouseClick(splash, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        // The pointer is used again after the click, so the click may hide the splash but must not
        // delete it on the spot.
        QVERIFY(!splash->isVisible());
    }

    // Check for Updates asks the web service and, unlike start-up, says
    // when it cannot be reached.
    void checkForUpdatesReportsFailures()
    {
        QVERIFY(m_rig.open());
        COem oem;
        QVERIFY(oem.InitSoftwareType(QStringLiteral("ZENTROVA"), COem::Controller));
        // A port nobody listens on: the server taken and closed again.
        QTcpServer server;
        // No port is given, so the system assigns a free one, and its number is read before the
        // server closes.
        QVERIFY(server.listen(QHostAddress::LocalHost));
        const quint16 port = server.serverPort();
        server.close();
        // The address must be stored before the command is triggered, since the request is meant
        // to go to the closed port.
        QGlobalIni().setValue(QStringLiteral("WebService/BaseUrl"), QStringLiteral("http://127.0.0.1:%1").arg(port));
        QString shown;
        answerNextModal(this, [&shown](QWidget *dialog) {
            // The texts of all labels are joined, so the check does not depend on which label of
            // the box holds the message.
            for (const QLabel *label : dialog->findChildren<QLabel *>())
                shown += label->text();
            dialog->close();
        });
        item(QStringLiteral("Help"), QStringLiteral("Check for Updates..."))->trigger();
        // The failure comes back from the network at some later time, so the test keeps events
        // running for up to 20 seconds. The answer writes into shown, which therefore has to live
        // until then.
        QTRY_VERIFY_WITH_TIMEOUT(shown.contains(QStringLiteral("Check your internet connection")), 20000);
        // The key is removed so that no later check for updates is sent to the closed port.
        QGlobalIni().remove(QStringLiteral("WebService/BaseUrl"));
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // This must come before the application object, which loads the platform plugin as it is
    // built. Popups, full screen and window activation then run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_MainMenus test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_MainMenus.moc"
