#pragma once

// The pointer of a person on a real X server, through xdotool, for the tests
// that run on the xcb platform under their own Xvfb and read back where the
// server has the pointer.

#include <QHash>
#include <QPoint>
#include <QProcess>
#include <QStringList>
#include <QtTest>

namespace XdoPointer {

inline bool run(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Lets the server and the program handle what the last step sent.
inline void settle()
{
    QTest::qWait(150);
}

inline void moveTo(const QPoint &global)
{
    run({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    settle();
}

inline QPoint serverPosition()
{
    QProcess query;
    query.start(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    query.waitForFinished(5000);
    QHash<QString, int> values;
    for (const QByteArray &line : query.readAllStandardOutput().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0)
            values.insert(QString::fromLatin1(line.left(eq)), line.mid(eq + 1).toInt());
    }
    return QPoint(values.value(QStringLiteral("X"), -1), values.value(QStringLiteral("Y"), -1));
}

} // namespace XdoPointer
