#pragma once

#include "CEffectCurve.h"

// The cube of a sine wave: sharper peaks, longer rests at mid level.
class CSinus3Effect : public CEffectCurve
{
    Q_OBJECT
public:
    explicit CSinus3Effect(EffectCatalogueEntry entry);

    static CEffect *create(EffectCatalogueEntry entry) { return new CSinus3Effect(entry); }

    EffectValue valueAtTick(quint32 tick) override;
};
