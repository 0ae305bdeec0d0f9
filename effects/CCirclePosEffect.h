#pragma once

#include "CEffectPosition.h"

// A closed curve of circular arcs through the points.
class CCirclePosEffect : public CEffectPosition
{
    Q_OBJECT
public:
    explicit CCirclePosEffect(EffectCatalogueEntry entry);
    static CEffect *create(EffectCatalogueEntry entry);

    EffectValue valueAtTick(quint32 tick) override;
    bool mirrorHalfCycle() const override { return true; }
};
