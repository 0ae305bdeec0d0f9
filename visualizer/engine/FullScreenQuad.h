#pragma once

#include "Mesh.h"

// Two triangles over the whole of clip space, for the composition passes.
// Builds and uploads itself at construction: needs the engine's context.
class FullScreenQuad : public Mesh
{
public:
    FullScreenQuad();
    ~FullScreenQuad() override;

    static SMeshArrays geometry();
};
