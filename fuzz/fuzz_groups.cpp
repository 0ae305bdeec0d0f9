// Fixture groups (FIXTUREGROUP elements with their members and named beam
// selections, as a project's FIXTUREGROUPS holds them) and plain beam
// selections (BEAMS, as scenes and racks hold them), read against the rig's
// patch, written back and read into a second show.

#include "FuzzRig.h"

#include "CFixtureBeamSelections.h"
#include "CFixtureGroup.h"
#include "CShow.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>
#include <vector>

namespace {

// Groups and selections are kept apart, so their order relative to each other in the input is
// lost; the first write settles it.
struct Read
{
    std::vector<std::unique_ptr<CFixtureGroup>> groups;
    std::vector<std::unique_ptr<CFixtureBeamSelections>> selections;
};

// Matches elements by name at whatever depth the loop meets them, so the wrappers that written
// adds need no handling. A well-formed document with neither element gives true and an empty
// result.
bool readDocument(const QByteArray &xml, Read &read)
{
    QXmlStreamReader reader(xml);
    bool ok = true;
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == QLatin1String("FIXTUREGROUP")) {
            auto group = std::make_unique<CFixtureGroup>();
            // The read stands left of && so that it still runs after an earlier failure.
            ok = group->readXml(reader) && ok;
            read.groups.push_back(std::move(group));
        } else if (reader.name() == QLatin1String("BEAMS")) {
            auto selection = std::make_unique<CFixtureBeamSelections>();
            ok = selection->readXml(reader) && ok;
            read.selections.push_back(std::move(selection));
        }
    }
    return ok && !reader.hasError();
}

QByteArray written(const Read &read)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    // XML allows one root element, and the output may hold selections beside the group list.
    writer.writeStartElement(QStringLiteral("DOCUMENT"));
    writer.writeStartElement(QStringLiteral("FIXTUREGROUPS"));
    for (const auto &group : read.groups)
        group->writeXml(writer);
    writer.writeEndElement();
    for (const auto &selection : read.selections)
        selection->writeXml(writer);
    writer.writeEndElement();
    return xml;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zenfuzz::initialise();
    zenfuzz::rigPatch();
    return 0;
}

// The first show and what was read in it are gone before the second show is built, so the second
// read depends on the bytes in first and a fresh patch. An input refused at first is skipped;
// refusing the harness's own output is a failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray first;
    {
        std::unique_ptr<CShow> show = zenfuzz::rigShow<CShow>();
        // Declared after the show, so it is destroyed before it.
        Read read;
        if (!readDocument(QByteArray(reinterpret_cast<const char *>(data), int(size)), read))
            return 0;
        first = written(read);
    }
    std::unique_ptr<CShow> show = zenfuzz::rigShow<CShow>();
    Read back;
    if (!readDocument(first, back))
        zenfuzz::fail("written groups not read back", first);
    zenfuzz::expectSameWrite("groups", first, written(back));
    return 0;
}
