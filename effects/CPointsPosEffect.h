#pragma once

#include "CEffectPosition.h"

// Holds each point for an equal share of the cycle, without travelling between them.
class CPointsPosEffect : public CEffectPosition
{
    Q_OBJECT
public:
    explicit CPointsPosEffect(EffectCatalogueEntry entry);
    static CEffect *create(EffectCatalogueEntry entry);

    EffectValue valueAtTick(quint32 tick) override;
    bool isInterpolated() const override;
    bool mirrorHalfCycle() const override { return false; }
};
