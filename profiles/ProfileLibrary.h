#pragma once

#include <QString>

// The fixture-profile library folder: "Tessary/" beside the program's own
// folder. Computed on the first call and kept; always ends in "/".
QString profileLibraryPath();
// The folder that holds the library; preset icon paths are relative to it.
QString profileLibraryParentPath();

// The library folder for a given program folder, written with any separator:
// the parent folder, absolute, with "/" separators, then "Tessary/".
QString profileLibraryPathFor(const QString &programFolder);

// Points the library at another folder (tests); an empty text goes back to
// the folder beside the program.
void setProfileLibraryPathOverride(const QString &folder);

// Stored library paths were written on a case-insensitive file system. The
// path itself when it exists; otherwise the existing path whose components
// match it ignoring case (an exact match wins at every level); empty when
// there is none. Resource paths (":/...") are only checked as they stand.
QString existingPathIgnoringCase(const QString &path);
