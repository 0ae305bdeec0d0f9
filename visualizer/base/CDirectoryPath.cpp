/*
 * Turns path texts into one normal form and remembers the program's folder and a browsing folder
 * for each kind of file. Both setPath forms go through resolvePath, and the one without a base
 * takes relative texts from applicationFolder(). The folders are file-level state without a lock:
 * the program's is computed on first request or overridden, the others start as the home folder
 * when first asked for.
 */
#include "CDirectoryPath.h"

#include "CKoConfiguration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

bool g_applicationFolderKnown = false;
bool g_applicationFolderOverridden = false;
CDirectoryPath g_applicationFolder;
CDirectoryPath g_defaultFolders[AnyFile + 1];

QString withFinalSlash(QString path)
{
    if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

} // namespace

QString resolvePath(const QString &text, const QString &base, bool asFolder)
{
    if (text.isEmpty())
        return QString();
    QString path = QFileInfo(text).canonicalFilePath();
    if (path.isEmpty()) {
        // Names kept by older projects were written with Windows separators.
        path = QDir(base).absoluteFilePath(text);
        // Done after joining, so the base is covered too: "Data\a.png" with base "/opt/k/" ends as
        // "/opt/k/Data/a.png".
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    }
    return asFolder ? withFinalSlash(path) : path;
}

int CDirectoryPath::compare(const CDirectoryPath &other) const
{
    return QString::compare(m_path, other.m_path, Qt::CaseInsensitive);
}

void CDirectoryPath::setPath(const QString &text)
{
    setPath(text, applicationFolder().path());
}

void CDirectoryPath::setPath(const QString &text, const QString &base)
{
    m_path = resolvePath(text, base, true);
}

const CDirectoryPath &applicationFolder()
{
    // Before the application object exists the result is an empty folder and the flag stays false,
    // so a later call computes it.
    if (!g_applicationFolderKnown && QCoreApplication::instance()) {
        const QString folder = QDir(QCoreApplication::applicationDirPath()).canonicalPath();
        // Not through setPath: its default base is this very folder.
        g_applicationFolder = CDirectoryPath();
        g_applicationFolder.setPath(folder, folder);
        g_applicationFolderKnown = true;
    }
    return g_applicationFolder;
}

bool applicationFolderOverridden()
{
    return g_applicationFolderOverridden;
}

void setApplicationFolderOverride(const QString &folder)
{
    g_applicationFolder = CDirectoryPath();
    // An empty text leaves the flag false, which makes the next applicationFolder() call compute
    // the real folder again.
    g_applicationFolderKnown = !folder.isEmpty();
    g_applicationFolderOverridden = g_applicationFolderKnown;
    if (g_applicationFolderKnown)
        g_applicationFolder.setPath(folder, QDir::currentPath());
}

const CDirectoryPath &defaultFolder(eFileKind kind)
{
    // The kind is clamped to the array's five slots: -1 uses slot 0 and 9 uses slot 4.
    CDirectoryPath &folder = g_defaultFolders[qBound(0, int(kind), int(AnyFile))];
    if (folder.isEmpty())
        folder.setPath(QDir::homePath());
    return folder;
}

void setDefaultFolder(eFileKind kind, const CDirectoryPath &folder)
{
    g_defaultFolders[qBound(0, int(kind), int(AnyFile))] = folder;
    if (CKoConfiguration *configuration = CKoConfiguration::instance())
        configuration->setModified(true);
}

const QStringList &fileNameFilters(eFileKind kind)
{
    static const QStringList none;
    static const QStringList models = {
        "*.3d",  "*.3d2", "*.3ds",  "*.ac",    "*.ase", "*.b3d", "*.blend",    "*.bvh", "*.cob",
        "*.csm", "*.dae", "*.dxf",  "*.hmp",   "*.ifc", "*.irr", "*.irrmesh",  "*.lwo", "*.lws",
        "*.lxo", "*.m3",  "*.md2",  "*.md3",   "*.md5", "*.mdc", "*.mdl",      "*.mesh.xml",
        "*.ms3d", "*.ndo", "*.nff", "*.obj",   "*.off", "*.pk3", "*.ply",      "*.q3d", "*.q3s",
        "*.raw", "*.scn", "*.smd",  "*.stl",   "*.ter", "*.vta", "*.x",        "*.xgl", "*.zgl"};
    return kind == Model3D ? models : none;
}
