/*
 * Resolves file names to full paths and derives name and extension from them on demand. An empty
 * cached string means "not worked out yet", so whatever changes m_fullPath must clear both caches,
 * as setPath() does. configurationFile() picks the settings file, either in the program folder or
 * as the user's own copy.
 */
#include "CFilePath.h"

#include "CDirectoryPath.h"
#include "ProfileLibrary.h"
#include "UserFolders.h"

#include <QFileInfo>

CFilePath::CFilePath(const QString &text)
{
    if (!text.isEmpty())
        setPath(text, applicationFolder().path());
}

CFilePath CFilePath::fromProfileReference(const QString &text)
{
    CFilePath file;
    if (text.isEmpty())
        return file;
    const QString base = QFileInfo::exists(text) ? applicationFolder().path() : profileLibraryPath();
    file.setPath(text, base);
    if (file.hasNoExtension()) {
        // The check above has already cached the bare name, so both caches are cleared after the
        // path grows: "spot" becomes "spot.fpx2".
        file.m_fullPath += QStringLiteral(".fpx2");
        file.m_extension.clear();
        file.m_fileName.clear();
    }
    return file;
}

int CFilePath::compare(const CFilePath &other) const
{
    // Ignores case, so paths that differ only in case compare as equal.
    return QString::compare(m_fullPath, other.m_fullPath, Qt::CaseInsensitive);
}

void CFilePath::setPath(const QString &text, const QString &base)
{
    m_fullPath = resolvePath(text, base, false);
    m_extension.clear();
    m_fileName.clear();
}

const QString &CFilePath::fileName() const
{
    if (m_fileName.isEmpty())
        m_fileName = m_fullPath.mid(m_fullPath.lastIndexOf(QLatin1Char('/')) + 1);
    return m_fileName;
}

const QString &CFilePath::extension() const
{
    if (m_extension.isEmpty()) {
        const QString &name = fileName();
        // Searches the name only, so a dot in a folder name does not count. "Spot.FPX2" gives
        // "fpx2".
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0)
            m_extension = name.mid(dot + 1).toLower();
    }
    return m_extension;
}

bool CFilePath::hasNoExtension() const
{
    return extension().isEmpty();
}

CFilePath configurationFile()
{
    const CDirectoryPath &folder = applicationFolder();
    CFilePath file;
    if (folder.isEmpty())
        return file;
    // The program folder's file holds the defaults and may be read-only;
    // the user's own settings are a copy of it in the user's settings folder.
    const QString name = QStringLiteral("_global.ini");
    // An overridden folder is used directly, without making a user copy.
    if (applicationFolderOverridden())
        file.setPath(name, folder.path());
    else
        file.setPath(userfolders::seededFile(QStringLiteral("Korvo2"), name, folder.path() + name), folder.path());
    return file;
}
