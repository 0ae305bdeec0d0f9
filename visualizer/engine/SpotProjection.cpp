#include "SpotProjection.h"

#include "CAabb.h"
#include "CCamera.h"
#include "CEngine.h"
#include "CEngineLight.h"
#include "CKoLight.h"
#include "CKoProject.h"
#include "CShader.h"
#include "CShadowRenderer.h"
#include "GBuffer.h"
#include "LightFrustum.h"
#include "Mesh.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_1>
#include <QtMath>

#include <cmath>

int renderSpotProjection(Mesh *pyramid)
{
    CEngine *engine = CEngine::instance();
    QOpenGLFunctions_3_1 *gl = engine->gl();
    CShader *program = engine->program(QStringLiteral("spotlightProjection"));
    CCamera *camera = engine->camera();
    GBuffer *geometry = engine->gBuffer();
    if (!gl || !program || !camera || !geometry || !pyramid || !program->bind())
        return 0;
    gl->glDepthMask(GL_FALSE);
    gl->glDepthFunc(GL_LEQUAL);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_ONE, GL_ONE);
    const QVector<GLuint> textures = geometry->textures();
    program->setUniformValue("g_invertViewProjMat", camera->viewProjection().inverted());
    program->setUniformValue("g_invertViewMat", camera->smoothedView().inverted());
    bindTexture2D(program, "g_depthTexture", 0, textures.value(0), GL_CLAMP_TO_EDGE, GL_NEAREST);
    bindTexture2D(program, "g_normalTexture", 1, textures.value(1), GL_CLAMP_TO_EDGE, GL_NEAREST);
    bindTexture2D(program, "g_albedoTexture", 2, textures.value(2), GL_CLAMP_TO_EDGE, GL_NEAREST);
    program->setUniformValue("g_shadowEnable", engine->shadowsEnabled());
    pyramid->setProgram(program);
    int drawn = 0;
    for (CKoObject *node : CKoProject::instance()->lights()) {
        const auto *own = dynamic_cast<const CKoLight *>(node);
        if (!own || !CShadowRenderer::castsBeam(node) || own->luminousFlux() == 0.0f)
            continue;
        renderSpotLight(pyramid, static_cast<CEngineLight *>(node->engineObject()));
        ++drawn;
    }
    program->release();
    gl->glDisable(GL_DEPTH_TEST);
    gl->glDepthMask(GL_TRUE);
    gl->glFrontFace(GL_CW);
    gl->glActiveTexture(GL_TEXTURE0);
    return drawn;
}

void renderSpotLight(Mesh *pyramid, CEngineLight *light)
{
    CEngine *engine = CEngine::instance();
    QOpenGLFunctions_3_1 *gl = engine->gl();
    QOpenGLShaderProgram *program = pyramid->program();
    light->updateProjection();
    const float t = std::tan(qDegreesToRadians(light->beamAngle()) / 2.0f);
    const float nearClip = light->lensWidth() * 0.5f / qMax(t, 1e-6f);
    QMatrix4x4 model = light->worldMatrix();
    model.translate(0.0f, -nearClip, 0.0f);
    model.scale(20000.0f * t, 20000.0f, 20000.0f * t);
    program->setUniformValue("g_lightTextureMat", light->textureMatrix());
    if (QOpenGLFramebufferObject *image = light->beamTextureB())
        bindFramebufferTexture(program, "g_lightTexture", 4, image, GL_CLAMP_TO_BORDER, GL_LINEAR);
    // Depths blended between texels shadow nothing more truly than the
    // nearest one does.
    if (QOpenGLFramebufferObject *map = light->shadowMap())
        bindFramebufferTexture(program, "g_shadowTexture", 5, map, GL_CLAMP_TO_EDGE, GL_NEAREST);
    program->setUniformValue("g_nearClip", nearClip);
    program->setUniformValue("g_lightPos", light->position());
    program->setUniformValue("g_lightColor", light->output(false, false));
    // From inside the frustum only the pyramid's far side is in front of the
    // camera: draw the faces turned away instead.
    CCamera *camera = engine->camera();
    const QVector3D eye = camera ? camera->cameraPosition() : QVector3D();
    const bool inside = light->frustum().classify(CAabb(eye, eye)) != LightFrustum::Outside;
    gl->glFrontFace(inside ? GL_CCW : GL_CW);
    // From outside, a surface in front of the pyramid's near side lies
    // outside the frustum and would only sample the picture's black border:
    // the scene depth rejects it before any shading. Most of the pyramid's
    // 20000 units lie behind the walls.
    if (inside)
        gl->glDisable(GL_DEPTH_TEST);
    else
        gl->glEnable(GL_DEPTH_TEST);
    pyramid->drawTransformed(model, false, 0, nullptr);
}
