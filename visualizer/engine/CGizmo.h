#pragma once

#include "CAabb.h"
#include "INodeObserver.h"

#include <QList>
#include <QMatrix4x4>
#include <QPoint>
#include <QQuaternion>
#include <QVector3D>

#include <memory>

class CCamera;
class CKoObject;
class CPickingBuffer;
class GridDrawer;
class HandleDrawer;
class QKeyEvent;
class QMouseEvent;
class QOpenGLShaderProgram;
class QOpenGLWidget;
class QWheelEvent;
class SelectionBoxDrawer;

// Where the handles stand and what a move drag started from; one for the
// process, since the project's pivot, the layouts and the panels read it too.
struct SGizmoState
{
    // A move drag is under way; panels hold back their own updates meanwhile.
    bool dragging = false;
    QList<QVector3D> startPositions;
    QVector3D offset;
    QVector3D position;
    QVector3D rotationPivot;
    QMatrix4x4 parentMatrix;
    QQuaternion orientation;

    static SGizmoState &instance();
};

// The input controller of one 3D view: camera navigation, selection by click
// and rubber band, and the move, rotate and scale drags of the selected
// objects with the handles, one undo entry per drag.
class CGizmo
{
public:
    // 0 show view, 1 build view.
    enum Mode { ShowMode = 0, BuildMode = 1 };
    enum TransformKind { Move = 0, Rotate = 1, Scale = 2 };
    enum DragState { Idle = 0, Transforming = 1, Navigating = 2 };

    explicit CGizmo(QOpenGLWidget *widget = nullptr);
    // The drawing objects live in the view's context: the view makes it
    // current first.
    ~CGizmo();

    CGizmo(const CGizmo &) = delete;
    CGizmo &operator=(const CGizmo &) = delete;

    CCamera *camera() const { return m_camera; }
    QOpenGLWidget *widget() const { return m_widget; }
    // The view it drives: 0 the main view, 1 to 3 the wire views.
    int viewKind() const { return m_viewKind; }
    void setViewKind(int kind) { m_viewKind = kind; }
    int mode() const { return m_mode; }
    // A new mode drops the selection.
    void setMode(int mode);
    bool isEditing() const { return m_mode == BuildMode; }
    int transformKind() const { return m_transformKind; }
    void setTransformKind(int kind);
    // Owned; the view replaces it at every resize, with its context current.
    CPickingBuffer *pickingBuffer() const { return m_pickingBuffer; }
    void setPickingBuffer(CPickingBuffer *buffer);
    int dragState() const { return m_dragState; }
    int grabbedHandle() const { return m_grabbedHandle; }
    bool hasMoved() const { return m_moved; }
    const CAabb &selectionBox() const { return m_selectionBox; }
    void setSelectionBox(const CAabb &box) { m_selectionBox = box; }
    float gridAlpha() const { return m_gridAlpha; }

    // The view's context must be current for the press (it draws the
    // picking picture).
    void onMousePress(QMouseEvent *event);
    void onMouseMove(QMouseEvent *event);
    void onMouseRelease(QMouseEvent *event);
    void onWheel(QWheelEvent *event);
    void onKeyPress(QKeyEvent *event);

    // Handles, selection box and grid of the main view, into the bound
    // buffer.
    void draw();
    void drawSideView();
    void drawSelectionBox();
    // The handles of the current kind in the picking colours, in build view
    // only (nothing shows them in the show view); the picking program is
    // bound.
    void drawPickingHandles(QOpenGLShaderProgram *picking);
    // Makes the handle, grid and box drawers (and the picking buffer, when
    // there is a widget) anew in the current context.
    void createDrawingObjects();

    void selectAt(const QPoint &point, bool additive);
    void selectInRect(const QPoint &from, const QPoint &to, bool additive);
    bool isSelectedAt(const QPoint &point) const;
    bool hasSelectedAncestor(const CKoObject *object) const;
    // The scene point under a view point from the picking depth; the origin
    // where nothing was drawn.
    QVector3D worldPointAt(const QPoint &point) const;

    // The snapped offset of a move, for a view-side class and the first
    // object's start position.
    static QVector3D snapToGrid(int viewSide, const QVector3D &offset, const QVector3D &start);

private:
    class DragWatch;

    // The drawers alone, in the current context.
    void createDrawers();
    void navigate(QMouseEvent *event);
    void dragMove(float dx, float dy);
    void dragRotate(float dx, float dy);
    void dragScale(float dx, float dy, bool uniform);
    void snapToObjects(QVector3D &offset, const QVector3D &start) const;
    void aimSelectedFixtures(const QPoint &point);
    void returnCursor(QMouseEvent *event);
    void setWindowCursor(bool blank);
    void endDrag();
    void onNodeDeleted(CKoObject *node);
    QVector3D unrotated(const QVector3D &v) const;
    // The point in normalized device coordinates and the inverse of the
    // camera's view and projection; false for a view of no size or a camera
    // that sees nothing.
    bool unproject(const QPointF &point, QPointF &ndc, QMatrix4x4 &inverse) const;
    // The ray through a point of the view, from the near plane to the far.
    bool rayAt(const QPointF &point, QVector3D &nearPoint, QVector3D &direction) const;
    // Where the ray through a point of the view meets the plane through
    // origin with the given normal; false when it runs along the plane or
    // meets it behind the eye.
    bool planeHit(const QPointF &point, const QVector3D &origin, const QVector3D &normal, QVector3D &hit) const;
    // The world offset that keeps the point grabbed at the drag's start
    // under the pointer, along the grabbed axis or across the view; false
    // when the view looks along that plane.
    bool offsetUnderPointer(QVector3D &offset) const;
    void drawHandles(const QMatrix4x4 &rotateParent, const QMatrix4x4 &scaleParent);

    QOpenGLWidget *m_widget;
    int m_mode = ShowMode;
    int m_transformKind = Move;
    int m_viewKind = 0;
    CCamera *m_camera;
    CPickingBuffer *m_pickingBuffer = nullptr;
    std::unique_ptr<GridDrawer> m_gridDrawer;
    std::unique_ptr<HandleDrawer> m_handleDrawer;
    std::unique_ptr<SelectionBoxDrawer> m_boxDrawer;
    CAabb m_selectionBox;
    QPoint m_lastPoint;
    QPoint m_anchor;
    // Where a move drag began and how far the pointer went since, in pixels
    // of the view (the cursor is sent back after every step).
    QPointF m_dragStart;
    QPointF m_dragPointer;
    QVector3D m_dragOrigin;
    bool m_moved = false;
    float m_orbitX = 0.0f;
    float m_orbitY = 0.0f;
    int m_dragState = Idle;
    float m_gridAlphaTarget = 0.0f;
    float m_gridAlpha = 0.0f;
    int m_grabbedHandle = 0;
    // The objects the current drag changes; compared, never followed, once
    // one of them may be gone.
    QList<CKoObject *> m_dragObjects;
    DragWatch *m_watch;
};
