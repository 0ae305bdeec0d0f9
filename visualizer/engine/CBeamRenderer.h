#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector4D>

#include <vector>

class CEngineLight;
class CShader;
class MeshCube;
class MeshCylinder;
class QOpenGLFramebufferObject;

// The visible shafts of light in haze: per lit beam its front faces (or the
// whole screen, with the camera inside the beam) march from where each screen
// ray enters the volume to where it leaves it, found against the volume's own
// face planes, through the light's projected image, its shadow map, the fog
// and the scene depth. Made with the engine's buffers at the render size; the
// context is current.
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
    // How many render pixels a texel of the march's grid spans each way:
    // two at the top quality, four below it.
    static int coarseDivisor(int quality);
    // The march's grid: the render size divided each way, rounded up.
    static QSize coarseSize(const QSize &size, int divisor);
    // The outward planes (normal, offset) of a beam's volume in world space
    // as the beam's vertex stage places it: a point p is inside where
    // dot(normal, p) + offset <= 0 for every one.
    static std::vector<QVector4D> volumePlanes(CEngineLight *light, float beamLength);

    // The target for beams seen from outside tests against the scene's own
    // depth, lenses included, instead of a copy of it.
    void setSceneDepthShared(bool shared) { m_sceneDepthShared = shared; }

    // Beams seen from outside, and beams round the camera.
    QOpenGLFramebufferObject *frontTarget() const { return m_frontTarget; }
    QOpenGLFramebufferObject *insideTarget() const { return m_insideTarget; }
    // Beams the last pass drew from outside and from inside.
    int frontsDrawn() const { return m_frontsDrawn; }
    int insidesDrawn() const { return m_insidesDrawn; }

private:
    // A beam waiting for its full-size pass, and whether it was marched on
    // the coarse grid.
    struct SPending
    {
        CEngineLight *light;
        bool inside;
        bool coarse;
    };

    // The render-size pixels the light's volume can cover.
    QRect screenBox(CEngineLight *light) const;
    // Too narrow on screen for the coarse march: marched at full size.
    bool isThin(CEngineLight *light) const;
    // Sets the uniforms both front programs share.
    void setMarchUniforms(CEngineLight *light, bool inside);
    // Marches a beam on the coarse grid, or leaves it to march at full size,
    // and queues its full-size pass.
    void queue(CEngineLight *light, bool inside);
    // Makes the coarse grids for the quality's divisor when it changed.
    void useDivisor(int divisor);
    // Adds the beam's march to the coarse grid of its kind.
    void marchCoarse(CShader *program, CEngineLight *light, bool inside, const QRect &coarseBox);
    // Draws the waiting beams at full size and empties the coarse grids.
    void fillPending();
    // Clears a target and gives it the scene's depth, once a pass: a pass
    // that draws nothing into a target that holds nothing leaves it be.
    void prepare(QOpenGLFramebufferObject *target);
    // Empties the targets no beam of this pass drew into, if they held any.
    void finish();

    QOpenGLFramebufferObject *m_frontTarget;
    QOpenGLFramebufferObject *m_insideTarget;
    // The coarse marches of the beams seen from outside, and of those round
    // the camera, each added onto the others: light summed, alpha the
    // largest coverage. All of a frame's marches go in before any is read.
    QOpenGLFramebufferObject *m_coarseFront = nullptr;
    QOpenGLFramebufferObject *m_coarseInside = nullptr;
    MeshCylinder *m_cylinder;
    MeshCube *m_cube;
    QSize m_size;
    float m_beamLength = 100000.0f;
    int m_divisor = 0;
    QSize m_coarseSize;
    std::vector<SPending> m_pending;
    // Whether each coarse grid was cleared for the frame under way.
    bool m_coarseFrontCleared = false;
    bool m_coarseInsideCleared = false;
    int m_frontsDrawn = 0;
    int m_insidesDrawn = 0;
    // Whether each target was made ready in the pass under way, and whether
    // it still holds beams from an earlier one.
    bool m_frontPrepared = false;
    bool m_insidePrepared = false;
    bool m_frontHeld = true;
    bool m_sceneDepthShared = false;
    bool m_insideHeld = true;
};
