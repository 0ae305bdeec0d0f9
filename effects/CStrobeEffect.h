#pragma once

#include "CEffectCurve.h"

// Rate flashes per second of Size / 2, Phase wide, Offset between them.
class CStrobeEffect : public CEffectCurve
{
    Q_OBJECT
public:
    explicit CStrobeEffect(EffectCatalogueEntry entry);

    static CEffect *create(EffectCatalogueEntry entry) { return new CStrobeEffect(entry); }

    EffectValue valueAtTick(quint32 tick) override;
};
