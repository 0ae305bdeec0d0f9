/*
 * Draws the move, scale and rotate handles, and draws them again in code colours so that a click
 * can be matched to an axis. draw and pick take size, placement and parts from the same helpers,
 * so the clickable shape is the visible one; the part offsets are written out in both and must be
 * changed together. The public wrappers only fix the kind and pass their arguments on.
 */
#include "HandleDrawer.h"

#include "CCamera.h"
#include "CEngine.h"
#include "CGizmo.h"
#include "CShader.h"
#include "MeshCube.h"
#include "MeshCylinder.h"
#include "MeshTorus.h"

#include <QColor>
#include <QOpenGLFunctions_3_1>
#include <QOpenGLShaderProgram>
#include <QVector4D>

HandleDrawer::HandleDrawer(CGizmo *gizmo)
    : m_gizmo(gizmo)
    , m_cone(MeshCylinder::create(15.0f, 0.0f, 45.0f, 10, 2))
    , m_cube(MeshCube::create(25.0f, 25.0f, 25.0f, GL_TRIANGLES))
    , m_shaft(MeshCylinder::create(4.0f, 4.0f, 200.0f, 10, 2))
    , m_torus(MeshTorus::create(4.0f, 100.0f, 25, 35, false))
{
}

HandleDrawer::~HandleDrawer() = default;

float HandleDrawer::handleScale(int kind, bool mainView, const CCamera &camera, const QVector3D &position)
{
    if (!mainView)
        return camera.zoomReference().z() * 0.002f;
    const float d = (camera.cameraPosition() - position).length();
    switch (kind) {
    case Rotate: return qBound(0.4f, d * 0.0015f, 1.5f);
    case Scale: return qBound(0.3f, d * 0.001f, 1.0f);
    default: return qBound(0.3f, d * 0.001f, 3.0f);
    }
}

// Read from right to left for a vertex: it is turned to its axis, then oriented (rotate only),
// scaled, taken through the parent matrix and finally moved to the position.
QMatrix4x4 HandleDrawer::partMatrix(int kind, int axis, float scale, const QVector3D &position,
                                    const QMatrix4x4 &parentMatrix, const QMatrix4x4 &orientation)
{
    QMatrix4x4 m;
    m.translate(position);
    m *= parentMatrix;
    m.scale(scale);
    if (kind == Rotate) {
        m *= orientation;
        if (axis == 0)
            m.rotate(90.0f, 0.0f, 1.0f, 0.0f);
        else if (axis == 1)
            m.rotate(90.0f, 1.0f, 0.0f, 0.0f);
        // Ring 2 is used as made. The turn about Y carries the Z direction to X, and the one about
        // X carries it to -Y, which for a ring is the same as Y.
        return m;
    }
    // The parts are made along Y.
    if (axis == 0)
        m.rotate(-90.0f, 0.0f, 0.0f, 1.0f);
    else if (axis == 2)
        m.rotate(90.0f, 1.0f, 0.0f, 0.0f);
    // The part's +Y now points along the axis: -90 degrees about Z took it to +X, 90 about X to
    // +Z, and axis 1 needed no turn.
    return m;
}

// The shaft must stay first, because draw and pick choose the offset by index. The drawer keeps
// ownership of the meshes.
QList<Mesh *> HandleDrawer::partsOf(int kind) const
{
    switch (kind) {
    case Rotate: return {m_torus.get()};
    case Scale: return {m_shaft.get(), m_cube.get()};
    default: return {m_shaft.get(), m_cone.get()};
    }
}

bool HandleDrawer::inMainView() const
{
    // No gizmo counts as the main view, in step with draw and pick falling back to the engine's
    // camera.
    return !m_gizmo || m_gizmo->viewKind() == 0;
}

void HandleDrawer::draw(int kind, const QVector3D &position, int grabbed, const QMatrix4x4 &parentMatrix,
                        const QMatrix4x4 &orientation)
{
    CEngine *engine = CEngine::instance();
    CShader *gizmo = engine->program(QStringLiteral("gizmo"));
    QOpenGLFunctions_3_1 *gl = engine->gl();
    CCamera *camera = m_gizmo ? m_gizmo->camera() : engine->camera();
    if (!gizmo || !gl || !camera || !gizmo->bind())
        return;
    // Handles must show through the objects they sit in. With no depth test, later parts cover
    // earlier ones.
    gl->glDisable(GL_DEPTH_TEST);
    if (kind == Move) {
        gl->glDisable(GL_CULL_FACE);
    } else if (kind == Scale) {
        gl->glEnable(GL_CULL_FACE);
    } else {
        gl->glEnable(GL_BLEND);
        gl->glEnable(GL_CULL_FACE);
        // Culling needs the front-face winding set here; it stays clockwise after the call.
        gl->glFrontFace(GL_CW);
    }
    const float a = engine->ambientLevel();
    gizmo->setUniformValue("g_showHalf", kind == Rotate ? 1 : 0);
    gizmo->setUniformValue("g_opacity", kind == Move ? 1.0f : 0.8f);
    gizmo->setUniformValue("g_cameraPosition", camera->cameraPosition());
    gizmo->setUniformValue("g_lightDiffuseColor", QVector3D(a, a, a));
    // Ambient light is half the diffuse: a level of 0.6 gives 0.6 and 0.3.
    gizmo->setUniformValue("g_ambientLightColor", QVector3D(a, a, a) / 2.0f);
    const float scale = handleScale(kind, inMainView(), *camera, position);
    static const QColor axes[3] = {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)};
    for (int axis = 0; axis < 3; ++axis) {
        // grabbed counts from 1, leaving 0 for none: 2 turns the green Y handle yellow.
        const QColor colour = grabbed == axis + 1 ? QColor(Qt::yellow) : axes[axis];
        gizmo->setUniformValue("g_color", QVector3D(float(colour.redF()), float(colour.greenF()), float(colour.blueF())));
        const QMatrix4x4 base = partMatrix(kind, axis, scale, position, parentMatrix, orientation);
        if (kind == Rotate)
            gizmo->setUniformValue("g_modelViewMat", camera->smoothedView() * base);
        const QList<Mesh *> parts = partsOf(kind);
        for (int i = 0; i < parts.size(); ++i) {
            // The offset is applied inside the base matrix, so it follows the axis and shrinks
            // with the handle. The 200-long shaft moves by half its length and the tip by all of
            // it; at scale 0.5 under an unscaled parent the tip sits 100 from the position.
            QMatrix4x4 part = base;
            if (kind != Rotate)
                part.translate(0.0f, i == 0 ? 100.0f : 200.0f, 0.0f);
            parts.at(i)->setProgram(gizmo);
            parts.at(i)->drawTransformed(part, false, 0, camera);
        }
    }
    gizmo->release();
    if (kind == Rotate)
        gl->glDisable(GL_BLEND);
}

// The caller must have bound the picking program, as it is neither bound nor released here.
void HandleDrawer::pick(int kind, QOpenGLShaderProgram *picking, const QVector3D &position,
                        const QMatrix4x4 &parentMatrix, const QMatrix4x4 &orientation)
{
    CEngine *engine = CEngine::instance();
    CCamera *camera = m_gizmo ? m_gizmo->camera() : engine->camera();
    if (!picking || !camera || !engine->gl())
        return;
    // With culling off, a part can be hit on either face.
    engine->gl()->glDisable(GL_CULL_FACE);
    const float scale = handleScale(kind, inMainView(), *camera, position);
    for (int axis = 0; axis < 3; ++axis) {
        // Axes 0, 1 and 2 get 0xFFFFFE, 0xFFFFFD and 0xFFFFFC. The three kinds share these codes,
        // so whoever reads the pixel must know which handle was drawn. Dividing each byte by 255
        // lets an 8-bit target give back the same number.
        const QRgb code = 0xFFFFFE - quint32(axis);
        picking->setUniformValue("g_color", QVector4D(qRed(code) / 255.0f, qGreen(code) / 255.0f,
                                                      qBlue(code) / 255.0f, 1.0f));
        const QMatrix4x4 base = partMatrix(kind, axis, scale, position, parentMatrix, orientation);
        const QList<Mesh *> parts = partsOf(kind);
        for (int i = 0; i < parts.size(); ++i) {
            QMatrix4x4 part = base;
            if (kind != Rotate)
                part.translate(0.0f, i == 0 ? 100.0f : 200.0f, 0.0f);
            parts.at(i)->setProgram(picking);
            parts.at(i)->drawTransformed(part, false, 0, camera);
        }
    }
}

// The unnamed int has no effect in any of these wrappers. Move and scale pass an identity
// orientation, which partMatrix does not read for them.
void HandleDrawer::drawMove(int, const QVector3D &position, int grabbed, const QMatrix4x4 &parentMatrix)
{
    draw(Move, position, grabbed, parentMatrix, QMatrix4x4());
}

void HandleDrawer::drawScale(int, const QVector3D &position, int grabbed, const QMatrix4x4 &parentMatrix)
{
    draw(Scale, position, grabbed, parentMatrix, QMatrix4x4());
}

// Only the rings take an orientation, so they can follow the object's own turn.
void HandleDrawer::drawRotate(int, const QVector3D &position, int grabbed, const QMatrix4x4 &parentMatrix,
                              const QMatrix4x4 &orientation)
{
    draw(Rotate, position, grabbed, parentMatrix, orientation);
}

void HandleDrawer::pickMove(QOpenGLShaderProgram *picking, int, const QVector3D &position,
                            const QMatrix4x4 &parentMatrix)
{
    pick(Move, picking, position, parentMatrix, QMatrix4x4());
}

void HandleDrawer::pickScale(QOpenGLShaderProgram *picking, int, const QVector3D &position,
                             const QMatrix4x4 &parentMatrix)
{
    pick(Scale, picking, position, parentMatrix, QMatrix4x4());
}

// Needs the same matrices as the matching drawRotate call, or clicks will miss the rings on
// screen.
void HandleDrawer::pickRotate(QOpenGLShaderProgram *picking, int, const QVector3D &position,
                              const QMatrix4x4 &parentMatrix, const QMatrix4x4 &orientation)
{
    pick(Rotate, picking, position, parentMatrix, orientation);
}
