/*
 * Runs the colour and preset feature items inside a real main window, with one patched fixture
 * whose profile has a dimmer and a gobo channel. One test sets up an edited scene with a checked
 * rack and compares which add-to-effect buttons show; the other selects a beam, picks a preset and
 * Alt+clicks its slider. Both call start() first for a fresh window, which the base class closes
 * after each test.
 */
#include "SceneWindowRig.h"

#include "CZentrovaTouchPage.h"
#include "FeatureMappingControls.h"
#include "QFeatureItemColor.h"
#include "QFeatureItemPreset.h"
#include "QPXR5AdvancedPushButton.h"
#include "QTMCEffectControls.h"
#include "QVexSlider.h"

#include <QtTest>

using namespace scenes;

// What the items take from the main window: the add-to-effect buttons
// follow the edited effect scene's checked rack, and Alt+click on a level
// slider copies the preset to the touch page.
class tst_FeatureItemsInWindow : public SceneWindowTestCase
{
    Q_OBJECT

    QList<ProfileSpec> profiles() const override
    {
        // Gobo slots (not proportional) and a gobo rotation (proportional).
        return {{QStringLiteral("GoboSpot"),
                 {{7, QStringLiteral("Dimmer"), {{4, QStringLiteral("Dimmer"), 0, 255, 255, true}}},
                  {8, QStringLiteral("Gobo"),
                   {{7, QStringLiteral("Open"), 0, 63, 0, true}, {8, QStringLiteral("Spin"), 64, 255, 128}}}}}};
    }

private slots:
    void fxButtons_data()
    {
        QTest::addColumn<bool>("editMode");
        QTest::addColumn<QList<int>>("racks");
        QTest::addColumn<int>("checkedRack");
        QTest::addColumn<bool>("colorFx");
        // One flag for each preset of the gobo channel, in profile order: "Open", then "Spin".
        QTest::addColumn<QList<bool>>("presetFx");
        // The order matters: checkedRack 0 picks the chaser rack and 1 the value rack.
        const QList<int> chaserAndValue{CRackForScene::KindChaser, CRackForScene::KindValue};
        QTest::newRow("chaser rack") << true << chaserAndValue << 0 << true << QList<bool>{true, true};
        // "Open" is a slot and gets no button; "Spin" is proportional and keeps its own, hence
        // false, true.
        QTest::newRow("value rack: proportional presets only")
            << true << chaserAndValue << 1 << true << QList<bool>{false, true};
        QTest::newRow("colour rack") << true << QList<int>{CRackForScene::KindColor} << 0 << false
                                     << QList<bool>{false, false};
        QTest::newRow("position rack") << true << QList<int>{CRackForScene::KindPosition} << 0 << false
                                       << QList<bool>{false, false};
        QTest::newRow("no rack checked") << true << chaserAndValue << -1 << false << QList<bool>{false, false};
        // Same scene and checked rack as the first row, so only the edit mode can hide the
        // buttons.
        QTest::newRow("outside edit mode") << false << chaserAndValue << 0 << false << QList<bool>{false, false};
        QTest::newRow("steps scene") << true << QList<int>{CRackForScene::KindSteps} << 0 << false
                                     << QList<bool>{false, false};
    }
    void fxButtons()
    {
        QFETCH(bool, editMode);
        QFETCH(QList<int>, racks);
        QFETCH(int, checkedRack);
        QFETCH(bool, colorFx);
        QFETCH(QList<bool>, presetFx);
        QVERIFY(start());
        CDmxFixture *spot = patch(QStringLiteral("GoboSpot"), 1);
        QVERIFY(spot);
        CSceneLive *scene = addScene(racks);
        scene->setSelectedRackIndex(checkedRack);
        // editScene() would always turn edit mode on; here the row decides.
        window()->setEditedScene(scene);
        window()->setEditMode(editMode);

        QFeatureItemColor color;
        // isVisible() is false for a child of a hidden widget, so without this every button would
        // read as hidden.
        color.show();
        color.refresh();
        QCOMPARE(color.hueFxButton()->isVisible(), colorFx);
        QCOMPARE(color.satFxButton()->isVisible(), colorFx);

        QFeatureItemPreset preset;
        preset.show();
        // Index 0 is the dimmer, 1 the gobo.
        CFPXChannel *gobo = spot->profile()->channelAt(1);
        for (CFPXPreset *p : gobo->presetList(-1))
            preset.addPreset(p);
        preset.refresh();
        QList<bool> shown;
        for (QPXR5AdvancedPushButton *fx : preset.fxButtons())
            shown << fx->isVisible();
        // Comparing whole lists also checks that there is exactly one button per preset.
        QCOMPARE(shown, presetFx);
    }

    void altClickCopiesThePresetToTouch()
    {
        QVERIFY(start());
        CDmxFixture *spot = patch(QStringLiteral("GoboSpot"), 1);
        selectBeams({spot->beamAt(0)});
        QFeatureItemPreset preset;
        preset.show();
        CFPXChannel *gobo = spot->profile()->channelAt(1);
        for (CFPXPreset *p : gobo->presetList(-1))
            preset.addPreset(p);
        preset.setModeState(2);
        // Button 1 belongs to "Spin", the second preset added.
        QTest::mouseClick(preset.presetButtons().at(1), Qt::LeftButton);
        QCOMPARE(preset.mainPreset(), gobo->findPreset(1));

        CTouchPage *page = project()->touchPageAt(0);
        QVERIFY(page);
        // Counted before the click, so the check holds whatever the page already contains.
        const int controls = page->controls().size();
        QVexSlider *slider = preset.levelSlider()->slider();
        QTest::mouseClick(slider, Qt::LeftButton, Qt::AltModifier, slider->rect().center());
        QCOMPARE(page->controls().size(), controls + 1);
        // Relies on the copy being appended at the end of the page.
        auto *touch = static_cast<CZentrovaTouchControl *>(page->controls().last());
        QCOMPARE(touch->name(), QStringLiteral("Spin"));
        // The press went to the copy, not to the level.
        QCOMPARE(preset.level(), QFeatureItemPreset::presetPosition(gobo->findPreset(1)));
    }
};

// Uses the full Zentrova5 application, and the macro sets the offscreen platform before creating
// it because Qt reads that variable at construction.
SCENES_WINDOW_TEST_MAIN(tst_FeatureItemsInWindow)
#include "tst_FeatureItemsInWindow.moc"
