#pragma once

#include <QSettings>
#include <QString>

// The settings store of both programs: "_global.ini" in the program folder
// (the folder of the executable, not the current directory), in INI format.
// It keeps no state of its own; every reader or writer makes one on the
// stack and lets it go, so each access sees the file as the last writer
// left it.
class QGlobalIni : public QSettings
{
public:
    QGlobalIni();

    // The file every new store opens.
    static QString filePath();
    // Points every later store at another file (tests, tools); an empty path
    // goes back to the program folder's file.
    static void setFilePath(const QString &path);

    // Writes pending changes, then makes the file readable and writable by
    // its owner only: once it holds secrets such as device passwords, other
    // users of the machine must not read it. Later writes keep the mode.
    // False when the file could not be written or its mode not changed.
    bool restrictToOwner();
};
