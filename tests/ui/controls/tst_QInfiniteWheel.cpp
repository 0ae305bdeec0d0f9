/*
 * Drags a QInfiniteWheel by mouse and by touch and checks its value, its cursor shape and where
 * the pointer ends up. In a mouse drag the wheel puts the pointer back on the press point after
 * each move, so HeldWheel measures every move from that point. A touch leaves the pointer alone,
 * and its positions count from where the finger went down.
 */
#include "ControlGestures.h"
#include "QInfiniteWheel.h"
#include "ZenTestMain.h"

#include <QSignalSpy>
#include <QTouchDevice>
#include <QtTest>

namespace {

// A wheel dragged with the pointer held away from the test windows: each
// move puts the pointer where the hand took it and sends the move from there.
struct HeldWheel
{
    QInfiniteWheel wheel;
    const QPoint held = gesture::awayFromWindows();

    void press(Qt::KeyboardModifiers modifiers)
    {
        // The real pointer is placed where the event says it is, so the two agree whichever one
        // the wheel reads.
        QCursor::setPos(held);
        gesture::mouse(&wheel, QEvent::MouseButtonPress, wheel.mapFromGlobal(held), Qt::LeftButton, Qt::LeftButton,
                       modifiers, Qt::MouseEventNotSynthesized, held);
    }

    // Up is positive.
    void move(int pixelsUp, Qt::KeyboardModifiers modifiers)
    {
        // Screen y grows downwards, so going up subtracts. The start is the held point each time,
        // not the last position, so moves of 100, 100, 100 and 70 add up to 370.
        const QPoint at = held - QPoint(0, pixelsUp);
        QCursor::setPos(at);
        gesture::mouse(&wheel, QEvent::MouseMove, wheel.mapFromGlobal(at), Qt::NoButton, Qt::LeftButton, modifiers,
                       Qt::MouseEventNotSynthesized, at);
    }

    void release()
    {
        gesture::mouse(&wheel, QEvent::MouseButtonRelease, wheel.mapFromGlobal(held), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier, Qt::MouseEventNotSynthesized, held);
    }
};

} // namespace

class tst_QInfiniteWheel : public QObject
{
    Q_OBJECT

private slots:
    void construction()
    {
        QInfiniteWheel wheel;
        QCOMPARE(wheel.size(), QSize(42, 42));
        QVERIFY(wheel.wrapping());
        QCOMPARE(wheel.minimum(), 0);
        QCOMPARE(wheel.maximum(), 360);
        wheel.setDiameter(80);
        QCOMPARE(wheel.size(), QSize(80, 80));
    }

    // A degree a pixel, a hundredth with Shift, wrapping within 0..360.
    void drag_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<QList<int>>("moves");
        QTest::addColumn<QList<int>>("values");
        // Past the top the value wraps: 0 + 370 - 360 = 10. Two rows down it wraps at the bottom:
        // 10 - 30 + 360 = 340.
        QTest::newRow("370 up from 0") << 0 << false << QList<int>{370} << QList<int>{10};
        QTest::newRow("the same in steps") << 0 << false << QList<int>{100, 100, 100, 70} << QList<int>{100, 200, 300, 10};
        QTest::newRow("30 down from 10") << 10 << false << QList<int>{-30} << QList<int>{340};
        QTest::newRow("Shift, 50 up from 10") << 10 << true << QList<int>{50} << QList<int>{11};
        // The fraction is kept between moves: 10.3 shows as 10, 10.6 as 11 and 10.9 as 11.
        // Rounding after each move would lose it and stay at 10.
        QTest::newRow("Shift, fractions add up") << 10 << true << QList<int>{30, 30, 30} << QList<int>{10, 11, 11};
        QTest::newRow("Shift, below zero") << 0 << true << QList<int>{-50, -50} << QList<int>{0, 359};
    }

    void drag()
    {
        QFETCH(int, start);
        QFETCH(bool, shift);
        QFETCH(QList<int>, moves);
        QFETCH(QList<int>, values);
        HeldWheel w;
        w.wheel.setValue(start);
        QSignalSpy pressed(&w.wheel, &QAbstractSlider::sliderPressed);
        QSignalSpy released(&w.wheel, &QAbstractSlider::sliderReleased);
        const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;

        w.press(modifiers);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(w.wheel.cursor().shape(), Qt::BlankCursor);
        for (int i = 0; i < moves.size(); ++i) {
            w.move(moves.at(i), modifiers);
            QCOMPARE(w.wheel.value(), values.at(i));
            // The pointer is back on the press point, so the screen edge never limits a drag.
            QCOMPARE(QCursor::pos(), w.held);
        }
        // The pointer put back comes in as a move onto the press point.
        w.move(0, modifiers);
        // If the way back counted as movement, each step would undo itself.
        QCOMPARE(w.wheel.value(), values.last());

        // Shifts the pointer off the press point first, so the check below shows that the release
        // itself puts it back.
        QCursor::setPos(w.held + QPoint(20, 20));
        w.release();
        QCOMPARE(released.count(), 1);
        QCOMPARE(QCursor::pos(), w.held);
        QCOMPARE(w.wheel.cursor().shape(), Qt::ArrowCursor);
    }

    void focusLossEndsTheDrag()
    {
        HeldWheel w;
        w.press(Qt::NoModifier);
        QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(&w.wheel, &out);
        QCOMPARE(w.wheel.cursor().shape(), Qt::ArrowCursor);
        // With the drag still on, this move would make the value 30.
        w.move(30, Qt::NoModifier);
        QCOMPARE(w.wheel.value(), 0);
    }

    // A touch cannot hold the pointer: the wheel follows the finger.
    void touchDragFollowsTheFinger()
    {
        QTouchDevice *device = QTest::createTouchDevice();
        QInfiniteWheel wheel;
        wheel.move(200, 200);
        wheel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wheel));
        const QPoint elsewhere(5, 5);
        QCursor::setPos(elsewhere);
        const QPoint centre = wheel.rect().center();

        // Each touchEvent() sequence is sent when its temporary object is destroyed at the end of
        // the statement, so every line here is one event.
        QTest::touchEvent(&wheel, device).press(0, centre, &wheel);
        QTest::touchEvent(&wheel, device).move(0, centre - QPoint(0, 2), &wheel);
        QCOMPARE(wheel.value(), 2);
        // Three pixels above the press is one more than before: 2 + 1 = 3. Counting the full
        // distance again, as for a pointer that was put back, would give 5.
        QTest::touchEvent(&wheel, device).move(0, centre - QPoint(0, 3), &wheel);
        QCOMPARE(wheel.value(), 3);
        QCOMPARE(QCursor::pos(), elsewhere);
        QTest::touchEvent(&wheel, device).release(0, centre - QPoint(0, 3), &wheel);
    }
};

ZEN_TEST_MAIN(tst_QInfiniteWheel)
#include "tst_QInfiniteWheel.moc"
