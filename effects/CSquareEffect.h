#pragma once

#include "CEffectCurve.h"

// A square wave of Rate half-periods per cycle, high first.
class CSquareEffect : public CEffectCurve
{
    Q_OBJECT
public:
    explicit CSquareEffect(EffectCatalogueEntry entry);

    static CEffect *create(EffectCatalogueEntry entry) { return new CSquareEffect(entry); }

    EffectValue valueAtTick(quint32 tick) override;
};
