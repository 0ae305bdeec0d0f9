#pragma once

#include "QtVexCoreBuilder.h"

// The controller's core builder: its fixtures are CZentrova5Fixture, made
// unpatched. It also makes the plain scenes the base builder cannot, since
// the scene classes build on the patch library that holds the base.
class Zentrova5VexCoreBuilder : public QtVexCoreBuilder
{
public:
    CDmxFixture *createFixture(CFPXFixture *profile) override;
    CScene *createScene() override;
};
