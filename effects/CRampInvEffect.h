#pragma once

#include "CEffectCurve.h"

// A falling sawtooth that starts at mid level.
class CRampInvEffect : public CEffectCurve
{
    Q_OBJECT
public:
    explicit CRampInvEffect(EffectCatalogueEntry entry);

    static CEffect *create(EffectCatalogueEntry entry) { return new CRampInvEffect(entry); }

    EffectValue valueAtTick(quint32 tick) override;
};
