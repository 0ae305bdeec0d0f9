/*
 * Checks, with no window or GL context, how model data is imported, measured and placed in a part
 * tree. The import tests feed OBJ or COLLADA text, or an Assimp scene built by hand, to a
 * CMeshAssimpModel and read back its indices, materials and box. The tree tests link parts, motors
 * and a fixture root, attach engine objects by hand, and look at boxes, matrices, scales and
 * links. World matrices change only through updateTransform, so a test calls it before it reads a
 * result that depends on them.
 */
#include "Preview3DEngine.h"
#include "Preview3DMesh.h"
#include "Preview3DObjects.h"
#include "ZenTestMain.h"

#include <QtTest>

#include <assimp/material.h>
#include <assimp/scene.h>

#include <memory>

using namespace Preview3D;

// The preview's part tree, boxes and import, all without a GL context.
class tst_Preview3DModel : public QObject
{
    Q_OBJECT

private slots:
    void importedGeometry_data();
    void importedGeometry();
    void materials_data();
    void materials();
    void refusedScenes_data();
    void refusedScenes();
    void modellessPartBox();
    void motorAxis_data();
    void motorAxis();
    void setSize_data();
    void setSize();
    void treeLinks();
};

namespace {

// Sound is the control case; the other values name the one step of faultyScene that is left out or
// given a bad number. Tests pass them as int, which a data column takes without registering the
// enum.
enum SceneFault { Sound, NoMeshes, NoRoot, FaceIndexPastVertices, NodeMeshIndexPastMeshes, MaterialIndexPastMaterials };

// One triangle with one material under one root node, with the given fault.
std::unique_ptr<aiScene> faultyScene(int fault)
{
    // The Assimp destructors free the whole tree, arrays included, with delete and delete[].
    // Whatever is hung into the scene must therefore come from new or new[] and belong to this
    // scene alone.
    auto scene = std::make_unique<aiScene>();
    scene->mNumMaterials = 1;
    scene->mMaterials = new aiMaterial *[1]{new aiMaterial()};
    // Without meshes the root node still names mesh 0, yet the refusal is expected to report the
    // missing meshes, not the general loading error.
    if (fault != NoMeshes) {
        auto *mesh = new aiMesh();
        mesh->mNumVertices = 3;
        mesh->mVertices = new aiVector3D[3]{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh->mNumFaces = 1;
        mesh->mFaces = new aiFace[1];
        mesh->mFaces[0].mNumIndices = 3;
        // The bad numbers sit exactly one past the end, where an off-by-one check would let them
        // through: index 3 with vertices 0 to 2, and below, material 1 of one material and mesh 1
        // of one mesh.
        mesh->mFaces[0].mIndices = new unsigned int[3]{0, 1, fault == FaceIndexPastVertices ? 3u : 2u};
        mesh->mMaterialIndex = fault == MaterialIndexPastMaterials ? 1 : 0;
        scene->mNumMeshes = 1;
        scene->mMeshes = new aiMesh *[1]{mesh};
    }
    if (fault != NoRoot) {
        scene->mRootNode = new aiNode();
        scene->mRootNode->mNumMeshes = 1;
        scene->mRootNode->mMeshes = new unsigned int[1]{fault == NodeMeshIndexPastMeshes ? 1u : 0u};
    }
    return scene;
}

// Builds a one-triangle document whose material is named paint. Ambient takes three numbers, as in
// "1 0.5 0", because the fourth is appended here; diffuse is fixed so that the test can compare it
// in every row.
QByteArray colladaMaterial(const QByteArray &ambient, const QByteArray &shininess)
{
    return R"(<?xml version="1.0" encoding="utf-8"?>
<COLLADA xmlns="http://www.collada.org/2005/11/COLLADASchema" version="1.4.1">
  <library_effects>
    <effect id="paint-fx"><profile_COMMON><technique sid="common"><phong>
      <ambient><color>)" + ambient + R"( 1</color></ambient>
      <diffuse><color>0.25 0.5 0.75 1</color></diffuse>
      <shininess><float>)" + shininess + R"(</float></shininess>
    </phong></technique></profile_COMMON></effect>
  </library_effects>
  <library_materials>
    <material id="paint" name="paint"><instance_effect url="#paint-fx"/></material>
  </library_materials>
  <library_geometries>
    <geometry id="tri"><mesh>
      <source id="tri-pos"><float_array id="tri-arr" count="9">0 0 0 1 0 0 0 1 0</float_array>
        <technique_common><accessor source="#tri-arr" count="3" stride="3">
          <param name="X" type="float"/><param name="Y" type="float"/><param name="Z" type="float"/>
        </accessor></technique_common></source>
      <vertices id="tri-v"><input semantic="POSITION" source="#tri-pos"/></vertices>
      <triangles count="1" material="paint"><input semantic="VERTEX" source="#tri-v" offset="0"/><p>0 1 2</p></triangles>
    </mesh></geometry>
  </library_geometries>
  <library_visual_scenes><visual_scene id="s"><node id="n">
    <instance_geometry url="#tri"><bind_material><technique_common>
      <instance_material symbol="paint" target="#paint"/>
    </technique_common></bind_material></instance_geometry>
  </node></visual_scene></library_visual_scenes>
  <scene><instance_visual_scene url="#s"/></scene>
</COLLADA>
)";
}

// A part whose model has the given box, without any GL buffer.
CKoObject3D *partWithBox(const SBoundingBox &box, const QString &name = QStringLiteral("part"))
{
    // The caller owns the returned part. The box is given by its low and high corners, and the
    // engine and model are set directly, so no file is looked for.
    auto *part = new CKoObject3D(name, QString());
    auto *engine = new CEngineObject3D(part);
    engine->model = new CMeshAssimpModel();
    engine->model->box = box;
    part->engine = engine;
    return part;
}

} // namespace

void tst_Preview3DModel::importedGeometry_data()
{
    QTest::addColumn<QByteArray>("obj");
    QTest::addColumn<int>("indexCount");
    QTest::addColumn<QVector3D>("low");
    QTest::addColumn<QVector3D>("high");

    // The box's top corner starts at the origin: a model wholly left of it
    // still reaches x = 0.
    QTest::newRow("all left of the origin") << QByteArray("v -5 1 0\nv -1 1 0\nv -1 3 0\nf 1 2 3\n") << 3
                                            << QVector3D(-5, 1, 0) << QVector3D(0, 3, 0);
    // The corners (-2, -1, 0) and (4, 6, 0) give the centre (1, 2.5, 0) and the extents (3, 3.5,
    // 0): extents are half sizes.
    QTest::newRow("around the origin") << QByteArray("v -2 -1 0\nv 4 -1 0\nv 4 6 0\nf 1 2 3\n") << 3
                                       << QVector3D(-2, -1, 0) << QVector3D(4, 6, 0);
    // Points and lines are left out; the quad comes as two triangles.
    QTest::newRow("points, lines and a quad")
        << QByteArray("v 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\nv 9 9 0\nv 7 7 0\n"
                      "p 5\nl 5 6\nf 1 2 3 4\n")
        << 6 << QVector3D(0, 0, 0) << QVector3D(2, 2, 0);
}

void tst_Preview3DModel::importedGeometry()
{
    QFETCH(QByteArray, obj);
    QFETCH(int, indexCount);
    QFETCH(QVector3D, low);
    QFETCH(QVector3D, high);

    CMeshAssimpModel model;
    QVERIFY(model.load(obj));
    QCOMPARE(model.indices.size(), indexCount);
    // The meshes draw parts of one shared index list, so their counts must add up to its length;
    // the quad row gives 2 triangles of 3 indices, 6 in all.
    quint32 drawn = 0;
    for (const QSharedPointer<SModelMesh> &mesh : qAsConst(model.meshes))
        drawn += mesh->indexCount;
    QCOMPARE(int(drawn), indexCount);
    // An index at or past the vertex count would make a draw read beyond the vertex buffer.
    for (quint32 index : qAsConst(model.indices))
        QVERIFY(int(index) < model.vertexCount());
    // In the last row the vertices at 9 and 7 belong only to the point and the line, so they must
    // not widen the box beyond (2, 2, 0).
    model.computeBox();
    QCOMPARE(model.box.center - model.box.extents, low);
    QCOMPARE(model.box.center + model.box.extents, high);
}

void tst_Preview3DModel::materials_data()
{
    QTest::addColumn<QByteArray>("ambient");
    QTest::addColumn<QByteArray>("shininess");
    QTest::addColumn<QVector3D>("storedAmbient");
    QTest::addColumn<float>("storedShininess");

    // A shininess of 0 is replaced by 30, and the ambient colour is stored at a fifth of the
    // file's value: 0.5 becomes 0.1.
    QTest::newRow("shininess 0") << QByteArray("0.5 0.5 0.5") << QByteArray("0") << QVector3D(0.1f, 0.1f, 0.1f)
                                 << 30.0f;
    // A shininess above 0 is kept as it is.
    QTest::newRow("shininess 12") << QByteArray("1 0.5 0") << QByteArray("12") << QVector3D(0.2f, 0.1f, 0.0f)
                                  << 12.0f;
}

void tst_Preview3DModel::materials()
{
    QFETCH(QByteArray, ambient);
    QFETCH(QByteArray, shininess);
    QFETCH(QVector3D, storedAmbient);
    QFETCH(float, storedShininess);

    CMeshAssimpModel model;
    QVERIFY(model.load(colladaMaterial(ambient, shininess)));
    QSharedPointer<SModelMaterial> paint;
    // The lookup goes by name, so the test does not depend on how many materials the importer
    // delivers or in what order.
    for (const QSharedPointer<SModelMaterial> &material : qAsConst(model.materials)) {
        if (material->name == QLatin1String("paint"))
            paint = material;
    }
    QVERIFY(paint);
    // The scaled colour carries float rounding, hence the fuzzy comparison.
    QVERIFY(qFuzzyCompare(paint->ambient, storedAmbient));
    QCOMPARE(paint->shininess, storedShininess);
    QVERIFY(qFuzzyCompare(paint->diffuse, QVector3D(0.25f, 0.5f, 0.75f)));
    // This compares pointers: the mesh must share the material object, not hold an equal copy.
    QCOMPARE(model.meshes.first()->material, paint);
}

void tst_Preview3DModel::refusedScenes_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<QString>("message");

    QTest::newRow("no meshes") << int(NoMeshes) << QStringLiteral("Error: No meshes found");
    QTest::newRow("no root node") << int(NoRoot) << QStringLiteral("Error loading model");
    QTest::newRow("face index past the vertices") << int(FaceIndexPastVertices)
                                                  << QStringLiteral("Error loading model");
    QTest::newRow("node mesh index past the meshes") << int(NodeMeshIndexPastMeshes)
                                                     << QStringLiteral("Error loading model");
    QTest::newRow("material index past the materials") << int(MaterialIndexPastMaterials)
                                                       << QStringLiteral("Error loading model");
}

void tst_Preview3DModel::refusedScenes()
{
    QFETCH(int, fault);
    QFETCH(QString, message);

    // The unbroken scene has to pass first; otherwise a refusal below could come from the
    // hand-built scene itself and not from its fault.
    CMeshAssimpModel sound;
    // The scene is destroyed at the end of this statement, so imported() is asked when only the
    // model is left.
    QVERIFY(sound.readScene(faultyScene(Sound).get()));
    QVERIFY(sound.imported());

    CMeshAssimpModel model;
    // The expected message must be announced before the call that logs it, and the test fails if
    // it never comes.
    QTest::ignoreMessage(QtDebugMsg, qPrintable(message));
    QVERIFY(!model.readScene(faultyScene(fault).get()));
    QVERIFY(!model.imported());
}

void tst_Preview3DModel::modellessPartBox()
{
    // A part whose file did not load adds nothing, not even its subtree.
    CKoObject3D part(QStringLiteral("head"), QStringLiteral("missing.dae"));
    // This engine gets no model. If the child were counted, its box would show up with centre (3,
    // 4, 5) and extents (2, 2, 2).
    auto *engine = new CEngineObject3D(&part);
    part.engine = engine;
    std::unique_ptr<CKoObject3D> child(partWithBox(SBoundingBox(QVector3D(1, 2, 3), QVector3D(5, 6, 7))));
    child->setParent(&part);
    for (bool world : {false, true}) {
        const SBoundingBox box = engine->boundingBox(true, world);
        QCOMPARE(box.center, QVector3D());
        QCOMPARE(box.extents, QVector3D());
    }
    QCOMPARE(part.size(), QVector3D());
    // Unlinks the child so that neither object is destroyed while the other still points to it.
    child->setParent(nullptr);
}

void tst_Preview3DModel::motorAxis_data()
{
    QTest::addColumn<int>("axis");
    QTest::addColumn<QVector3D>("turnAxis");

    QTest::newRow("yaw") << 1 << QVector3D(0, 1, 0);
    QTest::newRow("pitch") << 2 << QVector3D(1, 0, 0);
    QTest::newRow("roll") << 3 << QVector3D(0, 0, 1);
    // An axis number outside 1 to 3 turns nothing; the null vector marks that in the expected
    // value.
    QTest::newRow("axis 4") << 4 << QVector3D();
}

void tst_Preview3DModel::motorAxis()
{
    QFETCH(int, axis);
    QFETCH(QVector3D, turnAxis);

    CKoMotor motor(QStringLiteral("pan"), axis);
    motor.position = QVector3D(0, 5, 0);
    motor.scale = QVector3D(2, 2, 2);
    auto *engine = new CEngineMotor(&motor);
    motor.engine = engine;
    std::unique_ptr<CKoObject3D> child(partWithBox(SBoundingBox(QVector3D(-1, -1, -1), QVector3D(1, 1, 1))));
    child->setParent(&motor);
    // A stale matrix on the child shows that the update overwrites it and does not build on it.
    child->engine->world.translate(99, 99, 99);

    engine->updateTransform(QMatrix4x4());

    // One update turns the motor by 0.1 degrees. QMatrix4x4 applies the last call first, so a
    // point is scaled, then turned, then moved, and the position of 5 is not doubled by the scale.
    QMatrix4x4 expected;
    expected.translate(0, 5, 0);
    if (!turnAxis.isNull())
        expected.rotate(0.1f, turnAxis);
    expected.scale(2);
    QVERIFY(qFuzzyCompare(engine->world, expected));
    // The child follows from the motor's matrix.
    QVERIFY(qFuzzyCompare(child->engine->world, expected));
    child->setParent(nullptr);
}

void tst_Preview3DModel::setSize_data()
{
    QTest::addColumn<QVector3D>("extents");
    QTest::addColumn<QVector3D>("wanted");
    QTest::addColumn<QVector3D>("scale");

    // The box runs from -extents to extents, so 10, 15, 20 means sizes of 20, 30, 40. Wanting 40,
    // 30, 10 gives the factors 2, 1 and 0.25.
    QTest::newRow("every axis") << QVector3D(10, 15, 20) << QVector3D(40, 30, 10) << QVector3D(2, 1, 0.25f);
    // An axis without size cannot be scaled to a wanted one, so its factor becomes 1 instead of a
    // division by 0.
    QTest::newRow("flat in y") << QVector3D(10, 0, 5) << QVector3D(40, 30, 10) << QVector3D(2, 1, 1);
    QTest::newRow("a point") << QVector3D(0, 0, 0) << QVector3D(1, 2, 3) << QVector3D(1, 1, 1);
}

void tst_Preview3DModel::setSize()
{
    QFETCH(QVector3D, extents);
    QFETCH(QVector3D, wanted);
    QFETCH(QVector3D, scale);

    // The untransformed box counts, not the world box of an earlier scaling.
    CKoFixture root;
    root.engine = new CEngineFixture(&root);
    // The old scale must be replaced, not multiplied: the first row expects 2 in x, not 14, and a
    // flat axis goes back to 1.
    root.scale = QVector3D(7, 7, 7);
    root.engine->updateTransform(QMatrix4x4());
    std::unique_ptr<CKoObject3D> part(partWithBox(SBoundingBox(-extents, extents)));
    part->setParent(&root);

    root.setSize(wanted);
    QCOMPARE(root.scale, scale);
    // The new scale reaches the world matrices only with this update, so size() is read after it.
    root.engine->updateTransform(QMatrix4x4());
    for (int axis = 0; axis < 3; ++axis) {
        if (extents[axis] > 0)
            QCOMPARE(root.size()[axis], wanted[axis]);
    }
    part->setParent(nullptr);
}

void tst_Preview3DModel::treeLinks()
{
    CKoFixture root;
    CKoMotor pan(QStringLiteral("pan"), CKoMotor::Yaw);
    CKoObject3D hang(QStringLiteral("hang"), QString());
    pan.setParent(&root);
    hang.setParent(&pan);
    // Making an object its own parent is ignored and leaves the earlier link in place.
    hang.setParent(&hang);
    QCOMPARE(hang.parent, &pan);
    // Setting the same parent again must not list the child twice.
    hang.setParent(&pan);
    QCOMPARE(pan.children, QVector<CKoObject *>{&hang});

    root.setSelected(true);
    QVERIFY(root.selected && pan.selected && hang.selected);
    // With true as second argument the change stays on the object itself; without it, as above, it
    // runs down the whole subtree.
    root.setSelected(false, true);
    QVERIFY(!root.selected && pan.selected && hang.selected);

    // A new parent takes the object out of the old parent's list and appends it to its own, behind
    // pan.
    hang.setParent(&root);
    QVERIFY(pan.children.isEmpty());
    QCOMPARE(root.children, (QVector<CKoObject *>{&pan, &hang}));
    pan.setParent(nullptr);
    hang.setParent(nullptr);
    QVERIFY(root.children.isEmpty());
}

// The test class is declared in a .cpp file, so its moc output has to be included below or the
// meta-object code would be missing at link time.
ZEN_TEST_GUILESS_MAIN(tst_Preview3DModel)
#include "tst_Preview3DModel.moc"
