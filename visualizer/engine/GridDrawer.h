#pragma once

#include <QMatrix4x4>
#include <QString>
#include <QVector3D>

#include <memory>

class CGizmo;
class MeshPlane;
class QOpenGLTexture;

// The build view's grid on the wall or floor facing the camera, through the
// dragged object's position, with the spacings of the settings.
class GridDrawer
{
public:
    struct Placement
    {
        QMatrix4x4 matrix;
        float ratioX = 1.0f;
        float ratioY = 1.0f;
    };

    // The engine's context must be current. A texture that cannot be read
    // leaves the grid invisible, without a word.
    explicit GridDrawer(CGizmo *gizmo, const QString &texture = QStringLiteral(":/library/gridTexture.png"));
    ~GridDrawer();

    GridDrawer(const GridDrawer &) = delete;
    GridDrawer &operator=(const GridDrawer &) = delete;

    // Where the 10 x 10 plane goes for a view side (0 to 5) of a room of the
    // scene size, and how often the texture repeats for spacings gx, gy.
    static Placement placement(int viewSide, const QVector3D &position, const QVector3D &sceneSize, float gx,
                               float gy);
    void draw(float opacity, int viewSide, const QVector3D &position);
    bool hasTexture() const;

private:
    CGizmo *m_gizmo;
    std::unique_ptr<QOpenGLTexture> m_texture;
    std::unique_ptr<MeshPlane> m_plane;
};
