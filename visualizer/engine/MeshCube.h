#pragma once

#include "Mesh.h"

// A box round the origin: solid as triangles, or with any other mode one
// closed path over its twelve edges (the wire box, drawn as a line loop).
class MeshCube : public Mesh
{
public:
    MeshCube();
    MeshCube(float width, float height, float depth, GLenum mode);
    ~MeshCube() override;

    // Needs the engine's context current.
    static MeshCube *create(float width, float height, float depth, GLenum mode);
    static SMeshArrays geometry(float width, float height, float depth, GLenum mode);

    void generate();

private:
    float m_width = 1.0f;
    float m_height = 1.0f;
    float m_depth = 1.0f;
};
