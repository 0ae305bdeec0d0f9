/*
 * Redraws the shadow maps of the project's beam lights. render sets the state the maps share, lets
 * castsBeam pick the lights, and hands each one to renderLight, which returns early if the map
 * still holds and otherwise clears it and draws the objects the light's frustum reaches.
 * renderLight sets neither viewport nor depth test, so it depends on what render set before it.
 */
#include "CShadowRenderer.h"

#include "CAabb.h"
#include "CEngine.h"
#include "CEngineLight.h"
#include "CKoFixture.h"
#include "CKoLight.h"
#include "CKoProject.h"
#include "CShader.h"
#include "LightFrustum.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_1>

// The cast of the engine object to CEngineLight here is what makes the static_cast in render
// valid.
bool CShadowRenderer::castsBeam(const CKoObject *lightNode)
{
    const auto *light = dynamic_cast<const CKoLight *>(lightNode);
    const auto *engineLight = light ? dynamic_cast<const CEngineLight *>(light->engineObject()) : nullptr;
    if (!engineLight || light->enabled() != 1 || engineLight->isDark())
        return false;
    const CKoObject *fixture = light->ownerFixture();
    // With no recorded owner, climb to the nearest fixture above the light; if there is none, the
    // topmost ancestor's visibility decides.
    if (!fixture) {
        fixture = light;
        while (fixture->parent() && !dynamic_cast<const CKoFixture *>(fixture))
            fixture = fixture->parent();
    }
    return fixture->isVisibleInTree();
}

void CShadowRenderer::render()
{
    CEngine *engine = CEngine::instance();
    QOpenGLFunctions_3_1 *gl = engine->gl();
    if (!gl)
        return;
    gl->glViewport(0, 0, 256, 256);
    gl->glEnable(GL_DEPTH_TEST);
    gl->glFrontFace(GL_CW);
    for (CKoObject *node : CKoProject::instance()->lights()) {
        if (castsBeam(node))
            renderLight(static_cast<CEngineLight *>(node->engineObject()));
    }
    gl->glViewport(0, 0, int(engine->renderWidth()), int(engine->renderHeight()));
}

bool CShadowRenderer::renderLight(CEngineLight *light)
{
    CEngine *engine = CEngine::instance();
    QOpenGLFunctions_3_1 *gl = engine->gl();
    CShader *shadow = engine->program(QStringLiteral("shadow"));
    // Called before the scene test, so the projection is brought up to date even when both have
    // changed.
    const bool moved = light->updateProjection();
    if (!moved && !engine->isSceneChanged())
        return false;
    QOpenGLFramebufferObject *map = light->shadowMap();
    if (!gl || !shadow || !map)
        return false;
    map->bind();
    gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    shadow->bind();
    shadow->setUniformValue("g_lightViewProjectMat", light->viewProjection());
    const CKoObject *lamp = light->model() ? light->model()->parent() : nullptr;
    const CKoObject *holder = lamp ? lamp->parent() : nullptr;
    for (CKoObject *node : CKoProject::instance()->objects3D()) {
        // The lamp and its holder surround the light and would block its beam at the source.
        if (node == lamp || node == holder)
            continue;
        auto *object = dynamic_cast<CEngineObject3D *>(node->engineObject());
        if (!object)
            continue;
        if (light->frustum().classify(object->computeBounds(false, true)) == LightFrustum::Outside)
            continue;
        object->drawWithMaterial(shadow, false, nullptr);
    }
    shadow->release();
    map->release();
    ++m_mapsDrawn;
    return true;
}
