/*
 * A colour effect with one parameter of its own that overrides the step count and the drawing and
 * keeps one value between frames.
 */
#pragma once

#include "CEffectColor.h"

// "Sweep": one palette colour after the other sweeps across the grid.
class CSweepEffect : public CEffectColor
{
    Q_OBJECT
public:
    explicit CSweepEffect(const EffectCatalogueEntry &entry);
    ~CSweepEffect() override;

    static CEffect *create(EffectCatalogueEntry entry) { return new CSweepEffect(entry); }

    int naturalStepCount() const override;
    int frameCount() const override;
    void renderFrame(int frame) override;

    CEffectParameter *directionChangeParameter() const { return m_directionChange; }

private:
    CEffectParameter *m_directionChange = nullptr;
    // Set at the first frame of a colour's step and reused for the rest of it; 0 leaves the image
    // unturned.
    qint32 m_quarterTurns = 0;
};
