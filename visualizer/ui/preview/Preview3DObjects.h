#pragma once

#include <QMatrix4x4>
#include <QString>
#include <QVector3D>
#include <QVector>

namespace Preview3D {

class CEngineObject;

// An axis-aligned box as centre and half sizes; all zeros is the empty box.
struct SBoundingBox
{
    SBoundingBox() = default;
    // The box spanned by two opposite corners, given in either order.
    SBoundingBox(const QVector3D &a, const QVector3D &b);

    SBoundingBox united(const SBoundingBox &other) const;
    // The box of the eight corners mapped by the matrix.
    SBoundingBox transformed(const QMatrix4x4 &matrix) const;

    QVector3D center;
    QVector3D extents;
};

// A node of the preview's part tree. A parent does not own its children:
// whoever builds the tree keeps a list of every node and deletes them one by
// one.
class CKoObject
{
public:
    enum Type { Plain = 0, Object3D = 1, Fixture = 2, Motor = 3 };

    explicit CKoObject(const QString &name = QString(), int type = Plain);
    CKoObject(const CKoObject &) = delete;
    CKoObject &operator=(const CKoObject &) = delete;
    // Deletes the engine object; the children stay as they are.
    virtual ~CKoObject();

    virtual void setSelected(bool selected, bool noCascade = false);

    void setParent(CKoObject *parent);
    // Twice the half size of the world box of the subtree; zeros without an
    // engine object.
    QVector3D size() const;
    // Scales the object so that its untransformed subtree box takes the wanted
    // size. World matrices are left for the caller to update.
    void setSize(const QVector3D &wanted);

    int type;
    QString name;
    QVector<CKoObject *> children;
    QVector3D position;
    // Degrees: pitch about X, yaw about Y, roll about Z.
    QVector3D rotation;
    QVector3D scale{1.0f, 1.0f, 1.0f};
    CEngineObject *engine = nullptr;
    CKoObject *parent = nullptr;
    bool selected = false;
};

// A part drawn from a model file.
class CKoObject3D : public CKoObject
{
public:
    enum Culling { CullBack = 0, CullFront = 1, BothSides = 2 };

    CKoObject3D(const QString &name, const QString &file);

    QString file;
    int culling = CullBack;
};

// A joint that turns the parts under it about one axis.
class CKoMotor : public CKoObject
{
public:
    enum Axis { Yaw = 1, Pitch = 2, Roll = 3 };

    explicit CKoMotor(const QString &name, int axis = Pitch);

    int axis;
    float maxAngle = 360.0f;
    float minAngle = 0.0f;
    float degreesPerSecond = 120.0f;
    bool inverted = false;
};

// The root of a fixture's part tree.
class CKoFixture : public CKoObject
{
public:
    explicit CKoFixture(const QString &name = QString());
};

} // namespace Preview3D
