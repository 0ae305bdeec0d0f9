#pragma once

// The library's assertion report: a failed condition is written to standard
// error with its place; nothing else happens.
void RVK_AssertTest(bool condition, const char *expression, const char *file, int line);
