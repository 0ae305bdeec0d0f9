/*
 * Checks that the per-fixture record of channel entries and beam states survives saving, loading,
 * copying and table handling. The path under test runs from a record through payload(),
 * compression and base64 into the DATA attribute, and back through load(). Two independent readers
 * judge that path: a Python script for the written bytes, and a QDataStream reader for the parsing
 * of whole and shortened payloads. Profiles are opened once for the run, while the fixtures on top
 * of them are rebuilt for each test row, and loading resolves a record's FIXTURE uuid back to
 * those live fixtures.
 */
#include "CDmxBufferSet.h"
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CShow.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "VexGlobals.h"
#include "VexHalf.h"
#include "VexZlib.h"
#include "ZenTestMain.h"

#include <QDataStream>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

#include <memory>

namespace {

QString sourceProfile(const QString &name)
{
    return QFileInfo(QStringLiteral(ZEN_TEST_DATA "/../../profiles/data/sources/") + name).absoluteFilePath();
}

// Opens a profile and selects its mode, which decides the channel layout the tests index into. A
// profile that does not load comes back as null, so callers check the pointer before using it.
std::unique_ptr<CFPXFixture> openProfile(const QString &file, int mode = 0)
{
    auto profile = std::make_unique<CFPXFixture>(file, false);
    if (!profile->isLoaded())
        return nullptr;
    profile->setCurrentMode(mode);
    return profile;
}

// Writes only the record's element, without an XML declaration or a surrounding root, so the
// result can be parsed alone or spliced into other XML.
QByteArray saveRecord(const CDmxFixtureData &record)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    record.save(writer);
    return xml;
}

// Takes DATA from the root element, so the text must begin with the record itself and not with a
// wrapper around it.
QString dataAttribute(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    reader.readNextStartElement();
    return reader.attributes().value(QLatin1String("DATA")).toString();
}

// The payload as Python's zlib, base64 and struct read it.
QString decodeWithPython(const QString &base64)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {QFileInfo(QStringLiteral(ZEN_TEST_DATA "/decode_blob.py")).absoluteFilePath()});
    // The text is returned in place of the decoded payload, so a failed start shows up in the
    // comparison message.
    if (!python.waitForStarted())
        return QStringLiteral("python3 missing");
    python.write("data " + base64.toLatin1() + "\n");
    // Closing standard input lets the script see the end of its input once the line has been
    // written.
    python.closeWriteChannel();
    // The wait is bounded. If the script takes longer, whatever it has printed by then is what
    // gets compared.
    python.waitForFinished(30000);
    return QString::fromLatin1(python.readAllStandardOutput()).trimmed();
}

// Reads the first FIXTUREDATA of the text into a fresh record.
std::unique_ptr<CDmxFixtureData> loadRecord(const QByteArray &xml, bool *loaded = nullptr)
{
    // Each call of readNextStartElement() goes one level deeper and returns false at an end tag.
    // The search therefore follows first children only: a record standing after a sibling element
    // is not found.
    QXmlStreamReader reader(xml);
    while (reader.readNextStartElement() && reader.name() != QLatin1String("FIXTUREDATA")) {
    }
    // The record is returned even when load() fails, so a test can inspect what a rejected load
    // left behind. Success is reported only through the loaded pointer.
    auto record = std::make_unique<CDmxFixtureData>();
    const bool ok = record->load(reader);
    if (loaded)
        *loaded = ok;
    return record;
}

// Wraps a hand-made payload the way a saved record holds it: compressed first, then base64. The
// bytes need not be a valid payload, which lets tests store counts that do not match the fixture.
QByteArray dataElement(const QString &uuid, const QByteArray &payload)
{
    return "<FIXTUREDATA FIXTURE=\"" + uuid.toLatin1() + "\" DATA=\"" + deflateSyncFlush(payload).toBase64() + "\"/>";
}

// A one-mode profile of `channels` red channels without presets, written
// into the folder; its path.
QString writeWideProfile(const QTemporaryDir &dir, int channels)
{
    QByteArray xml = "<HVXFILE><FPXLIBRARY FPXFIXUID=\"8c9d3a10-0000-4000-8000-00000000beef\" FPXNAME=\"Wide.fpx2\">"
                     "<FPXPROPERTIES FPXFIXTTYPE=\"11\"/><FPXMODES FPXNBMODE=\"1\"><FPXMODE FPXMODEINDEX=\"0\" FPXNBCHANNEL=\""
        + QByteArray::number(channels) + "\">";
    // The channels list no presets, so code using this profile must cope with what findPreset(0)
    // gives for such a channel.
    for (int i = 0; i < channels; ++i)
        xml += "<FPXCHANNEL FPXCHANNELTYPE=\"25\"><FPXPRESETS FPXNBPRESET=\"0\"/></FPXCHANNEL>";
    xml += "</FPXMODE></FPXMODES></FPXLIBRARY></HVXFILE>";
    QFile file(dir.filePath(QStringLiteral("Wide.xml")));
    // A file that can't be opened or written gives an empty path, which callers catch either
    // directly or through openProfile() returning null.
    if (!file.open(QIODevice::WriteOnly) || file.write(xml) != xml.size())
        return QString();
    // The QFile is closed and flushed as it goes out of scope, so the caller can open the path at
    // once.
    return file.fileName();
}

// Distinct values in every entry and beam state, from a seed.
void fillRecord(CDmxFixtureData &record, int seed)
{
    // The record must already have a fixture with a profile, since the presets are taken from
    // there.
    const CFPXFixture *profile = record.fixture()->profile();
    for (int c = 0; c < record.channelCount(); ++c) {
        const CFPXChannel *channel = profile->channelAt(c);
        // A channel that is missing or has no presets gets a null preset, but its level is still
        // written.
        CFPXPreset *preset = channel && channel->presetCount() > 0 ? channel->findPreset(0) : nullptr;
        // The level stays within 0 to 1, because the remainder is at most 96. With seed 3, channel
        // 0 gets 3/96 and channel 94 wraps round to 0.
        record.channelValueAt(c) = {preset, float((c + seed) % 97) / 96.0f};
    }
    for (int b = 0; b < record.beamCount(); ++b) {
        SBeamState &state = record.beamState(b);
        // Seed 3 gives beam 0 a red of 3/64 and a dimmer of 0.3. Red and pan differ from beam to
        // beam, the dimmer does not, and tilt and iris keep whatever they held.
        state.color.setComponent(QVexColor::Red, float(b + seed) / 64.0f);
        state.dimmer = float(seed % 10) / 10.0f;
        state.pan = 0.25 + b / 100.0;
        state.shutter = SBeamState::ShutterOpen;
    }
}

// Compares values exactly, with no tolerance, and presets and fixtures by pointer. Two records
// with equal values but different fixtures therefore count as different.
bool sameValues(const CDmxFixtureData &a, const CDmxFixtureData &b)
{
    // The counts are compared first, so the loops below can index both records with the bounds of
    // one.
    if (a.fixture() != b.fixture() || a.channelCount() != b.channelCount() || a.beamCount() != b.beamCount())
        return false;
    for (int c = 0; c < a.channelCount(); ++c) {
        if (a.channelValueAt(c).preset != b.channelValueAt(c).preset
            || a.channelValueAt(c).level != b.channelValueAt(c).level)
            return false;
    }
    for (int k = 0; k < a.beamCount(); ++k) {
        const SBeamState &x = a.beamState(k);
        const SBeamState &y = b.beamState(k);
        if (x.color != y.color || x.dimmer != y.dimmer || x.pan != y.pan || x.tilt != y.tilt || x.iris != y.iris
            || x.shutter != y.shutter)
            return false;
    }
    return true;
}

// A payload as a data stream reads it, into a fresh record of the fixture:
// the way records were read before, which the plain big-endian reader must
// match value for value, on whole and on damaged payloads alike.
bool readWithDataStream(CDmxFixtureData &record, const QByteArray &payload)
{
    // The payload is a 16-bit slot count, that many signed 16-bit slots, a signed 32-bit beam
    // count, and then per beam a row of half floats and one shutter byte.
    const CFixture *fixture = record.fixture();
    QDataStream in(payload);
    in.setByteOrder(QDataStream::BigEndian);
    quint16 n = 0;
    in >> n;
    QVector<qint16> stored(n);
    for (qint16 &slot : stored)
        in >> slot;
    // If the count or any slot is missing, the whole payload is refused. Nothing has been written
    // to the record yet, so it stays as it was passed in.
    if (in.status() != QDataStream::Ok)
        return false;
    // Surplus stored slots are read but ignored, and surplus fixture channels stay unset.
    for (int i = 0; i < qMin(int(n), record.channelCount()); ++i) {
        const CFPXChannel *channel = fixture->profileChannelAt(i);
        // A coarse channel holds no entry of its own, because the fine channel of the pair carries
        // the whole 16-bit value. A negative slot means unset.
        if (!channel || channel->isMsb() || stored.at(i) < 0)
            continue;
        if (channel->isLsb()) {
            // The fine slot is useless without its coarse partner. The partner must exist, lie
            // within the stored slots and be set, otherwise the pair stays unset.
            const CFPXChannel *coarse = channel->pairedChannel();
            const int partner = coarse ? coarse->index() : -1;
            if (partner < 0 || partner >= int(n) || stored.at(partner) < 0)
                continue;
            // The preset is chosen by the coarse byte alone, since preset ranges are given in
            // whole bytes.
            const int coarseByte = stored.at(partner) & 0xFF;
            CFPXPreset *preset = channel->presetForValue(quint8(coarseByte));
            if (!preset)
                continue;
            // The level is the 16-bit value's place within the preset's range. For a preset
            // covering 0 to 255, coarse 127 and fine 255 give 32767 / 65535.
            record.channelValueAt(i) = {preset, float(coarseByte * 256 + (stored.at(i) & 0xFF) - preset->dmxStart() * 256)
                                                    / float((preset->dmxEnd() - preset->dmxStart()) * 256 + 255)};
        } else {
            const int value = stored.at(i) & 0xFF;
            CFPXPreset *preset = channel->presetForValue(quint8(value));
            if (!preset)
                continue;
            // The level is the byte's place in the preset's range: 15 in a preset from 10 to 19
            // gives 5/9. The lower bound of 1 avoids dividing by zero when a preset covers a
            // single byte.
            record.channelValueAt(i) = {preset, float(value - preset->dmxStart())
                                                    / float(qMax(preset->dmxEnd() - preset->dmxStart(), 1))};
        }
    }
    // If the payload ends before the count is complete, the stream delivers 0. The channels are
    // then kept, no beam is read and the payload is still accepted.
    qint32 beams = 0;
    in >> beams;
    // A negative count is treated as none, and beams beyond the fixture's own are left unread.
    for (int b = 0; b < qMin(qMax(beams, 0), record.beamCount()); ++b) {
        // The colour components come first, followed by pan, tilt, dimmer and iris.
        quint16 halves[QVexColor::ComponentCount + 4];
        for (quint16 &h : halves)
            in >> h;
        quint8 shutter = 0;
        in >> shutter;
        // One beam cut short discards every beam, including those already read in full, while the
        // channels stay. The payload still counts as accepted.
        if (in.status() != QDataStream::Ok) {
            for (int k = 0; k < record.beamCount(); ++k)
                record.beamState(k).unset();
            return true;
        }
        // The state is touched only after the entire beam has been read, so no half-filled beam
        // can remain.
        SBeamState &state = record.beamState(b);
        for (int k = 0; k < QVexColor::ComponentCount; ++k)
            state.color.setComponent(k, halfToFloat(halves[k]));
        state.pan = double(halfToFloat(halves[QVexColor::ComponentCount]));
        state.tilt = double(halfToFloat(halves[QVexColor::ComponentCount + 1]));
        state.dimmer = halfToFloat(halves[QVexColor::ComponentCount + 2]);
        state.iris = halfToFloat(halves[QVexColor::ComponentCount + 3]);
        state.shutter = shutter;
    }
    return true;
}

// An unset beam as the Python script prints it: thirteen halves of bc00, which is -1.0, and a
// shutter byte of 0. Nine of the halves are colour components, the other four are pan, tilt,
// dimmer and iris.
const QString kUnsetBeam = QStringLiteral("bc00 bc00 bc00 bc00 bc00 bc00 bc00 bc00 bc00 bc00 bc00 bc00 bc00 0");

} // namespace

// Qt Test runs a _data function once before init(), then init(), the test and cleanup() for each
// row. Fixtures do not exist yet while the rows are being built, so rows name a fixture by index
// or text and the test looks it up.
class tst_CDmxFixtureData : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newRecordIsUnset();
    void queries();
    void channelDmxValue_data();
    void channelDmxValue();

    void storedBytes_data();
    void storedBytes();
    void storedFormReadsBack();
    void everyByteSurvivesSaveAndReopen();
    void storedCountsDifferFromTheFixture_data();
    void storedCountsDifferFromTheFixture();
    void damagedData_data();
    void damagedData();
    void payloadReadsAsADataStreamDoes_data();
    void payloadReadsAsADataStreamDoes();
    void largePayload();
    void olderChildForm();

    void tables();
    void copiesAcrossSizes_data();
    void copiesAcrossSizes();
    void fixtureDatasElement();

private:
    bool havePython() const { return !QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty(); }

    // The fixtures are built on raw pointers to these profiles, so the profiles must outlive them.
    // Declaring the profiles first means they are destroyed last.
    std::unique_ptr<CFPXFixture> m_rgb;    // dimmer, red, green, blue, shutter
    std::unique_ptr<CFPXFixture> m_scan;   // 16-bit pan, tilt and dimmer
    std::unique_ptr<CFPXFixture> m_twoBeam;
    std::unique_ptr<CDmxFixture> m_rgbFixture;
    std::unique_ptr<CDmxFixture> m_scanFixture;
    std::unique_ptr<CDmxFixture> m_twoBeamFixture;
};

void tst_CDmxFixtureData::initTestCase()
{
    setBeamImageSize(36);
    QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
    // Mode 1 is the five-channel layout that the tests index directly: 0 is the dimmer, 1 red and
    // 4 the shutter.
    m_rgb = openProfile(sourceProfile(QStringLiteral("RgbPar.xml")), 1);
    m_scan = openProfile(sourceProfile(QStringLiteral("PanTilt16.xml")));
    m_twoBeam = openProfile(sourceProfile(QStringLiteral("TwoBeam.xml")));
    // A failure here keeps Qt Test from running the test functions, so they can use the profiles
    // without checking them.
    QVERIFY(m_rgb && m_scan && m_twoBeam);
}

void tst_CDmxFixtureData::init()
{
    // Fresh fixtures per row keep one row's changes from reaching the next. Loaded records are
    // expected to point at these very objects, not at equal ones.
    m_rgbFixture = std::make_unique<CDmxFixture>(m_rgb.get());
    // This address puts channel 0 at byte 0 of the first buffer, which is why the rendering test
    // finds red at index 1.
    m_rgbFixture->setAddress(CDmxAddr(1, 1));
    m_scanFixture = std::make_unique<CDmxFixture>(m_scan.get());
    m_scanFixture->setAddress(CDmxAddr(10, 1));
    m_twoBeamFixture = std::make_unique<CDmxFixture>(m_twoBeam.get());
}

// Qt Test runs this even after a failed row, so the fixtures are gone before the next init() and
// well before the profiles are destroyed.
void tst_CDmxFixtureData::cleanup()
{
    m_rgbFixture.reset();
    m_scanFixture.reset();
    m_twoBeamFixture.reset();
}

void tst_CDmxFixtureData::newRecordIsUnset()
{
    CDmxFixtureData record(m_twoBeamFixture.get());
    QCOMPARE(record.channelCount(), m_twoBeamFixture->channelCount());
    QCOMPARE(record.beamCount(), 2);
    QVERIFY(record.writesChannels());
    for (int c = 0; c < record.channelCount(); ++c)
        QVERIFY(record.isChannelUnset(c));
    for (int b = 0; b < 2; ++b) {
        QVERIFY(record.isColorUnset(b) && record.isDimmerUnset(b) && record.isPanUnset(b));
        QVERIFY(record.isTiltUnset(b) && record.isIrisUnset(b) && record.isShutterUnset(b));
    }
    // The copy constructor does not carry this flag over: a copy of a record that has it off
    // starts with it on.
    record.setWritesChannels(false);
    const CDmxFixtureData copy(record);
    QVERIFY(copy.writesChannels());
    QCOMPARE(copy.fixture(), m_twoBeamFixture.get());
}

void tst_CDmxFixtureData::queries()
{
    CDmxFixtureData record(m_rgbFixture.get());
    SBeamState &state = record.beamState(0);
    // Unset values are held as negative marks, but the value getters turn them into 0. Only the
    // isUnset queries tell an unset dimmer from one set to 0.
    QCOMPARE(record.beamDimmer(0), 0.0f);
    QCOMPARE(record.beamShutter(0), 1); // unset reads closed
    QCOMPARE(record.beamValueForPresetType(65, 0), 0.0f);

    state.dimmer = 0.75f;
    state.pan = 0.25;
    // Writing -1 by hand equals leaving the tilt unset, so both beamTilt() and the query by preset
    // type read 0.
    state.tilt = -1.0;
    state.shutter = SBeamState::ShutterStrobe;
    state.color.setComponent(QVexColor::Red, 0.5f);
    QCOMPARE(record.beamDimmer(0), 0.75f);
    QCOMPARE(record.beamPan(0), 0.25f);
    QCOMPARE(record.beamTilt(0), 0.0f);
    QCOMPARE(record.beamShutter(0), 3);
    QVERIFY(!record.isRedUnset(0));
    QVERIFY(record.isGreenUnset(0) && record.isBlueUnset(0));
    QCOMPARE(record.beamValueForPresetType(CFPXPreset::DimmerProportional, 0), 0.75f);
    QCOMPARE(record.beamValueForPresetType(CFPXPreset::Pan, 0), 0.25f);
    QCOMPARE(record.beamValueForPresetType(CFPXPreset::Tilt, 0), 0.0f);
    QCOMPARE(record.beamValueForPresetType(CFPXPreset::MixRed, 0), 0.5f);
    QCOMPARE(record.beamValueForPresetType(CFPXPreset::MixGreen, 0), 0.0f);
    // The gobo type has no value here to report from the beam state, and it reads 0 rather than
    // failing.
    QCOMPARE(record.beamValueForPresetType(CFPXPreset::GoboSlot, 0), 0.0f);
    QVERIFY(record.beamColor(0).isComponentSet(QVexColor::Red));

    // A default colour has no component set, so a hue asked of it falls back to 0.
    state.color = QVexColor();
    QVERIFY(!record.beamColor(0).hasAnyComponent());
    QCOMPARE(record.beamValueForPresetType(CFPXPreset::Hue, 0), 0.0f);
}

void tst_CDmxFixtureData::channelDmxValue_data()
{
    // Each row names the fine channel of a pair, and the coarse one is the channel just before it.
    QTest::addColumn<int>("channel"); // in the 16-bit scan
    QTest::addColumn<float>("level");
    QTest::addColumn<int>("coarse");
    QTest::addColumn<int>("fine");

    // v = int((65535 * level) / 65535 * 65535)
    QTest::newRow("pan half") << 1 << 0.5f << 0x7F << 0xFF;
    QTest::newRow("pan full") << 1 << 1.0f << 0xFF << 0xFF;
    QTest::newRow("pan zero") << 1 << 0.0f << 0x00 << 0x00;
    // 65535 times 0.25 is 16383.75, cut to 16383 or 0x3FFF, so the coarse byte is 0x3F and the
    // fine byte 0xFF.
    QTest::newRow("tilt quarter") << 3 << 0.25f << 0x3F << 0xFF;
}

void tst_CDmxFixtureData::channelDmxValue()
{
    QFETCH(int, channel);
    QFETCH(float, level);
    QFETCH(int, coarse);
    QFETCH(int, fine);
    CDmxFixtureData record(m_scanFixture.get());
    // With the pair still unset, the coarse channel sends 0.
    QCOMPARE(int(record.channelDmxValue(channel - 1)), 0);
    // Only the fine channel's entry is set. The coarse byte checked next must therefore be derived
    // from its partner's entry.
    record.channelValueAt(channel) = {m_scan->channelAt(channel)->findPreset(0), level};
    QCOMPARE(int(record.channelDmxValue(channel - 1)), coarse);
    QCOMPARE(int(record.channelDmxValue(channel)), fine);
}

void tst_CDmxFixtureData::storedBytes_data()
{
    // The expected text lists the slot count, the slots in decimal, the beam count, then the
    // beam's halves in hexadecimal and its shutter byte.
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("decoded");

    QTest::newRow("all unset") << "unset"
                               << "5 -1 -1 -1 -1 -1 | 1 | " + kUnsetBeam;
    // v = int(65535 * 0.5) = 32767: the fine slot gets 0xFF, the coarse 0x7F.
    QTest::newRow("16-bit half") << "pan half"
                                 << "6 127 255 -1 -1 -1 -1 | 1 | " + kUnsetBeam;
    // Red is the first colour component, and 3c00 is 1.0 as a half float.
    QTest::newRow("red only") << "red"
                              << QStringLiteral("5 -1 -1 -1 -1 -1 | 1 | 3c00 bc00 bc00 bc00 bc00 bc00 bc00 bc00 bc00 "
                                                "bc00 bc00 bc00 bc00 0");
    // 0.7 is stored as the next half up (0x399a); pan 0.1 as 0x2e67.
    QTest::newRow("beam values") << "beam"
                                 << QStringLiteral("5 -1 -1 -1 -1 -1 | 1 | bc00 bc00 bc00 bc00 bc00 bc00 bc00 bc00 bc00 "
                                                   "2e67 bc00 399a 3c00 2");
    // Dimmer level 0.5 of 0..255 is byte 127; the shutter's open preset
    // (10..19) at level 1 its end byte 19.
    QTest::newRow("channel slots") << "slots"
                                   << "5 127 -1 -1 -1 19 | 1 | " + kUnsetBeam;
    // A default level stores the preset's default byte.
    QTest::newRow("default level") << "default" << "5 255 -1 -1 -1 15 | 1 | " + kUnsetBeam;
}

// The DATA attribute checked byte for byte by an independent reader.
void tst_CDmxFixtureData::storedBytes()
{
    if (!havePython())
        QSKIP("python3 not available");
    QFETCH(QString, which);
    QFETCH(QString, decoded);
    // Only the pan row needs 16-bit pairs. The row for unset values matches none of the branches
    // below and saves the record as constructed.
    CDmxFixture *fixture = which == QLatin1String("pan half") ? m_scanFixture.get() : m_rgbFixture.get();
    CDmxFixtureData record(fixture);
    CFPXFixture *profile = fixture->profile();
    if (which == QLatin1String("pan half")) {
        record.channelValueAt(1) = {profile->channelAt(1)->findPreset(0), 0.5f};
    } else if (which == QLatin1String("red")) {
        record.beamState(0).color.setComponent(QVexColor::Red, 1.0f);
    } else if (which == QLatin1String("beam")) {
        // 0.1 lies nearer to the half 0x2e66, about 0.09998, yet 0x2e67, about 0.10004, is
        // expected. This row therefore fails if halves are rounded to the nearest value instead of
        // upwards.
        record.beamState(0).pan = 0.1;
        record.beamState(0).dimmer = 0.7f;
        record.beamState(0).iris = 1.0f;
        record.beamState(0).shutter = SBeamState::ShutterOpen;
    } else if (which == QLatin1String("slots")) {
        record.channelValueAt(0) = {profile->channelAt(0)->findPreset(0), 0.5f};
        record.channelValueAt(4) = {profile->channelAt(4)->findPreset(1), 1.0f};
    } else if (which == QLatin1String("default")) {
        // A preset with level -1 is not an unset entry: it asks for the preset's default, and the
        // slots receive 255 and 15 instead of -1.
        record.channelValueAt(0) = {profile->channelAt(0)->findPreset(0), -1.0f};
        record.channelValueAt(4) = {profile->channelAt(4)->findPreset(1), -1.0f};
    }
    QCOMPARE(decodeWithPython(dataAttribute(saveRecord(record))), decoded);
}

void tst_CDmxFixtureData::storedFormReadsBack()
{
    CDmxFixtureData record(m_scanFixture.get());
    CFPXPreset *panFine = m_scan->channelAt(1)->findPreset(0);
    CFPXPreset *dimmerFine = m_scan->channelAt(5)->findPreset(0);
    record.channelValueAt(1) = {panFine, 0.5f};
    record.channelValueAt(5) = {dimmerFine, 1.0f};
    record.beamState(0).color.setComponent(QVexColor::Red, 1.0f);
    record.beamState(0).dimmer = 0.5f;
    // Taken as a signed byte, 200 would come back as -56.
    record.beamState(0).shutter = 200; // a byte read back unsigned

    bool loaded = false;
    auto back = loadRecord(saveRecord(record), &loaded);
    QVERIFY(loaded);
    QCOMPARE(back->fixture(), m_scanFixture.get());
    QVERIFY(back->isChannelUnset(0)); // coarse halves hold nothing themselves
    QCOMPARE(back->channelValueAt(1).preset, panFine);
    // The level does not return as exactly 0.5: 65535 times 0.5 is 32767.5, which is stored as
    // 32767.
    QCOMPARE(back->channelValueAt(1).level, 32767.0f / 65535.0f);
    QCOMPARE(back->channelValueAt(5).level, 1.0f);
    QVERIFY(back->isChannelUnset(2) && back->isChannelUnset(3));
    const QVexColor color = back->beamColor(0);
    QVERIFY(color.isComponentSet(QVexColor::Red));
    for (int k = 1; k < QVexColor::ComponentCount; ++k)
        QVERIFY(!color.isComponentSet(k));
    QCOMPARE(color.mode(), int(QVexColor::ComponentMode));
    // 0.5 has an exact half float, so an exact comparison is right here.
    QCOMPARE(back->beamDimmer(0), 0.5f);
    QVERIFY(back->isPanUnset(0) && back->isIrisUnset(0));
    QCOMPARE(back->beamState(0).shutter, 200);
}

// Whatever byte a user sets renders the same after the show is saved and
// reopened: stored halves must never come back below the value.
void tst_CDmxFixtureData::everyByteSurvivesSaveAndReopen()
{
    for (int value = 0; value < 256; ++value) {
        // A new record for each byte keeps the previous value from hiding a failure to set this
        // one.
        CDmxFixtureData record(m_rgbFixture.get());
        // With the dimmer full and the shutter open, the red byte is expected to reach the buffer
        // unscaled.
        record.setBeamDimmer(1.0f, 0);
        record.setChannelDmx(1, quint8(value)); // red
        record.setChannelDmx(4, 15);           // shutter open

        CDmxBufferSet before(1);
        record.render(before);
        // Checks the first render by itself, so that two equally wrong renders cannot pass the
        // comparison further down.
        QCOMPARE(int(quint8(before.buffers.at(0).at(1))), value);

        auto back = loadRecord(saveRecord(record));
        CDmxBufferSet after(1);
        back->render(after);
        // The whole buffer is compared, so a change in the dimmer or shutter channel is caught as
        // well, although the message names only red.
        if (after.buffers.at(0) != before.buffers.at(0))
            QFAIL(qPrintable(QStringLiteral("red %1 came back as %2 after reopening")
                                 .arg(value)
                                 .arg(quint8(after.buffers.at(0).at(1)))));
        // Equal bytes alone would not show a slightly lowered component, so the direction of the
        // rounding is checked directly.
        QVERIFY(back->beamColor(0).component(QVexColor::Red) >= record.beamColor(0).component(QVexColor::Red));
    }
}

void tst_CDmxFixtureData::storedCountsDifferFromTheFixture_data()
{
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("beams");

    QTest::newRow("fewer") << 2 << 0;
    // The four slots past the fixture's five must still be stepped over, or the beam count would
    // be read from the wrong place.
    QTest::newRow("more") << 9 << 4;
    QTest::newRow("none") << 0 << 0;
    // All five slots are whole, so the negative count must be taken as no beams and not make the
    // load fail.
    QTest::newRow("negative beam count") << 5 << -3;
}

// Data saved for another mode is matched channel by channel; the record
// still gets exactly the fixture's sizes, as every accessor relies on it.
void tst_CDmxFixtureData::storedCountsDifferFromTheFixture()
{
    QFETCH(int, channels);
    QFETCH(int, beams);
    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << quint16(channels);
    // Slot 0 holds 255, the end of the dimmer's range, so it must read back as level 1. The other
    // slots only need to be non-negative.
    for (int i = 0; i < channels; ++i)
        out << qint16(i == 0 ? 255 : 7);
    out << qint32(beams);
    for (int b = 0; b < beams; ++b) {
        // Thirteen halves of 0x3800, which is 0.5, followed by the shutter byte make up one whole
        // beam of 27 bytes.
        for (int k = 0; k < 13; ++k)
            out << quint16(0x3800);
        out << qint8(2);
    }
    bool loaded = false;
    auto record = loadRecord(dataElement(m_rgbFixture->uuid(), payload), &loaded);
    QVERIFY(loaded);
    // The sizes come from the fixture in every row, not from the counts in the payload.
    QCOMPARE(record->channelCount(), 5);
    QCOMPARE(record->beamCount(), 1);
    if (channels > 0) {
        QCOMPARE(record->channelValueAt(0).level, 1.0f);
        QCOMPARE(int(record->channelDmxValue(0)), 255);
    } else {
        QVERIFY(record->isChannelUnset(0));
    }
    // Without a stored beam the dimmer stays unset and reads 0, so the shutter is checked through
    // its unset query.
    QCOMPARE(record->beamDimmer(0), beams > 0 ? 0.5f : 0.0f);
    QCOMPARE(record->isShutterUnset(0), beams <= 0);
}

void tst_CDmxFixtureData::damagedData_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("kept");

    // Five whole slots and a count of one beam, but only 2 of that beam's 27 bytes. The slots can
    // be kept while the beam cannot.
    QByteArray shortBeams;
    {
        QDataStream out(&shortBeams, QIODevice::WriteOnly);
        out << quint16(5) << qint16(255) << qint16(-1) << qint16(-1) << qint16(-1) << qint16(-1) << qint32(1)
            << quint16(0x3c00);
    }
    QTest::newRow("beam record cut short") << deflateSyncFlush(shortBeams).toBase64() << true;
    // The payload announces five slots and ends in the middle of the first. The length is passed
    // explicitly because the literal contains zero bytes.
    QTest::newRow("slots cut short") << deflateSyncFlush(QByteArray("\x00\x05\x00", 3)).toBase64() << false;
    QTest::newRow("not zlib") << QByteArray("bm90IHpsaWI=") << false;
    QTest::newRow("not base64") << QByteArray("%%%%") << false;
    QTest::newRow("empty") << QByteArray() << false;
    // Eight base64 characters hold six bytes, so the compressed stream stops long before its end.
    QTest::newRow("zlib cut in the middle") << deflateSyncFlush(shortBeams).toBase64().left(8) << false;
}

// Damage never hangs or reads out of range: a record is rejected, or keeps
// what was whole with the fixture's sizes.
void tst_CDmxFixtureData::damagedData()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, kept);
    // The attribute is assembled directly because the rows are already encoded or deliberately
    // malformed, and dataElement() would encode them again.
    const QByteArray xml = "<FIXTUREDATA FIXTURE=\"" + m_rgbFixture->uuid().toLatin1() + "\" DATA=\"" + data + "\"/>";
    bool loaded = false;
    auto record = loadRecord(xml, &loaded);
    QCOMPARE(loaded, kept);
    if (kept) {
        QCOMPARE(record->channelCount(), 5);
        QCOMPARE(record->beamCount(), 1);
        // The first slot was whole before the damage, so its value must have been kept.
        QCOMPARE(int(record->channelDmxValue(0)), 255);
        QVERIFY(record->isColorUnset(0)); // the broken beam record is dropped
    }
}

void tst_CDmxFixtureData::payloadReadsAsADataStreamDoes_data()
{
    QTest::addColumn<int>("fixture");
    QTest::addColumn<int>("seed");
    QTest::addColumn<QByteArray>("tail");

    // 0: RGB (8-bit channels), 1: pan/tilt with 16-bit pairs, 2: two beams.
    QTest::newRow("8-bit channels") << 0 << 3 << QByteArray();
    QTest::newRow("16-bit pairs") << 1 << 5 << QByteArray();
    QTest::newRow("16-bit pairs, other values") << 1 << 41 << QByteArray();
    QTest::newRow("two beams") << 2 << 7 << QByteArray();
    // The three bytes follow the last counted beam and must be ignored.
    QTest::newRow("bytes after the last beam") << 2 << 11 << QByteArray("\x12\x34\x56", 3);
    // The tail is exactly one beam long: 2 times (9 + 4) plus 1 is 27 bytes.
    QTest::newRow("a whole beam too many") << 0 << 13 << QByteArray(2 * (QVexColor::ComponentCount + 4) + 1, '\x3c');
}

// Every prefix of a record's payload, the whole of it and the whole with
// bytes added: the record the reader makes, and whether it takes the
// payload, are those of a data stream reading the same bytes.
void tst_CDmxFixtureData::payloadReadsAsADataStreamDoes()
{
    QFETCH(int, fixture);
    QFETCH(int, seed);
    QFETCH(QByteArray, tail);
    // The order must match the fixture numbers used in the rows.
    CDmxFixture *fixtures[] = {m_rgbFixture.get(), m_scanFixture.get(), m_twoBeamFixture.get()};
    CDmxFixture *owner = fixtures[fixture];
    CDmxFixtureData source(owner);
    fillRecord(source, seed);
    // Some slots left unset (-1) and one past the fixture's own channels.
    source.channelValueAt(source.channelCount() - 1) = SChannelValue();
    QByteArray whole = source.payload() + tail;
    // The offset used below is the low byte of the big-endian beam count, byte 15 for five
    // channels. Raising the count from 1 to 2 turns the tail into a second beam, which a fixture
    // with one beam must leave out.
    if (!tail.isEmpty() && fixture == 0) {
        // The beam count raised so that the added bytes are read as a beam.
        whole[2 + 2 * source.channelCount() + 3] = char(source.beamCount() + 1);
    }

    // Growing the payload by one byte at a time puts the cut inside every field in turn: the slot
    // count, each slot, the beam count and each part of a beam.
    for (int size = 0; size <= whole.size(); ++size) {
        const QByteArray payload = whole.left(size);
        CDmxFixtureData expected(owner);
        const bool expectedOk = readWithDataStream(expected, payload);
        CDmxFixtureData read(owner);
        // The expected record starts out unset and this one filled, so they match only if
        // readPayload() clears old values, even when it refuses the payload.
        fillRecord(read, seed + 1); // whatever it held before goes
        const bool ok = read.readPayload(payload);
        QVERIFY2(ok == expectedOk, qPrintable(QStringLiteral("%1 of %2 bytes").arg(size).arg(whole.size())));
        QVERIFY2(sameValues(read, expected), qPrintable(QStringLiteral("%1 of %2 bytes").arg(size).arg(whole.size())));
    }
    // Values were read at all: the whole payload sets the first channel.
    CDmxFixtureData read(owner);
    QVERIFY(read.readPayload(source.payload()));
    // Channel 0 of the 16-bit fixture is a coarse half and stays unset, so there the red component
    // has to prove that something was read.
    QVERIFY(!read.isChannelUnset(0) || !read.isColorUnset(0));
}

// A generated matrix easily needs more than 32 KB of payload.
void tst_CDmxFixtureData::largePayload()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // At two bytes per slot, the slots alone take 40000 bytes.
    const int channels = 20000;
    const QString path = writeWideProfile(dir, channels);
    QVERIFY(!path.isEmpty());
    auto profile = openProfile(path);
    QVERIFY(profile);
    QCOMPARE(profile->channelCount(), channels);
    // Declared after the profile, so it is destroyed before the profile it points to.
    CDmxFixture fixture(profile.get());
    CDmxFixtureData record(&fixture);
    for (int c = 0; c < channels; ++c)
        record.channelValueAt(c) = {profile->channelAt(c)->findPreset(0), float(c % 256) / 255.0f};
    QVERIFY(record.payload().size() > 32768);

    bool loaded = false;
    auto back = loadRecord(saveRecord(record), &loaded);
    QVERIFY(loaded);
    QCOMPARE(back->channelCount(), channels);
    // The last slot is checked because a truncated payload would lose it first: 19999 modulo 256
    // is 31.
    QCOMPARE(int(back->channelDmxValue(channels - 1)), (channels - 1) % 256);
    // Zero tolerance works because each level is a byte divided by 255, which the reader computes
    // again from the same byte.
    QVERIFY(fixtureDataEqual({{&fixture, &record}}, {{&fixture, back.get()}}, 0.0f));
}

void tst_CDmxFixtureData::olderChildForm()
{
    // In this form each PRESET names the profile, channel and preset it belongs to, and an entry
    // that cannot be resolved is skipped without failing the load.
    const QString profileUuid = m_rgb->uuid();
    const QByteArray xml = "<FIXTUREDATA FIXTURE=\"" + m_rgbFixture->uuid().toLatin1() + "\"><PRESETS>"
        "<PRESET FPXFIXTURE=\"" + profileUuid.toLatin1() + "\" FPXCHANNEL=\"0\" FPXPRESET=\"0\" VAL=\"0.5\"/>"
        "<PRESET FPXFIXTURE=\"" + profileUuid.toLatin1() + "\" FPXCHANNEL=\"4\" FPXPRESET=\"9\" VAL=\"1\"/>"
        "<PRESET FPXFIXTURE=\"unknown\" FPXCHANNEL=\"0\" FPXPRESET=\"0\" VAL=\"1\"/>"
        "</PRESETS><BEAMS><BEAM COLOR=\"0/0/1/0/0/0/0/0/0/0/0/1/0/0/0/0/0/1\" DIMMER=\"0.25\" SHUTTER=\"2\"/></BEAMS>"
        "</FIXTUREDATA>";
    bool loaded = false;
    auto record = loadRecord(xml, &loaded);
    QVERIFY(loaded);
    QCOMPARE(record->channelCount(), 5);
    QCOMPARE(record->channelValueAt(0).preset, m_rgb->channelAt(0)->findPreset(0));
    // The entry with the unknown profile also names channel 0, with a value of 1. Reading 0.5
    // shows that it did not overwrite the valid one.
    QCOMPARE(record->channelValueAt(0).level, 0.5f);
    QVERIFY(record->isChannelUnset(1)); // preset 9 does not exist
    QVERIFY(record->isChannelUnset(2));
    QCOMPARE(record->beamDimmer(0), 0.25f);
    QCOMPARE(record->beamShutter(0), 2);
    QVERIFY(record->beamColor(0).isComponentSet(QVexColor::Blue));
    QVERIFY(record->isPanUnset(0) == false); // a missing attribute reads 0

    // DATA wins over children.
    CDmxFixtureData other(m_rgbFixture.get());
    other.beamState(0).dimmer = 1.0f;
    QByteArray both = saveRecord(other);
    // Turns the empty element into one that has both DATA and children. Base64 has no > character,
    // so the pattern can match only the element's own end.
    both.replace("/>", "><BEAMS><BEAM DIMMER=\"0.25\"/></BEAMS></FIXTUREDATA>");
    auto fromData = loadRecord(both);
    QCOMPARE(fromData->beamDimmer(0), 1.0f);
}

// Small records keep their values inside the record, large ones on the heap:
// copies and assignments between any two sizes carry every value over, and
// a copy is a record of its own.
void tst_CDmxFixtureData::copiesAcrossSizes_data()
{
    QTest::addColumn<int>("sourceKind");
    QTest::addColumn<int>("targetKind");
    // 0: five channels, one beam; 1: two beams; 2: 40 channels, past the
    // record's own room.
    QTest::newRow("small into small") << 0 << 1;
    QTest::newRow("small into large") << 0 << 2;
    QTest::newRow("large into small") << 2 << 0;
    QTest::newRow("large into large") << 2 << 2;
    QTest::newRow("two beams into small") << 1 << 0;
}

void tst_CDmxFixtureData::copiesAcrossSizes()
{
    QFETCH(int, sourceKind);
    QFETCH(int, targetKind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto wideProfile = openProfile(writeWideProfile(dir, 40));
    QVERIFY(wideProfile);
    // Two fixtures share one profile, so copying large into large still has to change the target's
    // fixture, which sameValues() compares by pointer.
    CDmxFixture wide(wideProfile.get());
    CDmxFixture wide2(wideProfile.get());
    CFixture *const fixtures[] = {m_rgbFixture.get(), m_twoBeamFixture.get(), &wide};
    CFixture *const others[] = {m_scanFixture.get(), m_twoBeamFixture.get(), &wide2};

    CDmxFixtureData source(fixtures[sourceKind]);
    fillRecord(source, 3);
    CDmxFixtureData target(others[targetKind]);
    // The target starts with other values from another seed, so anything the assignment leaves
    // behind makes the comparison fail.
    fillRecord(target, 11);

    target = source;
    QVERIFY(sameValues(target, source));
    // Self-assignment must not release or reset the values before copying them. The rows with a
    // large source cover this for values held on the heap.
    target = target;
    QVERIFY(sameValues(target, source));

    CDmxFixtureData copy(source);
    QVERIFY(sameValues(copy, source));
    // The copy is changed and the source checked afterwards, which fails if the two share storage.
    // 3/96 and 0.3 are what fillRecord() gives with seed 3.
    copy.channelValueAt(0).level = 0.5f;
    copy.beamState(0).dimmer = 0.125f;
    QCOMPARE(source.channelValueAt(0).level, 3.0f / 96.0f);
    QCOMPARE(source.beamState(0).dimmer, 0.3f);

    // A record given another fixture takes its sizes, every value unset.
    copy.setFixture(others[targetKind]);
    // In the large into small row this goes from 40 channels to the scan's six, so the sizes must
    // follow the new fixture and not the old storage.
    QCOMPARE(copy.channelCount(), others[targetKind]->channelCount());
    QCOMPARE(copy.beamCount(), others[targetKind]->beamCount());
    for (int c = 0; c < copy.channelCount(); ++c)
        QVERIFY(copy.isChannelUnset(c));
    QVERIFY(copy.isDimmerUnset(0) && copy.isColorUnset(0));
}

void tst_CDmxFixtureData::tables()
{
    FixtureDataHash a;
    // The first request for a fixture creates its record in the table. Asking again must return
    // the same pointer, not replace the record.
    CDmxFixtureData *rgb = CShow::GetFixtureData(a, m_rgbFixture.get());
    QCOMPARE(CShow::GetFixtureData(a, m_rgbFixture.get()), rgb);
    CShow::GetFixtureData(a, m_scanFixture.get());
    rgb->channelValueAt(0) = {m_rgb->channelAt(0)->findPreset(0), 0.5f};
    rgb->beamState(0).dimmer = 1.0f;

    FixtureDataHash b = copyFixtureDataHash(a);
    QCOMPARE(b.size(), 2);
    // The table copy is deep: it has a record of its own for each fixture, so the edits to b below
    // leave a unchanged.
    QVERIFY(b.value(m_rgbFixture.get()) != rgb);
    QVERIFY(fixtureDataEqual(a, b, 0.0f));
    // The difference of 0.02 lies between the two tolerances that follow, so the first comparison
    // must fail and the second pass.
    b.value(m_rgbFixture.get())->channelValueAt(0).level = 0.52f;
    QVERIFY(!fixtureDataEqual(a, b, 0.01f));
    QVERIFY(fixtureDataEqual(a, b, 0.05f));
    // Beam states are not compared.
    b.value(m_rgbFixture.get())->beamState(0).dimmer = 0.0f;
    QVERIFY(fixtureDataEqual(a, b, 0.05f));

    // Pairing goes by fixture, whatever order the tables iterate in.
    FixtureDataHash reversed;
    // The inserted records are new copies, which freeFixtureDataHash() disposes of at the end.
    reversed.insert(m_scanFixture.get(), new CDmxFixtureData(*a.value(m_scanFixture.get())));
    reversed.insert(m_rgbFixture.get(), new CDmxFixtureData(*a.value(m_rgbFixture.get())));
    QVERIFY(fixtureDataEqual(a, reversed, 0.0f));
    FixtureDataHash smaller;
    // Tables with different numbers of fixtures are unequal, even with a tolerance as wide as the
    // whole level range.
    QVERIFY(!fixtureDataEqual(a, smaller, 1.0f));

    // Brings back the 0.5 that was changed to 0.52 in b, before the clearing calls are tried on
    // it.
    assignFixtureDataHash(b, a);
    QCOMPARE(b.value(m_rgbFixture.get())->channelValueAt(0).level, 0.5f);
    // Unsets the values but keeps both records and their sizes, whereas clearFixtureDataHash()
    // below empties the table itself.
    clearFixtureDataValues(b);
    QCOMPARE(b.size(), 2);
    QVERIFY(b.value(m_rgbFixture.get())->isChannelUnset(0));
    QVERIFY(b.value(m_rgbFixture.get())->isDimmerUnset(0));
    QCOMPARE(b.value(m_rgbFixture.get())->channelCount(), 5);
    clearFixtureDataHash(b);
    QVERIFY(b.isEmpty());
    freeFixtureDataHash(reversed);
    freeFixtureDataHash(a);
    QVERIFY(a.isEmpty());
}

void tst_CDmxFixtureData::fixtureDatasElement()
{
    FixtureDataHash table;
    CShow::GetFixtureData(table, m_rgbFixture.get())->beamState(0).dimmer = 0.5f;
    CShow::GetFixtureData(table, m_scanFixture.get())->beamState(0).dimmer = 1.0f;

    QByteArray xml;
    {
        QXmlStreamWriter writer(&xml);
        // The table is written between a parent and a following sibling, so that the load can be
        // checked for stopping in the right place.
        writer.writeStartElement(QStringLiteral("STEP"));
        saveFixtureDatas(table, writer);
        writer.writeEmptyElement(QStringLiteral("SENTINEL"));
        writer.writeEndElement();
    }
    QVERIFY(xml.contains("<FIXTUREDATAS NB=\"2\">"));

    // The same fixture twice: the later record wins. An unknown fixture is
    // dropped and loading goes on.
    CDmxFixtureData later(m_rgbFixture.get());
    later.beamState(0).dimmer = 0.25f;
    QByteArray extra = saveRecord(later);
    extra += "<FIXTUREDATA FIXTURE=\"nobody\" DATA=\"\"/>";
    // NB still says 2 although four records now follow, so a loader that stopped at that count
    // would miss the later dimmer value of 0.25.
    xml.replace("</FIXTUREDATAS>", extra + "</FIXTUREDATAS>");

    QXmlStreamReader reader(xml);
    // The two steps enter STEP and then FIXTUREDATAS, because loadFixtureDatas() is called with
    // the reader standing on that element.
    reader.readNextStartElement();
    reader.readNextStartElement();
    QCOMPARE(reader.name().toString(), QStringLiteral("FIXTUREDATAS"));
    FixtureDataHash loaded;
    // Must be registered before the load. Qt Test also fails the test if the message does not
    // appear, so this checks that the unknown fixture is reported.
    QTest::ignoreMessage(QtDebugMsg, "CDmxFixtureData::load fixture not found");
    loadFixtureDatas(loaded, reader);
    QCOMPARE(loaded.size(), 2);
    QCOMPARE(loaded.value(m_rgbFixture.get())->beamDimmer(0), 0.25f);
    QCOMPARE(loaded.value(m_scanFixture.get())->beamDimmer(0), 1.0f);
    // The next start element is the sibling only if the loader has consumed everything up to the
    // end of FIXTUREDATAS and nothing beyond it.
    QVERIFY(reader.readNextStartElement());
    QCOMPARE(reader.name().toString(), QStringLiteral("SENTINEL"));
    // Both tables hold records of their own, one set made by GetFixtureData() and one by loading,
    // so each is freed separately.
    freeFixtureDataHash(table);
    freeFixtureDataHash(loaded);
}

// The test class is declared in a source file, so its moc output has to be included here for the
// Q_OBJECT code to be compiled and linked.
ZEN_TEST_MAIN(tst_CDmxFixtureData)
#include "tst_CDmxFixtureData.moc"
