#pragma once

#include <memory>

class CAabb;
class CGizmo;
class MeshCube;

// The outline round the selected objects in the build view, in the style's
// box colour.
class SelectionBoxDrawer
{
public:
    // The engine's context must be current.
    explicit SelectionBoxDrawer(CGizmo *gizmo);
    ~SelectionBoxDrawer();

    SelectionBoxDrawer(const SelectionBoxDrawer &) = delete;
    SelectionBoxDrawer &operator=(const SelectionBoxDrawer &) = delete;

    void draw(const CAabb &box);

private:
    CGizmo *m_gizmo;
    std::unique_ptr<MeshCube> m_cube;
};
