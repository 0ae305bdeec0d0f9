#pragma once

#include "CEffectCurve.h"

// A rising sawtooth that starts at mid level.
class CRampEffect : public CEffectCurve
{
    Q_OBJECT
public:
    explicit CRampEffect(EffectCatalogueEntry entry);

    static CEffect *create(EffectCatalogueEntry entry) { return new CRampEffect(entry); }

    EffectValue valueAtTick(quint32 tick) override;
};
