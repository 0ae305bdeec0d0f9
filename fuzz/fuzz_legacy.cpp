// Projects of the previous generation (VERSION 4: families, patch, scene
// groups with steps and super scenes, the touch pages, shortcuts) opened
// through the main window's open procedure, which hands them to the legacy
// import, then saved as a project of today, opened and saved again. The
// corpus starts from the import tests' files.

#include "FuzzProject.h"

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zenfuzz::initialise();
    zenfuzz::setUpProjectModel();
    zenfuzz::projectWindow();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    zenfuzz::projectFileRoundTrip("legacy project", data, size);
    return 0;
}
