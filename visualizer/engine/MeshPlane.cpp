/*
 * Builds a flat grid of (columns + 1) by (rows + 1) vertices with normals, tangents and texture
 * coordinates, and two triangles per cell. Neighbouring cells share vertices, which works because
 * the whole surface has one normal. The elevation moves only the vertices; generate() sets the
 * bounding box separately, after the upload.
 */
#include "MeshPlane.h"

MeshPlane::MeshPlane() = default;

MeshPlane::MeshPlane(float width, float depth, int columns, int rows, float elevation)
    : m_width(width), m_depth(depth), m_columns(columns), m_rows(rows), m_elevation(elevation)
{
}

MeshPlane::~MeshPlane() = default;

MeshPlane *MeshPlane::create(float width, float depth, int columns, int rows, float elevation)
{
    // The caller owns the returned mesh.
    auto *plane = new MeshPlane(width, depth, columns, rows, elevation);
    plane->generate();
    return plane;
}

SMeshArrays MeshPlane::geometry(float width, float depth, int columns, int rows, float elevation)
{
    SMeshArrays arrays;
    if (columns < 1 || rows < 1)
        return arrays;
    const int c = columns;
    const int r = rows;
    for (int j = 0; j <= r; ++j) {
        for (int i = 0; i <= c; ++i) {
            // A width of 4 with 2 columns puts the vertices at x = -2, 0 and 2.
            arrays.positions << float(i) * width / float(c) - width / 2.0f << elevation
                             << float(j) * depth / float(r) - depth / 2.0f;
            arrays.normals << 0.0f << 1.0f << 0.0f;
            arrays.tangents << 1.0f << 0.0f << 0.0f;
            arrays.texCoords << float(i) / float(c) << float(j) / float(r);
        }
    }
    for (int row = 0; row < r; ++row) {
        for (int k = 0; k < c; ++k) {
            const quint32 a = quint32(row * (c + 1) + k);
            // Both triangles run counter-clockwise seen from above, matching the upward normal.
            // With 2 columns the first cell gives 0, 3, 4 and 0, 4, 1.
            arrays.indices << a << a + c + 1 << a + c + 2 << a << a + c + 2 << a + 1;
        }
    }
    return arrays;
}

void MeshPlane::generate()
{
    upload(geometry(m_width, m_depth, m_columns, m_rows, m_elevation));
    // At height 0 whatever the elevation: the floor grid's box stays on the floor.
    m_bounds = SBoundingBox(QVector3D(-m_width / 2.0f, 0.0f, -m_depth / 2.0f),
                            QVector3D(m_width / 2.0f, 0.0f, m_depth / 2.0f));
}

void MeshPlane::setupVertexArray()
{
    setupNamedAttributes(true, true, true);
}
