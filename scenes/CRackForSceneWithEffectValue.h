#pragma once

#include "CRackForSceneWithEffectAndPreset.h"
#include "CRackForSceneWithEffectColor.h"

// A pixel value effect driving features: the red level of the beam's pixel
// is the features' level.
class CRackForSceneWithEffectValue : public CRackForSceneWithEffectColor, public CRackForSceneWithEffectAndPreset
{
public:
    explicit CRackForSceneWithEffectValue(CSceneLive *owner);
    CRackForSceneWithEffectValue(const CRackForSceneWithEffectValue &source, CSceneLive *owner);

    QString typeText() const override { return kindText(KindValue); }
    int type() const override { return KindValue; }
    CRackForScene *clone(CSceneLive *owner) const override;

protected:
    void writePixel(FixtureDataHash &output, CFixtureBeam *beam, CEffectColor &effect, float t, quint32 x) override;
    bool readChild(QXmlStreamReader &reader) override;
    bool writeBeforeBeams(QXmlStreamWriter &writer) override;
};
