/*
 * Drives a pan and tilt pad with simulated mouse, key and focus events and checks the positions it
 * reports, its cursor and its tooltip. On the 200 by 200 grid one pixel is 0.005 of the range,
 * with tilt counted from the bottom edge. A press and the moves after it report through
 * positionChanging, while the release reports through positionChanged. With Shift held the drag is
 * a hundred times finer and the real pointer is put back where it started. The tooltip is a single
 * shared label that lives from the first test to the last.
 */
#include "ControlGestures.h"
#include "QPanTiltGrid.h"
#include "QTooltipLabel.h"
#include "ZenTestMain.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// A shown 200 x 200 grid clear of the screen's edges.
struct ShownGrid
{
    QPanTiltGrid grid;

    ShownGrid()
    {
        grid.setGeometry(100, 100, 200, 200);
        grid.show();
    }

    // Needs at least one recorded emission, as last() on an empty spy is invalid.
    QPointF lastPosition(const QSignalSpy &spy) const { return spy.last().first().toPointF(); }
};

QString tipText()
{
    return QTooltipLabel::instance()->text();
}

} // namespace

class tst_QPanTiltGrid : public QObject
{
    Q_OBJECT

    QWidget *m_tipOwner = nullptr;

private slots:
    void initTestCase()
    {
        m_tipOwner = new QWidget;
        QTooltipLabel::createInstance(m_tipOwner);
    }

    void cleanupTestCase()
    {
        // Torn down in the reverse order of creation: first the label, then the widget it was
        // created with.
        QTooltipLabel::destroyInstance();
        delete m_tipOwner;
    }

    void pressPutsTheHandleThere_data()
    {
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<QPointF>("expected");
        QTest::newRow("centre") << QPointF(100, 100) << QPointF(0.5, 0.5);
        // Pan is 50 / 200 = 0.25 and tilt is 1 - 150 / 200 = 0.25; without the flip tilt would be
        // 0.75.
        QTest::newRow("tilt grows upwards") << QPointF(50, 150) << QPointF(0.25, 0.25);
        // Rounded, not cut off: 100.13 / 200 = 0.50065 becomes 0.501, and 1 - 33.22 / 200 = 0.8339
        // becomes 0.834.
        QTest::newRow("three decimals") << QPointF(100.13, 33.22) << QPointF(0.501, 0.834);
        // The last pixel is 199, so 200 is the point where the range ends at exactly 1.0 and 0.0.
        QTest::newRow("bottom right corner") << QPointF(200, 200) << QPointF(1.0, 0.0);
    }

    void pressPutsTheHandleThere()
    {
        QFETCH(QPointF, press);
        QFETCH(QPointF, expected);
        ShownGrid shown;
        QSignalSpy changing(&shown.grid, &QPanTiltGrid::positionChanging);
        QSignalSpy changed(&shown.grid, &QPanTiltGrid::positionChanged);

        gesture::press(&shown.grid, press);
        QCOMPARE(changing.count(), 1);
        QCOMPARE(shown.lastPosition(changing), expected);
        QCOMPARE(shown.grid.cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(changed.count(), 0);
        gesture::release(&shown.grid, press);
        QCOMPARE(changed.count(), 1);
    }

    void rightPressDoesNothing()
    {
        ShownGrid shown;
        QSignalSpy changing(&shown.grid, &QPanTiltGrid::positionChanging);
        gesture::mouse(&shown.grid, QEvent::MouseButtonPress, QPointF(50, 50), Qt::RightButton, Qt::RightButton);
        // The right press must not have begun a drag either, so a following move stays silent.
        gesture::drag(&shown.grid, QPointF(60, 50));
        QCOMPARE(changing.count(), 0);
    }

    // The handle moves by the pointer's movement, from wherever the drag
    // started; against an edge it holds there and coming back moves it at once.
    void relativeDrag_data()
    {
        // The moves are pointer positions in the grid, not distances; each is paired with the
        // position reported after it.
        QTest::addColumn<QList<QPointF>>("moves");
        QTest::addColumn<QList<QPointF>>("positions");
        QTest::newRow("20 right, 40 up")
            << QList<QPointF>{QPointF(120, 100), QPointF(120, 60)}
            << QList<QPointF>{QPointF(0.6, 0.5), QPointF(0.6, 0.7)};
        // At 190 the pointer is 90 pixels right of the press, so 0.5 + 90 / 200 = 0.95.
        // Subtracting the whole way back, 310 pixels, from the held 1.0 would end at 0 instead.
        QTest::newRow("far past the right edge and back")
            << QList<QPointF>{QPointF(500, 100), QPointF(190, 100)}
            << QList<QPointF>{QPointF(1.0, 0.5), QPointF(0.95, 0.5)};
        QTest::newRow("far below and back")
            << QList<QPointF>{QPointF(100, 400), QPointF(100, 190)}
            << QList<QPointF>{QPointF(0.5, 0.0), QPointF(0.5, 0.05)};
        QTest::newRow("past the left edge") << QList<QPointF>{QPointF(-30, 100)} << QList<QPointF>{QPointF(0.0, 0.5)};
        QTest::newRow("past the top") << QList<QPointF>{QPointF(100, -30)} << QList<QPointF>{QPointF(0.5, 1.0)};
    }

    void relativeDrag()
    {
        QFETCH(QList<QPointF>, moves);
        QFETCH(QList<QPointF>, positions);
        ShownGrid shown;
        QSignalSpy changing(&shown.grid, &QPanTiltGrid::positionChanging);
        gesture::press(&shown.grid, QPointF(100, 100));
        for (int i = 0; i < moves.size(); ++i) {
            gesture::drag(&shown.grid, moves.at(i));
            // The press has already reported once, so after move i there are i + 2 reports.
            QCOMPARE(changing.count(), i + 2);
            QCOMPARE(shown.lastPosition(changing), positions.at(i));
        }
    }

    void fineDragHoldsThePointer()
    {
        ShownGrid shown;
        QSignalSpy changing(&shown.grid, &QPanTiltGrid::positionChanging);
        const QPoint start(100, 100);
        // The real cursor is placed too, because this test checks where the grid puts it back,
        // which the sent events alone do not show.
        QCursor::setPos(shown.grid.mapToGlobal(start));
        gesture::press(&shown.grid, start, Qt::ShiftModifier);
        QCOMPARE(shown.grid.cursor().shape(), Qt::BlankCursor);

        QCursor::setPos(shown.grid.mapToGlobal(start + QPoint(100, 0)));
        gesture::drag(&shown.grid, start + QPoint(100, 0), Qt::ShiftModifier);
        // 100 pixels would be 0.5 in a plain drag; here they are 0.005.
        QCOMPARE(shown.lastPosition(changing), QPointF(0.505, 0.5));
        QCOMPARE(QCursor::pos(), shown.grid.mapToGlobal(start));

        QCursor::setPos(shown.grid.mapToGlobal(start + QPoint(0, -4)));
        gesture::drag(&shown.grid, start + QPoint(0, -4), Qt::ShiftModifier);
        // 4 pixels up are 0.02 / 100 = 0.0002, so a fine drag must keep four decimals where a
        // plain press rounds to three.
        QCOMPARE(shown.lastPosition(changing), QPointF(0.505, 0.5002));
        QCOMPARE(QCursor::pos(), shown.grid.mapToGlobal(start));
        // The platform reports the pointer put back as a move onto it.
        gesture::drag(&shown.grid, start, Qt::ShiftModifier);
        // The press and two real moves make three. Taking the put-back as a move would undo the 4
        // pixels just dragged.
        QCOMPARE(changing.count(), 3);

        // The pointer comes back on the handle.
        QCursor::setPos(QPoint(5, 5));
        gesture::release(&shown.grid, start, Qt::ShiftModifier);
        // (101, 99.96) rounds to (101, 100), one pixel right of where the drag began.
        const QPoint handle = QPointF(200 * 0.505, 200 - 200 * 0.5002).toPoint();
        QCOMPARE(QCursor::pos(), shown.grid.mapToGlobal(handle));
        QCOMPARE(shown.grid.cursor().shape(), Qt::PointingHandCursor);
    }

    void tip_data()
    {
        QTest::addColumn<QPointF>("position");
        QTest::addColumn<bool>("fine");
        QTest::addColumn<QString>("text");
        QTest::newRow("halves") << QPointF(0.5, 0.5) << false << "Pan: 50.0% - Tilt: 50.0%";
        // A plain tip has one decimal and takes a second only when needed, per value: 50.05 beside
        // 25.0. The fine tip has two for both.
        QTest::newRow("a hundredth of a percent") << QPointF(0.5005, 0.25) << false << "Pan: 50.05% - Tilt: 25.0%";
        QTest::newRow("fine") << QPointF(0.5, 0.25) << true << "Pan: 50.00% - Tilt: 25.00%";
    }

    void tip()
    {
        QFETCH(QPointF, position);
        QFETCH(bool, fine);
        QFETCH(QString, text);
        ShownGrid shown;
        shown.grid.setPosition(position);
        const QPointF handle(200 * position.x(), 200 - 200 * position.y());
        // The label is shared, so text left by an earlier row could otherwise pass for this one's.
        QTooltipLabel::setText(QString());

        // 8 pixels beside the handle's centre still counts as on it; the 12 used further down does
        // not.
        gesture::mouse(&shown.grid, QEvent::MouseMove, handle + QPointF(8, 0), Qt::NoButton, Qt::NoButton);
        QCOMPARE(shown.grid.cursor().shape(), Qt::PointingHandCursor);
        // Shift alone must switch the tip and the cursor, with no mouse move in between.
        if (fine)
            QTest::keyPress(&shown.grid, Qt::Key_Shift);
        QCOMPARE(tipText(), text);
        if (fine) {
            QCOMPARE(shown.grid.cursor().shape(), Qt::BlankCursor);
            QTest::keyRelease(&shown.grid, Qt::Key_Shift);
        }

        // Off the handle the tip goes.
        gesture::mouse(&shown.grid, QEvent::MouseMove, handle + QPointF(12, 0), Qt::NoButton, Qt::NoButton);
        QCOMPARE(shown.grid.cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!QTooltipLabel::instance()->pendingShow());
    }

    // A focus loss that is not a click ends the drag: later moves do nothing.
    void focusLossEndsTheDrag()
    {
        ShownGrid shown;
        QSignalSpy changing(&shown.grid, &QPanTiltGrid::positionChanging);
        gesture::press(&shown.grid, QPointF(100, 100));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&shown.grid, &out);
        gesture::drag(&shown.grid, QPointF(150, 100));
        // The one report is the press itself.
        QCOMPARE(changing.count(), 1);
    }
};

ZEN_TEST_MAIN(tst_QPanTiltGrid)
#include "tst_QPanTiltGrid.moc"
