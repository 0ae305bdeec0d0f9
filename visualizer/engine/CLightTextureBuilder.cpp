/*
 * Renders, per light, a small aperture picture into beam texture A, then copies it into beam
 * texture B and multiplies the light's wheel slots over it. A light with more than one prism facet
 * has B rewritten through a scratch buffer. The order matters: the gobo step reads A, and the
 * prism step reads and replaces what the gobo step left in B. Change tests on the light decide
 * whether the first two steps draw, a dirty flag decides the third, and m_forceAll overrides all
 * three for one update.
 */
#include "CLightTextureBuilder.h"

#include "CEngine.h"
#include "CEngineLight.h"
#include "CKoLight.h"
#include "CKoProject.h"
#include "CShader.h"

#include "CFPXWheelImage.h"

#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions_3_1>
#include <QOpenGLTexture>
#include <QVector2D>
#include <QVector4D>

namespace {

// The switches are floats because they go to the shader as float uniforms, 1 for on and 0 for off.
struct CLightTextureBuilder_BeamType
{
    float useIris;
    float useFrames;
    float framesResFactor;
};

// Types 5, 6 and 8 have frames but no iris, and type 7 has neither. An unlisted type, say 9, gets
// both with a resolution factor of 0.
CLightTextureBuilder_BeamType CLightTextureBuilder_beamType(int type)
{
    switch (type) {
    case 0: return {1, 1, 0.01f};
    case 1: return {1, 1, 0.0625f};
    case 2:
    case 4: return {1, 1, 0.09375f};
    case 3: return {1, 1, 0.109375f};
    case 5:
    case 6: return {0, 1, 0.078125f};
    case 7: return {0, 0, 0};
    case 8: return {0, 1, 0.09375f};
    default: return {1, 1, 0};
    }
}

// Dark or drawn as a point light: nothing projects.
bool CLightTextureBuilder_isOff(const CKoLight *own, CEngineLight *light)
{
    // A project object that is no CKoLight, or has no engine light, arrives here as null after the
    // cast and counts as off.
    return !own || !light || own->enabled() == 0 || light->isDark();
}

} // namespace

CLightTextureBuilder::CLightTextureBuilder() = default;

// Defined here, where QOpenGLFramebufferObject is a complete type; the header only
// forward-declares it, and the unique_ptr needs the full type to delete it.
CLightTextureBuilder::~CLightTextureBuilder() = default;

void CLightTextureBuilder::update()
{
    CEngine *engine = CEngine::instance();
    QOpenGLFunctions_3_1 *gl = engine->gl();
    // Leaving here keeps m_forceAll set, so a forced redraw waits for the first call that has GL
    // functions.
    if (!gl)
        return;
    gl->glViewport(0, 0, TextureSize, TextureSize);
    gl->glDisable(GL_DEPTH_TEST);
    QList<CEngineLight *> lights;
    for (CKoObject *object : CKoProject::instance()->lights()) {
        auto *light = dynamic_cast<CEngineLight *>(object->engineObject());
        if (!CLightTextureBuilder_isOff(dynamic_cast<const CKoLight *>(object), light))
            lights << light;
    }
    for (CEngineLight *light : qAsConst(lights))
        renderAperture(light);
    for (CEngineLight *light : qAsConst(lights))
        renderGobos(light);
    // The wheel flags are cleared only after the gobo loop has passed over every collected light.
    for (CEngineLight *light : qAsConst(lights)) {
        for (const auto &wheel : light->ownWheels())
            wheel.second->changed = false;
    }
    for (CEngineLight *light : qAsConst(lights)) {
        // renderGobos sets this flag whenever it draws, so a rebuilt image gets its prism in the
        // same update.
        if (light->prismDirty() || m_forceAll) {
            applyPrism(light);
            light->setPrismDirty(false);
        }
    }
    // The steps shrink the viewport to the texture size and the gobo step leaves a multiplying
    // blend function; both are put back for the drawing that follows.
    gl->glViewport(0, 0, int(engine->renderWidth()), int(engine->renderHeight()));
    gl->glBlendFunc(GL_ONE, GL_ONE);
    m_forceAll = false;
}

// beamShapeChanged() stands before m_forceAll in the test, so it runs, and stores the inputs, on a
// forced draw too.
bool CLightTextureBuilder::renderAperture(CEngineLight *light)
{
    const auto *own = light ? dynamic_cast<const CKoLight *>(light->model()) : nullptr;
    if (!own)
        return false;
    // The test also keeps the inputs for the next call.
    if (!light->beamShapeChanged() && !m_forceAll)
        return false;
    CEngine *engine = CEngine::instance();
    CShader *program = engine->program(QStringLiteral("spotlightTexture"));
    QOpenGLFramebufferObject *aperture = light->beamTextureA();
    QOpenGLFunctions_3_1 *gl = engine->gl();
    // bind() is tested last, so a missing buffer returns without leaving the program bound.
    if (!program || !aperture || !gl || !program->bind())
        return false;
    aperture->bind();
    gl->glViewport(0, 0, TextureSize, TextureSize);
    gl->glDisable(GL_BLEND);
    const CLightTextureBuilder_BeamType beam = CLightTextureBuilder_beamType(own->kindCode());
    const float *a = own->frameADepths();
    const float *b = own->frameBDepths();
    program->setUniformValue("g_Iris", light->iris());
    program->setUniformValue("g_IntensityType", own->secondKindCode());
    program->setUniformValue("g_FrameADepths", QVector4D(a[0], a[1], a[2], a[3]));
    program->setUniformValue("g_FrameBDepths", QVector4D(b[0], b[1], b[2], b[3]));
    program->setUniformValue("g_FramesAngle", own->framesAngle());
    program->setUniformValue("g_BulbSize", QVector2D(light->lensWidth(), light->lensWidth()));
    program->setUniformValue("g_UseIris", beam.useIris);
    program->setUniformValue("g_UseFrames", beam.useFrames);
    program->setUniformValue("g_FramesResFactor", beam.framesResFactor);
    gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl->glClear(GL_COLOR_BUFFER_BIT);
    engine->drawFullScreenQuad(program);
    program->release();
    aperture->release();
    ++m_apertureDraws;
    return true;
}

bool CLightTextureBuilder::renderGobos(CEngineLight *light)
{
    if (!light || (!light->beamImageChanged() && !m_forceAll))
        return false;
    CEngine *engine = CEngine::instance();
    QOpenGLFramebufferObject *aperture = light->beamTextureA();
    QOpenGLFramebufferObject *image = light->beamTextureB();
    QOpenGLFunctions_3_1 *gl = engine->gl();
    if (!aperture || !image || !gl)
        return false;
    image->bind();
    gl->glViewport(0, 0, TextureSize, TextureSize);
    gl->glDisable(GL_BLEND);
    // Drawn with blending off, the aperture replaces whatever B held, including prism copies from
    // an earlier frame.
    engine->drawTexture(aperture->texture(), QMatrix4x4());
    gl->glEnable(GL_BLEND);
    // The result is source times destination: a gobo value of 0.5 over an aperture value of 0.4
    // gives 0.2, and what the aperture left black stays black.
    gl->glBlendFunc(GL_DST_COLOR, GL_ZERO);
    for (const auto &wheel : light->ownWheels()) {
        const CFPXWheelImage *strip = wheel.first;
        // Skipping an empty strip also keeps the scale below from dividing by zero.
        if (!strip || strip->slotCount() == 0)
            continue;
        // The key is the strip's address, so lights that use the same wheel image ask for the same
        // texture.
        QOpenGLTexture *texture =
            engine->textureFromImage(QStringLiteral("wheel:%1").arg(quintptr(strip)), strip->strip());
        // The calls apply to a point in reverse order: spin about the slot's centre, shrink to one
        // slot's width, then shift along the strip. With 8 slots at position 90 and no spin, x
        // from 0 to 1 becomes 0 to 0.125 and then 0.25 to 0.375, the third slot. Spinning after
        // the shrink would skew the picture.
        QMatrix4x4 place;
        place.translate(float(wheel.second->position() / 360.0), 0.0f, 0.0f);
        place.scale(1.0f / float(strip->slotCount()), 1.0f, 1.0f);
        place.translate(0.5f, 0.5f, 0.0f);
        place.rotate(float(wheel.second->spinAngle()), 0.0f, 0.0f, 1.0f);
        place.translate(-0.5f, -0.5f, 0.0f);
        engine->drawTexture(texture->textureId(), place);
    }
    gl->glDisable(GL_BLEND);
    image->release();
    // B now holds the plain image, so the prism has to be applied to it again.
    light->setPrismDirty(true);
    light->setBeamTexturePending(false);
    ++m_goboDraws;
    return true;
}

bool CLightTextureBuilder::applyPrism(CEngineLight *light)
{
    // With one facet or none, B stays as the gobo step made it.
    if (!light || light->prismFacets() <= 1)
        return false;
    CEngine *engine = CEngine::instance();
    CShader *program = engine->program(QStringLiteral("spotlightFocusTexture"));
    QOpenGLFramebufferObject *image = light->beamTextureB();
    QOpenGLFunctions_3_1 *gl = engine->gl();
    if (!program || !image || !gl || !program->bind())
        return false;
    // Made at the first prism and kept for later ones; a single buffer serves all lights because
    // each call finishes with it before returning.
    if (!m_scratch)
        m_scratch = std::make_unique<QOpenGLFramebufferObject>(TextureSize, TextureSize,
                                                               QOpenGLFramebufferObject::NoAttachment,
                                                               GL_TEXTURE_2D, GL_RGBA8);
    gl->glViewport(0, 0, TextureSize, TextureSize);
    gl->glDisable(GL_BLEND);
    gl->glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // A texture must not be sampled while it is being drawn into, so source and target differ in
    // each pass.
    const auto pass = [&](QOpenGLFramebufferObject *from, QOpenGLFramebufferObject *into, int facets) {
        into->bind();
        gl->glClear(GL_COLOR_BUFFER_BIT);
        bindTexture2D(program, "g_BeamTexture", 0, from->texture(), GL_CLAMP_TO_EDGE, GL_LINEAR);
        program->setUniformValue("g_Focus", QVector2D(0.0f, 0.0f));
        program->setUniformValue("g_PrismFacet", facets);
        // Degrees to radians: 90 becomes about 1.5708.
        program->setUniformValue("g_PrismRotation", light->prismRotation() * 0.017453292f);
        engine->drawFullScreenQuad(program);
        into->release();
    };
    pass(image, m_scratch.get(), light->prismFacets());
    // The second pass, with a facet count of 0, brings the result back, so B holds the final image
    // with or without a prism.
    pass(m_scratch.get(), image, 0);
    program->release();
    ++m_prismDraws;
    return true;
}
