// The order of a device's universes: whatever order the file lists them
// in, they come in index order (a repeated index in file order), and a
// device saved, read and saved again gives the same bytes.
#include <QtTest>

#include "CDevice.h"
#include "CDeviceList.h"
#include "ZenTestMain.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Universes as "index:target" pairs, in file order.
QByteArray deviceXml(const QStringList &universes)
{
    // The device is off, but loading makes it persistent, so written() includes it again. Without
    // that the second pass would compare empty sections.
    QByteArray xml = "<DEVICES><VEXTLDEVICE VEXTLNAME=\"d\" VEXTLACTIVE=\"0\" VEXSERIAL=\"1\">"
                     "<VEXTLUNIVERSES VEXTLNB=\"" + QByteArray::number(universes.size()) + "\">";
    // The records follow the order of the argument, and the announced count above matches their
    // number, as load() requires.
    for (const QString &u : universes) {
        const QStringList parts = u.split(QLatin1Char(':'));
        xml += "<VEXTLUNIVERSE VEXTLTYPE=\"1\" VEXTLINDEX=\"" + parts.at(0).toLatin1()
            + "\" CANBEINPUT=\"TRUE\" VEXTLTARGET=\"" + parts.at(1).toLatin1() + "\"/>";
    }
    return xml + "</VEXTLUNIVERSES></VEXTLDEVICE></DEVICES>";
}

// Moves to the DEVICES element, wherever it lies, and hands over there. False means a parse error,
// a section that was not found, or readXml's own failure.
bool read(const QByteArray &xml, CDeviceList &list)
{
    QXmlStreamReader reader(xml);
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("DEVICES"))
            return list.readXml(reader);
    }
    return false;
}

QByteArray written(const CDeviceList &list)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    list.writeXml(writer);
    return xml;
}

// Gives index:target pairs of the first device, or an empty list when there is no device.
QStringList order(const CDeviceList &list)
{
    QStringList result;
    const CDevice *device = list.deviceAt(0);
    for (int i = 0; device && i < device->universeCount(); ++i)
        result << QStringLiteral("%1:%2").arg(device->universeAt(i)->getIndex()).arg(device->universeAt(i)->getTarget());
    return result;
}

} // namespace

class tst_DeviceUniverseOrder : public QObject
{
    Q_OBJECT

private slots:
    void indexOrderAndStableSaves_data()
    {
        QTest::addColumn<QStringList>("file");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("in order") << QStringList{"0:5", "1:6", "2:7"} << QStringList{"0:5", "1:6", "2:7"};
        QTest::newRow("backwards") << QStringList{"2:7", "1:6", "0:5"} << QStringList{"0:5", "1:6", "2:7"};
        QTest::newRow("first last") << QStringList{"1:6", "2:7", "0:5"} << QStringList{"0:5", "1:6", "2:7"};
        // Sorting goes by value: the indexes 3 and 9 stay as they are and take positions 0 and 1.
        QTest::newRow("gaps") << QStringList{"9:1", "3:2"} << QStringList{"3:2", "9:1"};
        // Targets tell equal indexes apart: 0:2 stays before 0:3, and 1:1 before 1:4.
        QTest::newRow("repeated index keeps file order")
            << QStringList{"1:1", "0:2", "0:3", "1:4"} << QStringList{"0:2", "0:3", "1:1", "1:4"};
        // Using the index as the insert position would put 0:2 in front of 0:0, although the file
        // is already in order.
        QTest::newRow("found by the fuzzer") << QStringList{"0:0", "0:2", "1:5"} << QStringList{"0:0", "0:2", "1:5"};
    }

    void indexOrderAndStableSaves()
    {
        QFETCH(QStringList, file);
        QFETCH(QStringList, expected);
        CDeviceList first;
        QVERIFY(read(deviceXml(file), first));
        QCOMPARE(order(first), expected);
        const QByteArray once = written(first);
        CDeviceList second;
        QVERIFY(read(once, second));
        QCOMPARE(order(second), expected);
        // Equal order alone would miss other changes, so the bytes of both saves are compared as
        // well.
        QCOMPARE(written(second), once);
    }
};

ZEN_TEST_MAIN(tst_DeviceUniverseOrder)
#include "tst_DeviceUniverseOrder.moc"
