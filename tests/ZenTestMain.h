#pragma once

#include "ZenTestRegistry.h"

#include <QtTest>

// Also in the precompiled header; here for a build without one, which
// would otherwise wait on QtTest's own deadlines.
#include "ZenTestWaits.h"

#define ZEN_TEST_CAT2(a, b) a##b
#define ZEN_TEST_CAT(a, b) ZEN_TEST_CAT2(a, b)
#define ZEN_TEST_STR2(a) #a
#define ZEN_TEST_STR(a) ZEN_TEST_STR2(a)

// Opens the entry's function: `ZEN_TEST_ENTRY(int argc, char *argv[]) { ... }`
// stands where a test file would define main(). The names carry the test's
// own, so that test files compiled together never share one.
#define ZEN_TEST_ENTRY                                                                             \
    static int ZEN_TEST_CAT(zenTestEntry_, ZEN_TEST_ID)(int, char **);                             \
    static const ::zentest::Registration ZEN_TEST_CAT(zenTestRegistration_, ZEN_TEST_ID)(          \
        ZEN_TEST_STR(ZEN_TEST_ID), &ZEN_TEST_CAT(zenTestEntry_, ZEN_TEST_ID));                     \
    static int ZEN_TEST_CAT(zenTestEntry_, ZEN_TEST_ID)

// QtTest's QTEST_MAIN, QTEST_GUILESS_MAIN and QTEST_APPLESS_MAIN, as entries.
#define ZEN_TEST_MAIN(TestObject)                                                                  \
    ZEN_TEST_ENTRY(int argc, char *argv[]) { QTEST_MAIN_IMPL(TestObject) }

#define ZEN_TEST_GUILESS_MAIN(TestObject)                                                          \
    ZEN_TEST_ENTRY(int argc, char *argv[])                                                         \
    {                                                                                              \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                         \
        QCoreApplication app(argc, argv);                                                          \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

#define ZEN_TEST_APPLESS_MAIN(TestObject)                                                          \
    ZEN_TEST_ENTRY(int argc, char *argv[])                                                         \
    {                                                                                              \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
