#pragma once

#include "CSparklesEffect.h"

// "Tube": the sparkles drawn as columns over the whole grid height.
class CTubeEffect : public CSparklesEffect
{
    Q_OBJECT
public:
    explicit CTubeEffect(const EffectCatalogueEntry &entry);
    ~CTubeEffect() override;

    static CEffect *create(EffectCatalogueEntry entry) { return new CTubeEffect(entry); }

    void spawn(int frame) override;
};
