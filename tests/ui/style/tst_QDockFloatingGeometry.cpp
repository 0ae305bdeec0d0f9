/*
 * Tears a dock panel off its main window, hides and shows the floating window, and checks that
 * QDockFloatingGeometry restores the saved geometry. install() comes right after the dock manager
 * is made, before a panel floats. Hiding saves the place under a key made from the window title,
 * showing reads it back, and Ctrl held at that moment skips the restore.
 */
#include "QDockFloatingGeometry.h"
#include "QGlobalIni.h"
#include "ZenTestMain.h"

#include <qtadvanceddocking/DockManager.h>
#include <qtadvanceddocking/DockWidget.h>
#include <qtadvanceddocking/FloatingDockContainer.h>

#include <QLabel>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QtTest>

// Torn-off panels come back where the user left them.
class tst_QDockFloatingGeometry : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QGlobalIni::setFilePath(m_dir.filePath(QStringLiteral("_global.ini")));
    }
    void cleanupTestCase() { QGlobalIni::setFilePath(QString()); }

    void floatingWindowKeepsItsPlace()
    {
        QMainWindow window;
        auto *manager = new ads::CDockManager(&window);
        QVERIFY(QDockFloatingGeometry::install(manager));
        auto *panel = new ads::CDockWidget(QStringLiteral("Fixture list"));
        panel->setWidget(new QLabel(QStringLiteral("fixtures")));
        manager->addDockWidget(ads::LeftDockWidgetArea, panel);
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        panel->setFloating();
        ads::CFloatingDockContainer *floating = panel->dockContainer()->floatingWidget();
        QVERIFY(floating);
        QTRY_VERIFY(floating->isVisible());
        floating->setGeometry(123, 77, 320, 240);
        // Read back instead of repeating the numbers, as the window system may adjust the
        // requested rectangle.
        const QRect placed = floating->geometry();
        QCOMPARE(floating->windowTitle(), QStringLiteral("Fixture list"));
        floating->hide();
        // The key is the title in lower case without its space: "Fixture list" becomes
        // "fixturelist".
        QVERIFY(QGlobalIni().contains(QStringLiteral("window/fixturelistPos")));

        // Moved while hidden, so the place after show() can come only from the saved value.
        floating->setGeometry(400, 300, 200, 150);
        floating->show();
        QCOMPARE(floating->geometry(), placed);
    }

    void ctrlSkipsTheRestore_data()
    {
        QTest::addColumn<bool>("ctrl");
        QTest::newRow("restored") << false;
        QTest::newRow("Ctrl held") << true;
    }

    void ctrlSkipsTheRestore()
    {
        QFETCH(bool, ctrl);
        QMainWindow window;
        auto *manager = new ads::CDockManager(&window);
        QDockFloatingGeometry::install(manager);
        auto *panel = new ads::CDockWidget(QStringLiteral("Stage layout"));
        panel->setWidget(new QLabel(QStringLiteral("stage")));
        manager->addDockWidget(ads::LeftDockWidgetArea, panel);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        panel->setFloating();
        ads::CFloatingDockContainer *floating = panel->dockContainer()->floatingWidget();
        QTRY_VERIFY(floating->isVisible());
        floating->resize(320, 240);
        floating->hide();

        // A place saved by another session.
        QWidget saved;
        saved.setGeometry(50, 60, 500, 400);
        // Written after hide(), which stores 320 x 240 itself; the other order would lose the 500
        // x 400 that tells a restore from none.
        QGlobalIni().setValue(QStringLiteral("window/stagelayoutPos"), saved.saveGeometry());
        // The key goes to the main window, as the floating one is hidden at this point.
        if (ctrl)
            QTest::keyPress(window.windowHandle(), Qt::Key_Control, Qt::ControlModifier);
        floating->show();
        if (ctrl)
            QTest::keyRelease(window.windowHandle(), Qt::Key_Control);
        QCOMPARE(floating->size(), ctrl ? QSize(320, 240) : QSize(500, 400));
    }
};

ZEN_TEST_MAIN(tst_QDockFloatingGeometry)
#include "tst_QDockFloatingGeometry.moc"
