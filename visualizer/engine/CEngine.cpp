/*
 * Draws the lit 3D picture of the project and owns the OpenGL resources behind it. init() checks
 * the driver and creates shaders, textures and meshes; resizeBuffers() then makes the targets at
 * the render size. animate() steps fades, motors and lights and tells whether a new frame is worth
 * drawing. Render() fills the geometry buffer, adds ambient light, lights, lenses and beams as
 * separate layers, and compose() merges them into the final buffer or straight into the widget.
 * Flags such as m_gBufferDirty, m_ambientValid and m_finalStale decide what a later frame may
 * reuse.
 */
#include "CEngine.h"

#include "BloomFilter.h"
#include "CBeamRenderer.h"
#include "CCamera.h"
#include "CEngineLight.h"
#include "CEngineObject.h"
#include "CGizmo.h"
#include "CLightTextureBuilder.h"
#include "CKoConfiguration.h"
#include "CKoFixture.h"
#include "CKoLight.h"
#include "CKoObject.h"
#include "CKoProject.h"
#include "CSceneLock.h"
#include "CShader.h"
#include "CShadowRenderer.h"
#include "FullScreenQuad.h"
#include "FxaaFilter.h"
#include "GBuffer.h"
#include "GlowBuffers.h"
#include "ILogger.h"
#include "Ko2_Style.h"
#include "Mesh.h"
#include "MeshCube.h"
#include "MeshPyramid.h"
#include "QBorderlessMessageBox.h"
#include "QTimerLocker.h"
#include "SpotProjection.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_3_1>
#include <QOpenGLPixelTransferOptions>
#include <QOpenGLTexture>
#include <QOpenGLWidget>
#include <QPainter>
#include <QTime>
#include <QVector2D>
#include <QVector4D>

namespace {

// The driver's own blit, filtered where the sizes differ: on a software
// renderer it costs less than the same copy drawn as a textured pass.
void CEngine_showFinal(QOpenGLFunctions_3_1 *gl, const QOpenGLFramebufferObject *final, GLuint widgetFramebuffer,
                       const QSize &output)
{
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, final->handle());
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, widgetFramebuffer);
    // Equal sizes map texel to pixel, so the plain copy loses nothing; an 800 high buffer shown on
    // a 1600 high output needs the linear filter.
    gl->glBlitFramebuffer(0, 0, final->width(), final->height(), 0, 0, output.width(), output.height(),
                          GL_COLOR_BUFFER_BIT, output == final->size() ? GL_NEAREST : GL_LINEAR);
    // Reading and drawing both return to the widget, so nothing that follows lands in or reads
    // from the final buffer.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, widgetFramebuffer);
}

} // namespace

// Set by the first instance() call and cleared by the destructor, after which a further instance()
// call would build a new engine.
CEngine *CEngine::s_instance = nullptr;

// The library is static: its resources register only when asked to.
static void CEngine_initResources()
{
    // The static initializer runs the registration once, however often this is called.
    // Q_INIT_RESOURCE must stand outside any namespace, so this function cannot move into the
    // anonymous one above.
    static const bool done = [] {
        Q_INIT_RESOURCE(enginetextures);
        return true;
    }();
    Q_UNUSED(done);
}

CEngine *CEngine::instance()
{
    if (!s_instance)
        s_instance = new CEngine;
    return s_instance;
}

CEngine::~CEngine()
{
    // Textures are deleted in their own context; without it their names are
    // left to the driver, but the objects still go.
    makeCurrent();
    releaseGL();
    if (s_instance == this)
        s_instance = nullptr;
}

// Covers a tenth of the remaining distance per step: from 0 towards 1 the level reads 0.1, 0.19,
// 0.271 and so on, and lands on 1 at the 44th step. Without the snap below 0.01 the level would
// creep on and animate() would keep asking for frames.
static void CEngine_ease(float &level, float target)
{
    level = target + (level - target) * 0.9f;
    if (qAbs(target - level) < 0.01f)
        level = target;
}

// Advances everything that moves by one step and returns whether the picture differs from the last
// one. It draws nothing itself and needs no current context.
bool CEngine::animate()
{
    ++m_steps;
    // The levels before easing are kept for an exact comparison below. That is enough because an
    // eased level is set to its target at the end and then stays equal to it.
    const float ambient = m_ambientLevel;
    const float beams = m_beamLevel;
    const float fog = m_fogLevel;
    m_fogMove += QVector3D(0.4f, 0.4f, 1.0f);
    CEngine_ease(m_ambientLevel, m_ambientTarget);
    CEngine_ease(m_beamLevel, m_beamTarget);
    CEngine_ease(m_fogLevel, m_fogTarget);
    // The fog test that follows uses the beam counts of the last drawn frame, so drifting fog
    // costs no frames while no beam is visible.
    bool changed = ambient != m_ambientLevel || beams != m_beamLevel || fog != m_fogLevel;
    // The fog drifts through every beam it shows in.
    if (m_fogEnabled && m_beams && m_beams->frontsDrawn() + m_beams->insidesDrawn() > 0)
        changed = true;
    CKoProject *project = CKoProject::instance();
    // Lights and motors read the DMX frames; a project being read is not
    // complete enough for that.
    if (!project->isLoading()) {
        for (CKoObject *motor : project->motors()) {
            if (CEngineObject *engineObject = motor->engineObject())
                engineObject->animate();
        }
        // Lights follow the motors, so a light is animated after every motor has read its values
        // for this step.
        for (CKoObject *light : project->lights()) {
            if (CEngineObject *engineObject = light->engineObject())
                engineObject->animate();
        }
        // lightsChanged() stands on the left so that it runs even when a change is already known;
        // the other way round the lights would not be asked in that step.
        changed = lightsChanged() || changed;
    }
    // This loop stands outside the loading check, so motors step while a project is being read as
    // well. It comes before the transform test so that a move made here reaches the world matrices
    // in the same step.
    for (CKoObject *motor : project->motors()) {
        if (auto *engineMotor = dynamic_cast<CEngineMotor *>(motor->engineObject()))
            engineMotor->step();
    }
    // Motors and edits mark the transforms when they move something; the
    // world matrices follow once per step, and the geometry with them.
    if (project->transformsDirty()) {
        project->updateTransforms();
        project->setTransformsDirty(false);
        setGBufferDirty(true);
    }
    // The ratio changes when the window goes to a screen with another scaling. The output size in
    // Render() is computed from it, so every view is asked to redraw.
    if (m_widget && !qFuzzyCompare(float(m_widget->devicePixelRatioF()), m_pixelRatio)) {
        m_pixelRatio = float(m_widget->devicePixelRatioF());
        m_redrawAll = true;
    }
    // m_redrawAll is only read here; it stays set until takeRedraw() collects it.
    return changed || m_redrawAll;
}

// Asks every light and does not stop at the first change: the call is on the left of the || so
// that a true result never skips the lights after it.
bool CEngine::lightsChanged()
{
    bool changed = false;
    for (CKoObject *light : CKoProject::instance()->lights()) {
        if (auto *engineLight = dynamic_cast<CEngineLight *>(light->engineObject()))
            changed = engineLight->takeLookChanged() || changed;
    }
    return changed;
}

// Notes that one view wants a frame. A view already waiting is not added twice, so repeated
// requests between two collections cost a single redraw.
void CEngine::requestRedraw(QObject *view)
{
    for (const QPointer<QObject> &asked : qAsConst(m_redrawViews)) {
        if (asked == view)
            return;
    }
    m_redrawViews.append(view);
}

// Hands over the pending requests and forgets them. The result says whether all views must be
// drawn; the list is filled in either case. Views destroyed since they asked have become null in
// their QPointer and are dropped.
bool CEngine::takeRedraw(QList<QObject *> &views)
{
    const bool all = m_redrawAll;
    m_redrawAll = false;
    views.clear();
    for (const QPointer<QObject> &asked : qAsConst(m_redrawViews)) {
        if (asked)
            views.append(asked);
    }
    m_redrawViews.clear();
    return all;
}

// Takes over the current context. Nothing is stored until the 3.1 functions are resolved, so a
// failure leaves the earlier members as they were.
bool CEngine::initializeGL()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context || !context->isValid())
        return false;
    auto *functions = context->versionFunctions<QOpenGLFunctions_3_1>();
    if (!functions || !functions->initializeOpenGLFunctions())
        return false;
    // The context and its surface are kept so that makeCurrent() still works without a widget. The
    // function object belongs to the context, which is why releaseGL() only forgets m_gl and does
    // not delete it.
    m_context = context;
    m_surface = context->surface();
    m_gl = functions;
    // compose() binds this texture wherever a layer is left out, so it must exist before the first
    // frame.
    if (!m_whiteTexture) {
        QImage white(10, 10, QImage::Format_ARGB32);
        white.fill(Qt::white);
        m_whiteTexture = new QOpenGLTexture(white);
    }
    return true;
}

// Returns the engine to its state before init(), which can then be called again with another
// widget. The context should be current, since the deleted objects free their GL names here.
// Pointers handed out by texture() and textureFromImage() dangle afterwards, because the cache
// owns them.
void CEngine::releaseGL()
{
    deleteBuffers();
    delete m_programs;
    m_programs = nullptr;
    delete m_fullScreenQuad;
    m_fullScreenQuad = nullptr;
    delete m_fogTexture;
    m_fogTexture = nullptr;
    delete m_fxaa;
    m_fxaa = nullptr;
    delete m_lightTextures;
    delete m_shadows;
    m_shadows = nullptr;
    m_lightTextures = nullptr;
    delete m_pointLightVolume;
    m_pointLightVolume = nullptr;
    delete m_spotPyramid;
    m_spotPyramid = nullptr;
    m_initialized = false;
    m_widget = nullptr;
    qDeleteAll(m_textureCache);
    m_textureCache.clear();
    delete m_whiteTexture;
    m_whiteTexture = nullptr;
    // The GL pointers go last, after every object that may still need the context has been
    // deleted.
    m_gl = nullptr;
    m_context = nullptr;
    m_surface = nullptr;
}

// Makes the engine's context current, through the widget if that uses the same context, otherwise
// on the remembered surface. On false no GL call may follow.
bool CEngine::makeCurrent()
{
    // The widget's own call also binds its framebuffer for what follows.
    if (m_widget && m_widget->context() == m_context) {
        m_widget->makeCurrent();
        return true;
    }
    if (!m_context || !m_surface)
        return false;
    if (QOpenGLContext::currentContext() == m_context)
        return true;
    return m_context->makeCurrent(m_surface);
}

// Returns the texture for an image file and loads it at the first request. The cache owns the
// result, so callers must not delete it.
QOpenGLTexture *CEngine::texture(const QString &path)
{
    auto cached = m_textureCache.constFind(path);
    if (cached != m_textureCache.constEnd())
        return cached.value();
    QImage image;
    if (QFileInfo::exists(path))
        image.load(path);
    // A damaged image is as useless to the drawing as an absent one.
    if (image.isNull()) {
        ILogger::logToAll(LogLevel::Warning, QStringLiteral("Texture not found ") + path);
        CEngine_initResources();
        image.load(QStringLiteral(":/library/missing_tex.bmp"));
    }
    auto *texture = new QOpenGLTexture(image);
    // The placeholder is cached under the missing path as well. The warning therefore appears once
    // per path, and a file that turns up later is not seen until releaseGL() empties the cache.
    m_textureCache.insert(path, texture);
    return texture;
}

// Shares its cache with texture(), so a key must not equal a file path in use. On a hit the image
// is ignored: a changed picture needs a new key.
QOpenGLTexture *CEngine::textureFromImage(const QString &key, const QImage &image)
{
    auto cached = m_textureCache.constFind(key);
    if (cached != m_textureCache.constEnd())
        return cached.value();
    auto *texture = new QOpenGLTexture(image);
    m_textureCache.insert(key, texture);
    return texture;
}

// Only stores the size. The buffers keep their old one until resizeBuffers() runs.
void CEngine::setRenderSize(float width, float height)
{
    m_renderWidth = width;
    m_renderHeight = height;
}

// Chooses the size the scene is drawn at, before it is stretched to the output. A 1920 by 1080
// view has a scale of 800 / 1080, about 0.741: quality 32 gives about 1422 by 800, and quality 4
// halves first to 960 by 540 and ends at about 711 by 400. A quality not listed keeps the current
// size.
QSizeF CEngine::renderSizeFor(const QSizeF &view, int quality, const QSizeF &current)
{
    // Views up to 800 high are not scaled; higher ones shrink in both directions alike, which
    // keeps the aspect ratio.
    const double scale = view.height() > 800.0 ? 800.0 / view.height() : 1.0;
    switch (quality) {
    case 4:
        return QSizeF(int(view.width() * 0.5) * scale, int(view.height() * 0.5) * scale);
    case 8:
        return QSizeF(int(view.width() / 1.2) * scale, int(view.height() / 1.2) * scale);
    case 32:
        return view * scale;
    default:
        return current;
    }
}

// Width and height are in the widget's logical pixels. The pixel ratio does not enter the render
// size, only the output size that Render() and compose() work out.
void CEngine::setViewportSize(int width, int height, float pixelRatio)
{
    m_pixelRatio = pixelRatio;
    m_viewWidth = float(width);
    m_viewHeight = float(height);
    const QSizeF size = renderSizeFor(QSizeF(width, height), m_quality, QSizeF(m_renderWidth, m_renderHeight));
    setRenderSize(float(size.width()), float(size.height()));
    // resizeBuffers() sets this too, but returns early before init(); set here, the first frame
    // redraws the geometry in either case.
    m_gBufferDirty = true;
    resizeBuffers();
}

// Blocks until no frame is under way, then makes Render() do nothing but ask for a later redraw.
// It must not be called from within a frame: m_rendering is cleared only when that frame returns,
// so the loop would not end.
void CEngine::suspendRendering()
{
    // A frame under way finishes first: the picking pass shares its context.
    while (m_rendering)
        QCoreApplication::processEvents();
    m_suspended = true;
}

// Tells the user why the visualizer cannot draw and asks the application to
// end once the event loop runs again.
static void CEngine_refuse(const QString &text, bool quit)
{
    QBorderlessMessageBox::warning(nullptr, QCoreApplication::applicationName(), text);
    if (quit)
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// Reads the driver's strings and hands over to initializeGL(). Needs the widget's context to be
// current; after a true result m_context, m_surface and m_gl are set.
bool CEngine::checkOpenGL()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context || !context->isValid())
        return false;
    if (context->isOpenGLES()) {
        CEngine_refuse(QStringLiteral("is openGL ES"), false);
        ILogger::logToAll(LogLevel::Warning, QStringLiteral("is openGL ES"));
    }
    QOpenGLFunctions *plain = context->functions();
    // glGetString() returns null on failure, which fromLatin1() turns into a null string, so the
    // isEmpty() tests below catch a failed query as well.
    const auto text = [plain](GLenum name) {
        return QString::fromLatin1(reinterpret_cast<const char *>(plain->glGetString(name)));
    };
    m_renderer = text(GL_RENDERER);
    m_vendor = text(GL_VENDOR);
    if (m_renderer.isEmpty() || m_vendor.isEmpty())
        CEngine_refuse(QStringLiteral("Invalid OpenGL hardware."), true);
    m_glVersion = text(GL_VERSION);
    const QSurfaceFormat format = context->format();
    // Major and minor version become one number: 3.1 gives 301 and passes, 3.0 gives 300 and is
    // refused, as is 2.1 with 201.
    if (format.majorVersion() * 100 + format.minorVersion() <= 300 || m_glVersion.isEmpty()) {
        CEngine_refuse(QCoreApplication::translate(
                           "CEngine", "This program requires a video card (hardware) and graphics drivers "
                                      "(software) compatible with OpenGL 3.1 or upper.\nConsult your video card "
                                      "manufacturer to see if an update is available."),
                       true);
        return false;
    }
    m_glslVersion = text(GL_SHADING_LANGUAGE_VERSION);
    if (m_glslVersion.isEmpty()) {
        CEngine_refuse(QStringLiteral("Invalid GLSL version."), true);
        return false;
    }
    if (!initializeGL()) {
        CEngine_refuse(QStringLiteral("Could not obtain required OpenGL context version.\nConsult your video card "
                                      "manufacturer to see if an update is available."),
                       true);
        return false;
    }
    // arg() replaces only the numbered places; the marks in braces reach the logger unchanged.
    ILogger::logToAll(LogLevel::Information, QStringLiteral("OpenGL version{pad20}{white}%1{}").arg(m_glVersion));
    ILogger::logToAll(LogLevel::Information, QStringLiteral("GLSL version{pad20}{white}%1{}").arg(m_glslVersion));
    ILogger::logToAll(LogLevel::Information,
                      QStringLiteral("Video card{pad20}{white}%1{} (%2)").arg(m_renderer, m_vendor));
    return true;
}

// Sets the engine up for one widget, whose context must be current. Returns false if a widget is
// already attached or the driver is refused; in the second case m_widget is cleared again so that
// another attempt is possible.
bool CEngine::init(QOpenGLWidget *widget)
{
    if (m_widget) {
        ILogger::logToAll(LogLevel::Warning, QStringLiteral("Engine already initialized !"));
        return false;
    }
    m_widget = widget;
    if (!checkOpenGL()) {
        m_widget = nullptr;
        return false;
    }
    // Replaces any size set earlier. The first buffers thus have the widget's logical size
    // whatever the quality; the limits of renderSizeFor() apply from the next setViewportSize().
    m_renderWidth = float(widget->width());
    m_renderHeight = float(widget->height());
    m_framesThisSecond = 0;
    m_framesPerSecond = 0;
    m_programs = new CShaderSet;
    m_fullScreenQuad = new FullScreenQuad;
    createFogTexture();
    m_lightTextures = new CLightTextureBuilder;
    m_shadows = new CShadowRenderer;
    m_fxaa = new FxaaFilter;
    m_pointLightVolume = MeshCube::create(1.0f, 1.0f, 1.0f, GL_TRIANGLES);
    m_spotPyramid = MeshPyramid::create();
    // Without a configuration the members keep the quality, shadow and anti-aliasing values they
    // already had.
    if (const CKoConfiguration *configuration = CKoConfiguration::instance()) {
        m_quality = int(configuration->quality());
        m_shadowsEnabled = configuration->shadow;
        m_fxaaEnabled = configuration->antiAliasing;
    }
    // Must be set before resizeBuffers(), which does nothing on an engine that is not initialized.
    m_initialized = true;
    resizeBuffers();
    return true;
}

// Builds the 96 by 96 by 96 volume texture of the fog from one flat image whose bytes are read
// straight through, slice after slice. An image 96 wide and 9216 high has that layout.
void CEngine::createFogTexture()
{
    CEngine_initResources();
    constexpr int side = 96;
    QImage slices(QStringLiteral(":/library/clouds.png"));
    slices = slices.convertToFormat(QImage::Format_RGBA8888);
    delete m_fogTexture;
    m_fogTexture = new QOpenGLTexture(QOpenGLTexture::Target3D);
    // Size, format and number of mip levels have to be fixed before allocateStorage(), since the
    // storage cannot change afterwards. A side of 96 gives 7 levels.
    m_fogTexture->setSize(side, side, side);
    m_fogTexture->setFormat(QOpenGLTexture::RGBA8_UNorm);
    m_fogTexture->setMipLevels(m_fogTexture->maximumMipLevels());
    m_fogTexture->allocateStorage(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8);
    // The upload reads 96 * 96 * 96 * 4 = 3538944 bytes from the image. A smaller or unreadable
    // one, whose size is 0, would be read past its end, so the texture is left without data
    // instead.
    if (slices.sizeInBytes() < qsizetype(side) * side * side * 4) {
        ILogger::logToAll(LogLevel::Warning, QStringLiteral("Texture not found :/library/clouds.png"));
        return;
    }
    QOpenGLPixelTransferOptions packed;
    // Each row is taken to follow the one before it without padding bytes.
    packed.setAlignment(1);
    m_fogTexture->setData(QOpenGLTexture::RGBA, QOpenGLTexture::UInt8, slices.constBits(), &packed);
    m_fogTexture->generateMipMaps();
}

// Frees every target that depends on the render size. The pointers are nulled because this runs
// both before new buffers are made and on release.
void CEngine::deleteBuffers()
{
    delete m_gBuffer;
    m_gBuffer = nullptr;
    delete m_sceneBuffer;
    m_sceneBuffer = nullptr;
    delete m_gizmoBuffer;
    m_gizmoBuffer = nullptr;
    delete m_finalBuffer;
    m_finalBuffer = nullptr;
    delete m_ambientBuffer;
    m_ambientBuffer = nullptr;
    // The cached ambient picture goes with its buffer, so the next frame has to light it again.
    m_ambientValid = false;
    delete m_glowBuffers;
    m_glowBuffers = nullptr;
    delete m_bloom;
    m_bloom = nullptr;
    delete m_beams;
    m_beams = nullptr;
}

// Throws away all size-dependent targets and makes them anew at the render size. Their contents
// are lost, hence the flags reset below.
void CEngine::resizeBuffers()
{
    if (!m_initialized)
        return;
    makeCurrent();
    deleteBuffers();
    // Fractions are cut off, so 711.1 becomes 711. The lower limit of 1 matters for a collapsed
    // view: a framebuffer of size 0 is not complete.
    const QSize size(qMax(1, int(m_renderWidth)), qMax(1, int(m_renderHeight)));
    // Every buffer the scene depth is copied between has the same packed
    // depth and stencil: a copy needs equal formats, and the beam pass
    // marks its volumes in the stencil.
    m_gBuffer = new GBuffer(size);
    m_sceneBuffer = new QOpenGLFramebufferObject(size, QOpenGLFramebufferObject::CombinedDepthStencil, GL_TEXTURE_2D, GL_RGBA8);
    m_gizmoBuffer = new QOpenGLFramebufferObject(size, QOpenGLFramebufferObject::CombinedDepthStencil, GL_TEXTURE_2D, GL_RGBA8);
    // The final and ambient buffers hold colour only; depth stays with the targets that test
    // against it.
    QOpenGLFramebufferObjectFormat finalFormat;
    finalFormat.setAttachment(QOpenGLFramebufferObject::NoAttachment);
    finalFormat.setMipmap(true);
    finalFormat.setTextureTarget(GL_TEXTURE_2D);
    finalFormat.setInternalTextureFormat(GL_RGBA8);
    m_finalBuffer = new QOpenGLFramebufferObject(size, finalFormat);
    QOpenGLFramebufferObjectFormat ambientFormat;
    ambientFormat.setAttachment(QOpenGLFramebufferObject::NoAttachment);
    ambientFormat.setTextureTarget(GL_TEXTURE_2D);
    ambientFormat.setInternalTextureFormat(GL_RGBA8);
    m_ambientBuffer = new QOpenGLFramebufferObject(size, ambientFormat);
    m_ambientValid = false;
    // The layers are empty now, so a locked Render() must not compose from them; it shows the
    // final buffer instead.
    m_finalStale = false;
    m_glowBuffers = new GlowBuffers(size);
    m_bloom = new BloomFilter(size);
    m_beams = new CBeamRenderer(size);
    // The lenses and the beams test against the scene's depth: on the scene
    // buffer's own, each pass saves a whole-screen copy and clear of it.
    m_glowBuffers->setSceneDepthShared(shareDepthStencil(m_sceneBuffer, m_glowBuffers->lensBuffer()));
    m_beams->setSceneDepthShared(shareDepthStencil(m_sceneBuffer, m_beams->frontTarget()));
    m_gl->glViewport(0, 0, size.width(), size.height());
    m_gBufferDirty = true;
}

// Makes the second framebuffer use the depth and stencil renderbuffers of the first, so both test
// against the same depth without a copy. Returns false with the second one's own attachments in
// place when the sizes differ, depth is not in a renderbuffer, or the driver rejects the
// combination. The caller passes the result on, since the receiver must then copy the depth
// itself.
bool CEngine::shareDepthStencil(QOpenGLFramebufferObject *from, QOpenGLFramebufferObject *to)
{
    if (!from || !to || from->size() != to->size())
        return false;
    // Queries whichever framebuffer is bound at the moment. The same calls therefore describe the
    // source after from->bind() and the target after to->bind(), and their order matters.
    const auto attached = [this](GLenum attachment, GLenum what) {
        GLint value = 0;
        m_gl->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, what, &value);
        return GLuint(value);
    };
    from->bind();
    const bool renderbuffers =
        attached(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) == GL_RENDERBUFFER
        && attached(GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) == GL_RENDERBUFFER;
    const GLuint depth = attached(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME);
    const GLuint stencil = attached(GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME);
    to->bind();
    if (!renderbuffers || attached(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE) != GL_RENDERBUFFER) {
        to->release();
        return false;
    }
    // The target's own names are remembered before they are replaced, so that they can be put back
    // if the shared set is not complete.
    const GLuint ownDepth = attached(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME);
    const GLuint ownStencil = attached(GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME);
    m_gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    m_gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil);
    const bool complete = m_gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) {
        m_gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, ownDepth);
        m_gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, ownStencil);
    }
    to->release();
    return complete;
}

// Null before init() and after releaseGL(), so callers test the result before they bind it.
CShader *CEngine::program(const QString &name) const
{
    return m_programs ? m_programs->program(name) : nullptr;
}

// Expects the program to be bound with its uniforms set. It leaves culling on and
// counter-clockwise faces as front, so passes that draw scene meshes afterwards set the winding to
// GL_CW again.
void CEngine::drawFullScreenQuad(QOpenGLShaderProgram *program)
{
    m_fullScreenQuad->setProgram(program);
    m_gl->glFrontFace(GL_CCW);
    m_gl->glEnable(GL_CULL_FACE);
    m_fullScreenQuad->draw();
}

void CEngine::drawTexture(GLuint texture, const QMatrix4x4 &transform)
{
    CShader *copy = program(QStringLiteral("fsquad"));
    if (!copy || !copy->bind())
        return;
    copy->setUniformValue("g_transformMat", transform);
    bindTexture2D(copy, "texture0", 0, texture, GL_REPEAT, GL_LINEAR);
    drawFullScreenQuad(copy);
    copy->release();
}

// Draws the buffer's texture with an identity transform into whatever is bound; a null source
// draws nothing.
void CEngine::drawFramebuffer(const QOpenGLFramebufferObject *source)
{
    if (source)
        drawTexture(source->texture(), QMatrix4x4());
}

// Draws one frame of the main view, with the widget's context current. The order is fixed by the
// data: geometry buffer first, then the lights that read it, then lenses and beams that test
// against the scene's depth, and the composition last.
void CEngine::Render()
{
    if (m_suspended) {
        // The picking pass owns the context now; the frame comes later.
        requestRedraw(m_widget);
        return;
    }
    // While the scene is locked, the last picture is shown again without touching the project. If
    // that frame went straight to the widget, the final buffer is out of date, but the layers are
    // still intact and are composed once more.
    if (!isRenderUnlocked()) {
        if (m_finalStale && m_initialized)
            compose(m_composedBuilding, true);
        else
            drawFramebuffer(m_finalBuffer);
        return;
    }
    // Before init() there is no m_gl, so the clear uses the functions of the current context.
    if (!m_initialized) {
        QOpenGLFunctions *plain = QOpenGLContext::currentContext()->functions();
        plain->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        plain->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    static int s_second = -1;
    const int second = QTime::currentTime().second();
    // The count of a finished clock second is published when the next one starts. The initial -1
    // matches no second, so the first frame begins a new count.
    if (second != s_second) {
        s_second = second;
        m_framesPerSecond = m_framesThisSecond;
        m_framesThisSecond = 0;
    }
    ++m_framesThisSecond;

    QTimerLocker locker("CEngine::Render");
    m_gl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (m_camera)
        m_camera->update(false);
    // From here to the end of the frame suspendRendering() waits, so every way out below has to
    // clear this flag.
    m_rendering = true;
    const int width = int(m_renderWidth);
    const int height = int(m_renderHeight);
    m_gl->glViewport(0, 0, width, height);
    m_gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    m_gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    m_gl->glEnable(GL_CULL_FACE);
    m_gl->glFrontFace(GL_CCW);

    m_lightTextures->update();

    // With a still camera and unmoved objects the geometry buffer is reused, so a frame in which
    // only light levels change skips that pass.
    const bool geometryRedrawn = m_gBufferDirty || (m_camera && m_camera->isViewChanged());
    if (geometryRedrawn)
        m_gBuffer->render();
    if (m_shadowsEnabled)
        m_shadows->render();
    updateAmbient(geometryRedrawn);

    // The lights add onto the ambient light, which is copied rather than
    // lit anew: lit, it costs a whole screen of lighting every frame.
    // Depth goes with its stencil: the two copied whole are a plain copy of
    // memory, depth alone is drawn pixel by pixel. Both cover the buffer,
    // which needs no clear first.
    m_sceneBuffer->bind();
    // Only the read binding changes, so the scene buffer stays the target of both copies. The
    // bind() after them sets both bindings and detaches the geometry buffer from reading.
    m_gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_ambientBuffer->handle());
    m_gl->glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    m_gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_gBuffer->handle());
    m_gl->glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT,
                            GL_NEAREST);
    m_sceneBuffer->bind();
    m_spotLightsDrawn = renderSpotProjection(m_spotPyramid);
    renderPointLights();
    // The light passes leave blending on and the depth test off. The bodies need the reverse, and
    // GL_LEQUAL also lets through surfaces at exactly the depth just copied.
    m_gl->glDisable(GL_BLEND);
    m_gl->glEnable(GL_DEPTH_TEST);
    m_gl->glDepthFunc(GL_LEQUAL);
    m_gl->glFrontFace(GL_CW);
    renderFixtureBodies();
    m_sceneBuffer->release();

    const bool building = m_gizmo && m_gizmo->isEditing();
    if (building) {
        m_gizmoBuffer->bind();
        // Clearing to alpha 0 leaves the layer empty wherever the gizmo draws nothing.
        m_gl->glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        m_gl->glClear(GL_COLOR_BUFFER_BIT);
        // The scene's depth is copied in before drawing, fixture bodies included, so the gizmo can
        // be tested against the finished scene.
        m_gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_sceneBuffer->handle());
        m_gl->glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT,
                                GL_NEAREST);
        m_gizmoBuffer->bind();
        m_gizmo->draw();
        m_gizmoBuffer->release();
    }

    m_glowBuffers->renderLenses(m_sceneBuffer);
    // compose() makes the same test for 32 before it reads the bloom buffer; the two must change
    // together.
    if (m_quality == 32)
        m_glowBuffers->applyBloom(m_bloom);
    m_beams->render();

    // Without anti-aliasing or a copy to take, a picture at the widget's own
    // size goes to it in one pass instead of through the final buffer and a
    // second whole-screen copy. Stretched, it does not: each layer read
    // filtered costs several times the plain read, and the one filtered copy
    // of the final buffer costs less than the layers' reads it saves.
    m_composedBuilding = building;
    // Output size in device pixels, cut off exactly as in compose(). Were the two rounded
    // differently, the size test below could take the direct way for a picture that compose() then
    // stretches.
    const QSize output(int(m_pixelRatio * m_viewWidth), int(m_pixelRatio * m_viewHeight));
    // True for example for a 1000 by 700 view at quality 32 and pixel ratio 1, with no
    // anti-aliasing. A pending clipboard request forces the longer way, because the copy is read
    // from the final buffer.
    m_finalStale = !m_fxaaEnabled && !m_clipboardRequested && output == m_sceneBuffer->size();
    if (m_finalStale) {
        compose(building, true);
    } else {
        compose(building, false);
        if (m_fxaaEnabled)
            m_fxaa->apply(m_finalBuffer);
        // The buffers are at render size; only the output is in device pixels.
        m_gl->glViewport(0, 0, output.width(), output.height());
        CEngine_showFinal(m_gl, m_finalBuffer, m_widget->defaultFramebufferObject(), output);
    }

    m_gl->glEnable(GL_CULL_FACE);
    m_gl->glFrontFace(GL_CW);
    m_rendering = false;
    // Cleared only after all passes have run, as the geometry test above depends on it.
    m_gBufferDirty = false;
    // The shadow maps have seen this state of the scene.
    m_sceneChanged = false;
    if (m_camera && m_camera->isViewChanged()) {
        // A glide goes on for a few frames after the input that set it.
        requestRedraw(m_widget);
        m_camera->clearViewChanged();
    }

    if (m_clipboardRequested) {
        m_clipboardRequested = false;
        // Reading the image back changes the framebuffer binding, so the widget's own is bound
        // again right after.
        const QImage frame = m_finalBuffer->toImage();
        m_gl->glBindFramebuffer(GL_FRAMEBUFFER, m_widget->defaultFramebufferObject());
        // Painting the frame over black removes its transparency, which other programs could
        // otherwise show against a background of their own.
        QImage opaque(frame.size(), QImage::Format_ARGB32);
        opaque.fill(Qt::black);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, frame);
        painter.end();
        QGuiApplication::clipboard()->setImage(opaque);
    }
}

QOpenGLWidget *CEngine::widget() const
{
    return m_widget;
}

// Draws one orthographic view as lines, in that widget's own context, which must be current. m_gl
// belongs to the main context, so every call here goes through the view's functions.
void CEngine::renderWireframe(QOpenGLWidget *widget, CCamera *camera)
{
    if (!m_initialized || !isRenderUnlocked())
        return;
    CShader *wire = program(QStringLiteral("wireView"));
    // Each view has its own context; only buffers are shared between them.
    auto *gl = widget->context()->versionFunctions<QOpenGLFunctions_3_1>();
    if (!wire || !gl || !gl->initializeOpenGLFunctions())
        return;
    m_rendering = true;
    camera->update(true);
    wire->bind();
    gl->glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glEnable(GL_CULL_FACE);
    gl->glFrontFace(GL_CW);
    // The viewport counts device pixels while the widget's size is logical: a width of 400 at
    // ratio 1.5 gives 600.
    const qreal ratio = widget->devicePixelRatioF();
    gl->glViewport(0, 0, int(widget->width() * ratio), int(widget->height() * ratio));
    gl->glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const QColor selectedColour = Ko2_Style::instance() ? Ko2_Style::instance()->selectedObjectColor : QColor(Qt::white);
    if (CKoProject *project = CKoProject::instance()) {
        for (CKoObject *object : project->objects3D()) {
            auto *engineObject = dynamic_cast<CEngineObject3D *>(object->engineObject());
            if (!object->visible() || !engineObject || !engineObject->mesh())
                continue;
            // Parts of a selected fixture are coloured as selected too, even when the part itself
            // is not.
            const bool selected =
                object->selected() || (object->ownerFixture() && object->ownerFixture()->selected());
            const QColor colour = selected ? selectedColour : QColor(Qt::white);
            wire->setUniformValue("g_color", QVector3D(float(colour.redF()), float(colour.greenF()), float(colour.blueF())));
            // The meshes are shared with the main view, which draws them with other programs, so
            // the program is set before each draw.
            engineObject->mesh()->setProgram(wire);
            engineObject->mesh()->drawTransformed(engineObject->worldMatrix(), false, 0, camera);
        }
    }
    wire->release();
    // The polygon mode persists in this context and would turn later filled drawing into outlines.
    gl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    // A gliding camera needs further frames, so the view asks for the next one before the mark is
    // cleared.
    if (camera->isViewChanged())
        requestRedraw(widget);
    camera->clearViewChanged();
    m_rendering = false;
}

// Creates a framebuffer without disturbing the bindings of the pass that asks for it. The caller
// owns the result; without a current context it is null.
QOpenGLFramebufferObject *CEngine::makeFramebuffer(const QSize &size, const QOpenGLFramebufferObjectFormat &format)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context)
        return nullptr;
    // Qt leaves its new buffer bound and the active unit without a texture.
    // A light's targets are made in its first lit frame, between a pass's
    // binding and its drawing, which would otherwise go into the new buffer.
    QOpenGLFunctions *gl = context->functions();
    GLint draw = 0;
    GLint read = 0;
    GLint renderbuffer = 0;
    GLint texture = 0;
    gl->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    gl->glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    gl->glGetIntegerv(GL_RENDERBUFFER_BINDING, &renderbuffer);
    gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    auto *made = new QOpenGLFramebufferObject(size, format);
    // Draw and read bindings are restored separately, because they may differ, as they do around
    // the copies in Render().
    gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, GLuint(draw));
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, GLuint(read));
    gl->glBindRenderbuffer(GL_RENDERBUFFER, GLuint(renderbuffer));
    gl->glBindTexture(GL_TEXTURE_2D, GLuint(texture));
    return made;
}

// True for an object whose first child is a light; later children are not looked at.
// renderFixtureBodies() leaves such objects out. The isEmpty() test comes first because first()
// needs a non-empty list.
bool CEngine::isLensPart(const CKoObject *object)
{
    return !object->children().isEmpty() && dynamic_cast<const CKoLight *>(object->children().first());
}

// Merges the layers of the last frame in one pass, into the widget or the final buffer. It only
// reads the layers, so it can be repeated while the scene is locked. Building tells whether the
// gizmo layer holds anything current.
void CEngine::compose(bool building, bool toWidget)
{
    CShader *compose = program(QStringLiteral("compose"));
    const QSize output =
        toWidget ? QSize(int(m_pixelRatio * m_viewWidth), int(m_pixelRatio * m_viewHeight)) : m_finalBuffer->size();
    if (toWidget) {
        m_gl->glBindFramebuffer(GL_FRAMEBUFFER, m_widget->defaultFramebufferObject());
        m_gl->glViewport(0, 0, output.width(), output.height());
    } else {
        // No viewport is set here: Render() has already set it to the render size, which is also
        // the size of this buffer.
        m_finalBuffer->bind();
    }
    m_gl->glFrontFace(GL_CCW);
    m_gl->glDisable(GL_DEPTH_TEST);
    m_gl->glDisable(GL_BLEND);
    // Without a usable shader the target becomes black rather than keeping old content.
    if (!compose || !compose->bind()) {
        m_gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        m_gl->glClear(GL_COLOR_BUFFER_BIT);
        if (!toWidget)
            m_finalBuffer->release();
        return;
    }
    // At the picture's own size each pixel reads its texel; stretched, the
    // layers are filtered.
    const bool stretched = output != m_sceneBuffer->size();
    const GLenum filter = stretched ? GL_LINEAR : GL_NEAREST;
    compose->setUniformValue("g_stretched", stretched);
    // Every layer read once, in one pass over the screen: as passes blended
    // one onto the other each cost a whole screen read and written again.
    bindTexture2D(compose, "g_scene", 0, m_sceneBuffer->texture(), GL_CLAMP_TO_EDGE, filter);
    // A layer left out is read from no unit: the white texture stands in.
    const GLuint unused = m_whiteTexture->textureId();
    bindTexture2D(compose, "g_gizmo", 1, building ? m_gizmoBuffer->texture() : unused, GL_CLAMP_TO_EDGE, filter);
    bindTexture2D(compose, "g_lenses", 2, m_glowBuffers->lensBuffer()->texture(), GL_CLAMP_TO_EDGE, filter);
    const bool bloom = m_quality == 32;
    bindTexture2D(compose, "g_glow", 3, bloom ? m_glowBuffers->bloomBuffer()->texture() : unused, GL_CLAMP_TO_EDGE,
                  filter);
    // Without bloom no glow picture was made, and the shader is told to take the lens layer in its
    // place.
    compose->setUniformValue("g_glowIsLenses", !bloom);
    // A target no beam drew into holds nothing to add, and reading it costs
    // a whole screen of float texels.
    const bool fronts = m_beams->frontsDrawn() > 0;
    const bool insides = m_beams->insidesDrawn() > 0;
    bindTexture2D(compose, "g_beamsFront", 4, fronts ? m_beams->frontTarget()->texture() : unused, GL_CLAMP_TO_EDGE,
                  filter);
    bindTexture2D(compose, "g_beamsInside", 5, insides ? m_beams->insideTarget()->texture() : unused, GL_CLAMP_TO_EDGE,
                  filter);
    compose->setUniformValue("g_withGizmo", building);
    compose->setUniformValue("g_withBeamsFront", fronts);
    compose->setUniformValue("g_withBeamsInside", insides);
    drawFullScreenQuad(compose);
    compose->release();
    // The beam targets are drawn into next frame: none stays bound to a unit.
    for (int unit = 5; unit >= 0; --unit) {
        // Counting down ends at unit 0, which is thus the active one for the code that follows.
        m_gl->glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        m_gl->glBindTexture(GL_TEXTURE_2D, 0);
    }
    if (!toWidget)
        m_finalBuffer->release();
}

// Lights the whole screen with the ambient level from the geometry buffer. It adds onto what is
// bound, so updateAmbient() binds and clears the target first.
void CEngine::renderAmbient()
{
    CShader *light = program(QStringLiteral("sceneLight"));
    if (!light || !m_camera || !light->bind())
        return;
    m_gl->glDisable(GL_DEPTH_TEST);
    m_gl->glFrontFace(GL_CCW);
    m_gl->glEnable(GL_BLEND);
    m_gl->glBlendFunc(GL_ONE, GL_ONE);
    // The order of the list is depth, normal, albedo. value() yields 0 for a missing entry instead
    // of failing.
    const QVector<GLuint> textures = m_gBuffer->textures();
    bindTexture2D(light, "g_depthTexture", 0, textures.value(0), GL_CLAMP_TO_EDGE, GL_NEAREST);
    bindTexture2D(light, "g_normalTexture", 1, textures.value(1), GL_CLAMP_TO_EDGE, GL_NEAREST);
    bindTexture2D(light, "g_albedoTexture", 2, textures.value(2), GL_CLAMP_TO_EDGE, GL_NEAREST);
    light->setUniformValue("g_invertViewProjMat", m_camera->viewProjection().inverted());
    light->setUniformValue("g_cameraPosition", m_camera->cameraPosition());
    // At a level of 0.5 the diffuse colour is 0.5 and the specular 1.0. renderFixtureBodies() uses
    // the same factors; changing only one of them would make the bodies stand out from the scene.
    light->setUniformValue("g_lightDiffuseColor", QVector3D(1.0f, 1.0f, 1.0f) * m_ambientLevel);
    light->setUniformValue("g_lightSpecularColor", QVector3D(2.0f, 2.0f, 2.0f) * m_ambientLevel);
    drawFullScreenQuad(light);
    light->release();
    m_gl->glActiveTexture(GL_TEXTURE0);
}

// Relights the ambient picture only if the geometry, the level, the view or the eye position
// changed since it was drawn. Exact comparison works because CEngine_ease() ends on the target and
// a resting value stays the same.
void CEngine::updateAmbient(bool geometryRedrawn)
{
    const QMatrix4x4 view = m_camera ? m_camera->viewProjection() : QMatrix4x4();
    const QVector3D eye = m_camera ? m_camera->cameraPosition() : QVector3D();
    if (m_ambientValid && !geometryRedrawn && m_ambientDrawnLevel == m_ambientLevel && m_ambientDrawnView == view
        && m_ambientDrawnEye == eye)
        return;
    m_ambientBuffer->bind();
    m_gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    m_gl->glClear(GL_COLOR_BUFFER_BIT);
    renderAmbient();
    m_ambientBuffer->release();
    // Level, view and eye are stored together with the flag, since the test above relies on all of
    // them describing the same picture.
    m_ambientValid = true;
    m_ambientDrawnLevel = m_ambientLevel;
    m_ambientDrawnView = view;
    m_ambientDrawnEye = eye;
}

// Adds each lit point light to the scene buffer by drawing a box round it, so only the pixels the
// box covers are lit. Render() calls it while that buffer is bound and already holds the ambient
// picture.
void CEngine::renderPointLights()
{
    m_pointVolumesDrawn = 0;
    CShader *light = program(QStringLiteral("pointLight"));
    if (!light || !m_camera || !m_pointLightVolume || !light->bind())
        return;
    // With culling on, only the volume's far side is drawn, so it lights
    // its surroundings also with the camera inside it.
    m_gl->glFrontFace(GL_CW);
    // Only the box's far side is drawn, and that often lies behind the scene's surfaces; a depth
    // test would reject it there and the light would be lost.
    m_gl->glDisable(GL_DEPTH_TEST);
    m_gl->glEnable(GL_BLEND);
    m_gl->glBlendFunc(GL_ONE, GL_ONE);
    m_pointLightVolume->setProgram(light);
    const QVector<GLuint> textures = m_gBuffer->textures();
    bindTexture2D(light, "g_depthTexture", 0, textures.value(0), GL_CLAMP_TO_EDGE, GL_NEAREST);
    bindTexture2D(light, "g_normalTexture", 1, textures.value(1), GL_CLAMP_TO_EDGE, GL_NEAREST);
    bindTexture2D(light, "g_albedoTexture", 2, textures.value(2), GL_CLAMP_TO_EDGE, GL_NEAREST);
    light->setUniformValue("g_invertViewProjMat", m_camera->viewProjection().inverted());
    light->setUniformValue("g_camViewMat", m_camera->smoothedView().inverted());
    for (CKoObject *object : CKoProject::instance()->lights()) {
        // Lights whose enabled() is 0 belong to this pass; the others are skipped here, as are
        // dark ones, which would add nothing.
        const auto *own = dynamic_cast<const CKoLight *>(object);
        auto *engineLight = dynamic_cast<CEngineLight *>(object->engineObject());
        // Beam lights are drawn by their projection.
        if (!own || !engineLight || own->enabled() != 0 || engineLight->isDark())
            continue;
        QMatrix4x4 volume = engineLight->worldMatrix();
        // The scale applies in the light's own axes, before its world matrix, so the box turns
        // with the light. Surfaces outside the box get nothing from it, which makes these numbers
        // the limit of its reach.
        volume.scale(400.0f, 200.0f, 400.0f);
        light->setUniformValue("g_lightPos", engineLight->position());
        light->setUniformValue("g_lightDiffuseColor", engineLight->output(false, true).toVector3D());
        m_pointLightVolume->drawTransformed(volume, false, 0, nullptr);
        ++m_pointVolumesDrawn;
    }
    light->release();
    m_gl->glActiveTexture(GL_TEXTURE0);
}

// Draws the parts of fixtures directly onto the lit scene, without the lens parts. It relies on
// Render() for the bound scene buffer, blending off, the depth test on and clockwise front faces.
void CEngine::renderFixtureBodies()
{
    CShader *body = program(QStringLiteral("sceneObject"));
    if (!body || !m_camera || !body->bind())
        return;
    bindTexture2D(body, "g_albedoTexture", 0, m_gBuffer->textures().value(2), GL_CLAMP_TO_EDGE, GL_NEAREST);
    body->setUniformValue("g_cameraPosition", m_camera->cameraPosition());
    body->setUniformValue("g_lightDiffuseColor", QVector3D(1.0f, 1.0f, 1.0f) * m_ambientLevel);
    body->setUniformValue("g_lightSpecularColor", QVector3D(2.0f, 2.0f, 2.0f) * m_ambientLevel);
    body->setUniformValue("g_backSide", 0);
    for (CKoObject *object : CKoProject::instance()->objects3D()) {
        auto *engineObject = dynamic_cast<CEngineObject3D *>(object->engineObject());
        // Objects without an owner fixture were already lit through the geometry buffer and are
        // not drawn again.
        if (!engineObject || !object->ownerFixture() || isLensPart(object))
            continue;
        engineObject->drawWithMaterial(body, true, nullptr);
    }
    body->release();
}
