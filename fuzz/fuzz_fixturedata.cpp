// The channel data of scenes and steps (FIXTUREDATAS with its FIXTUREDATA
// records, stored and legacy forms) read into a table for the rig's
// fixtures, written back and read again.

#include "FuzzRig.h"

#include "CDmxFixtureData.h"
#include "CFPXFixture.h"
#include "CShow.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

namespace {

struct Table
{
    FixtureDataHash hash;
    Table() = default;
    Table(const Table &) = delete;
    ~Table() { freeFixtureDataHash(hash); }
};

// Reads every FIXTUREDATAS element of the document; false when there is none.
bool readTables(const QByteArray &xml, Table &table)
{
    QXmlStreamReader reader(xml);
    bool found = false;
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("FIXTUREDATAS")) {
            loadFixtureDatas(table.hash, reader);
            found = true;
        }
    }
    return found;
}

QByteArray written(const Table &table)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    saveFixtureDatas(table.hash, writer);
    return xml;
}

// ZEN_FUZZ_SEEDS=<folder> writes the seeds of this harness's corpus: the
// rig's fixtures with values set, in the stored and in the legacy form.
void writeSeeds(const QString &folder)
{
    QDir().mkpath(folder);
    std::unique_ptr<CShow> show = zenfuzz::rigShow<CShow>();
    CFixture *a = show->GetFixtureByIndex(0);
    CFixture *b = show->GetFixtureByIndex(1);
    Table table;
    CDmxFixtureData *ra = CShow::GetFixtureData(table.hash, a);
    ra->setBeamDimmer(0.5f, -1);
    ra->setBeamPan(0.25, 0);
    ra->setBeamTilt(0.75, 1);
    ra->setBeamRed(1.0f, 0);
    ra->setBeamShutter(2, 1);
    CDmxFixtureData *rb = CShow::GetFixtureData(table.hash, b);
    rb->setBeamDimmer(1.0f, 1);
    rb->setBeamBlue(0.3f, -1);
    QFile stored(folder + QStringLiteral("/seed-rig_stored.xml"));
    if (stored.open(QIODevice::WriteOnly))
        stored.write(written(table));
    const QByteArray profile = a->profile()->uuid().toLatin1();
    QFile legacy(folder + QStringLiteral("/seed-rig_legacy.xml"));
    if (legacy.open(QIODevice::WriteOnly))
        legacy.write("<FIXTUREDATAS NB=\"1\"><FIXTUREDATA FIXTURE=\"" + a->uuid().toLatin1() + "\"><PRESETS>"
                     "<PRESET FPXFIXTURE=\"" + profile + "\" FPXCHANNEL=\"0\" FPXPRESET=\"0\" VAL=\"0.5\"/>"
                     "<PRESET FPXFIXTURE=\"" + profile + "\" FPXCHANNEL=\"2\" FPXPRESET=\"1\" VAL=\"1\"/>"
                     "</PRESETS><BEAMS><BEAM COLOR=\"0/0/1/0/0/0/0/0/0/0/0/1/0/0/0/0/0/1\" DIMMER=\"0.25\" SHUTTER=\"2\"/>"
                     "<BEAM DIMMER=\"1\"/></BEAMS></FIXTUREDATA></FIXTUREDATAS>");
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
    static std::unique_ptr<CShow> show = zenfuzz::rigShow<CShow>();
    Table table;
    if (!readTables(QByteArray(reinterpret_cast<const char *>(data), int(size)), table))
        return 0;
    // The engine renders what was read.
    for (auto it = table.hash.cbegin(); it != table.hash.cend(); ++it) {
        if (it.key() && it.value())
            it.value()->payload();
    }
    const QByteArray first = written(table);
    Table back;
    if (!readTables(first, back))
        zenfuzz::fail("written channel data not read back", first);
    if (back.hash.size() != table.hash.size())
        zenfuzz::fail("channel data records lost", first);
    zenfuzz::expectSameWrite("channel data", first, written(back));
    return 0;
}
