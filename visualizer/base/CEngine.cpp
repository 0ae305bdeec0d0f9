/*
 * Holds the renderer's OpenGL state: the context and surface it was initialized with, the 3.1
 * functions, a white texture and a cache of textures by name. initializeGL() needs a current
 * context and must succeed before makeCurrent() can; releaseGL() drops everything again. The
 * animation levels move one step per animate() call, independent of OpenGL. setViewportSize()
 * turns the window size and the quality into the render size and marks the G-buffer as out of
 * date.
 */
#include "CEngine.h"

#include "ILogger.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_1>
#include <QOpenGLTexture>

CEngine *CEngine::s_instance = nullptr;

// The library is static: its resources register only when asked to.
static void CEngine_initResources()
{
    // The static's initializer runs on the first call only, so later calls cost nothing.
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
    // Lets the next instance() call build a new engine instead of returning a dangling pointer.
    if (s_instance == this)
        s_instance = nullptr;
}

static void CEngine_ease(float &level, float target)
{
    // Each step closes a tenth of the remaining distance: from 0 towards 1 the level goes 0.1,
    // 0.19, 0.271. It would never quite arrive, so it snaps to the target once closer than 0.01,
    // here at the 44th step.
    level = target + (level - target) * 0.9f;
    if (qAbs(target - level) < 0.01f)
        level = target;
}

void CEngine::animate()
{
    ++m_steps;
    CEngine_ease(m_ambientLevel, m_ambientTarget);
    CEngine_ease(m_beamLevel, m_beamTarget);
    CEngine_ease(m_fogLevel, m_fogTarget);
}

bool CEngine::initializeGL()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context || !context->isValid())
        return false;
    auto *functions = context->versionFunctions<QOpenGLFunctions_3_1>();
    if (!functions || !functions->initializeOpenGLFunctions())
        return false;
    // Assigned only after both checks have passed, so a failed call leaves the earlier state as it
    // was.
    m_context = context;
    m_surface = context->surface();
    m_gl = functions;
    if (!m_whiteTexture) {
        QImage white(10, 10, QImage::Format_ARGB32);
        white.fill(Qt::white);
        m_whiteTexture = new QOpenGLTexture(white);
    }
    return true;
}

void CEngine::releaseGL()
{
    // Pointers handed out by texture() and textureFromImage() dangle from here on. The context
    // must still be current, since the textures free their OpenGL names in it.
    qDeleteAll(m_textureCache);
    m_textureCache.clear();
    delete m_whiteTexture;
    m_whiteTexture = nullptr;
    m_gl = nullptr;
    m_context = nullptr;
    m_surface = nullptr;
}

bool CEngine::makeCurrent()
{
    if (!m_context || !m_surface)
        return false;
    if (QOpenGLContext::currentContext() == m_context)
        return true;
    return m_context->makeCurrent(m_surface);
}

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
    // The replacement image is cached under the requested path too, so a missing file is reported
    // once and not looked for again until releaseGL().
    m_textureCache.insert(path, texture);
    return texture;
}

QOpenGLTexture *CEngine::textureFromImage(const QString &key, const QImage &image)
{
    // Keys share one cache with the file paths of texture(). For a known key the image passed in
    // is ignored.
    auto cached = m_textureCache.constFind(key);
    if (cached != m_textureCache.constEnd())
        return cached.value();
    auto *texture = new QOpenGLTexture(image);
    m_textureCache.insert(key, texture);
    return texture;
}

void CEngine::setRenderSize(float width, float height)
{
    m_renderWidth = width;
    m_renderHeight = height;
}

QSizeF CEngine::renderSizeFor(const QSizeF &view, int quality, const QSizeF &current)
{
    // Limits the height to 800 and keeps the proportions. A 1920 x 1080 view at quality 4 is
    // halved to 960 x 540, then scaled by 800/1080 to about 711 x 400. A quality without a case
    // keeps the current size.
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

void CEngine::setViewportSize(int width, int height, float pixelRatio)
{
    m_pixelRatio = pixelRatio;
    m_viewWidth = float(width);
    m_viewHeight = float(height);
    const QSizeF size = renderSizeFor(QSizeF(width, height), m_quality, QSizeF(m_renderWidth, m_renderHeight));
    setRenderSize(float(size.width()), float(size.height()));
    m_gBufferDirty = true;
}

// The wait processes events, so other handlers may run before this returns.
void CEngine::suspendRendering()
{
    // A frame under way finishes first: the picking pass shares its context.
    while (m_rendering)
        QCoreApplication::processEvents();
    m_suspended = true;
}
