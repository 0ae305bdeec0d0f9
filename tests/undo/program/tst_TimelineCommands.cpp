/*
 * Checks the undo commands for the lanes, blocks and automation lines of a timeline rack through
 * push, undo, redo and the dropping of the undo stack. init() makes a scene with an empty timeline
 * rack, and each test fills it with named lanes and blocks whose order is then compared as text.
 * Two rules recur: a change that uses or moves away the last lane makes the command add an empty
 * one at the end, and a lane that loses its last block is folded. Counters in destructors, and
 * uuid lookups for lanes a command made itself, show what goes when the stack is cleared.
 */
#include "../UndoTestRig.h"

#include "CRackForSceneWithTimelineLive.h"
#include "CSceneLive.h"
#include "CSuperSceneTLBlockScene.h"
#include "CSuperSceneTimeline.h"
#include "CTimeLineAutomation.h"
#include "QVexUuidManager.h"
#include "TimelineCommands.h"

namespace {

// Set back in init(), so they count for one data row. A lane made by a command is not a
// CountedLane and never shows here, which is why the tests look such lanes up by uuid.
int g_lanesFreed = 0;
int g_blocksFreed = 0;
int g_linesFreed = 0;

class CountedLane : public CSuperSceneTimeline
{
public:
    // Starts without a rack; the tests check that the command sets it when the lane goes in.
    CountedLane() : CSuperSceneTimeline(nullptr) {}
    ~CountedLane() override { ++g_lanesFreed; }
};

class CountedBlock : public CSuperSceneTLBlockScene
{
public:
    // Starts without a lane. The tests use starts of 0, 1000 and 2000 ms, so with 400 ms each the
    // blocks on a lane never overlap and their order depends on the start alone.
    explicit CountedBlock(int startMs) : CSuperSceneTLBlockScene(nullptr, nullptr)
    {
        setStart(VEXTime::fromMSecs(startMs));
        setDuration(VEXTime::fromMSecs(400));
    }
    ~CountedBlock() override { ++g_blocksFreed; }
};

class CountedLine : public CTimeLineAutomation
{
public:
    explicit CountedLine(CTimeLineBlock *block) : CTimeLineAutomation(block, 1) {}
    ~CountedLine() override { ++g_linesFreed; }
};

} // namespace

class TestTimelineCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<CSceneLive> m_scene;
    // Held by the scene after init(), and gone with it in cleanup().
    CRackForSceneWithTimelineLive *m_rack = nullptr;
    QHash<const void *, QString> m_names;

    template <typename T>
    T *named(T *object, const QString &name)
    {
        m_names.insert(object, name);
        return object;
    }

    // What no test named reads as "new", which is how a lane added by a command shows in the
    // expected orders. Lanes a test makes must therefore be named, or they would pass for such a
    // lane.
    QString name(const void *object) const { return m_names.value(object, QStringLiteral("new")); }

    // Lanes "L0" ... in the rack; every one unfolded, so that a fold by a
    // command shows.
    void makeLanes(int count)
    {
        for (int i = 0; i < count; ++i) {
            auto *lane = named(new CountedLane, QStringLiteral("L%1").arg(i));
            // Mode 0 is unfolded and 1 is folded in these checks.
            lane->setDisplayMode(0);
            m_rack->insertTimeline(lane, -1, false);
        }
    }

    // An unchecked cast: it relies on the rack holding no other kind of lane.
    CSuperSceneTimeline *lane(int i) const { return static_cast<CSuperSceneTimeline *>(m_rack->timelineAt(i)); }

    QString laneOrder() const
    {
        QStringList names;
        for (const CTimeLine *lane : m_rack->timeLines())
            names << name(lane);
        return names.join(QLatin1Char(' '));
    }

    QString blocksOf(const CTimeLine *lane) const
    {
        QStringList names;
        for (const CTimeLineBlock *block : lane->blocks())
            names << name(block);
        return names.join(QLatin1Char(' '));
    }

    // Keeps the order of the indexes, and has to be called before the push, since the command
    // changes what an index means.
    QList<CSuperSceneTimeline *> lanesAt(const QList<int> &indexes) const
    {
        QList<CSuperSceneTimeline *> lanes;
        for (int i : indexes)
            lanes << lane(i);
        return lanes;
    }

    // Each lane's INDEX must follow its place after every change.
    bool indexesInStep() const
    {
        // A lane stores its own index beside its place in the list, so an insert or a removal in
        // the middle must renumber those behind it. A lane out of the rack has -1.
        for (int i = 0; i < m_rack->timelineCount(); ++i) {
            if (m_rack->timelineAt(i)->index() != i)
                return false;
        }
        return true;
    }

    static QString keyPoints(const CTimeLineAutomation *line)
    {
        // Writes "value@position" in the order of the line, so one string checks values, times and
        // sorting. The transition is not in it.
        QStringList parts;
        for (int i = 0; i < line->keyPointCount(); ++i)
            parts << QStringLiteral("%1@%2").arg(double(line->keyPoint(i)->value())).arg(double(line->keyPoint(i)->position()));
        return parts.join(QLatin1Char(' '));
    }

private slots:
    void init()
    {
        m_scene = std::make_unique<CSceneLive>();
        m_rack = new CRackForSceneWithTimelineLive(m_scene.get());
        m_scene->insertRack(m_rack, -1);
        m_names.clear();
        g_lanesFreed = 0;
        g_blocksFreed = 0;
        g_linesFreed = 0;
    }

    void cleanup()
    {
        // First, while the rack still exists, because the commands point into it and free the
        // lanes and blocks they own.
        undoStack()->clear();
        m_scene.reset();
    }

    // --- lanes ---------------------------------------------------------------------

    void addLanes_data()
    {
        // Both new lanes keep their list order at a given index as well as at the end: inserting
        // each at 1 without moving on would give "L0 N1 N0 L1 L2".
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("order");
        QTest::newRow("one at 1") << 1 << 1 << "L0 N0 L1 L2";
        QTest::newRow("two at 1, in list order") << 2 << 1 << "L0 N0 N1 L1 L2";
        QTest::newRow("two appended, in list order") << 2 << -1 << "L0 L1 L2 N0 N1";
    }

    void addLanes()
    {
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(QString, order);
        makeLanes(3);
        QList<CSuperSceneTimeline *> added;
        for (int i = 0; i < count; ++i)
            added << named(new CountedLane, QStringLiteral("N%1").arg(i));
        auto *command = new AddTimeLineCommand(added, m_rack, index);
        // The command names itself as a duplication even though it is simply handed finished
        // lanes.
        QCOMPARE(command->text(), QStringLiteral("Duplicate timeline(s)"));
        pushUndoCommand(command);
        QCOMPARE(laneOrder(), order);
        QVERIFY(indexesInStep());
        // QVERIFY with ==, so the two pointers need not have the same type.
        QVERIFY(added.first()->rack() == m_rack);
        undoStack()->undo();
        QCOMPARE(laneOrder(), QStringLiteral("L0 L1 L2"));
        QVERIFY(indexesInStep());
        QCOMPARE(added.first()->index(), -1);
        undoStack()->redo();
        QCOMPARE(laneOrder(), order);
        undoStack()->undo();
        undoStack()->clear();
        // The three lanes from makeLanes() stay with the rack; only the added ones were the
        // command's after the undo.
        QCOMPARE(g_lanesFreed, count);
    }

    void moveLanes_data()
    {
        // Unlike the step moves, the expected orders come from taking all moved lanes out first
        // and putting them back together at the target. For {3, 1} to 2, "L0 L2 L4" is left, and
        // place 2 gives "L0 L2 L3 L1 L4". Only the first row moves the last lane away, and only
        // there a new one is added.
        QTest::addColumn<int>("lanes");
        QTest::addColumn<QList<int>>("moved");
        QTest::addColumn<int>("target");
        QTest::addColumn<QString>("order");
        QTest::newRow("last to 0: a new empty lane at the end") << 3 << QList<int>{2} << 0 << "L2 L0 L1 new";
        QTest::newRow("first to the end, no spare") << 3 << QList<int>{0} << 2 << "L1 L2 L0";
        QTest::newRow("1 and 3 of five to 0") << 5 << QList<int>{1, 3} << 0 << "L1 L3 L0 L2 L4";
        QTest::newRow("3 and 1 of five to 2") << 5 << QList<int>{3, 1} << 2 << "L0 L2 L3 L1 L4";
    }

    void moveLanes()
    {
        QFETCH(int, lanes);
        QFETCH(QList<int>, moved);
        QFETCH(int, target);
        QFETCH(QString, order);
        makeLanes(lanes);
        const QString before = laneOrder();
        pushUndoCommand(new MoveTimeLineCommand(lanesAt(moved), m_rack, target));
        QCOMPARE(laneOrder(), order);
        QVERIFY(indexesInStep());
        undoStack()->undo();
        QCOMPARE(laneOrder(), before);
        QVERIFY(indexesInStep());
        undoStack()->redo();
        QCOMPARE(laneOrder(), order);
        // Read while the move is in force, so it belongs to the spare lane if there is one. It is
        // kept as text because the lane itself may be gone when it is looked up.
        const QString last = m_rack->timeLines().last()->uuid();
        undoStack()->undo();
        undoStack()->clear();
        // The named lanes stay in the rack whatever the command does, so none may be freed.
        QCOMPARE(g_lanesFreed, 0);
        // A spare lane is freed with the command once it is out of the rack.
        QCOMPARE(QVexUuidManager::findByUuid(last) != nullptr, !order.endsWith(QLatin1String("new")));
    }

    void removeLanes_data()
    {
        // The list order must not matter: {3, 1} has to go back to the right places on undo, just
        // like {1, 2}.
        QTest::addColumn<QList<int>>("removed");
        QTest::addColumn<QString>("order");
        QTest::newRow("1 and 2") << QList<int>{1, 2} << "L0 L3 L4";
        QTest::newRow("3 and 1") << QList<int>{3, 1} << "L0 L2 L4";
        QTest::newRow("the last") << QList<int>{4} << "L0 L1 L2 L3";
    }

    void removeLanes()
    {
        QFETCH(QList<int>, removed);
        QFETCH(QString, order);
        makeLanes(5);
        pushUndoCommand(new RemoveTimeLineCommand(lanesAt(removed), m_rack));
        QCOMPARE(laneOrder(), order);
        QVERIFY(indexesInStep());
        undoStack()->undo();
        QCOMPARE(laneOrder(), QStringLiteral("L0 L1 L2 L3 L4"));
        QVERIFY(indexesInStep());
        QCOMPARE(g_lanesFreed, 0);
        undoStack()->redo();
        undoStack()->clear();
        // With the removal in force the command owns the lanes it took out, so clearing frees
        // those and no others.
        QCOMPARE(g_lanesFreed, removed.size());
    }

    void editLane()
    {
        makeLanes(2);
        STimeLineSettings s;
        // The settings are read first, so that the edit differs from the lane in the two fields
        // changed below and nothing else.
        lane(0)->getSettings(s);
        const bool muted = s.muted;
        // Turned round rather than set to true, so the edit changes something whatever the lane
        // starts with.
        s.muted = !muted;
        s.inputDevice = QStringLiteral("Pads");
        pushUndoCommand(new EditTimeLineCommand(lane(0), s));
        QCOMPARE(lane(0)->isMuted(), !muted);
        undoStack()->undo();
        STimeLineSettings back;
        lane(0)->getSettings(back);
        QCOMPARE(back.muted, muted);
        QCOMPARE(back.inputDevice, QString());
    }

    // --- blocks --------------------------------------------------------------------

    void addBlock_data()
    {
        // The rack keeps an empty lane at the end. A block on L2, the last of three, uses it up,
        // so a fourth is added; L0 leaves the last one empty.
        QTest::addColumn<int>("onLane");
        QTest::addColumn<QString>("order");
        QTest::newRow("last of three: a fourth lane") << 2 << "L0 L1 L2 new";
        QTest::newRow("first of three: no new lane") << 0 << "L0 L1 L2";
    }

    void addBlock()
    {
        QFETCH(int, onLane);
        QFETCH(QString, order);
        makeLanes(3);
        CSuperSceneTimeline *target = lane(onLane);
        auto *block = named(new CountedBlock(0), QStringLiteral("B"));
        pushUndoCommand(new AddBlockCommand(block, target));
        QCOMPARE(laneOrder(), order);
        QCOMPARE(blocksOf(target), QStringLiteral("B"));
        QVERIFY(block->timeLine() == target);
        QVERIFY(indexesInStep());
        QCOMPARE(target->displayMode(), 0);

        undoStack()->undo();
        QCOMPARE(laneOrder(), QStringLiteral("L0 L1 L2"));
        QCOMPARE(target->blockCount(), 0);
        // The undo empties the lane and so folds it, although it stood unfolded before the push.
        // The fold is not put back to what it was.
        QCOMPARE(target->displayMode(), 1);
        undoStack()->redo();
        QCOMPARE(laneOrder(), order);
        // Copied while the lane exists, since clearing the stack below frees it. Empty in the row
        // that adds no lane.
        const QString spare = m_rack->timelineCount() == 4 ? lane(3)->uuid() : QString();
        undoStack()->undo();
        undoStack()->clear();
        QCOMPARE(g_blocksFreed, 1);
        // The new lane went with the command, out of the rack as it was.
        if (!spare.isEmpty())
            QVERIFY(!QVexUuidManager::findByUuid(spare));
    }

    // A command built but never pushed frees what it was handed: nothing
    // else holds it.
    void unpushedAddFreesItsObjects_data()
    {
        QTest::addColumn<bool>("lanes");
        QTest::newRow("block") << false;
        QTest::newRow("lanes") << true;
    }
    void unpushedAddFreesItsObjects()
    {
        QFETCH(bool, lanes);
        makeLanes(2);
        if (lanes) {
            delete new AddTimeLineCommand({new CountedLane, new CountedLane}, m_rack, 1);
            QCOMPARE(g_lanesFreed, 2);
        } else {
            // Aimed at the last lane on purpose: a constructor that already did its work would add
            // a block or a third lane, and the checks below would show it.
            delete new AddBlockCommand(new CountedBlock(0), lane(1));
            QCOMPARE(g_blocksFreed, 1);
            QCOMPARE(lane(1)->blockCount(), 0);
        }
        QCOMPARE(laneOrder(), QStringLiteral("L0 L1"));
    }

    // K stays on the lane after the undo, so the lane is not empty and must not be folded, in
    // contrast to addBlock().
    void addBlockBesideAnotherKeepsTheFold()
    {
        makeLanes(2);
        auto *kept = named(new CountedBlock(0), QStringLiteral("K"));
        lane(0)->addBlock(kept);
        pushUndoCommand(new AddBlockCommand(named(new CountedBlock(1000), QStringLiteral("B")), lane(0)));
        QCOMPARE(blocksOf(lane(0)), QStringLiteral("K B"));
        undoStack()->undo();
        QCOMPARE(blocksOf(lane(0)), QStringLiteral("K"));
        QCOMPARE(lane(0)->displayMode(), 0);
    }

    // Four lanes (the last empty); block B starts at 1000 on lane 0 alone,
    // lane 1 holds C, lane 2 holds D at 0 and E at 2000.
    void editBlockMovesLane_data()
    {
        // B leaves lane 0 empty in both rows. On lane 2 it goes between D at 0 and E at 2000 by
        // its start; lane 3 is the last one, so using it calls for a new lane.
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("blocksThere");
        QTest::newRow("0 to 2, in start order") << 2 << "L0 L1 L2 L3" << "D B E";
        QTest::newRow("0 to the last lane: a new lane") << 3 << "L0 L1 L2 L3 new" << "B";
    }

    void editBlockMovesLane()
    {
        QFETCH(int, to);
        QFETCH(QString, order);
        QFETCH(QString, blocksThere);
        makeLanes(4);
        auto *b = named(new CountedBlock(1000), QStringLiteral("B"));
        lane(0)->addBlock(b);
        lane(1)->addBlock(named(new CountedBlock(0), QStringLiteral("C")));
        lane(2)->addBlock(named(new CountedBlock(0), QStringLiteral("D")));
        lane(2)->addBlock(named(new CountedBlock(2000), QStringLiteral("E")));
        STimeLineBlockSettings s;
        // Fills in the block's present values, so that the lane is the only thing the edit
        // changes.
        b->getProperties(s);
        s.timeLine = lane(to);
        // Kept as a pointer, so the checks follow the lane itself and not whatever stands at that
        // index.
        CTimeLine *target = lane(to);

        pushUndoCommand(new EditBlockCommand(b, s));
        QCOMPARE(laneOrder(), order);
        QCOMPARE(blocksOf(lane(0)), QString());
        QCOMPARE(lane(0)->displayMode(), 1);
        QCOMPARE(blocksOf(target), blocksThere);
        QVERIFY(b->timeLine() == target);
        QVERIFY(m_rack->resyncRequested());

        // Unfolded by hand, so the 0 checked after the undo means that a lane getting its block
        // back is left unfolded. It does not show whether the undo would unfold a folded one.
        lane(0)->setDisplayMode(0);
        undoStack()->undo();
        QCOMPARE(laneOrder(), QStringLiteral("L0 L1 L2 L3"));
        QCOMPARE(blocksOf(lane(0)), QStringLiteral("B"));
        QVERIFY(b->timeLine() == lane(0));
        QCOMPARE(lane(0)->displayMode(), 0);
        // Lane 3 held only B, so the undo empties and folds it. Lane 2 still has D and E and stays
        // unfolded.
        QCOMPARE(target->displayMode(), to == 3 ? 1 : 0);
        undoStack()->redo();
        QCOMPARE(laneOrder(), order);
        const QString last = m_rack->timeLines().last()->uuid();
        undoStack()->undo();
        undoStack()->clear();
        // In the first row the last lane is L3, which stays in the rack and is found. In the
        // second it is the added one, which goes with the command.
        QCOMPARE(QVexUuidManager::findByUuid(last) != nullptr, to != 3);
    }

    void editBlockStartKeepsLaneOrdered()
    {
        makeLanes(2);
        auto *b = named(new CountedBlock(0), QStringLiteral("B"));
        lane(0)->addBlock(b);
        lane(0)->addBlock(named(new CountedBlock(1000), QStringLiteral("C")));
        STimeLineBlockSettings s;
        b->getProperties(s);
        // Moves B from 0 past C at 1000, so the lane must be sorted again: writing the new start
        // alone would leave "B C".
        s.start = VEXTime::fromMSecs(2000);
        pushUndoCommand(new EditBlockCommand(b, s));
        QCOMPARE(blocksOf(lane(0)), QStringLiteral("C B"));
        QCOMPARE(b->start().msecs(), 2000);
        undoStack()->undo();
        QCOMPARE(blocksOf(lane(0)), QStringLiteral("B C"));
        QCOMPARE(b->start().msecs(), 0);
    }

    void removeBlocks()
    {
        makeLanes(3);
        auto *x = named(new CountedBlock(0), QStringLiteral("X"));
        auto *y = named(new CountedBlock(1000), QStringLiteral("Y"));
        auto *z = named(new CountedBlock(0), QStringLiteral("Z"));
        lane(0)->addBlock(x);
        lane(0)->addBlock(y);
        lane(1)->addBlock(z);
        // The blocks come from two lanes and the command is given no lane, so it has to know for
        // itself where to put each one back on undo.
        pushUndoCommand(new RemoveBlockCommand({y, z}));
        QCOMPARE(blocksOf(lane(0)), QStringLiteral("X"));
        // Lane 0 still has X and stays unfolded, while lane 1 loses its only block and is folded.
        QCOMPARE(lane(0)->displayMode(), 0);
        QCOMPARE(lane(1)->blockCount(), 0);
        QCOMPARE(lane(1)->displayMode(), 1);
        undoStack()->undo();
        QCOMPARE(blocksOf(lane(0)), QStringLiteral("X Y"));
        QCOMPARE(blocksOf(lane(1)), QStringLiteral("Z"));
        QCOMPARE(g_blocksFreed, 0);
        undoStack()->redo();
        undoStack()->clear();
        // Y and Z only; X never left its lane.
        QCOMPARE(g_blocksFreed, 2);
    }

    // --- automation ----------------------------------------------------------------

    void addAutomation()
    {
        makeLanes(1);
        auto *block = new CountedBlock(0);
        lane(0)->addBlock(block);
        // The line is given its block here, but the block lists it only while the command is
        // applied, as the check after the undo shows.
        auto *line = new CountedLine(block);
        pushUndoCommand(new AddAutomationCommand(line, block));
        QCOMPARE(block->automationLines(), QList<CTimeLineAutomation *>{line});
        undoStack()->undo();
        QVERIFY(block->automationLines().isEmpty());
        undoStack()->redo();
        QCOMPARE(block->automationLines(), QList<CTimeLineAutomation *>{line});
        undoStack()->undo();
        undoStack()->clear();
        QCOMPARE(g_linesFreed, 1);

        // Never pushed, the command still holds the line.
        delete new AddAutomationCommand(new CountedLine(block), block);
        // The count goes on from the 1 above, so 2 means that one more line was freed.
        QCOMPARE(g_linesFreed, 2);
    }

    void editKeyPoints_data()
    {
        // The points are given out of time order or at equal times on purpose. {200, 10} must come
        // out as 10 then 200, and two points at 40 must keep the order of the list.
        QTest::addColumn<QList<float>>("values");
        QTest::addColumn<QList<float>>("positions");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty list removes all") << QList<float>{} << QList<float>{} << "";
        QTest::newRow("new ones in time order") << QList<float>{0.3f, 0.125f} << QList<float>{200.0f, 10.0f}
                                                << "0.125@10 0.3@200";
        QTest::newRow("equal times keep list order") << QList<float>{0.5f, 0.25f} << QList<float>{40.0f, 40.0f}
                                                     << "0.5@40 0.25@40";
    }

    void editKeyPoints()
    {
        QFETCH(QList<float>, values);
        QFETCH(QList<float>, positions);
        QFETCH(QString, expected);
        // Lives on the stack and belongs to no block, since the command needs only the line
        // itself.
        CTimeLineAutomation line(nullptr, 1);
        line.insertKeyPoint(AutomationKeyPoint(0.25f, 0.0f, AutomationKeyPoint::EditorLinear));
        line.insertKeyPoint(AutomationKeyPoint(0.75f, 100.0f, AutomationKeyPoint::Hold));
        // Put in last but at time 50, so it must land between the points at 0 and 100; the check
        // below proves the sorting before the command is tried.
        line.insertKeyPoint(AutomationKeyPoint(0.5f, 50.0f, AutomationKeyPoint::Jump));
        QCOMPARE(keyPoints(&line), QStringLiteral("0.25@0 0.5@50 0.75@100"));
        QList<AutomationKeyPoint> points;
        for (int i = 0; i < values.size(); ++i)
            points << AutomationKeyPoint(values.at(i), positions.at(i), AutomationKeyPoint::EditorLinear);

        pushUndoCommand(new EditAutomationKeyPointsCommand(&line, points));
        QCOMPARE(keyPoints(&line), expected);
        undoStack()->undo();
        QCOMPARE(keyPoints(&line), QStringLiteral("0.25@0 0.5@50 0.75@100"));
        // The text leaves out the transition, so it is checked here: point 1 is the one at 50, put
        // in as a Jump, and an undo that kept only values and times would fail.
        QCOMPARE(line.keyPoint(1)->transition(), int(AutomationKeyPoint::Jump));
        undoStack()->redo();
        QCOMPARE(keyPoints(&line), expected);
        // Needed here and not only in cleanup(): the command points to the local line, which is
        // gone by the time cleanup() runs.
        undoStack()->clear();
    }
};

UNDO_TEST_MAIN(TestTimelineCommands)
#include "tst_TimelineCommands.moc"
