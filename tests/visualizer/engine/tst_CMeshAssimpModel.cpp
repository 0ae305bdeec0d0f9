/*
 * Checks the model importer against references it has no part in: what the assimp command-line
 * tool dumps and extracts, values known for sample and fixture files, and scenes built by hand.
 * Helpers parse the tool's XML into plain structs or pull a picture out of a model file, and the
 * tests compare these with the model's flat arrays, node tree and materials. A slot ending in
 * _data fills the table whose rows the slot of the same name fetches. Expected log messages are
 * announced before the call that prints them, since Qt Test fails a test whose announced message
 * never comes. The last test drives a real pointer with xdotool, so it needs an X server.
 */
#include "CMeshAssimpModel.h"
#include "SMaterial.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QXmlStreamReader>
#include <QtTest>

#include <assimp/scene.h>

#include <limits>
#include <memory>

#include "ZenTestMain.h"

namespace {

// Paths are appended directly to this prefix, so the closing slash has to stay.
const QString models = QStringLiteral("/usr/share/assimp/models/");

// ZEN_TEST_DATA has to expand to a string literal: it is joined with the slash by the compiler,
// inside QStringLiteral.
QString fixture(const QString &name)
{
    return QStringLiteral(ZEN_TEST_DATA "/") + name;
}

// The first picture `assimp extract` takes out of a model file; null, with
// the reason in error, when it takes none.
QImage extractedPicture(const QString &path, QString &error)
{
    // The folder is deleted when the function returns. The picture is decoded into memory before
    // that, so the caller never depends on the file.
    QTemporaryDir dir;
    QProcess assimp;
    assimp.start(QStringLiteral("assimp"), {QStringLiteral("extract"), path, dir.filePath(QStringLiteral("picture"))});
    // Waiting fails when the program cannot start or needs more than 60 seconds, and errorString
    // then tells why. The exit code covers a run in which the tool itself gave up, with its reason
    // on standard error.
    if (!assimp.waitForFinished(60000) || assimp.exitCode() != 0) {
        error = QStringLiteral("assimp extract failed: ") + assimp.errorString() + assimp.readAllStandardError();
        return QImage();
    }
    // The tool picks the extension by the kind of picture, hence the wildcard. The number 0 in the
    // name limits the match to the first picture.
    const QStringList written = QDir(dir.path()).entryList({QStringLiteral("picture_img0.*")});
    if (written.isEmpty()) {
        error = QStringLiteral("assimp extract wrote nothing: ") + assimp.readAllStandardOutput();
        return QImage();
    }
    return QImage(dir.filePath(written.first()));
}

// What `assimp dump` writes of a node, a mesh and a material.
struct DumpNode
{
    QString name;
    // Sixteen values, the element at (row, column) standing at row * 4 + column. compareNodes
    // checks the count before it indexes.
    QVector<float> matrix; // row-major
    // Positions in Dump::meshes. The tests use the same numbers on the model's subMeshes(), so
    // both lists must run in the same order.
    QVector<int> meshes;
    QVector<DumpNode> children;
};

struct DumpMesh
{
    // Stays -1 until readDumpMesh has seen the element's attribute.
    int materialIndex = -1;
    // Faces with exactly three indices. Three times this count is the indexCount the model's
    // sub-mesh must have.
    int triangles = 0;
    // Three floats a vertex, numbered from zero within this mesh, whereas the model keeps the
    // vertices of its meshes in one array.
    QVector<float> positions;
};

struct Dump
{
    DumpNode root;
    QVector<DumpMesh> meshes;
    // Names in the order of the file. The test compares the whole list, so order and count matter
    // as well as the names.
    QStringList materials;
};

// Splits at runs of white space, so the line breaks and indents of the XML do not matter: "1 0\n
// 0.5" gives 1, 0 and 0.5. A word that is no number reads as 0.
QVector<float> floatsOf(const QString &text)
{
    QVector<float> values;
    for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        values.append(word.toFloat());
    return values;
}

// Expects the reader on the start tag of a node and leaves it on the matching end tag, which lets
// it call itself for children. The name is taken first because the attributes are gone once the
// reader moves on.
void readDumpNode(QXmlStreamReader &xml, DumpNode &node)
{
    node.name = xml.attributes().value(QStringLiteral("name")).toString();
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("Matrix4")) {
            node.matrix = floatsOf(xml.readElementText());
        } else if (xml.name() == QLatin1String("MeshRefs")) {
            // The indices pass through float, which holds whole numbers exactly up to 16777216.
            for (float index : floatsOf(xml.readElementText()))
                node.meshes.append(int(index));
        } else if (xml.name() == QLatin1String("NodeList")) {
            while (xml.readNextStartElement()) {
                // The child is appended first and filled in place. The reference stays valid
                // because the recursion appends to the child's own list, not to this one.
                node.children.append(DumpNode());
                readDumpNode(xml, node.children.last());
            }
        } else {
            // An element of no interest must be consumed whole. Otherwise the loop would step into
            // it and take its end tag for the end of the node.
            xml.skipCurrentElement();
        }
    }
}

// Keeps the same contract as readDumpNode: it starts on the mesh's start tag and ends on its end
// tag.
void readDumpMesh(QXmlStreamReader &xml, DumpMesh &mesh)
{
    mesh.materialIndex = xml.attributes().value(QStringLiteral("material_index")).toInt();
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("FaceList")) {
            while (xml.readNextStartElement()) {
                // Points and lines, with one or two indices, are not counted, so a cloud of points
                // expects an indexCount of 0.
                if (xml.attributes().value(QStringLiteral("num")) == QLatin1String("3"))
                    ++mesh.triangles;
                // Needed for counted faces too: it moves past the face's text to its end tag, so
                // that the next call finds the next face.
                xml.skipCurrentElement();
            }
        } else if (xml.name() == QLatin1String("Positions")) {
            mesh.positions = floatsOf(xml.readElementText());
        } else {
            xml.skipCurrentElement();
        }
    }
}

// The same file through the command-line tool, with the same steps.
bool dumpOf(const QString &path, Dump &dump, QString &error)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("dump.xml"));
    QProcess assimp;
    // In order: triangulate, join identical vertices, generate smooth normals, calculate tangents,
    // split by primitive type, convert to left-handed. Several of these change the number and
    // order of vertices, so comparing value by value works only while the model's import takes the
    // same steps.
    const QStringList steps{QStringLiteral("-tri"), QStringLiteral("-jiv"), QStringLiteral("-gsn"),
                            QStringLiteral("-cts"), QStringLiteral("-sbpt"), QStringLiteral("-lh")};
    assimp.start(QStringLiteral("assimp"), QStringList{QStringLiteral("dump"), path, out} + steps);
    if (!assimp.waitForFinished(60000) || assimp.exitCode() != 0) {
        error = QStringLiteral("assimp dump failed: ") + assimp.errorString() + assimp.readAllStandardError();
        return false;
    }
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("no dump written");
        return false;
    }
    QXmlStreamReader xml(&file);
    // Looks for start tags at any depth. Nested nodes are consumed by the recursion in
    // readDumpNode, so the root is the one that arrives here, and its children do not overwrite
    // it.
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("Node")) {
            readDumpNode(xml, dump.root);
        } else if (xml.name() == QLatin1String("Mesh")) {
            dump.meshes.append(DumpMesh());
            readDumpMesh(xml, dump.meshes.last());
        } else if (xml.name() == QLatin1String("MatProperty")
                   && xml.attributes().value(QStringLiteral("key")) == QLatin1String("?mat.name")) {
            QString name = xml.readElementText().trimmed();
            // The dump writes the name in quotes, and the trim above took off the white space
            // round them. For "blinn3" with its quotes, eight characters, mid(1, 6) leaves blinn3.
            dump.materials.append(name.mid(1, name.size() - 2));
        }
    }
    // atEnd() is also true after a parse error, so a cut-off or malformed dump leaves the loop
    // quietly and is told apart only here.
    if (xml.hasError()) {
        error = xml.errorString();
        return false;
    }
    return true;
}

// The tolerance is relative to the reference b when that is larger than 1 and absolute below: b =
// 200 allows 0.004, b = 0.01 allows 0.00002. Without the floor of 1, values near zero would fail
// on rounding alone. A NaN on either side compares as not close.
bool close(float a, float b)
{
    return qAbs(a - b) <= 2e-5f * qMax(1.0f, qAbs(b));
}

// Walks both trees in step and stops at the first difference. The recursion leaves fileName at its
// default, so the exemption for a name taken from the file applies to the root alone.
void compareNodes(const SModelNode &node, const DumpNode &expected,
                  const QVector<QSharedPointer<SModelMesh>> &subMeshes, const QString &fileName = QString())
{
    // Read from memory, a root that a format names after its file takes the
    // name of Assimp's in-memory buffer instead.
    if (expected.name != fileName)
        QCOMPARE(node.name, expected.name);
    // Guards the indexing below, which reaches expected.matrix[15].
    QCOMPARE(expected.matrix.size(), 16);
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            QVERIFY2(close(node.transform(row, column), expected.matrix[row * 4 + column]),
                     qPrintable(QStringLiteral("%1 (%2, %3): %4 against %5")
                                    .arg(node.name)
                                    .arg(row)
                                    .arg(column)
                                    .arg(node.transform(row, column))
                                    .arg(expected.matrix[row * 4 + column])));
        }
    }
    QCOMPARE(node.subMeshes.size(), expected.meshes.size());
    // Compares shared pointers, not contents: the node must refer to the very object in the
    // model's list, not to an equal copy.
    for (int i = 0; i < expected.meshes.size(); ++i)
        QCOMPARE(node.subMeshes[i], subMeshes[expected.meshes[i]]);
    QCOMPARE(node.children.size(), expected.children.size());
    for (int i = 0; i < expected.children.size(); ++i) {
        compareNodes(node.children[i], expected.children[i], subMeshes);
        // QCOMPARE and QVERIFY2 return only from the function they stand in. Without this check
        // the loop would go on to the siblings after a child had failed and report follow-on
        // errors.
        if (QTest::currentTestFailed())
            return;
    }
}

// Counts the presses that reach it.
class ClickTarget : public QWidget
{
public:
    // May stay empty. The handler tests it first because calling an empty std::function throws.
    std::function<void()> onPress;

protected:
    void mousePressEvent(QMouseEvent *) override
    {
        if (onPress)
            onPress();
    }
};

// A one-triangle scene built by hand, damaged where a row says.
std::unique_ptr<aiScene> handMadeScene(unsigned int faceIndex, unsigned int materialIndex,
                                       unsigned int nodeMesh, bool withMeshes, bool withRoot)
{
    // The scene owns what is hung on it and frees it in its destructor, so the arrays are made
    // with new[] and single objects with new, to match the way Assimp deletes them.
    auto scene = std::make_unique<aiScene>();
    scene->mNumMaterials = 1;
    // With one material, 0 is the only valid materialIndex and 1 is the first one past the end.
    scene->mMaterials = new aiMaterial *[1] { new aiMaterial };
    // Without meshes the count stays 0 and the array null, although the root node still refers to
    // a mesh.
    if (withMeshes) {
        auto *mesh = new aiMesh;
        mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
        mesh->mNumVertices = 3;
        mesh->mVertices = new aiVector3D[3]{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh->mNumFaces = 1;
        mesh->mFaces = new aiFace[1];
        mesh->mFaces[0].mNumIndices = 3;
        // There are three vertices, so a faceIndex of 2 completes a sound triangle and 3 is the
        // first index out of range.
        mesh->mFaces[0].mIndices = new unsigned int[3]{0, 1, faceIndex};
        mesh->mMaterialIndex = materialIndex;
        scene->mNumMeshes = 1;
        scene->mMeshes = new aiMesh *[1] { mesh };
    }
    if (withRoot) {
        scene->mRootNode = new aiNode("root");
        scene->mRootNode->mNumMeshes = 1;
        // The node refers to its mesh by position in the scene's list: 0 is the mesh above, 1 lies
        // past the end.
        scene->mRootNode->mMeshes = new unsigned int[1]{nodeMesh};
    }
    return scene;
}

// The largest side of the box round every drawn vertex, in file units.
void widenByNodes(const CMeshAssimpModel &model, const SModelNode &node, QMatrix4x4 matrix, QVector3D &low,
                  QVector3D &high)
{
    // The matrix is a copy, so siblings each start from their parent's matrix. The parent stands
    // on the left, which applies the node's own transform to a point first.
    matrix = matrix * node.transform;
    for (const QSharedPointer<SModelMesh> &sub : node.subMeshes) {
        // Goes by the indices and not by the vertices, so a vertex that no triangle uses does not
        // widen the box. A sub-mesh shared by two nodes is measured once at each place.
        for (int i = sub->firstIndex; i < sub->firstIndex + sub->indexCount; ++i) {
            // The indices count through the whole model's vertices, not from the start of the
            // sub-mesh. Vertex 4, for instance, has its coordinates at 12, 13 and 14.
            const int v = int(model.indices().at(i));
            const QVector3D p = matrix.map(
                QVector3D(model.vertices().at(3 * v), model.vertices().at(3 * v + 1), model.vertices().at(3 * v + 2)));
            for (int axis = 0; axis < 3; ++axis) {
                low[axis] = qMin(low[axis], p[axis]);
                high[axis] = qMax(high[axis], p[axis]);
            }
        }
    }
    for (const SModelNode &child : node.children)
        widenByNodes(model, child, matrix, low, high);
}

float largestSide(const CMeshAssimpModel &model)
{
    // The box starts inside out, so the first vertex sets both corners. A model without triangles
    // leaves it that way and gives minus infinity. The root is dereferenced below, so callers
    // check it first.
    const float inf = std::numeric_limits<float>::infinity();
    QVector3D low(inf, inf, inf);
    QVector3D high(-inf, -inf, -inf);
    widenByNodes(model, *model.root(), QMatrix4x4(), low, high);
    const QVector3D size = high - low;
    return qMax(size.x(), qMax(size.y(), size.z()));
}

// A sample of each format the model dialog offers, from assimp-testmodels.
const QMap<QString, QString> &formatSamples()
{
    // Keyed by the lower-case suffix without "*.", with paths relative to the samples folder. A
    // compound suffix such as "mesh.xml" is a key of its own, apart from "xml". A suffix with no
    // entry makes everyOfferedFormatReads skip its row.
    static const QMap<QString, QString> samples{
        {"3d", "3D/box_d.3d"},
        {"3ds", "3DS/fels.3ds"},
        {"3mf", "3MF/box.3mf"},
        {"ac", "AC/Wuson.ac"},
        {"acc", "AC/Wuson.acc"},
        {"amf", "AMF/test1.amf"},
        {"ase", "ASE/ThreeCubesGreen.ASE"},
        {"b3d", "B3D/WusonBlitz.b3d"},
        {"blend", "BLEND/BlenderDefault_250_Compressed.blend"},
        {"cob", "COB/molecule.cob"},
        {"dae", "Collada/duck.dae"},
        {"dxf", "DXF/lineTest.dxf"},
        {"fbx", "FBX/spider.fbx"},
        {"glb", "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb"},
        {"gltf", "glTF2/simple_skin/simple_skin.gltf"},
        {"hmp", "HMP/terrain.hmp"},
        {"iqm", "IQM/mrfixit.iqm"},
        {"lwo", "LWS/simple_cube.lwo"},
        {"lws", "LWS/move_x_oldformat_56.lws"},
        {"lxo", "LWO/LXOB_Modo/sphereWithVertMap.lxo"},
        {"md2", "MD2/sydney.md2"},
        {"md5mesh", "MD5/SimpleCube.md5mesh"},
        {"mdl", "MDL/MDL (HL1)/man.mdl"},
        {"mesh.xml", "Ogre/TheThing/Mesh.mesh.xml"},
        {"ms3d", "MS3D/twospheres.ms3d"},
        {"nff", "NFF/NFF/dodecahedron.nff"},
        {"obj", "OBJ/spider.obj"},
        {"off", "OFF/Wuson.off"},
        {"ogex", "OpenGEX/Example.ogex"},
        {"ply", "PLY/cube.ply"},
        {"q3o", "Q3D/earth.q3o"},
        {"q3s", "Q3D/WusonOrange.q3s"},
        {"sib", "SIB/heffalump.sib"},
        {"smd", "SMD/triangle.smd"},
        {"stl", "STL/Spider_binary.stl"},
        {"uc", "3D/box.uc"},
        {"x", "X/test_cube_compressed.x"},
        {"x3d", "X3D/HelloX3dTrademark.x3d"},
        {"xgl", "XGL/sample_official.xgl"},
        {"xml", "XGL/sample_official_asxml.xml"},
        {"zae", "Collada/duck_nomanifest.zae"},
        {"zgl", "XGL/cubes_with_alpha.zgl"},
    };
    return samples;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs each once, or once per row if
// it has a _data partner. Each test builds its own models, so the tests can run alone or in any
// order.
class TestCMeshAssimpModel : public QObject
{
    Q_OBJECT

private slots:
    void agreesWithAssimpDump_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("duck") << "Collada/duck.dae";
        QTest::newRow("two uv sets") << "Collada/cube_with_2UVs.DAE";
        QTest::newRow("instanced nodes") << "Collada/teapot_instancenodes.DAE";
        QTest::newRow("point cloud") << "OBJ/point_cloud.obj";
    }

    // Loads the file through the class and through the tool, then compares meshes, node tree and
    // material names. The sizes are compared before the loops that index both sides.
    void agreesWithAssimpDump()
    {
        QFETCH(QString, file);
        const QString path = models + file;
        QVERIFY2(QFileInfo::exists(path), "assimp-testmodels is not installed");
        // Centring is off because it changes the root's transform, which is compared with the one
        // in the dump.
        CMeshAssimpModel model(path, false);
        QVERIFY(model.root());
        QCOMPARE(model.name(), path);
        QCOMPARE(model.isModel(), 1);

        Dump dump;
        QString error;
        QVERIFY2(dumpOf(path, dump, error), qPrintable(error));
        QCOMPARE(model.subMeshes().size(), dump.meshes.size());
        // The model vertex at which the current mesh begins. If the first mesh has 24 vertices and
        // the second 10, the second starts at base 24: its first value is vertices()[72] and its
        // indices lie from 24 to 33.
        int base = 0;
        for (int m = 0; m < dump.meshes.size(); ++m) {
            const DumpMesh &expected = dump.meshes[m];
            const SModelMesh &sub = *model.subMeshes()[m];
            QCOMPARE(sub.indexCount, 3 * expected.triangles);
            // The pointers must be equal: a sub-mesh shares the material in the model's list.
            QCOMPARE(sub.material, model.materials()[expected.materialIndex]);
            for (int i = 0; i < expected.positions.size(); ++i)
                QVERIFY2(close(model.vertices()[3 * base + i], expected.positions[i]),
                         qPrintable(QStringLiteral("mesh %1 value %2").arg(m).arg(i)));
            for (int i = sub.firstIndex; i < sub.firstIndex + sub.indexCount; ++i) {
                // Both bounds are needed. An index left relative to its own mesh would fall below
                // base from the second mesh on, and one too high would draw vertices of the next
                // mesh.
                QVERIFY(int(model.indices()[i]) >= base);
                QVERIFY(int(model.indices()[i]) < base + expected.positions.size() / 3);
            }
            base += expected.positions.size() / 3;
        }
        // After the loop base is the sum over the dumped meshes, so this shows that the model
        // holds no vertices beyond them.
        QCOMPARE(model.vertexCount(), base);
        QCOMPARE(model.normals().size(), model.vertices().size());
        compareNodes(*model.root(), dump.root, model.subMeshes(), QFileInfo(path).fileName());

        QStringList names;
        for (const QSharedPointer<SMaterial> &material : model.materials())
            names << material->name;
        QCOMPARE(names, dump.materials);
    }

    void duck()
    {
        const QString path = models + QStringLiteral("Collada/duck.dae");
        CMeshAssimpModel model(path, false);
        // The directory ends in a slash, so file names are appended to it as they are.
        QCOMPARE(model.directory(), models + QStringLiteral("Collada/"));
        QCOMPARE(model.materials().size(), 1);
        const SMaterial &material = *model.materials().first();
        QCOMPARE(material.textureFile, model.directory() + QStringLiteral("duckCM.tga"));
        QVERIFY(QFileInfo::exists(material.textureFile));
        QCOMPARE(material.name, QStringLiteral("blinn3"));
        QCOMPARE(material.colour, QColor(Qt::white));
        QCOMPARE(material.specular, 0.0f);
        QCOMPARE(material.emissive, 0.0f);
        QVERIFY(!material.video);
        // The file is in centimetres and the importer scales to metres, which leaves 0.01 on the
        // diagonal of the root.
        QVERIFY(close(model.root()->transform(0, 0), 0.01f));
        QVERIFY(close(model.root()->transform(2, 2), 0.01f));
        QCOMPARE(model.texCoordSets().size(), 1);
        // Two floats, u and v, for each vertex.
        QCOMPARE(model.texCoordSets().first().size(), 2 * model.vertexCount());
    }

    // The size a file declares: COLLADA's unit (applied by the importer,
    // which leaves metres), glTF's metres, FBX's centimetres per unit; a
    // format without units says nothing, and the import asks.
    void unitOfTheFile_data()
    {
        QTest::addColumn<QString>("path");
        // Centimetres for one unit of the loaded model: 100 for metres, 1 for centimetres, 0 when
        // the file states no unit.
        QTest::addColumn<float>("unit");
        QTest::addColumn<float>("largestSideCm");
        QTest::newRow("duck.dae, centimetres") << models + "Collada/duck.dae" << 100.0f << 165.48f;
        // The cube is ten inches wide. The importer turns that into 0.254 metres, and 0.254 * 100
        // gives 25.4 cm; the unit is therefore 100 here too, not 2.54.
        QTest::newRow("cube.dae, inches") << fixture("inch_cube.dae") << 100.0f << 25.4f;
        QTest::newRow("box.glb, metres") << models + "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb" << 100.0f
                                         << 100.0f;
        // The spider's nodes are scaled by 100 in a file of centimetres: it
        // is as big as its OBJ twin taken in metres.
        QTest::newRow("spider.fbx, centimetres") << models + "FBX/spider.fbx" << 1.0f << 19338.2f;
        // With a unit of 0 the last column is not used, as the test then skips the size.
        QTest::newRow("fels.3ds, no unit") << models + "3DS/fels.3ds" << 0.0f << 0.0f;
        QTest::newRow("spider.obj, no unit") << models + "OBJ/spider.obj" << 0.0f << 0.0f;
    }

    void unitOfTheFile()
    {
        QFETCH(QString, path);
        QFETCH(float, unit);
        QFETCH(float, largestSideCm);
        // Loaded centred, which does no harm to the measurement: the shift moves both corners of
        // the box alike.
        CMeshAssimpModel model(path, true);
        QVERIFY2(model.root(), qPrintable(model.error()));
        QCOMPARE(model.unitInCentimetres(), unit);
        if (unit > 0.0f) {
            // Allows one percent, so the duck may measure between about 163.8 and 167.1 cm.
            const float side = largestSide(model) * unit;
            QVERIFY2(qAbs(side - largestSideCm) < 0.01f * largestSideCm, qPrintable(QString::number(double(side))));
        }
    }

    // Every pattern of the dialog's filter names a format that gives a
    // model, binary glTF and binary STL (told by their extension only)
    // among them.
    void everyOfferedFormatReads_data()
    {
        QTest::addColumn<QString>("pattern");
        // The rows come from the class's own list, so a format added there gets a row without a
        // change here. The two checks below keep the binary formats from dropping out unnoticed.
        const QStringList patterns = CMeshAssimpModel::readablePatterns().split(QLatin1Char(' '));
        QVERIFY(patterns.contains(QStringLiteral("*.glb")));
        QVERIFY(patterns.contains(QStringLiteral("*.stl")));
        for (const QString &pattern : patterns)
            QTest::newRow(qPrintable(pattern)) << pattern;
    }

    void everyOfferedFormatReads()
    {
        QFETCH(QString, pattern);
        // Turns a pattern into a key of the table: "*.glb" becomes "glb" and "*.mesh.xml" becomes
        // "mesh.xml".
        const QString sample = formatSamples().value(pattern.mid(2).toLower());
        // An offered format without a sample shows up as skipped, so it is not mistaken for one
        // that was read.
        if (sample.isEmpty())
            QSKIP("assimp-testmodels holds no sample of this format");
        CMeshAssimpModel model(models + sample, false);
        // A root alone is not enough: a file that reads but yields no vertices fails here.
        QVERIFY2(model.root() && model.vertexCount() > 0, qPrintable(model.error()));
        QVERIFY(model.error().isEmpty());
    }

    // Files from the formats that cannot be told by content say why they
    // were refused when read without their extension.
    void unreadableSaysWhy()
    {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Error loading file: ")));
        QTemporaryDir dir;
        // The copy has the same bytes as the sample but no suffix, so the importer has just the
        // content to go by.
        const QString copy = dir.filePath(QStringLiteral("box"));
        QVERIFY(QFile::copy(models + QStringLiteral("glTF2/BoxTextured-glTF-Binary/BoxTextured.glb"), copy));
        CMeshAssimpModel model(copy, false);
        QVERIFY(!model.root());
        QVERIFY(!model.error().isEmpty());
        // The counterpart: after a successful load the error is empty, so callers can use it as a
        // sign of failure.
        CMeshAssimpModel read(models + QStringLiteral("OBJ/spider.obj"), false);
        QCOMPARE(read.error(), QString());
    }

    // Textures named as Windows writes them, in another case than the file
    // on disk, or with a drive and folders of another machine, are found in
    // the model's folder; one that is not there is named.
    void texturesBesideTheModel_data()
    {
        QTest::addColumn<QString>("material");
        // The file under the fixtures folder that must be found. An empty value marks the row
        // whose texture does not exist.
        QTest::addColumn<QString>("texture");
        QTest::newRow("backslashes") << "relative"
                                     << "textures/wood.png";
        QTest::newRow("drive and folders") << "drive"
                                           << "stage.png";
        QTest::newRow("other case") << "upper"
                                    << "textures/wood.png";
        QTest::newRow("absent") << "absent"
                                << "";
    }

    void texturesBesideTheModel()
    {
        QFETCH(QString, material);
        QFETCH(QString, texture);
        CMeshAssimpModel model(fixture(QStringLiteral("windows_textures.obj")), false);
        QVERIFY(model.root());
        QSharedPointer<SMaterial> found;
        // Keeps the last material of that name, and stays null when there is none, which the check
        // below catches.
        for (const QSharedPointer<SMaterial> &candidate : model.materials())
            found = candidate->name == material ? candidate : found;
        QVERIFY(found);
        if (texture.isEmpty()) {
            QVERIFY(!QFileInfo::exists(found->textureFile));
            // The path is reported as the model file spells it, backslashes included. The list
            // holds this one entry, which also shows that the textures of the other materials were
            // found.
            QCOMPARE(model.missingTextures(), QStringList{QStringLiteral(".\\textures\\brick.png")});
        } else {
            // Compares canonical paths, so a detour or symbolic link in the spelling does not
            // matter as long as both lead to the same file.
            QCOMPARE(QFileInfo(found->textureFile).canonicalFilePath(),
                     QFileInfo(fixture(texture)).canonicalFilePath());
        }
    }

    // A real model that names every texture after a backslash: all beside it.
    void spiderFindsItsTextures()
    {
        CMeshAssimpModel model(models + QStringLiteral("OBJ/spider.obj"), false);
        QVERIFY(model.root());
        QCOMPARE(model.missingTextures(), QStringList());
        int textured = 0;
        for (const QSharedPointer<SMaterial> &material : model.materials()) {
            if (material->textureFile.isEmpty())
                continue;
            ++textured;
            QVERIFY2(QFileInfo(material->textureFile).isFile(), qPrintable(material->textureFile));
        }
        // Without this count the loop would also pass if no material had a texture.
        QCOMPARE(textured, 5);
    }

    // Pictures a file carries inside itself show on its materials, found by
    // their place in the file ("*0") or by the name they are packed under,
    // image files as well as rows of texels, each as the library's own tool
    // takes it out; none is reported missing.
    void embeddedTextures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("binary glTF, by place") << "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb";
        QTest::newRow("glTF, picture in a data address") << "glTF2/BoxTextured-glTF-Embedded/BoxTextured.gltf";
        QTest::newRow("FBX, by a Windows path") << "FBX/embedded_ascii/box.FBX";
        QTest::newRow("MDL, texels by name") << "MDL/MDL (HL1)/alpha_test.mdl";
        QTest::newRow("MDL, texels by place") << "MDL/MDL3 (3DGS A4)/minigun.MDL";
    }

    void embeddedTextures()
    {
        QFETCH(QString, file);
        QString error;
        // Each textured material below is held against this first picture, so a new row needs a
        // file whose textured materials all show that one.
        const QImage expected = extractedPicture(models + file, error);
        QVERIFY2(!expected.isNull(), qPrintable(error));
        CMeshAssimpModel model(models + file, false);
        QVERIFY2(model.root(), qPrintable(model.error()));
        QCOMPARE(model.missingTextures(), QStringList());
        int textured = 0;
        for (const QSharedPointer<SMaterial> &material : model.materials()) {
            if (material->textureFile.isEmpty())
                continue;
            ++textured;
            // textureFile serves here as the key to a picture held by the model, not as a path to
            // open.
            const QImage shown = model.embeddedTexture(material->textureFile);
            QVERIFY2(!shown.isNull(), qPrintable(material->textureFile));
            // Compared before the loop, which reads both pictures at the same coordinates.
            QCOMPARE(shown.size(), expected.size());
            int differing = 0;
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    differing += (shown.pixel(x, y) & 0xFFFFFF) != (expected.pixel(x, y) & 0xFFFFFF);
            QCOMPARE(differing, 0);
        }
        QVERIFY(textured > 0);
    }

    // A picture the file should carry but that does not read is named, and
    // the material is left to the engine's stand-in.
    void unreadableEmbeddedTextureIsNamed()
    {
        CMeshAssimpModel model(fixture(QStringLiteral("unreadable_embedded.gltf")), false);
        QVERIFY2(model.root(), qPrintable(model.error()));
        QCOMPARE(model.missingTextures(), QStringList{QStringLiteral("*0")});
        QString textureFile;
        // Picks out the material called "sign", whose texture is the unreadable one.
        for (const QSharedPointer<SMaterial> &material : model.materials())
            textureFile = material->name == QLatin1String("sign") ? material->textureFile : textureFile;
        // The material keeps a texture name, but neither the model nor the disk has a picture for
        // it, as the two checks below show.
        QVERIFY(!textureFile.isEmpty());
        QVERIFY(model.embeddedTexture(textureFile).isNull());
        QVERIFY(!QFileInfo::exists(textureFile));
    }

    void twoTextureSets()
    {
        CMeshAssimpModel model(models + QStringLiteral("Collada/cube_with_2UVs.DAE"), false);
        QCOMPARE(model.texCoordSets().size(), 2);
        // COLLADA keeps three components a set (s, t, p); only u and v are kept.
        QCOMPARE(model.uvComponents(), (QVector<quint32>{3, 3}));
        for (const QVector<float> &set : model.texCoordSets())
            QCOMPARE(set.size(), 2 * model.vertexCount());
        // Two sets of the right size could still be the same set read twice, so their contents
        // must differ.
        QVERIFY(model.texCoordSets()[0] != model.texCoordSets()[1]);
    }

    void instancedNodesShareOneSubMesh()
    {
        CMeshAssimpModel model(models + QStringLiteral("Collada/teapot_instancenodes.DAE"), false);
        // Counts by address: two copies of a sub-mesh with equal contents would be two entries
        // with one user each, and the test would fail.
        QMap<SModelMesh *, int> users;
        // A std::function and not plain auto, because the lambda has to name itself to go down the
        // tree.
        std::function<void(const SModelNode &)> walk = [&](const SModelNode &node) {
            for (const QSharedPointer<SModelMesh> &sub : node.subMeshes)
                ++users[sub.data()];
            for (const SModelNode &child : node.children)
                walk(child);
        };
        walk(*model.root());
        QVERIFY(std::any_of(users.cbegin(), users.cend(), [](int count) { return count >= 2; }));
    }

    void pointCloudHasNoTriangles()
    {
        CMeshAssimpModel model(models + QStringLiteral("OBJ/point_cloud.obj"), false);
        QVERIFY(model.root());
        QVERIFY(model.vertexCount() > 0);
        QVERIFY(model.indices().isEmpty());
        // The points still form sub-meshes, but each has an empty range of indices.
        for (const QSharedPointer<SModelMesh> &sub : model.subMeshes())
            QCOMPARE(sub->indexCount, 0);

        // Centring has no corner to go by and leaves the cloud in place.
        CMeshAssimpModel centred(models + QStringLiteral("OBJ/point_cloud.obj"), true);
        QVERIFY(centred.root());
        const QMatrix4x4 &transform = centred.root()->transform;
        // Checked before the comparison below, so that an infinity or NaN from a box without
        // corners is reported as such.
        for (int i = 0; i < 16; ++i)
            QVERIFY(qIsFinite(transform.constData()[i]));
        QCOMPARE(transform, model.root()->transform);
    }

    void refusedFiles_data()
    {
        QTest::addColumn<QString>("path");
        const QStringList empties{QStringLiteral("3ds"), QStringLiteral("ase"), QStringLiteral("lwo"),
                                  QStringLiteral("md5mesh"), QStringLiteral("obj"), QStringLiteral("off"),
                                  QStringLiteral("ply"), QStringLiteral("raw"), QStringLiteral("smd"),
                                  QStringLiteral("x")};
        for (const QString &suffix : empties)
            QTest::newRow(qPrintable(QStringLiteral("empty.") + suffix))
                << models + QStringLiteral("invalid/empty.") + suffix;
        QTest::newRow("emptyIrrMesh.xml") << models + QStringLiteral("invalid/emptyIrrMesh.xml");
        QTest::newRow("malformed.obj") << models + QStringLiteral("invalid/malformed.obj");
        // The triangle in this fixture names vertex 7, where 2 would be sound;
        // faceIndexPastTheVerticesIsRefused repairs exactly that.
        QTest::newRow("face index past the vertices") << fixture(QStringLiteral("bad_face_index.dae"));
        QTest::newRow("no such file") << fixture(QStringLiteral("absent.dae"));
        // The library's own reader of these would end the program.
        QTest::newRow("raw triangles") << models + QStringLiteral("RAW/WithColor.raw");
    }

    void refusedFiles()
    {
        QFETCH(QString, path);
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^Error (loading file: \\(assimp:\\) "
                                                               "|: No meshes found$|loading model$)")));
        // Refused before anything reaches the GPU: no context is needed.
        QCOMPARE(CMeshAssimpModel::create(path, true), nullptr);
    }

    void missingMaterialStillImports()
    {
        // The file names a material it lacks; the importer stands in its default.
        CMeshAssimpModel model(models + QStringLiteral("invalid/malformed2.obj"), true);
        QVERIFY(model.root());
        // Ten triangles of three indices: the faces survive although their material is missing.
        QCOMPARE(model.indices().size(), 3 * 10);
        for (const QSharedPointer<SModelMesh> &sub : model.subMeshes())
            QVERIFY(sub->material);
    }

    // An OBJ model finds its material library beside it, named as its
    // textures may be: in another case, with Windows' separators, in another
    // machine's folders.
    void objMaterialLibraryBesideTheModel_data()
    {
        // What the mtllib line of the model says. The other column is where the library really
        // lies, relative to the model's folder.
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("onDisk");
        QTest::newRow("as on disk") << "red_square.mtl"
                                    << "red_square.mtl";
        QTest::newRow("other case") << "RED_Square.MTL"
                                    << "red_square.mtl";
        QTest::newRow("folder, backslash, other case") << "Materials\\red_square.mtl"
                                                       << "materials/red_square.mtl";
        QTest::newRow("another machine's folders") << "C:\\Work\\red_square.mtl"
                                                   << "red_square.mtl";
    }

    void objMaterialLibraryBesideTheModel()
    {
        QFETCH(QString, named);
        QFETCH(QString, onDisk);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile source(fixture(QStringLiteral("red_square.obj")));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QByteArray text = source.readAll();
        // Puts the row's spelling in place of the fixture's. In the first row the two are the same
        // and the text stays as it is.
        text.replace("mtllib red_square.mtl", "mtllib " + named.toUtf8());
        QFile written(folder.filePath(QStringLiteral("square.obj")));
        QVERIFY(written.open(QIODevice::WriteOnly));
        QCOMPARE(written.write(text), qint64(text.size()));
        // Closed before the model is loaded, so that buffered bytes are on disk when the importer
        // opens the file.
        written.close();
        // QFile::copy does not create folders. For "materials/red_square.mtl" this makes the
        // subfolder; for a bare file name the path is "." and nothing needs making.
        QVERIFY(QDir(folder.path()).mkpath(QFileInfo(onDisk).path()));
        QVERIFY(QFile::copy(fixture(QStringLiteral("red_square.mtl")), folder.filePath(onDisk)));
        CMeshAssimpModel model(written.fileName(), false);
        QVERIFY(model.root());
        QStringList names;
        for (const QSharedPointer<SMaterial> &material : model.materials())
            names << material->name;
        QVERIFY2(names.contains(QStringLiteral("signal_red")), qPrintable(names.join(QLatin1Char(','))));
        // The list may hold materials besides the red one, so what counts is the material each
        // sub-mesh draws with.
        for (const QSharedPointer<SModelMesh> &sub : model.subMeshes()) {
            QCOMPARE(sub->material->name, QStringLiteral("signal_red"));
            QCOMPARE(sub->material->colour, QColor(255, 0, 0));
        }
    }

    void faceIndexPastTheVerticesIsRefused()
    {
        QFile file(fixture(QStringLiteral("bad_face_index.dae")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray damaged = file.readAll();
        QByteArray repaired = damaged;
        repaired.replace("<p>0 1 7</p>", "<p>0 1 2</p>");
        // A replace that finds nothing changes nothing and says nothing. If the fixture is ever
        // reworded, the test stops here and does not go on with two equal texts.
        QVERIFY(repaired != damaged);

        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Error loading file: ")));
        // A file that does not exist gives an empty model, into which load can then be fed bytes
        // directly. The message of this first failure is announced separately from the one for the
        // damaged bytes.
        CMeshAssimpModel model(fixture(QStringLiteral("absent.dae")), false);
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^Error loading file: \\(assimp:\\) ")));
        QVERIFY(!model.load(damaged));
        QVERIFY(!model.root());
        // The same object takes sound data after a refusal, so a failed load leaves nothing behind
        // that blocks the next.
        QVERIFY(model.load(repaired));
        QCOMPARE(model.indices().size(), 3);
    }

    void damagedScenesAreRefused_data()
    {
        QTest::addColumn<unsigned int>("faceIndex");
        QTest::addColumn<unsigned int>("materialIndex");
        QTest::addColumn<unsigned int>("nodeMesh");
        QTest::addColumn<bool>("withMeshes");
        QTest::addColumn<bool>("withRoot");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("accepted");
        // The baseline holds the highest valid value of each index. Each row below departs from it
        // in one respect, so a refusal can be put down to that one.
        QTest::newRow("sound") << 2u << 0u << 0u << true << true << QString() << true;
        QTest::newRow("face index past the vertices")
            << 3u << 0u << 0u << true << true << "Error loading model" << false;
        QTest::newRow("material index past the materials")
            << 2u << 1u << 0u << true << true << "Error loading model" << false;
        QTest::newRow("node mesh past the meshes")
            << 2u << 0u << 1u << true << true << "Error loading model" << false;
        QTest::newRow("no meshes") << 2u << 0u << 0u << false << true << "Error: No meshes found" << false;
        QTest::newRow("no root") << 2u << 0u << 0u << true << false << "Error loading model" << false;
    }

    void damagedScenesAreRefused()
    {
        QFETCH(unsigned int, faceIndex);
        QFETCH(unsigned int, materialIndex);
        QFETCH(unsigned int, nodeMesh);
        QFETCH(bool, withMeshes);
        QFETCH(bool, withRoot);
        QFETCH(QString, message);
        QFETCH(bool, accepted);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Error loading file: ")));
        // Yields an empty model, so that readScene can be given a scene that no importer has
        // checked or repaired.
        CMeshAssimpModel model(fixture(QStringLiteral("absent.dae")), false);
        const std::unique_ptr<aiScene> scene =
            handMadeScene(faceIndex, materialIndex, nodeMesh, withMeshes, withRoot);
        // The sound row has no message, and announcing an empty one would wait for output that
        // never comes.
        if (!message.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, qPrintable(message));
        // The test keeps ownership: readScene gets a bare pointer, and the scene is freed at the
        // end of the row.
        QCOMPARE(model.readScene(scene.get()), accepted);
        QCOMPARE(!model.root().isNull(), accepted);
        // Refused models never reach the GPU: upload stops before any GL call.
        if (!accepted)
            QVERIFY(!model.upload());
    }

    void handMadeSceneReadsAsStored()
    {
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Error loading file: ")));
        CMeshAssimpModel model(fixture(QStringLiteral("absent.dae")), false);
        const std::unique_ptr<aiScene> scene = handMadeScene(2, 0, 0, true, true);
        // A material with a texture at an absolute path and no colours at all.
        const aiString texture("/textures/wall.png");
        // AddProperty copies the value into the material, so the local string need not outlive the
        // call.
        scene->mMaterials[0]->AddProperty(&texture, AI_MATKEY_TEXTURE_DIFFUSE(0));
        const aiString name("wall");
        scene->mMaterials[0]->AddProperty(&name, AI_MATKEY_NAME);
        // Texture coordinate sets 0 and 2: the gap ends the count at one.
        aiMesh *mesh = scene->mMeshes[0];
        for (int set : {0, 2}) {
            // Allocated with new[] because the mesh frees its coordinate sets in its destructor.
            // The third component is dropped on reading, so the first vertex gives 0.25 and 0.5.
            mesh->mTextureCoords[set] = new aiVector3D[3]{{0.25f, 0.5f, 0}, {1, 0, 0}, {0, 1, 0}};
            mesh->mNumUVComponents[set] = 2;
        }
        QVERIFY(model.readScene(scene.get()));

        const SMaterial &material = *model.materials().first();
        QCOMPARE(material.name, QStringLiteral("wall"));
        QCOMPARE(material.colour, QColor(Qt::black));
        QCOMPARE(material.specular, 0.0f);
        QCOMPARE(material.emissive, 0.0f);
        QCOMPARE(material.transparency, 0.0f);
        // The absolute path is put behind the model's directory as written, leading slash
        // included.
        QCOMPARE(material.textureFile, model.directory() + QStringLiteral("/textures/wall.png"));
        QCOMPARE(model.texCoordSets().size(), 1);
        QCOMPARE(model.texCoordSets().first().mid(0, 2), (QVector<float>{0.25f, 0.5f}));
        // No normals in the file: they read as zero, one per vertex.
        QCOMPARE(model.normals(), QVector<float>(9, 0.0f));
        QCOMPARE(model.subMeshes().first()->material, model.materials().first());
    }

    void centringCountsTheUpperCornerFromZero_data()
    {
        QTest::addColumn<bool>("center");
        QTest::addColumn<QVector3D>("shift");
        // The upper corner of the box starts at zero and this triangle lies wholly below it. The
        // lowest corner is (-10, -20, -30), so the middle counts as (-5, -10, -15) and the shift
        // is its negative.
        QTest::newRow("centred: by -min / 2") << true << QVector3D(5.0f, 10.0f, 15.0f);
        QTest::newRow("as stored") << false << QVector3D();
    }

    void centringCountsTheUpperCornerFromZero()
    {
        QFETCH(bool, center);
        QFETCH(QVector3D, shift);
        CMeshAssimpModel model(fixture(QStringLiteral("negative.obj")), center);
        QVERIFY(model.root());
        QCOMPARE(model.centerOnLoad(), center);
        // Mirrored to left-handed, the triangle lies below zero on every axis.
        QVector3D low(1e9f, 1e9f, 1e9f);
        for (int v = 0; v < model.vertexCount(); ++v)
            for (int axis = 0; axis < 3; ++axis)
                low[axis] = qMin(low[axis], model.vertices()[3 * v + axis]);
        // The same in both rows: centring leaves the vertices as they are and goes into the root's
        // transform alone.
        QCOMPARE(low, QVector3D(-10.0f, -20.0f, -30.0f));
        // Column 3 of the matrix is the translation.
        QCOMPARE(model.root()->transform.column(3).toVector3D(), shift);
    }

    void highlightBlendsTowardsTheSelection_data()
    {
        QTest::addColumn<QColor>("material");
        QTest::addColumn<QRgb>("highlight");
        QTest::addColumn<QColor>("drawn");
        // The result is a fifth of the material and four fifths of the highlight. Green here is
        // 0.2 * 0 + 0.8 * 255 = 204, and red stays 255.
        QTest::newRow("red under white") << QColor(255, 0, 0) << qRgb(255, 255, 255) << QColor(255, 204, 204);
        QTest::newRow("white under blue") << QColor(255, 255, 255) << qRgb(0, 0, 255) << QColor(51, 51, 255);
        // Red is 25.6 + 204 = 229.6 and becomes 229, blue is 25.6 and becomes 25: fractions are
        // cut off, not rounded.
        QTest::newRow("gray under orange, truncated") << QColor(128, 128, 128) << qRgb(255, 128, 0)
                                                        << QColor(229, 128, 25);
    }

    void highlightBlendsTowardsTheSelection()
    {
        QFETCH(QColor, material);
        QFETCH(QRgb, highlight);
        QFETCH(QColor, drawn);
        QCOMPARE(CMeshAssimpModel::highlighted(material, highlight), drawn);
    }

    void importRunsTimersButHoldsInput()
    {
        // Big enough that the import spans many of the 50 ms waits.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("grid.obj"));
        // 301 by 301 vertices and 90000 quads, which the import splits into 180000 triangles.
        const int side = 300;
        {
            // The scope ends before the import starts. The stream is destroyed ahead of the file
            // and flushes into it, so the model reads a complete file.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QTextStream out(&file);
            for (int z = 0; z <= side; ++z)
                for (int x = 0; x <= side; ++x)
                    out << "v " << x << " 0 " << z << "\n";
            for (int z = 0; z < side; ++z) {
                for (int x = 0; x < side; ++x) {
                    // OBJ counts vertices from 1 and a row holds side + 1 of them. The first quad
                    // has a = 1 and runs 1, 2, 303, 302, which goes round its edge without
                    // crossing.
                    const int a = z * (side + 1) + x + 1;
                    out << "f " << a << ' ' << a + 1 << ' ' << a + side + 2 << ' ' << a + side + 1 << "\n";
                }
            }
        }
        bool importing = false;
        int ticksDuringImport = 0;
        int pressesDuringImport = 0;
        int presses = 0;
        // -1 until xdotool has finished, then 1 if that was noticed while the import ran and 0 if
        // it was later.
        int clickSentDuringImport = -1;

        ClickTarget target;
        target.setGeometry(0, 0, 200, 200);
        target.onPress = [&] {
            ++presses;
            if (importing)
                ++pressesDuringImport;
        };
        target.show();
        // The position on screen is reliable, and clicks can arrive, only once the window is
        // shown.
        QVERIFY(QTest::qWaitForWindowExposed(&target));
        const QPoint centre = target.mapToGlobal(QPoint(100, 100));
        const QStringList click{QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(centre.x()),
                                QString::number(centre.y()), QStringLiteral("click"), QStringLiteral("1")};
        // First without an import: clicks from the X server do reach the window.
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), click), 0);
        QTRY_COMPARE(presses, 1);
        // Cleared after the trial click, so that the count at the end stands for the held click
        // alone.
        presses = 0;

        QTimer timer;
        timer.setInterval(10);
        // The ticks come through the event loop, so they count only if the import, which blocks
        // this function, runs that loop itself.
        connect(&timer, &QTimer::timeout, this, [&] {
            if (importing)
                ++ticksDuringImport;
        });
        timer.start();
        // A real click from the X server while the import runs: a person
        // clicking into the window that waits for the model.
        QProcess xdotool;
        connect(&xdotool, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this,
                [&] { clickSentDuringImport = importing ? 1 : 0; });
        // Set before xdotool starts, so that a click arriving at once already counts as during the
        // import.
        importing = true;
        // Elsewhere in the window: a move to where the pointer already is
        // would wait for ever.
        xdotool.start(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(centre.x() + 20),
                       QString::number(centre.y() + 20), QStringLiteral("click"), QStringLiteral("1")});
        QElapsedTimer clock;
        clock.start();
        // The constructor returns only when the import is over, so the flag is true for exactly
        // its duration.
        CMeshAssimpModel model(path, true);
        importing = false;
        const qint64 took = clock.elapsed();
        QVERIFY(model.root());
        // Two triangles a quad, six indices: 6 * 300 * 300 = 540000.
        QCOMPARE(model.indices().size(), 6 * side * side);
        // Keeps handling events while it waits, so that the finished signal can still arrive if
        // the import was the quicker of the two.
        QTRY_VERIFY_WITH_TIMEOUT(xdotool.state() == QProcess::NotRunning, 10000);
        QVERIFY2(xdotool.exitStatus() == QProcess::NormalExit && xdotool.exitCode() == 0,
                 qPrintable(xdotool.errorString() + xdotool.readAllStandardError()));
        qInfo("import took %lld ms; %d timer ticks ran meanwhile", took, ticksDuringImport);
        // Shows that the click really fell within the import. Without it, the zero presses below
        // would prove nothing.
        QCOMPARE(clickSentDuringImport, 1);
        QCOMPARE(pressesDuringImport, 0);
        // The held click is handed on with the next event from the X server,
        // which a resize brings: it was kept back, not lost.
        target.resize(210, 210);
        // Exactly one press: the held click comes through once and is not repeated.
        QTRY_COMPARE(presses, 1);
        QVERIFY(ticksDuringImport > 0);
    }
};

// The moc output is included below because the class with Q_OBJECT is defined in a .cpp, so its
// meta-object code has to be compiled together with it.
ZEN_TEST_MAIN(TestCMeshAssimpModel)
#include "tst_CMeshAssimpModel.moc"
