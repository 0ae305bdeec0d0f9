#pragma once

// A built program put into a test's own folder, where it keeps its settings
// and finds its modules: a hard link where the folder is on the program's
// file system, a copy elsewhere. Sanitized programs weigh hundreds of
// megabytes, and a copy of each in every run can fill a small disk.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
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

// A staged program (stage/<Program>/<Program>) put at target, laid out as
// the stage is: its program folder's parent gets the stage's lib folder,
// where the program's RUNPATH ($ORIGIN/../lib) finds the translation
// library. Several programs of one test share the one link.
inline bool placeStagedProgram(const QString &built, const QString &target)
{
    if (!placeProgram(built, target))
        return false;
    const QString stageLib = QFileInfo(built).absoluteDir().absoluteFilePath(QStringLiteral("../lib"));
    const QString targetLib = QFileInfo(target).absoluteDir().absoluteFilePath(QStringLiteral("../lib"));
    if (QFileInfo(targetLib).exists() || !QFileInfo::exists(stageLib))
        return true;
    return QFile::link(QDir::cleanPath(stageLib), QDir::cleanPath(targetLib));
}

// This process's environment for a program placed in the folder: offscreen,
// with its home and settings in folder/home.
inline QProcessEnvironment placedProgramEnvironment(const QString &folder)
{
    const QDir dir(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("home/data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("home/config")));
    env.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("home/state")));
    return env;
}

} // namespace zentest
