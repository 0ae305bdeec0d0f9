#include "UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// An XDG variable, when set to an absolute path (the XDG rules have
// anything else ignored); otherwise the home folder's default.
QString baseFolder(const char *variable, const char *underHome)
{
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + QLatin1String(underHome));
}

QString programFolder(const char *variable, const char *underHome, const QString &program)
{
    return baseFolder(variable, underHome) + QLatin1Char('/') + program + QLatin1Char('/');
}

} // namespace

namespace userfolders {

QString configFolder(const QString &program)
{
    return programFolder("XDG_CONFIG_HOME", ".config", program);
}

QString dataFolder(const QString &program)
{
    return programFolder("XDG_DATA_HOME", ".local/share", program);
}

QString stateFolder(const QString &program)
{
    return programFolder("XDG_STATE_HOME", ".local/state", program);
}

QString seededFile(const QString &program, const QString &name, const QString &defaults)
{
    const QString folder = configFolder(program);
    const QString file = folder + name;
    if (QFileInfo::exists(file) || !QFileInfo::exists(defaults) || !QDir().mkpath(folder))
        return file;
    // Copied through a neighbour so that a second program starting at the
    // same moment never reads half a file; the copy must be the user's to
    // write, whatever the installed file's mode.
    const QString part = file + QStringLiteral(".part");
    QFile::remove(part);
    if (QFile::copy(defaults, part)) {
        QFile::setPermissions(part, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!QFile::rename(part, file))
            QFile::remove(part);
    }
    return file;
}

} // namespace userfolders
