#pragma once

// A built program put into a test's own folder, where it keeps its settings
// and finds its modules: a hard link where the folder is on the program's
// file system, a copy elsewhere. Sanitized programs weigh hundreds of
// megabytes, and a copy of each in every run can fill a small disk.

#include <QFile>
#include <QString>

#include <unistd.h>

namespace zentest {

inline bool placeProgram(const QString &built, const QString &target)
{
    if (::link(QFile::encodeName(built).constData(), QFile::encodeName(target).constData()) != 0
        && !QFile::copy(built, target))
        return false;
    return QFile(target).setPermissions(QFile(built).permissions());
}

} // namespace zentest
