/*
 * Checks the conversion between 32-bit floats and 16-bit halves in both directions. Tables give
 * the expected bit pattern for chosen edge values, a loop sends the halves that are not NaN
 * through halfToFloat and back through floatToHalf, and a python3 child process recomputes a
 * pseudo-random sample so that the expectations do not rest on the tested code alone. The rounding
 * under test goes up to the smallest half not below the value, except that a finite value too
 * large for a half is held at the largest finite one. Results are compared as bits, since a
 * comparison by value would miss the sign of zero.
 */
#include "VexHalf.h"
#include "ZenTestMain.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Copies the bytes instead of casting a pointer, which would break the language's aliasing rules.
// It undoes toBits.
float fromBits(quint32 bits)
{
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

quint32 toBits(float f)
{
    quint32 bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

} // namespace

class tst_VexHalf : public QObject
{
    Q_OBJECT

private slots:
    void truncation_data();
    void truncation();
    void nan();
    void halfToFloatExact_data();
    void halfToFloatExact();
    void everyHalfSurvivesTheRoundTrip();
    void agreesWithPython();
};

void tst_VexHalf::truncation_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<quint16>("half");

    // A positive value that is no half goes up to the next one; a negative
    // one goes toward zero: the smallest half not below the value.
    QTest::newRow("0.7") << 0.7f << quint16(0x399A);
    QTest::newRow("0.1") << 0.1f << quint16(0x2E67);
    QTest::newRow("1/3") << float(1.0 / 3.0) << quint16(0x3556);
    // 0xB999 is -0.69970703125, which lies above -0.7. The positive 0.7 takes 0x399A because
    // 0x3999 would lie below it.
    QTest::newRow("-0.7 toward zero") << -0.7f << quint16(0xB999);
    QTest::newRow("37/255") << 37.0f / 255.0f << quint16(0x30A5);
    QTest::newRow("1") << 1.0f << quint16(0x3C00);
    QTest::newRow("-1") << -1.0f << quint16(0xBC00);
    QTest::newRow("0.5") << 0.5f << quint16(0x3800);
    QTest::newRow("0.75") << 0.75f << quint16(0x3A00);
    QTest::newRow("0") << 0.0f << quint16(0x0000);
    QTest::newRow("-0") << -0.0f << quint16(0x8000);
    QTest::newRow("largest half") << 65504.0f << quint16(0x7BFF);
    // 65504 is the largest finite half, so rounding this up would give infinity. Finite input is
    // held at 0x7BFF instead, and 0x7C00 is left to a real infinity.
    QTest::newRow("65519 stays finite") << 65519.0f << quint16(0x7BFF);
    QTest::newRow("65520 stays finite") << 65520.0f << quint16(0x7BFF);
    QTest::newRow("1e9") << 1.0e9f << quint16(0x7BFF);
    QTest::newRow("-1e9") << -1.0e9f << quint16(0xFBFF);
    QTest::newRow("float max") << std::numeric_limits<float>::max() << quint16(0x7BFF);
    QTest::newRow("+inf") << std::numeric_limits<float>::infinity() << quint16(0x7C00);
    QTest::newRow("-inf") << -std::numeric_limits<float>::infinity() << quint16(0xFC00);
    QTest::newRow("smallest normal") << std::ldexp(1.0f, -14) << quint16(0x0400);
    // The last subnormal, 0x03FF, is still too small, and the step to the next half runs over into
    // the exponent field: 0x03FF + 1 = 0x0400.
    QTest::newRow("just below smallest normal carries into the exponent")
        << std::nextafter(std::ldexp(1.0f, -14), 0.0f) << quint16(0x0400);
    // The same carry among normal halves: 0x3FFF is below the value, and one step up is 0x4000,
    // exactly 2.
    QTest::newRow("largest mantissa carries into the exponent")
        << std::nextafter(2.0f, 0.0f) << quint16(0x4000);
    QTest::newRow("subnormal 2^-15") << std::ldexp(1.0f, -15) << quint16(0x0200);
    QTest::newRow("smallest subnormal") << std::ldexp(1.0f, -24) << quint16(0x0001);
    QTest::newRow("-smallest subnormal") << -std::ldexp(1.0f, -24) << quint16(0x8001);
    // Subnormal halves count in units of 2^-24. One and a half units go up to 2, while the
    // negative value in the next row goes toward zero to 1 unit.
    QTest::newRow("1.5 * 2^-24") << std::ldexp(3.0f, -25) << quint16(0x0002);
    QTest::newRow("-1.5 * 2^-24") << -std::ldexp(3.0f, -25) << quint16(0x8001);
    QTest::newRow("0.75 * 2^-24") << std::ldexp(3.0f, -26) << quint16(0x0001);
    QTest::newRow("2^-25") << std::ldexp(1.0f, -25) << quint16(0x0001);
    // However small, a positive value gives at least one unit. Its negative twin goes up to zero
    // and keeps the sign bit, hence 0x8000.
    QTest::newRow("float subnormal") << std::numeric_limits<float>::denorm_min() << quint16(0x0001);
    QTest::newRow("-float subnormal") << -std::numeric_limits<float>::denorm_min() << quint16(0x8000);
}

void tst_VexHalf::truncation()
{
    QFETCH(float, value);
    QFETCH(quint16, half);
    // Compared as hexadecimal text so that a failure prints the bit patterns.
    QCOMPARE(QString::number(floatToHalf(value), 16), QString::number(half, 16));
}

void tst_VexHalf::nan()
{
    const quint16 h = floatToHalf(std::numeric_limits<float>::quiet_NaN());
    // A half is NaN when its five exponent bits are all set and its mantissa is not zero. With a
    // zero mantissa it would be infinity, so both parts are checked.
    QCOMPARE(h & 0x7C00, 0x7C00);
    QVERIFY(h & 0x03FF);
    // A NaN whose payload sits only in the low bits must not become infinity.
    const quint16 low = floatToHalf(fromBits(0x7F800001u));
    QCOMPARE(low & 0x7C00, 0x7C00);
    QVERIFY(low & 0x03FF);
    QVERIFY(std::isnan(halfToFloat(0x7E00)));
    QVERIFY(std::isnan(halfToFloat(0xFC01)));
}

void tst_VexHalf::halfToFloatExact_data()
{
    QTest::addColumn<quint16>("half");
    QTest::addColumn<float>("value");

    QTest::newRow("0x3999") << quint16(0x3999) << 0.69970703125f;
    QTest::newRow("1") << quint16(0x3C00) << 1.0f;
    QTest::newRow("-1") << quint16(0xBC00) << -1.0f;
    QTest::newRow("0.5") << quint16(0x3800) << 0.5f;
    QTest::newRow("65504") << quint16(0x7BFF) << 65504.0f;
    QTest::newRow("smallest subnormal") << quint16(0x0001) << std::ldexp(1.0f, -24);
    QTest::newRow("largest subnormal") << quint16(0x03FF) << std::ldexp(1023.0f, -24);
    QTest::newRow("-subnormal") << quint16(0x8200) << -std::ldexp(1.0f, -15);
    QTest::newRow("+inf") << quint16(0x7C00) << std::numeric_limits<float>::infinity();
    QTest::newRow("-inf") << quint16(0xFC00) << -std::numeric_limits<float>::infinity();
}

void tst_VexHalf::halfToFloatExact()
{
    QFETCH(quint16, half);
    QFETCH(float, value);
    // QCOMPARE on two floats allows a small difference, and the conversion to float must be exact,
    // so the bits are compared.
    QCOMPARE(toBits(halfToFloat(half)), toBits(value));
}

void tst_VexHalf::everyHalfSurvivesTheRoundTrip()
{
    // The counter is wider than a half: a 16-bit one would wrap from 0xFFFF to 0 and the loop
    // would not end.
    for (quint32 h = 0; h <= 0xFFFF; ++h) {
        if ((h & 0x7C00) == 0x7C00 && (h & 0x03FF))
            continue; // NaN payloads are not promised
        const quint16 back = floatToHalf(halfToFloat(quint16(h)));
        if (back != h)
            QFAIL(qPrintable(QStringLiteral("0x%1 came back as 0x%2")
                                 .arg(h, 4, 16, QLatin1Char('0'))
                                 .arg(back, 4, 16, QLatin1Char('0'))));
    }
}

// Python's struct decodes halves on its own and encodes them rounding to
// nearest; stepping its result one half up whenever it lands below the value
// gives the stored form independently of ours.
void tst_VexHalf::agreesWithPython()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("python3 not available");

    QVector<quint32> floats;
    // A fixed seed gives the same sample in every run, so a failure can be repeated.
    quint32 seed = 12345;
    for (int i = 0; i < 4000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Exponents spread over the interesting range: subnormal halves to overflow.
        const quint32 exponent = 95 + (seed >> 8) % 50;
        seed = seed * 1103515245u + 12345u;
        const quint32 sign = (seed & 0x100u) ? 0x80000000u : 0u;
        // The stored exponents 95 to 144 stand for 2^-32 to 2^17, from below the smallest
        // subnormal half to beyond the largest finite one. The value 255 is not reached, so the
        // sample holds no infinity or NaN.
        floats << (sign | (exponent << 23) | ((seed >> 5) & 0x7FFFFFu));
    }

    QByteArray input;
    for (quint32 f : floats)
        input += QByteArray::number(f, 16) + '\n';
    // The "h" prefix tells the script to decode a half instead of encoding a float. Every seventh
    // half is sent.
    for (quint32 h = 0; h <= 0xFFFF; h += 7)
        input += "h" + QByteArray::number(h, 16) + '\n';

    // The large values are settled before packing because struct raises an error for a float that
    // does not fit a half. In the correction step, h + 1 moves a positive half up, while for a
    // negative one h - 1 shrinks the magnitude and so also moves it up.
    const char *script = R"PY(
import struct, sys
def trunc(x):
    if abs(x) >= 65504.0:
        return 0xFBFF if x < 0 else 0x7BFF
    h = struct.unpack('>H', struct.pack('>e', x))[0]
    if struct.unpack('>e', struct.pack('>H', h))[0] < x:
        h = h + 1 if x > 0 else h - 1
    return h
for line in sys.stdin:
    line = line.strip()
    if line.startswith('h'):
        v = struct.unpack('>e', struct.pack('>H', int(line[1:], 16)))[0]
        print('%08x' % struct.unpack('>I', struct.pack('>f', v))[0])
    else:
        x = struct.unpack('>f', struct.pack('>I', int(line, 16)))[0]
        print('%04x' % trunc(x))
)PY";

    QProcess proc;
    proc.start(python, {QStringLiteral("-c"), QString::fromLatin1(script)});
    QVERIFY(proc.waitForStarted());
    proc.write(input);
    // The script reads until its input ends, so without this it would wait for more and the test
    // would run into its timeout.
    proc.closeWriteChannel();
    QVERIFY(proc.waitForFinished(60000));
    QCOMPARE(proc.exitCode(), 0);
    const QList<QByteArray> lines = proc.readAllStandardOutput().split('\n');

    // The replies come in the order of the input, first the floats and then the halves, so one
    // counter runs through both loops.
    int line = 0;
    for (quint32 f : floats) {
        const quint16 expected = quint16(lines.at(line++).toUInt(nullptr, 16));
        const quint16 actual = floatToHalf(fromBits(f));
        if (actual != expected)
            QFAIL(qPrintable(QStringLiteral("float 0x%1: 0x%2, python 0x%3")
                                 .arg(f, 8, 16, QLatin1Char('0'))
                                 .arg(actual, 4, 16, QLatin1Char('0'))
                                 .arg(expected, 4, 16, QLatin1Char('0'))));
    }
    for (quint32 h = 0; h <= 0xFFFF; h += 7) {
        // The reply is taken before the NaN check. Skipping first would leave the counter behind
        // and pair the later halves with the wrong lines.
        const quint32 expected = lines.at(line++).toUInt(nullptr, 16);
        if ((h & 0x7C00) == 0x7C00 && (h & 0x03FF))
            continue;
        QCOMPARE(toBits(halfToFloat(quint16(h))), expected);
    }
}

ZEN_TEST_GUILESS_MAIN(tst_VexHalf)
#include "tst_VexHalf.moc"
