#pragma once

#include "CEffectChaser.h"

// The beams fill up one after another from the first, then empty from the
// first.
class CChaserType2Effect : public CEffectChaser
{
    Q_OBJECT
public:
    explicit CChaserType2Effect(EffectCatalogueEntry entry);
    static CEffect *create(EffectCatalogueEntry entry);

    int naturalStepCount() const override;
    EffectValue valueAtTick(quint32 tick) override;
};
