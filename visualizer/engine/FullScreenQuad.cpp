/*
 * Builds a clip-space quad whose texture origin is the bottom left corner, and uploads it on
 * construction.
 */
#include "FullScreenQuad.h"

FullScreenQuad::FullScreenQuad()
{
    upload(geometry());
}

FullScreenQuad::~FullScreenQuad() = default;

SMeshArrays FullScreenQuad::geometry()
{
    SMeshArrays arrays;
    arrays.positions = {-1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f, -1.0f, 0.0f, -1.0f, -1.0f, 0.0f};
    arrays.texCoords = {0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    // Both triangles wind counterclockwise, which matters to passes that cull by front face.
    arrays.indices = {3, 1, 0, 3, 2, 1};
    return arrays;
}
