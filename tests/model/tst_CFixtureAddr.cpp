/*
 * Tests the address of a fixture: an address and a universe, both counted from 1, and a kind that
 * decides how many channels a universe has. makeAddr() builds the addresses for most tests out of
 * the null value of each kind. From there the tests cover the conversion to one running channel
 * number, the comparison of addresses of equal and mixed kinds, and copying. The first test reads
 * process-wide values and depends on running before anything changes them.
 */
#include <QtTest>

#include "CFixtureAddr.h"
#include "ZenTestMain.h"

namespace {

// A patched address of the given kind; only DMX has a constructor for it.
CFixtureAddr makeAddr(int kind, int address, int universe)
{
    // The null value brings its kind and its channels per universe along when it is assigned.
    // Address and universe are then set on top, so a kind not listed in the switch gives a DMX
    // address.
    CFixtureAddr a = CDmxAddr::null();
    switch (kind) {
    case CFixtureAddr::DaliDevice: a = CDaliAddr::null(); break;
    case CFixtureAddr::DaliGroup: a = CDaliGroupAddr::null(); break;
    case CFixtureAddr::LedPixel: a = CLedPixelAddr::null(); break;
    default: break;
    }
    a.address = quint16(address);
    a.universe = quint16(universe);
    return a;
}

} // namespace

class TestCFixtureAddr : public QObject
{
    Q_OBJECT
private slots:
    // Runs first: nothing in this program has changed the process-wide values.
    void universeValuesStartAtTheirDefaults()
    {
        // Qt Test runs the slots in the order they are declared. A test placed above this one that
        // sets the maximum would make this check fail.
        QCOMPARE(CFixtureAddr::universeMaximum(), quint16(10));
        QCOMPARE(CFixtureAddr::universeCount(), 1);
        // The new value stays for the rest of the program; no later test in this class reads it.
        CFixtureAddr::setUniverseMaximum(100);
        QCOMPARE(CFixtureAddr::universeMaximum(), quint16(100));
    }

    void nullAddresses_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("perUniverse");
        QTest::newRow("dmx") << 0 << 512;
        QTest::newRow("dali device") << 1 << 64;
        QTest::newRow("dali group") << 2 << 16;
        QTest::newRow("led pixel") << 3 << 1536;
    }
    void nullAddresses()
    {
        QFETCH(int, kind);
        QFETCH(int, perUniverse);
        // Address and universe are passed in here, so the kind and the channels per universe are
        // what null() itself supplies.
        const CFixtureAddr a = makeAddr(kind, 0, 1);
        QCOMPARE(a.kind, kind);
        QCOMPARE(a.channelsPerUniverse, perUniverse);
        QCOMPARE(int(a.address), 0);
        QCOMPARE(int(a.universe), 1);
    }

    void absoluteChannelAndAddress_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("universe");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("absolute");
        QTest::newRow("dmx first channel") << 0 << 1 << 1 << 0 << 1;
        // The channel counts from 0 and the absolute address from 1: (2 - 1) * 512 + 512 - 1 =
        // 1023, and one more is 1024.
        QTest::newRow("dmx last of universe 2") << 0 << 512 << 2 << 1023 << 1024;
        QTest::newRow("dmx first of universe 100") << 0 << 1 << 100 << 50688 << 50689;
        // Address 0 means unpatched. In universe 1 it gives channel -1, so a caller must check for
        // that before using the channel as an index.
        QTest::newRow("dmx unpatched") << 0 << 0 << 1 << -1 << 0;
        QTest::newRow("dali device") << 1 << 1 << 2 << 64 << 65;
        QTest::newRow("dali group") << 2 << 16 << 1 << 15 << 16;
        // Two full universes of 1536 lie before it: 2 * 1536 + 10 - 1 = 3081.
        QTest::newRow("led pixel") << 3 << 10 << 3 << 3081 << 3082;
    }
    void absoluteChannelAndAddress()
    {
        QFETCH(int, kind);
        QFETCH(int, address);
        QFETCH(int, universe);
        const CFixtureAddr a = makeAddr(kind, address, universe);
        // QTEST compares with the named column of the current row, so that column needs no QFETCH.
        QTEST(a.absoluteChannel(), "channel");
        QTEST(a.absoluteAddress(), "absolute");
    }

    // Equality ignores the kind; order counts channels with the left
    // operand's universe size, so mixed kinds may each sort before the other.
    void comparisons_data()
    {
        QTest::addColumn<int>("leftKind");
        QTest::addColumn<int>("leftAddress");
        QTest::addColumn<int>("leftUniverse");
        QTest::addColumn<int>("rightKind");
        QTest::addColumn<int>("rightAddress");
        QTest::addColumn<int>("rightUniverse");
        QTest::addColumn<bool>("equal");
        QTest::addColumn<bool>("less");
        QTest::newRow("same dmx") << 0 << 5 << 2 << 0 << 5 << 2 << true << false;
        // Address and universe agree, and that is enough for equality although one is DMX and the
        // other DALI.
        QTest::newRow("dmx and dali") << 0 << 5 << 2 << 1 << 5 << 2 << true << false;
        QTest::newRow("dmx and led pixel") << 0 << 1 << 1 << 3 << 1 << 1 << true << false;
        QTest::newRow("other address") << 0 << 5 << 2 << 0 << 6 << 2 << false << true;
        QTest::newRow("other universe") << 0 << 5 << 2 << 0 << 5 << 3 << false << true;
        QTest::newRow("dmx later universe") << 0 << 512 << 1 << 0 << 1 << 2 << false << true;
        QTest::newRow("dmx earlier universe") << 0 << 1 << 2 << 0 << 512 << 1 << false << false;
        // Same absolute channel, but not the same address.
        QTest::newRow("same channel elsewhere") << 0 << 513 << 1 << 0 << 1 << 2 << false << false;
        // 100 < 512 + 1 with the DMX size on the left ...
        QTest::newRow("dmx left of dali") << 0 << 100 << 1 << 1 << 1 << 2 << false << true;
        // ... and 64 + 1 < 100 with the DALI size on the left.
        QTest::newRow("dali left of dmx") << 1 << 1 << 2 << 0 << 100 << 1 << false << true;
    }
    void comparisons()
    {
        QFETCH(int, leftKind);
        QFETCH(int, leftAddress);
        QFETCH(int, leftUniverse);
        QFETCH(int, rightKind);
        QFETCH(int, rightAddress);
        QFETCH(int, rightUniverse);
        QFETCH(bool, equal);
        const CFixtureAddr l = makeAddr(leftKind, leftAddress, leftUniverse);
        const CFixtureAddr r = makeAddr(rightKind, rightAddress, rightUniverse);
        QCOMPARE(l == r, equal);
        // Equality is checked from both sides. The order is checked from one side only, because it
        // takes the universe size from its left operand.
        QCOMPARE(r == l, equal);
        QCOMPARE(l != r, !equal);
        QTEST(l < r, "less");
    }

    // The universe is kept whole: taken as 8 bits, 256 would be 0, which no
    // buffer stands for.
    void dmxAddressKeepsTheWholeUniverse_data()
    {
        QTest::addColumn<int>("universe");
        QTest::addColumn<int>("stored");
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("255") << 255 << 255;
        // The low eight bits of 256 are 0 and those of 257 are 1, so a narrower type would lose
        // the first and turn the second into another valid universe.
        QTest::newRow("256") << 256 << 256;
        QTest::newRow("257") << 257 << 257;
        // The largest value the 16-bit universe can hold.
        QTest::newRow("65535") << 65535 << 65535;
    }
    void dmxAddressKeepsTheWholeUniverse()
    {
        QFETCH(int, universe);
        // The address comes first and the universe second.
        const CDmxAddr a(7, universe);
        QTEST(int(a.universe), "stored");
        QCOMPARE(int(a.address), 7);
        QCOMPARE(a.kind, 0);
        QCOMPARE(a.channelsPerUniverse, 512);
    }

    void copiesAreIndependentValues()
    {
        CDmxAddr a(10, 3);
        // Copying into the base type keeps all the values, and the change to b below must not
        // reach a.
        CFixtureAddr b = a;
        b.address = 11;
        QCOMPARE(int(a.address), 10);
        QVERIFY(a != b);
        // Assignment replaces the kind too, so a variable can go from a DMX to a DALI address.
        b = CDaliAddr::null();
        QCOMPARE(b.kind, int(CFixtureAddr::DaliDevice));
        QCOMPARE(int(CDaliAddr::null().address), 0);
    }
};

ZEN_TEST_GUILESS_MAIN(TestCFixtureAddr)
#include "tst_CFixtureAddr.moc"
