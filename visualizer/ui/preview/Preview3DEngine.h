#pragma once

#include "Preview3DObjects.h"

#include <QMatrix4x4>
#include <QVector3D>

class QOpenGLShaderProgram;

namespace Preview3D {

class CMeshAssimpModel;

// What the preview computes for a part-tree node: its world matrix and boxes.
// The node owns it.
class CEngineObject
{
public:
    explicit CEngineObject(CKoObject *object);
    CEngineObject(const CEngineObject &) = delete;
    CEngineObject &operator=(const CEngineObject &) = delete;
    virtual ~CEngineObject();

    // Twice the half size of the world box, children included.
    virtual QVector3D size();
    virtual SBoundingBox boundingBox(bool withChildren, bool worldSpace);
    virtual void updateTransform(const QMatrix4x4 &parentMatrix);
    virtual void update();

    QMatrix4x4 world;
    CKoObject *object;

protected:
    // Translation, then the Euler rotation, then the scale of the node.
    QMatrix4x4 baseLocal(bool withScale) const;
    void applyTransform(const QMatrix4x4 &parentMatrix, const QMatrix4x4 &local);
    SBoundingBox withChildBoxes(SBoundingBox box, bool withChildren, bool worldSpace) const;
};

// A part with its model; the model is owned.
class CEngineObject3D : public CEngineObject
{
public:
    explicit CEngineObject3D(CKoObject3D *object);
    ~CEngineObject3D() override;

    // Without a model the box is empty, and the children are not looked at.
    SBoundingBox boundingBox(bool withChildren, bool worldSpace) override;
    // Draws the model with the node's culling; needs the context current and
    // the program bound.
    void draw(QOpenGLShaderProgram *program, bool flag, const QMatrix4x4 &viewProjection);

    CMeshAssimpModel *model = nullptr;
};

class CEngineFixture : public CEngineObject
{
public:
    explicit CEngineFixture(CKoFixture *object);
};

class CEngineMotor : public CEngineObject
{
public:
    explicit CEngineMotor(CKoMotor *object);

    // Adds the motor's turn about its axis between rotation and scale.
    void updateTransform(const QMatrix4x4 &parentMatrix) override;
    void update() override;

    float target = 0.0f;
    // Nothing in the preview drives the motors: they rest a hair off zero.
    float angle = 0.1f;
    float speed = 0.0f;
};

} // namespace Preview3D
