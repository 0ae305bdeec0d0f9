#include "QtVexCoreBuilder.h"

#include "CDmxFixture.h"
#include "CFixtureBeam.h"
#include "CShow.h"

QtVexCoreBuilder::~QtVexCoreBuilder() = default;

CShow *QtVexCoreBuilder::createShow()
{
    return new CShow;
}

CDmxFixture *QtVexCoreBuilder::createFixture(CFPXFixture *profile)
{
    return new CDmxFixture(profile);
}

CDmxFixtureBeam *QtVexCoreBuilder::createBeam(CDmxFixture *fixture, CFPXBeam *profileBeam, int beamIndex)
{
    return new CDmxFixtureBeam(fixture, profileBeam, beamIndex);
}

// The scene classes build on this library, so they cannot be made here;
// a program's builder that links them makes its scenes.
CScene *QtVexCoreBuilder::createScene()
{
    return nullptr;
}
