#pragma once

// Runs the current test function again in a child of the same test program
// inside a user and network namespace of its own (`unshare -rn`), where it
// may bring up interfaces and bind any address without reaching a real
// network. The child is told apart by an environment variable.

#include "TestRequirements.h"
#include "ZenTestRegistry.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace zentest {

struct NamespaceChild
{
    // Why the namespace could not be had here (a tool missing, namespaces
    // refused, the child's own set-up failed); empty when the child ran, and
    // where the machine makes such namespaces (the child then failed).
    QString skip;
    bool passed = false;
    QString output;
};

// `passLine` is what the child prints once it has run through, e.g. the
// line QtTest prints for the function's pass, "PASS   : TestX::f()".
// `tools` must all be installed. The child's own set-up prints SETUP-FAILED
// when it cannot build its network.
inline NamespaceChild runInNetworkNamespace(const char *marker, const QString &function,
                                            const QString &passLine, const QStringList &tools,
                                            int timeoutMs)
{
    NamespaceChild result;
    for (const QString &tool : tools) {
        if (QStandardPaths::findExecutable(tool).isEmpty()) {
            result.skip = QStringLiteral("%1 is not installed").arg(tool);
            return result;
        }
    }
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(marker), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.start(QStringLiteral("unshare"),
                QStringList{QStringLiteral("-rn"), QCoreApplication::applicationFilePath()}
                    + childArguments({function}));
    const bool finished = child.waitForFinished(timeoutMs);
    const QString out = QString::fromLocal8Bit(child.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(child.readAllStandardError());
    result.output = out + err;
    if (!finished) {
        child.kill();
        child.waitForFinished(5000);
        result.output += QStringLiteral("\n(the child did not finish in %1 ms)").arg(timeoutMs);
        return result;
    }
    QString missing;
    if (child.exitCode() != 0 && err.contains(QLatin1String("unshare")))
        missing = QStringLiteral("no user network namespace here: ") + err.trimmed();
    else if (out.contains(QLatin1String("SETUP-FAILED")))
        missing = QStringLiteral("the namespace could not be set up: ") + out.trimmed();
    if (missing.isEmpty())
        result.passed = child.exitCode() == 0 && out.contains(passLine);
    else if (machineHas("netns"))
        result.output = missingRequirement("netns", missing) + QLatin1Char('\n') + result.output;
    else
        result.skip = missing;
    return result;
}

} // namespace zentest
