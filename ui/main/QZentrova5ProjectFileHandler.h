#pragma once

class QString;
class QXmlStreamReader;
class QXmlStreamWriter;
class QZentrova5MainWindow;

// The main window's project procedures: the file protocol, the devices'
// hand-over and the project's own refresh. The program installs its
// implementation into the window (tests and tools install their own);
// without one the window makes, opens and saves nothing.
class QZentrova5ProjectFileHandler
{
public:
    virtual ~QZentrova5ProjectFileHandler() = default;

    virtual bool saveProject(QZentrova5MainWindow &window, const QString &path) = 0;
    virtual bool loadProject(QZentrova5MainWindow &window, const QString &path) = 0;
    virtual bool writeProjectFile(QZentrova5MainWindow &window, QXmlStreamWriter &writer) = 0;
    virtual bool readProjectFile(QZentrova5MainWindow &window, QXmlStreamReader &reader) = 0;
    // The imports: a new project holding the file's patch, or the file's
    // banks and scenes added to the current one. False only when the file
    // cannot be opened.
    virtual bool loadPatch(QZentrova5MainWindow &window, const QString &path) = 0;
    virtual bool loadScenes(QZentrova5MainWindow &window, const QString &path) = 0;
    // False when the project could not be replaced now.
    virtual bool createNewProject(QZentrova5MainWindow &window) = 0;
};
