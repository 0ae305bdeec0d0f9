/*
 * Tests the number conversions in ZenValue at the places where a plain cast goes wrong: values
 * past the ends of the target type, infinities and NaN. Each conversion has a table of inputs and
 * a short test that runs one row. The shared rule is that a value out of range ends at the nearest
 * limit, except that toFloat() leaves infinities as they are. NaN has no nearest limit, so toInt()
 * returns the fallback its caller passes, while clampToRange() and toFloat() hand it on.
 */
#include "CheckedValue.h"
#include "ZenTestMain.h"

#include <QtTest>

#include <cmath>
#include <limits>

namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();
const double notANumber = std::numeric_limits<double>::quiet_NaN();
// Every float is exactly representable as a double, so the widened limit is still exactly the
// largest float.
constexpr double floatMax = double(std::numeric_limits<float>::max());
constexpr int intMin = std::numeric_limits<int>::min();
constexpr int intMax = std::numeric_limits<int>::max();
constexpr qint64 int64Min = std::numeric_limits<qint64>::min();
constexpr qint64 int64Max = std::numeric_limits<qint64>::max();
constexpr quint64 uint64Max = std::numeric_limits<quint64>::max();

// The same double, NaN equal to NaN.
bool same(double a, double b)
{
    // NaN compares unequal even to itself, so the rows that expect it need the first half of this
    // test.
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

} // namespace

class tst_CheckedValue : public QObject
{
    Q_OBJECT

private slots:
    void clampToRange_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("expected");
        QTest::newRow("inside") << 0.25 << 0.0 << 1.0 << 0.25;
        QTest::newRow("at min") << 0.0 << 0.0 << 1.0 << 0.0;
        QTest::newRow("at max") << 1.0 << 0.0 << 1.0 << 1.0;
        QTest::newRow("below") << -3.0 << 0.0 << 1.0 << 0.0;
        QTest::newRow("above") << 3.0 << 0.0 << 1.0 << 1.0;
        // The two ends may come in either order: 1.0 and 0.2 span 0.2 to 1.0, so 3.0 ends at 1.0.
        QTest::newRow("ends reversed") << 3.0 << 1.0 << 0.2 << 1.0;
        QTest::newRow("+infinity") << infinity << -2.0 << 2.0 << 2.0;
        QTest::newRow("-infinity") << -infinity << -2.0 << 2.0 << -2.0;
        // With both ends equal, each number can only become that one value, even infinity.
        QTest::newRow("empty range") << infinity << 0.6 << 0.6 << 0.6;
        QTest::newRow("NaN stays NaN") << notANumber << 0.0 << 1.0 << notANumber;
    }
    void clampToRange()
    {
        QFETCH(double, x);
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, expected);
        const double got = ZenValue::clampToRange(x, a, b);
        QVERIFY2(same(got, expected), qPrintable(QString::number(got)));
    }

    void toInt_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("expected");
        // Fractions are cut off towards zero on both sides: 2.9 gives 2 and -2.9 gives -2, not -3.
        QTest::newRow("truncates up") << 2.9 << 2;
        QTest::newRow("truncates down") << -2.9 << -2;
        QTest::newRow("max") << double(intMax) << intMax;
        // Still fits, since cutting off the fraction gives the maximum itself. The next row is the
        // first whole number past it, where a plain cast from double has no defined result.
        QTest::newRow("just past max") << double(intMax) + 0.5 << intMax;
        QTest::newRow("max + 1") << double(intMax) + 1.0 << intMax;
        QTest::newRow("min") << double(intMin) << intMin;
        QTest::newRow("min - 1") << double(intMin) - 1.0 << intMin;
        QTest::newRow("1e300") << 1e300 << intMax;
        QTest::newRow("-1e300") << -1e300 << intMin;
        QTest::newRow("+infinity") << infinity << intMax;
        QTest::newRow("-infinity") << -infinity << intMin;
        QTest::newRow("NaN gives the fallback") << notANumber << 7;
    }
    void toInt()
    {
        QFETCH(double, x);
        // 7 is the fallback. It differs from the other expected values, so it cannot be mistaken
        // for a clamped result.
        QTEST(ZenValue::toInt(x, 7), "expected");
    }

    void toInt64_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("9.2e18") << 9.2e18 << qint64(9200000000000000000LL);
        // The largest qint64 is 2^63 - 1, which a double cannot hold; converted to double it
        // becomes 2^63. A limit check against the converted maximum must therefore treat equality
        // as out of range.
        QTest::newRow("2^63") << 9223372036854775808.0 << int64Max;
        // -2^63 is exact as a double and is a valid qint64, so this end is reached without
        // clamping.
        QTest::newRow("-2^63") << -9223372036854775808.0 << int64Min;
        QTest::newRow("1e19") << 1e19 << int64Max;
        QTest::newRow("-1e19") << -1e19 << int64Min;
        QTest::newRow("NaN") << notANumber << qint64(-1);
    }
    void toInt64()
    {
        QFETCH(double, x);
        // The target type is given explicitly, and -1 is the fallback for NaN.
        QTEST(ZenValue::toInt<qint64>(x, -1), "expected");
    }

    void toUnsigned_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<quint64>("expected");
        QTest::newRow("zero") << 0.0 << quint64(0);
        // Unsigned types end at 0 below, so a negative number must not wrap round to a huge one.
        QTest::newRow("negative to 0") << -5.0 << quint64(0);
        // Too large for a qint64 but well inside quint64, so the conversion may not take a detour
        // through the signed type.
        QTest::newRow("2^63") << 9223372036854775808.0 << quint64(9223372036854775808ULL);
        // The first value past the end: the largest quint64 is 2^64 - 1, which also rounds up to
        // 2^64 as a double.
        QTest::newRow("2^64") << 18446744073709551616.0 << uint64Max;
        QTest::newRow("+infinity") << infinity << uint64Max;
        QTest::newRow("NaN") << notANumber << quint64(1);
    }
    void toUnsigned()
    {
        QFETCH(double, x);
        QTEST(ZenValue::toInt<quint64>(x, 1), "expected");
    }

    void narrowInt_data()
    {
        QTest::addColumn<qint64>("x");
        QTest::addColumn<int>("expected");
        QTest::newRow("inside") << qint64(-5) << -5;
        QTest::newRow("max") << qint64(intMax) << intMax;
        // Widened before adding, because the sum would overflow as an int. Keeping only the low 32
        // bits of the result would give the smallest int instead of the largest.
        QTest::newRow("max + 1") << qint64(intMax) + 1 << intMax;
        QTest::newRow("min") << qint64(intMin) << intMin;
        QTest::newRow("min - 1") << qint64(intMin) - 1 << intMin;
        QTest::newRow("int64 max") << int64Max << intMax;
        QTest::newRow("int64 min") << int64Min << intMin;
    }
    void narrowInt()
    {
        QFETCH(qint64, x);
        QTEST(ZenValue::narrowInt<int>(x), "expected");
    }

    void toFloat_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<bool>("fits");
        QTest::addColumn<double>("expected");
        QTest::newRow("inside") << 0.5 << true << 0.5;
        QTest::newRow("float max") << floatMax << true << floatMax;
        QTest::newRow("-float max") << -floatMax << true << -floatMax;
        // The largest float is about 3.4e38, so 1e39 is finite as a double but has no float near
        // it.
        QTest::newRow("past float max") << 1e39 << false << floatMax;
        QTest::newRow("past -float max") << -1e39 << false << -floatMax;
        QTest::newRow("double max") << std::numeric_limits<double>::max() << false << floatMax;
        // Losing a tiny value to zero counts as fitting; only the upper size of the number
        // matters.
        QTest::newRow("too small for a float is 0") << 1e-50 << true << 0.0;
        // An infinity does not count as fitting, yet it is passed on and not turned into the
        // largest float.
        QTest::newRow("+infinity stays") << infinity << false << infinity;
        QTest::newRow("-infinity stays") << -infinity << false << -infinity;
        QTest::newRow("NaN stays") << notANumber << false << notANumber;
    }
    void toFloat()
    {
        QFETCH(double, x);
        QFETCH(double, expected);
        // False covers two cases: finite numbers that toFloat() clamps, and infinities or NaN that
        // it leaves alone.
        QTEST(ZenValue::fitsFloat(x), "fits");
        const float got = ZenValue::toFloat(x);
        // Widening the float back to double adds no error, so the comparison can be exact.
        QVERIFY2(same(double(got), expected), qPrintable(QString::number(double(got))));
    }
};

ZEN_TEST_GUILESS_MAIN(tst_CheckedValue)
#include "tst_CheckedValue.moc"
