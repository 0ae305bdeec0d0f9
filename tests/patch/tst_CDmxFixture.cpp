/*
 * Checks a DMX fixture built on a profile: its addresses, the FIXTURE element it writes and reads,
 * its default channel flags, the placing of its beams and the exchange of its profile. Most tests
 * load a profile with open, build a fixture on it, change it through setters or readFixture, and
 * compare the state or the element from writeFixture. The fixture keeps a pointer to the profile,
 * so the profile is declared first and is destroyed after it. Reading must end on the FIXTURE end
 * tag, because a surrounding reader carries on from there. The last test covers the list that
 * holds fixtures.
 */
#include "CChannel.h"
#include "CDmxBufferSet.h"
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXWheelImage.h"
#include "CFixtureBeam.h"
#include "CFixtures.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "VexGlobals.h"
#include "VexZlib.h"
#include "ZenTestMain.h"

#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

QString sourceProfile(const QString &name)
{
    return QFileInfo(QStringLiteral(ZEN_TEST_DATA "/../../profiles/data/sources/") + name).absoluteFilePath();
}

// No XML declaration is written, so the text begins with the FIXTURE element and attributesOf can
// take the first element it meets.
QByteArray writeFixture(const CFixture &fixture)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    fixture.writeXml(writer);
    return xml;
}

// Reads the first FIXTURE of the text into the fixture and checks that the
// reader stopped on its end tag, whatever the element held.
void readFixture(CFixture &fixture, const QByteArray &xml, bool *stoppedOnEnd = nullptr)
{
    // Each step goes down into the first child, so FIXTURE has to be the root or the first child
    // at each level. The loop leaves the reader on the start tag, where readXml is called.
    QXmlStreamReader reader(xml);
    while (reader.readNextStartElement() && reader.name() != QLatin1String("FIXTURE")) {
    }
    fixture.readXml(reader);
    if (stoppedOnEnd)
        *stoppedOnEnd = reader.isEndElement() && reader.name() == QLatin1String("FIXTURE");
}

QXmlStreamAttributes attributesOf(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    reader.readNextStartElement();
    return reader.attributes();
}

// The numbers carry no leading zero, so a cleared channel reads "0" and not "00". As lists of
// text, a failed comparison shows the flags in hex.
QStringList channelFlagBytes(const CFixture &fixture)
{
    QStringList bytes;
    for (const CChannel *channel : fixture.channels())
        bytes << QString::number(channel->flags(), 16);
    return bytes;
}

// What Python's zlib makes of a hex channel block.
QString inflateWithPython(const QString &hex)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {QFileInfo(QStringLiteral(ZEN_TEST_DATA "/decode_blob.py")).absoluteFilePath()});
    // The text returned here is not hex, so it cannot equal an expected block and the comparison
    // fails with a readable reason.
    if (!python.waitForStarted())
        return QStringLiteral("python3 missing");
    python.write("flag " + hex.toLatin1() + "\n");
    python.closeWriteChannel();
    python.waitForFinished(30000);
    return QString::fromLatin1(python.readAllStandardOutput()).trimmed();
}

} // namespace

class tst_CDmxFixture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void displayNameAndToolTip();
    void addressQueries();

    void roundTrip_data();
    void roundTrip();
    void conditionalAttributes_data();
    void conditionalAttributes();
    void channelBlocksReadByZlib();
    void flagOfWrongLengthKeepsDefaults_data();
    void flagOfWrongLengthKeepsDefaults();
    void flagBlocksOfFixturesInTurn_data();
    void flagBlocksOfFixturesInTurn();
    void attributesInAnyOrder_data();
    void attributesInAnyOrder();
    void readerDefaults_data();
    void readerDefaults();
    void wideUniverseLightsItsFixture();
    void controlPoints_data();
    void controlPoints();
    void beamChildrenAndSentinel();

    void defaultChannelFlags_data();
    void defaultChannelFlags();
    void planGeometry();
    void replaceProfile();
    void fixtureList();

private:
    // Gives null when the profile did not load, which the callers check before they build a
    // fixture on it. The mode decides which channels the fixture gets: RgbPar.xml has three in
    // mode 0 and five in mode 1.
    std::unique_ptr<CFPXFixture> open(const QString &file, int mode = 0)
    {
        auto profile = std::make_unique<CFPXFixture>(file, false);
        if (!profile->isLoaded())
            return nullptr;
        profile->setCurrentMode(mode);
        return profile;
    }
};

void tst_CDmxFixture::initTestCase()
{
    // Qt Test runs this once before the other tests, so the image size and the core builder are in
    // place before the first profile is opened.
    setBeamImageSize(36);
    QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
}

void tst_CDmxFixture::displayNameAndToolTip()
{
    auto profile = open(sourceProfile(QStringLiteral("RgbPar.xml")), 1);
    QVERIFY(profile);
    CDmxFixture fixture(profile.get());
    fixture.setName(QStringLiteral("Spot"));
    fixture.setIndex(3);
    QCOMPARE(fixture.displayName(), QStringLiteral("#3.Spot"));
    fixture.setAddress(CDmxAddr(17, 2));
    // The universe comes first in the text: address 17 in universe 2 is shown as 2.17.
    QCOMPARE(fixture.currentToolTip(), QStringLiteral("Name: #3.Spot\nLibrary: rgbpar.xml\nAddress:2.17\nNumber of channels: 5"));

    // A name holding a placeholder is shown as typed.
    fixture.setName(QStringLiteral("%2 wash"));
    QVERIFY(fixture.currentToolTip().startsWith(QStringLiteral("Name: #3.%2 wash\n")));
}

void tst_CDmxFixture::addressQueries()
{
    auto profile = open(sourceProfile(QStringLiteral("RgbPar.xml")), 1);
    QVERIFY(profile);
    CDmxFixture fixture(profile.get());
    // A new fixture has no address yet. The query for address 0 makes sure that the unset state
    // does not count as a place it occupies.
    QVERIFY(!fixture.isPatched());
    QVERIFY(!fixture.containsAddress(CDmxAddr(0, 1)));

    // Five channels from address 10 occupy 10 to 14. The checks take both ends, the neighbours 9
    // and 15, and an address inside the range but in another universe.
    fixture.setAddress(CDmxAddr(10, 3));
    QVERIFY(fixture.isPatched());
    QVERIFY(!fixture.containsAddress(CDmxAddr(9, 3)));
    QVERIFY(fixture.containsAddress(CDmxAddr(10, 3)));
    QVERIFY(fixture.containsAddress(CDmxAddr(14, 3)));
    QVERIFY(!fixture.containsAddress(CDmxAddr(15, 3)));
    QVERIFY(!fixture.containsAddress(CDmxAddr(12, 4)));
    // By its numbers this address lies inside the fixture's range, so only its kind can make the
    // fixture refuse it.
    CDaliAddr dali;
    dali.address = 12;
    dali.universe = 3;
    QVERIFY(!fixture.containsAddress(dali));
    fixture.setAddress(dali); // other kinds are not taken
    QCOMPARE(int(fixture.dmxAddr().address), 10);

    QCOMPARE(fixture.channelForAddress(9), static_cast<CChannel *>(nullptr));
    QCOMPARE(fixture.channelForAddress(15), static_cast<CChannel *>(nullptr));
    // The position in the channel list is the distance from the start address: 12 - 10 = 2.
    QCOMPARE(fixture.channelForAddress(12), fixture.channelAt(2));
    QCOMPARE(fixture.profileChannelForAddress(10)->getType(), 7);
    QCOMPARE(fixture.channelAt(4)->indexInFixture(), 4);
    // A channel that belongs to no fixture has no position, reported as -1.
    CChannel loose;
    QCOMPARE(loose.indexInFixture(), -1);
}

void tst_CDmxFixture::roundTrip_data()
{
    QTest::addColumn<QString>("profileFile");
    QTest::addColumn<int>("mode");

    QTest::newRow("head with wheels") << sourceProfile(QStringLiteral("MovingHead.xml")) << 3;
    QTest::newRow("scan, 16 bit") << sourceProfile(QStringLiteral("PanTilt16.xml")) << 0;
    QTest::newRow("led") << sourceProfile(QStringLiteral("RgbPar.xml")) << 1;
    QTest::newRow("two beams") << sourceProfile(QStringLiteral("TwoBeam.xml")) << 0;
}

// Everything the element carries comes back, and a second write gives the
// same bytes.
void tst_CDmxFixture::roundTrip()
{
    QFETCH(QString, profileFile);
    QFETCH(int, mode);
    auto profile = open(profileFile, mode);
    QVERIFY(profile);

    CDmxFixture original(profile.get());
    original.setName(QStringLiteral("Front & \"left\""));
    original.setIndex(12);
    // The properties are fetched as one set, changed and handed back together, so those not named
    // here keep their values.
    SFixtureProperties p = original.properties();
    p.shape = CFixture::Rectangle;
    p.size = 40;
    p.angle = 45.0f;
    p.position = QPoint(120, -35);
    original.setProperties(p);
    original.setAddress(CDmxAddr(501, 7));
    original.setInvertPan(true);
    original.setSwapPanTilt(true);
    original.setMinPan(0.25f);
    original.setMaxTilt(0.5f);
    original.setMaxDimmer(0.8f);
    original.setControlPoints({QPointF(3.7, -2.2), QPointF(100, 7)});
    // Flipping a bit makes the flags differ from the profile's defaults. The copy starts with
    // those defaults, so it can match only if the FLAG block was really read.
    for (CChannel *channel : original.channels())
        channel->setFlags(channel->flags() ^ CChannel::DimmerBit);
    // Has to come after setProperties: a new shape or size places the beams again and would
    // overwrite this offset.
    original.beamAt(0)->setOffset(QPoint(-9, 4));

    const QByteArray first = writeFixture(original);
    CDmxFixture copy(profile.get());
    bool stopped = false;
    readFixture(copy, first, &stopped);
    QVERIFY(stopped);

    QCOMPARE(copy.uuid(), original.uuid());
    QCOMPARE(copy.name(), original.name());
    QCOMPARE(copy.index(), 12);
    QCOMPARE(copy.shape(), int(CFixture::Rectangle));
    QCOMPARE(copy.size(), 40);
    QCOMPARE(copy.angle(), 45.0f);
    QCOMPARE(copy.position(), QPoint(120, -35));
    QCOMPARE(copy.dmxAddr().address, quint16(501));
    QCOMPARE(copy.dmxAddr().universe, quint16(7));
    QCOMPARE(channelFlagBytes(copy), channelFlagBytes(original));
    QCOMPARE(copy.beamAt(0)->offset(), QPoint(-9, 4));
    // Control points are stored as whole numbers, cut toward zero: 3.7 becomes 3 and -2.2 becomes
    // -2.
    QCOMPARE(copy.controlPoints(), QVector<QPointF>({QPointF(3, -2), QPointF(100, 7)}));
    QCOMPARE(copy.maxDimmer(), 0.8f);
    // Covers the stored values that have no check of their own above, such as the inverted pan and
    // the swap of pan and tilt.
    QCOMPARE(writeFixture(copy), first);
}

// Each row lists the attributes that must be present and those that must be absent, since the
// optional ones depend on both the values and the kind of profile.
void tst_CDmxFixture::conditionalAttributes_data()
{
    QTest::addColumn<QString>("profileFile");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<float>("maxPan");
    QTest::addColumn<float>("minDimmer");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    const QString scan = sourceProfile(QStringLiteral("PanTilt16.xml"));
    const QString led = sourceProfile(QStringLiteral("RgbPar.xml"));
    const QStringList limits = {"IPAN", "ITILT", "SWAP_PANTILT", "MINPAN", "MAXPAN", "MINTILT", "MAXTILT",
                                "MINDIMMER", "MAXDIMMER", "CONTROLPOINTS2"};
    QTest::newRow("scan with defaults writes no limits") << scan << false << 1.0f << 0.0f << QStringList() << limits;
    // Limits are written in pairs: only the upper pan limit is changed, yet MINPAN appears too,
    // with its default 0. The tilt pair stays at its defaults and is left out.
    QTest::newRow("scan with a pan limit and inverted pan")
        << scan << true << 0.8f << 0.0f << QStringList{"IPAN", "MINPAN", "MAXPAN"}
        << QStringList{"ITILT", "SWAP_PANTILT", "MINTILT", "MAXTILT", "MINDIMMER"};
    // Pan is inverted and limited here as well, but the profile has no pan or tilt channels, so
    // nothing is written for them.
    QTest::newRow("led never writes pan and tilt")
        << led << true << 0.8f << 0.0f << QStringList() << limits;
    QTest::newRow("led writes its dimmer limits")
        << led << false << 1.0f << 0.1f << QStringList{"MINDIMMER", "MAXDIMMER"} << QStringList{"IPAN", "MINPAN"};
}

void tst_CDmxFixture::conditionalAttributes()
{
    QFETCH(QString, profileFile);
    QFETCH(bool, inverted);
    QFETCH(float, maxPan);
    QFETCH(float, minDimmer);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    auto profile = open(profileFile, 1);
    QVERIFY(profile);
    CDmxFixture fixture(profile.get());
    fixture.setInvertPan(inverted);
    fixture.setMaxPan(maxPan);
    fixture.setMinDimmer(minDimmer);
    const QXmlStreamAttributes a = attributesOf(writeFixture(fixture));
    // Names are passed to QVERIFY2 so that a failure says which attribute was missing or left
    // over.
    for (const QString &name : present)
        QVERIFY2(a.hasAttribute(name), qPrintable(name));
    for (const QString &name : absent)
        QVERIFY2(!a.hasAttribute(name), qPrintable(name));
    if (present.contains(QStringLiteral("MAXPAN"))) {
        QCOMPARE(a.value(QLatin1String("MINPAN")).toString(), QStringLiteral("0"));
        QCOMPARE(a.value(QLatin1String("MAXPAN")).toString(), QStringLiteral("0.8"));
    }

    // The fixed part keeps its order whatever the profile is.
    QStringList names;
    for (const QXmlStreamAttribute &attribute : a)
        names << attribute.name().toString();
    // The optional attributes stand between the nine fixed ones and the two channel blocks, so
    // only the start and the end of the list can be compared.
    QCOMPARE(names.mid(0, 9), QStringList({"TYPE", "VEXUID", "NAME", "INDEX", "SHAPE", "SIZE", "POSX", "POSY", "ANGLE"}));
    QCOMPARE(names.mid(names.size() - 2), QStringList({"OUTMODE", "FLAG"}));
}

// The blocks are sync-flushed, unfinished zlib streams that another zlib
// reads without an end marker: OUTMODE is one zero per channel, FLAG the
// flag bytes.
void tst_CDmxFixture::channelBlocksReadByZlib()
{
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        QSKIP("python3 not available");
    auto profile = open(sourceProfile(QStringLiteral("RgbPar.xml")), 1);
    QVERIFY(profile);
    CDmxFixture fixture(profile.get());
    const QXmlStreamAttributes a = attributesOf(writeFixture(fixture));
    // Five channels give five zero bytes, which are ten hex digits.
    QCOMPARE(inflateWithPython(a.value(QLatin1String("OUTMODE")).toString()), QStringLiteral("0000000000"));
    // Dimmer, then red, green and blue (fade), then the shutter (neither).
    QCOMPARE(inflateWithPython(a.value(QLatin1String("FLAG")).toString()), QStringLiteral("c080808000"));
    // Never finished: no final block, the stream ends on the flush marker.
    QVERIFY(a.value(QLatin1String("FLAG")).endsWith(QLatin1String("0000ffff")));

    // Without a profile there are no channels, and both blocks are then expected to be empty text
    // instead of a packed stream of no bytes.
    CDmxFixture bare;
    const QXmlStreamAttributes empty = attributesOf(writeFixture(bare));
    QCOMPARE(empty.value(QLatin1String("FLAG")).toString(), QString());
    QCOMPARE(empty.value(QLatin1String("OUTMODE")).toString(), QString());
}

void tst_CDmxFixture::flagOfWrongLengthKeepsDefaults_data()
{
    QTest::addColumn<QByteArray>("flag");

    // The profile has five channels in this mode, so only a block that inflates to exactly five
    // bytes may be applied. Four and six are the nearest misses.
    QTest::newRow("one byte short") << deflateSyncFlush(QByteArray(4, '\xC0')).toHex();
    QTest::newRow("one byte long") << deflateSyncFlush(QByteArray(6, '\xC0')).toHex();
    QTest::newRow("not zlib") << QByteArray("c0c0c0c0c0");
    // Six hex digits are three bytes: the two-byte zlib header and one byte of compressed data.
    QTest::newRow("cut short") << deflateSyncFlush(QByteArray(5, '\xC0')).toHex().left(6);
    QTest::newRow("not hex") << QByteArray("zzzz");
    // Four megabytes of one repeated byte pack into a small attribute. The block is well formed,
    // and only its inflated length rules it out.
    QTest::newRow("huge inflation") << deflateSyncFlush(QByteArray(4 << 20, '\xC0')).toHex();
}

void tst_CDmxFixture::flagOfWrongLengthKeepsDefaults()
{
    QFETCH(QByteArray, flag);
    auto profile = open(sourceProfile(QStringLiteral("RgbPar.xml")), 1);
    QVERIFY(profile);
    CDmxFixture fixture(profile.get());
    const QStringList defaults = channelFlagBytes(fixture);
    readFixture(fixture, "<FIXTURE FLAG=\"" + flag + "\"/>");
    // A refused block must leave all the flags alone, not change the first few and then stop.
    QCOMPARE(channelFlagBytes(fixture), defaults);

    // The same fixture then takes a block of the right length. Zeros differ from the defaults, so
    // this shows that the flags above were kept because of the block and not because reading has
    // no effect.
    readFixture(fixture, "<FIXTURE FLAG=\"" + deflateSyncFlush(QByteArray(5, '\0')).toHex() + "\"/>");
    QCOMPARE(channelFlagBytes(fixture), QStringList({"0", "0", "0", "0", "0"}));
}

void tst_CDmxFixture::flagBlocksOfFixturesInTurn_data()
{
    QTest::addColumn<QStringList>("blocks");

    // a and b inflate to five flag bytes each; "bad" does not inflate;
    // "short" inflates to four; "none" is no FLAG attribute at all.
    QTest::newRow("same block again") << QStringList{"a", "a", "a"};
    QTest::newRow("another between") << QStringList{"a", "b", "a", "b"};
    QTest::newRow("damaged between") << QStringList{"a", "bad", "a"};
    QTest::newRow("damaged twice") << QStringList{"bad", "bad", "b"};
    QTest::newRow("too short between") << QStringList{"b", "short", "b", "short"};
    QTest::newRow("none between") << QStringList{"a", "none", "a"};
}

// Fixtures read one after the other each get the flags of their own block,
// whatever the fixture before held.
void tst_CDmxFixture::flagBlocksOfFixturesInTurn()
{
    QFETCH(QStringList, blocks);
    auto profile = open(sourceProfile(QStringLiteral("RgbPar.xml")), 1);
    QVERIFY(profile);
    // The sizes are given because both blocks contain zero bytes, at which a plain C string would
    // end. Block a equals this profile's defaults, so it is b that shows whether the flags were
    // taken from the attribute.
    const QByteArray a("\xC0\x80\x80\x80\x00", 5);
    const QByteArray b("\x40\x40\x00\x40\x40", 5);
    for (const QString &block : qAsConst(blocks)) {
        // A new fixture for each block starts from the defaults, so flags left over from an
        // earlier block could only come from state kept between reads.
        CDmxFixture fixture(profile.get());
        const QStringList defaults = channelFlagBytes(fixture);
        QByteArray element = "<FIXTURE/>";
        // Stays in force for "bad", "short" and "none". After a "b" the difference is visible:
        // flags carried over would read 40 instead of c0 in the first channel.
        QStringList expected = defaults;
        if (block == QLatin1String("a")) {
            element = "<FIXTURE FLAG=\"" + deflateSyncFlush(a).toHex() + "\"/>";
            expected = QStringList{"c0", "80", "80", "80", "0"};
        } else if (block == QLatin1String("b")) {
            element = "<FIXTURE FLAG=\"" + deflateSyncFlush(b).toHex() + "\"/>";
            expected = QStringList{"40", "40", "0", "40", "40"};
        } else if (block == QLatin1String("bad")) {
            element = "<FIXTURE FLAG=\"c0c0c0c0c0\"/>";
        } else if (block == QLatin1String("short")) {
            element = "<FIXTURE FLAG=\"" + deflateSyncFlush(a.left(4)).toHex() + "\"/>";
        }
        readFixture(fixture, element);
        QCOMPARE(channelFlagBytes(fixture), expected);
    }
}

void tst_CDmxFixture::attributesInAnyOrder_data()
{
    QTest::addColumn<int>("order");
    QTest::addColumn<bool>("lookAlikes");

    QTest::newRow("as written") << 0 << false;
    QTest::newRow("reversed") << 1 << false;
    QTest::newRow("rotated") << 2 << false;
    QTest::newRow("as written, names of another namespace first") << 0 << true;
    QTest::newRow("reversed, names of another namespace first") << 1 << true;
}

// A fixture element's attributes are a set: in any order, and beside
// attributes of the same local names in another namespace, they read into
// the same fixture as the element as written.
void tst_CDmxFixture::attributesInAnyOrder()
{
    QFETCH(int, order);
    QFETCH(bool, lookAlikes);
    auto profile = open(sourceProfile(QStringLiteral("PanTilt16.xml")));
    QVERIFY(profile);
    CDmxFixture original(profile.get());
    original.setName(QStringLiteral("Back"));
    original.setIndex(4);
    SFixtureProperties p = original.properties();
    p.shape = CFixture::Rectangle;
    p.size = 44;
    p.angle = 90.0f;
    p.position = QPoint(-12, 300);
    original.setProperties(p);
    original.setAddress(CDmxAddr(17, 3));
    original.setInvertTilt(true);
    // These limits are exact in binary and short in decimal, so they pass through the attribute
    // text unchanged and can be compared directly.
    original.setMinPan(0.125f);
    original.setMaxTilt(0.75f);
    original.setMinDimmer(0.5f);
    original.setControlPoints({QPointF(1, 2)});
    for (CChannel *channel : original.channels())
        channel->setFlags(channel->flags() ^ CChannel::DimmerBit);
    const QXmlStreamAttributes written = attributesOf(writeFixture(original));
    // Makes sure the optional attributes were written, and that there are enough of them for the
    // rotation by seven below.
    QVERIFY(written.size() > 10);

    QVector<QXmlStreamAttribute> attributes(written.begin(), written.end());
    if (order == 1)
        std::reverse(attributes.begin(), attributes.end());
    else if (order == 2)
        std::rotate(attributes.begin(), attributes.begin() + 7, attributes.end());
    QByteArray element;
    {
        QXmlStreamWriter writer(&element);
        writer.writeStartElement(QStringLiteral("FIXTURE"));
        // The look-alikes come before the real attributes and all hold "9". A reader that matched
        // on the local name alone would take a 9 for the size, the index or the address.
        if (lookAlikes) {
            writer.writeNamespace(QStringLiteral("urn:other"), QStringLiteral("o"));
            for (const QXmlStreamAttribute &attribute : written)
                writer.writeAttribute(QStringLiteral("urn:other"), attribute.name().toString(), QStringLiteral("9"));
        }
        for (const QXmlStreamAttribute &attribute : qAsConst(attributes))
            writer.writeAttribute(attribute.name().toString(), attribute.value().toString());
        writer.writeEndElement();
    }

    CDmxFixture copy(profile.get());
    bool stopped = false;
    readFixture(copy, element, &stopped);
    QVERIFY(stopped);
    QCOMPARE(copy.name(), QStringLiteral("Back"));
    QCOMPARE(copy.index(), 4);
    QCOMPARE(copy.shape(), int(CFixture::Rectangle));
    QCOMPARE(copy.size(), 44);
    QCOMPARE(copy.angle(), 90.0f);
    QCOMPARE(copy.position(), QPoint(-12, 300));
    QCOMPARE(copy.dmxAddr().address, quint16(17));
    QCOMPARE(copy.dmxAddr().universe, quint16(3));
    QCOMPARE(copy.controlPoints(), QVector<QPointF>({QPointF(1, 2)}));
    QCOMPARE(copy.minPan(), 0.125f);
    QCOMPARE(copy.maxTilt(), 0.75f);
    QCOMPARE(copy.minDimmer(), 0.5f);
    QCOMPARE(channelFlagBytes(copy), channelFlagBytes(original));
    // Everything else as well: the copy writes what the original wrote.
    QCOMPARE(attributesOf(writeFixture(copy)), written);
}

void tst_CDmxFixture::readerDefaults_data()
{
    QTest::addColumn<QByteArray>("element");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("universe");
    QTest::addColumn<int>("address");

    // The test gives the fixture address 100 in universe 9 before reading. A missing address must
    // therefore be reset to 0 in universe 1, not left as it was.
    QTest::newRow("nothing stored") << QByteArray("<FIXTURE/>") << 30 << 1 << 1 << 0;
    // A stored 0 counts as not set for size and universe, which become 30 and 1. The address
    // beside them is taken as it stands.
    QTest::newRow("size 0, universe 0") << QByteArray("<FIXTURE SIZE=\"0\" UNIVERS=\"0\" ADDRESS=\"5\"/>") << 30 << 1 << 1 << 5;
    QTest::newRow("universe 1") << QByteArray("<FIXTURE SIZE=\"20\" SHAPE=\"0\" UNIVERS=\"1\"/>") << 20 << 0 << 1 << 0;
    QTest::newRow("universe 2") << QByteArray("<FIXTURE UNIVERS=\"2\" ADDRESS=\"512\"/>") << 30 << 1 << 2 << 512;
    // In a single byte 256 would become 0 and 258 would become 2, so these two rows show that the
    // universe is kept in a wider type.
    QTest::newRow("universe 256 stays whole") << QByteArray("<FIXTURE UNIVERS=\"256\" ADDRESS=\"1\"/>") << 30 << 1
                                              << 256 << 1;
    QTest::newRow("universe 258 stays whole") << QByteArray("<FIXTURE UNIVERS=\"258\"/>") << 30 << 1 << 258 << 0;
}

void tst_CDmxFixture::readerDefaults()
{
    QFETCH(QByteArray, element);
    QFETCH(int, size);
    QFETCH(int, shape);
    QFETCH(int, universe);
    QFETCH(int, address);
    auto profile = open(sourceProfile(QStringLiteral("Dimmer.xml")));
    QVERIFY(profile);
    CDmxFixture fixture(profile.get());
    // Set to values that none of the rows expects, so an address left over from before would show.
    fixture.setAddress(CDmxAddr(100, 9));
    const QString uuid = fixture.uuid();
    bool stopped = false;
    readFixture(fixture, element, &stopped);
    QVERIFY(stopped);
    QCOMPARE(fixture.size(), size);
    QCOMPARE(fixture.shape(), shape);
    QCOMPARE(int(fixture.dmxAddr().universe), universe);
    QCOMPARE(int(fixture.dmxAddr().address), address);
    QCOMPARE(fixture.uuid(), uuid); // no VEXUID keeps the fresh one
}

// A fixture stored in universe 256 renders into that universe's buffer and
// is written back there.
void tst_CDmxFixture::wideUniverseLightsItsFixture()
{
    auto profile = open(sourceProfile(QStringLiteral("Dimmer.xml")));
    QVERIFY(profile);
    CDmxFixture fixture(profile.get());
    readFixture(fixture, "<FIXTURE UNIVERS=\"256\" ADDRESS=\"3\"/>");
    QCOMPARE(int(fixture.dmxAddr().universe), 256);
    QVERIFY(fixture.isPatched());

    CDmxFixtureData data(&fixture);
    data.setBeamDimmer(1.0f, -1);
    // Large enough that universe 256 is the last one. Buffers are counted from 0 and universes
    // from 1, so its data lies in buffer 255.
    CDmxBufferSet out(256);
    data.render(out);
    QByteArray expected(512, '\0');
    // Address 3 is the third byte of the buffer, index 2, and a full dimmer gives 255.
    expected[2] = char(255);
    QCOMPARE(out.buffers.at(255), expected);
    // A universe cut to its low byte would put the light into another buffer, so the other 255
    // must stay dark.
    for (int u = 0; u < 255; ++u)
        QCOMPARE(out.buffers.at(u), QByteArray(512, '\0'));

    QCOMPARE(attributesOf(writeFixture(fixture)).value(QLatin1String("UNIVERS")).toString(), QStringLiteral("256"));
}

void tst_CDmxFixture::controlPoints_data()
{
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<QVector<QPointF>>("points");

    // The old form counts from the corner of the fixture and the new one from its middle, so half
    // the size is taken off: 10 - 15 = -5 and 20 - 15 = 5.
    QTest::newRow("old form is corner based") << QByteArray("SIZE=\"30\" CONTROLPOINTS=\"10,20\"")
                                              << QVector<QPointF>{QPointF(-5, 5)};
    // The half is a whole number: 31 / 2 gives 15, the same shift as for size 30.
    QTest::newRow("odd size halves down") << QByteArray("SIZE=\"31\" CONTROLPOINTS=\"10,20\"")
                                          << QVector<QPointF>{QPointF(-5, 5)};
    QTest::newRow("new form") << QByteArray("CONTROLPOINTS2=\"10,20\"") << QVector<QPointF>{QPointF(10, 20)};
    // With both forms present the new one is ignored. No size is given, so the default of 30
    // applies: 40 - 15 = 25.
    QTest::newRow("old form wins") << QByteArray("CONTROLPOINTS=\"40,40\" CONTROLPOINTS2=\"10,20\"")
                                   << QVector<QPointF>{QPointF(25, 25)};
    // A leading zero is padding and does not make the number octal: "05" is 5 and "07" is 7.
    QTest::newRow("several, signs, padding") << QByteArray("CONTROLPOINTS2=\"05,12;100,07;-3,-20\"")
                                             << QVector<QPointF>{QPointF(5, 12), QPointF(100, 7), QPointF(-3, -20)};
    // The entries fail for different reasons: no comma, nothing at all, a first part that is no
    // number, and a missing second part. The good entry between them is still read.
    QTest::newRow("malformed entries are skipped")
        << QByteArray("CONTROLPOINTS2=\"5;;7,8;x,1;9,\"") << QVector<QPointF>{QPointF(7, 8)};
    QTest::newRow("empty") << QByteArray("CONTROLPOINTS2=\"\"") << QVector<QPointF>{};
}

void tst_CDmxFixture::controlPoints()
{
    QFETCH(QByteArray, attributes);
    QFETCH(QVector<QPointF>, points);
    CDmxFixture fixture;
    readFixture(fixture, "<FIXTURE " + attributes + "/>");
    QCOMPARE(fixture.controlPoints(), points);

    const QByteArray xml = writeFixture(fixture);
    // Points are written in the new form whichever form they were read from, and an empty list
    // writes no attribute.
    QCOMPARE(attributesOf(xml).hasAttribute(QLatin1String("CONTROLPOINTS2")), !points.isEmpty());
}

// Beam children give absolute plan positions; indexes outside the beams and
// unknown children are passed over, and the reader ends on its own end tag.
void tst_CDmxFixture::beamChildrenAndSentinel()
{
    auto profile = open(sourceProfile(QStringLiteral("TwoBeam.xml")));
    QVERIFY(profile);
    CDmxFixture fixture(profile.get());
    QCOMPARE(fixture.beamCount(), 2);
    // The fixture has beams 0 and 1, so the indexes 2 and -1 are both out of range. The BEAM
    // inside UNKNOWN has a valid index but is not a direct child of the fixture, and must not move
    // beam 0.
    const QByteArray xml = "<PATCH><FIXTURE POSX=\"100\" POSY=\"50\">"
                           "<BEAM INDEX=\"1\" POSX=\"130\" POSY=\"45\"/>"
                           "<CHANNEL ADDRESS=\"1\" UNIVERS=\"1\"/>"
                           "<BEAM INDEX=\"2\" POSX=\"1\" POSY=\"1\"/><BEAM INDEX=\"-1\" POSX=\"1\" POSY=\"1\"/>"
                           "<UNKNOWN><BEAM INDEX=\"0\" POSX=\"0\" POSY=\"0\"/></UNKNOWN>"
                           "</FIXTURE><SENTINEL/></PATCH>";
    QXmlStreamReader reader(xml);
    // The first step enters PATCH and the second enters FIXTURE, which leaves the reader where
    // readXml is called.
    reader.readNextStartElement();
    reader.readNextStartElement();
    const QPoint beam0 = fixture.beamAt(0)->offset();
    fixture.readXml(reader);
    // The file holds plan positions and the beam keeps its distance from the fixture: 130 - 100 =
    // 30 and 45 - 50 = -5.
    QCOMPARE(fixture.beamAt(1)->offset(), QPoint(30, -5));
    QCOMPARE(fixture.beamAt(0)->offset(), beam0);
    // Finds SENTINEL only if reading stopped exactly on the FIXTURE end tag. A reader that stopped
    // too early or ran on would meet something else.
    QVERIFY(reader.readNextStartElement());
    QCOMPARE(reader.name().toString(), QStringLiteral("SENTINEL"));
    QVERIFY(!reader.hasError());
}

// In the expected flags c0 stands for a channel that both dims and fades, 80 for one that only
// fades and 0 for one that does neither.
void tst_CDmxFixture::defaultChannelFlags_data()
{
    QTest::addColumn<QString>("profileFile");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("flags");

    // Red, green, blue without a dimmer channel do the dimming.
    QTest::newRow("rgb without dimmer") << sourceProfile(QStringLiteral("RgbPar.xml")) << 0 << QStringList{"c0", "c0", "c0"};
    QTest::newRow("rgb with dimmer") << sourceProfile(QStringLiteral("RgbPar.xml")) << 1
                                     << QStringList{"c0", "80", "80", "80", "0"};
    // Pan, pan fine, tilt, tilt fine, dimmer, dimmer fine.
    QTest::newRow("16-bit scan") << sourceProfile(QStringLiteral("PanTilt16.xml")) << 0
                                 << QStringList{"80", "80", "80", "80", "c0", "c0"};
}

void tst_CDmxFixture::defaultChannelFlags()
{
    QFETCH(QString, profileFile);
    QFETCH(int, mode);
    QFETCH(QStringList, flags);
    auto profile = open(profileFile, mode);
    QVERIFY(profile);
    CDmxFixture fixture(profile.get());
    QCOMPARE(channelFlagBytes(fixture), flags);
    // The channels must point back at the fixture that made them.
    for (const CChannel *channel : fixture.channels())
        QCOMPARE(channel->fixture(), &fixture);
}

void tst_CDmxFixture::planGeometry()
{
    auto profile = open(sourceProfile(QStringLiteral("TwoBeam.xml")));
    QVERIFY(profile);
    CDmxFixture fixture(profile.get());
    // Beams at (-0.5, 0) and (0.5, 0.125) of a 30 unit fixture.
    QCOMPARE(fixture.beamAt(0)->offset(), QPoint(-15, 0));
    // Offsets are the profile's fractions times the size, cut to whole numbers: 0.5 * 30 = 15, and
    // 0.125 * 30 = 3.75 becomes 3.
    QCOMPARE(fixture.beamAt(1)->offset(), QPoint(15, 3));

    SFixtureProperties p = fixture.properties();
    p.shape = CFixture::Rectangle;
    p.size = 40;
    fixture.setProperties(p);
    // Setting the properties of a rectangle triples the horizontal distance: 0.5 * 40 * 3 = 60.
    // The vertical one is not stretched: 0.125 * 40 = 5.
    QCOMPARE(fixture.beamAt(0)->offset(), QPoint(-60, 0));
    QCOMPARE(fixture.beamAt(1)->offset(), QPoint(60, 5));
    // A beam rectangle is three times as wide as it is high, and it starts at 0 because the offset
    // is kept apart from it.
    QCOMPARE(fixture.beamAt(1)->rect(), QRect(0, 0, 120, 40));
    // The box around both beams: they run from -60 to 60 and from 60 to 180, so 240 wide, and the
    // second one sits 5 lower, so 40 + 5 = 45 high.
    QCOMPARE(fixture.boundingRect(), QRect(-60, 0, 240, 45));

    // Resizing a rectangle places the beams without the factor.
    fixture.setSize(20);
    QCOMPARE(fixture.beamAt(0)->offset(), QPoint(-10, 0));
    // 0.5 * 20 = 10, and 0.125 * 20 = 2.5 is cut to 2. The beam rectangle below keeps its
    // threefold width all the same.
    QCOMPARE(fixture.beamAt(1)->offset(), QPoint(10, 2));
    QCOMPARE(fixture.beamAt(0)->rect(), QRect(0, 0, 60, 20));

    // Properties that change no geometry leave the beams where they are.
    fixture.beamAt(0)->setOffset(QPoint(1, 1));
    p = fixture.properties();
    p.name = QStringLiteral("renamed");
    fixture.setProperties(p);
    QCOMPARE(fixture.beamAt(0)->offset(), QPoint(1, 1));
    QCOMPARE(fixture.name(), QStringLiteral("renamed"));
    // An index past the last beam gives the first beam, not null.
    QCOMPARE(fixture.beamAt(7), fixture.beamAt(0));
}

void tst_CDmxFixture::replaceProfile()
{
    auto original = open(sourceProfile(QStringLiteral("MovingHead.xml")), 3);
    // A second load of the same file in the same mode gives equal content in new objects, so the
    // pointer checks below can tell the two profiles apart.
    auto reloaded = open(sourceProfile(QStringLiteral("MovingHead.xml")), 3);
    auto otherMode = open(sourceProfile(QStringLiteral("MovingHead.xml")), 0);
    auto otherFile = open(sourceProfile(QStringLiteral("PanTilt16.xml")));
    QVERIFY(original && reloaded && otherMode && otherFile);
    // The test takes the first wheel image further down, which needs a list that is not empty.
    QVERIFY(!original->wheelImages().isEmpty());

    CDmxFixture fixture(original.get());
    // Cleared so that the fade flag found at the end can only come from the change of profile.
    fixture.channelAt(0)->setFlags(0);
    CFPXWheelState *state = fixture.wheelState(original->wheelImages().first());
    QVERIFY(state);
    // Marks the motion state, so that a state carried over can be told from a new one.
    state->angle = 42.0;

    // Another mode or another file is refused, and the fixture must then still hold its first
    // profile.
    QVERIFY(!fixture.replaceProfile(otherMode.get()));
    QVERIFY(!fixture.replaceProfile(otherFile.get()));
    QCOMPARE(fixture.profile(), original.get());

    QVERIFY(fixture.replaceProfile(reloaded.get()));
    QCOMPARE(fixture.profile(), reloaded.get());
    // The beams keep pointers into the profile, so they must be moved to the matching beams of the
    // new one. A pointer left behind would dangle once the old profile is deleted.
    QCOMPARE(fixture.beamAt(0)->profileBeam(), reloaded->beamAt(0));
    QCOMPARE(fixture.wheelStates().size(), reloaded->wheelImages().size());
    CFPXWheelState *moved = fixture.wheelState(reloaded->wheelImages().first());
    QCOMPARE(moved, state); // the same motion state, now for the new image
    QCOMPARE(moved->wheelImage, reloaded->wheelImages().first());
    QCOMPARE(moved->angle, 42.0);
    // The old image must no longer lead to a state, since the state now belongs to the new image.
    QVERIFY(!fixture.wheelState(original->wheelImages().first()));
    // Flags are set again, never cleared.
    QVERIFY(fixture.channelAt(0)->isFade());
}

void tst_CDmxFixture::fixtureList()
{
    // The list gets pointers to local objects, so it must not delete them. It is declared after
    // them and is therefore gone before they are.
    CDmxFixture a, b, c;
    a.setIndex(4);
    b.setIndex(9);
    c.setIndex(2);
    CFixtures list;
    // An empty list gives 0 as its highest index.
    QCOMPARE(list.maxIndex(), 0);
    list.append(&a);
    list.append(&b);
    list.insert(0, &c);
    QCOMPARE(list.at(0), &c);
    QCOMPARE(list.maxIndex(), 9);
    // Positions outside the list are ignored, so the size stays at 3.
    list.removeAt(7);
    list.removeAt(-1);
    QCOMPARE(list.size(), 3);
    list.removeOne(&b);
    QVERIFY(!list.contains(&b));
    // With b gone the highest index falls from 9 to 4, so it has to follow removals and not only
    // additions.
    QCOMPARE(list.maxIndex(), 4);
}

ZEN_TEST_MAIN(tst_CDmxFixture)
#include "tst_CDmxFixture.moc"
