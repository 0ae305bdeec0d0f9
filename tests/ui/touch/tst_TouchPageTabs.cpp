/*
 * Exercises the tab strip and dock arrangement that show the project's touch pages in the main
 * window, together with the undo steps, zoom steps and saved state that go with them. start()
 * gives each test a known set of pages, a refreshed window and an empty undo stack, so it has to
 * succeed before anything else is read. From there a test acts on a dock, its tab or the tab
 * widget, and then compares three things that must agree: the page order in the project, the docks
 * on screen and the undo stack. Later tests take the arrangement through a byte array and through
 * a project file, and check it with outside XML tools where these are installed.
 */
#include "../main/MainWindowRig.h"

#include "CZentrovaTouchPage.h"
#include "QTouchPageHolder.h"
#include "QTouchTabWidget.h"
#include "QTouchWidget.h"
#include "QVexUndoCommand.h"
#include "QZentrovaTouchPageWidget.h"
#include "TouchCommands.h"
#include "ZenTestMain.h"

#include <qtadvanceddocking/DockAreaTabBar.h>
#include <qtadvanceddocking/DockAreaTitleBar.h>
#include <qtadvanceddocking/DockAreaWidget.h>
#include <qtadvanceddocking/DockManager.h>
#include <qtadvanceddocking/DockWidget.h>
#include <qtadvanceddocking/DockWidgetTab.h>
#include <qtadvanceddocking/FloatingDockContainer.h>
#include <qtadvanceddocking/DockContainerWidget.h>

#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include "QPXR5AdvancedPushButton.h"
#include <QSlider>
#include <QUndoStack>

// The TOUCH page's dockable page tabs in the running program.
class tst_TouchPageTabs : public MainWindowTestCase
{
    Q_OBJECT

    CZentrova5Project *project() const { return CZentrova5Project::instance(); }
    QTouchTabWidget *tabs() const { return m_rig.window->getTouchWidget()->tabWidget(); }

    // A window on the TOUCH page with pages of these names only.
    bool start(const QStringList &names, bool locked = false)
    {
        const QByteArray ini("[General]\nLockEditMode=false\n");
        // The lock has to be chosen while the window is being opened, so a locked test takes
        // another way in with the same settings text.
        if (!(locked ? m_rig.openLocked(4, ini) : m_rig.open(ini)))
            return false;
        m_rig.window->setActivePage(QZentrova5MainWindow::TouchPage);
        // Empties the project page by page from the front. This goes through the project and not
        // through deletePage(), which refuses to delete the last page. The window is refreshed
        // before the page is deleted, so that no view still shows the page when it goes.
        while (project()->touchPageCount() > 0) {
            CTouchPage *page = project()->touchPageAt(0);
            project()->removeTouchPageAt(0);
            m_rig.window->OnUpdateView();
            delete page;
        }
        for (const QString &name : names)
            project()->appendTouchPage(project()->createTouchPage(name));
        m_rig.window->OnUpdateView();
        // Tests count undo steps from zero, so whatever opening and filling the project left on
        // the stack is dropped.
        undoStack()->clear();
        // One dock per name means the refresh has built the tabs, so callers may index pageDocks()
        // up to the number of names they passed.
        return tabs()->pageDocks().size() == names.size();
    }

    // Reads the order from the project, not from the tabs; moveTab() compares both because a moved
    // tab has to move its page as well.
    QStringList pageNames() const
    {
        QStringList names;
        for (int i = 0; i < project()->touchPageCount(); ++i)
            names << project()->touchPageAt(i)->name();
        return names;
    }

    // The tab texts of an area, left to right.
    static QStringList tabTexts(ads::CDockAreaWidget *area)
    {
        QStringList texts;
        for (ads::CDockWidget *dock : area->dockWidgets())
            texts << dock->windowTitle();
        return texts;
    }

private slots:
    // Dock names stay unique over the names given so far.
    void dockNames_data()
    {
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QStringList>("docks");
        // The number counts on until a name is free: the third Page finds both Page and Page (2)
        // taken and becomes Page (3).
        QTest::newRow("three Page") << QStringList{"Page", "Page", "Page"}
                                    << QStringList{"Page", "Page (2)", "Page (3)"};
        // The second page has already taken the dock name Page (2), so the third, whose real name
        // that is, gets a suffix of its own and becomes Page (2) (2).
        QTest::newRow("Page, Page, Page (2)") << QStringList{"Page", "Page", "Page (2)"}
                                              << QStringList{"Page", "Page (2)", "Page (2) (2)"};
        // A number in a page's own name reserves nothing else: after Page (3) the plain name Page
        // is still free and is used unchanged.
        QTest::newRow("numbered first") << QStringList{"Page (3)", "Page"} << QStringList{"Page (3)", "Page"};
        QTest::newRow("distinct") << QStringList{"A", "B"} << QStringList{"A", "B"};
    }

    void dockNames()
    {
        QFETCH(QStringList, pages);
        QVERIFY(start(pages));
        QStringList names;
        for (ads::CDockWidget *dock : tabs()->pageDocks())
            names << dock->objectName();
        // Compares with the docks column of the current row. Object names carry the suffixes,
        // because the docking library needs them to tell docks apart.
        QTEST(names, "docks");
        // Each dock carries the index of its page as a property, counted from 0; zoomSteps() uses
        // it to get from an area's current dock to the page widget.
        QCOMPARE(tabs()->pageDocks().first()->property("TouchPageIndex").toInt(), 0);
        QCOMPARE(tabs()->pageDocks().last()->property("TouchPageIndex").toInt(), pages.size() - 1);
    }

    // A tab dragged from the first place to the third is one step.
    void moveTab()
    {
        QVERIFY(start({"A", "B", "C"}));
        ads::CDockAreaWidget *area = tabs()->pageDocks().first()->dockAreaWidget();
        QVERIFY(area);
        QCOMPARE(tabTexts(area), (QStringList{"A", "B", "C"}));
        // Stands in for a mouse drag by sending the tab bar's own signal with the old and the new
        // place. A leaves place 0 and lands at place 2, which gives B, C, A.
        emit area->titleBar()->tabBar()->tabMoved(0, 2);
        QCOMPARE(pageNames(), (QStringList{"B", "C", "A"}));
        QCOMPARE(tabTexts(area), (QStringList{"B", "C", "A"}));
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Move Touch page"));
        // Undo has to put back the project order and the tab order together; the loop below then
        // checks that each page widget shows the page at its own index.
        undoStack()->undo();
        QCOMPARE(pageNames(), (QStringList{"A", "B", "C"}));
        QCOMPARE(tabTexts(area), (QStringList{"A", "B", "C"}));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(tabs()->pageWidgetAt(i)->page(), project()->touchPageAt(i));
    }

    // The last page stays.
    void deleteNeedsTwoPages_data()
    {
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("one page") << QStringList{"Only"} << false;
        QTest::newRow("two pages") << QStringList{"One", "Two"} << true;
    }

    void deleteNeedsTwoPages()
    {
        QFETCH(QStringList, pages);
        QFETCH(bool, enabled);
        QVERIFY(start(pages));
        ads::CDockWidget *dock = tabs()->pageDocks().first();
        QStringList shown;
        // The list of entries is read straight after the menu is requested, so the menu must have
        // opened and closed within that one call. The timer does this from inside: it fires every
        // 5 ms, does nothing until a popup is active, then notes the entries and closes the menu.
        auto *poll = new QTimer(this);
        poll->setInterval(5);
        connect(poll, &QTimer::timeout, this, [poll, &shown] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            // Stopped before the menu is closed, so that a later tick cannot add the entries a
            // second time.
            poll->stop();
            poll->deleteLater();
            for (QAction *action : menu->actions())
                shown << action->text() + (action->isEnabled() ? "" : " (off)");
            menu->close();
        });
        poll->start();
        // Asks for the context menu as a right click on the tab would; the position is in the
        // tab's own coordinates.
        emit dock->tabWidget()->customContextMenuRequested(QPoint(5, 5));
        QCOMPARE(shown, (QStringList{enabled ? "Delete" : "Delete (off)", "Rename", "Duplicate"}));
        // Called directly, past the disabled menu entry, so the function itself has to refuse.
        // With one page the count stays 1 and no undo step appears; with two pages the count falls
        // from 2 to 1 and one step is added.
        tabs()->deletePage(dock);
        QCOMPARE(project()->touchPageCount(), enabled ? pages.size() - 1 : pages.size());
        QCOMPARE(undoStack()->count(), enabled ? 1 : 0);
        QCOMPARE(tabs()->pageDocks().size(), project()->touchPageCount());
    }

    // The saved steps go to the pages in order; pages beyond keep theirs.
    void zoomSteps()
    {
        QVERIFY(start({"A", "B", "C"}));
        // Set beforehand so that a page the text does not reach can be told apart: two numbers for
        // three pages leave the third at 4, and reading the steps back gives 2,-1,4.
        tabs()->pageWidgetAt(2)->setZoomStep(4);
        tabs()->setZoomSteps(QStringLiteral("2,-1"));
        QCOMPARE(tabs()->pageWidgetAt(0)->zoomStep(), 2);
        QCOMPARE(tabs()->pageWidgetAt(1)->zoomStep(), -1);
        QCOMPARE(tabs()->pageWidgetAt(2)->zoomStep(), 4);
        QCOMPARE(tabs()->zoomStepsText(), QStringLiteral("2,-1,4"));
        // The area's slider shows its current page's step.
        ads::CDockAreaWidget *area = tabs()->pageDocks().first()->dockAreaWidget();
        auto *slider = area->titleBar()->findChild<QSlider *>(QStringLiteral("ZoomSlider"));
        QVERIFY(slider);
        // Which of the three tabs is current is not assumed; the dock's index property leads to
        // the page widget that belongs to the slider.
        const int current = area->currentDockWidget()->property("TouchPageIndex").toInt();
        QCOMPARE(slider->value(), tabs()->pageWidgetAt(current)->zoomStep());
        // The slider drives the current page.
        slider->setValue(-3);
        QCOMPARE(tabs()->pageWidgetAt(current)->zoomStep(), -3);
    }

    // A saved arrangement comes back after pages were renamed: the library
    // finds docks by the names they were added under.
    void restoreAfterRename()
    {
        QVERIFY(start({"A", "B", "C"}));
        // The pointer stays good through the renames and restores below, which change the dock's
        // name and place but not the dock itself.
        ads::CDockWidget *b = tabs()->pageDocks().at(1);
        // Gives B an area of its own on the right while A and C stay together, hence two areas.
        tabs()->dockManager()->addDockWidget(ads::RightDockWidgetArea, b);
        QCOMPARE(tabs()->dockManager()->dockAreaCount(), 2);
        // Taken before the renames, so this state lists the docks under their first names.
        const QByteArray split = tabs()->saveDockState();
        pushUndoCommand(new RenameTouchPageCommand(0, QStringLiteral("Intro"), tabs()));
        pushUndoCommand(new RenameTouchPageCommand(1, QStringLiteral("Band"), tabs()));
        // The object name follows the page name. The docking library writes object names into its
        // saved state, so a state saved from now on has to contain Band.
        QCOMPARE(tabs()->pageDocks().at(1)->objectName(), QStringLiteral("Band"));
        const QByteArray renamed = tabs()->saveDockState();
        QVERIFY(renamed.contains("Band"));

        // All back in one area, then the arrangement saved after the rename.
        tabs()->dockManager()->addDockWidgetTabToArea(b, tabs()->pageDocks().first()->dockAreaWidget());
        // Shows that the split is really gone, so that the two areas counted after the restore can
        // come only from the saved state.
        QCOMPARE(tabs()->dockManager()->dockAreaCount(), 1);
        tabs()->restoreDockState(renamed);
        QCOMPARE(tabs()->dockManager()->dockAreaCount(), 2);
        // The area count alone would not reveal a dock that was not matched by name, so each one
        // is checked for an area and for being open.
        for (ads::CDockWidget *dock : tabs()->pageDocks())
            QVERIFY(dock->dockAreaWidget() && !dock->isClosed());
        QVERIFY(tabs()->pageDocks().at(1)->dockAreaWidget() != tabs()->pageDocks().at(0)->dockAreaWidget());
        // And the one saved before.
        tabs()->restoreDockState(split);
        // The older state still speaks of A and B, while those docks are now Intro and Band. It
        // must find the same docks under their former names, or renaming a page would spoil
        // arrangements saved earlier.
        QCOMPARE(tabs()->dockManager()->dockAreaCount(), 2);

        // A page floated away comes back into the view.
        tabs()->pageDocks().at(2)->setFloating();
        QVERIFY(tabs()->pageDocks().at(2)->isFloating());
        tabs()->attachAllPages();
        QVERIFY(!tabs()->pageDocks().at(2)->isFloating());
        // The dock manager is itself the main dock container, so a page is back in the view when
        // its container is the manager. The cast gives QCOMPARE the same type on both sides.
        QCOMPARE(tabs()->pageDocks().at(2)->dockContainer(), static_cast<ads::CDockContainerWidget *>(tabs()->dockManager()));
    }

    // Pages floated until no area is left take the TOUCH button with them;
    // closing a floating window brings its page back, and the button.
    void lastAreaHidesTouchButton()
    {
        QVERIFY(start({"A", "B"}));
        QPushButton *button = m_rig.window->pageButton(QZentrova5MainWindow::TouchPage);
        QVERIFY(button);
        QVERIFY(button->isVisible());
        ads::CDockWidget *a = tabs()->pageDocks().at(0);
        ads::CDockWidget *b = tabs()->pageDocks().at(1);
        // With A floated, B still holds the one docked area, so the button must stay.
        a->setFloating();
        QVERIFY(button->isVisible());
        b->setFloating();
        QCOMPARE(tabs()->dockManager()->dockAreaCount(), 0);
        QVERIFY(!button->isVisible());
        // The window cannot remain on a page whose button has gone, so it has moved to the Control
        // page.
        QCOMPARE(m_rig.window->activePage(), int(QZentrova5MainWindow::ControlPage));
        QVERIFY(b->isFloating());
        QVERIFY(b->dockContainer()->floatingWidget());
        // Closing the floating window must not close the page in it: B returns to the manager, an
        // area exists again and the button reappears. A is still floating until attachAllPages()
        // is called.
        b->dockContainer()->floatingWidget()->close();
        QVERIFY(!b->isFloating());
        QCOMPARE(b->dockContainer(), static_cast<ads::CDockContainerWidget *>(tabs()->dockManager()));
        QVERIFY(button->isVisible());
        tabs()->attachAllPages();
        QVERIFY(!a->isFloating());
    }

    // The state written into the project file is XML an independent reader
    // takes, with the library's root.
    void savedStateIsXml()
    {
        QVERIFY(start({"A", "B"}));
        QByteArray state = tabs()->saveDockState();
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("state.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(state);
        // QFile buffers its writes, so the file has to be closed before another process reads it.
        file.close();
        QProcess lint;
        // With --noout the tool only parses; exit code 0 means that the text is well-formed XML.
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file.fileName()});
        if (!lint.waitForStarted(5000))
            QSKIP("xmllint is not installed");
        QVERIFY(lint.waitForFinished(10000));
        QCOMPARE(lint.exitCode(), 0);
        QXmlStreamReader reader(state);
        reader.readNextStartElement();
        QCOMPARE(reader.name().toString(), QStringLiteral("QtAdvancedDockingSystem"));
    }

    // Arrangement and zoom steps go into the project file and come back.
    void projectFileRoundTrip()
    {
        QVERIFY(start({"A", "B", "C"}));
        // Puts C in an area of its own, so the file has an arrangement that differs from the
        // single area start() gives.
        tabs()->dockManager()->addDockWidget(ads::RightDockWidgetArea, tabs()->pageDocks().at(2));
        tabs()->setZoomSteps(QStringLiteral("2,-1,4"));
        const QString path = m_rig.dir.filePath(QStringLiteral("touch.pxr"));
        QVERIFY(m_rig.window->saveProject(path));

        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader saved(&file);
        QString hex;
        QString zooms;
        // Nothing is skipped here, so the loop steps from each element into its first child and
        // ends at the first closing tag. CONFIGURATION is therefore found only if no element
        // closes before it; otherwise both texts stay empty and the checks below fail.
        while (saved.readNextStartElement()) {
            if (saved.name() == QLatin1String("CONFIGURATION")) {
                hex = saved.attributes().value(QLatin1String("TOUCH_DOCK_MANAGER")).toString();
                zooms = saved.attributes().value(QLatin1String("TOUCH_ZOOMS")).toString();
                break;
            }
        }
        QCOMPARE(zooms, QStringLiteral("2,-1,4"));
        QVERIFY(!hex.isEmpty());
        // Python's reading of the hex text, and xmllint's of the state.
        QTemporaryDir dir;
        const QString state = dir.filePath(QStringLiteral("state.xml"));
        QProcess python;
        // Turns the hex text back into bytes and writes them to the state file. Bytes that begin
        // with < are taken as plain XML; others are taken as qCompress() data, where a four-byte
        // length precedes the zlib stream, hence the slice from byte 4.
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys,zlib\nb=bytes.fromhex(sys.argv[1])\n"
                                     "b=b if b.lstrip().startswith(b'<') else zlib.decompress(b[4:])\n"
                                     "open(sys.argv[2],'wb').write(b)"),
                      hex, state});
        if (!python.waitForStarted(5000))
            QSKIP("python3 is not installed");
        QVERIFY(python.waitForFinished(10000));
        QCOMPARE(python.exitCode(), 0);
        QProcess lint;
        // The XPath expression prints the name of the root element, so this run checks both that
        // the state is well formed and that it has the library's root.
        lint.start(QStringLiteral("xmllint"), {QStringLiteral("--noout"), QStringLiteral("--xpath"),
                                               QStringLiteral("name(/*)"), state});
        if (!lint.waitForStarted(5000))
            QSKIP("xmllint is not installed");
        QVERIFY(lint.waitForFinished(10000));
        QCOMPARE(lint.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(lint.readAllStandardOutput()).trimmed(), QStringLiteral("QtAdvancedDockingSystem"));

        // Back in one area and zoomed otherwise, then the file again.
        tabs()->attachAllPages();
        // One area and zero steps are the opposite of what was saved, so two areas and 2,-1,4
        // afterwards can come only from the file.
        tabs()->dockManager()->addDockWidgetTabToArea(tabs()->pageDocks().at(2),
                                                      tabs()->pageDocks().at(0)->dockAreaWidget());
        tabs()->setZoomSteps(QStringLiteral("0,0,0"));
        QVERIFY(m_rig.window->openProject(path));
        // The TOUCH page is chosen again so that the checks do not depend on which page the window
        // shows after opening a project.
        m_rig.window->setActivePage(QZentrova5MainWindow::TouchPage);
        QCOMPARE(pageNames(), (QStringList{"A", "B", "C"}));
        QCOMPARE(tabs()->zoomStepsText(), QStringLiteral("2,-1,4"));
        QCOMPARE(tabs()->dockManager()->dockAreaCount(), 2);
        // Docks are fetched anew after opening the project; no dock pointer from before is used
        // again.
        QVERIFY(tabs()->pageDocks().at(2)->dockAreaWidget() != tabs()->pageDocks().at(0)->dockAreaWidget());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(tabs()->pageWidgetAt(i)->page(), project()->touchPageAt(i));
    }

    // A drag that rests on a tab for a second opens it; one that leaves not.
    void hoverOpensTab()
    {
        QVERIFY(start({"A", "B"}));
        ads::CDockWidget *a = tabs()->pageDocks().at(0);
        ads::CDockWidget *b = tabs()->pageDocks().at(1);
        ads::CDockAreaWidget *area = a->dockAreaWidget();
        // A is made current first, otherwise the switch to B would prove nothing.
        area->setCurrentDockWidget(a);
        QMimeData data;
        data.setText(QStringLiteral("control"));
        // No real drag runs; the enter and leave events are sent straight to the tab. The event
        // only points to the mime data, which therefore has to live as long as the event is used.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(b->tabWidget(), &enter);
        QVERIFY(tabs()->hoverTimer()->isActive());
        QCOMPARE(tabs()->hoverTimer()->interval(), 1000);
        QDragLeaveEvent leave;
        QApplication::sendEvent(b->tabWidget(), &leave);
        // Leaving must stop the timer and not merely ignore its result, or the tab would still
        // open after the drag had moved on.
        QVERIFY(!tabs()->hoverTimer()->isActive());
        QCOMPARE(area->currentDockWidget(), a);

        QApplication::sendEvent(b->tabWidget(), &enter);
        // The wait of 3000 ms leaves ample room for the timer's 1000 ms, and ends as soon as B is
        // current.
        QTRY_COMPARE_WITH_TIMEOUT(area->currentDockWidget(), b, 3000);
    }

    // Under the TOUCH lock docks neither move nor float, and EDIT is off.
    void lockedTouchPage()
    {
        QVERIFY(start({"A", "B"}, true));
        for (ads::CDockWidget *dock : tabs()->pageDocks()) {
            // The docking library consults these flags when a tab is dragged, so clearing them on
            // each dock is what holds it in place.
            QVERIFY(!dock->features().testFlag(ads::CDockWidget::DockWidgetMovable));
            QVERIFY(!dock->features().testFlag(ads::CDockWidget::DockWidgetFloatable));
        }
        ads::CDockAreaWidget *area = tabs()->pageDocks().first()->dockAreaWidget();
        auto *edit = area->titleBar()->findChild<QPushButton *>(QStringLiteral("EditTouchButton"));
        QVERIFY(edit);
        QVERIFY(!edit->isEnabled());
    }

    // EDIT switches the area's current page and its properties area.
    void editSwitch()
    {
        QVERIFY(start({"A"}));
        ads::CDockAreaWidget *area = tabs()->pageDocks().first()->dockAreaWidget();
        auto *edit = area->titleBar()->findChild<QPushButton *>(QStringLiteral("EditTouchButton"));
        QVERIFY(edit && edit->isEnabled());
        QTest::mouseClick(edit, Qt::LeftButton);
        QVERIFY(tabs()->pageWidgetAt(0)->isEditMode());
        // isHidden() reports whether the area itself was hidden, regardless of whether its parents
        // are on screen.
        QVERIFY(!tabs()->holderAt(0)->propertiesScrollArea()->isHidden());
        // A refresh with true ends edit mode, and the button must follow so that its checked state
        // does not contradict the page.
        tabs()->refreshPages(true);
        QVERIFY(!tabs()->pageWidgetAt(0)->isEditMode());
        QVERIFY(!edit->isChecked());
    }

    // Renaming through the tab's own editor is an undo step.
    void renameInTab()
    {
        QVERIFY(start({"A", "B"}));
        ads::CDockWidget *dock = tabs()->pageDocks().at(1);
        tabs()->renamePage(dock);
        auto *edit = dock->tabWidget()->findChild<QLineEdit *>(QStringLiteral("TouchTabRename"));
        QVERIFY(edit);
        // The old name is selected when the editor opens, so the typed text replaces it and does
        // not extend it.
        QCOMPARE(edit->selectedText(), QStringLiteral("B"));
        QTest::keyClicks(edit, QStringLiteral("Encore"));
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(pageNames(), (QStringList{"A", "Encore"}));
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(dock->windowTitle(), QStringLiteral("Encore"));
        undoStack()->undo();
        QCOMPARE(pageNames(), (QStringList{"A", "B"}));
        QCOMPARE(dock->windowTitle(), QStringLiteral("B"));
        // Escape keeps the name.
        tabs()->renamePage(dock);
        // Looked up afresh, because the earlier pointer belongs to the edit that Return has
        // finished.
        edit = dock->tabWidget()->findChild<QLineEdit *>(QStringLiteral("TouchTabRename"));
        QVERIFY(edit);
        QTest::keyClicks(edit, QStringLiteral("X"));
        QTest::keyClick(edit, Qt::Key_Escape);
        QCOMPARE(pageNames(), (QStringList{"A", "B"}));
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Has to be set before the application exists, since Qt loads its platform plugin during
    // construction; no display is needed then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_TouchPageTabs test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_TouchPageTabs.moc"
