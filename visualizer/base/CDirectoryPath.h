#pragma once

#include "IComparable.h"

#include <QString>
#include <QStringList>

// A folder in normal form: absolute, '/' separators, a final '/'; or empty.
// Folders compare ignoring letter case, as on the file system the projects
// were made on.
class CDirectoryPath : public IComparable<CDirectoryPath>
{
public:
    CDirectoryPath() = default;
    ~CDirectoryPath() override = default;

    int compare(const CDirectoryPath &other) const override;

    // Relative texts are taken from the base folder; by default the
    // program's own.
    void setPath(const QString &text);
    void setPath(const QString &text, const QString &base);
    const QString &path() const { return m_path; }
    bool isEmpty() const { return m_path.isEmpty(); }

private:
    QString m_path;
};

// The text as an absolute path with '/' separators: the canonical path when
// it exists (a relative text from the current folder), else the text taken
// from the base folder. Folders end in '/'.
QString resolvePath(const QString &text, const QString &base, bool asFolder);

// The program's folder, canonical, ending in '/'; computed once.
const CDirectoryPath &applicationFolder();
// Tests put the program's folder elsewhere; an empty text goes back to the
// folder of the running program.
void setApplicationFolderOverride(const QString &folder);
// Whether a test put it elsewhere: such a folder also holds the settings.
bool applicationFolderOverridden();

// The remembered folder of each kind of file the user browses for.
enum eFileKind { Image = 0, FixtureLibrary = 1, Model3D = 2, Project = 3, AnyFile = 4 };

// The kind's folder; the home folder until one was remembered.
const CDirectoryPath &defaultFolder(eFileKind kind);
void setDefaultFolder(eFileKind kind, const CDirectoryPath &folder);

// The name patterns of the files a kind stands for; only 3D models have any.
const QStringList &fileNameFilters(eFileKind kind);
