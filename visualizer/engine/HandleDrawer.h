#pragma once

#include <QMatrix4x4>
#include <QVector3D>

#include <memory>

class CCamera;
class CGizmo;
class Mesh;
class QOpenGLShaderProgram;

// The transform handles of the build view: arrows to move, cube-headed
// arrows to scale and rings to rotate, one per axis, drawn over everything at
// a size that follows the camera; and the same shapes in the picking
// buffer's reserved colours.
class HandleDrawer
{
public:
    enum Kind { Move = 0, Rotate = 1, Scale = 2 };

    // The engine's context must be current.
    explicit HandleDrawer(CGizmo *gizmo);
    ~HandleDrawer();

    HandleDrawer(const HandleDrawer &) = delete;
    HandleDrawer &operator=(const HandleDrawer &) = delete;

    // The handles' scale at a position: in the wire views from the zoom, in
    // the main view from the eye's distance, within each kind's bounds.
    static float handleScale(int kind, bool mainView, const CCamera &camera, const QVector3D &position);
    // The matrix of one axis's part: 0 X, 1 Y, 2 Z.
    static QMatrix4x4 partMatrix(int kind, int axis, float scale, const QVector3D &position,
                                 const QMatrix4x4 &parentMatrix, const QMatrix4x4 &orientation = QMatrix4x4());

    // grabbed: 0 none, 1 X, 2 Y, 3 Z, drawn yellow. The view side is not
    // used by the drawing.
    void drawMove(int viewSide, const QVector3D &position, int grabbed, const QMatrix4x4 &parentMatrix);
    void drawScale(int viewSide, const QVector3D &position, int grabbed, const QMatrix4x4 &parentMatrix);
    // The rings also turn with the single selected object's orientation.
    void drawRotate(int viewSide, const QVector3D &position, int grabbed, const QMatrix4x4 &parentMatrix,
                    const QMatrix4x4 &orientation = QMatrix4x4());

    // The program must be bound; the handles take the colours 0xFFFFFE (X),
    // 0xFFFFFD (Y) and 0xFFFFFC (Z).
    void pickMove(QOpenGLShaderProgram *picking, int viewSide, const QVector3D &position,
                  const QMatrix4x4 &parentMatrix);
    void pickScale(QOpenGLShaderProgram *picking, int viewSide, const QVector3D &position,
                   const QMatrix4x4 &parentMatrix);
    void pickRotate(QOpenGLShaderProgram *picking, int viewSide, const QVector3D &position,
                    const QMatrix4x4 &parentMatrix, const QMatrix4x4 &orientation = QMatrix4x4());

private:
    void draw(int kind, const QVector3D &position, int grabbed, const QMatrix4x4 &parentMatrix,
              const QMatrix4x4 &orientation);
    void pick(int kind, QOpenGLShaderProgram *picking, const QVector3D &position, const QMatrix4x4 &parentMatrix,
              const QMatrix4x4 &orientation);
    // The meshes of one axis's part, head last.
    QList<Mesh *> partsOf(int kind) const;
    bool inMainView() const;

    CGizmo *m_gizmo;
    std::unique_ptr<Mesh> m_cone;
    std::unique_ptr<Mesh> m_cube;
    std::unique_ptr<Mesh> m_shaft;
    std::unique_ptr<Mesh> m_torus;
};
