#pragma once

#include <QRect>
#include <QSize>

#include <functional>

class CEngineLight;
class CShader;
class MeshCube;
class MeshCylinder;
class QOpenGLFramebufferObject;

// The visible shafts of light in haze: per lit beam its volume's back faces
// store where each screen ray leaves it, then its front faces (or the whole
// screen, with the camera inside the beam) march from entry to exit through
// the light's projected image, its shadow map, the fog and the scene depth.
// Made with the engine's buffers at the render size; the context is current.
class CBeamRenderer
{
public:
    explicit CBeamRenderer(const QSize &size);
    ~CBeamRenderer();

    CBeamRenderer(const CBeamRenderer &) = delete;
    CBeamRenderer &operator=(const CBeamRenderer &) = delete;

    void render();
    void renderFront(CEngineLight *light);
    void renderFrontCameraInside(CEngineLight *light);

    // The march's sample count for a quality read from a file: 0 draws
    // nothing, others are held to 2 to 32.
    static int sampleCount(int quality);
    // The march's own target: half the render size each way, rounded up.
    static QSize coarseSize(const QSize &size);

    // Beams seen from outside, and beams round the camera.
    QOpenGLFramebufferObject *frontTarget() const { return m_frontTarget; }
    QOpenGLFramebufferObject *insideTarget() const { return m_insideTarget; }
    QOpenGLFramebufferObject *backTarget() const { return m_backTarget; }
    // Beams the last pass drew from outside and from inside.
    int frontsDrawn() const { return m_frontsDrawn; }
    int insidesDrawn() const { return m_insidesDrawn; }

private:
    // The render-size pixels the light's volume can cover.
    QRect screenBox(CEngineLight *light) const;
    // Too narrow on screen for the coarse march: marched at full size.
    bool isThin(CEngineLight *light) const;
    // Sets the uniforms both front programs share.
    void setMarchUniforms(CEngineLight *light, bool inside);
    // Marches the pixels draw covers into the coarse target, clearing it
    // within box (render-size pixels) first, and leaves program set to fill
    // the full-size target from it.
    void marchCoarse(CShader *program, const QRect &box, const std::function<void()> &draw);
    void unbindCoarse();

    QOpenGLFramebufferObject *m_frontTarget;
    QOpenGLFramebufferObject *m_insideTarget;
    QOpenGLFramebufferObject *m_backTarget;
    QOpenGLFramebufferObject *m_coarseTarget;
    MeshCylinder *m_cylinder;
    MeshCube *m_cube;
    QSize m_size;
    float m_beamLength = 100000.0f;
    // The back target uses the front target's depth and stencil.
    bool m_sharedDepthStencil = false;
    // The mark of the beam being drawn in the back target.
    int m_beamId = 0;
    int m_frontsDrawn = 0;
    int m_insidesDrawn = 0;
};
