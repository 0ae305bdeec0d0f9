/*
 * Tests the fixtures panel against a live project: fixtures are made and selected, the panel
 * follows the selection, and edits made by mouse or keyboard are checked on the fixtures, in the
 * fields and on the undo stack. Most tests select two fixtures with different settings, because
 * the panel shows the one selected last while an edit reaches both. The edits go through one undo
 * command, which is also tested without the panel. Engine, builders and loader are set once for
 * the run; project, window, undo stack and drag flag are put back around each test.
 */
#include "CCamera.h"
#include "CEngine.h"
#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "CFloatSpinBox.h"
#include "CGizmo.h"
#include "CKoFixture.h"
#include "CKoObject3D.h"
#include "CKoProject.h"
#include "CPropertiesFixtures.h"
#include "CShow.h"
#include "ChangeFixtureSettingsCommand.h"
#include "Ko_Builders.h"
#include "Mesh.h"
#include "QElideLabel.h"
#include "QVexUndoCommand.h"
#include "QtVexCore.h"
#include "ZenTestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QPushButton>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <memory>

namespace {

// Notes the nodes whose visual aspect changed, in order of arrival and with repeats, and ignores
// other events. No call registers it: it hears of events as soon as it exists.
class PropertiesFixturesEvents : public INodeObserver
{
public:
    void onNodeEvent(CKoObject *node, NodeEvent event) override
    {
        if (event == VisualAspectChanged)
            nodes.append(node);
    }
    QList<CKoObject *> nodes;
};

// Returned by the model loader for whatever path is asked, so a 3D object can be added without a
// model file.
class PropertiesFixturesMesh : public Mesh
{
public:
    int vertexCount() const override { return 4; }
};

// Gives universe before address, as in 2:20, the opposite order to the arguments of CDmxAddr.
QString PropertiesFixtures_address(const CKoFixture *fixture)
{
    return QStringLiteral("%1:%2").arg(fixture->dmxAddr().universe).arg(fixture->dmxAddr().address);
}

} // namespace

// The fixtures panel shows the last selected fixture and changes every
// selected one, one undo step an edit.
class tst_PropertiesFixtures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void addressEdits_data();
    void addressEdits();
    void patchedBox();
    void invertOnlyItsOwnSetting_data();
    void invertOnlyItsOwnSetting();
    void filterColorReset();
    void cancelledColorPushesNothing();
    void profileName_data();
    void profileName();
    void selectionShowsAndHides();
    void modelPartStandsForItsFixture();
    void transformEventsDuringDrag();
    void commandAppliesItsKindOnly();
    void buildingMakesNoProject();

private:
    CKoFixture *makeFixture(int universe, int address);
    void typeValue(CFloatSpinBox *box, const QString &text);

    CKoProject *m_project = nullptr;
    QWidget *m_window = nullptr;
    // A child of m_window, which deletes it; cleanup() just clears this pointer.
    CPropertiesFixtures *m_panel = nullptr;
    CCamera m_camera;
    // Owns the profiles that fixtures point to, so cleanup() clears it after the project and its
    // fixtures are gone.
    std::vector<std::unique_ptr<CFPXFixture>> m_profiles;
};

void tst_PropertiesFixtures::initTestCase()
{
    QtVexCore::instance()->setCoreBuilder(new QtKo_VexCoreBuilder);
    CKoFixture::installFactories();
    CEngine::instance()->setCamera(&m_camera);
    CKoProject::setModelLoader([](const QString &, bool) -> Mesh * { return new PropertiesFixturesMesh; });
}

void tst_PropertiesFixtures::init()
{
    undoStackClear();
    m_project = new CKoProject;
    CKoProject::setInstance(m_project);
    // The drag flag is global and makes the panel skip updates, so one left on by a test that
    // stopped early would spoil the next.
    SGizmoState::instance().dragging = false;
    m_window = new QWidget;
    m_panel = new CPropertiesFixtures(m_window);
    m_window->resize(300, 300);
    m_window->show();
    QApplication::setActiveWindow(m_window);
    // The typed edits need keyboard focus, which requires an active window.
    QVERIFY(QTest::qWaitForWindowActive(m_window));
}

void tst_PropertiesFixtures::cleanup()
{
    // The window goes first and takes the panel with it, then the undo commands, then the project
    // whose fixtures both refer to.
    delete m_window;
    m_window = nullptr;
    m_panel = nullptr;
    undoStackClear();
    delete CKoProject::instance();
    m_project = nullptr;
    m_profiles.clear();
    SGizmoState::instance().dragging = false;
}

void tst_PropertiesFixtures::cleanupTestCase()
{
    // The engine has a pointer to m_camera, so it is cleared before the engine is deleted and
    // before the member goes away.
    CEngine::instance()->setCamera(nullptr);
    delete CEngine::instance();
    QtKo_VexCoreBuilder::setSceneFactories(nullptr, nullptr);
    QtVexCore::instance()->setCoreBuilder(nullptr);
    CKoProject::setModelLoader(nullptr);
}

CKoFixture *tst_PropertiesFixtures::makeFixture(int universe, int address)
{
    auto *fixture = new CKoFixture;
    // CDmxAddr takes the address first and the universe second, the reverse of this method's
    // parameters.
    fixture->setAddress(CDmxAddr(quint16(address), quint16(universe)));
    m_project->addObjectTree(fixture);
    return fixture;
}

void tst_PropertiesFixtures::typeValue(CFloatSpinBox *box, const QString &text)
{
    // Return commits the entry, and the typed text is expected to replace the shown value: 100
    // typed over 20 gives 100.
    box->setFocus();
    QTest::keyClicks(box, text);
    QTest::keyClick(box, Qt::Key_Return);
}

void tst_PropertiesFixtures::addressEdits_data()
{
    QTest::addColumn<bool>("universe");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    // The fixtures start at 1:1 and 2:20. An edited address overwrites the address of both and
    // leaves their universes 1 and 2 alone.
    QTest::newRow("address: all on it, each in its universe") << false << "100" << "1:100" << "2:100";
    // An edited universe does the reverse: both move to universe 3 and keep the addresses 1 and
    // 20.
    QTest::newRow("universe: all in it, each at its address") << true << "3" << "3:1" << "3:20";
}

void tst_PropertiesFixtures::addressEdits()
{
    QFETCH(bool, universe);
    QFETCH(QString, typed);
    QFETCH(QString, first);
    QFETCH(QString, second);

    CKoFixture *a = makeFixture(1, 1);
    CKoFixture *b = makeFixture(2, 20);
    a->setSelected(true, true);
    b->setSelected(true, true);
    QVERIFY(!m_panel->isHidden());
    // The fields show b, at 2:20, since it was selected last.
    QCOMPARE(m_panel->addressBox()->value(), 20.0);
    QCOMPARE(m_panel->universeBox()->value(), 2.0);
    typeValue(universe ? m_panel->universeBox() : m_panel->addressBox(), typed);
    QCOMPARE(PropertiesFixtures_address(a), first);
    QCOMPARE(PropertiesFixtures_address(b), second);
    QCOMPARE(undoStack()->count(), 1);
    QCOMPARE(undoStack()->text(0), QStringLiteral("Change fixture(s) address"));
    // Undo gives each fixture its own former address back, not one common value, and the fields
    // follow without a new selection.
    undoStack()->undo();
    QCOMPARE(PropertiesFixtures_address(a), QStringLiteral("1:1"));
    QCOMPARE(PropertiesFixtures_address(b), QStringLiteral("2:20"));
    QCOMPARE(m_panel->addressBox()->value(), 20.0);
    QCOMPARE(m_panel->universeBox()->value(), 2.0);
    undoStack()->redo();
    QCOMPARE(PropertiesFixtures_address(b), second);
}

void tst_PropertiesFixtures::patchedBox()
{
    CKoFixture *a = makeFixture(1, 1);
    CKoFixture *b = makeFixture(1, 20);
    a->setPatched(true);
    b->setPatched(false);
    a->setSelected(true, true);
    b->setSelected(true, true);
    // The box shows b, which is not patched, although a is.
    QVERIFY(!m_panel->patchedBox()->isChecked());
    // The click is aimed at the check mark near the left edge; the default, the middle of the
    // widget, can miss a box that is wider than its label.
    QTest::mouseClick(m_panel->patchedBox(), Qt::LeftButton, Qt::NoModifier, QPoint(6, m_panel->patchedBox()->height() / 2));
    QVERIFY(a->patched());
    QVERIFY(b->patched());
    QCOMPARE(undoStack()->count(), 1);
    QCOMPARE(undoStack()->text(0), QStringLiteral("Fixture(s) settings changed"));
    undoStack()->undo();
    // a was patched before the edit and stays so after the undo, while b goes back to unpatched.
    QVERIFY(a->patched());
    QVERIFY(!b->patched());
    QVERIFY(!m_panel->patchedBox()->isChecked());
}

void tst_PropertiesFixtures::invertOnlyItsOwnSetting_data()
{
    QTest::addColumn<bool>("pan");
    QTest::newRow("pan") << true;
    QTest::newRow("tilt") << false;
}

// The other inversion and the address of each fixture stay its own.
void tst_PropertiesFixtures::invertOnlyItsOwnSetting()
{
    QFETCH(bool, pan);

    CKoFixture *a = makeFixture(1, 1);
    CKoFixture *b = makeFixture(1, 20);
    // The inversion that is not being tested is set on a alone, so copying the whole state of one
    // fixture to the other would show.
    if (pan)
        a->setInvertTilt(true);
    else
        a->setInvertPan(true);
    a->setSelected(true, true);
    b->setSelected(true, true);
    QCheckBox *box = pan ? m_panel->invertPanBox() : m_panel->invertTiltBox();
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
    QCOMPARE(undoStack()->count(), 1);
    for (CKoFixture *fixture : {a, b})
        QVERIFY(pan ? fixture->invertPan() : fixture->invertTilt());
    // a keeps its other inversion and b does not gain it, although both went through the same
    // edit.
    QVERIFY(pan ? a->invertTilt() : a->invertPan());
    QVERIFY(pan ? !b->invertTilt() : !b->invertPan());
    QCOMPARE(PropertiesFixtures_address(a), QStringLiteral("1:1"));
    QCOMPARE(PropertiesFixtures_address(b), QStringLiteral("1:20"));
    undoStack()->undo();
    QVERIFY(!b->invertPan() && !b->invertTilt());
    // After the undo a has just the inversion it was given at the start, and b has none.
    QVERIFY(pan ? (!a->invertPan() && a->invertTilt()) : (a->invertPan() && !a->invertTilt()));
}

void tst_PropertiesFixtures::filterColorReset()
{
    CKoFixture *a = makeFixture(1, 1);
    CKoFixture *b = makeFixture(1, 20);
    a->setFilterColor(QColor(0, 0, 255));
    b->setFilterColor(QColor(255, 0, 0));
    a->setSelected(true, true);
    b->setSelected(true, true);
    // The button's text is the colour of b, the fixture selected last, and not the blue of a.
    QCOMPARE(m_panel->colorButton()->text(), QStringLiteral("#ff0000"));
    QVERIFY(m_panel->colorResetButton()->isEnabled());
    QTest::mouseClick(m_panel->colorResetButton(), Qt::LeftButton);
    // Transparent stands for no filter: the button then shows dots and there is nothing left to
    // reset.
    QCOMPARE(a->filterColor(), QColor(Qt::transparent));
    QCOMPARE(b->filterColor(), QColor(Qt::transparent));
    QCOMPARE(m_panel->colorButton()->text(), QStringLiteral("..."));
    QVERIFY(!m_panel->colorResetButton()->isEnabled());
    // A colour can still be chosen after the reset; just the reset button is turned off.
    QVERIFY(m_panel->colorButton()->isEnabled());
    QCOMPARE(undoStack()->count(), 1);
    undoStack()->undo();
    // Both colours come back as they were, blue for a and red for b, and the button shows red
    // again.
    QCOMPARE(a->filterColor(), QColor(0, 0, 255));
    QCOMPARE(m_panel->colorButton()->text(), QStringLiteral("#ff0000"));
}

void tst_PropertiesFixtures::cancelledColorPushesNothing()
{
    CKoFixture *a = makeFixture(1, 1);
    a->setFilterColor(QColor(0, 255, 0));
    a->setSelected(true, true);
    bool asked = false;
    QTimer cancelling;
    // The click below blocks in the modal colour dialog, so a timer running inside its event loop
    // has to look at it and reject it.
    connect(&cancelling, &QTimer::timeout, this, [&] {
        if (auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget())) {
            asked = true;
            QCOMPARE(dialog->currentColor(), QColor(0, 255, 0));
            dialog->reject();
        }
    });
    cancelling.start(10);
    QTest::mouseClick(m_panel->colorButton(), Qt::LeftButton);
    cancelling.stop();
    // Proves that the dialog did open; without it the test would also pass if the click had done
    // nothing.
    QVERIFY(asked);
    QCOMPARE(undoStack()->count(), 0);
    QCOMPARE(a->filterColor(), QColor(0, 255, 0));
}

void tst_PropertiesFixtures::profileName_data()
{
    QTest::addColumn<int>("modes");
    QTest::addColumn<QString>("text");

    QTest::newRow("one mode") << 1 << "Spot575";
    // The current mode is added in brackets when there is more than one to choose from; a single
    // mode is left out.
    QTest::newRow("three modes, the first current") << 3 << "Spot575 (Mode 1)";
}

void tst_PropertiesFixtures::profileName()
{
    QFETCH(int, modes);
    QFETCH(QString, text);

    m_profiles.push_back(std::make_unique<CFPXFixture>());
    CFPXFixture *profile = m_profiles.back().get();
    // The label takes the name from the file's base name, without folder and extension.
    profile->setPath(QStringLiteral("/library/Brand/Spot575.fpx2"));
    for (int i = 0; i < modes; ++i)
        profile->addMode(new CFPXMode);
    CKoFixture *fixture = makeFixture(1, 1);
    fixture->setProfile(profile);
    fixture->setSelected(true, true);
    QCOMPARE(m_panel->fixtureLabel()->text(), text);
}

void tst_PropertiesFixtures::selectionShowsAndHides()
{
    CKoFixture *a = makeFixture(1, 1);
    CKoFixture *b = makeFixture(1, 20);
    CKoObject *box = m_project->addObject3D(QStringLiteral("box.3ds"));
    QVERIFY(m_panel->isHidden());
    a->setSelected(true, true);
    b->setSelected(true, true);
    QVERIFY(!m_panel->isHidden());
    box->setSelected(true, true);
    // One 3D object in the selection is enough to hide the panel and empty its list, although both
    // fixtures are still selected.
    QVERIFY(m_panel->isHidden());
    QVERIFY(m_panel->selectedFixtures().isEmpty());
    // Selecting a again while the 3D object is still selected brings the panel back. The list was
    // emptied before, so it now holds a alone: b, though still selected, has not been reported
    // again.
    a->setSelected(false, true);
    a->setSelected(true, true);
    QVERIFY(!m_panel->isHidden());
    QCOMPARE(m_panel->selectedFixtures(), QList<CKoFixture *>{a});
    QCOMPARE(m_panel->addressBox()->value(), 1.0);
    a->setSelected(false, true);
    // The last fixture in the list has left, so the panel hides.
    QVERIFY(m_panel->isHidden());
}

// A model part never enters the list itself: its fixture does, once.
void tst_PropertiesFixtures::modelPartStandsForItsFixture()
{
    CKoFixture *fixture = makeFixture(4, 30);
    auto *part = new CKoObject;
    part->setType(CKoObject::MotorType);
    part->setOwnerFixture(fixture);
    part->setParent(fixture);
    // The fixture itself is not selected yet; the panel reaches it through the owner of the part.
    part->setSelected(true, true);
    QCOMPARE(m_panel->selectedFixtures(), QList<CKoFixture *>{fixture});
    // Now the part and its fixture are both selected, and the list must still name the fixture a
    // single time.
    fixture->setSelected(true, true);
    QCOMPARE(m_panel->selectedFixtures(), QList<CKoFixture *>{fixture});
    QCOMPARE(m_panel->addressBox()->value(), 30.0);
    // The edit lands on the fixture: 4:30 becomes 4:7.
    typeValue(m_panel->addressBox(), QStringLiteral("7"));
    QCOMPARE(PropertiesFixtures_address(fixture), QStringLiteral("4:7"));
    QCOMPARE(CPropertiesFixtures::fixtureOf(part), fixture);
}

void tst_PropertiesFixtures::transformEventsDuringDrag()
{
    CKoFixture *a = makeFixture(1, 1);
    a->setSelected(true, true);
    // Set past the panel and the undo stack, so the field still shows 1 until an event makes the
    // panel read the fixture again.
    a->setAddress(CDmxAddr(44, 1));
    SGizmoState::instance().dragging = true;
    // During a drag the geometry event is ignored, which spares the panel a refresh for each step
    // of the mouse; the field stays at 1.
    INodeObserver::notifyAll(a, INodeObserver::GeometryChanged);
    QCOMPARE(m_panel->addressBox()->value(), 1.0);
    SGizmoState::instance().dragging = false;
    // The same event with the drag over refreshes the field to 44.
    INodeObserver::notifyAll(a, INodeObserver::GeometryChanged);
    QCOMPARE(m_panel->addressBox()->value(), 44.0);
    QCOMPARE(undoStack()->count(), 0);
}

// Redo sets only the setting of its kind over each fixture's own; undo puts
// every setting back; both tell the observers of each fixture.
void tst_PropertiesFixtures::commandAppliesItsKindOnly()
{
    CKoFixture *a = makeFixture(2, 5);
    CKoFixture *b = makeFixture(3, 9);
    b->setInvertPan(true);
    SFixtureSettings settings = SFixtureSettings::of(a);
    // The kind decides what is applied. The address 7:100 and the pan inversion set below differ
    // from those of b, so they would show if redo took over more than the colour.
    settings.kind = eFixtureSetting::FilterColor;
    settings.filterColor = QColor(10, 20, 30);
    settings.address = CDmxAddr(100, 7);
    settings.invertPan = false;
    ChangeFixtureSettingsCommand command(QList<CKoFixture *>{a, b}, settings);
    QCOMPARE(command.text(), QStringLiteral("Fixture(s) settings changed"));
    PropertiesFixturesEvents events;
    // Called directly rather than by pushing, so that the events of redo and undo can be told
    // apart.
    command.redo();
    QCOMPARE(events.nodes, (QList<CKoObject *>{a, b}));
    QCOMPARE(b->filterColor(), QColor(10, 20, 30));
    QCOMPARE(PropertiesFixtures_address(b), QStringLiteral("3:9"));
    // b had its pan inverted before, and the false in the settings must not reach it.
    QVERIFY(b->invertPan());
    // A setting changed meanwhile by other means is put back too.
    b->setAddress(CDmxAddr(44, 4));
    // Empties the list so that the comparison after the undo sees that call's events and not those
    // of redo or of the address change.
    events.nodes.clear();
    command.undo();
    QCOMPARE(events.nodes, (QList<CKoObject *>{a, b}));
    QCOMPARE(b->filterColor(), QColor(Qt::transparent));
    // b was moved to 4:44 after the redo, yet returns to 3:9: undo restores the whole saved state
    // and not just the colour.
    QCOMPARE(PropertiesFixtures_address(b), QStringLiteral("3:9"));
    QVERIFY(b->invertPan());

    // The form for a single fixture must give the same kind of list, with one entry.
    ChangeFixtureSettingsCommand single(a, settings);
    QCOMPARE(single.fixtures(), QList<CKoFixture *>{a});
}

// The controller's program builds Korvo2's window too: a panel that made a
// project of its own would drop the show current there.
void tst_PropertiesFixtures::buildingMakesNoProject()
{
    // Removes the project made by init(), so that a show found after the panel is built could have
    // come from the panel alone.
    delete CKoProject::instance();
    m_project = nullptr;
    QVERIFY(!CShow::instance());
    CPropertiesFixtures panel;
    QVERIFY(!CShow::instance());
    QVERIFY(panel.selectedFixtures().isEmpty());
    // The limit of the universe field comes from the static count, so it is right even without a
    // project.
    QCOMPARE(panel.universeBox()->maximum(), double(CFixtureAddr::universeCount()));
}

ZEN_TEST_MAIN(tst_PropertiesFixtures)
#include "tst_PropertiesFixtures.moc"
