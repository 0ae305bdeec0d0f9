// The profile a project embeds in its patch (FPXLIBRARY), read as the patch
// reader reads it, written back as the patch writer writes it.

#include "FuzzSupport.h"

#include "CFPXFixture.h"
#include "QtFPX.h"
#include "QtFPXBuilder.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

namespace {

// Scans forward to the first FPXLIBRARY element at any depth and reads only that one. A failed
// readXml still returns a profile, so callers must test *ok, not the pointer; null comes back only
// when the document ends or breaks before such an element.
std::unique_ptr<CFPXFixture> readLibrary(const QByteArray &xml, bool *ok)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("FPXLIBRARY")) {
            std::unique_ptr<CFPXFixture> profile(QtFPX::instance()->builder()->createEmptyProfile());
            *ok = profile->readXml(reader, false);
            return profile;
        }
    }
    *ok = false;
    return nullptr;
}

QByteArray written(const CFPXFixture &profile, bool currentModeOnly)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    profile.writeLibrary(writer, currentModeOnly);
    return xml;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zenfuzz::initialise();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    bool ok = false;
    std::unique_ptr<CFPXFixture> profile =
        readLibrary(QByteArray(reinterpret_cast<const char *>(data), int(size)), &ok);
    if (!ok)
        return 0;
    // Both passes write from the profile read out of the input, never from a copy read back, so
    // what the current-mode pass leaves out cannot affect the full pass.
    for (const bool currentModeOnly : {true, false}) {
        const QByteArray first = written(*profile, currentModeOnly);
        bool backOk = false;
        std::unique_ptr<CFPXFixture> back = readLibrary(first, &backOk);
        if (!backOk)
            zenfuzz::fail("written profile library not read back", first);
        // The copy is written with the same flag as the first write, otherwise the two could
        // differ in the modes they hold.
        zenfuzz::expectSameWrite("profile library", first, written(*back, currentModeOnly));
    }
    return 0;
}
