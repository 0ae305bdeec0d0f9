#pragma once

#include "CEffectPosition.h"

// An open polyline travelled forth and back.
class CLinePosEffect : public CEffectPosition
{
    Q_OBJECT
public:
    explicit CLinePosEffect(EffectCatalogueEntry entry);
    static CEffect *create(EffectCatalogueEntry entry);

    EffectValue valueAtTick(quint32 tick) override;
    bool mirrorHalfCycle() const override { return true; }
};
