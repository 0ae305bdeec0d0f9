/*
 * Checks how the plan canvas answers mouse and wheel input by building an offscreen canvas,
 * sending it events and reading back selection, positions, mode and view transform. The free
 * functions at the top turn a list of points into a press, moves and a release. Tests with a _data
 * partner run once per table row, with a fresh canvas each time. Fixtures come from a PlanTestRig
 * declared before the canvas, so it outlives the canvas that shows them. Signal spies count how
 * often the canvas reports a change, since one gesture may alter many items but should announce
 * itself once.
 */
#include <QtTest>

#include "PlanTestRig.h"
#include "QView2DItemFixture.h"
#include "ZenTestMain.h"

#include <QSignalSpy>
#include <QWheelEvent>

namespace {

// Sent straight to the canvas, so that moves carry their buttons and
// modifiers as real input does.
void pointer(QWidget &w, QEvent::Type type, const QPoint &at, Qt::MouseButton button, Qt::MouseButtons buttons,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Carries both the widget position and the matching global one. sendEvent() delivers
    // synchronously, so the canvas has handled the event by the time the caller checks anything.
    QMouseEvent e(type, QPointF(at), w.mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(&w, &e);
}

// The first point is the press and the last is the release; points from index 1 on are sent as
// moves, so a path of two or more points moves to its end before letting go. Moves name no button
// of their own but report the held one in buttons, and the release reports none held. The path
// must not be empty, because first() and last() need an element.
void drag(QWidget &w, const QList<QPoint> &path, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
          Qt::MouseButton button = Qt::LeftButton)
{
    pointer(w, QEvent::MouseButtonPress, path.first(), button, button, modifiers);
    for (int i = 1; i < path.size(); ++i)
        pointer(w, QEvent::MouseMove, path.at(i), Qt::NoButton, button, modifiers);
    pointer(w, QEvent::MouseButtonRelease, path.last(), button, Qt::NoButton, modifiers);
}

void click(QWidget &w, const QPoint &at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // A path of one point skips the move loop, which leaves a press and a release at the same
    // place.
    drag(w, {at}, modifiers);
}

// A mapping area that claims every press and follows the pointer.
class GrabbingArea : public QView2DItem
{
public:
    // 60 x 60 units, so that an area at (50, 50) covers 50 to 109 on both axes.
    explicit GrabbingArea(QView2DWidget *canvas) : QView2DItem(canvas) { setSize(60, 60); }
    int type() const override { return ItemMapping; }
    void mousePress(QMouseEvent *e) override
    {
        // Stays a null QPoint until a press arrives, which is how a test tells an area that was
        // passed over. Accepting the event claims the press.
        pressedAt = e->pos();
        e->accept();
    }
    QPoint pressedAt;
};

// Selection numbers are read from the first beam, not from the fixture item, so the item needs at
// least one child; first() on an empty list is not allowed.
int beamOrder(QView2DItem *fixtureItem)
{
    return fixtureItem->children().first()->selectionOrder();
}

} // namespace

// QtTest runs the private slots as tests; fillSquare() sits in the plain private section so that
// it is not taken for one.
class TestQView2DPointer : public QObject
{
    Q_OBJECT

private:
    // Four fixtures 30 wide in two rows, 100 apart, from (100, 100).
    QList<QView2DItem *> fillSquare(QView2DWidget &canvas, PlanTestRig &rig)
    {
        // The remainder gives the column and the quotient the row, so the list runs top left, top
        // right, bottom left, bottom right: i = 2 lands at (100, 200) and i = 3 at (200, 200). The
        // expected orders in bands_data() follow this sequence.
        QList<QView2DItem *> items;
        for (int i = 0; i < 4; ++i)
            items << placeFixture(canvas, rig.single(i + 1), QPoint(100 + 100 * (i % 2), 100 + 100 * (i / 2)));
        return items;
    }

private slots:
    void clicks()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.resize(400, 400);
        const QList<QView2DItem *> items = fillSquare(canvas, rig);
        QSignalSpy changed(&canvas, &QView2DWidget::selectionChanged);

        // The fixtures are 30 wide, so 15 units in from the corner hits the middle of one.
        click(canvas, QPoint(115, 115));
        QVERIFY(items[0]->isSelected());
        QCOMPARE(beamOrder(items[0]), 1);
        QCOMPARE(changed.count(), 1);

        // Ctrl adds to the selection under the next number, here 2. With Alt as well the item
        // shares the number given last, so the third fixture is 2 again and not 3.
        click(canvas, QPoint(215, 115), Qt::ControlModifier);
        QCOMPARE(beamOrder(items[1]), 2);
        click(canvas, QPoint(115, 215), Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(beamOrder(items[2]), 2);
        QCOMPARE(canvas.selectedItems().size(), 3);
        QCOMPARE(changed.count(), 3);

        // A plain click on a selected item keeps the others for its drag.
        click(canvas, QPoint(215, 115));
        QCOMPARE(canvas.selectedItems().size(), 3);
        QCOMPARE(changed.count(), 3);

        // Ctrl on a selected item takes out just that one: three become two, with one more signal.
        click(canvas, QPoint(215, 115), Qt::ControlModifier);
        QVERIFY(!items[1]->isSelected());
        QCOMPARE(canvas.selectedItems().size(), 2);
        QCOMPARE(changed.count(), 4);

        // No fixture covers (50, 50), so a plain click there empties the selection. The band path
        // must be empty too, as a press on bare canvas could have started a band.
        click(canvas, QPoint(50, 50));
        QVERIFY(canvas.selectedItems().isEmpty());
        QCOMPARE(changed.count(), 5);
        QVERIFY(canvas.bandPath().isEmpty());
    }

    void bands_data()
    {
        QTest::addColumn<int>("selectMode");
        QTest::addColumn<QList<QPoint>>("path");
        QTest::addColumn<int>("modifiers");
        // Selection numbers of the items at top left, top right, bottom
        // left, bottom right.
        QTest::addColumn<QList<int>>("orders");
        // Starts below and right of the fixtures and ends above and left of them. Numbers follow
        // the drag's direction, so the bottom right fixture gets 1 and the top left 4; with Alt
        // the whole band shares number 1.
        const QList<QPoint> upLeft{QPoint(300, 300), QPoint(200, 200), QPoint(60, 60)};
        QTest::newRow("rectangle up left") << 0 << upLeft << 0 << QList<int>{4, 3, 2, 1};
        QTest::newRow("rectangle up left with Alt") << 0 << upLeft << int(Qt::AltModifier) << QList<int>{1, 1, 1, 1};
        QTest::newRow("rectangle down right")
            << 0 << QList<QPoint>{QPoint(60, 60), QPoint(300, 300)} << 0 << QList<int>{1, 2, 3, 4};
        // The outline starts at the top right and encloses the four fixtures. They are numbered by
        // rows down and to the right, not by where the outline passed first.
        QTest::newRow("lasso rows down right")
            << 1 << QList<QPoint>{QPoint(300, 60), QPoint(300, 300), QPoint(60, 300), QPoint(60, 60)} << 0
            << QList<int>{1, 2, 3, 4};
        // Numbers follow the pointer: (215, 215) hits the bottom right first, (215, 115) the top
        // right second and (115, 115) the top left third. The bottom left is not touched, and 0
        // stands for not selected.
        QTest::newRow("drag over in passing order")
            << 2 << QList<QPoint>{QPoint(60, 60), QPoint(215, 215), QPoint(215, 115), QPoint(115, 115)} << 0
            << QList<int>{3, 2, 0, 1};
    }

    void bands()
    {
        QFETCH(int, selectMode);
        QFETCH(QList<QPoint>, path);
        QFETCH(int, modifiers);
        QFETCH(QList<int>, orders);
        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.resize(400, 400);
        canvas.setSelectMode(selectMode);
        const QList<QView2DItem *> items = fillSquare(canvas, rig);
        QSignalSpy changed(&canvas, &QView2DWidget::selectionChanged);
        drag(canvas, path, Qt::KeyboardModifiers(modifiers));
        for (int i = 0; i < 4; ++i) {
            // An order of 0 means the item must be unselected, and its number is then not looked
            // at.
            QCOMPARE(items[i]->isSelected(), orders[i] != 0);
            if (orders[i])
                QCOMPARE(beamOrder(items[i]), orders[i]);
        }
        // A drag reports its selection once, however many items it took, and leaves neither a band
        // nor a held press behind.
        QCOMPARE(changed.count(), 1);
        QVERIFY(canvas.bandPath().isEmpty());
        QVERIFY(!canvas.pressed());
    }

    void moves_data()
    {
        QTest::addColumn<bool>("snap");
        QTest::addColumn<QList<QPoint>>("path");
        QTest::addColumn<QPoint>("end");
        QTest::addColumn<int>("positionSignals");
        // The press at (15, 25) is on the item at (13, 13). From x 15 to 19 the pointer crosses no
        // grid line, so nothing moves; at 21 it has crossed 20 and the item moves a full 10. The
        // item keeps its 3 units off the grid.
        QTest::newRow("snapped, short of the next line")
            << true << QList<QPoint>{QPoint(15, 25), QPoint(19, 25)} << QPoint(13, 13) << 0;
        QTest::newRow("snapped, one line passed")
            << true << QList<QPoint>{QPoint(15, 25), QPoint(19, 25), QPoint(21, 25)} << QPoint(23, 13) << 1;
        // From 15 to 58 the pointer crosses 20, 30, 40 and 50, and from 25 to 44 it crosses 30 and
        // 40. That moves the item by (40, 20), from (13, 13) to (53, 33).
        QTest::newRow("snapped, far")
            << true << QList<QPoint>{QPoint(15, 25), QPoint(58, 44)} << QPoint(53, 33) << 1;
        // Without snapping the item follows the pointer exactly in both rows. The signal comes at
        // six units but not at five, and travel counts along both axes together: (3, 3) makes six.
        QTest::newRow("free, five units") << false << QList<QPoint>{QPoint(15, 25), QPoint(20, 25)} << QPoint(18, 13)
                                          << 0;
        QTest::newRow("free, six units") << false << QList<QPoint>{QPoint(15, 25), QPoint(18, 28)} << QPoint(16, 16)
                                         << 1;
    }

    void moves()
    {
        QFETCH(bool, snap);
        QFETCH(QList<QPoint>, path);
        QFETCH(QPoint, end);
        QFETCH(int, positionSignals);
        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.resize(400, 400);
        canvas.setSnapToGrid(snap);
        QView2DItem *item = placeFixture(canvas, rig.single(1), QPoint(13, 13));
        QSignalSpy moved(&canvas, &QView2DWidget::positionChanged);
        drag(canvas, path);
        QCOMPARE(item->pos(), end);
        QCOMPARE(moved.count(), positionSignals);
    }

    void dragOverSelectsWhileMoving()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.resize(400, 400);
        canvas.setSelectMode(2);
        const QList<QView2DItem *> items = fillSquare(canvas, rig);
        pointer(canvas, QEvent::MouseButtonPress, QPoint(60, 60), Qt::LeftButton, Qt::LeftButton);
        pointer(canvas, QEvent::MouseMove, QPoint(215, 115), Qt::NoButton, Qt::LeftButton);
        QVERIFY(items[1]->isSelected());
        QVERIFY(!items[0]->isSelected());
        // Alt is pressed only now, in the middle of the drag, so the modifiers have to be read
        // from the move and not remembered from the press. Both fixtures then share a number.
        pointer(canvas, QEvent::MouseMove, QPoint(115, 115), Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
        QCOMPARE(beamOrder(items[0]), beamOrder(items[1]));
        pointer(canvas, QEvent::MouseButtonRelease, QPoint(115, 115), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(canvas.selectedItems().size(), 2);
    }

    void mappingAreasTakePressesInMappingMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("areaPressed");
        QTest::newRow("mapping") << int(QView2DWidget::ModeMapping) << true;
        QTest::newRow("select") << int(QView2DWidget::ModeSelect) << false;
    }

    void mappingAreasTakePressesInMappingMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, areaPressed);
        QView2DWidget canvas;
        canvas.resize(400, 400);
        canvas.setMode(mode);
        auto *area = new GrabbingArea(&canvas);
        area->setPos(QPoint(50, 50));
        canvas.addMappingItem(area);
        canvas.setTranslation(QPointF(10, 0));
        // With the view shifted 10 pixels right, pixel (90, 80) is plan point (80, 80), inside the
        // area. In select mode the area is passed over and pressedAt stays null.
        pointer(canvas, QEvent::MouseButtonPress, QPoint(90, 80), Qt::LeftButton, Qt::LeftButton);
        // The area hears of the press in plan units.
        QCOMPARE(area->pressedAt, areaPressed ? QPoint(80, 80) : QPoint());
        pointer(canvas, QEvent::MouseButtonRelease, QPoint(90, 80), Qt::LeftButton, Qt::NoButton);
    }

    void middleButtonPans()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.resize(400, 400);
        placeFixture(canvas, rig.single(1), QPoint(100, 100));
        QSignalSpy translated(&canvas, &QView2DWidget::translatedChanged);

        // Nothing lies under (50, 50), so the pan starts with the press itself. The move of (20,
        // 10) pixels becomes the translation one to one, and the release returns to the mode held
        // before.
        pointer(canvas, QEvent::MouseButtonPress, QPoint(50, 50), Qt::MiddleButton, Qt::MiddleButton);
        QCOMPARE(canvas.mode(), int(QView2DWidget::ModePan));
        pointer(canvas, QEvent::MouseMove, QPoint(70, 60), Qt::NoButton, Qt::MiddleButton);
        QCOMPARE(canvas.translation(), QPointF(20, 10));
        pointer(canvas, QEvent::MouseButtonRelease, QPoint(70, 60), Qt::MiddleButton, Qt::NoButton);
        QCOMPARE(canvas.mode(), int(QView2DWidget::ModeSelect));
        QCOMPARE(translated.count(), 1);

        // On an item the pan waits for 3 pixels of travel, then hands back.
        pointer(canvas, QEvent::MouseButtonPress, QPoint(130, 120), Qt::MiddleButton, Qt::MiddleButton);
        // After the first pan the fixture at (100, 100) shows from (120, 110), so the press at
        // (130, 120) was on it. Two pixels across and one down are too little to start; four
        // across are enough.
        pointer(canvas, QEvent::MouseMove, QPoint(132, 121), Qt::NoButton, Qt::MiddleButton);
        QCOMPARE(canvas.mode(), int(QView2DWidget::ModeSelect));
        pointer(canvas, QEvent::MouseMove, QPoint(134, 120), Qt::NoButton, Qt::MiddleButton);
        QCOMPARE(canvas.mode(), int(QView2DWidget::ModePan));
        pointer(canvas, QEvent::MouseMove, QPoint(144, 120), Qt::NoButton, Qt::MiddleButton);
        // The pan counts from where it started, not from the press: 134 to 144 adds 10 to the
        // earlier 20, and the four pixels of waiting are not made up.
        QCOMPARE(canvas.translation(), QPointF(30, 10));
        pointer(canvas, QEvent::MouseButtonRelease, QPoint(144, 120), Qt::MiddleButton, Qt::NoButton);
        QCOMPARE(canvas.mode(), int(QView2DWidget::ModeSelect));
    }

    void wheel_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("delta");
        QTest::addColumn<double>("scale");
        QTest::newRow("plain") << 0 << 120 << 1.0;
        // The exact inverse of a step down, so one up and one down return to the same scale. Shift
        // works as Ctrl does, and a plain wheel leaves the scale alone.
        QTest::newRow("Ctrl up") << int(Qt::ControlModifier) << 120 << 1.0 / 0.95;
        QTest::newRow("Ctrl down") << int(Qt::ControlModifier) << -120 << 0.95;
        QTest::newRow("Shift down") << int(Qt::ShiftModifier) << -120 << 0.95;
    }

    void wheel()
    {
        QFETCH(int, modifiers);
        QFETCH(int, delta);
        QFETCH(double, scale);
        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.resize(400, 400);
        placeFixture(canvas, rig.single(1), QPoint(100, 100));
        canvas.setTranslation(QPointF(30, -20));
        // Zoomed once before, so that the anchor's frame shows.
        canvas.setScale(0.5, QPoint(10, 10));
        const QPoint pointerAt(250, 170);
        // The plan point under the pointer before the wheel turns; the same pixel is mapped back
        // afterwards, and a zoom about the pointer must bring up the same point.
        const QPointF before = canvas.viewTransform().inverted().map(QPointF(pointerAt));
        QWheelEvent e(QPointF(pointerAt), QPointF(canvas.mapToGlobal(pointerAt)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::KeyboardModifiers(modifiers), Qt::NoScrollPhase, false);
        QApplication::sendEvent(&canvas, &e);
        // The canvas is already at 0.5, so a step down ends at 0.475 and a step up at about 0.526.
        QVERIFY(qAbs(canvas.scale() - 0.5 * scale) < 1e-6);
        const QPointF after = canvas.viewTransform().inverted().map(QPointF(pointerAt));
        // Half a plan unit of drift is allowed, since anchors are given as whole-unit points.
        QVERIFY2((after - before).manhattanLength() < 0.5,
                 qPrintable(QStringLiteral("%1,%2").arg(after.x()).arg(after.y())));
    }
};

// The class with Q_OBJECT is declared in a source file, so moc's output has to be included below
// for its meta-object code to be built.
ZEN_TEST_MAIN(TestQView2DPointer)
#include "tst_QView2DPointer.moc"
