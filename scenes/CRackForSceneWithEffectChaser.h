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
    // Renders apart whose chaser levels differ: a chaser holds each step for
    // many ticks, and while it does its scene's table stands.
    bool renderKey(qint64 positionMs, RenderKey *key) override;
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
        // The record's fixture, which a beam setter reads for its profile.
        CFixture *fixture = nullptr;
    };
    std::vector<KnownBeam> m_known;
    quint64 m_knownStamp = 0;
    quint64 m_knownEdits = 0;
    bool m_knownValid = false;

    // The levels of the last key, and the count that moves when they change.
    // The render that follows a key at the same position and with no edit
    // between takes its levels rather than asking the effect again.
    std::vector<float> m_keyLevels;
    quint64 m_keySerial = 0;
    qint64 m_keyPosition = 0;
    quint64 m_keyEdits = 0;
    bool m_keyFresh = false;
};
