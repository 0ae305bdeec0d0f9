#include "CBeamRenderer.h"

#include "CAabb.h"
#include "CCamera.h"
#include "CEngine.h"
#include "CEngineLight.h"
#include "CKoLight.h"
#include "CKoProject.h"
#include "CShader.h"
#include "CShadowRenderer.h"
#include "GlowBuffers.h"
#include "LightFrustum.h"
#include "MeshCube.h"
#include "MeshCylinder.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_1>
#include <QOpenGLTexture>
#include <QLineF>
#include <QRect>

#include <cmath>

namespace {

QOpenGLFramebufferObject *CBeamRenderer_target(const QSize &size, GLenum format, bool depth)
{
    QOpenGLFramebufferObjectFormat f;
    f.setAttachment(depth ? QOpenGLFramebufferObject::CombinedDepthStencil : QOpenGLFramebufferObject::NoAttachment);
    f.setTextureTarget(GL_TEXTURE_2D);
    f.setInternalTextureFormat(format);
    return new QOpenGLFramebufferObject(size, f);
}

} // namespace

CBeamRenderer::CBeamRenderer(const QSize &size)
    : m_frontTarget(CBeamRenderer_target(size, GL_RGBA32F, true))
    , m_insideTarget(CBeamRenderer_target(size * 1.0, GL_RGBA32F, true))
    , m_backTarget(CBeamRenderer_target(size, GL_RGBA16F, false))
    , m_coarseTarget(CBeamRenderer_target(CBeamRenderer::coarseSize(size), GL_RGBA32F, false))
    , m_cylinder(MeshCylinder::create(0.5f, 0.5f, 1.0f, 20, 2))
    , m_cube(MeshCube::create(1.0f, 1.0f, 1.0f, GL_TRIANGLES))
    , m_size(size)
{
    // The back target shares the front target's depth and stencil: the
    // front faces mark in the stencil where they stand before the scene,
    // and only there is a back face worth storing.
    if (QOpenGLFunctions_3_1 *gl = CEngine::instance()->gl()) {
        GLint type = 0, name = 0;
        gl->glBindFramebuffer(GL_FRAMEBUFFER, m_frontTarget->handle());
        gl->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        gl->glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                                  GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        if (type == GL_RENDERBUFFER && name != 0) {
            gl->glBindFramebuffer(GL_FRAMEBUFFER, m_backTarget->handle());
            gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, GLuint(name));
            gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, GLuint(name));
            m_sharedDepthStencil = gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            if (!m_sharedDepthStencil) {
                gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
                gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
            }
        }
        QOpenGLFramebufferObject::bindDefault();
    }
}

CBeamRenderer::~CBeamRenderer()
{
    delete m_cylinder;
    delete m_cube;
    delete m_frontTarget;
    delete m_insideTarget;
    delete m_backTarget;
    delete m_coarseTarget;
}

QSize CBeamRenderer::coarseSize(const QSize &size)
{
    return QSize((size.width() + 1) / 2, (size.height() + 1) / 2);
}

int CBeamRenderer::sampleCount(int quality)
{
    // One sample would divide by zero in the march, a huge count stall
    // every frame.
    return quality <= 0 ? 0 : qBound(2, quality, 32);
}

void CBeamRenderer::render()
{
    CEngine *engine = CEngine::instance();
    QOpenGLFunctions_3_1 *gl = engine->gl();
    CShader *back = engine->program(QStringLiteral("spotlightBeamBack"));
    m_frontsDrawn = 0;
    m_insidesDrawn = 0;
    if (!gl || !back)
        return;
    QOpenGLFramebufferObject *sceneDepth = engine->glowBuffers() ? engine->glowBuffers()->lensBuffer() : nullptr;
    for (QOpenGLFramebufferObject *target : {m_frontTarget, m_insideTarget}) {
        target->bind();
        gl->glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        if (sceneDepth) {
            gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneDepth->handle());
            gl->glBlitFramebuffer(0, 0, sceneDepth->width(), sceneDepth->height(), 0, 0, target->width(),
                                  target->height(), GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        }
    }
    // The gated back faces are stored without clearing: what last frame's
    // beams left would otherwise carry their marks into this one.
    m_backTarget->bind();
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl->glEnable(GL_CULL_FACE);
    gl->glEnable(GL_DEPTH_TEST);
    if (sampleCount(engine->quality()) == 0) {
        m_backTarget->release();
        return;
    }
    CCamera *camera = engine->camera();
    int mark = 0;
    for (CKoObject *node : CKoProject::instance()->lights()) {
        const auto *own = dynamic_cast<const CKoLight *>(node);
        if (!own || !CShadowRenderer::castsBeam(node) || own->luminousFlux() == 0.0f)
            continue;
        auto *light = static_cast<CEngineLight *>(node->engineObject());
        light->updateProjection();
        Mesh *volume = light->isRectangularBeam() ? static_cast<Mesh *>(m_cube) : static_cast<Mesh *>(m_cylinder);

        const QVector3D eye = camera ? camera->cameraPosition() : QVector3D();
        const bool inside = light->frustum().classify(CAabb(eye, eye)) != LightFrustum::Outside;
        // From outside, the front pass reads the back target only where the
        // volume's front faces pass the scene depth: those pixels get a
        // mark of their own in the stencil, and the back faces are stored
        // there alone, without clearing what other beams left elsewhere.
        const bool gated = m_sharedDepthStencil && !inside;
        // Exact in the back target's half floats.
        m_beamId = m_beamId % 2047 + 1;
        m_backTarget->bind();
        back->bind();
        back->setUniformValue("g_beamId", float(m_beamId));
        back->setUniformValue("g_lightWorldMat", light->worldMatrix());
        back->setUniformValue("g_lightProjectionMat", light->textureMatrix());
        back->setUniformValue("g_beamLength", m_beamLength);
        back->setUniformValue("g_beamAngle", light->beamAngle() * 0.017453292f);
        back->setUniformValue("g_bulbSize", QVector2D(light->lensWidth(), light->lensDepth()));
        volume->setProgram(back);
        gl->glDisable(GL_BLEND);
        if (gated) {
            if (++mark > 255) {
                gl->glStencilMask(0xFF);
                gl->glClear(GL_STENCIL_BUFFER_BIT);
                mark = 1;
            }
            gl->glEnable(GL_STENCIL_TEST);
            gl->glStencilMask(0xFF);
            gl->glStencilFunc(GL_ALWAYS, mark, 0xFF);
            gl->glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
            gl->glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
            gl->glDepthMask(GL_FALSE);
            gl->glEnable(GL_DEPTH_TEST);
            gl->glFrontFace(GL_CCW);
            volume->drawTransformed(light->worldMatrix(), false, 0, nullptr);
            gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            gl->glStencilFunc(GL_EQUAL, mark, 0xFF);
            gl->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
            gl->glDisable(GL_DEPTH_TEST);
        } else {
            // Only the beam's screen box is read back by its front pass.
            const QRect box = screenBox(light);
            gl->glEnable(GL_SCISSOR_TEST);
            gl->glScissor(box.x(), box.y(), box.width(), box.height());
            gl->glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            gl->glDisable(GL_SCISSOR_TEST);
            // The shared depth holds the scene: the back faces behind it
            // are the ones wanted most.
            gl->glDisable(GL_DEPTH_TEST);
        }
        gl->glFrontFace(GL_CW);
        volume->drawTransformed(light->worldMatrix(), false, 0, nullptr);
        back->release();
        gl->glDisable(GL_STENCIL_TEST);
        gl->glEnable(GL_DEPTH_TEST);

        if (inside)
            renderFrontCameraInside(light);
        else
            renderFront(light);
    }
    gl->glDepthMask(GL_TRUE);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDisable(GL_BLEND);
    gl->glFrontFace(GL_CW);
    m_insideTarget->release();
}

QRect CBeamRenderer::screenBox(CEngineLight *light) const
{
    const QRect whole(0, 0, m_size.width(), m_size.height());
    CCamera *camera = CEngine::instance()->camera();
    if (!camera)
        return whole;
    const float angle = light->beamAngle() * 0.017453292f;
    const QMatrix4x4 toClip = camera->viewProjection() * light->worldMatrix();
    float left = 1.0f, right = -1.0f, bottom = 1.0f, top = -1.0f;
    // The volume's corners as the beam's vertex stage places them.
    for (float y : {0.0f, qMin(4095.0f, m_beamLength)}) {
        const float t = std::tan(angle / 2.0f) * y;
        const float hx = qAbs(0.5f * (light->lensWidth() - 1.0f + 2.0f * t));
        const float hz = qAbs(0.5f * (light->lensDepth() - 1.0f + 2.0f * t));
        for (float sx : {-1.0f, 1.0f}) {
            for (float sz : {-1.0f, 1.0f}) {
                const QVector4D clip = toClip * QVector4D(sx * hx, y, sz * hz, 1.0f);
                // A corner behind the eye spreads over the whole screen.
                if (clip.w() <= 0.0f)
                    return whole;
                left = qMin(left, clip.x() / clip.w());
                right = qMax(right, clip.x() / clip.w());
                bottom = qMin(bottom, clip.y() / clip.w());
                top = qMax(top, clip.y() / clip.w());
            }
        }
    }
    const auto pixelX = [this](float ndc) { return int(std::floor((qBound(-1.0f, ndc, 1.0f) + 1.0f) / 2.0f * m_size.width())); };
    const auto pixelY = [this](float ndc) { return int(std::floor((qBound(-1.0f, ndc, 1.0f) + 1.0f) / 2.0f * m_size.height())); };
    return QRect(QPoint(pixelX(left) - 1, pixelY(bottom) - 1), QPoint(pixelX(right) + 1, pixelY(top) + 1)).intersected(whole);
}

bool CBeamRenderer::isThin(CEngineLight *light) const
{
    CCamera *camera = CEngine::instance()->camera();
    if (!camera)
        return false;
    // The beam is widest at its far end: the corners there as the beam's
    // vertex stage places them, across each diagonal.
    const float y = qMin(4095.0f, m_beamLength);
    const float t = std::tan(light->beamAngle() * 0.017453292f / 2.0f) * y;
    const float hx = qAbs(0.5f * (light->lensWidth() - 1.0f + 2.0f * t));
    const float hz = qAbs(0.5f * (light->lensDepth() - 1.0f + 2.0f * t));
    const QMatrix4x4 toClip = camera->viewProjection() * light->worldMatrix();
    QPointF corner[4];
    int i = 0;
    for (float sx : {-1.0f, 1.0f}) {
        for (float sz : {-1.0f, 1.0f}) {
            const QVector4D clip = toClip * QVector4D(sx * hx, y, sz * hz, 1.0f);
            if (clip.w() <= 0.0f)
                return false;
            corner[i++] = QPointF(double(clip.x() / clip.w()) * m_size.width() / 2.0,
                                  double(clip.y() / clip.w()) * m_size.height() / 2.0);
        }
    }
    const double across = qMax(QLineF(corner[0], corner[3]).length(), QLineF(corner[1], corner[2]).length());
    // The coarse grid's texels are two pixels wide: a beam of a few of them
    // at its widest could fall between them.
    return across < 8.0;
}

void CBeamRenderer::setMarchUniforms(CEngineLight *light, bool inside)
{
    CEngine *engine = CEngine::instance();
    CShader *program = engine->program(inside ? QStringLiteral("spotlightBeamFrontCamInside")
                                              : QStringLiteral("spotlightBeamFront"));
    CCamera *camera = engine->camera();
    const QMatrix4x4 view = camera ? camera->smoothedView() : QMatrix4x4();
    program->setUniformValue("g_camViewProjectionMat", camera ? camera->viewProjection() : QMatrix4x4());
    program->setUniformValue("g_camViewMat", view.inverted());
    bindFramebufferTexture(program, "g_texture0", 0, m_backTarget, GL_CLAMP_TO_BORDER, GL_NEAREST);
    program->setUniformValue("g_lightWorldMat", light->worldMatrix());
    program->setUniformValue("g_lightProjectionMat", light->textureMatrix());
    program->setUniformValue("g_lightViewProjectMat", light->viewProjection());
    program->setUniformValue("g_beamLength", m_beamLength);
    program->setUniformValue("g_beamAngle", light->beamAngle() * 0.017453292f);
    program->setUniformValue("g_bulbSize", QVector2D(light->lensWidth(), light->lensDepth()));
    program->setUniformValue("g_lightPos", light->position());
    program->setUniformValue("g_beamQuality", sampleCount(engine->quality()));
    program->setUniformValue("g_beamId", float(m_beamId));
    const QVector3D down = light->worldMatrix().mapVector(QVector3D(0.0f, -1.0f, 0.0f));
    const QVector3D looking = view.inverted().mapVector(QVector3D(0.0f, 0.0f, 1.0f));
    const float d = qBound(-1.0f, QVector3D::dotProduct(down, looking), 1.0f);
    program->setUniformValue("g_haze", (d + 2.0f) * 6.0f * engine->beamLevel());
    program->setUniformValue("g_lightColor", light->output(false, true));
    if (QOpenGLFramebufferObject *image = light->beamTextureB())
        bindFramebufferTexture(program, "g_projectedTexture", 1, image, GL_CLAMP_TO_EDGE, GL_NEAREST);
    if (QOpenGLFramebufferObject *geometry = engine->gBuffer())
        bindTexture2D(program, "g_depthTexture", 2, geometry->textures().value(0), GL_CLAMP_TO_EDGE, GL_NEAREST);
    program->setUniformValue("g_fogEnable", engine->fogEnabled());
    program->setUniformValue("g_fogMove", engine->fogMove());
    program->setUniformValue("g_fogStructure", engine->fogLevel());
    program->setUniformValue("g_fogScale", 1.0f);
    if (QOpenGLTexture *fog = engine->fogTexture())
        bindTexture3D(program, "g_fogTexture", 3, fog->textureId(), GL_REPEAT, GL_NEAREST);
    program->setUniformValue("g_shadowEnable", engine->shadowsEnabled());
    if (QOpenGLFramebufferObject *map = light->shadowMap())
        bindFramebufferTexture(program, "g_shadowTexture", 4, map, GL_CLAMP_TO_EDGE, GL_NEAREST);
}

void CBeamRenderer::marchCoarse(CShader *program, const QRect &box, const std::function<void()> &draw)
{
    QOpenGLFunctions_3_1 *gl = CEngine::instance()->gl();
    // The march costs per pixel: it runs on a quarter of them, and the
    // full-size pass only spreads its light within the beam's own outline.
    const QSize coarse = m_coarseTarget->size();
    const QRect coarseBox = QRect(QPoint(box.left() / 2 - 1, box.top() / 2 - 1),
                                  QPoint(box.right() / 2 + 1, box.bottom() / 2 + 1))
                                .intersected(QRect(QPoint(0, 0), coarse));
    m_coarseTarget->bind();
    gl->glViewport(0, 0, coarse.width(), coarse.height());
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_DEPTH_TEST);
    // The fill reads a texel round the outline: none of them may be an
    // earlier beam's.
    gl->glEnable(GL_SCISSOR_TEST);
    gl->glScissor(coarseBox.x(), coarseBox.y(), coarseBox.width(), coarseBox.height());
    gl->glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    program->setUniformValue("g_pass", 1);
    draw();
    gl->glDisable(GL_SCISSOR_TEST);
    gl->glViewport(0, 0, m_size.width(), m_size.height());
    bindFramebufferTexture(program, "g_coarseTexture", 5, m_coarseTarget, GL_CLAMP_TO_BORDER, GL_LINEAR);
    program->setUniformValue("g_pass", 2);
}

void CBeamRenderer::renderFront(CEngineLight *light)
{
    CEngine *engine = CEngine::instance();
    QOpenGLFunctions_3_1 *gl = engine->gl();
    CShader *front = engine->program(QStringLiteral("spotlightBeamFront"));
    if (!front)
        return;
    gl->glDepthMask(GL_FALSE);
    gl->glFrontFace(GL_CCW);
    front->bind();
    setMarchUniforms(light, false);
    Mesh *volume = light->isRectangularBeam() ? static_cast<Mesh *>(m_cube) : static_cast<Mesh *>(m_cylinder);
    volume->setProgram(front);
    // A small beam saves less march than the coarse pass's own draw and
    // wait cost, and a thin one could fall between the coarse texels: both
    // are marched at full size in one pass.
    const QRect box = screenBox(light);
    if (box.width() * box.height() < 96 * 96 || isThin(light))
        front->setUniformValue("g_pass", 0);
    else
        marchCoarse(front, box, [&] { volume->drawTransformed(light->worldMatrix(), false, 0, nullptr); });
    m_frontTarget->bind();
    gl->glEnable(GL_DEPTH_TEST);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_ONE, GL_ONE);
    volume->drawTransformed(light->worldMatrix(), false, 0, nullptr);
    unbindCoarse();
    front->release();
    ++m_frontsDrawn;
}

void CBeamRenderer::unbindCoarse()
{
    // The next beam draws into it.
    QOpenGLFunctions_3_1 *gl = CEngine::instance()->gl();
    gl->glActiveTexture(GL_TEXTURE5);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    gl->glActiveTexture(GL_TEXTURE0);
}

void CBeamRenderer::renderFrontCameraInside(CEngineLight *light)
{
    CEngine *engine = CEngine::instance();
    QOpenGLFunctions_3_1 *gl = engine->gl();
    CShader *inside = engine->program(QStringLiteral("spotlightBeamFrontCamInside"));
    if (!inside)
        return;
    gl->glDepthMask(GL_FALSE);
    gl->glFrontFace(GL_CCW);
    inside->bind();
    setMarchUniforms(light, true);
    // The quad lies on the near plane; the march itself stops at the scene.
    marchCoarse(inside, QRect(QPoint(0, 0), m_size), [&] { engine->drawFullScreenQuad(inside); });
    m_insideTarget->bind();
    gl->glDisable(GL_DEPTH_TEST);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_ONE, GL_ONE);
    engine->drawFullScreenQuad(inside);
    unbindCoarse();
    inside->release();
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDisable(GL_BLEND);
    ++m_insidesDrawn;
}
