#pragma once

#include "CEffectCurve.h"

// A tangent wave, running into the clamp on both sides.
class CTangeantEffect : public CEffectCurve
{
    Q_OBJECT
public:
    explicit CTangeantEffect(EffectCatalogueEntry entry);

    static CEffect *create(EffectCatalogueEntry entry) { return new CTangeantEffect(entry); }

    EffectValue valueAtTick(quint32 tick) override;
};
