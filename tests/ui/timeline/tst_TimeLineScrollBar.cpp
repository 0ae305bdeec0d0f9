/*
 * Exercises the timeline's range bar: where its parts lie, how a narrow range is drawn, and how
 * dragging, hovering and clamping change the range. A small rig feeds mouse events straight to the
 * bar and reads its start and end fractions back as pixels. A press passes a buttonless move
 * first, then moves with the left button held drag the part under the press, and a release ends
 * the drag. Drawn rectangles and the stored range are checked separately because they can differ.
 */
#include "ZenTestMain.h"

#include "QtCustomScrollBar.h"
#include "TimeLineViewRig.h"

#include <QMouseEvent>
#include <QtTest>

namespace {
// A bar 1000 px long over a total of 1000, so fractions read as pixels.
struct BarRig
{
    BarRig()
    {
        bar.setRect(QRectF(0, 0, 1000, 10));
        bar.setKnobSize(10);
        bar.setTotal(1000);
    }

    bool move(double x, double y, Qt::MouseButtons buttons = Qt::LeftButton)
    {
        QMouseEvent e(QEvent::MouseMove, QPointF(x, y), QPointF(x, y), QPointF(x, y), Qt::NoButton, buttons,
                      Qt::NoModifier);
        // The result tells whether the bar took the event; several tests check it as well as the
        // range.
        return bar.mouseMove(&e);
    }
    bool press(double x, double y)
    {
        // Brings the pointer to the spot first, as with a real mouse, so the bar's hover state
        // matches the place being pressed.
        move(x, y, Qt::NoButton);
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, y), QPointF(x, y), QPointF(x, y), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
        return bar.mousePress(&e);
    }
    bool release(double x, double y)
    {
        QMouseEvent e(QEvent::MouseButtonRelease, QPointF(x, y), QPointF(x, y), QPointF(x, y), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
        return bar.mouseRelease(&e);
    }
    double start() const { return bar.startFraction() * 1000.0; }
    double end() const { return bar.endFraction() * 1000.0; }

    // Declared before the bar, which receives its address; members are built in this order and
    // destroyed in reverse, so the manager outlives the bar.
    QtTimeLineManagerLive manager;
    QtTimeLineNavBar bar{&manager};
};
} // namespace

class TestTimeLineScrollBar : public QObject
{
    Q_OBJECT

    ViewRigStyle m_style;

private slots:
    void parts()
    {
        BarRig rig;
        rig.bar.setRange(200, 600);
        QCOMPARE(rig.bar.partRect(QtCustomScrollBar::PartRange), QRectF(200, 0, 400, 10));
        // The range runs from 200 to 600 and a 10 px knob sits at each end, which leaves 210 to
        // 590, or 380 px, for the handle.
        QCOMPARE(rig.bar.partRect(QtCustomScrollBar::PartHandle), QRectF(210, 0, 380, 10));
        QCOMPARE(rig.bar.partRect(QtCustomScrollBar::PartStartKnob), QRectF(200, 0, 10, 10));
        QCOMPARE(rig.bar.partRect(QtCustomScrollBar::PartEndKnob), QRectF(590, 0, 10, 10));
        QCOMPARE(rig.bar.partAt(QPointF(400, 5)), int(QtCustomScrollBar::PartHandle));
        QCOMPARE(rig.bar.partAt(QPointF(205, 5)), int(QtCustomScrollBar::PartStartKnob));
        QCOMPARE(rig.bar.partAt(QPointF(595, 5)), int(QtCustomScrollBar::PartEndKnob));
        QCOMPARE(rig.bar.partAt(QPointF(50, 5)), int(QtCustomScrollBar::PartGroove));
        QCOMPARE(rig.bar.partAt(QPointF(50, 20)), int(QtCustomScrollBar::PartNone));

        QtCustomScrollBar rows(&rig.manager);
        rows.setOrientation(2);
        rows.setInset(2);
        rows.setRect(QRectF(0, 0, 11, 100));
        rows.setRange(0.25, 0.5);
        // The range 0.25 to 0.5 of 100 px is 25 to 50, and the inset takes 2 px off each end: 27
        // to 48, height 21. Across the bar, 11 - 2 * 2 = 7.
        QCOMPARE(rows.partRect(QtCustomScrollBar::PartHandle), QRectF(2, 27, 7, 21));
        QCOMPARE(rows.partAt(QPointF(5, 30)), int(QtCustomScrollBar::PartHandle));
    }

    // Two and a half knobs: 25 px on this bar, grown away from the knob
    // dragged last; the stored range stays.
    void narrowRangeDrawnWider_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<bool>("startKnobLast");
        QTest::addColumn<QRectF>("drawn");
        QTest::newRow("grows right") << 500.0 << 510.0 << false << QRectF(500, 0, 25, 10);
        QTest::newRow("after start knob, grows left") << 500.0 << 510.0 << true << QRectF(485, 0, 25, 10);
        // Growing left from 5 would begin at -20, so the drawn range is held at 0 and its end
        // moves to 25 instead.
        QTest::newRow("left edge pushes the end") << 0.0 << 5.0 << true << QRectF(0, 0, 25, 10);
        QTest::newRow("wide enough") << 500.0 << 530.0 << true << QRectF(500, 0, 30, 10);
    }

    void narrowRangeDrawnWider()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(bool, startKnobLast);
        QFETCH(QRectF, drawn);
        BarRig rig;
        if (startKnobLast) {
            // Pressing and releasing the start knob without moving is enough to make it the knob
            // used last.
            rig.bar.setRange(100, 300);
            QVERIFY(rig.press(105, 5));
            QVERIFY(rig.release(105, 5));
        }
        rig.bar.setRange(from, to);
        QCOMPARE(rig.bar.partRect(QtCustomScrollBar::PartRange), drawn);
        QCOMPARE(rig.start(), from);
        QCOMPARE(rig.end(), to);
    }

    void dragAcrossIgnored()
    {
        BarRig rig;
        rig.bar.setRange(200, 400);
        QVERIFY(rig.press(300, 5));
        QVERIFY(rig.move(350, 5));
        QCOMPARE(rig.start(), 250.0);
        // Mostly across the bar: the range stays where it is.
        for (int i = 1; i <= 4; ++i)
            QVERIFY(rig.move(350 + i, 5 + 100 * i));
        QCOMPARE(rig.start(), 250.0);
        QCOMPARE(rig.end(), 450.0);
        // Along again: from the pointer's distance since the press.
        for (int i = 1; i <= 4; ++i)
            rig.move(360 + 20 * i, 405);
        // Measured from the press at 300: 440 - 300 = 140, so the range 200 to 400 becomes 340 to
        // 540. The moves ignored in between leave no lasting offset.
        QCOMPARE(rig.start(), 340.0);
        QCOMPARE(rig.end(), 540.0);
        // Nine moves were sent since the press, but only four samples are kept.
        QCOMPARE(rig.bar.dragSamples().size(), 4);
        QVERIFY(rig.release(440, 405));
        QVERIFY(rig.bar.dragSamples().isEmpty());
        QVERIFY(!rig.bar.isDragging());
    }

    void knobsClamped_data()
    {
        QTest::addColumn<double>("pressX");
        QTest::addColumn<double>("toX");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        // The knob would land at 200 + (900 - 205) = 895, but it stops at the range's end, leaving
        // an empty range at 600 and never a reversed one.
        QTest::newRow("start knob past the end") << 205.0 << 900.0 << 600.0 << 600.0;
        QTest::newRow("start knob before 0") << 205.0 << -300.0 << 0.0 << 600.0;
        QTest::newRow("end knob past the start") << 595.0 << 10.0 << 200.0 << 200.0;
        QTest::newRow("end knob past the bar") << 595.0 << 2000.0 << 200.0 << 1000.0;
        // A handle drag keeps the span of 400, so the start stops at 1000 - 400 = 600 rather than
        // running on to 1800.
        QTest::newRow("handle past the end") << 400.0 << 2000.0 << 600.0 << 1000.0;
        QTest::newRow("handle before 0") << 400.0 << -900.0 << 0.0 << 400.0;
        // The bar takes a press on the groove and the moves after it, but the range stays as it
        // was.
        QTest::newRow("groove beside the range") << 800.0 << 100.0 << 200.0 << 600.0;
    }

    void knobsClamped()
    {
        QFETCH(double, pressX);
        QFETCH(double, toX);
        QFETCH(double, start);
        QFETCH(double, end);
        BarRig rig;
        rig.bar.setRange(200, 600);
        QVERIFY(rig.press(pressX, 5));
        QVERIFY(rig.move(toX, 5));
        QCOMPARE(rig.start(), start);
        QCOMPARE(rig.end(), end);
    }

    void hoverAndRelease()
    {
        BarRig rig;
        rig.bar.setRange(200, 600);
        QVERIFY(!rig.move(50, 5, Qt::NoButton));
        QVERIFY(rig.move(400, 5, Qt::NoButton));
        QCOMPARE(rig.bar.hoverPart(), int(QtCustomScrollBar::PartHandle));
        // No press came before, so there is no drag to end and the bar declines the release.
        QVERIFY(!rig.release(400, 5));
        QVERIFY(!rig.press(400, 30));
        rig.bar.clearHover();
        QCOMPARE(rig.bar.hoverPart(), int(QtCustomScrollBar::PartNone));
        // The span of 400 is kept, which moves the end from 600 to 900.
        rig.bar.setStartKeepingSpan(500);
        QCOMPARE(rig.start(), 500.0);
        QCOMPARE(rig.end(), 900.0);
    }
};

ZEN_TEST_MAIN(TestTimeLineScrollBar)
#include "tst_TimeLineScrollBar.moc"
