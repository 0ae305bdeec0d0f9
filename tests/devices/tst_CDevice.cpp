/*
 * Checks how a device configuration starts out, holds its universe and zone records, and travels
 * to and from XML. Small fragments go through loadDevice, which stops the reader on the device
 * element and keeps both load()'s result and the device, so a test can see what survived a failed
 * read. universeList turns records into short text, which lets the data tables state a whole list
 * as one string. The round trip goes through CDeviceList instead and compares bytes with a fixture
 * file.
 */
#include <QtTest>

#include "CDevice.h"
#include "CDeviceList.h"
#include "ZenTestMain.h"

namespace {

// Keeps the device together with the return value of load(), because a load that fails still
// leaves records the tests want to see.
struct Loaded
{
    std::unique_ptr<CDevice> device;
    bool result = false;
};

// Loads the first VEXTLDEVICE of the text into a configuration made the way
// the project makes it.
Loaded loadDevice(const QByteArray &xml)
{
    Loaded loaded;
    loaded.device = std::make_unique<CDevice>(QString(), 0);
    QXmlStreamReader reader(xml);
    // The condition does the work: the loop steps from start tag to start tag and stops with the
    // reader on VEXTLDEVICE itself, where load() can still read the attributes.
    while (reader.readNextStartElement() && reader.name() != QLatin1String("VEXTLDEVICE")) {
    }
    loaded.result = loaded.device->load(reader);
    return loaded;
}

// Each record becomes index/type/can-be-input/target, with blanks between records. An output with
// index 1 that cannot be an input and has target 5 reads "1/1/0/5", and a device without records
// gives an empty string.
QString universeList(const CDevice &device)
{
    QStringList parts;
    for (int i = 0; i < device.universeCount(); ++i) {
        const DeviceUniverse *u = device.universeAt(i);
        parts << QStringLiteral("%1/%2/%3/%4")
                     .arg(u->getIndex())
                     .arg(u->getType())
                     .arg(u->canBeInput() ? 1 : 0)
                     .arg(u->getTarget());
    }
    return parts.join(QLatin1Char(' '));
}

// A file that cannot be opened gives an empty array, so the caller has to check for that. Trimming
// removes the final newline an editor leaves, which the XML writer would not produce.
QByteArray readData(const char *name)
{
    QFile file(QStringLiteral(ZEN_TEST_DATA "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll().trimmed();
}

} // namespace

class TestCDevice : public QObject
{
    Q_OBJECT
private slots:
    void constructorValues()
    {
        // Type 1 is used on purpose: the version is still -1 after construction, while loading an
        // element of type 1 without a VERSION gives 2.
        CDevice device(QStringLiteral("USB DMX"), 1);
        QCOMPARE(device.getName(), QStringLiteral("USB DMX"));
        QCOMPARE(device.getType(), 1);
        QCOMPARE(device.getIdKind(), 0);
        QVERIFY(!device.isActive());
        QVERIFY(!device.isBroadcast());
        QVERIFY(device.isBlackout());
        QVERIFY(device.isZoneMerge());
        QVERIFY(!device.isPersistent());
        QCOMPARE(device.getVersion(), -1);
        QCOMPARE(device.universeCount(), 0);
        QCOMPARE(device.zoneCount(), 0);
        // An empty name is refused and the earlier one stays.
        device.setName(QString());
        QCOMPARE(device.getName(), QStringLiteral("USB DMX"));
    }

    // Persistence is a latch: switching on sets it and switching off leaves it set. Switching off
    // a device that was not on before does not set it.
    void persistentOnlyGrows()
    {
        CDevice device(QStringLiteral("d"), 0);
        device.setActive(false);
        QVERIFY(!device.isPersistent());
        device.setActive(true);
        QVERIFY(device.isPersistent());
        device.setActive(false);
        QVERIFY(!device.isActive());
        QVERIFY(device.isPersistent());
    }

    void universeRecords()
    {
        CDevice device(QStringLiteral("d"), 0);
        auto *a = new DeviceUniverse(&device, 0, DeviceUniverse::Output, true, -1);
        // A negative target given to the constructor falls back to the index: -1 with index 0
        // becomes 0 here, and -3 with index 7 becomes 7 below.
        QCOMPARE(a->getTarget(), 0);
        QCOMPARE(a->getPatchKind(), 0);
        QVERIFY(a->getHostAddress().isEmpty());
        auto *b = new DeviceUniverse(&device, 7, DeviceUniverse::Output, false, -3);
        QCOMPARE(b->getTarget(), 7);
        auto *c = new DeviceUniverse(&device, -2, DeviceUniverse::Input, true, 4);
        device.addUniverse(a);
        device.addUniverse(b); // index 7 beyond the count: last
        device.addUniverse(c); // negative index: first
        // Insertion follows the index as far as the list allows: a alone, then b behind it, then c
        // in front, which gives c, a, b.
        QCOMPARE(device.universeAt(0), c);
        QCOMPARE(device.universeAt(1), a);
        QCOMPARE(device.universeAt(2), b);
        QCOMPARE(device.universeAt(-1), nullptr);
        QCOMPARE(device.universeAt(3), nullptr);
        QCOMPARE(device.indexOfUniverse(b), 2);

        // Unlike the constructor, setTarget keeps -1 instead of falling back to the index. The
        // list c, a, b has targets 4, 0, -1 now, and the negative one is left out of the result.
        b->setTarget(-1);
        QCOMPARE(device.universeTargets(10), (QList<int> {4, 0}));
        // The argument bounds the result: 1 gives just the first target and 0 gives an empty list.
        QCOMPARE(device.universeTargets(1), (QList<int> {4}));
        QCOMPARE(device.universeTargets(0), QList<int>());

        // The return value is the number of records removed, so a second removal gives 0. After
        // that the record belongs to the caller, hence the delete.
        QCOMPARE(device.removeUniverse(a), 1);
        QCOMPARE(device.indexOfUniverse(a), -1);
        QCOMPARE(device.removeUniverse(a), 0);
        delete a;
    }

    void deviceAddresses()
    {
        CDevice device(QStringLiteral("d"), 0);
        device.addUniverse(new DeviceUniverse(&device, 0, DeviceUniverse::Output, true, 2));
        device.addUniverse(new DeviceUniverse(&device, 1, DeviceUniverse::Output, true, 0));
        device.addUniverse(new DeviceUniverse(&device, 2, DeviceUniverse::Output, true, 2));
        // Fixture universes count from 1 and targets from 0, so universe 3 looks for target 2. The
        // records at positions 0 and 2 have it and give device universes 1 and 3, while the
        // channel address 10 is passed through unchanged.
        CDmxAddr fixture(10, 3);
        const QList<CDmxAddr> addresses = device.deviceAddressesFor(fixture);
        QCOMPARE(addresses.size(), 2);
        QCOMPARE(int(addresses.at(0).address), 10);
        QCOMPARE(int(addresses.at(0).universe), 1);
        QCOMPARE(int(addresses.at(1).address), 10);
        QCOMPARE(int(addresses.at(1).universe), 3);
        QCOMPARE(addresses.at(1).channelsPerUniverse, 512);
        // Universe 2 would need a record with target 1, and there is none.
        QVERIFY(device.deviceAddressesFor(CDmxAddr(10, 2)).isEmpty());
    }

    void zoneCount_data()
    {
        QTest::addColumn<int>("requested");
        QTest::addColumn<int>("expected");
        // Requests are clamped to the range from 0 to kMaxZones, so neither a negative nor an
        // absurdly large number becomes an allocation size.
        QTest::newRow("three") << 3 << 3;
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("negative") << -4 << 0;
        QTest::newRow("huge") << 2000000000 << int(CDevice::kMaxZones);
    }
    void zoneCount()
    {
        QFETCH(int, requested);
        QFETCH(int, expected);
        CDevice device(QStringLiteral("d"), 0);
        device.setZoneCount(requested);
        QCOMPARE(device.zoneCount(), expected);
        // Looking at the last zone proves that the whole range exists and starts out empty. With a
        // count of 0 there is no zone to look at.
        if (expected > 0) {
            QVERIFY(device.zoneAt(expected - 1).groups.isEmpty());
            QVERIFY(!device.zoneAt(expected - 1).blackout);
        }
    }

    // The fixture file was written by hand from the element's description:
    // attribute order, "TRUE"/"FALSE", counts, empty GROUP and SCENE elements.
    void writesAndReadsBack()
    {
        const QByteArray expected = readData("devices_roundtrip.xml");
        // A missing fixture shows up here as such, rather than as a confusing difference in the
        // bytes further down.
        QVERIFY(!expected.isEmpty());

        CDeviceList list;
        auto *usb = new CDevice(QStringLiteral("Sim DMX 2"), 0);
        usb->setSerial(QStringLiteral("1234"));
        usb->setActive(true);
        usb->addUniverse(new DeviceUniverse(usb, 0, DeviceUniverse::Output, true, 0));
        // Index and target differ in this record, so mixing up the two attributes in writing or
        // reading would show.
        usb->addUniverse(new DeviceUniverse(usb, 1, DeviceUniverse::Output, false, 5));
        usb->addUniverse(new DeviceUniverse(usb, 2, DeviceUniverse::Input, true, 2));
        usb->setZoneCount(2);
        usb->zoneAt(0).blackout = true;
        usb->zoneAt(0).groups = QStringList {QStringLiteral("g-1"), QStringLiteral("g-2")};
        usb->zoneAt(0).scenes = QStringList {QStringLiteral("s-1")};
        auto *node = new CDevice(QStringLiteral("Node"), 1);
        node->setAddress(QStringLiteral("2.0.0.10/2.255.255.255"));
        node->setIdKind(1);
        node->setBroadcast(true);
        node->setVersion(4);
        node->setActive(true);
        // It was not switched on at any time, so it is not persistent and the writer skips it.
        // That is why three devices go in and two come back.
        auto *unused = new CDevice(QStringLiteral("Never used"), 0);
        // Position -1 appends, which puts the USB device before the node in the file.
        list.insertDevice(usb, -1);
        list.insertDevice(unused, -1);
        list.insertDevice(node, -1);

        QByteArray written;
        // The writer does not indent by default, so the bytes depend only on element order,
        // attribute order and values.
        QXmlStreamWriter writer(&written);
        QVERIFY(list.writeXml(writer));
        QCOMPARE(written, expected);

        CDeviceList reread;
        QXmlStreamReader reader(expected);
        // readXml expects the reader to stand on the section's start element already.
        QVERIFY(reader.readNextStartElement());
        QVERIFY(reread.readXml(reader));
        QCOMPARE(reread.deviceCount(), 2);
        QVERIFY(reread.deviceAt(0)->isPersistent());
        // Reads as output 0 to target 0, output 1 that cannot be an input to target 5, and input 2
        // with target 2.
        QCOMPARE(universeList(*reread.deviceAt(0)), QStringLiteral("0/1/1/0 1/1/0/5 2/0/1/2"));
        QCOMPARE(reread.deviceAt(0)->zoneAt(0).groups, usb->zoneAt(0).groups);
        QCOMPARE(reread.deviceAt(1)->getVersion(), 4);
        // Writing what was read closes the circle: a value that reading drops or changes would
        // alter these bytes even if the getters above missed it.
        QByteArray again;
        QXmlStreamWriter writer2(&again);
        reread.writeXml(writer2);
        QCOMPARE(again, expected);
    }

    // Loading makes a device persistent whatever its active flag says. Otherwise a device saved as
    // inactive would vanish from the project at the next save.
    void inactiveLoadedDeviceStaysPersistent()
    {
        Loaded loaded = loadDevice("<VEXTLDEVICE VEXTLNAME=\"d\" VEXTLACTIVE=\"FALSE\"/>");
        QVERIFY(loaded.device->isPersistent());
        QVERIFY(!loaded.device->isActive());
    }

    void attributes_data()
    {
        // Flags are true for the exact text "TRUE" and false for anything else, a missing
        // attribute included. Blackout and zone merge are true after construction, so load() has
        // to overwrite them with false here rather than leave them alone.
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("broadcast");
        QTest::addColumn<bool>("blackout");
        QTest::addColumn<bool>("zoneMerge");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("idKind");
        QTest::newRow("all TRUE") << QByteArray("<VEXTLDEVICE VEXTLACTIVE=\"TRUE\" VEXTLBROADCAST=\"TRUE\" "
                                                "VEXBLACKOUT=\"TRUE\" VEXTLZONEMERGETYPE=\"TRUE\" "
                                                "VEXTLCURRENTIDTYPE=\"1\" TYPE=\"0\"/>")
                                  << true << true << true << true << 0 << -1 << 1;
        QTest::newRow("lower-case true") << QByteArray("<VEXTLDEVICE VEXTLACTIVE=\"true\" VEXTLBROADCAST=\"True\" "
                                                       "VEXBLACKOUT=\"true\" VEXTLZONEMERGETYPE=\"tRUE\"/>")
                                         << false << false << false << false << 0 << -1 << 0;
        QTest::newRow("missing flags read false")
            << QByteArray("<VEXTLDEVICE VEXTLNAME=\"x\"/>") << false << false << false << false << 0 << -1 << 0;
        // The version depends on the type: type 1 gives 2 when VERSION is missing and the written
        // number otherwise, while type 0 without VERSION stays at -1.
        QTest::newRow("node without VERSION") << QByteArray("<VEXTLDEVICE TYPE=\"1\"/>") << false << false << false
                                              << false << 1 << 2 << 0;
        QTest::newRow("node with VERSION") << QByteArray("<VEXTLDEVICE TYPE=\"1\" VERSION=\"3\"/>") << false
                                           << false << false << false << 1 << 3 << 0;
        QTest::newRow("TYPE 0 keeps -1") << QByteArray("<VEXTLDEVICE TYPE=\"0\"/>") << false << false << false
                                         << false << 0 << -1 << 0;
        // Numbers that cannot be parsed read as 0, and load() still reports success.
        QTest::newRow("malformed numbers") << QByteArray("<VEXTLDEVICE TYPE=\"x\" VEXTLCURRENTIDTYPE=\"one\"/>")
                                           << false << false << false << false << 0 << -1 << 0;
    }
    void attributes()
    {
        QFETCH(QByteArray, xml);
        Loaded loaded = loadDevice(xml);
        QVERIFY(loaded.result);
        QTEST(loaded.device->isActive(), "active");
        QTEST(loaded.device->isBroadcast(), "broadcast");
        QTEST(loaded.device->isBlackout(), "blackout");
        QTEST(loaded.device->isZoneMerge(), "zoneMerge");
        QTEST(loaded.device->getType(), "type");
        QTEST(loaded.device->getVersion(), "version");
        QTEST(loaded.device->getIdKind(), "idKind");
        // No row names an address, so it has to stay empty even for type 1.
        QVERIFY(loaded.device->getAddress().isEmpty());
    }

    // Universe records: index/type/can-be-input/target in list order.
    void universes_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("records");
        // Wraps the body in a device element, so a row spells out just the part it is about.
        auto row = [](const char *tag, const char *body, bool result, const char *records) {
            QTest::newRow(tag) << (QByteArray("<VEXTLDEVICE>") + body + "</VEXTLDEVICE>") << result
                               << QString::fromLatin1(records);
        };
        // Targets are ten times the index, which shows that each record moved as a whole and not
        // just its index.
        row("indexes 2 0 1 sorted",
            "<VEXTLUNIVERSES VEXTLNB=\"3\"><VEXTLUNIVERSE VEXTLTYPE=\"1\" VEXTLINDEX=\"2\" VEXTLTARGET=\"20\"/>"
            "<VEXTLUNIVERSE VEXTLTYPE=\"1\" VEXTLINDEX=\"0\" VEXTLTARGET=\"0\"/>"
            "<VEXTLUNIVERSE VEXTLTYPE=\"1\" VEXTLINDEX=\"1\" VEXTLTARGET=\"10\"/></VEXTLUNIVERSES>",
            true, "0/1/0/0 1/1/0/10 2/1/0/20");
        // Indexes are kept as written and not renumbered to the positions 0 and 1.
        row("indexes 5 7 appended",
            "<VEXTLUNIVERSES VEXTLNB=\"2\"><VEXTLUNIVERSE VEXTLTYPE=\"0\" VEXTLINDEX=\"5\" CANBEINPUT=\"TRUE\" "
            "VEXTLTARGET=\"1\"/><VEXTLUNIVERSE VEXTLTYPE=\"1\" VEXTLINDEX=\"7\" VEXTLTARGET=\"2\"/></VEXTLUNIVERSES>",
            true, "5/0/1/1 7/1/0/2");
        // An announced count of 0 skips the children and is no error, although a record is there.
        row("count 0 ignores children",
            "<VEXTLUNIVERSES VEXTLNB=\"0\"><VEXTLUNIVERSE VEXTLTYPE=\"1\" VEXTLINDEX=\"0\" VEXTLTARGET=\"4\"/>"
            "</VEXTLUNIVERSES>",
            true, "");
        // A missing target reads as 0 and does not fall back to the index, which is 3 here. The
        // lower-case "true" counts as false, hence the third field.
        row("missing target is 0",
            "<VEXTLUNIVERSES VEXTLNB=\"1\"><VEXTLUNIVERSE VEXTLTYPE=\"1\" VEXTLINDEX=\"3\" CANBEINPUT=\"true\"/>"
            "</VEXTLUNIVERSES>",
            true, "3/1/0/0");
        // Announcing three records and supplying one makes load() return false, yet the record
        // that was read is kept.
        row("count differs from records",
            "<VEXTLUNIVERSES VEXTLNB=\"3\"><VEXTLUNIVERSE VEXTLTYPE=\"1\" VEXTLINDEX=\"0\" VEXTLTARGET=\"0\"/>"
            "</VEXTLUNIVERSES>",
            false, "0/1/0/0");
        // The text ends after one complete record. That record stays in the device, and the false
        // result tells the caller that the list is partial.
        QTest::newRow("truncated inside universes")
            << QByteArray("<VEXTLDEVICE><VEXTLUNIVERSES VEXTLNB=\"2\"><VEXTLUNIVERSE VEXTLTYPE=\"1\" "
                          "VEXTLINDEX=\"0\" VEXTLTARGET=\"6\"/>")
            << false << QStringLiteral("0/1/0/6");
        QTest::newRow("malformed inside universes")
            << QByteArray("<VEXTLDEVICE><VEXTLUNIVERSES VEXTLNB=\"2\"><VEXTLUNIVERSE VEXTLTYPE=\"1\" "
                          "VEXTLINDEX=\"0\" VEXTLTARGET=\"6\"/><VEXTLUNIVERSE <<</VEXTLUNIVERSES></VEXTLDEVICE>")
            << false << QStringLiteral("0/1/0/6");
    }
    void universes()
    {
        QFETCH(QByteArray, xml);
        Loaded loaded = loadDevice(xml);
        QTEST(loaded.result, "result");
        // Compared for failed loads too, since keeping the records read so far is part of the
        // expected behaviour.
        QTEST(universeList(*loaded.device), "records");
    }

    // Zones: count, then each zone as blackout|groups|scenes.
    void zones_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        auto row = [](const char *tag, const char *body, int count, const char *first) {
            QTest::newRow(tag) << (QByteArray("<VEXTLDEVICE>") + body + "</VEXTLDEVICE>") << count
                               << QString::fromLatin1(first);
        };
        // A group count other than 0 does not limit the groups: 1 is announced and both g and h
        // are read. The second zone has no content but still counts.
        row("two zones",
            "<VEXZONES VEXTLNB=\"2\"><VEXZONE VEXBLACKOUT=\"TRUE\"><VEXGROUPS VEXTLNB=\"1\"><GROUP VEXUID=\"g\"/>"
            "<GROUP VEXUID=\"h\"/></VEXGROUPS><SCENES VEXTLNB=\"1\"><SCENE VEXUID=\"s\"/></SCENES></VEXZONE>"
            "<VEXZONE/></VEXZONES>",
            2, "1|g,h|s");
        // The skipped groups must be consumed up to their end tag, or the scenes after them would
        // not be found.
        row("group count 0 skips its groups",
            "<VEXZONES VEXTLNB=\"1\"><VEXZONE><VEXGROUPS VEXTLNB=\"0\"><GROUP VEXUID=\"g\"/></VEXGROUPS>"
            "<SCENES VEXTLNB=\"2\"><SCENE VEXUID=\"s\"/></SCENES></VEXZONE></VEXZONES>",
            1, "0||s");
        // The announced count fixes the number of zones. The second and third are passed over and
        // do not overwrite the first, which keeps scene a.
        row("more zones than announced",
            "<VEXZONES VEXTLNB=\"1\"><VEXZONE><SCENES VEXTLNB=\"1\"><SCENE VEXUID=\"a\"/></SCENES></VEXZONE>"
            "<VEXZONE><SCENES VEXTLNB=\"1\"><SCENE VEXUID=\"b\"/></SCENES></VEXZONE>"
            "<VEXZONE><SCENES VEXTLNB=\"1\"><SCENE VEXUID=\"c\"/></SCENES></VEXZONE></VEXZONES>",
            1, "0||a");
        // A negative count gives no zones, so the blackout zone inside has no place to go and the
        // text for the first zone is not compared.
        row("negative count",
            "<VEXZONES VEXTLNB=\"-5\"><VEXZONE VEXBLACKOUT=\"TRUE\"/></VEXZONES>", 0, "");
        // The cap holds for counts from a file as well, and the zones made this way are blank
        // although the element has no children.
        row("huge count is capped", "<VEXZONES VEXTLNB=\"2147483647\"></VEXZONES>", CDevice::kMaxZones, "0||");
        // The count of 2 is taken from the attribute before a zone is read, so both zones exist
        // when the text breaks off, and the first keeps the group it already had.
        QTest::newRow("truncated inside zones")
            << QByteArray("<VEXTLDEVICE><VEXZONES VEXTLNB=\"2\"><VEXZONE VEXBLACKOUT=\"TRUE\"><VEXGROUPS "
                          "VEXTLNB=\"1\"><GROUP VEXUID=\"g\"/>")
            << 2 << QStringLiteral("1|g|");
    }
    // The result of load() is not looked at here, because the table also holds a truncated text
    // whose zones are still of interest.
    void zones()
    {
        QFETCH(QByteArray, xml);
        Loaded loaded = loadDevice(xml);
        QTEST(loaded.device->zoneCount(), "count");
        QFETCH(QString, first);
        if (loaded.device->zoneCount() > 0) {
            const DeviceZone &zone = loaded.device->zoneAt(0);
            // Groups and scenes are filled in by one arg() call, so a percent sign inside a group
            // id would not be taken for a place marker.
            QCOMPARE(QStringLiteral("%1|%2|%3")
                         .arg(zone.blackout ? 1 : 0)
                         .arg(zone.groups.join(QLatin1Char(',')), zone.scenes.join(QLatin1Char(','))),
                     first);
        }
    }
};

// Q_OBJECT is used in a .cpp file, so the moc output has to be included below, or the class would
// not link.
ZEN_TEST_APPLESS_MAIN(TestCDevice)
#include "tst_CDevice.moc"
