/*
 * Turns a light's projection and view matrices into six outward planes and eight corners, and
 * sorts boxes against the planes. build() has to run before classify(): with no planes stored,
 * every box comes out Inside. The corners are worked out from the planes by index, so a new plane
 * order needs a new corner table.
 */
#include "LightFrustum.h"

#include "CAabb.h"

namespace {

// The point on all three planes.
QVector3D LightFrustum_meet(const QVector4D &a, const QVector4D &b, const QVector4D &c)
{
    const QVector3D na = a.toVector3D();
    const QVector3D nb = b.toVector3D();
    const QVector3D nc = c.toVector3D();
    const QVector3D bc = QVector3D::crossProduct(nb, nc);
    const float det = QVector3D::dotProduct(na, bc);
    // Planes that share no single point give the origin instead of a division by nearly zero.
    if (qFuzzyIsNull(det))
        return QVector3D();
    return -(a.w() * bc + b.w() * QVector3D::crossProduct(nc, na) + c.w() * QVector3D::crossProduct(na, nb)) / det;
}

} // namespace

void LightFrustum::build(const QMatrix4x4 &projection, const QMatrix4x4 &view)
{
    const QMatrix4x4 m = projection * view;
    const QVector4D r0 = m.row(0);
    const QVector4D r1 = m.row(1);
    const QVector4D r2 = m.row(2);
    const QVector4D r3 = m.row(3);
    m_planes = {-r2, r2 - r3, -r0 - r3, r0 - r3, r1 - r3, -r1 - r3};
    // Dividing w along with the normal turns it into a distance, so plane tests come out in length
    // units.
    for (QVector4D &plane : m_planes) {
        const float length = plane.toVector3D().length();
        if (length > 0.0f)
            plane /= length;
    }
    static const int corners[8][3] = {{0, 2, 4}, {3, 0, 4}, {3, 0, 5}, {0, 2, 5},
                                      {2, 1, 4}, {1, 3, 4}, {1, 3, 5}, {2, 1, 5}};
    m_corners.clear();
    for (const auto &c : corners)
        m_corners << LightFrustum_meet(m_planes[c[0]], m_planes[c[1]], m_planes[c[2]]);
}

int LightFrustum::classify(const CAabb &box) const
{
    bool crossed = false;
    for (const QVector4D &plane : m_planes) {
        const QVector3D normal = plane.toVector3D();
        QVector3D nearest = box.center;
        QVector3D farthest = box.center;
        for (int axis = 0; axis < 3; ++axis) {
            const float extent = box.halfExtents[axis];
            nearest[axis] += normal[axis] >= 0.0f ? -extent : extent;
            farthest[axis] += normal[axis] >= 0.0f ? extent : -extent;
        }
        // The corner furthest against the normal decides. With normal (1, 0, 0), w = -5, centre x
        // = 6 and half extent 2 it gives 4 - 5 = -1, so the box is not outside, and the opposite
        // corner's 8 - 5 = 3 marks it as crossed.
        if (QVector3D::dotProduct(normal, nearest) + plane.w() > 0.0f)
            return Outside;
        if (QVector3D::dotProduct(normal, farthest) + plane.w() > 0.0f)
            crossed = true;
    }
    return crossed ? Intersecting : Inside;
}
