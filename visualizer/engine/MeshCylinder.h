#pragma once

#include "Mesh.h"

// A capped cylinder standing on Y; a top radius of 0 makes it a cone. Only
// the last ring takes the top radius, the others keep the bottom one.
class MeshCylinder : public Mesh
{
public:
    MeshCylinder();
    MeshCylinder(float bottomRadius, float topRadius, float height, int rings, int slices);
    ~MeshCylinder() override;

    // Needs the engine's context current.
    static MeshCylinder *create(float bottomRadius, float topRadius, float height, int slices, int rings);
    // Fewer than 2 rings or no slices give no geometry at all.
    static SMeshArrays geometry(float bottomRadius, float topRadius, float height, int slices, int rings);

    void generate();
    void setupVertexArray() override;

private:
    float m_bottomRadius = 0.5f;
    float m_topRadius = 0.5f;
    float m_height = 1.0f;
    int m_rings = 2;
    int m_slices = 20;
};
