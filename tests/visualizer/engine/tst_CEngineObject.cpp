/*
 * Checks the engine objects that stand behind the model's nodes, against matrices, boxes and
 * angles worked out by hand. A test builds a few nodes or loads a rig, attaches engine objects
 * with CEngineObject::create, applies an identity transform from the top where placement matters,
 * then reads the world matrix, box, size or lens. Motors go in two stages: animate() turns DMX
 * values into a target angle, and step() moves the angle towards it one frame at a time. Meshes
 * here are bare boxes held by the test, so they must outlive their use by the engine object. The
 * project's dirty flag is shared state and is cleared before a test checks that a motor set it.
 */
#include "CKoObject3D.h"
#include "CKoProject.h"
#include "EngineObjectRig.h"
#include "Mesh.h"
#include "QVexApplication.h"
#include "ZenTestMain.h"

#include <QtTest>

#include <cmath>
#include <memory>

using namespace enginerig;

namespace {

// Uses an absolute distance because a relative compare such as qFuzzyCompare breaks down when a
// component is zero, as many here are.
bool fuzzyVector(const QVector3D &a, const QVector3D &b, float tolerance = 1e-3f)
{
    return (a - b).length() <= tolerance;
}

QString text(const QVector3D &v)
{
    return QStringLiteral("(%1, %2, %3)").arg(v.x()).arg(v.y()).arg(v.z());
}

// A mesh with only its box, which is all boxes and sizes read.
std::unique_ptr<Mesh> boxMesh(const QVector3D &center, const QVector3D &halfExtents)
{
    // The caller owns the mesh while engine objects get only the raw pointer, so keep the result
    // in a local for as long as a box is read.
    auto mesh = std::make_unique<Mesh>();
    mesh->bounds().center = center;
    mesh->bounds().halfExtents = halfExtents;
    return mesh;
}

// Each QMatrix4x4 call multiplies on the right, so a point is scaled first, then turned by b, then
// by a, and moved last. Swapping a and b gives a different matrix.
QMatrix4x4 trs(const QVector3D &position, const QQuaternion &a, const QQuaternion &b, const QVector3D &scale)
{
    QMatrix4x4 m;
    m.translate(position);
    m.rotate(a);
    m.rotate(b);
    m.scale(scale);
    return m;
}

} // namespace

// QTest runs the private slots in the order declared, and a slot ending in _data fills the rows
// for the slot it is named after. Each test builds its own nodes, so only the project instance
// carries over between them.
class tst_CEngineObject : public QObject
{
    Q_OBJECT

private slots:
    void transforms();
    void childrenFollowParents();
    void bounds();
    void sizeAndSetSize_data();
    void sizeAndSetSize();
    void panelLayoutBulbs();
    void lensLayout();
    void aimAt();
    void motorReadsDmx_data();
    void motorReadsDmx();
    void motorUnpatchedKeepsTarget();
    void motorMotion();
    void scannerJumps();
};

void tst_CEngineObject::transforms()
{
    const QVector3D position(10.0f, 20.0f, 30.0f);
    const QVector3D rotation(30.0f, 60.0f, 10.0f);
    const QVector3D offset(0.0f, 0.0f, 45.0f);
    const QVector3D scale(2.0f, 1.0f, 0.5f);

    // A plain node turns by its own orientation, not by the Euler form.
    CKoObject node;
    node.setPosition(position);
    node.setRotation(rotation);
    node.setRotationOffset(offset);
    node.setScale(scale);
    // A unit quaternion, 120 degrees about the (1, 1, 1) diagonal, which is far from the Euler
    // rotation set above. Using the wrong one of the two would show in the matrix.
    const QQuaternion own(0.5f, 0.5f, 0.5f, 0.5f);
    node.setOrientation(own);
    CEngineObject *object = CEngineObject::create(&node);
    // With an identity parent the world matrix is just the node's own transform.
    object->applyTransform(QMatrix4x4());
    QCOMPARE(object->worldMatrix(), trs(position, own, QQuaternion::fromEulerAngles(offset), scale));

    Rig rig;
    QVERIFY(rig.load(profile({channel(7)})));
    CKoLight *light = rig.light();
    light->setPosition(position);
    light->setRotation(rotation);
    light->setRotationOffset(offset);
    light->setScale(scale);
    // A light is the opposite case to the plain node: the orientation is set, yet the expected
    // matrix is built from the Euler rotation alone.
    light->setOrientation(own);
    light->engineObject()->applyTransform(QMatrix4x4());
    QCOMPARE(light->engineObject()->worldMatrix(), trs(position, QQuaternion::fromEulerAngles(rotation),
                                                       QQuaternion::fromEulerAngles(offset), scale));

    // The second member holds the Euler angles expected for the motor's second turn. For AxisY
    // that is (60, 30 + 25, 10) = (60, 55, 10); axis 0 matches no component, so the angle appears
    // nowhere.
    struct Case { int axis; QVector3D second; };
    const float angle = 25.0f;
    // The motor's second turn takes the rotation with x and y exchanged and
    // its angle on its axis; never the rotation offset.
    const Case cases[] = {
        {CKoMotor::AxisY, QVector3D(rotation.y(), rotation.x() + angle, rotation.z())},
        {CKoMotor::AxisX, QVector3D(rotation.y() + angle, rotation.x(), rotation.z())},
        {CKoMotor::AxisZ, QVector3D(rotation.y(), rotation.x(), rotation.z() + angle)},
        {0, QVector3D(rotation.y(), rotation.x(), rotation.z())},
    };
    for (const Case &c : cases) {
        CKoMotor motor;
        motor.setAxis(c.axis);
        // The range is opened first so that the 25 degrees set below lie inside it, whatever range
        // a new motor starts with.
        motor.setMinAngle(-180.0f);
        motor.setMaxAngle(180.0f);
        motor.setPosition(position);
        motor.setRotation(rotation);
        motor.setRotationOffset(offset);
        motor.setScale(scale);
        // The cast is unchecked: it relies on create() choosing the engine class from the type of
        // the model node.
        auto *engine = static_cast<CEngineMotor *>(CEngineObject::create(&motor));
        engine->setAngle(angle);
        engine->applyTransform(QMatrix4x4());
        QVERIFY2(qFuzzyCompare(engine->worldMatrix(), trs(position, QQuaternion::fromEulerAngles(rotation),
                                                          QQuaternion::fromEulerAngles(c.second), scale)),
                 qPrintable(QString::number(c.axis)));
    }
}

void tst_CEngineObject::childrenFollowParents()
{
    Rig rig;
    QVERIFY(rig.load(profile({channel(7)})));
    rig.fixture->setPosition(QVector3D(100.0f, 400.0f, 0.0f));
    rig.fixture->setRotation(QVector3D(0.0f, 90.0f, 0.0f));
    // One call on the root has to reach every level, as the checks below read the bulb and the
    // light without transforming them. The 90 degree turn makes a child's offset swing round, so a
    // lost parent rotation would show.
    rig.fixture->engineObject()->applyTransform(QMatrix4x4());
    // The bulb under the head: its parent's world matrix times its own place.
    CKoObject *bulb = rig.light()->parent();
    QVERIFY(bulb && bulb->parent());
    const QMatrix4x4 expected = bulb->parent()->engineObject()->worldMatrix()
        * trs(bulb->position(), bulb->orientation(), QQuaternion::fromEulerAngles(bulb->rotationOffset()),
              bulb->scale());
    QVERIFY(qFuzzyCompare(bulb->engineObject()->worldMatrix(), expected));
    // Column 3 is the translation. The fixture's own rotation must not disturb it.
    QVERIFY(fuzzyVector(rig.fixture->engineObject()->worldMatrix().column(3).toVector3D(),
                        QVector3D(100.0f, 400.0f, 0.0f)));
    QCOMPARE(rig.engineLight()->position(), rig.engineLight()->worldMatrix().column(3).toVector3D());
}

// In computeBounds the first argument includes the children and the second asks for world space.
// The tree is folder, wall, chair, with the folder moved by 100 in x and the wall doubled in
// scale.
void tst_CEngineObject::bounds()
{
    CKoObject folder;
    CKoObject3D wall;
    CKoObject3D chair;
    wall.setParent(&folder);
    chair.setParent(&wall);
    auto wallMesh = boxMesh(QVector3D(0.0f, 10.0f, 0.0f), QVector3D(5.0f, 10.0f, 1.0f));
    auto chairMesh = boxMesh(QVector3D(20.0f, 0.0f, 0.0f), QVector3D(1.0f, 1.0f, 1.0f));
    CEngineObject *folderObject = CEngineObject::create(&folder);
    CEngineObject *wallObject = CEngineObject::create(&wall, wallMesh.get());
    CEngineObject::create(&chair, chairMesh.get());
    folder.setPosition(QVector3D(100.0f, 0.0f, 0.0f));
    wall.setScale(QVector3D(2.0f, 2.0f, 2.0f));
    folderObject->applyTransform(QMatrix4x4());

    // The 3D form: the mesh box unscaled, children in the same frame.
    const CAabb local = wallObject->computeBounds(true, false);
    // The wall spans x -5 to 5 and y 0 to 20, the chair x 19 to 21 and y -1 to 1. Their union runs
    // from (-5, -1, -1) to (21, 20, 1), with neither the wall's scale nor the folder's position in
    // it.
    QVERIFY2(fuzzyVector(local.center - local.halfExtents, QVector3D(-5.0f, -1.0f, -1.0f)), qPrintable(text(local.center)));
    QVERIFY(fuzzyVector(local.center + local.halfExtents, QVector3D(21.0f, 20.0f, 1.0f)));
    const CAabb alone = wallObject->computeBounds(false, true);
    // Centre (0, 10, 0) doubled and moved by 100 gives (100, 20, 0), and the half extents double
    // as well.
    QVERIFY(fuzzyVector(alone.center, QVector3D(100.0f, 20.0f, 0.0f)));
    QVERIFY(fuzzyVector(alone.halfExtents, QVector3D(10.0f, 20.0f, 2.0f)));

    // The base form starts at the node's origin and keeps what it found.
    const CAabb world = folderObject->computeBounds(true, true);
    // In world space the wall covers x 90 to 110 and y 0 to 40. The chair inherits the doubled
    // scale, so its centre is at 100 + 2 * 20 = 140 and it reaches 142.
    QVERIFY(fuzzyVector(world.center - world.halfExtents, QVector3D(90.0f, -2.0f, -2.0f)));
    QVERIFY(fuzzyVector(world.center + world.halfExtents, QVector3D(142.0f, 40.0f, 2.0f)));
    QCOMPARE(folderObject->bounds().center, world.center);
    // The matrix in force when the box was computed is kept along with the box.
    QCOMPARE(folderObject->boundsMatrix(), folderObject->worldMatrix());
    const CAabb own = folderObject->computeBounds(false, false);
    QCOMPARE(own.halfExtents, QVector3D());

    // A 3D node without a mesh has zero extents and zero size, even when world space and children
    // are asked for.
    CKoObject3D unloaded;
    unloaded.setParent(&wall);
    CEngineObject::create(&unloaded);
    QCOMPARE(unloaded.engineObject()->computeBounds(true, true).halfExtents, QVector3D());
    QCOMPARE(unloaded.engineObject()->size(), QVector3D());
    // The size is twice the half extents times the scale, 2 * 5 * 2 = 20 in x. The chair adds
    // nothing to it.
    QCOMPARE(wallObject->size(), QVector3D(20.0f, 40.0f, 4.0f));

    // The nodes are locals, so the links are cut while all of them still exist and no destructor
    // meets a parent or child.
    unloaded.setParent(nullptr);
    chair.setParent(nullptr);
    wall.setParent(nullptr);
}

void tst_CEngineObject::sizeAndSetSize_data()
{
    QTest::addColumn<QVector3D>("requested");
    QTest::addColumn<QVector3D>("scale");

    // The mesh box is 10 x 4 x 2 at scale 1, so asking for 20 x 8 x 4 gives a scale of 2 on each
    // axis.
    QTest::newRow("doubled") << QVector3D(20.0f, 8.0f, 4.0f) << QVector3D(2.0f, 2.0f, 2.0f);
    // In y, 0.1 / 4 = 0.025 falls below the smallest scale and is raised to 0.1, while x and z
    // keep their exact ratios.
    QTest::newRow("halved, then floored") << QVector3D(5.0f, 0.1f, 2.0f) << QVector3D(0.5f, 0.1f, 1.0f);
    // One bad component rejects the whole request: x and z are valid here and still stay at the
    // starting scale of 3.
    QTest::newRow("a zero component changes nothing") << QVector3D(20.0f, 0.0f, 4.0f) << QVector3D(3.0f, 3.0f, 3.0f);
    QTest::newRow("a negative component changes nothing") << QVector3D(-1.0f, -1.0f, -1.0f)
                                                          << QVector3D(3.0f, 3.0f, 3.0f);
}

void tst_CEngineObject::sizeAndSetSize()
{
    QFETCH(QVector3D, requested);
    QFETCH(QVector3D, scale);

    CKoObject3D box;
    auto mesh = boxMesh(QVector3D(1.0f, 0.0f, 0.0f), QVector3D(5.0f, 2.0f, 1.0f));
    // Before an engine object exists there is no box to measure, so the size is zero and setSize
    // leaves the scale alone.
    QCOMPARE(box.size(), QVector3D());
    box.setSize(requested);
    QCOMPARE(box.scale(), QVector3D(1.0f, 1.0f, 1.0f));

    CEngineObject::create(&box, mesh.get());
    // Starting from 3 lets the rejected rows tell an untouched scale from one reset to 1.
    box.setScale(QVector3D(3.0f, 3.0f, 3.0f));
    QCOMPARE(box.size(), QVector3D(30.0f, 12.0f, 6.0f));
    box.setSize(requested);
    QCOMPARE(box.scale(), scale);

    // A folder takes its box where it stands and is never sized.
    CKoObject folder;
    box.setParent(&folder);
    CEngineObject::create(&folder);
    folder.engineObject()->applyTransform(QMatrix4x4());
    folder.setSize(QVector3D(1.0f, 1.0f, 1.0f));
    QCOMPARE(folder.scale(), QVector3D(1.0f, 1.0f, 1.0f));
    QVERIFY(folder.size().x() > 0.0f);
    // The folder is declared after the box and so is destroyed first; the box must no longer be
    // its child by then.
    box.setParent(nullptr);
}

// A panel of 4 x 2 beams on a base 100.25 wide and 40.25 deep.
void tst_CEngineObject::panelLayoutBulbs()
{
    Rig rig;
    QVERIFY(rig.load(profile({channel(7)}, 6, 20,
                             {QStringLiteral("0,0"), QStringLiteral("1,0"), QStringLiteral("2,0"),
                              QStringLiteral("3,0"), QStringLiteral("0,1"), QStringLiteral("1,1"),
                              QStringLiteral("2,1"), QStringLiteral("3,1")})));
    QCOMPARE(rig.fixture->beamColumns(), 4);
    QCOMPARE(rig.fixture->beamRows(), 2);
    // The base is made with new and deleted at the end of the test, after the bulbs have been
    // moved off it.
    auto *base = new CKoObject3D(QStringLiteral("base"), QString());
    base->setOwnerFixture(rig.fixture.get());
    base->setParent(rig.fixture.get());
    auto mesh = boxMesh(QVector3D(), QVector3D(50.125f, 10.0f, 20.125f));
    CEngineObject::create(base, mesh.get());
    for (int i = 0; i < 8; ++i)
        rig.light(i)->parent()->setParent(base);
    QCOMPARE(base->size(), QVector3D(100.25f, 20.0f, 40.25f));

    rig.fixture->layoutBulbs();
    // The fixture's layout works with 100 x 40, dropping the quarter units. Four columns of 25
    // have centres at 12.5 and 37.5 either side of the middle, and two rows of 20 have theirs at
    // 10 and -10, the first row on the positive side.
    const float xs[] = {-37.5f, -12.5f, 12.5f, 37.5f};
    for (int i = 0; i < 8; ++i) {
        const QVector3D place = rig.light(i)->parent()->position();
        QCOMPARE(place.x(), xs[i % 4]);
        QCOMPARE(place.z(), i < 4 ? 10.0f : -10.0f);
    }
    // The engine keeps the bulbs in their cells, with no margin on a panel,
    // each row on the side the fixture's layout gave it.
    for (int i = 0; i < 8; ++i)
        rig.engineLight(i)->layoutLens();
    for (int i = 0; i < 8; ++i) {
        const QVector3D place = rig.light(i)->parent()->position();
        // Here the full measure counts: 37.5 becomes 37.59375 in x, and 10 becomes 40.25 / 4 =
        // 10.0625 in z.
        QCOMPARE(place.x(), xs[i % 4] * 100.25f / 100.0f);
        QCOMPARE(place.z(), (i < 4 ? 1.0f : -1.0f) * 40.25f / 4.0f);
    }
    // The lights belong to their beams: the bulbs go back before the base.
    for (int i = 0; i < 8; ++i)
        rig.light(i)->parent()->setParent(rig.fixture.get());
    delete base;
}

void tst_CEngineObject::lensLayout()
{
    Rig rig;
    QVERIFY(rig.load(profile({channel(7)})));
    CEngineLight *light = rig.engineLight();
    // The bulb has no mesh here: the lens keeps no extent.
    light->layoutLens();
    QCOMPARE(light->lensWidth(), 0.0f);
    auto mesh = boxMesh(QVector3D(), QVector3D(4.0f, 1.0f, 3.0f));
    static_cast<CEngineObject3D *>(rig.light()->parent()->engineObject())->setMesh(mesh.get());
    light->layoutLens();
    // The lens takes the full extents of the bulb's box: 2 * 4 wide and 2 * 3 deep.
    QCOMPARE(light->lensWidth(), 8.0f);
    QCOMPARE(light->lensDepth(), 6.0f);
    // The mesh is declared after the rig and dies before it, so the bulb must let go of the
    // pointer here.
    static_cast<CEngineObject3D *>(rig.light()->parent()->engineObject())->setMesh(nullptr);

    // A light with no bulb above it gets a lens of 0.5 by 0.5, unlike one whose bulb merely lacks
    // a mesh, which gets 0.
    CKoObject loose;
    CEngineLight free(&loose);
    free.layoutLens();
    QCOMPARE(free.lensWidth(), 0.5f);
    QCOMPARE(free.lensDepth(), 0.5f);
}

void tst_CEngineObject::aimAt()
{
    CKoObject node;
    // The first target is at the node's own height, so only the yaw is in question.
    node.setPosition(QVector3D(0.0f, 100.0f, 0.0f));
    CEngineObject *object = CEngineObject::create(&node);
    object->applyTransform(QMatrix4x4());
    object->aimAt(QVector3D(100.0f, 100.0f, 0.0f));
    // atan2(0, 100) = 0: yaw = 360 + 90, taken modulo 360.
    QCOMPARE(node.rotation().y(), 90.0f);
    const QQuaternion before = node.orientation();
    // This target is straight below the node, where the horizontal distance is zero and gives no
    // yaw. The test asks only for a pitch within 0 to 360 and a changed orientation, which is what
    // a plain node turns by.
    object->aimAt(QVector3D(0.0f, 0.0f, 0.0f));
    QVERIFY(node.rotation().x() >= 0.0f && node.rotation().x() < 360.0f);
    QVERIFY(node.orientation() != before);
    QCOMPARE(object->worldMatrix().column(3).toVector3D(), QVector3D(0.0f, 100.0f, 0.0f));
}

void tst_CEngineObject::motorReadsDmx_data()
{
    QTest::addColumn<bool>("sixteenBit");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<QString>("motor");
    QTest::addColumn<double>("fraction");

    // Coarse and fine combine as 128 * 256 + 0 = 32768 out of 65535. An 8-bit channel is its value
    // over 255, and inversion takes the fraction from 1.
    QTest::newRow("16-bit pan, coarse 128 fine 0") << true << false << "pan" << 32768.0 / 65535.0;
    QTest::newRow("16-bit pan inverted") << true << true << "pan" << 1.0 - 32768.0 / 65535.0;
    QTest::newRow("8-bit pan") << false << false << "pan" << 128.0 / 255.0;
    QTest::newRow("8-bit tilt") << false << false << "tilt" << 64.0 / 255.0;
    QTest::newRow("8-bit tilt inverted") << false << true << "tilt" << 1.0 - 64.0 / 255.0;
}

void tst_CEngineObject::motorReadsDmx()
{
    QFETCH(bool, sixteenBit);
    QFETCH(bool, inverted);
    QFETCH(QString, motor);
    QFETCH(double, fraction);

    Rig rig;
    // In the 16-bit list, coarse and fine name each other by index: channel 0 points to 1 and 1
    // back to 0, and likewise 2 and 3.
    const QStringList channels = sixteenBit
        ? QStringList{channel(1, QString(), 1), channel(1, QString(), -1, 0), channel(2, QString(), 3),
                      channel(2, QString(), -1, 2)}
        : QStringList{channel(1), channel(2)};
    QVERIFY(rig.load(profile(channels)));
    if (sixteenBit) {
        rig.set(0, 128);
        rig.set(1, 0);
        rig.set(2, 128);
        rig.set(3, 0);
    } else {
        // Pan and tilt get different values so that a motor reading the other's channel fails.
        rig.set(0, 128);
        rig.set(1, 64);
    }
    // Only the motor under test is inverted, so a motor obeying the wrong flag is caught too.
    rig.fixture->setInvertPan(inverted && motor == QLatin1String("pan"));
    rig.fixture->setInvertTilt(inverted && motor == QLatin1String("tilt"));
    CEngineMotor *engine = rig.engineMotor(motor);
    QVERIFY(engine);
    auto *joint = static_cast<CKoMotor *>(engine->model());
    engine->animate();
    // The fraction runs from the joint's minimum to its maximum. With a range of -270 to 270, for
    // example, 128 / 255 gives about 1.06 degrees. Only the target is checked, as no step() has
    // moved the angle.
    const double expected = joint->minAngle() + (joint->maxAngle() - joint->minAngle()) * fraction;
    QVERIFY2(std::fabs(engine->targetAngle() - expected) < 1e-3,
             qPrintable(QStringLiteral("%1 vs %2").arg(engine->targetAngle()).arg(expected)));
}

void tst_CEngineObject::motorUnpatchedKeepsTarget()
{
    Rig rig;
    QVERIFY(rig.load(profile({channel(1), channel(2)})));
    CEngineMotor *pan = rig.engineMotor(QStringLiteral("pan"));
    rig.set(0, 255);
    pan->animate();
    const float target = pan->targetAngle();
    // The value drops to 0 and the patch is removed before the next animate(). If the motor still
    // read DMX, its target would go to the other end of the range.
    rig.set(0, 0);
    rig.fixture->setPatched(false);
    pan->animate();
    QCOMPARE(pan->targetAngle(), target);
}

// A moving head's pan, 540 degrees in 2.5 s: 216 degrees a second.
void tst_CEngineObject::motorMotion()
{
    Rig rig;
    QVERIFY(rig.load(profile({channel(1), channel(2)})));
    CEngineMotor *pan = rig.engineMotor(QStringLiteral("pan"));
    auto *joint = static_cast<CKoMotor *>(pan->model());
    QCOMPARE(joint->degreesPerSecond(), 216.0f);
    pan->setAngle(-100.0f);
    pan->setTargetAngle(100.0f);
    // Cleared so that the check after the five steps sees a flag set by step() itself.
    CKoProject::instance()->setTransformsDirty(false);

    // Full speed covers 8.2944 degrees a step. Speed grows by 0.1 a step, so the first five cover
    // 0.1 + 0.2 + 0.3 + 0.4 + 0.5 = 1.5 times that, about 12.44 degrees, and the angle reaches
    // about -87.56.
    const float perFrame = 216.0f * 0.032f * 1.2f;
    float expectedAngle = -100.0f;
    for (int i = 1; i <= 5; ++i) {
        pan->step();
        QVERIFY(std::fabs(pan->speed() - 0.1f * i) < 1e-5);
        expectedAngle += perFrame * 0.1f * i;
        QVERIFY(std::fabs(pan->angle() - expectedAngle) < 1e-3);
    }
    QVERIFY(CKoProject::instance()->transformsDirty());

    int frames = 0;
    // The frame limit ends the loop if the motor stops short of its target; the exact compare
    // below then fails.
    while (pan->angle() != pan->targetAngle() && frames < 1000) {
        const float before = 100.0f - pan->angle();
        pan->step();
        ++frames;
        // Within 30 degrees the speed is the distance left over 30, so 0.5 at 15 degrees. That
        // alone covers some 28 % of the rest each step and would only creep closer, which is why
        // the last degree is exempt here and the exact arrival is checked afterwards.
        if (before < 30.0f && before >= 1.0f)
            QVERIFY(std::fabs(pan->speed() - before / 30.0f) < 1e-5);
        else if (before >= 30.0f)
            QVERIFY(pan->speed() <= 1.0f);
    }
    QCOMPARE(pan->angle(), 100.0f);
    QCOMPARE(pan->speed(), 0.0f);

    // Beyond the range it stops at the end.
    pan->setTargetAngle(1000.0f);
    // Far more steps than needed: at 8.3 degrees each, 540 degrees take about 65.
    for (int i = 0; i < 400; ++i)
        pan->step();
    QCOMPARE(pan->angle(), joint->maxAngle());
}

void tst_CEngineObject::scannerJumps()
{
    Rig rig;
    QVERIFY(rig.load(profile({channel(1), channel(2)}, 1)));
    CEngineMotor *pan = rig.engineMotor(QStringLiteral("pan"));
    QVERIFY(pan);
    pan->setAngle(0.0f);
    pan->setTargetAngle(100.0f);
    CKoProject::instance()->setTransformsDirty(false);
    pan->step();
    // One step covers the whole 100 degrees, where the moving head above gets less than one degree
    // from its first step.
    QCOMPARE(pan->angle(), 100.0f);
    QVERIFY(CKoProject::instance()->transformsDirty());
}

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Must come before the application object, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    tst_CEngineObject test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_CEngineObject.moc"
