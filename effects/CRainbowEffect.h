#pragma once

#include "CEffectColor.h"

#include <QLinearGradient>

// "Rainbow": the palette laid out along a line in the direction "Angle"
// and scrolled one period per cycle.
class CRainbowEffect : public CEffectColor
{
    Q_OBJECT
public:
    explicit CRainbowEffect(const EffectCatalogueEntry &entry);
    ~CRainbowEffect() override;

    static CEffect *create(EffectCatalogueEntry entry) { return new CRainbowEffect(entry); }

    void buildPalette() override;
    void renderFrame(int frame) override;

    CEffectParameter *colorWidthParameter() const { return m_colorWidth; }
    CEffectParameter *angleParameter() const { return m_angle; }
    CEffectParameter *gradientParameter() const { return m_gradient; }

private:
    QLinearGradient m_linear;
    CEffectParameter *m_colorWidth = nullptr;
    CEffectParameter *m_angle = nullptr;
    CEffectParameter *m_gradient = nullptr;
};
