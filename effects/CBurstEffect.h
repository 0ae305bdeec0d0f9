#pragma once

#include "CEffectColor.h"

// "Burst": rings of the whole palette spreading out from the centre, one
// ring period ("Color Width" pixels) per cycle.
class CBurstEffect : public CEffectColor
{
    Q_OBJECT
public:
    explicit CBurstEffect(const EffectCatalogueEntry &entry);
    ~CBurstEffect() override;

    static CEffect *create(EffectCatalogueEntry entry) { return new CBurstEffect(entry); }

    void buildPalette() override;
    void renderFrame(int frame) override;

    CEffectParameter *colorWidthParameter() const { return m_colorWidth; }
    CEffectParameter *gradientParameter() const { return m_gradient; }

private:
    CEffectParameter *m_colorWidth = nullptr;
    CEffectParameter *m_gradient = nullptr;
};
