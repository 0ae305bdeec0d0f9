#include "Ko_Builders.h"

Ko_FPXBuilder::~Ko_FPXBuilder() = default;

QtKo_VexCoreBuilder::~QtKo_VexCoreBuilder() = default;
