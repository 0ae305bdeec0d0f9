#include "Zentrova5VexCoreBuilder.h"

#include "CScene.h"
#include "CZentrova5Fixture.h"
// The hardware library is checked once from each of two units, before main.
#include "RVK_VersionCheckHook.h"

CDmxFixture *Zentrova5VexCoreBuilder::createFixture(CFPXFixture *profile)
{
    auto *fixture = new CZentrova5Fixture(profile);
    fixture->setAddress(CDmxAddr::null());
    return fixture;
}

CScene *Zentrova5VexCoreBuilder::createScene()
{
    return new CScene;
}
