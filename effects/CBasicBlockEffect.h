#pragma once

#include "CEffect.h"

// The bare effect behind catalogue id 0: identity, duration and count, and
// nothing else.
class CBasicBlockEffect : public CEffect
{
    Q_OBJECT
public:
    explicit CBasicBlockEffect(EffectCatalogueEntry entry);
    static CEffect *create(EffectCatalogueEntry entry);
};
