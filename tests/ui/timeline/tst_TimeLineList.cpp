/*
 * Drives the list of timeline rows with synthetic clicks, drags and keys, and checks scrolling,
 * the selection of rows and blocks, the rubber band, block drags and the reordering of rows by
 * their headers. A test fills a RowsRig, calls updateControl() after changing the model so that
 * the rows catch up, and sends events at positions the rig works out from row and time. It then
 * compares the selection, the model and the commits and moves the rig has recorded. Blocks are
 * turned into short strings, so that expected results fit into the tables.
 */
#include "ZenTestMain.h"

#include "QtCustomScrollBar.h"
#include "TimeLineRowsRig.h"

#include <QtTest>

// Blocks are named "row:start" in the tables; rows by their index.
namespace {
// Keeps the order of `blocks`, so comparing the names also checks the order in which blocks were
// selected. A block that is in no row gets -1 for its index.
QStringList listTestNames(const QList<CTimeLineBlock *> &blocks)
{
    QStringList names;
    for (const CTimeLineBlock *block : blocks)
        names << QStringLiteral("%1:%2").arg(block->timeLine() ? block->timeLine()->index() : -1).arg(block->start().msecs());
    return names;
}

// Walks the whole rack row by row, whatever is selected, so after a drag a block left behind or
// lost shows up just like a misplaced one.
QStringList listTestModel(const CRackForSceneWithTimeline *rack)
{
    QStringList names;
    for (const CTimeLine *line : rack->timeLines())
        for (const CTimeLineBlock *block : line->blocks())
            names << QStringLiteral("%1:%2").arg(line->index()).arg(block->start().msecs());
    return names;
}

// Any other character, such as the "-" in the tables, means no modifier.
Qt::KeyboardModifiers listTestModifiers(QChar c)
{
    if (c == QLatin1Char('C'))
        return Qt::ControlModifier;
    if (c == QLatin1Char('S'))
        return Qt::ShiftModifier;
    return Qt::NoModifier;
}
} // namespace

class TestTimeLineList : public QObject
{
    Q_OBJECT

private:
    // Created in initTestCase(), which Qt Test calls once before the first test, and deleted in
    // cleanupTestCase() after the last. The rigs are locals of the test functions, so the style
    // outlives them.
    ViewRigStyle *m_style = nullptr;

private slots:
    void initTestCase() { m_style = new ViewRigStyle; }
    void cleanupTestCase() { delete m_style; }

    // Rows are 42 px high and one separator pixel apart.
    void scrollBarAtExactFit_data()
    {
        QTest::addColumn<int>("shortBy");
        QTest::addColumn<bool>("shown");
        QTest::newRow("content equals the height") << 0 << false;
        QTest::newRow("one pixel more than the height") << 1 << true;
        QTest::newRow("one pixel to spare") << -1 << false;
    }
    // Four rows need 4 * 43 = 172 px, and the view is sized to leave 172 - shortBy px below the
    // list's top. At 0 the rows just fit and no bar appears; at 1 the list has 171 px, so the bar
    // appears and there is one pixel to scroll.
    void scrollBarAtExactFit()
    {
        QFETCH(int, shortBy);
        QFETCH(bool, shown);
        RowsRig rig(4);
        const int top = int(rig.list()->rect().top());
        rig.view->resize(1085, top + 4 * 43 - shortBy);
        QCOMPARE(rig.list()->contentHeight(), 4 * 43.0);
        QCOMPARE(rig.list()->isScrollBarShown(), shown);
        QCOMPARE(rig.list()->scrollOffset(), 0.0);
        // 100 is far out of range: the offset is cut to content minus height, which is 1 when a
        // pixel is missing and 0 when everything fits.
        rig.list()->setScrollOffset(100);
        QCOMPARE(rig.list()->scrollOffset(), shown ? double(shortBy) : 0.0);
    }

    // Scrolled right down, the offset equals content minus height. Losing a row lowers that limit
    // by 43 px, and the offset has to come down with it, or a gap would open below the last row.
    void shrinkingRowsClampsTheOffset()
    {
        RowsRig rig(8, 300);
        QtTimeLineList *list = rig.list();
        const double height = list->rect().height();
        list->setScrollOffset(1000);
        QCOMPARE(list->scrollOffset(), 8 * 43 - height);
        // Taking the line off the rack does not delete it, so the test does. The refresh follows
        // at once, before any row is read, because the eighth row stood for the line just deleted.
        rig.rack->removeTimeline(rig.lane(7));
        delete rig.lane(7);
        rig.view->updateControl(false);
        QCOMPARE(list->timeLineCount(), 7);
        // 7 * 43 counts a separator pixel below the last row too, which is where the + 1 in the
        // next check comes from.
        QCOMPARE(list->scrollOffset(), 7 * 43 - height);
        // The last row ends on the list's bottom edge.
        QCOMPARE(list->timeLineAt(6)->rect().bottom() + 1, list->rect().bottom());
    }

    void scrollBarDragScrollsRows()
    {
        // Twelve rows need 12 * 43 = 516 px in a view 300 px high, so there is a bar to drag.
        RowsRig rig(12, 300);
        QtTimeLineList *list = rig.list();
        QVERIFY(list->isScrollBarShown());
        // partRect() is already in view coordinates, so the handle's centre can be pressed as it
        // is.
        const QRectF handle = list->scrollBar()->partRect(QtCustomScrollBar::PartHandle);
        const QPoint from = handle.center().toPoint();
        rig.press(from);
        QCOMPARE(list->pressState(), int(QtTimeLineList::PressScrollBar));
        rig.drag(from + QPoint(0, 40));
        QVERIFY(list->scrollOffset() > 0);
        rig.release(from + QPoint(0, 40));
        QCOMPARE(list->pressState(), int(QtTimeLineList::PressIdle));
    }

    // Clicks on headers: "M row" with M one of - (none), C (Ctrl), S (Shift).
    void timeLineSelectionByClick_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QList<int>>("selected");
        QTest::newRow("plain") << QStringList{"- 1"} << QList<int>{1};
        QTest::newRow("plain replaces") << QStringList{"- 1", "- 3"} << QList<int>{3};
        QTest::newRow("ctrl adds") << QStringList{"- 0", "C 2"} << QList<int>{0, 2};
        QTest::newRow("ctrl again removes") << QStringList{"- 0", "C 2", "C 2"} << QList<int>{0};
        QTest::newRow("shift down") << QStringList{"- 1", "S 3"} << QList<int>{1, 2, 3};
        // The order of the result starts at the row selected before: Shift from row 3 up to row 1
        // gives 3, 2, 1.
        QTest::newRow("shift up") << QStringList{"- 3", "S 1"} << QList<int>{3, 2, 1};
        // Shift extends from an existing selection; with none to start from, the click selects
        // nothing.
        QTest::newRow("shift with nothing selected") << QStringList{"S 2"} << QList<int>{};
    }
    void timeLineSelectionByClick()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QList<int>, selected);
        RowsRig rig(4);
        // "C 2" is a Ctrl click on row 2: the first character is the modifier, and mid(2) skips it
        // and the space.
        for (const QString &click : clicks)
            rig.click(rig.header(click.mid(2).toInt()), listTestModifiers(click.at(0)));
        QCOMPARE(rig.selectedRows(), selected);
        // Headers are also the handle for reordering, so a plain click must not be recorded as a
        // move.
        QVERIFY(rig.rigList()->moves.isEmpty());
    }

    // Clicks on blocks "M row ms"; row 0 holds 1-2 s, 3-4 s and 5-6 s, row
    // 1 holds 1-2 s.
    void blockSelectionByClick_data()
    {
        QTest::addColumn<QStringList>("clicks");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("plain") << QStringList{"- 0 1500"} << QStringList{"0:1000"};
        QTest::newRow("ctrl adds") << QStringList{"- 0 1500", "C 0 5500"} << QStringList{"0:1000", "0:5000"};
        QTest::newRow("ctrl again removes") << QStringList{"- 0 1500", "C 0 5500", "C 0 5500"}
                                            << QStringList{"0:1000"};
        QTest::newRow("shift right") << QStringList{"- 0 1500", "S 0 5500"}
                                     << QStringList{"0:1000", "0:3000", "0:5000"};
        QTest::newRow("shift left") << QStringList{"- 0 5500", "S 0 1500"}
                                    << QStringList{"0:5000", "0:3000", "0:1000"};
        // The block selected in row 1 cannot anchor a range in row 0. The range therefore runs
        // from row 0's first block to the clicked one and replaces the old selection.
        QTest::newRow("shift from another row starts at the first") << QStringList{"- 1 1500", "S 0 3500"}
                                                                    << QStringList{"0:1000", "0:3000"};
        // Clicking a block that is already selected cuts the selection down to it.
        QTest::newRow("plain click on one of a selection") << QStringList{"- 0 1500", "C 0 3500", "- 0 1500"}
                                                           << QStringList{"0:1000"};
        QTest::newRow("empty space clears") << QStringList{"- 0 1500", "- 0 7500"} << QStringList{};
        QTest::newRow("shift with nothing selected") << QStringList{"S 0 3500"} << QStringList{};
    }
    void blockSelectionByClick()
    {
        QFETCH(QStringList, clicks);
        QFETCH(QStringList, selected);
        RowsRig rig(2);
        rig.addScene(0, 1000, 2000);
        rig.addScene(0, 3000, 4000);
        rig.addScene(0, 5000, 6000);
        rig.addScene(1, 1000, 2000);
        rig.view->updateControl(true);
        for (const QString &click : clicks) {
            // "C 0 5500" splits into modifier, row and time; at() wants the time first and the row
            // second.
            const QStringList parts = click.split(' ');
            rig.click(rig.at(parts.at(2).toInt(), parts.at(1).toInt()), listTestModifiers(click.at(0)));
        }
        QCOMPARE(listTestNames(rig.manager.selectedBlocks()), selected);
        // None of these clicks may be taken for a drag and committed.
        QVERIFY(rig.rigList()->commits.isEmpty());
    }

    // On a press it is still open whether a click or a drag of the whole selection follows, so
    // both blocks stay selected. Letting go 40 px away is no click and keeps them too; a release
    // on the spot would leave just the pressed block.
    void pressOnSelectedBlockKeepsSelectionForTheDrag()
    {
        RowsRig rig(1);
        rig.addScene(0, 1000, 2000);
        rig.addScene(0, 3000, 4000);
        rig.view->updateControl(true);
        rig.click(rig.at(1500, 0));
        rig.click(rig.at(3500, 0), Qt::ControlModifier);
        rig.press(rig.at(1500, 0));
        QCOMPARE(rig.manager.selectedBlocks().size(), 2);
        rig.release(rig.at(1500, 0) + QPoint(40, 0));
        QCOMPARE(rig.manager.selectedBlocks().size(), 2);
    }

    // Every row holds a block at 2-3 s; bands are "from ms to ms", over
    // rows first .. last.
    void rubberBand_data()
    {
        QTest::addColumn<int>("fromMs");
        QTest::addColumn<int>("toMs");
        QTest::addColumn<int>("lockedRow");
        QTest::addColumn<QStringList>("blocks");
        QTest::addColumn<QList<int>>("rows");
        QTest::newRow("over every row") << 1500 << 3500 << -1 << QStringList{"0:2000", "1:2000", "2:2000"}
                                        << QList<int>{0, 1, 2};
        QTest::newRow("locked row skipped") << 1500 << 3500 << 1 << QStringList{"0:2000", "2:2000"}
                                            << QList<int>{0, 2};
        // The band runs from 4 s back to 3 s, exactly where the blocks end. Sharing that edge is
        // enough, and drawing from right to left gives the same result.
        QTest::newRow("touching the end counts, drawn leftwards") << 4000 << 3000 << -1
                                                 << QStringList{"0:2000", "1:2000", "2:2000"} << QList<int>{0, 1, 2};
        // Rows are picked by height alone, so a band that meets no block still selects all three.
        QTest::newRow("beside the blocks") << 4000 << 5000 << -1 << QStringList{} << QList<int>{0, 1, 2};
    }
    void rubberBand()
    {
        QFETCH(int, fromMs);
        QFETCH(int, toMs);
        QFETCH(int, lockedRow);
        QFETCH(QStringList, blocks);
        QFETCH(QList<int>, rows);
        RowsRig rig(3);
        for (int i = 0; i < 3; ++i)
            rig.addScene(i, 2000, 3000);
        if (lockedRow >= 0)
            rig.lane(lockedRow)->setLocked(true);
        rig.view->updateControl(true);
        // Each band starts beside the blocks, so the press is no block drag.
        const QPoint from(rig.x(fromMs), int(rig.row(0)->rect().top() + 2));
        // The band ends 2 px inside the last row, as it starts 2 px inside the first, so it need
        // not cover a row fully to select it.
        const QPoint to(rig.x(toMs), int(rig.row(2)->rect().bottom() - 2));
        rig.press(from);
        // The band is there from the press on, before the first move.
        QVERIFY(rig.list()->rubberBand());
        rig.drag(to);
        rig.release(to);
        QCOMPARE(listTestNames(rig.manager.selectedBlocks()), blocks);
        QCOMPARE(rig.selectedRows(), rows);
        QVERIFY(!rig.list()->rubberBand());
    }

    // Drags of a selection: blocks "Krow:start" of kind S (scene) or M
    // (media), 1 s long; the first block of `selection` leads, dragged by
    // `rows` rows and `ms`; `model` is every block afterwards.
    void blockDrag_data()
    {
        QTest::addColumn<QStringList>("blocks");
        QTest::addColumn<QList<int>>("selection");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("lockedRow");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<int>("ghosts");
        QTest::addColumn<QStringList>("model");
        QTest::newRow("one block one row down")
            << QStringList{"S0:1000"} << QList<int>{0} << 1 << 1000 << -1 << false << 1 << QStringList{"1:2000"};
        // The leader goes from row 2 towards row 0, but its follower would then land in row -1.
        // The shift is cut from -2 to -1 for both, so they keep their distance.
        QTest::newRow("shift clamped at the first row")
            << QStringList{"S1:1000", "S2:3000"} << QList<int>{1, 0} << -2 << 0 << -1 << false << 2
            << QStringList{"0:1000", "1:3000"};
        // The follower in row 1 would end in row 4, past the last row 3, so both move down by 2
        // instead of 3.
        QTest::newRow("shift clamped at the last row")
            << QStringList{"S0:1000", "S1:3000"} << QList<int>{0, 1} << 3 << 0 << -1 << false << 2
            << QStringList{"2:1000", "3:3000"};
        // With both kinds in the selection the row shift is dropped, and just the 1000 ms take
        // effect.
        QTest::newRow("scene and media keep their rows")
            << QStringList{"S0:1000", "M1:1000"} << QList<int>{0, 1} << 2 << 1000 << -1 << false << 2
            << QStringList{"0:2000", "1:2000"};
        // A locked target row refuses the drop altogether: no ghosts, no commit and an unchanged
        // model.
        QTest::newRow("locked target")
            << QStringList{"S0:1000"} << QList<int>{0} << 2 << 1000 << 2 << false << 0 << QStringList{"0:1000"};
        // Row 1 would be free for the leader, but the follower's target, row 2, is locked, and
        // that stops both.
        QTest::newRow("locked target of a follower moving down")
            << QStringList{"S0:1000", "S1:3000"} << QList<int>{0, 1} << 1 << 0 << 2 << false << 0
            << QStringList{"0:1000", "1:3000"};
        // The selection {1, 0} makes the block in row 3 the leader; here it is the follower from
        // row 2 that meets the locked row 1.
        QTest::newRow("locked target of a follower moving up")
            << QStringList{"S2:1000", "S3:3000"} << QList<int>{1, 0} << -1 << 0 << 1 << false << 0
            << QStringList{"2:1000", "3:3000"};
        // The original stays at 0:1000 and the copy lands one row down and 2000 ms later, at
        // 1:3000.
        QTest::newRow("ctrl copies")
            << QStringList{"S0:1000"} << QList<int>{0} << 1 << 2000 << -1 << true << 1
            << QStringList{"0:1000", "1:3000"};
        // The leader could go from 2000 back to 0, but the follower starts at 1000. The shift of
        // -3000 is cut to -1000 for both, so the gap between them stays.
        QTest::newRow("earliest block stops at 0")
            << QStringList{"S0:1000", "S1:2000"} << QList<int>{1, 0} << 0 << -3000 << -1 << false << 2
            << QStringList{"0:0", "1:1000"};
    }
    void blockDrag()
    {
        QFETCH(QStringList, blocks);
        QFETCH(QList<int>, selection);
        QFETCH(int, rows);
        QFETCH(int, ms);
        QFETCH(int, lockedRow);
        QFETCH(bool, copy);
        QFETCH(int, ghosts);
        QFETCH(QStringList, model);
        RowsRig rig(4);
        QList<CTimeLineBlock *> made;
        for (const QString &b : blocks) {
            // "M1:1000" reads as kind, row and start: the row is the single digit at index 1 and
            // the start begins at index 3.
            const int row = b.mid(1, 1).toInt();
            const int start = b.mid(3).toInt();
            made << (b.at(0) == QLatin1Char('S') ? rig.addScene(row, start, start + 1000)
                                                 : rig.addMedia(row, start, start + 1000));
        }
        if (lockedRow >= 0)
            rig.lane(lockedRow)->setLocked(true);
        // The expected starts are exact, so they must not be pulled onto the grid.
        rig.manager.setSnapToGrid(false);
        rig.view->updateControl(true);
        for (int i : selection)
            rig.manager.setBlockSelected(made.at(i), true);
        // The leader is the block under the pointer, pressed in its middle 500 ms after its start;
        // the rest of the selection moves by the same shift.
        CTimeLineBlock *leader = made.at(selection.first());
        const int row = leader->timeLine()->index();
        const QPoint from = rig.at(leader->start().msecs() + 500, row);
        // The rig shows 10 ms per pixel, so 1000 ms are 100 px. The row is clamped because there
        // are just rows 0 to 3 to point at.
        const QPoint to(from.x() + ms / 10, rig.y(std::clamp(row + rows, 0, 3)));
        rig.press(from);
        // Four moves instead of one jump, closer to a real drag; with k = 4 the position is
        // exactly `to`.
        for (int k = 1; k <= 4; ++k)
            rig.drag(from + (to - from) * k / 4);
        // Ghosts are counted over all rows before the release, while the drag still shows them.
        int shown = 0;
        for (int i = 0; i < 4; ++i)
            shown += rig.row(i)->ghostBlocks().size();
        QCOMPARE(shown, ghosts);
        // Ctrl is passed with the release and not with the moves, so it is the release that
        // settles between copying and moving.
        rig.release(to, copy ? Qt::ControlModifier : Qt::NoModifier);
        QCOMPARE(listTestModel(rig.rack), model);
        // A refused drag, known by its missing ghosts, must not commit; an accepted one commits
        // once, however many blocks it carries.
        QCOMPARE(rig.rigList()->commits.size(), ghosts > 0 ? 1 : 0);
        for (int i = 0; i < 4; ++i)
            QVERIFY(rig.row(i)->ghostBlocks().isEmpty());
    }

    // Row 1 is the one dragged. `index` is its place after it has been taken out: a drop before
    // row 3 has drop index 3 but moves to 2, and a drop below the last row has drop index 4 but
    // moves to 3. Towards the top nothing shifts, so 0 stays 0.
    void headerDragReorders_data()
    {
        QTest::addColumn<int>("toRow");
        QTest::addColumn<bool>("lowerHalf");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("dropLine");
        QTest::newRow("above the last row") << 3 << false << 2 << 3;
        QTest::newRow("below the centre of the last row") << 3 << true << 3 << -1;
        QTest::newRow("to the top") << 0 << false << 0 << 0;
    }
    void headerDragReorders()
    {
        QFETCH(int, toRow);
        QFETCH(bool, lowerHalf);
        QFETCH(int, index);
        QFETCH(int, dropLine);
        RowsRig rig(4);
        // The click selects row 1, which is then the one timeline the move hands on.
        rig.click(rig.header(1));
        const QRectF target = rig.row(toRow)->rect();
        // 4 px from an edge falls clearly into one half of the 42 px row, and the half decides
        // between dropping before the row and after it.
        const QPoint to(40, int(lowerHalf ? target.bottom() - 4 : target.top() + 4));
        rig.press(rig.header(1));
        // A short step of 8 px gets the drag going near the header before the pointer jumps to the
        // target.
        rig.drag(rig.header(1) + QPoint(0, 8));
        rig.drag(to);
        QCOMPARE(rig.list()->dropIndex(), lowerHalf ? 4 : toRow);
        // The line is drawn only before a row.
        QCOMPARE(rig.list()->dropIndex() < rig.list()->timeLineCount() ? rig.list()->dropIndex() : -1, dropLine);
        rig.release(to);
        QCOMPARE(rig.rigList()->moves, QList<int>{index});
        // QCOMPARE needs the same type on both sides, and the recorded racks are pointers to the
        // base class, hence the cast.
        QCOMPARE(rig.rigList()->movedRacks.first(), static_cast<CRackForSceneWithTimeline *>(rig.rack));
        QCOMPARE(rig.rigList()->movedTimeLines.first(), QList<CTimeLine *>{rig.lane(1)});
        QCOMPARE(rig.list()->dropIndex(), -1);
    }

    // Ctrl+A reaches across rows and kinds: a scene in row 0 and a media block in row 1 both end
    // up selected.
    void selectAllKey()
    {
        RowsRig rig(2);
        rig.addScene(0, 1000, 2000);
        rig.addMedia(1, 1000, 2000);
        rig.view->updateControl(true);
        QTest::keyClick(rig.view.get(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(rig.manager.selectedBlocks().size(), 2);
    }
};

ZEN_TEST_MAIN(TestTimeLineList)
#include "tst_TimeLineList.moc"
