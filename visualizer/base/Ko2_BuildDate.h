#pragma once

// The day this program was built, in the compiler's date form ("Dec 07
// 2026"): written by the build itself each time it runs.
const char *Ko2_buildDateText();
