/*
 * Exercises the mesh classes, imported models and the engine's textures in a real core-profile
 * context, judging them by vertex array state, counted pixels, log warnings and GL errors.
 * initTestCase creates the context and registers a camera with the CEngine singleton. The drawing
 * tests then follow one path: create a mesh, give it the rig's program so that its vertex array is
 * built, call m_rig.begin(), draw, and read the picture. The engine keeps its textures for the
 * whole run, so a path requested by one test is already known to a later one.
 */
#include "CCamera.h"
#include "CMeshAssimpModel.h"
#include "FullScreenQuad.h"
#include "GlRig.h"
#include "MeshCube.h"
#include "MeshCylinder.h"
#include "MeshPlane.h"
#include "MeshTorus.h"
#include "SMaterial.h"

#include <QOpenGLTexture>
#include <QtTest>

#include "ZenTestMain.h"

namespace {

// File names are appended directly, so the trailing slash is needed. The model tests fail, rather
// than skip, when these samples are not installed.
const QString models = QStringLiteral("/usr/share/assimp/models/");

// Counts how often the vertex array is built.
class CountingCube : public MeshCube
{
public:
    CountingCube() : MeshCube(1.0f, 1.0f, 1.0f, GL_TRIANGLES) {}
    // Counts the call and then does the real work, so the cube stays usable and its vertex array
    // id can be checked as well.
    void setupVertexArray() override
    {
        ++builds;
        MeshCube::setupVertexArray();
    }
    // Public so that the test can zero it and count only the calls it is about.
    int builds = 0;
};

// What a vertex array holds: each input's enabled flag and the index buffer.
struct VertexArrayState
{
    // Indexed by attribute location, for locations 0 to 3.
    QVector<int> enabled;
    int indexBuffer = 0;
    bool operator==(const VertexArrayState &other) const
    {
        return enabled == other.enabled && indexBuffer == other.indexBuffer;
    }
};

// Enabled flags and the index buffer binding belong to the vertex array object, so it has to be
// bound to be read. The previous binding is put back, which lets the tests call this between
// draws. Callers look up flags by attribute location, so a program with a location of 4 or more
// would need a longer loop.
VertexArrayState stateOf(QOpenGLFunctions_3_1 *gl, GLuint vao)
{
    VertexArrayState state;
    GLint previous = 0;
    gl->glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previous);
    gl->glBindVertexArray(vao);
    for (GLuint i = 0; i < 4; ++i) {
        GLint enabled = 0;
        gl->glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        state.enabled << enabled;
    }
    // Must be read before the previous array is bound again, or it would report that array's index
    // buffer.
    gl->glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &state.indexBuffer);
    gl->glBindVertexArray(GLuint(previous));
    return state;
}

} // namespace

class TestMeshGL : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        GlRig::printDriver();
        QString error;
        QVERIFY2(m_rig.make(error), qPrintable(error));
        // In a core profile nothing can be drawn without a bound vertex array object, so a mesh
        // that forgets its own cannot pass by luck.
        QCOMPARE(m_rig.context.format().profile(), QSurfaceFormat::CoreProfile);
        qInfo("GL_RENDERER %s, GL_VERSION %s",
              reinterpret_cast<const char *>(m_rig.gl->glGetString(GL_RENDERER)),
              reinterpret_cast<const char *>(m_rig.gl->glGetString(GL_VERSION)));
        // Straight at the origin from 1000 units away.
        m_camera.setView(SCameraView{0.0f, 0.0f, QVector3D(0.0f, 0.0f, 1000.0f)});
        // Gives any gradual approach to the view time to finish before the first draw.
        for (int i = 0; i < 200; ++i)
            m_camera.update(false);
        CEngine::instance()->setCamera(&m_camera);
    }

    // The engine holds a pointer to m_camera, so it is cleared before the engine itself is
    // deleted.
    void cleanupTestCase()
    {
        CEngine::instance()->setCamera(nullptr);
        m_rig.release();
        delete CEngine::instance();
    }

    // Follows the build count and the vertex array id through three setProgram calls: the first
    // builds, the same program again does nothing, and a different program builds again under the
    // same id.
    void setProgramBuildsOncePerProgram()
    {
        CountingCube cube;
        cube.generate();
        // generate() alone makes no vertex array; that waits for a program, whose attribute
        // locations it needs.
        QCOMPARE(cube.vertexArrayId(), 0u);
        // Drops whatever generate() may have counted, so the figures below belong to setProgram
        // alone.
        cube.builds = 0;
        cube.setProgram(&m_rig.program);
        QCOMPARE(cube.builds, 1);
        const GLuint vao = cube.vertexArrayId();
        QVERIFY(vao != 0);
        cube.setProgram(&m_rig.program);
        QCOMPARE(cube.builds, 1);
        // Attribute locations belong to a program, so the array filled for one cannot be assumed
        // to fit another. This one has a position input only.
        QOpenGLShaderProgram other;
        other.addShaderFromSourceCode(QOpenGLShader::Vertex,
                                      "#version 150\nin vec3 vertexPosition;\nvoid main() { gl_Position = "
                                      "vec4(vertexPosition, 1.0); }");
        other.addShaderFromSourceCode(QOpenGLShader::Fragment,
                                      "#version 150\nout vec4 c;\nvoid main() { c = vec4(1.0); }");
        QVERIFY(other.link());
        cube.setProgram(&other);
        QCOMPARE(cube.builds, 2);
        // The array is refilled in place, so an id taken earlier still names this mesh's array.
        QCOMPARE(cube.vertexArrayId(), vao);
        QCOMPARE(cube.program(), &other);
    }

    void vertexArrayEnablesOnlyTheBuffersThatExist()
    {
        // A cube has positions only: its other inputs stay off.
        std::unique_ptr<MeshCube> cube(MeshCube::create(1, 1, 1, GL_TRIANGLES));
        cube->setProgram(&m_rig.program);
        const VertexArrayState state = stateOf(m_rig.gl, cube->vertexArrayId());
        const int position = m_rig.program.attributeLocation("vertexPosition");
        const int normal = m_rig.program.attributeLocation("vertexNormal");
        // A name the program does not use gives -1, which would index outside the list of flags.
        QVERIFY(position >= 0 && normal >= 0);
        QCOMPARE(state.enabled[position], 1);
        QCOMPARE(state.enabled[normal], 0);
        QVERIFY(state.indexBuffer != 0);
        // A plane has them all.
        std::unique_ptr<MeshPlane> plane(MeshPlane::create(1, 1, 1, 1, 0));
        plane->setProgram(&m_rig.program);
        const VertexArrayState planeState = stateOf(m_rig.gl, plane->vertexArrayId());
        QCOMPARE(planeState.enabled[position], 1);
        QCOMPARE(planeState.enabled[normal], 1);
    }

    // Draws the cube with a camera other than the engine's and checks that its regular vertex
    // array comes through with the same id, inputs and index buffer. The state is recorded before
    // the draw and compared after it.
    void cameraDrawLeavesTheOwnVertexArray()
    {
        std::unique_ptr<MeshCube> cube(MeshCube::create(400, 400, 400, GL_TRIANGLES));
        cube->setProgram(&m_rig.program);
        const GLuint vao = cube->vertexArrayId();
        const VertexArrayState before = stateOf(m_rig.gl, vao);
        m_rig.begin();
        // The sampler reads unit 0, the same unit the white texture is bound to on the next line.
        m_rig.program.setUniformValue("g_diffuseTexture", 0);
        CEngine::instance()->whiteTexture()->bind(0);
        CCamera other;
        other.viewFromFront();
        for (int i = 0; i < 200; ++i)
            other.update(false);
        cube->drawTransformed(QMatrix4x4(), false, 0, &other);
        // Starts at -1 so that a query that writes nothing cannot pass for the expected 0.
        GLint bound = -1;
        m_rig.gl->glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
        QCOMPARE(bound, 0);
        QVERIFY(m_rig.drawnPixels() > 0);
        QCOMPARE(cube->vertexArrayId(), vao);
        QVERIFY(stateOf(m_rig.gl, vao) == before);
        // GL keeps an error until it is read, so one check at the end covers the calls before it.
        QCOMPARE(int(m_rig.gl->glGetError()), GL_NO_ERROR);
    }

    void primitivesDraw_data()
    {
        // The number picks a case in primitivesDraw, and 7 falls to its default branch, so the
        // rows and the switch have to change together.
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("drawsSomething");
        QTest::newRow("cube") << 0 << true;
        QTest::newRow("cone") << 1 << true;
        QTest::newRow("plane") << 2 << true;
        QTest::newRow("torus") << 3 << true;
        QTest::newRow("quad") << 4 << true;
        QTest::newRow("cylinder of 1 ring") << 5 << false;
        QTest::newRow("torus of 0 segments") << 6 << false;
        QTest::newRow("cube with its indices emptied") << 7 << false;
    }

    // Builds the shape, draws it once and checks whether pixels appeared. Empty shapes go through
    // the same calls as full ones: they must draw nothing and raise no GL error.
    void primitivesDraw()
    {
        QFETCH(int, shape);
        QFETCH(bool, drawsSomething);
        std::unique_ptr<Mesh> mesh;
        switch (shape) {
        case 0: mesh.reset(MeshCube::create(300, 300, 300, GL_TRIANGLES)); break;
        case 1: mesh.reset(MeshCylinder::create(150, 0, 450, 10, 2)); break;
        case 2: mesh.reset(MeshPlane::create(600, 600, 2, 2, 0)); break;
        case 3: mesh.reset(MeshTorus::create(40, 200, 25, 35, false)); break;
        case 4: mesh.reset(new FullScreenQuad); break;
        case 5: mesh.reset(MeshCylinder::create(1, 1, 1, 10, 1)); break;
        case 6: mesh.reset(MeshTorus::create(1, 5, 0, 8, false)); break;
        default:
            mesh.reset(MeshCube::create(300, 300, 300, GL_TRIANGLES));
            // The positions remain but no index is left. This comes before setProgram, so the
            // vertex array is built for the emptied mesh.
            mesh->setIndices(nullptr, 0);
            break;
        }
        mesh->setProgram(&m_rig.program);
        m_rig.begin();
        m_rig.program.setUniformValue("g_diffuseTexture", 0);
        CEngine::instance()->whiteTexture()->bind(0);
        QMatrix4x4 world;
        // The plane lies flat at y = 0 and the camera looks along that height, so without the tilt
        // it would be seen edge-on and draw nothing.
        world.rotate(30.0f, 1.0f, 1.0f, 0.0f);
        // The quad's corners are already at -1 and 1 in clip space, so it takes an identity matrix
        // and a plain draw() instead of a camera transform.
        if (shape == 4) {
            m_rig.program.setUniformValue("g_modelViewProjectionMat", QMatrix4x4());
            mesh->draw();
        } else {
            mesh->drawTransformed(world, false, 0, nullptr);
        }
        const int drawn = m_rig.drawnPixels();
        QCOMPARE(drawn > 0, drawsSomething);
        // Filling the whole view means every pixel of the 128 by 128 picture, 16384 in all.
        if (shape == 4)
            QCOMPARE(drawn, 128 * 128);
        QCOMPARE(int(m_rig.gl->glGetError()), GL_NO_ERROR);
        if (shape == 2) {
            // The plane's box lies on the floor, whatever its elevation.
            QCOMPARE(mesh->bounds().halfExtents, QVector3D(300, 0, 300));
        } else {
            // The other generated shapes are expected to report an empty box, so their bounds
            // cannot be used to place or cull them.
            QCOMPARE(mesh->bounds().halfExtents, QVector3D());
        }
        // Zero even for shapes that have just drawn pixels, so this count does not tell whether a
        // generated mesh is empty.
        QCOMPARE(mesh->vertexCount(), 0);
    }

    void sampleModelsDraw_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("drawsSomething");
        QTest::newRow("duck") << "Collada/duck.dae" << true;
        QTest::newRow("two uv sets") << "Collada/cube_with_2UVs.DAE" << true;
        QTest::newRow("instanced nodes") << "Collada/teapot_instancenodes.DAE" << true;
        // The file still has to load into a model; it is only the draw that leaves no pixels.
        QTest::newRow("point cloud") << "OBJ/point_cloud.obj" << false;
    }

    void sampleModelsDraw()
    {
        QFETCH(QString, file);
        QFETCH(bool, drawsSomething);
        // Created before the model is loaded, so warnings from loading count as well as those from
        // drawing.
        LogProbe log;
        std::unique_ptr<CMeshAssimpModel> model(CMeshAssimpModel::create(models + file, true));
        QVERIFY(model);
        model->setProgram(&m_rig.program);
        // Scale the model to about a third of the view, whatever its units.
        const QVector3D extents = model->bounds().halfExtents;
        const float size = qMax(extents.x(), qMax(extents.y(), extents.z()));
        QMatrix4x4 world;
        // Skips sizes that would make the scale infinite or meaningless. Otherwise the largest
        // half extent becomes 150: a model with 75 is scaled by 2.
        if (size > 0.0f && std::isfinite(size))
            world.scale(150.0f / size);
        // QMatrix4x4 applies the last call first, so the model is centred on the origin in its own
        // units and then scaled.
        world.translate(-model->bounds().center);
        m_rig.begin();
        model->drawTransformed(world, true, 0, nullptr);
        QImage picture;
        const int drawn = m_rig.drawnPixels(&picture);
        QCOMPARE(drawn > 0, drawsSomething);
        QCOMPARE(int(m_rig.gl->glGetError()), GL_NO_ERROR);
        // Every texture the models name is there and decodes.
        QCOMPARE(log.warnings, QStringList());
        if (file.startsWith(QLatin1String("Collada/duck"))) {
            // The duck's texture is yellow: red and green well above blue.
            const QRgb middle = picture.pixel(64, 64);
            qInfo("duck at the centre: %d %d %d", qRed(middle), qGreen(middle), qBlue(middle));
            QVERIFY((middle & 0xFFFFFF) != 0);
            QVERIFY(qRed(middle) > qBlue(middle) && qGreen(middle) > qBlue(middle));
        }
    }

    // A picture the file carries is what its material draws with, not the
    // engine's stand-in for a missing file.
    void embeddedTextureIsDrawn_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("binary glTF") << "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb";
        QTest::newRow("FBX") << "FBX/embedded_ascii/box.FBX";
    }

    // Finds the embedded picture through the model's materials, draws the model, and compares that
    // picture's size with the texture the draw leaves bound on unit 0. The sizes are compared, not
    // the pixels.
    void embeddedTextureIsDrawn()
    {
        QFETCH(QString, file);
        LogProbe log;
        std::unique_ptr<CMeshAssimpModel> model(CMeshAssimpModel::create(models + file, true));
        QVERIFY(model);
        QImage picture;
        // Keeps the first embedded picture found; once one is set, later materials leave it alone.
        for (const QSharedPointer<SMaterial> &material : model->materials())
            picture = picture.isNull() ? model->embeddedTexture(material->textureFile) : picture;
        QVERIFY(!picture.isNull());
        model->setProgram(&m_rig.program);
        QMatrix4x4 world;
        // Divides by half the box's diagonal, so the size holds for any rotation: half extents of
        // (1, 1, 1) have length 1.73 and give a scale of about 87.
        world.scale(150.0f / model->bounds().halfExtents.length());
        world.rotate(30.0f, 1.0f, 1.0f, 0.0f);
        m_rig.begin();
        model->drawTransformed(world, true, 0, nullptr);
        QVERIFY(m_rig.drawnPixels() > 0);
        QCOMPARE(log.warnings, QStringList());
        GLint bound = 0;
        QSize size;
        // The binding query answers for the active unit only, so unit 0 is selected first.
        m_rig.gl->glActiveTexture(GL_TEXTURE0);
        m_rig.gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        QVERIFY(bound != 0);
        // The variable held the texture's id until here and now takes the width, then the height.
        m_rig.gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &bound);
        size.setWidth(bound);
        m_rig.gl->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &bound);
        size.setHeight(bound);
        QCOMPARE(size, picture.size());
    }

    // Combines a highlight colour with an explicit camera, and checks that the model's own vertex
    // array is unchanged and that the red reaches the picture.
    void highlightAndCameraDrawOfAModel()
    {
        std::unique_ptr<CMeshAssimpModel> model(
            CMeshAssimpModel::create(models + QStringLiteral("Collada/duck.dae"), true));
        QVERIFY(model);
        model->setProgram(&m_rig.program);
        const GLuint vao = model->vertexArrayId();
        const VertexArrayState before = stateOf(m_rig.gl, vao);
        QMatrix4x4 world;
        world.scale(150.0f / qMax(model->bounds().halfExtents.x(), model->bounds().halfExtents.y()));
        m_rig.begin();
        model->drawTransformed(world, true, qRgb(255, 0, 0), &m_camera);
        QImage picture;
        QVERIFY(m_rig.drawnPixels(&picture) > 0);
        QCOMPARE(stateOf(m_rig.gl, vao), before);
        // Red highlight: the drawn duck has lost nearly all its blue.
        const QRgb middle = picture.pixel(64, 64);
        // Rules out a black background pixel, which would satisfy the comparison of blue below.
        QVERIFY(qRed(middle) > 0);
        // With red at 200, blue may be at most 50.
        QVERIFY(qBlue(middle) <= qRed(middle) / 4);
    }

    void textureCache_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("found");
        QTest::newRow("TGA beside the duck") << models + QStringLiteral("Collada/duckCM.tga") << true;
        QTest::newRow("absent") << QStringLiteral(ZEN_TEST_DATA "/absent.png") << false;
        QTest::newRow("there but not an image") << QStringLiteral(ZEN_TEST_DATA "/broken.png") << false;
        QTest::newRow("directory") << QStringLiteral(ZEN_TEST_DATA) << false;
    }

    void textureCache()
    {
        QFETCH(QString, path);
        QFETCH(bool, found);
        LogProbe log;
        QOpenGLTexture *texture = CEngine::instance()->texture(path);
        QVERIFY(texture);
        QVERIFY(texture->isCreated());
        const QImage missing(QStringLiteral(":/library/missing_tex.bmp"));
        QVERIFY(!missing.isNull());
        if (found) {
            QCOMPARE(log.warnings, QStringList());
            QCOMPARE(QSize(texture->width(), texture->height()), QImage(path).size());
        } else {
            QCOMPARE(log.warnings, QStringList{QStringLiteral("Texture not found ") + path});
            QCOMPARE(QSize(texture->width(), texture->height()), missing.size());
        }
        // A texture one texel wide may have a single level, so it is let through.
        QVERIFY(texture->mipLevels() > 1 || texture->width() == 1);
        // Kept under the path asked for: the second time is silent.
        QCOMPARE(CEngine::instance()->texture(path), texture);
        // The failed lookup is remembered too: the second request adds no further warning.
        QCOMPARE(log.warnings.size(), found ? 0 : 1);
    }

    void whiteTexture()
    {
        QOpenGLTexture *white = CEngine::instance()->whiteTexture();
        QVERIFY(white);
        QCOMPARE(QSize(white->width(), white->height()), QSize(10, 10));
    }

private:
    // Shared by all tests here; its context must be made before any mesh or texture is created.
    GlRig m_rig;
    CCamera m_camera;
};

ZEN_TEST_MAIN(TestMeshGL)
#include "tst_MeshGL.moc"
