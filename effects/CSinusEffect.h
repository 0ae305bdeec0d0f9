/*
 * Declares a curve whose level at a tick follows a sine, computed in valueAtTick.
 */
#pragma once

#include "CEffectCurve.h"

// A sine wave.
class CSinusEffect : public CEffectCurve
{
    Q_OBJECT
public:
    explicit CSinusEffect(EffectCatalogueEntry entry);

    static CEffect *create(EffectCatalogueEntry entry) { return new CSinusEffect(entry); }

    EffectValue valueAtTick(quint32 tick) override;
};
