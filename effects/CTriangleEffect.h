#pragma once

#include "CEffectCurve.h"

// A triangle wave that starts at mid level, falling first.
class CTriangleEffect : public CEffectCurve
{
    Q_OBJECT
public:
    explicit CTriangleEffect(EffectCatalogueEntry entry);

    static CEffect *create(EffectCatalogueEntry entry) { return new CTriangleEffect(entry); }

    EffectValue valueAtTick(quint32 tick) override;
};
