#pragma once

#include "QtFPXBuilder.h"
#include "QtVexCoreBuilder.h"

// The visualizer's profile builder: the base's profiles, modes and beams.
class Ko_FPXBuilder : public QtFPXBuilder
{
public:
    ~Ko_FPXBuilder() override;
};

// The visualizer's core builder: fixtures and beams are the scene's fixtures
// and lights. The scene library builds on this one, so it hands its
// factories in; until it has, fixtures and beams are the shared code's own.
class QtKo_VexCoreBuilder : public QtVexCoreBuilder
{
public:
    using FixtureFactory = CDmxFixture *(*)(CFPXFixture *profile);
    using BeamFactory = CDmxFixtureBeam *(*)(CDmxFixture *fixture, CFPXBeam *profileBeam, int beamIndex);
    static void setSceneFactories(FixtureFactory fixture, BeamFactory beam);

    ~QtKo_VexCoreBuilder() override;

    CDmxFixture *createFixture(CFPXFixture *profile) override;
    CDmxFixtureBeam *createBeam(CDmxFixture *fixture, CFPXBeam *profileBeam, int beamIndex) override;
};
