/*
 * Checks a musical position made of bars, beats and quarters of a beat, with four beats to a bar
 * and four quarters to a beat. Conversions from a beat count or from a time and tempo round to
 * whole quarters and then split the total, so the tables list the parts expected for each input.
 * Sums and ordering are held to the same total, while direct construction leaves the parts
 * untouched.
 */
#include <QtTest>

#include "VEXBeat.h"
#include "VEXTime.h"
#include "ZenTestMain.h"

#include <limits>

class TestVEXBeat : public QObject
{
    Q_OBJECT
private slots:
    void fromBeats_data()
    {
        // The column types must match both the streamed values and the QFETCH types, hence the f
        // suffix on the beat values.
        QTest::addColumn<float>("beats");
        QTest::addColumn<int>("bar");
        QTest::addColumn<int>("beat");
        QTest::addColumn<int>("quarter");
        QTest::addColumn<QString>("text");
        // 2.6 beats are 10.4 quarters, rounded to 10: no bar, two beats, two quarters. The text
        // gives whole beats across all bars, then the quarters.
        QTest::newRow("2.6") << 2.6f << 0 << 2 << 2 << QStringLiteral("2.2");
        QTest::newRow("9.25") << 9.25f << 2 << 1 << 1 << QStringLiteral("9.1");
        QTest::newRow("8") << 8.0f << 2 << 0 << 0 << QStringLiteral("8");
        QTest::newRow("0") << 0.0f << 0 << 0 << 0 << QStringLiteral("0");
        // 71.6 quarters round to 72, which is four bars of 16 and two beats.
        QTest::newRow("17.9 rounds to a bar") << 17.9f << 4 << 2 << 0 << QStringLiteral("18");
        QTest::newRow("half a quarter rounds up") << 0.125f << 0 << 0 << 1 << QStringLiteral("0.1");
        QTest::newRow("3.875 rounds into the next bar") << 3.875f << 1 << 0 << 0 << QStringLiteral("4");
        QTest::newRow("-1.5") << -1.5f << 0 << -1 << -2 << QStringLiteral("-1.2");
        QTest::newRow("-1") << -1.0f << 0 << -1 << 0 << QStringLiteral("-1");
        QTest::newRow("-0.25") << -0.25f << 0 << 0 << -1 << QStringLiteral("-0.1");
        // -21 quarters split toward zero: one bar of -16, one beat of -4 and -1 left, so the parts
        // carry the sign. The text writes it once, in front.
        QTest::newRow("-5.25") << -5.25f << -1 << -1 << -1 << QStringLiteral("-5.1");
        QTest::newRow("-8.75") << -8.75f << -2 << 0 << -3 << QStringLiteral("-8.3");
        // -0.5 quarters: halves go up, to zero.
        QTest::newRow("-0.125") << -0.125f << 0 << 0 << 0 << QStringLiteral("0");
        QTest::newRow("-0.375") << -0.375f << 0 << 0 << -1 << QStringLiteral("-0.1");
        // Positions whose quarter count leaves the int range stop at its
        // last whole bar instead of wrapping to the other sign.
        QTest::newRow("not a number") << std::numeric_limits<float>::quiet_NaN() << 0 << 0 << 0
                                      << QStringLiteral("0");
        // 134217712 bars are 2147483392 quarters, which still fits an int; the text shows four
        // times the bar count.
        QTest::newRow("1e12") << 1e12f << 134217712 << 0 << 0 << QStringLiteral("536870848");
        QTest::newRow("infinite") << std::numeric_limits<float>::infinity() << 134217712 << 0 << 0
                                  << QStringLiteral("536870848");
        QTest::newRow("-infinite") << -std::numeric_limits<float>::infinity() << -134217712 << 0 << 0
                                   << QStringLiteral("-536870848");
    }
    void fromBeats()
    {
        QFETCH(float, beats);
        const VEXBeat b = VEXBeat::fromBeats(beats);
        QTEST(b.bar, "bar");
        QTEST(b.beat, "beat");
        QTEST(b.quarter, "quarter");
        QTEST(b.toString(), "text");
    }

    void fromTime_data()
    {
        QTest::addColumn<int>("msecs");
        QTest::addColumn<double>("bpm");
        QTest::addColumn<int>("bar");
        QTest::addColumn<int>("beat");
        QTest::addColumn<int>("quarter");
        QTest::newRow("1 s at 120") << 1000 << 120.0 << 0 << 2 << 0;
        // One second at 90 beats a minute is 1.5 beats, so one beat and two quarters.
        QTest::newRow("1 s at 90") << 1000 << 90.0 << 0 << 1 << 2;
        QTest::newRow("1 min at 128") << 60000 << 128.0 << 32 << 0 << 0;
        QTest::newRow("no tempo") << 5000 << 0.0 << 0 << 0 << 0;
        QTest::newRow("before zero") << -750 << 120.0 << 0 << -1 << -2;
        // A tap tempo of zero length reads as an infinite tempo.
        QTest::newRow("infinite tempo") << 1000 << std::numeric_limits<double>::infinity()
                                        << 134217712 << 0 << 0;
        // Zero time multiplied by an infinite tempo is not a number, which ends at zero like the
        // matching row of fromBeats.
        QTest::newRow("infinite tempo at zero") << 0 << std::numeric_limits<double>::infinity()
                                                << 0 << 0 << 0;
    }
    void fromTime()
    {
        QFETCH(int, msecs);
        QFETCH(double, bpm);
        const VEXBeat b = VEXBeat::fromTime(VEXTime::fromMSecs(msecs), bpm);
        QTEST(b.bar, "bar");
        QTEST(b.beat, "beat");
        QTEST(b.quarter, "quarter");
    }

    // Construction keeps its values as given, even out of the usual ranges.
    void constructedValuesStayAsGiven()
    {
        const VEXBeat b(1, 5, 7);
        QCOMPARE(b.bar, 1);
        QCOMPARE(b.beat, 5);
        QCOMPARE(b.quarter, 7);
        // 1 * 4 + 5 + 7 / 4 gives 10.75 beats. The text does not carry the surplus quarters over:
        // 9 whole beats, then the 7 as it stands.
        QCOMPARE(b.toBeats(), 10.75f);
        QCOMPARE(b.toString(), QStringLiteral("9.7"));
        const VEXBeat d;
        QCOMPARE(d.bar + d.beat + d.quarter, 0);
        QCOMPARE(d.toBeats(), 0.0f);
    }

    void sumNormalises()
    {
        const VEXBeat sum = VEXBeat(0, 3, 3) + VEXBeat(0, 0, 1);
        QCOMPARE(sum.bar, 1);
        QCOMPARE(sum.beat, 0);
        QCOMPARE(sum.quarter, 0);

        // Adding an empty position is enough to normalise: 5 * 4 + 7 = 27 quarters, so one bar,
        // two beats and three quarters.
        const VEXBeat unusual = VEXBeat(0, 5, 7) + VEXBeat();
        QCOMPARE(unusual.bar, 1);
        QCOMPARE(unusual.beat, 2);
        QCOMPARE(unusual.quarter, 3);

        const VEXBeat back = VEXBeat(0, 1, 0) + VEXBeat::fromBeats(-1.5f);
        QCOMPARE(back.toBeats(), -0.5f);
        // The whole-beat part is zero here and has no sign of its own, so the minus must come from
        // the total.
        QCOMPARE(back.toString(), QStringLiteral("-0.2"));
    }

    void ordering()
    {
        QVERIFY(VEXBeat(0, 3, 3) < VEXBeat(1, 0, 0));
        // Four beats equal one bar, so neither is less than the other; comparing part by part
        // would put bar 0 before bar 1.
        QVERIFY(!(VEXBeat(1, 0, 0) < VEXBeat(0, 4, 0)));
        QVERIFY(!(VEXBeat(0, 4, 0) < VEXBeat(1, 0, 0)));
        QVERIFY(VEXBeat::fromBeats(-1.5f) < VEXBeat());
    }
};

ZEN_TEST_GUILESS_MAIN(TestVEXBeat)
#include "tst_VEXBeat.moc"
