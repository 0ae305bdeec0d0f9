#pragma once

#include <QSettings>
#include <QString>

// The controller's settings store, in INI format: the user's
// "_global.ini" in the program's settings folder ($XDG_CONFIG_HOME/Zentrova5,
// see UserFolders.h), made on first start as a copy of the "_global.ini" in
// the program folder (the folder of the executable, not the current
// directory), which stays as the read-only defaults. It keeps no state of
// its own; every reader or writer makes one on the stack and lets it go, so
// each access sees the file as the last writer left it.
class QGlobalIni : public QSettings
{
public:
    QGlobalIni();

    // The file every new store opens.
    static QString filePath();
    // The defaults that came with the program (its "OEM" entry says which
    // program it is): the program folder's file, or the file set below.
    static QString defaultsPath();
    // Points every later store at another file (tests, tools), defaults and
    // user settings at once; an empty path goes back to the user's file.
    static void setFilePath(const QString &path);

    // Writes pending changes, then makes the file readable and writable by
    // its owner only: once it holds secrets such as device passwords, other
    // users of the machine must not read it. Later writes keep the mode.
    // False when the file could not be written or its mode not changed.
    bool restrictToOwner();
};
