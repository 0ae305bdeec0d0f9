#pragma once

#include "CChaserRunnerEffect.h"

// A run travels from the first beam to the last, one way or back and forth.
class CChaserType1Effect : public CChaserRunnerEffect
{
    Q_OBJECT
public:
    explicit CChaserType1Effect(EffectCatalogueEntry entry);
    static CEffect *create(EffectCatalogueEntry entry);
};
