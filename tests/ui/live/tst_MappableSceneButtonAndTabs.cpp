/*
 * Exercises scene buttons and mappable tab bars by way of the menus, Alt+clicks and overlay
 * rectangles a user meets. A test starts the main window, unlocked or with a lock index, adds
 * banks and scenes to its project and refreshes the live page before asking for their buttons.
 * Results are read from the project's first touch page, the undo stack and the mapping manager.
 * Menus and dialogs that block their caller are operated by timers set up beforehand. Whatever a
 * test opened is closed in cleanup(), also after a failed check.
 */
#include "LiveRig.h"

#include "CEffect.h"
#include "CFixtureGroup.h"
#include "CRackForSceneWithEffectColor.h"
#include "CRackForSceneWithTimeline.h"
#include "CTriggerMappingControlOverlay.h"
#include "CZentrovaTouchPage.h"
#include "EffectCatalogue.h"
#include "LiveDrag.h"
#include "QColorListAction.h"
#include "QTMCButtonScene.h"
#include "QTMCTabBar.h"
#include "QTouchControlWidget.h"
#include "QTouchTabWidget.h"
#include "QTouchWidget.h"
#include "QZentrovaTouchPageWidget.h"
#include "QtVexMappingManager.h"

#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUndoStack>

#include <memory>

// The live page's scene buttons and a mappable tab bar under a real main
// window: their menus, their touch copies and their overlay geometry.
class tst_MappableSceneButtonAndTabs : public LiveTestCase
{
    Q_OBJECT

    CTouchPage *page() const { return project()->touchPageAt(0); }
    // Counts 0 while the project has no touch page, so a test can take the number before the first
    // copy is made.
    int touchCount() const { return page() ? page()->controls().size() : 0; }
    // Gives null when the live page has no scene button for the scene, so callers check it or
    // refresh first.
    QTMCButtonScene *buttonOf(CSceneLive *scene) const
    {
        return qobject_cast<QTMCButtonScene *>(window()->liveWidget()->sceneButton(scene));
    }
    // Scenes are added to the project directly, so the tests call this before they ask the live
    // page for a button.
    void refresh() { window()->liveWidget()->updateSceneSelection(); }

    // Compares the whole text, including the tab and shortcut that follow some labels, and gives
    // null if nothing matches. Tests that use the result directly rely on the entry being in the
    // menu even when it is disabled.
    static QAction *entry(QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    bool startLocked(int lockIndex)
    {
        // Index 0 stands for no lock and takes the full start(). The locked way opens the rig with
        // the given index and leaves out the test clock and the first scene computation.
        if (lockIndex == 0)
            return start();
        if (!m_rig.openLocked(lockIndex, "[General]\nLockEditMode=false\n"))
            return false;
        window()->setActivePage(QZentrova5MainWindow::ControlPage);
        // Leaves the history empty, so that later counts and texts come from the test's own
        // commands.
        undoStackClear();
        return true;
    }

    // The project's first group and a second one made here.
    QList<CTriggerTarget> groupTargets()
    {
        // Adds a group only when fewer than two exist, so a repeated call gives the same two
        // targets. It counts on the project having one group already, since at most one is added.
        if (project()->fixtureGroupCount() < 2)
            project()->insertFixtureGroup(new CFixtureGroup(QStringLiteral("Back")), -1);
        return {CTriggerTarget::fromGroup(project()->fixtureGroupAt(0)),
                CTriggerTarget::fromGroup(project()->fixtureGroupAt(1))};
    }

    // Builds a scene for a row of the menu test. What sets the types apart is the rack: one step
    // of 1000 ms, an effect, an empty track of a super scene, or none at all for "plain" and any
    // other name.
    CSceneLive *sceneOfType(CSceneBank *bank, const QString &type)
    {
        if (type == QLatin1String("steps"))
            return addScene(bank, 1000);
        if (type == QLatin1String("super")) {
            auto *super = new CSceneLive;
            super->setName(QStringLiteral("Super"));
            // Without a block the super scene gets a track with nothing on it, which is enough to
            // make it one. The rack is in place before the project receives the scene.
            makeSuperScene(super, nullptr, 0, 0);
            project()->addScene(bank, super);
            return super;
        }
        CSceneLive *scene = addScene(bank);
        if (type == QLatin1String("effects")) {
            auto *rack = new CRackForSceneWithEffectColor(scene);
            // Any effect will do for the menu, so the first of the catalogue's list is taken; that
            // list must not be empty.
            rack->setEffect(QSharedPointer<CEffect>(
                effectCatalogue().createEffect(effectCatalogue().effectCatalogueOfType(2).first().effectId)));
            scene->insertRack(rack, -1);
        }
        return scene;
    }

private slots:
    // Runs after the test function has returned, so buttons, bars and menus local to it are gone
    // before the main window they were given is closed.
    void cleanup() { stop(); }

    void blinkingActiveButtonReportsTwo()
    {
        QVERIFY(start());
        CSceneBank *bank = addBank(QStringLiteral("Bank"), 1);
        refresh();
        QTMCButtonScene *button = buttonOf(static_cast<CSceneLive *>(bank->at(0)));
        QVERIFY(button);
        QCOMPARE(button->mappingValue(), 0.0f);
        button->setActive(true);
        QCOMPARE(button->mappingValue(), 1.0f);
        // Blinking changes the reported value of a button that is active, from 1 to 2; the test
        // does not ask for an inactive blinking one.
        button->setBlinking(true);
        QCOMPARE(button->mappingValue(), 2.0f);
        button->setBlinking(false);
        button->setActive(false);
        QCOMPARE(button->mappingValue(), 0.0f);
    }

    void menuEnablingByTypeAndLock_data()
    {
        QTest::addColumn<int>("lockIndex");
        QTest::addColumn<QString>("type");
        // Three lock indexes and four types give twelve rows, each named after both, such as
        // "steps lock 2".
        for (int lock : {0, 2, 4}) {
            for (const char *type : {"plain", "steps", "effects", "super"})
                QTest::newRow(qPrintable(QStringLiteral("%1 lock %2").arg(QLatin1String(type)).arg(lock)))
                    << lock << QString::fromLatin1(type);
        }
    }
    void menuEnablingByTypeAndLock()
    {
        QFETCH(int, lockIndex);
        QFETCH(QString, type);
        QVERIFY(startLocked(lockIndex));
        CSceneBank *bank = addBank(QStringLiteral("Bank"), 0);
        CSceneLive *scene = sceneOfType(bank, type);
        refresh();
        QTMCButtonScene *button = buttonOf(scene);
        QVERIFY(button);
        std::unique_ptr<QMenu> menu(button->createContextMenu());
        // Any lock, whichever page it is for, disables the entries checked in the first loop.
        const bool unlocked = lockIndex == 0;
        // Tests a bit, not the whole index: 2 & 2 is set, so lock 2 closes these entries, while 4
        // & 2 is 0 and lock 4 leaves them to the scene's type.
        const bool control = !(lockIndex & 2);
        for (const char *text : {"Delete", "Rename", "Duplicate", "Edit", "Edit Blind",
                                 "Add control to Touch view\tAlt+click"})
            QCOMPARE(entry(menu.get(), QString::fromLatin1(text))->isEnabled(), unlocked);
        // A super scene cannot be made into another one; the other three types can.
        QCOMPARE(entry(menu.get(), QStringLiteral("Create Super Scene"))->isEnabled(), control && type != "super");
        // Steps can be made from a scene that has a steps rack or an effect, not from a plain or a
        // super scene.
        QCOMPARE(entry(menu.get(), QStringLiteral("Export to Steps"))->isEnabled(),
                 control && (type == "steps" || type == "effects"));
        // Import and export exclude each other: import wants a scene without any rack, export one
        // that has effects.
        QCOMPARE(entry(menu.get(), QStringLiteral("Import FX racks"))->isEnabled(), control && type == "plain");
        QCOMPARE(entry(menu.get(), QStringLiteral("Export FX racks"))->isEnabled(), control && type == "effects");
        QStringList order;
        for (QAction *action : menu->actions())
            order << (action->isSeparator() ? QStringLiteral("-") : action->text());
        // Compares the complete menu, so an entry added, moved or renamed fails here even if its
        // state is right. The empty text is an entry that is neither a separator nor labelled.
        QCOMPARE(order, (QStringList{"Delete", "Rename", "Duplicate", "Create Super Scene", "-", "Edit", "Edit Blind",
                                     "-", "Export to Steps", "-", "Export FX racks", "Import FX racks", "-", "", "-",
                                     "Add control to Touch view\tAlt+click"}));
    }

    void fullBankDisablesDuplicateAndSuperScene()
    {
        QVERIFY(start());
        CSceneBank *bank = addBank(QStringLiteral("Bank"), 0);
        // Fills the bank to its limit, leaving no place for the scene that duplicating or making a
        // super scene would add.
        for (int i = 0; i < CTriggerTarget::ScenesPerBank; ++i) {
            auto *scene = new CSceneLive;
            project()->addScene(bank, scene);
        }
        refresh();
        // Built directly on the first scene, without going through the live page.
        auto button = std::make_unique<QTMCButtonScene>(static_cast<CSceneLive *>(bank->at(0)), window(), nullptr);
        std::unique_ptr<QMenu> menu(button->createContextMenu());
        QVERIFY(!entry(menu.get(), QStringLiteral("Duplicate"))->isEnabled());
        QVERIFY(!entry(menu.get(), QStringLiteral("Create Super Scene"))->isEnabled());
        // Shows that the full bank closes those two entries and not the menu as a whole.
        QVERIFY(entry(menu.get(), QStringLiteral("Rename"))->isEnabled());
    }

    void oneCommandRecoloursTheSelection()
    {
        QVERIFY(start());
        CSceneBank *bank = addBank(QStringLiteral("Bank"), 4);
        QList<CSceneLive *> scenes;
        for (int i = 0; i < 3; ++i)
            scenes << static_cast<CSceneLive *>(bank->at(i));
        // The fourth scene stays outside the selection and serves as the control for the colour
        // change.
        selector()->setSelectedScenes(scenes);
        refresh();
        // The menu comes from one button of the selection, yet its colour entry has to act on all
        // three scenes.
        std::unique_ptr<QMenu> menu(buttonOf(scenes.at(0))->createContextMenu());
        QColorListAction *colors = nullptr;
        // The colour entry is found by its class, since it has no label to look for.
        for (QAction *action : menu->actions()) {
            if (auto *list = qobject_cast<QColorListAction *>(action))
                colors = list;
        }
        QVERIFY(colors);
        // addScene() gives all four scenes the same colour, so this is also what the selected ones
        // must return to after the undo.
        const QColor untouched = static_cast<CSceneLive *>(bank->at(3))->color();
        // Emitting the signal takes the place of a click on a colour.
        emit colors->colorChanged(QColor(10, 200, 30));
        // The history was emptied at the start, so a count of 1 means the three scenes were
        // changed by a single command, and one undo restores them.
        QCOMPARE(undoStack()->count(), 1);
        for (CSceneLive *scene : scenes)
            QCOMPARE(scene->color(), QColor(10, 200, 30));
        QCOMPARE(static_cast<CSceneLive *>(bank->at(3))->color(), untouched);
        undoStack()->undo();
        QCOMPARE(scenes.at(1)->color(), untouched);
    }

    void altClickCopiesTheSceneUnlessLocked_data()
    {
        QTest::addColumn<int>("lockIndex");
        // Both locks must stop the copy: index 2 for the page clicked on and index 4 for the page
        // that would receive it.
        QTest::newRow("unlocked") << 0;
        QTest::newRow("CONTROL locked") << 2;
        QTest::newRow("TOUCH locked") << 4;
    }
    void altClickCopiesTheSceneUnlessLocked()
    {
        QFETCH(int, lockIndex);
        QVERIFY(startLocked(lockIndex));
        CSceneBank *bank = addBank(QStringLiteral("Bank"), 1);
        refresh();
        auto *scene = static_cast<CSceneLive *>(bank->at(0));
        QTMCButtonScene *button = buttonOf(scene);
        QVERIFY(button);
        // Attached before the click, because the copy has to make the window announce an update
        // and a refused one must not.
        QSignalSpy views(window(), &QZentrova5MainWindow::updateView);
        const int before = touchCount();
        QTest::mouseClick(button, Qt::LeftButton, Qt::AltModifier, QPoint(10, 10));
        // With Alt held the click must not play the scene, whether or not a copy is made.
        QVERIFY(!project()->isPlayingScene(scene));
        if (lockIndex != 0) {
            QCOMPARE(touchCount(), before);
            QVERIFY(views.isEmpty());
            return;
        }
        QCOMPARE(touchCount(), before + 1);
        auto *touch = dynamic_cast<CZentrovaTouchControl *>(page()->controls().last());
        QVERIFY(touch);
        // The copy takes over the name and colour of the scene.
        QCOMPARE(touch->CTouchControl::name(), scene->name());
        QCOMPARE(touch->controlColor(), scene->color());
        // Exactly one touch mapping must lead to the button; without it the copy would be on the
        // page but play nothing.
        QCOMPARE(QtVexMappingManager::instance()->mappingsForTarget(button, TriggerEventTouch).size(), 1);
        QVERIFY(!views.isEmpty());
        // Reads the newest entry of the history, so the copy is something the user can undo.
        QCOMPARE(undoStack()->text(undoStack()->count() - 1), QStringLiteral("Add New Touch Control"));
    }

    // The copies Alt+click puts on the TOUCH page each list, in their menu's
    // Association List, the scene they play, and only that; so they do
    // again once the project is saved and opened.
    void touchCopiesListTheirScene_data()
    {
        QTest::addColumn<bool>("reopen");
        QTest::newRow("as made") << false;
        QTest::newRow("saved and opened") << true;
    }
    void touchCopiesListTheirScene()
    {
        QFETCH(bool, reopen);
        QVERIFY(start());
        CSceneBank *bank = addBank(QStringLiteral("Bank"), 2);
        refresh();
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(buttonOf(static_cast<CSceneLive *>(bank->at(i))), Qt::LeftButton, Qt::AltModifier,
                              QPoint(10, 10));
        QCOMPARE(touchCount(), 2);
        QTemporaryDir folder;
        // Saving and opening sends the mappings through the file, which shows that they are stored
        // with the project and found again for the right scene.
        if (reopen) {
            const QString path = folder.filePath(QStringLiteral("copies.pxr"));
            QVERIFY(window()->saveProject(path));
            // The scenes and the bank made above are not used after this point; the touch page is
            // asked from the project anew.
            QVERIFY(window()->openProject(path));
            QCOMPARE(touchCount(), 2);
        }
        window()->setActivePage(QZentrova5MainWindow::TouchPage);
        QZentrovaTouchPageWidget *view = window()->getTouchWidget()->tabWidget()->pageWidgetAt(0);
        QVERIFY(view);
        // The association menu is expected of a page in use, not of one being edited.
        QVERIFY(!view->isEditMode());

        // The bank's name "Bank" appears in capitals, and the scene numbers come from addScene(),
        // which counts from 1.
        const QStringList expected[] = {{QStringLiteral("Scene Play BANK: Scene 1")},
                                        {QStringLiteral("Scene Play BANK: Scene 2")}};
        for (int i = 0; i < 2; ++i) {
            QWidget *control = view->controlWidgetOf(page()->controls().at(i));
            QVERIFY(control);
            // The menu needs a window that is really on screen, even if the platform is an
            // offscreen one.
            QVERIFY(QTest::qWaitForWindowExposed(control->window()));
            QStringList menu;
            QStringList rows;
            QString title;
            // Menu and dialog block the mouse calls below in event loops of their own, so a timer
            // has to read and close them from inside. It is declared after the strings its lambda
            // fills and is therefore destroyed before them.
            QTimer poll;
            poll.setInterval(5);
            connect(&poll, &QTimer::timeout, this, [&] {
                if (auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
                    for (QAction *action : popup->actions())
                        menu << action->text();
                    // The entry is chosen by keyboard: it is made the active one and Return
                    // triggers it.
                    popup->setActiveAction(entry(popup, QStringLiteral("Association List...")));
                    QTest::keyClick(popup, Qt::Key_Return);
                    // The timer keeps running, since the dialog opened by the entry is handled by
                    // a later timeout.
                    return;
                }
                QWidget *dialog = QApplication::activeModalWidget();
                if (!dialog || !dialog->isVisible())
                    return;
                // Stopped before the dialog is read and closed, so that no further timeout handles
                // it a second time.
                poll.stop();
                title = dialog->windowTitle();
                if (auto *list = dialog->findChild<QListWidget *>()) {
                    for (int row = 0; row < list->count(); ++row)
                        rows << list->item(row)->text();
                }
                // Ends the dialog's event loop and lets the blocked mouse call return.
                dialog->close();
            });
            poll.start();
            const QPoint centre = control->rect().center();
            QCursor::setPos(control->mapToGlobal(centre));
            QTest::mousePress(control, Qt::RightButton, Qt::NoModifier, centre);
            QTest::mouseRelease(control, Qt::RightButton, Qt::NoModifier, centre);
            // No events are processed between the release and this check, so the menu and the
            // dialog must have come and gone during the two mouse calls.
            QCOMPARE(menu, QStringList{QStringLiteral("Association List...")});
            QCOMPARE(title, QStringLiteral("ASSOCIATION LIST"));
            // The whole list is compared: one row, naming this control's own scene and not the
            // other one.
            QCOMPARE(rows, expected[i]);
        }
    }

    void buttonWithoutSceneOffersNothing()
    {
        QVERIFY(start());
        // A null scene is allowed: the button can be shown and clicked, and its menu still has the
        // entries, but disabled.
        QTMCButtonScene button(nullptr, window(), nullptr);
        button.setGeometry(10, 10, 120, 40);
        button.show();
        QVERIFY(!button.isTouchable());
        std::unique_ptr<QMenu> menu(button.createContextMenu());
        QVERIFY(!entry(menu.get(), QStringLiteral("Add control to Touch view\tAlt+click"))->isEnabled());
        QVERIFY(!entry(menu.get(), QStringLiteral("Export to Steps"))->isEnabled());
        const int before = touchCount();
        QTest::mouseClick(&button, Qt::LeftButton, Qt::AltModifier, QPoint(10, 10));
        // The window is unlocked here, so it is the absence of a scene that prevents the copy.
        QCOMPARE(touchCount(), before);
    }

    void overlayBesideTheStrip()
    {
        QVERIFY(start());
        CSceneBank *bank = addBank(QStringLiteral("Bank"), 1);
        QTMCButtonScene button(static_cast<CSceneLive *>(bank->at(0)), window(), nullptr);
        button.hide();
        // A hidden button has nothing to cover, so its rectangle is null.
        QCOMPARE(button.overlayRect(), QRect());
        button.setGeometry(10, 10, 120, 40);
        button.show();
        const QRect r = button.overlayRect();
        // right() is the last pixel inside the rectangle, hence the extra 1. At a width of 120 it
        // comes to 116 less the strip's width.
        QCOMPARE(r.right(), button.width() - 1 - button.stripWidth() - 2 - 1);
        QCOMPARE(r.top(), 1);
    }

    // --- tab bars ---------------------------------------------------------------------------------

    void syncKeepsOneControlPerTabAndTheirTargets()
    {
        QVERIFY(start());
        // The number is the action type handed to the tab controls; the last check of this test
        // finds it on a control made later.
        QTMCTabBar bar(window(), 33);
        for (const char *text : {"A", "B", "C", "D"})
            bar.addTab(QString::fromLatin1(text));
        QList<CTriggerTarget> targets;
        for (int i = 0; i < 4; ++i)
            targets << CTriggerTarget::fromIndex(10 + i, CTriggerTarget::Bank);
        bar.setTabTargets(targets);
        // The four controls are there without an explicit sync.
        QCOMPARE(bar.tabControlCount(), 4);
        // Two tabs removed at once.
        bar.removeTab(3);
        bar.removeTab(2);
        // A single sync has to drop both surplus controls, from the count and from the bar's
        // sub-controls alike.
        bar.syncOverlayControls();
        QCOMPARE(bar.tabControlCount(), 2);
        QCOMPARE(bar.subControls().size(), 2);
        // A tab added: the kept controls keep their targets.
        bar.addTab(QStringLiteral("E"));
        bar.syncOverlayControls();
        QCOMPARE(bar.tabControlCount(), 3);
        QCOMPARE(bar.tabControl(0)->actionTarget().index, 10);
        QCOMPARE(bar.tabControl(1)->actionTarget().index, 11);
        // The new tab sits where the third one was but must not inherit its target 12: index -1
        // says it has none yet.
        QCOMPARE(bar.tabControl(2)->actionTarget().index, -1);
        QCOMPARE(bar.tabControl(2)->tabIndex(), 2);
        QCOMPARE(bar.tabControl(2)->actionType(), 33);
    }

    void hiddenTabHasNoOverlay()
    {
        // The bar's own rectangle is the screens' to measure, as in the program.
        CTriggerMappingControlOverlay::installFactory();
        // The screen is set for the whole program, so it is taken away even when a check returns
        // early. Declared before the bar, the guard runs after the bar is destroyed.
        const auto uninstall = qScopeGuard([] { CTriggerMappingControl::setScreen(nullptr); });
        QVERIFY(start());
        QTMCTabBar bar(window(), 33);
        bar.addTab(QStringLiteral("A"));
        bar.addTab(QStringLiteral("B"));
        bar.syncOverlayControls();
        bar.setGeometry(0, 0, 300, 40);
        bar.show();
        // Taken while the tab is still visible, so the null rectangle further down is due to the
        // hiding and not to a tab that never had one.
        QCOMPARE(bar.tabControl(1)->overlayRect(), bar.tabPaintRect(1));
        bar.setTabVisible(1, false);
        QCOMPARE(bar.tabControl(1)->overlayRect(), QRect());
        // Hiding one tab must not take the bar's own overlay away.
        QVERIFY(!bar.overlayRect().isNull());
    }

    void tabMenuLendsTheTouchEntry_data()
    {
        QTest::addColumn<int>("lockIndex");
        QTest::newRow("unlocked") << 0;
        QTest::newRow("locked") << 2;
    }
    void tabMenuLendsTheTouchEntry()
    {
        QFETCH(int, lockIndex);
        QVERIFY(startLocked(lockIndex));
        // Group Select: a group action keeps its target without the group.
        QTMCTabBar bar(window(), 30);
        bar.addMenuAction(QGroupTabBar::RenameAction, QStringLiteral("Rename"));
        bar.addTab(QStringLiteral("Bank 1"));
        bar.addTab(QStringLiteral("Bank 2"));
        bar.setTabTargets(groupTargets());
        bar.setGeometry(0, 0, 300, 40);
        bar.show();
        // Counted before the menu opens, to find out afterwards whether the borrowed touch entry
        // was taken out again.
        const int own = bar.menu()->actions().size();
        QStringList seen;
        bool enabled = false;
        const int before = touchCount();
        // Opening the menu blocks the sendEvent() below, so this is queued beforehand and runs
        // inside the menu's event loop.
        QTimer::singleShot(0, this, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions())
                seen << action->text();
            QAction *touch = entry(menu, QStringLiteral("Add control to Touch view\tAlt+click"));
            enabled = touch && touch->isEnabled();
            if (enabled)
                touch->trigger();
            // Closed in either case, or the call waiting for the menu would not return.
            menu->close();
        });
        const QPoint at = bar.tabRect(1).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, bar.mapToGlobal(at));
        QCoreApplication::sendEvent(&bar, &event);
        // The entry is offered under the lock too, but disabled, so its presence and its state are
        // checked separately.
        QVERIFY(seen.contains(QStringLiteral("Add control to Touch view\tAlt+click")));
        QCOMPARE(enabled, lockIndex == 0);
        // Once closed the menu holds only its own entries again.
        QCOMPARE(bar.menu()->actions().size(), own);
        QCOMPARE(touchCount(), before + (lockIndex == 0 ? 1 : 0));
        if (lockIndex == 0) {
            // The menu was opened over the second tab, so the copy carries that tab's name, and
            // the mapping belongs to its control rather than to the bar.
            QCOMPARE(page()->controls().last()->name(), QStringLiteral("Bank 2"));
            QCOMPARE(QtVexMappingManager::instance()->mappingsForTarget(bar.tabControl(1), TriggerEventTouch).size(), 1);
        }

        // Beside the tabs: no menu.
        seen.clear();
        const QPoint beside(295, 20);
        QContextMenuEvent outside(QContextMenuEvent::Mouse, beside, bar.mapToGlobal(beside));
        QCoreApplication::sendEvent(&bar, &outside);
        QVERIFY(seen.isEmpty());
    }

    void altClickOnATabCopiesIt()
    {
        QVERIFY(start());
        QTMCTabBar bar(window(), 30);
        bar.addTab(QStringLiteral("Front"));
        bar.addTab(QStringLiteral("Back"));
        bar.setTabTargets(groupTargets());
        bar.setGeometry(0, 0, 300, 40);
        bar.show();
        const int before = touchCount();
        // The shortcut makes the same copy as the menu entry, here from the first tab, whose text
        // becomes the name.
        QTest::mouseClick(&bar, Qt::LeftButton, Qt::AltModifier, bar.tabRect(0).center());
        QCOMPARE(touchCount(), before + 1);
        QCOMPARE(page()->controls().last()->name(), QStringLiteral("Front"));
        QCOMPARE(QtVexMappingManager::instance()->mappingsForTarget(bar.tabControl(0), TriggerEventTouch).size(), 1);
        QCOMPARE(bar.currentIndex(), 0);
    }
};

// The macro from LiveRig.h selects the offscreen platform before it creates the application
// object, because Qt reads that variable while the object is built.
LIVE_TEST_MAIN(tst_MappableSceneButtonAndTabs)

#include "tst_MappableSceneButtonAndTabs.moc"
