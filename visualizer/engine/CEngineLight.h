#pragma once

#include "CEngineObject.h"
#include "LightFrustum.h"

#include <QList>
#include <QPair>
#include <QVector>
#include <QVector4D>

class CFPXChannel;
class CFPXPreset;
class CFPXWheelImage;
class CFPXWheelState;
class CKoFixture;
class CKoLight;
class QOpenGLFramebufferObject;

// The six planes (a, b, c, d with a x + b y + c z + d >= 0 inside: left,
// right, bottom, top, near, far) and the eight corners of a light's cone
// box.
// The live beam of a light: what the DMX values of its beam make of
// intensity, colour, beam angle, focus, iris, shutter and strobe and of the
// fixture's wheels, and the matrices its projection is drawn with. The
// framebuffers are made on first use in a current context.
class CEngineLight : public CEngineObject
{
public:
    explicit CEngineLight(CKoObject *model = nullptr);
    ~CEngineLight() override;

    void applyTransform(const QMatrix4x4 &parentMatrix) override;
    void animate() override;

    float beamAngle() const;
    // Mixed colour plus emitters, through the fixture's filter and the lamp.
    QVector3D color() const;
    // (colour x level, 1) premultiplied, else (colour, level).
    QVector4D output(bool squareRoot, bool premultiplied) const;
    bool isDark() const;
    bool isRectangularBeam() const;
    QVector3D position() const { return m_worldMatrix.column(3).toVector3D(); }
    // Sizes the lens from the bulb and places the bulb in its beam cell.
    void layoutLens();
    // False when nothing the projection depends on moved.
    bool updateProjection();
    bool beamShapeChanged();
    bool beamImageChanged();

    // Null without a current context.
    QOpenGLFramebufferObject *beamTextureA();
    QOpenGLFramebufferObject *beamTextureB();
    QOpenGLFramebufferObject *shadowMap();

    const QMatrix4x4 &textureMatrix() const { return m_textureMatrix; }
    const QMatrix4x4 &viewMatrix() const { return m_viewMatrix; }
    const QMatrix4x4 &viewProjection() const { return m_viewProjection; }
    const LightFrustum &frustum() const { return *m_frustum; }

    bool beamTexturePending() const { return m_beamTexturePending; }
    void setBeamTexturePending(bool pending) { m_beamTexturePending = pending; }
    float dimmer() const { return m_dimmer; }
    float intensity() const { return m_intensity; }
    float shutterLevel() const { return m_shutterLevel; }
    bool shutterOpen() const { return m_shutterOpen; }
    bool strobeVisible() const { return m_strobeVisible; }
    int prismFacets() const { return m_prismFacets; }
    float prismRotation() const { return m_prismRotation; }
    float focus() const { return m_focus; }
    float zoom() const { return m_zoom; }
    float iris() const { return m_iris; }
    // DMX sets these at every step; for a picture of the beam without DMX.
    void setIris(float iris) { m_iris = iris; }
    void setPrism(int facets, float rotation)
    {
        m_prismFacets = facets;
        m_prismRotation = rotation;
    }
    // The gobo image was redrawn and the prism has to follow.
    bool prismDirty() const { return m_prismDirty; }
    void setPrismDirty(bool dirty) { m_prismDirty = dirty; }
    // The fixture's wheels that act on this beam, with their state.
    QList<QPair<const CFPXWheelImage *, CFPXWheelState *>> ownWheels() const;
    float lensWidth() const { return m_lensWidth; }
    float lensDepth() const { return m_lensDepth; }
    QVector3D mixColor() const { return m_mixColor; }
    QVector3D emitterColor() const { return m_emitterColor; }
    quint32 frameCounter() const { return m_frameCounter; }
    // True when what the beam shows (level, colour, shape, wheels) differs
    // from the last call's; the first call is true.
    bool takeLookChanged();

private:
    CKoLight *light() const;
    CKoFixture *fixture() const;
    template <typename F> void forOwnWheels(F f) const;
    CFPXWheelState *wheelOf(const CFPXChannel *channel) const;
    quint8 dmxByte(const quint8 *frames, int base, const CFPXChannel *channel) const;
    void applyPreset(const quint8 *frames, int base, const CFPXChannel *channel, const CFPXPreset *preset, quint8 v);
    void animateWheels();
    // The frame counter, plus a random offset for presets that ask for one.
    quint32 frameNumber(const CFPXPreset *preset) const;
    // 0 to 1 over each period of frames, or back for reversed presets.
    float rampLevel(const CFPXPreset *preset, quint32 period) const;

    QOpenGLFramebufferObject *m_beamTextureA = nullptr;
    QOpenGLFramebufferObject *m_beamTextureB = nullptr;
    QOpenGLFramebufferObject *m_shadowMap = nullptr;
    QMatrix4x4 m_textureMatrix;
    QMatrix4x4 m_viewMatrix;
    QMatrix4x4 m_viewProjection;
    bool m_beamTexturePending = true;
    float m_dimmer = 1.0f;
    float m_intensity = 1.0f;
    float m_shutterLevel = 1.0f;
    bool m_shutterOpen = true;
    bool m_strobeVisible = true;
    int m_prismFacets = 1;
    float m_prismRotation = 0.0f;
    float m_focus = 1.0f;
    float m_zoom = 1.0f;
    float m_iris = 1.0f;
    float m_lensWidth = 0.5f;
    float m_lensDepth = 0.5f;
    LightFrustum *m_frustum = nullptr;
    QVector3D m_mixColor = QVector3D(1.0f, 1.0f, 1.0f);
    QVector3D m_emitterColor;
    bool m_beamShapeDirty = true;
    bool m_prismDirty = true;
    // The beam-shape key: iris, second kind, the frame depths and angle.
    float m_cachedIris = -1.0f;
    int m_cachedSecondKind = -1;
    float m_cachedFrameA[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    float m_cachedFrameB[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    float m_cachedFramesAngle = -1.0f;
    float m_cachedFocus = -1.0f;
    float m_cachedBeamAngle = -1.0f;
    QMatrix4x4 m_cachedWorldMatrix;
    bool m_cachedEnabled = false;
    bool m_cachedVisible = false;
    bool m_projectionValid = false;
    quint32 m_frameCounter = 0;
    QVector<double> m_lastLook;
};
