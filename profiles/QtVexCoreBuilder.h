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
// The hub only holds and deletes the builder; the base operations make model
// objects and are defined with them in the patch library, which anything
// that builds a core builder links.
class QtVexCoreBuilder
{
public:
    QtVexCoreBuilder() = default;
    QtVexCoreBuilder(const QtVexCoreBuilder &) = delete;
    QtVexCoreBuilder &operator=(const QtVexCoreBuilder &) = delete;
    virtual ~QtVexCoreBuilder();

    virtual CShow *createShow();
    // A fixture initialised from the profile's current mode.
    virtual CDmxFixture *createFixture(CFPXFixture *profile);
    virtual CDmxFixtureBeam *createBeam(CDmxFixture *fixture, CFPXBeam *profileBeam, int beamIndex);
    // Null here: the scene classes link against the patch, not the other way,
    // so only a program's own builder can make scenes.
    virtual CScene *createScene();
};
