// One FIXTURE element read into a fixture of the rig's profile, as the
// patch reader does once it knows the profile, and written back.

#include "FuzzRig.h"

#include "CDmxFixture.h"
#include "CShow.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

namespace {

QByteArray written(const CFixture &fixture)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    fixture.writeXml(writer);
    return xml;
}

// The fixture of the first FIXTURE element; null when there is none.
std::unique_ptr<CDmxFixture> readFixture(const QByteArray &xml, CFPXFixture *profile)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("FIXTURE")) {
            auto fixture = std::make_unique<CDmxFixture>(profile);
            fixture->readXml(reader);
            return fixture;
        }
    }
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zenfuzz::initialise();
    zenfuzz::rigPatch();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static std::unique_ptr<CShow> show = zenfuzz::rigShow<CShow>();
    CFPXFixture *profile = show->GetFixtureByIndex(0)->profile();
    std::unique_ptr<CDmxFixture> fixture =
        readFixture(QByteArray(reinterpret_cast<const char *>(data), int(size)), profile);
    if (!fixture)
        return 0;
    const QByteArray first = written(*fixture);
    fixture.reset();
    std::unique_ptr<CDmxFixture> back = readFixture(first, profile);
    if (!back)
        zenfuzz::fail("written fixture not read back", first);
    zenfuzz::expectSameWrite("fixture", first, written(*back));
    return 0;
}
