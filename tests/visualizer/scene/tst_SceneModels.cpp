#include "CMeshAssimpModel.h"

#include <QFile>
#include <QVector3D>
#include <QtTest>

#include "ZenTestMain.h"

// The models the program brings for the room and the fixtures. Their
// coordinates are scene units, and the renderer draws clockwise faces (after
// the importer's left-handed conversion) as front faces: a model declared in
// centimetres shrinks a hundredfold, one wound the other way shows its
// inside (the room's near wall hides the stage), and one without normals
// gets them from its winding, pointing inward.
class TestSceneModels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Q_INIT_RESOURCE(scenemodels); }

    void importedAtSceneScaleFacingOut_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVector3D>("size");
        QTest::newRow("room plane") << QStringLiteral(":/library/plane.dae") << QVector3D(1, 0, 1);
        QTest::newRow("moving head base") << QStringLiteral(":/models/movingHead/base.dae") << QVector3D(40, 12, 40);
        QTest::newRow("moving head hang") << QStringLiteral(":/models/movingHead/hang.dae") << QVector3D(32, 28, 10);
        QTest::newRow("moving head head") << QStringLiteral(":/models/movingHead/head.dae") << QVector3D(20, 24, 20);
        QTest::newRow("moving head bulb") << QStringLiteral(":/models/movingHead/bulb.dae") << QVector3D(12, 2, 12);
        QTest::newRow("scanner base") << QStringLiteral(":/models/scanner/base.dae") << QVector3D(24, 16, 50);
        QTest::newRow("scanner bulb") << QStringLiteral(":/models/scanner/bulb.dae") << QVector3D(10, 2, 10);
        QTest::newRow("par base") << QStringLiteral(":/models/par/base.dae") << QVector3D(24, 30, 24);
        QTest::newRow("par bulb") << QStringLiteral(":/models/par/bulb.dae") << QVector3D(20, 2, 20);
        QTest::newRow("panel bulb") << QStringLiteral(":/models/panel/bulb.dae") << QVector3D(16, 2, 16);
    }

    void importedAtSceneScaleFacingOut()
    {
        QFETCH(QString, path);
        QFETCH(QVector3D, size);
        QVERIFY(QFile::exists(path));
        CMeshAssimpModel model(path, false);
        QVERIFY(model.root());
        // No unit scale on the way in.
        QVERIFY2(model.root()->transform.isIdentity(), qPrintable(path));
        const QVector<float> &v = model.vertices();
        const QVector<float> &n = model.normals();
        const QVector<quint32> &indices = model.indices();
        QVERIFY(!indices.isEmpty());
        QVector3D low(1e9f, 1e9f, 1e9f);
        QVector3D high(-1e9f, -1e9f, -1e9f);
        for (int i = 0; i + 2 < v.size(); i += 3) {
            const QVector3D p(v[i], v[i + 1], v[i + 2]);
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = qMin(low[axis], p[axis]);
                high[axis] = qMax(high[axis], p[axis]);
            }
        }
        QCOMPARE(high - low, size);
        const auto at = [](const QVector<float> &array, quint32 index) {
            return QVector3D(array[int(3 * index)], array[int(3 * index + 1)], array[int(3 * index + 2)]);
        };
        // Every face turns its front the way its normal points (the lighting
        // reads the normals), and solid models enclose a positive volume.
        float volume = 0.0f;
        for (int i = 0; i + 2 < indices.size(); i += 3) {
            const QVector3D a = at(v, indices[i]);
            const QVector3D b = at(v, indices[i + 1]);
            const QVector3D c = at(v, indices[i + 2]);
            volume += QVector3D::dotProduct(a, QVector3D::crossProduct(b, c)) / 6.0f;
            const QVector3D normal = at(n, indices[i]) + at(n, indices[i + 1]) + at(n, indices[i + 2]);
            QVERIFY2(QVector3D::dotProduct(QVector3D::crossProduct(b - a, c - a), normal) > 0.0f,
                     qPrintable(QStringLiteral("face %1").arg(i / 3)));
        }
        if (size.y() != 0.0f)
            QVERIFY2(volume > 0.0f, qPrintable(QString::number(double(volume))));
    }
};

ZEN_TEST_MAIN(TestSceneModels)
#include "tst_SceneModels.moc"
