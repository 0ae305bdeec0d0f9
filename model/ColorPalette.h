#pragma once

#include <QList>
#include <QString>

#include "QVexColor.h"

// A named list of colours offered by the colour controls and the colour
// effects' palette parameter: one of the built-in palettes or a user palette
// read from its own file.
struct ColorPalette
{
    QList<QVexColor> colors;
    QString name;
    // Every colour has saturation exactly 0: the controls that pick grey
    // levels offer only such palettes.
    bool achromatic = false;
    // The file the palette was read from, empty for a built-in palette. The
    // name comes from inside the file and may say anything, so renaming and
    // deleting act on this path, never on a path made from the name.
    QString filePath;

    bool sameColors(const ColorPalette &other) const { return colors == other.colors; }
};
