#pragma once

#include "CEffectPosition.h"

// A closed polygon, every side an equal share of the cycle.
class CPolygonPosEffect : public CEffectPosition
{
    Q_OBJECT
public:
    explicit CPolygonPosEffect(EffectCatalogueEntry entry);
    static CEffect *create(EffectCatalogueEntry entry);

    EffectValue valueAtTick(quint32 tick) override;
    bool mirrorHalfCycle() const override { return true; }
};
