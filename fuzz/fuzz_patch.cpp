// The patch section of a project as the show reads it: PATCH with its
// FIXTURES (library references and embedded profiles, FIXTURE elements),
// CUSTOM, and the named selections of FIXTUREGROUP elements. What was read
// is written by the patch writer and read into a second show.

#include "FuzzRig.h"

#include "CShow.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

namespace {

QByteArray written(const CShow &show)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartElement(QStringLiteral("SHOW"));
    show.savePatch(writer);
    writer.writeEndElement();
    return xml;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// ZEN_FUZZ_SEEDS=<folder> writes the seeds of this harness's corpus (and,
// beside it, the fixture harness's): the rig's patch with its profile
// embedded, and the same patch naming the profile in the library.
void writeSeeds(const QString &folder)
{
    const QByteArray &patch = zenfuzz::rigPatch();
    writeFile(folder + QStringLiteral("/seed-rig_embedded.xml"), patch);
    writeFile(folder + QStringLiteral("/../fixture/seed-rig_patch.xml"), patch);
    QByteArray library = patch;
    const int from = library.indexOf("<FPXLIBRARY");
    const int to = library.indexOf("</FPXLIBRARY>");
    if (from >= 0 && to > from)
        library.replace(from, to + 13 - from, "<LIBRARY NAME=\"_user/TwoBeam.fpx\"/>");
    writeFile(folder + QStringLiteral("/seed-rig_library.xml"),
              "<SHOW>" + library + "<CUSTOM NBFIXTURE=\"2\"><FIXTURE NAME=\"_user/Dimmer.fpx2\"/></CUSTOM>"
              "<FIXTUREGROUPS><FIXTUREGROUP NAME=\"Front\"><BEAMSELECTION><BEAMS NAME=\"Wash\" "
              "VEXUID=\"{7d1f0c2e-0000-4000-8000-0000000002aa}\" NB=\"2\">"
              "<BEAM FIXTURE=\"5ce0e5ce-0000-4000-8000-00000000000a\" BEAMID=\"1\" IDSELECTION=\"1\"/>"
              "<BEAM FIXTURE=\"5ce0e5ce-0000-4000-8000-00000000000b\" BEAMID=\"0\" IDSELECTION=\"2\"/>"
              "</BEAMS></BEAMSELECTION></FIXTUREGROUP></FIXTUREGROUPS></SHOW>");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    zenfuzz::initialise();
    zenfuzz::rigPatch();
    const QString seeds = QString::fromLocal8Bit(qgetenv("ZEN_FUZZ_SEEDS"));
    if (!seeds.isEmpty())
        writeSeeds(seeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    auto show = std::make_unique<CShow>();
    QXmlStreamReader reader(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    if (!show->LoadFile(reader))
        return 0;
    const QByteArray first = written(*show);
    show.reset();

    CShow back;
    QXmlStreamReader again(first);
    if (!back.LoadFile(again))
        zenfuzz::fail("written patch not read back", first);
    zenfuzz::expectSameWrite("patch", first, written(back));
    return 0;
}
