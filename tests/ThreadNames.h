#pragma once

// The threads of this process as the kernel knows them: the name each was
// given, cut to 15 characters, read from /proc/self/task. A thread stays
// listed until it has finished exiting, after its join has returned.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace zentest {

inline QStringList threadNames()
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly))
            names << QString::fromUtf8(comm.readAll()).trimmed();
    }
    return names;
}

} // namespace zentest
