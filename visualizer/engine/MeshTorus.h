#pragma once

#include "Mesh.h"

// A torus lying in the XY plane round the Z axis, whole or its upper half
// (the gizmo's rotation rings).
class MeshTorus : public Mesh
{
public:
    MeshTorus(float tubeRadius, float ringRadius, int ringSegments, int tubeSegments, bool half);
    ~MeshTorus() override;

    // Needs the engine's context current.
    static MeshTorus *create(float tubeRadius, float ringRadius, int ringSegments, int tubeSegments,
                             bool half);
    // No ring or no tube segments give no geometry at all.
    static SMeshArrays geometry(float tubeRadius, float ringRadius, int ringSegments, int tubeSegments,
                                bool half);

    void generate();
    void setupVertexArray() override;

private:
    float m_tubeRadius;
    float m_ringRadius;
    int m_ringSegments;
    int m_tubeSegments;
    bool m_half;
};
