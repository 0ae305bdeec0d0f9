#pragma once

#include <QMatrix4x4>
#include <QVector3D>
#include <QVector4D>
#include <QVector>

class CAabb;

// The volume a light's projection covers, as six planes whose positive side
// faces out, and its eight corners. The shadow, spot-light and beam passes
// skip what lies outside it.
class LightFrustum
{
public:
    enum Side { Outside = 0, Inside = 1, Intersecting = 2 };

    void build(const QMatrix4x4 &projection, const QMatrix4x4 &view);
    // Outside as soon as one plane has the whole box on its outer side.
    int classify(const CAabb &box) const;

    // (a, b, c, d) with a unit normal: clip z = 0, far, left, right, top,
    // bottom.
    const QVector<QVector4D> &planes() const { return m_planes; }
    const QVector<QVector3D> &corners() const { return m_corners; }

private:
    QVector<QVector4D> m_planes;
    QVector<QVector3D> m_corners;
};
