#pragma once

#include "RVK_VersionChecker.h"

// Every translation unit that includes this header runs its own complete
// check during static initialisation; the controller includes it twice.
namespace {
const RVK_VersionChecker rvkVersionCheckerAtStartup;
}
