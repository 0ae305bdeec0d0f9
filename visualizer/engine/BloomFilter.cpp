/*
 * Runs the bloom as a chain of full-screen quads, each reading the texture the one before has
 * written. Passes 1 to 4 share one shader, told apart by its "pass" uniform, and go from the
 * source through the four float buffers; a second shader then combines the source with the last
 * buffer into the target. Offsets and weights are computed here and must be set before the pass
 * that uses them. The viewport has to follow the size of the buffer being written.
 */
#include "BloomFilter.h"

#include "CEngine.h"
#include "CShader.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_1>
#include <QVector4D>

#include <cmath>

BloomFilter::BloomFilter(const QSize &renderSize)
    : m_size(renderSize.expandedTo(QSize(1, 1)))
    , m_quarter(qMax(1, int(m_size.width() * 0.25f)), qMax(1, int(m_size.height() * 0.25f)))
{
    // Buffer 0 has the full size, 1 to 3 the quarter size. The float format keeps values above 1,
    // which an 8-bit buffer would clip.
    for (int i = 0; i < 4; ++i)
        m_buffers[i] = new QOpenGLFramebufferObject(i == 0 ? m_size : m_quarter,
                                                    QOpenGLFramebufferObject::NoAttachment, GL_TEXTURE_2D,
                                                    GL_RGBA32F);
}

BloomFilter::~BloomFilter()
{
    for (QOpenGLFramebufferObject *buffer : m_buffers)
        delete buffer;
}

void BloomFilter::apply(QOpenGLFramebufferObject *source, QOpenGLFramebufferObject *target)
{
    CEngine *engine = CEngine::instance();
    QOpenGLFunctions_3_1 *gl = engine->gl();
    CShader *post = engine->program(QStringLiteral("HDRPost"));
    CShader *final = engine->program(QStringLiteral("HDRFinal"));
    // Without a context, a buffer or a shader the target stays untouched.
    if (!gl || !source || !target || !post || !final)
        return;
    const float w = float(m_size.width());
    const float h = float(m_size.height());
    const float wq = float(m_quarter.width());
    const float hq = float(m_quarter.height());
    gl->glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl->glEnable(GL_BLEND);
    const auto pass = [&](int number, QOpenGLFramebufferObject *from, QOpenGLFramebufferObject *into) {
        into->bind();
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        post->setUniformValue("pass", number);
        bindTexture2D(post, "g_texture", 0, from->texture(), GL_REPEAT, GL_LINEAR);
        engine->drawFullScreenQuad(post);
    };
    // Must come before the uniforms below, since Qt sets them on the program that is currently
    // bound.
    post->bind();
    gl->glViewport(0, 0, m_size.width(), m_size.height());
    // Half a pixel to each diagonal side: with linear filtering each sample already blends
    // neighbouring pixels.
    const QVector4D corners[4] = {{-0.5f / w, 0.5f / h, 0, 0},
                                  {0.5f / w, 0.5f / h, 0, 0},
                                  {-0.5f / w, -0.5f / h, 0, 0},
                                  {0.5f / w, -0.5f / h, 0, 0}};
    post->setUniformValueArray("g_pixelOffset", corners, 4);
    pass(1, source, m_buffers[0]);

    gl->glViewport(0, 0, m_quarter.width(), m_quarter.height());
    QVector4D reduction[16];
    int n = 0;
    // Both axes run over -1.5, -0.5, 0.5 and 1.5, a grid of 4 by 4 samples. The steps are
    // quarter-size texels although the texture read is full size: at a width of 1920, 1.5 / 480
    // reaches 6 source pixels.
    for (int i = -2; i <= 1; ++i)
        for (float k : {-1.5f, -0.5f, 0.5f, 1.5f})
            reduction[n++] = QVector4D((float(i) + 0.5f) / wq, k / hq, 0.0f, 0.0f);
    post->setUniformValueArray("g_pixelOffset", reduction, 16);
    pass(2, m_buffers[0], m_buffers[1]);

    GLfloat weights[9];
    GLfloat offsets[9];
    for (int j = 0; j < 9; ++j) {
        // x runs from -1 to 1, so the curve is flat: about 0.80 in the middle and 0.70 at the
        // ends. The nine weights add up to about 6.8, not to 1.
        const double x = (j - 4) / 4.0;
        weights[j] = GLfloat(4.0 * std::exp(-x * x / 8.0) / std::sqrt(8.0 * M_PI));
    }
    post->setUniformValueArray("g_bloomWeights", weights, 9, 1);
    // Taps from -4 to 4 texels, in steps of the width for pass 3 and of the height for pass 4; the
    // weights serve both.
    for (int j = 0; j < 9; ++j)
        offsets[j] = GLfloat(j - 4) / wq;
    post->setUniformValueArray("g_bloomOffset", offsets, 9, 1);
    pass(3, m_buffers[1], m_buffers[2]);
    for (int j = 0; j < 9; ++j)
        offsets[j] = GLfloat(j - 4) / hq;
    post->setUniformValueArray("g_bloomOffset", offsets, 9, 1);
    pass(4, m_buffers[2], m_buffers[3]);
    post->release();

    gl->glViewport(0, 0, m_size.width(), m_size.height());
    final->bind();
    target->bind();
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    final->setUniformValue("g_width", 1.0f / w);
    final->setUniformValue("g_height", 1.0f / h);
    final->setUniformValue("g_fGaussianScalar", 4.0f);
    bindTexture2D(final, "g_originalScene", 0, source->texture(), GL_REPEAT, GL_LINEAR);
    bindTexture2D(final, "g_bloom", 1, m_buffers[3]->texture(), GL_REPEAT, GL_LINEAR);
    engine->drawFullScreenQuad(final);
    final->release();
    // Goes back to the context's default framebuffer, not to one the caller may have bound before.
    target->release();
    // Unit 1 was used for the bloom texture; later code that binds without choosing a unit expects
    // unit 0.
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
}
