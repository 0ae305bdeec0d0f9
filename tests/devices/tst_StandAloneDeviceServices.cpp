/*
 * Tests two separate things: which port a device's output is really played on, asked of simulated
 * devices, and whether a device's start and merge options survive being saved to XML and loaded
 * again. The port test plugs a new simulated device for each row, while the option test needs only
 * device objects and a byte array in memory.
 */
#include <QtTest>

#include "CDevice.h"
#include "HardwareOutputManager.h"
#include "RVK_Device.h"
#include "RVK_Ranvik.h"
#include "RVK_Simulator.h"
#include "ZenTestMain.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

class TestStandAloneDeviceServices : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this after each data row as well as after each plain test, and every row plugs a
    // device with the same serial, 610.
    void cleanup() { RVK_Ranvik::destroyInstance(); }

    // A device driving its outputs in pairs plays a port it cannot drive on
    // its partner; other devices have no alias.
    void portAlias_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("port");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("alias");

        QTest::newRow("output port") << 61 << true << 2 << true << 2;
        // Port 3 is the one marked input-only below, so its partner, port 1, is given; port 2 can
        // be driven and stays itself.
        QTest::newRow("input-only port") << 61 << true << 3 << true << 1;
        // With four ports the valid ones are 0 to 3; port 6 is still answered, with alias 0.
        QTest::newRow("port past the last") << 61 << true << 6 << true << 0;
        QTest::newRow("closed") << 61 << false << 2 << false << -1;
        QTest::newRow("other model") << 12 << true << 2 << false << -1;
    }
    void portAlias()
    {
        QFETCH(int, model);
        QFETCH(bool, open);
        QFETCH(int, port);
        QFETCH(bool, answered);
        QFETCH(int, alias);
        RVK_SimulatedDeviceSpec spec;
        spec.serial = 610;
        spec.model = quint32(model);
        spec.dmxPorts = 4;
        // One bit per port counted from zero: 1u << 3 is 8, which marks port 3 alone.
        spec.inputOnlyPorts = 1u << 3;
        RVK_Device *device = libRVH()->plugDevice(spec);
        if (open)
            QVERIFY(device->open(true));
        // No row expects 99, so a call that leaves q untouched is noticed, even when it returns
        // false.
        int q = 99;
        QCOMPARE(HardwareOutputManager::portAlias(device, port, q), answered);
        QCOMPARE(q, alias);
        // Set again because q may already be -1 from the call above, which would hide a null case
        // that writes nothing.
        q = 99;
        QVERIFY(!HardwareOutputManager::portAlias(nullptr, port, q));
        QCOMPARE(q, -1);
    }

    // The device-wide start and merge options travel with the device.
    void startAndMergeOptionsRoundTrip()
    {
        CDevice device(QStringLiteral("Box"), 0);
        QVERIFY(device.isBlackout());
        QVERIFY(device.isZoneMerge());
        // Both options start as true, so only false can show that the values were really stored.
        device.setBlackout(false);
        device.setZoneMerge(false);
        QByteArray xml;
        QXmlStreamWriter writer(&xml);
        QVERIFY(device.save(writer));
        QVERIFY(xml.contains("VEXBLACKOUT=\"FALSE\""));
        QVERIFY(xml.contains("VEXTLZONEMERGETYPE=\"FALSE\""));
        CDevice loaded(QString(), 0);
        QXmlStreamReader reader(xml);
        // Moves the reader from the start of the document onto the device's element before load
        // takes over.
        reader.readNextStartElement();
        QVERIFY(loaded.load(reader));
        QVERIFY(!loaded.isBlackout());
        QVERIFY(!loaded.isZoneMerge());
    }
};

ZEN_TEST_MAIN(TestStandAloneDeviceServices)

#include "tst_StandAloneDeviceServices.moc"
