#pragma once

// What a test needs of the machine beyond the build: a network namespace of
// its own, an X server it starts, OLA's daemon. test.sh finds out which of
// them this machine has and names them in ZEN_MACHINE_HAS ("netns xserver
// ola"); a test that then misses one fails, since its own set-up is what
// went wrong, and skips only where the machine lacks it (or where it was
// started by hand, without test.sh).

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtTest>

namespace zentest {

inline bool machineHas(const char *requirement)
{
    return qgetenv("ZEN_MACHINE_HAS").split(' ').contains(QByteArray(requirement));
}

// The text a test reports for a requirement it could not use.
inline QString missingRequirement(const char *requirement, const QString &why)
{
    return machineHas(requirement) ? QStringLiteral("%1 (this machine has %2: the test's own set-up failed)")
                                         .arg(why, QLatin1String(requirement))
                                   : why;
}

} // namespace zentest

// Skips the test function for want of the requirement, or fails it where
// the machine has the requirement.
#define ZEN_SKIP_WITHOUT(requirement, why)                                                                             \
    do {                                                                                                               \
        const QString zenMissing = zentest::missingRequirement(requirement, why);                                      \
        if (zentest::machineHas(requirement))                                                                          \
            QFAIL(qPrintable(zenMissing));                                                                             \
        QSKIP(qPrintable(zenMissing));                                                                                 \
    } while (false)

// A function that only a child of this test program runs, for a function of
// the parent that starts it: in the parent it is no test of its own, and
// test.sh leaves it out of the skipped tests it lists.
#define ZEN_RUNS_IN_CHILD_ONLY(why) QSKIP("child only: " why)
