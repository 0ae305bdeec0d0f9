// Super-scene tracks and their scene and media blocks: which block plays at
// a time (with the tempo stretch), the speed a block gets from its
// properties, the tooltip line by line, the copies and the TIMELINE and
// BLOCK elements. Values are worked out by hand.
#include "CRackForSceneWithTimelineLive.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CShowLive.h"
#include "CSuperSceneTLBlockMedia.h"
#include "CSuperSceneTLBlockScene.h"
#include "CSuperSceneTimeline.h"
#include "CTimeLineAutomation.h"

#include "SuperSceneTestTypes.h"
#include "ZenTestMain.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

namespace {

// The writer works straight into the byte array and no document start is written, so the result
// begins with the track's own element. That lets callers compare or search the bytes as they are.
QByteArray written(CTimeLine &track)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    track.writeXml(writer);
    return xml;
}

// Automatic formatting stays off, which is the writer's default, so no line breaks or indents
// appear. The media round trip relies on this when it compares the result byte for byte.
QByteArray written(CTimeLineBlock &block)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    block.writeXml(writer);
    return xml;
}

// Reads the first element of that name into the track.
bool readTrack(const QByteArray &xml, CSuperSceneTimeline &track)
{
    // A start element with another name is entered, not skipped, so the search follows the first
    // child at each level and gives up at the first end element. TIMELINE must therefore be the
    // root or lie on that path; otherwise the answer is false and the track stays untouched.
    QXmlStreamReader reader(xml);
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("TIMELINE"))
            return track.readXml(reader);
    }
    return false;
}

// The search works as in readTrack but reports nothing. If no BLOCK is reached, the block keeps
// the values it had, and only the caller's checks afterwards can show it.
template<typename Block> void readBlock(const QByteArray &xml, Block &block)
{
    QXmlStreamReader reader(xml);
    while (reader.readNextStartElement()) {
        if (reader.name() == QLatin1String("BLOCK")) {
            block.readXml(reader);
            return;
        }
    }
}

} // namespace

class tst_SuperSceneTimeline : public QObject
{
    Q_OBJECT

    std::unique_ptr<SceneTestRig> m_rig;
    // The tests share this directory, so a file name used in one test must not clash with another.
    // In particular "gone.wav" must never be written here, because missingMediaFile needs it to be
    // absent.
    QTemporaryDir m_dir;

    // A show with a bank "Main"; its scenes live as long as it does.
    struct Stage
    {
        CShowLive show;
        CSceneBank *bank = new CSceneBank;
        Stage()
        {
            bank->setUniqueName(QStringLiteral("Main"));
            show.insertBank(bank);
        }
        // A duration of 0 leaves the scene without a rack, which is what makes it static for
        // staticSceneBlock. A positive one adds a single ProbeRack, and a block on the scene takes
        // its content length from it. The scene goes into the show and also into the bank, whose
        // name appears in the tooltip's Bank line.
        CSceneLive *scene(const QString &name, int durationMs, int type = CRackForScene::KindColor)
        {
            auto *s = new CSceneLive;
            s->setName(name);
            if (durationMs > 0)
                s->insertRack(new ProbeRack(s, type, durationMs), -1);
            show.InsertScene(s, -1);
            bank->addScene(s);
            return s;
        }
        // A super scene playing by tempo at 120 BPM over 8 s with division
        // 1: SPEED 0 gives the ratio 8000 / (500 x 8) = 2.
        CRackForSceneWithTimelineLive *superScene(float speed, int trigger = CLiveSettings::TriggerBpm)
        {
            // The 500 in the ratio is the length of one beat at 120 BPM, 60000 / 120 ms. With
            // TriggerOff the tempo plays no part, and the tests that pass it expect blocks to
            // cover their plain durations.
            auto *s = new CSceneLive;
            show.InsertScene(s, -1);
            auto *rack = new CRackForSceneWithTimelineLive(s);
            s->insertRack(rack, -1);
            rack->setDuration(VEXTime::fromMSecs(8000));
            s->liveSettings().setPlayTrigger(trigger);
            s->liveSettings().setPlayDivision(1.0f);
            s->liveSettings().setSpeed(speed);
            show.setBpm(120.0);
            return rack;
        }
    };

    // The new track is handed to the rack and callers only borrow the pointer. A test that takes
    // the track out again with removeTimeline has to delete it itself.
    static CSuperSceneTimeline *addTrack(CRackForSceneWithTimelineLive *rack)
    {
        auto *track = new CSuperSceneTimeline(rack);
        rack->insertTimeline(track, -1, false);
        return track;
    }

    // Start and duration are set before addBlock, so the track receives a block that already has
    // its final place. The explicit duration replaces the one the block took from its scene. The
    // track takes the block over, so callers do not delete it.
    static CSuperSceneTLBlockScene *addBlock(CSuperSceneTimeline *track, CSceneLive *scene, int start, int duration)
    {
        auto *block = new CSuperSceneTLBlockScene(scene, track);
        block->setStart(VEXTime::fromMSecs(start));
        block->setDuration(VEXTime::fromMSecs(duration));
        track->addBlock(block);
        return block;
    }

    // A failed write gives an empty string, because QVERIFY returns without a value and so cannot
    // be used in a function that returns a QString. The test itself has to check the result.
    QString wav(const QString &name, int ms)
    {
        const QString file = m_dir.filePath(name);
        return writeWav(file, ms) ? file : QString();
    }

private slots:
    void initTestCase()
    {
        // When this check fails, Qt Test runs none of the test functions, so no later test has to
        // cope with a missing directory.
        QVERIFY(m_dir.isValid());
        m_rig = std::make_unique<SceneTestRig>();
    }

    // Each pair of rows takes the last millisecond inside a block and the first one outside,
    // because the end is exclusive. Only the length is stretched and not the start: the block
    // covers 1000 up to 3000. Were the start doubled too, it would cover 2000 up to 4000 and the
    // row at 3000 would find it.
    void blockAtTimeStretchesNonConformingBlocks_data()
    {
        QTest::addColumn<bool>("conform");
        QTest::addColumn<int>("at");
        QTest::addColumn<bool>("found");
        // Start 1000, duration 1000, ratio 2: a block that keeps real time
        // covers 1000 x 2.
        QTest::newRow("non-conforming, last ms") << false << 2999 << true;
        QTest::newRow("non-conforming, past") << false << 3000 << false;
        QTest::newRow("conforming, last ms") << true << 1999 << true;
        QTest::newRow("conforming, past") << true << 2000 << false;
        QTest::newRow("before the start") << false << 999 << false;
    }
    void blockAtTimeStretchesNonConformingBlocks()
    {
        QFETCH(bool, conform);
        QFETCH(int, at);
        QFETCH(bool, found);
        Stage stage;
        CRackForSceneWithTimelineLive *rack = stage.superScene(0.0f);
        // The ratio is checked first, so that a wrong tempo set-up is not mistaken for a fault in
        // the block search.
        QCOMPARE(rack->tempoRatio(), 2.0f);
        CSuperSceneTimeline *track = addTrack(rack);
        CSuperSceneTLBlockScene *block = addBlock(track, stage.scene("S", 4000), 1000, 1000);
        block->setConformToTempo(conform);
        // Comparing with the block before comparing with the expected flag makes both a null
        // answer and some other block count as not found.
        QCOMPARE(track->blockAtTime(VEXTime::fromMSecs(at)) == block, found);
    }

    // The first block covers 0 up to 2000 and the second 1000 up to 3000, so 1500 lies in both and
    // 2500 only in the second. At 3000 the second block has ended and nothing is left to play. The
    // second block both starts later and is added later.
    void overlappingBlocksAnswerTheLaterOne()
    {
        Stage stage;
        CRackForSceneWithTimelineLive *rack = stage.superScene(0.5f, CLiveSettings::TriggerOff);
        CSuperSceneTimeline *track = addTrack(rack);
        CSuperSceneTLBlockScene *first = addBlock(track, stage.scene("A", 4000), 0, 2000);
        CSuperSceneTLBlockScene *second = addBlock(track, stage.scene("B", 4000), 1000, 2000);
        QCOMPARE(track->blockAtTime(VEXTime::fromMSecs(500)), first);
        QCOMPARE(track->blockAtTime(VEXTime::fromMSecs(1500)), second);
        QCOMPARE(track->blockAtTime(VEXTime::fromMSecs(2500)), second);
        QCOMPARE(track->blockAtTime(VEXTime::fromMSecs(3000)), nullptr);
    }

    // Kind 1 is a scene block and kind 2 a media block. An empty track takes either; the first
    // block added settles the kind, and from then on the other one is refused while 0 is still
    // accepted.
    void oneBlockKindPerTrack()
    {
        Stage stage;
        CRackForSceneWithTimelineLive *rack = stage.superScene(0.5f, CLiveSettings::TriggerOff);
        CSuperSceneTimeline *track = addTrack(rack);
        QVERIFY(track->acceptsBlockKind(1));
        QVERIFY(track->acceptsBlockKind(2));
        addBlock(track, stage.scene("A", 4000), 0, 2000);
        QCOMPARE(track->blockKind(), 1);
        QCOMPARE(track->subLineKinds(), QList<int>({0, 1}));
        QCOMPARE(track->subLineName(0), QStringLiteral("Dimmer"));
        QCOMPARE(track->subLineName(1), QStringLiteral("Phasing"));
        // A media block's sub-line kind has no name on a track that holds scene blocks.
        QCOMPARE(track->subLineName(2), QString());
        QVERIFY(track->acceptsBlockKind(1));
        QVERIFY(!track->acceptsBlockKind(2));
        QVERIFY(track->acceptsBlockKind(0));
        // The name comes from the track's position and not from a text: this one is the first in
        // its rack. readingATimeline shows the same with index 3.
        QCOMPARE(track->name(), QStringLiteral("0"));
    }

    // With a fixed loop count the speed is the scene's length times the loops, divided by the
    // block's duration: 4000 x 1 / 8000 = 0.5. The content then lasts 4000 / 0.5 = 8000 ms and
    // fills the block once. Without a fixed count the speed is left alone.
    void setPropertiesRecomputesTheSpeed_data()
    {
        QTest::addColumn<int>("duration");
        QTest::addColumn<float>("loops");
        QTest::addColumn<bool>("fixed");
        QTest::addColumn<float>("speed");
        QTest::addColumn<int>("content");
        // A 4000 ms scene in a 4000 ms block at speed 1.
        QTest::newRow("name only") << 4000 << 1.0f << false << 1.0f << 4000;
        QTest::newRow("4000 to 8000 ms, one loop") << 8000 << 1.0f << true << 0.5f << 8000;
        // 4000 x 2 / 10000; 4000 / 0.8 is 5000 in single precision.
        QTest::newRow("two loops in 10 s") << 10000 << 2.0f << true << 0.8f << 5000;
        // A duration of 0 would make the speed infinite: it stays.
        QTest::newRow("duration 0") << 0 << 1.0f << true << 1.0f << 4000;
    }
    void setPropertiesRecomputesTheSpeed()
    {
        QFETCH(int, duration);
        QFETCH(float, loops);
        QFETCH(bool, fixed);
        QFETCH(float, speed);
        QFETCH(int, content);
        Stage stage;
        CSuperSceneTLBlockScene block(stage.scene("S", 4000), nullptr);
        QCOMPARE(block.duration().msecs(), 4000);
        STimeLineBlockSettings s;
        // The settings are filled from the block first, so the fields this test does not change go
        // back with the block's own values.
        block.getProperties(s);
        QVERIFY(s.conformToTempo);
        s.name = QStringLiteral("Renamed");
        s.duration = VEXTime::fromMSecs(duration);
        s.loopCount = loops;
        s.fixedLoopCount = fixed;
        block.setProperties(s);
        QCOMPARE(block.speed(), speed);
        QCOMPARE(block.contentDuration(), content);
        // The duration is taken over in every row, even the 0 that leaves the speed unchanged.
        QCOMPARE(block.duration().msecs(), duration);
        // The scene names a block that has one.
        QCOMPARE(block.name(), QStringLiteral("S"));
    }

    void staticSceneBlock()
    {
        Stage stage;
        CSceneLive *still = stage.scene("Still", 0);
        CSuperSceneTLBlockScene block(still, nullptr);
        // A static scene has no length to take over, so the block gets 5000 ms instead.
        QCOMPARE(block.duration().msecs(), 5000);
        QVERIFY(block.isStatic());
        block.setSpeed(3.0f);
        // A static scene has nothing to speed up, so the block still reports 1 after setSpeed(3).
        // For the same reason the tooltip below ends at the fades, with no Loop or Speed line and
        // no trailing line break.
        QCOMPARE(block.speed(), 1.0f);
        QCOMPARE(block.infoText(), QStringLiteral("Name : Still\n"
                                                  "Bank : Main\n"
                                                  "Content Duration : No Duration (static scene)\n"
                                                  "Start : 00m00s00\n"
                                                  "Duration : 00m05s00\n"
                                                  "End : 00m05s00\n"
                                                  "Fade in : 00m00s00\n"
                                                  "Fade out : 00m00s00"));
    }

    void sceneBlockFromItsScene()
    {
        Stage stage;
        CSceneLive *s = stage.scene("Chase", 4000);
        s->setColor(QColor(10, 20, 30));
        s->setFadeInTime(VEXTime::fromMSecs(1200));
        s->setFadeOutTime(VEXTime::fromMSecs(800));
        s->liveSettings().setDimmer(0.6f);
        s->liveSettings().setPhase(0.25f);
        CSuperSceneTLBlockScene block(s, nullptr);
        block.setStart(VEXTime::fromMSecs(61500));
        block.setDuration(VEXTime::fromMSecs(10000));
        block.setSpeed(2.0f);
        QCOMPARE(block.color(), QColor(10, 20, 30));
        QCOMPARE(block.subLineKinds(), QList<int>({0, 1}));
        // The expected value is the float widened to double. A plain 0.6 differs from it by about
        // 0.00000002, which is more than QCOMPARE tolerates for doubles.
        QCOMPARE(block.subLineDefault(0), double(0.6f));
        QCOMPARE(block.subLineDefault(1), double(0.25f));
        QCOMPARE(block.subLineDefault(2), 0.0);
        // The natural length leaves the speed out. The tooltip's content duration includes it:
        // 4000 / 2 = 2000 ms, shown as 00m02s00.
        QCOMPARE(block.naturalContentDuration(), 4000);
        // 10000 / (4000 / 2) loops.
        QCOMPARE(block.loopCount(), 5.0f);
        // Times are minutes, seconds and hundredths. The end is 61500 + 10000 = 71500 ms, which is
        // 1 min 11.5 s, and the fades of 1200 and 800 ms come from the scene.
        QCOMPARE(block.infoText(), QStringLiteral("Name : Chase\n"
                                                  "Bank : Main\n"
                                                  "Content Duration : 00m02s00\n"
                                                  "Start : 01m01s50\n"
                                                  "Duration : 00m10s00\n"
                                                  "End : 01m11s50\n"
                                                  "Fade in : 00m01s20\n"
                                                  "Fade out : 00m00s80\n"
                                                  "Loop : 5.00\n"
                                                  "Speed : 2.00x"));
        block.setAllowLoop(false);
        // Turning looping off replaces the loop count with a word but keeps the line, and Speed
        // still follows it.
        QVERIFY(block.infoText().contains(QStringLiteral("\nLoop : Desactivated\nSpeed : 2.00x")));

        // Without a scene the content lasts 1 ms and not 0, and the block does not count as
        // static. That sets it apart from a block on a scene that has no rack.
        CSuperSceneTLBlockScene empty(nullptr, nullptr);
        QCOMPARE(empty.name(), QStringLiteral("Empty block"));
        QCOMPARE(empty.contentDuration(), 1);
        QVERIFY(!empty.color().isValid());
        QVERIFY(!empty.isStatic());
    }

    void mediaBlockOnAFile_data()
    {
        QTest::addColumn<bool>("loop");
        QTest::addColumn<QString>("loopText");
        QTest::newRow("looping") << true << QStringLiteral("3.00");
        QTest::newRow("not looping") << false << QStringLiteral("Desactivated");
    }
    // The block is 9000 ms long and the file 3000, so the count is 3 in both rows. Looping changes
    // only the text of the Loop line, not what loopCount answers.
    void mediaBlockOnAFile()
    {
        QFETCH(bool, loop);
        QFETCH(QString, loopText);
        const QString file = wav(QStringLiteral("beat.take.wav"), 3000);
        QVERIFY(!file.isEmpty());
        CSuperSceneTLBlockMedia block(file, nullptr, true, false);
        QVERIFY(block.player());
        QCOMPARE(block.player()->waveformColor(), QColor(Qt::black));
        // The constructor cuts only the last suffix, so the inner dot stays in the name.
        QCOMPARE(block.name(), QStringLiteral("beat.take"));
        QCOMPARE(block.duration().msecs(), 3000);
        QCOMPARE(block.contentDuration(), 3000);
        block.setDuration(VEXTime::fromMSecs(9000));
        block.setAllowLoop(loop);
        QCOMPARE(block.loopCount(), 3.0f);
        QCOMPARE(block.kind(), 2);
        QCOMPARE(block.color(), QColor(149, 140, 134));
        QCOMPARE(block.subLineKinds(), QList<int>({2}));
        // Kind 0 is not among this block's sub-lines, yet the answer is 1.
        QCOMPARE(block.subLineDefault(0), 1.0);
        block.player()->setBpm(128.0);
        // The BPM line follows the value set on the player. Both texts go into one arg call, which
        // fills the placeholders in a single pass, so a percent sign in the path cannot be taken
        // for the second placeholder.
        QCOMPARE(block.infoText(), QStringLiteral("Name : beat.take\n"
                                                  "File Path : %1\n"
                                                  "BPM : 128\n"
                                                  "Content Duration : 00m03s00\n"
                                                  "Start : 00m00s00\n"
                                                  "Duration : 00m09s00\n"
                                                  "End : 00m09s00\n"
                                                  "Fade in : 00m00s00\n"
                                                  "Fade out : 00m00s00\n"
                                                  "Loop : %2")
                                       .arg(file, loopText));
    }

    // Without a player the content counts as 40 ms, shown as 4 hundredths, and the new block takes
    // its duration from that. The name still comes from the path, and the tooltip marks the file
    // as missing and has no BPM line.
    void missingMediaFile()
    {
        const QString missing = m_dir.filePath(QStringLiteral("gone.wav"));
        CSuperSceneTLBlockMedia block(missing, nullptr, true, false);
        QVERIFY(!block.player());
        QCOMPARE(block.contentDuration(), 40);
        QCOMPARE(block.duration().msecs(), 40);
        QCOMPARE(block.name(), QStringLiteral("gone"));
        QVERIFY(block.infoText().startsWith(
            QStringLiteral("Name : gone\nFile Path : %1 (Missing file)\nContent Duration : 00m00s04\n").arg(missing)));
        CSuperSceneTLBlockMedia unnamed(QString(), nullptr, true, false);
        QCOMPARE(unnamed.name(), QStringLiteral("New media block"));
    }

    void setMediaFileReplacesThePlayer()
    {
        const QString first = wav(QStringLiteral("one.wav"), 1000);
        const QString second = wav(QStringLiteral("two.part.wav"), 2000);
        CSuperSceneTLBlockMedia block(first, nullptr, true, false);
        // A QPointer turns null when its object is destroyed. Checking it right after
        // setMediaFile, with no event loop in between, shows that the old player is deleted at
        // once and not later.
        QPointer<AudioFileObject> old = block.player();
        block.setMediaFile(second);
        QVERIFY(old.isNull());
        QVERIFY(block.player());
        QCOMPARE(block.player()->duration(), qint64(2000));
        // Here the name is cut at the first dot, unlike in the constructor, which would have kept
        // "two.part".
        QCOMPARE(block.name(), QStringLiteral("two"));
        QCOMPARE(block.duration().msecs(), 1000); // the duration stays
    }

    // Only the first of the four blocks stays. An empty SCENEUUID, an unknown type and a missing
    // SCENEUUID each drop their block without making the read fail. NAME is passed over in favour
    // of INDEX, and a mute value of 5 counts as on, like any non-zero number.
    void readingATimeline()
    {
        CSuperSceneTimeline track(nullptr);
        const QByteArray xml =
            "<DOC><TIMELINE VEXUID=\"{5ce0e5ce-7000-4000-8000-000000000001}\" NAME=\"Drums\" INDEX=\"3\" "
            "VEXTLLOCKED=\"1\" VEXTLMUTED=\"5\" VEXTLFOLDED=\"0\"><BLOCKS>"
            "<BLOCK TYPE=\"1\" NAME=\"kept\" START=\"0\" END=\"1000\" SCENEUUID=\"{5ce0e5ce-7000-4000-8000-0000000000ff}\"/>"
            "<BLOCK TYPE=\"1\" NAME=\"dropped\" START=\"0\" END=\"1000\" SCENEUUID=\"\"/>"
            "<BLOCK TYPE=\"7\" NAME=\"unknown\"/>"
            "<BLOCK TYPE=\"1\" NAME=\"no uuid\" START=\"0\" END=\"1000\"/>"
            "</BLOCKS></TIMELINE><SENTINEL/></DOC>";
        QXmlStreamReader reader(xml);
        QVERIFY(reader.readNextStartElement());
        // The first call stops at DOC and this one at TIMELINE, because readXml expects the reader
        // to stand on the track's start element.
        QVERIFY(reader.readNextStartElement());
        QVERIFY(track.readXml(reader));
        QCOMPARE(track.name(), QStringLiteral("3"));
        QCOMPARE(track.index(), 3);
        QVERIFY(track.isLocked());
        QVERIFY(track.isMuted());
        QVERIFY(!track.isFolded());
        QCOMPARE(track.uuid(), QStringLiteral("{5ce0e5ce-7000-4000-8000-000000000001}"));
        QCOMPARE(track.blockCount(), 1);
        auto *block = static_cast<CSuperSceneTLBlockScene *>(track.blockAt(0));
        QCOMPARE(block->name(), QStringLiteral("kept"));
        QVERIFY(!block->scene());
        QCOMPARE(track.blockKind(), 1);
        // This works only if readXml stopped exactly at the end of TIMELINE, dropped blocks
        // included. Stopping earlier would give a BLOCK or no element here, and reading on would
        // miss SENTINEL.
        QVERIFY(reader.readNextStartElement());
        QCOMPARE(reader.name(), QLatin1String("SENTINEL"));
    }

    // A block whose scene is not (yet) found keeps its reference through
    // writing and copying, so it is not lost at the next load.
    void missingSceneKeepsItsReference()
    {
        CSuperSceneTimeline track(nullptr);
        const QByteArray xml = "<TIMELINE INDEX=\"0\"><BLOCKS><BLOCK TYPE=\"1\" VEXUID=\"{5ce0e5ce-7000-4000-8000-000000000002}\" "
                               "NAME=\"Lost\" START=\"500\" END=\"2500\" POSITION=\"0\" FADEIN=\"0\" FADEOUT=\"0\" "
                               "SPEED=\"1.5\" ALLOWLOOP=\"0\" CONFORM_TO_TEMPO=\"0\" "
                               "SCENEUUID=\"{5ce0e5ce-7000-4000-8000-0000000000fe}\"/></BLOCKS></TIMELINE>";
        QVERIFY(readTrack(xml, track));
        auto *block = static_cast<CSuperSceneTLBlockScene *>(track.blockAt(0));
        QVERIFY(block);
        QVERIFY(!block->scene());
        // The content length is that of a block without a scene, but the stored speed and name are
        // still reported.
        QCOMPARE(block->contentDuration(), 1);
        QCOMPARE(block->speed(), 1.5f);
        QCOMPARE(block->name(), QStringLiteral("Lost"));
        QVERIFY(!block->allowLoop());
        QVERIFY(!block->conformToTempo());
        // The 1 ms of content is below a hundredth and shows as zero. With no scene there is no
        // Bank line either.
        QVERIFY(block->infoText().startsWith(QStringLiteral("Name : Lost\nContent Duration : 00m00s00\n")));
        QVERIFY(written(*block).contains("SCENEUUID=\"{5ce0e5ce-7000-4000-8000-0000000000fe}\""));
        CSuperSceneTLBlockScene copy(*block);
        QCOMPARE(copy.sceneUuid(), block->sceneUuid());
        QVERIFY(written(copy).contains("SCENEUUID=\"{5ce0e5ce-7000-4000-8000-0000000000fe}\""));

        // Once the scene exists, the first use finds it.
        Stage stage;
        // The block's track has no rack, so nothing ties it to this stage. The scene is found by
        // its uuid alone, which must match the SCENEUUID above, and its name then replaces the
        // stored "Lost".
        CSceneLive *late = stage.scene("Late", 2000);
        late->setUuid(QStringLiteral("{5ce0e5ce-7000-4000-8000-0000000000fe}"));
        QCOMPARE(block->scene(), late);
        QCOMPARE(copy.scene(), late);
        QCOMPARE(block->name(), QStringLiteral("Late"));
    }

    void mediaBlockAttributes_data()
    {
        QTest::addColumn<QString>("attributes");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<bool>("conform");
        QTest::addColumn<float>("height");
        QTest::newRow("absent flags keep their defaults") << QString() << true << true << 1.0f;
        QTest::newRow("both off") << QStringLiteral("ALLOWLOOP=\"0\" CONFORM_TO_TEMPO=\"0\"") << false << false << 1.0f;
        QTest::newRow("any non-zero is on") << QStringLiteral("ALLOWLOOP=\"2\" VEXTLHEIGHT=\"0.5\"") << true << true << 0.5f;
    }
    void mediaBlockAttributes()
    {
        QFETCH(QString, attributes);
        QFETCH(bool, loop);
        QFETCH(bool, conform);
        QFETCH(float, height);
        CSuperSceneTLBlockMedia block(nullptr);
        // Set before reading, so that the row without ALLOWLOOP starts from a known value.
        block.setAllowLoop(true);
        readBlock(QStringLiteral("<BLOCK TYPE=\"2\" NAME=\"m\" START=\"100\" END=\"1100\" VEXTLMEDIAPATH=\"/no/such.wav\" %1/>")
                      .arg(attributes)
                      .toUtf8(),
                  block);
        QCOMPARE(block.allowLoop(), loop);
        QCOMPARE(block.conformToTempo(), conform);
        QCOMPARE(block.height(), height);
        // The duration is END minus START, 1100 - 100. The missing file's 40 ms of content does
        // not replace it.
        QCOMPARE(block.duration().msecs(), 1000);
        QVERIFY(!block.player());
    }

    // The text lists the attributes in the order the writer uses, so a change of order or number
    // format there breaks the comparison. The fades of 500 and 6000 ms together exceed the 6000 ms
    // block and still come back unchanged.
    void mediaBlockRoundTripWithTempo()
    {
        const QString file = wav(QStringLiteral("tempo.wav"), 2000);
        CSuperSceneTLBlockMedia block(nullptr);
        const QByteArray xml =
            QStringLiteral("<BLOCK TYPE=\"2\" VEXUID=\"{5ce0e5ce-7000-4000-8000-000000000003}\" NAME=\"Song\" "
                           "START=\"1000\" END=\"7000\" POSITION=\"250\" FADEIN=\"500\" FADEOUT=\"6000\" "
                           "VEXTLMEDIAPATH=\"%1\" VEXTLHEIGHT=\"0.75\" BPM=\"128.5\" ALLOWLOOP=\"1\" "
                           "CONFORM_TO_TEMPO=\"0\"><VEXTLSUBLINES VEXTLNB=\"0\"/></BLOCK>")
                .arg(file)
                .toUtf8();
        readBlock(xml, block);
        QVERIFY(block.player());
        // A BPM attribute counts as a finished calculation, so the stored tempo is used as it
        // stands.
        QVERIFY(block.player()->isBpmCalculated());
        QCOMPARE(block.player()->bpm(), 128.5);
        QCOMPARE(block.contentDuration(), 2000);
        QCOMPARE(written(block), xml);

        // The copy gets a player and a uuid of its own but keeps the name, height, position and
        // tempo flag.
        CSuperSceneTLBlockMedia copy(block, true, true);
        QVERIFY(copy.player());
        QVERIFY(copy.player() != block.player());
        QCOMPARE(copy.name(), QStringLiteral("Song"));
        QCOMPARE(copy.height(), 0.75f);
        QCOMPARE(copy.duration().msecs(), 6000);
        QCOMPARE(copy.position().msecs(), 250);
        QVERIFY(!copy.conformToTempo());
        QVERIFY(copy.uuid() != block.uuid());
    }

    void trackCopy()
    {
        Stage stage;
        CRackForSceneWithTimelineLive *rack = stage.superScene(0.5f, CLiveSettings::TriggerOff);
        CSuperSceneTimeline *track = addTrack(rack);
        CSuperSceneTLBlockScene *block = addBlock(track, stage.scene("A", 4000), 1000, 3000);
        // The fade is longer than the 3000 ms block on purpose: the copy must receive the 3000
        // that apply and not the 9000 that were set.
        block->setFadeIn(VEXTime::fromMSecs(9000));
        block->setSpeed(0.5f);
        auto *line = new CTimeLineAutomation(block, 0);
        line->insertKeyPoint(AutomationKeyPoint(0.5f, 0.0f, 52));
        block->addAutomationLine(line);
        track->setMuted(true);
        track->setName(QStringLiteral("Named"));

        // The copy knows the same rack but was never inserted into it, hence the index of -1.
        // Blocks and their automation lines are duplicated, each block pointing at its new track,
        // while the scene itself is shared. The mute state is not carried over.
        CSuperSceneTimeline copy(*track);
        QCOMPARE(copy.rack(), rack);
        QCOMPARE(copy.scene(), track->scene());
        QCOMPARE(copy.blockCount(), 1);
        QVERIFY(copy.uuid() != track->uuid());
        QVERIFY(!copy.isMuted());
        QCOMPARE(copy.index(), -1);
        QCOMPARE(copy.blockKind(), 1);
        auto *copied = static_cast<CSuperSceneTLBlockScene *>(copy.blockAt(0));
        QVERIFY(copied != block);
        QCOMPARE(copied->timeLine(), &copy);
        QCOMPARE(copied->scene(), block->scene());
        QCOMPARE(copied->speedSetting(), 0.5f);
        QCOMPARE(copied->fadeIn().msecs(), 3000); // the fade as it took effect
        QCOMPARE(copied->automationLines().size(), 1);
        QCOMPARE(copied->automationLine(0)->valueAt(0.0), 0.5f);
    }

    void detachingStopsTheSoundingPlayer()
    {
        const QString file = wav(QStringLiteral("detach.wav"), 1000);
        Stage stage;
        CRackForSceneWithTimelineLive *rack = stage.superScene(0.5f, CLiveSettings::TriggerOff);
        CSuperSceneTimeline *track = addTrack(rack);
        auto *block = new CSuperSceneTLBlockMedia(file, track, true, false);
        track->addBlock(block);
        block->player()->play();
        // The track has to be told which player is sounding, since that is the one it stops and
        // forgets when it leaves the rack.
        track->setAudioPlayer(block->player());
        // Removal does not delete the track or its blocks, so both pointers can still be used
        // below. The test now owns the track and deletes it at the end.
        rack->removeTimeline(track);
        QVERIFY(!block->player()->isPlaying());
        QVERIFY(!track->audioPlayer());
        QVERIFY(!track->scene());
        QCOMPARE(track->index(), -1);
        // A block that replaces its player leaves no dangling one behind.
        track->setAudioPlayer(block->player());
        // Replacing the file destroys the player the track was just given, so the block has to
        // clear the track's pointer as well, even though the track is in no rack.
        block->setMediaFile(wav(QStringLiteral("other.wav"), 1000));
        QVERIFY(!track->audioPlayer());
        delete track;
    }
};

// The moc include that follows is needed because the Q_OBJECT class is declared in a source file
// and not in a header. Without it the class's meta-object code would be missing at link time.
ZEN_TEST_MAIN(tst_SuperSceneTimeline)
#include "tst_SuperSceneTimeline.moc"
