/*
 * Builds a cylinder or cone from rings of side vertices, then adds two caps with vertices of their
 * own, because side and cap normals differ along the rim. geometry() only fills arrays and needs
 * no GL context; generate() uploads them. With 2 rings and 20 slices it gives 42 side and 42 cap
 * vertices, and 240 indices.
 */
#include "MeshCylinder.h"

#include <cmath>

MeshCylinder::MeshCylinder() = default;

MeshCylinder::MeshCylinder(float bottomRadius, float topRadius, float height, int rings, int slices)
    : m_bottomRadius(bottomRadius), m_topRadius(topRadius), m_height(height), m_rings(rings),
      m_slices(slices)
{
}

MeshCylinder::~MeshCylinder() = default;

// Slices come before rings here and in geometry(), but after them in the constructor. Both are
// int, so a swap compiles silently. The caller owns the result.
MeshCylinder *MeshCylinder::create(float bottomRadius, float topRadius, float height, int slices, int rings)
{
    auto *cylinder = new MeshCylinder(bottomRadius, topRadius, height, rings, slices);
    cylinder->generate();
    return cylinder;
}

SMeshArrays MeshCylinder::geometry(float bottomRadius, float topRadius, float height, int slices, int rings)
{
    SMeshArrays arrays;
    if (rings < 2 || slices < 1)
        return arrays;
    const int s = slices;
    const int n = rings;
    // Not normalised: the side shading only needs the slope's sign.
    const float ny = bottomRadius > topRadius ? 1.0f : (bottomRadius < topRadius ? -1.0f : 0.0f);
    for (int i = 0; i < n; ++i) {
        // Dividing by n - 1 puts the first ring at -height / 2 and the last at height / 2, which
        // is why at least 2 rings are needed.
        const float y = float(i) * height / float(n - 1) - height / 2.0f;
        const float r = i == n - 1 ? topRadius : bottomRadius;
        // The column at angle 0 is repeated at the full turn, so each ring holds s + 1 vertices
        // and the quads need no wrap-around.
        for (int j = 0; j <= s; ++j) {
            const float theta = float(j) * 6.2831855f / float(s);
            const float c = std::cos(theta);
            const float sn = std::sin(theta);
            arrays.positions << r * c << y << r * sn;
            arrays.normals << c << ny << sn;
        }
    }
    for (int i = 0; i < n - 1; ++i) {
        for (int k = 0; k < s; ++k) {
            const quint32 a = quint32(i * (s + 1) + k);
            // With s = 20 the first quad becomes 0, 1, 21 and 21, 1, 22.
            arrays.indices << a << a + 1 << a + s + 1 << a + s + 1 << a + 1 << a + s + 2;
        }
    }
    const auto cap = [&](float r, float y) {
        // The centre's index is the vertex count so far, so caps must follow the side: 42 for the
        // top and 63 for the bottom in the case above.
        const quint32 c = quint32(arrays.positions.size() / 3);
        const float capNormal = y >= 0.0f ? 1.0f : -1.0f;
        arrays.positions << 0.0f << y << 0.0f;
        arrays.normals << 0.0f << capNormal << 0.0f;
        for (int k = 0; k < s; ++k) {
            const float theta = float(k) * 6.2831855f / float(s);
            arrays.positions << r * std::cos(theta) << y << r * std::sin(theta);
            arrays.normals << 0.0f << capNormal << 0.0f;
        }
        for (int k = 0; k < s - 1; ++k)
            arrays.indices << c << c + quint32(k) + 2 << c + quint32(k) + 1;
        // The rim has no repeated vertex, so the last slice is closed back to the first by hand.
        arrays.indices << c << c + 1 << c + quint32(s);
    };
    cap(topRadius, height / 2.0f);
    cap(bottomRadius, -height / 2.0f);
    return arrays;
}

void MeshCylinder::generate()
{
    upload(geometry(m_bottomRadius, m_topRadius, m_height, m_slices, m_rings));
}

void MeshCylinder::setupVertexArray()
{
    setupNamedAttributes(true, false, false);
}
