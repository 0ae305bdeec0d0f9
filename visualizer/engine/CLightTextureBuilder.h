#pragma once

#include <memory>

class CEngineLight;
class QOpenGLFramebufferObject;

// What each spot light's lens projects, redrawn at the start of a frame for
// the lights whose inputs changed: the aperture (intensity profile, iris,
// shutter blades), the gobo wheels multiplied in, and the prism's copies.
class CLightTextureBuilder
{
public:
    static constexpr int TextureSize = 128;

    CLightTextureBuilder();
    ~CLightTextureBuilder();

    CLightTextureBuilder(const CLightTextureBuilder &) = delete;
    CLightTextureBuilder &operator=(const CLightTextureBuilder &) = delete;

    // Every light of the project that is not off. Needs the engine's context
    // current; leaves the viewport at the render size and additive blending.
    void update();
    // Each step answers whether it drew.
    bool renderAperture(CEngineLight *light);
    bool renderGobos(CEngineLight *light);
    bool applyPrism(CEngineLight *light);

    bool forceAll() const { return m_forceAll; }
    void setForceAll(bool force) { m_forceAll = force; }
    // The steps drawn since the builder was made.
    int apertureDraws() const { return m_apertureDraws; }
    int goboDraws() const { return m_goboDraws; }
    int prismDraws() const { return m_prismDraws; }

private:
    bool m_forceAll = true;
    std::unique_ptr<QOpenGLFramebufferObject> m_scratch;
    int m_apertureDraws = 0;
    int m_goboDraws = 0;
    int m_prismDraws = 0;
};
