#pragma once

#include <QString>

class CFPXFixture;

// Makes the profile of an LED matrix or strip from a one-cell profile: one
// beam per cell, the cell's channels repeated once per cell, all in one mode.
// The result is written enciphered into the library's "_temp" folder so that
// a project using it finds it again like any other profile.
class CFPXProfileGenerator
{
public:
    // The caller owns the result. Null when the size gives no cell. The
    // profile's path is "_temp/" + the file name once the file is written,
    // the bare file name when it could not be.
    static CFPXFixture *createMatrixProfile(const CFPXFixture &source, int columns, int rows,
                                            int arrangement);
    static CFPXFixture *createStripProfile(const CFPXFixture &source, int cells);

    // "MATRIX_<CELL>_<columns>_<rows>_<arrangement>.fpx2" and
    // "STRIP_<CELL>_<cells>.fpx2", CELL being the source's file base name in
    // upper case.
    static QString matrixFileName(const CFPXFixture &source, int columns, int rows,
                                  int arrangement);
    static QString stripFileName(const CFPXFixture &source, int cells);
};
