#pragma once

#include <QString>

// Where a module staged beside the program lies: beside the running program,
// or, for the tests and benchmarks that run from the build tree, in the
// staged program folder of an enclosing build folder. Empty when neither
// holds it.
QString findProgramModule(const QString &fileName);
