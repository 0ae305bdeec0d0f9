/*
 * Exercises timeline blocks, their tracks and their automation lines through test subclasses,
 * whose counters and flags show what the base classes call. A block has a start, a duration, fades
 * and a position in its content, and carries automation lines; a track keeps its blocks ordered by
 * start and asks its rack for a new duration when they change. Tracks delete the blocks still
 * placed on them and blocks delete the lines they still hold, but what has been taken out belongs
 * to the taker. The XML tests use stored data files, partly with wrong or empty content.
 */
#include "TimeLineTestTypes.h"
#include "ZenTestMain.h"

#include <QtTest>

#include <memory>

namespace {

VEXTime ms(int n)
{
    return VEXTime::fromMSecs(n);
}

// The base never dereferences its rack; a track only needs one to ask for
// the rack's duration to be recomputed.
CRackForSceneWithTimeline *someRack()
{
    // This is an int and not a rack: the pointer only serves as a value that is not null. Calling
    // anything through it would be undefined behaviour. Being static, its address stays valid for
    // the whole run.
    static int dummy = 0;
    return reinterpret_cast<CRackForSceneWithTimeline *>(&dummy);
}

// The block starts without a track and without an owner. addBlock hands it to a track, which
// deletes it later; a block that is never added must be deleted by the test.
TestBlock *newBlock(int start, int duration)
{
    auto *block = new TestBlock(nullptr);
    block->setStart(ms(start));
    block->setDuration(ms(duration));
    return block;
}

// Comparing names makes a failed order check readable, where pointers would only print addresses.
QStringList namesOf(const QList<CTimeLineBlock *> &blocks)
{
    QStringList names;
    for (const CTimeLineBlock *block : blocks)
        names << block->name();
    return names;
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot ending in _data supplies the
// rows for the test of the same name and is not run as a test itself.
class tst_CTimeLine : public QObject
{
    Q_OBJECT

private slots:
    void newBlockDefaults();
    void fadesLongerThanTheBlock();
    void fadeLevel_data();
    void fadeLevel();
    void applySettingsPosition_data();
    void applySettingsPosition();
    void applySettingsTakesEveryField();
    void copyTakesEffectiveValuesAndLines();
    void blockOwnsItsLines();

    void addBlockKeepsStartOrder();
    void removeBlock();
    void rangeQueries();
    void timelineSettings();
    void timelineDeletesItsBlocks();

    void subLinesRoundTrip();
    void subLineCountChecked();
    void subLineWithoutKeyPointsStopsAtItsEnd();
};

void tst_CTimeLine::newBlockDefaults()
{
    TestTimeLine track;
    TestBlock block(&track);
    QCOMPARE(block.name(), QStringLiteral("New Block"));
    QCOMPARE(block.timeLine(), &track);
    // A new block is one 40 ms tick long and not empty, so its end is at 40.
    QCOMPARE(block.duration().msecs(), 40);
    QCOMPARE(block.start().msecs(), 0);
    QCOMPARE(block.end().msecs(), 40);
    QCOMPARE(block.position().msecs(), 0);
    QCOMPARE(block.fadeIn().msecs(), 0);
    QCOMPARE(block.fadeOut().msecs(), 0);
    QCOMPARE(block.loopCount(), 1.0f);
    QVERIFY(!block.fixedLoopCount());
    QVERIFY(block.allowLoop());
    QVERIFY(block.isActive());
    QVERIFY(!block.color().isValid());
    QCOMPARE(block.subLineDefault(0), 0.0);
    QVERIFY(block.automationLines().isEmpty());
    QVERIFY(block.subLineKinds().isEmpty());
    QVERIFY(!block.automationLine(0));

    // A loop count only counts once it is fixed.
    block.setLoopCount(2.5f);
    QCOMPARE(block.loopCount(), 1.0f);
    block.setFixedLoopCount(true);
    QCOMPARE(block.loopCount(), 2.5f);

    // Giving the block its track in the constructor does not place it there; only addBlock puts it
    // on the list.
    QCOMPARE(track.blockCount(), 0);
    QCOMPARE(track.index(), -1);
    QVERIFY(track.isFolded());
    QVERIFY(!track.isMuted());
    QVERIFY(!track.isLocked());
    QVERIFY(!track.inputMode());
    // A track without blocks has kind 0, and that does not keep it from accepting a block of kind
    // 2.
    QCOMPARE(track.blockKind(), 0);
    QVERIFY(track.acceptsBlockKind(2));
    QVERIFY(track.subLineName(0).isEmpty());
}

void tst_CTimeLine::fadesLongerThanTheBlock()
{
    TestBlock block;
    block.setDuration(ms(1000));
    block.setFadeIn(ms(3000));
    block.setFadeOut(ms(5000));
    // Each fade is limited to the block's duration on its own: 3000 and 5000 both become 1000.
    // They are not shortened to fit side by side, so the two ramps may overlap.
    QCOMPARE(block.effectiveFadeIn().msecs(), 1000);
    QCOMPARE(block.effectiveFadeOut().msecs(), 1000);

    // The editor's record keeps the fades as the user set them.
    STimeLineBlockSettings s;
    block.getSettings(s);
    QCOMPARE(s.fadeIn.msecs(), 3000);
    QCOMPARE(s.fadeOut.msecs(), 5000);
}

// The level is the lower of two ramps, t / fadeIn rising and 1 - (t + fadeOut - duration) /
// fadeOut falling, each held to 1 at most. Time t counts from the start of the block.
void tst_CTimeLine::fadeLevel_data()
{
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("fadeIn");
    QTest::addColumn<int>("fadeOut");
    QTest::addColumn<int>("t");
    QTest::addColumn<float>("level");

    // Both ramps at 0.75: a = 750 / 1000, b = 1 - (750 + 1000 - 1500) / 1000.
    QTest::newRow("overlapping ramps meet") << 1500 << 1000 << 1000 << 750 << 0.75f;
    // The fade-in has reached 1, while the fade-out is at 1 - (1000 + 1000 - 1500) / 1000 = 0.5;
    // the lower one wins.
    QTest::newRow("overlap, fade-out lower") << 1500 << 1000 << 1000 << 1000 << 0.5f;
    QTest::newRow("overlap, end of the block") << 1500 << 1000 << 1000 << 1500 << 0.0f;
    QTest::newRow("fade-in only") << 2000 << 1000 << 0 << 250 << 0.25f;
    QTest::newRow("fade-in done") << 2000 << 1000 << 0 << 1000 << 1.0f;
    // A fade of 0 has no ramp, which also avoids dividing by 0. As the next two rows show, the
    // level is then 1 even outside the block; fadeLevel does not check whether t lies in it.
    QTest::newRow("zero fades, at the start") << 2000 << 0 << 0 << 0 << 1.0f;
    QTest::newRow("zero fades, past the end") << 2000 << 0 << 0 << 5000 << 1.0f;
    QTest::newRow("zero fade-in, before the start") << 2000 << 0 << 0 << -100 << 1.0f;
    // 1 - (1750 + 500 - 2000) / 500 = 0.5. The ramp begins at 2000 - 500 = 1500, where the next
    // row still expects 1.
    QTest::newRow("fade-out only") << 2000 << 0 << 500 << 1750 << 0.5f;
    QTest::newRow("fade-out not yet") << 2000 << 0 << 500 << 1500 << 1.0f;
    // The fade-in as set is 3000; it takes effect as the block's 1000 ms.
    QTest::newRow("fade-in longer than the block") << 1000 << 3000 << 0 << 500 << 0.5f;
}

void tst_CTimeLine::fadeLevel()
{
    QFETCH(int, duration);
    QFETCH(int, fadeIn);
    QFETCH(int, fadeOut);
    QFETCH(int, t);
    QFETCH(float, level);
    TestBlock block;
    block.setStart(ms(10000)); // the level counts from the block's own start
    block.setDuration(ms(duration));
    block.setFadeIn(ms(fadeIn));
    block.setFadeOut(ms(fadeOut));
    QCOMPARE(block.fadeLevel(ms(t)), level);
}

// A new position is folded into one pass of the content only if the content is not static, looping
// is allowed, the content has a length and the position really changes. Each group of rows takes
// one of these conditions away.
void tst_CTimeLine::applySettingsPosition_data()
{
    QTest::addColumn<int>("content");
    QTest::addColumn<bool>("isStatic");
    QTest::addColumn<bool>("allowLoop");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("after");

    // The remainder of -1000 by 3000 is -1000; one length is added to a negative position, which
    // gives 2000.
    QTest::newRow("-1000 folds to 2000") << 3000 << false << true << 0 << -1000 << 2000;
    QTest::newRow("7000 folds to 1000") << 3000 << false << true << 0 << 7000 << 1000;
    // The remainder of -3000 is 0, but the position asked for was negative, so a length is still
    // added: 0 + 3000 = 3000.
    QTest::newRow("-3000 folds to 3000, not 0") << 3000 << false << true << 0 << -3000 << 3000;
    // The position starts at 500, because from 0 a result of 0 could not be told from no change.
    QTest::newRow("3000 folds to 0") << 3000 << false << true << 500 << 3000 << 0;
    QTest::newRow("inside one pass") << 3000 << false << true << 0 << 1200 << 1200;
    QTest::newRow("static keeps -1000") << 3000 << true << true << 0 << -1000 << -1000;
    QTest::newRow("static keeps 7000") << 3000 << true << true << 0 << 7000 << 7000;
    QTest::newRow("no loop keeps -1000") << 3000 << false << false << 0 << -1000 << -1000;
    QTest::newRow("no loop keeps 7000") << 3000 << false << false << 0 << 7000 << 7000;
    // The block already stands at 7000, set directly and not folded. Applying the same value
    // leaves it alone, so editing another field does not move the position.
    QTest::newRow("unchanged stays outside the pass") << 3000 << false << true << 7000 << 7000 << 7000;
    // With a content length of 0 there is nothing to divide by, so the position is taken as it is.
    QTest::newRow("no content length keeps 7000") << 0 << false << true << 0 << 7000 << 7000;
    QTest::newRow("no content length keeps -1000") << 0 << false << true << 0 << -1000 << -1000;
}

void tst_CTimeLine::applySettingsPosition()
{
    QFETCH(int, content);
    QFETCH(bool, isStatic);
    QFETCH(bool, allowLoop);
    QFETCH(int, before);
    QFETCH(int, asked);
    QFETCH(int, after);
    TestBlock block(nullptr, content);
    block.staticContent = isStatic;
    block.setPosition(ms(before));
    STimeLineBlockSettings s;
    // The record is filled from the block first, so that only the two fields set below can differ
    // from its present state.
    block.getSettings(s);
    s.allowLoop = allowLoop;
    s.position = ms(asked);
    block.applySettings(s);
    QCOMPARE(block.position().msecs(), after);
}

void tst_CTimeLine::applySettingsTakesEveryField()
{
    TestTimeLine track;
    TestBlock block;
    STimeLineBlockSettings s;
    s.name = QStringLiteral("Intro");
    s.timeLine = &track;
    s.duration = ms(9000);
    s.start = ms(2000);
    s.position = ms(100);
    s.fadeIn = ms(400);
    // Longer than the 9000 ms block on purpose: the record must give back 12000, while the
    // effective fade-out further down is 9000.
    s.fadeOut = ms(12000);
    s.loopCount = 3.0f;
    s.fixedLoopCount = true;
    s.allowLoop = false;
    block.applySettings(s);

    STimeLineBlockSettings back;
    block.getSettings(back);
    QCOMPARE(back.name, QStringLiteral("Intro"));
    QCOMPARE(back.timeLine, &track);
    QCOMPARE(back.duration.msecs(), 9000);
    QCOMPARE(back.start.msecs(), 2000);
    QCOMPARE(back.position.msecs(), 100);
    QCOMPARE(back.fadeIn.msecs(), 400);
    QCOMPARE(back.fadeOut.msecs(), 12000);
    QCOMPARE(back.loopCount, 3.0f);
    QVERIFY(back.fixedLoopCount);
    QVERIFY(!back.allowLoop);
    // The end is not stored in the record but follows from it: 2000 + 9000 = 11000.
    QCOMPARE(block.end().msecs(), 11000);
    QCOMPARE(block.effectiveFadeOut().msecs(), 9000);
    QVERIFY(track.blocks().isEmpty()); // the record points the block at a track, it does not place it
}

// A copy takes what the source's getters report and not always what it was given: the fade-in of
// 3000 arrives as 1000 and an unfixed loop count as 1. Lines are copied one by one and tied to the
// new block.
void tst_CTimeLine::copyTakesEffectiveValuesAndLines()
{
    TestTimeLine track;
    TestBlock source(&track);
    source.setName(QStringLiteral("Verse"));
    source.setStart(ms(500));
    source.setDuration(ms(1000));
    source.setPosition(ms(250));
    source.setFadeIn(ms(3000));
    source.setFadeOut(ms(200));
    source.setLoopCount(2.0f); // not fixed: the copy takes 1.0
    source.setAllowLoop(false);
    auto *dimmer = new CTimeLineAutomation(&source, 0);
    dimmer->insertKeyPoint(AutomationKeyPoint(0.25f, 100.0f, 52));
    source.addAutomationLine(dimmer);
    source.addAutomationLine(new CTimeLineAutomation(&source, 1));

    TestBlock copy(source);
    // The copy is a block of its own and must not share the source's identity.
    QVERIFY(copy.uuid() != source.uuid());
    QCOMPARE(copy.name(), QStringLiteral("Verse"));
    QCOMPARE(copy.timeLine(), &track);
    QCOMPARE(copy.start().msecs(), 500);
    QCOMPARE(copy.duration().msecs(), 1000);
    QCOMPARE(copy.position().msecs(), 250);
    QCOMPARE(copy.fadeIn().msecs(), 1000);
    QCOMPARE(copy.fadeOut().msecs(), 200);
    // The stored count is read here, because loopCount would answer 1 for an unfixed count
    // whatever had been copied.
    QCOMPARE(copy.storedLoopCount(), 1.0f);
    QVERIFY(!copy.fixedLoopCount());
    QVERIFY(!copy.allowLoop());
    QCOMPARE(copy.automationLines().size(), 2);
    CTimeLineAutomation *copied = copy.automationLine(0);
    // The line must be a new object: if both blocks held the same one, both would delete it.
    QVERIFY(copied && copied != dimmer);
    // A line knows its block, so the copied one must point at the copy and not back at the source.
    QCOMPARE(copied->block(), &copy);
    QCOMPARE(copied->keyPointCount(), 1);
    QCOMPARE(copied->valueAt(100.0), 0.25f);
    QCOMPARE(copy.automationLines().at(1)->kind(), 1);

    // The source still holds the 2.0 set above, so once the count is fixed the next copy takes it.
    source.setFixedLoopCount(true);
    TestBlock fixedCopy(source);
    QCOMPARE(fixedCopy.storedLoopCount(), 2.0f);
    QVERIFY(fixedCopy.fixedLoopCount());
}

void tst_CTimeLine::blockOwnsItsLines()
{
    // The counter is static, so it is reset before any line of this test can be destroyed.
    CountedLine::destroyed = 0;
    auto *block = new TestBlock;
    auto *kept = new CountedLine(block, 0);
    auto *taken = new CountedLine(block, 1);
    block->addAutomationLine(kept);
    // Index 0 puts this line in front, so the list order is the reverse of the kinds.
    block->addAutomationLine(taken, 0);
    block->addAutomationLine(kept); // already there: no second entry to delete twice
    QCOMPARE(block->automationLines(), (QList<CTimeLineAutomation *>{taken, kept}));
    // automationLine looks up by kind and not by place: kept has kind 0 but stands second in the
    // list.
    QCOMPARE(block->automationLine(0), kept);
    QCOMPARE(block->automationLine(1), taken);

    block->removeAutomationLine(taken);
    // Taking a line out does not delete it; it only ends the block's duty to do so.
    QCOMPARE(CountedLine::destroyed, 0);
    delete block;
    // Only kept was still in the block. A count of 2 would mean that the block had also deleted
    // the line taken out, or had deleted kept twice.
    QCOMPARE(CountedLine::destroyed, 1);
    // The line taken out belongs to whoever took it, as an undo command does.
    delete taken;
    QCOMPARE(CountedLine::destroyed, 2);
}

// Blocks are sorted by start, and among equal starts a newly added block goes last. Each add to a
// track with a rack updates the track's kind and asks the rack for a new duration once.
void tst_CTimeLine::addBlockKeepsStartOrder()
{
    TestTimeLine track(someRack());
    TestBlock *a = newBlock(1000, 500);
    TestBlock *b = newBlock(0, 500);
    TestBlock *c = newBlock(1000, 500);
    a->setName(QStringLiteral("a"));
    b->setName(QStringLiteral("b"));
    c->setName(QStringLiteral("c"));
    track.addBlock(a);
    track.addBlock(b);
    track.addBlock(c);
    // b starts at 0 and comes first; a and c both start at 1000 and stay in the order they were
    // added.
    QCOMPARE(namesOf(track.blocks()), QStringList({"b", "a", "c"}));
    QCOMPARE(a->timeLine(), &track);
    QCOMPARE(track.kindUpdates, 3);
    QCOMPARE(track.rackRecomputes, 3);

    // Adding again moves the block: after the blocks with the same start...
    track.addBlock(a);
    QCOMPARE(namesOf(track.blocks()), QStringList({"b", "c", "a"}));
    // ...or to its new place.
    a->setStart(ms(500));
    track.addBlock(a);
    QCOMPARE(namesOf(track.blocks()), QStringList({"b", "a", "c"}));
    // Five adds of three blocks leave three entries, so adding again does not duplicate a block.
    QCOMPARE(track.blockCount(), 3);
    QCOMPARE(track.indexOfBlock(c), 2);
    QCOMPARE(track.blockAt(1), a);
    // Places outside the list, above or below, give null.
    QVERIFY(!track.blockAt(3));
    QVERIFY(!track.blockAt(-1));

    // Without a rack there is nothing to recompute.
    TestTimeLine loose;
    loose.addBlock(newBlock(0, 40));
    QCOMPARE(loose.rackRecomputes, 0);
    QCOMPARE(loose.kindUpdates, 1);
}

void tst_CTimeLine::removeBlock()
{
    TestTimeLine track(someRack());
    TestBlock *a = newBlock(0, 500);
    TestBlock *b = newBlock(500, 500);
    // The kind is set before the block is added, because the track works out its own kind when a
    // block arrives.
    b->blockKind = 2;
    track.addBlock(a);
    track.addBlock(b);
    QCOMPARE(track.blockKind(), 2);
    // The adds above have already counted, so the checks below compare with these values and not
    // with 0.
    const int updates = track.kindUpdates;
    const int recomputes = track.rackRecomputes;

    track.removeBlock(b);
    // From here on the test owns b. Taking it over before removeBlock would leave both the track
    // and this pointer ready to delete it.
    std::unique_ptr<TestBlock> removed(b); // not deleted by the track
    QCOMPARE(track.blocks(), (QList<CTimeLineBlock *>{a}));
    QVERIFY(!b->timeLine());
    // Only a is left, and the track's kind falls back from b's 2 to a's 1.
    QCOMPARE(track.blockKind(), 1);
    QCOMPARE(track.kindUpdates, updates + 1);
    QCOMPARE(track.rackRecomputes, recomputes + 1);

    // A block of another track keeps its track.
    TestTimeLine other;
    TestBlock *foreign = newBlock(0, 40);
    other.addBlock(foreign);
    // The block is not in this track's list, so nothing may change: no kind update here, and its
    // real track stays set.
    track.removeBlock(foreign);
    QCOMPARE(foreign->timeLine(), &other);
    QCOMPARE(track.kindUpdates, updates + 1);
    // A null block must be accepted and ignored.
    track.removeBlock(nullptr);
}

// The blocks cover 0 to 1000, 1000 to 2000 and 2500 to 3000, with a gap before the last. They are
// added out of order, so the results also rely on the sorting.
void tst_CTimeLine::rangeQueries()
{
    TestTimeLine track;
    TestBlock *first = newBlock(0, 1000);
    TestBlock *second = newBlock(1000, 1000);
    TestBlock *third = newBlock(2500, 500);
    track.addBlock(third);
    track.addBlock(first);
    track.addBlock(second);

    // Both ends count: the first ends at from, the third starts at to.
    QCOMPARE(track.blocksInRange(ms(1000), ms(2500)), (QList<CTimeLineBlock *>{first, second, third}));
    // One millisecond further in on both sides drops two blocks: the first ends at 1000, before
    // 1001, and the third starts at 2500, after 2499.
    QCOMPARE(track.blocksInRange(ms(1001), ms(2499)), (QList<CTimeLineBlock *>{second}));
    QCOMPARE(track.blocksInRange(ms(2001), ms(2499)), QList<CTimeLineBlock *>());

    QCOMPARE(track.blockAtTime(ms(999)), first);
    // Here a block includes its start but not its end, unlike in blocksInRange. At 1000, where two
    // blocks meet, only the second is found.
    QCOMPARE(track.blockAtTime(ms(1000)), second);
    // 2000 is the end of the second block and the start of the gap, so no block is there.
    QVERIFY(!track.blockAtTime(ms(2000)));
    QVERIFY(!track.blockAtTime(ms(3000)));

    QCOMPARE(track.firstBlockFrom(ms(0)), first);
    // Only the start counts: at 1 the first block is still running, but the next one to start is
    // the second.
    QCOMPARE(track.firstBlockFrom(ms(1)), second);
    QCOMPARE(track.firstBlockFrom(ms(2500)), third);
    QVERIFY(!track.firstBlockFrom(ms(2501)));
}

void tst_CTimeLine::timelineSettings()
{
    TestTimeLine track;
    STimeLineSettings s;
    // Reading the defaults first leaves the fields not set below at the track's own values.
    track.getSettings(s);
    QVERIFY(s.folded);
    QVERIFY(!s.inputMode);

    s.name = QStringLiteral("Drums");
    s.muted = true;
    s.folded = false;
    s.locked = true;
    s.inputDevice = QStringLiteral("pad");
    s.inputConfig = QStringLiteral("cfg");
    track.applySettings(s);
    QCOMPARE(track.kindUpdates, 0); // input mode unchanged
    s.inputMode = true;
    track.applySettings(s);
    // The kind is worked out again only when the input mode changes. Applying the same record a
    // second time leaves the counter at 1.
    QCOMPARE(track.kindUpdates, 1);
    track.applySettings(s);
    QCOMPARE(track.kindUpdates, 1);

    STimeLineSettings back;
    track.getSettings(back);
    QCOMPARE(back.name, QStringLiteral("Drums"));
    QVERIFY(back.muted && !back.folded && back.locked && back.inputMode);
    QCOMPARE(back.inputDevice, QStringLiteral("pad"));
    QCOMPARE(back.inputConfig, QStringLiteral("cfg"));
}

void tst_CTimeLine::timelineDeletesItsBlocks()
{
    // Blocks of earlier tests may have moved this static counter, so it is set to 0 before the
    // track is filled.
    TestBlock::alive = 0;
    {
        // The inner scope ends the track, and its destructor has to take both blocks with it.
        TestTimeLine track;
        track.addBlock(new TestBlock);
        track.addBlock(new TestBlock);
        QCOMPARE(TestBlock::alive, 2);
    }
    QCOMPARE(TestBlock::alive, 0);
}

// Writes a block with one filled and one empty line, compares the text with the stored file, reads
// it back and writes it again.
void tst_CTimeLine::subLinesRoundTrip()
{
    TestBlock block;
    block.setName(QStringLiteral("Sub"));
    auto *dimmer = new CTimeLineAutomation(&block, 0);
    dimmer->insertKeyPoint(AutomationKeyPoint(1.0f, 0.0f, 52));
    // A position of seven digits, one more than the written form keeps, makes the rounding
    // visible.
    dimmer->insertKeyPoint(AutomationKeyPoint(0.5f, 1234567.0f, 3));
    block.addAutomationLine(dimmer);
    block.addAutomationLine(new CTimeLineAutomation(&block, 1));

    QByteArray xml;
    {
        QXmlStreamWriter writer(&xml);
        QVERIFY(block.writeXml(writer));
    }
    // The stored file is laid out for reading, so its layout is removed before the exact
    // comparison.
    QCOMPARE(xml, withoutLayout(readTimelineData(QStringLiteral("sublines.xml"))));

    QXmlStreamReader reader(xml);
    // readXml expects the reader to stand on the block's own start tag already.
    reader.readNextStartElement();
    TestBlock back;
    back.readXml(reader);
    QVERIFY(back.subLinesAnswer);
    QCOMPARE(back.automationLines().size(), 2);
    const CTimeLineAutomation *line = back.automationLine(0);
    QVERIFY(line);
    // A line that was read belongs to the block that read it, not to the one it was written from.
    QCOMPARE(line->block(), &back);
    QCOMPARE(line->keyPointCount(), 2);
    // %g keeps 6 digits: 1234567 ms comes back as 1,234,570 ms.
    QCOMPARE(line->keyPoint(1)->position(), 1234570.0f);
    QCOMPARE(line->keyPoint(1)->transition(), 3);
    QCOMPARE(line->keyPoint(1)->value(), 0.5f);
    // The line without key points is kept as an empty line and not dropped.
    QCOMPARE(back.automationLine(1)->keyPointCount(), 0);

    QByteArray again;
    {
        QXmlStreamWriter writer(&again);
        back.writeXml(writer);
    }
    // The rounding happens only once: 1234570 is written with the same six digits as 1234567 was,
    // so the second text equals the first.
    QCOMPARE(again, xml);
}

void tst_CTimeLine::subLineCountChecked()
{
    QXmlStreamReader reader(readTimelineData(QStringLiteral("wrong_subline_count.xml")));
    QVERIFY(reader.readNextStartElement());
    TestBlock block;
    // This must come before the read. It also makes the test fail if the message does not appear.
    QTest::ignoreMessage(QtDebugMsg, "Wrong number of sublines");
    block.readXml(reader);
    // A wrong count is reported through the answer and the message, but the lines that were found
    // are kept, as the checks below show.
    QVERIFY(!block.subLinesAnswer);
    QCOMPARE(block.automationLines().size(), 2);
    QCOMPARE(block.automationLines().at(0)->kind(), 0);
    QCOMPARE(block.automationLines().at(1)->kind(), 1);
    QCOMPARE(block.automationLines().at(1)->keyPointCount(), 1);
}

void tst_CTimeLine::subLineWithoutKeyPointsStopsAtItsEnd()
{
    QXmlStreamReader reader(readTimelineData(QStringLiteral("subline_without_keypoints.xml")));
    QVERIFY(reader.readNextStartElement()); // TRACK
    // The lines point back at their block, so the blocks must not move in memory; the vector may
    // move the pointers as it grows.
    std::vector<std::unique_ptr<TestBlock>> blocks;
    bool sentinel = false;
    // The loop only meets each child of TRACK if readXml stops at the end tag of its own BLOCK. If
    // the empty sub-line read on, the second block or the sentinel would be swallowed.
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("BLOCK")) {
            blocks.push_back(std::make_unique<TestBlock>());
            blocks.back()->readXml(reader);
        } else {
            sentinel = sentinel || reader.name() == QLatin1String("SENTINEL");
            // Steps over the whole element, so that the next call finds the following sibling and
            // not a child.
            reader.skipCurrentElement();
        }
    }
    // readNextStartElement returns false at the end of the parent and also on an error, so the two
    // have to be told apart here.
    QVERIFY(!reader.hasError());
    QCOMPARE(int(blocks.size()), 2);
    QVERIFY(sentinel);

    const TestBlock &first = *blocks.at(0);
    QCOMPARE(first.name(), QStringLiteral("First"));
    QVERIFY(first.subLinesAnswer);
    QCOMPARE(first.automationLines().size(), 1);
    QCOMPARE(first.automationLines().at(0)->kind(), 2);
    QCOMPARE(first.automationLines().at(0)->keyPointCount(), 0);
    // A line without key points has no value to give and answers -1.
    QCOMPARE(first.automationLines().at(0)->valueAt(500.0), -1.0f);

    const TestBlock &second = *blocks.at(1);
    QCOMPARE(second.name(), QStringLiteral("Second"));
    QVERIFY(second.subLinesAnswer);
    QCOMPARE(second.automationLines().size(), 1);
    QCOMPARE(second.automationLines().at(0)->keyPointCount(), 2);
    QCOMPARE(second.automationLines().at(0)->valueAt(1500.0), 0.5f);
}

ZEN_TEST_GUILESS_MAIN(tst_CTimeLine)
#include "tst_CTimeLine.moc"
