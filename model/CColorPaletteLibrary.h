#pragma once

#include <QList>
#include <QPixmap>
#include <QString>

#include <functional>

#include "ColorPalette.h"
#include "QVexColor.h"

class QSettings;

// The colour palettes of a program: the built-in ones and the user's, which
// are small XML files in the palette folder, plus the favourite colours. The
// application object keeps one; it asks the user before a file is replaced
// through the question it installs, so this side shows no window.
class CColorPaletteLibrary
{
public:
    // Answers whether an existing file may be replaced.
    using OverwriteQuestion = std::function<bool(const QString &title, const QString &text)>;

    CColorPaletteLibrary() = default;
    virtual ~CColorPaletteLibrary() = default;

    // Without a question an existing file is kept.
    void setOverwriteQuestion(OverwriteQuestion question) { m_overwriteQuestion = std::move(question); }

    void resetDefaultPalettes();
    void loadColorPalettes();
    const QList<ColorPalette> &palettes() const { return m_palettes; }
    const QList<ColorPalette> &defaultPalettes() const { return m_defaultPalettes; }
    // The loaded palettes that repeat no built-in palette.
    QList<ColorPalette> colorPalettes() const;

    // The user's documents folder followed by the application name; user
    // palettes live in its "Presets/Color Palettes/". An empty base restores
    // the documents folder.
    void setPaletteBaseFolder(const QString &folder) { m_paletteBaseFolder = folder; }
    QString paletteFolder() const;
    // A name can become a file name in the palette folder only when it cannot
    // point anywhere else: not empty, no separator, not "." or "..".
    static bool isValidPaletteName(const QString &name);

    // False when the name is refused, the user keeps an existing file, or
    // the file cannot be written; an existing file is replaced only once the
    // new one is complete.
    bool savePalette(const QList<QVexColor> &colors, const QString &name);
    bool deletePalette(const QString &name, bool toTrash);
    // Deletes the file the palette was read from.
    bool deletePalette(const ColorPalette &palette, bool toTrash);
    // Writes the new file first and removes the palette's own file only once
    // that worked, so a kept file or a failed write loses nothing. The same
    // name changes nothing.
    bool renamePalette(const ColorPalette &palette, const QString &newName);

    static QPixmap paletteStripPixmap(const QList<QVexColor> &colors);

    QList<QVexColor> favoriteColors() const { return m_favoriteColors; }
    void setFavoriteColors(const QList<QVexColor> &colors) { m_favoriteColors = colors; }
    // The settings key "favoritesColors": a list of colour text forms.
    void readFavoriteColors(const QSettings &settings);
    void writeFavoriteColors(QSettings &settings) const;

private:
    QString palettePath(const QString &name) const;
    // Asks before replacing an existing file unless that file is ownPath.
    bool writePalette(const QList<QVexColor> &colors, const QString &name, const QString &ownPath);
    bool removePaletteFile(const QString &path, bool toTrash) const;

    OverwriteQuestion m_overwriteQuestion;
    QList<ColorPalette> m_palettes;
    QList<ColorPalette> m_defaultPalettes;
    QList<QVexColor> m_favoriteColors;
    QString m_paletteBaseFolder;
};
