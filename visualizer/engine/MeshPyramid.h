#pragma once

#include "Mesh.h"

// The volume a spot light's projection is drawn through: apex at the origin,
// its square base at y = 1 reaching from -1 to 1 in x and z, open nowhere.
// Scaled along the beam it covers the light's whole frustum.
class MeshPyramid : public Mesh
{
public:
    MeshPyramid();
    ~MeshPyramid() override;

    // Needs the engine's context current.
    static MeshPyramid *create();
    static SMeshArrays geometry();
};
