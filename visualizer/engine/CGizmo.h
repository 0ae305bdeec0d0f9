#pragma once

class CCamera;
class CPickingBuffer;

// What a 3D view's input works through: its camera, whether the view is in
// build mode (handles, grid and rubber band) and which transform the handles
// apply. Its drawing and dragging come with the handles themselves.
class CGizmo
{
public:
    // 0 show view, 1 build view.
    enum Mode { ShowMode = 0, BuildMode = 1 };
    enum TransformKind { Move = 0, Rotate = 1, Scale = 2 };

    CGizmo();
    ~CGizmo();

    CGizmo(const CGizmo &) = delete;
    CGizmo &operator=(const CGizmo &) = delete;

    CCamera *camera() const { return m_camera; }
    // The view it drives: 0 the main view, 1 to 3 the wire views.
    int viewKind() const { return m_viewKind; }
    void setViewKind(int kind) { m_viewKind = kind; }
    int mode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }
    bool isEditing() const { return m_mode == BuildMode; }
    int transformKind() const { return m_transformKind; }
    void setTransformKind(int kind) { m_transformKind = kind; }
    // Owned; the view replaces it at every resize, with its context current.
    CPickingBuffer *pickingBuffer() const { return m_pickingBuffer; }
    void setPickingBuffer(CPickingBuffer *buffer);

private:
    CCamera *m_camera;
    CPickingBuffer *m_pickingBuffer = nullptr;
    int m_mode = ShowMode;
    int m_viewKind = 0;
    int m_transformKind = Move;
};
