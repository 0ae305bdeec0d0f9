#include "CAabb.h"
#include "LightFrustum.h"

#include <QtTest>

#include "ZenTestMain.h"

#include <cmath>

// A light at the origin looking along +z as the renderer's projections do
// (z mirrored), 40 degrees wide, near 10, far 1000: at z = 300 the cone is
// 109 wide each side, and the plane where clip z is 0 lies at z = 19.8.
class TestLightFrustum : public QObject
{
    Q_OBJECT

private:
    static LightFrustum frustum()
    {
        QMatrix4x4 projection;
        projection.perspective(40.0f, 1.0f, 10.0f, 1000.0f);
        projection.scale(1.0f, 1.0f, -1.0f);
        LightFrustum made;
        made.build(projection, QMatrix4x4());
        return made;
    }

private slots:
    void classify_data()
    {
        QTest::addColumn<QVector3D>("centre");
        QTest::addColumn<float>("halfExtent");
        QTest::addColumn<int>("side");
        QTest::newRow("in the beam") << QVector3D(0, 0, 300) << 10.0f << int(LightFrustum::Inside);
        QTest::newRow("behind the light") << QVector3D(0, 0, -100) << 5.0f << int(LightFrustum::Outside);
        QTest::newRow("between light and near plane") << QVector3D(0, 0, 10) << 2.0f << int(LightFrustum::Outside);
        QTest::newRow("across the right side") << QVector3D(109, 0, 300) << 10.0f << int(LightFrustum::Intersecting);
        QTest::newRow("across the top") << QVector3D(0, 109, 300) << 10.0f << int(LightFrustum::Intersecting);
        QTest::newRow("beside the beam") << QVector3D(-400, 0, 300) << 10.0f << int(LightFrustum::Outside);
        QTest::newRow("beyond the far plane") << QVector3D(0, 0, 1200) << 10.0f << int(LightFrustum::Outside);
        QTest::newRow("across the far plane") << QVector3D(0, 0, 1000) << 10.0f << int(LightFrustum::Intersecting);
        QTest::newRow("round the light") << QVector3D(0, 0, 0) << 50.0f << int(LightFrustum::Intersecting);
        QTest::newRow("holding all of it") << QVector3D(0, 0, 500) << 2000.0f << int(LightFrustum::Intersecting);
    }

    void classify()
    {
        QFETCH(QVector3D, centre);
        QFETCH(float, halfExtent);
        QFETCH(int, side);
        const QVector3D half(halfExtent, halfExtent, halfExtent);
        QCOMPARE(frustum().classify(CAabb(centre - half, centre + half)), side);
    }

    // The planes face out with unit normals, and each corner lies on the
    // three planes that make it.
    void planesAndCorners()
    {
        const LightFrustum made = frustum();
        QCOMPARE(made.planes().size(), 6);
        for (const QVector4D &plane : made.planes())
            QVERIFY(qAbs(plane.toVector3D().length() - 1.0f) < 1e-5f);
        // Out is positive: the origin is behind the first plane, a far point
        // beyond the second.
        QVERIFY(made.planes().at(0).w() > 0.0f);
        QVERIFY(QVector3D::dotProduct(made.planes().at(1).toVector3D(), QVector3D(0, 0, 2000))
                    + made.planes().at(1).w() > 0.0f);
        QCOMPARE(made.corners().size(), 8);
        const float wide = 1000.0f * std::tan(qDegreesToRadians(20.0f));
        const QVector3D farRightTop = made.corners().at(5);
        QVERIFY2((farRightTop - QVector3D(wide, wide, 1000.0f)).length() < 0.5f,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(farRightTop.x()).arg(farRightTop.y()).arg(farRightTop.z())));
        const QVector3D nearLeftTop = made.corners().at(0);
        QVERIFY2(qAbs(nearLeftTop.z() - 19.8f) < 0.1f && nearLeftTop.x() < 0.0f && nearLeftTop.y() > 0.0f,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(nearLeftTop.x()).arg(nearLeftTop.y()).arg(nearLeftTop.z())));
    }
};

ZEN_TEST_MAIN(TestLightFrustum)
#include "tst_LightFrustum.moc"
