/*
 * Tests the positions wizard from the outside: objects are put into a fresh project and selected,
 * a mode button is clicked, values are typed or sliders used, and then positions, fields and the
 * undo stack are compared. The selection decides which modes are offered, so the tests select
 * before they click a mode. Builders, factories, camera and loaders are global and set once for
 * the whole run, while project, wizard and undo stack are renewed around each test. Many checks
 * turn on the difference between the value a field shows and the value the panel keeps for the
 * layout.
 */
#include "CCamera.h"
#include "CEngine.h"
#include "CFloatSpinBox.h"
#include "CGizmo.h"
#include "CKoConfiguration.h"
#include "CKoFixture.h"
#include "CKoObject3D.h"
#include "CKoProject.h"
#include "CPositionsWizard.h"
#include "CRadioButton.h"
#include "Ko_Builders.h"
#include "Mesh.h"
#include "QCustomComboBox.h"
#include "QVexUndoCommand.h"
#include "QtVexCore.h"
#include "ZenTestMain.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace {

// The model loader returns this mesh for whatever path is asked, so 3D objects get a model of four
// vertices without reading a file.
class PositionsWizardMesh : public Mesh
{
public:
    int vertexCount() const override { return 4; }
};

using Modes = QList<int>;

// Layouts are computed in floats from divisions and quarter turns, so points count as equal when
// they are less than 0.01 apart.
bool PositionsWizard_near(const QVector3D &a, const QVector3D &b)
{
    return (a - b).length() < 1e-2f;
}

} // namespace

// The wizard offers the modes the selection allows and lays the selected
// objects out, one undo step per change of a value.
class tst_PositionsWizard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void availableModes_data();
    void availableModes();
    void losingObjectsFallsBackToFree();
    void matrixSizes_data();
    void matrixSizes();
    void circleAboutOneAxis();
    void keptValues();
    void lineLengthsFromFirstObject();
    void rotatingLineResets();
    void sliderDoubleClick_data();
    void sliderDoubleClick();
    void pressBesideHandleKeepsValue();
    void linkedSecondValueFollows();
    void importResetsWhileImportPosIsOn();

private:
    QList<CKoObject *> makeObjects(int count);
    CKoFixture *makeFixture(bool plan);
    void select(const QList<CKoObject *> &objects);
    Modes shownModes() const;
    void typeValue(CFloatSpinBox *box, const QString &text);
    void clickMode(int mode);

    // Set by init() and put back to null by cleanup(); the project itself is deleted through
    // CKoProject::instance().
    CKoProject *m_project = nullptr;
    CPositionsWizard *m_wizard = nullptr;
    // The engine gets a pointer to this member, so cleanupTestCase() takes it back before the test
    // object goes away.
    CCamera m_camera;
};

void tst_PositionsWizard::initTestCase()
{
    QtVexCore::instance()->setCoreBuilder(new QtKo_VexCoreBuilder);
    CKoFixture::installFactories();
    CEngine::instance()->setCamera(&m_camera);
    CKoProject::setModelLoader([](const QString &, bool) -> Mesh * { return new PositionsWizardMesh; });
    // Answers the question about a missing model file in code, so that no dialog can stop the run.
    CKoProject::setMissingFileQuestion([](const QString &, bool) { return QString(); });
}

void tst_PositionsWizard::init()
{
    undoStackClear();
    m_project = new CKoProject;
    CKoProject::setInstance(m_project);
    // The gizmo state is a singleton that outlives a test, so the pivot is put back to the origin
    // for the next layout.
    SGizmoState::instance().rotationPivot = QVector3D();
    // The wizard is built after the project became current and deleted before it, so it does not
    // outlive the objects it works on.
    m_wizard = new CPositionsWizard;
    m_wizard->show();
    QApplication::setActiveWindow(m_wizard);
    // Typing relies on keyboard focus, which a widget gets only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(m_wizard));
}

void tst_PositionsWizard::cleanup()
{
    // The order matters: first the wizard that refers to the objects, then the undo commands that
    // do, and last the project with the objects.
    delete m_wizard;
    m_wizard = nullptr;
    undoStackClear();
    delete CKoProject::instance();
    m_project = nullptr;
}

void tst_PositionsWizard::cleanupTestCase()
{
    // Takes back what initTestCase() installed. The camera is detached while the engine still
    // exists, since asking for the instance after its deletion could not reach the same engine.
    CEngine::instance()->setCamera(nullptr);
    delete CEngine::instance();
    QtKo_VexCoreBuilder::setSceneFactories(nullptr, nullptr);
    QtVexCore::instance()->setCoreBuilder(nullptr);
    CKoProject::setModelLoader(nullptr);
    CKoProject::setMissingFileQuestion(nullptr);
}

// 3D object i stands at (10 i, 0, 0).
QList<CKoObject *> tst_PositionsWizard::makeObjects(int count)
{
    QList<CKoObject *> objects;
    for (int i = 0; i < count; ++i) {
        // The numbering starts at 0 in every call, so separate calls give objects of the same name
        // and place.
        CKoObject *object = m_project->addObject3D(QStringLiteral("box%1.3ds").arg(i));
        object->setPosition(QVector3D(10.0f * float(i), 0.0f, 0.0f));
        objects.append(object);
    }
    return objects;
}

CKoFixture *tst_PositionsWizard::makeFixture(bool plan)
{
    auto *fixture = new CKoFixture;
    m_project->addObjectTree(fixture);
    // The plan x is the object count read after the fixture was added, so planned fixtures made
    // one after the other get different x values, with y at 2.
    if (plan)
        fixture->setControllerPosition(float(m_project->allObjects().size()), 2.0f);
    return fixture;
}

void tst_PositionsWizard::select(const QList<CKoObject *> &objects)
{
    // Adds to the selection one object at a time in list order; what was selected before stays
    // selected.
    for (CKoObject *object : objects)
        object->setSelected(true, true);
}

// Collects the modes by rising number, so the expected lists must be in that order too. It asks
// isHidden() rather than isVisible(), which would also depend on whether the parents are shown.
Modes tst_PositionsWizard::shownModes() const
{
    Modes modes;
    for (int mode = 0; mode < PositionsModeCount; ++mode) {
        if (!m_wizard->modeButton(mode)->isHidden())
            modes << mode;
    }
    return modes;
}

// Return commits the entry. The callers count on the typed text replacing the shown value: 500
// typed over 0 has to give 500, and 200 typed over an older entry has to give 200.
void tst_PositionsWizard::typeValue(CFloatSpinBox *box, const QString &text)
{
    box->setFocus();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

// The button must be on show, so the selection has to allow the mode before this is called.
void tst_PositionsWizard::clickMode(int mode)
{
    QTest::mouseClick(m_wizard->modeButton(mode), Qt::LeftButton);
}

void tst_PositionsWizard::availableModes_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<Modes>("modes");

    const Modes lineCircle{PositionsCircle, PositionsStar, PositionsFree, PositionsLine};
    QTest::newRow("nothing") << "" << Modes{PositionsFree};
    QTest::newRow("one 3D object") << "o" << Modes{PositionsFree};
    QTest::newRow("three 3D objects") << "ooo" << lineCircle;
    // The fourth object brings in the matrix and the rectangle; three objects have just the
    // circle, star, free and line modes.
    QTest::newRow("four 3D objects")
        << "oooo"
        << Modes{PositionsCircle, PositionsStar, PositionsFree, PositionsLine, PositionsMatrix, PositionsRectangle};
    // Import is offered for a single fixture with a plan position, while the circle and its like
    // need at least two objects.
    QTest::newRow("a fixture on the plan") << "P" << Modes{PositionsFree, PositionsImport};
    QTest::newRow("fixtures off the plan") << "ff" << Modes{PositionsCircle, PositionsStar, PositionsFree, PositionsLine};
    // One planned fixture among three is enough for the import mode to appear.
    QTest::newRow("three fixtures, one on the plan")
        << "ffP" << Modes{PositionsCircle, PositionsStar, PositionsFree, PositionsImport, PositionsLine};
    // A part counts as its owner: it gets the same modes as the planned fixture itself.
    QTest::newRow("a model part of a planned fixture")
        << "m" << Modes{PositionsFree, PositionsImport};
    // A group selected alone is counted by its children, here five, and so gets the matrix and
    // rectangle modes.
    QTest::newRow("one group of five 3D objects")
        << "g" << Modes{PositionsCircle, PositionsStar, PositionsFree, PositionsLine, PositionsMatrix, PositionsRectangle};
    // Beside another object the group is not opened up, and the pair does not get the line or
    // circle either, although two objects are selected.
    QTest::newRow("a group and a 3D object take no children") << "go" << Modes{PositionsFree};
}

// o: a 3D object, f: a fixture without a plan position, P: one with, m: the
// model part of a fixture with a plan position, g: a group of five 3D
// objects.
void tst_PositionsWizard::availableModes()
{
    QFETCH(QString, selection);
    QFETCH(Modes, modes);

    QList<CKoObject *> chosen;
    for (QChar c : selection) {
        if (c == QLatin1Char('o')) {
            // Each letter makes one object in a call of its own, so several of them share one
            // place; this test looks at the modes alone.
            chosen << makeObjects(1);
        } else if (c == QLatin1Char('f') || c == QLatin1Char('P')) {
            chosen << makeFixture(c == QLatin1Char('P'));
        } else if (c == QLatin1Char('m')) {
            CKoFixture *fixture = makeFixture(true);
            // The owner fixture set below is what ties the part to a plan position, as the part is
            // given none itself.
            auto *part = new CKoObject;
            part->setType(CKoObject::MotorType);
            part->setOwnerFixture(fixture);
            part->setParent(fixture);
            chosen << part;
        } else if (c == QLatin1Char('g')) {
            auto *group = new CKoObject;
            group->setName(QStringLiteral("group"));
            m_project->addObjectTree(group);
            // The children are put under the group but not selected; the selection holds the group
            // alone.
            for (CKoObject *object : makeObjects(5))
                object->setParent(group);
            chosen << group;
        }
    }
    select(chosen);
    QCOMPARE(shownModes(), modes);
    // Whatever modes the selection opens, the wizard stays in the free mode until a button is
    // clicked.
    QCOMPARE(m_wizard->currentMode(), int(PositionsFree));
    QVERIFY(m_wizard->modeButton(PositionsFree)->isChecked());
    QVERIFY(!m_wizard->panel(PositionsFree)->isHidden());
}

void tst_PositionsWizard::losingObjectsFallsBackToFree()
{
    const QList<CKoObject *> objects = makeObjects(3);
    select(objects);
    clickMode(PositionsCircle);
    QCOMPARE(m_wizard->currentMode(), int(PositionsCircle));
    QVERIFY(!m_wizard->panel(PositionsCircle)->isHidden());
    // Two objects are still enough for a circle, so the chosen mode survives this step.
    objects.at(2)->setSelected(false, true);
    QCOMPARE(m_wizard->currentMode(), int(PositionsCircle));
    // With one object left the circle is no longer offered, and the wizard must leave it by
    // itself, hiding both its button and its panel.
    objects.at(1)->setSelected(false, true);
    QCOMPARE(m_wizard->currentMode(), int(PositionsFree));
    QVERIFY(m_wizard->modeButton(PositionsFree)->isChecked());
    QVERIFY(m_wizard->modeButton(PositionsCircle)->isHidden());
    QVERIFY(m_wizard->panel(PositionsCircle)->isHidden());
    // Neither choosing a mode nor falling back from it moves objects, so nothing may have been
    // pushed.
    QCOMPARE(undoStack()->count(), 0);
}

void tst_PositionsWizard::matrixSizes_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("texts");

    // The sizes are the divisor pairs by rising first factor: 6 is divided by 1, 2, 3 and 6, which
    // gives four entries, with 2 × 3 and 3 × 2 both listed.
    QTest::newRow("six") << 6 << QStringList{"1 × 6", "2 × 3", "3 × 2", "6 × 1"};
    // The square pair appears once, so 4 gives three entries and not four.
    QTest::newRow("four") << 4 << QStringList{"1 × 4", "2 × 2", "4 × 1"};
    QTest::newRow("prime") << 5 << QStringList{"1 × 5", "5 × 1"};
    QTest::newRow("one") << 1 << QStringList{"1 × 1"};
}

void tst_PositionsWizard::matrixSizes()
{
    QFETCH(int, count);
    QFETCH(QStringList, texts);

    select(makeObjects(count));
    CPositionsWizardControlPanel *panel = m_wizard->panel(PositionsMatrix);
    // Below four objects the matrix button is hidden and cannot be clicked, so the panel is reset
    // directly to fill its list.
    if (count >= 4)
        clickMode(PositionsMatrix);
    else
        panel->reset();
    QCustomComboBox *combo = panel->sizeCombo();
    QStringList shown;
    for (int i = 0; i < combo->count(); ++i)
        shown << combo->itemText(i);
    QCOMPARE(shown, texts);
    QCOMPARE(combo->currentIndex(), 0);
    QCOMPARE(panel->chosenPair(), panel->sizePairs().first());
    // Filling the list selects its first entry, which must not count as a choice of the user and
    // lay out the objects.
    QCOMPARE(undoStack()->count(), 0);
}

// A radius typed in the first row lays a circle about X around the
// selection's centre; the other radii show 0.
void tst_PositionsWizard::circleAboutOneAxis()
{
    const QList<CKoObject *> objects = makeObjects(4);
    // The objects start turned by 5 degrees so that the test can see the layout set their rotation
    // to zero.
    for (CKoObject *object : objects)
        object->setRotation(QVector3D(5, 0, 0));
    select(objects);
    // Must be read before the first value is typed, because the layout moves the objects the
    // centre is computed from.
    const QVector3D centre = m_project->layoutCentre(objects);
    clickMode(PositionsCircle);
    CPositionsWizardControlPanel *panel = m_wizard->panel(PositionsCircle);
    // A second value first, so that the change of the first resets it to 0.
    typeValue(panel->spinBox(1), QStringLiteral("200"));
    QCOMPARE(undoStack()->count(), 1);
    typeValue(panel->spinBox(0), QStringLiteral("500"));
    // Steps of one layout on the same objects merge into one undo step.
    QCOMPARE(undoStack()->count(), 1);
    QCOMPARE(undoStack()->text(0), QStringLiteral("Circle position changed"));
    // Four objects stand 90 degrees apart in the YZ plane: object i is at 500 times (0, cos 90i,
    // sin 90i) from the centre, so object 1 is at (0, 0, 500) and object 2 at (0, -500, 0).
    const QVector3D offsets[4] = {{0, 500, 0}, {0, 0, 500}, {0, -500, 0}, {0, 0, -500}};
    for (int i = 0; i < 4; ++i) {
        QVERIFY2(PositionsWizard_near(objects.at(i)->position(), centre + offsets[i]), qPrintable(QString::number(i)));
        QVERIFY(PositionsWizard_near(objects.at(i)->rotation(), QVector3D()));
    }
    QCOMPARE(panel->spinBox(0)->value(), 500.0);
    QCOMPARE(panel->slider(0)->value(), 500);
    // The 200 typed into row 1 is gone, and the kept values are 0 as well, not the 1 that a reset
    // leaves.
    for (int row : {1, 2}) {
        QCOMPARE(panel->spinBox(row)->value(), 0.0);
        QCOMPARE(panel->slider(row)->value(), 0);
        QCOMPARE(panel->keptValue(row), 0.0f);
    }
    // One undo takes back both typed radii at once and restores the starting rotation along with
    // the places.
    undoStack()->undo();
    for (int i = 0; i < 4; ++i) {
        QVERIFY(PositionsWizard_near(objects.at(i)->position(), QVector3D(10.0f * float(i), 0, 0)));
        QVERIFY(PositionsWizard_near(objects.at(i)->rotation(), QVector3D(5, 0, 0)));
    }
}

// After a reset the kept values are 1 while the fields show 0: typing 1
// changes nothing, typing 0 does.
void tst_PositionsWizard::keptValues()
{
    select(makeObjects(4));
    for (int mode : {PositionsLine, PositionsRectangle, PositionsCircle}) {
        clickMode(mode);
        CPositionsWizardControlPanel *panel = m_wizard->panel(mode);
        QCOMPARE(panel->spinBox(0)->value(), 0.0);
        QCOMPARE(panel->keptValue(0), 1.0f);
        // The count is taken anew for each mode, as a layout of another mode does not merge with
        // the step before it and adds one of its own.
        const int before = undoStack()->count();
        typeValue(panel->spinBox(0), QStringLiteral("1"));
        QCOMPARE(undoStack()->count(), before);
        typeValue(panel->spinBox(0), QStringLiteral("0"));
        QCOMPARE(undoStack()->count(), before + 1);
    }
}

void tst_PositionsWizard::lineLengthsFromFirstObject()
{
    const QList<CKoObject *> objects = makeObjects(4);
    select(objects);
    clickMode(PositionsLine);
    CPositionsWizardControlPanel *panel = m_wizard->panel(PositionsLine);
    QCOMPARE(panel->lineMode(), int(LineLengths));
    QCOMPARE(panel->spinBox(0)->suffix(), QStringLiteral(" cm"));
    typeValue(panel->spinBox(0), QStringLiteral("300"));
    QCOMPARE(undoStack()->count(), 1);
    QCOMPARE(undoStack()->text(0), QStringLiteral("Line position changed"));
    // Read after the layout, so the other places are checked relative to the first object,
    // wherever it stands.
    const QVector3D first = objects.at(0)->position();
    for (int i = 1; i < 4; ++i) {
        // Four objects have three gaps, so 300 gives 100 a step along X. The Y and Z fields show 0
        // but keep 1 from the reset, which adds 1/3 a step on each: object 2 is at first + (200,
        // 0.67, 0.67).
        const QVector3D expected = first + float(i) * QVector3D(100.0f, 1.0f / 3.0f, 1.0f / 3.0f);
        QVERIFY2(PositionsWizard_near(objects.at(i)->position(), expected), qPrintable(QString::number(i)));
    }
}

void tst_PositionsWizard::rotatingLineResets()
{
    select(makeObjects(3));
    clickMode(PositionsLine);
    CPositionsWizardControlPanel *panel = m_wizard->panel(PositionsLine);
    typeValue(panel->spinBox(0), QStringLiteral("300"));
    QCOMPARE(panel->keptValue(0), 300.0f);
    // Changing the line mode resets all three rows, so the 300 typed above must be gone from field
    // and kept value.
    QTest::mouseClick(panel->lineButton(LineRotating), Qt::LeftButton);
    QCOMPARE(panel->lineMode(), int(LineRotating));
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(panel->spinBox(row)->suffix(), QStringLiteral(" °"));
        QCOMPARE(panel->spinBox(row)->minimum(), -360.0);
        QCOMPARE(panel->spinBox(row)->value(), 0.0);
        // The range now runs from -360 to 360, and the slider shows its zero at 500.
        QCOMPARE(panel->slider(row)->value(), 500);
        QCOMPARE(panel->keptValue(row), 1.0f);
    }
    // The one step is still that of the typed 300; the reset by the mode change has laid out
    // nothing.
    QCOMPARE(undoStack()->count(), 1);
    QTest::mouseClick(panel->lineButton(LineSpacing), Qt::LeftButton);
    QCOMPARE(panel->lineMode(), int(LineSpacing));
    QCOMPARE(panel->spinBox(0)->suffix(), QStringLiteral(" cm"));
    QCOMPARE(panel->spinBox(0)->maximum(), 1000.0);
}

void tst_PositionsWizard::sliderDoubleClick_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("position");
    QTest::addColumn<double>("value");

    // Zero lies at slider position 500 in a range with negative values, and at position 0 in one
    // without.
    QTest::newRow("signed line range") << int(PositionsLine) << 500 << 0.0;
    QTest::newRow("unsigned rectangle range") << int(PositionsRectangle) << 0 << 0.0;
}

void tst_PositionsWizard::sliderDoubleClick()
{
    QFETCH(int, mode);
    QFETCH(int, position);
    QFETCH(double, value);

    select(makeObjects(4));
    clickMode(mode);
    CPositionsWizardControlPanel *panel = m_wizard->panel(mode);
    QKo2Slider *slider = panel->slider(0);
    typeValue(panel->spinBox(0), QStringLiteral("90"));
    // Makes sure that the typed 90 has moved the handle away from zero, as the double click would
    // otherwise prove nothing.
    QVERIFY(slider->value() != position);
    QSignalSpy doubleClicked(slider, &QKo2Slider::sliderHandleDoubleClicked);
    // The point is two pixels from the left edge in both rows, although the line's zero lies at
    // position 500.
    QTest::mouseDClick(slider, Qt::LeftButton, Qt::NoModifier, QPoint(2, slider->height() / 2));
    QCOMPARE(doubleClicked.count(), 1);
    QCOMPARE(slider->value(), position);
    QCOMPARE(panel->spinBox(0)->value(), value);
    // A double click enters a real 0, which the panel keeps, unlike a reset, which shows 0 and
    // keeps 1.
    QCOMPARE(panel->keptValue(0), float(value));
}

void tst_PositionsWizard::pressBesideHandleKeepsValue()
{
    select(makeObjects(4));
    clickMode(PositionsRectangle);
    CPositionsWizardControlPanel *panel = m_wizard->panel(PositionsRectangle);
    QKo2Slider *slider = panel->slider(0);
    QCOMPARE(slider->value(), 0);
    // The handle stands at 0, so a press near the right edge hits the groove far from it. The
    // slider must neither jump nor step towards the point, and no layout may follow.
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() - 3, slider->height() / 2));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() - 3, slider->height() / 2));
    QCOMPARE(slider->value(), 0);
    QCOMPARE(undoStack()->count(), 0);
}

void tst_PositionsWizard::linkedSecondValueFollows()
{
    select(makeObjects(4));
    clickMode(PositionsRectangle);
    CPositionsWizardControlPanel *panel = m_wizard->panel(PositionsRectangle);
    QVERIFY(panel->linkButton()->isChecked());
    typeValue(panel->spinBox(0), QStringLiteral("400"));
    // While linked, the second field takes the value typed into the first. Its slider counts in
    // tens here, so 400 shows as 40.
    QCOMPARE(panel->spinBox(1)->value(), 400.0);
    QCOMPARE(panel->slider(1)->value(), 40);
    // Both values change together and make one step, not two.
    QCOMPARE(undoStack()->count(), 1);
    QCOMPARE(undoStack()->text(0), QStringLiteral("Rectangle position changed"));

    QTest::mouseClick(panel->linkButton(), Qt::LeftButton);
    QVERIFY(!panel->linkButton()->isChecked());
    // Unlinking resets the panel, so the first field is back at 0 before the next entry.
    QCOMPARE(panel->spinBox(0)->value(), 0.0);
    typeValue(panel->spinBox(0), QStringLiteral("200"));
    QCOMPARE(panel->spinBox(1)->value(), 0.0);
    // The second row keeps the 1 of that reset, untouched by the 200 typed beside it.
    QCOMPARE(panel->keptValue(1), 1.0f);
}

void tst_PositionsWizard::importResetsWhileImportPosIsOn()
{
    // The test owns the configuration and lends it to the singleton, so the instance is set back
    // to null at the end, before the pointer deletes it.
    std::unique_ptr<CKoConfiguration> configuration(CKoConfiguration::createDefault());
    CKoConfiguration::setInstance(configuration.get());
    select({makeFixture(true), makeFixture(true)});
    clickMode(PositionsImport);
    CPositionsWizardControlPanel *panel = m_wizard->panel(PositionsImport);
    QCOMPARE(panel->spinBox(0)->suffix(), QString());
    typeValue(panel->spinBox(0), QStringLiteral("5"));
    QCOMPARE(undoStack()->count(), 1);
    QCOMPARE(undoStack()->text(0), QStringLiteral("Import position"));
    QCOMPARE(panel->keptValue(0), 5.0f);
    // With importPositions off, a refresh of the modes leaves the typed 5 alone.
    m_wizard->updateModes();
    QCOMPARE(panel->keptValue(0), 5.0f);
    configuration->importPositions = true;
    // The same call with importPositions on resets the panel: the field shows 0 and the kept value
    // is 1 again.
    m_wizard->updateModes();
    QCOMPARE(panel->keptValue(0), 1.0f);
    QCOMPARE(panel->spinBox(0)->value(), 0.0);
    CKoConfiguration::setInstance(nullptr);
}

ZEN_TEST_MAIN(tst_PositionsWizard)
#include "tst_PositionsWizard.moc"
