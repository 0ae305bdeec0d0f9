#pragma once

#include "CRackForSceneWithEffect.h"
#include "CRackForSceneWithEffectAndPreset.h"

#include <vector>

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

private:
    // The record and place in it found for each selection item's beam by
    // the last render, kept while the table's stamp stands and no edit was
    // made: the beams lie far apart in memory and a beam keeps its fixture
    // and index for life.
    struct KnownBeam
    {
        CFixtureBeam *beam = nullptr;
        CDmxFixtureData *record = nullptr;
        int index = 0;
    };
    std::vector<KnownBeam> m_known;
    quint64 m_knownStamp = 0;
    quint64 m_knownEdits = 0;
    bool m_knownValid = false;
};
