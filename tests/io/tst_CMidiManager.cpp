/*
 * Tests the manager that turns the library's port lists into devices and passes their messages on
 * as signals. A test edits the fake back end's lists and calls scan(), which pairs ports by name,
 * keeps known devices as the same objects and reopens the roles they had. Messages then go in
 * through deliver() and are counted with signal spies, which must exist before the event they
 * count. Identity replies and queued connections also need the event loop to run before their
 * effect shows.
 */
#include <QtTest>

#include "CMidiDevice.h"
#include "CMidiIn.h"
#include "CMidiManager.h"
#include "CMidiOut.h"
#include "FakeMidiBackend.h"
#include "ZenTestMain.h"

#include <algorithm>
#include <thread>

namespace {

// The universal identity request, F0 7E 7F 06 01 F7, which a device sends when its input opens and
// again when it returns.
const QByteArray identityRequest = QByteArray::fromHex("f07e7f0601f7");

// Counts exact matches only, so other messages sent to the same port do not disturb the number.
int countOf(const QList<QByteArray> &list, const QByteArray &bytes)
{
    return int(std::count(list.begin(), list.end(), bytes));
}

} // namespace

class TestCMidiManager : public QObject
{
    Q_OBJECT
private slots:
    // Two controllers of one model, as ALSA lists them, beside the
    // program's own client ports.
    void twoIdenticalControllers()
    {
        // The program's own ports sit at input 1 and output 0. They must be left out without
        // renumbering the rest, which is why the first controller has input 0 but output 1, and
        // the second has 2 and 2.
        FakeMidiBackend backend;
        backend.inputs = QStringList{QStringLiteral("APC MINI:APC MINI MIDI 1 20:0"),
                                     QStringLiteral("RtMidi Output Client:RtMidi Output 130:0"),
                                     QStringLiteral("APC MINI:APC MINI MIDI 1 24:0")};
        backend.outputs = QStringList{QStringLiteral("RtMidi Input Client:RtMidi Input 129:0"),
                                      QStringLiteral("APC MINI:APC MINI MIDI 1 20:0"),
                                      QStringLiteral("APC MINI:APC MINI MIDI 1 24:0")};
        CMidiManager manager;
        QSignalSpy changed(&manager, &CMidiManager::deviceListChanged);
        manager.scan();
        // One signal for the whole scan, not one for each device found.
        QCOMPARE(changed.count(), 1);

        const QList<CMidiDevice *> devices = manager.devices();
        QCOMPARE(devices.size(), 2);
        // The name loses the client and port number at its end and the colon in the middle. Both
        // controllers then have the same name, and the second gets " #2" in list order.
        QCOMPARE(devices.at(0)->fullName(), QStringLiteral("APC MINIAPC MINI MIDI 1"));
        QCOMPARE(devices.at(1)->fullName(), QStringLiteral("APC MINIAPC MINI MIDI 1 #2"));
        QCOMPARE(devices.at(0)->toString(), QStringLiteral("APC MINIAPC MINI MIDI 1 IN: 0 OUT: 1"));
        QCOMPARE(devices.at(1)->toString(), QStringLiteral("APC MINIAPC MINI MIDI 1 #2 IN: 2 OUT: 2"));
        // The suffix is part of the name, so lookups and messages can tell the two controllers
        // apart.
        QCOMPARE(manager.deviceByName(QStringLiteral("APC MINIAPC MINI MIDI 1 #2")), devices.at(1));
        QCOMPARE(manager.deviceOf(CMidiMessage(CMidiMessageData(), QStringLiteral("APC MINIAPC MINI MIDI 1"))),
                 devices.at(0));

        // The same ports under new ALSA client numbers change nothing.
        backend.inputs[0] = QStringLiteral("APC MINI:APC MINI MIDI 1 28:0");
        backend.outputs[1] = QStringLiteral("APC MINI:APC MINI MIDI 1 28:0");
        manager.scan();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(manager.devices().size(), 2);

        // A third one of the model gets a name of its own and a row.
        backend.inputs.append(QStringLiteral("APC MINI:APC MINI MIDI 1 32:0"));
        backend.outputs.append(QStringLiteral("APC MINI:APC MINI MIDI 1 32:0"));
        manager.scan();
        QCOMPARE(changed.count(), 2);
        QStringList names;
        for (CMidiDevice *device : manager.devices())
            names << device->fullName();
        // Known devices keep their names and places; the new one takes the next free number and
        // goes last.
        QCOMPARE(names, (QStringList{QStringLiteral("APC MINIAPC MINI MIDI 1"), QStringLiteral("APC MINIAPC MINI MIDI 1 #2"),
                                     QStringLiteral("APC MINIAPC MINI MIDI 1 #3")}));
        QCOMPARE(manager.deviceByName(QStringLiteral("APC MINIAPC MINI MIDI 1 #3"))->toString(),
                 QStringLiteral("APC MINIAPC MINI MIDI 1 #3 IN: 3 OUT: 3"));
    }

    void pairingOrder()
    {
        FakeMidiBackend backend;
        backend.inputs = QStringList{QStringLiteral("Keys"), QStringLiteral("Clock"), QStringLiteral("Pads")};
        backend.outputs = QStringList{QStringLiteral("Pads"), QStringLiteral("Lights")};
        CMidiManager manager;
        manager.scan();
        QStringList seen;
        for (CMidiDevice *device : manager.devices())
            seen.append(device->toString());
        // Devices with both directions come first, then those with only an input, then those with
        // only an output, each group in port order. "Pads" thus leads although its input is listed
        // last.
        QCOMPARE(seen, (QStringList{QStringLiteral("Pads IN: 2 OUT: 0"), QStringLiteral("Keys IN: 0 OUT: -1"),
                                    QStringLiteral("Clock IN: 1 OUT: -1"), QStringLiteral("Lights IN: -1 OUT: 1")}));
        // The missing direction, shown as -1 above, is a null pointer, so callers have to check
        // before they use it.
        QVERIFY(!manager.devices().at(3)->input());
        QVERIFY(!manager.devices().at(1)->output());
    }

    // Without the library no device, and the reason said once however
    // often the scan retries; said again only after it worked meanwhile.
    void noLibraryNoDevices()
    {
        FakeMidiBackend backend;
        backend.inputs = QStringList{QStringLiteral("Pads")};
        backend.outputs = QStringList{QStringLiteral("Pads")};
        backend.failCreate = true;
        CMidiManager manager;
        QSignalSpy changed(&manager, &CMidiManager::deviceListChanged);
        // A Qt message handler is a plain function pointer, so the lambda cannot capture anything.
        // A static list is reachable without a capture, and it is cleared because it outlives the
        // call.
        static QStringList said;
        said.clear();
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
                // Debug messages, such as the ones about devices going away, are not part of what
                // is checked.
                if (type != QtDebugMsg)
                    said << text;
            });
        for (int scan = 0; scan < 5; ++scan)
            manager.scan();
        // A copy taken before the library works again, so that later messages do not get into it.
        const QStringList whileFailing = said;
        backend.failCreate = false;
        manager.scan();
        const int devicesBack = manager.devices().size();
        backend.failCreate = true;
        // The first of these scans reports the new failure and the second must stay silent.
        manager.scan();
        manager.scan();
        // Restored before the first check, because a failing QCOMPARE returns at once and would
        // leave the handler installed for the following tests.
        qInstallMessageHandler(previous);

        QCOMPARE(whileFailing,
                 QStringList{QStringLiteral("MIDI is not available: the input ports cannot be listed (no MIDI "
                                            "sequencer). MIDI devices are looked for again every few seconds "
                                            "without further notice.")});
        QCOMPARE(devicesBack, 1);
        // One notice for five failed scans, one for the recovery and one for the failure after it.
        QCOMPARE(said.size(), 3);
        QCOMPARE(said.at(1), QStringLiteral("MIDI ports can be listed again."));
        QCOMPARE(said.at(2), whileFailing.first());
        // The device's arrival and its going away. Failed scans that had no device to lose do not
        // signal.
        QCOMPARE(changed.count(), 2);
    }

    // Another controller plugged in before this one shifts its indexes:
    // within one scan it goes away and comes back with its roles.
    void renumberingKeepsRoles()
    {
        FakeMidiBackend backend;
        backend.inputs = QStringList{QStringLiteral("Pads")};
        backend.outputs = QStringList{QStringLiteral("Pads")};
        CMidiManager manager;
        manager.scan();
        CMidiDevice *pads = manager.deviceByName(QStringLiteral("Pads"));
        QVERIFY(pads);
        QVERIFY(pads->openInput());
        QVERIFY(pads->openOutput());

        // Puts "Keys" at index 0 in both lists, which moves "Pads" from 0 to 1.
        backend.inputs.prepend(QStringLiteral("Keys"));
        backend.outputs.prepend(QStringLiteral("Keys"));
        // ignoreMessage() also fails the test if the message does not come, so these two lines
        // check that the device went away and came back within one scan.
        QTest::ignoreMessage(QtDebugMsg, "Pads is away");
        QTest::ignoreMessage(QtDebugMsg, "Pads IN: 1 OUT: 1 is back");
        manager.scan();
        QCOMPARE(manager.devices().size(), 2);
        // The device object is the same one, so pointers to it held elsewhere stay good across the
        // move.
        QCOMPARE(manager.deviceByName(QStringLiteral("Pads")), pads);
        QCOMPARE(pads->input()->portIndex(), 1);
        QVERIFY(pads->isInputOpen());
        QVERIFY(pads->isOutputOpen());
        // The fake's own view: the open input moved along with the device, and the port now used
        // by "Keys" was not left open.
        QVERIFY(backend.isInputOpen(1));
        QVERIFY(!backend.isInputOpen(0));
    }

    // Unplugged with input and output open, plugged back: both reopen and
    // the controller is asked again who it is.
    void awayAndBack()
    {
        FakeMidiBackend backend;
        backend.inputs = QStringList{QStringLiteral("Pads")};
        backend.outputs = QStringList{QStringLiteral("Pads")};
        CMidiManager manager;
        manager.scan();
        CMidiDevice *pads = manager.deviceByName(QStringLiteral("Pads"));
        QVERIFY(pads->openInput());
        QVERIFY(pads->openOutput());
        // Opening the input asks for the identity; opening the output afterwards does not ask
        // again.
        QCOMPARE(countOf(backend.sentTo(0), identityRequest), 1);

        backend.inputs.clear();
        backend.outputs.clear();
        QSignalSpy changed(&manager, &CMidiManager::deviceListChanged);
        QTest::ignoreMessage(QtDebugMsg, "Pads is away");
        manager.scan();
        QCOMPARE(changed.count(), 1);
        QVERIFY(!pads->isPresent());
        // A device that is away cannot be found by name, yet devices() still lists it and the
        // pointer remains usable.
        QVERIFY(!manager.deviceByName(QStringLiteral("Pads")));
        QVERIFY(!pads->isInputOpen());
        QVERIFY(!pads->isOutputOpen());
        QCOMPARE(manager.devices().size(), 1);

        // Drops the request from the first opening, so that the count below covers the return
        // alone.
        backend.clearSent();
        backend.inputs = QStringList{QStringLiteral("Pads")};
        backend.outputs = QStringList{QStringLiteral("Pads")};
        QTest::ignoreMessage(QtDebugMsg, "Pads IN: 0 OUT: 0 is back");
        manager.scan();
        // One signal for going away and one for coming back.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(manager.deviceByName(QStringLiteral("Pads")), pads);
        QVERIFY(pads->isInputOpen());
        QVERIFY(pads->isOutputOpen());
        // Once when the input reopens, once more as the device returns.
        QCOMPARE(countOf(backend.sentTo(0), identityRequest), 2);
        QCOMPARE(manager.devices().size(), 1);
    }

    // An output that was open only for the identity request does not come
    // back as the user's.
    void identityOutputIsNoRole()
    {
        FakeMidiBackend backend;
        backend.inputs = QStringList{QStringLiteral("Pads")};
        backend.outputs = QStringList{QStringLiteral("Pads")};
        CMidiManager manager;
        manager.scan();
        CMidiDevice *pads = manager.deviceByName(QStringLiteral("Pads"));
        QVERIFY(pads->openInput());
        // Nobody opened this output: openInput() did, to send the request, and it is still open
        // because no reply has come.
        QVERIFY(pads->isOutputOpen());

        // Unplugged in exactly that state, which is where the borrowed output could be mistaken
        // for one the user wants back.
        backend.inputs.clear();
        backend.outputs.clear();
        manager.scan();
        backend.inputs = QStringList{QStringLiteral("Pads")};
        backend.outputs = QStringList{QStringLiteral("Pads")};
        manager.scan();
        // An identity reply closes what the user did not open.
        QVERIFY(backend.deliver(0, QByteArray::fromHex("f07e00060247280000000000f7")));
        // The reply is only queued by deliver(); its effect comes when the posted event runs in
        // this thread.
        QCoreApplication::sendPostedEvents();
        // Had the output come back as the user's, the reply would have left it open.
        QVERIFY(!pads->isOutputOpen());
    }

    // The clock input follows its device through a replug and never points
    // at a deleted port.
    void clockFollowsItsDevice_data()
    {
        QTest::addColumn<bool>("alsoInput");
        QTest::newRow("clock and input") << true;
        QTest::newRow("clock only") << false;
    }
    void clockFollowsItsDevice()
    {
        QFETCH(bool, alsoInput);
        FakeMidiBackend backend;
        backend.inputs = QStringList{QStringLiteral("Clock"), QStringLiteral("Pads")};
        CMidiManager manager;
        manager.scan();
        CMidiDevice *clock = manager.deviceByName(QStringLiteral("Clock"));
        if (alsoInput)
            QVERIFY(clock->openInput());
        QVERIFY(clock->openClock());
        // The input must be handed over while its device is present; from here on the manager
        // follows the device by itself.
        manager.setClockInput(clock->input());

        // "Clock" goes away from index 0 and returns at index 1, so the replug changes its port
        // number too.
        backend.inputs = QStringList{QStringLiteral("Pads")};
        manager.scan();
        backend.inputs = QStringList{QStringLiteral("Pads"), QStringLiteral("Clock")};
        manager.scan();
        QVERIFY(clock->isPresent());
        // Holds without a second setClockInput(): the manager has taken up the input the device
        // has now.
        QCOMPARE(manager.clockInput(), clock->input());
        QVERIFY(clock->input()->isClockOpen());
        // Only the roles held before come back, so a clock-only device does not gain a normal
        // input.
        QCOMPARE(clock->isInputOpen(), alsoInput);

        QSignalSpy ticks(&manager, &CMidiManager::midiClockReceived);
        // Sent to the new index. The signal is counted at once, with no event loop in between.
        QVERIFY(backend.deliver(1, QByteArray::fromHex("f8")));
        QCOMPARE(ticks.count(), 1);

        // Another device taking the clock role ends this one's.
        CMidiDevice *pads = manager.deviceByName(QStringLiteral("Pads"));
        QVERIFY(pads->openClock());
        manager.setClockInput(pads->input());
        QVERIFY(!clock->input()->isClockOpen());
        // Losing the clock role closes port 1 only if nothing else needs it; with the normal input
        // open as well, the port stays.
        QCOMPARE(backend.isInputOpen(1), alsoInput);
    }

    void routing_data()
    {
        QTest::addColumn<int>("port");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("inputs");
        QTest::addColumn<int>("clocks");
        // Port 0 is the clock device, open only as clock; port 1 the pads,
        // open as a normal input.
        QTest::newRow("tick from the clock device") << 0 << QByteArray("f8") << 0 << 1;
        QTest::newRow("start from the clock device") << 0 << QByteArray("fa") << 0 << 1;
        QTest::newRow("continue from the clock device") << 0 << QByteArray("fb") << 0 << 1;
        QTest::newRow("stop from the clock device") << 0 << QByteArray("fc") << 0 << 1;
        // Clock bytes count only from the chosen clock device. From another one they are dropped
        // and do not turn up as normal input either.
        QTest::newRow("tick from another device") << 1 << QByteArray("f8") << 0 << 0;
        // The opposite case: a port open only as clock lets no notes through.
        QTest::newRow("note on a clock-only input") << 0 << QByteArray("903c64") << 0 << 0;
        QTest::newRow("note from the pads") << 1 << QByteArray("903c64") << 1 << 0;
        // Song position, F2, is a system message but neither clock nor system exclusive, so it
        // passes as normal input.
        QTest::newRow("song position from the pads") << 1 << QByteArray("f20000") << 1 << 0;
        // The program's own request coming back must not reach receivers as input.
        QTest::newRow("identity echo from the pads") << 1 << QByteArray("f07e7f0601f7") << 0 << 0;
        QTest::newRow("other system exclusive") << 1 << QByteArray("f0001122f7") << 0 << 0;
        QTest::newRow("empty message") << 1 << QByteArray() << 0 << 0;
    }
    void routing()
    {
        QFETCH(int, port);
        QFETCH(QByteArray, bytes);
        FakeMidiBackend backend;
        backend.inputs = QStringList{QStringLiteral("Clock"), QStringLiteral("Pads")};
        CMidiManager manager;
        manager.scan();
        CMidiDevice *clock = manager.deviceByName(QStringLiteral("Clock"));
        CMidiDevice *pads = manager.deviceByName(QStringLiteral("Pads"));
        QVERIFY(clock->openClock());
        manager.setClockInput(clock->input());
        QVERIFY(pads->openInput());

        QSignalSpy inputs(&manager, &CMidiManager::midiInReceived);
        QSignalSpy clocks(&manager, &CMidiManager::midiClockReceived);
        // Delivery has to succeed in the rows that expect no signal too, so a count of zero comes
        // from the routing.
        QVERIFY(backend.deliver(port, QByteArray::fromHex(bytes)));
        QTEST(inputs.count(), "inputs");
        QTEST(clocks.count(), "clocks");
        // No row expects both signals, so the one that came, if any, holds the message to look at.
        QSignalSpy &spy = inputs.isEmpty() ? clocks : inputs;
        if (!spy.isEmpty()) {
            const CMidiMessage m = spy.first().first().value<CMidiMessage>();
            // The message carries the full name of the device it came from, and its bytes arrive
            // unchanged.
            QCOMPARE(m.name, port == 0 ? clock->fullName() : pads->fullName());
            QCOMPARE(m.bytes(), QByteArray::fromHex(bytes));
        }
    }

    void messagesCarryTheDevicesTime()
    {
        FakeMidiBackend backend;
        backend.inputs = QStringList{QStringLiteral("Pads")};
        CMidiManager manager;
        manager.scan();
        QVERIFY(manager.deviceByName(QStringLiteral("Pads"))->openInput());
        QSignalSpy inputs(&manager, &CMidiManager::midiInReceived);
        // The last argument is the time since the previous message, in seconds.
        backend.deliver(0, QByteArray::fromHex("903c64"), 0.0);
        // Swallowed system exclusive still counts for the time.
        backend.deliver(0, QByteArray::fromHex("f0001122f7"), 0.25);
        backend.deliver(0, QByteArray::fromHex("803c00"), 0.5);
        QCOMPARE(inputs.count(), 2);
        // The time is the running sum 0 + 0.25 + 0.5 = 0.75. Leaving out the swallowed message
        // would give 0.5.
        QCOMPARE(inputs.at(1).first().value<CMidiMessage>().data.time, 0.75);
    }

    // Receivers on another thread get the messages through queued
    // connections.
    void queuedToAnotherThread()
    {
        FakeMidiBackend backend;
        backend.inputs = QStringList{QStringLiteral("Pads")};
        CMidiManager manager;
        manager.scan();
        QVERIFY(manager.deviceByName(QStringLiteral("Pads"))->openInput());
        // Lives in the test's thread, so the queued call runs there and "got" is written by no
        // other thread.
        QObject receiver;
        CMidiMessage got;
        connect(&manager, &CMidiManager::midiInReceived, &receiver,
                [&got](const CMidiMessage &m) { got = m; }, Qt::QueuedConnection);
        std::thread library([&backend] { backend.deliver(0, QByteArray::fromHex("b00740")); });
        library.join();
        // Runs the event loop while it waits; without that the queued call would never be made.
        // The message crosses threads as a copy, which needs its type to be known to Qt's
        // meta-object system.
        QTRY_COMPARE(got.bytes(), QByteArray::fromHex("b00740"));
        QCOMPARE(got.name, QStringLiteral("Pads"));
    }

    void messageTypeName_data()
    {
        QTest::addColumn<uint>("status");
        QTest::addColumn<QString>("name");
        // The values need the u suffix, because a cell must have exactly the type of its column,
        // here uint.
        QTest::newRow("0x80") << 0x80u << QStringLiteral("Note OFF");
        QTest::newRow("0x90") << 0x90u << QStringLiteral("Note ON");
        QTest::newRow("0xA0") << 0xA0u << QStringLiteral("Key Pressure");
        QTest::newRow("0xB0") << 0xB0u << QStringLiteral("Control Change");
        QTest::newRow("0xC0") << 0xC0u << QStringLiteral("Program Change");
        QTest::newRow("0xD0") << 0xD0u << QStringLiteral("Channel Pressure");
        QTest::newRow("0xE0") << 0xE0u << QStringLiteral("Pitch Bend");
        QTest::newRow("0xF8") << 0xF8u << QStringLiteral("MIDI Clock Tick");
        QTest::newRow("0xFA") << 0xFAu << QStringLiteral("MIDI Clock Start");
        QTest::newRow("0xFB") << 0xFBu << QStringLiteral("Not Recognized");
        QTest::newRow("0xFC") << 0xFCu << QStringLiteral("MIDI Clock Stop");
        QTest::newRow("0xF2") << 0xF2u << QStringLiteral("Not Recognized");
        // The status is compared whole, so a caller has to clear the channel bits first: 0x90 is
        // named but 0x91 is not.
        QTest::newRow("0x91 with a channel") << 0x91u << QStringLiteral("Not Recognized");
    }
    void messageTypeName()
    {
        QFETCH(uint, status);
        QTEST(CMidiManager::messageTypeName(status), "name");
    }

    void instanceLifetime()
    {
        CMidiManager *first = CMidiManager::instance();
        // Repeated calls give the same object until it is deleted.
        QCOMPARE(CMidiManager::instance(), first);
        QVERIFY(first->dropOldest());
        CMidiManager::deleteInstance();
        // A second delete with no instance left must do nothing, and the next instance() makes a
        // new one.
        CMidiManager::deleteInstance();
        QVERIFY(CMidiManager::instance());
        CMidiManager::deleteInstance();
    }
};

ZEN_TEST_GUILESS_MAIN(TestCMidiManager)
#include "tst_CMidiManager.moc"
