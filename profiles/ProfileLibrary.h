#pragma once

#include <QString>
#include <QStringList>

// The fixture-profile library folder: "Tessary/" beside the program's own
// folder. Computed on the first call and kept; always ends in "/".
QString profileLibraryPath();
// The folder that holds the library; preset icon paths are relative to it.
QString profileLibraryParentPath();

// The library folder for a given program folder, written with any separator:
// the parent folder, absolute, with "/" separators, then "Tessary/".
QString profileLibraryPathFor(const QString &programFolder);

// Points the library at another folder (tests); an empty text goes back to
// the folder beside the program. While it is set, that folder is the user's
// library as well.
void setProfileLibraryPathOverride(const QString &folder);

// The user's own library, "Tessary/" in the controller's data folder
// ($XDG_DATA_HOME/Zentrova5/Tessary/): the profiles the user makes, imports,
// downloads and generates, beside the library that came with the programs,
// which may be read-only. Always ends in "/"; not created by asking.
QString profileUserLibraryPath();
// Both libraries, the user's first when they differ.
QStringList profileLibraryPaths();
// A library-relative path as a file: in the user's library when it is there,
// else in the shipped one (whether it exists there or not).
QString profileLibraryFile(const QString &relative);
// The library-relative path of a file in either library; the text unchanged
// when it is in neither.
QString profileLibraryRelative(const QString &file);

// Stored library paths were written on a case-insensitive file system. The
// path itself when it exists; otherwise the existing path whose components
// match it ignoring case (an exact match wins at every level); empty when
// there is none. Resource paths (":/...") are only checked as they stand.
QString existingPathIgnoringCase(const QString &path);
