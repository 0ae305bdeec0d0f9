#include "TestRequirements.h"
#include "ZenTestMain.h"

#include "../TimeLineViewRig.h"
#include "XdoPointer.h"

#include <QtTest>

// The zoom drag of the bar band on a real X server, without a window
// manager: the hidden pointer is held at the grabbed point while the drag
// zooms, as the server itself reports.
class TestRealBand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            ZEN_SKIP_WITHOUT("xserver", "needs an X server: run through realband/run.sh");
    }

    void zoomDragHoldsThePointer()
    {
        ViewRigStyle style;
        ViewRig rig;
        ViewRigView *view = rig.view.get();
        view->setWindowFlags(Qt::FramelessWindowHint);
        view->setGeometry(100, 100, 1085, 300);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        XdoPointer::settle();
        const int before = rig.manager.viewEnd().msecs() - rig.manager.viewStart().msecs();

        XdoPointer::moveTo(view->mapToGlobal(QPoint(585, 30)));
        QVERIFY(XdoPointer::run({QStringLiteral("mousedown"), QStringLiteral("1")}));
        XdoPointer::settle();
        QVERIFY(view->isDraggingTimeBar());
        // The press point moves onto the grabbed time.
        const QPoint pinned =
            view->mapToGlobal(QPoint(85 + int(rig.manager.timeToX(rig.manager.editTime(), true)), 30));
        for (int i = 1; i <= 3; ++i) {
            XdoPointer::moveTo(pinned - QPoint(0, 10));
            QCOMPARE(XdoPointer::serverPosition(), pinned);
        }
        const int after = rig.manager.viewEnd().msecs() - rig.manager.viewStart().msecs();
        QVERIFY2(after < before, qPrintable(QStringLiteral("%1 -> %2").arg(before).arg(after)));
        QVERIFY(XdoPointer::run({QStringLiteral("mouseup"), QStringLiteral("1")}));
        XdoPointer::settle();
        QVERIFY(!view->isDraggingTimeBar());
        QCOMPARE(XdoPointer::serverPosition(), pinned);
    }
};

ZEN_TEST_MAIN(TestRealBand)
#include "tst_RealBand.moc"
