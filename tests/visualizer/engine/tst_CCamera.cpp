/*
 * Checks how a CCamera turns pitch, yaw, position and pivot into matrices, and how a CAabb is
 * built, joined and transformed. The pose getters answer straight after orbit(), move(), setView()
 * or a preset, while the matrices are read after update(), which glides towards the pose over many
 * frames. Expected matrices are rebuilt here with QMatrix4x4 from plain numbers. The tests share
 * the CEngine singleton, whose render size shapes the projection; every camera and box is local to
 * its test.
 */
#include "CAabb.h"
#include "CCamera.h"
#include "CEngine.h"

#include <QtTest>

#include "ZenTestMain.h"

namespace {

// Pi / 180. The camera keeps its angles in radians, while the test rows give them in degrees.
constexpr float toRadians = 0.017453292f;

// Updates until the view stops changing; the number of updates it took, or
// -1 when it never settled.
int settle(CCamera &camera, bool orthographic = false)
{
    // 200 caps the wait for a camera that never comes to rest. The first update counts too, so a
    // camera that is already still gives 1, never 0, and callers can test for > 0.
    for (int i = 1; i <= 200; ++i) {
        camera.update(orthographic);
        if (!camera.isViewChanged())
            return i;
    }
    return -1;
}

// The tolerance is relative for elements of a larger than 1 and absolute for the rest: with 1e-6
// an element of 1000 may differ by 0.001, one of 0.5 by 0.000001.
bool nearlyEqual(const QMatrix4x4 &a, const QMatrix4x4 &b, float tolerance)
{
    for (int i = 0; i < 16; ++i) {
        if (qAbs(a.constData()[i] - b.constData()[i]) > tolerance * qMax(1.0f, qAbs(a.constData()[i])))
            return false;
    }
    return true;
}

} // namespace

// QtTest runs the private slots as tests, initTestCase() first and cleanupTestCase() last. A slot
// ending in _data fills the rows for the slot of the same name.
class TestCCamera : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Both expected projections depend on this size: the perspective through its aspect of 800
        // / 600, the orthographic box through its width and height.
        CEngine::instance()->setRenderSize(800.0f, 600.0f);
    }

    void cleanupTestCase()
    {
        delete CEngine::instance();
    }

    void updateGlidesAndSettlesExactly()
    {
        CCamera camera;
        camera.update(false);
        QVERIFY(camera.isViewChanged());
        // Each step keeps 60 % of the way left: the first one lands 40 % there.
        QMatrix4x4 target;
        // Translating before rotating leaves the translation untouched in column 3, so target(1,
        // 3) is -200. rotate() takes degrees, hence the factor 180 / pi on the pitch.
        target.translate(0.0f, -200.0f, 1000.0f);
        target.rotate(camera.pitch() * 57.29578f, 1.0f, 0.0f, 0.0f);
        // The smoothed view starts from 0 in this element, so 40 % of the way to -200 is -80.
        QCOMPARE(camera.smoothedView()(1, 3), target(1, 3) * 0.4f);

        // The change falls below the reporting threshold a little before the
        // snap ends the glide; a few more frames land it exactly.
        QVERIFY2(settle(camera) > 0, "the view never settled");
        for (int i = 0; i < 100; ++i)
            camera.update(false);
        // QCOMPARE on floats is relative, so an element whose target is 0 passes only when it is
        // exactly 0. A glide that merely came close would fail here.
        for (int i = 0; i < 16; ++i)
            QCOMPARE(camera.smoothedView().constData()[i], target.constData()[i]);
        camera.update(false);
        QVERIFY(!camera.isViewChanged());
        QVERIFY(nearlyEqual(camera.viewProjection(), camera.projection() * target, 1e-6f));
        // The eye of the settled default view, and the box round it.
        const QVector3D eye = camera.cameraPosition();
        // With the pivot at the origin, turning does not change the distance of the eye: it stays
        // sqrt(200² + 1000²), about 1019.8.
        QVERIFY(qAbs(eye.length() - QVector3D(0.0f, -200.0f, 1000.0f).length()) < 0.05f);
        QVERIFY(qAbs(camera.insideBox().center.distanceToPoint(eye)) < 0.05f);
        QCOMPARE(camera.insideBox().halfExtents, QVector3D(5.0f, 5.0f, 5.0f));
    }

    void projectionIsRebuiltEachUpdate()
    {
        CCamera camera;
        settle(camera);
        // Switching the kind on a settled camera changes the projection within the same update,
        // but it is no change of view, so isViewChanged() stays false.
        camera.update(true);
        QCOMPARE(camera.projectionKind(), 0);
        QVERIFY(!camera.isViewChanged());
        // The orthographic box is the render size times z × 0.005, looking along +Z.
        QMatrix4x4 ortho;
        // The width is 800 × 1000 × 0.005 = 4000, which gives ±2000; the height is 600 × 5 = 3000,
        // which gives ±1500.
        ortho.ortho(-2000.0f, 2000.0f, -1500.0f, 1500.0f, -10000.0f, 10000.0f);
        // Qt's ortho() and perspective() look along -Z. Scaling z by -1 on the right turns them
        // towards +Z.
        ortho.scale(1.0f, 1.0f, -1.0f);
        QVERIFY(nearlyEqual(camera.projection(), ortho, 1e-6f));
        camera.update(false);
        QCOMPARE(camera.projectionKind(), 1);
        QMatrix4x4 perspective;
        perspective.perspective(45.0f, 800.0f / 600.0f, 50.0f, 80000.0f);
        perspective.scale(1.0f, 1.0f, -1.0f);
        QVERIFY(nearlyEqual(camera.projection(), perspective, 1e-6f));
    }

    void orbitStaysOffTheTop_data()
    {
        QTest::addColumn<float>("startPitch");
        QTest::addColumn<float>("pitchTurn");
        QTest::addColumn<float>("yawTurn");
        QTest::addColumn<float>("pitch");
        QTest::addColumn<float>("yaw");
        // Turns in degrees; the input moves five times as far.
        QTest::newRow("to 100 stops at 90") << 0.0f << 100.0f << 0.0f << 90.0f << 0.0f;
        // Pitches between 90 and 270 are held at an end of that span: 100 goes to 90 and 200 to
        // 270.
        QTest::newRow("to 200 stops at 270") << 0.0f << 200.0f << 0.0f << 270.0f << 0.0f;
        QTest::newRow("to 45 stays") << 0.0f << 45.0f << 0.0f << 45.0f << 0.0f;
        QTest::newRow("below 0 wraps") << 0.0f << -30.0f << 0.0f << 330.0f << 0.0f;
        // 350 + 110 = 460 wraps to 100, which lies in the barred span and is held at 90.
        QTest::newRow("from 350 up over 90") << 350.0f << 110.0f << 0.0f << 90.0f << 0.0f;
        QTest::newRow("yaw wraps below 0") << 0.0f << 0.0f << -30.0f << 0.0f << 330.0f;
        QTest::newRow("yaw wraps past 360") << 0.0f << 0.0f << 400.0f << 0.0f << 40.0f;
    }

    void orbitStaysOffTheTop()
    {
        QFETCH(float, startPitch);
        QFETCH(float, pitchTurn);
        QFETCH(float, yawTurn);
        QFETCH(float, pitch);
        QFETCH(float, yaw);
        CCamera camera;
        camera.setView(SCameraView{startPitch * toRadians, 0.0f, QVector3D()});
        // Undoes the camera's factor of 0.2: a turn of 100 degrees is 1.745 radians and needs an
        // input of 8.727. A new camera remembers inputs of 0, so the first orbit() turns by the
        // whole input.
        const float pitchInput = pitchTurn * toRadians / 0.2f;
        const float yawInput = yawTurn * toRadians / 0.2f;
        camera.orbit(pitchInput, yawInput);
        QVERIFY2(qAbs(camera.pitch() / toRadians - pitch) < 0.01f,
                 qPrintable(QString::number(camera.pitch() / toRadians)));
        QVERIFY2(qAbs(camera.yaw() / toRadians - yaw) < 0.01f,
                 qPrintable(QString::number(camera.yaw() / toRadians)));
        QVERIFY(camera.yaw() >= 0.0f && camera.yaw() < 360.0f * toRadians);
        // Only the change of the inputs counts: the same inputs turn nothing.
        const float pitchAfter = camera.pitch();
        const float yawAfter = camera.yaw();
        camera.orbit(pitchInput, yawInput);
        QCOMPARE(camera.pitch(), pitchAfter);
        QCOMPARE(camera.yaw(), yawAfter);
    }

    void setPivotKeepsThePicture()
    {
        CCamera camera;
        camera.setView(SCameraView{20.0f * toRadians, 30.0f * toRadians, QVector3D(10.0f, -50.0f, 800.0f)});
        // The glide has to be over before the picture is recorded, or its remaining steps would
        // move the matrix and look like an effect of setPivot().
        settle(camera);
        const QMatrix4x4 before = camera.viewProjection();
        const QVector3D position = camera.position();

        camera.setPivot(camera.pivot());
        QCOMPARE(camera.position(), position);

        // A new pivot shifts the position to make up for the new centre of turning; that shift is
        // what keeps the matrix the same.
        camera.setPivot(QVector3D(120.0f, 40.0f, -300.0f));
        QVERIFY(camera.position() != position);
        camera.update(false);
        QVERIFY(nearlyEqual(camera.viewProjection(), before, 1e-4f));
        // Turning now goes round the new point: it stays where it was drawn.
        const QVector4D pivotBefore = camera.viewProjection() * QVector4D(120.0f, 40.0f, -300.0f, 1.0f);
        // An input of 1 turns the yaw by 0.2 radians, about 11.5 degrees.
        camera.orbit(0.0f, 1.0f);
        settle(camera);
        const QVector4D pivotAfter = camera.viewProjection() * QVector4D(120.0f, 40.0f, -300.0f, 1.0f);
        // Dividing by w gives coordinates from -1 to 1 across the picture, so 1e-3 is 0.4 pixels
        // at a width of 800.
        QVERIFY(qAbs(pivotAfter.x() / pivotAfter.w() - pivotBefore.x() / pivotBefore.w()) < 1e-3f);
        QVERIFY(qAbs(pivotAfter.y() / pivotAfter.w() - pivotBefore.y() / pivotBefore.w()) < 1e-3f);
    }

    void viewSideClasses_data()
    {
        QTest::addColumn<float>("pitch");
        QTest::addColumn<float>("yaw");
        QTest::addColumn<int>("side");
        // setView() takes the angles unwrapped, so -90 and 270 point the same way but fall into
        // different classes: 5 and 1 for the pitch, 3 and 4 for the yaw.
        QTest::newRow("top preset -90") << -90.0f << 0.0f << 5;
        QTest::newRow("pitch 270") << 270.0f << 0.0f << 1;
        QTest::newRow("front") << 0.0f << 0.0f << 0;
        QTest::newRow("default 350") << 350.0f << 0.0f << 0;
        QTest::newRow("yaw 90") << 0.0f << 90.0f << 3;
        // 135 lies midway between 90 and 180 and counts with 90.
        QTest::newRow("yaw 135 edge") << 0.0f << 135.0f << 3;
        QTest::newRow("yaw 180") << 0.0f << 180.0f << 2;
        QTest::newRow("yaw 270") << 0.0f << 270.0f << 4;
        QTest::newRow("yaw -90 unwrapped") << 0.0f << -90.0f << 3;
        QTest::newRow("yaw 330") << 0.0f << 330.0f << 0;
    }

    void viewSideClasses()
    {
        QFETCH(float, pitch);
        QFETCH(float, yaw);
        QFETCH(int, side);
        CCamera camera;
        camera.setView(SCameraView{pitch * toRadians, yaw * toRadians, QVector3D()});
        QCOMPARE(camera.viewSide(), side);
    }

    void presets_data()
    {
        QTest::addColumn<int>("preset");
        QTest::addColumn<float>("pitch");
        QTest::addColumn<float>("yaw");
        QTest::newRow("front") << 0 << 0.0f << 0.0f;
        QTest::newRow("right") << 1 << 0.0f << 90.0f;
        QTest::newRow("back") << 2 << 0.0f << 180.0f;
        QTest::newRow("left") << 3 << 0.0f << 270.0f;
        QTest::newRow("top") << 4 << -90.0f << 0.0f;
        QTest::newRow("reset") << 5 << 350.0f << 0.0f;
    }

    void presets()
    {
        QFETCH(int, preset);
        QFETCH(float, pitch);
        QFETCH(float, yaw);
        CCamera camera;
        // Pivot, position, zoom reference and angles are all moved off their defaults first, so
        // what a preset keeps can be told from what it resets.
        camera.setPivot(QVector3D(1.0f, 2.0f, 3.0f));
        camera.move(5.0f, 6.0f, 7.0f);
        camera.setZoomReference(QVector3D(0.0f, 0.0f, 50.0f));
        camera.orbit(0.3f, 0.7f);
        const QVector3D position = camera.position();
        switch (preset) {
        case 0: camera.viewFromFront(); break;
        case 1: camera.viewFromRight(); break;
        case 2: camera.viewFromBack(); break;
        case 3: camera.viewFromLeft(); break;
        case 4: camera.viewFromTop(); break;
        default: camera.resetView(); break;
        }
        QCOMPARE(camera.pitch(), pitch * toRadians);
        QCOMPARE(camera.yaw(), yaw * toRadians);
        QCOMPARE(camera.pivot(), QVector3D(1.0f, 2.0f, 3.0f));
        // The five side presets set the angles alone. resetView() also restores position and zoom
        // reference, but it leaves the pivot where it was.
        if (preset == 5) {
            QCOMPARE(camera.position(), QVector3D(0.0f, -200.0f, 1000.0f));
            QCOMPARE(camera.zoomReference(), QVector3D(0.0f, -200.0f, 1000.0f));
            // The remembered inputs went back to 0: the next orbit turns by all of them.
            camera.orbit(0.0f, 0.7f);
            // 0.7 × 0.2 = 0.14. Were the earlier yaw input of 0.7 still remembered, the difference
            // would be 0 and the yaw would stay at 0.
            QVERIFY(qAbs(camera.yaw() - 0.14f) < 1e-5f);
        } else {
            QCOMPARE(camera.position(), position);
            QCOMPARE(camera.zoomReference(), QVector3D(0.0f, 0.0f, 50.0f));
        }
    }

    void moveAndViewRecord()
    {
        CCamera camera;
        camera.move(1.0f, 2.0f, 3.0f);
        // x and y are added but z is subtracted: 1000 - 3 = 997.
        QCOMPARE(camera.position(), QVector3D(1.0f, -198.0f, 997.0f));
        QCOMPARE(camera.zoomReference(), QVector3D(0.0f, -200.0f, 1000.0f));
        camera.setPivot(QVector3D(4.0f, 4.0f, 4.0f));
        // The record holds pitch, yaw and position. Pivot and zoom reference are not part of it
        // and have to survive setView().
        const SCameraView stored{0.5f, 1.5f, QVector3D(7.0f, 8.0f, 9.0f)};
        camera.setView(stored);
        QCOMPARE(camera.view().pitch, 0.5f);
        QCOMPARE(camera.view().yaw, 1.5f);
        QCOMPARE(camera.view().position, QVector3D(7.0f, 8.0f, 9.0f));
        QCOMPARE(camera.pivot(), QVector3D(4.0f, 4.0f, 4.0f));
        QCOMPARE(camera.zoomReference(), QVector3D(0.0f, -200.0f, 1000.0f));
        QCOMPARE(camera.farPlane(), 80000.0f);
    }

    void boxes()
    {
        // One point: the box still reaches down to the origin.
        CAabb single = CAabb::fromPoints(QVector<QVector3D>{QVector3D(10.0f, 10.0f, 10.0f)});
        QCOMPARE(single.center, QVector3D(5.0f, 5.0f, 5.0f));
        QCOMPARE(single.halfExtents, QVector3D(5.0f, 5.0f, 5.0f));
        // Flat floats are read as x, y, z triples, here (-2, 4, 1) and (6, 8, 3). With the origin
        // included y runs from 0 to 8, so its centre and half extent are both 4.
        CAabb triples = CAabb::fromPoints(QVector<float>{-2.0f, 4.0f, 1.0f, 6.0f, 8.0f, 3.0f});
        QCOMPARE(triples.center, QVector3D(2.0f, 4.0f, 1.5f));
        QCOMPARE(triples.halfExtents, QVector3D(4.0f, 4.0f, 1.5f));

        // The corners need not be sorted: this box spans -1 to 1, 0 to 2 and -3 to 3, so its
        // centre is (0, 1, 0) and its half extents are (1, 1, 3).
        const CAabb box(QVector3D(1.0f, 2.0f, 3.0f), QVector3D(-1.0f, 0.0f, -3.0f));
        const QVector<QVector3D> corners = box.corners();
        QCOMPARE(corners.size(), 8);
        // The order of the corners is fixed: 0 and 2 are opposite each other on the face at z = 3,
        // while 4 and 7 lie on the face at z = -3.
        QCOMPARE(corners[0], QVector3D(-1.0f, 2.0f, 3.0f));
        QCOMPARE(corners[2], QVector3D(1.0f, 0.0f, 3.0f));
        QCOMPARE(corners[4], QVector3D(-1.0f, 2.0f, -3.0f));
        QCOMPARE(corners[7], QVector3D(-1.0f, 0.0f, -3.0f));

        CAabb united = box;
        united.unite(CAabb(QVector3D(5.0f, 5.0f, 5.0f), QVector3D(6.0f, 6.0f, 6.0f)));
        // The union spans -1 to 6 in x, 0 to 6 in y and -3 to 6 in z.
        QCOMPARE(united.center, QVector3D(2.5f, 3.0f, 1.5f));
        QCOMPARE(united.halfExtents, QVector3D(3.5f, 3.0f, 4.5f));

        // A quarter turn about Y swaps the x and z extents.
        CAabb turned = box;
        QMatrix4x4 turn;
        turn.translate(10.0f, 0.0f, 0.0f);
        turn.rotate(90.0f, 0.0f, 1.0f, 0.0f);
        turned.transform(turn);
        QVERIFY(qAbs(turned.center.x() - 10.0f) < 1e-5f);
        QVERIFY(qAbs(turned.halfExtents.x() - 3.0f) < 1e-5f);
        QVERIFY(qAbs(turned.halfExtents.z() - 1.0f) < 1e-5f);
        // Projective: the corners are divided by w.
        CAabb projected = box;
        QMatrix4x4 half;
        // Each corner gets w = 2, which halves the extents of (1, 1, 3).
        half(3, 3) = 2.0f;
        projected.transform(half);
        QCOMPARE(projected.halfExtents, QVector3D(0.5f, 0.5f, 1.5f));
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in a source file, not
// in a header.
ZEN_TEST_GUILESS_MAIN(TestCCamera)
#include "tst_CCamera.moc"
