/*
 * Draws a textured grid plane through a given position, on the side of the room chosen by the
 * view. placement does the geometry without touching OpenGL: it stretches a 10 x 10 plane over the
 * room and works out how often the texture repeats. draw feeds it the room size and the configured
 * spacings, then blends the plane over the scene.
 */
#include "GridDrawer.h"

#include "CEngine.h"
#include "CGizmo.h"
#include "CKoConfiguration.h"
#include "CKoProject.h"
#include "CShader.h"
#include "MeshPlane.h"

#include <QImage>
#include <QOpenGLFunctions_3_1>
#include <QOpenGLTexture>

GridDrawer::GridDrawer(CGizmo *gizmo, const QString &texture)
    : m_gizmo(gizmo)
    , m_texture(std::make_unique<QOpenGLTexture>(QOpenGLTexture::Target2D))
    , m_plane(MeshPlane::create(10.0f, 10.0f, 1, 1, 0.0f))
{
    const QImage image(texture);
    // setData is what creates the OpenGL texture. With an unreadable image hasTexture stays false
    // and draw binds texture 0.
    if (!image.isNull())
        m_texture->setData(image);
}

GridDrawer::~GridDrawer() = default;

bool GridDrawer::hasTexture() const
{
    return m_texture->isCreated();
}

// The spacings are divisors and must not be zero. For side 0, a room 1000 wide and 400 high with
// spacings of 100 gives a plane 2000 by 1200 (scales 200 and 120) and 20 by 12 repeats, one per
// 100 units.
GridDrawer::Placement GridDrawer::placement(int viewSide, const QVector3D &position, const QVector3D &sceneSize,
                                            float gx, float gy)
{
    const float x = sceneSize.x();
    const float y = sceneSize.y();
    const float z = sceneSize.z();
    Placement placed;
    QMatrix4x4 &m = placed.matrix;
    switch (viewSide) {
    case 0:
    case 2:
        m.translate(0.5f, y / 2.0f, position.z() + (viewSide == 0 ? -0.5f : 0.5f));
        m.rotate(90.0f, 1.0f, 0.0f, 0.0f);
        m.scale(2.0f * x / 10.0f, 1.0f, 3.0f * y / 10.0f);
        placed.ratioX = 2.0f * x / gx;
        placed.ratioY = 3.0f * y / gy;
        break;
    case 1:
    case 5:
        m.translate(0.0f, position.y() + (viewSide == 1 ? 0.5f : -0.5f), 0.0f);
        m.scale(2.0f * x / 10.0f, 1.0f, 2.0f * z / 10.0f);
        placed.ratioX = 2.0f * z / gx;
        placed.ratioY = 2.0f * x / gy;
        break;
    case 3:
    case 4:
        m.translate(position.x() + (viewSide == 3 ? 0.5f : -0.5f), y / 2.0f, 0.0f);
        // Vertices meet these calls in reverse order: a plane point (a, 0, b) turns to (0, a, b)
        // and then to (0, -b, a). The plane's X thus runs along the room's Z and its Z along the
        // height, which is why the scale takes z and y.
        m.rotate(90.0f, 1.0f, 0.0f, 0.0f);
        m.rotate(90.0f, 0.0f, 0.0f, 1.0f);
        m.scale(2.0f * z / 10.0f, 1.0f, 3.0f * y / 10.0f);
        placed.ratioX = 2.0f * z / gx;
        placed.ratioY = 3.0f * y / gy;
        break;
    // Any other side keeps the identity matrix and ratios of 1.
    default: break;
    }
    return placed;
}

void GridDrawer::draw(float opacity, int viewSide, const QVector3D &position)
{
    CEngine *engine = CEngine::instance();
    CShader *program = engine->program(QStringLiteral("gizmoGrid"));
    QOpenGLFunctions_3_1 *gl = engine->gl();
    if (!program || !gl || !program->bind())
        return;
    const CKoConfiguration *configuration = CKoConfiguration::instance();
    const float gx = configuration ? configuration->gridWidth : 100.0f;
    const float gy = configuration ? configuration->gridHeight : 100.0f;
    const Placement placed = placement(viewSide, position, CKoProject::instance()->roomSize(), gx, gy);
    gl->glEnable(GL_DEPTH_TEST);
    // The plane has no thickness and must show from either face.
    gl->glDisable(GL_CULL_FACE);
    gl->glEnable(GL_BLEND);
    // Colours are added to the scene, so black texels leave it unchanged.
    gl->glBlendFunc(GL_ONE, GL_ONE);
    program->setUniformValue("g_ratioX", placed.ratioX);
    program->setUniformValue("g_ratioY", placed.ratioY);
    program->setUniformValue("g_opacity", opacity);
    bindTexture2D(program, "g_texture", 0, hasTexture() ? m_texture->textureId() : 0, GL_REPEAT, GL_LINEAR);
    m_plane->setProgram(program);
    m_plane->drawTransformed(placed.matrix, false, 0, nullptr);
    program->release();
    // Leaves blending off and culling on, whatever they were before.
    gl->glDisable(GL_BLEND);
    gl->glEnable(GL_CULL_FACE);
}
