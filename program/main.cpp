#include "ProgramStartup.h"

// The hardware library is checked once from each of two units, before main.
#include "RVK_VersionCheckHook.h"

int main(int argc, char *argv[])
{
    ProgramStartup startup;
    return zentrova5Main(argc, argv, &startup);
}
