#pragma once

// The tests of one folder are linked into one program, which keeps the build
// small; each test file registers its entry under its own name (the file name
// without "tst_", given by the build as ZEN_TEST_ID), and the program runs
// the entry its first argument names with the rest of the arguments, so that
// every test still runs alone, in a process of its own, as CTest asks.

#include <QStringList>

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
