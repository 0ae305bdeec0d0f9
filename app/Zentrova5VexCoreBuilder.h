#pragma once

#include "QtVexCoreBuilder.h"

// The controller's core builder: its fixtures are CZentrova5Fixture, made
// unpatched.
class Zentrova5VexCoreBuilder : public QtVexCoreBuilder
{
public:
    CDmxFixture *createFixture(CFPXFixture *profile) override;
};
