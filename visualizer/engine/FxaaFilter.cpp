/*
 * Draws an image through the fxaa program into a scratch buffer and swaps the two, so a new buffer
 * is made only when the size or format changes.
 */
#include "FxaaFilter.h"

#include "CEngine.h"
#include "CShader.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_1>
#include <QVector2D>

FxaaFilter::FxaaFilter() = default;

FxaaFilter::~FxaaFilter() = default;

void FxaaFilter::apply(QOpenGLFramebufferObject *&image)
{
    CEngine *engine = CEngine::instance();
    CShader *fxaa = engine->program(QStringLiteral("fxaa"));
    QOpenGLFunctions_3_1 *gl = engine->gl();
    // bind comes last, so an early return leaves no program bound and the image untouched.
    if (!image || !fxaa || !gl || !fxaa->bind())
        return;
    if (!m_scratch || m_scratch->size() != image->size() || !(m_scratch->format() == image->format()))
        m_scratch = std::make_unique<QOpenGLFramebufferObject>(image->size(), image->format());
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_DEPTH_TEST);
    m_scratch->bind();
    gl->glViewport(0, 0, image->width(), image->height());
    bindTexture2D(fxaa, "g_texture", 0, image->texture(), GL_CLAMP_TO_EDGE, GL_LINEAR);
    fxaa->setUniformValue("g_viewPortSize", QVector2D(image->width(), image->height()));
    engine->drawFullScreenQuad(fxaa);
    fxaa->release();
    m_scratch->release();
    // The smart pointer must let go of the filtered buffer before taking the image, or reset would
    // delete the new picture. The caller now owns the buffer it gets back.
    QOpenGLFramebufferObject *filtered = m_scratch.release();
    m_scratch.reset(image);
    image = filtered;
}
