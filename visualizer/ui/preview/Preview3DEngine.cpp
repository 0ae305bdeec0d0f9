/*
 * Gives scene nodes their world matrices, bounding boxes and drawing. updateTransform runs from
 * parent to child, each engine storing its world matrix and passing it on, while boxes are
 * gathered from the children upwards. World-space boxes and draw read the stored matrix, so a
 * changed position, rotation, scale or angle shows only after updateTransform has run.
 */
#include "Preview3DEngine.h"

#include "Preview3DMesh.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QQuaternion>

namespace Preview3D {

CEngineObject::CEngineObject(CKoObject *object) : object(object) {}

CEngineObject::~CEngineObject() = default;

QVector3D CEngineObject::size()
{
    // Extents are half sizes, hence the doubling.
    return boundingBox(true, true).extents * 2.0f;
}

SBoundingBox CEngineObject::boundingBox(bool withChildren, bool worldSpace)
{
    // A node without geometry of its own starts from its origin, so that point counts towards the
    // box as well as the children.
    const QVector3D origin = worldSpace ? world.map(QVector3D()) : QVector3D();
    return withChildBoxes(SBoundingBox(origin, origin), withChildren, worldSpace);
}

SBoundingBox CEngineObject::withChildBoxes(SBoundingBox box, bool withChildren, bool worldSpace) const
{
    if (!withChildren || !object)
        return box;
    for (CKoObject *child : qAsConst(object->children)) {
        if (child->engine)
            box = box.united(child->engine->boundingBox(true, worldSpace));
    }
    return box;
}

void CEngineObject::updateTransform(const QMatrix4x4 &parentMatrix)
{
    applyTransform(parentMatrix, baseLocal(true));
}

void CEngineObject::update() {}

QMatrix4x4 CEngineObject::baseLocal(bool withScale) const
{
    QMatrix4x4 local;
    if (!object)
        return local;
    // Points are scaled first, then rotated, then moved: with scale 2 and position x = 5, a point
    // at x = 1 lands at 7.
    local.translate(object->position);
    local.rotate(QQuaternion::fromEulerAngles(object->rotation));
    if (withScale)
        local.scale(object->scale);
    return local;
}

void CEngineObject::applyTransform(const QMatrix4x4 &parentMatrix, const QMatrix4x4 &local)
{
    // Must be set before the loop, since the children take it as their parent matrix. A child
    // without an engine ends the walk for its whole subtree.
    world = parentMatrix * local;
    if (!object)
        return;
    for (CKoObject *child : qAsConst(object->children)) {
        if (child->engine)
            child->engine->updateTransform(world);
    }
}

CEngineObject3D::CEngineObject3D(CKoObject3D *object) : CEngineObject(object) {}

CEngineObject3D::~CEngineObject3D()
{
    // The engine owns the model that was assigned to it.
    delete model;
}

SBoundingBox CEngineObject3D::boundingBox(bool withChildren, bool worldSpace)
{
    if (!model)
        return SBoundingBox();
    SBoundingBox box = model->box;
    if (worldSpace)
        box = box.transformed(world);
    return withChildBoxes(box, withChildren, worldSpace);
}

// Needs a current GL context. A part without a model draws nothing.
void CEngineObject3D::draw(QOpenGLShaderProgram *program, bool flag, const QMatrix4x4 &viewProjection)
{
    if (!model)
        return;
    QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
    const int culling = object ? static_cast<CKoObject3D *>(object)->culling : CKoObject3D::CullBack;
    if (culling == CKoObject3D::CullFront)
        gl->glFrontFace(GL_CW);
    model->setProgram(program);
    // The two passes use opposite windings, so with culling on, a triangle dropped in one is kept
    // in the other; g_backSide tells the shader which pass is running.
    if (culling == CKoObject3D::BothSides) {
        program->setUniformValue("g_backSide", 1);
        gl->glFrontFace(GL_CCW);
        model->draw(world, flag, false, viewProjection);
        program->setUniformValue("g_backSide", 0);
        gl->glFrontFace(GL_CW);
    }
    model->draw(world, flag, false, viewProjection);
    // GL state outlives this call, and a CullBack part draws with whatever winding it finds.
    if (culling != CKoObject3D::CullBack)
        gl->glFrontFace(GL_CCW);
    gl->glEnable(GL_CULL_FACE);
}

CEngineFixture::CEngineFixture(CKoFixture *object) : CEngineObject(object) {}

CEngineMotor::CEngineMotor(CKoMotor *object) : CEngineObject(object) {}

void CEngineMotor::updateTransform(const QMatrix4x4 &parentMatrix)
{
    // Scale is held back until after the motor's turn. With yaw 90 degrees and scale (2, 1, 1),
    // the point (1, 0, 0) becomes (2, 0, 0) and then (0, 0, -2); scaling after the turn would
    // leave its length at 1.
    QMatrix4x4 local = baseLocal(false);
    switch (static_cast<CKoMotor *>(object)->axis) {
    case CKoMotor::Yaw:
        local.rotate(angle, 0.0f, 1.0f, 0.0f);
        break;
    case CKoMotor::Pitch:
        local.rotate(angle, 1.0f, 0.0f, 0.0f);
        break;
    case CKoMotor::Roll:
        local.rotate(angle, 0.0f, 0.0f, 1.0f);
        break;
    default:
        break;
    }
    local.scale(object->scale);
    applyTransform(parentMatrix, local);
}

void CEngineMotor::update()
{
    // Sets only the target; the angle that updateTransform reads is unchanged here.
    target = static_cast<CKoMotor *>(object)->minAngle;
}

} // namespace Preview3D
