/*
 * Checks the list that holds a project's device configurations: where insertions land, who owns a
 * removed entry, which entries replace others on reading, and which ones are written. Reading
 * starts with the reader on the section's start element and ends on its end element. The names
 * helper shows the order of the list as plain text.
 */
#include <QtTest>

#include "CDevice.h"
#include "CDeviceList.h"
#include "ZenTestMain.h"

namespace {

QStringList names(const CDeviceList &list)
{
    QStringList result;
    for (int i = 0; i < list.deviceCount(); ++i)
        result << list.deviceAt(i)->getName();
    return result;
}

} // namespace

class TestCDeviceList : public QObject
{
    Q_OBJECT
private slots:
    void insertAndRemove()
    {
        CDeviceList list;
        auto *a = new CDevice(QStringLiteral("a"), 0);
        auto *b = new CDevice(QStringLiteral("b"), 0);
        auto *c = new CDevice(QStringLiteral("c"), 0);
        auto *d = new CDevice(QStringLiteral("d"), 0);
        // Positions outside the list append. Step by step the list is a, then b a, then b a c,
        // then b d a c.
        list.insertDevice(a, -1);
        list.insertDevice(b, 0);
        list.insertDevice(c, 99);
        list.insertDevice(d, 1);
        QCOMPARE(names(list), (QStringList {"b", "d", "a", "c"}));
        QCOMPARE(list.removeDevice(d), 1);
        // A second removal finds nothing and returns 0.
        QCOMPARE(list.removeDevice(d), 0);
        // Removing gives the configuration back; the list no longer owns it.
        QCOMPARE(d->getName(), QStringLiteral("d"));
        delete d;
        QCOMPARE(names(list), (QStringList {"b", "a", "c"}));
    }

    // Later entries with the same serial or address replace earlier ones;
    // entries without either are all kept; reading ends at </DEVICES>.
    void readReplacesSameDevice()
    {
        QFile file(QStringLiteral(ZEN_TEST_DATA "/devices_duplicates.xml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader reader(&file);
        // The first call enters the root element and the second one reaches the section inside it.
        QVERIFY(reader.readNextStartElement());
        QVERIFY(reader.readNextStartElement());
        QCOMPARE(reader.name(), QLatin1String("DEVICES"));
        CDeviceList list;
        QVERIFY(list.readXml(reader));
        QCOMPARE(names(list),
                 (QStringList {"No identity", "Also no identity", "Second by serial", "Node again"}));
        // The version comes from the later entry, so the whole configuration was replaced and not
        // just its name.
        QCOMPARE(list.deviceAt(3)->getVersion(), 4);
        QVERIFY(reader.isEndElement());
        QCOMPARE(reader.name(), QLatin1String("DEVICES"));
    }

    void readErrors_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("count");
        QTest::newRow("empty section") << QByteArray("<DEVICES/>") << true << 0;
        // The second start tag is cut off and makes no device. The first one, already complete,
        // stays.
        QTest::newRow("truncated") << QByteArray("<DEVICES><VEXTLDEVICE VEXSERIAL=\"1\"/><VEXTLDEVICE") << false
                                   << 1;
        // The error lies inside the device, yet the device itself is kept with what it had.
        QTest::newRow("malformed in device")
            << QByteArray("<DEVICES><VEXTLDEVICE VEXSERIAL=\"1\"><VEXTLUNIVERSES VEXTLNB=\"1\"></oops></DEVICES>")
            << false << 1;
    }
    void readErrors()
    {
        QFETCH(QByteArray, xml);
        QXmlStreamReader reader(xml);
        QVERIFY(reader.readNextStartElement());
        CDeviceList list;
        QTEST(list.readXml(reader), "result");
        QTEST(list.deviceCount(), "count");
    }

    void writesPersistentOnly()
    {
        CDeviceList list;
        auto *never = new CDevice(QStringLiteral("never"), 0);
        auto *once = new CDevice(QStringLiteral("once"), 0);
        // Switching on once is enough to be saved, even if the device is off by the time of
        // writing.
        once->setActive(true);
        once->setActive(false);
        list.insertDevice(never);
        list.insertDevice(once);
        QByteArray xml;
        QXmlStreamWriter writer(&xml);
        QVERIFY(list.writeXml(writer));
        QVERIFY(xml.startsWith("<DEVICES><VEXTLDEVICE VEXTLNAME=\"once\" VEXTLACTIVE=\"FALSE\""));
        QCOMPARE(xml.count("<VEXTLDEVICE"), 1);

        // A list without devices still writes its section, so a reader finds an empty element.
        CDeviceList empty;
        QByteArray none;
        QXmlStreamWriter writer2(&none);
        empty.writeXml(writer2);
        QCOMPARE(none, QByteArray("<DEVICES/>"));
    }
};

ZEN_TEST_APPLESS_MAIN(TestCDeviceList)
#include "tst_CDeviceList.moc"
