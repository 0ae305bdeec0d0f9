/*
 * Renders objects off screen in colours that encode their list positions, then answers mouse
 * queries from images read back to the CPU. render must run first: it fills the colour image, the
 * depth image and the object list, which the lookups read together without touching the GPU.
 * Object queries go through ownerAt, which turns a pixel back into a list position and then into
 * the fixture or object to select. Handle queries compare the same pixel with colours from the top
 * of the 24-bit range.
 */
#include "CPickingBuffer.h"

#include "CEngine.h"
#include "CEngineObject.h"
#include "CGizmo.h"
#include "CKoFixture.h"
#include "CKoObject.h"
#include "CShader.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_1>
#include <QVector4D>

#include <cstring>

CPickingBuffer::CPickingBuffer(CGizmo *controller, int width, int height)
    : m_controller(controller), m_width(float(width)), m_height(float(height))
{
    // A framebuffer needs at least one pixel each way, so a collapsed view still gets a 1x1
    // target.
    const QSize size(qMax(1, width), qMax(1, height));
    m_framebuffer = new QOpenGLFramebufferObject(size, QOpenGLFramebufferObject::Depth, GL_TEXTURE_2D, GL_RGBA8);
    m_framebuffer->addColorAttachment(size, GL_R32F);
}

CPickingBuffer::~CPickingBuffer()
{
    delete m_framebuffer;
}

// Adding one keeps black free for the background. Index 299 becomes 300, or 0x12C: red 0, green 1,
// blue 44; ownerAt subtracts the one again.
QRgb CPickingBuffer::indexColour(int index)
{
    return qRgb(((index + 1) >> 16) & 0xFF, ((index + 1) >> 8) & 0xFF, (index + 1) & 0xFF);
}

void CPickingBuffer::render(const QList<CKoObject *> &objects)
{
    CEngine *engine = CEngine::instance();
    QOpenGLContext *context = QOpenGLContext::currentContext();
    CShader *picking = engine->program(QStringLiteral("picking"));
    auto *gl = context ? context->versionFunctions<QOpenGLFunctions_3_1>() : nullptr;
    // Leaving before suspendRendering keeps suspend and resume paired; the previous images and
    // list stay in use.
    if (!gl || !gl->initializeOpenGLFunctions() || !picking)
        return;
    engine->suspendRendering();
    m_framebuffer->bind();
    const GLenum targets[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
    gl->glDrawBuffers(2, targets);
    const int width = m_framebuffer->width();
    const int height = m_framebuffer->height();
    gl->glViewport(0, 0, width, height);
    gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Both draw buffers are cleared, so an uncovered pixel reads as colour 0, no object, and as
    // depth 0.
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl->glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthFunc(GL_LESS);
    gl->glEnable(GL_CULL_FACE);
    gl->glCullFace(GL_BACK);
    gl->glFrontFace(GL_CW);
    // A blended colour would decode to some other list position.
    gl->glDisable(GL_BLEND);
    picking->bind();
    for (int i = 0; i < objects.size(); ++i) {
        CKoObject *object = objects.at(i);
        auto *engineObject = dynamic_cast<CEngineObject3D *>(object->engineObject());
        if (!object->selectable() || !engineObject)
            continue;
        // Skipped objects still use up their position, so the colour matches the index in
        // m_objects.
        const QRgb colour = indexColour(i);
        picking->setUniformValue("g_color", QVector4D(qRed(colour) / 255.0f, qGreen(colour) / 255.0f,
                                                      qBlue(colour) / 255.0f, 1.0f));
        engineObject->drawWithMaterial(picking, false, m_controller ? m_controller->camera() : nullptr);
    }
    gl->glDisable(GL_DEPTH_TEST);
    // The handles win over whatever lies in front of them.
    if (m_controller)
        m_controller->drawPickingHandles(picking);
    picking->release();
    m_framebuffer->release();
    m_colourImage = m_framebuffer->toImage(true, 0).convertToFormat(QImage::Format_RGB32);

    m_framebuffer->bind();
    // The 32-bit float of each texel is stored as one ARGB32 pixel; the image serves as raw
    // storage, not as colours.
    QImage depth(width, height, QImage::Format_ARGB32);
    gl->glReadBuffer(GL_COLOR_ATTACHMENT1);
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl->glReadPixels(0, 0, width, height, GL_RED, GL_FLOAT, depth.bits());
    gl->glReadBuffer(GL_COLOR_ATTACHMENT0);
    m_framebuffer->release();
    // OpenGL returns the bottom row first, while mouse points count from the top.
    m_depthImage = depth.mirrored();
    engine->resumeRendering();
    // Lookups dereference these pointers, so the objects must live until the next render replaces
    // the list.
    m_objects = objects;
}

bool CPickingBuffer::contains(const QPoint &point) const
{
    return point.x() >= 0 && point.y() >= 0 && point.x() < m_colourImage.width()
           && point.y() < m_colourImage.height();
}

CKoObject *CPickingBuffer::ownerAt(const QPoint &point) const
{
    if (!contains(point))
        return nullptr;
    // Background gives -1, and handle 1 (0xFFFFFE) gives 16777213, far past the list; both end as
    // null.
    const int index = int(m_colourImage.pixel(point) & 0xFFFFFF) - 1;
    if (index < 0 || index >= m_objects.size())
        return nullptr;
    CKoObject *object = m_objects.at(index);
    // A part of a fixture picks the fixture; any other object picks itself,
    // not the folder it was put in (the room's, or a group of models).
    if (CKoFixture *owner = object->ownerFixture())
        object = owner;
    else if (auto *fixture = dynamic_cast<CKoFixture *>(object->parent()))
        object = fixture;
    return object->selectable() ? object : nullptr;
}

CKoObject *CPickingBuffer::objectAt(const QPoint &point) const
{
    return ownerAt(point);
}

int CPickingBuffer::gizmoHandleAt(const QPoint &point) const
{
    if (!contains(point))
        return 0;
    const QRgb rgb = m_colourImage.pixel(point) & 0xFFFFFF;
    // The masks drop alpha, which pixel() sets to 0xFF and handleColour leaves at 0.
    for (int handle = 1; handle <= 3; ++handle) {
        if (rgb == (handleColour(handle) & 0xFFFFFF))
            return handle;
    }
    return 0;
}

float CPickingBuffer::depthAt(const QPoint &point) const
{
    if (point.x() < 0 || point.y() < 0 || point.x() >= m_depthImage.width() || point.y() >= m_depthImage.height())
        return 0.0f;
    const QRgb raw = m_depthImage.pixel(point);
    float depth = 0.0f;
    // Copies the bits unchanged; a numeric conversion would turn the pattern into a different
    // value.
    std::memcpy(&depth, &raw, sizeof depth);
    return depth;
}

QList<CKoObject *> CPickingBuffer::objectsInRect(const QPoint &from, const QPoint &to) const
{
    QList<CKoObject *> found;
    const int stepX = to.x() >= from.x() ? 2 : -2;
    const int stepY = to.y() >= from.y() ? 2 : -2;
    // Each walk covers its far corner as well, even off the step.
    const auto walk = [](int start, int end, int step) {
        // From 10 to 15 this gives 10, 12, 14, 15; equal ends give a single value, so a plain
        // click still tests one pixel.
        QVector<int> at;
        for (int v = start; step > 0 ? v < end : v > end; v += step)
            at << v;
        at << end;
        return at;
    };
    for (int x : walk(from.x(), to.x(), stepX)) {
        for (int y : walk(from.y(), to.y(), stepY)) {
            CKoObject *object = ownerAt(QPoint(x, y));
            if (object && !found.contains(object))
                found << object;
        }
    }
    return found;
}
