/*
 * Sends synthetic mouse events to a plan canvas and checks how the frame around its selection
 * finds handles, picks cursors, turns and stretches items, and paints itself. Fixtures are 30-unit
 * squares, so the expected points are worked out by hand from their corners and centres. Each case
 * places items, selects them, then hovers or drags at a handle and reads the items' positions and
 * angles. Selection comes first throughout, because the frame and its handles follow from it.
 */
#include <QtTest>

#include "PlanTestRig.h"
#include "QView2DItemFixture.h"
#include "ZenTestMain.h"

#include <QSignalSpy>

#include <cmath>

namespace {

// sendEvent delivers at once, so results can be read straight after the call. A move has no
// causing button, only the held ones in buttons; on release buttons is empty, as the button is
// already up.
void framePointer(QWidget &w, QEvent::Type type, const QPoint &at, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), w.mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(&w, &e);
}

// The first point takes the press and the last one both a move and the release, so two points make
// a drag with a single move. The path must not be empty.
void frameDrag(QWidget &w, const QList<QPoint> &path, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    framePointer(w, QEvent::MouseButtonPress, path.first(), Qt::LeftButton, modifiers);
    for (int i = 1; i < path.size(); ++i)
        framePointer(w, QEvent::MouseMove, path.at(i), Qt::LeftButton, modifiers);
    framePointer(w, QEvent::MouseButtonRelease, path.last(), Qt::NoButton, modifiers);
}

void selectAll(QView2DWidget &canvas)
{
    for (QView2DItem *item : canvas.fixtureItems())
        item->setSelected(true);
}

} // namespace

class TestCView2DSelectionFrame : public QObject
{
    Q_OBJECT

private slots:
    void rotateCursorFollowsTheAngle_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<QString>("picture");
        // The handle under the pointer is the same in each row; the picture names the corner where
        // it appears on screen. At 90 degrees the item's top-left corner stands at the top right.
        QTest::newRow("upright") << 0 << ":/Cursor/rotateTopLeft";
        QTest::newRow("45 still upright") << 45 << ":/Cursor/rotateTopLeft";
        QTest::newRow("90") << 90 << ":/Cursor/rotateTopRight";
        QTest::newRow("180") << 180 << ":/Cursor/rotateBottomRight";
        QTest::newRow("270") << 270 << ":/Cursor/rotateBottomLeft";
        QTest::newRow("316 upright again") << 316 << ":/Cursor/rotateTopLeft";
    }

    // Hovering just outside the turned top-left corner of one fixture.
    void rotateCursorFollowsTheAngle()
    {
        QFETCH(int, angle);
        QFETCH(QString, picture);
        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.resize(300, 300);
        QView2DItem *item = placeFixture(canvas, rig.single(1), QPoint(100, 100));
        item->setAngle(angle);
        selectAll(canvas);
        // The fixture covers 100 to 130 both ways, so its centre is (115, 115). At 90 degrees the
        // cosine is 0 and the sine 1, which takes the handle from (92, 92) to (138, 92).
        const double a = angle * M_PI / 180.0;
        // (-23, -23) from the centre, turned clockwise on screen.
        const QPoint handle(qRound(115 - 23 * std::cos(a) + 23 * std::sin(a)),
                            qRound(115 - 23 * std::sin(a) - 23 * std::cos(a)));
        // Checked ahead of the cursor, so that a wrong picture can't be blamed on a missed handle.
        QCOMPARE(canvas.selectionFrame().handleAt(handle), int(CView2DSelectionFrame::RotateTopLeft));
        // With no button held this is a hover, which has to be enough to change the cursor.
        framePointer(canvas, QEvent::MouseMove, handle, Qt::NoButton);
        const QImage shown = canvas.cursor().pixmap().toImage();
        QVERIFY(!shown.isNull());
        // QImage's comparison takes images of different formats as different, so the resource is
        // converted first.
        QCOMPARE(shown, QPixmap(picture).toImage().convertToFormat(shown.format()));
        // The hot spot sits in the middle of the picture.
        QCOMPARE(canvas.cursor().hotSpot(), QPoint(shown.width() / 2, shown.height() / 2));
    }

    void handlesBySelectionSize()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.resize(300, 300);
        QView2DItem *first = placeFixture(canvas, rig.single(1), QPoint(100, 100));
        first->setSelected(true);
        // The reference is kept while the selection grows, so the same frame object must follow
        // the change.
        CView2DSelectionFrame &frame = canvas.selectionFrame();
        // A single fixture is only turned.
        QCOMPARE(frame.handleAt(QPoint(104, 100)), 0);
        // The turning handles lie 8 pixels out from the corners: (92, 92) from (100, 100), and
        // (138, 138) from (130, 130).
        QCOMPARE(frame.handleAt(QPoint(92, 92)), int(CView2DSelectionFrame::RotateTopLeft));
        QCOMPARE(frame.handleAt(QPoint(138, 138)), int(CView2DSelectionFrame::RotateBottomRight));
        placeFixture(canvas, rig.single(2), QPoint(200, 100))->setSelected(true);
        // The fixtures span 100 to 130 and 200 to 230 across, which together gives a width of 130
        // at the old height of 30.
        QCOMPARE(frame.boundingRect(), QRect(100, 100, 130, 30));
        QCOMPARE(frame.handleAt(QPoint(104, 100)), int(CView2DSelectionFrame::ScaleTopLeft));
        QCOMPARE(frame.handleAt(QPoint(232, 132)), int(CView2DSelectionFrame::ScaleBottomRight));
        QCOMPARE(frame.handleAt(QPoint(238, 92)), int(CView2DSelectionFrame::RotateTopRight));
        // The point is midway across the frame but 20 pixels above it, where no handle reaches; 0
        // stands for none.
        QCOMPARE(frame.handleAt(QPoint(165, 80)), 0);
    }

    void singleItemTurns_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("lowest");
        QTest::addColumn<int>("highest");
        // From the centre (115, 115) the drag ends at (38, 14), about 110 on the compass. Less the
        // starting 45 that is a turn of about 65, and Shift brings it to 45, the nearer step.
        QTest::newRow("free") << 0 << 60 << 70;
        QTest::newRow("Shift in 45 steps") << int(Qt::ShiftModifier) << 45 << 45;
    }

    void singleItemTurns()
    {
        QFETCH(int, modifiers);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.resize(300, 300);
        QView2DItem *item = placeFixture(canvas, rig.single(1), QPoint(100, 100));
        item->setSelected(true);
        QSignalSpy moved(&canvas, &QView2DWidget::positionChanged);
        // From the top-right handle (45 on the compass) to about 110.
        frameDrag(canvas, {QPoint(138, 92), QPoint(153, 129)}, Qt::KeyboardModifiers(modifiers));
        QVERIFY2(item->angle() >= lowest && item->angle() <= highest, qPrintable(QString::number(item->angle())));
        // A single item turns about its own centre, so its position must not shift.
        QCOMPARE(item->pos(), QPoint(100, 100));
        // The drag as a whole reports one change of position.
        QCOMPARE(moved.count(), 1);
    }

    void twoItemsTurnAboutTheCentre()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.resize(300, 300);
        QView2DItem *a = placeFixture(canvas, rig.single(1), QPoint(100, 100));
        QView2DItem *b = placeFixture(canvas, rig.single(2), QPoint(200, 100));
        // A square a quarter turned keeps its bounds.
        b->setAngle(90);
        selectAll(canvas);
        // The top-right handle is (73, -23) from the centre (165, 115); a
        // quarter turn takes it to (23, 73), a little past.
        frameDrag(canvas, {QPoint(238, 92), QPoint(187, 188)});
        // The centre of the first fixture lies 50 left of the frame's centre and goes to 50 above
        // it, (165, 65), whose top-left corner is (150, 50). The second goes from 50 right to 50
        // below. The pointer really turns about 90.7 degrees, which comes out as 90.
        QCOMPARE(a->pos(), QPoint(150, 50));
        QCOMPARE(b->pos(), QPoint(150, 150));
        QCOMPARE(a->angle(), 90.0);
        QCOMPARE(b->angle(), 180.0);
    }

    void scaleHandleStretches()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.resize(400, 300);
        QView2DItem *a = placeFixture(canvas, rig.single(1), QPoint(100, 100));
        QView2DItem *b = placeFixture(canvas, rig.single(2), QPoint(200, 100));
        selectAll(canvas);
        // Twice the width of 130, the same height.
        frameDrag(canvas, {QPoint(232, 132), QPoint(359, 129)});
        // The top-left corner (100, 100) stays fixed while offsets across double: 15 becomes 30
        // and 115 becomes 230. The pointer's 359 and 129 are the last pixels of a frame 260 wide
        // and 30 high.
        QCOMPARE(a->center(), QPoint(130, 115));
        QCOMPARE(b->center(), QPoint(330, 115));
        QCOMPARE(a->angle(), 0.0);
        // The release must let go of the handle.
        QCOMPARE(canvas.selectionFrame().activeHandle(), 0);
    }

    void dragThroughTheCentreKeepsTheTurn()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.resize(300, 300);
        QView2DItem *a = placeFixture(canvas, rig.single(1), QPoint(100, 100));
        QView2DItem *b = placeFixture(canvas, rig.single(2), QPoint(200, 100));
        selectAll(canvas);
        // Sent one by one instead of as a whole drag, so that the frame's angle can be read while
        // the button is still down.
        framePointer(canvas, QEvent::MouseButtonPress, QPoint(238, 92), Qt::LeftButton);
        framePointer(canvas, QEvent::MouseMove, QPoint(187, 188), Qt::LeftButton);
        QCOMPARE(canvas.selectionFrame().frameAngle(), 90);
        // This is the exact centre of the frame, where the pointer has no direction. An angle
        // worked out from it would throw the items round, so the last turn has to stand.
        framePointer(canvas, QEvent::MouseMove, QPoint(165, 115), Qt::LeftButton);
        QCOMPARE(canvas.selectionFrame().frameAngle(), 90);
        QCOMPARE(a->angle(), 90.0);
        QCOMPARE(b->pos(), QPoint(150, 150));
        framePointer(canvas, QEvent::MouseButtonRelease, QPoint(165, 115), Qt::NoButton);

        // A single item on its own centre keeps its angle too.
        canvas.clearSelection();
        a->setAngle(30);
        a->setSelected(true);
        // Worked out from the item's current centre, since the first drag has moved it. The
        // offsets are the hover case's, with the angle at 30 degrees.
        const QPoint corner(qRound(a->center().x() - 23 * std::cos(M_PI / 6) + 23 * std::sin(M_PI / 6)),
                            qRound(a->center().y() - 23 * std::sin(M_PI / 6) - 23 * std::cos(M_PI / 6)));
        frameDrag(canvas, {corner, a->center()});
        QCOMPARE(a->angle(), 30.0);
    }

    void frameIsPaintedForMovableItemsOnly_data()
    {
        QTest::addColumn<bool>("movable");
        QTest::newRow("movable") << true;
        QTest::newRow("fixed") << false;
    }

    void frameIsPaintedForMovableItemsOnly()
    {
        QFETCH(bool, movable);
        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.resize(300, 300);
        // Without the grid, no grid line can colour the sampled pixel.
        canvas.setGridStyle(0);
        QView2DItem *a = placeFixture(canvas, rig.single(1), QPoint(100, 100));
        placeFixture(canvas, rig.single(2), QPoint(200, 100));
        // Only the first item changes; in the fixed row one immovable item among the selected is
        // enough to keep the dot away.
        a->setFlag(QView2DItem::ItemIsMovable, movable);
        selectAll(canvas);
        const QImage image = renderWidget(canvas);
        // A corner dot sits on the frame's top-left corner, 2 pixels out.
        const QColor dot = image.pixelColor(98, 98);
        // One comparison serves both rows: the grey must be there for movable items and must be
        // missing for fixed ones.
        QCOMPARE(dot == QColor(0x80, 0x80, 0x80), movable);
    }
};

ZEN_TEST_MAIN(TestCView2DSelectionFrame)
#include "tst_CView2DSelectionFrame.moc"
