/*
 * Prints one line from main with the version-check header included.
 */
#include "RVK_VersionCheckHook.h"

#include <cstdio>

int main()
{
    std::printf("main reached\n");
    return 0;
}
