/*
 * Builds a box from eight shared corners, either as twelve triangles or as an outline. The mode
 * picks the index list and is also the mode the mesh draws with, so the two always agree. There
 * are no normals or texture coordinates, and only positions and indices reach the GPU.
 */
#include "MeshCube.h"

MeshCube::MeshCube() = default;

MeshCube::MeshCube(float width, float height, float depth, GLenum mode)
    : m_width(width), m_height(height), m_depth(depth)
{
    m_mode = mode;
}

MeshCube::~MeshCube() = default;

MeshCube *MeshCube::create(float width, float height, float depth, GLenum mode)
{
    // The caller owns the returned mesh.
    auto *cube = new MeshCube(width, height, depth, mode);
    cube->generate();
    return cube;
}

SMeshArrays MeshCube::geometry(float width, float height, float depth, GLenum mode)
{
    static const float corners[8][3] = {
        {-0.5f, 0.5f, 0.5f},   {0.5f, 0.5f, 0.5f},  {0.5f, -0.5f, 0.5f},  {-0.5f, -0.5f, 0.5f},
        {-0.5f, -0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}};
    SMeshArrays arrays;
    for (const auto &corner : corners)
        arrays.positions << corner[0] * width << corner[1] * height << corner[2] * depth;
    if (mode == GL_TRIANGLES) {
        arrays.indices = {0, 1, 3, 2, 3, 1, 1, 6, 2, 7, 2, 6, 6, 5, 7, 4, 7, 5,
                          5, 0, 4, 3, 4, 0, 0, 5, 6, 1, 0, 6, 3, 2, 4, 7, 4, 2};
    } else {
        // Eighteen indices walk all twelve edges without lifting the pen, so six steps, the
        // closing one from 1 to 0 among them, go over an edge already drawn.
        arrays.indices = {0, 1, 2, 3, 0, 5, 4, 3, 0, 1, 6, 7, 2, 7, 4, 5, 6, 1};
    }
    return arrays;
}

void MeshCube::generate()
{
    upload(geometry(m_width, m_height, m_depth, m_mode));
}
