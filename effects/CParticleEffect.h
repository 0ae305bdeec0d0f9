#pragma once

#include "CEffectColor.h"
#include "ParticleSystem.h"

// The particle effects share one life cycle: each frame first adds what
// starts at it, then moves everything on. The first pass over the cycle only
// simulates, so that the drawn pass begins with what the end of the cycle
// leaves behind and the loop has no seam.
class CParticleEffect : public CEffectColor
{
    Q_OBJECT
public:
    void recompute(CEffectParameter *changed) override;
    void compute() override;
    void renderFrame(int frame) override;
    int layerCount() const override { return 2; }

    // Adds the particles that start at this frame.
    virtual void spawn(int frame) = 0;

    const ParticleSystem &particleSystem() const { return m_system; }

protected:
    explicit CParticleEffect(const EffectCatalogueEntry &entry);

    ParticleSystem m_system;

private:
    int m_framesRun = 0;
};
