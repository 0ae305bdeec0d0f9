#pragma once

#include <QList>
#include <QMatrix4x4>
#include <QMap>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QVector3D>
#include <QtGlobal>
#include <qopengl.h>

class BloomFilter;
class CBeamRenderer;
class CCamera;
class CGizmo;
class CKoObject;
class CLightTextureBuilder;
class CShader;
class CShadowRenderer;
class CShaderSet;
class FullScreenQuad;
class Mesh;
class MeshCube;
class FxaaFilter;
class GBuffer;
class GlowBuffers;
class QImage;
class QMatrix4x4;
class QOpenGLFramebufferObject;
class QOpenGLFramebufferObjectFormat;
class QOpenGLShaderProgram;
class QOpenGLWidget;
class QOpenGLContext;
class QOpenGLFunctions_3_1;
class QOpenGLTexture;
class QSize;
class QSurface;

// The renderer singleton. Until the renderer itself lands it counts the steps
// the render tick grants it and holds what meshes and models reach through it:
// the OpenGL 3.1 function table, the camera being drawn with, the texture
// cache, the white texture and the ambient level.
class CEngine
{
public:
    // Made on first use, so never null; deleting it releases the renderer.
    static CEngine *instance();
    ~CEngine();

    CEngine(const CEngine &) = delete;
    CEngine &operator=(const CEngine &) = delete;

    // One renderer step per render tick: each global level eases a tenth of
    // the way to its target and snaps to it once closer than 0.01; lights
    // and motors take their DMX values and motors move a step. True when
    // the step changed what the views show, so that a still scene costs no
    // frames.
    bool animate();
    quint64 animationSteps() const { return m_steps; }

    // Adopts the current context as the main view's: takes its 3.1 function
    // table and makes the white texture. False without a context or without
    // a 3.1 table. The full start-up with its checks arrives with the view.
    bool initializeGL();
    // The full start-up, from the main view's GL initialisation with its
    // context current: checks the context (a failure asks the application to
    // quit), logs the driver, loads the programs and makes the buffers.
    // False without a context (silently) and on a second call.
    bool init(QOpenGLWidget *widget);
    bool isInitialized() const { return m_initialized; }
    QOpenGLWidget *widget() const;

    // One frame into the widget's own framebuffer. Suspended, nothing is
    // drawn; under the render lock the last image is drawn again.
    void Render();
    // The outlines of the visible 3D objects, for a wire view whose camera
    // already looks along its axis; selected ones in the selection colour.
    void renderWireframe(QOpenGLWidget *widget, CCamera *camera);
    // Copies a buffer's colour over the current target, stretched to the
    // viewport, with "fsquad".
    void drawFramebuffer(const QOpenGLFramebufferObject *source);
    void drawTexture(GLuint texture, const QMatrix4x4 &transform);
    // The program must be bound.
    void drawFullScreenQuad(QOpenGLShaderProgram *program);
    CShader *program(const QString &name) const;
    // A lens part: its first child is the light it glows for.
    static bool isLensPart(const CKoObject *object);
    // A framebuffer made in the current context with the targets and the
    // texture of the active unit left bound as they were, so that it may be
    // made in the middle of a pass. Null without a current context.
    static QOpenGLFramebufferObject *makeFramebuffer(const QSize &size, const QOpenGLFramebufferObjectFormat &format);
    CShaderSet *programs() const { return m_programs; }
    QOpenGLFramebufferObject *sceneBuffer() const { return m_sceneBuffer; }
    // Depth, normal with specular weight, albedo with emissive weight.
    GBuffer *gBuffer() const { return m_gBuffer; }
    QOpenGLFramebufferObject *finalBuffer() const { return m_finalBuffer; }
    // Null before init.
    GlowBuffers *glowBuffers() const { return m_glowBuffers; }
    CLightTextureBuilder *lightTextures() const { return m_lightTextures; }
    CShadowRenderer *shadowRenderer() const { return m_shadows; }
    // Null before init; remade with the buffers.
    CBeamRenderer *beamRenderer() const { return m_beams; }
    BloomFilter *bloom() const { return m_bloom; }
    // 96 slices of 96 x 96 cloud noise; null before init.
    QOpenGLTexture *fogTexture() const { return m_fogTexture; }
    int framesPerSecond() const { return m_framesPerSecond; }
    // The light volumes the last frame drew, one per lit light without a
    // beam.
    int pointVolumesDrawn() const { return m_pointVolumesDrawn; }
    // Spot lights whose projection the last frame drew.
    int spotLightsDrawn() const { return m_spotLightsDrawn; }
    QString glVersion() const { return m_glVersion; }
    QString rendererName() const { return m_renderer; }
    // Deletes every texture of the engine; the main view's context must be
    // current. The function table is dropped with it.
    void releaseGL();
    // Makes the main view's context current on its surface; false when there
    // is none any more.
    bool makeCurrent();

    QOpenGLFunctions_3_1 *gl() const { return m_gl; }

    // The camera the renderer is drawing with; not owned.
    CCamera *camera() const { return m_camera; }
    void setCamera(CCamera *camera) { m_camera = camera; }
    // The main view's input controller, whose handles the frame draws in
    // build view; not owned.
    CGizmo *gizmo() const { return m_gizmo; }
    void setGizmo(CGizmo *gizmo) { m_gizmo = gizmo; }
    QOpenGLFramebufferObject *gizmoBuffer() const { return m_gizmoBuffer; }

    // The cached texture of an image file. A file that is absent or does not
    // decode is warned about once and stands in as the missing-texture image.
    // Never null; needs the main view's context current.
    QOpenGLTexture *texture(const QString &path);
    // The texture cached under the key, else one made from the image (wheel
    // strips are drawn in memory, they have no file). Needs the main view's
    // context current.
    QOpenGLTexture *textureFromImage(const QString &key, const QImage &image);
    QOpenGLTexture *whiteTexture() const { return m_whiteTexture; }

    // Each level eases toward its target frame by frame; a project file
    // stores the levels and gives back targets.
    float ambientLevel() const { return m_ambientLevel; }
    void setAmbientLevel(float level) { changeSetting(m_ambientLevel, level); }
    float ambientTarget() const { return m_ambientTarget; }
    void setAmbientTarget(float level) { m_ambientTarget = level; }
    float beamLevel() const { return m_beamLevel; }
    void setBeamLevel(float level) { changeSetting(m_beamLevel, level); }
    float beamTarget() const { return m_beamTarget; }
    void setBeamTarget(float level) { m_beamTarget = level; }
    float fogLevel() const { return m_fogLevel; }
    void setFogLevel(float level) { changeSetting(m_fogLevel, level); }
    float fogTarget() const { return m_fogTarget; }
    void setFogTarget(float level) { m_fogTarget = level; }
    // The fog's drift, a step further each animation step.
    QVector3D fogMove() const { return m_fogMove; }
    // The setting "AAliasing": the final image is anti-aliased.
    bool fxaaEnabled() const { return m_fxaaEnabled; }
    void setFxaaEnabled(bool on) { changeSetting(m_fxaaEnabled, on); }
    // The setting "Shadow"; switching redraws the geometry buffer. While
    // shadows were off the other passes took in the lights' moves, so
    // switching on redraws every lit light's map.
    bool shadowsEnabled() const { return m_shadowsEnabled; }
    void setShadowsEnabled(bool on)
    {
        if (on && !m_shadowsEnabled)
            m_sceneChanged = true;
        m_shadowsEnabled = on;
        setGBufferDirty(true);
    }
    bool fogEnabled() const { return m_fogEnabled; }
    void setFogEnabled(bool on) { changeSetting(m_fogEnabled, on); }
    // 4 low, 8 medium, 32 high.
    int quality() const { return m_quality; }
    void setQuality(int quality) { changeSetting(m_quality, quality); }
    // The geometry buffer is drawn again in the next frame, in every view.
    bool gBufferDirty() const { return m_gBufferDirty; }
    void setGBufferDirty(bool dirty)
    {
        m_gBufferDirty = dirty;
        m_redrawAll = m_redrawAll || dirty;
    }

    float renderWidth() const { return m_renderWidth; }
    float renderHeight() const { return m_renderHeight; }
    void setRenderSize(float width, float height);

    // The widget's logical size and pixel ratio; the render size follows
    // them through the quality.
    void setViewportSize(int width, int height, float pixelRatio);
    float viewWidth() const { return m_viewWidth; }
    float viewHeight() const { return m_viewHeight; }
    float pixelRatio() const { return m_pixelRatio; }
    // The render size of a view: never more than 800 high, halved at quality
    // 4 and divided by 1.2 at 8; any quality but 4, 8 and 32 keeps the
    // current size.
    static QSizeF renderSizeFor(const QSizeF &view, int quality, const QSizeF &current);
    // Makes every buffer again at the render size; nothing before init.
    void resizeBuffers();

    // The picking pass draws its own picture: frames wait meanwhile.
    void suspendRendering();
    void resumeRendering() { m_suspended = false; }
    bool isSuspended() const { return m_suspended; }
    bool isRendering() const { return m_rendering; }
    void setRendering(bool rendering) { m_rendering = rendering; }

    // The next full frame goes to the clipboard as well.
    void requestClipboardCopy() { m_clipboardRequested = true; }
    bool isClipboardCopyRequested() const { return m_clipboardRequested; }

    // Set by whatever changes the scene or the picture outside it (an edit,
    // a selection, video frames): every view draws again, the geometry
    // buffer and the shadow maps with it. The frame clears it once it has
    // redrawn.
    bool isSceneChanged() const { return m_sceneChanged; }
    void setSceneChanged(bool changed)
    {
        m_sceneChanged = changed;
        if (changed)
            setGBufferDirty(true);
    }

    // Views draw only when something changed. A request for all views
    // stands until the render tick takes it; a view whose camera still
    // glides asks for itself alone.
    void requestRedraw() { m_redrawAll = true; }
    void requestRedraw(QObject *view);
    bool isRedrawRequested() const { return m_redrawAll; }
    // What the tick repaints: true for every view, else the views that
    // asked (listed in views). Both requests are cleared.
    bool takeRedraw(QList<QObject *> &views);

private:
    CEngine() = default;
    template <typename T> void changeSetting(T &setting, T value)
    {
        if (setting != value)
            m_redrawAll = true;
        setting = value;
    }
    // True when a light looks different after this step than before.
    bool lightsChanged();
    bool checkOpenGL();
    void createFogTexture();
    void renderAmbient();
    // The frame's layers into the final buffer, or straight into the
    // widget's framebuffer at its size.
    void compose(bool building, bool toWidget);
    // The ambient light of the whole screen into its own buffer, again only
    // when the geometry, the camera or the level changed since.
    void updateAmbient(bool geometryRedrawn);
    void renderPointLights();
    void renderFixtureBodies();
    void deleteBuffers();
    // Attaches the depth and stencil of from to to, which must have the same
    // size; false, with to keeping its own, where that cannot be.
    bool shareDepthStencil(QOpenGLFramebufferObject *from, QOpenGLFramebufferObject *to);

    quint64 m_steps = 0;
    QPointer<QOpenGLContext> m_context;
    QSurface *m_surface = nullptr;
    QOpenGLFunctions_3_1 *m_gl = nullptr;
    CCamera *m_camera = nullptr;
    CGizmo *m_gizmo = nullptr;
    QMap<QString, QOpenGLTexture *> m_textureCache;
    QOpenGLTexture *m_whiteTexture = nullptr;
    float m_ambientLevel = 0.0f;
    float m_ambientTarget = 0.2f;
    float m_beamLevel = 0.0f;
    float m_beamTarget = 0.1f;
    float m_fogLevel = 0.0f;
    float m_fogTarget = 0.0f;
    QVector3D m_fogMove;
    bool m_fogEnabled = false;
    bool m_fxaaEnabled = true;
    bool m_shadowsEnabled = false;
    int m_quality = 32;
    bool m_gBufferDirty = true;
    float m_renderWidth = 0.0f;
    float m_renderHeight = 0.0f;
    float m_viewWidth = 0.0f;
    float m_viewHeight = 0.0f;
    float m_pixelRatio = 1.0f;
    bool m_suspended = false;
    bool m_rendering = false;
    bool m_clipboardRequested = false;
    bool m_sceneChanged = false;
    bool m_redrawAll = true;
    QList<QPointer<QObject>> m_redrawViews;
    QPointer<QOpenGLWidget> m_widget;
    bool m_initialized = false;
    CShaderSet *m_programs = nullptr;
    FullScreenQuad *m_fullScreenQuad = nullptr;
    GBuffer *m_gBuffer = nullptr;
    QOpenGLFramebufferObject *m_sceneBuffer = nullptr;
    QOpenGLFramebufferObject *m_gizmoBuffer = nullptr;
    QOpenGLFramebufferObject *m_finalBuffer = nullptr;
    QOpenGLFramebufferObject *m_ambientBuffer = nullptr;
    // The last frame went straight to the widget: the final buffer does not
    // hold it, the layers do, with the build handles or without.
    bool m_finalStale = false;
    bool m_composedBuilding = false;
    // What the ambient buffer was lit with.
    bool m_ambientValid = false;
    float m_ambientDrawnLevel = 0.0f;
    QMatrix4x4 m_ambientDrawnView;
    QVector3D m_ambientDrawnEye;
    FxaaFilter *m_fxaa = nullptr;
    GlowBuffers *m_glowBuffers = nullptr;
    CLightTextureBuilder *m_lightTextures = nullptr;
    CShadowRenderer *m_shadows = nullptr;
    CBeamRenderer *m_beams = nullptr;
    BloomFilter *m_bloom = nullptr;
    MeshCube *m_pointLightVolume = nullptr;
    int m_pointVolumesDrawn = 0;
    Mesh *m_spotPyramid = nullptr;
    int m_spotLightsDrawn = 0;
    QOpenGLTexture *m_fogTexture = nullptr;
    int m_framesPerSecond = 0;
    int m_framesThisSecond = 0;
    QString m_glVersion;
    QString m_glslVersion;
    QString m_renderer;
    QString m_vendor;
    static CEngine *s_instance;
};
