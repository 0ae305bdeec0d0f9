/*
 * Checks the vertex and index arrays of the generated shapes purely as data. The static geometry()
 * functions return an SMeshArrays, and the tests compare its sizes, its index ranges and selected
 * vertices with values worked out by hand. shapes() applies the general rules to many parameter
 * sets, including degenerate ones, while the other tests pin down the layout of a single shape.
 * Vertex order matters throughout, because the expected indices and the rows picked out by offset
 * depend on it.
 */
#include "FullScreenQuad.h"
#include "MeshCube.h"
#include "MeshCylinder.h"
#include "MeshPlane.h"
#include "MeshTorus.h"

#include <QSet>
#include <QtTest>

#include "ZenTestMain.h"

// Lets shapes_data store whole array sets in a test column and QFETCH read them back.
Q_DECLARE_METATYPE(SMeshArrays)

namespace {

// Positions, normals and tangents are packed as three floats a vertex, so vertex 2 starts at
// element 6.
QVector3D vertexAt(const QVector<float> &values, int i)
{
    return QVector3D(values[3 * i], values[3 * i + 1], values[3 * i + 2]);
}

} // namespace

// The generated shapes, checked on their arrays: no GL is needed to build them.
class TestMeshGeometry : public QObject
{
    Q_OBJECT

private slots:
    void shapes_data()
    {
        QTest::addColumn<SMeshArrays>("arrays");
        QTest::addColumn<int>("vertices");
        QTest::addColumn<int>("indices");
        QTest::newRow("quad") << FullScreenQuad::geometry() << 4 << 6;
        QTest::newRow("cube triangles") << MeshCube::geometry(1, 1, 1, GL_TRIANGLES) << 8 << 36;
        QTest::newRow("cube wire") << MeshCube::geometry(1, 1, 1, GL_LINE_LOOP) << 8 << 18;
        // Each ring has slices + 1 vertices: 2 * 21 for the side and 21 for each cap make 84.
        // Indices are 6 * 20 for the side and 3 * 20 for each cap, 240 in all.
        QTest::newRow("volume cylinder") << MeshCylinder::geometry(0.5f, 0.5f, 1, 20, 2) << 84 << 240;
        QTest::newRow("gizmo cone") << MeshCylinder::geometry(15, 0, 45, 10, 2) << 44 << 120;
        // Three rings make two bands: 3 * 7 + 2 * 7 = 35 vertices and 6 * 6 * 2 + 2 * 3 * 6 = 108
        // indices.
        QTest::newRow("three rings") << MeshCylinder::geometry(1, 2, 3, 6, 3) << 35 << 108;
        QTest::newRow("floor grid") << MeshPlane::geometry(10, 10, 1, 1, 0) << 4 << 6;
        // Vertices are (columns + 1) * (rows + 1) = 3 * 2, and each of the two cells takes six
        // indices.
        QTest::newRow("plane 2 x 1") << MeshPlane::geometry(2, 1, 2, 1, 0) << 6 << 12;
        QTest::newRow("gizmo ring") << MeshTorus::geometry(4, 100, 25, 35, false) << 26 * 35 << 6 * 35 * 25;
        // Half of 25 segments rounds down to 12, which needs 13 rows of 35 vertices.
        QTest::newRow("half torus") << MeshTorus::geometry(4, 100, 25, 35, true) << 13 * 35 << 6 * 35 * 12;
        // Shapes the formulas cannot make are empty, never a division by zero.
        QTest::newRow("cylinder of 1 ring") << MeshCylinder::geometry(1, 1, 1, 10, 1) << 0 << 0;
        QTest::newRow("cylinder of 0 rings") << MeshCylinder::geometry(1, 1, 1, 10, 0) << 0 << 0;
        QTest::newRow("cylinder of 0 slices") << MeshCylinder::geometry(1, 1, 1, 0, 2) << 0 << 0;
        QTest::newRow("plane of 0 columns") << MeshPlane::geometry(1, 1, 0, 3, 0) << 0 << 0;
        QTest::newRow("plane of 0 rows") << MeshPlane::geometry(1, 1, 3, 0, 0) << 0 << 0;
        QTest::newRow("torus of 0 ring segments") << MeshTorus::geometry(1, 5, 0, 8, false) << 0 << 0;
        QTest::newRow("torus of 0 tube segments") << MeshTorus::geometry(1, 5, 8, 0, true) << 0 << 0;
        // Half of one segment rounds down to 0. The single starting row of 8 vertices remains,
        // with nothing to join it to, so this shape is not wholly empty.
        QTest::newRow("half torus of 1 segment") << MeshTorus::geometry(1, 5, 1, 8, true) << 8 << 0;
    }

    // Holds each row to the rules a draw depends on: finite positions, no index past the last
    // vertex, and optional attributes that are either absent or complete for every vertex.
    void shapes()
    {
        QFETCH(SMeshArrays, arrays);
        QFETCH(int, vertices);
        QFETCH(int, indices);
        QCOMPARE(arrays.positions.size(), 3 * vertices);
        QCOMPARE(arrays.indices.size(), indices);
        for (float value : arrays.positions)
            QVERIFY(std::isfinite(value));
        for (quint32 index : arrays.indices)
            QVERIFY(index < quint32(vertices));
        QVERIFY(arrays.normals.isEmpty() || arrays.normals.size() == 3 * vertices);
        QVERIFY(arrays.texCoords.isEmpty() || arrays.texCoords.size() == 2 * vertices);
        QVERIFY(arrays.tangents.isEmpty() || arrays.tangents.size() == 3 * vertices);
    }

    void quadTables()
    {
        const SMeshArrays quad = FullScreenQuad::geometry();
        // The corners run clockwise from the top left, and texture v is 1 at the top.
        QCOMPARE(quad.positions, (QVector<float>{-1, 1, 0, 1, 1, 0, 1, -1, 0, -1, -1, 0}));
        QCOMPARE(quad.texCoords, (QVector<float>{0, 1, 1, 1, 1, 0, 0, 0}));
        // Both triangles wind counter-clockwise, against the order of the corners.
        QCOMPARE(quad.indices, (QVector<quint32>{3, 1, 0, 3, 2, 1}));
        QVERIFY(quad.normals.isEmpty());
    }

    void cubeTriangles()
    {
        // The sizes are full lengths, so corners lie at 1, 2 and 3 from the centre. Three
        // different lengths expose swapped axes.
        const SMeshArrays cube = MeshCube::geometry(2, 4, 6, GL_TRIANGLES);
        QCOMPARE(vertexAt(cube.positions, 0), QVector3D(-1, 2, 3));
        QCOMPARE(vertexAt(cube.positions, 7), QVector3D(1, -2, -3));
        QVERIFY(cube.normals.isEmpty() && cube.texCoords.isEmpty());
        // Every triangle lies in a face, and each face gets two of them.
        QMap<QString, int> faces;
        for (int t = 0; t < 12; ++t) {
            const QVector3D a = vertexAt(cube.positions, int(cube.indices[3 * t]));
            const QVector3D b = vertexAt(cube.positions, int(cube.indices[3 * t + 1]));
            const QVector3D c = vertexAt(cube.positions, int(cube.indices[3 * t + 2]));
            QString face;
            // A triangle lies in a face when its corners share one coordinate. The key joins the
            // axis number and the sign, so the face at x = 1 is "0+". Exact comparison works
            // because the corners take only two values on each axis.
            for (int axis = 0; axis < 3; ++axis) {
                if (a[axis] == b[axis] && b[axis] == c[axis])
                    face = QStringLiteral("%1%2").arg(axis).arg(a[axis] > 0 ? '+' : '-');
            }
            QVERIFY2(!face.isEmpty(), qPrintable(QStringLiteral("triangle %1 is in no face").arg(t)));
            ++faces[face];
        }
        QCOMPARE(faces.size(), 6);
        for (int count : faces)
            QCOMPARE(count, 2);
    }

    void cubeWireVisitsEveryEdge()
    {
        const SMeshArrays cube = MeshCube::geometry(1, 1, 1, GL_LINE_LOOP);
        QCOMPARE(cube.indices, (QVector<quint32>{0, 1, 2, 3, 0, 5, 4, 3, 0, 1, 6, 7, 2, 7, 4, 5, 6, 1}));
        QSet<QPair<quint32, quint32>> edges;
        for (int i = 0; i < cube.indices.size(); ++i) {
            const quint32 a = cube.indices[i];
            // The modulo joins the last index, 1, back to the first, 0, as GL_LINE_LOOP does.
            const quint32 b = cube.indices[(i + 1) % cube.indices.size()];
            const QVector3D d = vertexAt(cube.positions, int(a)) - vertexAt(cube.positions, int(b));
            // Each step of the loop runs along one edge.
            QCOMPARE(qAbs(d.x()) + qAbs(d.y()) + qAbs(d.z()), 1.0f);
            // Ordering the pair makes both directions count as one edge. The loop takes 18 steps
            // over 12 edges, so some are walked again.
            edges.insert(qMakePair(qMin(a, b), qMax(a, b)));
        }
        QCOMPARE(edges.size(), 12);
    }

    // The expected y is just the sign of bottom minus top. A cone from 15 to 0 over a height of 45
    // gets 1, not its slope of one third.
    void cylinderNormals_data()
    {
        QTest::addColumn<float>("bottom");
        QTest::addColumn<float>("top");
        QTest::addColumn<float>("sideY");
        QTest::newRow("cone") << 15.0f << 0.0f << 1.0f;
        QTest::newRow("equal radii") << 0.5f << 0.5f << 0.0f;
        QTest::newRow("wider on top") << 1.0f << 2.0f << -1.0f;
    }

    void cylinderNormals()
    {
        QFETCH(float, bottom);
        QFETCH(float, top);
        QFETCH(float, sideY);
        const int s = 10;
        const SMeshArrays shape = MeshCylinder::geometry(bottom, top, 45, s, 2);
        // Two rings of 11 vertices, so with 10 slices the side takes vertices 0 to 21, the top cap
        // 22 to 32 and the bottom cap 33 to 43.
        const int side = 2 * (s + 1);
        for (int v = 0; v < side; ++v)
            QCOMPARE(shape.normals[3 * v + 1], sideY);
        // The last ring alone takes the top radius.
        QVERIFY(qAbs(vertexAt(shape.positions, s + 1).x() - top) < 1e-5f);
        QVERIFY(qAbs(vertexAt(shape.positions, 0).x() - bottom) < 1e-5f);
        // The shape is centred on the origin, so the upper ring is at half the height of 45.
        QCOMPARE(vertexAt(shape.positions, s + 1).y(), 22.5f);
        // Caps: the top one faces up, the bottom one down, with one index pattern.
        for (int v = side; v < side + s + 1; ++v)
            QCOMPARE(vertexAt(shape.normals, v), QVector3D(0, 1, 0));
        for (int v = side + s + 1; v < side + 2 * (s + 1); ++v)
            QCOMPARE(vertexAt(shape.normals, v), QVector3D(0, -1, 0));
        const int sideIndices = 6 * s;
        // Subtracting each cap's first vertex, 22 and 33, leaves numbers that can be compared
        // directly.
        for (int i = 0; i < 3 * s; ++i) {
            QCOMPARE(shape.indices[sideIndices + i] - quint32(side),
                     shape.indices[sideIndices + 3 * s + i] - quint32(side + s + 1));
        }
        // The top cap's last triangle is 22, 23, 32: the shared first vertex, then the first and
        // last of the rim, which closes the circle.
        QCOMPARE(shape.indices.mid(sideIndices + 3 * s - 3, 3),
                 (QVector<quint32>{quint32(side), quint32(side + 1), quint32(side + s)}));
    }

    // Vertices run row by row with three to a row, centred in x and z, and the last argument
    // becomes their height y.
    void planeCoordinates()
    {
        const SMeshArrays plane = MeshPlane::geometry(2, 1, 2, 1, 3);
        QCOMPARE(plane.texCoords, (QVector<float>{0, 0, 0.5f, 0, 1, 0, 0, 1, 0.5f, 1, 1, 1}));
        QCOMPARE(vertexAt(plane.positions, 0), QVector3D(-1, 3, -0.5f));
        QCOMPARE(vertexAt(plane.positions, 5), QVector3D(1, 3, 0.5f));
        for (int v = 0; v < 6; ++v) {
            QCOMPARE(vertexAt(plane.normals, v), QVector3D(0, 1, 0));
            QCOMPARE(vertexAt(plane.tangents, v), QVector3D(1, 0, 0));
        }
        // The first cell joins vertices 0 and 1 of one row to 3 and 4 of the next, wound
        // counter-clockwise as seen from above.
        QCOMPARE(plane.indices.mid(0, 6), (QVector<quint32>{0, 3, 4, 0, 4, 1}));
    }

    void torusRows()
    {
        const int tube = 8;
        const SMeshArrays half = MeshTorus::geometry(1, 5, 25, tube, true);
        QCOMPARE(half.positions.size() / 3 / tube, 13);
        QVERIFY(half.tangents.isEmpty());
        // The half ends on the far side of the ring, at x = -(ring + tube).
        QVERIFY(vertexAt(half.positions, 12 * tube).x() < 0.0f);
        // The full torus has 26 rows for 25 segments. The last row repeats the first one's
        // positions so that the texture coordinate can end at 1 there instead of jumping back to
        // 0.
        const SMeshArrays whole = MeshTorus::geometry(1, 5, 25, tube, false);
        for (int k = 0; k < tube; ++k) {
            const QVector3D first = vertexAt(whole.positions, k);
            const QVector3D seam = vertexAt(whole.positions, 25 * tube + k);
            // Compared with a tolerance, since the seam row closes a full turn and rounding can
            // shift it slightly.
            QVERIFY(first.distanceToPoint(seam) < 1e-4f);
            QVERIFY(qAbs(vertexAt(whole.normals, k).length() - 1.0f) < 1e-5f);
        }
        // The ring radius of 5 plus the tube radius of 1.
        QCOMPARE(vertexAt(whole.positions, 0), QVector3D(6, 0, 0));
        QCOMPARE(whole.texCoords[2 * 25 * tube], 1.0f);
    }
};

ZEN_TEST_GUILESS_MAIN(TestMeshGeometry)
#include "tst_MeshGeometry.moc"
