/*
 * Drives output ports against a fake MIDI backend and checks what reaches it, which messages a
 * full queue gives up, and how closed or missing ports answer. send() hands a message to a sending
 * thread, so those tests poll the backend until the bytes arrive, while sendRaw() is checked at
 * once. The fake's list of outputs is filled before a port is created, and a port is named by its
 * index in that list. The manager is shared by the tests: it carries the drop-oldest flag and
 * emits the signal for sent messages.
 */
#include <QtTest>

#include "CMidiManager.h"
#include "CMidiOut.h"
#include "FakeMidiBackend.h"
#include "ZenTestMain.h"

namespace {

CMidiMessage hexMessage(const QByteArray &hex)
{
    return CMidiMessage(CMidiMessageData(QByteArray::fromHex(hex)), QStringLiteral("Pads"));
}

// Puts the number in the second byte of a note-on, where dropOldest() reads it back to tell which
// messages arrived: note(11) is 90 0b 7f.
QByteArray note(int number)
{
    return QByteArray::fromHex("90") + char(number) + QByteArray::fromHex("7f");
}

} // namespace

class TestCMidiOut : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, so the drop-oldest flag set
    // for one row is gone with its manager before the next begins.
    void cleanup() { CMidiManager::deleteInstance(); }

    // The sending thread hands each message to the library with the length
    // its status byte calls for: two bytes for a program change, never a
    // padded third that ALSA would turn into a second event.
    void bytesPerStatus_data()
    {
        QTest::addColumn<QByteArray>("queued");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("note on") << QByteArray("903c64") << QByteArray("903c64");
        QTest::newRow("note off short") << QByteArray("803c") << QByteArray("803c00");
        QTest::newRow("control change") << QByteArray("b70740") << QByteArray("b70740");
        QTest::newRow("program change") << QByteArray("c005") << QByteArray("c005");
        QTest::newRow("channel pressure") << QByteArray("d27f") << QByteArray("d27f");
        QTest::newRow("song select") << QByteArray("f302") << QByteArray("f302");
        QTest::newRow("clock tick") << QByteArray("f8") << QByteArray("f8");
        QTest::newRow("stop") << QByteArray("fc") << QByteArray("fc");
        QTest::newRow("system exclusive") << QByteArray("f0002029020d007ff7") << QByteArray("f0002029020d007ff7");
    }
    void bytesPerStatus()
    {
        QFETCH(QByteArray, queued);
        // Declared before the port, so that it is destroyed after it and outlives the sending
        // thread's use of it.
        FakeMidiBackend backend;
        backend.outputs = QStringList{QStringLiteral("Pads")};
        CMidiOut out(0);
        QVERIFY(out.open());
        QSignalSpy sent(CMidiManager::instance(), &CMidiManager::midiOutSent);
        QVERIFY(out.send(hexMessage(queued)));
        // Checked without waiting: the signal has to be emitted by the time send() returns, not
        // when the bytes reach the library.
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.at(0).at(1).value<CMidiOut *>(), &out);
        // Delivery happens on the other thread, so this polls until the message shows up or the
        // timeout fails the test.
        QTRY_COMPARE(backend.sentTo(0).size(), 1);
        QTEST(backend.sentTo(0).first().toHex(), "wire");
        out.close();
    }

    // While the thread is held inside the library, the rest wait in the
    // queue: with the flag, at most eleven, the oldest giving way.
    void dropOldest_data()
    {
        QTest::addColumn<bool>("flag");
        QTest::addColumn<int>("waiting");
        QTest::addColumn<QList<int>>("received");
        QTest::newRow("11 with the flag") << true << 11 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
        // Note 0 is already inside the library and does not count. Notes 1 to 12 are one more than
        // eleven, so note 1 goes; with 13 waiting, notes 1 and 2 go.
        QTest::newRow("12 with the flag") << true << 12 << QList<int>{0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        QTest::newRow("13 with the flag") << true << 13 << QList<int>{0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
        QTest::newRow("12 without the flag") << false << 12 << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    }
    void dropOldest()
    {
        QFETCH(bool, flag);
        QFETCH(int, waiting);
        QFETCH(QList<int>, received);
        FakeMidiBackend backend;
        backend.outputs = QStringList{QStringLiteral("Pads")};
        CMidiManager::instance()->setDropOldest(flag);
        CMidiOut out(0);
        QVERIFY(out.open());
        QSignalSpy sent(CMidiManager::instance(), &CMidiManager::midiOutSent);

        backend.closeGate();
        QVERIFY(out.send(CMidiMessage(CMidiMessageData(note(0)), QString())));
        // Waits until the thread has taken note 0 and is stuck at the gate. Without this, note 0
        // could still be in the queue when the others arrive, and would itself be the oldest to be
        // dropped.
        QTRY_COMPARE(backend.sendsStarted.load(), 1);
        for (int i = 1; i <= waiting; ++i)
            QVERIFY(out.send(CMidiMessage(CMidiMessageData(note(i)), QString())));
        backend.openGate();

        // The newest message is the last one out and is not dropped in these rows, so once it has
        // arrived the list is complete.
        QTRY_VERIFY(backend.sentTo(0).contains(note(waiting)));
        QList<int> numbers;
        for (const QByteArray &bytes : backend.sentTo(0))
            numbers.append(quint8(bytes.at(1)));
        QCOMPARE(numbers, received);
        // Every queued message is reported, dropped or not.
        QCOMPARE(sent.count(), waiting + 1);
        out.close();
    }

    void sendRawGoesStraightOut()
    {
        FakeMidiBackend backend;
        backend.outputs = QStringList{QStringLiteral("Pads")};
        CMidiOut out(0);
        const unsigned char request[] = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};
        // A port that is not open refuses raw bytes; the same call succeeds after open().
        QVERIFY(!out.sendRaw(request, 6));
        QVERIFY(out.open());
        QVERIFY(out.sendRaw(request, 6));
        // Compared without polling, since the bytes must have reached the backend when sendRaw()
        // returns. The list also shows that the refused first call left nothing behind.
        QCOMPARE(backend.sentTo(0), QList<QByteArray>{QByteArray::fromHex("f07e7f0601f7")});
    }

    void closedAndMissingPorts()
    {
        FakeMidiBackend backend;
        backend.outputs = QStringList{QStringLiteral("Pads")};
        CMidiOut closed(0);
        QVERIFY(!closed.isOpen());
        QVERIFY(!closed.send(hexMessage("903c64")));
        // The name can be read without opening the port, so ports can be listed while closed.
        QCOMPARE(closed.portName(), QStringLiteral("Pads"));
        QVERIFY(!closed.isInput());

        // Only index 0 exists, so opening index 3 fails and its name is empty.
        CMidiOut beyond(3);
        QVERIFY(!beyond.open());
        QVERIFY(beyond.portName().isEmpty());

        // From here the fake refuses to create its library object, so even index 0, which is
        // listed, has no name and cannot be opened.
        backend.failCreate = true;
        CMidiOut noLibrary(0);
        QVERIFY(!noLibrary.open());
        QVERIFY(!noLibrary.send(hexMessage("903c64")));
        QVERIFY(noLibrary.portName().isEmpty());
        // Closing a port that never opened must do no harm; getting past this line is the check.
        noLibrary.close();
    }

    void reopenAfterClose()
    {
        FakeMidiBackend backend;
        backend.outputs = QStringList{QStringLiteral("Pads")};
        CMidiOut out(0);
        QVERIFY(out.open());
        out.close();
        QVERIFY(!out.isOpen());
        // A message sent while closed is refused, not kept for later: after reopening, one message
        // is expected in the backend.
        QVERIFY(!out.send(hexMessage("903c64")));
        QVERIFY(out.open());
        QVERIFY(out.send(hexMessage("903c64")));
        QTRY_COMPARE(backend.sentTo(0).size(), 1);
    }
};

ZEN_TEST_GUILESS_MAIN(TestCMidiOut)
#include "tst_CMidiOut.moc"
