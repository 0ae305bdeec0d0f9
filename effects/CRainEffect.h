/*
 * Declares the rain effect, which keeps one list of drops between computations and draws every
 * frame from it.
 */
#pragma once

#include "CEffectColor.h"
#include "ParticleSystem.h"

#include <QVector>

// "Rain": drops falling down the grid with fading trails; every frame is
// a function of its index alone.
class CRainEffect : public CEffectColor
{
    Q_OBJECT
public:
    explicit CRainEffect(const EffectCatalogueEntry &entry);
    ~CRainEffect() override;

    static CEffect *create(EffectCatalogueEntry entry) { return new CRainEffect(entry); }

    // Moves the drops only for a null parameter or the drop number; other changes just restyle
    // them.
    void recompute(CEffectParameter *changed) override;
    void compute() override;
    void renderFrame(int frame) override;
    int layerCount() const override { return 2; }

    // Refers to the live list, which placeDrops clears and refills.
    const QVector<Particle> &drops() const { return m_drops; }

    CEffectParameter *dropNumberParameter() const { return m_dropNumber; }
    CEffectParameter *dropSpeedParameter() const { return m_dropSpeed; }
    CEffectParameter *dropWidthParameter() const { return m_dropWidth; }
    CEffectParameter *dropHeightParameter() const { return m_dropHeight; }
    CEffectParameter *trailSizeParameter() const { return m_trailSize; }

private:
    void placeDrops();
    // Relies on m_drops being filled already, and rewrites every field except the start position.
    void styleDrops();

    QVector<Particle> m_drops;
    // The constructor sets these parameters before its first placeDrops, which reads them.
    CEffectParameter *m_dropNumber = nullptr;
    CEffectParameter *m_dropSpeed = nullptr;
    CEffectParameter *m_dropWidth = nullptr;
    CEffectParameter *m_dropHeight = nullptr;
    CEffectParameter *m_trailSize = nullptr;
};
