#include "Zentrova5Main.h"

// The hardware library is checked once from each of two units, before main.
#include "RVK_VersionCheckHook.h"

int main(int argc, char *argv[])
{
    return zentrova5Main(argc, argv);
}
