#include "Zentrova5VexCoreBuilder.h"

#include "CZentrova5Fixture.h"

CDmxFixture *Zentrova5VexCoreBuilder::createFixture(CFPXFixture *profile)
{
    auto *fixture = new CZentrova5Fixture(profile);
    fixture->setAddress(CDmxAddr::null());
    return fixture;
}
