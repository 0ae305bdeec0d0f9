// The timeline rack of a live super scene: its length, the tempo ratio, the
// scene time each block shows, the merge of its tracks (the first wins),
// the audio players kept in step with the scene, the RACK element and the
// copy. Expected values are worked out by hand from the playing rules.
#include "AudioFileObject.h"
#include "AudioManager.h"
#include "CRackForSceneWithTimelineLive.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CShowLive.h"
#include "CSuperSceneTLBlockMedia.h"
#include "CSuperSceneTLBlockScene.h"
#include "CSuperSceneTimeline.h"
#include "CTimeLineAutomation.h"

#include "../io/FakeBpmServices.h"
#include "SuperSceneTestTypes.h"
#include "ZenTestMain.h"

#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

#include <cmath>
#include <limits>

// Each test builds a Stage on its stack, hangs tracks and blocks on its rack and then goes one of
// two ways. The lighting tests call render on the rack at a chosen time and read the dimmers in
// the output table and what the probe racks recorded. The audio tests play and seek the owner
// scene, call onSceneTick by hand and read the player's state and call log. The fixtures come from
// the rig made in initTestCase, and the players take their time from m_audioNow, so no result
// hangs on how fast the machine runs the playback.
class tst_SuperScene : public QObject
{
    Q_OBJECT

    std::unique_ptr<SceneTestRig> m_rig;
    QTemporaryDir m_dir;
    // The time in ms that the audio players are given through the clock set in initTestCase. It
    // stands still unless a test moves it, so a player stays exactly where it was sought;
    // resyncBeyond100ms moves it to make a player drift.
    qint64 m_audioNow = 100000;

    // A live show whose scene list owns every scene made here.
    struct Stage
    {
        CShowLive show;
        CSceneLive *owner = nullptr;
        CRackForSceneWithTimelineLive *rack = nullptr;

        // A super scene of 8 s (unless its content is longer) at 120 BPM.
        explicit Stage(int trigger = CLiveSettings::TriggerOff, float speed = 0.5f)
        {
            // The default tempo ratio follows from this: a period is 60000 / 120 = 500 ms, and the
            // 8000 ms set below hold 16 of them at division 1.
            show.setBpm(120.0);
            owner = new CSceneLive;
            show.InsertScene(owner, -1);
            rack = new CRackForSceneWithTimelineLive(owner);
            owner->insertRack(rack, -1);
            // The tempo ratio is taken over this length, so changing the 8000 shifts the expected
            // ratios and the scene times of blocks that keep real time.
            rack->setDuration(VEXTime::fromMSecs(8000));
            owner->liveSettings().setPlayTrigger(trigger);
            owner->liveSettings().setPlayDivision(1.0f);
            owner->liveSettings().setSpeed(speed);
        }
        // A scene whose only layer is a probe of that kind and length.
        CSceneLive *scene(int durationMs, CFixture *fixture = nullptr, float dimmer = 1.0f,
                          int type = CRackForScene::KindColor)
        {
            // The probe goes in as the first rack because probeOf looks for it at index 0. Tests
            // read from it how often it was rendered and at which position and phase.
            auto *s = new CSceneLive;
            s->insertRack(new ProbeRack(s, type, durationMs, fixture, dimmer), -1);
            show.InsertScene(s, -1);
            return s;
        }
        CSuperSceneTimeline *track()
        {
            // Index -1 appends, so the order of the calls is the order of the tracks, and a track
            // made earlier has priority over a later one in the merge.
            auto *t = new CSuperSceneTimeline(rack);
            rack->insertTimeline(t, -1, false);
            return t;
        }
        CSuperSceneTLBlockScene *block(CSuperSceneTimeline *t, CSceneLive *s, int start, int duration)
        {
            // Start and duration are set before the track takes the block, so it arrives with its
            // final span. The scene may be null, as in durations, where blocks are measured but
            // not rendered.
            auto *b = new CSuperSceneTLBlockScene(s, t);
            b->setStart(VEXTime::fromMSecs(start));
            b->setDuration(VEXTime::fromMSecs(duration));
            t->addBlock(b);
            return b;
        }
    };

    // The cast is unchecked: pass only scenes made by Stage::scene. The scenes that tests create
    // directly hold another kind of rack or none at all.
    static ProbeRack *probeOf(CSceneLive *scene) { return static_cast<ProbeRack *>(scene->rack(0)); }

    // Returns the full path, or an empty string when the file could not be written. Data rows of
    // one test share a name and so reuse the same path.
    QString wav(const QString &name, int ms)
    {
        const QString file = m_dir.filePath(name);
        return writeWav(file, ms) ? file : QString();
    }

    // Searches the call log from its end, so the latest call of that name counts when a player was
    // given several values in a row.
    static double lastArgument(const AudioFileObject *player, const QString &name)
    {
        const QVector<AudioFileObject::Call> &calls = player->calls();
        for (int i = calls.size() - 1; i >= 0; --i) {
            if (calls.at(i).name == name)
                return calls.at(i).argument.toDouble();
        }
        // NaN stands for a call that was not made. It equals no expected speed, so a missing
        // setSpeed fails the comparison, where a 0 could be taken for a real argument.
        return std::nan("");
    }
    // Counts over the whole log since it was last cleared; to count the calls of a single tick,
    // call clearCalls on the player just before it.
    static int countOf(const AudioFileObject *player, const QString &name)
    {
        int n = 0;
        for (const AudioFileObject::Call &call : player->calls())
            n += call.name == name ? 1 : 0;
        return n;
    }

    static QByteArray written(CRackForScene &rack)
    {
        // No document is started here, so the bytes hold just what the rack writes and can be
        // compared whole with a stored element.
        QByteArray xml;
        QXmlStreamWriter writer(&xml);
        rack.writeXml(writer);
        return xml;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_rig = std::make_unique<SceneTestRig>();
        // The lambda reads the member at each call, so a test moves the players' time simply by
        // adding to m_audioNow.
        AudioFileObject::setClock([this] { return m_audioNow; });
    }
    // The clock is static and its lambda holds this object's address, so it has to be taken out
    // before the test object goes away.
    void cleanupTestCase() { AudioFileObject::setClock(nullptr); }

    void durations_data()
    {
        QTest::addColumn<QList<int>>("ends");
        QTest::addColumn<int>("setting");
        QTest::addColumn<int>("content");
        QTest::addColumn<int>("duration");
        // The latest end counts, rounded up to whole ticks of 40 ms: 3010 / 40 = 75.25 gives 76
        // ticks, or 3040 ms. The setting of 5000 is longer and wins.
        QTest::newRow("ends 3010 and 2000, DURATION 5 s") << QList<int>{3010, 2000} << 5000 << 3040 << 5000;
        // The setting is a minimum, not a limit: 2000 is shorter than the content's 3040, so the
        // content decides.
        QTest::newRow("ends 3010 and 2000, DURATION 2 s") << QList<int>{3010, 2000} << 2000 << 3040 << 3040;
        // Content length does not drop below one tick, so an empty rack reports 40 and not 0.
        QTest::newRow("no blocks") << QList<int>{} << 5000 << 40 << 5000;
        QTest::newRow("a block shorter than a tick") << QList<int>{10} << 0 << 40 << 40;
        QTest::newRow("already on a tick") << QList<int>{4000} << 0 << 4000 << 4000;
    }
    void durations()
    {
        QFETCH(QList<int>, ends);
        QFETCH(int, setting);
        QFETCH(int, content);
        QFETCH(int, duration);
        Stage stage;
        // Each end gets a track of its own, so the content length has to be the maximum over the
        // tracks and not just the end of one of them.
        for (int end : ends)
            stage.block(stage.track(), nullptr, 0, end);
        stage.rack->setDuration(VEXTime::fromMSecs(setting));
        stage.rack->recomputeDuration();
        QCOMPARE(stage.rack->contentLength().msecs(), content);
        QCOMPARE(stage.rack->duration().msecs(), duration);
        QCOMPARE(stage.owner->duration().msecs(), duration);
        // The attribute is in ticks, so 5000 ms is written as 125. The space in front of the name
        // keeps a longer attribute name that ends in DURATION from matching.
        QVERIFY(written(*stage.rack).contains(QStringLiteral(" DURATION=\"%1\"").arg(duration / 40).toUtf8()));
    }

    void tempoRatio_data()
    {
        QTest::addColumn<int>("trigger");
        QTest::addColumn<float>("speed");
        QTest::addColumn<double>("bpm");
        QTest::addColumn<float>("ratio");
        // 8000 ms over periods of 60000 / 120 x division.
        QTest::newRow("SPEED 0.5, division 1") << 2 << 0.5f << 120.0 << 16.0f;
        // The period is 500 x 2 = 1000 ms, and 8000 / 1000 = 8.
        QTest::newRow("SPEED 0.25, division 2") << 2 << 0.25f << 120.0 << 8.0f;
        QTest::newRow("SPEED 0, division 8") << 2 << 0.0f << 120.0 << 2.0f;
        // A division of 1/8 would make periods of 62.5 ms and a ratio of 128; held at 1 the period
        // stays 500 ms and the ratio 16.
        QTest::newRow("SPEED 1, division 1 / 8 held at 1") << 2 << 1.0f << 120.0 << 16.0f;
        QTest::newRow("time driven") << 0 << 0.0f << 120.0 << 1.0f;
        // Without a tempo there is no period to divide by; the ratio is then 0, which callers must
        // expect before they divide by it. The row "tempo ratio 0" further down renders a block in
        // that state.
        QTest::newRow("no tempo") << 2 << 0.5f << 0.0 << 0.0f;
    }
    void tempoRatio()
    {
        QFETCH(int, trigger);
        QFETCH(float, speed);
        QFETCH(double, bpm);
        QFETCH(float, ratio);
        Stage stage(trigger, speed);
        // Has to follow the constructor, which sets the show to 120 BPM.
        stage.show.setBpm(bpm);
        QCOMPARE(stage.rack->tempoRatio(), ratio);
    }

    // The ratio follows the tempo manager's tempo, not the show's.
    void tempoRatioFromTheTempoManager()
    {
        // The Stage made below still sets its show to 120 BPM, which would give a ratio of 16; the
        // expected 8 can come only from the manager's 60.
        FakeBpmRig tempo;
        QVERIFY(tempo.manager->setTempo(60.0, false));
        Stage stage(CLiveSettings::TriggerBpm, 0.5f);
        // 8000 ms over periods of 60000 / 60.
        QCOMPARE(stage.rack->tempoRatio(), 8.0f);
        // Nothing on the rack is touched between the two readings, so the ratio has to follow the
        // new tempo by itself: periods of 250 ms, 8000 / 250 = 32.
        QVERIFY(tempo.manager->setTempo(240.0, false));
        QCOMPARE(stage.rack->tempoRatio(), 32.0f);
    }

    void sceneTimeOfABlock_data()
    {
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("position");
        QTest::addColumn<float>("speed");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("at");
        QTest::addColumn<qint64>("sceneTime");
        // A 4000 ms scene.
        // o = 500, A = (3000 - 2000 + 500) x 2 = 3000.
        QTest::newRow("looping, offset 500 at speed 2") << true << 2000 << 500 << 2.0f << 4000 << 3000 << qint64(3000);
        // 9000 ms are two whole passes of 4000 and 1000 ms of the third.
        QTest::newRow("looping wraps") << true << 0 << 0 << 1.0f << 10000 << 9000 << qint64(1000);
        // Offset 4500 folds to 500 in a pass of 4000: A = 100 + 500.
        QTest::newRow("looping, offset past a pass") << true << 0 << 4500 << 1.0f << 10000 << 100 << qint64(600);
        // 1234 is not a multiple of 40: the scene time is passed on as it is, without being
        // rounded to a tick.
        QTest::newRow("not looping, inside") << false << 0 << 0 << 1.0f << 10000 << 1234 << qint64(1234);
        // At 5000 the 4000 ms scene is over but the block is not. The scene stays on its last
        // tick, 4000 - 40 = 3960, and does not start again.
        QTest::newRow("not looping, held at D - 40") << false << 0 << 0 << 1.0f << 10000 << 5000 << qint64(3960);
        // 10000 ms of a 4000 ms scene are 2.5 loops: one pass is 4000 ms.
        QTest::newRow("not looping, offset beyond a pass") << false << 0 << 4500 << 1.0f << 10000 << 100 << qint64(3999);
        // The block has been running for 3000 - 1000 = 2000 ms, which at half speed is 1000 ms of
        // the scene.
        QTest::newRow("not looping, half speed") << false << 1000 << 0 << 0.5f << 10000 << 3000 << qint64(1000);
    }
    void sceneTimeOfABlock()
    {
        QFETCH(bool, loop);
        QFETCH(int, start);
        QFETCH(int, position);
        QFETCH(float, speed);
        QFETCH(int, duration);
        QFETCH(int, at);
        QFETCH(qint64, sceneTime);
        Stage stage;
        CSceneLive *s = stage.scene(4000, m_rig->a.get(), 0.8f);
        CSuperSceneTLBlockScene *b = stage.block(stage.track(), s, start, duration);
        b->setAllowLoop(loop);
        b->setPosition(VEXTime::fromMSecs(position));
        b->setSpeed(speed);
        OwnedTable out;
        stage.rack->render(out.hash, at, 1.0f);
        QCOMPARE(probeOf(s)->lastPosition, sceneTime);
        // The block has no phasing line, and a scene of the default probe kind then gets phase 0;
        // sceneKinds shows that a steps scene gets 1.
        QCOMPARE(probeOf(s)->lastPhase, 0.0f);
        QCOMPARE(SceneTestRig::dimmerOf(out.hash, m_rig->a.get()), 0.8f);
    }

    void sceneKinds()
    {
        Stage stage;
        CSuperSceneTimeline *effects = stage.track();
        CSuperSceneTimeline *steps = stage.track();
        CSuperSceneTimeline *still = stage.track();
        CSceneLive *fx = stage.scene(4000);
        CSuperSceneTLBlockScene *fxBlock = stage.block(effects, fx, 0, 4000);
        auto *phasing = new CTimeLineAutomation(fxBlock, 1);
        // The two key points make a ramp of the phase from 0 to 1 over 2000 ms, so the value at a
        // given time can be told from both of its ends.
        phasing->insertKeyPoint(AutomationKeyPoint(0.0f, 0.0f, 52));
        phasing->insertKeyPoint(AutomationKeyPoint(1.0f, 2000.0f, 52));
        fxBlock->addAutomationLine(phasing);
        CSceneLive *st = stage.scene(4000, nullptr, 1.0f, CRackForScene::KindSteps);
        stage.block(steps, st, 0, 4000);
        // This scene has no rack at all: the block has to show the values stored in the scene's
        // own table.
        auto *plain = new CSceneLive;
        stage.show.InsertScene(plain, -1);
        SceneTestRig::put(plain->fixtureDatas(), m_rig->b.get(), 0.3f);
        stage.block(still, plain, 0, 4000);

        OwnedTable out;
        stage.rack->render(out.hash, 500, 1.0f);
        // The phasing line at content time 500: a quarter of the way to 1.
        QCOMPARE(probeOf(fx)->lastPhase, 0.25f);
        QCOMPARE(probeOf(st)->lastPhase, 1.0f);
        QCOMPARE(SceneTestRig::dimmerOf(out.hash, m_rig->b.get()), 0.3f);
        // A track renders into a table of its own, which is merged into the output afterwards; the
        // value must be found in both.
        QCOMPARE(SceneTestRig::dimmerOf(still->fixtureData(), m_rig->b.get()), 0.3f);

        // A super scene inside a block plays nothing.
        auto *inner = new CSceneLive;
        stage.show.InsertScene(inner, -1);
        inner->insertRack(new CRackForSceneWithTimelineLive(inner), -1);
        auto *innerTrack = new CSuperSceneTimeline(static_cast<CRackForSceneWithTimelineLive *>(inner->rack(0)));
        static_cast<CRackForSceneWithTimelineLive *>(inner->rack(0))->insertTimeline(innerTrack, -1, false);
        // The inner track is given something to show, the plain scene with fixture b at 0.3. Were
        // the nested super scene played, that value would reach the output.
        stage.block(innerTrack, plain, 0, 4000);
        CSuperSceneTimeline *nested = stage.track();
        stage.block(nested, inner, 0, 4000);
        // The outer track that shows the same plain scene is muted, so fixture b could now be lit
        // only through the nested scene.
        still->setMuted(true);
        OwnedTable again;
        stage.rack->render(again.hash, 500, 1.0f);
        // dimmerOf is negative when the table holds no dimmer for the fixture, which sets this
        // apart from a dimmer at 0.
        QVERIFY(SceneTestRig::dimmerOf(again.hash, m_rig->b.get()) < 0.0f);
        QVERIFY(innerTrack->fixtureData().isEmpty());
    }

    void firstTrackWins_data()
    {
        QTest::addColumn<bool>("muteFirst");
        QTest::addColumn<float>("dimmer");
        // The first track is the darker one on purpose: a merge that took the highest value would
        // give 0.75 here.
        QTest::newRow("both play") << false << 0.25f;
        QTest::newRow("first muted") << true << 0.75f;
    }
    void firstTrackWins()
    {
        QFETCH(bool, muteFirst);
        QFETCH(float, dimmer);
        Stage stage;
        CSuperSceneTimeline *first = stage.track();
        CSuperSceneTimeline *second = stage.track();
        CSceneLive *low = stage.scene(4000, m_rig->a.get(), 0.25f);
        CSceneLive *high = stage.scene(4000, m_rig->a.get(), 0.75f);
        stage.block(first, low, 0, 4000);
        stage.block(second, high, 0, 4000);
        first->setMuted(muteFirst);
        OwnedTable out;
        stage.rack->render(out.hash, 1000, 1.0f);
        QCOMPARE(SceneTestRig::dimmerOf(out.hash, m_rig->a.get()), dimmer);
        // Muting has to skip the rendering itself, not just leave its result out of the merge.
        QCOMPARE(probeOf(low)->renders, muteFirst ? 0 : 1);
    }

    void mutedTrackRendersNothing()
    {
        Stage stage;
        CSuperSceneTimeline *t = stage.track();
        CSceneLive *s = stage.scene(4000, m_rig->a.get(), 0.5f);
        stage.block(t, s, 0, 4000);
        OwnedTable out;
        stage.rack->render(out.hash, 1000, 1.0f);
        QCOMPARE(SceneTestRig::dimmerOf(t->fixtureData(), m_rig->a.get()), 0.5f);
        t->setMuted(true);
        OwnedTable muted;
        stage.rack->render(muted.hash, 1040, 1.0f);
        QCOMPARE(probeOf(s)->renders, 1);
        // The record stays, emptied of values.
        QVERIFY(t->fixtureData().value(m_rig->a.get())->isDimmerUnset(0));
        const CDmxFixtureData *record = muted.hash.value(m_rig->a.get());
        // Both outcomes are right for the output: no record for the fixture, or a record whose
        // dimmer is unset.
        QVERIFY(!record || record->isDimmerUnset(0));
    }

    void dimmerLineAndSceneDimmer_data()
    {
        QTest::addColumn<float>("line");
        QTest::addColumn<float>("sceneDimmer");
        QTest::addColumn<float>("expected");
        // The probe writes 0.8; a line value outside 0..1 is no automation.
        QTest::newRow("neither") << -1.0f << 1.0f << 0.8f;
        QTest::newRow("line at half") << 0.5f << 1.0f << 0.4f;
        QTest::newRow("line at full") << 1.0f << 1.0f << 0.8f;
        QTest::newRow("super scene at half") << -1.0f << 0.5f << 0.4f;
        // The two factors multiply: 0.8 x 0.5 x 0.5 = 0.2.
        QTest::newRow("both at half") << 0.5f << 0.5f << 0.2f;
    }
    void dimmerLineAndSceneDimmer()
    {
        QFETCH(float, line);
        QFETCH(float, sceneDimmer);
        QFETCH(float, expected);
        Stage stage;
        // No scene tick runs in this test, so it is the rack's own render that has to apply the
        // owner's dimmer.
        stage.owner->liveSettings().setDimmer(sceneDimmer);
        CSceneLive *s = stage.scene(4000, m_rig->a.get(), 0.8f);
        CSuperSceneTLBlockScene *b = stage.block(stage.track(), s, 0, 4000);
        // For the rows with -1 no line is added at all, so they cover a block without automation.
        if (line >= 0.0f) {
            auto *dimmer = new CTimeLineAutomation(b, 0);
            // A single key point at 0 ms holds its value for the rest of the block, so the line
            // still gives it at 1000 ms.
            dimmer->insertKeyPoint(AutomationKeyPoint(line, 0.0f, 52));
            b->addAutomationLine(dimmer);
        }
        OwnedTable out;
        stage.rack->render(out.hash, 1000, 1.0f);
        QCOMPARE(SceneTestRig::dimmerOf(out.hash, m_rig->a.get()), expected);
    }

    // Blocks with nothing to fold the time into show nothing and divide by
    // nothing.
    void degenerateBlocksContributeNothing_data()
    {
        QTest::addColumn<int>("sceneMs");
        QTest::addColumn<float>("speed");
        QTest::addColumn<double>("bpm");
        QTest::addColumn<bool>("conform");
        QTest::newRow("scene of 0 ms") << 0 << 1.0f << 120.0 << true;
        QTest::newRow("speed 0") << 4000 << 0.0f << 120.0 << true;
        // Every ordered comparison with NaN is false, so a check such as speed <= 0 would let it
        // through; it needs a test of its own.
        QTest::newRow("speed NaN") << 4000 << std::numeric_limits<float>::quiet_NaN() << 120.0 << true;
        // Dividing the scene's 4000 ms by an infinite speed gives a pass of 0 ms, so a check for a
        // positive speed is not enough.
        QTest::newRow("speed infinite") << 4000 << std::numeric_limits<float>::infinity() << 120.0 << true;
        // Scene and speed are both valid here, but 40 ms at speed 1000 make a pass of 0.04 ms,
        // which is 0 in whole milliseconds.
        QTest::newRow("pass rounds to 0") << 40 << 1000.0f << 120.0 << true;
        // Only a block that keeps real time divides by the tempo ratio, hence the conform flag is
        // off in this row alone.
        QTest::newRow("tempo ratio 0") << 4000 << 1.0f << 0.0 << false;
    }
    void degenerateBlocksContributeNothing()
    {
        QFETCH(int, sceneMs);
        QFETCH(float, speed);
        QFETCH(double, bpm);
        QFETCH(bool, conform);
        Stage stage(CLiveSettings::TriggerBpm, 0.5f);
        stage.show.setBpm(bpm);
        CSceneLive *s = stage.scene(sceneMs, m_rig->a.get(), 0.8f);
        CSuperSceneTLBlockScene *b = stage.block(stage.track(), s, 0, 4000);
        b->setSpeed(speed);
        b->setConformToTempo(conform);
        OwnedTable out;
        stage.rack->render(out.hash, 1000, 1.0f);
        QCOMPARE(probeOf(s)->renders, 0);
        QVERIFY(SceneTestRig::dimmerOf(out.hash, m_rig->a.get()) < 0.0f);
        // The info text is made from the same length, speed and ratio, so it must cope with these
        // values as well.
        QVERIFY(!b->infoText().isEmpty());
    }

    void sameOutputAfterSaveAndReload()
    {
        // Ratio 2; a block that keeps real time from 1000 ms for 1000 ms
        // spans 1000..3000 of the scene: at 2500, e = 750.
        Stage stage(CLiveSettings::TriggerBpm, 0.0f);
        CSceneLive *s = stage.scene(4000, m_rig->a.get(), 0.6f);
        CSuperSceneTLBlockScene *b = stage.block(stage.track(), s, 1000, 1000);
        b->setConformToTempo(false);
        OwnedTable before;
        // 2500 lies past the 1000..2000 that the block would cover unstretched, so the probe is
        // reached only if the span was doubled. The scene time is then (2500 - 1000) / 2 = 750.
        stage.rack->render(before.hash, 2500, 1.0f);
        QCOMPARE(probeOf(s)->lastPosition, qint64(750));
        QCOMPARE(SceneTestRig::dimmerOf(before.hash, m_rig->a.get()), 0.6f);

        QByteArray xml;
        QXmlStreamWriter writer(&xml);
        // The whole scene is saved and not just its rack, because the ratio of 2 depends on the
        // trigger and speed in the scene's live settings.
        stage.owner->writeXml(writer);
        // The new scene joins the same show before it is read, and its block must end up playing
        // the very same scene s: the probe checked below is still the one of s.
        auto *back = new CSceneLive;
        stage.show.InsertScene(back, -1);
        QXmlStreamReader reader(xml);
        QVERIFY(reader.readNextStartElement());
        QVERIFY(back->readXml(reader));
        auto *rack = dynamic_cast<CRackForSceneWithTimelineLive *>(back->rack(0));
        QVERIFY(rack);
        QCOMPARE(rack->tempoRatio(), 2.0f);
        // The first render left 750 here. Without the reset the check below would pass even if the
        // reloaded rack rendered nothing.
        probeOf(s)->lastPosition = -1;
        OwnedTable after;
        rack->render(after.hash, 2500, 1.0f);
        QCOMPARE(probeOf(s)->lastPosition, qint64(750));
        QCOMPARE(SceneTestRig::dimmerOf(after.hash, m_rig->a.get()), 0.6f);
    }

    void rackElementRoundTrip()
    {
        const QByteArray file = SceneTestRig::readData(QStringLiteral("superscene/rack.xml"));
        QVERIFY(!file.isEmpty());
        Stage stage;
        auto *rack = new CRackForSceneWithTimelineLive(stage.owner);
        // This rack is not inserted into the owner scene, so the test has to free it itself.
        QScopedPointer<CRackForSceneWithTimelineLive> owned(rack);
        QXmlStreamReader reader(file);
        QVERIFY(reader.readNextStartElement());
        QVERIFY(rack->readXml(reader));
        QCOMPARE(rack->timelineCount(), 2);
        QCOMPARE(rack->contentLength().msecs(), 3000);
        // Read apart from the content length: the 5000 ms from the file must survive although the
        // blocks end at 3000.
        QCOMPARE(rack->durationSetting().msecs(), 5000);
        QCOMPARE(rack->gridBpm(), 98.5);
        QCOMPARE(rack->gridOffset(), 250);
        auto *first = static_cast<CSuperSceneTimeline *>(rack->timelineAt(0));
        QCOMPARE(first->rack(), rack);
        QCOMPARE(first->scene(), stage.owner);
        QCOMPARE(first->blockAt(0)->automationLine(0)->valueAt(0.0), 0.5f);
        QVERIFY(rack->timelineAt(1)->isMuted());
        QCOMPARE(written(*rack), SceneTestRig::withoutLayout(file));

        // The grid offset counts only in display mode 1.
        rack->setDisplayMode(0);
        QCOMPARE(rack->gridOffset(), 0);
        // Changing the mode alters the saved element too: the offset of 250 read from the file is
        // written as 0.
        QVERIFY(written(*rack).contains(" DISPLAY_MODE=\"0\" GRID_BPM=\"98.5\" GRID_OFFSET=\"0\">"));
    }

    void cloneCopiesTracksNotSettings()
    {
        Stage stage;
        stage.rack->setGridBpm(90.0);
        stage.rack->setDisplayMode(1);
        // Set after display mode 1, the mode in which an offset counts, so that the 0 found in the
        // copy really means it was left behind.
        stage.rack->setGridOffset(120);
        CSceneLive *s = stage.scene(4000, m_rig->a.get(), 0.5f);
        stage.block(stage.track(), s, 0, 9000);
        stage.track();
        auto *owner = new CSceneLive;
        stage.show.InsertScene(owner, -1);
        QScopedPointer<CRackForScene> copy(stage.rack->clone(owner));
        auto *rack = dynamic_cast<CRackForSceneWithTimelineLive *>(copy.data());
        QVERIFY(rack);
        QCOMPARE(rack->scene(), owner);
        QCOMPARE(rack->gridBpm(), 90.0);
        QCOMPARE(rack->displayMode(), 1);
        QCOMPARE(rack->gridOffset(), 0);
        // The source was set to 8000. A cloned rack does not take that over and reports 5000,
        // while its content length does follow the copied blocks.
        QCOMPARE(rack->durationSetting().msecs(), 5000);
        QCOMPARE(rack->timelineCount(), 2);
        QCOMPARE(rack->contentLength().msecs(), 9000);
        for (int i = 0; i < 2; ++i) {
            auto *t = static_cast<CSuperSceneTimeline *>(rack->timelineAt(i));
            QCOMPARE(t->index(), i);
            QCOMPARE(t->rack(), rack);
            QCOMPARE(t->scene(), owner);
            QVERIFY(t != stage.rack->timelineAt(i));
        }
        // The tracks and their blocks are new objects, but the blocks still refer to the same
        // scene s, which is shared and not copied.
        QVERIFY(rack->usesScene(s));

        // A copied scene carries its length over.
        CSceneLive twin(*stage.owner);
        auto *twinRack = static_cast<CRackForSceneWithTimelineLive *>(twin.rack(0));
        // The length carried over is the one in effect: the 9000 ms block outlasts the setting of
        // 8000. The clone above, made by the rack alone, got 5000.
        QCOMPARE(twinRack->durationSetting().msecs(), 9000);
        QCOMPARE(twinRack->timelineAt(0)->blockCount(), 1);
    }

    void trackQueries()
    {
        Stage stage;
        CSuperSceneTimeline *a = stage.track();
        CSuperSceneTimeline *b = stage.track();
        CSuperSceneTimeline *c = stage.track();
        QVERIFY(stage.rack->hasNoBlocks());
        CSceneLive *s = stage.scene(4000);
        QVERIFY(!stage.rack->usesScene(s));
        stage.block(a, s, 0, 1000);
        QVERIFY(!stage.rack->hasNoBlocks());
        QVERIFY(stage.rack->usesScene(s));
        // From the bottom, skipping the track itself: c is empty.
        QVERIFY(!stage.rack->lastOtherTrackHasBlocks(b, {}));
        // With c excluded the search moves up past b itself to a, which has a block.
        QVERIFY(stage.rack->lastOtherTrackHasBlocks(b, {c}));
        QVERIFY(stage.rack->lastOtherTrackHasBlocks(c, {b}));
        QVERIFY(!stage.rack->lastOtherTrackHasBlocks(a, {}));
        QVERIFY(!stage.rack->lastOtherTrackHasBlocks(nullptr, {}));
        // When no other track is left to look at, the answer is true, not false.
        QVERIFY(stage.rack->lastOtherTrackHasBlocks(b, {a, c}));
        // Removing a track hands it back to the caller, which is why the test deletes it at the
        // end. The tracks below it move up: c goes from index 2 to 1, and its name follows.
        stage.rack->removeTimeline(b);
        QCOMPARE(stage.rack->timelineCount(), 2);
        QCOMPARE(c->index(), 1);
        QCOMPARE(c->name(), QStringLiteral("1"));
        delete b;
    }

    void startFreesTrackTables()
    {
        Stage stage;
        CSuperSceneTimeline *t = stage.track();
        stage.block(t, stage.scene(4000, m_rig->a.get(), 0.5f), 0, 4000);
        OwnedTable out;
        stage.rack->render(out.hash, 0, 1.0f);
        QCOMPARE(t->fixtureData().size(), 1);
        stage.owner->play();
        QVERIFY(t->fixtureData().isEmpty());
    }

    // --- audio ----------------------------------------------------------

    void audioSpeed_data()
    {
        QTest::addColumn<int>("trigger");
        QTest::addColumn<float>("speed");
        QTest::addColumn<bool>("conform");
        QTest::addColumn<double>("x");
        QTest::addColumn<qint64>("seekTo");
        // The scene is at 1000 ms over a block from 0 on a 3000 ms file.
        QTest::newRow("time driven, SPEED 0.75") << 0 << 0.75f << true << 4.0 << qint64(1000);
        // The speed setting is not a plain factor: 0.25 plays at half speed, while 0.75 in the row
        // above plays at four times.
        QTest::newRow("time driven, SPEED 0.25") << 0 << 0.25f << true << 0.5 << qint64(1000);
        QTest::newRow("tempo driven, ratio 2") << 2 << 0.0f << true << 2.0 << qint64(1000);
        // Real time inside a scene running twice as fast: half as far.
        QTest::newRow("tempo driven, real time") << 2 << 0.0f << false << 1.0 << qint64(500);
        // The same 0.75 that gives 4.0 when time driven has no effect here, and the file plays at
        // its normal speed.
        QTest::newRow("pulse driven") << 3 << 0.75f << true << 1.0 << qint64(1000);
    }
    void audioSpeed()
    {
        QFETCH(int, trigger);
        QFETCH(float, speed);
        QFETCH(bool, conform);
        QFETCH(double, x);
        QFETCH(qint64, seekTo);
        Stage stage(trigger, speed);
        CSuperSceneTimeline *t = stage.track();
        auto *b = new CSuperSceneTLBlockMedia(wav(QStringLiteral("speed.wav"), 3000), t, true, false);
        b->setConformToTempo(conform);
        t->addBlock(b);
        stage.owner->play();
        stage.owner->seek(VEXTime::fromMSecs(1000));
        // Called directly, so exactly one round of syncing takes place at the position just
        // sought, without waiting for the scene's own ticks.
        stage.rack->onSceneTick();
        AudioFileObject *player = b->player();
        QCOMPARE(lastArgument(player, QStringLiteral("setSpeed")), x);
        QVERIFY(player->isPlaying());
        QCOMPARE(t->audioPlayer(), player);
        QCOMPARE(qint64(lastArgument(player, QStringLiteral("seek"))), seekTo);
        // Exact equality holds only because the audio clock stands still between the seek and this
        // line.
        QCOMPARE(player->position(), seekTo);
    }

    void resyncBeyond100ms_data()
    {
        QTest::addColumn<int>("drift");
        QTest::addColumn<bool>("resync");
        QTest::addColumn<bool>("seeks");
        QTest::newRow("150 ms off, resync") << 150 << true << true;
        // Asking for a resync does not force a seek: a drift of 80 ms is under the limit and is
        // left alone.
        QTest::newRow("80 ms off, resync") << 80 << true << false;
        // A drift over the limit is not corrected by itself; a request is needed too.
        QTest::newRow("150 ms off, no resync") << 150 << false << false;
    }
    void resyncBeyond100ms()
    {
        QFETCH(int, drift);
        QFETCH(bool, resync);
        QFETCH(bool, seeks);
        Stage stage;
        CSuperSceneTimeline *t = stage.track();
        auto *b = new CSuperSceneTLBlockMedia(wav(QStringLiteral("resync.wav"), 3000), t, true, false);
        t->addBlock(b);
        stage.owner->play();
        stage.owner->seek(VEXTime::fromMSecs(1000));
        stage.rack->onSceneTick();
        AudioFileObject *player = b->player();
        QCOMPARE(player->position(), qint64(1000));
        // The first tick has already sought to 1000; clearing the log leaves only the seeks of the
        // next tick to be counted.
        player->clearCalls();
        m_audioNow += drift; // the player ran on, the scene did not
        // Its thread has to have decoded what the clock plays.
        QTRY_COMPARE_WITH_TIMEOUT(player->position(), qint64(1000 + drift), 5000);
        if (resync)
            stage.rack->requestResync();
        stage.rack->onSceneTick();
        QCOMPARE(countOf(player, QStringLiteral("seek")), seeks ? 1 : 0);
        QCOMPARE(player->position(), seeks ? qint64(1000) : qint64(1000 + drift));
        // A request lasts for one tick and is used up even when the drift was too small for a
        // seek.
        QVERIFY(!stage.rack->resyncRequested());
    }

    void mutedTrackMutesItsPlayer_data()
    {
        QTest::addColumn<bool>("muted");
        QTest::newRow("muted") << true;
        QTest::newRow("sounding") << false;
    }
    void mutedTrackMutesItsPlayer()
    {
        QFETCH(bool, muted);
        AudioManager audio;
        audio.setCurrentOutputDevice(3);
        Stage stage;
        CSuperSceneTimeline *t = stage.track();
        auto *b = new CSuperSceneTLBlockMedia(wav(QStringLiteral("mute.wav"), 3000), t, true, false);
        t->addBlock(b);
        QCOMPARE(b->player()->outputDevice(), 3);
        // Changed after the player took device 3, so finding 2 below shows that a later tick moves
        // an existing player to the new device.
        audio.setCurrentOutputDevice(2);
        t->setMuted(muted);
        stage.owner->play();
        stage.rack->onSceneTick();
        QCOMPARE(b->player()->isMuted(), muted);
        QCOMPARE(b->player()->outputDevice(), 2);
        // A muted player keeps running, so it is silenced without losing its place in the file.
        QVERIFY(b->player()->isPlaying());
    }

    void volume_data()
    {
        QTest::addColumn<int>("fadeIn");
        QTest::addColumn<float>("line");
        QTest::addColumn<float>("sceneDimmer");
        QTest::addColumn<int>("features");
        QTest::addColumn<int>("sceneFadeElapsed");
        QTest::addColumn<double>("volume");
        // The scene is at 500 ms; the volume is the cube of the level.
        QTest::newRow("full") << 0 << -1.0f << 1.0f << 1 << -1 << 1.0;
        // 500 of 1000 ms give a level of 0.5, and 0.5 x 0.5 x 0.5 = 0.125.
        QTest::newRow("halfway into a 1000 ms block fade") << 1000 << -1.0f << 1.0f << 1 << -1 << 0.125;
        QTest::newRow("volume line at half") << 0 << 0.5f << 1.0f << 1 << -1 << 0.125;
        // 513 is 512 + 1, so the audio flag is the bit worth 512; the next row has the same dimmer
        // without that bit and stays at full volume.
        QTest::newRow("scene dimmer with the audio flag") << 0 << -1.0f << 0.5f << 513 << -1 << 0.125;
        QTest::newRow("scene dimmer without it") << 0 << -1.0f << 0.5f << 1 << -1 << 1.0;
        // 250 of 1000 ms give a level of 0.25, whose cube is 0.015625.
        QTest::newRow("scene fading in, a quarter done") << 0 << -1.0f << 1.0f << 1 << 250 << 0.015625;
    }
    void volume()
    {
        QFETCH(int, fadeIn);
        QFETCH(float, line);
        QFETCH(float, sceneDimmer);
        QFETCH(int, features);
        QFETCH(int, sceneFadeElapsed);
        QFETCH(double, volume);
        Stage stage;
        stage.owner->liveSettings().setDimmer(sceneDimmer);
        stage.owner->liveSettings().setDimmerFeatures(features);
        CSuperSceneTimeline *t = stage.track();
        auto *b = new CSuperSceneTLBlockMedia(wav(QStringLiteral("volume.wav"), 3000), t, true, false);
        b->setFadeIn(VEXTime::fromMSecs(fadeIn));
        if (line >= 0.0f) {
            auto *automation = new CTimeLineAutomation(b, 2);
            automation->insertKeyPoint(AutomationKeyPoint(line, 0.0f, 52));
            b->addAutomationLine(automation);
        }
        t->addBlock(b);
        stage.owner->play();
        stage.owner->seek(VEXTime::fromMSecs(500));
        if (sceneFadeElapsed >= 0) {
            stage.owner->setFadeInTime(VEXTime::fromMSecs(1000));
            stage.owner->setFadeState(CScene::FadeIn);
            // fadeInElapsed returns a reference, so the fade can be put at an exact point without
            // letting time pass.
            stage.owner->fadeInElapsed() = VEXTime::fromMSecs(sceneFadeElapsed);
        }
        stage.rack->onSceneTick();
        QCOMPARE(b->player()->volume(), volume);
    }

    void playersStopWhenNothingSounds()
    {
        Stage stage;
        CSuperSceneTimeline *t = stage.track();
        auto *b = new CSuperSceneTLBlockMedia(wav(QStringLiteral("stops.wav"), 3000), t, true, false);
        t->addBlock(b);
        stage.owner->play();
        stage.rack->onSceneTick();
        QVERIFY(b->player()->isPlaying());
        // Past the block: the track's player stops and is forgotten.
        stage.owner->seek(VEXTime::fromMSecs(3000));
        // The block spans 0 to 3000, so at exactly 3000 it is already over: the end does not
        // belong to it.
        stage.rack->onSceneTick();
        QVERIFY(!b->player()->isPlaying());
        QVERIFY(!t->audioPlayer());
        // Back in the block, then the scene stops.
        stage.owner->seek(VEXTime::fromMSecs(100));
        stage.rack->onSceneTick();
        QVERIFY(b->player()->isPlaying());
        // No onSceneTick follows, so stopping the scene must itself stop the player and make the
        // track forget it.
        stage.owner->stop();
        QVERIFY(!b->player()->isPlaying());
        QVERIFY(!t->audioPlayer());
        // A block longer than its file does not start past the file's end.
        b->setAllowLoop(false);
        // Stretched to twice the length of the file, the block still covers 4000 ms, where the
        // file has nothing left to play.
        b->setDuration(VEXTime::fromMSecs(6000));
        stage.owner->play();
        stage.owner->seek(VEXTime::fromMSecs(4000));
        stage.rack->onSceneTick();
        QVERIFY(!b->player()->isPlaying());
        // Only the flag changes and the scene stays at 4000 ms. With looping allowed the file
        // starts over, and 4000 - 3000 puts the player at 1000.
        b->setAllowLoop(true);
        stage.rack->onSceneTick();
        QVERIFY(b->player()->isPlaying());
        QCOMPARE(b->player()->position(), qint64(1000));
    }
};

ZEN_TEST_MAIN(tst_SuperScene)
#include "tst_SuperScene.moc"
