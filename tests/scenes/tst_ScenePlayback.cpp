// The playback tick of live scenes driven by a test clock: time, tempo and
// pulses, loops, bounce, the end of play with release and jumps, and what
// the scene dimmer and size do to the output. Expected positions are worked
// out by hand from the driving rules, one row per case.
#include "CFPXChannel.h"
#include "CFPXPreset.h"
#include "CRack.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CShowLive.h"

#include "../io/FakeBpmServices.h"
#include "QTimerLocker.h"
#include "SceneTestRig.h"
#include "ZenTestMain.h"

#include <QtTest>

namespace {

// A layer of any kind that lasts what it is told and writes the position it
// is rendered at (in seconds) as the dimmer of a fixture.
class ProbeRack : public CRackForScene
{
public:
    ProbeRack(CSceneLive *scene, int type, int durationMs, CFixture *fixture = nullptr)
        : CRackForScene(scene), m_type(type), m_duration(durationMs), m_fixture(fixture)
    {
    }

    QString typeText() const override { return kindText(m_type); }
    VEXTime duration() const override { return VEXTime::fromMSecs(m_duration); }
    void setDuration(const VEXTime &duration) override { m_duration = duration.msecs(); }
    void onSceneTick() override { ++ticks; }
    void requestResync() override { ++resyncs; }
    void render(FixtureDataHash &output, qint64 positionMs, float) override
    {
        if (m_fixture)
            SceneTestRig::put(output, m_fixture, float(positionMs) / 1000.0f);
    }
    int type() const override { return m_type; }
    CRackForScene *clone(CSceneLive *owner) const override
    {
        return new ProbeRack(owner, m_type, m_duration, m_fixture);
    }

    int ticks = 0;
    int resyncs = 0;

private:
    int m_type;
    int m_duration;
    CFixture *m_fixture;
};

} // namespace

class tst_ScenePlayback : public QObject
{
    Q_OBJECT

    qint64 m_now = 1000000;
    std::unique_ptr<SceneTestRig> m_rig;

    // A show with one bank; scenes are effect scenes of the given length.
    struct Stage
    {
        CShowLive show;
        CSceneBank *bank = new CSceneBank;
        Stage() { show.insertBank(bank); }
        CSceneLive *scene(int durationMs, int type = CRackForScene::KindColor, bool inBank = true)
        {
            auto *s = new CSceneLive;
            s->insertRack(new ProbeRack(s, type, durationMs), -1);
            show.InsertScene(s, -1);
            if (inBank)
                bank->addScene(s);
            return s;
        }
    };

    void step(qint64 ms = 40) { m_now += ms; }
    // One engine tick, 40 ms after the last.
    void engineTick(CShowLive &show)
    {
        step();
        show.computeScenes();
    }
    void sceneTick(CSceneLive *scene)
    {
        step();
        scene->tick();
    }

private slots:
    void initTestCase()
    {
        CSceneLive::setClock([this] { return m_now; });
        m_rig = std::make_unique<SceneTestRig>();
    }
    void cleanupTestCase() { CSceneLive::setClock(nullptr); }

    void timeDriven_data()
    {
        QTest::addColumn<float>("speed");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<double>("moved");
        // Factor 2 x SPEED up to 0.5, then 1 + 12 x (SPEED - 0.5).
        QTest::newRow("normal") << 0.5f << false << 40.0;
        QTest::newRow("fastest, seven times") << 1.0f << false << 280.0;
        QTest::newRow("quarter, half speed") << 0.25f << false << 20.0;
        QTest::newRow("three quarters, four times") << 0.75f << false << 160.0;
        QTest::newRow("stopped dial") << 0.0f << false << 0.0;
        QTest::newRow("paused") << 0.5f << true << 0.0;
    }
    void timeDriven()
    {
        QFETCH(float, speed);
        QFETCH(bool, paused);
        QFETCH(double, moved);
        Stage stage;
        CSceneLive *s = stage.scene(10000);
        s->liveSettings().setSpeed(speed);
        stage.show.startScene(s, false);
        s->setPause(paused);
        sceneTick(s);
        QCOMPARE(s->position(), moved);
        QCOMPARE(s->currentTime().msecs(), int(moved));
    }

    void clockNeverRunsBackwards()
    {
        Stage stage;
        CSceneLive *s = stage.scene(10000);
        stage.show.startScene(s, false);
        sceneTick(s);
        QCOMPARE(s->position(), 40.0);
        m_now -= 5000; // a clock that stepped back must not rewind the scene
        s->tick();
        QCOMPARE(s->position(), 40.0);
        sceneTick(s);
        QCOMPARE(s->position(), 80.0);
    }

    void tempoCycle_data()
    {
        QTest::addColumn<float>("speed");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<double>("position");
        // 120 BPM: a beat is 500 ms. 4 s scene, division 8.
        // SPEED 0.5: one cycle in 8 beats = 4 s = 100 ticks, 40 ms a tick.
        QTest::newRow("real time, a cycle") << 0.5f << 100 << 0.0;
        QTest::newRow("real time, half") << 0.5f << 50 << 2000.0;
        // SPEED 0: 64 beats a cycle, 4000 / 32000 x 40 = 5 ms a tick.
        QTest::newRow("slowest") << 0.0f << 100 << 500.0;
        // SPEED 1: K = 8 / 8 = 1 beat a cycle, 4000 / 500 x 40 = 320 ms.
        QTest::newRow("fastest") << 1.0f << 3 << 960.0;
        // SPEED 0.25: p = int(1.5) = 1, K = 16: 20 ms a tick.
        QTest::newRow("half") << 0.25f << 10 << 200.0;
    }
    void tempoCycle()
    {
        QFETCH(float, speed);
        QFETCH(int, ticks);
        QFETCH(double, position);
        Stage stage;
        stage.show.setBpm(120.0);
        CSceneLive *s = stage.scene(4000);
        s->liveSettings().setPlayTrigger(CLiveSettings::TriggerBpm);
        s->liveSettings().setSpeed(speed);
        stage.show.startScene(s, false);
        for (int i = 0; i < ticks; ++i)
            sceneTick(s);
        QCOMPARE(s->position(), position);
    }

    // With a tempo manager the scene plays by its tempo, and follows a new
    // one from the next tick on; the show's own tempo no longer counts.
    void tempoFromTheTempoManager()
    {
        FakeBpmRig tempo;
        Stage stage;
        stage.show.setBpm(90.0);
        CSceneLive *s = stage.scene(4000);
        s->liveSettings().setPlayTrigger(CLiveSettings::TriggerBpm);
        stage.show.startScene(s, false);
        // 120 BPM, 8 beats a cycle: 40 ms a tick.
        for (int i = 0; i < 50; ++i)
            sceneTick(s);
        QCOMPARE(s->position(), 2000.0);
        // 60 BPM: 20 ms a tick.
        QVERIFY(tempo.manager->setTempo(60.0, false));
        for (int i = 0; i < 50; ++i)
            sceneTick(s);
        QCOMPARE(s->position(), 3000.0);
    }

    void snapOnPulses_data()
    {
        QTest::addColumn<int>("trigger");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("paused");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        // 4 s scene, division 8 (o = 500 ms), 120 BPM at SPEED 0.5 keeps K = 8.
        QTest::newRow("beat from the start") << 2 << 1 << false << 0.0 << 500.0;
        QTest::newRow("beat on a boundary goes on") << 2 << 1 << false << 500.0 << 1000.0;
        QTest::newRow("GO half a ms short skips one") << 1 << 1 << false << 499.5 << 1000.0;
        QTest::newRow("audio half a ms short stops") << 3 << 1 << false << 499.5 << 500.0;
        QTest::newRow("GO while paused") << 1 << 1 << true << 120.0 << 500.0;
        QTest::newRow("backwards to the boundary behind") << 1 << -1 << false << 1200.0 << 1000.0;
        QTest::newRow("backwards just past one skips it") << 1 << -1 << false << 1000.5 << 500.0;
    }
    void snapOnPulses()
    {
        QFETCH(int, trigger);
        QFETCH(int, direction);
        QFETCH(bool, paused);
        QFETCH(double, from);
        QFETCH(double, to);
        Stage stage;
        stage.show.setBpm(120.0);
        CSceneLive *s = stage.scene(4000);
        s->liveSettings().setPlayTrigger(trigger);
        s->liveSettings().setPlayDirection(direction);
        stage.show.startScene(s, false);
        s->setPause(paused);
        s->setPosition(from);
        stage.show.setPulses(trigger == 2, trigger == 1, trigger == 3);
        sceneTick(s);
        QCOMPARE(s->position(), to);
    }

    void playNTimes_data()
    {
        QTest::addColumn<float>("loops");
        QTest::addColumn<int>("endTick");
        // 400 ms scene: a pass runs while the position is below 360, so it
        // ends on the ninth tick; LOOP 2 plays three passes.
        QTest::newRow("LOOP 0") << 0.0f << 9;
        QTest::newRow("LOOP 2") << 2.0f << 27;
    }
    void playNTimes()
    {
        QFETCH(float, loops);
        QFETCH(int, endTick);
        Stage stage;
        CSceneLive *s = stage.scene(400);
        s->liveSettings().setLoopMode(CLiveSettings::PlayNTimes);
        s->liveSettings().setLoop(loops);
        stage.show.startScene(s, false);
        int tick = 0;
        while (stage.show.isPlayingScene(s) && tick < 1000) {
            engineTick(stage.show);
            ++tick;
        }
        QCOMPARE(tick, endTick);
        QCOMPARE(s->position(), 360.0);
    }

    void endOfPlayHappensOnce()
    {
        Stage stage;
        CSceneLive *s = stage.scene(400);
        CSceneLive *target = stage.scene(400);
        s->liveSettings().setLoopMode(CLiveSettings::PlayNTimes);
        s->releaseSettings().autoReleaseAtEnd = false;
        s->releaseSettings().jumpMode = SceneReleaseSettings::JumpTargets;
        s->releaseSettings().addJumpTarget(target->uuid());
        stage.show.startScene(s, false);
        for (int i = 0; i < 9; ++i)
            engineTick(stage.show);
        QVERIFY(stage.show.isPlayingScene(s));
        QVERIFY(stage.show.isPlayingScene(target));
        stage.show.removePlayingScene(target);
        for (int i = 0; i < 20; ++i)
            engineTick(stage.show);
        // Held on its last tick, without a second end.
        QVERIFY(!stage.show.isPlayingScene(target));
        QCOMPARE(s->position(), 360.0);
        QCOMPARE(s->passCount(), 1u);
    }

    void bounceForever()
    {
        Stage stage;
        CSceneLive *s = stage.scene(200);
        s->liveSettings().setBounceMode(true);
        stage.show.startScene(s, false);
        // Forward to 200, where the move is undone and the direction turns;
        // back to 0, and one tick below 0 turns it forward again.
        const QList<double> expected{40, 80, 120, 160, 160, 120, 80, 40, 0, 0, 40, 80, 120, 160, 160};
        QList<double> got;
        for (int i = 0; i < expected.size(); ++i) {
            engineTick(stage.show);
            got << s->position();
        }
        QCOMPARE(got, expected);
        QVERIFY(stage.show.isPlayingScene(s));
    }

    void bounceNTimes()
    {
        Stage stage;
        CSceneLive *s = stage.scene(200);
        s->liveSettings().setBounceMode(true);
        s->liveSettings().setLoopMode(CLiveSettings::PlayNTimes);
        s->liveSettings().setLoop(1.0f);
        stage.show.startScene(s, false);
        // forward, back (a pass at 0 on tick 9), forward, back: the end on
        // tick 18 at position 0.
        int tick = 0;
        QList<int> directions;
        while (stage.show.isPlayingScene(s) && tick < 100) {
            engineTick(stage.show);
            ++tick;
            if (tick == 5 || tick == 9 || tick == 14)
                directions << s->liveSettings().playDirection();
        }
        QCOMPARE(tick, 18);
        QCOMPARE(s->position(), 0.0);
        QCOMPARE(directions, (QList<int>{-1, 1, -1}));
    }

    void endInertWhileFadingOut()
    {
        Stage stage;
        CSceneLive *s = stage.scene(400);
        CSceneLive *next = stage.scene(400);
        s->setFadeOutTime(VEXTime::fromEngineTicks(250));
        s->liveSettings().setLoopMode(CLiveSettings::PlayNTimes);
        s->releaseSettings().jumpMode = SceneReleaseSettings::JumpNext;
        stage.show.startScene(s, false);
        engineTick(stage.show);
        stage.show.stopScene(s, false);
        QCOMPARE(s->fadeState(), int(CScene::FadeOut));
        // The pass ends on the ninth tick, well inside the 10 s fade-out.
        for (int i = 0; i < 20; ++i)
            engineTick(stage.show);
        QVERIFY(!stage.show.isPlayingScene(next));
        QVERIFY(stage.show.isPlayingScene(s));
        QCOMPARE(s->fadeState(), int(CScene::FadeOut));
        QCOMPARE(s->fadeOutElapsed().msecs(), 800);
    }

    // Started again while it fades out, a scene fades back in from where it
    // stands instead of fading on out.
    void startDuringFadeOutFadesBackIn()
    {
        Stage stage;
        CSceneLive *s = stage.scene(4000);
        s->setFadeOutTime(VEXTime::fromMSecs(1000));
        stage.show.startScene(s, false);
        engineTick(stage.show);
        s->setFadeInTime(VEXTime::fromMSecs(2000));
        stage.show.stopScene(s, false);
        for (int i = 0; i < 10; ++i)
            engineTick(stage.show);
        QCOMPARE(s->fadeOutElapsed().msecs(), 400);
        // 0.6 is left: 0.6 x 2000 ms of the fade-in are done.
        stage.show.startScene(s, false);
        QCOMPARE(s->fadeState(), int(CScene::FadeIn));
        QCOMPARE(s->fadeInElapsed().msecs(), 1200);
        for (int i = 0; i < 20; ++i)
            engineTick(stage.show);
        QCOMPARE(s->fadeState(), int(CScene::FadeNone));
        QVERIFY(stage.show.isPlayingScene(s));
    }

    void jumps_data()
    {
        QTest::addColumn<int>("jumpMode");
        QTest::addColumn<int>("ending");
        QTest::addColumn<int>("started");
        // Bank of three; the third of the show is in no bank.
        QTest::newRow("next of the last wraps to the first") << 1 << 2 << 0;
        QTest::newRow("previous of the first wraps to the last") << 0 << 0 << 2;
        QTest::newRow("next of the first") << 1 << 0 << 1;
        QTest::newRow("target in the bank") << 2 << 0 << 1;
        QTest::newRow("target in no bank starts nothing") << 2 << 0 << 3;
        QTest::newRow("no jump") << -1 << 1 << -1;
    }
    void jumps()
    {
        QFETCH(int, jumpMode);
        QFETCH(int, ending);
        QFETCH(int, started);
        Stage stage;
        QList<CSceneLive *> scenes{stage.scene(400), stage.scene(400), stage.scene(400), stage.scene(400, 2, false)};
        CSceneLive *s = scenes.at(ending);
        s->liveSettings().setLoopMode(CLiveSettings::PlayNTimes);
        s->releaseSettings().jumpMode = jumpMode;
        if (jumpMode == SceneReleaseSettings::JumpTargets)
            s->releaseSettings().addJumpTarget(scenes.at(started)->uuid());
        stage.show.startScene(s, false);
        for (int i = 0; i < 9; ++i)
            engineTick(stage.show);
        QVERIFY(!stage.show.isPlayingScene(s));
        QList<CSceneLive *> expected;
        if (started >= 0 && started < 3)
            expected << scenes.at(started);
        QCOMPARE(stage.show.playingScenes(), expected);
        QCOMPARE(s->indexInBank(), ending < 3 ? ending : -1);
    }

    void twoScenesEndInOneTick()
    {
        Stage stage;
        CSceneLive *a = stage.scene(400);
        CSceneLive *b = stage.scene(400);
        CSceneLive *c = stage.scene(400);
        for (CSceneLive *s : {a, b, c}) {
            s->liveSettings().setLoopMode(CLiveSettings::PlayNTimes);
            s->releaseSettings().jumpMode = SceneReleaseSettings::JumpNext;
        }
        stage.show.startScene(a, false);
        stage.show.startScene(b, false);
        for (int i = 0; i < 9; ++i)
            engineTick(stage.show);
        // Applied in list order: a ends and restarts b, which then plays on
        // from its start instead of ending as well.
        QCOMPARE(stage.show.playingScenes(), (QList<CSceneLive *>{b}));
        QCOMPARE(b->position(), 0.0);
        for (int i = 0; i < 9; ++i)
            engineTick(stage.show);
        QCOMPARE(stage.show.playingScenes(), (QList<CSceneLive *>{c}));
    }

    // Many scenes end together while their ticks run on the pool: the
    // releases must all land, and none may touch the list from a pool thread.
    void manyScenesEndTogether()
    {
        Stage stage;
        QList<CSceneLive *> scenes;
        for (int i = 0; i < 48; ++i) {
            CSceneLive *s = stage.scene(400);
            s->liveSettings().setLoopMode(CLiveSettings::PlayNTimes);
            scenes << s;
            stage.show.startScene(s, false);
        }
        for (int i = 0; i < 8; ++i)
            engineTick(stage.show);
        QCOMPARE(stage.show.playingScenes().size(), 48);
        engineTick(stage.show);
        QVERIFY(stage.show.playingScenes().isEmpty());
        for (CSceneLive *s : qAsConst(scenes))
            QVERIFY(!s->isPlaying() && !s->hasPendingEndOfPlay());
    }

    void pauseByShow_data()
    {
        QTest::addColumn<bool>("inBank");
        QTest::addColumn<bool>("globalPause");
        QTest::addColumn<bool>("bankPause");
        QTest::addColumn<double>("moved");
        QTest::newRow("global pause holds a bank's scene") << true << true << false << 0.0;
        QTest::newRow("bank pause") << true << false << true << 0.0;
        QTest::newRow("global pause spares a scene without bank") << false << true << false << 40.0;
        QTest::newRow("nothing paused") << true << false << false << 40.0;
    }
    void pauseByShow()
    {
        QFETCH(bool, inBank);
        QFETCH(bool, globalPause);
        QFETCH(bool, bankPause);
        QFETCH(double, moved);
        Stage stage;
        CSceneLive *s = stage.scene(4000, CRackForScene::KindColor, inBank);
        stage.show.setGlobalPause(globalPause);
        stage.bank->setPaused(bankPause);
        stage.show.startScene(s, false);
        sceneTick(s);
        QCOMPARE(s->position(), moved);
    }

    void alwaysLoopWrapsAndResyncs()
    {
        Stage stage;
        CSceneLive *s = stage.scene(200, CRackForScene::KindTimeline);
        auto *rack = static_cast<ProbeRack *>(s->rack(0));
        stage.show.startScene(s, false);
        for (int i = 0; i < 6; ++i)
            sceneTick(s);
        // 240 wraps once, by one subtraction, to 40.
        QCOMPARE(s->position(), 40.0);
        QCOMPARE(rack->resyncs, 1);
        QCOMPARE(rack->ticks, 6);
    }

    void dimmerAndSize_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<float>("dimmer");
        QTest::addColumn<int>("features");
        QTest::addColumn<float>("size");
        QTest::addColumn<float>("beamDimmer");
        QTest::addColumn<float>("frost");
        QTest::addColumn<double>("panHigh");
        QTest::addColumn<double>("panLow");
        // Stored: beam 0 dimmer 0.8, beam 1 unset; frost 0.6; pans 1.0 and 0.0.
        QTest::newRow("intensity halves dimmers") << 0 << 0.5f << 1 << 1.0f << 0.4f << 0.6f << 1.0 << 0.0;
        QTest::newRow("no flag changes nothing") << 0 << 0.5f << 0 << 1.0f << 0.8f << 0.6f << 1.0 << 0.0;
        QTest::newRow("frost flag scales the frost") << 0 << 0.5f << 8 << 1.0f << 0.8f << 0.3f << 1.0 << 0.0;
        QTest::newRow("both") << 0 << 0.25f << 9 << 1.0f << 0.2f << 0.15f << 1.0 << 0.0;
        QTest::newRow("size about the centre") << 0 << 1.0f << 1 << 0.5f << 0.8f << 0.6f << 0.75 << 0.25;
        // A super scene carries its blocks' look: neither applies.
        QTest::newRow("super scene untouched") << 1 << 0.5f << 9 << 0.5f << 0.8f << 0.6f << 1.0 << 0.0;
    }
    void dimmerAndSize()
    {
        QFETCH(int, type);
        QFETCH(float, dimmer);
        QFETCH(int, features);
        QFETCH(float, size);
        QFETCH(float, beamDimmer);
        QFETCH(float, frost);
        QFETCH(double, panHigh);
        QFETCH(double, panLow);
        Stage stage;
        auto *s = new CSceneLive;
        stage.show.InsertScene(s, -1);
        if (type == 1)
            s->insertRack(new ProbeRack(s, CRackForScene::KindTimeline, 1000), -1);
        CFixture *a = m_rig->a.get();
        CFixture *b = m_rig->b.get();
        CDmxFixtureData *ra = SceneTestRig::put(s->fixtureDatas(), a, 0.8f, 1.0);
        ra->setBeamDimmer(-1.0f, 1);
        int frostChannel = -1;
        for (int c = 0; c < a->channelCount(); ++c) {
            if (a->profileChannelAt(c)->getName() == QLatin1String("Frost 2"))
                frostChannel = c;
        }
        QVERIFY(frostChannel >= 0);
        CFPXPreset *frostPreset = a->profileChannelAt(frostChannel)->findPreset(0);
        QCOMPARE(frostPreset->type(), 26);
        ra->channelValueAt(frostChannel) = SChannelValue{frostPreset, 0.6f};
        SceneTestRig::put(s->fixtureDatas(), b, 0.8f, 0.0);
        s->liveSettings().setDimmer(dimmer);
        s->liveSettings().setDimmerFeatures(features);
        s->liveSettings().setSize(size);
        s->tick();
        const FixtureDataHash &out = s->outputFixtureDatas();
        QCOMPARE(SceneTestRig::dimmerOf(out, a, 0), beamDimmer);
        QVERIFY(out.value(a)->isDimmerUnset(1));
        QCOMPARE(out.value(a)->channelValueAt(frostChannel).level, frost);
        QCOMPARE(SceneTestRig::panOf(out, a), panHigh);
        QCOMPARE(SceneTestRig::panOf(out, b), panLow);
    }

    void idleSceneRefreshesItsOutput()
    {
        Stage stage;
        auto *s = new CSceneLive;
        stage.show.InsertScene(s, -1);
        SceneTestRig::put(s->fixtureDatas(), m_rig->a.get(), 0.7f);
        s->tick();
        QCOMPARE(SceneTestRig::dimmerOf(s->outputFixtureDatas(), m_rig->a.get()), 0.7f);
        {
            // Edits are made under the engine lock, which is how the scene
            // learns that its table must be computed afresh.
            QTimerLocker edit("edit");
            SceneTestRig::put(s->fixtureDatas(), m_rig->a.get(), 0.2f);
        }
        s->tick();
        QCOMPARE(SceneTestRig::dimmerOf(s->outputFixtureDatas(), m_rig->a.get()), 0.2f);
        QCOMPARE(s->position(), 0.0);
    }
};

ZEN_TEST_MAIN(tst_ScenePlayback)
#include "tst_ScenePlayback.moc"
