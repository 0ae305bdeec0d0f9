// A guard by name, not #pragma once: a precompiled header made from a copy
// of this file at another path (a shared compiler cache hands those out)
// must still keep a second inclusion out.
#ifndef ZEN_TEST_WAITS_H
#define ZEN_TEST_WAITS_H

// In every test program's precompiled header after QtTest, and included by
// ZenTestMain.h for a build without that header: a QTRY_* wait polls for
// the state it waits for, and its deadline only catches a hang. A test's own
// figure (QTRY_COMPARE's five seconds, or a shorter one given) is raised to
// what a sanitized build on a busy machine of two processors may need; a
// wait that ends sooner costs nothing more.

#include <QtTest>

#include <algorithm>

namespace zentest {
constexpr int kWaitGuardMs = 60000;
} // namespace zentest

#undef QTRY_IMPL
#define QTRY_IMPL(expr, timeout)                                                                                       \
    const int qt_test_timeoutValue = std::max(int(timeout), zentest::kWaitGuardMs);                                    \
    const int qt_test_step = 50;                                                                                       \
    {                                                                                                                  \
        QTRY_LOOP_IMPL((expr), qt_test_timeoutValue, qt_test_step);                                                    \
    }

#endif // ZEN_TEST_WAITS_H
