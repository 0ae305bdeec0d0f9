/*
 * Decides which INI file a settings store opens. One override path, shared by the process and
 * guarded by a mutex, goes first in both filePath and defaultsPath; without it they answer the
 * user's seeded copy and the file beside the executable. A store takes its path when it is
 * constructed, so setFilePath does not move stores that already exist.
 */
#include "QGlobalIni.h"

#include "UserFolders.h"

#include <QCoreApplication>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex &overrideMutex()
{
    static QMutex m;
    return m;
}

QString &overridePath()
{
    static QString p;
    return p;
}

} // namespace

QGlobalIni::QGlobalIni()
    : QSettings(filePath(), QSettings::IniFormat)
{
}

QString QGlobalIni::filePath()
{
    QMutexLocker lock(&overrideMutex());
    if (!overridePath().isEmpty())
        return overridePath();
    // Under the lock: two threads asking first must not both seed the file.
    return userfolders::seededFile(QStringLiteral("Zentrova5"), QStringLiteral("_global.ini"),
                                   QCoreApplication::applicationDirPath() + QStringLiteral("/_global.ini"));
}

QString QGlobalIni::defaultsPath()
{
    {
        QMutexLocker lock(&overrideMutex());
        if (!overridePath().isEmpty())
            return overridePath();
    }
    return QCoreApplication::applicationDirPath() + QStringLiteral("/_global.ini");
}

void QGlobalIni::setFilePath(const QString &path)
{
    QMutexLocker lock(&overrideMutex());
    overridePath() = path;
}

bool QGlobalIni::restrictToOwner()
{
    // Pending changes are written first, so that the file exists before its mode is set and status
    // tells of a failed write.
    sync();
    if (status() != QSettings::NoError)
        return false;
    const QString path = fileName();
    if (!QFile::exists(path))
        return false;
    return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
