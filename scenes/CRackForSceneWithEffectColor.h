#pragma once

#include "CRackForSceneWithEffect.h"

// Lays a pixel effect's colours over its beams: the beam numbered n takes
// pixel n - 1 of the effect's row.
class CRackForSceneWithEffectColor : public CRackForSceneWithEffect
{
public:
    explicit CRackForSceneWithEffectColor(CSceneLive *owner);
    CRackForSceneWithEffectColor(const CRackForSceneWithEffectColor &source, CSceneLive *owner);

    QString typeText() const override { return kindText(KindColor); }
    void render(FixtureDataHash &output, qint64 positionMs, float phase) override;
    int type() const override { return KindColor; }
    CRackForScene *clone(CSceneLive *owner) const override;

protected:
    // The pixel of the beam numbered n; the colour kind blends it over the
    // beam's colour, the value kind drives its features with its level.
    virtual void writePixel(FixtureDataHash &output, CFixtureBeam *beam, CEffectColor &effect, float t, quint32 x);
};
