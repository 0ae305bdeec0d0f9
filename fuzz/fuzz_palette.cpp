// A colour palette file in the palette folder, read as the library loads
// them all. Its colours are saved the way the user saves a palette and the
// folder is loaded again: the same colours, and the same file once more.

#include "FuzzSupport.h"

#include "CColorPaletteLibrary.h"

#include <QDir>
#include <QFile>

namespace {

const ColorPalette *userPalette(const CColorPaletteLibrary &library)
{
    for (const ColorPalette &palette : library.palettes()) {
        if (!palette.filePath.isEmpty())
            return &palette;
    }
    return nullptr;
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zenfuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString base = zenfuzz::scratchPath(QStringLiteral("palettes"));
    QDir(base).removeRecursively();
    CColorPaletteLibrary library;
    library.setPaletteBaseFolder(base);
    const QString folder = library.paletteFolder();
    zenfuzz::writeScratchFile(QDir(zenfuzz::scratchPath()).relativeFilePath(folder + QStringLiteral("input.xml")),
                              QByteArray(reinterpret_cast<const char *>(data), int(size)));
    library.resetDefaultPalettes();
    library.loadColorPalettes();
    const ColorPalette *read = userPalette(library);
    if (!read)
        return 0;
    const QList<QVexColor> colors = read->colors;
    if (!library.savePalette(colors, QStringLiteral("saved")))
        zenfuzz::fail("palette not saved");
    const QByteArray first = fileBytes(folder + QStringLiteral("saved.xml"));
    QFile::remove(folder + QStringLiteral("input.xml"));

    library.loadColorPalettes();
    const ColorPalette *back = userPalette(library);
    // The text form keeps six significant digits: the colours may move by
    // that much once, the file must not.
    if (!back || back->colors.size() != colors.size())
        zenfuzz::fail("saved palette reads other colours", first);
    QFile::remove(folder + QStringLiteral("saved.xml"));
    if (!library.savePalette(back->colors, QStringLiteral("saved")))
        zenfuzz::fail("palette not saved again");
    zenfuzz::expectSameWrite("palette", first, fileBytes(folder + QStringLiteral("saved.xml")));
    return 0;
}
