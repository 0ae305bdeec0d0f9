#pragma once

#include "CEffectColor.h"

#include <QConicalGradient>

// "Spiral": a conical gradient drawn ring by ring, each ring turned a
// little further than the one inside it, so that the arms curl.
class CSpiralEffect : public CEffectColor
{
    Q_OBJECT
public:
    explicit CSpiralEffect(const EffectCatalogueEntry &entry);
    ~CSpiralEffect() override;

    static CEffect *create(EffectCatalogueEntry entry) { return new CSpiralEffect(entry); }

    void buildPalette() override;
    void renderFrame(int frame) override;

    CEffectParameter *radiusParameter() const { return m_radius; }
    CEffectParameter *armCountParameter() const { return m_arms; }
    CEffectParameter *gradientParameter() const { return m_gradient; }

private:
    void buildGradient();

    QConicalGradient m_conical;
    CEffectParameter *m_radius = nullptr;
    CEffectParameter *m_arms = nullptr;
    CEffectParameter *m_gradient = nullptr;
};
