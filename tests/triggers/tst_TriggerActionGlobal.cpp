/*
 * Runs the global trigger action by numeric code and checks what each press does to a show, a fake
 * host, the live-edit data and the undo stack. A test builds a Rig, sets up the state it needs,
 * then calls press(), which wraps an event and a settings object around a fresh
 * CTriggerActionGlobal. The action is never handed the rig, so it finds the show and host by
 * itself, and the Rig has to be alive before the press. Results are read back from the show, from
 * the host's fields and call log, or from a control that records its feedback.
 */
#include <QtTest>

#include "AudioManager.h"
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXFixture.h"
#include "CFixtureBeam.h"
#include "CFixtureBeamSelections.h"
#include "CFixtureGroup.h"
#include "CRackForSceneWithSteps.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CShowLive.h"
#include "CStep.h"
#include "CTriggerActionGlobal.h"
#include "CTriggerHost.h"
#include "CTriggerMappingControl.h"
#include "CTriggerSettings.h"
#include "QVexUndoCommand.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "../io/FakeBpmServices.h"
#include "TriggerTestSupport.h"
#include "ZenTestMain.h"

#include <QUndoStack>

#include <memory>
#include <vector>

namespace {

// The main window, live screen and project lists as far as the global
// actions ask for them; notes the calls that have no model to act on.
class GlobalHost : public EditTablesHost
{
public:
    // Only the groups belong to the host. The scenes, steps and controls in the other lists are
    // borrowed and must not be deleted here.
    ~GlobalHost() override { qDeleteAll(groups); }

    QList<CStep *> selectedSteps() const override { return steps; }
    QList<CSceneLive *> selectedLiveScenes() const override { return selected; }
    int currentBankIndex() const override { return bank; }
    void setCurrentBankIndex(int index) override { bank = index; }
    int editLockIndex() const override { return lock; }
    int fixtureGroupCount() const override { return groups.size(); }
    // QList::value() gives a null pointer for an index outside the list, so asking for group -1 or
    // 2 of two does not assert as at() would.
    CFixtureGroup *fixtureGroupAt(int index) const override { return groups.value(index); }
    int currentFixtureGroupIndex() const override { return currentGroup; }
    void setCurrentFixtureGroupIndex(int index) override { currentGroup = index; }
    void setActivePage(int page) override { calls << QStringLiteral("page %1").arg(page); }
    void showSceneEditingPanel(int panel) override { calls << QStringLiteral("panel %1").arg(panel); }
    void markProjectModified() override { calls << QStringLiteral("modified"); }
    void addFixtureGroup(const QString &name) override { calls << QStringLiteral("group ") + name; }
    void triggerGoPulse() override { calls << QStringLiteral("go"); }
    // The parameter hides the member of the same name. Only null or not null is logged, so "stop
    // 0" means the call came without a bank.
    void stopScenes(CSceneBank *bank) override { calls << QStringLiteral("stop %1").arg(bank ? 1 : 0); }
    QList<CTriggerMappingControl *> mappingControls() const override { return controls; }
    QList<CSceneLive *> playingScenes() const override { return playing; }

    QList<CSceneLive *> playing;
    QList<CStep *> steps;
    QList<CSceneLive *> selected;
    int bank = 0;
    int lock = 0;
    QList<CFixtureGroup *> groups;
    int currentGroup = 0;
    // One log shared by the recording overrides, in call order. Tests compare it whole, so an
    // extra or reordered call fails them just as a missing one does.
    QStringList calls;
    QList<CTriggerMappingControl *> controls;
};

// Keeps every value it is sent instead of just the latest, so a test can check how often and in
// which order feedback arrived. It takes part once it is in the host's controls list.
class SyncedControl : public CTriggerMappingControl
{
public:
    explicit SyncedControl(int type)
    {
        setActionType(type);
        setActionTarget(CTriggerTarget::fromIndex(-1, CTriggerTarget::Global));
    }
    void setMappingValue(float value) override { values.append(value); }
    // last() must not be called on an empty list, so 0 is reported until the first value arrives.
    float mappingValue() const override { return values.isEmpty() ? 0.0f : values.last(); }
    QList<float> values;
};

// A show with two banks ("A" with one scene, "B" empty) and three one-beam
// lamps in two groups.
struct Rig
{
    Rig() : profile(QStringLiteral(ZEN_TEST_DATA "/ActionLamp.xml"), false)
    {
        for (const char *name : {"A", "B"}) {
            auto *bank = new CSceneBank;
            bank->setUniqueName(QString::fromLatin1(name));
            show.insertBank(bank, -1);
        }
        first = new CSceneLive;
        show.InsertScene(first, -1);
        show.bankAt(0)->addScene(first);
        for (int i = 0; i < 3; ++i) {
            auto *lamp = new CDmxFixture(&profile);
            // The addresses come out as 1, 11 and 21, ten apart.
            lamp->setAddress(CDmxAddr(quint16(1 + 10 * i), 1));
            show.AddFixture(lamp);
            lamps.append(lamp);
        }
        // Index 0 holds all three lamps and index 1 only the first. resetAll() depends on this
        // difference to tell a partial reset from a full one.
        host.groups << new CFixtureGroup(QStringLiteral("All")) << new CFixtureGroup(QStringLiteral("Front"));
        for (CFixture *lamp : lamps)
            host.groups.at(0)->append(lamp);
        host.groups.at(1)->append(lamps.at(0));
    }

    // GetFixtureData() adds a record when the lamp has none, so calling this changes the live-edit
    // data. To check that a lamp has no record, use host.live.contains() instead.
    CDmxFixtureData *live(int i) { return CShow::GetFixtureData(host.live, lamps.at(i)); }
    int sceneCount(int bank) const { return show.bankAt(bank)->size(); }

    // Members are destroyed in reverse order: the host with its groups goes first, then the show,
    // and last the profile whose address the lamps were built with. Keep the profile above the
    // show.
    CFPXFixture profile;
    CShowLive show;
    CSceneLive *first = nullptr;
    QList<CFixture *> lamps;
    GlobalHost host;
};

// Each call builds a new action, so nothing is remembered in the action between presses; a toggle
// has to work from the state of the show. Without further arguments it is an "on" event of value
// 1.
bool press(int code, CTriggerSettings &s, TriggerState state = TriggerStateOn, double value = 1.0)
{
    CTriggerActionGlobal action(code);
    return action.perform(FixedEvent(value, state), s);
}

} // namespace

// Qt Test calls each private slot as a test, and a slot ending in _data supplies the rows for the
// one it is named after. initTestCase() runs once before the others. The tests build their own
// Rig, but the undo stack is shared, so tests that count its entries depend on what is already
// there.
class TestTriggerActionGlobal : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A builder that is already installed is kept; a new one is set only when there is none.
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
    }

    // f maps 0..1 onto 0..7 with 0.5 at normal speed: 2x below the middle,
    // 12(x − 0.5) + 1 above it.
    void masterSpeedAbsolute_data()
    {
        // Worked through: 0.25 gives 2 × 0.25 = 0.5, 0.75 gives 12 × 0.25 + 1 = 4 and 1 gives 12 ×
        // 0.5 + 1 = 7. Both halves meet at 1 for 0.5. The f suffixes matter, because a row's types
        // must match its columns exactly.
        QTest::addColumn<double>("value");
        QTest::addColumn<float>("speed");
        QTest::newRow("0.25") << 0.25 << 0.5f;
        QTest::newRow("0.5") << 0.5 << 1.0f;
        QTest::newRow("0.75") << 0.75 << 4.0f;
        QTest::newRow("1") << 1.0 << 7.0f;
        QTest::newRow("0") << 0.0 << 0.0f;
    }
    void masterSpeedAbsolute()
    {
        QFETCH(double, value);
        QFETCH(float, speed);
        Rig rig;
        SyncedControl control(50);
        // The control must be listed before the press, as feedback is sent while the action is
        // performed.
        rig.host.controls << &control;
        CTriggerSettingsOSC s = oscSettings(ControlModeAbsolute);
        QVERIFY(press(50, s, TriggerStateOn, value));
        QCOMPARE(rig.show.masterSpeed(), speed);
        // Exactly one feedback value, and it is the resulting speed, not the 0..1 input: an input
        // of 0.75 is reported as 4.
        QCOMPARE(control.values, QList<float>{speed});
        // This action has performed nothing, so the speed it reports cannot come from the object
        // that did the press.
        CTriggerActionGlobal action(50);
        QCOMPARE(action.currentValue(s), speed);
    }

    // Steps above normal speed go six times as fast; the range ends wrap
    // or bound at 7 × min and 7 × max.
    void masterSpeedSteps_data()
    {
        QTest::addColumn<float>("start");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<float>("max");
        QTest::addColumn<float>("speed");
        // Above 1 the step is multiplied: 2 + 6 × 0.05 = 2.3. Below 1 it is taken as it is: 0.5 +
        // 0.05 = 0.55.
        QTest::newRow("from 2 by 0.05") << 2.0f << 0.05 << false << 1.0f << 2.3f;
        QTest::newRow("from 0.5 by 0.05") << 0.5f << 0.05 << false << 1.0f << 0.55f;
        // 6.8 + 6 × 0.1 = 7.4 passes the upper end in both of these rows. Without loop the result
        // is 7 × 0.5 = 3.5, even though the start was already above that; with loop it is 7 × 0 =
        // 0.
        QTest::newRow("bounded at 7 max") << 6.8f << 0.1 << false << 0.5f << 3.5f;
        QTest::newRow("wraps to 7 min") << 6.8f << 0.1 << true << 1.0f << 0.0f;
        // 0.02 - 0.05 = -0.03 falls below the lower end, so the speed wraps to the upper one, 7 ×
        // 0.5 = 3.5.
        QTest::newRow("wraps below 0") << 0.02f << -0.05 << true << 0.5f << 3.5f;
    }
    void masterSpeedSteps()
    {
        QFETCH(float, start);
        QFETCH(double, value);
        QFETCH(bool, loop);
        QFETCH(float, max);
        QFETCH(float, speed);
        Rig rig;
        rig.show.setMasterSpeed(start);
        // The minimum is 0 in every row, so the lower end is always speed 0; only the maximum and
        // loop vary.
        CTriggerSettingsOSC s = oscSettings(ControlModeIncremental, ButtonModeToggle, false, 0.0f, max, loop);
        QVERIFY(press(50, s, TriggerStateOn, value));
        QCOMPARE(rig.show.masterSpeed(), speed);
    }

    // The toggle compares the speed in its own unit with the middle of the
    // 0..1 range; without flash an off event is refused.
    void masterSpeedButton()
    {
        Rig rig;
        CTriggerSettingsOSC s = oscSettings(ControlModeButton, ButtonModeToggle, false, 0.0f, 1.0f);
        QVERIFY(!press(50, s, TriggerStateOff));
        QCOMPARE(rig.show.masterSpeed(), 1.0f);
        // The speed 1 is above the middle, 0.5, so the toggle goes to the minimum, f(0) = 0. The
        // next press finds 0 below the middle and goes to the maximum, f(1) = 7.
        QVERIFY(press(50, s));
        QCOMPARE(rig.show.masterSpeed(), 0.0f);
        QVERIFY(press(50, s));
        QCOMPARE(rig.show.masterSpeed(), 7.0f);
        // In value mode the off event is accepted too, and the maximum goes through the same
        // mapping: f(0.75) = 12 × 0.25 + 1 = 4.
        s.sMode = ButtonModeValue;
        s.maxValue = 0.75f;
        QVERIFY(press(50, s, TriggerStateOff));
        QCOMPARE(rig.show.masterSpeed(), 4.0f);
    }

    // Code 56 changes the audio manager, not the show. The manager is not passed to the action
    // either, so it must exist before the press. Steps stop at the settings' maximum and an
    // absolute value above 1 is cut to 1.
    void pulseThreshold()
    {
        Rig rig;
        AudioManager audio;
        audio.setPulseThreshold(0.5f);
        // The step leads from 0.5 to 0.8, past the maximum of 0.6. Had loop counted, the result
        // would be the minimum, 0.2.
        CTriggerSettingsOSC s = oscSettings(ControlModeIncremental, ButtonModeToggle, false, 0.2f, 0.6f, true);
        QVERIFY(press(56, s, TriggerStateOn, 0.3));
        // No wrap: loop is ignored.
        QCOMPARE(audio.pulseThreshold(), 0.6f);
        s = oscSettings(ControlModeAbsolute);
        QVERIFY(press(56, s, TriggerStateOn, 1.5));
        QCOMPARE(audio.pulseThreshold(), 1.0f);
        CTriggerActionGlobal action(56);
        QCOMPARE(action.currentValue(s), 1.0f);
    }

    // The global pause follows the switch rule and is fed back as 0 or 1.
    void globalPause()
    {
        Rig rig;
        SyncedControl control(53);
        rig.host.controls << &control;
        CTriggerSettingsOSC s = oscSettings(ControlModeButton);
        QVERIFY(!press(53, s, TriggerStateOff));
        QVERIFY(press(53, s));
        QVERIFY(rig.show.globalPause());
        // With flash set, the release that was refused above is accepted and ends the pause.
        s.flash = true;
        QVERIFY(press(53, s, TriggerStateOff));
        QVERIFY(!rig.show.globalPause());
        // The refused press sent no feedback, so there are two values and not three. The extra
        // parentheses keep the macro from splitting the list at its comma.
        QCOMPARE(control.values, (QList<float>{1.0f, 0.0f}));
        CTriggerActionGlobal action(53);
        QCOMPARE(action.currentValue(s), 0.0f);
    }

    // The codes without an operation of their own.
    void inertCodes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("log");
        // Code 4 is the one row that reports success although nothing happens; the other codes
        // here return false.
        QTest::newRow("4") << 4 << true << QString();
        QTest::newRow("8") << 8 << false << "Performing touch CTriggerActionGlobal.";
        for (int code = 10; code <= 17; ++code)
            QTest::addRow("%d", code) << code << false << "Performing CTriggerActionGlobal on Scene.";
        QTest::newRow("18") << 18 << false << "Performing selection CTriggerActionGlobal.";
        QTest::newRow("36") << 36 << false << QString();
        QTest::newRow("49") << 49 << false << QString();
        QTest::newRow("58") << 58 << false << QString();
    }
    void inertCodes()
    {
        QFETCH(int, code);
        QFETCH(bool, result);
        QFETCH(QString, log);
        Rig rig;
        CTriggerSettingsOSC s = oscSettings(ControlModeButton);
        // The expectation has to be set before the press. Qt Test fails the test if the message
        // never arrives, so this also checks that the text is logged word for word.
        if (!log.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, log.toLatin1().constData());
        QCOMPARE(press(code, s), result);
        // The return value alone would not show that a code is inert, so the host's log and the
        // undo stack must both be untouched.
        QVERIFY(rig.host.calls.isEmpty());
        QCOMPARE(undoStack()->count(), 0);
    }

    // The tap action is a tap of the tempo manager: a beat at once, the
    // tempo from the second tap on; releasing the button taps nothing.
    void tapTempo()
    {
        FakeBpmRig tempo;
        // A known tempo and a beat count of zero make the effect of each tap visible. The first
        // tap has no interval to measure, so it counts a beat and leaves 90 as it is.
        QVERIFY(tempo.manager->setTempo(90.0, false));
        tempo.manager->resetBeatCount();
        Rig rig;
        CTriggerSettingsOSC s = oscSettings(ControlModeButton);
        QVERIFY(press(55, s));
        QCOMPARE(tempo.manager->beatCount(), 1);
        QCOMPARE(tempo.manager->tempo(), 90.0);
        // The fake clock is moved by hand, in milliseconds: 60000 / 500 = 120 beats per minute.
        tempo.clock.now += 500;
        QVERIFY(press(55, s));
        QCOMPARE(tempo.manager->beatCount(), 2);
        QCOMPARE(tempo.manager->tempo(), 120.0);
        // The release comes after a different interval, so if it were taken as a tap, both the
        // beat count and the tempo would change.
        tempo.clock.now += 400;
        QVERIFY(!press(55, s, TriggerStateOff));
        QCOMPARE(tempo.manager->beatCount(), 2);
        QCOMPARE(tempo.manager->tempo(), 120.0);
    }

    // Stepping round the ends of the feature groups, fixture groups and
    // banks; off events are refused.
    void stepping_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        // The feature groups run from 0 to 7. The rig has two fixture groups and two banks, so for
        // those a step before 0 or after 1 lands on the other one.
        QTest::newRow("feature group after FADER") << 29 << 7 << 0;
        QTest::newRow("feature group before DIMMER") << 28 << 0 << 7;
        QTest::newRow("feature group next") << 29 << 2 << 3;
        QTest::newRow("fixture group before the first") << 31 << 0 << 1;
        QTest::newRow("fixture group after the last") << 32 << 1 << 0;
        QTest::newRow("bank before the first") << 34 << 0 << 1;
        QTest::newRow("bank after the last") << 35 << 1 << 0;
        QTest::newRow("bank next") << 35 << 0 << 1;
    }
    void stepping()
    {
        QFETCH(int, code);
        QFETCH(int, from);
        QFETCH(int, to);
        Rig rig;
        // A reference to the host field that the code steps: 28 and 29 the feature group, 31 and
        // 32 the fixture group, 34 and 35 the bank. The same lines can then set the start and
        // check the result for all three.
        int &value = code <= 29 ? rig.host.group : code <= 32 ? rig.host.currentGroup : rig.host.bank;
        value = from;
        CTriggerSettingsOSC s = oscSettings(ControlModeButton);
        QVERIFY(!press(code, s, TriggerStateOff));
        QCOMPARE(value, from);
        QVERIFY(press(code, s));
        QCOMPARE(value, to);
    }

    // Checks codes that mostly end in a host call. The log is compared as a whole, so the order of
    // codes in the loop fixes the order of the expected entries. A new code in the loop needs its
    // entries at the same place in the list.
    void pagesAndPanels()
    {
        Rig rig;
        CTriggerSettingsOSC s = oscSettings(ControlModeButton);
        for (int code : {0, 1, 2, 3, 5, 6, 9, 54, 57})
            QVERIFY(press(code, s));
        // A refused release must leave no trace, so it comes before the log is compared. The
        // accepted press of code 7 comes after, and is checked by the bank count going from 2 to
        // 3.
        QVERIFY(!press(7, s, TriggerStateOff));
        QCOMPARE(rig.host.calls, (QStringList{"page 0", "page 1", "page 2", "panel 1", "panel 0", "panel 2",
                                              "group New Group", "modified", "go", "stop 0"}));
        QVERIFY(press(7, s));
        QCOMPARE(rig.show.bankCount(), 3);
    }

    // Snapshot All: the live-edit data under the playing scenes' output, as
    // a new scene of the current bank, and the live-edit data emptied, in
    // one undo step.
    void snapshotAll()
    {
        Rig rig;
        CTriggerSettingsOSC s = oscSettings(ControlModeButton);
        // With no live-edit data and no playing scene there is nothing to capture: the press is
        // refused and no empty scene is added.
        QVERIFY(!press(24, s));
        QCOMPARE(rig.sceneCount(0), 1);

        rig.live(0)->setBeamDimmer(0.3f, 0);
        rig.live(1)->setBeamDimmer(0.4f, 0);
        // Lamp 1 has a value in both places, 0.4 live and 0.9 in the playing scene's output. The
        // snapshot must hold 0.9, while lamp 0, which only has live data, keeps its 0.3.
        CShow::GetFixtureData(rig.first->outputFixtureDatas(), rig.lamps.at(1))->setBeamDimmer(0.9f, 0);
        rig.host.playing = {rig.first};
        QVERIFY(!press(24, s, TriggerStateOff));
        QVERIFY(press(24, s));
        QCOMPARE(rig.sceneCount(0), 2);
        auto *shot = static_cast<CSceneLive *>(rig.show.bankAt(0)->last());
        QCOMPARE(shot->fixtureDatas().value(rig.lamps.at(0))->beamState(0).dimmer, 0.3f);
        QCOMPARE(shot->fixtureDatas().value(rig.lamps.at(1))->beamState(0).dimmer, 0.9f);
        QVERIFY(rig.host.live.isEmpty());
        QCOMPARE(rig.host.calls, QStringList{QStringLiteral("modified")});
        QCOMPARE(undoStack()->count(), 1);
        // -1 is the default id of a QUndoCommand and means that it is never merged with a
        // neighbouring command, so two snapshots stay two undo steps.
        QCOMPARE(lastUndoCommand()->id(), -1);

        // A single undo has to take back both halves, removing the scene and restoring the
        // live-edit data; redo applies both again.
        undoStackUndo();
        QCOMPARE(rig.sceneCount(0), 1);
        QCOMPARE(rig.host.live.value(rig.lamps.at(0))->beamState(0).dimmer, 0.3f);
        undoStackRedo();
        QCOMPARE(rig.sceneCount(0), 2);
        QVERIFY(rig.host.live.isEmpty());
    }

    // Snapshot Adjusted: only the live-edit data; nothing into a full bank
    // or while the window is edit-locked.
    void snapshotAdjusted()
    {
        Rig rig;
        CTriggerSettingsOSC s = oscSettings(ControlModeButton);
        rig.live(0)->setBeamDimmer(0.3f, 0);
        CShow::GetFixtureData(rig.first->outputFixtureDatas(), rig.lamps.at(1))->setBeamDimmer(0.9f, 0);
        rig.host.playing = {rig.first};

        // While locked, the press still returns true, so only the scene count shows that nothing
        // was stored.
        rig.host.lock = 2;
        QVERIFY(press(25, s));
        QCOMPARE(rig.sceneCount(0), 1);
        rig.host.lock = 0;

        // The test owns these scenes and the bank only gets plain pointers to them.
        std::vector<std::unique_ptr<CSceneLive>> filler;
        CSceneBank *full = rig.show.bankAt(1);
        for (int i = 0; i < CTriggerTarget::ScenesPerBank; ++i) {
            filler.push_back(std::make_unique<CSceneLive>());
            full->addScene(filler.back().get());
        }
        rig.host.bank = 1;
        QVERIFY(press(25, s));
        // The bank stays at its limit of 1000, no undo step is made, and the live-edit data is
        // kept so that the values are not lost.
        QCOMPARE(full->size(), 1000);
        QCOMPARE(undoStack()->count(), 0);
        QVERIFY(!rig.host.live.isEmpty());
        // The filler scenes are destroyed before the rig, as they were declared after it. The bank
        // must let go of them first or it would be left with dangling pointers.
        full->clear();

        rig.host.bank = 0;
        QVERIFY(press(25, s));
        QCOMPARE(rig.sceneCount(0), 2);
        auto *shot = static_cast<CSceneLive *>(rig.show.bankAt(0)->last());
        // Only lamp 0 has live-edit data. Lamp 1, lit at 0.9 by the playing scene alone, must not
        // appear in the snapshot.
        QCOMPARE(shot->fixtureDatas().size(), 1);
        QCOMPARE(shot->fixtureDatas().value(rig.lamps.at(0))->beamState(0).dimmer, 0.3f);
    }

    // Save Adjusted Values: a copy of the live-edit data into the last
    // selected scene; the live-edit data stays.
    void saveAdjusted()
    {
        Rig rig;
        CTriggerSettingsOSC s = oscSettings(ControlModeButton);
        rig.live(0)->setBeamDimmer(0.3f, 0);
        rig.host.selected = {rig.first};
        // A selected scene is not enough: with no beam selected the press is refused.
        QVERIFY(!press(26, s));
        rig.show.SelectBeam(rig.lamps.at(0)->beamAt(0));
        QVERIFY(press(26, s));
        QCOMPARE(rig.first->fixtureDatas().value(rig.lamps.at(0))->beamState(0).dimmer, 0.3f);
        QCOMPARE(rig.host.live.value(rig.lamps.at(0))->beamState(0).dimmer, 0.3f);
        undoStackUndo();
        // Undo removes the record itself, so the scene ends up with no fixture data rather than
        // with a lamp at zero.
        QVERIFY(rig.first->fixtureDatas().isEmpty());
    }

    // Reset All outside edit mode takes the current group's fixtures out of
    // the live-edit data; in edit mode of a steps scene it gives the scene
    // the reset buffer and each selected step its data without them, as one
    // undo step.
    void resetAll()
    {
        Rig rig;
        CTriggerSettingsOSC s = oscSettings(ControlModeButton);
        for (int i = 0; i < 3; ++i)
            rig.live(i)->setBeamDimmer(0.5f, 0);
        // "Front" holds only lamp 0, so the live-edit data shrinks from three records to two.
        rig.host.currentGroup = 1;
        QVERIFY(press(22, s));
        QCOMPARE(rig.host.live.size(), 2);
        QVERIFY(!rig.host.live.contains(rig.lamps.at(0)));
        undoStackUndo();
        QCOMPARE(rig.host.live.size(), 3);
        // Drops the first reset so that the count of 1 further down refers to the edit-mode reset
        // alone.
        undoStackClear();

        CSceneLive steps;
        auto *rack = new CRackForSceneWithSteps(&steps);
        for (int i = 0; i < 3; ++i) {
            auto *step = new CStep(&steps);
            // The dimmers are 0.1, 0.2 and 0.3 for steps 0, 1 and 2, so a value found after undo
            // shows which step it came from.
            for (CFixture *lamp : rig.lamps)
                CShow::GetFixtureData(step->editFixtureDatas(), lamp)->setBeamDimmer(0.1f * (i + 1), 0);
            rack->addStep(step, -1);
        }
        steps.insertRack(rack, -1);
        // A precondition of the part that follows: the scene must count as a steps scene once the
        // filled rack is inserted.
        QCOMPARE(steps.sceneType(), int(CSceneWithRack::TypeSteps));
        for (CFixture *lamp : rig.lamps)
            CShow::GetFixtureData(rig.host.edit, lamp)->setBeamDimmer(0.7f, 0);
        rig.host.editMode = true;
        rig.host.edited = &steps;
        // Step 1 is left out on purpose of the selection; it must keep its three records while
        // steps 0 and 2 lose theirs.
        rig.host.steps = {rack->steps().at(0), rack->steps().at(2)};
        rig.host.currentGroup = 0;
        QVERIFY(press(22, s));
        QCOMPARE(undoStack()->count(), 1);
        QCOMPARE(undoStack()->text(0), QStringLiteral("Reset Data"));
        QVERIFY(rig.host.edit.isEmpty());
        QVERIFY(steps.fixtureDatas().isEmpty());
        QVERIFY(rack->steps().at(0)->fixtureDatas().isEmpty());
        QCOMPARE(rack->steps().at(1)->fixtureDatas().size(), 3);
        QVERIFY(rack->steps().at(2)->fixtureDatas().isEmpty());
        // One undo brings back every selected step, with its own values: 0.3 is 0.1 × 3, the
        // dimmer of step 2.
        undoStackUndo();
        QCOMPARE(rack->steps().at(0)->fixtureDatas().size(), 3);
        QCOMPARE(rack->steps().at(2)->fixtureDatas().value(rig.lamps.at(1))->beamState(0).dimmer, 0.3f);
        // The remaining command works on the local steps scene, which is destroyed when the test
        // ends, so the stack is emptied before that.
        undoStackClear();
    }

    // Beams on: a beam without edit data gets the whole "on" state; one
    // with data only what is missing or dark.
    void turnBeamsOn()
    {
        Rig rig;
        CTriggerSettingsOSC s = oscSettings(ControlModeButton);
        rig.show.SelectBeam(rig.lamps.at(0)->beamAt(0));
        rig.show.SelectBeam(rig.lamps.at(1)->beamAt(0));
        // Lamp 1 starts with data: the dimmer of 0.4 is lit and must survive, while the strobing
        // shutter has to become open. Lamp 0 is selected without a record, and lamp 2 is not
        // selected.
        rig.live(1)->setBeamDimmer(0.4f, 0);
        rig.live(1)->setBeamShutter(SBeamState::ShutterStrobe, 0);
        QVERIFY(!press(20, s, TriggerStateOff));
        QVERIFY(press(20, s));
        const SBeamState &lit = rig.live(1)->beamState(0);
        QCOMPARE(lit.dimmer, 0.4f);
        // QCOMPARE needs the same type on both sides, so the enum value is converted to the type
        // of the field.
        QCOMPARE(lit.shutter, qint32(SBeamState::ShutterOpen));
        QCOMPARE(lit.iris, 1.0f);
        QCOMPARE(lit.color.toQColor(), QColor(Qt::white));
        QCOMPARE(rig.live(0)->beamState(0).dimmer, 1.0f);
        // Code 21 sets pan and tilt to 0.5; one axis is checked on each of the two selected lamps.
        QVERIFY(press(21, s));
        QCOMPARE(rig.live(0)->beamState(0).pan, 0.5);
        QCOMPARE(rig.live(1)->beamState(0).tilt, 0.5);
        QVERIFY(!rig.host.live.contains(rig.lamps.at(2)));
    }

    // Turn Beam On opens the fixture-wide dimmer of a dark beam it lights,
    // also where the beam already has data of its own.
    void turnBeamOnOpensMasterDimmer()
    {
        // Declared before the rig so that it outlives the fixture built on it.
        CFPXFixture twoBeam(QStringLiteral(ZEN_TEST_DATA "/../../profiles/data/sources/TwoBeam.xml"), false);
        QVERIFY(twoBeam.masterDimmerPreset());
        Rig rig;
        auto *bar = new CDmxFixture(&twoBeam);
        bar->setAddress(CDmxAddr(100, 1));
        rig.show.AddFixture(bar);
        // The colour gives the beam a record that still has no dimmer value. The fixture is not in
        // rig.lamps, so live() cannot reach it.
        CShow::GetFixtureData(rig.host.live, bar)->setBeamColor(QVexColor::fromGlobalColor(Qt::red), 0);
        rig.show.SelectBeam(bar->beamAt(0));
        CTriggerSettingsOSC s = oscSettings(ControlModeButton);
        QVERIFY(press(20, s));
        const CDmxFixtureData *record = rig.host.live.value(bar);
        QCOMPARE(record->beamState(0).dimmer, 1.0f);
        // Red must stay: white is filled in only where a beam has no colour yet.
        QCOMPARE(record->beamState(0).color.toQColor(), QColor(Qt::red));
        // The master channel's Dimmer preset runs 0-255: level 1 is 255.
        QCOMPARE(int(record->channelDmxValue(0)), 255);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the class.
ZEN_TEST_MAIN(TestTriggerActionGlobal)
#include "tst_TriggerActionGlobal.moc"
