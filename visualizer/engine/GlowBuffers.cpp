/*
 * Draws the lamp lenses into an offscreen buffer and blooms that into a second one, so
 * renderLenses has to run before applyBloom. A lens takes its tint from its light's colour times
 * intensity and its pattern from the light's beam texture. The shared-depth flag decides whether
 * the scene's depth is copied in first or is already attached.
 */
#include "GlowBuffers.h"

#include "BloomFilter.h"
#include "CEngine.h"
#include "CEngineLight.h"
#include "CKoLight.h"
#include "CKoProject.h"
#include "CShader.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_1>
#include <QOpenGLTexture>

GlowBuffers::GlowBuffers(const QSize &renderSize)
{
    const QSize size = renderSize.expandedTo(QSize(1, 1));
    m_lensBuffer = new QOpenGLFramebufferObject(size, QOpenGLFramebufferObject::CombinedDepthStencil, GL_TEXTURE_2D, GL_RGBA8);
    m_bloomBuffer = new QOpenGLFramebufferObject(size, QOpenGLFramebufferObject::CombinedDepthStencil, GL_TEXTURE_2D, GL_RGBA8);
}

GlowBuffers::~GlowBuffers()
{
    delete m_lensBuffer;
    delete m_bloomBuffer;
}

void GlowBuffers::renderLenses(QOpenGLFramebufferObject *sceneBuffer)
{
    // Reset ahead of the early returns, so a pass that draws nothing does not report an older
    // count.
    m_lensesDrawn = 0;
    CEngine *engine = CEngine::instance();
    QOpenGLFunctions_3_1 *gl = engine->gl();
    CShader *bulbs = engine->program(QStringLiteral("bulbs"));
    if (!gl || !bulbs)
        return;
    m_lensBuffer->bind();
    gl->glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // Shared depth belongs to the scene as well, and clearing it would lose what hides the lenses.
    gl->glClear(m_sceneDepthShared ? GL_COLOR_BUFFER_BIT : GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The clear colour is context state and GBuffer::render clears without setting one, so opaque
    // black is put back after the transparent clear.
    gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl->glEnable(GL_CULL_FACE);
    if (sceneBuffer && !m_sceneDepthShared) {
        // Only the read side is redirected; the lens buffer is still the draw target. Depth can be
        // copied only with GL_NEAREST.
        gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneBuffer->handle());
        gl->glBlitFramebuffer(0, 0, sceneBuffer->width(), sceneBuffer->height(), 0, 0, m_lensBuffer->width(),
                              m_lensBuffer->height(), GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        // Brings the read side back to the lens buffer too.
        m_lensBuffer->bind();
    }
    gl->glEnable(GL_DEPTH_TEST);
    if (!bulbs->bind()) {
        m_lensBuffer->release();
        return;
    }
    for (CKoObject *object : CKoProject::instance()->objects3D()) {
        auto *lens = dynamic_cast<CEngineObject3D *>(object->engineObject());
        CKoObject *first = object->children().isEmpty() ? nullptr : object->children().first();
        auto *light = first ? dynamic_cast<CEngineLight *>(first->engineObject()) : nullptr;
        if (!lens || !light || !dynamic_cast<CKoLight *>(first))
            continue;
        // A dark lamp is still drawn, in black, and still counted in m_lensesDrawn.
        const QVector3D colour = light->isDark() ? QVector3D() : light->color() * light->intensity();
        bulbs->setUniformValue("g_lightColor", colour);
        // Until the light's textures are drawn the lens shows its plain
        // colour.
        QOpenGLFramebufferObject *beam = light->beamTexturePending() ? nullptr : light->beamTextureB();
        const GLuint texture = beam ? beam->texture() : engine->whiteTexture()->textureId();
        bindTexture2D(bulbs, "g_colorTexture", 0, texture, GL_REPEAT, GL_LINEAR);
        lens->drawWithMaterial(bulbs, false, nullptr);
        ++m_lensesDrawn;
    }
    bulbs->release();
    m_lensBuffer->release();
}

void GlowBuffers::applyBloom(BloomFilter *bloom)
{
    QOpenGLFunctions_3_1 *gl = CEngine::instance()->gl();
    if (!gl || !bloom)
        return;
    // Blending stays off and front faces stay counterclockwise, the winding of FullScreenQuad,
    // after this returns.
    gl->glDisable(GL_BLEND);
    gl->glFrontFace(GL_CCW);
    bloom->apply(m_lensBuffer, m_bloomBuffer);
}
