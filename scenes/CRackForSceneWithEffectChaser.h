#pragma once

#include "CRackForSceneWithEffect.h"
#include "CRackForSceneWithEffectAndPreset.h"

// A chaser driving features: index n - 1 of the chaser's levels is the level of
// the beam numbered n.
class CRackForSceneWithEffectChaser : public CRackForSceneWithEffect, public CRackForSceneWithEffectAndPreset
{
public:
    explicit CRackForSceneWithEffectChaser(CSceneLive *owner);
    CRackForSceneWithEffectChaser(const CRackForSceneWithEffectChaser &source, CSceneLive *owner);

    QString typeText() const override { return kindText(KindChaser); }
    void render(FixtureDataHash &output, qint64 positionMs, float phase) override;
    int type() const override { return KindChaser; }
    CRackForScene *clone(CSceneLive *owner) const override;

protected:
    bool readChild(QXmlStreamReader &reader) override;
    bool writeBeforeBeams(QXmlStreamWriter &writer) override;
};
