#pragma once

#include "CAabb.h"

#include <QMatrix4x4>
#include <QVector3D>

class CCamera;
class CKoObject;
class CKoMotor;
class Mesh;
class QOpenGLShaderProgram;

// The render-side twin of a scene node: what is recomputed from the node
// (world matrix, boxes) rather than saved with it. The node owns its engine
// object and deletes it.
class CEngineObject
{
public:
    explicit CEngineObject(CKoObject *model = nullptr);
    CEngineObject(const CEngineObject &) = delete;
    CEngineObject &operator=(const CEngineObject &) = delete;
    virtual ~CEngineObject();

    // Makes the engine object the node's type calls for and hands it to the
    // node; a 3D object takes the mesh along (not owned), a light lays its
    // lens out.
    static CEngineObject *create(CKoObject *model, Mesh *mesh = nullptr);

    // Twice the half extent of the local box, children included.
    virtual QVector3D size();
    // Also stored in bounds() with the world matrix it was taken under.
    virtual CAabb computeBounds(bool withChildren, bool worldSpace);
    // Recomputes the world matrix under the parent's, then the children's.
    virtual void applyTransform(const QMatrix4x4 &parentMatrix);
    // One DMX update; nothing for nodes DMX does not drive.
    virtual void animate() {}

    // Turns the node to face a world point, then recomputes the transforms.
    void aimAt(const QVector3D &target);

    CKoObject *model() const { return m_model; }
    const QMatrix4x4 &worldMatrix() const { return m_worldMatrix; }
    const CAabb &bounds() const { return m_bounds; }
    const QMatrix4x4 &boundsMatrix() const { return m_boundsMatrix; }

    // The visualizer's DMX frames (40 universes of 512 bytes) that lights and
    // motors read: the application's, unless a benchmark or test put its own
    // in their place; null leaves every light and motor as it is.
    static const quint8 *dmxFrames();
    static void setDmxFrames(const quint8 *frames);

protected:
    void applyToChildren();
    // The box grown by every child's box, asked the same way.
    void addChildBounds(CAabb &box, bool worldSpace) const;

    QMatrix4x4 m_worldMatrix;
    CKoObject *m_model = nullptr;
    CAabb m_bounds;
    QMatrix4x4 m_boundsMatrix;
};

// A node drawn from a 3D model.
class CEngineObject3D : public CEngineObject
{
public:
    explicit CEngineObject3D(CKoObject *model = nullptr, Mesh *mesh = nullptr);

    QVector3D size() override;
    CAabb computeBounds(bool withChildren, bool worldSpace) override;

    Mesh *mesh() const { return m_mesh; }
    void setMesh(Mesh *mesh) { m_mesh = mesh; }

    // Draws the mesh with the node's first material (or the mesh's own when
    // the node has none) through the program the pass bound, tinted when the
    // node or its fixture is selected. A null camera is the main view's. The
    // caller's front-face winding is left as it was; face culling ends on.
    void drawWithMaterial(QOpenGLShaderProgram *program, bool useMaterial, CCamera *camera);

private:
    Mesh *m_mesh = nullptr;
};

class CEngineFixture : public CEngineObject
{
public:
    using CEngineObject::CEngineObject;
};

// A pan or tilt joint: DMX sets where it heads, step() moves it there at the
// motor's speed.
class CEngineMotor : public CEngineObject
{
public:
    explicit CEngineMotor(CKoObject *model = nullptr);

    void applyTransform(const QMatrix4x4 &parentMatrix) override;
    void animate() override;

    // One motion step toward the target angle.
    void step();
    // Clamped to the motor's range.
    void setAngle(float degrees);

    float targetAngle() const { return m_targetAngle; }
    void setTargetAngle(float degrees) { m_targetAngle = degrees; }
    float angle() const { return m_angle; }
    float speed() const { return m_speed; }

private:
    CKoMotor *motor() const;
    // The angle clamped to the motor's range; stores it and marks the
    // transforms when it differs.
    void moveTo(float degrees);

    float m_targetAngle = 0.0f;
    float m_angle = 0.1f;
    float m_speed = 0.0f;
};
