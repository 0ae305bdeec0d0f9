#pragma once

#include "ColorPalette.h"

#include <QList>

class QMenu;
class QWidget;

// What the colour controls' palette menus share.

// One entry per palette: its name above a strip of its colours, lit under
// the pointer. The entries follow the menu's actions in palette order.
void addColorPaletteEntries(QMenu *menu, const QList<ColorPalette> &palettes);

// Asks for a name and saves the colours under it as a palette of the user's,
// then reloads all palettes. An empty name saves nothing; a name that cannot
// become a file name is refused with the reason.
void saveColorPaletteAs(QWidget *parent, const QList<QVexColor> &colors);

// Why a name cannot name a palette, as the user is told.
QString refusedPaletteNameText(const QString &name);
