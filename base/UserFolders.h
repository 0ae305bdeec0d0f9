#pragma once

#include <QString>

// Where a program keeps what belongs to the user who runs it, as Linux
// desktops lay it out (the XDG base directories): settings under
// $XDG_CONFIG_HOME (~/.config), profiles and other data under
// $XDG_DATA_HOME (~/.local/share), logs and crash dumps under
// $XDG_STATE_HOME (~/.local/state). Each folder is the base folder followed
// by the program's name and "/"; nothing is created by asking.
namespace userfolders {

QString configFolder(const QString &program);
QString dataFolder(const QString &program);
QString stateFolder(const QString &program);

// The user's settings file "<configFolder>/<name>". The first time a
// program asks for it and it does not exist, it is made a copy of the
// program's defaults (the read-only file of the same name in the program
// folder) when there are any; otherwise it stays absent until the first
// write. The folder is made when needed.
QString seededFile(const QString &program, const QString &name, const QString &defaults);

} // namespace userfolders
