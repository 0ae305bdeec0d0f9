#pragma once

class CEngineLight;
class CKoObject;

// Each lit beam's shadow map: the scene seen from the light, keeping per
// texel the light clip z of the nearest surface (0 for none). A map is drawn
// again only when its light moved or the scene changed.
class CShadowRenderer
{
public:
    // Every qualifying light of the project; the engine's context is current.
    void render();
    // False when the old map still holds.
    bool renderLight(CEngineLight *light);

    // Whether the light's beam is drawn at all: a lit beam light of a visible
    // fixture.
    static bool castsBeam(const CKoObject *lightNode);

    // Maps drawn since the renderer was made.
    int mapsDrawn() const { return m_mapsDrawn; }

private:
    int m_mapsDrawn = 0;
};
