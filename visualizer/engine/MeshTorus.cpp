/*
 * Builds a ring lying in the XY plane around Z, whole or half, by sweeping a circle of
 * tubeSegments points along it. Each row is one such circle, and neighbouring rows are joined by
 * two triangles per tube segment. The ring is closed by a repeated row, the tube by wrapping the
 * index.
 */
#include "MeshTorus.h"

#include <cmath>

MeshTorus::MeshTorus(float tubeRadius, float ringRadius, int ringSegments, int tubeSegments, bool half)
    : m_tubeRadius(tubeRadius), m_ringRadius(ringRadius), m_ringSegments(ringSegments),
      m_tubeSegments(tubeSegments), m_half(half)
{
}

MeshTorus::~MeshTorus() = default;

MeshTorus *MeshTorus::create(float tubeRadius, float ringRadius, int ringSegments, int tubeSegments,
                             bool half)
{
    auto *torus = new MeshTorus(tubeRadius, ringRadius, ringSegments, tubeSegments, half);
    torus->generate();
    return torus;
}

SMeshArrays MeshTorus::geometry(float tubeRadius, float ringRadius, int ringSegments, int tubeSegments,
                                bool half)
{
    SMeshArrays arrays;
    if (ringSegments < 1 || tubeSegments < 1)
        return arrays;
    const int m = ringSegments;
    const int t = tubeSegments;
    // An odd count rounds down: half of 5 segments is 2 rows, so the arc stops at 144 degrees.
    const int rows = half ? m / 2 : m;
    // A whole torus repeats its first row as the last, for the texture seam.
    for (int j = 0; j <= rows; ++j) {
        const float phi = float(j) * 6.2831855f / float(m);
        for (int k = 0; k < t; ++k) {
            const float theta = float(k) * 6.2831855f / float(t);
            const float l = ringRadius + tubeRadius * std::cos(theta);
            arrays.positions << l * std::cos(phi) << l * std::sin(phi) << tubeRadius * std::sin(theta);
            QVector3D normal(l * std::cos(theta) * std::cos(phi), l * std::cos(theta) * std::sin(phi),
                             l * std::sin(theta));
            // The length equals l, which cancels out as long as ringRadius is larger than
            // tubeRadius. At l = 0 there would be no direction left, and below 0 the normal would
            // point inwards.
            normal /= normal.length();
            arrays.normals << normal.x() << normal.y() << normal.z();
            arrays.texCoords << phi / 6.2831855f << theta / 6.2831855f;
        }
    }
    for (int j = 0; j < rows; ++j) {
        for (int k = 0; k < t; ++k) {
            const quint32 a = quint32(j * t + k);
            const quint32 b = quint32((j + 1) * t);
            // Wraps the last tube point to the first: with t = 4, j = 0 and k = 3 the triangles
            // are 3, 7, 4 and 3, 4, 0.
            const quint32 next = quint32((k + 1) % t);
            arrays.indices << a << a + t << b + next << a << b + next << quint32(j * t) + next;
        }
    }
    return arrays;
}

void MeshTorus::generate()
{
    upload(geometry(m_tubeRadius, m_ringRadius, m_ringSegments, m_tubeSegments, m_half));
}

void MeshTorus::setupVertexArray()
{
    // geometry() makes no tangents, so that input is skipped for want of a buffer.
    setupNamedAttributes(true, true, true);
}
