#pragma once

class QString;
class QXmlStreamReader;
class QXmlStreamWriter;
class QZentrova5MainWindow;

// The main window's project procedures reach the project, the devices and
// the trigger manager, which all sit above the window's library. The program
// installs its implementation into the window; without one the window can
// only tell whether a file opens.
class QZentrova5ProjectFileHandler
{
public:
    virtual ~QZentrova5ProjectFileHandler() = default;

    virtual bool saveProject(QZentrova5MainWindow &window, const QString &path) = 0;
    virtual bool loadProject(QZentrova5MainWindow &window, const QString &path) = 0;
    virtual bool writeProjectFile(QZentrova5MainWindow &window, QXmlStreamWriter &writer) = 0;
    virtual bool readProjectFile(QZentrova5MainWindow &window, QXmlStreamReader &reader) = 0;
    virtual void createNewProject(QZentrova5MainWindow &window) = 0;
};
