/*
 * Sends hand-made events to scene actions and checks what they do to live scenes, to the host and
 * to listening controls. A typical test builds a stage of banks and scenes, installs a host if the
 * action needs one, points a CTriggerActionScene at a scene and calls perform with settings from
 * settingsFor. It then reads the scene back or asks the action for currentValue. The result of
 * perform matters too: false means the event was refused, true that it was accepted, even if
 * nothing changed. Hosts are declared after the stage, so they are uninstalled before the show
 * goes away.
 */
#include <QtTest>

#include <limits>

#include "CMidiManager.h"
#include "CRackForSceneWithSteps.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CShowLive.h"
#include "CStep.h"
#include "CTriggerActionScene.h"
#include "CTriggerHost.h"
#include "CTriggerMappingControl.h"
#include "CTriggerSettings.h"
#include "QtVexMappingManager.h"
#include "TriggerTestSupport.h"
#include "ZenTestMain.h"

#include <memory>

namespace {

// Becomes the current host for as long as it lives, so a test only needs a local variable to catch
// step selections and view updates.
class StepHost : public CTriggerHost
{
public:
    StepHost() { CTriggerHost::install(this); }
    // Installs no host instead of the one before it, so two hosts cannot be nested in one test.
    ~StepHost() override { CTriggerHost::install(nullptr); }
    // Appends the list as one entry, so the size of selected counts the calls, and a call with no
    // steps would still show.
    void selectSteps(const QList<CStep *> &steps) override { selected.append(steps); }
    void updateMainView() override { ++views; }
    QList<QList<CStep *>> selected;
    int views = 0;
};

// Listens for one action code and target and keeps the values it is sent in order. Tests compare
// the whole list, which shows how often the action reported as well as what it reported.
class Control : public CTriggerMappingControl
{
public:
    Control(int type, const CTriggerTarget &target)
    {
        setActionType(type);
        setActionTarget(target);
    }
    void setMappingValue(float value) override { values.append(value); }
    // Answers 0 while nothing has arrived, since last() needs a list that is not empty. To tell
    // "nothing received" from a received 0, look at values.
    float mappingValue() const override { return values.isEmpty() ? 0.0f : values.last(); }
    QList<float> values;
};

// One bank of five scenes.
struct Bank
{
    // The vector owns the scenes; the bank is given plain pointers to them.
    Bank()
    {
        bank = new CSceneBank;
        show.insertBank(bank);
        for (int i = 0; i < 5; ++i) {
            scenes.push_back(std::make_unique<CSceneLive>());
            bank->addScene(scenes.back().get());
        }
    }
    // Members are destroyed in reverse order, scenes first and show last, so the scenes are taken
    // out here while the bank still exists. Otherwise the bank could be left listing deleted
    // scenes.
    ~Bank()
    {
        for (auto &scene : scenes)
            bank->removeScene(scene.get());
    }
    CSceneLive *at(int i) const { return scenes.at(size_t(i)).get(); }

    CShowLive show;
    CSceneBank *bank = nullptr;
    std::vector<std::unique_ptr<CSceneLive>> scenes;
};

// Banks of four scenes each, in one show; "b.p" names a scene by its bank
// and place.
struct Banks
{
    // Scenes are made bank by bank, so bank b and place p have the index b x 1000 + p. With four
    // banks, "3.1" is the scene at index 3001.
    explicit Banks(int count)
    {
        for (int b = 0; b < count; ++b) {
            auto *bank = new CSceneBank;
            show.insertBank(bank);
            for (int p = 0; p < 4; ++p) {
                scenes.push_back(std::make_unique<CSceneLive>());
                scenes.back()->setName(QStringLiteral("%1.%2").arg(b).arg(p));
                bank->addScene(scenes.back().get());
            }
        }
    }
    // Asks each scene for its own bank, as they are spread over several. A scene that a test took
    // out of its bank would have to leave the vector as well.
    ~Banks()
    {
        for (auto &scene : scenes)
            scene->bank()->removeScene(scene.get());
    }
    // The scenes whose dimmer the action moved away from full.
    QStringList dimmed() const
    {
        QStringList names;
        for (const auto &scene : scenes) {
            // An exact comparison is enough, because byIndex first sets the dimmers to exactly
            // 1.0f and then sends 0.4.
            if (scene->liveSettings().dimmer() != 1.0f)
                names << scene->name();
        }
        return names;
    }

    CShowLive show;
    std::vector<std::unique_ptr<CSceneLive>> scenes;
};

// Reports a fixed selected bank. Target mode 4 takes the bank from the host and only the place
// from the target's index.
class BankHost : public CTriggerHost
{
public:
    explicit BankHost(int bank) : m_bank(bank) { CTriggerHost::install(this); }
    ~BankHost() override { CTriggerHost::install(nullptr); }
    int currentBankIndex() const override { return m_bank; }

private:
    int m_bank;
};

// Sets the three modes and leaves the rest at the defaults of the settings class. The target modes
// used here are 0 for the target scene itself, 2 for a scene by index, 3 for the scenes of the
// target's bank and 4 for a place in the selected bank.
CTriggerSettingsOSC settingsFor(int cMode, int sMode, int tMode = 0)
{
    CTriggerSettingsOSC s;
    s.cMode = cMode;
    s.sMode = sMode;
    s.tMode = tMode;
    return s;
}

// A steps scene of two steps that wait one second each.
void giveTwoOneSecondSteps(CSceneLive *scene)
{
    auto *rack = new CRackForSceneWithSteps(scene);
    for (int i = 0; i < 2; ++i) {
        auto *step = new CStep(scene);
        step->waitTime() = VEXTime::fromMSecs(1000);
        // Position -1 puts the step at the end, so the steps play in the order they were added.
        rack->addStep(step, -1);
    }
    scene->setRack(rack);
}

} // namespace

class TestMappingManagerSceneActions : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function and again before each data row, so no row sees
    // the manager of the one before.
    void init() { QtVexMappingManager::createInstance(); }
    void cleanup()
    {
        QtVexMappingManager::destroyInstance();
        CMidiManager::deleteInstance();
    }

    // Target mode 3 works on the whole bank, so aiming at scene 1 changes all five dimmers.
    void bankModeSetsEveryDimmerAndReportsTheLast()
    {
        Bank stage;
        CTriggerActionScene dimmer(100);
        dimmer.setTarget(CTriggerTarget::fromScene(stage.at(1)));
        CTriggerSettingsOSC s = settingsFor(ControlModeAbsolute, ButtonModeValue, 3);
        QVERIFY(dimmer.perform(FixedEvent(0.4, TriggerStateOn), s));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(stage.at(i)->liveSettings().dimmer(), 0.4f);
        // Sets the last scene apart from the other four. The reading of 0.9 can then only come
        // from scene 4, not from the target scene, which still holds 0.4.
        stage.at(4)->liveSettings().setDimmer(0.9f);
        QCOMPARE(dimmer.currentValue(s), 0.9f);
        s.invert = true;
        QCOMPARE(dimmer.currentValue(s), 1.0f - 0.9f);
        // A target mode the action does not know is refused while the scene still exists.
        s.tMode = 7;
        QVERIFY(!dimmer.perform(FixedEvent(0.4, TriggerStateOn), s));
        s.tMode = 0;
        // The scene leaves the bank before it is deleted. Its slot is then erased, because
        // release() leaves a null pointer there that the destructor of Bank would pass on to
        // removeScene.
        stage.bank->removeScene(stage.at(1));
        delete stage.scenes[1].release();
        stage.scenes.erase(stage.scenes.begin() + 1);
        // The scene is gone: nothing to act on, which is no refusal.
        QVERIFY(dimmer.perform(FixedEvent(0.4, TriggerStateOn), s));
        s.tMode = 7;
        QCOMPARE(dimmer.currentValue(s), CTriggerAction::NoValue);
    }

    // Scenes 1 and 2 play, the others stand still. Value 0 asks the bank to stop, but the action
    // meets the stopped scene 0 first, refuses, and leaves the two playing scenes alone.
    void scenePlayByValueStopsAtAStoppedScene()
    {
        Bank stage;
        stage.show.startScene(stage.at(1), false);
        stage.show.startScene(stage.at(2), false);
        CTriggerActionScene play(107);
        play.setTarget(CTriggerTarget::fromScene(stage.at(0)));
        CTriggerSettingsOSC s = settingsFor(ControlModeAbsolute, ButtonModeValue, 3);
        QVERIFY(!play.perform(FixedEvent(0.0, TriggerStateOff), s));
        QVERIFY(stage.at(1)->isPlaying());
        QVERIFY(stage.at(2)->isPlaying());
        // Reads 0 although two scenes play, so the reading does not mean "something in this bank
        // is playing".
        QCOMPARE(play.currentValue(s), 0.0f);
    }

    // In button value mode maxValue names the wanted state: 0 means stopped and 0.5 already means
    // playing. The last row shows that this sets the state and does not toggle it.
    void scenePlayByButtonValue_data()
    {
        QTest::addColumn<float>("maxValue");
        QTest::addColumn<bool>("playingBefore");
        QTest::addColumn<bool>("playingAfter");
        QTest::newRow("0 releases") << 0.0f << true << false;
        QTest::newRow("0.5 starts") << 0.5f << false << true;
        QTest::newRow("0.5 keeps a playing one") << 0.5f << true << true;
    }

    void scenePlayByButtonValue()
    {
        QFETCH(float, maxValue);
        QFETCH(bool, playingBefore);
        Bank stage;
        CSceneLive *scene = stage.at(2);
        if (playingBefore)
            stage.show.startScene(scene, false);
        CTriggerActionScene play(107);
        play.setTarget(CTriggerTarget::fromScene(scene));
        CTriggerSettingsOSC s = settingsFor(ControlModeButton, ButtonModeValue);
        s.maxValue = maxValue;
        // The event is the same in all rows, so only maxValue and the earlier state can explain
        // the outcome.
        QVERIFY(play.perform(FixedEvent(1.0, TriggerStateOn), s));
        QTEST(scene->isPlaying(), "playingAfter");
        // A release (state off) of the same button changes nothing.
        const bool now = scene->isPlaying();
        // Accepted with true although nothing happens. In toggle mode the same release is refused
        // with false.
        QVERIFY(play.perform(FixedEvent(0.0, TriggerStateOff), s));
        QCOMPARE(scene->isPlaying(), now);
    }

    // Code 105 moves the scene only when its play trigger is the beat, but an accepted press is
    // reported to the control either way.
    void nextDivisionOnlyForBeatScenesButAlwaysSyncs()
    {
        Bank stage;
        StepHost host;
        CSceneLive *scene = stage.at(0);
        giveTwoOneSecondSteps(scene);
        // The 250 ms expected below depend on this length: 2000 ms / 8.
        QCOMPARE(scene->duration().msecs(), 2000);

        CTriggerActionScene next(105);
        next.setTarget(CTriggerTarget::fromScene(scene));
        // Takes the target from the action itself, so code and target both match when the action
        // looks for a control to update.
        Control control(105, next.getTarget());
        CTriggerSettingsOSC s = settingsFor(ControlModeButton, ButtonModeToggle);
        QVERIFY(next.perform(FixedEvent(1.0, TriggerStateOn), s));
        QCOMPARE(scene->currentTime().msecs(), 0);
        // The time stayed at 0, yet the control was told.
        QCOMPARE(control.values, QList<float>{1.0f});

        // Eight divisions of 2 s: the next one starts at 250 ms.
        scene->liveSettings().setPlayTrigger(CLiveSettings::TriggerBpm);
        QVERIFY(next.perform(FixedEvent(1.0, TriggerStateOn), s));
        QCOMPARE(scene->currentTime().msecs(), 250);
        // The refused release does not reach the control, which keeps its two values, one for each
        // accepted press.
        QVERIFY(!next.perform(FixedEvent(0.0, TriggerStateOff), s));
        QCOMPARE(control.values.size(), 2);
    }

    // The step is a fraction of the scene's length: 1800 ms + 0.2 x 2000 ms = 2200 ms lies past
    // the end, so loop gives 500 ms. stepIndex is the step that contains the new time; step 1
    // begins at 1000 ms.
    void progressStepWrapsBothWays_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<double>("step");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("stepIndex");
        // 2000 ms long, minValue 0.25 (500 ms), maxValue 0.75 (1500 ms).
        QTest::newRow("past the end wraps to min") << 1800 << 0.2 << true << 500 << 0;
        // 100 ms - 400 ms = -300 ms lies before the start.
        QTest::newRow("before the start wraps to max") << 100 << -0.2 << true << 1500 << 1;
        // 1000 ms + 800 ms = 1800 ms is still inside the scene but above the 1500 ms of maxValue,
        // which is the bound without loop.
        QTest::newRow("without loop: bounded above") << 1000 << 0.4 << false << 1500 << 1;
        QTest::newRow("without loop: bounded below") << 1000 << -0.4 << false << 500 << 0;
        // 0.0333 x 2000 ms = 66.6 ms, and the fraction is cut off: 1066 ms, not 1067.
        QTest::newRow("inside: whole milliseconds") << 1000 << 0.0333 << true << 1066 << 1;
        // Steps no integer holds: the same ends, never a wrapped-round time.
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("+inf without loop: bounded above") << 1000 << inf << false << 1500 << 1;
        QTest::newRow("-inf without loop: bounded below") << 1000 << -inf << false << 500 << 0;
        // 1e308 is a finite number, but multiplied by 2000 ms it no longer fits a double.
        QTest::newRow("1e308 with loop wraps to min") << 1000 << 1e308 << true << 500 << 0;
        QTest::newRow("-1e308 with loop wraps to max") << 1000 << -1e308 << true << 1500 << 1;
    }

    void progressStepWrapsBothWays()
    {
        QFETCH(int, from);
        QFETCH(double, step);
        QFETCH(bool, loop);
        Bank stage;
        StepHost host;
        CSceneLive *scene = stage.at(3);
        // Builds the rack here instead of calling giveTwoOneSecondSteps, because the check at the
        // end needs the step pointers.
        auto *rack = new CRackForSceneWithSteps(scene);
        QList<CStep *> steps;
        for (int i = 0; i < 2; ++i) {
            auto *s = new CStep(scene);
            s->waitTime() = VEXTime::fromMSecs(1000);
            rack->addStep(s, -1);
            steps << s;
        }
        scene->setRack(rack);
        scene->seek(VEXTime::fromMSecs(from));

        CTriggerActionScene progress(104);
        progress.setTarget(CTriggerTarget::fromScene(scene));
        CTriggerSettingsOSC s = settingsFor(ControlModeIncremental, ButtonModeValue);
        s.minValue = 0.25f;
        s.maxValue = 0.75f;
        s.loop = loop;
        QVERIFY(progress.perform(FixedEvent(step, TriggerStateOn), s));
        QTEST(scene->currentTime().msecs(), "to");
        QFETCH(int, stepIndex);
        // Exactly one selection: perform selected a step once, and the seek above selected none.
        QCOMPARE(host.selected.size(), 1);
        QCOMPARE(host.selected.first(), QList<CStep *>{steps.at(stepIndex)});
    }

    void byIndex_data()
    {
        QTest::addColumn<int>("tMode");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("dimmed");
        // An index is bank x 1000 + place; bank and place differ throughout.
        QTest::newRow("bank 1, place 3") << 2 << 1003 << "1.3";
        QTest::newRow("bank 3, place 1") << 2 << 3001 << "3.1";
        QTest::newRow("bank 0, place 2") << 2 << 2 << "0.2";
        // Places in a bank run from 0 to 3, so 1004 names no scene. byIndex still expects perform
        // to return true: a missing target is no refusal.
        QTest::newRow("past the bank's scenes") << 2 << 1004 << "";
        // The selected bank is bank 2: only the place counts.
        QTest::newRow("place 1 in the selected bank") << 4 << 3001 << "2.1";
        // Index 3 on its own would be bank 0, but the bank comes from the host.
        QTest::newRow("place 3 in the selected bank") << 4 << 3 << "2.3";
    }

    void byIndex()
    {
        QFETCH(int, tMode);
        QFETCH(int, index);
        QFETCH(QString, dimmed);
        Banks stage(4);
        // Sets the baseline that dimmed() compares with.
        for (const auto &scene : stage.scenes)
            scene->liveSettings().setDimmer(1.0f);
        // Bank 2 is selected in all rows. The rows with target mode 2 reach banks 0, 1 and 3, so
        // the selection has no say there.
        BankHost host(2);
        CTriggerActionScene dimmer(100);
        dimmer.setTarget(CTriggerTarget::fromIndex(index, CTriggerTarget::Scene));
        CTriggerSettingsOSC s = settingsFor(ControlModeAbsolute, ButtonModeValue, tMode);
        QVERIFY(dimmer.perform(FixedEvent(0.4, TriggerStateOn), s));
        // Joining the names also catches a second scene that was dimmed by mistake.
        QCOMPARE(stage.dimmed().join(QLatin1Char(' ')), dimmed);
    }

    // A tick is 40 ms. 0.25 x 50 = 12.5 is cut to tick 12, so the toggle lands on 480 ms, where
    // the incremental steps above land on exactly 500 ms.
    void progressToggle_data()
    {
        QTest::addColumn<bool>("flash");
        QTest::addColumn<int>("from");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("done");
        QTest::addColumn<int>("to");
        // 2000 ms, that is 50 ticks, long: minValue 0.25 goes to tick 12
        // (480 ms), maxValue 0.75 to tick 37 (1480 ms). The turn is halfway
        // between them, at 1000 ms.
        QTest::newRow("from the low end to the high one") << false << 500 << true << true << 1480;
        QTest::newRow("from the high end to the low one") << false << 1500 << true << true << 480;
        QTest::newRow("just below halfway goes high") << false << 999 << true << true << 1480;
        // The comparison is strict: only a time below the middle goes up.
        QTest::newRow("halfway goes low") << false << 1000 << true << true << 480;
        QTest::newRow("a release is refused") << false << 500 << false << false << 500;
        QTest::newRow("flash, pressed: high") << true << 500 << true << true << 1480;
        // With flash a release is an event of its own and goes to the low end; without flash it is
        // refused.
        QTest::newRow("flash, released: low") << true << 1500 << false << true << 480;
    }

    void progressToggle()
    {
        QFETCH(bool, flash);
        QFETCH(int, from);
        QFETCH(bool, on);
        QFETCH(bool, done);
        Bank stage;
        StepHost host;
        CSceneLive *scene = stage.at(1);
        giveTwoOneSecondSteps(scene);
        scene->seek(VEXTime::fromMSecs(from));

        CTriggerActionScene progress(104);
        progress.setTarget(CTriggerTarget::fromScene(scene));
        CTriggerSettingsOSC s = settingsFor(ControlModeButton, ButtonModeToggle);
        s.flash = flash;
        s.minValue = 0.25f;
        s.maxValue = 0.75f;
        // Value and state change together, as on a real button: 1.0 with on, 0.0 with off.
        QCOMPARE(progress.perform(FixedEvent(on ? 1.0 : 0.0, on ? TriggerStateOn : TriggerStateOff), s), done);
        QTEST(scene->currentTime().msecs(), "to");
    }

    // Setting the progress of a playing scene also pauses it.
    void progressPausesAPlayingScene()
    {
        Bank stage;
        StepHost host;
        CSceneLive *scene = stage.at(0);
        stage.show.startScene(scene, false);
        CTriggerActionScene progress(104);
        progress.setTarget(CTriggerTarget::fromScene(scene));
        CTriggerSettingsOSC s = settingsFor(ControlModeAbsolute, ButtonModeValue);
        QVERIFY(progress.perform(FixedEvent(0.5, TriggerStateOn), s));
        QVERIFY(scene->isPaused());
        // The host was installed before the scene started, so a count of 1 means that only perform
        // asked for an update.
        QCOMPARE(host.views, 1);
        // Not a steps scene: no step to select.
        QVERIFY(host.selected.isEmpty());
    }

    // Values from 0 to 1 stand for sizes from 0 to 2: 0.75 sets 1.5, and reading divides by two
    // again.
    void sizeIsTwiceTheValue()
    {
        Bank stage;
        CTriggerActionScene size(103);
        size.setTarget(CTriggerTarget::fromScene(stage.at(0)));
        CTriggerSettingsOSC s = settingsFor(ControlModeAbsolute, ButtonModeValue);
        QVERIFY(size.perform(FixedEvent(0.75, TriggerStateOn), s));
        QCOMPARE(stage.at(0)->liveSettings().size(), 1.5f);
        QCOMPARE(size.currentValue(s), 0.75f);

        // Steps beyond the range wrap with loop: below 0 to 2 x maxValue.
        s = settingsFor(ControlModeRelative, ButtonModeValue);
        s.loop = true;
        s.maxValue = 0.9f;
        // The size is 1.5 and the value 0.75 at this point, so a step of -1.6 falls below 0 in
        // either unit.
        QVERIFY(size.perform(FixedEvent(-1.6, TriggerStateOn), s));
        QCOMPARE(stage.at(0)->liveSettings().size(), 1.8f);
    }

    // Index 205 holds the rack and the parameter as 2 x 100 + 5. Both count from 0, while the text
    // counts from 1: rack 3, parameter 6.
    void sceneFxAddressesRackAndParameter()
    {
        Bank stage;
        CTriggerActionScene fx(113);
        fx.setTarget(CTriggerTarget::fromSceneParameter(stage.at(0), 205));
        CTriggerSettingsOSC s = settingsFor(ControlModeAbsolute, ButtonModeValue);
        QVERIFY(fx.description(s).startsWith(QStringLiteral("Rack 3 Param 6")));
        // Not an effect scene: left alone, nothing to show.
        Control control(113, fx.getTarget());
        // Accepted, but the control is not told, and the reading below is a plain 0.
        QVERIFY(fx.perform(FixedEvent(0.5, TriggerStateOn), s));
        QVERIFY(control.values.isEmpty());
        QCOMPARE(fx.currentValue(s), 0.0f);
    }

    // The three actions share one scene, and the order of the calls matters, since each one also
    // changes state that another has set.
    void pauseDirectionAndBounce()
    {
        Bank stage;
        StepHost host;
        CSceneLive *scene = stage.at(0);
        CTriggerActionScene pause(109);
        CTriggerActionScene backwards(110);
        CTriggerActionScene bounce(111);
        for (CTriggerActionScene *a : {&pause, &backwards, &bounce})
            a->setTarget(CTriggerTarget::fromScene(scene));
        CTriggerSettingsOSC toggle = settingsFor(ControlModeButton, ButtonModeToggle);

        QVERIFY(bounce.perform(FixedEvent(1.0, TriggerStateOn), toggle));
        QCOMPARE(bounce.currentValue(toggle), 1.0f);
        // Pausing also switches off the bounce mode set just before.
        QVERIFY(pause.perform(FixedEvent(1.0, TriggerStateOn), toggle));
        QVERIFY(scene->isPaused());
        QVERIFY(!scene->liveSettings().bounceMode());
        QVERIFY(!pause.perform(FixedEvent(0.0, TriggerStateOff), toggle));
        // Playing backwards sets the direction to -1 and ends the pause.
        QVERIFY(backwards.perform(FixedEvent(1.0, TriggerStateOn), toggle));
        QCOMPARE(scene->liveSettings().playDirection(), -1);
        QVERIFY(!scene->isPaused());
        QCOMPARE(backwards.currentValue(toggle), 1.0f);
        // This action accepts a release, unlike the pause action above.
        QVERIFY(backwards.perform(FixedEvent(0.0, TriggerStateOff), toggle));
        // Five calls were made and one of them was refused, yet only three updates are expected:
        // not each accepted call refreshes the view.
        QCOMPARE(host.views, 3);
    }
};

ZEN_TEST_MAIN(TestMappingManagerSceneActions)
#include "tst_MappingManagerSceneActions.moc"
