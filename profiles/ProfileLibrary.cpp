/*
 * Locates the user's and the shipped profile library and translates between full and
 * library-relative paths. Lookups try the user's folder first, so a file there hides the shipped
 * one of the same relative path. An override replaces both folders at once. Library paths end in a
 * slash because relative paths are simply appended to them.
 */
#include "ProfileLibrary.h"

#include "UserFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace {
QString &libraryOverride()
{
    static QString folder;
    return folder;
}

QString withTrailingSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path.append(QLatin1Char('/'));
    return path;
}

// A drive path counts as absolute on every platform; elsewhere than on Windows, Qt would take it
// as relative. Backslashes must already be converted.
bool isAbsoluteAnywhere(const QString &path)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:/"));
    return QDir::isAbsolutePath(path) || drive.match(path).hasMatch();
}
} // namespace

// "C:\Apps\Show" becomes "C:/Apps/Show", then "C:/Apps", and finally "C:/Apps/Tessary/".
QString profileLibraryPathFor(const QString &programFolder)
{
    QString folder = programFolder;
    // Replaced by hand because QDir::fromNativeSeparators() leaves backslashes alone outside
    // Windows.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!isAbsoluteAnywhere(folder))
        folder = QDir::current().absoluteFilePath(folder);
    folder = QDir::cleanPath(folder + QStringLiteral("/.."));
    return withTrailingSlash(folder) + QStringLiteral("Tessary/");
}

QString profileLibraryPath()
{
    // Looked up on each call, before the kept path, so an override can be set or lifted at any
    // point. Without one, the application object must exist before the first call, as that result
    // is kept.
    const QString &forced = libraryOverride();
    if (!forced.isEmpty())
        return forced;
    // The program's folder does not move while it runs; a function-local
    // static also keeps two threads asking at once from racing on the fill.
    static const QString path = profileLibraryPathFor(QCoreApplication::applicationDirPath());
    return path;
}

QString profileLibraryParentPath()
{
    // The text is not cleaned and holds "//../"; on Unix it resolves only while the library folder
    // itself exists.
    return profileLibraryPath() + QStringLiteral("/../");
}

void setProfileLibraryPathOverride(const QString &folder)
{
    libraryOverride() = folder.isEmpty() ? QString() : withTrailingSlash(QDir::fromNativeSeparators(folder));
}

QString profileUserLibraryPath()
{
    const QString &forced = libraryOverride();
    if (!forced.isEmpty())
        return forced;
    return userfolders::dataFolder(QStringLiteral("Zentrova5")) + QStringLiteral("Tessary/");
}

QStringList profileLibraryPaths()
{
    const QString user = profileUserLibraryPath();
    const QString shipped = profileLibraryPath();
    // Under an override both are the same folder, which must not be listed twice.
    if (user == shipped)
        return {shipped};
    return {user, shipped};
}

QString profileLibraryFile(const QString &relative)
{
    const QString user = profileUserLibraryPath() + relative;
    if (QFileInfo::exists(user))
        return user;
    return profileLibraryPath() + relative;
}

QString profileLibraryRelative(const QString &file)
{
    for (const QString &library : profileLibraryPaths()) {
        // The file must use "/" separators to match. What follows the library folder is returned,
        // such as "Maker/Spot.fpx2".
        const int at = file.indexOf(library, 0, Qt::CaseInsensitive);
        if (at >= 0)
            return file.mid(at + library.size());
    }
    return file;
}

QString existingPathIgnoringCase(const QString &path)
{
    if (path.isEmpty())
        return QString();
    if (QFileInfo::exists(path))
        return path;
    if (path.startsWith(QLatin1Char(':')))
        return QString();

    const QString clean = QDir::fromNativeSeparators(path);
    const QStringList parts = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // Splitting drops the leading slash, so it is put back here; a relative path starts out empty
    // and is looked up from the current folder.
    QString resolved = clean.startsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString();
    for (const QString &part : parts) {
        const QString candidate = resolved.isEmpty() ? part : withTrailingSlash(resolved) + part;
        // The listing below leaves out "." and "..", so they are taken as they stand.
        if (part == QLatin1String(".") || part == QLatin1String("..") || QFileInfo::exists(candidate)) {
            resolved = candidate;
            continue;
        }
        const QDir dir(resolved.isEmpty() ? QStringLiteral(".") : resolved);
        QString match;
        const QStringList entries = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                  QDir::Name);
        // Of several entries differing only in case, the first in the listing wins. The choice is
        // final: a sibling folder is not tried when a later part is missing.
        for (const QString &entry : entries) {
            if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                match = entry;
                break;
            }
        }
        if (match.isEmpty())
            return QString();
        resolved = resolved.isEmpty() ? match : withTrailingSlash(resolved) + match;
    }
    return resolved;
}
