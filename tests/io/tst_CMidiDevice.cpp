/*
 * Tests one MIDI device against a fake back end: how it identifies its controller, how it behaves
 * without ports, and when a port record counts as its own. In the identity test, opening the input
 * sends a request, a second thread delivers the reply, and the test's thread takes it up when its
 * posted events run. That order matters, because the checks look at the configuration both before
 * and after the hand-off.
 */
#include <QtTest>

#include "CAPC40mkIIConfig.h"
#include "CAPCMiniConfig.h"
#include "CAPCMinimkIIConfig.h"
#include "CMidiDevice.h"
#include "CMidiIn.h"
#include "CMidiManager.h"
#include "CMidiOut.h"
#include "FakeMidiBackend.h"
#include "ZenTestMain.h"

#include <thread>

namespace {

// Turns the dynamic type into text that a table row can hold. dynamic_cast also matches derived
// classes, so a class has to be tested before any base of it. A null pointer fails all the casts
// and gives an empty string.
QString configName(const CGenericDeviceConfig *config)
{
    if (dynamic_cast<const CAPC40mkIIConfig *>(config))
        return QStringLiteral("CAPC40mkIIConfig");
    if (dynamic_cast<const CAPCMinimkIIConfig *>(config))
        return QStringLiteral("CAPCMinimkIIConfig");
    if (dynamic_cast<const CAPCMiniConfig *>(config))
        return QStringLiteral("CAPCMiniConfig");
    return config ? QStringLiteral("CGenericDeviceConfig") : QString();
}

} // namespace

class TestCMidiDevice : public QObject
{
    Q_OBJECT
private slots:
    void identityReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("userOutput");
        QTest::addColumn<QString>("config");
        QTest::addColumn<QByteArray>("modeMessage");
        // F0 7E <id> 06 02 <maker> <family lo> <family hi> <model lo> <model hi> <version x4> F7
        QTest::newRow("APC40 mkII") << QByteArray("f07e00060247290019000000000000f7") << false
                                    << QStringLiteral("CAPC40mkIIConfig") << QByteArray("f0477f29600004420400" "00f7");
        // This maker number takes three bytes, 00 20 29, as MIDI does when the first byte is zero.
        // The family therefore starts two bytes later than in the layout above. A mode message is
        // expected although the configuration stays the generic one.
        QTest::newRow("Launchpad Mini") << QByteArray("f07e0006020020290000000000f7") << false
                                        << QStringLiteral("CGenericDeviceConfig") << QByteArray("f0002029020d007ff7");
        QTest::newRow("APC Mini") << QByteArray("f07e000602472800190000000000f7") << false
                                  << QStringLiteral("CAPCMiniConfig") << QByteArray();
        // With the output opened by the user first, the reply must change the configuration but
        // leave that output open.
        QTest::newRow("APC Mini mk2, user's output") << QByteArray("f07e000602474f00190000000000f7") << true
                                                     << QStringLiteral("CAPCMinimkIIConfig") << QByteArray();
        QTest::newRow("MIDI Mix") << QByteArray("f07e000602471f00190000000000f7") << false
                                  << QStringLiteral("CGenericDeviceConfig") << QByteArray();
        QTest::newRow("nanoKONTROL2") << QByteArray("f07e000602420d000100000000f7") << false
                                      << QStringLiteral("CGenericDeviceConfig") << QByteArray();
        QTest::newRow("unknown maker") << QByteArray("f07e0006027d01000100000000f7") << false
                                       << QStringLiteral("CGenericDeviceConfig") << QByteArray();
        QTest::newRow("unknown maker, user's output") << QByteArray("f07e0006027d0100f7") << true
                                                      << QStringLiteral("CGenericDeviceConfig") << QByteArray();
        // Cut off right after 06 02. Such a reply still ends the identification: the configuration
        // stays generic and the output opened for the request is closed.
        QTest::newRow("too short for the maker") << QByteArray("f07e000602f7") << false
                                                 << QStringLiteral("CGenericDeviceConfig") << QByteArray();
        QTest::newRow("too short for the family") << QByteArray("f07e00060247f7") << false
                                                  << QStringLiteral("CGenericDeviceConfig") << QByteArray();
    }
    void identityReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, userOutput);
        QFETCH(QString, config);
        QFETCH(QByteArray, modeMessage);
        // Declared before the manager, so it is destroyed after it.
        FakeMidiBackend backend;
        backend.inputs = QStringList{QStringLiteral("Pads")};
        backend.outputs = QStringList{QStringLiteral("Pads")};
        CMidiManager manager;
        manager.scan();
        CMidiDevice *pads = manager.deviceByName(QStringLiteral("Pads"));
        QVERIFY(pads);
        QCOMPARE(configName(pads->controllerConfig()), QStringLiteral("CGenericDeviceConfig"));
        // Must come before openInput(), so that the request finds an output that already belongs
        // to the user.
        if (userOutput)
            QVERIFY(pads->openOutput());
        QVERIFY(pads->openInput());
        QVERIFY(pads->isOutputOpen());
        // F0 7E 7F 06 01 F7 is the universal identity request to all devices. Exactly one goes
        // out, whether the output was open already or was opened for the request.
        QCOMPARE(backend.sentTo(0), QList<QByteArray>{QByteArray::fromHex("f07e7f0601f7")});

        // The reply arrives on the library's thread; the configuration the
        // GUI thread reads changes only once that thread takes it up.
        std::thread library([&backend, &reply] { backend.deliver(0, QByteArray::fromHex(reply)); });
        // Once joined, the reply has been delivered in full, so an unchanged configuration below
        // shows a pending hand-off and not a thread that has yet to run.
        library.join();
        QCOMPARE(configName(pads->controllerConfig()), QStringLiteral("CGenericDeviceConfig"));
        QCoreApplication::sendPostedEvents();

        QCOMPARE(configName(pads->controllerConfig()), config);
        // The complete list of sent messages is compared, so an unexpected extra one fails the
        // row, as does a mode message sent ahead of the request.
        QList<QByteArray> expected{QByteArray::fromHex("f07e7f0601f7")};
        if (!modeMessage.isEmpty())
            expected.append(QByteArray::fromHex(modeMessage));
        QCOMPARE(backend.sentTo(0), expected);
        // An output opened only for the request closes after the reply; one the user opened stays.
        QCOMPARE(pads->isOutputOpen(), userOutput);
    }

    void withoutPorts()
    {
        FakeMidiBackend backend;
        CMidiPortRecord record;
        record.name = QStringLiteral("Gone:Port");
        // An index of -1 means that the device has no port in that direction.
        record.inIndex = -1;
        record.outIndex = -1;
        CMidiDevice device(record);
        // The colon is dropped from the port name: "Gone:Port" becomes "GonePort".
        QCOMPARE(device.fullName(), QStringLiteral("GonePort"));
        QVERIFY(!device.openInput());
        QVERIFY(!device.openClock());
        QVERIFY(!device.openOutput());
        QVERIFY(!device.isInputOpen());
        QVERIFY(!device.isOutputOpen());
        // With no ports these calls have nothing to act on and must simply return.
        device.send(CMidiMessage());
        device.closeInput();
        device.closeClock();
        device.closeOutput();
        device.identify();
        QCOMPARE(device.toString(), QStringLiteral("GonePort IN: -1 OUT: -1"));
        // The generic lists: "None" with 128 values, and 16 channels.
        QCOMPARE(device.valueChoices(CMidiMessage()).size(), 129);
        QCOMPARE(device.channelNames(CMidiMessage()).size(), 16);
    }

    void matches_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        QTest::addColumn<bool>("expected");
        // The device below is "Pads" with no suffix, input 2 and output 3. Each later row differs
        // in one field, and one difference is enough for no match.
        QTest::newRow("same") << QStringLiteral("Pads") << QString() << 2 << 3 << true;
        QTest::newRow("other suffix") << QStringLiteral("Pads") << QStringLiteral(" #2") << 2 << 3 << false;
        QTest::newRow("input moved") << QStringLiteral("Pads") << QString() << 1 << 3 << false;
        QTest::newRow("output moved") << QStringLiteral("Pads") << QString() << 2 << 4 << false;
        QTest::newRow("other name") << QStringLiteral("Keys") << QString() << 2 << 3 << false;
    }
    void matches()
    {
        QFETCH(QString, name);
        QFETCH(QString, suffix);
        QFETCH(int, in);
        QFETCH(int, out);
        FakeMidiBackend backend;
        CMidiPortRecord record;
        record.name = QStringLiteral("Pads");
        record.inIndex = 2;
        record.outIndex = 3;
        CMidiDevice device(record);
        CMidiPortRecord other;
        other.name = name;
        other.suffix = suffix;
        other.inIndex = in;
        other.outIndex = out;
        QTEST(device.matches(other), "expected");
    }
};

ZEN_TEST_GUILESS_MAIN(TestCMidiDevice)
#include "tst_CMidiDevice.moc"
