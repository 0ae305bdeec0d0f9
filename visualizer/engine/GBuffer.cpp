/*
 * Fills three colour targets and a depth buffer with the stage's surfaces for later lighting. The
 * constructor creates the attachments in the order the shaders write them, and render resets them
 * with a full-screen pass before drawing the objects over it.
 */
#include "GBuffer.h"

#include "CEngine.h"
#include "CEngineObject.h"
#include "CKoObject.h"
#include "CKoProject.h"
#include "CShader.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_1>

GBuffer::GBuffer(const QSize &renderSize)
{
    // A framebuffer needs at least one pixel each way: (0, 600) becomes (1, 600).
    const QSize size = renderSize.expandedTo(QSize(1, 1));
    // The packed depth and stencil match the buffers the scene depth is
    // copied between: a copy needs equal formats.
    m_framebuffer = new QOpenGLFramebufferObject(size, QOpenGLFramebufferObject::CombinedDepthStencil, GL_TEXTURE_2D, GL_R32F);
    m_framebuffer->addColorAttachment(size, GL_RGBA16F);
    m_framebuffer->addColorAttachment(size, GL_RGBA8);
}

GBuffer::~GBuffer()
{
    delete m_framebuffer;
}

GLuint GBuffer::handle() const
{
    return m_framebuffer->handle();
}

QVector<GLuint> GBuffer::textures() const
{
    return m_framebuffer->textures();
}

void GBuffer::render()
{
    CEngine *engine = CEngine::instance();
    QOpenGLFunctions_3_1 *gl = engine->gl();
    if (!gl)
        return;
    CShader *clear = engine->program(QStringLiteral("gBufferClear"));
    CShader *surface = engine->program(QStringLiteral("gBuffer"));
    gl->glEnable(GL_DEPTH_TEST);
    // FullScreenQuad's triangles wind counterclockwise; the objects further down are drawn with
    // clockwise front faces.
    gl->glFrontFace(GL_CCW);
    m_framebuffer->bind();
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const GLenum targets[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2};
    // A framebuffer object writes only to attachment 0 until told otherwise.
    gl->glDrawBuffers(3, targets);
    gl->glDisable(GL_BLEND);
    // glClear has a single colour for all targets, whereas a program can give each target its own
    // value.
    if (clear && clear->bind()) {
        engine->drawFullScreenQuad(clear);
        clear->release();
    }
    // The quad was drawn with the depth test on and may have left its own depth, which would hide
    // objects behind it.
    gl->glClear(GL_DEPTH_BUFFER_BIT);
    gl->glDepthFunc(GL_LEQUAL);
    gl->glFrontFace(GL_CW);
    if (surface && surface->bind()) {
        surface->setUniformValue("g_backSide", 0);
        for (CKoObject *object : CKoProject::instance()->objects3D()) {
            auto *engineObject = dynamic_cast<CEngineObject3D *>(object->engineObject());
            // Lenses glow in their own pass; fixture bodies are lit apart.
            if (!engineObject || CEngine::isLensPart(object) || object->ownerFixture())
                continue;
            engineObject->drawWithMaterial(surface, object->drawTexture(), nullptr);
        }
        surface->release();
    }
    m_framebuffer->release();
}
