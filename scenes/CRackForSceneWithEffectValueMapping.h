#pragma once

#include "CRackForSceneWithEffectAndPreset.h"
#include "CRackForSceneWithEffectMapping.h"

// A mapping value effect driving features: the red level of the pixel under
// the beam is the features' level.
class CRackForSceneWithEffectValueMapping : public CRackForSceneWithEffectMapping,
                                            public CRackForSceneWithEffectAndPreset
{
public:
    explicit CRackForSceneWithEffectValueMapping(CSceneLive *owner);
    CRackForSceneWithEffectValueMapping(const CRackForSceneWithEffectValueMapping &source, CSceneLive *owner);

    QString typeText() const override { return kindText(KindValueMapping); }
    int type() const override { return KindValueMapping; }
    CRackForScene *clone(CSceneLive *owner) const override;

protected:
    void writePixel(FixtureDataHash &output, CFixtureBeam *beam, CEffectColor &effect, float t, quint32 x,
                    quint32 y) override;
    bool readChild(QXmlStreamReader &reader) override;
    bool writeBeforeBeams(QXmlStreamWriter &writer) override;
};
