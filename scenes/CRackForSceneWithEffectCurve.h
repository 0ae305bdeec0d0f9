#pragma once

#include "CRackForSceneWithEffect.h"
#include "CRackForSceneWithEffectAndPreset.h"

// A curve driving features, each index shifted along the curve by the
// effect's phasing plus the scene's phase.
class CRackForSceneWithEffectCurve : public CRackForSceneWithEffect, public CRackForSceneWithEffectAndPreset
{
public:
    explicit CRackForSceneWithEffectCurve(CSceneLive *owner);
    CRackForSceneWithEffectCurve(const CRackForSceneWithEffectCurve &source, CSceneLive *owner);

    QString typeText() const override { return kindText(KindCurve); }
    void render(FixtureDataHash &output, qint64 positionMs, float phase) override;
    int type() const override { return KindCurve; }
    CRackForScene *clone(CSceneLive *owner) const override;

protected:
    bool readChild(QXmlStreamReader &reader) override;
    bool writeBeforeBeams(QXmlStreamWriter &writer) override;
};
