#pragma once

#include "Mesh.h"

// A flat grid of quads on the XZ plane, facing up, with texture coordinates
// running 0 to 1 across it.
class MeshPlane : public Mesh
{
public:
    MeshPlane();
    MeshPlane(float width, float depth, int columns, int rows, float elevation);
    ~MeshPlane() override;

    // Needs the engine's context current.
    static MeshPlane *create(float width, float depth, int columns, int rows, float elevation);
    // No columns or no rows give no geometry at all.
    static SMeshArrays geometry(float width, float depth, int columns, int rows, float elevation);

    void generate();
    void setupVertexArray() override;

private:
    float m_width = 1.0f;
    float m_depth = 1.0f;
    int m_columns = 1;
    int m_rows = 1;
    float m_elevation = 0.0f;
};
