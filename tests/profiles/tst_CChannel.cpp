/*
 * Checks how a channel packs its fade and dimmer switches into a flag byte, copies itself, and
 * gets default flags from its type. Bit 0x80 is fade and 0x40 is dimmer; other bits are dropped.
 * Default flags are worked out over a whole list of channels at once, because whether a colour
 * dims depends on the other types in the list.
 */
#include "CChannel.h"
#include "ZenTestMain.h"

#include <QtTest>

#include <memory>
#include <vector>

class tst_CChannel : public QObject
{
    Q_OBJECT

private slots:
    void flagByte_data();
    void flagByte();
    void copyCarriesEverything();
    void defaultFlags_data();
    void defaultFlags();
    void defaultFlagsOnlyEverSet();
};

void tst_CChannel::flagByte_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("fade");
    QTest::addColumn<bool>("dimmer");
    QTest::addColumn<int>("written");

    // The first four rows come back unchanged. The last two show that bits below 0x40 are ignored
    // on reading and not written again: 0xFF becomes 0xC0 and 0x3F becomes 0.
    QTest::newRow("none") << 0x00 << false << false << 0x00;
    QTest::newRow("fade") << 0x80 << true << false << 0x80;
    QTest::newRow("dimmer") << 0x40 << false << true << 0x40;
    QTest::newRow("both") << 0xC0 << true << true << 0xC0;
    QTest::newRow("all bits") << 0xFF << true << true << 0xC0;
    QTest::newRow("other bits only") << 0x3F << false << false << 0x00;
}

void tst_CChannel::flagByte()
{
    QFETCH(int, stored);
    QFETCH(bool, fade);
    QFETCH(bool, dimmer);
    QFETCH(int, written);

    CChannel channel;
    // Both switches start opposite to the expected result, so setFlags() has to clear as well as
    // set them.
    channel.setFade(!fade);
    channel.setDimmer(!dimmer);
    channel.setFlags(quint8(stored));
    QCOMPARE(channel.isFade(), fade);
    QCOMPARE(channel.isDimmer(), dimmer);
    QCOMPARE(int(channel.flags()), written);
}

void tst_CChannel::copyCarriesEverything()
{
    CChannel channel;
    QCOMPARE(channel.outMode(), 0);
    QCOMPARE(channel.fixture(), nullptr);
    channel.setFlags(0xC0);
    channel.outMode() = 3;
    // Only a recognisable address that is not null is needed. It is compared and never followed,
    // so no real fixture has to be built.
    auto *fixture = reinterpret_cast<CDmxFixture *>(&channel);
    channel.setFixture(fixture);

    const CChannel copy(channel);
    QCOMPARE(int(copy.flags()), 0xC0);
    QCOMPARE(copy.outMode(), 3);
    QCOMPARE(copy.fixture(), fixture);
}

void tst_CChannel::defaultFlags_data()
{
    QTest::addColumn<QVector<int>>("types");
    QTest::addColumn<QVector<int>>("flags");

    QTest::newRow("red, green, blue without dimmer: colours dim")
        << QVector<int>{25, 26, 27} << QVector<int>{0xC0, 0xC0, 0xC0};
    // The three colours are those of the row above. Adding type 7 takes the dimmer bit from them,
    // 0xC0 to 0x80, and gives it to the dimmer alone.
    QTest::newRow("with a dimmer only the dimmer dims")
        << QVector<int>{7, 25, 26, 27} << QVector<int>{0xC0, 0x80, 0x80, 0x80};
    QTest::newRow("emitters and white count as colours")
        << QVector<int>{31, 43, 44, 45, 46, 47, 48, 52} << QVector<int>(8, 0xC0);
    QTest::newRow("moving head")
        << QVector<int>{1, 2, 5, 8, 9, 15, 7, 19, 20}
        << QVector<int>{0x80, 0x80, 0x00, 0x00, 0x80, 0x00, 0xC0, 0x00, 0x80};
    QTest::newRow("the other fading kinds")
        << QVector<int>{3, 4, 6, 12, 13, 14, 16, 34} << QVector<int>(8, 0x80);
    QTest::newRow("kinds that jump")
        << QVector<int>{10, 11, 17, 18, 21, 22, 23, 24, 32, 33, 35, 42, 53, 0}
        << QVector<int>(14, 0x00);
}

void tst_CChannel::defaultFlags()
{
    QFETCH(QVector<int>, types);
    QFETCH(QVector<int>, flags);

    // Owns the channels while the list handed to applyDefaultFlags() holds plain pointers to them.
    std::vector<std::unique_ptr<CChannel>> owned;
    QVector<CChannel *> channels;
    for (int i = 0; i < types.size(); ++i) {
        owned.emplace_back(new CChannel);
        channels.append(owned.back().get());
    }
    CChannel::applyDefaultFlags(channels, types);
    for (int i = 0; i < types.size(); ++i)
        QCOMPARE(int(channels.at(i)->flags()), flags.at(i));
}

void tst_CChannel::defaultFlagsOnlyEverSet()
{
    CChannel gobo, pan;
    gobo.setFlags(0xC0);
    // The null entry keeps its place so that channels and types stay aligned; it has to be
    // skipped, not followed.
    QVector<CChannel *> channels{&gobo, &pan, nullptr};
    CChannel::applyDefaultFlags(channels, {8, 1, 7});
    // Type 8 has no default flags, yet the bits set beforehand stay: defaults are added to a
    // channel and never take anything away.
    QCOMPARE(int(gobo.flags()), 0xC0);
    QCOMPARE(int(pan.flags()), 0x80);
}

ZEN_TEST_GUILESS_MAIN(tst_CChannel)
#include "tst_CChannel.moc"
