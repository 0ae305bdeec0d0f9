#pragma once

#include "CEffectCurve.h"

// A fast sine whose swing grows to half the duration and shrinks after it.
class CPulseEffect : public CEffectCurve
{
    Q_OBJECT
public:
    explicit CPulseEffect(EffectCatalogueEntry entry);

    static CEffect *create(EffectCatalogueEntry entry) { return new CPulseEffect(entry); }

    EffectValue valueAtTick(quint32 tick) override;
};
