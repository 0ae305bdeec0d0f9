#pragma once

#include "CChaserRunnerEffect.h"

// Two mirrored runs travel from both ends towards the middle.
class CChaserType3Effect : public CChaserRunnerEffect
{
    Q_OBJECT
public:
    explicit CChaserType3Effect(EffectCatalogueEntry entry);
    static CEffect *create(EffectCatalogueEntry entry);
};
