#include "CBeamRenderer.h"

#include "CAabb.h"
#include "CCamera.h"
#include "CEngine.h"
#include "CEngineLight.h"
#include "CKoLight.h"
#include "CKoProject.h"
#include "CShader.h"
#include "CShadowRenderer.h"
#include "GBuffer.h"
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
    // Half floats hold the beams' light as well as the eye can tell, at half
    // the bytes to clear and read that single floats cost.
    : m_frontTarget(CBeamRenderer_target(size, GL_RGBA16F, true))
    , m_insideTarget(CBeamRenderer_target(size, GL_RGBA16F, true))
    , m_cylinder(MeshCylinder::create(0.5f, 0.5f, 1.0f, 20, 2))
    , m_cube(MeshCube::create(1.0f, 1.0f, 1.0f, GL_TRIANGLES))
    , m_size(size)
{
    useDivisor(coarseDivisor(CEngine::instance()->quality()));
}

void CBeamRenderer::useDivisor(int divisor)
{
    if (divisor == m_divisor && m_coarseFront && m_coarseInside)
        return;
    m_divisor = divisor;
    m_coarseSize = coarseSize(m_size, divisor);
    delete m_coarseFront;
    delete m_coarseInside;
    // Made between passes, they leave the bindings as they were.
    QOpenGLFramebufferObjectFormat format;
    format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
    format.setTextureTarget(GL_TEXTURE_2D);
    format.setInternalTextureFormat(GL_RGBA16F);
    m_coarseFront = CEngine::makeFramebuffer(m_coarseSize, format);
    m_coarseInside = CEngine::makeFramebuffer(m_coarseSize, format);
}

CBeamRenderer::~CBeamRenderer()
{
    delete m_cylinder;
    delete m_cube;
    delete m_frontTarget;
    delete m_insideTarget;
    delete m_coarseFront;
    delete m_coarseInside;
}

int CBeamRenderer::coarseDivisor(int quality)
{
    // The march is the costliest part of a beam and haze has no sharp
    // detail: a quarter of the pixels each way is the usual trade, and the
    // full-size pass keeps the outline and the edges against the scene sharp.
    return quality >= 32 ? 2 : 4;
}

QSize CBeamRenderer::coarseSize(const QSize &size, int divisor)
{
    const int d = qMax(1, divisor);
    return QSize((size.width() + d - 1) / d, (size.height() + d - 1) / d);
}

int CBeamRenderer::sampleCount(int quality)
{
    // One sample would divide by zero in the march, a huge count stall
    // every frame.
    return quality <= 0 ? 0 : qBound(2, quality, 32);
}

std::vector<QVector4D> CBeamRenderer::volumePlanes(CEngineLight *light, float beamLength)
{
    const float length = qMin(4095.0f, beamLength);
    const float tangent = std::tan(light->beamAngle() * 0.017453292f / 2.0f);
    // A corner of the unit volume where the beam's vertex stage puts it, in
    // the light's own space: the lens end's corners lie a fraction of a unit
    // apart, and only there do they keep their precision.
    const auto corner = [&](float x, float y, float z) {
        const float across = 2.0f * tangent * y;
        return QVector3D(x * (light->lensWidth() - 1.0f + across), y, z * (light->lensDepth() - 1.0f + across));
    };
    const QVector3D middle(0.0f, length / 2.0f, 0.0f);
    std::vector<QVector4D> local;
    const auto add = [&](const QVector3D &a, const QVector3D &b, const QVector3D &c) {
        QVector3D normal = QVector3D::crossProduct(b - a, c - a);
        // Where the lens end shrinks to a point, one of a side's triangles
        // does too.
        if (normal.length() <= 1e-6f * (b - a).length() * (c - a).length())
            return;
        normal.normalize();
        float offset = -QVector3D::dotProduct(normal, a);
        if (QVector3D::dotProduct(normal, middle) + offset > 0.0f) {
            normal = -normal;
            offset = -offset;
        }
        for (const QVector4D &known : local) {
            if (QVector3D::dotProduct(known.toVector3D(), normal) > 0.99999f && qAbs(known.w() - offset) < 0.001f)
                return;
        }
        local.emplace_back(normal, offset);
    };
    add(corner(0.0f, 0.0f, 0.0f), corner(1.0f, 0.0f, 0.0f), corner(0.0f, 0.0f, 1.0f));
    add(corner(0.0f, length, 0.0f), corner(1.0f, length, 0.0f), corner(0.0f, length, 1.0f));
    if (light->isRectangularBeam()) {
        // Each side is flat: its edge along the beam and the edge across.
        for (float s : {-0.5f, 0.5f}) {
            add(corner(s, 0.0f, 0.0f), corner(s, length, 0.0f), corner(s, length, 0.5f));
            add(corner(0.0f, 0.0f, s), corner(0.0f, length, s), corner(0.5f, length, s));
        }
    } else {
        // The cylinder's sides as its mesh splits them in two triangles.
        constexpr int slices = 20;
        for (int k = 0; k < slices; ++k) {
            const float a0 = float(k) * 6.2831855f / float(slices);
            const float a1 = float(k + 1) * 6.2831855f / float(slices);
            const QVector3D near0 = corner(0.5f * std::cos(a0), 0.0f, 0.5f * std::sin(a0));
            const QVector3D near1 = corner(0.5f * std::cos(a1), 0.0f, 0.5f * std::sin(a1));
            const QVector3D far0 = corner(0.5f * std::cos(a0), length, 0.5f * std::sin(a0));
            const QVector3D far1 = corner(0.5f * std::cos(a1), length, 0.5f * std::sin(a1));
            add(near0, near1, far0);
            add(far0, near1, far1);
        }
    }
    // Planes go to world space by the inverse transpose of the light's matrix.
    const QMatrix4x4 toWorld = light->worldMatrix().inverted().transposed();
    std::vector<QVector4D> planes;
    planes.reserve(local.size());
    for (const QVector4D &plane : local) {
        const QVector4D moved = toWorld * plane;
        const float scale = moved.toVector3D().length();
        if (scale > 0.0f)
            planes.push_back(moved / scale);
    }
    return planes;
}

void CBeamRenderer::render()
{
    CEngine *engine = CEngine::instance();
    QOpenGLFunctions_3_1 *gl = engine->gl();
    m_frontsDrawn = 0;
    m_insidesDrawn = 0;
    if (!gl)
        return;
    m_frontPrepared = false;
    m_insidePrepared = false;
    useDivisor(coarseDivisor(engine->quality()));
    gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl->glEnable(GL_CULL_FACE);
    gl->glEnable(GL_DEPTH_TEST);
    if (sampleCount(engine->quality()) == 0) {
        finish();
        return;
    }
    CCamera *camera = engine->camera();
    const QVector3D eye = camera ? camera->cameraPosition() : QVector3D();
    for (CKoObject *node : CKoProject::instance()->lights()) {
        const auto *own = dynamic_cast<const CKoLight *>(node);
        if (!own || !CShadowRenderer::castsBeam(node) || own->luminousFlux() == 0.0f)
            continue;
        auto *light = static_cast<CEngineLight *>(node->engineObject());
        light->updateProjection();
        queue(light, light->frustum().classify(CAabb(eye, eye)) != LightFrustum::Outside);
    }
    fillPending();
    finish();
}

void CBeamRenderer::finish()
{
    QOpenGLFunctions_3_1 *gl = CEngine::instance()->gl();
    // A target drawn into before and not now would still show those beams.
    if (m_frontHeld && !m_frontPrepared)
        prepare(m_frontTarget);
    if (m_insideHeld && !m_insidePrepared)
        prepare(m_insideTarget);
    m_frontHeld = m_frontsDrawn > 0;
    m_insideHeld = m_insidesDrawn > 0;
    gl->glDepthMask(GL_TRUE);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDisable(GL_BLEND);
    gl->glFrontFace(GL_CW);
    m_insideTarget->release();
}

void CBeamRenderer::prepare(QOpenGLFramebufferObject *target)
{
    bool &prepared = target == m_frontTarget ? m_frontPrepared : m_insidePrepared;
    if (prepared)
        return;
    prepared = true;
    CEngine *engine = CEngine::instance();
    QOpenGLFunctions_3_1 *gl = engine->gl();
    QOpenGLFramebufferObject *sceneDepth = engine->glowBuffers() ? engine->glowBuffers()->lensBuffer() : nullptr;
    GLboolean depthMask = GL_TRUE;
    gl->glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    target->bind();
    gl->glDepthMask(GL_TRUE);
    gl->glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    // The beams round the camera are drawn without a depth test; a target
    // on the scene's own depth has it already.
    const bool ownDepth = target == m_frontTarget && !m_sceneDepthShared;
    gl->glClear(ownDepth ? GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : GL_COLOR_BUFFER_BIT);
    gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    if (sceneDepth && ownDepth) {
        gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneDepth->handle());
        gl->glBlitFramebuffer(0, 0, sceneDepth->width(), sceneDepth->height(), 0, 0, target->width(), target->height(),
                              GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    }
    gl->glDepthMask(depthMask);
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
    // A beam of a few of the coarse grid's texels at its widest could fall
    // between them.
    return across < 4.0 * m_divisor;
}

void CBeamRenderer::setMarchUniforms(CEngineLight *light, bool inside)
{
    CEngine *engine = CEngine::instance();
    CShader *program = engine->program(inside ? QStringLiteral("spotlightBeamFrontCamInside")
                                              : QStringLiteral("spotlightBeamFront"));
    CCamera *camera = engine->camera();
    const QMatrix4x4 view = camera ? camera->smoothedView() : QMatrix4x4();
    const QMatrix4x4 viewProjection = camera ? camera->viewProjection() : QMatrix4x4();
    program->setUniformValue("g_camViewProjectionMat", viewProjection);
    program->setUniformValue("g_camInverseViewProjectionMat", viewProjection.inverted());
    program->setUniformValue("g_camViewMat", view.inverted());
    const std::vector<QVector4D> planes = volumePlanes(light, m_beamLength);
    program->setUniformValueArray("g_volumePlanes", planes.data(), int(planes.size()));
    program->setUniformValue("g_volumePlaneCount", int(planes.size()));
    program->setUniformValue("g_lightWorldMat", light->worldMatrix());
    program->setUniformValue("g_lightProjectionMat", light->textureMatrix());
    program->setUniformValue("g_lightViewProjectMat", light->viewProjection());
    program->setUniformValue("g_beamLength", m_beamLength);
    program->setUniformValue("g_beamAngle", light->beamAngle() * 0.017453292f);
    program->setUniformValue("g_bulbSize", QVector2D(light->lensWidth(), light->lensDepth()));
    program->setUniformValue("g_lightPos", light->position());
    program->setUniformValue("g_beamQuality", sampleCount(engine->quality()));
    const QVector3D down = light->worldMatrix().mapVector(QVector3D(0.0f, -1.0f, 0.0f));
    const QVector3D looking = view.inverted().mapVector(QVector3D(0.0f, 0.0f, 1.0f));
    const float d = qBound(-1.0f, QVector3D::dotProduct(down, looking), 1.0f);
    program->setUniformValue("g_haze", (d + 2.0f) * 6.0f * engine->beamLevel());
    program->setUniformValue("g_lightColor", light->output(false, true));
    if (QOpenGLFramebufferObject *image = light->beamTextureB())
        bindFramebufferTexture(program, "g_projectedTexture", 1, image, GL_CLAMP_TO_EDGE, GL_NEAREST);
    if (GBuffer *geometry = engine->gBuffer())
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

void CBeamRenderer::queue(CEngineLight *light, bool inside)
{
    CEngine *engine = CEngine::instance();
    CShader *program = engine->program(inside ? QStringLiteral("spotlightBeamFrontCamInside")
                                              : QStringLiteral("spotlightBeamFront"));
    if (!program)
        return;
    // A small beam saves less march than the coarse pass costs, and a thin
    // one could fall between the coarse texels: both are marched at full
    // size in one pass.
    const QRect box = inside ? QRect(QPoint(0, 0), m_size) : screenBox(light);
    if (!m_coarseFront || !m_coarseInside || (!inside && (box.width() * box.height() < 96 * 96 || isThin(light)))) {
        m_pending.push_back(SPending{light, inside, false});
        return;
    }
    const QRect coarseBox = QRect(QPoint(box.left() / m_divisor - 1, box.top() / m_divisor - 1),
                                  QPoint(box.right() / m_divisor + 1, box.bottom() / m_divisor + 1))
                                .intersected(QRect(QPoint(0, 0), m_coarseSize));
    marchCoarse(program, light, inside, coarseBox);
    m_pending.push_back(SPending{light, inside, true});
}

void CBeamRenderer::marchCoarse(CShader *program, CEngineLight *light, bool inside, const QRect &coarseBox)
{
    CEngine *engine = CEngine::instance();
    QOpenGLFunctions_3_1 *gl = engine->gl();
    // The march costs per pixel: it runs on a fraction of them, and the
    // full-size pass only spreads its light within the beam's own outline.
    // Every beam's march goes onto one grid before any of it is read, so
    // that they draw as one, and many beams cost no more clears and changes
    // of target than a few.
    QOpenGLFramebufferObject *grid = inside ? m_coarseInside : m_coarseFront;
    bool &cleared = inside ? m_coarseInsideCleared : m_coarseFrontCleared;
    grid->bind();
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDepthMask(GL_FALSE);
    if (!cleared) {
        gl->glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        gl->glClear(GL_COLOR_BUFFER_BIT);
        gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        cleared = true;
    }
    // Light adds up where beams cross; alpha, written 1 where a march ran,
    // stays the coverage the full-size pass divides by.
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_ONE, GL_ONE);
    gl->glBlendEquationSeparate(GL_FUNC_ADD, GL_MAX);
    gl->glEnable(GL_SCISSOR_TEST);
    gl->glScissor(coarseBox.x(), coarseBox.y(), coarseBox.width(), coarseBox.height());
    gl->glViewport(0, 0, m_coarseSize.width(), m_coarseSize.height());
    program->bind();
    setMarchUniforms(light, inside);
    if (inside)
        program->setUniformValue("g_pass", 1);
    if (inside) {
        engine->drawFullScreenQuad(program);
    } else {
        gl->glFrontFace(GL_CCW);
        Mesh *volume = light->isRectangularBeam() ? static_cast<Mesh *>(m_cube) : static_cast<Mesh *>(m_cylinder);
        volume->setProgram(program);
        volume->drawTransformed(light->worldMatrix(), false, 0, nullptr);
    }
    program->release();
    gl->glBlendEquation(GL_FUNC_ADD);
    gl->glDisable(GL_BLEND);
    gl->glDisable(GL_SCISSOR_TEST);
    gl->glViewport(0, 0, m_size.width(), m_size.height());
}

void CBeamRenderer::fillPending()
{
    CEngine *engine = CEngine::instance();
    QOpenGLFunctions_3_1 *gl = engine->gl();
    gl->glViewport(0, 0, m_size.width(), m_size.height());
    gl->glDepthMask(GL_FALSE);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_ONE, GL_ONE);
    // The beams from outside first, those marched coarse, then those marched
    // here at full size; then those round the camera: one change of target
    // between them at most.
    enum Kind { Filled, Marched, Inside };
    for (Kind kind : {Filled, Marched, Inside}) {
        CShader *program = engine->program(kind == Filled   ? QStringLiteral("spotlightBeamFill")
                                           : kind == Marched ? QStringLiteral("spotlightBeamFront")
                                                             : QStringLiteral("spotlightBeamFrontCamInside"));
        bool bound = false;
        for (const SPending &beam : m_pending) {
            const Kind own = beam.inside ? Inside : (beam.coarse ? Filled : Marched);
            if (own != kind || !program)
                continue;
            if (!bound) {
                QOpenGLFramebufferObject *target = kind == Inside ? m_insideTarget : m_frontTarget;
                // The clear and the depth copy cost about as much as a
                // screen of beams: only a target a beam draws into has them.
                prepare(target);
                target->bind();
                if (kind == Inside)
                    gl->glDisable(GL_DEPTH_TEST);
                else
                    gl->glEnable(GL_DEPTH_TEST);
                gl->glFrontFace(GL_CCW);
                program->bind();
                bound = true;
            }
            if (kind == Filled) {
                program->setUniformValue("g_lightWorldMat", beam.light->worldMatrix());
                program->setUniformValue("g_beamLength", m_beamLength);
                program->setUniformValue("g_beamAngle", beam.light->beamAngle() * 0.017453292f);
                program->setUniformValue("g_bulbSize", QVector2D(beam.light->lensWidth(), beam.light->lensDepth()));
            } else {
                setMarchUniforms(beam.light, kind == Inside);
                program->setUniformValue("g_pass", beam.coarse ? 2 : 0);
            }
            if (beam.coarse)
                bindFramebufferTexture(program, "g_coarseTexture", 5, beam.inside ? m_coarseInside : m_coarseFront,
                                       GL_CLAMP_TO_BORDER, GL_LINEAR);
            // Each beam's outline takes the light of every coarse march
            // under it, its own and any crossing it: where outlines overlap
            // that light is taken once. A beam marched here adds its own.
            gl->glBlendEquation(beam.coarse ? GL_MAX : GL_FUNC_ADD);
            if (kind == Inside) {
                engine->drawFullScreenQuad(program);
                ++m_insidesDrawn;
                m_insideHeld = true;
            } else {
                Mesh *volume = beam.light->isRectangularBeam() ? static_cast<Mesh *>(m_cube)
                                                               : static_cast<Mesh *>(m_cylinder);
                volume->setProgram(program);
                volume->drawTransformed(beam.light->worldMatrix(), false, 0, nullptr);
                ++m_frontsDrawn;
                m_frontHeld = true;
            }
        }
        if (bound)
            program->release();
    }
    // The next batch's marches draw into it.
    gl->glActiveTexture(GL_TEXTURE5);
    gl->glBindTexture(GL_TEXTURE_2D, 0);
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBlendEquation(GL_FUNC_ADD);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDisable(GL_BLEND);
    m_pending.clear();
    m_coarseFrontCleared = false;
    m_coarseInsideCleared = false;
}

void CBeamRenderer::renderFront(CEngineLight *light)
{
    queue(light, false);
    fillPending();
}

void CBeamRenderer::renderFrontCameraInside(CEngineLight *light)
{
    queue(light, true);
    fillPending();
}
