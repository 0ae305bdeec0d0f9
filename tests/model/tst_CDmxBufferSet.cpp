#include <QtTest>

#include "CDmxBufferSet.h"
#include "CFixtureAddr.h"

namespace {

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

} // namespace

class TestCDmxBufferSet : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { CFixtureAddr::setUniverseMaximum(10); }

    void fromCount_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("buffers");
        QTest::newRow("step starts empty") << 100 << 0 << 0;
        QTest::newRow("three") << 100 << 3 << 3;
        QTest::newRow("negative after start-up") << 100 << -1 << 100;
        QTest::newRow("negative before start-up") << 10 << -1 << 10;
        QTest::newRow("any negative") << 100 << -7 << 100;
        QTest::newRow("count above maximum") << 10 << 12 << 12;
    }
    void fromCount()
    {
        QFETCH(int, maximum);
        QFETCH(int, count);
        QFETCH(int, buffers);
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
        QCOMPARE(set.buffers.size(), 100);
        QCOMPARE(CDmxBufferSet().buffers.size(), 20);
    }

    void buffersAreSeparate()
    {
        CDmxBufferSet set(3);
        set.buffers[1][5] = char(0xAB);
        QCOMPARE(set.buffers[0].at(5), char(0));
        QCOMPARE(set.buffers[1].at(5), char(0xAB));
        QCOMPARE(set.buffers[2].at(5), char(0));
    }

    void copyCarriesEveryByteAndStaysApart()
    {
        CDmxBufferSet original(4);
        fillPattern(original);
        const QVector<QByteArray> before = original.buffers;

        CDmxBufferSet copy(original);
        QCOMPARE(copy.buffers.size(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(copy.buffers[i], before[i]);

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
        original.buffers[1].resize(10);
        original.buffers[2] = QByteArray(600, char(0x7F));

        const CDmxBufferSet copy(original);
        QCOMPARE(copy.buffers.size(), 3);
        QCOMPARE(copy.buffers[0], original.buffers[0]);
        QCOMPARE(copy.buffers[1].size(), 512);
        QCOMPARE(copy.buffers[1].left(10), original.buffers[1]);
        QVERIFY(allZero(copy.buffers[1].mid(10)));
        QCOMPARE(copy.buffers[2], QByteArray(512, char(0x7F)));
    }

    void assignmentTakesTheOthersBuffers_data()
    {
        QTest::addColumn<int>("ownCount");
        QTest::addColumn<int>("otherCount");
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
        own = own;
        QCOMPARE(own.buffers.size(), otherCount);
    }
};

QTEST_GUILESS_MAIN(TestCDmxBufferSet)
#include "tst_CDmxBufferSet.moc"
