/*
 * Routes the creation of fixtures and beams to two factory functions that the whole program
 * shares, with the base builder's own method for a factory that is null. The pointers are read at
 * each call, so builders made earlier follow a later setSceneFactories().
 */
#include "Ko_Builders.h"

namespace {

QtKo_VexCoreBuilder::FixtureFactory s_fixtureFactory = nullptr;
QtKo_VexCoreBuilder::BeamFactory s_beamFactory = nullptr;

} // namespace

Ko_FPXBuilder::~Ko_FPXBuilder() = default;

QtKo_VexCoreBuilder::~QtKo_VexCoreBuilder() = default;

void QtKo_VexCoreBuilder::setSceneFactories(FixtureFactory fixture, BeamFactory beam)
{
    s_fixtureFactory = fixture;
    s_beamFactory = beam;
}

CDmxFixture *QtKo_VexCoreBuilder::createFixture(CFPXFixture *profile)
{
    return s_fixtureFactory ? s_fixtureFactory(profile) : QtVexCoreBuilder::createFixture(profile);
}

CDmxFixtureBeam *QtKo_VexCoreBuilder::createBeam(CDmxFixture *fixture, CFPXBeam *profileBeam, int beamIndex)
{
    return s_beamFactory ? s_beamFactory(fixture, profileBeam, beamIndex)
                         : QtVexCoreBuilder::createBeam(fixture, profileBeam, beamIndex);
}
