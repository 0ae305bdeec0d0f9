/*
 * Builds a closed pyramid from five shared vertices, the tip first. Its triangles, four sides then
 * two for the base, wind counter-clockwise seen from outside.
 */
#include "MeshPyramid.h"

MeshPyramid::MeshPyramid() = default;

MeshPyramid::~MeshPyramid() = default;

MeshPyramid *MeshPyramid::create()
{
    auto *pyramid = new MeshPyramid;
    pyramid->upload(geometry());
    return pyramid;
}

SMeshArrays MeshPyramid::geometry()
{
    SMeshArrays arrays;
    arrays.positions = {0.0f, 0.0f, 0.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, -1.0f};
    arrays.indices = {0, 1, 4, 0, 4, 3, 0, 3, 2, 0, 2, 1, 4, 1, 2, 4, 2, 3};
    return arrays;
}
