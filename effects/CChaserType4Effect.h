#pragma once

#include "CChaserRunnerEffect.h"

// Two mirrored runs; one way they travel from the middle outwards.
class CChaserType4Effect : public CChaserRunnerEffect
{
    Q_OBJECT
public:
    explicit CChaserType4Effect(EffectCatalogueEntry entry);
    static CEffect *create(EffectCatalogueEntry entry);
};
