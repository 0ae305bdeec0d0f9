/*
 * Defines the builder's defaulted destructor out of line, in one translation unit.
 */
#include "QtVexCoreBuilder.h"

QtVexCoreBuilder::~QtVexCoreBuilder() = default;
