#pragma once

#include <QMatrix4x4>
#include <QVector>
#include <QVector3D>

// Axis-aligned box kept as centre and half extents.
class CAabb
{
public:
    CAabb() = default;
    // The box between two opposite corners.
    CAabb(const QVector3D &a, const QVector3D &b);

    // Offsets from the centre, by sign of x, y, z: (-,+,+), (+,+,+), (+,-,+),
    // (-,-,+), (-,+,-), (+,+,-), (+,-,-), (-,-,-).
    QVector<QVector3D> corners() const;
    void unite(const CAabb &other);
    // Becomes the box of its corners mapped through the matrix.
    void transform(const QMatrix4x4 &matrix);

    // The running bounds start at the origin, so the box always holds it:
    // layout code relies on boxes reaching down to the floor point.
    static CAabb fromPoints(const QVector<QVector3D> &points);
    // The floats read as x, y, z triples; a trailing partial triple is ignored.
    static CAabb fromPoints(const QVector<float> &coordinates);

    QVector3D center;
    QVector3D halfExtents;
};
