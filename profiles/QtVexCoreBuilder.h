#pragma once

class CDmxFixture;
class CDmxFixtureBeam;
class CFPXBeam;
class CFPXFixture;
class CScene;
class CShow;

// The factory of the core model objects: shows, fixtures, fixture beams and
// scenes. The core hub holds the one the program installs, so the controller
// and the visualizer each make their own subclasses from the shared code.
// Callers own what they get.
//
// The operations stay abstract until the model classes they make exist;
// their base implementations arrive with those classes.
class QtVexCoreBuilder
{
public:
    QtVexCoreBuilder() = default;
    QtVexCoreBuilder(const QtVexCoreBuilder &) = delete;
    QtVexCoreBuilder &operator=(const QtVexCoreBuilder &) = delete;
    virtual ~QtVexCoreBuilder();

    virtual CShow *createShow() = 0;
    // A fixture initialised from the profile's current mode.
    virtual CDmxFixture *createFixture(CFPXFixture *profile) = 0;
    virtual CDmxFixtureBeam *createBeam(CDmxFixture *fixture, CFPXBeam *profileBeam, int beamIndex) = 0;
    virtual CScene *createScene() = 0;
};
