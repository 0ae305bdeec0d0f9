/*
 * Applies the project's layouts, the import of plan positions and the controller's link records to
 * small sets of objects, and compares places, rotations and undo entries with tables. A fresh
 * project, an empty undo stack and a zero pivot are set up before every row, since the expected
 * numbers and counts start from there. makeObjects() or makeFixtures() fills the project, the test
 * calls the method in question, and the places are compared within a small tolerance. Fixtures are
 * created through a separate undo stack, so the shared one holds only what the tested call pushed.
 */
#include "AddFixtureObjectCommand.h"
#include "CCamera.h"
#include "CEngine.h"
#include "CGizmo.h"
#include "CKoFixture.h"
#include "CKoLight.h"
#include "CKoProject.h"
#include "Ko_Builders.h"
#include "Mesh.h"
#include "ProfileLibrary.h"
#include "QVexUndoCommand.h"
#include "QtVexCore.h"
#include "SceneTestRig.h"
#include "ZenTestMain.h"

#include "CFPXFixture.h"
#include "Zov3E2Records.h"

#include <QDir>
#include <QUndoStack>
#include <QtTest>

#include <cstring>

namespace {

using Places = QVector<QVector3D>;

// The model loader returns this mesh whatever path it is given, so the fixtures are built without
// model files.
class KoLayoutsMesh : public Mesh
{
public:
    int vertexCount() const override { return 4; }
};

// Compares by distance, because places that come from sines and cosines are not exact: 100 times
// the cosine of 90 degrees gives a few millionths in float, not 0. The same limit serves for
// rotations in degrees.
bool KoLayouts_near(const QVector3D &a, const QVector3D &b)
{
    return (a - b).length() < 1e-3f;
}

// Writes the places found as "(10, 0, 0) (17, 0, 0)" for the message of a failed check.
QString KoLayouts_text(const Places &places)
{
    QStringList parts;
    for (const QVector3D &p : places)
        parts << QStringLiteral("(%1, %2, %3)").arg(double(p.x())).arg(double(p.y())).arg(double(p.z()));
    return parts.join(QLatin1Char(' '));
}

// Order counts: the same places given to other objects are a difference. The sizes are compared
// first, which keeps b.at(i) within range.
bool KoLayouts_same(const Places &a, const Places &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (!KoLayouts_near(a.at(i), b.at(i)))
            return false;
    return true;
}

// Every field except the position and its flag is zero. The "equal position" row shows that these
// zeros do not count as a change, so a true result from applyLinkEntry() comes from the position
// or the flag.
zov3e2::SFixtureEntry KoLayouts_entry(int x, int y, bool valid)
{
    zov3e2::SFixtureEntry entry;
    std::memset(static_cast<void *>(&entry), 0, sizeof(entry));
    entry.x = x;
    entry.y = y;
    entry.valid = valid ? 1 : 0;
    return entry;
}

} // namespace

// The layouts place the objects given, in order, and are undone in one
// step; the controller's plan positions reach the fixtures.
class tst_KoLayouts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void layouts_data();
    void layouts();
    void importPositionsFromPlan_data();
    void importPositionsFromPlan();
    void folderAloneCentresOnObjects();
    void linkEntryPlanPosition_data();
    void linkEntryPlanPosition();
    void linkPositionsPlaceBeams_data();
    void linkPositionsPlaceBeams();
    void profileRefreshKeepsSize();

private:
    QList<CKoObject *> makeObjects(int count);
    QList<CKoObject *> makeFixtures(const QString &profilePath, int count);

    // The same object as CKoProject::instance(), through which cleanup() deletes it.
    CKoProject *m_project = nullptr;
    // The engine holds a pointer to this camera from initTestCase() until cleanupTestCase() takes
    // it back.
    CCamera m_camera;
};

void tst_KoLayouts::initTestCase()
{
    setProfileLibraryPathOverride(QDir(QStringLiteral(ZEN_TEST_BUILD "/Tessary")).absolutePath() + QLatin1Char('/'));
    QtVexCore::instance()->setCoreBuilder(new QtKo_VexCoreBuilder);
    CKoFixture::installFactories();
    CEngine::instance()->setCamera(&m_camera);
    CKoProject::setModelLoader([](const QString &, bool) -> Mesh * { return new KoLayoutsMesh; });
    CKoProject::setMissingFileQuestion([](const QString &, bool) { return QString(); });
}

void tst_KoLayouts::init()
{
    undoStackClear();
    m_project = new CKoProject;
    CKoProject::setInstance(m_project);
    // The pivot is global and outlives the project. folderAloneCentresOnObjects() leaves it at
    // (-7, -7, -7), which layoutCentre() would hand on to a later test.
    SGizmoState::instance().rotationPivot = QVector3D();
}

void tst_KoLayouts::cleanup()
{
    // The commands act on objects of the project, so they go before it does.
    undoStackClear();
    delete CKoProject::instance();
    m_project = nullptr;
}

void tst_KoLayouts::cleanupTestCase()
{
    // The engine lets go of the camera before it is deleted, and the static hooks are then emptied
    // so that nothing set here outlasts the test.
    CEngine::instance()->setCamera(nullptr);
    delete CEngine::instance();
    QtKo_VexCoreBuilder::setSceneFactories(nullptr, nullptr);
    QtVexCore::instance()->setCoreBuilder(nullptr);
    setProfileLibraryPathOverride(QString());
    CKoProject::setModelLoader(nullptr);
    CKoProject::setMissingFileQuestion(nullptr);
}

// Object i starts at (10 + 7 i, 0, 0), turned (5, 0, 0).
QList<CKoObject *> tst_KoLayouts::makeObjects(int count)
{
    QList<CKoObject *> objects;
    for (int i = 0; i < count; ++i) {
        auto *object = new CKoObject;
        object->setName(QStringLiteral("o%1").arg(i));
        object->setPosition(QVector3D(10.0f + 7.0f * float(i), 0.0f, 0.0f));
        // A turn other than zero lets the tables tell a layout that keeps the rotation, (5, 0, 0),
        // from one that resets it to (0, 0, 0).
        object->setRotation(QVector3D(5.0f, 0.0f, 0.0f));
        m_project->addObjectTree(object);
        objects.append(object);
    }
    return objects;
}

QList<CKoObject *> tst_KoLayouts::makeFixtures(const QString &profilePath, int count)
{
    // An unknown profile gives an empty list, which the callers catch by comparing the size before
    // they use a fixture.
    CFPXFixture *profile = m_project->GetProfile(profilePath, 0);
    if (!profile)
        return {};
    // A stack of its own keeps this command off the shared undoStack(), where the tests expect no
    // entry or exactly one.
    QUndoStack stack;
    auto *command = new AddFixtureObjectCommand(profile, CDmxAddr(1, 1), 1, count);
    // push() runs the command's redo(), so the fixtures exist from here on. They are copied out
    // before the stack is cleared, because clearing deletes the command.
    stack.push(command);
    QList<CKoObject *> fixtures;
    for (CKoFixture *fixture : command->fixtures())
        fixtures.append(fixture);
    // The stack ends here; the fixtures stay with the project.
    stack.clear();
    return fixtures;
}

void tst_KoLayouts::layouts_data()
{
    QTest::addColumn<QString>("layout");
    QTest::addColumn<int>("count");
    // The meaning depends on the layout. A circle has a radius for each of X, Y and Z, with -1 for
    // an axis not used; a line has three lengths or angles, a mode and a centring flag; a matrix
    // has columns, rows and three extents; a rectangle has width and depth.
    QTest::addColumn<QVector<float>>("args");
    QTest::addColumn<int>("locked");
    // The undo text expected; empty means that the layout must push no command at all.
    QTest::addColumn<QString>("text");
    QTest::addColumn<Places>("positions");
    QTest::addColumn<Places>("rotations");

    const QVector3D turned(5, 0, 0);
    // The places makeObjects() gives, 10 + 7 i for i from 0 to 5. Rows whose objects stay put take
    // the first few of them.
    const Places start{{10, 0, 0}, {17, 0, 0}, {24, 0, 0}, {31, 0, 0}, {38, 0, 0}, {45, 0, 0}};
    // Four objects stand 360 / 4 = 90 degrees apart, beginning on +X and going toward +Z. A circle
    // about Y keeps each object's own rotation.
    QTest::newRow("circle about Y on four") << "circle" << 4 << QVector<float>{-1, 100, -1} << -1
                                            << "Circle position changed"
                                            << Places{{100, 0, 0}, {0, 0, 100}, {-100, 0, 0}, {0, 0, -100}}
                                            << Places(4, turned);
    // The circle begins on +Y and goes toward +Z, and here the rotation is reset to zero.
    QTest::newRow("circle about X is upright and unturned")
        << "circle" << 4 << QVector<float>{50, -1, -1} << -1 << "Circle position changed"
        << Places{{0, 50, 0}, {0, 0, 50}, {0, -50, 0}, {0, 0, -50}} << Places(4, QVector3D());
    // The turn about Y is the negative of the angle of the place: the third object, at 180
    // degrees, gets -180. The value is not brought into another range, so the fourth has -270 and
    // not 90.
    QTest::newRow("facing circle turns with the place")
        << "facing" << 4 << QVector<float>{-1, 100, -1} << -1 << "Circle position changed"
        << Places{{100, 0, 0}, {0, 0, 100}, {-100, 0, 0}, {0, 0, -100}}
        << Places{{0, 0, 0}, {0, -90, 0}, {0, -180, 0}, {0, -270, 0}};
    // About Z the turn has the sign of the angle: the second of two objects stands at 180 degrees
    // and gets +180.
    QTest::newRow("facing circle about Z") << "facing" << 2 << QVector<float>{-1, -1, 10} << -1
                                           << "Circle position changed" << Places{{10, 0, 0}, {-10, 0, 0}}
                                           << Places{{0, 0, 0}, {0, 0, 180}};
    QTest::newRow("circle of one does nothing") << "circle" << 1 << QVector<float>{-1, 100, -1} << -1 << ""
                                                << start.mid(0, 1) << Places(1, turned);
    QTest::newRow("circle with no radius does nothing") << "circle" << 3 << QVector<float>{-1, -1, -1} << -1 << ""
                                                        << start.mid(0, 3) << Places(3, turned);
    // Mode 0 spreads the length over the gaps: 200 / (3 - 1) = 100, added to the first object's x
    // of 10.
    QTest::newRow("line of 3, whole length, from the first")
        << "line" << 3 << QVector<float>{200, 0, 0, 0, 0} << -1 << "Line position changed"
        << Places{{10, 0, 0}, {110, 0, 0}, {210, 0, 0}} << Places(3, turned);
    // Mode 1 takes 50 as the step itself. Centring goes back by half of 4 * 50, not of the three
    // gaps, so the line begins at -100 and ends at 50.
    QTest::newRow("line of 4, step, centred") << "line" << 4 << QVector<float>{50, 0, 0, 1, 1} << -1
                                              << "Line position changed"
                                              << Places{{-100, 0, 0}, {-50, 0, 0}, {0, 0, 0}, {50, 0, 0}}
                                              << Places(4, turned);
    // Mode 2 turns instead of moving: 90 / (4 - 1) = 30 degrees more for each object, while the
    // places and the 5 degrees about X stay.
    QTest::newRow("line ramp turns 30 per object in place")
        << "line" << 4 << QVector<float>{0, 90, 0, 2, 0} << -1 << "Line position changed" << start.mid(0, 4)
        << Places{{5, 0, 0}, {5, 30, 0}, {5, 60, 0}, {5, 90, 0}};
    QTest::newRow("line of one does nothing") << "line" << 1 << QVector<float>{200, 0, 0, 0, 0} << -1 << ""
                                              << start.mid(0, 1) << Places(1, turned);
    // The locked second object stays at 17 but still takes its slot in the line, so the third goes
    // to 210 as if nothing were locked.
    QTest::newRow("locked object keeps its place")
        << "line" << 3 << QVector<float>{200, 0, 0, 0, 0} << 1 << "Line position changed"
        << Places{{10, 0, 0}, {17, 0, 0}, {210, 0, 0}} << Places(3, turned);
    // Columns run along X and rows along Z, both centred: 200 / (3 - 1) = 100 between columns, 100
    // between the two rows. The objects fill one row after the other and lose their rotation.
    QTest::newRow("matrix 3 x 2") << "matrix" << 6 << QVector<float>{3, 2, 200, 0, 100} << -1
                                  << "Matrix position changed"
                                  << Places{{-100, 0, -50}, {0, 0, -50}, {100, 0, -50},
                                            {-100, 0, 50},  {0, 0, 50},  {100, 0, 50}}
                                  << Places(6, QVector3D());
    QTest::newRow("matrix cells past the list stay empty")
        << "matrix" << 4 << QVector<float>{3, 2, 200, 0, 100} << -1 << "Matrix position changed"
        << Places{{-100, 0, -50}, {0, 0, -50}, {100, 0, -50}, {-100, 0, 50}} << Places(4, QVector3D());
    // Two cells take two objects; the third keeps both its place, 24, and its rotation.
    QTest::newRow("matrix objects past the cells stay")
        << "matrix" << 3 << QVector<float>{2, 1, 100, 0, 0} << -1 << "Matrix position changed"
        << Places{{-50, 0, 0}, {50, 0, 0}, {24, 0, 0}} << Places{{0, 0, 0}, {0, 0, 0}, turned};
    // Less than one column and a huge number of rows: the layout must still return soon, and it
    // places only the first object.
    QTest::newRow("matrix finer than a column a row still ends")
        << "matrix" << 3 << QVector<float>{0.001f, 1e9f, 0, 0, 0} << -1 << "Matrix position changed"
        << Places{{0, 0, 0}, {17, 0, 0}, {24, 0, 0}} << Places{{0, 0, 0}, turned, turned};
    // Each side begins on its corner and leaves the end corner to the next side. Five objects are
    // one per side and one over, which goes to the first side and stands halfway, at x = 0.
    QTest::newRow("rectangle of 5 takes 2, 1, 1, 1")
        << "rectangle" << 5 << QVector<float>{200, 100} << -1 << "Rectangle position changed"
        << Places{{-100, 0, -50}, {0, 0, -50}, {100, 0, -50}, {100, 0, 50}, {-100, 0, 50}}
        << Places(5, QVector3D());
    QTest::newRow("rectangle of 4 on the corners")
        << "rectangle" << 4 << QVector<float>{200, 100} << -1 << "Rectangle position changed"
        << Places{{-100, 0, -50}, {100, 0, -50}, {100, 0, 50}, {-100, 0, 50}} << Places(4, QVector3D());
    // With two objects over, the first and the third side get one each, so the long sides both
    // have a middle object.
    QTest::newRow("rectangle of 6 takes 2, 1, 2, 1")
        << "rectangle" << 6 << QVector<float>{200, 100} << -1 << "Rectangle position changed"
        << Places{{-100, 0, -50}, {0, 0, -50}, {100, 0, -50}, {100, 0, 50}, {0, 0, 50}, {-100, 0, 50}}
        << Places(6, QVector3D());
    QTest::newRow("rectangle of none does nothing") << "rectangle" << 0 << QVector<float>{200, 100} << -1 << ""
                                                    << Places() << Places();
}

void tst_KoLayouts::layouts()
{
    QFETCH(QString, layout);
    QFETCH(int, count);
    QFETCH(QVector<float>, args);
    QFETCH(int, locked);
    QFETCH(QString, text);
    QFETCH(Places, positions);
    QFETCH(Places, rotations);

    const QList<CKoObject *> objects = makeObjects(count);
    if (locked >= 0)
        objects.at(locked)->setLocked(true);
    // Read before the layout runs, for the comparison after undo.
    Places before;
    for (const CKoObject *object : objects)
        before.append(object->position());

    // The mode and the centring flag travel as floats in args and are turned back into int and
    // bool for the line.
    if (layout == QLatin1String("circle"))
        m_project->circlePositions(objects, args[0], args[1], args[2]);
    else if (layout == QLatin1String("facing"))
        m_project->circleFacingPositions(objects, args[0], args[1], args[2]);
    else if (layout == QLatin1String("line"))
        m_project->linePositions(objects, args[0], args[1], args[2], int(args[3]), args[4] != 0.0f);
    else if (layout == QLatin1String("matrix"))
        m_project->matrixPositions(objects, args[0], args[1], args[2], args[3], args[4]);
    else if (layout == QLatin1String("rectangle"))
        m_project->rectanglePositions(objects, args[0], args[1]);

    Places placed;
    Places turned;
    for (const CKoObject *object : objects) {
        placed.append(object->position());
        turned.append(object->rotation());
    }
    QVERIFY2(KoLayouts_same(placed, positions), qPrintable(KoLayouts_text(placed)));
    QVERIFY2(KoLayouts_same(turned, rotations), qPrintable(KoLayouts_text(turned)));

    QUndoStack *stack = undoStack();
    if (text.isEmpty()) {
        QCOMPARE(stack->count(), 0);
        return;
    }
    // One command for the whole list, however many objects were placed, so a single undo() must
    // bring all of them back.
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), text);
    stack->undo();
    Places back;
    for (const CKoObject *object : objects)
        back.append(object->position());
    QVERIFY2(KoLayouts_same(back, before), qPrintable(KoLayouts_text(back)));
}

void tst_KoLayouts::importPositionsFromPlan_data()
{
    QTest::addColumn<QVector<QPoint>>("plan");
    // Index of the fixture that gets no plan position, or -1 when all have one.
    QTest::addColumn<int>("without");
    QTest::addColumn<Places>("positions");
    // The height every imported fixture is expected at, whatever its place on the plan.
    const float height = 1000.0f / 3.0f;
    // The middle of the plan, (50, 20), becomes the origin: x is 0 - 50 = -50 for the first
    // fixture, and z is 20 - 0 = 20 because the plan's y is turned round.
    QTest::newRow("plan 0..100 to -50..50") << QVector<QPoint>{{0, 0}, {50, 20}, {100, 40}} << -1
                                           << Places{{-50, height, 20}, {0, height, 0}, {50, height, -20}};
    // The middle is (10, 200), so y = 100 gives z = 100 and y = 300 gives z = -100.
    QTest::newRow("plan y runs toward negative Z") << QVector<QPoint>{{10, 100}, {10, 300}} << -1
                                                   << Places{{0, height, 100}, {0, height, -100}};
    // The import is all or nothing: one fixture without a plan position keeps the others where
    // they are too. Empty positions stand for that outcome.
    QTest::newRow("one object without plan position: nothing")
        << QVector<QPoint>{{0, 0}, {50, 20}, {100, 40}} << 1 << Places();
    QTest::newRow("the first without plan position: nothing") << QVector<QPoint>{{0, 0}, {50, 20}} << 0
                                                              << Places();
}

void tst_KoLayouts::importPositionsFromPlan()
{
    QFETCH(QVector<QPoint>, plan);
    QFETCH(int, without);
    QFETCH(Places, positions);
    const QList<CKoObject *> fixtures = makeFixtures(QStringLiteral("_test/PAR64.fpx2"), plan.size());
    QCOMPARE(fixtures.size(), plan.size());
    Places before;
    for (int i = 0; i < plan.size(); ++i) {
        auto *fixture = static_cast<CKoFixture *>(fixtures.at(i));
        if (i != without)
            fixture->setControllerPosition(float(plan.at(i).x()), float(plan.at(i).y()));
        before.append(fixture->position());
    }
    m_project->importPositions(fixtures, 5.0f, 5.0f);
    Places placed;
    for (const CKoObject *fixture : fixtures)
        placed.append(fixture->position());
    if (positions.isEmpty()) {
        QVERIFY2(KoLayouts_same(placed, before), qPrintable(KoLayouts_text(placed)));
        QCOMPARE(undoStack()->count(), 0);
        return;
    }
    QVERIFY2(KoLayouts_same(placed, positions), qPrintable(KoLayouts_text(placed)));
    QCOMPARE(undoStack()->count(), 1);
    QCOMPARE(undoStack()->text(0), QStringLiteral("Import position"));
}

void tst_KoLayouts::folderAloneCentresOnObjects()
{
    const QList<CKoObject *> objects = makeObjects(2);
    auto *folder = new CKoObject;
    folder->setName(QStringLiteral("layer"));
    m_project->addObjectTree(folder);
    objects.at(0)->setPosition(QVector3D(100, 0, 0));
    objects.at(1)->setPosition(QVector3D(300, 40, 0));
    m_project->updateTransforms();
    // A point that no average of the objects could give. With nothing selected, layoutCentre()
    // must return this pivot.
    SGizmoState::instance().rotationPivot = QVector3D(-7, -7, -7);
    QVERIFY(KoLayouts_near(m_project->layoutCentre(objects), QVector3D(-7, -7, -7)));
    // With only the folder selected, the centre comes from the objects instead: (100 + 300) / 2 =
    // 200 and (0 + 40) / 2 = 20.
    folder->setSelected(true, true);
    QCOMPARE(m_project->selection(), QList<CKoObject *>{folder});
    QVERIFY2(KoLayouts_near(m_project->layoutCentre(objects), QVector3D(200, 20, 0)),
             qPrintable(KoLayouts_text({m_project->layoutCentre(objects)})));
}

void tst_KoLayouts::linkEntryPlanPosition_data()
{
    QTest::addColumn<QString>("profile");
    // When set, the fixture holds (1, 2) before the entry arrives; "equal position" and the smoke
    // row refer to that.
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QPoint>("sent");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<bool>("after");
    // Looked at only when a position is expected to remain; the rows that end without one leave it
    // empty.
    QTest::addColumn<QPoint>("kept");
    QTest::newRow("first position") << "_test/PAR64.fpx2" << false << true << QPoint(3, 4) << true << true
                                    << QPoint(3, 4);
    QTest::newRow("equal position") << "_test/PAR64.fpx2" << true << true << QPoint(1, 2) << false << true
                                    << QPoint(1, 2);
    QTest::newRow("other position") << "_test/PAR64.fpx2" << true << true << QPoint(-5, 9) << true << true
                                    << QPoint(-5, 9);
    QTest::newRow("valid flag 0 clears it") << "_test/PAR64.fpx2" << true << false << QPoint(3, 4) << true
                                            << false << QPoint();
    QTest::newRow("valid flag 0 with none") << "_test/PAR64.fpx2" << false << false << QPoint(3, 4) << false
                                            << false << QPoint();
    // A par loses its position to a zero valid flag, but this profile keeps (1, 2) and reports no
    // change.
    QTest::newRow("smoke is left alone") << "_test/Smoke.fpx2" << true << false << QPoint(3, 4) << false << true
                                         << QPoint(1, 2);
}

void tst_KoLayouts::linkEntryPlanPosition()
{
    QFETCH(QString, profile);
    QFETCH(bool, stored);
    QFETCH(bool, valid);
    QFETCH(QPoint, sent);
    QFETCH(bool, changed);
    QFETCH(bool, after);
    QFETCH(QPoint, kept);
    const QList<CKoObject *> fixtures = makeFixtures(profile, 1);
    QCOMPARE(fixtures.size(), 1);
    auto *fixture = static_cast<CKoFixture *>(fixtures.first());
    if (stored)
        fixture->setControllerPosition(1, 2);
    QCOMPARE(fixture->applyLinkEntry(KoLayouts_entry(sent.x(), sent.y(), valid)), changed);
    // A null pointer means that the fixture has no plan position, so it is checked before the two
    // coordinates are read.
    QCOMPARE(fixture->controllerPosition() != nullptr, after);
    if (after) {
        QCOMPARE(fixture->controllerPosition()[0], float(kept.x()));
        QCOMPARE(fixture->controllerPosition()[1], float(kept.y()));
    }
}

void tst_KoLayouts::linkPositionsPlaceBeams_data()
{
    QTest::addColumn<QString>("profile");
    // Added to the fixture's own beam count in the record, so 1 makes a record that does not fit
    // the fixture.
    QTest::addColumn<int>("extraBeams");
    QTest::addColumn<bool>("placed");
    QTest::newRow("strip of as many beams") << "_test/Strip.fpx2" << 0 << true;
    QTest::newRow("strip, other beam count") << "_test/Strip.fpx2" << 1 << false;
    QTest::newRow("a par is no grid") << "_test/PAR64.fpx2" << 0 << false;
}

void tst_KoLayouts::linkPositionsPlaceBeams()
{
    QFETCH(QString, profile);
    QFETCH(int, extraBeams);
    QFETCH(bool, placed);
    const QList<CKoObject *> fixtures = makeFixtures(profile, 1);
    QCOMPARE(fixtures.size(), 1);
    auto *fixture = static_cast<CKoFixture *>(fixtures.first());
    // The grid places before the record, which must survive when the beams are not placed.
    QVector<QPoint> before;
    for (int i = 0; i < fixture->beamCount(); ++i)
        before.append(fixture->lightAt(i)->gridPosition());
    auto entry = std::make_unique<zov3e2::SFixturePosEntry>();
    std::memset(static_cast<void *>(entry.get()), 0, sizeof(*entry));
    entry->x = 12;
    entry->y = -3;
    entry->beamCount = quint32(fixture->beamCount() + extraBeams);
    for (int i = 0; i < int(entry->beamCount); ++i) {
        // Fractions are cut off, not rounded: 7.9 becomes 7 and 2.2 becomes 2, which is why the
        // check below expects 7 + i and 2.
        entry->beams[i].x = 7.9f + float(i);
        entry->beams[i].y = 2.2f;
    }
    // The result tells whether anything changed, so the same record applied again must give false.
    // The fixture's own position is taken in every row, even where the beams are not.
    QVERIFY(fixture->applyLinkPositions(*entry));
    QVERIFY(!fixture->applyLinkPositions(*entry));
    QCOMPARE(fixture->controllerPosition()[0], 12.0f);
    QCOMPARE(fixture->controllerPosition()[1], -3.0f);
    for (int i = 0; i < fixture->beamCount(); ++i)
        QCOMPARE(fixture->lightAt(i)->gridPosition(), placed ? QPoint(7 + i, 2) : before.at(i));
}

void tst_KoLayouts::profileRefreshKeepsSize()
{
    const QList<CKoObject *> fixtures = makeFixtures(QStringLiteral("_test/PAR64.fpx2"), 2);
    QCOMPARE(fixtures.size(), 2);
    auto *fixture = static_cast<CKoFixture *>(fixtures.first());
    fixture->setSize(QVector3D(80, 90, 70));
    // Read back from the fixture, so the test compares with the size it really holds after
    // setSize().
    const QVector3D kept = fixture->size();
    // Counts the fixtures' parts as well, which the refresh replaces.
    const int registered = m_project->allObjects().size();
    m_project->UpdateFixturesFPXData(fixture->profile());
    QVERIFY(KoLayouts_near(fixture->size(), kept));
    QVERIFY(m_project->koFixtures().contains(fixture));
    QVERIFY(fixture->hasChildren());
    // The new parts must be known to the project, not just hang below the fixture.
    for (const CKoObject *part : fixture->children())
        QVERIFY(m_project->allObjects().contains(const_cast<CKoObject *>(part)));
    // The old parts left the project: nothing is registered twice.
    QCOMPARE(m_project->allObjects().size(), registered);
    QCOMPARE(m_project->koFixtures().size(), 2);
}

ZEN_TEST_MAIN(tst_KoLayouts)

#include "tst_KoLayouts.moc"
