#pragma once

#include "QtFPXBuilder.h"
#include "QtVexCoreBuilder.h"

// The visualizer's profile builder: the base's profiles, modes and beams.
class Ko_FPXBuilder : public QtFPXBuilder
{
public:
    ~Ko_FPXBuilder() override;
};

// The visualizer's core builder. Fixtures and beams stay the shared code's
// own until the scene model provides their 3D counterparts.
class QtKo_VexCoreBuilder : public QtVexCoreBuilder
{
public:
    ~QtKo_VexCoreBuilder() override;
};
