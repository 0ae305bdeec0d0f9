#pragma once

#include "QtFPXBuilder.h"

// The controller's profile factory. It makes the shared profile classes as
// they are; it exists so that the controller owns the builder it installs.
class Zentrova5FPXBuilder : public QtFPXBuilder
{
public:
    ~Zentrova5FPXBuilder() override;
};
