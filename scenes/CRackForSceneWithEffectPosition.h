#pragma once

#include "CRackForSceneWithEffect.h"

// A movement effect setting pan and tilt: the beam numbered n follows point
// n - 1, shifted along the figure by the effect's phasing plus the scene's
// phase.
class CRackForSceneWithEffectPosition : public CRackForSceneWithEffect
{
public:
    explicit CRackForSceneWithEffectPosition(CSceneLive *owner);
    CRackForSceneWithEffectPosition(const CRackForSceneWithEffectPosition &source, CSceneLive *owner);

    QString typeText() const override { return kindText(KindPosition); }
    void render(FixtureDataHash &output, qint64 positionMs, float phase) override;
    int type() const override { return KindPosition; }
    CRackForScene *clone(CSceneLive *owner) const override;
};
