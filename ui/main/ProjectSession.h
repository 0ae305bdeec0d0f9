#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QDialogMessage;
class QMimeData;
class QXmlStreamReader;
class QXmlStreamWriter;
class QZentrova5MainWindow;
class QZentrova5ProjectFileHandler;

// The one current project as the main window's File menu works on it: made,
// opened, imported, saved, asked about before it goes, and the recent-file
// list those commands keep. It holds what the project's life in the window
// needs (the file it came from, the header versions last read or written,
// the procedures that read and write the file); the window keeps the entry
// points the program calls, the views that show the project, and is the
// parent of every question asked here.
class ProjectSession
{
public:
    explicit ProjectSession(QZentrova5MainWindow &window);
    ~ProjectSession();

    ProjectSession(const ProjectSession &) = delete;
    ProjectSession &operator=(const ProjectSession &) = delete;

    // The program's procedures, or a test's; without one nothing is made,
    // saved or read.
    void setFileHandler(std::unique_ptr<QZentrova5ProjectFileHandler> handler);
    QZentrova5ProjectFileHandler *fileHandler() const { return m_fileHandler.get(); }

    // --- the project's file -------------------------------------------------------------
    // Empty for a project never saved or opened.
    const QString &path() const { return m_path; }
    // Records the file and retitles the window.
    void setPath(const QString &path);
    // The file name, or "Untitled.pxr" for a project without one.
    QString title() const;
    // ".pxr": what Open lists, Save As appends and a drop accepts.
    static QString extension();
    // The header of the file last read or written: 5 and 2 for our own.
    int headerVersion() const { return m_headerVersion; }
    int headerVersionFile() const { return m_headerVersionFile; }
    void setHeaderVersions(int version, int fileVersion);

    // --- what replaces, fills, writes or keeps the project ------------------------------
    void createNew();
    bool save(const QString &path);
    // Always true; a file that does not open leaves the project as it was
    // and its entry leaves the recent list.
    bool open(const QString &path);
    // False only when the file cannot be opened.
    bool load(const QString &path);
    bool importPatch(const QString &path);
    bool importScenes(const QString &path);
    bool write(QXmlStreamWriter &writer);
    bool read(QXmlStreamReader &reader);
    // The first recent file, when "StartupPreferences/LoadPrevious" is set
    // or the edit lock is on; a failure removes "StartupPreferences/LoadPrevious".
    void loadPrevious();

    // --- the questions ------------------------------------------------------------------
    // Asks to save a modified project; false when the user cancels or the
    // save fails.
    bool confirmClose();
    // The playing-scenes question, then the save question unless locked.
    bool confirmQuit();
    // Asked before Save writes a project read from another version: Yes
    // goes on to Save As.
    QDialogMessage *createVersionWarning();

    // --- the File menu ------------------------------------------------------------------
    void newFromMenu();
    void openFromDialog();
    void openRecent(const QString &path);
    void importPatchFromDialog();
    void importScenesFromDialog();
    // Saves to the project's file when it has one of the current version,
    // otherwise asks for one.
    bool saveFromMenu();
    bool saveAsFromMenu();
    // The project path of a drop: a local file named "*.pxr" exactly.
    static QString droppedProject(const QMimeData *data);
    // A dropped project, after the save question; nothing for an empty path.
    void openDropped(const QString &path);

    // --- recent files -------------------------------------------------------------------
    // "files/recentFileList", most recent first.
    static QStringList recentFiles();
    // The path first in the list, at most five kept; the window's Open
    // Recent actions follow.
    void addRecentFile(const QString &path);

private:
    // The project folder of the Open and Save As dialogs, made when missing.
    static QString dialogFolder();
    static QString fileFilter();
    // After the save question: the file an import reads, or nothing.
    QString askImportFile(const QString &title);

    QZentrova5MainWindow &m_window;
    std::unique_ptr<QZentrova5ProjectFileHandler> m_fileHandler;
    QString m_path;
    int m_headerVersion = 5;
    int m_headerVersionFile = 2;
};
