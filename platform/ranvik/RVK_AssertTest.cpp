/*
 * Reports a failed condition on standard error and returns, so the caller carries on.
 */
#include "RVK_AssertTest.h"

#include <cstdio>

void RVK_AssertTest(bool condition, const char *expression, const char *file, int line)
{
    if (condition)
        return;
    std::fprintf(stderr, "RVK assertion failed: %s (%s:%d)\n", expression ? expression : "", file ? file : "", line);
    std::fflush(stderr);
}
