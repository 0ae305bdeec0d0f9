/*
 * Manages colour palettes, built-in ones held in memory and user ones stored as XML files in a
 * palette folder, along with favourite colours kept in QSettings. Loading starts from the built-in
 * list and appends the files, so the built-in list must be filled beforehand for its palettes to
 * appear. Saving, renaming and deleting work on the files alone; the loaded list reflects them
 * after the next load. Saving and renaming share one writer, and both ways of deleting share one
 * removal routine with renaming.
 */
#include "CColorPaletteLibrary.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>

#include "QtVexWord.h"
#include "WholeSave.h"

namespace {

// Used for both reading and writing; changing it would orphan favourites that are already stored.
const QString kFavoritesKey = QStringLiteral("favoritesColors");

// A palette is achromatic when every colour has a saturation of exactly 0, which also holds for an
// empty list. The file path is left unset, which marks the palette as having no file.
ColorPalette makePalette(const QString &name, const QList<QVexColor> &colors)
{
    ColorPalette palette;
    palette.name = name;
    palette.colors = colors;
    palette.achromatic = std::all_of(colors.cbegin(), colors.cend(),
                                     [](const QVexColor &c) { return c.saturation() == 0.0; });
    return palette;
}

QList<QVexColor> fromRgb(std::initializer_list<QRgb> values)
{
    QList<QVexColor> colors;
    for (QRgb v : values)
        colors.append(QVexColor::fromQColor(QColor::fromRgb(v)));
    return colors;
}

// Reads a palette file into palette; only the PRESET elements of a TYPE 1
// palette carry colours. Whatever was read before a reader error is kept.
void readPaletteXml(QIODevice *device, ColorPalette &palette)
{
    QXmlStreamReader xml(device);
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (!xml.isStartElement() || xml.name() != QLatin1String("PRESETS"))
            continue;
        // A missing or non-numeric TYPE reads as 0, so such a palette gets its name but no
        // colours.
        const QXmlStreamAttributes attributes = xml.attributes();
        const int type = attributes.value(QLatin1String("TYPE")).toInt();
        palette.name = attributes.value(QLatin1String("NAME")).toString();
        // Assumed until the first colour with saturation turns it off.
        palette.achromatic = true;
        while (!xml.atEnd() && !xml.hasError()) {
            xml.readNext();
            if (xml.isEndElement() && xml.name() == QLatin1String("PRESETS"))
                break;
            if (type != 1 || !xml.isStartElement() || xml.name() != QLatin1String("PRESET"))
                continue;
            const QVexColor color
                = QVexColor::fromStringAtMostFull(xml.attributes().value(QLatin1String("VALUE")).toString());
            palette.colors.append(color);
            if (color.saturation() != 0.0)
                palette.achromatic = false;
        }
    }
}

// Brings paths into one textual form for comparison, so that "a/../b.xml" and "b.xml" match.
// Symbolic links are not resolved and letter case is kept.
QString absoluteClean(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

// Rebuilds the built-in list from scratch, so repeated calls add no duplicates. The list is also
// what colorPalettes compares against to leave out built-in palettes.
void CColorPaletteLibrary::resetDefaultPalettes()
{
    m_defaultPalettes.clear();
    m_defaultPalettes.append(makePalette(QStringLiteral("Black And White"),
                                         fromRgb({qRgb(0, 0, 0), qRgb(127, 127, 127), qRgb(255, 255, 255)})));
    m_defaultPalettes.append(makePalette(QStringLiteral("Basic"),
                                         fromRgb({qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(255, 127, 0),
                                                  qRgb(255, 255, 0), qRgb(0, 255, 0), qRgb(0, 255, 255),
                                                  qRgb(0, 0, 255), qRgb(139, 0, 255), qRgb(255, 0, 255)})));
    m_defaultPalettes.append(makePalette(QStringLiteral("Pastel"),
                                         fromRgb({qRgb(255, 87, 51), qRgb(250, 200, 152), qRgb(255, 250, 160),
                                                  qRgb(193, 225, 193), qRgb(167, 199, 231), qRgb(195, 177, 225),
                                                  qRgb(248, 200, 220)})));
    QList<QVexColor> temperatures;
    for (quint32 kelvin : {1500u, 2000u, 3000u, 4000u, 5000u, 6000u, 7000u})
        temperatures.append(QVexColor::fromTemperature(kelvin));
    m_defaultPalettes.append(makePalette(QStringLiteral("Temperature"), temperatures));
}

// Uses the configured base folder or, when that is empty, a folder named after the application in
// the user's documents. A base of "/data" gives "/data/Presets/Color Palettes/". The trailing
// separator matters, as palettePath appends the file name directly.
QString CColorPaletteLibrary::paletteFolder() const
{
    QString base = m_paletteBaseFolder;
    if (base.isEmpty()) {
        base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QLatin1Char('/')
               + QCoreApplication::applicationName();
    }
    if (!base.endsWith(QLatin1Char('/')) && !base.endsWith(QDir::separator()))
        base += QLatin1Char('/');
    return QDir::toNativeSeparators(base + QStringLiteral("Presets/Color Palettes/"));
}

// The name becomes part of a file path, so a separator in it, as in "a/b", would point to a
// different folder.
bool CColorPaletteLibrary::isValidPaletteName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    // Both separators: palette folders travel between systems.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// Does not check the name; callers validate it first, directly or through writePalette.
QString CColorPaletteLibrary::palettePath(const QString &name) const
{
    return paletteFolder() + name + QStringLiteral(".xml");
}

// Replaces the loaded list instead of adding to it. Files follow the built-in palettes in name
// order regardless of case; symbolic links are skipped, and so are files that cannot be opened.
void CColorPaletteLibrary::loadColorPalettes()
{
    m_palettes = m_defaultPalettes;

    const QDir folder(paletteFolder());
    const QFileInfoList files =
        folder.entryInfoList({QStringLiteral("*.xml"), QStringLiteral("*.XML")},
                             QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &info : files) {
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        ColorPalette palette;
        // Remembered because the name inside the file may differ from the file's own name;
        // deleting and renaming a loaded palette rely on this path.
        palette.filePath = info.absoluteFilePath();
        readPaletteXml(&file, palette);
        // Leaves out XML files that yielded no colours, such as palettes of another type or
        // unrelated documents.
        if (!palette.colors.isEmpty())
            m_palettes.append(palette);
    }
}

// Tells built-in palettes by their colours, not by name or position, so a user file that repeats
// the colours of a built-in palette is left out as well.
QList<ColorPalette> CColorPaletteLibrary::colorPalettes() const
{
    QList<ColorPalette> result;
    for (const ColorPalette &palette : m_palettes) {
        const bool builtIn = std::any_of(m_defaultPalettes.cbegin(), m_defaultPalettes.cend(),
                                         [&palette](const ColorPalette &d) { return d.sameColors(palette); });
        if (!builtIn)
            result.append(palette);
    }
    return result;
}

// The empty own path means that any existing file of this name leads to the overwrite question.
bool CColorPaletteLibrary::savePalette(const QList<QVexColor> &colors, const QString &name)
{
    return writePalette(colors, name, QString());
}

// ownPath is the file the palette already lives in, or empty for a new one. False means that the
// name was refused, the user declined or writing failed.
bool CColorPaletteLibrary::writePalette(const QList<QVexColor> &colors, const QString &name, const QString &ownPath)
{
    if (!isValidPaletteName(name))
        return false;
    // The result is not needed here: without the folder, opening the file below fails.
    QDir().mkpath(paletteFolder());

    const QString path = palettePath(name);
    // A palette named "A" but stored in "B.xml" can be renamed to "B" without a question, as it
    // only replaces itself.
    const bool replacesOwnFile = !ownPath.isEmpty() && absoluteClean(ownPath) == absoluteClean(path);
    if (QFileInfo::exists(path) && !replacesOwnFile) {
        // Nobody to ask keeps the file the user already has.
        if (!m_overwriteQuestion
            || !m_overwriteQuestion(QtVexWord::tr("Save preset"),
                                    QtVexWord::tr("A preset with the same name already exists.\nWould you like to overwrite it ?")))
            return false;
    }

    // The old file stays in place until the new one is complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QXmlStreamWriter xml(&file);
    xml.writeStartElement(QStringLiteral("PRESETS"));
    xml.writeAttribute(QStringLiteral("VERSION"), QStringLiteral("1"));
    xml.writeAttribute(QStringLiteral("NAME"), name);
    xml.writeAttribute(QStringLiteral("TYPE"), QStringLiteral("1"));
    for (const QVexColor &color : colors) {
        // The attribute written next attaches to this element, so the order of the two calls
        // matters.
        xml.writeEmptyElement(QStringLiteral("PRESET"));
        xml.writeAttribute(QStringLiteral("VALUE"), color.toString());
    }
    xml.writeEndElement();
    // Checked before the commit: cancelling discards the temporary file and leaves an existing
    // palette as it was.
    if (xml.hasError()) {
        file.cancelWriting();
        return false;
    }
    return commitWholeSave(file);
}

// Compares the file's parent folder with the palette folder, so files in subfolders are refused
// too. A missing file or a directory gives false.
bool CColorPaletteLibrary::removePaletteFile(const QString &path, bool toTrash) const
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    // Only files of the palette folder itself are ever removed.
    if (QDir::cleanPath(info.absolutePath()) != QDir::cleanPath(QDir(paletteFolder()).absolutePath()))
        return false;
    // A failed move to the trash is reported as false and does not fall back to permanent
    // deletion.
    if (toTrash) {
        QFile file(info.absoluteFilePath());
        return file.moveToTrash();
    }
    return QFile::remove(info.absoluteFilePath());
}

// Looks for the file named after the palette, whatever name is written inside it; the overload
// below uses the path remembered at loading.
bool CColorPaletteLibrary::deletePalette(const QString &name, bool toTrash)
{
    if (!isValidPaletteName(name))
        return false;
    return removePaletteFile(palettePath(name), toTrash);
}

// Palettes without a file, the built-in ones among them, cannot be deleted.
bool CColorPaletteLibrary::deletePalette(const ColorPalette &palette, bool toTrash)
{
    if (palette.filePath.isEmpty())
        return false;
    return removePaletteFile(palette.filePath, toTrash);
}

// Writes the new file before removing the old one, so a refused or failed write leaves the palette
// untouched. A palette without a file is simply saved under the new name.
bool CColorPaletteLibrary::renamePalette(const ColorPalette &palette, const QString &newName)
{
    if (newName == palette.name)
        return true;
    if (!writePalette(palette.colors, newName, palette.filePath))
        return false;
    // When both paths are the same, the write above has already replaced the old file, and
    // removing it would delete the renamed palette.
    if (!palette.filePath.isEmpty() && absoluteClean(palette.filePath) != absoluteClean(palettePath(newName)))
        removePaletteFile(palette.filePath, false);
    return true;
}

// Draws the colours side by side as equal blocks on a transparent strip of 100 by 10 pixels. An
// empty list gives the bare strip.
QPixmap CColorPaletteLibrary::paletteStripPixmap(const QList<QVexColor> &colors)
{
    QPixmap pixmap(100, 10);
    pixmap.fill(Qt::transparent);
    if (colors.isEmpty())
        return pixmap;
    // Integer division: 3 colours get 33 pixels each and leave the last column transparent. Above
    // 100 colours the width is 0 and nothing is drawn.
    const int width = 100 / colors.size();
    if (width == 0)
        return pixmap;
    QPainter painter(&pixmap);
    for (int i = 0; i < colors.size(); ++i)
        painter.fillRect(QRect(i * width, 0, width, 10), colors.at(i).toQColor(false));
    return pixmap;
}

// Replaces the current favourites; when the key is missing, the list ends up empty.
void CColorPaletteLibrary::readFavoriteColors(const QSettings &settings)
{
    m_favoriteColors.clear();
    const QStringList texts = settings.value(kFavoritesKey).toStringList();
    for (const QString &text : texts)
        m_favoriteColors.append(QVexColor::fromString(text));
}

// Stores the colours as text in list order, the form readFavoriteColors parses. An empty list is
// written too, so cleared favourites do not come back.
void CColorPaletteLibrary::writeFavoriteColors(QSettings &settings) const
{
    QStringList texts;
    texts.reserve(m_favoriteColors.size());
    for (const QVexColor &color : m_favoriteColors)
        texts.append(color.toString());
    settings.setValue(kFavoritesKey, texts);
}
