/*
 * Draws small cubes through drawWithMaterial with a tiny shader program, then reads back the
 * program's uniforms, the winding state and the picture. initTestCase makes the GL context, links
 * the program, builds one cube mesh and registers the camera with the CEngine singleton, and both
 * tests rely on all of that. Each test gets its own nodes from cubeAt, draws them between
 * m_rig.begin() and m_rig.drawnPixels(), and compares the result with its data row or a reference
 * picture. The selection colour and ambient level live in singletons, so the uniform test sets
 * them itself for each row.
 */
#include "CCamera.h"
#include "CEngine.h"
#include "CEngineObject.h"
#include "CKoFixture.h"
#include "CKoObject3D.h"
#include "GlRig.h"
#include "Ko2_Style.h"
#include "MeshCube.h"
#include "SMaterial.h"

#include <QtTest>

#include "ZenTestMain.h"

#include <memory>

Q_DECLARE_METATYPE(QVector4D)

namespace {

// Every uniform the material drawing sets, each one used so that none is
// optimised away and all can be read back.
const char *const kMaterialVertex = R"(#version 150
in vec3 vertexPosition;
uniform mat4 g_modelViewProjectionMat;
uniform vec4 g_uvAdjust;
out vec4 adjust;
void main()
{
    adjust = g_uvAdjust;
    gl_Position = g_modelViewProjectionMat * vec4(vertexPosition, 1.0);
})";

// The 1e-6 factors keep each uniform contributing to the output while g_diffuseColor alone decides
// the visible colour.
const char *const kMaterialFragment = R"(#version 150
in vec4 adjust;
uniform vec3 g_diffuseColor;
uniform vec3 g_ambientLightColor;
uniform float g_specularSingleColor;
uniform float g_emissive;
uniform float g_transparency;
uniform int g_backSide;
uniform sampler2D g_diffuseTexture;
out vec4 colour;
void main()
{
    colour = vec4(g_diffuseColor + g_ambientLightColor * 1e-6, 1.0)
             + 1e-6 * vec4(g_specularSingleColor, g_emissive, g_transparency, float(g_backSide))
             + 1e-6 * adjust + 1e-6 * texture(g_diffuseTexture, vec2(0.5));
})";

} // namespace

class TestMaterialDrawing : public QObject
{
    Q_OBJECT

private:
    GlRig m_rig;
    QOpenGLShaderProgram m_program;
    CCamera m_camera;
    // Owned here and shared by the nodes from cubeAt, which are locals of the tests and so are
    // gone before cleanupTestCase resets the mesh.
    std::unique_ptr<MeshCube> m_cube;

    // Asks GL itself for the value the program holds. Components beyond the requested count come
    // back as 0, so a vec3 can be compared with a four-component column: red reads as (1, 0, 0,
    // 0).
    QVector4D uniform(const char *name, int components)
    {
        // Room for a vec4, because the GL call writes as many floats as the uniform's type has,
        // whatever count the caller passes.
        GLfloat values[4] = {0, 0, 0, 0};
        m_rig.gl->glGetUniformfv(m_program.programId(), m_program.uniformLocation(name), values);
        return QVector4D(values[0], components > 1 ? values[1] : 0.0f, components > 2 ? values[2] : 0.0f,
                         components > 3 ? values[3] : 0.0f);
    }

    // A cube of 20 at x on the engine's camera axis.
    std::unique_ptr<CKoObject3D> cubeAt(float x)
    {
        auto node = std::make_unique<CKoObject3D>();
        CEngineObject::create(node.get(), m_cube.get());
        node->setPosition(QVector3D(x, 0.0f, 0.0f));
        node->engineObject()->applyTransform(QMatrix4x4());
        return node;
    }

private slots:
    // The context has to exist before shaders are compiled and the mesh is built. A failure here
    // makes Qt Test skip the test functions, so they may take the program and the cube for
    // granted.
    void initTestCase()
    {
        QString error;
        QVERIFY2(m_rig.make(error), qPrintable(error));
        QVERIFY(m_program.addShaderFromSourceCode(QOpenGLShader::Vertex, kMaterialVertex));
        QVERIFY(m_program.addShaderFromSourceCode(QOpenGLShader::Fragment, kMaterialFragment));
        QVERIFY2(m_program.link(), qPrintable(m_program.log()));
        m_cube.reset(MeshCube::create(20.0f, 20.0f, 20.0f, GL_TRIANGLES));
        QVERIFY(m_cube);
        CEngine::instance()->setCamera(&m_camera);
        m_camera.setPosition(QVector3D(0.0f, 0.0f, 200.0f));
        m_camera.setView(SCameraView{0.0f, 0.0f, QVector3D(0.0f, 0.0f, 200.0f)});
        // Runs before the first draw, giving any gradual approach to the view 60 steps to finish.
        for (int i = 0; i < 60; ++i)
            m_camera.update(false);
    }

    // The mesh goes while the rig's context is still there. The engine is a singleton holding a
    // pointer to m_camera, which ends with this object, so the pointer is cleared.
    void cleanupTestCase()
    {
        m_cube.reset();
        CEngine::instance()->setCamera(nullptr);
        m_rig.release();
    }

    // What reaches the program for a material: the selection tints the
    // colour 80 % of the way and lights it with itself; the 0..255 values
    // arrive as 0..1; without the draw-texture switch or without a material
    // the uniforms are neutral rather than the previous object's.
    void uniformsOfTheMaterial_data()
    {
        QTest::addColumn<bool>("hasMaterial");
        QTest::addColumn<bool>("useMaterial");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QVector4D>("diffuse");
        QTest::addColumn<QVector4D>("ambient");
        QTest::addColumn<QVector4D>("specularEmissiveTransparency");
        QTest::addColumn<QVector4D>("uvAdjust");
        // The test material's 255, 51 and 128 divided by 255: 1, 0.2 and about 0.502, packed in
        // the order specular, emissive, transparency.
        const QVector4D values(1.0f, 0.2f, 128 / 255.0f, 0.0f);
        // Going 80 % from red to blue leaves 255 * 0.2 = 51 of red and gives 255 * 0.8 = 204 of
        // blue. The empty uv column is not compared in this row.
        QTest::newRow("red, selected in blue")
            << true << true << true << QVector4D(51 / 255.0f, 0, 204 / 255.0f, 0) << QVector4D(0, 0, 1, 0) << values
            << QVector4D();
        QTest::newRow("red") << true << true << false << QVector4D(1, 0, 0, 0) << QVector4D(0.2f, 0.2f, 0.2f, 0)
                             << values << QVector4D();
        // Taken from a default-constructed SMaterial, so the neutral rows follow a change of that
        // default.
        const QColor neutral = SMaterial().colour;
        // The material is there with its specular, emissive and transparency values, yet zeros are
        // expected: the switch alone has to suppress them.
        QTest::newRow("draw texture off")
            << true << false << false << QVector4D(neutral.redF(), neutral.greenF(), neutral.blueF(), 0)
            << QVector4D(0.2f, 0.2f, 0.2f, 0) << QVector4D() << QVector4D(1, 1, 0, 0);
        QTest::newRow("no material, draw texture off")
            << false << false << false << QVector4D(neutral.redF(), neutral.greenF(), neutral.blueF(), 0)
            << QVector4D(0.2f, 0.2f, 0.2f, 0) << QVector4D() << QVector4D(1, 1, 0, 0);
    }

    void uniformsOfTheMaterial()
    {
        QFETCH(bool, hasMaterial);
        QFETCH(bool, useMaterial);
        QFETCH(bool, selected);
        QFETCH(QVector4D, diffuse);
        QFETCH(QVector4D, ambient);
        QFETCH(QVector4D, specularEmissiveTransparency);
        QFETCH(QVector4D, uvAdjust);
        // The application owns the style it is given, to the end.
        if (!Ko2_Style::instance())
            Ko2_Style::setInstance(new Ko2_Style);
        // The alpha of 40 must not affect the tint: the expected mix is 0.8, not 40 / 255, which
        // would be about 0.16.
        Ko2_Style::instance()->selectedObjectColor = QColor(0, 0, 255, 40);
        CEngine::instance()->setAmbientLevel(0.4f);
        std::unique_ptr<CKoObject3D> node = cubeAt(0.0f);
        if (hasMaterial) {
            auto *material = new SMaterial;
            material->colour = QColor(255, 0, 0);
            material->specular = 255.0f;
            material->emissive = 51.0f;
            material->transparency = 128.0f;
            // Entry 0 is the object's own material.
            if (node->materials().isEmpty())
                node->materials().append(material);
            else
                node->materials()[0] = material;
        }
        node->setSelected(selected, true);

        // The program is bound after begin() because setUniformValue writes to the program in use.
        m_rig.begin();
        m_program.bind();
        // Leftovers of a previous object.
        m_program.setUniformValue("g_diffuseColor", QVector3D(0.3f, 0.6f, 0.9f));
        // Neither 0.7 nor the 9s below match an expected value, so a uniform the draw leaves
        // untouched shows up in the comparison.
        m_program.setUniformValue("g_specularSingleColor", 0.7f);
        m_program.setUniformValue("g_uvAdjust", QVector4D(9, 9, 9, 9));
        static_cast<CEngineObject3D *>(node->engineObject())->drawWithMaterial(&m_program, useMaterial, nullptr);
        QVERIFY(m_rig.drawnPixels() > 0);
        m_program.bind();
        // The tolerance is far below one step of 1 / 255, about 0.0039, so a colour off by a
        // single step fails.
        const auto close = [](const QVector4D &a, const QVector4D &b) { return (a - b).length() < 1e-4f; };
        const QVector4D readDiffuse = uniform("g_diffuseColor", 3);
        QVERIFY2(close(readDiffuse, diffuse), qPrintable(QStringLiteral("diffuse %1 %2 %3")
                                                             .arg(double(readDiffuse.x()))
                                                             .arg(double(readDiffuse.y()))
                                                             .arg(double(readDiffuse.z()))));
        QVERIFY2(close(uniform("g_ambientLightColor", 3), ambient), "ambient");
        const QVector4D values(uniform("g_specularSingleColor", 1).x(), uniform("g_emissive", 1).x(),
                               uniform("g_transparency", 1).x(), 0.0f);
        QVERIFY2(close(values, specularEmissiveTransparency), "specular, emissive, transparency");
        // Only the neutral rows state an expected uv adjustment; the two rows drawn with their
        // material skip this check.
        if (!useMaterial || !hasMaterial)
            QVERIFY2(close(uniform("g_uvAdjust", 4), uvAdjust), "uv adjust");
        m_program.release();
        // The level belongs to the shared engine, so it is put back for the tests that follow.
        CEngine::instance()->setAmbientLevel(0.0f);
    }

    // Drawing leaves the pass's winding as it found it, whatever the
    // object's culling mode, so the next object of the pass still shows.
    void frontFaceRestored_data()
    {
        QTest::addColumn<int>("culling");
        QTest::newRow("mode 0") << 0;
        QTest::newRow("mode 1") << 1;
        QTest::newRow("both sides") << 2;
    }

    // Draws the second cube alone as a reference, then both cubes in one pass, and looks for
    // pixels of the second that have vanished. Only the first cube gets the culling mode under
    // test. The cubes span x from -50 to -30 and from 30 to 50, so they do not overlap.
    void frontFaceRestored()
    {
        QFETCH(int, culling);
        std::unique_ptr<CKoObject3D> first = cubeAt(-40.0f);
        std::unique_ptr<CKoObject3D> second = cubeAt(40.0f);
        first->setCulling(culling);
        QImage alone;
        m_rig.begin();
        m_rig.gl->glEnable(GL_CULL_FACE);
        // Clockwise is not GL's default winding, so code that resets to the default instead of
        // restoring the old value is caught.
        m_rig.gl->glFrontFace(GL_CW);
        m_program.bind();
        static_cast<CEngineObject3D *>(second->engineObject())->drawWithMaterial(&m_program, false, nullptr);
        const int secondAlone = m_rig.drawnPixels(&alone);
        // An empty reference would make the count of missing pixels 0 whatever the second picture
        // shows.
        QVERIFY(secondAlone > 0);

        // Culling and winding are set again exactly as for the reference, so the first cube's draw
        // is the only difference between the pictures.
        m_rig.begin();
        m_rig.gl->glEnable(GL_CULL_FACE);
        m_rig.gl->glFrontFace(GL_CW);
        m_program.bind();
        static_cast<CEngineObject3D *>(first->engineObject())->drawWithMaterial(&m_program, false, nullptr);
        GLint frontFace = 0;
        m_rig.gl->glGetIntegerv(GL_FRONT_FACE, &frontFace);
        QCOMPARE(frontFace, GLint(GL_CW));
        static_cast<CEngineObject3D *>(second->engineObject())->drawWithMaterial(&m_program, false, nullptr);
        QImage both;
        m_rig.drawnPixels(&both);
        // Counts pixels that have colour in the reference and are black with both cubes drawn. The
        // mask drops alpha, which would otherwise make opaque black look like a drawn pixel.
        int missing = 0;
        for (int y = 0; y < both.height(); ++y)
            for (int x = 0; x < both.width(); ++x)
                missing += (alone.pixel(x, y) & 0xFFFFFF) != 0 && (both.pixel(x, y) & 0xFFFFFF) == 0;
        QCOMPARE(missing, 0);
    }
};

ZEN_TEST_MAIN(TestMaterialDrawing)
#include "tst_MaterialDrawing.moc"
