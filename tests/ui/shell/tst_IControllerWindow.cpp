/*
 * Checks which window IControllerWindow's static lookups answer as real main windows come and go.
 * The lookups are state shared by the whole process, so each test has to leave no window behind,
 * or the next one starts wrong. The std::unique_ptr holders set the exact moment of each
 * destruction.
 */
#include "IControllerWindow.h"
#include "QZentrova5MainWindow.h"
#include "ZenTestMain.h"

#include <QtTest>

#include <memory>

// The pages find the window through installed(): null with no window, the
// window from its construction to its destruction, and the one made first
// again when a second one goes.
class tst_IControllerWindow : public QObject
{
    Q_OBJECT

private slots:
    void noWindowIsNull()
    {
        QVERIFY(!IControllerWindow::installed());
        QVERIFY(!IControllerWindow::installedWidget());
    }

    void windowFromConstructionToDestruction()
    {
        auto window = std::make_unique<QZentrova5MainWindow>();
        // The casts go to the base class each lookup returns, since QCOMPARE needs both sides of
        // one type.
        QCOMPARE(IControllerWindow::installed(), static_cast<IControllerWindow *>(window.get()));
        QCOMPARE(IControllerWindow::installedWidget(), static_cast<QWidget *>(window.get()));
        window.reset();
        QVERIFY(!IControllerWindow::installed());
    }

    void twoWindows_data()
    {
        QTest::addColumn<bool>("firstGoesFirst");
        QTest::newRow("the second goes first") << false;
        QTest::newRow("the first goes first") << true;
    }

    void twoWindows()
    {
        QFETCH(bool, firstGoesFirst);
        auto first = std::make_unique<QZentrova5MainWindow>();
        auto second = std::make_unique<QZentrova5MainWindow>();
        QCOMPARE(IControllerWindow::installed(), static_cast<IControllerWindow *>(second.get()));
        if (firstGoesFirst) {
            first.reset();
            QCOMPARE(IControllerWindow::installed(), static_cast<IControllerWindow *>(second.get()));
        } else {
            second.reset();
            QCOMPARE(IControllerWindow::installed(), static_cast<IControllerWindow *>(first.get()));
        }
        // One of the two is already empty here. Resetting it again does nothing, so these lines
        // serve both rows.
        first.reset();
        second.reset();
        QVERIFY(!IControllerWindow::installed());
    }
};

ZEN_TEST_MAIN(tst_IControllerWindow)
#include "tst_IControllerWindow.moc"
