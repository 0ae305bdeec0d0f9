/*
 * Defines the profile factory's destructor, which adds no cleanup steps.
 */
#include "Zentrova5FPXBuilder.h"

Zentrova5FPXBuilder::~Zentrova5FPXBuilder() = default;
