/*
 * Checks the timeline manager without a widget: scene binding, selection, clipboard, playback
 * position, snapping and the limits put on block edits. Most of it runs on one small layout of two
 * lanes and three blocks, over a view of 0 to 10 000 ms, so the expected numbers can be worked out
 * by hand. Block edits go from the selection to the drag's blocks, then to the free ranges of the
 * target lane, and end in a corrected start and length. Layouts are declared before the manager,
 * so the manager is destroyed first.
 */
#include "ZenTestMain.h"

#include "TimeLineManagerRig.h"

#include "CRackForSceneWithSteps.h"

#include <QtTest>

using FreeRanges = QList<QPair<int, int>>;
// The alias is needed because the comma in QPair<int, int> would split the macro's argument. The
// registration lets QFETCH carry the type.
Q_DECLARE_METATYPE(FreeRanges)

namespace {

// Turns ranges into text such as (1000, 2000) (5000, 20000), so a failed comparison shows both
// lists in full.
QString describeRanges(const FreeRanges &ranges)
{
    QStringList parts;
    for (const auto &range : ranges)
        parts << QStringLiteral("(%1, %2)").arg(range.first).arg(range.second);
    return parts.join(QLatin1Char(' '));
}

} // namespace

class TestTimeLineManager : public QObject
{
    Q_OBJECT

    // Lane 0: A at 0-1 s and B at 3-5 s; lane 1: M at 8-9 s, the block the
    // move rows drag onto lane 0.
    struct Layout
    {
        // The blocks are freed along with this rig; the pointers below only give access and delete
        // nothing.
        RigScene rig;
        CSuperSceneTimeline *lane0 = nullptr;
        CSuperSceneTimeline *lane1 = nullptr;
        RigBlock *a = nullptr;
        RigBlock *b = nullptr;
        RigBlock *m = nullptr;

        Layout()
        {
            lane0 = rig.addLane();
            lane1 = rig.addLane();
            a = rig.addBlock(lane0, 0, 1000);
            b = rig.addBlock(lane0, 3000, 5000);
            m = rig.addBlock(lane1, 8000, 9000);
            // The scene ends with M at 9 s, while bind() gives the manager a length of 10 s, so
            // the two values stay distinguishable.
            rig.scene->setDuration(VEXTime::fromMSecs(9000));
        }
    };

    // The manager over 0 to 10 000 ms, as the view leaves it.
    static void bind(RigManager &manager, Layout &layout)
    {
        // The scene comes first, because binding a different one drops the selection and resets
        // the visible range.
        QVERIFY(manager.setScene(layout.rig.scene.get()));
        manager.setLength(VEXTime::fromMSecs(10000));
        manager.setView(0, 10000);
    }

    // What the list does around a drag: the grabbed block first in the
    // selection, the selection copied as the drag's blocks.
    static bool drag(RigManager &manager, CTimeLineBlock *block, CTimeLine *target, int &start, int &length,
                     const SBlockDragMode &mode)
    {
        // Selecting a block twice has no effect, so it is deselected first to make sure it ends up
        // at index 0 even if it was selected already. Other selected blocks stay and travel along.
        // The drag's blocks are copied after that, since they must match the selection. start and
        // length go in as the wish and come out as allowed; true means that neither was altered.
        manager.setBlockSelected(block, false);
        manager.addSelectedBlock(block, 0);
        manager.dragBlocks() = manager.selectedBlocks();
        const bool unchanged = manager.constrainBlockEdit(block, target, start, length, mode);
        manager.dragBlocks().clear();
        return unchanged;
    }

private slots:
    void setScene_data()
    {
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<bool>("keeps");

        QTest::newRow("the bound scene") << "same" << true << true;
        QTest::newRow("another super scene") << "other" << true << false;
        QTest::newRow("a steps scene") << "steps" << false << false;
        QTest::newRow("a scene without racks") << "empty" << false << false;
        QTest::newRow("none") << "null" << false << false;
    }

    void setScene()
    {
        QFETCH(QString, next);
        QFETCH(bool, bound);
        QFETCH(bool, keeps);

        Layout layout;
        RigScene other;
        other.scene->setDuration(VEXTime::fromMSecs(20000));
        CSceneLive steps;
        steps.insertRack(new CRackForSceneWithSteps(&steps), -1);
        CSceneLive empty;

        RigManager manager;
        bind(manager, layout);
        manager.setBlockSelected(layout.b, true);
        // A range that is not the default, so that keeping it and resetting it give different
        // results.
        manager.setView(2000, 4000);

        CScene *scene = nullptr;
        if (next == QLatin1String("same"))
            scene = layout.rig.scene.get();
        else if (next == QLatin1String("other"))
            scene = other.scene.get();
        else if (next == QLatin1String("steps"))
            scene = &steps;
        else if (next == QLatin1String("empty"))
            scene = &empty;

        QCOMPARE(manager.setScene(scene), bound);
        QCOMPARE(manager.hasScene(), bound);
        QCOMPARE(manager.rack() != nullptr, bound);
        // Rebinding the same scene leaves selection and view alone. With any other argument both
        // are reset, and the view then runs from 0 to the manager's length.
        QCOMPARE(manager.selectedBlocks().size(), keeps ? 1 : 0);
        // Only B was selected, yet lane 0 counts too: selecting a block also selects its timeline.
        QCOMPARE(manager.selectedTimeLines().size(), keeps ? 1 : 0);
        QCOMPARE(manager.viewStart().msecs(), keeps ? 2000 : 0);
        QCOMPARE(manager.viewEnd().msecs(), keeps ? 4000 : manager.length().msecs());
        if (!bound) {
            QCOMPARE(manager.duration().msecs(), 0);
            // Without a scene the result is -40 rather than the time passed in, so callers cannot
            // take it for a snapped position.
            QCOMPARE(manager.snapTime(VEXTime::fromMSecs(1000), nullptr, VEXTime(), VEXTime::fromMSecs(-1)).msecs(),
                     -40);
        }
    }

    void setDuration_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("expected");

        // 15 s into a 10 s scene shows 5 s; at 4 s that would be 3 s.
        QTest::newRow("shortened, phase moves") << 15000 << 4000 << 1000;
        // The scene is 6 s in, and 6000 mod 4000 is 2000 whether taken from the position or from
        // the old phase, so there is no need to seek and the position stays at 6000.
        QTest::newRow("shortened, phase stays") << 6000 << 4000 << 6000;
        // The 20 ms are raised to a 40 ms frame: 5030 mod 40 is 30, whereas 20 ms would have given
        // 10.
        QTest::newRow("below a frame counts as a frame") << 5030 << 20 << 30;
    }

    void setDuration()
    {
        QFETCH(int, position);
        QFETCH(int, duration);
        QFETCH(int, expected);

        RigScene rig;
        rig.scene->setDuration(VEXTime::fromMSecs(10000));
        RigManager manager;
        manager.setScene(rig.scene.get());
        // The position may lie beyond the duration, because the scene counts on over its repeats
        // instead of wrapping.
        rig.scene->seek(VEXTime::fromMSecs(position));
        manager.setDuration(VEXTime::fromMSecs(duration));
        QCOMPARE(rig.scene->currentTime().msecs(), expected);
    }

    void currentTime_data()
    {
        QTest::addColumn<bool>("frames");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("expected");

        QTest::newRow("milliseconds") << false << 12345 << 2345;
        // 12345 wraps to 2345 in a 10 s scene, then drops to the frame begun last: 58 * 40 = 2320.
        // Rounding to the nearest frame would give 2360.
        QTest::newRow("whole frames") << true << 12345 << 2320;
    }

    void currentTime()
    {
        QFETCH(bool, frames);
        QFETCH(int, position);
        QFETCH(int, expected);

        RigScene rig;
        rig.scene->setDuration(VEXTime::fromMSecs(10000));
        RigManager manager;
        // Before a scene is bound the time is 0.
        QCOMPARE(manager.currentTime().msecs(), 0);
        manager.setScene(rig.scene.get());
        manager.setSnapToFrames(frames);
        rig.scene->seek(VEXTime::fromMSecs(position));
        QCOMPARE(manager.currentTime().msecs(), expected);
    }

    void selection()
    {
        Layout layout;
        RigManager manager;
        bind(manager, layout);

        manager.setBlockSelected(layout.b, true);
        // The repeated call must not add B a second time.
        manager.setBlockSelected(layout.b, true);
        manager.addSelectedBlock(layout.m, 0);
        QCOMPARE(manager.selectedBlocks(), (QList<CTimeLineBlock *>{layout.m, layout.b}));
        // Putting M at the front of the blocks does not reorder the timelines: lane 0 was selected
        // first, through B.
        QCOMPARE(manager.selectedTimeLines(), (QList<CTimeLine *>{layout.lane0, layout.lane1}));
        QCOMPARE(manager.selectedBlocksOf(layout.lane0), QList<CTimeLineBlock *>{layout.b});

        // Deselecting a block leaves its timeline selected.
        manager.setBlockSelected(layout.b, false);
        // A was never selected; deselecting it has to be harmless.
        manager.setBlockSelected(layout.a, false);
        QCOMPARE(manager.selectedBlocks(), QList<CTimeLineBlock *>{layout.m});
        QCOMPARE(manager.selectedTimeLines().size(), 2);

        manager.clearBlockSelection();
        manager.selectAllBlocks();
        QCOMPARE(manager.selectedBlocks(), (QList<CTimeLineBlock *>{layout.a, layout.b, layout.m}));

        // A timeline taken out of the rack takes its blocks out of the
        // selection; a block stays only while its timeline is selected.
        manager.setTimeLineSelected(layout.lane0, false);
        // Deselecting a timeline does not touch its blocks by itself. This call drops A and B,
        // whose lane is no longer selected.
        manager.pruneSelection();
        QCOMPARE(manager.selectedBlocks(), QList<CTimeLineBlock *>{layout.m});
        manager.setTimeLineSelected(layout.lane0, true);
        manager.setBlockSelected(layout.a, true);
        layout.rig.rack->removeTimeline(layout.lane0);
        manager.pruneSelection();
        QCOMPARE(manager.selectedTimeLines(), QList<CTimeLine *>{layout.lane1});
        QCOMPARE(manager.selectedBlocks(), QList<CTimeLineBlock *>{layout.m});
        // The removed lane now belongs to the test. It is deleted only after pruning, when the
        // selection no longer points to it or its blocks.
        delete layout.lane0;
    }

    void clipboard()
    {
        // Counts destroyed blocks across the whole test, so it starts from zero before any block
        // exists.
        RigBlock::freed = 0;
        {
            Layout layout;
            RigManager manager;
            bind(manager, layout);

            manager.setClipboard({layout.a, layout.b});
            // With false the manager hands out its own copies, which stay valid only until the
            // clipboard is replaced or cleared. They keep their start times but belong to no
            // timeline.
            const QList<CTimeLineBlock *> held = manager.clipboardBlocks(false);
            QCOMPARE(held.size(), 2);
            QCOMPARE(held.at(1)->start().msecs(), 3000);
            for (const CTimeLineBlock *copy : held)
                QCOMPARE(copy->timeLine(), nullptr);
            // Copying leaves the source lane as it was.
            QCOMPARE(layout.lane0->blockCount(), 2);

            // Fresh copies belong to the caller; the clipboard keeps its own.
            const QList<CTimeLineBlock *> pasted = manager.clipboardBlocks(true);
            QCOMPARE(pasted.size(), 2);
            QVERIFY(!held.contains(pasted.first()));
            qDeleteAll(pasted);
            QCOMPARE(RigBlock::freed, 2);

            // Replacing the clipboard frees the old copies, and the clipboard
            // outlives the scene it came from.
            manager.setClipboard({layout.m});
            QCOMPARE(RigBlock::freed, 4);
            manager.setScene(nullptr);
            QCOMPARE(manager.clipboardBlocks(false).size(), 1);
            manager.clearClipboard();
            QCOMPARE(RigBlock::freed, 5);
            QVERIFY(manager.clipboardBlocks(false).isEmpty());

            // The scope ends with a filled clipboard, so the manager's destructor has to free this
            // copy. That makes 5 + 1 + 3 = 9 freed blocks.
            manager.setClipboard({layout.a});
        }
        // The manager's copy, then the layout's three blocks.
        QCOMPARE(RigBlock::freed, 9);
    }

    void snapTime_data()
    {
        QTest::addColumn<int>("time");
        QTest::addColumn<bool>("selectB");
        QTest::addColumn<int>("expected");

        // Grid lines every 200 ms; B moved to 3010-5010 ms.
        QTest::newRow("grid line") << 2190 << false << 2200;
        // From 3060 the line at 3000 is 60 ms away and B's start only 50, so the block wins. With
        // B selected only the line is left, which the next row shows.
        QTest::newRow("block start nearer than a line") << 3060 << false << 3010;
        QTest::newRow("selected block ignored") << 3060 << true << 3000;
        QTest::newRow("block end nearer than a line") << 5030 << false << 5010;
        // The 8500 limit rules out the lines at 9000 and 9200. M's end is still found, although M
        // is on lane 1 and the call asks for lane 0.
        QTest::newRow("edges are not bounded") << 9100 << false << 9000;
    }

    void snapTime()
    {
        QFETCH(int, time);
        QFETCH(bool, selectB);
        QFETCH(int, expected);

        Layout layout;
        RigManager manager;
        bind(manager, layout);
        // Shifted by 10 ms so that its edges no longer coincide with grid lines and a result tells
        // which of them was chosen.
        layout.b->setStart(VEXTime::fromMSecs(3010));
        manager.setBlockSelected(layout.b, selectB);
        // The maximum bounds the grid lines only: M's end at 9 s still wins.
        QCOMPARE(manager.snapTime(VEXTime::fromMSecs(time), layout.lane0, VEXTime(), VEXTime::fromMSecs(8500)).msecs(),
                 expected);
    }

    void snapBlockTime_data()
    {
        // With a content length, each start of the content is a snap target: 3000 - 300 = 2700,
        // then 2700 + 700 = 3400. 2700 lies between grid lines, so only the content can yield it.
        // With length 0 there are no such targets, and 2690 goes to the line at 2600, 90 ms away,
        // rather than 2800.
        QTest::addColumn<int>("content");
        QTest::addColumn<int>("time");
        QTest::addColumn<int>("expected");

        // B starts at 3 s with its content 300 ms in: loops begin at 2.7 s.
        QTest::newRow("content start") << 700 << 2690 << 2700;
        QTest::newRow("second loop") << 700 << 3390 << 3400;
        QTest::newRow("no content length") << 0 << 2690 << 2600;
    }

    void snapBlockTime()
    {
        QFETCH(int, content);
        QFETCH(int, time);
        QFETCH(int, expected);

        Layout layout;
        RigManager manager;
        bind(manager, layout);
        auto *block = layout.rig.addBlock(layout.lane1, 2000, 6000, content);
        block->setStart(VEXTime::fromMSecs(3000));
        block->setPosition(VEXTime::fromMSecs(300));
        // Selected, as a dragged block would be, so its own edges do not count as snap targets.
        manager.setBlockSelected(block, true);
        QCOMPARE(manager.snapBlockTime(VEXTime::fromMSecs(time), layout.lane1, VEXTime(), VEXTime::fromMSecs(-1), block)
                     .msecs(),
                 expected);
    }

    void freeRanges_data()
    {
        QTest::addColumn<bool>("overlap");
        QTest::addColumn<int>("companionStart");
        QTest::addColumn<FreeRanges>("expected");

        QTest::newRow("overlap allowed") << true << -1 << FreeRanges{};
        // Ranges hold allowed start times, not gaps. Between A and B there is room from 1000 to
        // 3000, so the 1 s block may start from 1000 to 2000. Behind B any start from 5000 up to
        // the extent is offered.
        QTest::newRow("gaps of lane 0") << false << -1 << FreeRanges{{1000, 2000}, {5000, 20000}};
        // A second selected block 6 s before M lands on lane 0 too: it may not
        // start before 0 nor overlap A or B, which takes [0, 6000] out of both
        // gaps and splits the last one.
        QTest::newRow("with a companion") << false << 2000 << FreeRanges{{7000, 8500}, {11000, 20000}};
    }

    void freeRanges()
    {
        QFETCH(bool, overlap);
        QFETCH(int, companionStart);
        QFETCH(FreeRanges, expected);

        Layout layout;
        RigManager manager;
        bind(manager, layout);
        manager.setAllowOverlap(overlap);
        manager.setBlockSelected(layout.m, true);
        // The companion stays 6000 ms ahead of M and lasts 500 ms. Starting after A's end needs M
        // at 7000 or later; ending before B's start needs M at 8500 or earlier; starting after B's
        // end needs M at 11000 or later. A negative value means no companion.
        if (companionStart >= 0)
            manager.setBlockSelected(layout.rig.addBlock(layout.lane1, companionStart, companionStart + 500), true);
        // Filled by hand because computeFreeRanges() is called directly here, without the drag()
        // helper.
        manager.dragBlocks() = manager.selectedBlocks();
        manager.computeFreeRanges(layout.m, layout.lane0);
        QCOMPARE(describeRanges(manager.freeRanges()), describeRanges(expected));

        // A locked lane offers no range. The list is empty when overlap is allowed as well, so
        // emptiness alone does not say whether a block may be placed.
        layout.lane0->setLocked(true);
        manager.computeFreeRanges(layout.m, layout.lane0);
        QVERIFY(manager.freeRanges().isEmpty());
    }

    void constrainBlockEdit_data()
    {
        QTest::addColumn<bool>("overlap");
        QTest::addColumn<bool>("snap");
        // Mode 2 moves the block, 3 drags its right edge and 4 its left edge. start and length are
        // the wish, newStart and newLength the expected outcome.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("block");
        QTest::addColumn<int>("content");
        QTest::addColumn<bool>("noLoop");
        QTest::addColumn<bool>("locked");
        QTest::addColumn<int>("viewEnd");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("newStart");
        QTest::addColumn<int>("newLength");

        // Moves of M (1 s) onto lane 0.
        QTest::newRow("move back into the gap")
            << false << true << 2 << "M" << 1000 << false << false << 10000 << 2600 << 1000 << 2000 << 1000;
        // A start inside no free range goes to the nearest bound. 4000 is 2000 ms from the end of
        // the first range but 1000 ms from 5000; in the row above, 2600 is nearer to 2000.
        QTest::newRow("move on past B")
            << false << true << 2 << "M" << 1000 << false << false << 10000 << 4000 << 1000 << 5000 << 1000;
        QTest::newRow("move into a free range snaps")
            << false << true << 2 << "M" << 1000 << false << false << 10000 << 6090 << 1000 << 6000 << 1000;
        // The end counts here: 19500 + 1000 would pass the extent of 20000, so the start goes back
        // to 19000.
        QTest::newRow("move past the extent")
            << true << true << 2 << "M" << 1000 << false << false << 10000 << 19500 << 1000 << 19000 << 1000;
        QTest::newRow("locked lane")
            << true << true << 2 << "M" << 1000 << false << true << 10000 << 2600 << 1000 << -1 << 1000;
        // Left edges of B (3-5 s).
        QTest::newRow("left edge stops at the content start")
            << true << true << 4 << "B" << 1000 << true << false << 10000 << 2000 << 3000 << 2500 << 2500;
        // A ends at 1000, so the edge stops there, and the length becomes 4000 to keep the end at
        // 5000.
        QTest::newRow("left edge stops at the block before")
            << false << true << 4 << "B" << 1000 << false << false << 10000 << 500 << 4500 << 1000 << 4000;
        // The edge was pulled past B's end at 5000. Without overlap a block keeps at least 1 ms,
        // so the start is 4999.
        QTest::newRow("left edge keeps a millisecond")
            << false << false << 4 << "B" << 1000 << false << false << 10000 << 5300 << 10 << 4999 << 1;
        // With overlap allowed the smallest length is a 40 ms frame, hence 5000 - 40 = 4960.
        QTest::newRow("left edge keeps a frame")
            << true << false << 4 << "B" << 1000 << false << false << 10000 << 5300 << 10 << 4960 << 40;
        // Content of 2000 ms starting at 3000 ends its loop at 5000, B's own end. Snapping 4990
        // there would leave no length, so the frame minimum decides instead.
        QTest::newRow("left edge ignores a loop end at its own end")
            << true << true << 4 << "B" << 2000 << false << false << 10000 << 4990 << 10 << 4960 << 40;
        // Right edges of A (0-1 s).
        QTest::newRow("right edge stops at the next block")
            << false << true << 3 << "A" << 1000 << false << false << 10000 << 0 << 3500 << 0 << 3000;
        QTest::newRow("right edge snaps")
            << false << true << 3 << "A" << 1000 << false << false << 10000 << 0 << 2390 << 0 << 2400;
        QTest::newRow("right edge, a frame with overlap")
            << true << true << 3 << "A" << 1000 << false << false << 10000 << 0 << 10 << 0 << 40;
        // The view spans 36 000 000 ms, so the nearest line to 10 is the one at 0. Snapping there
        // would leave nothing of the block, so the wish stands; without overlap 10 ms is long
        // enough.
        QTest::newRow("right edge, coarse grid near 0")
            << false << true << 3 << "A" << 1000 << false << false << 36000000 << 0 << 10 << 0 << 10;
    }

    void constrainBlockEdit()
    {
        QFETCH(bool, overlap);
        QFETCH(bool, snap);
        QFETCH(int, mode);
        QFETCH(QString, block);
        QFETCH(int, content);
        QFETCH(bool, noLoop);
        QFETCH(bool, locked);
        QFETCH(int, viewEnd);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(int, newStart);
        QFETCH(int, newLength);

        Layout layout;
        RigManager manager;
        bind(manager, layout);
        manager.setView(0, viewEnd);
        manager.setAllowOverlap(overlap);
        manager.setSnapToGrid(snap);
        layout.lane0->setLocked(locked);
        // Without looping the left edge cannot go before the content's beginning. B starts at 3000
        // with 500 ms of content hidden, so the limit is 2500.
        if (noLoop) {
            layout.b->setAllowLoop(false);
            layout.b->setPosition(VEXTime::fromMSecs(500));
        }
        RigBlock *dragged = block == QLatin1String("A") ? layout.a : block == QLatin1String("B") ? layout.b : layout.m;
        dragged->setContentDuration(content);

        SBlockDragMode drag;
        // Each mode holds one quantity still: the right edge keeps the start, a move keeps the
        // length, and the left edge keeps the end.
        drag.startMoves = mode != 3;
        drag.lengthChanges = mode != 2;
        drag.endMoves = mode != 4;
        drag.noTolerance = true;
        int s = start;
        int l = length;
        // The local variable drag hides the helper of the same name, so the call needs the class
        // name.
        const bool unchanged = TestTimeLineManager::drag(manager, dragged, layout.lane0, s, l, drag);
        QCOMPARE(s, newStart);
        // A start of -1 means that the lane refused the block; the length has no meaning then and
        // is not compared.
        if (newStart >= 0)
            QCOMPARE(l, newLength);
        // The return value has to agree with the numbers in each row: true only if neither start
        // nor length was changed.
        QCOMPARE(unchanged, s == start && l == length);
    }
};

ZEN_TEST_MAIN(TestTimeLineManager)
#include "tst_TimeLineManager.moc"
