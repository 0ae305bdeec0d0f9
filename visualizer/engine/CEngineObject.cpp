/*
 * Turns a model tree into engine objects that hold world matrices, measure bounds, draw meshes and
 * swing motor joints from DMX. A matrix starts at a parent and is handed down through the
 * children, so one call on a node refreshes the branch below it that has engine objects. A joint
 * works in two stages: the DMX bytes give a target angle, then each tick moves the real angle some
 * way toward it and flags the project's transforms as dirty. The matrices take up the new angle
 * only when transforms are next applied from above. The DMX source is shared by all objects and
 * can be replaced for the whole process.
 */
#include "CEngineObject.h"

#include "CEngine.h"
#include "CEngineLight.h"
#include "CKoFixture.h"
#include "CKoMotor.h"
#include "CKoObject.h"
#include "CKoObject3D.h"
#include "CShader.h"
#include "CVideoSource.h"
#include "Ko2_Style.h"
#include "SMaterial.h"
#include "CKoProject.h"
#include "CKorvo2AppBase.h"
#include "Mesh.h"

#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"

#include <QOpenGLFunctions_3_1>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QtMath>

#include <cmath>

namespace {

// While this is set, it takes precedence over the application's DMX buffer for every engine
// object.
const quint8 *g_dmxFramesOverride = nullptr;

// The share of a per-second speed that one render tick of 32 ms takes.
constexpr float kTickSeconds = 32.0f / 1000.0f;

CAabb CEngineObject_pointBox(const QVector3D &point)
{
    return CAabb(point, point);
}

} // namespace

CEngineObject::CEngineObject(CKoObject *model) : m_model(model)
{
}

CEngineObject::~CEngineObject() = default;

// Picks the engine class from the model's type; unknown types get the plain base object, which
// still passes transforms on to its children. The mesh is used only for 3D objects and ignored
// otherwise. A null model gives null.
CEngineObject *CEngineObject::create(CKoObject *model, Mesh *mesh)
{
    if (!model)
        return nullptr;
    CEngineObject *object = nullptr;
    switch (model->type()) {
    case CKoObject::Object3DType: object = new CEngineObject3D(model, mesh); break;
    case CKoObject::FixtureType: object = new CEngineFixture(model); break;
    case CKoObject::MotorType: object = new CEngineMotor(model); break;
    case CKoObject::LightType: object = new CEngineLight(model); break;
    default: object = new CEngineObject(model); break;
    }
    // The model is linked to its engine object before the lens is laid out, so layoutLens runs
    // with that link already in place.
    model->setEngineObject(object);
    if (auto *light = dynamic_cast<CEngineLight *>(object))
        light->layoutLens();
    return object;
}

// Returns null when there is neither an override nor an application, so callers have to check
// before reading.
const quint8 *CEngineObject::dmxFrames()
{
    if (g_dmxFramesOverride)
        return g_dmxFramesOverride;
    const CKorvo2AppBase *app = CKorvo2AppBase::instance();
    return app ? app->dmxBuffer() : nullptr;
}

// Only the pointer is kept, so the buffer must stay alive until another call replaces it. Passing
// null goes back to the application's buffer.
void CEngineObject::setDmxFrames(const quint8 *frames)
{
    g_dmxFramesOverride = frames;
}

QVector3D CEngineObject::size()
{
    return computeBounds(true, false).halfExtents * 2.0f;
}

// Children must report in the same space as the box they are merged into, which is why the flag is
// passed on unchanged. Children without an engine object add nothing.
void CEngineObject::addChildBounds(CAabb &box, bool worldSpace) const
{
    if (!m_model)
        return;
    for (CKoObject *child : m_model->children()) {
        if (CEngineObject *engine = child->engineObject())
            box.unite(engine->computeBounds(true, worldSpace));
    }
}

// With no geometry of its own, the object starts from its origin, in world or local space, and
// grows only by its children. The result is also stored in m_bounds whichever space was asked for,
// so a call to size() replaces a stored world box with a local one.
CAabb CEngineObject::computeBounds(bool withChildren, bool worldSpace)
{
    CAabb box = CEngineObject_pointBox(worldSpace ? m_worldMatrix.map(QVector3D()) : QVector3D());
    if (withChildren)
        addChildBounds(box, worldSpace);
    m_bounds = box;
    m_boundsMatrix = m_worldMatrix;
    return box;
}

// Needs m_worldMatrix to be final, because the children build directly on it. A child without an
// engine object ends the walk there, and its own descendants keep their old matrices.
void CEngineObject::applyToChildren()
{
    if (!m_model)
        return;
    for (CKoObject *child : m_model->children()) {
        if (CEngineObject *engine = child->engineObject())
            engine->applyTransform(m_worldMatrix);
    }
}

void CEngineObject::applyTransform(const QMatrix4x4 &parentMatrix)
{
    // Each call multiplies on the right, so a vertex is scaled first, then turned by the offset,
    // then by the orientation, and moved last. Changing the order would make the scale stretch the
    // position or the rotation swing the object around its parent's origin. Children inherit the
    // scale as well.
    m_worldMatrix = parentMatrix;
    if (m_model) {
        m_worldMatrix.translate(m_model->position());
        m_worldMatrix.rotate(m_model->orientation());
        m_worldMatrix.rotate(QQuaternion::fromEulerAngles(m_model->rotationOffset()));
        m_worldMatrix.scale(m_model->scale());
    }
    applyToChildren();
}

// Finds the yaw first, then measures the pitch in a frame already turned by that yaw, where the
// target has no sideways part left. Roll is kept as it was. The new rotation is written to the
// model, and the matrices of this branch are rebuilt at once.
void CEngineObject::aimAt(const QVector3D &target)
{
    if (!m_model)
        return;
    const QVector3D origin = m_worldMatrix.map(QVector3D());
    QMatrix4x4 frame;
    frame.translate(origin);
    QVector3D v = frame.inverted().map(target);
    // A target straight along +X gives atan2 = 0, so 360 + 90 = 450, which wraps to a yaw of 90
    // degrees.
    const double yaw = std::fmod(qRadiansToDegrees((2.0 * M_PI - std::atan2(v.z(), v.x())) + M_PI / 2.0), 360.0);
    frame.rotate(float(yaw), 0.0f, 1.0f, 0.0f);
    v = frame.inverted().map(target);
    double pitch = std::atan2(v.z(), v.y());
    if (pitch < 0.0)
        pitch += 2.0 * M_PI;
    // The half turn makes straight down the rest direction: a target right below has atan2 = 180
    // degrees and ends at pitch 0, while one level with the object has 90 and ends at 270.
    pitch = std::fmod(qRadiansToDegrees(pitch + M_PI), 360.0);
    const QVector3D rotation = m_model->rotation();
    m_model->setRotation(QVector3D(float(pitch), float(yaw), rotation.z()));
    applyTransform(QMatrix4x4());
}

CEngineObject3D::CEngineObject3D(CKoObject *model, Mesh *mesh) : CEngineObject(model), m_mesh(mesh)
{
}

// The mesh's own extent times the model's scale; children and the scale of parents are not
// counted. Without a mesh the size is zero.
QVector3D CEngineObject3D::size()
{
    if (!m_mesh)
        return QVector3D();
    const QVector3D scale = m_model ? m_model->scale() : QVector3D(1.0f, 1.0f, 1.0f);
    return m_mesh->bounds().halfExtents * 2.0f * scale;
}

CAabb CEngineObject3D::computeBounds(bool withChildren, bool worldSpace)
{
    if (!m_mesh)
        return CAabb();
    CAabb box;
    box.center = m_mesh->bounds().center;
    box.halfExtents = m_mesh->bounds().halfExtents;
    // The mesh box has to be moved to world space before the children join, since their boxes
    // arrive in world space already and would otherwise be transformed twice.
    if (worldSpace)
        box.transform(m_worldMatrix);
    if (withChildren)
        addChildBounds(box, worldSpace);
    return box;
}

static QVector3D CEngineObject3D_rgb(const QColor &colour)
{
    return QVector3D(float(colour.redF()), float(colour.greenF()), float(colour.blueF()));
}

// Sets the uniforms for one object, then draws its mesh with the winding its culling mode asks
// for. With useMaterial off, the object gets a default colour and a white texture. With it on, the
// first material of the 3D object is used, or the mesh's own materials when there is none. A null
// program leaves uniforms alone and only draws.
void CEngineObject3D::drawWithMaterial(QOpenGLShaderProgram *program, bool useMaterial, CCamera *camera)
{
    if (!m_mesh || !m_model || !m_model->isVisibleInTree())
        return;
    CEngine *engine = CEngine::instance();
    // Selecting a fixture highlights every part that belongs to it, not just the part that was
    // clicked.
    const bool selected = m_model->selected() || (m_model->ownerFixture() && m_model->ownerFixture()->selected());
    QColor selection = Ko2_Style::instance() ? Ko2_Style::instance()->selectedObjectColor : QColor(Qt::white);
    selection.setAlpha(255);
    const auto *object3D = dynamic_cast<const CKoObject3D *>(m_model);
    const SMaterial *material =
        object3D && !object3D->materials().isEmpty() ? object3D->materials().first() : nullptr;
    bool meshMaterials = useMaterial;
    if (program) {
        if (!useMaterial || !material) {
            // The previous object's uniforms must not leak into this one; the
            // mesh's own materials, when it has them, come on top.
            program->setUniformValue("g_uvAdjust", QVector4D(1.0f, 1.0f, 0.0f, 0.0f));
            program->setUniformValue("g_specularSingleColor", 0.0f);
            program->setUniformValue("g_emissive", 0.0f);
            program->setUniformValue("g_transparency", 0.0f);
            if (!useMaterial) {
                const float ambient = engine->ambientLevel() / 2.0f;
                program->setUniformValue("g_diffuseColor", CEngineObject3D_rgb(SMaterial().colour));
                program->setUniformValue("g_ambientLightColor", QVector3D(ambient, ambient, ambient));
                if (QOpenGLTexture *white = engine->whiteTexture())
                    bindTexture2D(program, "g_diffuseTexture", 0, white->textureId(), GL_REPEAT, GL_LINEAR);
            }
        } else {
            if (selected) {
                // Moves a colour channel 80 percent of the way to the selection colour, so some of
                // the material still shows: 100 toward 200 becomes 180.
                const auto toward = [](int m, int s) { return int(float(m) + float(s - m) * 0.8f); };
                const QColor &m = material->colour;
                program->setUniformValue("g_diffuseColor",
                                         CEngineObject3D_rgb(QColor(toward(m.red(), selection.red()),
                                                                    toward(m.green(), selection.green()),
                                                                    toward(m.blue(), selection.blue()))));
                program->setUniformValue("g_ambientLightColor", CEngineObject3D_rgb(selection));
            } else {
                const float ambient = engine->ambientLevel() / 2.0f;
                program->setUniformValue("g_diffuseColor", CEngineObject3D_rgb(material->colour));
                program->setUniformValue("g_ambientLightColor", QVector3D(ambient, ambient, ambient));
            }
            QOpenGLTexture *texture = nullptr;
            // A video takes priority over a texture file, even while it has no frame to show.
            if (material->video)
                texture = material->video->texture();
            else if (!material->textureFile.isEmpty())
                texture = engine->texture(material->textureFile);
            // A video without its first frame yet shows plain.
            const bool textured = texture != nullptr;
            if (!texture)
                texture = engine->whiteTexture();
            if (texture)
                bindTexture2D(program, "g_diffuseTexture", 0, texture->textureId(), GL_REPEAT, GL_LINEAR);
            program->setUniformValue("g_uvAdjust",
                                     textured ? QVector4D(material->textureScale.x(), material->textureScale.y(),
                                                          material->textureOffset.x(), material->textureOffset.y())
                                              : QVector4D());
            program->setUniformValue("g_specularSingleColor", material->specular / 255.0f);
            program->setUniformValue("g_emissive", material->emissive / 255.0f);
            program->setUniformValue("g_transparency", material->transparency / 255.0f);
            // The object's material is already in the uniforms, so the mesh is told not to apply
            // its own over it.
            meshMaterials = false;
        }
        m_mesh->setProgram(program);
    }
    const QRgb highlight = selected ? selection.rgba() : 0;
    QOpenGLFunctions_3_1 *gl = engine->gl();
    // The current winding is read so it can be put back after drawing; counter-clockwise is the
    // fallback without GL functions.
    GLint frontFace = GL_CCW;
    if (gl)
        gl->glGetIntegerv(GL_FRONT_FACE, &frontFace);
    const int culling = object3D ? object3D->culling() : 0;
    // Mode 2 draws the mesh twice, once for each winding, with g_backSide telling the shader which
    // pass it is in. Mode 1 draws once with clockwise fronts, and other values keep the winding
    // that was set on entry.
    if (culling == 2 && gl) {
        if (program)
            program->setUniformValue("g_backSide", 1);
        gl->glFrontFace(GL_CCW);
        m_mesh->drawTransformed(m_worldMatrix, meshMaterials, highlight, nullptr);
        if (program)
            program->setUniformValue("g_backSide", 0);
        gl->glFrontFace(GL_CW);
        m_mesh->drawTransformed(m_worldMatrix, meshMaterials, highlight, nullptr);
    } else {
        if (culling == 1 && gl)
            gl->glFrontFace(GL_CW);
        m_mesh->drawTransformed(m_worldMatrix, meshMaterials, highlight, camera);
    }
    if (gl) {
        gl->glFrontFace(GLenum(frontFace));
        // Face culling is left on when this returns, so a caller that wants it off has to disable
        // it again afterwards.
        gl->glEnable(GL_CULL_FACE);
    }
}

CEngineMotor::CEngineMotor(CKoObject *model) : CEngineObject(model)
{
}

CKoMotor *CEngineMotor::motor() const
{
    return dynamic_cast<CKoMotor *>(m_model);
}

// Replaces the base version entirely: the joint's orientation() and rotationOffset() are not read
// here, and m_angle enters through the axis the joint turns on.
void CEngineMotor::applyTransform(const QMatrix4x4 &parentMatrix)
{
    m_worldMatrix = parentMatrix;
    if (const CKoMotor *joint = motor()) {
        const QVector3D rotation = joint->rotation();
        const int axis = joint->axis();
        // The second turn takes the rotation again with x and y exchanged,
        // plus the motor's angle on its own axis.
        const float pitch = rotation.y() + (axis == CKoMotor::AxisX ? m_angle : 0.0f);
        const float yaw = rotation.x() + (axis == CKoMotor::AxisY ? m_angle : 0.0f);
        const float roll = rotation.z() + (axis == CKoMotor::AxisZ ? m_angle : 0.0f);
        m_worldMatrix.translate(joint->position());
        m_worldMatrix.rotate(QQuaternion::fromEulerAngles(rotation));
        m_worldMatrix.rotate(QQuaternion::fromEulerAngles(pitch, yaw, roll));
        m_worldMatrix.scale(joint->scale());
    }
    applyToChildren();
}

// Only sets m_targetAngle; step() does the moving. The joint's name, "pan" or "tilt", decides
// which presets it listens to, and only the first beam of the profile is searched. If several
// presets match, the last one wins.
void CEngineMotor::animate()
{
    const CKoMotor *joint = motor();
    CKoFixture *fixture = joint ? joint->ownerFixture() : nullptr;
    if (!fixture || !fixture->patched() || !fixture->isPatched() || !fixture->profile())
        return;
    const quint8 *frames = dmxFrames();
    const CFPXBeam *beam = fixture->profile()->beams().value(0);
    if (!frames || !beam)
        return;
    const bool isPan = joint->name() == QLatin1String("pan");
    const bool isTilt = joint->name() == QLatin1String("tilt");
    if (!isPan && !isTilt)
        return;
    const int base = fixture->dmxAddr().absoluteChannel();
    // Indexes outside the DMX buffer read as 0, so a fixture patched over the end does not read
    // past it.
    auto byteAt = [frames](int index) -> int {
        return index >= 0 && index < CKorvo2AppBase::FrameBytes ? frames[index] : 0;
    };
    for (const CFPXChannel *channel : beam->channels()) {
        // In a coarse and fine pair only the fine channel is handled, so the pair is not evaluated
        // a second time from its coarse half.
        if (channel->isMsb())
            continue;
        for (const QList<CFPXPreset *> &set : channel->presets()) {
            for (const CFPXPreset *preset : set) {
                if (!(preset->type() == CFPXPreset::Pan && isPan) && !(preset->type() == CFPXPreset::Tilt && isTilt))
                    continue;
                const CFPXChannel *own = preset->channel() ? preset->channel() : channel;
                // The fine half carries the pair's presets; its partner holds
                // the coarse byte.
                const CFPXChannel *partner = own->isLsb() ? own->pairedChannel() : nullptr;
                const int coarse = base + (partner ? partner->index() : own->index());
                const int fine = base + own->index();
                float v = 0.0f;
                // Both forms reach exactly 1 at full value: 255 / 255 for one byte, (255 * 256 +
                // 255) / 65535 for two. A coarse byte of 128 with fine 0 gives 32768 / 65535, just
                // over one half.
                if (coarse == fine)
                    v = byteAt(coarse) / 255.0f;
                else
                    v = float(byteAt(coarse) * 256 + byteAt(fine)) / 65535.0f;
                if ((isPan && fixture->invertPan()) || (isTilt && fixture->invertTilt()))
                    v = 1.0f - v;
                // Maps 0 to 1 onto the joint's range; with limits of -270 and 270, a value of 0.75
                // gives 135 degrees. Inverting beforehand swaps the two ends.
                m_targetAngle = joint->minAngle() + (joint->maxAngle() - joint->minAngle()) * v;
            }
        }
    }
}

// The one place that changes m_angle. It clamps to the joint's limits, and an unchanged angle
// returns early so that a resting joint does not mark the project's transforms dirty.
void CEngineMotor::moveTo(float degrees)
{
    const CKoMotor *joint = motor();
    const float clamped = joint ? qBound(joint->minAngle(), degrees, joint->maxAngle()) : degrees;
    if (clamped == m_angle)
        return;
    m_angle = clamped;
    CKoProject::instance()->setTransformsDirty(true);
}

void CEngineMotor::setAngle(float degrees)
{
    moveTo(degrees);
}

// Moves the joint by one tick toward its target. The step is a fixed share of time rather than a
// measured one, so the speed on screen depends on how often this is called. m_speed is a signed
// fraction of full speed and carries over between calls.
void CEngineMotor::step()
{
    const CKoMotor *joint = motor();
    if (!joint)
        return;
    const float d = m_targetAngle - m_angle;
    if (d == 0.0f)
        return;
    // Within one degree the joint snaps to the target and stops, which ends the ever smaller steps
    // the slowdown below would otherwise produce.
    if (std::fabs(d) < 1.0f) {
        m_speed = 0.0f;
        setAngle(m_targetAngle);
        return;
    }
    const CKoFixture *fixture = joint->ownerFixture();
    // Scanners skip the ramp and take the target angle in a single tick.
    if (fixture && fixture->fixtureType() == CFPXFixture::Scan) {
        moveTo(m_targetAngle);
        return;
    }
    const float s = d > 0.0f ? 1.0f : -1.0f;
    // Inside 30 degrees the speed falls in proportion to the distance left, so 15 degrees gives
    // half speed. Farther out it changes by 0.1 per tick, about ten ticks from rest to full speed
    // and about twenty for a full reversal.
    if (std::fabs(d) < 30.0f)
        m_speed = std::fabs(d) / 30.0f * s;
    else if (std::fabs(s - m_speed) <= 0.1f)
        m_speed = s;
    else
        m_speed += m_speed < s ? 0.1f : -0.1f;
    // At full speed a joint rated at 100 degrees per second moves 100 * 0.032 * 1.2 = 3.84 degrees
    // in one tick.
    const float next = m_angle + joint->degreesPerSecond() * m_speed * kTickSeconds * 1.2f;
    if (next == m_angle)
        return;
    moveTo(next);
}
