/*
 * Tests an input port that serves two roles, normal input and clock, over one library port. The
 * roles are opened and closed separately, and the fake back end tells whether the port itself is
 * open, which it must be as long as one role remains. A last test covers a port index that does
 * not exist and a library that cannot be created.
 */
#include <QtTest>

#include "CMidiIn.h"
#include "FakeMidiBackend.h"
#include "ZenTestMain.h"

class TestCMidiIn : public QObject
{
    Q_OBJECT
private slots:
    // One library port carries both roles and stays open while either
    // needs it.
    void rolesShareThePort_data()
    {
        QTest::addColumn<bool>("closeInputFirst");
        QTest::newRow("input closed first") << true;
        QTest::newRow("clock closed first") << false;
    }
    void rolesShareThePort()
    {
        QFETCH(bool, closeInputFirst);
        FakeMidiBackend backend;
        backend.inputs = QStringList{QStringLiteral("Other"), QStringLiteral("Clock")};
        // Index 1 is the second of the listed inputs, hence the name "Clock".
        CMidiIn in(1);
        QVERIFY(in.isInput());
        QCOMPARE(in.portName(), QStringLiteral("Clock"));
        QVERIFY(in.openInput());
        QVERIFY(in.openClock());
        QVERIFY(in.isInputOpen());
        QVERIFY(in.isClockOpen());

        // Whichever role goes first, the other must still report open; the port closes with the
        // second.
        if (closeInputFirst) {
            in.closeInput();
            QVERIFY(!in.isInputOpen());
            QVERIFY(in.isClockOpen());
            in.closeClock();
        } else {
            in.closeClock();
            QVERIFY(in.isInputOpen());
            QVERIFY(!in.isClockOpen());
            in.closeInput();
        }
        QVERIFY(!backend.isInputOpen(1));
        QVERIFY(!in.isInputOpen());
        QVERIFY(!in.isClockOpen());
    }

    void clockAloneOpensThePort()
    {
        FakeMidiBackend backend;
        backend.inputs = QStringList{QStringLiteral("Clock")};
        CMidiIn in(0);
        QVERIFY(in.openClock());
        QVERIFY(backend.isInputOpen(0));
        // isInputOpen() reports the role, not the port, which is open here for the clock.
        QVERIFY(!in.isInputOpen());
        // Closing a role that was never opened must not take the port from the clock.
        in.closeInput();
        QVERIFY(backend.isInputOpen(0));
        in.closeClock();
        QVERIFY(!backend.isInputOpen(0));
    }

    void failures()
    {
        FakeMidiBackend backend;
        backend.inputs = QStringList{QStringLiteral("Pads")};
        CMidiIn beyond(4);
        // Neither the index nor a failed open makes the port unavailable; only the name request
        // below does.
        QVERIFY(beyond.isAvailable());
        QVERIFY(!beyond.openInput());
        QVERIFY(!beyond.openClock());
        // Asking the library for a port it lacks marks the port unavailable.
        QVERIFY(beyond.portName().isEmpty());
        QVERIFY(!beyond.isAvailable());

        // Set before the object is made, because availability is already lost when its constructor
        // returns.
        backend.failCreate = true;
        CMidiIn noLibrary(0);
        QVERIFY(!noLibrary.isAvailable());
        QVERIFY(!noLibrary.openInput());
        QVERIFY(!noLibrary.openClock());
        QVERIFY(!noLibrary.isInputOpen());
        QVERIFY(noLibrary.portName().isEmpty());
        noLibrary.closeInput();
        noLibrary.setCallback(nullptr);
    }
};

ZEN_TEST_GUILESS_MAIN(TestCMidiIn)
#include "tst_CMidiIn.moc"
