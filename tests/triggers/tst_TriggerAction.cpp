/*
 * Pins down the common base of trigger actions: the catalogue of codes, the rules that turn an
 * event into a new level or switch state, the targets and how they match, the description texts,
 * the update of controls and the saved XML. Most tests are tables: a slot ending in _data fills
 * the rows, and the slot of the same name fetches them by column name. Codes become actions
 * through createTriggerAction, and XML is read back through loadAction. Scenes come from a Stage;
 * groups, selected scenes and the current bank come from a FakeHost, which must exist before a
 * target or control that depends on it. Texts and XML are compared as whole strings, so a change
 * of wording or attribute order shows up here.
 */
#include <QtTest>

#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "CFPXPreset.h"
#include "CFixtureBeam.h"
#include "CFixtureGroup.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CShowLive.h"
#include "CTriggerAction.h"
#include "CTriggerSettings.h"
#include "TriggerTestSupport.h"
#include "ZenTestMain.h"

#include <memory>

namespace {

// Two banks: MAIN with scenes a0, a1 and SIDE with b0 .. b3 (b3 is 1003).
struct Stage
{
    // The order of insertion fixes the numbers the tests rely on: main is bank 0 and side is bank
    // 1, so a1 is 1 and b3 is 1 x 1000 + 3.
    Stage()
    {
        main = new CSceneBank;
        main->setUniqueName(QStringLiteral("Main"));
        side = new CSceneBank;
        side->setUniqueName(QStringLiteral("Side"));
        show.insertBank(main);
        show.insertBank(side);
        for (int i = 0; i < 2; ++i)
            add(main, QStringLiteral("a%1").arg(i));
        for (int i = 0; i < 4; ++i)
            add(side, QStringLiteral("b%1").arg(i));
    }
    // Enters the scene in the bank, in the map by name and in the owning list. The first two hold
    // plain pointers.
    void add(CSceneBank *bank, const QString &name)
    {
        auto scene = std::make_unique<CSceneLive>();
        scene->setName(name);
        bank->addScene(scene.get());
        scenes.insert(name, scene.get());
        // Must come last: after the move the local pointer is empty, and get() would hand out
        // null.
        owned.push_back(std::move(scene));
    }
    // An unknown name gives null instead of a new entry, so a misspelt name in a table row ends up
    // as an invalid target.
    CSceneLive *scene(const QString &name) const { return scenes.value(name); }

    // Declared first and so destroyed last: the show outlives the scenes in owned.
    CShowLive show;
    CSceneBank *main = nullptr;
    CSceneBank *side = nullptr;
    QMap<QString, CSceneLive *> scenes;
    std::vector<std::unique_ptr<CSceneLive>> owned;
};

// Feature targets only compare beams by identity.
class PlainBeam : public CFixtureBeam
{
public:
    // Both pointers stay null; the tests need only distinct addresses and a number of beams.
    explicit PlainBeam(int index) : CFixtureBeam(nullptr, nullptr, index) {}
    void renderImage() override {}
    void updateFromData(const CDmxFixtureData &) override {}
};

// Keeps the values it is sent. With a FakeHost in place, creating one adds it to the host's
// controls and destroying it takes it out again, so tests declare the host first.
class RecordingControl : public CTriggerMappingControl
{
public:
    RecordingControl(int type, const CTriggerTarget &target)
    {
        setActionType(type);
        setActionTarget(target);
    }
    void setMappingValue(float value) override { values.append(value); }
    float mappingValue() const override { return values.isEmpty() ? 0.0f : values.last(); }
    QList<float> values;
};

// Reads TYPE first, because the code decides which action class is created; that object then loads
// the rest from the same element. The result is null if the code has no action or if load fails.
std::unique_ptr<CTriggerAction> loadAction(const QString &xml)
{
    QXmlStreamReader reader(xml);
    // Moves the reader from the start of the document to the ACTION element, whose attributes are
    // read next.
    reader.readNextStartElement();
    // A missing TYPE converts to 0, which is a valid global code, so such an element would load as
    // code 0 and not give null.
    std::unique_ptr<CTriggerAction> action(createTriggerAction(reader.attributes().value(QLatin1String("TYPE")).toInt()));
    if (action && !action->load(reader))
        return nullptr;
    return action;
}

} // namespace

class TestTriggerAction : public QObject
{
    Q_OBJECT
private slots:
    // The rows sit mostly at the edges of the code ranges and at the exceptions within them.
    // Categories are 0 global, 1 bank, 2 scene, 3 feature, 4 group, 5 selection and 6 unknown, the
    // same numbers that kindNames checks.
    void catalogue_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("category");
        QTest::addColumn<bool>("analog");
        QTest::addColumn<bool>("feedback");
        QTest::newRow("0 page") << 0 << "No Data" << 0 << false << true;
        QTest::newRow("7 add bank") << 7 << "No Data" << 0 << false << false;
        QTest::newRow("19") << 19 << "Turn Beam Off" << 0 << false << false;
        QTest::newRow("26") << 26 << "Save Adjusted Values to the current scene" << 0 << false << false;
        // 30 and 33 lie among the global codes but belong to other families, so the category
        // cannot be taken from the range alone. 31 has the same name as 30 and is global.
        QTest::newRow("30 is a group action") << 30 << "Group Select" << 4 << false << true;
        QTest::newRow("31") << 31 << "Group Select" << 0 << false << false;
        QTest::newRow("33 is a bank action") << 33 << "Bank Selection" << 1 << false << true;
        // Global codes without a name: they perform nothing, yet a stored
        // mapping of them loads and saves like any other.
        QTest::newRow("36 does nothing") << 36 << "No Data" << 0 << false << true;
        QTest::newRow("40") << 40 << "No Data" << 0 << false << true;
        QTest::newRow("49") << 49 << "No Data" << 0 << false << true;
        QTest::newRow("50") << 50 << "Master Speed" << 0 << true << true;
        QTest::newRow("56") << 56 << "Pulse Threshold" << 0 << true << true;
        QTest::newRow("57") << 57 << "Master Show Stop" << 0 << false << false;
        // The first code after the global ones. Category 6 also means that createTriggerAction
        // returns null.
        QTest::newRow("58 none") << 58 << "No Data" << 6 << false << false;
        QTest::newRow("100") << 100 << "Scene Dimmer" << 2 << true << true;
        QTest::newRow("107") << 107 << "Scene Play" << 2 << false << true;
        // Having no name does not mean having no action: 109 is still a scene action with
        // feedback.
        QTest::newRow("109 has no name") << 109 << "No Data" << 2 << false << true;
        QTest::newRow("111") << 111 << "Scene Play Back & Forth" << 2 << false << false;
        QTest::newRow("113") << 113 << "Scene FX" << 2 << true << true;
        QTest::newRow("114 none") << 114 << "No Data" << 6 << false << false;
        QTest::newRow("150") << 150 << "Bank Pause" << 1 << false << true;
        QTest::newRow("153") << 153 << "Scene Add" << 1 << false << false;
        // 210 and 211 share the name, category and feedback; only the analog flag tells them
        // apart.
        QTest::newRow("210") << 210 << "Fader" << 3 << true << true;
        QTest::newRow("211") << 211 << "Fader" << 3 << false << true;
        QTest::newRow("212 none") << 212 << "No Data" << 6 << false << false;
        QTest::newRow("227") << 227 << "Activate previous preset" << 3 << false << false;
        QTest::newRow("229") << 229 << "Feature Value" << 3 << true << true;
        QTest::newRow("234") << 234 << "Mixer Color" << 4 << false << true;
        QTest::newRow("241") << 241 << "Mixer Strobe Speed" << 4 << true << true;
        QTest::newRow("252") << 252 << "Beam Selection" << 5 << false << false;
        QTest::newRow("258") << 258 << "Beam Selection" << 5 << false << false;
        // Follows directly on the selection codes but counts as a feature.
        QTest::newRow("259 is a feature action") << 259 << "Favorite Color" << 3 << false << false;
        QTest::newRow("-1") << -1 << "No Data" << 6 << false << false;
    }
    void catalogue()
    {
        QFETCH(int, code);
        QFETCH(int, category);
        QFETCH(bool, analog);
        QFETCH(bool, feedback);
        QTEST(actionTypeName(code), "name");
        QCOMPARE(actionTypeCategory(code), category);
        std::unique_ptr<CTriggerAction> action(createTriggerAction(code));
        // There is no object to question for an unknown code, so the checks on the action are
        // skipped.
        if (category == 6) {
            QVERIFY(!action);
            return;
        }
        QVERIFY(action);
        QCOMPARE(action->kind(), category);
        QCOMPARE(action->getType(), code);
        QCOMPARE(action->isAnalog(), analog);
        QCOMPARE(action->hasFeedbackState(), feedback);
        // No family acts yet: nothing to feed back.
        CTriggerSettingsMIDI s;
        // -255 lies outside the levels from 0 to 1, so "no state" cannot be mistaken for a real 0.
        QCOMPARE(action->currentValue(s), -255.0f);
        // Codes with feedback have one label for each state: two as a rule, three for scene play
        // (107).
        QCOMPARE(action->stateLabels().size(), feedback ? (code == 107 ? 3 : 2) : (code == 251 ? 2 : 0));
    }

    // Kinds 0 to 5 are the families. 6 and 7 check that numbers past the last one give a name too
    // and do not run off the end.
    void kindNames()
    {
        const QStringList names{"Global", "Bank", "Scene", "Feature", "Group", "Selection", "Unknown", "Unknown"};
        for (int kind = 0; kind < names.size(); ++kind)
            QCOMPARE(actionKindName(kind), names.at(kind));
        QCOMPARE(actionKindName(-1), QStringLiteral("Unknown"));
    }

    // result is 0 when a new level was set, 1 when the event was refused and 2 when nothing
    // changes. An expected -9 means the output was not touched. cMode 0 is the button, 1 absolute
    // and 2 to 4 are steps; for the button, sMode is 0 toggle, 1 value and 2 mouse.
    void levelRule_data()
    {
        QTest::addColumn<int>("cMode");
        QTest::addColumn<int>("sMode");
        QTest::addColumn<bool>("flash");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("result");
        QTest::addColumn<double>("expected");
        // Range 0.2..0.8 throughout; its midpoint is 0.5.
        QTest::newRow("toggle below the middle goes up") << 0 << 0 << false << false << 0.3 << 1.0 << 1 << 0 << 0.8;
        QTest::newRow("toggle above the middle goes down") << 0 << 0 << false << false << 0.6 << 1.0 << 1 << 0 << 0.2;
        QTest::newRow("toggle off event refused") << 0 << 0 << false << false << 0.3 << 0.0 << 0 << 1 << -9.0;
        // Flash goes by the state of the event: on gives MAX.
        QTest::newRow("flash on") << 0 << 0 << true << false << 0.3 << 1.0 << 1 << 0 << 0.8;
        // A release counts with flash and gives MIN, where the plain toggle two rows up refuses
        // it.
        QTest::newRow("flash off") << 0 << 0 << true << false << 0.9 << 0.0 << 0 << 0 << 0.2;
        // Value mode gives MAX whatever the event says; here both its value and its state are 0.
        QTest::newRow("value mode") << 0 << 1 << false << false << 0.0 << 0.0 << 0 << 0 << 0.8;
        QTest::newRow("mouse mode refused") << 0 << 2 << false << false << 0.0 << 0.5 << 1 << 1 << -9.0;
        QTest::newRow("absolute takes the value") << 1 << 0 << false << false << 0.3 << 0.77 << 1 << 0 << 0.77;
        // 0.75 + 0.1 = 0.85, cut back to MAX.
        QTest::newRow("incremental bounded above") << 2 << 0 << false << false << 0.75 << 0.1 << 1 << 0 << 0.8;
        QTest::newRow("relative bounded below") << 3 << 0 << false << false << 0.25 << -0.1 << 1 << 0 << 0.2;
        QTest::newRow("v relative inside") << 4 << 0 << false << false << 0.5 << 0.1 << 1 << 0 << 0.6;
        // 0.95 + 0.1 = 1.05 leaves the unit range above, so the level starts again at MIN.
        QTest::newRow("loop: 0.95 + 0.1 gives MIN") << 2 << 0 << false << true << 0.95 << 0.1 << 1 << 0 << 0.2;
        QTest::newRow("loop: 0.05 - 0.1 gives MAX") << 2 << 0 << false << true << 0.05 << -0.1 << 1 << 0 << 0.8;
        // 0.95 is above MAX but still inside 0..1. With loop only leaving the unit range has an
        // effect; MIN and MAX are where the level lands, not bounds.
        QTest::newRow("loop inside the unit stays") << 3 << 0 << false << true << 0.85 << 0.1 << 1 << 0 << 0.95;
        // An unknown control mode is not a refusal but a third result, "unchanged".
        QTest::newRow("other control mode unchanged") << 5 << 0 << false << false << 0.3 << 0.5 << 1 << 2 << -9.0;
    }
    void levelRule()
    {
        QFETCH(int, cMode);
        QFETCH(int, sMode);
        QFETCH(bool, flash);
        QFETCH(bool, loop);
        QFETCH(double, current);
        QFETCH(double, value);
        QFETCH(int, state);
        QFETCH(double, expected);
        CTriggerSettingsDMX s;
        s.cMode = cMode;
        s.sMode = sMode;
        s.flash = flash;
        s.loop = loop;
        s.minValue = 0.2f;
        s.maxValue = 0.8f;
        // A value no rule can produce in this range, so an output that was not written shows.
        double n = -9.0;
        QTEST(int(CTriggerAction::levelRule(current, value, state, s, n)), "result");
        // Compared as floats because MIN and MAX are stored as floats: 0.8f widened to double is
        // not the double 0.8.
        QCOMPARE(float(n), float(expected));
    }

    // The results are numbered as in levelRule_data. followsValue is the variant of flash for
    // mixer actions, which go by the event's value and not by its state.
    void switchRule_data()
    {
        QTest::addColumn<int>("sMode");
        QTest::addColumn<bool>("flash");
        QTest::addColumn<bool>("followsValue");
        QTest::addColumn<bool>("current");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("state");
        QTest::addColumn<float>("maxValue");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("expected");
        QTest::newRow("toggle on event flips") << 0 << false << false << false << 1.0 << 1 << 1.0f << 0 << true;
        // For refused and unchanged rows the last column is only a filler; the test compares it
        // when a state was set.
        QTest::newRow("toggle off event refused") << 0 << false << false << true << 0.0 << 0 << 1.0f << 1 << true;
        QTest::newRow("flash flips on press") << 0 << true << false << false << 1.0 << 1 << 1.0f << 0 << true;
        // Flash flips the present state on press and on release alike, so one press and release
        // lead back to the start.
        QTest::newRow("flash flips on release") << 0 << true << false << true << 0.0 << 0 << 1.0f << 0 << false;
        // Value 0.7 with state off still switches on, which shows that the value decides. The next
        // row is the reverse: state on with value 0 switches off.
        QTest::newRow("mixer flash follows value") << 0 << true << true << true << 0.7 << 0 << 1.0f << 0 << true;
        QTest::newRow("mixer flash value 0") << 0 << true << true << true << 0.0 << 1 << 1.0f << 0 << false;
        // MAX is the wanted state and the event's value plays no part: 0 switches off, and 0.5 in
        // the next row switches on.
        QTest::newRow("value mode sets MAX != 0") << 1 << false << false << true << 0.0 << 1 << 0.0f << 0 << false;
        QTest::newRow("value mode on") << 1 << false << false << false << 0.0 << 1 << 0.5f << 0 << true;
        // Here value mode ignores a release, whereas levelRule acts on one.
        QTest::newRow("value mode off event unchanged") << 1 << false << false << false << 0.0 << 0 << 1.0f << 2 << true;
        QTest::newRow("mouse mode unchanged") << 2 << false << false << false << 1.0 << 1 << 1.0f << 2 << true;
    }
    void switchRule()
    {
        QFETCH(int, sMode);
        QFETCH(bool, flash);
        QFETCH(bool, followsValue);
        QFETCH(bool, current);
        QFETCH(double, value);
        QFETCH(int, state);
        QFETCH(float, maxValue);
        QFETCH(int, result);
        CTriggerSettingsMIDI s;
        s.sMode = sMode;
        s.flash = flash;
        s.maxValue = maxValue;
        bool n = true;
        QCOMPARE(int(CTriggerAction::switchRule(current, value, state, s, n, followsValue)), result);
        // Only a result of RuleSet gives n a meaning; otherwise it may still hold its starting
        // value.
        if (result == CTriggerAction::RuleSet)
            QTEST(n, "expected");
    }

    // Maps the range MIN..MAX to 0..1: (0.3 - 0.2) / (0.6 - 0.2) = 0.25, and inverted 1 - 0.25 =
    // 0.75.
    void normalizedValue_data()
    {
        QTest::addColumn<double>("raw");
        QTest::addColumn<float>("minValue");
        QTest::addColumn<float>("maxValue");
        QTest::addColumn<bool>("invert");
        QTest::addColumn<float>("expected");
        QTest::newRow("inside") << 0.5 << 0.0f << 1.0f << false << 0.5f;
        QTest::newRow("quarter of 0.2..0.6") << 0.3 << 0.2f << 0.6f << false << 0.25f;
        QTest::newRow("inverted") << 0.3 << 0.2f << 0.6f << true << 0.75f;
        // MIN and MAX are both 0, so there is no range to divide by. The result becomes a step: 1
        // above the point, 0 at it.
        QTest::newRow("no MAX, value above") << 0.5 << 0.0f << 0.0f << false << 1.0f;
        QTest::newRow("no MAX, value at the point") << 0.0 << 0.0f << 0.0f << false << 0.0f;
        // The inversion comes after the step: 1 becomes 0.
        QTest::newRow("no MAX, inverted") << 0.5 << 0.0f << 0.0f << true << 0.0f;
    }
    void normalizedValue()
    {
        QFETCH(double, raw);
        CTriggerSettingsOSC s;
        QFETCH(float, minValue);
        QFETCH(float, maxValue);
        QFETCH(bool, invert);
        s.minValue = minValue;
        s.maxValue = maxValue;
        s.invert = invert;
        const float v = CTriggerAction::normalizedValue(raw, s);
        // Dividing 0 by 0 for an empty range would give NaN; this check names that failure
        // directly.
        QVERIFY(!qIsNaN(v));
        QFETCH(float, expected);
        // Uses an absolute tolerance, because the relative one that QCOMPARE applies to floats
        // does not work well when 0 is expected.
        QVERIFY(qAbs(v - expected) < 1e-6f);
    }

    // Builders accept null and return a target marked invalid. The index is worked out when the
    // target is built, from the place of the scene, bank or group at that moment.
    void targetBuilders()
    {
        Stage stage;
        const CTriggerTarget b3 = CTriggerTarget::fromScene(stage.scene("b3"));
        QCOMPARE(b3.kind, 2);
        QCOMPARE(b3.index, 1003);
        QVERIFY(b3.valid);
        QCOMPARE(b3.getSceneLive(), stage.scene("b3"));
        QCOMPARE(CTriggerTarget::fromSceneParameter(stage.scene("a1"), 205).index2, 205);
        // Bank 0 adds nothing, so the index of a1 is just its place.
        QCOMPARE(CTriggerTarget::fromSceneParameter(stage.scene("a1"), 205).index, 1);
        // An invalid target still knows its kind, so it remains a scene target without a scene.
        const CTriggerTarget none = CTriggerTarget::fromScene(nullptr);
        QVERIFY(!none.valid);
        QCOMPARE(none.kind, 2);
        const CTriggerTarget bank = CTriggerTarget::fromBank(stage.side);
        QCOMPARE(bank.index, 1);
        QCOMPARE(bank.bank(), stage.side);
        QVERIFY(!CTriggerTarget::fromBank(nullptr).valid);
        QVERIFY(!CTriggerTarget::fromGroup(nullptr).valid);

        FakeHost host;
        CFixtureGroup all(QStringLiteral("All")), front(QStringLiteral("Front"));
        // The index of a group is its place in the host's list, so the list must be filled before
        // fromGroup is called.
        host.groups = {&all, &front};
        const CTriggerTarget group = CTriggerTarget::fromGroup(&front);
        QCOMPARE(group.index, 1);
        QCOMPARE(group.kind, 4);
        QCOMPARE(group.group(), &front);

        // The links point upwards: preset to channel, channel to mode, mode to profile. fromPreset
        // follows them to fill in channel and profile by itself.
        CFPXFixture profile;
        CFPXMode mode;
        mode.setProfile(&profile);
        CFPXChannel channel;
        channel.setMode(&mode);
        CFPXPreset preset;
        preset.setChannel(&channel);
        // Has no channel and so belongs to no profile; its target leaves both empty.
        CFPXPreset shared;
        const CTriggerTarget byPreset = CTriggerTarget::fromPreset({}, &preset);
        QCOMPARE(byPreset.channel, &channel);
        QCOMPARE(byPreset.profile, &profile);
        const CTriggerTarget bySharedPreset = CTriggerTarget::fromPreset({}, &shared);
        QVERIFY(!bySharedPreset.channel && !bySharedPreset.profile);
        QCOMPARE(CTriggerTarget::fromChannel({}, &channel).profile, &profile);
        QVERIFY(!CTriggerTarget::fromChannel({}, nullptr).valid);

        // A deleted scene is no longer found.
        auto *gone = new CSceneLive;
        stage.side->addScene(gone);
        const CTriggerTarget goneTarget = CTriggerTarget::fromScene(gone);
        // SIDE already holds b0 to b3, so the new scene gets place 4.
        QCOMPARE(goneTarget.index, 1004);
        // Taken out of the bank before it is deleted. The target keeps its number 1004 and still
        // must not find a scene.
        stage.side->removeAll(gone);
        delete gone;
        QVERIFY(!goneTarget.getSceneLive());
    }

    // Target modes: 0 compares the scene itself, 1 the last selected scene, 2 the number, 3 the
    // bank and 4 the place within the current bank. Rows give the other target, and the receiver
    // stays the same.
    void sceneMatching_data()
    {
        QTest::addColumn<int>("tMode");
        QTest::addColumn<QString>("other");
        QTest::addColumn<int>("otherIndex2");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<int>("currentBank");
        QTest::addColumn<bool>("expected");
        // The receiver is scene b3 (1003). "#n" is a target by number only.
        QTest::newRow("0 same scene") << 0 << "b3" << -1 << QStringList{} << -1 << true;
        QTest::newRow("0 other scene") << 0 << "b2" << -1 << QStringList{} << -1 << false;
        // The same scene with another parameter is another target, so the second index must agree
        // too.
        QTest::newRow("0 other parameter") << 0 << "b3" << 5 << QStringList{} << -1 << false;
        // In mode 1 the receiver's own scene does not count: the other target is compared with the
        // end of the selection, b2, and matches although the receiver is b3.
        QTest::newRow("1 last selected") << 1 << "b2" << -1 << QStringList{"a0", "b2"} << -1 << true;
        QTest::newRow("1 selected but not last") << 1 << "a0" << -1 << QStringList{"a0", "b2"} << -1 << false;
        QTest::newRow("1 nothing selected") << 1 << "b3" << -1 << QStringList{} << -1 << false;
        // A target by number carries no scene, and none is needed here.
        QTest::newRow("2 same number") << 2 << "#1003" << -1 << QStringList{} << -1 << true;
        QTest::newRow("2 other number") << 2 << "b2" << -1 << QStringList{} << -1 << false;
        QTest::newRow("3 same bank") << 3 << "b0" << -1 << QStringList{} << -1 << true;
        QTest::newRow("3 other bank") << 3 << "a0" << -1 << QStringList{} << -1 << false;
        // 1000 is the number of b0, but mode 3 compares the banks of scenes, and this target has
        // no scene to ask.
        QTest::newRow("3 other has no scene") << 3 << "#1000" << -1 << QStringList{} << -1 << false;
        QTest::newRow("4 same position in the current bank") << 4 << "#1003" << -1 << QStringList{} << 1 << true;
        // Place 3 fits, but 1003 lies in bank 1 while bank 0 is current.
        QTest::newRow("4 bank not current") << 4 << "#1003" << -1 << QStringList{} << 0 << false;
        // Index 3 is place 3 of bank 0. MAIN has only two scenes, so the rule compares numbers and
        // does not ask whether the scene exists.
        QTest::newRow("4 position in another current bank") << 4 << "#3" << -1 << QStringList{} << 0 << true;
        QTest::newRow("4 other position") << 4 << "b2" << -1 << QStringList{} << 1 << false;
        // Both second indexes are -1, which is enough here although the scenes differ.
        QTest::newRow("other mode compares index2 only") << 9 << "a0" << -1 << QStringList{} << -1 << true;
        QTest::newRow("other mode, other index2") << 9 << "b3" << 1 << QStringList{} << -1 << false;
    }
    void sceneMatching()
    {
        Stage stage;
        FakeHost host;
        QFETCH(int, tMode);
        QFETCH(QString, other);
        QFETCH(int, otherIndex2);
        QFETCH(QStringList, selected);
        QFETCH(int, currentBank);
        // The order is kept, since mode 1 looks at the last entry.
        for (const QString &name : selected)
            host.selected.append(stage.scene(name));
        host.currentBank = currentBank;
        const CTriggerTarget mine = CTriggerTarget::fromScene(stage.scene("b3"));
        CTriggerTarget theirs = other.startsWith(QLatin1Char('#'))
                                    ? CTriggerTarget::fromIndex(other.mid(1).toInt(), CTriggerTarget::Scene)
                                    : CTriggerTarget::fromScene(stage.scene(other));
        // Set for all rows; -1 stands for no parameter and equals what fromScene gave the
        // receiver.
        theirs.index2 = otherIndex2;
        CTriggerSettingsMIDI s;
        s.tMode = tMode;
        QTEST(mine.matches(theirs, &s), "expected");
        // Without settings a scene target matches everything.
        QVERIFY(mine.matches(CTriggerTarget::fromIndex(77, 0), nullptr));
    }

    // Covers banks, groups, selections and globals, which use fewer modes than scenes do, and in
    // which missing settings do not mean the same thing.
    void otherMatching()
    {
        Stage stage;
        FakeHost host;
        CTriggerSettingsTouch t0, t1, t2;
        t1.tMode = 1;
        t2.tMode = 2;

        const CTriggerTarget main = CTriggerTarget::fromBank(stage.main);
        QVERIFY(main.matches(CTriggerTarget::fromBank(stage.main), &t1));
        // Without settings banks are still compared, whereas groups and scenes then accept any
        // other target.
        QVERIFY(!main.matches(CTriggerTarget::fromBank(stage.side), nullptr));

        CFixtureGroup all(QStringLiteral("All")), front(QStringLiteral("Front"));
        host.groups = {&all, &front};
        const CTriggerTarget g = CTriggerTarget::fromGroup(&front);
        QVERIFY(g.matches(CTriggerTarget::fromGroup(&front), &t0));
        QVERIFY(!g.matches(CTriggerTarget::fromGroup(&all), &t0));
        // Mode 1 compares the index, so a target by number with no group behind it matches front,
        // which has place 1.
        QVERIFY(g.matches(CTriggerTarget::fromIndex(1, 4), &t1));
        QVERIFY(!g.matches(CTriggerTarget::fromGroup(&all), &t1));
        // In mode 2 any group will do, front and all alike.
        QVERIFY(g.matches(CTriggerTarget::fromGroup(&all), &t2));
        QVERIFY(g.matches(CTriggerTarget::fromGroup(&all), nullptr));

        // Two plain variables that serve only as distinct addresses for object.
        int a = 0, b = 0;
        CTriggerTarget sel = CTriggerTarget::fromIndex(3, 5);
        CTriggerTarget other = CTriggerTarget::fromIndex(3, 5);
        // Without an object on either side the index decides.
        QVERIFY(sel.matches(other, nullptr));
        sel.object = &a;
        other.object = &b;
        QVERIFY(!sel.matches(other, nullptr));
        other.object = &a;
        other.index = 9;
        // The same object outweighs a different index, 3 against 9.
        QVERIFY(sel.matches(other, nullptr));
        // Global targets are compared by index alone.
        QVERIFY(CTriggerTarget::fromIndex(27, 0).matches(CTriggerTarget::fromIndex(27, 0), &t0));
        QVERIFY(!CTriggerTarget::fromIndex(27, 0).matches(CTriggerTarget::fromIndex(28, 0), &t0));
    }

    // Feature targets compare a channel and a set of beams. Depending on the target mode the set
    // is the target's own (0), the selected beams (1) or ignored (2).
    void featureMatching()
    {
        CFPXFixture profile;
        CFPXMode mode;
        mode.setProfile(&profile);
        // Both channels share one mode and profile, so a mismatch between them must come from the
        // channel.
        CFPXChannel dimmer, pan;
        dimmer.setMode(&mode);
        pan.setMode(&mode);
        PlainBeam b1(0), b2(1), b3(2);
        CTriggerSettingsMIDI t0, t1, t2;
        t1.tMode = 1;
        t2.tMode = 2;

        const CTriggerTarget mine = CTriggerTarget::fromChannel({&b1, &b2}, &dimmer);
        // The beams count as a set; their order does not matter.
        QVERIFY(mine.matches(CTriggerTarget::fromChannel({&b2, &b1}, &dimmer), &t0));
        QVERIFY(!mine.matches(CTriggerTarget::fromChannel({&b1, &b3}, &dimmer), &t0));
        // Sharing some beams is not enough: {b1} does not match {b1, b2}.
        QVERIFY(!mine.matches(CTriggerTarget::fromChannel({&b1}, &dimmer), &t0));
        QVERIFY(!mine.matches(CTriggerTarget::fromChannel({&b1, &b2}, &pan), &t0));
        // Without settings the beams are ignored and the channel alone decides, as in mode 2
        // below.
        QVERIFY(mine.matches(CTriggerTarget::fromChannel({&b3}, &dimmer), nullptr));
        QVERIFY(mine.matches(CTriggerTarget::fromChannel({&b3}, &dimmer), &t2));
        // Selected beams: nothing is selected in a show without fixtures.
        CShowLive show;
        QVERIFY(!mine.matches(CTriggerTarget::fromChannel({&b1, &b2}, &dimmer), &t1));
        // An empty list does not match an empty selection either.
        QVERIFY(!mine.matches(CTriggerTarget::fromChannel({}, &dimmer), &t1));
        // Without profile, preset or channel the indexes decide.
        CTriggerTarget fan = CTriggerTarget::fromBeams({&b1});
        fan.index = 2;
        CTriggerTarget otherFan = CTriggerTarget::fromBeams({&b3});
        otherFan.index = 2;
        // The beams differ, b1 against b3, but both indexes are 2.
        QVERIFY(fan.matches(otherFan, &t0));
        otherFan.index = 3;
        QVERIFY(!fan.matches(otherFan, &t0));
    }

    // The target column is a small language that description() decodes: "#n" is a plain index, the
    // words bank:side, bank:main, group, channel, preset and shared pick prepared objects, and
    // other text is the name of a scene.
    void description_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("index2");
        QTest::addColumn<int>("tMode");
        QTest::addColumn<QString>("expected");
        // Numbers count from 0 and texts from 1: 2003 is bank 2, place 3 and reads as bank 3,
        // scene 4. The stage has only two banks, so the text comes from the number alone.
        QTest::newRow("2003 by number reads bank 3, scene 4")
            << 100 << "#2003" << -1 << 2 << "Scene Dimmer BANK 3: Scene 4";
        // In mode 0 the scene appears by its own name, with the bank's name in capitals.
        QTest::newRow("scene by identifier") << 107 << "b1" << -1 << 0 << "Scene Play SIDE: b1";
        QTest::newRow("scene gone") << 107 << "#5" << -1 << 0 << "Invalid scene";
        QTest::newRow("selected scene") << 101 << "b1" << -1 << 1 << "Scene Speed Selected scene ";
        QTest::newRow("bank of the scene") << 104 << "a1" << -1 << 3 << "Scene Progress MAIN: All scenes";
        QTest::newRow("bank of a missing scene") << 104 << "#5" << -1 << 3 << "Invalid";
        // The bank part of 1002 is dropped and place 2 reads as scene 3.
        QTest::newRow("index in selected bank") << 112 << "#1002" << -1 << 4 << "Fade Speed SELECTED BANK : Scene 3";
        QTest::newRow("scene, unknown mode") << 100 << "b1" << -1 << 5 << "No Data";
        // The parameter text goes in front: 205 splits into rack 2 and parameter 5, each shown one
        // higher.
        QTest::newRow("scene FX 205") << 113 << "#2003" << 205 << 2 << "Rack 3 Param 6 - Scene FX BANK 3: Scene 4";
        QTest::newRow("109 has no text") << 109 << "b1" << -1 << 0 << "No Data";
        QTest::newRow("26 has no text") << 26 << "#0" << -1 << 0 << "No Data";
        QTest::newRow("8 has no text") << 8 << "#0" << -1 << 0 << "No Data";
        QTest::newRow("name only") << 55 << "#0" << -1 << 0 << "Bpm Tap";
        QTest::newRow("feature group 2") << 27 << "#2" << -1 << 0 << "POSITION";
        QTest::newRow("feature group 8") << 27 << "#8" << -1 << 0 << "No Data";
        QTest::newRow("previous") << 34 << "#0" << -1 << 0 << "Previous";
        QTest::newRow("next") << 29 << "#0" << -1 << 0 << "Next";
        QTest::newRow("bank found") << 150 << "bank:side" << -1 << 0 << "Bank Pause (SIDE)";
        // Bank 4 does not exist, so its number takes the place of the name, again counted from 1.
        QTest::newRow("bank not found") << 151 << "#4" << -1 << 0 << "Bank Next BANK 5 ";
        // Bank selection keeps the name as written, whereas Bank Pause above shows it in capitals.
        QTest::newRow("bank selection by name") << 33 << "bank:main" << -1 << 0 << "Bank Selection (Main)";
        QTest::newRow("bank selection by index") << 33 << "bank:main" << -1 << 1 << "Bank Selection BANK 1 ";
        QTest::newRow("group by name") << 231 << "group" << -1 << 0 << "Mixer Dimmer (Front)";
        QTest::newRow("group by index") << 30 << "group" << -1 << 1 << "Group Select GROUP 2 ";
        QTest::newRow("group unknown mode") << 30 << "group" << -1 << 2 << "No Data";
        QTest::newRow("selection") << 252 << "#1" << -1 << 0 << "Beam Selection ";
        QTest::newRow("fan") << 220 << "#2" << -1 << 1 << "Fan 3";
        QTest::newRow("feature value") << 229 << "#0" << -1 << 1 << "Feature 1";
        QTest::newRow("colour") << 221 << "#0" << -1 << 0 << "Color";
        QTest::newRow("preset step") << 228 << "#0" << -1 << 0 << "Selected Preset";
        QTest::newRow("favourite colour") << 259 << "#4" << -1 << 0 << "Favorite Color Color 5: 0 beam(s)";
        QTest::newRow("favourite colour selected") << 259 << "#4" << -1 << 1 << "Favorite Color Color 5: Selected beam";
        // Fader texts keep the profile name in small letters; the preset and channel texts below
        // print it in capitals.
        QTest::newRow("fader") << 210 << "channel" << -1 << 0 << "Fader spot 300: Dimmer (2 beam(s))";
        QTest::newRow("fader selected") << 211 << "channel" << -1 << 1 << "Fader spot 300: Dimmer (Selected beam)";
        QTest::newRow("fader without profile") << 210 << "#0" << -1 << 0 << "No Data";
        QTest::newRow("preset of a profile") << 223 << "preset" << -1 << 0 << "Feature Preset SPOT 300: Dimmer Strobe (2 beam(s))";
        // A preset without a profile has GENERIC where the profile name would be.
        QTest::newRow("shared preset selected") << 223 << "shared" << -1 << 1 << "Feature Preset GENERIC: Red (Selected beam)";
        QTest::newRow("shared preset on/off") << 224 << "shared" << -1 << 0 << "Feature Preset GENERIC: Red On/Off (2 beam(s))";
        QTest::newRow("channel on/off") << 225 << "channel" << -1 << 1 << "Feature Color SPOT 300: Dimmer On/Off (Selected beam)";
        QTest::newRow("preset without beams or profile") << 223 << "#0" << -1 << 0 << "No Data";
    }
    void description()
    {
        Stage stage;
        FakeHost host;
        CFixtureGroup all(QStringLiteral("All")), front(QStringLiteral("Front"));
        host.groups = {&all, &front};
        CFPXFixture profile;
        // The profile name in the expected texts is taken from this path, without the folders and
        // the ending.
        profile.setPath(QStringLiteral("/library/Maker/Spot 300.fpx2"));
        CFPXMode mode;
        mode.setProfile(&profile);
        CFPXChannel channel;
        channel.setName(QStringLiteral("Dimmer"));
        channel.setMode(&mode);
        CFPXPreset preset;
        preset.setName(QStringLiteral("Strobe"));
        preset.setChannel(&channel);
        CFPXPreset shared;
        shared.setName(QStringLiteral("Red"));
        PlainBeam b1(0), b2(1);
        const QList<CFixtureBeam *> beams{&b1, &b2};

        QFETCH(int, code);
        QFETCH(QString, target);
        QFETCH(int, index2);
        QFETCH(int, tMode);
        CTriggerTarget t;
        // "#n" takes its kind from the code's category, so the same index can stand for a scene, a
        // bank or a feature.
        if (target.startsWith(QLatin1Char('#')))
            t = CTriggerTarget::fromIndex(target.mid(1).toInt(), actionTypeCategory(code));
        else if (target == QLatin1String("bank:side"))
            t = CTriggerTarget::fromBank(stage.side);
        else if (target == QLatin1String("bank:main"))
            t = CTriggerTarget::fromBank(stage.main);
        else if (target == QLatin1String("group"))
            t = CTriggerTarget::fromGroup(&front);
        else if (target == QLatin1String("channel"))
            t = CTriggerTarget::fromChannel(beams, &channel);
        else if (target == QLatin1String("preset"))
            t = CTriggerTarget::fromPreset(beams, &preset);
        else if (target == QLatin1String("shared"))
            t = CTriggerTarget::fromPreset(beams, &shared);
        else
            t = CTriggerTarget::fromScene(stage.scene(target));
        // Only a real parameter index replaces what the builder set.
        if (index2 >= 0)
            t.index2 = index2;
        std::unique_ptr<CTriggerAction> action(createTriggerAction(code));
        QVERIFY(action);
        action->setTarget(t);
        CTriggerSettingsMIDI s;
        s.tMode = tMode;
        QTEST(action->description(s), "expected");
    }

    // An action passes its value to the first control that has the same code and a matching
    // target, and stops there.
    void syncControl()
    {
        Stage stage;
        FakeHost host;
        // These two differ from the action in one point each, code or scene, so a value that
        // reaches them shows which comparison failed.
        RecordingControl otherCode(101, CTriggerTarget::fromScene(stage.scene("b1")));
        RecordingControl otherScene(100, CTriggerTarget::fromScene(stage.scene("b2")));
        RecordingControl first(100, CTriggerTarget::fromScene(stage.scene("b1")));
        RecordingControl second(100, CTriggerTarget::fromScene(stage.scene("b1")));
        // No call registers the controls here; building them was enough.
        QCOMPARE(host.controls.size(), 4);
        std::unique_ptr<CTriggerAction> action(createTriggerAction(100));
        action->setTarget(CTriggerTarget::fromScene(stage.scene("b1")));
        CTriggerSettingsMIDI s;
        action->syncControl(0.25, s);
        QCOMPARE(first.values, QList<float>{0.25f});
        // second fits as well as first but stays empty: one call updates one control.
        QVERIFY(second.values.isEmpty() && otherCode.values.isEmpty() && otherScene.values.isEmpty());
        // The scene mode decides: by number, b2's control is not b1's.
        s.tMode = 2;
        // 1002 is the number of b2. The target carries no scene, so only the number can lead to
        // otherScene.
        action->setTarget(CTriggerTarget::fromIndex(1002, 2));
        action->syncControl(1, s);
        QCOMPARE(otherScene.values, QList<float>{1.0f});
        {
            // Lives only inside these braces, so the count after them shows that destroying a
            // control takes it out of the host's list.
            RecordingControl temporary(5, CTriggerTarget::fromIndex(0, 0));
            QCOMPARE(host.controls.size(), 5);
        }
        QCOMPARE(host.controls.size(), 4);
    }

    // The target is written "#index" or "#index/index2". expected is the saved text, and reloaded
    // is the text after loading and saving once more.
    void actionElement_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("reloaded");
        // Global actions write the index even at -1, while selection actions in the next row leave
        // a negative one out.
        QTest::newRow("global writes its index always") << 50 << "#-1" << R"(<ACTION TYPE="50" TARGETINDEX="-1"/>)" << R"(<ACTION TYPE="50" TARGETINDEX="-1"/>)";
        QTest::newRow("selection without index") << 251 << "#-1" << R"(<ACTION TYPE="251"/>)" << R"(<ACTION TYPE="251"/>)";
        QTest::newRow("selection with index") << 251 << "#4" << R"(<ACTION TYPE="251" TARGETINDEX="4"/>)" << R"(<ACTION TYPE="251" TARGETINDEX="4"/>)";
        QTest::newRow("bank by number only") << 150 << "#3" << R"(<ACTION TYPE="150" TARGETINDEX="3"/>)" << R"(<ACTION TYPE="150" TARGETINDEX="3"/>)";
        QTest::newRow("scene by number with parameter") << 113 << "#2003/205" << R"(<ACTION TYPE="113" TARGETINDEX="2003" TARGETINDEX2="205"/>)" << R"(<ACTION TYPE="113" TARGETINDEX="2003" TARGETINDEX2="205"/>)";
        // Feature actions also write a BEAMS child with the number of beams, even if there are
        // none.
        QTest::newRow("feature by index") << 229 << "#2" << R"(<ACTION TYPE="229" TARGETINDEX="2"><BEAMS NB="0"/></ACTION>)" << R"(<ACTION TYPE="229" TARGETINDEX="2"><BEAMS NB="0"/></ACTION>)";
    }
    void actionElement()
    {
        QFETCH(int, code);
        QFETCH(QString, target);
        QFETCH(QString, expected);
        std::unique_ptr<CTriggerAction> action(createTriggerAction(code));
        // Drops the "#" and splits off the optional second index.
        const QStringList parts = target.mid(1).split(QLatin1Char('/'));
        CTriggerTarget t = CTriggerTarget::fromIndex(parts.at(0).toInt(), actionTypeCategory(code));
        if (parts.size() > 1)
            t.index2 = parts.at(1).toInt();
        action->setTarget(t);
        QCOMPARE(savedXml(*action), expected);
        // Loads the expected text, not the one just saved, so reading is checked against a fixed
        // form.
        auto loaded = loadAction(expected);
        QVERIFY(loaded);
        QTEST(savedXml(*loaded), "reloaded");
        // The XML has no attribute for the kind, so loading must work it out from the code.
        QCOMPARE(loaded->getTarget().kind, actionTypeCategory(code));
    }

    // Follows a scene target through saving and loading while the scene stays, moves or is
    // unknown. The identifier is tried first and the number is the fallback.
    void actionElementByIdentifier()
    {
        Stage stage;
        std::unique_ptr<CTriggerAction> action(createTriggerAction(107));
        action->setTarget(CTriggerTarget::fromScene(stage.scene("b2")));
        const QString xml = savedXml(*action);
        // Both are written: the identifier, and the number 1002 as the fallback.
        QCOMPARE(xml, QStringLiteral("<ACTION TYPE=\"107\" TARGET=\"%1\" TARGETINDEX=\"1002\"/>").arg(stage.scene("b2")->uuid()));
        auto loaded = loadAction(xml);
        QCOMPARE(loaded->getTarget().getSceneLive(), stage.scene("b2"));
        QCOMPARE(loaded->getTarget().sceneId, stage.scene("b2")->uuid());

        // The scene moved: the identifier wins over the stored number.
        stage.side->removeAll(stage.scene("b2"));
        // b2 becomes the third scene of MAIN, so its number changes from 1002 to 0 x 1000 + 2 = 2.
        stage.main->addScene(stage.scene("b2"));
        loaded = loadAction(xml);
        QCOMPARE(loaded->getTarget().index, 2);

        // An unknown identifier falls back to the number.
        const QString unknown = QStringLiteral(
            "<ACTION TYPE=\"107\" TARGET=\"{00000000-0000-0000-0000-0000000000aa}\" TARGETINDEX=\"1002\" TARGETINDEX2=\"7\"/>");
        loaded = loadAction(unknown);
        QCOMPARE(loaded->getTarget().index, 1002);
        QCOMPARE(loaded->getTarget().index2, 7);
        QCOMPARE(loaded->getTarget().kind, 2);
        // An identifier that was not found is dropped, so the next save writes only the numbers.
        QVERIFY(loaded->getTarget().sceneId.isEmpty());
        QCOMPARE(savedXml(*loaded), QStringLiteral("<ACTION TYPE=\"107\" TARGETINDEX=\"1002\" TARGETINDEX2=\"7\"/>"));

        // A missing index reads as 0 for global actions, which always write
        // it; selection actions leave it out when negative and read it so.
        QCOMPARE(loadAction(QStringLiteral("<ACTION TYPE=\"53\"/>"))->getTarget().index, 0);
        QCOMPARE(loadAction(QStringLiteral("<ACTION TYPE=\"255\"/>"))->getTarget().index, -1);

        CFixtureGroup front(QStringLiteral("Front"));
        FakeHost host;
        // The host's list is where loading looks up the group by its identifier; front is its only
        // entry, hence index 0.
        host.groups = {&front};
        std::unique_ptr<CTriggerAction> group(createTriggerAction(235));
        group->setTarget(CTriggerTarget::fromGroup(&front));
        const QString groupXml = savedXml(*group);
        QCOMPARE(groupXml, QStringLiteral("<ACTION TYPE=\"235\" TARGET=\"%1\" TARGETINDEX=\"0\"/>").arg(front.uuid()));
        QCOMPARE(loadAction(groupXml)->getTarget().group(), &front);
    }
};

ZEN_TEST_MAIN(TestTriggerAction)
#include "tst_TriggerAction.moc"
