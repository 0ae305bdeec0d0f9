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

struct NamedCode
{
    int code;
    int stored; // the number a mapping file holds
    const char *name;
    int family;
};

// Written from the catalogue's table of codes, not from the enum.
const NamedCode namedCodes[] = {
    {TriggerCode::ShowSetupPage, 0, "No Data", CTriggerTarget::Global},
    {TriggerCode::ShowControlPage, 1, "No Data", CTriggerTarget::Global},
    {TriggerCode::ShowTouchPage, 2, "No Data", CTriggerTarget::Global},
    {TriggerCode::ShowTimelinePanel, 3, "No Data", CTriggerTarget::Global},
    {TriggerCode::NoOperation, 4, "No Data", CTriggerTarget::Global},
    {TriggerCode::ShowFeaturesPanel, 5, "No Data", CTriggerTarget::Global},
    {TriggerCode::ShowMixerPanel, 6, "No Data", CTriggerTarget::Global},
    {TriggerCode::AddBank, 7, "No Data", CTriggerTarget::Global},
    {TriggerCode::GlobalTouch, 8, "No Data", CTriggerTarget::Global},
    {TriggerCode::AddFixtureGroup, 9, "No Data", CTriggerTarget::Global},
    {TriggerCode::GlobalOnSceneFirst, 10, "No Data", CTriggerTarget::Global},
    {TriggerCode::GlobalOnSceneLast, 17, "No Data", CTriggerTarget::Global},
    {TriggerCode::GlobalOnSelection, 18, "No Data", CTriggerTarget::Global},
    {TriggerCode::TurnBeamOff, 19, "Turn Beam Off", CTriggerTarget::Global},
    {TriggerCode::TurnBeamOn, 20, "Turn Beam On", CTriggerTarget::Global},
    {TriggerCode::CenterBeam, 21, "Center Beam", CTriggerTarget::Global},
    {TriggerCode::ResetAllFixtures, 22, "Reset All Fixtures", CTriggerTarget::Global},
    {TriggerCode::ResetSelectedFixtures, 23, "Reset Selected Fixtures", CTriggerTarget::Global},
    {TriggerCode::SnapshotAllValues, 24, "Snapshot All Values", CTriggerTarget::Global},
    {TriggerCode::SnapshotAdjustedValues, 25, "Snapshot Adjusted Values", CTriggerTarget::Global},
    {TriggerCode::SaveAdjustedValues, 26, "Save Adjusted Values to the current scene", CTriggerTarget::Global},
    {TriggerCode::FeatureGroupSelect, 27, "Feature Group Selection", CTriggerTarget::Global},
    {TriggerCode::FeatureGroupPrevious, 28, "Feature Group Selection", CTriggerTarget::Global},
    {TriggerCode::FeatureGroupNext, 29, "Feature Group Selection", CTriggerTarget::Global},
    {TriggerCode::GroupSelect, 30, "Group Select", CTriggerTarget::Group},
    {TriggerCode::GroupSelectPrevious, 31, "Group Select", CTriggerTarget::Global},
    {TriggerCode::GroupSelectNext, 32, "Group Select", CTriggerTarget::Global},
    {TriggerCode::BankSelect, 33, "Bank Selection", CTriggerTarget::Bank},
    {TriggerCode::BankSelectPrevious, 34, "Bank Selection", CTriggerTarget::Global},
    {TriggerCode::BankSelectNext, 35, "Bank Selection", CTriggerTarget::Global},
    {TriggerCode::ReservedFirst, 36, "No Data", CTriggerTarget::Global},
    {TriggerCode::ReservedLast, 49, "No Data", CTriggerTarget::Global},
    {TriggerCode::MasterSpeed, 50, "Master Speed", CTriggerTarget::Global},
    {TriggerCode::MasterShowNext, 51, "Master Show Next", CTriggerTarget::Global},
    {TriggerCode::MasterShowPrevious, 52, "Master Show Previous", CTriggerTarget::Global},
    {TriggerCode::MasterShowPause, 53, "Master Show Pause", CTriggerTarget::Global},
    {TriggerCode::OtherGo, 54, "Other GO", CTriggerTarget::Global},
    {TriggerCode::BpmTap, 55, "Bpm Tap", CTriggerTarget::Global},
    {TriggerCode::PulseThreshold, 56, "Pulse Threshold", CTriggerTarget::Global},
    {TriggerCode::MasterShowStop, 57, "Master Show Stop", CTriggerTarget::Global},
    {TriggerCode::SceneDimmer, 100, "Scene Dimmer", CTriggerTarget::Scene},
    {TriggerCode::SceneSpeed, 101, "Scene Speed", CTriggerTarget::Scene},
    {TriggerCode::ScenePhase, 102, "Scene Phase", CTriggerTarget::Scene},
    {TriggerCode::SceneSize, 103, "Scene Size", CTriggerTarget::Scene},
    {TriggerCode::SceneProgress, 104, "Scene Progress", CTriggerTarget::Scene},
    {TriggerCode::SceneNext, 105, "Scene Next", CTriggerTarget::Scene},
    {TriggerCode::ScenePrevious, 106, "Scene Previous", CTriggerTarget::Scene},
    {TriggerCode::ScenePlay, 107, "Scene Play", CTriggerTarget::Scene},
    {TriggerCode::ScenePlayForwards, 108, "Scene Play Forwards", CTriggerTarget::Scene},
    {TriggerCode::ScenePause, 109, "No Data", CTriggerTarget::Scene},
    {TriggerCode::ScenePlayBackwards, 110, "Scene Play Backwards", CTriggerTarget::Scene},
    {TriggerCode::ScenePlayBackAndForth, 111, "Scene Play Back & Forth", CTriggerTarget::Scene},
    {TriggerCode::FadeSpeed, 112, "Fade Speed", CTriggerTarget::Scene},
    {TriggerCode::SceneFx, 113, "Scene FX", CTriggerTarget::Scene},
    {TriggerCode::BankPause, 150, "Bank Pause", CTriggerTarget::Bank},
    {TriggerCode::BankNext, 151, "Bank Next", CTriggerTarget::Bank},
    {TriggerCode::BankPrevious, 152, "Bank Previous", CTriggerTarget::Bank},
    {TriggerCode::SceneAdd, 153, "Scene Add", CTriggerTarget::Bank},
    {TriggerCode::Fader, 210, "Fader", CTriggerTarget::Feature},
    {TriggerCode::FaderSwitch, 211, "Fader", CTriggerTarget::Feature},
    {TriggerCode::FeatureFan, 220, "Feature Fan", CTriggerTarget::Feature},
    {TriggerCode::FeatureColor, 221, "Feature Color", CTriggerTarget::Feature},
    {TriggerCode::FeaturePanTilt, 222, "Feature Pan/Tilt", CTriggerTarget::Feature},
    {TriggerCode::FeaturePreset, 223, "Feature Preset", CTriggerTarget::Feature},
    {TriggerCode::FeaturePresetSwitch, 224, "Feature Preset", CTriggerTarget::Feature},
    {TriggerCode::FeatureColorSwitch, 225, "Feature Color", CTriggerTarget::Feature},
    {TriggerCode::FeaturePanTiltSwitch, 226, "Feature Pan/Tilt", CTriggerTarget::Feature},
    {TriggerCode::PreviousPreset, 227, "Activate previous preset", CTriggerTarget::Feature},
    {TriggerCode::NextPreset, 228, "Activate next preset", CTriggerTarget::Feature},
    {TriggerCode::FeatureValue, 229, "Feature Value", CTriggerTarget::Feature},
    {TriggerCode::MixerReset, 230, "Mixer Reset", CTriggerTarget::Group},
    {TriggerCode::MixerDimmer, 231, "Mixer Dimmer", CTriggerTarget::Group},
    {TriggerCode::MixerHue, 232, "Mixer Hue", CTriggerTarget::Group},
    {TriggerCode::MixerSaturation, 233, "Mixer Saturation", CTriggerTarget::Group},
    {TriggerCode::MixerColor, 234, "Mixer Color", CTriggerTarget::Group},
    {TriggerCode::MixerBlackout, 235, "Mixer Blackout", CTriggerTarget::Group},
    {TriggerCode::MixerStrobe, 236, "Mixer Strobe", CTriggerTarget::Group},
    {TriggerCode::MixerFull, 237, "Mixer Full", CTriggerTarget::Group},
    {TriggerCode::MixerFullExclusive, 238, "Mixer Full Exclusive", CTriggerTarget::Group},
    {TriggerCode::MixerFlash, 239, "Mixer Flash", CTriggerTarget::Group},
    {TriggerCode::MixerFlashExclusive, 240, "Mixer Flash Exclusive", CTriggerTarget::Group},
    {TriggerCode::MixerStrobeSpeed, 241, "Mixer Strobe Speed", CTriggerTarget::Group},
    {TriggerCode::BeamSelection, 250, "Beam Selection", CTriggerTarget::Selection},
    {TriggerCode::BeamSelectOne, 251, "Beam Selection", CTriggerTarget::Selection},
    {TriggerCode::PlanSelectAll, 252, "Beam Selection", CTriggerTarget::Selection},
    {TriggerCode::PlanInvertSelection, 253, "Beam Selection", CTriggerTarget::Selection},
    {TriggerCode::PlanSelectOneInTwo, 254, "Beam Selection", CTriggerTarget::Selection},
    {TriggerCode::PlanSelectOneInThree, 255, "Beam Selection", CTriggerTarget::Selection},
    {TriggerCode::PlanSelectOneInFour, 256, "Beam Selection", CTriggerTarget::Selection},
    {TriggerCode::PlanShiftDownSelection, 257, "Beam Selection", CTriggerTarget::Selection},
    {TriggerCode::PlanShiftUpSelection, 258, "Beam Selection", CTriggerTarget::Selection},
    {TriggerCode::FavoriteColor, 259, "Favorite Color", CTriggerTarget::Feature},
};

} // namespace

// The named trigger codes against the numbers a mapping file stores: a
// renumbered or misplaced name would load every saved mapping as another
// action.
class TestTriggerActionCodes : public QObject
{
    Q_OBJECT
private slots:
    void codes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("family");
        for (const NamedCode &c : namedCodes)
            QTest::newRow(qPrintable(QString::number(c.stored)))
                << c.code << c.stored << QString::fromUtf8(c.name) << c.family;
    }
    void codes()
    {
        QFETCH(int, code);
        QFETCH(int, stored);
        QFETCH(int, family);
        QCOMPARE(code, stored);
        QTEST(actionTypeName(code), "name");
        QCOMPARE(actionTypeCategory(code), family);

        // Written as the TYPE of its ACTION element and read back as the
        // same family and code.
        std::unique_ptr<CTriggerAction> action(createTriggerAction(code));
        QVERIFY(action);
        QCOMPARE(action->kind(), family);
        QByteArray xml;
        QXmlStreamWriter writer(&xml);
        QVERIFY(action->save(writer));
        QXmlStreamReader reader(xml);
        QVERIFY(reader.readNextStartElement());
        QCOMPARE(reader.name().toString(), QStringLiteral("ACTION"));
        QCOMPARE(reader.attributes().value(QLatin1String("TYPE")).toString(), QString::number(stored));
        std::unique_ptr<CTriggerAction> loaded(
            createTriggerAction(reader.attributes().value(QLatin1String("TYPE")).toInt()));
        QVERIFY(loaded);
        QVERIFY(loaded->load(reader));
        QCOMPARE(loaded->getType(), stored);
        QCOMPARE(loaded->kind(), family);
    }

    // Every code the catalogue knows has its name, and every name its
    // row: the two spans of nameless codes are named by their ends.
    void everyCatalogueCodeIsNamed()
    {
        QSet<int> named;
        for (const NamedCode &c : namedCodes)
            named.insert(c.code);
        for (int code = TriggerCode::GlobalOnSceneFirst; code <= TriggerCode::GlobalOnSceneLast; ++code)
            named.insert(code);
        for (int code = TriggerCode::ReservedFirst; code <= TriggerCode::ReservedLast; ++code)
            named.insert(code);
        for (int code = -2; code < 1000; ++code) {
            const bool inCatalogue = actionTypeCategory(code) != CTriggerTarget::None;
            if (inCatalogue != named.contains(code))
                QFAIL(qPrintable(
                    QStringLiteral("code %1: %2")
                        .arg(code)
                        .arg(inCatalogue ? "in the catalogue without a name" : "named without a catalogue row")));
        }
    }
};

ZEN_TEST_MAIN(TestTriggerActionCodes)
#include "tst_TriggerActionCodes.moc"
