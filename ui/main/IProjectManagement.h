#pragma once

class QString;
class QXmlStreamReader;
class QXmlStreamWriter;

// What the main window does with the one current project: make a new one,
// save, open (always succeeds, falling back to a new project), ask before
// replacing it, load, and write or read the project document.
class IProjectManagement
{
public:
    virtual ~IProjectManagement() = default;

    virtual void createNewProject() = 0;
    virtual bool saveProject(const QString &path) = 0;
    virtual bool openProject(const QString &path) = 0;
    // True when the current project may be replaced.
    virtual bool closeProject() = 0;
    // False only when the file cannot be opened for reading.
    virtual bool loadProject(const QString &path) = 0;
    virtual bool writeProjectFile(QXmlStreamWriter &writer) = 0;
    virtual bool readProjectFile(QXmlStreamReader &reader) = 0;
};
