#pragma once

// What the super-scene tests play: scenes whose only layer notes the time
// and phase it is rendered at and writes a dimmer, and short WAV files.

#include "CRack.h"
#include "CSceneLive.h"

#include "SceneTestRig.h"

#include "../io/WavFile.h"

class ProbeRack : public CRackForScene
{
public:
    ProbeRack(CSceneLive *scene, int type, int durationMs, CFixture *fixture = nullptr, float dimmer = 1.0f)
        : CRackForScene(scene), m_type(type), m_duration(durationMs), m_fixture(fixture), m_dimmer(dimmer)
    {
    }

    QString typeText() const override { return kindText(m_type); }
    VEXTime duration() const override { return VEXTime::fromMSecs(m_duration); }
    void setDuration(const VEXTime &duration) override { m_duration = duration.msecs(); }
    void render(FixtureDataHash &output, qint64 positionMs, float phase) override
    {
        lastPosition = positionMs;
        lastPhase = phase;
        ++renders;
        if (m_fixture)
            SceneTestRig::put(output, m_fixture, m_dimmer);
    }
    int type() const override { return m_type; }
    CRackForScene *clone(CSceneLive *owner) const override
    {
        return new ProbeRack(owner, m_type, m_duration, m_fixture, m_dimmer);
    }

    qint64 lastPosition = -1;
    float lastPhase = -100.0f;
    int renders = 0;

private:
    int m_type;
    int m_duration;
    CFixture *m_fixture;
    float m_dimmer;
};
