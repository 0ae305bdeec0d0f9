/*
 * Tests the set of DMX buffers, one 512-byte array for each universe: how many a new set gets, how
 * sets are copied, grown, read and written, and how two sets are compared. Many tests fill a set
 * with a byte pattern first, so bytes that are lost, moved or left over become visible. The number
 * of buffers can depend on the process-wide maximum in CFixtureAddr, which cleanup() puts back
 * after each run. Universes are numbered from 1 in the calls, while the buffers vector starts at
 * 0.
 */
#include <QtTest>

#include "CDmxBufferSet.h"
#include "CFixtureAddr.h"
#include "ZenTestMain.h"

#include <QDataStream>

namespace {

// Neighbouring bytes differ by 7 and neighbouring buffers by 31, modulo 256: buffer 0 starts with
// 1, buffer 1 with 32. A shift by one byte or a mix-up of buffers therefore fails a comparison.
// Some bytes are zero, such as position 73 of buffer 0, where 73 * 7 + 1 = 512.
void fillPattern(CDmxBufferSet &set)
{
    for (int i = 0; i < set.buffers.size(); ++i) {
        char *d = set.buffers[i].data();
        for (int p = 0; p < set.buffers[i].size(); ++p)
            d[p] = char((p * 7 + i * 31 + 1) & 0xFF);
    }
}

bool allZero(const QByteArray &b)
{
    return std::all_of(b.cbegin(), b.cend(), [](char c) { return c == 0; });
}

// The stream writes into the array directly, so it is complete once writeValuesToStream() returns.
QByteArray streamOf(const CDmxBufferSet &set)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    set.writeValuesToStream(out);
    return bytes;
}

} // namespace

class TestCDmxBufferSet : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row. The maximum is shared by the
    // whole process, and a value left behind would change the size of sets made by later tests.
    void cleanup() { CFixtureAddr::setUniverseMaximum(10); }

    void fromCount_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("buffers");
        QTest::newRow("step starts empty") << 100 << 0 << 0;
        QTest::newRow("three") << 100 << 3 << 3;
        // Any negative count means as many buffers as the current maximum, while 0 is a real count
        // and gives an empty set.
        QTest::newRow("negative after start-up") << 100 << -1 << 100;
        QTest::newRow("negative before start-up") << 10 << -1 << 10;
        QTest::newRow("any negative") << 100 << -7 << 100;
        // An explicit count is not limited by the maximum.
        QTest::newRow("count above maximum") << 10 << 12 << 12;
    }
    void fromCount()
    {
        QFETCH(int, maximum);
        QFETCH(int, count);
        QFETCH(int, buffers);
        // Has to come before the set is made, since the constructor reads the maximum.
        CFixtureAddr::setUniverseMaximum(quint16(maximum));
        const CDmxBufferSet set(count);
        QCOMPARE(set.buffers.size(), buffers);
        QCOMPARE(set.bytesPerUniverse, 512);
        for (const QByteArray &b : set.buffers) {
            QCOMPARE(b.size(), 512);
            QVERIFY(allZero(b));
        }
    }

    void outputSetFollowsTheUniverseMaximum()
    {
        CFixtureAddr::setUniverseMaximum(100);
        const CDmxBufferSet set;
        QCOMPARE(set.buffers.size(), 100);
        for (const QByteArray &b : set.buffers)
            QCOMPARE(b.size(), 512);
        // The maximum is read when the set is made, not later.
        CFixtureAddr::setUniverseMaximum(20);
        // The existing set keeps its 100 buffers; only a set made after the change has 20.
        QCOMPARE(set.buffers.size(), 100);
        QCOMPARE(CDmxBufferSet().buffers.size(), 20);
    }

    void buffersAreSeparate()
    {
        CDmxBufferSet set(3);
        // The buffers start out with equal contents, and QByteArray shares data between copies
        // until one is written to. The write must reach this buffer alone.
        set.buffers[1][5] = char(0xAB);
        QCOMPARE(set.buffers[0].at(5), char(0));
        QCOMPARE(set.buffers[1].at(5), char(0xAB));
        QCOMPARE(set.buffers[2].at(5), char(0));
    }

    void copyCarriesEveryByteAndStaysApart()
    {
        CDmxBufferSet original(4);
        fillPattern(original);
        // Shares its data with the original until one side is written to, so it keeps the old
        // bytes through the changes below.
        const QVector<QByteArray> before = original.buffers;

        CDmxBufferSet copy(original);
        QCOMPARE(copy.buffers.size(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(copy.buffers[i], before[i]);

        // One write on each side, to different buffers: neither the copy nor the original may see
        // the other's change.
        copy.buffers[2][100] = char(0x55);
        original.buffers[3][0] = char(0x66);
        QCOMPARE(original.buffers[2], before[2]);
        QCOMPARE(copy.buffers[3], before[3]);
    }

    // A snapshot whose buffers were left at another size still copies into
    // 512-byte buffers: shorter ones are padded with zeros, longer ones cut.
    void copyKeepsEveryBufferAtUniverseSize()
    {
        CDmxBufferSet original(3);
        fillPattern(original);
        // The buffers are public and can be resized from outside, so the copy cannot rely on their
        // being 512 bytes long.
        original.buffers[1].resize(10);
        original.buffers[2] = QByteArray(600, char(0x7F));

        const CDmxBufferSet copy(original);
        QCOMPARE(copy.buffers.size(), 3);
        QCOMPARE(copy.buffers[0], original.buffers[0]);
        QCOMPARE(copy.buffers[1].size(), 512);
        QCOMPARE(copy.buffers[1].left(10), original.buffers[1]);
        // The 502 bytes after the ten copied ones must be zero, not whatever the memory held.
        QVERIFY(allZero(copy.buffers[1].mid(10)));
        QCOMPARE(copy.buffers[2], QByteArray(512, char(0x7F)));
    }

    void assignmentTakesTheOthersBuffers_data()
    {
        QTest::addColumn<int>("ownCount");
        QTest::addColumn<int>("otherCount");
        // Assignment replaces the count as well as the bytes: a set of five that takes over a set
        // of two ends with two.
        QTest::newRow("fewer") << 5 << 2;
        QTest::newRow("more") << 1 << 3;
        QTest::newRow("to empty") << 3 << 0;
    }
    void assignmentTakesTheOthersBuffers()
    {
        QFETCH(int, ownCount);
        QFETCH(int, otherCount);
        CDmxBufferSet other(otherCount);
        fillPattern(other);
        CDmxBufferSet own(ownCount);
        own = other;
        QCOMPARE(own.buffers.size(), otherCount);
        for (int i = 0; i < otherCount; ++i)
            QCOMPARE(own.buffers[i], other.buffers[i]);
        // Assigning a set to itself must not empty it, as it would if the old buffers were dropped
        // before the others were read.
        own = own;
        QCOMPARE(own.buffers.size(), otherCount);
    }

    void clearZeroesEveryBuffer()
    {
        CDmxBufferSet set(3);
        fillPattern(set);
        set.clear();
        // Clearing zeroes the bytes but keeps the number and size of the buffers.
        QCOMPARE(set.buffers.size(), 3);
        for (const QByteArray &b : set.buffers) {
            QCOMPARE(b.size(), 512);
            QVERIFY(allZero(b));
        }
    }

    void ensureUniversesOnlyGrows_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<int>("buffers");
        QTest::newRow("from empty") << 0 << 4 << 4;
        QTest::newRow("grow") << 2 << 5 << 5;
        // Asking for fewer buffers leaves all six, together with their contents.
        QTest::newRow("never shrinks") << 6 << 2 << 6;
        QTest::newRow("negative") << 1 << -3 << 1;
        // The stream stores its count in one byte, so 255 is the most it can name.
        QTest::newRow("largest a stream can ask") << 0 << 255 << 255;
    }
    void ensureUniversesOnlyGrows()
    {
        QFETCH(int, start);
        QFETCH(int, wanted);
        QFETCH(int, buffers);
        CDmxBufferSet set(start);
        fillPattern(set);
        const QVector<QByteArray> before = set.buffers;
        set.ensureUniverses(wanted);
        QCOMPARE(set.buffers.size(), buffers);
        for (int i = 0; i < buffers; ++i) {
            // Buffers that were there before keep their pattern; the added ones are zeroed and of
            // full size.
            if (i < start) {
                QCOMPARE(set.buffers[i], before[i]);
            } else {
                QCOMPARE(set.buffers[i].size(), 512);
                QVERIFY(allZero(set.buffers[i]));
            }
        }
    }

    void valuesAreAddressedFromOneAndZero_data()
    {
        QTest::addColumn<int>("universe");
        QTest::addColumn<int>("position");
        QTest::addColumn<bool>("stored");
        QTest::newRow("first byte") << 1 << 0 << true;
        QTest::newRow("last byte of last universe") << 2 << 511 << true;
        // Position 512 would be the first byte of the next universe if the buffers were one long
        // array. It is refused instead of running on.
        QTest::newRow("past the universe") << 1 << 512 << false;
        QTest::newRow("negative position") << 1 << -1 << false;
        QTest::newRow("universe 0") << 0 << 3 << false;
        QTest::newRow("universe past the set") << 3 << 3 << false;
    }
    void valuesAreAddressedFromOneAndZero()
    {
        QFETCH(int, universe);
        QFETCH(int, position);
        QFETCH(bool, stored);
        CDmxBufferSet set(2);
        // Here the universe counts from 1 and the position from 0.
        set.setValue(universe, position, 0xC8);
        // value() counts the channel from 1.
        QCOMPARE(int(set.value(universe, position + 1)), stored ? 0xC8 : 0);
        // Counting the non-zero bytes of the whole set also catches a value that was stored in the
        // wrong place.
        int nonZero = 0;
        for (const QByteArray &b : set.buffers) {
            QCOMPARE(b.size(), 512);
            nonZero += int(std::count_if(b.cbegin(), b.cend(), [](char c) { return c != 0; }));
        }
        QCOMPARE(nonZero, stored ? 1 : 0);
        if (stored)
            QCOMPARE(quint8(set.buffers[universe - 1].at(position)), quint8(0xC8));
    }

    void streamFormatIsCountThenRawBytes()
    {
        CDmxBufferSet set(2);
        set.setValue(1, 0, 0x01);
        set.setValue(1, 511, 0xFF);
        set.setValue(2, 100, 0x80);
        const QByteArray bytes = streamOf(set);

        // One count byte, then 512 bytes for each buffer without any length field. Universe 2,
        // position 100 therefore lies at 1 + 512 + 100 = 613.
        QByteArray expected(1 + 2 * 512, '\0');
        expected[0] = 2;
        expected[1 + 0] = char(0x01);
        expected[1 + 511] = char(0xFF);
        expected[1 + 512 + 100] = char(0x80);
        QCOMPARE(bytes, expected);

        // Starts with no buffers, so reading has to make room for the two the count byte names.
        CDmxBufferSet back(0);
        QDataStream in(bytes);
        back.readFromStream(in);
        QCOMPARE(in.status(), QDataStream::Ok);
        QCOMPARE(back.buffers, set.buffers);
    }

    void readingKeepsBuffersBeyondTheStream()
    {
        CDmxBufferSet source(1);
        source.setValue(1, 7, 0x42);
        CDmxBufferSet target(3);
        fillPattern(target);
        const QByteArray third = target.buffers[2];
        // QDataStream keeps its own copy of the array, so the temporary may go away after this
        // line.
        QDataStream in(streamOf(source));
        target.readFromStream(in);
        QCOMPARE(target.buffers.size(), 3);
        QCOMPARE(target.buffers[0], source.buffers[0]);
        // The stream names one buffer, so the third keeps its pattern and is not cleared.
        QCOMPARE(target.buffers[2], third);
    }

    // A truncated frame file must neither crash nor leave stale bytes in
    // the part it did not deliver.
    void shortStreamReadsZeros()
    {
        // The count byte promises two buffers, but only 10 bytes of the second follow.
        QByteArray bytes(1 + 512 + 10, char(0x33));
        bytes[0] = 2;
        CDmxBufferSet set(2);
        // The pattern stands for an earlier frame; without it, zeros at the end could simply be
        // the ones the set was made with.
        fillPattern(set);
        QDataStream in(bytes);
        set.readFromStream(in);
        QCOMPARE(set.buffers.size(), 2);
        QCOMPARE(set.buffers[0], QByteArray(512, char(0x33)));
        QCOMPARE(set.buffers[1].left(10), QByteArray(10, char(0x33)));
        QVERIFY(allZero(set.buffers[1].mid(10)));
        QCOMPARE(set.buffers[1].size(), 512);
    }

    void copyBytesFromStaysInsideEveryBuffer()
    {
        CDmxBufferSet set(2);
        // One array too short, one too long and one more than there are buffers: the first fills
        // three bytes, the second is cut to 512, the third is ignored.
        const QList<QByteArray> arrays = {QByteArray(3, char(0x11)), QByteArray(700, char(0x22)),
                                          QByteArray(512, char(0x33))};
        set.copyBytesFrom(arrays);
        QCOMPARE(set.buffers.size(), 2);
        QCOMPARE(set.buffers[0].left(3), QByteArray(3, char(0x11)));
        QVERIFY(allZero(set.buffers[0].mid(3)));
        QCOMPARE(set.buffers[1], QByteArray(512, char(0x22)));
    }

    void equalWithin_data()
    {
        QTest::addColumn<int>("otherCount");
        QTest::addColumn<int>("universe");
        QTest::addColumn<int>("otherValue");
        QTest::addColumn<int>("compared");
        QTest::addColumn<int>("tolerance");
        QTest::addColumn<bool>("equal");
        // Own set: three buffers, 100 at position 5 of every buffer.
        QTest::newRow("identical") << 3 << 1 << 100 << 3 << 0 << true;
        QTest::newRow("within") << 3 << 2 << 104 << 3 << 4 << true;
        QTest::newRow("one past") << 3 << 2 << 105 << 3 << 4 << false;
        QTest::newRow("below counts too") << 3 << 2 << 95 << 3 << 4 << false;
        // The difference is 250 - 100 = 150, past the 120 allowed. Read as signed bytes, 250 would
        // be -6 and the difference of 106 would pass.
        QTest::newRow("unsigned bytes") << 3 << 1 << 250 << 3 << 120 << false;
        QTest::newRow("beyond the compared buffers") << 3 << 3 << 0 << 2 << 0 << true;
        // Asking for nine buffers compares the three that exist.
        QTest::newRow("more compared than held") << 3 << 1 << 100 << 9 << 0 << true;
        // Sets with different counts are unequal even if only the first buffer is asked for and
        // the tolerance lets every byte pass.
        QTest::newRow("counts differ") << 2 << 1 << 100 << 1 << 255 << false;
    }
    void equalWithin()
    {
        QFETCH(int, otherCount);
        QFETCH(int, universe);
        QFETCH(int, otherValue);
        QFETCH(int, compared);
        QFETCH(int, tolerance);
        QFETCH(bool, equal);
        CDmxBufferSet own(3);
        CDmxBufferSet other(otherCount);
        for (int u = 1; u <= 3; ++u) {
            own.setValue(u, 5, 100);
            // In the row where the other set has two buffers, the write to universe 3 is ignored.
            other.setValue(u, 5, 100);
        }
        other.setValue(universe, 5, quint8(otherValue));
        QCOMPARE(own.equalWithin(other, compared, tolerance), equal);
    }

    void equalWithinDiffersInBufferSize()
    {
        CDmxBufferSet own(2);
        CDmxBufferSet other(2);
        other.buffers[1].resize(256);
        // The size counts only for the buffers compared: the first pair matches, while the
        // shortened second one fails even at tolerance 255.
        QVERIFY(own.equalWithin(other, 1, 0));
        QVERIFY(!own.equalWithin(other, 2, 255));
    }

    void equalWithinPercent_data()
    {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("difference");
        QTest::addColumn<int>("percent");
        QTest::addColumn<bool>("equal");
        // 255 * 10 / 100 = 25.5, truncated to 25.
        QTest::newRow("at the allowance") << 3 << 255 << 25 << 10 << true;
        QTest::newRow("past the allowance") << 3 << 255 << 26 << 10 << false;
        // The allowance is a share of the width, so even 100 percent of a width of 0 leaves no
        // room for a difference of 1.
        QTest::newRow("width 0 allows nothing") << 3 << 0 << 1 << 100 << false;
        QTest::newRow("full width") << 3 << 200 << 200 << 100 << true;
        // Positions count on across buffers: 512 + 7 is in the second one.
        QTest::newRow("second buffer") << 512 + 7 << 100 << 50 << 50 << true;
        QTest::newRow("second buffer past") << 512 + 7 << 100 << 51 << 50 << false;
        // Position 1025 lies in the third buffer, past the end of the widths. It is treated like
        // width 0.
        QTest::newRow("no width given") << 1024 + 1 << -1 << 1 << 100 << false;
    }
    void equalWithinPercent()
    {
        QFETCH(int, position);
        QFETCH(int, width);
        QFETCH(int, difference);
        QFETCH(int, percent);
        QFETCH(bool, equal);
        CDmxBufferSet own(3);
        CDmxBufferSet other(3);
        // Turns the running position into universe and offset: 519 / 512 + 1 = 2 and 519 % 512 =
        // 7.
        other.setValue(position / 512 + 1, position % 512, quint8(difference));
        // Widths cover the first two buffers only.
        QByteArray widths(1024, '\0');
        // A width of 255 turns negative where char is signed, so the rows with 255 and 200 pass
        // only if it is read back as an unsigned byte. The row with -1 skips the write, as its
        // position is outside the array.
        if (width >= 0)
            widths[position] = char(width);
        QCOMPARE(own.equalWithinPercent(other, widths, 3, percent), equal);
        // Compared both ways round, so the result may not depend on which side holds the larger
        // byte.
        QCOMPARE(other.equalWithinPercent(own, widths, 3, percent), equal);
    }
};

ZEN_TEST_GUILESS_MAIN(TestCDmxBufferSet)
#include "tst_CDmxBufferSet.moc"
