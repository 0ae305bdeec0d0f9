#pragma once

#include <QSize>
#include <QVector>
#include <qopengl.h>

class QOpenGLFramebufferObject;

// The stage's opaque surfaces per pixel, which the lighting passes read:
// depth, normal and albedo in colour attachments 0, 1 and 2, over a packed
// depth and stencil that the scene buffer takes its depth from.
class GBuffer
{
public:
    // The engine's context must be current.
    explicit GBuffer(const QSize &renderSize);
    ~GBuffer();

    GBuffer(const GBuffer &) = delete;
    GBuffer &operator=(const GBuffer &) = delete;

    // Every visible 3D object but lens parts and fixture bodies, with the
    // engine's camera.
    void render();

    QOpenGLFramebufferObject *framebuffer() const { return m_framebuffer; }
    GLuint handle() const;
    QVector<GLuint> textures() const;

private:
    QOpenGLFramebufferObject *m_framebuffer;
};
