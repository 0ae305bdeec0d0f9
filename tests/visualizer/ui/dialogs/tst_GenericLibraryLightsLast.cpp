// The Generic library lit in the visualizer, last third (GenericLightsTest.h).
#include "GenericLightsTest.h"

#include "ZenTestMain.h"

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    return genericlights::run(argc, argv, 2, 3);
}
