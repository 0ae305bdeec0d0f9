/*
 * Drives the touch container inside a real main window. Each case opens the window through the
 * shared rig, reaches the container and its page tabs through that window, and leaves the closing
 * to cleanup(). One test reads the state of the column's buttons under different edit locks; the
 * other builds two dock areas, clicks detach and follows the same docks into a floating window and
 * back. The entry point has to choose the platform plugin before it creates the application.
 */
#include "TouchWindowRig.h"

#include "QControlPanelHideButton.h"
#include "QPXR5AdvancedPushButton.h"
#include "ZenTestMain.h"

#include <qtadvanceddocking/DockAreaWidget.h>
#include <qtadvanceddocking/DockContainerWidget.h>
#include <qtadvanceddocking/DockManager.h>
#include <qtadvanceddocking/DockWidget.h>
#include <qtadvanceddocking/FloatingDockContainer.h>

#include <QPushButton>

// The TOUCH page's frame around the page tabs in the running program: its
// button column and what the main window's state does to it.
class tst_TouchContainer : public MainWindowTestCase
{
    Q_OBJECT

    QTouchWidget *container() const { return m_rig.window->getTouchWidget(); }
    QTouchTabWidget *tabs() const { return container()->tabWidget(); }

private slots:
    // Qt Test calls this after each data row, also after a failed check, so the next row starts
    // without the last row's window.
    void cleanup() { m_rig.close(); }

    // The edit lock on TOUCH keeps the pages in the window: only detaching
    // is off.
    void lockDisablesDetachOnly_data()
    {
        QTest::addColumn<int>("lockIndex");
        QTest::addColumn<bool>("detach");
        QTest::newRow("unlocked") << 0 << true;
        QTest::newRow("TOUCH locked") << 4 << false;
        // The counter-check: a lock on another page must leave detach enabled.
        QTest::newRow("CONTROL locked") << 2 << true;
    }

    void lockDisablesDetachOnly()
    {
        QFETCH(int, lockIndex);
        QFETCH(bool, detach);
        // lockIndex doubles as the switch: 0 takes the plain open(), 2 and 4 go to openLocked()
        // with the settings text.
        QVERIFY(lockIndex ? m_rig.openLocked(lockIndex, "[General]\nLockEditMode=false\n") : m_rig.open());
        container()->refresh();
        QCOMPARE(container()->detachButton()->isEnabled(), detach);
        QVERIFY(container()->fullScreenButton()->isEnabled());
        QVERIFY(container()->hidePanelButton()->isEnabled());
        QCOMPARE(container()->detachButton()->toolTip(), QStringLiteral("Detach Window"));
    }

    // Detach takes every page, in their areas, into one window; the TOUCH
    // page is left empty and its button goes until the window is closed.
    void detachTakesEveryPage_data()
    {
        QTest::addColumn<int>("side");
        QTest::newRow("beside") << int(ads::RightDockWidgetArea);
        QTest::newRow("below") << int(ads::BottomDockWidgetArea);
    }

    void detachTakesEveryPage()
    {
        QFETCH(int, side);
        // Three pages are the least that give one area with two tabs and a second area beside or
        // below it.
        QVERIFY(openTouchPages(m_rig, 3));
        ads::CDockWidget *a = tabs()->pageDocks().at(0);
        ads::CDockWidget *b = tabs()->pageDocks().at(1);
        ads::CDockWidget *c = tabs()->pageDocks().at(2);
        // Two areas: c beside or below a and b.
        tabs()->dockManager()->addDockWidget(ads::DockWidgetArea(side), c);
        QCoreApplication::processEvents();
        // The second tab is made current, so a detach that fell back to the first tab would fail
        // the currentDockWidget() check below.
        b->setAsCurrentTab();
        QCOMPARE(tabs()->dockManager()->dockAreaCount(), 2);
        QPushButton *touchButton = m_rig.window->pageButton(QZentrova5MainWindow::TouchPage);
        QVERIFY(touchButton->isVisible());

        QTest::mouseClick(container()->detachButton(), Qt::LeftButton);
        QCOMPARE(tabs()->dockManager()->dockAreaCount(), 0);
        ads::CFloatingDockContainer *floating = a->dockContainer()->floatingWidget();
        QVERIFY(floating);
        QVERIFY(floating->isVisible());
        // One shared container proves a single window; three windows would each have a container
        // of their own.
        QCOMPARE(b->dockContainer(), a->dockContainer());
        QCOMPARE(c->dockContainer(), a->dockContainer());
        QCOMPARE(a->dockContainer()->dockAreaCount(), 2);
        QCOMPARE(a->dockAreaWidget(), b->dockAreaWidget());
        QVERIFY(c->dockAreaWidget() != a->dockAreaWidget());
        QCoreApplication::processEvents();
        // Both rectangles are mapped into the floating window's coordinates, since an area's own
        // position is relative to its parent.
        const QRect first(a->dockAreaWidget()->mapTo(floating, QPoint()), a->dockAreaWidget()->size());
        const QRect second(c->dockAreaWidget()->mapTo(floating, QPoint()), c->dockAreaWidget()->size());
        // QRect::bottom() is top + height - 1: an area at 0 with height 100 ends at 99, so a
        // neighbour starting at 100 passes.
        if (side == ads::BottomDockWidgetArea)
            QVERIFY2(second.top() >= first.bottom(), qPrintable(QStringLiteral("%1 %2").arg(first.bottom()).arg(second.top())));
        else
            QVERIFY2(second.left() >= first.right(), qPrintable(QStringLiteral("%1 %2").arg(first.right()).arg(second.left())));
        QCOMPARE(a->dockAreaWidget()->currentDockWidget(), b);
        QVERIFY(floating->minimumWidth() >= 600 && floating->minimumHeight() >= 300);
        QVERIFY(!touchButton->isVisible());

        floating->close();
        for (ads::CDockWidget *dock : {a, b, c})
            QCOMPARE(dock->dockContainer(), static_cast<ads::CDockContainerWidget *>(tabs()->dockManager()));
        QVERIFY(touchButton->isVisible());
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Qt reads this variable while the application object is constructed; set later, it would have
    // no effect.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_TouchContainer test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_TouchContainer.moc"
