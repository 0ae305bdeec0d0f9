#include "RVK_VersionCheckHook.h"
