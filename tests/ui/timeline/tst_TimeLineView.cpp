/*
 * Runs a whole QtTimeLineView through RowsRig, sending it mouse, wheel, touch, drag and resize
 * events and checking what reaches the manager, the rack model and the row widgets. Most tests
 * fill the rack first and call updateControl, which brings rows and cues in line with the model,
 * before they turn times and rows into points with rig.at. Drops go through enter, move and then
 * drop or leave, and the view holds a pending block between these events. Expected times follow
 * from the visible range spread over the width right of the 85 px headers.
 */
#include "ZenTestMain.h"

#include "QtTimeLineTimeControl.h"
#include "TimeLineRowsRig.h"

#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

namespace {
// Sends one drag event straight to the view, so its handler has finished when this returns. The
// answer is written to accepted for enter, move and drop; a leave has neither position nor answer,
// so pos is ignored and accepted stays as it was.
void viewTestDragEvent(QWidget *view, QEvent::Type type, const QPoint &pos, QMimeData *data, bool *accepted = nullptr)
{
    if (type == QEvent::DragEnter) {
        QDragEnterEvent e(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &e);
        if (accepted)
            *accepted = e.isAccepted();
    } else if (type == QEvent::DragMove) {
        QDragMoveEvent e(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &e);
        if (accepted)
            *accepted = e.isAccepted();
    } else if (type == QEvent::DragLeave) {
        QDragLeaveEvent e;
        QApplication::sendEvent(view, &e);
    } else {
        QDropEvent e(pos, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view, &e);
        if (accepted)
            *accepted = e.isAccepted();
    }
}

// The caller owns the returned data and has to keep it alive while events refer to it. Kind 1 with
// 2000 ms gives the text "1,2000,0,0".
QMimeData *viewTestPayload(int kind, int durationMs)
{
    auto *data = new QMimeData;
    data->setData(rowsRigMimeType(), QStringLiteral("%1,%2,0,0").arg(kind).arg(durationMs).toLatin1());
    return data;
}

// Writes each block as row:start-end in ms, for example "2:4000-6000", so that two states of the
// rack can be compared as lists of strings.
QStringList viewTestModel(const CRackForSceneWithTimeline *rack)
{
    QStringList names;
    for (const CTimeLine *line : rack->timeLines())
        for (const CTimeLineBlock *block : line->blocks())
            names << QStringLiteral("%1:%2-%3").arg(line->index()).arg(block->start().msecs()).arg(block->end().msecs());
    return names;
}

// Gives the index of the row that shows a ghost, or -1 when no row does.
int viewTestGhostRow(const RowsRig &rig)
{
    int found = -1;
    for (int i = 0; i < rig.list()->timeLineCount(); ++i)
        if (!rig.row(i)->ghostBlocks().isEmpty())
            found = found < 0 ? i : -2;
    return found;
}
} // namespace

class TestTimeLineView : public QObject
{
    Q_OBJECT

private:
    // Made in initTestCase and deleted in cleanupTestCase, so one style serves all the test
    // functions.
    ViewRigStyle *m_style = nullptr;

private slots:
    void initTestCase() { m_style = new ViewRigStyle; }
    void cleanupTestCase() { delete m_style; }

    // The scene lasts 8 s and row 0 holds a block at 1-2 s.
    void clickSeeks_data()
    {
        // The first word of a gesture picks the branch in clickSeeks and the second is the time in
        // ms where it starts; for a header the time goes unused.
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QList<int>>("seeks");
        QTest::newRow("left click on empty rows") << "left 3000" << QList<int>{3000};
        // 9000 ms is still a place in the view but lies after the 8 s scene, so no seek may
        // follow.
        QTest::newRow("left click past the duration") << "left 9000" << QList<int>{};
        QTest::newRow("right click") << "right 3000" << QList<int>{};
        QTest::newRow("click on a block") << "left 1500" << QList<int>{};
        QTest::newRow("end of a rubber band") << "band 3000" << QList<int>{};
        QTest::newRow("click on a header") << "header 0" << QList<int>{};
    }
    void clickSeeks()
    {
        QFETCH(QString, gesture);
        QFETCH(QList<int>, seeks);
        RowsRig rig(2);
        rig.addScene(0, 1000, 2000);
        // With snapping on, the time could be pulled to a grid line and the exact 3000 would not
        // hold.
        rig.manager.setSnapToGrid(false);
        rig.view->updateControl(true);
        const QStringList parts = gesture.split(' ');
        const QPoint at = rig.at(parts.at(1).toInt(), 0);
        if (parts.at(0) == QLatin1String("left")) {
            rig.click(at);
        } else if (parts.at(0) == QLatin1String("right")) {
            rig.click(at, Qt::NoModifier, Qt::RightButton);
        } else if (parts.at(0) == QLatin1String("header")) {
            rig.click(rig.header(0));
        } else {
            // The band starts on the same empty spot that seeks when it is only clicked; the drag
            // to another time and row is what must suppress the seek.
            rig.press(at);
            rig.drag(rig.at(5000, 1));
            rig.release(rig.at(5000, 1));
        }
        QCOMPARE(rig.manager.seeks, seeks);
        // Each seek also carries the name of its holder, which has to be this exact string.
        for (const QString &holder : qAsConst(rig.manager.seekHolders))
            QCOMPARE(holder, QStringLiteral("QtTimeLineView::mousePressEvent"));
    }

    void selectionSignals()
    {
        RowsRig rig(2);
        rig.addScene(0, 1000, 2000);
        rig.view->updateControl(true);
        QSignalSpy blocks(rig.view.get(), &QtTimeLineView::blockSelected);
        QSignalSpy lines(rig.view.get(), &QtTimeLineView::timeLineSelected);
        QSignalSpy doubles(rig.view.get(), &QtTimeLineView::blockDoubleClicked);
        rig.click(rig.at(1500, 0));
        QCOMPARE(blocks.count(), 1);
        QCOMPARE(lines.count(), 0);
        // This click hits an empty part of row 1. It reports a block selection a second time, as
        // the block chosen before is no longer the selected one, and now a row selection too.
        rig.click(rig.at(5000, 1));
        QCOMPARE(blocks.count(), 2);
        QCOMPARE(lines.count(), 1);
        QCOMPARE(rig.selectedRows(), QList<int>{1});
        // Sent alone, without the presses and releases that come with a real double click, so the
        // other two signals play no part in the count.
        rig.send(QEvent::MouseButtonDblClick, rig.at(1500, 0), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCOMPARE(doubles.count(), 1);
    }

    // The view shows 2 to 6 s over 1000 px (4 ms a pixel) and the rows are
    // scrolled by 50 px.
    void wheel_data()
    {
        // A notch of 120 moves 10 px and a trackpad delta counts as pixels. Up by one notch takes
        // the offset from 50 to 40, while 30 trackpad pixels take it the other way to 80. Along
        // the time axis 10 px are 40 ms, so a sideways notch goes from 2000 to 1960, and 30 px are
        // 120 ms, giving 1880.
        QTest::addColumn<bool>("pixels");
        QTest::addColumn<QPoint>("delta");
        QTest::addColumn<bool>("shift");
        QTest::addColumn<double>("offset");
        QTest::addColumn<int>("start");
        QTest::newRow("notch up scrolls rows up") << false << QPoint(0, 120) << false << 40.0 << 2000;
        QTest::newRow("notch down scrolls rows down") << false << QPoint(0, -120) << false << 60.0 << 2000;
        QTest::newRow("trackpad up scrolls rows the other way") << true << QPoint(0, 30) << false << 80.0 << 2000;
        QTest::newRow("shift turns a notch into time") << false << QPoint(0, 120) << true << 50.0 << 2040;
        QTest::newRow("sideways notch scrolls time") << false << QPoint(120, 0) << false << 50.0 << 1960;
        QTest::newRow("shift turns sideways into rows") << false << QPoint(120, 0) << true << 60.0 << 2000;
        QTest::newRow("sideways trackpad scrolls time") << true << QPoint(30, 0) << false << 50.0 << 1880;
    }
    void wheel()
    {
        QFETCH(bool, pixels);
        QFETCH(QPoint, delta);
        QFETCH(bool, shift);
        QFETCH(double, offset);
        QFETCH(int, start);
        // Enough rows for the offset to reach 80, the largest value expected; with a short list it
        // would stop earlier.
        RowsRig rig(12, 300);
        rig.manager.setView(2000, 6000);
        rig.list()->setScrollOffset(50);
        rig.view->updateControl(false);
        const QPoint pos = rig.at(4000, 1);
        // Only one of the two deltas is filled, the pixel delta for a trackpad and the angle delta
        // for a wheel, since the view tells the devices apart by them.
        QWheelEvent e(pos, rig.view->mapToGlobal(pos), pixels ? delta : QPoint(), pixels ? QPoint() : delta,
                      Qt::NoButton, shift ? Qt::ShiftModifier : Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(rig.view.get(), &e);
        QCOMPARE(rig.list()->scrollOffset(), offset);
        QCOMPARE(rig.manager.viewStart().msecs(), start);
        // Scrolling shifts both ends of the view alike, so the 4000 ms in view must stay.
        QCOMPARE(rig.manager.viewEnd().msecs() - rig.manager.viewStart().msecs(), 4000);
    }

    void timeScrollStops_data()
    {
        QTest::addColumn<int>("notches");
        QTest::addColumn<bool>("atEnd");
        // 400 notches of 40 ms ask for 16000 ms, far more than there is on either side. A negative
        // sideways delta goes towards the end, a positive one towards the start.
        QTest::newRow("past the end") << -400 << true;
        QTest::newRow("past the start") << 400 << false;
    }
    void timeScrollStops()
    {
        QFETCH(int, notches);
        QFETCH(bool, atEnd);
        RowsRig rig(2);
        rig.manager.setView(2000, 6000);
        const int length = rig.manager.length().msecs();
        // The view must begin away from both stops, or reaching one would prove nothing.
        QVERIFY(length > 6000);
        const QPoint pos = rig.at(4000, 0);
        QWheelEvent e(pos, rig.view->mapToGlobal(pos), QPoint(), QPoint(notches * 120, 0), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(rig.view.get(), &e);
        // At a stop the view keeps its 4000 ms: it ends at the length or starts at 0, and is not
        // squeezed against the edge.
        QCOMPARE(rig.manager.viewStart().msecs(), atEnd ? length - 4000 : 0);
        QCOMPARE(rig.manager.viewEnd().msecs(), atEnd ? length : 4000);
    }

    // 1000 to 6000 ms over 1000 px is 5 ms a pixel, so 500 px hold 2500 ms and the view ends at
    // 3500. The start stays where it is and the end moves.
    void resizeKeepsTimePerPixel()
    {
        RowsRig rig(2);
        rig.manager.setView(1000, 6000);
        rig.view->resize(85 + 500, 400);
        QCOMPARE(rig.manager.viewStart().msecs(), 1000);
        QCOMPARE(rig.manager.viewEnd().msecs(), 3500);
        // The list spans the headers too: 85 + 500.
        QCOMPARE(rig.list()->rect().width(), 585.0);
        rig.view->resize(1085, 400);
        QCOMPARE(rig.manager.viewEnd().msecs(), 6000);
        // The right end stops at the timeline's length.
        const int length = rig.manager.length().msecs();
        rig.manager.setView(length - 2000, length);
        // At 2 ms a pixel the 2000 px would need 4000 ms and end 2000 ms after the length.
        rig.view->resize(2085, 400);
        QCOMPARE(rig.manager.viewEnd().msecs(), length);
    }

    void rowsAndCuesFollowTheRack()
    {
        RowsRig rig(3);
        QCOMPARE(rig.list()->timeLineCount(), 3);
        rig.addLane();
        rig.addLane();
        rig.view->updateControl(false);
        QCOMPARE(rig.list()->timeLineCount(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(rig.row(i)->timeLine(), rig.rack->timelineAt(i));
        // Row 0 must be the same object after the update: rows whose lane stays are kept and not
        // built anew.
        QtTimeLine *kept = rig.row(0);
        // From the last lane down, so that the indexes of those still to be removed do not shift.
        for (int i = 4; i >= 1; --i) {
            CTimeLine *lane = rig.lane(i);
            rig.rack->removeTimeline(lane);
            // Once taken out of the rack the lane belongs to the test. It is gone before
            // updateControl runs, so the view has to drop the row without help from its lane.
            delete lane;
        }
        rig.view->updateControl(false);
        QCOMPARE(rig.list()->timeLineCount(), 1);
        QCOMPARE(rig.row(0), kept);

        rig.rack->markers() << STimeLineMarker{QStringLiteral("Verse"), VEXTime::fromMSecs(2000), Qt::red}
                            << STimeLineMarker{QStringLiteral("Chorus"), VEXTime::fromMSecs(4000), Qt::blue};
        rig.view->updateControl(false);
        QCOMPARE(rig.view->timeControl()->cueCount(), 2);
        QCOMPARE(rig.view->timeControl()->cueAtIndex(1).name, QStringLiteral("Chorus"));
        // With the first marker gone the second moves to index 0, so the cue there must now carry
        // 4000 ms.
        rig.rack->markers().removeFirst();
        rig.view->updateControl(false);
        QCOMPARE(rig.view->timeControl()->cueCount(), 1);
        QCOMPARE(rig.view->timeControl()->cueAtIndex(0).time.msecs(), 4000);
    }

    // Row 0 holds a media block, row 1 is empty, row 2 holds a scene block.
    void drops_data()
    {
        // A lockedRow of -1 locks nothing and a ghostRow of -1 expects no ghost after the move.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("enterRow");
        QTest::addColumn<int>("moveRow");
        QTest::addColumn<int>("lockedRow");
        QTest::addColumn<int>("ghostRow");
        QTest::addColumn<QStringList>("added");
        QTest::newRow("scene block on an empty row, moved to a scene row")
            << 1 << 2000 << 1 << 2 << -1 << 2 << QStringList{"2:4000-6000"};
        // Row 0 holds media and refuses the scene block, so the drop uses the place from entering:
        // 2000 ms centred on 3000 run from 2000 to 4000.
        QTest::newRow("a refusing row keeps the previous ghost")
            << 1 << 2000 << 1 << 0 << -1 << 1 << QStringList{"1:2000-4000"};
        QTest::newRow("media block onto the media row")
            << 2 << 1000 << 0 << 0 << -1 << 0 << QStringList{"0:4000-5000"};
        QTest::newRow("locked row shows no ghost and takes nothing")
            << 1 << 2000 << 1 << 1 << 1 << -1 << QStringList{};
        // Refused on entering already: no pending block is made, and the move and drop that follow
        // change nothing.
        QTest::newRow("no duration is refused") << 1 << 0 << 1 << 1 << -1 << -1 << QStringList{};
    }
    void drops()
    {
        QFETCH(int, kind);
        QFETCH(int, duration);
        QFETCH(int, enterRow);
        QFETCH(int, moveRow);
        QFETCH(int, lockedRow);
        QFETCH(int, ghostRow);
        QFETCH(QStringList, added);
        RowsRig rig(3);
        // These blocks give rows 0 and 2 their kind and lie at 8 to 9 s, clear of the places where
        // the drops land.
        rig.addMedia(0, 8000, 9000);
        rig.addScene(2, 8000, 9000);
        if (lockedRow >= 0)
            rig.lane(lockedRow)->setLocked(true);
        rig.manager.setSnapToGrid(false);
        rig.view->updateControl(true);
        const QStringList before = viewTestModel(rig.rack);
        // Kept here because the same data serves all three events.
        std::unique_ptr<QMimeData> data(viewTestPayload(kind, duration));
        bool accepted = false;
        // Entering centres the block on the pointer; moving puts its start
        // there.
        viewTestDragEvent(rig.view.get(), QEvent::DragEnter, rig.at(3000, enterRow), data.get(), &accepted);
        QCOMPARE(accepted, duration > 0);
        QCOMPARE(rig.view->pendingBlock() != nullptr, duration > 0);
        viewTestDragEvent(rig.view.get(), QEvent::DragMove, rig.at(4000, moveRow), data.get(), &accepted);
        QCOMPARE(viewTestGhostRow(rig), ghostRow);
        viewTestDragEvent(rig.view.get(), QEvent::Drop, rig.at(4000, moveRow), data.get());
        // After the drop the view lets go of the pending block whether or not a row took it.
        QVERIFY(!rig.view->pendingBlock());
        QCOMPARE(viewTestGhostRow(rig), -1);
        QStringList now = viewTestModel(rig.rack);
        // Taking out each block that was there before leaves just the new ones. A block that had
        // been moved by mistake would remain too, under its new times, and fail the comparison.
        for (const QString &old : before)
            now.removeOne(old);
        QCOMPARE(now, added);
        QVERIFY(rig.manager.selectedBlocks().size() <= 1);
        // A selected block must sit in a timeline; a preview left over in the selection would have
        // none.
        for (CTimeLineBlock *selected : rig.manager.selectedBlocks())
            QVERIFY(selected->timeLine());
    }

    void dragLeaveForgetsThePreview()
    {
        RowsRig rig(2);
        rig.view->updateControl(true);
        std::unique_ptr<QMimeData> data(viewTestPayload(1, 2000));
        viewTestDragEvent(rig.view.get(), QEvent::DragEnter, rig.at(3000, 1), data.get());
        viewTestDragEvent(rig.view.get(), QEvent::DragMove, rig.at(3000, 1), data.get());
        // Makes sure that there is a preview in the row; without it the checks after the leave
        // would pass with nothing to clean up.
        QVERIFY(rig.row(1)->blocks().contains(rig.view->pendingBlock()));
        viewTestDragEvent(rig.view.get(), QEvent::DragLeave, QPoint(), data.get());
        QVERIFY(!rig.view->pendingBlock());
        QVERIFY(rig.row(1)->blocks().isEmpty());
        QCOMPARE(viewTestGhostRow(rig), -1);
        QVERIFY(rig.manager.selectedBlocks().isEmpty());
        // A drag that leaves must not reach the model at all, so no commit may be noted.
        QVERIFY(rig.rigList()->commits.isEmpty());
    }

    // The pending block view sits in the row that goes; neither it nor its
    // model block may be left behind or freed twice.
    void refreshWithoutRackDuringDrop_data()
    {
        // The cases differ in how row 2 goes away: the scene is taken from the manager, the lane
        // is deleted, or a full refresh rebuilds the rows over an unchanged rack.
        QTest::addColumn<bool>("withoutRack");
        QTest::addColumn<bool>("full");
        QTest::newRow("no rack") << true << false;
        QTest::newRow("no rack, full") << true << true;
        QTest::newRow("its row removed") << false << false;
        QTest::newRow("full refresh") << false << true;
    }
    void refreshWithoutRackDuringDrop()
    {
        QFETCH(bool, withoutRack);
        QFETCH(bool, full);
        RowsRig rig(3);
        std::unique_ptr<QMimeData> data(viewTestPayload(1, 2000));
        viewTestDragEvent(rig.view.get(), QEvent::DragEnter, rig.at(3000, 2), data.get());
        viewTestDragEvent(rig.view.get(), QEvent::DragMove, rig.at(3000, 2), data.get());
        QVERIFY(rig.row(2)->blocks().contains(rig.view->pendingBlock()));
        if (withoutRack) {
            rig.manager.setScene(nullptr);
        } else if (!full) {
            // The lane is deleted while the pending block's view still sits in its row, and the
            // view learns of it only through the update below.
            CTimeLine *lane = rig.lane(2);
            rig.rack->removeTimeline(lane);
            delete lane;
        }
        rig.view->updateControl(full);
        QVERIFY(!rig.view->pendingBlock());
        // No rack leaves no rows, a full refresh keeps all three, and the removed lane leaves two.
        QCOMPARE(rig.list()->timeLineCount(), withoutRack ? 0 : (full ? 3 : 2));
        // A late drop finds no pending block and must commit nothing. The point is fixed because
        // row 2 may no longer be there to compute one from.
        viewTestDragEvent(rig.view.get(), QEvent::Drop, QPoint(400, 100), data.get());
        QVERIFY(rig.rigList()->commits.isEmpty());
    }

    // Dragging a header with nothing selected still shows where a drop would go, 3 being the place
    // after the last of three rows, but releasing it moves no row and clears the mark.
    void headerDragWithoutSelection()
    {
        RowsRig rig(3);
        QVERIFY(rig.manager.selectedTimeLines().isEmpty());
        rig.press(rig.header(0), Qt::ShiftModifier);
        rig.drag(rig.header(0) + QPoint(0, 10));
        rig.drag(rig.header(2));
        QCOMPARE(rig.list()->dropIndex(), 3);
        rig.release(rig.header(2), Qt::ShiftModifier);
        QVERIFY(rig.rigList()->moves.isEmpty());
        QCOMPARE(rig.list()->dropIndex(), -1);
    }

    void pinchOnlyMeasures()
    {
        RowsRig rig(2);
        rig.manager.setView(1000, 5000);
        QTouchDevice *device = QTest::createTouchDevice();
        QWidget *w = rig.view.get();
        const QPoint a = rig.at(2000, 0);
        const QPoint b = rig.at(4000, 0);
        // An announced message that does not come fails the test, so these lines also require the
        // scale to be logged, besides keeping it out of the output.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^touch Scale = ")));
        // The points are sent when the temporary is destroyed at the end of the statement, so each
        // of these lines is a single event carrying both fingers.
        QTest::touchEvent(w, device).press(0, a, w).press(1, b, w);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^touch Scale = 2\\b")));
        QTest::touchEvent(w, device).move(0, a - QPoint(100, 0), w).move(1, b + QPoint(100, 0), w);
        QVERIFY(rig.view->isPinching());
        QTest::touchEvent(w, device).release(0, a - QPoint(100, 0), w).release(1, b + QPoint(100, 0), w);
        // The scale can still be read after both fingers are lifted, while the visible range stays
        // at 1000 to 5000 ms: the pinch is measured but zooms nothing.
        QCOMPARE(rig.view->pinchScale(), 2.0);
        QCOMPARE(rig.manager.viewStart().msecs(), 1000);
        QCOMPARE(rig.manager.viewEnd().msecs(), 5000);
    }
};

ZEN_TEST_MAIN(TestTimeLineView)
#include "tst_TimeLineView.moc"
