/*
 * Drives the rows of an effect element as a user would and checks the rack or scene, the widgets
 * and the undo stack after the edits. Several tests build a curve rack through curveWith(), which
 * hands back a refreshed element and a cleared stack, so the entry counts cover just the test's
 * own edits. Presets are owned by the test object while racks get plain pointers to them, which
 * fixes the order in cleanup(). Tests that change a rack or scene directly must refresh the view
 * themselves; edits made through widgets are expected to refresh it on their own.
 */
#include "FxEditRig.h"

#include "CFPXPreset.h"
#include "CFixtureBeamSelections.h"
#include "CFixtureGroup.h"
#include "CRackForSceneWithEffectAndPreset.h"
#include "QCustomComboBox.h"
#include "QFxLimitsSlider.h"
#include "QLabelHelpInfo.h"

#include <QComboBox>
#include <QLayout>
#include <QLabel>
#include <QTableWidget>

#include <memory>

// The rows below an effect's parameters: the features of the rack, the
// beams it acts on and the scene's attribute-value mode.
class tst_QEffectPresetRows : public FxEditTestCase
{
    Q_OBJECT

    std::vector<std::unique_ptr<CFPXPreset>> m_presets;

    // Indexes with at(), so the effect must already have been added to the shown scene. Elements
    // follow the order of the add() calls, as absoluteUnlocksColourElements() relies on.
    QEffectElement *element(int i = 0) const { return m_panel->elements().at(i); }

    // Gives nullptr for a rack that carries no features. curveWith() checks for that once, which
    // is why the tests use the result unchecked after their QVERIFY(rack).
    static CRackForSceneWithEffectAndPreset *part(CRackForSceneWithEffect *rack)
    {
        return dynamic_cast<CRackForSceneWithEffectAndPreset *>(rack);
    }

    // The vector keeps ownership and the caller gets a plain pointer. Because the entries are
    // unique_ptr, growing the vector moves the owners but not the presets, so pointers handed out
    // earlier stay valid until cleanup() clears the vector.
    CFPXPreset *preset(const QString &name)
    {
        m_presets.emplace_back(new CFPXPreset);
        m_presets.back()->setName(name);
        return m_presets.back().get();
    }

    // A curve rack with the features, refreshed and with an empty stack.
    CRackForSceneWithEffect *curveWith(int features, const QList<CFixtureBeam *> &beams = {})
    {
        show(addScene());
        CRackForSceneWithEffect *rack = add(CurveFx);
        if (!rack || !part(rack))
            return nullptr;
        // Beams go to the feature at index 1 alone; the others get an empty list. Every feature
        // starts at the range 0 to 1, the values the undo checks expect to come back.
        for (int i = 0; i < features; ++i) {
            part(rack)->addFeature(preset(QStringLiteral("Preset %1").arg(i)), i == 1 ? beams : QList<CFixtureBeam *>());
            part(rack)->setFeatureRange(i, 0.0f, 1.0f);
        }
        // The features went straight into the rack, past the widgets, so the rows need an explicit
        // refresh. Clearing the stack and the modified flag comes last, to drop what the setup
        // itself left behind.
        element()->updateView();
        undoStackClear();
        window()->setWindowModified(false);
        return rack;
    }

    // Plays a slider drag through its signals: valueChanging for each step, with absolute lower
    // and upper limits, then a single valueHasChanged for letting go. That last signal marks where
    // one gesture ends, which the one-entry-per-drag checks depend on.
    static void dragRange(QFxLimitsSlider *slider, const QList<QPair<float, float>> &steps)
    {
        for (const auto &step : steps)
            emit slider->valueChanging(step.first, step.second);
        emit slider->valueHasChanged();
    }

    // Finds a row by the dynamic property it carries and takes the last item of its layout as the
    // combo. The result is nullptr if no row has the property or if that last widget is not a
    // combo box. Call it again after an edit instead of keeping the pointer, since the rows may
    // have been rebuilt.
    QComboBox *comboOf(const char *property) const
    {
        for (QWidget *row : element()->rowWidgets()) {
            if (row->property(property).isValid())
                return qobject_cast<QComboBox *>(row->layout()->itemAt(row->layout()->count() - 1)->widget());
        }
        return nullptr;
    }

    // Takes the first beam of fixtures spaced ten addresses apart: three beams from 100 means the
    // fixtures at 100, 110 and 120. The selection is inserted into the project here, and groups()
    // puts the same object into a group as well.
    CFixtureBeamSelectionsShow *named(const QString &name, int beams, int firstAddress)
    {
        auto *selection = new CFixtureBeamSelectionsShow(name);
        for (int i = 0; i < beams; ++i)
            selection->addBeam(par(firstAddress + 10 * i)->beamAt(0));
        project()->insertBeamSelection(selection);
        return selection;
    }

    // All (no selection), Front (Odd and Even) and Back (none).
    CFixtureGroup *groups()
    {
        // Groups already in the project would show up in the beams combo and break the exact list
        // comparison, so they go first.
        project()->fixtureGroups().clear();
        project()->insertFixtureGroup(new CFixtureGroup(QStringLiteral("All")), -1);
        auto *front = new CFixtureGroup(QStringLiteral("Front"));
        front->insertBeamSelection(named(QStringLiteral("Odd"), 3, 100), -1);
        front->insertBeamSelection(named(QStringLiteral("Even"), 1, 200), -1);
        project()->insertFixtureGroup(front, -1);
        project()->insertFixtureGroup(new CFixtureGroup(QStringLiteral("Back")), -1);
        return front;
    }

private slots:
    void init() { start(); }
    void cleanup()
    {
        // finish() has to run while the presets still exist, because racks were given plain
        // pointers to them.
        finish();
        m_presets.clear();
    }

    // Off is stored in the lower limit as -1 and leaves the upper limit alone. Switching on again
    // sets the lower limit to 0, not to the earlier one: 0.2 to 0.8 becomes -1 to 0.8, then 0 to
    // 0.8. Only undo brings 0.2 back.
    void offStoresMinusOneThenZero()
    {
        CRackForSceneWithEffect *rack = curveWith(1);
        QVERIFY(rack);
        part(rack)->setFeatureRange(0, 0.2f, 0.8f);
        element()->updateView();
        QCOMPARE(element()->offButtons().size(), 1);
        QPushButton *off = element()->offButtons().at(0);
        QVERIFY(!off->isChecked());

        off->click();
        QCOMPARE(part(rack)->presets().at(0).from, -1.0f);
        QCOMPARE(part(rack)->presets().at(0).to, 0.8f);
        QVERIFY(element()->offButtons().at(0)->isChecked());
        QVERIFY(window()->isWindowModified());

        // The button is fetched from the element again after the click, so the test does not
        // depend on the old one surviving a refresh.
        element()->offButtons().at(0)->click();
        QCOMPARE(part(rack)->presets().at(0).from, 0.0f);
        QCOMPARE(part(rack)->presets().at(0).to, 0.8f);
        QVERIFY(!element()->offButtons().at(0)->isChecked());
        QCOMPARE(undoStack()->count(), 2);

        undoStack()->undo();
        undoStack()->undo();
        QCOMPARE(part(rack)->presets().at(0).from, 0.2f);
        QVERIFY(!element()->offButtons().at(0)->isChecked());
    }

    // Edits of different rows must not merge into one entry. A single undo therefore takes back
    // both steps of the drag on row 1, to 0, while row 0 stays off at -1.
    void offThenOtherRangeAreTwoEntries()
    {
        CRackForSceneWithEffect *rack = curveWith(2);
        QVERIFY(rack);
        element()->offButtons().at(0)->click();
        dragRange(element()->limitSliders().at(1), {{0.1f, 0.9f}, {0.2f, 0.8f}});
        QCOMPARE(undoStack()->count(), 2);
        undoStack()->undo();
        QCOMPARE(part(rack)->presets().at(1).from, 0.0f);
        QCOMPARE(part(rack)->presets().at(0).from, -1.0f);
    }

    void rangeDragIsOneEntry()
    {
        CRackForSceneWithEffect *rack = curveWith(1);
        QVERIFY(rack);
        QList<QPair<float, float>> steps;
        // The ten steps run from (0.03, 0.96) to (0.3, 0.6). The products are not exact in float,
        // hence the small tolerance in the checks below.
        for (int i = 1; i <= 10; ++i)
            steps.append({0.03f * float(i), 1.0f - 0.04f * float(i)});
        dragRange(element()->limitSliders().at(0), steps);
        QCOMPARE(undoStack()->count(), 1);
        QVERIFY(qAbs(part(rack)->presets().at(0).from - 0.3f) < 1e-6f);
        QVERIFY(qAbs(part(rack)->presets().at(0).to - 0.6f) < 1e-6f);
        QVERIFY(window()->isWindowModified());
        // One undo must return to the range before the first step, not to the ninth step.
        undoStack()->undo();
        QCOMPARE(part(rack)->presets().at(0).from, 0.0f);
        QCOMPARE(part(rack)->presets().at(0).to, 1.0f);
    }

    void removeButtonTakesFeatureOut()
    {
        CRackForSceneWithEffect *rack = curveWith(2);
        QVERIFY(rack);
        QCOMPARE(element()->presetTable()->rowCount(), 2);
        // The remove button is the last item in the layout of the cell widget in column 0. Row 1
        // is removed, so Preset 0 must be the one that remains.
        QWidget *cell = element()->presetTable()->cellWidget(1, 0);
        auto *remove = qobject_cast<QPushButton *>(cell->layout()->itemAt(cell->layout()->count() - 1)->widget());
        QVERIFY(remove);
        remove->click();
        QCOMPARE(part(rack)->presets().size(), 1);
        QCOMPARE(element()->presetTable()->rowCount(), 1);
        QCOMPARE(element()->presetNameLabels().at(0)->text(), QStringLiteral("Preset 0"));
        undoStack()->undo();
        QCOMPARE(element()->presetTable()->rowCount(), 2);
    }

    void helpOverEmptyTableAndTooltips()
    {
        CRackForSceneWithEffect *empty = curveWith(0);
        QVERIFY(empty);
        QVERIFY(element()->presetHelp());
        // isHidden() reports the widget's own state, whether or not its parents are on screen, so
        // the check works without a visible window.
        QVERIFY(!element()->presetHelp()->isHidden());
        QCOMPARE(element()->presetTable()->objectName(), QStringLiteral("FxPresetTable"));

        QList<CFixtureBeam *> beams;
        for (int i = 0; i < 3; ++i)
            beams.append(par(1 + 10 * i)->beamAt(0));
        // An empty beam list means the feature acts on all beams, and the tooltip says so; a
        // filled list is shown as its count.
        part(empty)->addFeature(preset(QStringLiteral("Dimmer")), {});
        part(empty)->addFeature(preset(QStringLiteral("Red")), beams);
        element()->updateView();
        QVERIFY(element()->presetHelp()->isHidden());
        QCOMPARE(element()->presetNameLabels().at(0)->toolTip(), QStringLiteral("All Beams"));
        QCOMPARE(element()->presetNameLabels().at(1)->toolTip(), QStringLiteral("3 Beam(s)"));
        QCOMPARE(element()->presetNameLabels().at(1)->text(), QStringLiteral("Red"));
    }

    void beamsComboListsGroupSelections()
    {
        // The groups must exist before the element is built, as the combo is read without a
        // further refresh. All and Back hold no selection and so get no heading.
        groups();
        CRackForSceneWithEffect *rack = curveWith(0);
        QVERIFY(rack);
        QComboBox *combo = comboOf("assignedBeam");
        QVERIFY(combo);
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i).trimmed());
        QCOMPARE(items, (QStringList{QStringLiteral("Selected beams"), QStringLiteral("1 - Front"), QStringLiteral("Odd"),
                                     QStringLiteral("Even")}));
        QCOMPARE(combo->currentIndex(), 0);
    }

    // The count follows the linked selection, then the rack's own beams.
    void beamCountOfLinkedThenOwnSelection()
    {
        groups();
        CRackForSceneWithEffect *rack = curveWith(0);
        QVERIFY(rack);
        // Two own beams against three in Odd, so the label tells which of the two sources it
        // counted.
        rack->addBeam(par(400)->beamAt(0));
        rack->addBeam(par(410)->beamAt(0));
        element()->updateView();
        QCOMPARE(element()->beamsLabel()->text(), QStringLiteral("2 Beam(s)"));

        QComboBox *combo = comboOf("assignedBeam");
        int odd = -1;
        for (int i = 0; i < combo->count(); ++i) {
            if (combo->itemText(i).trimmed() == QLatin1String("Odd"))
                odd = i;
        }
        // Linking changes the count from 2 to 3 without touching the rack's own beams. That is why
        // going back to entry 0 below shows 2 again, as a second undo entry.
        combo->setCurrentIndex(odd);
        QVERIFY(rack->linkedSelection());
        QCOMPARE(comboOf("assignedBeam")->currentText().trimmed(), QStringLiteral("Odd"));
        QCOMPARE(element()->beamsLabel()->text(), QStringLiteral("3 Beam(s)"));
        QCOMPARE(undoStack()->count(), 1);

        comboOf("assignedBeam")->setCurrentIndex(0);
        QVERIFY(!rack->linkedSelection());
        QCOMPARE(element()->beamsLabel()->text(), QStringLiteral("2 Beam(s)"));
        QCOMPARE(undoStack()->count(), 2);
    }

    // Absolute in a movement's element unlocks the colour effects of the
    // relative scene.
    void absoluteUnlocksColourElements()
    {
        CSceneLive *scene = addScene();
        show(scene);
        QVERIFY(add(ColorFx));
        QVERIFY(add(MoveFx));
        // The mode is set on the scene directly, with no widget involved, so the panel has to be
        // told to update before the help over the colour element can appear.
        scene->setAttributeValueMode(CScene::Relative);
        m_panel->OnUpdateView();
        QEffectElement *colour = element(0);
        QEffectElement *move = element(1);
        QVERIFY(colour->relativeHelp() && !colour->relativeHelp()->isHidden());
        QComboBox *attribute = nullptr;
        for (QWidget *row : move->rowWidgets()) {
            if (row->property("attributeValue").isValid())
                attribute = qobject_cast<QComboBox *>(row->layout()->itemAt(row->layout()->count() - 1)->widget());
        }
        QVERIFY(attribute);
        // Entry 1 stands for Relative and entry 0 for Absolute. The change is made in the
        // movement's element but belongs to the scene, so the colour element must follow, both now
        // and on undo.
        QCOMPARE(attribute->currentIndex(), 1);
        attribute->setCurrentIndex(0);
        QCOMPARE(scene->attributeValueMode(), int(CScene::Absolute));
        QVERIFY(colour->relativeHelp()->isHidden());
        QVERIFY(colour->effectChooser()->isEnabled());
        undoStack()->undo();
        QCOMPARE(scene->attributeValueMode(), int(CScene::Relative));
        QVERIFY(!colour->relativeHelp()->isHidden());
    }
};

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Qt reads this variable while the application object is constructed, so it has to be set
    // before that. The test object comes after the application because it works with widgets.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_QEffectPresetRows test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_QEffectPresetRows.moc"
