#include "CEngineObject.h"

#include "CEngineLight.h"
#include "CKoFixture.h"
#include "CKoMotor.h"
#include "CKoObject.h"
#include "CKoProject.h"
#include "CKorvo2App.h"
#include "Mesh.h"

#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"

#include <QtMath>

#include <cmath>

namespace {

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
    model->setEngineObject(object);
    if (auto *light = dynamic_cast<CEngineLight *>(object))
        light->layoutLens();
    return object;
}

const quint8 *CEngineObject::dmxFrames()
{
    if (g_dmxFramesOverride)
        return g_dmxFramesOverride;
    const CKorvo2App *app = CKorvo2App::instance();
    return app ? app->dmxBuffer() : nullptr;
}

void CEngineObject::setDmxFrames(const quint8 *frames)
{
    g_dmxFramesOverride = frames;
}

QVector3D CEngineObject::size()
{
    return computeBounds(true, false).halfExtents * 2.0f;
}

void CEngineObject::addChildBounds(CAabb &box, bool worldSpace) const
{
    if (!m_model)
        return;
    for (CKoObject *child : m_model->children()) {
        if (CEngineObject *engine = child->engineObject())
            box.unite(engine->computeBounds(true, worldSpace));
    }
}

CAabb CEngineObject::computeBounds(bool withChildren, bool worldSpace)
{
    CAabb box = CEngineObject_pointBox(worldSpace ? m_worldMatrix.map(QVector3D()) : QVector3D());
    if (withChildren)
        addChildBounds(box, worldSpace);
    m_bounds = box;
    m_boundsMatrix = m_worldMatrix;
    return box;
}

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
    m_worldMatrix = parentMatrix;
    if (m_model) {
        m_worldMatrix.translate(m_model->position());
        m_worldMatrix.rotate(m_model->orientation());
        m_worldMatrix.rotate(QQuaternion::fromEulerAngles(m_model->rotationOffset()));
        m_worldMatrix.scale(m_model->scale());
    }
    applyToChildren();
}

void CEngineObject::aimAt(const QVector3D &target)
{
    if (!m_model)
        return;
    const QVector3D origin = m_worldMatrix.map(QVector3D());
    QMatrix4x4 frame;
    frame.translate(origin);
    QVector3D v = frame.inverted().map(target);
    const double yaw = std::fmod(qRadiansToDegrees((2.0 * M_PI - std::atan2(v.z(), v.x())) + M_PI / 2.0), 360.0);
    frame.rotate(float(yaw), 0.0f, 1.0f, 0.0f);
    v = frame.inverted().map(target);
    double pitch = std::atan2(v.z(), v.y());
    if (pitch < 0.0)
        pitch += 2.0 * M_PI;
    pitch = std::fmod(qRadiansToDegrees(pitch + M_PI), 360.0);
    const QVector3D rotation = m_model->rotation();
    m_model->setRotation(QVector3D(float(pitch), float(yaw), rotation.z()));
    applyTransform(QMatrix4x4());
}

CEngineObject3D::CEngineObject3D(CKoObject *model, Mesh *mesh) : CEngineObject(model), m_mesh(mesh)
{
}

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
    if (worldSpace)
        box.transform(m_worldMatrix);
    if (withChildren)
        addChildBounds(box, worldSpace);
    return box;
}

CEngineMotor::CEngineMotor(CKoObject *model) : CEngineObject(model)
{
}

CKoMotor *CEngineMotor::motor() const
{
    return dynamic_cast<CKoMotor *>(m_model);
}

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
    auto byteAt = [frames](int index) -> int {
        return index >= 0 && index < CKorvo2App::FrameBytes ? frames[index] : 0;
    };
    for (const CFPXChannel *channel : beam->channels()) {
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
                if (coarse == fine)
                    v = byteAt(coarse) / 255.0f;
                else
                    v = float(byteAt(coarse) * 256 + byteAt(fine)) / 65535.0f;
                if ((isPan && fixture->invertPan()) || (isTilt && fixture->invertTilt()))
                    v = 1.0f - v;
                m_targetAngle = joint->minAngle() + (joint->maxAngle() - joint->minAngle()) * v;
            }
        }
    }
}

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

void CEngineMotor::step()
{
    const CKoMotor *joint = motor();
    if (!joint)
        return;
    const float d = m_targetAngle - m_angle;
    if (d == 0.0f)
        return;
    if (std::fabs(d) < 1.0f) {
        m_speed = 0.0f;
        setAngle(m_targetAngle);
        return;
    }
    const CKoFixture *fixture = joint->ownerFixture();
    if (fixture && fixture->fixtureType() == CFPXFixture::Scan) {
        moveTo(m_targetAngle);
        return;
    }
    const float s = d > 0.0f ? 1.0f : -1.0f;
    if (std::fabs(d) < 30.0f)
        m_speed = std::fabs(d) / 30.0f * s;
    else if (std::fabs(s - m_speed) <= 0.1f)
        m_speed = s;
    else
        m_speed += m_speed < s ? 0.1f : -0.1f;
    const float next = m_angle + joint->degreesPerSecond() * m_speed * kTickSeconds * 1.2f;
    if (next == m_angle)
        return;
    moveTo(next);
}
