/*
 * Holds the part tree the preview shows and the box arithmetic used to measure it. Nodes store
 * position, rotation, scale and links, while the attached engine object supplies boxes and sizes;
 * without one, size is zero and setSize does nothing. Parent and child links are changed together
 * in setParent, so go through it rather than editing either side.
 */
#include "Preview3DObjects.h"

#include "Preview3DEngine.h"

#include <QVector4D>

namespace Preview3D {

SBoundingBox::SBoundingBox(const QVector3D &a, const QVector3D &b)
    : center((a + b) * 0.5f),
      extents(qAbs(a.x() - b.x()) * 0.5f, qAbs(a.y() - b.y()) * 0.5f, qAbs(a.z() - b.z()) * 0.5f)
{
}

// The empty box counts as a point at the origin, so uniting with it stretches the result to reach
// there.
SBoundingBox SBoundingBox::united(const SBoundingBox &other) const
{
    QVector3D low;
    QVector3D high;
    for (int axis = 0; axis < 3; ++axis) {
        low[axis] = qMin(center[axis] - extents[axis], other.center[axis] - other.extents[axis]);
        high[axis] = qMax(center[axis] + extents[axis], other.center[axis] + other.extents[axis]);
    }
    return SBoundingBox(low, high);
}

SBoundingBox SBoundingBox::transformed(const QMatrix4x4 &matrix) const
{
    QVector3D low;
    QVector3D high;
    // The three bits of the corner number pick the side on x, y and z: corner 5 is +x, -y, +z.
    for (int corner = 0; corner < 8; ++corner) {
        const QVector3D sign((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f,
                             (corner & 4) ? 1.0f : -1.0f);
        const QVector3D p = matrix.map(center + sign * extents);
        if (corner == 0) {
            low = high = p;
            continue;
        }
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = qMin(low[axis], p[axis]);
            high[axis] = qMax(high[axis], p[axis]);
        }
    }
    return SBoundingBox(low, high);
}

CKoObject::CKoObject(const QString &name, int type) : type(type), name(name) {}

CKoObject::~CKoObject()
{
    delete engine;
}

void CKoObject::setSelected(bool selected, bool noCascade)
{
    if (!noCascade) {
        for (CKoObject *child : qAsConst(children))
            child->setSelected(selected, false);
    }
    this->selected = selected;
}

// Null detaches the node. Position, rotation and scale are kept as they are, so they now apply
// relative to the new parent.
void CKoObject::setParent(CKoObject *newParent)
{
    if (newParent == parent || newParent == this)
        return;
    if (parent)
        parent->children.removeOne(this);
    parent = newParent;
    if (parent)
        parent->children.append(this);
}

QVector3D CKoObject::size() const
{
    return engine ? engine->size() : QVector3D();
}

void CKoObject::setSize(const QVector3D &wanted)
{
    if (!engine)
        return;
    const SBoundingBox box = engine->boundingBox(true, false);
    // Extents are half sizes, hence the factor 2: an extent of 2 and a wanted size of 8 give a
    // scale of 2. The old scale is replaced, not multiplied.
    for (int axis = 0; axis < 3; ++axis) {
        // A flat subtree cannot be stretched to a size along its flat axis.
        const float extent = box.extents[axis];
        scale[axis] = qFuzzyIsNull(extent) ? 1.0f : wanted[axis] / (2.0f * extent);
    }
}

CKoObject3D::CKoObject3D(const QString &name, const QString &file) : CKoObject(name, Object3D), file(file) {}

CKoMotor::CKoMotor(const QString &name, int axis) : CKoObject(name, Motor), axis(axis) {}

CKoFixture::CKoFixture(const QString &name) : CKoObject(name, Fixture) {}

} // namespace Preview3D
