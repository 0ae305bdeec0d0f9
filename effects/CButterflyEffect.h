#pragma once

#include "CEffectColor.h"

#include <QConicalGradient>

// "Butterfly": two opposite wedges turning around the centre, each a
// ramp along the palette.
class CButterflyEffect : public CEffectColor
{
    Q_OBJECT
public:
    explicit CButterflyEffect(const EffectCatalogueEntry &entry);
    ~CButterflyEffect() override;

    static CEffect *create(EffectCatalogueEntry entry) { return new CButterflyEffect(entry); }

    void buildPalette() override;
    void renderFrame(int frame) override;

    // Angle in degrees of the wedges' start edge at frame k.
    int wedgeAngle(int frame) const;

    CEffectParameter *colorWidthParameter() const { return m_colorWidth; }
    CEffectParameter *gradientParameter() const { return m_gradient; }
    CEffectParameter *clockwiseParameter() const { return m_clockwise; }

private:
    void buildGradient();

    QConicalGradient m_conical;
    CEffectParameter *m_colorWidth = nullptr;
    CEffectParameter *m_gradient = nullptr;
    CEffectParameter *m_clockwise = nullptr;
};
