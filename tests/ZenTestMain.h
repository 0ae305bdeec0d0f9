#pragma once

// The tests of one folder are linked into one program, which keeps the build
// small; each test file registers its entry under its own name (the file name
// without "tst_", given by the build as ZEN_TEST_NAME), and the program runs
// the entry its first argument names with the rest of the arguments, so that
// every test still runs alone, in a process of its own, as CTest asks.

#include <QStringList>
#include <QtTest>

namespace zentest {

using Entry = int (*)(int argc, char **argv);

struct Registration
{
    Registration(const char *name, Entry entry);
};

// The arguments that start the running test again in a child process of the
// same program: its name, then `arguments`.
QStringList childArguments(const QStringList &arguments);

} // namespace zentest

// Opens the entry's function: `ZEN_TEST_ENTRY(int argc, char *argv[]) { ... }`
// stands where a test file would define main().
#define ZEN_TEST_ENTRY                                                                             \
    static int zenTestEntry(int, char **);                                                         \
    static const ::zentest::Registration zenTestRegistration(ZEN_TEST_NAME, &zenTestEntry);        \
    static int zenTestEntry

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
