/*
 * Checks a time value that holds a total in milliseconds together with the hours, minutes, seconds
 * and milliseconds derived from it. The total decides comparisons and conversions, and the parts
 * must be derived again whenever it changes. The tests cover construction from several units,
 * arithmetic that stops at the ends of int, conversion to QTime and text, and delivery through
 * Qt's queued calls. An engine tick counts as 40 ms throughout.
 */
#include <QtTest>

#include "VEXTime.h"
#include "ZenTestMain.h"

#include <limits>

// Lets a factory function serve as a test data column. The macro has to stand at global scope,
// before the first use of the type as a column.
Q_DECLARE_METATYPE(std::function<VEXTime()>)

class TimeReceiver : public QObject
{
    Q_OBJECT
public:
    QList<VEXTime> received;
public slots:
    // Called by name through the meta-object system, so the slot's name and its parameter type as
    // written here must match the strings in the queued call.
    void receive(VEXTime t) { received.append(t); }
};

class TestVEXTime : public QObject
{
    Q_OBJECT

    static void checkParts(const VEXTime &t, int total, int h, int m, int s, int ms)
    {
        // The accessor and the public field must agree on the total. A failed QCOMPARE returns
        // from this helper alone: the test is marked as failed, but its caller goes on.
        QCOMPARE(t.msecs(), total);
        QCOMPARE(t.totalMsecs, total);
        QCOMPARE(t.hours, h);
        QCOMPARE(t.minutes, m);
        QCOMPARE(t.seconds, s);
        QCOMPARE(t.milliseconds, ms);
    }

private slots:
    void construction_data()
    {
        // Rows hold factories instead of finished values, so the construction under test happens
        // in the test function and not while the table is being built.
        QTest::addColumn<std::function<VEXTime()>>("make");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("h");
        QTest::addColumn<int>("m");
        QTest::addColumn<int>("s");
        QTest::addColumn<int>("ms");
        using F = std::function<VEXTime()>;
        QTest::newRow("default") << F([] { return VEXTime(); }) << 0 << 0 << 0 << 0 << 0;
        // 25 ticks of 40 ms make 1000 ms; in the next row, -3 ticks make -120 ms, all of it in the
        // milliseconds part.
        QTest::newRow("25 ticks") << F([] { return VEXTime::fromEngineTicks(25); }) << 1000 << 0 << 0 << 1 << 0;
        QTest::newRow("negative ticks") << F([] { return VEXTime::fromEngineTicks(-3); }) << -120 << 0 << 0 << 0 << -120;
        QTest::newRow("min sec msec") << F([] { return VEXTime::fromMinSecMsec(2, 3, 456); }) << 123456 << 0 << 2 << 3 << 456;
        // Minutes beyond 59 are accepted and carried: 61 min and 5 ms are 3660005 ms, which reads
        // back as 1 h, 1 min, 0 s and 5 ms.
        QTest::newRow("minutes past the hour") << F([] { return VEXTime::fromMinSecMsec(61, 0, 5); })
                                               << 3660005 << 1 << 1 << 0 << 5;
        QTest::newRow("msecs") << F([] { return VEXTime::fromMSecs(3723456); }) << 3723456 << 1 << 2 << 3 << 456;
        // Remainders keep the sign of the total.
        QTest::newRow("negative msecs") << F([] { return VEXTime::fromMSecs(-3723456); })
                                        << -3723456 << -1 << -2 << -3 << -456;
        QTest::newRow("qtime") << F([] { return VEXTime::fromQTime(QTime(1, 2, 3, 456)); })
                               << 3723456 << 1 << 2 << 3 << 456;
        // A null QTime counts as zero and not as an error.
        QTest::newRow("null qtime") << F([] { return VEXTime::fromQTime(QTime()); }) << 0 << 0 << 0 << 0 << 0;
        // Starts from a nonzero time so that parts left over from before clear() would be seen.
        QTest::newRow("cleared") << F([] {
            VEXTime t = VEXTime::fromMSecs(5000);
            t.clear();
            return t;
        }) << 0 << 0 << 0 << 0 << 0;
    }
    void construction()
    {
        QFETCH(std::function<VEXTime()>, make);
        QFETCH(int, total);
        QFETCH(int, h);
        QFETCH(int, m);
        QFETCH(int, s);
        QFETCH(int, ms);
        checkParts(make(), total, h, m, s, ms);
    }

    void ticksTruncateTowardZero_data()
    {
        QTest::addColumn<int>("msecs");
        QTest::addColumn<int>("ticks");
        // 79 / 40 leaves one whole tick. The last row, -79, must give -1, where rounding down
        // would give -2.
        QTest::newRow("79") << 79 << 1;
        QTest::newRow("80") << 80 << 2;
        QTest::newRow("39") << 39 << 0;
        QTest::newRow("-79") << -79 << -1;
    }
    void ticksTruncateTowardZero()
    {
        QFETCH(int, msecs);
        QTEST(VEXTime::fromMSecs(msecs).ticks(), "ticks");
    }

    // Every operation derives the parts again from its new total.
    void arithmetic()
    {
        // 59000 + 2500 = 61500 ms crosses a minute, so the parts become 1 min, 1 s and 500 ms;
        // adding them pairwise without a carry would fail.
        checkParts(VEXTime::fromMSecs(59000) + VEXTime::fromMSecs(2500), 61500, 0, 1, 1, 500);
        checkParts(VEXTime::fromMSecs(1200000) * 3, 3600000, 1, 0, 0, 0);
        checkParts(VEXTime::fromMSecs(100) * -2, -200, 0, 0, 0, -200);
        VEXTime t = VEXTime::fromMSecs(3599000);
        t += VEXTime::fromMSecs(1000);
        checkParts(t, 3600000, 1, 0, 0, 0);
        checkParts(VEXTime::fromMSecs(999).addMSecs(2), 1001, 0, 0, 1, 1);
        // Two ticks back from 40 ms is 40 - 80 = -40 ms: going below zero is allowed and not cut
        // off.
        checkParts(VEXTime::fromMSecs(40).addTicks(-2), -40, 0, 0, 0, -40);
        checkParts(VEXTime::fromMSecs(0).addTicks(1500), 60000, 0, 1, 0, 0);
    }

    void scaling_data()
    {
        QTest::addColumn<int>("msecs");
        QTest::addColumn<float>("factor");
        QTest::addColumn<int>("result");
        // 499.5 is cut to 499, and -499.5 in the next row to -499: fractions are dropped toward
        // zero on both sides.
        QTest::newRow("half of 999") << 999 << 0.5f << 499;
        QTest::newRow("half of -999") << -999 << 0.5f << -499;
        QTest::newRow("one and a half") << 1000 << 1.5f << 1500;
        QTest::newRow("tenth") << 1000 << 0.1f << 100;
        QTest::newRow("zero") << 12345 << 0.0f << 0;
        // Four times the largest int lies far outside the range, and converting such a float to
        // int is undefined, so the limit has to be applied before the conversion. The same holds
        // for a factor that is not a number, which gives zero.
        QTest::newRow("saturates") << std::numeric_limits<int>::max() << 4.0f << std::numeric_limits<int>::max();
        QTest::newRow("saturates low") << std::numeric_limits<int>::max() << -4.0f << std::numeric_limits<int>::min();
        QTest::newRow("not a number") << 1000 << std::numeric_limits<float>::quiet_NaN() << 0;
    }
    void scaling()
    {
        QFETCH(int, msecs);
        QFETCH(float, factor);
        QFETCH(int, result);
        VEXTime t = VEXTime::fromMSecs(msecs);
        t *= factor;
        QCOMPARE(t.msecs(), result);
        // Shows that scaling refreshes the parts as well. For 1500 ms this is 1; at the upper
        // limit, 2147483647 % 60000 = 23647 gives 23 seconds.
        QCOMPARE(t.seconds, (result % 60000) / 1000);
    }

    // Totals past the range of an int stop at its ends instead of wrapping
    // round into times of the opposite sign.
    void sumsSaturate()
    {
        const VEXTime top = VEXTime::fromMSecs(std::numeric_limits<int>::max());
        QCOMPARE((top + VEXTime::fromMSecs(1)).msecs(), std::numeric_limits<int>::max());
        QCOMPARE((top * 2).msecs(), std::numeric_limits<int>::max());
        // One tick adds 40 ms, so the limit must apply to the sum in milliseconds.
        QCOMPARE(top.addTicks(1).msecs(), std::numeric_limits<int>::max());
        QCOMPARE(VEXTime::fromMSecs(std::numeric_limits<int>::min()).addMSecs(-1).msecs(),
                 std::numeric_limits<int>::min());
        // Here the multiplication by 40 already leaves the int range, before anything is added, so
        // the limit must cover the unit conversion too.
        QCOMPARE(VEXTime::fromEngineTicks(std::numeric_limits<int>::max()).msecs(), std::numeric_limits<int>::max());
    }

    void comparisonsUseTheTotal()
    {
        const VEXTime fromClock = VEXTime::fromQTime(QTime(0, 1, 30));
        const VEXTime fromTotal = VEXTime::fromMSecs(90000);
        QVERIFY(fromClock == fromTotal);
        QVERIFY(!(fromClock != fromTotal));
        QVERIFY(fromClock >= fromTotal);
        QVERIFY(!(fromClock < fromTotal) && !(fromClock > fromTotal));

        // Hand-set parts that disagree with the total do not count.
        VEXTime odd = VEXTime::fromMSecs(90000);
        // The parts are public fields, and writing one does not alter the total, so equality must
        // still hold.
        odd.hours = 5;
        QVERIFY(odd == fromTotal);

        const VEXTime later = VEXTime::fromMSecs(90001);
        QVERIFY(fromTotal < later);
        QVERIFY(later > fromTotal);
        QVERIFY(later >= fromTotal);
        QVERIFY(!(fromTotal >= later));
        QVERIFY(fromTotal != later);
        QVERIFY(VEXTime::fromMSecs(-1) < VEXTime());
    }

    void toQTime_data()
    {
        QTest::addColumn<int>("msecs");
        QTest::addColumn<QTime>("time");
        QTest::newRow("zero") << 0 << QTime(0, 0, 0, 0);
        QTest::newRow("parts") << 3723456 << QTime(1, 2, 3, 456);
        // One millisecond short of 24 hours is the last value a QTime can hold; a full day and
        // negative times yield an invalid one.
        QTest::newRow("last of the day") << 86399999 << QTime(23, 59, 59, 999);
        QTest::newRow("a day") << 86400000 << QTime();
        QTest::newRow("negative") << -1000 << QTime();
    }
    void toQTime()
    {
        QFETCH(int, msecs);
        QFETCH(QTime, time);
        const QTime got = VEXTime::fromMSecs(msecs).toQTime();
        QCOMPARE(got.isValid(), time.isValid());
        // For invalid times the validity check above is the whole test; the value is compared just
        // for valid ones.
        if (time.isValid())
            QCOMPARE(got, time);
    }

    void text_data()
    {
        QTest::addColumn<int>("msecs");
        QTest::addColumn<QString>("compact");
        QTest::addColumn<QString>("full");
        // The compact form counts minutes through the hours, 1 h 2 min as 62, and ends in
        // centiseconds, with 456 ms cut to 45. The full form shows hours once there are some and
        // then leaves out the centiseconds.
        QTest::newRow("1h 2min 3.456s") << 3723456 << QStringLiteral("62'03\"45") << QStringLiteral("1h02m03");
        QTest::newRow("2min 3.456s") << 123456 << QStringLiteral("02'03\"45") << QStringLiteral("02m03s45");
        QTest::newRow("zero") << 0 << QStringLiteral("00'00\"00") << QStringLiteral("00m00s00");
        QTest::newRow("under a centisecond") << 9 << QStringLiteral("00'00\"00") << QStringLiteral("00m00s00");
        QTest::newRow("59.99s") << 59990 << QStringLiteral("00'59\"99") << QStringLiteral("00m59s99");
        QTest::newRow("ten hours") << 36000000 << QStringLiteral("600'00\"00") << QStringLiteral("10h00m00");
        QTest::newRow("59 minutes") << 3540000 << QStringLiteral("59'00\"00") << QStringLiteral("59m00s00");
        QTest::newRow("100 minutes") << 6000000 << QStringLiteral("100'00\"00") << QStringLiteral("1h40m00");
        // 99 min 59.99 s already has an hour, so the full form drops the 99 centiseconds, while
        // the row below, just under the hour, keeps them.
        QTest::newRow("99 minutes") << 5999990 << QStringLiteral("99'59\"99") << QStringLiteral("1h39m59");
        QTest::newRow("under the hour") << 3599990 << QStringLiteral("59'59\"99") << QStringLiteral("59m59s99");
        // The parts are -1 s and -500 ms, and each prints its own sign.
        QTest::newRow("a second and a half before zero") << -1500 << QStringLiteral("00'-1\"-50")
                                                         << QStringLiteral("00m-1s-50");
        QTest::newRow("an hour before zero") << -3600000 << QStringLiteral("-60'00\"00") << QStringLiteral("00m00s00");
    }
    void text()
    {
        QFETCH(int, msecs);
        const VEXTime t = VEXTime::fromMSecs(msecs);
        QTEST(t.toString(true), "compact");
        QTEST(t.toString(false), "full");
    }

    // Times travel to the screens in queued signals, which look the type up
    // by its name.
    void travelsInQueuedCalls()
    {
        // The lookup by name has to come first: qMetaTypeId() registers a declared type when
        // called, which would hide a missing registration.
        QVERIFY(QMetaType::type("VEXTime") != QMetaType::UnknownType);
        QCOMPARE(QMetaType::type("VEXTime"), qMetaTypeId<VEXTime>());

        const VEXTime t = VEXTime::fromMSecs(3723456);
        QCOMPARE(QVariant::fromValue(t).value<VEXTime>(), t);

        TimeReceiver receiver;
        // Queuing stores a copy of the argument, which Qt can make only for a type it knows;
        // otherwise the call returns false.
        QVERIFY(QMetaObject::invokeMethod(&receiver, "receive", Qt::QueuedConnection, Q_ARG(VEXTime, t)));
        // Still empty at this point, which proves that the call was queued and not run directly.
        QVERIFY(receiver.received.isEmpty());
        // Delivers the pending call to this receiver without an event loop.
        QCoreApplication::sendPostedEvents(&receiver);
        QCOMPARE(receiver.received.size(), 1);
        QCOMPARE(receiver.received.first().msecs(), 3723456);
        QCOMPARE(receiver.received.first().hours, 1);
    }
};

// The include below brings in the meta-object code, needed because the Q_OBJECT classes are
// declared in this source file and not in a header.
ZEN_TEST_GUILESS_MAIN(TestVEXTime)
#include "tst_VEXTime.moc"
