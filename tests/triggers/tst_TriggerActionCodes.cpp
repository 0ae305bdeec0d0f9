/*
 * Checks the numbers, names and properties of the trigger codes against a table written by hand.
 * The table gives a data-driven test one row per entry; that test looks the code up in the
 * catalogue functions, builds its action, saves it as XML in memory and loads a second action from
 * the result. A second test goes the other way: it walks a range of numbers and asks whether
 * catalogue and table know the same ones. The rows share no state, so one can run alone. A code
 * added to the catalogue needs an entry here too, unless it lies within one of the two spans that
 * are listed by their ends.
 */
#include <QtTest>

#include "CTriggerAction.h"
#include "CTriggerTarget.h"
#include "TriggerActionCode.h"
#include "ZenTestMain.h"

#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

namespace {

// One expected row of the catalogue. Code and stored hold the same number from two sources, the
// enum constant and a literal, and the test is worth something only as long as the literal isn't
// derived from the constant.
struct NamedCode
{
    int code;
    int stored; // the number a mapping file holds
    // What actionTypeName has to return. It isn't unique and can't serve as a key: 210 and 211 are
    // both "Fader", and "No Data" appears in the Global family as well as on 109 in the Scene
    // family.
    const char *name;
    // A CTriggerTarget kind, expected both from the catalogue and from the action built for the
    // code. Codes with the same name can differ here: 30 is of the Group family, while 31 and 32,
    // also "Group Select", are Global.
    int family;
    // Independent of feedback: 210 has both, 211 has feedback only, and 227 has neither.
    bool analog;
    bool feedback;
};

// Written from the catalogue's table of codes, not from the enum.
const NamedCode namedCodes[] = {
    {TriggerCode::ShowSetupPage, 0, "No Data", CTriggerTarget::Global, false, true},
    {TriggerCode::ShowControlPage, 1, "No Data", CTriggerTarget::Global, false, true},
    {TriggerCode::ShowTouchPage, 2, "No Data", CTriggerTarget::Global, false, true},
    {TriggerCode::ShowTimelinePanel, 3, "No Data", CTriggerTarget::Global, false, true},
    {TriggerCode::NoOperation, 4, "No Data", CTriggerTarget::Global, false, true},
    {TriggerCode::ShowFeaturesPanel, 5, "No Data", CTriggerTarget::Global, false, true},
    {TriggerCode::ShowMixerPanel, 6, "No Data", CTriggerTarget::Global, false, true},
    {TriggerCode::AddBank, 7, "No Data", CTriggerTarget::Global, false, false},
    {TriggerCode::GlobalTouch, 8, "No Data", CTriggerTarget::Global, false, false},
    {TriggerCode::AddFixtureGroup, 9, "No Data", CTriggerTarget::Global, false, false},
    {TriggerCode::GlobalOnSceneFirst, 10, "No Data", CTriggerTarget::Global, false, false},
    {TriggerCode::GlobalOnSceneLast, 17, "No Data", CTriggerTarget::Global, false, false},
    {TriggerCode::GlobalOnSelection, 18, "No Data", CTriggerTarget::Global, false, false},
    {TriggerCode::TurnBeamOff, 19, "Turn Beam Off", CTriggerTarget::Global, false, false},
    {TriggerCode::TurnBeamOn, 20, "Turn Beam On", CTriggerTarget::Global, false, false},
    {TriggerCode::CenterBeam, 21, "Center Beam", CTriggerTarget::Global, false, false},
    {TriggerCode::ResetAllFixtures, 22, "Reset All Fixtures", CTriggerTarget::Global, false, false},
    {TriggerCode::ResetSelectedFixtures, 23, "Reset Selected Fixtures", CTriggerTarget::Global, false, false},
    {TriggerCode::SnapshotAllValues, 24, "Snapshot All Values", CTriggerTarget::Global, false, false},
    {TriggerCode::SnapshotAdjustedValues, 25, "Snapshot Adjusted Values", CTriggerTarget::Global, false, false},
    {TriggerCode::SaveAdjustedValues, 26, "Save Adjusted Values to the current scene", CTriggerTarget::Global, false,
     false},
    {TriggerCode::FeatureGroupSelect, 27, "Feature Group Selection", CTriggerTarget::Global, false, false},
    {TriggerCode::FeatureGroupPrevious, 28, "Feature Group Selection", CTriggerTarget::Global, false, false},
    {TriggerCode::FeatureGroupNext, 29, "Feature Group Selection", CTriggerTarget::Global, false, false},
    {TriggerCode::GroupSelect, 30, "Group Select", CTriggerTarget::Group, false, true},
    {TriggerCode::GroupSelectPrevious, 31, "Group Select", CTriggerTarget::Global, false, false},
    {TriggerCode::GroupSelectNext, 32, "Group Select", CTriggerTarget::Global, false, false},
    {TriggerCode::BankSelect, 33, "Bank Selection", CTriggerTarget::Bank, false, true},
    {TriggerCode::BankSelectPrevious, 34, "Bank Selection", CTriggerTarget::Global, false, false},
    {TriggerCode::BankSelectNext, 35, "Bank Selection", CTriggerTarget::Global, false, false},
    {TriggerCode::ReservedFirst, 36, "No Data", CTriggerTarget::Global, false, true},
    {TriggerCode::ReservedLast, 49, "No Data", CTriggerTarget::Global, false, true},
    {TriggerCode::MasterSpeed, 50, "Master Speed", CTriggerTarget::Global, true, true},
    {TriggerCode::MasterShowNext, 51, "Master Show Next", CTriggerTarget::Global, false, false},
    {TriggerCode::MasterShowPrevious, 52, "Master Show Previous", CTriggerTarget::Global, false, false},
    {TriggerCode::MasterShowPause, 53, "Master Show Pause", CTriggerTarget::Global, false, true},
    {TriggerCode::OtherGo, 54, "Other GO", CTriggerTarget::Global, false, false},
    {TriggerCode::BpmTap, 55, "Bpm Tap", CTriggerTarget::Global, false, false},
    {TriggerCode::PulseThreshold, 56, "Pulse Threshold", CTriggerTarget::Global, true, true},
    {TriggerCode::MasterShowStop, 57, "Master Show Stop", CTriggerTarget::Global, false, false},
    {TriggerCode::SceneDimmer, 100, "Scene Dimmer", CTriggerTarget::Scene, true, true},
    {TriggerCode::SceneSpeed, 101, "Scene Speed", CTriggerTarget::Scene, true, true},
    {TriggerCode::ScenePhase, 102, "Scene Phase", CTriggerTarget::Scene, true, true},
    {TriggerCode::SceneSize, 103, "Scene Size", CTriggerTarget::Scene, true, true},
    {TriggerCode::SceneProgress, 104, "Scene Progress", CTriggerTarget::Scene, true, true},
    {TriggerCode::SceneNext, 105, "Scene Next", CTriggerTarget::Scene, false, false},
    {TriggerCode::ScenePrevious, 106, "Scene Previous", CTriggerTarget::Scene, false, false},
    {TriggerCode::ScenePlay, 107, "Scene Play", CTriggerTarget::Scene, false, true},
    {TriggerCode::ScenePlayForwards, 108, "Scene Play Forwards", CTriggerTarget::Scene, false, false},
    {TriggerCode::ScenePause, 109, "No Data", CTriggerTarget::Scene, false, true},
    {TriggerCode::ScenePlayBackwards, 110, "Scene Play Backwards", CTriggerTarget::Scene, false, false},
    {TriggerCode::ScenePlayBackAndForth, 111, "Scene Play Back & Forth", CTriggerTarget::Scene, false, false},
    {TriggerCode::FadeSpeed, 112, "Fade Speed", CTriggerTarget::Scene, true, true},
    {TriggerCode::SceneFx, 113, "Scene FX", CTriggerTarget::Scene, true, true},
    {TriggerCode::BankPause, 150, "Bank Pause", CTriggerTarget::Bank, false, true},
    {TriggerCode::BankNext, 151, "Bank Next", CTriggerTarget::Bank, false, false},
    {TriggerCode::BankPrevious, 152, "Bank Previous", CTriggerTarget::Bank, false, false},
    {TriggerCode::SceneAdd, 153, "Scene Add", CTriggerTarget::Bank, false, false},
    {TriggerCode::Fader, 210, "Fader", CTriggerTarget::Feature, true, true},
    {TriggerCode::FaderSwitch, 211, "Fader", CTriggerTarget::Feature, false, true},
    {TriggerCode::FeatureFan, 220, "Feature Fan", CTriggerTarget::Feature, true, true},
    {TriggerCode::FeatureColor, 221, "Feature Color", CTriggerTarget::Feature, true, true},
    {TriggerCode::FeaturePanTilt, 222, "Feature Pan/Tilt", CTriggerTarget::Feature, true, true},
    {TriggerCode::FeaturePreset, 223, "Feature Preset", CTriggerTarget::Feature, true, true},
    {TriggerCode::FeaturePresetSwitch, 224, "Feature Preset", CTriggerTarget::Feature, false, true},
    {TriggerCode::FeatureColorSwitch, 225, "Feature Color", CTriggerTarget::Feature, false, true},
    {TriggerCode::FeaturePanTiltSwitch, 226, "Feature Pan/Tilt", CTriggerTarget::Feature, false, true},
    {TriggerCode::PreviousPreset, 227, "Activate previous preset", CTriggerTarget::Feature, false, false},
    {TriggerCode::NextPreset, 228, "Activate next preset", CTriggerTarget::Feature, false, false},
    {TriggerCode::FeatureValue, 229, "Feature Value", CTriggerTarget::Feature, true, true},
    {TriggerCode::MixerReset, 230, "Mixer Reset", CTriggerTarget::Group, false, true},
    {TriggerCode::MixerDimmer, 231, "Mixer Dimmer", CTriggerTarget::Group, true, true},
    {TriggerCode::MixerHue, 232, "Mixer Hue", CTriggerTarget::Group, true, true},
    {TriggerCode::MixerSaturation, 233, "Mixer Saturation", CTriggerTarget::Group, true, true},
    {TriggerCode::MixerColor, 234, "Mixer Color", CTriggerTarget::Group, false, true},
    {TriggerCode::MixerBlackout, 235, "Mixer Blackout", CTriggerTarget::Group, false, true},
    {TriggerCode::MixerStrobe, 236, "Mixer Strobe", CTriggerTarget::Group, false, true},
    {TriggerCode::MixerFull, 237, "Mixer Full", CTriggerTarget::Group, false, true},
    {TriggerCode::MixerFullExclusive, 238, "Mixer Full Exclusive", CTriggerTarget::Group, false, true},
    {TriggerCode::MixerFlash, 239, "Mixer Flash", CTriggerTarget::Group, false, true},
    {TriggerCode::MixerFlashExclusive, 240, "Mixer Flash Exclusive", CTriggerTarget::Group, false, true},
    {TriggerCode::MixerStrobeSpeed, 241, "Mixer Strobe Speed", CTriggerTarget::Group, true, true},
    {TriggerCode::BeamSelection, 250, "Beam Selection", CTriggerTarget::Selection, false, false},
    {TriggerCode::BeamSelectOne, 251, "Beam Selection", CTriggerTarget::Selection, false, false},
    {TriggerCode::PlanSelectAll, 252, "Beam Selection", CTriggerTarget::Selection, false, false},
    {TriggerCode::PlanInvertSelection, 253, "Beam Selection", CTriggerTarget::Selection, false, false},
    {TriggerCode::PlanSelectOneInTwo, 254, "Beam Selection", CTriggerTarget::Selection, false, false},
    {TriggerCode::PlanSelectOneInThree, 255, "Beam Selection", CTriggerTarget::Selection, false, false},
    {TriggerCode::PlanSelectOneInFour, 256, "Beam Selection", CTriggerTarget::Selection, false, false},
    {TriggerCode::PlanShiftDownSelection, 257, "Beam Selection", CTriggerTarget::Selection, false, false},
    {TriggerCode::PlanShiftUpSelection, 258, "Beam Selection", CTriggerTarget::Selection, false, false},
    {TriggerCode::FavoriteColor, 259, "Favorite Color", CTriggerTarget::Feature, false, false},
};

} // namespace

// The named trigger codes against the numbers a mapping file stores: a
// renumbered or misplaced name would load every saved mapping as another
// action.
class TestTriggerActionCodes : public QObject
{
    Q_OBJECT
private slots:
    // The column types must match what codes() fetches and what is streamed into each row, since
    // QtTest checks them at run time and not when compiling. The row is named after the stored
    // number, so a failure on Scene Dimmer is reported for row 100.
    void codes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("family");
        QTest::addColumn<bool>("analog");
        QTest::addColumn<bool>("feedback");
        for (const NamedCode &c : namedCodes)
            QTest::newRow(qPrintable(QString::number(c.stored)))
                << c.code << c.stored << QString::fromUtf8(c.name) << c.family << c.analog << c.feedback;
    }
    // Runs once per row. A failing check returns from the function, so the later steps can rely on
    // the earlier ones, for instance on the action not being null.
    void codes()
    {
        QFETCH(int, code);
        QFETCH(int, stored);
        QFETCH(int, family);
        // The enum constant against the literal: if SceneDimmer became 101, this would compare 101
        // with 100 and fail, before the catalogue is asked about the wrong code.
        QCOMPARE(code, stored);
        // QTEST compares with the named column of the current row, which is why name, analog and
        // feedback are not fetched above.
        QTEST(actionTypeName(code), "name");
        QCOMPARE(actionTypeCategory(code), family);

        // Written as the TYPE of its ACTION element and read back as the
        // same family and code.
        std::unique_ptr<CTriggerAction> action(createTriggerAction(code));
        // Stops the row when no action could be made for the code; the lines below dereference it.
        QVERIFY(action);
        QCOMPARE(action->kind(), family);
        // The catalogue's analog and feedback columns are what the action
        // answers: the mapping editors choose their rows by them.
        QTEST(actionTypeIsAnalog(code), "analog");
        QTEST(actionTypeHasFeedbackState(code), "feedback");
        // The same two questions put to the object instead of the catalogue, so that the two
        // answers can't drift apart for a code. For 211 both have to say not analog, but with
        // feedback.
        QTEST(action->isAnalog(), "analog");
        QTEST(action->hasFeedbackState(), "feedback");
        QByteArray xml;
        QXmlStreamWriter writer(&xml);
        QVERIFY(action->save(writer));
        QXmlStreamReader reader(xml);
        // Moves the reader onto the first element. Its name and attributes can be read only while
        // it stands there, and load() below is handed the reader in that same position.
        QVERIFY(reader.readNextStartElement());
        QCOMPARE(reader.name().toString(), QStringLiteral("ACTION"));
        // The number is compared as decimal text, so 100 has to be written as "100". This must
        // come before the conversion below: toInt() gives 0 for text that is no number, and 0 is a
        // valid code, so a broken TYPE could pass unnoticed on row 0.
        QCOMPARE(reader.attributes().value(QLatin1String("TYPE")).toString(), QString::number(stored));
        // Built from the number in the XML and not from the code at hand, the way a reader that
        // knows only the file has to do it.
        std::unique_ptr<CTriggerAction> loaded(
            createTriggerAction(reader.attributes().value(QLatin1String("TYPE")).toInt()));
        QVERIFY(loaded);
        QVERIFY(loaded->load(reader));
        // Compared after load(), so a load that changed the type the action was created with would
        // show up here.
        QCOMPARE(loaded->getType(), stored);
        QCOMPARE(loaded->kind(), family);
    }

    // Every code the catalogue knows has its name, and every name its
    // row: the two spans of nameless codes are named by their ends.
    void everyCatalogueCodeIsNamed()
    {
        // The codes this file accounts for. As a set it takes the ends of the two spans twice
        // without harm, once from the table and once from the loops below.
        QSet<int> named;
        for (const NamedCode &c : namedCodes)
            named.insert(c.code);
        // Fills in 10 to 17, both ends included. The table lists only the ends, so codes() tests
        // 10 and 17 but not the six between them.
        for (int code = TriggerCode::GlobalOnSceneFirst; code <= TriggerCode::GlobalOnSceneLast; ++code)
            named.insert(code);
        // The same for 36 to 49, fourteen codes of which the table holds the first and the last.
        for (int code = TriggerCode::ReservedFirst; code <= TriggerCode::ReservedLast; ++code)
            named.insert(code);
        // Starts below zero and runs well past 259, the highest code in the table, so a catalogue
        // entry in a gap such as 58 to 99, or above the last code, is found as well. A code of
        // 1000 or more would need a higher limit.
        for (int code = -2; code < 1000; ++code) {
            // The family None is how the catalogue answers for a number it has no row for.
            const bool inCatalogue = actionTypeCategory(code) != CTriggerTarget::None;
            // Differs in both directions: a catalogue row missing from the table, or a table entry
            // the catalogue doesn't know. QFAIL returns at once, so the message names the lowest
            // such code, and others may follow once it is settled.
            if (inCatalogue != named.contains(code))
                QFAIL(qPrintable(
                    QStringLiteral("code %1: %2")
                        .arg(code)
                        .arg(inCatalogue ? "in the catalogue without a name" : "named without a catalogue row")));
        }
    }
};

// The moc output has to be included below the class, because the class with Q_OBJECT is defined in
// this .cpp file and the generated code needs its full definition.
ZEN_TEST_MAIN(TestTriggerActionCodes)
#include "tst_TriggerActionCodes.moc"
