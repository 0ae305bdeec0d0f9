#pragma once

// Runs the current row of a test again in a child of the same test program
// whose screen has a device ratio of its own: Qt fixes the ratio when the
// application starts, so a row at another ratio needs a process of its own.

#include "ZenTestRegistry.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QtTest>

namespace zentest {

// Set in the child, which must not start one of its own.
constexpr char kDeviceRatioChild[] = "ZEN_TEST_DEVICE_RATIO_CHILD";

inline bool isDeviceRatioChild()
{
    return qEnvironmentVariableIsSet(kDeviceRatioChild);
}

// True when the row passed in the child. `testClass` is the name QtTest
// prints for the test object.
inline bool passesAtDeviceRatio(double ratio, const char *testClass, QString *output)
{
    const QString function = QString::fromLatin1(QTest::currentTestFunction());
    const QString row = QString::fromLatin1(QTest::currentDataTag());
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(ratio, 'g', 17));
    environment.insert(QString::fromLatin1(kDeviceRatioChild), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), childArguments({function + QLatin1Char(':') + row}));
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished(5000);
    }
    *output = QString::fromLocal8Bit(child.readAll());
    return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0
           && output->contains(
               QStringLiteral("PASS   : %1::%2(%3)").arg(QString::fromLatin1(testClass), function, row));
}

} // namespace zentest
