/*
 * Builds, merges and transforms axis-aligned boxes. Merging and transforming work on lowest and
 * highest corners, then rebuild centre and half extents through the two-corner constructor. There
 * is no empty state: a default box is a point at the origin, so uniting with one pulls the origin
 * in.
 */
#include "CAabb.h"

#include <limits>

// The absolute differences let the corners come in either order on each axis.
CAabb::CAabb(const QVector3D &a, const QVector3D &b)
    : center((a + b) / 2.0f),
      halfExtents(qAbs(b.x() - a.x()) / 2.0f, qAbs(b.y() - a.y()) / 2.0f, qAbs(b.z() - a.z()) / 2.0f)
{
}

QVector<QVector3D> CAabb::corners() const
{
    const float x = halfExtents.x();
    const float y = halfExtents.y();
    const float z = halfExtents.z();
    return {center + QVector3D(-x, y, z),  center + QVector3D(x, y, z),
            center + QVector3D(x, -y, z),  center + QVector3D(-x, -y, z),
            center + QVector3D(-x, y, -z), center + QVector3D(x, y, -z),
            center + QVector3D(x, -y, -z), center + QVector3D(-x, -y, -z)};
}

void CAabb::unite(const CAabb &other)
{
    QVector3D low = center - halfExtents;
    QVector3D high = center + halfExtents;
    const QVector3D otherLow = other.center - other.halfExtents;
    const QVector3D otherHigh = other.center + other.halfExtents;
    for (int axis = 0; axis < 3; ++axis) {
        low[axis] = qMin(low[axis], otherLow[axis]);
        high[axis] = qMax(high[axis], otherHigh[axis]);
    }
    *this = CAabb(low, high);
}

void CAabb::transform(const QMatrix4x4 &matrix)
{
    // Infinite bounds give way to the first corner, so the origin is not drawn in as in
    // fromPoints(). Turning can loosen the box: half extents of 1 turned 45 degrees about y become
    // about 1.41 in x and z.
    const float inf = std::numeric_limits<float>::infinity();
    QVector3D low(inf, inf, inf);
    QVector3D high(-inf, -inf, -inf);
    for (const QVector3D &corner : corners()) {
        // map() divides by w whenever w is not 1.
        const QVector3D p = matrix.map(corner);
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = qMin(low[axis], p[axis]);
            high[axis] = qMax(high[axis], p[axis]);
        }
    }
    *this = CAabb(low, high);
}

CAabb CAabb::fromPoints(const QVector<QVector3D> &points)
{
    // Both start at zero: points (2, 3, 4) and (5, 6, 7) give low (0, 0, 0) and high (5, 6, 7).
    QVector3D low;
    QVector3D high;
    for (const QVector3D &p : points) {
        for (int axis = 0; axis < 3; ++axis) {
            low[axis] = qMin(low[axis], p[axis]);
            high[axis] = qMax(high[axis], p[axis]);
        }
    }
    return CAabb(low, high);
}

CAabb CAabb::fromPoints(const QVector<float> &coordinates)
{
    QVector<QVector3D> points;
    points.reserve(coordinates.size() / 3);
    for (int i = 0; i + 2 < coordinates.size(); i += 3)
        points.append(QVector3D(coordinates[i], coordinates[i + 1], coordinates[i + 2]));
    return fromPoints(points);
}
