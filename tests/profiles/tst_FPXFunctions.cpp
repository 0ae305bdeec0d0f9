/*
 * Checks free functions for colour packing, rate-to-tick conversion, DMX mapping, pixel
 * subtraction, iris and rotation against values worked out by hand. Qt Test runs a test slot once
 * for each row that its "_data" partner adds, and the slot fetches the columns by name and type
 * before calling the function. The image tests build a small image, change it in place, and then
 * look at chosen pixels as well as the size and format. Rows sit mostly at the edges: empty
 * ranges, reversed bounds, rounding ties and int limits.
 */
#include "FPXFunctions.h"
#include "ZenTestMain.h"

#include <QtTest>

#include <climits>

namespace {

// The fill is needed because a QImage made from a size and format starts with uninitialised
// pixels. ARGB32 keeps the alpha byte, so a test can tell opaque black from transparent.
QImage filled(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

} // namespace

// Qt Test finds the private slots through the meta-object system and runs them in the order
// declared here. A data slot is matched by name, so renaming a test means renaming its "_data"
// partner too.
class tst_FPXFunctions : public QObject
{
    Q_OBJECT

private slots:
    void colorPacking_data();
    void colorPacking();

    void valueInRange_data();
    void valueInRange();
    void ticksPerCycle_data();
    void ticksPerCycle();
    void ticksPerCycleFromDmx_data();
    void ticksPerCycleFromDmx();
    void levelAndFractionFromDmx_data();
    void levelAndFractionFromDmx();
    void mapRange_data();
    void mapRange();

    void subtractPixels_data();
    void subtractPixels();

    void irisLeavesOpenImageAlone_data();
    void irisLeavesOpenImageAlone();
    void iris_data();
    void iris();
    void irisKeepsTheFormerContentInPlace();

    void rotationLeavesImageAlone_data();
    void rotationLeavesImageAlone();
    void rotation_data();
    void rotation();
    void rotationCornersBecomeTransparent();
};

void tst_FPXFunctions::colorPacking_data()
{
    QTest::addColumn<int>("packed");
    QTest::addColumn<QColor>("colour");

    QTest::newRow("red is the low byte") << 0x0000FF << QColor(255, 0, 0);
    QTest::newRow("blue is the third byte") << 0xFF0000 << QColor(0, 0, 255);
    // Three different bytes expose any swap: 0x332211 has 0x11 lowest for red, 0x22 for green and
    // 0x33 for blue. This is the reverse of QRgb, where blue is the low byte.
    QTest::newRow("mixed") << 0x332211 << QColor(0x11, 0x22, 0x33);
    QTest::newRow("white") << 0xFFFFFF << QColor(255, 255, 255);
    QTest::newRow("black") << 0 << QColor(0, 0, 0);
}

void tst_FPXFunctions::colorPacking()
{
    QFETCH(int, packed);
    QFETCH(QColor, colour);

    const QColor c = colorFromInt(packed);
    // Comparing rgba() checks the 8-bit channels and leaves QColor's internal representation out
    // of the result.
    QCOMPARE(c.rgba(), colour.rgba());
    QCOMPARE(c.alpha(), 255);
    QCOMPARE(colorToInt(colour), packed);
    // The top byte of a stored value is not colour and alpha never is packed.
    QCOMPARE(colorFromInt(packed | int(0xAB000000u)).rgba(), colour.rgba());
    // With alpha 10 the packed value must be the same as for the opaque colour, so transparency
    // does not survive a round trip.
    QColor translucent = colour;
    translucent.setAlpha(10);
    QCOMPARE(colorToInt(translucent), packed);
}

void tst_FPXFunctions::valueInRange_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("value");

    // The bounds are ordered first: 20 + 0.25 * (100 - 20) = 40, whichever bound is passed first.
    // Interpolating straight from a to b would give 80 here.
    QTest::newRow("quarter of 100..20") << 0.25 << 100.0 << 20.0 << 40.0;
    QTest::newRow("quarter of 20..100") << 0.25 << 20.0 << 100.0 << 40.0;
    QTest::newRow("t 0 is the smaller bound") << 0.0 << 100.0 << 20.0 << 20.0;
    QTest::newRow("t 1 is the larger bound") << 1.0 << 100.0 << 20.0 << 100.0;
    // -10 + 0.5 * 20 = 0. QCOMPARE's fuzzy comparison scales its tolerance with the operands, so
    // an expected 0 has to be met exactly.
    QTest::newRow("negative bounds") << 0.5 << 10.0 << -10.0 << 0.0;
    QTest::newRow("equal bounds") << 0.7 << 5.0 << 5.0 << 5.0;
}

void tst_FPXFunctions::valueInRange()
{
    QFETCH(double, t);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, value);
    // The leading :: is required, because inside the class the plain name finds the test slot and
    // hides the free function.
    QCOMPARE(::valueInRange(t, a, b), value);
}

void tst_FPXFunctions::ticksPerCycle_data()
{
    QTest::addColumn<double>("t");
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<int>("ticksPerSecond");
    QTest::addColumn<int>("ticks");

    // Rates are in tenths of a hertz, so the cycle is ticksPerSecond * 10 / rate: 50 * 10 / 100 =
    // 5 ticks.
    QTest::newRow("10 Hz at 50 ticks/s") << 1.0 << 0.0 << 100.0 << 50 << 5;
    // 500 / 1000 = 0.5 tick would round to 1 at most, and the minimum lifts it to 2, which leaves
    // a tick for each half of a cycle.
    QTest::newRow("100 Hz is the two-tick minimum") << 1.0 << 0.0 << 1000.0 << 50 << 2;
    QTest::newRow("both bounds 0") << 1.0 << 0.0 << 0.0 << 50 << 0;
    // t = 0 picks the smaller bound, -10. Rates of zero or below give 0 ticks here, whereas the
    // DMX variant gives -1.
    QTest::newRow("negative rate") << 0.0 << -10.0 << -5.0 << 50 << 0;
    // 500 / 3 = 166.67, which becomes 167; truncation would give 166.
    QTest::newRow("0.3 Hz rounds to nearest") << 0.0 << 3.0 << 30.0 << 50 << 167;
    // 500 / 200 = 2.5 is a tie and goes up. Rounding ties to the even number would give 2.
    QTest::newRow("half rounds up to 3") << 1.0 << 0.0 << 200.0 << 50 << 3;
    // 500 / 400 = 1.25 rounds to 1 first, and then the minimum makes it 2.
    QTest::newRow("1.25 becomes 2") << 1.0 << 0.0 << 400.0 << 50 << 2;
    // Halfway between 100 and 300 is 200, so this is the 2.5 tie again, reached through unordered
    // bounds.
    QTest::newRow("reversed bounds") << 0.5 << 300.0 << 100.0 << 50 << 3;
    // 500 / 1e-300 is far beyond int. Converting such a double to int is undefined in C++, so the
    // limit has to be applied before the cast.
    QTest::newRow("vanishing rate saturates") << 0.0 << 1e-300 << 1e-300 << 50 << INT_MAX;
}

void tst_FPXFunctions::ticksPerCycle()
{
    QFETCH(double, t);
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(int, ticksPerSecond);
    QFETCH(int, ticks);
    QCOMPARE(::ticksPerCycle(t, a, b, ticksPerSecond), ticks);
}

void tst_FPXFunctions::ticksPerCycleFromDmx_data()
{
    QTest::addColumn<int>("v");
    QTest::addColumn<int>("dmxStart");
    QTest::addColumn<int>("dmxEnd");
    QTest::addColumn<int>("rateStart");
    QTest::addColumn<int>("rateEnd");
    QTest::addColumn<int>("ticksPerSecond");
    QTest::addColumn<int>("ticks");

    QTest::newRow("equal rates") << 77 << 0 << 255 << 100 << 100 << 50 << 5;
    // An input range of one value would divide by zero, so the mean is used: (50 + 150) / 2 = 100,
    // giving 500 / 100 = 5.
    QTest::newRow("one DMX value: mean of rates") << 10 << 10 << 10 << 50 << 150 << 50 << 5;
    // (3 + 4) / 2 is 3 in integers, and 500 / 3 rounds to 167. A mean of 3.5 would give 143.
    QTest::newRow("mean truncates") << 10 << 10 << 10 << 3 << 4 << 50 << 167;
    QTest::newRow("start of range") << 0 << 0 << 255 << 10 << 250 << 50 << 50;
    // 500 / 250 is exactly 2, so this row sits on the minimum without being raised to it.
    QTest::newRow("end of range, two-tick minimum") << 255 << 0 << 255 << 10 << 250 << 50 << 2;
    // 10 - 128 * (-240) / 255: -120.47 truncates toward zero to -120, r = 130.
    QTest::newRow("division truncates toward zero") << 128 << 0 << 255 << 10 << 250 << 1000 << 77;
    // 250 + 51 * (0 - 250) / 255 = 200, and 500 / 200 = 2.5 rounds up to 3.
    QTest::newRow("falling rates") << 51 << 0 << 255 << 250 << 0 << 50 << 3;
    // -1 marks a rate that has no cycle. A caller must test for it before using the result as a
    // length.
    QTest::newRow("zero rate") << 0 << 0 << 255 << 0 << 0 << 50 << -1;
    QTest::newRow("negative rate") << 5 << 0 << 255 << -5 << -5 << 50 << -1;
    // The input is not clamped to its range: 100 - 300 * 100 / 255 truncates to 100 - 117 = -17, a
    // negative rate, hence -1.
    QTest::newRow("value past the range") << 300 << 0 << 255 << 100 << 0 << 50 << -1;
    // A hostile profile's rates span the whole int range: the mapping must
    // reach the far end (INT_MIN, not a rate), not wrap round into INT_MAX.
    QTest::newRow("rates at the int ends, start") << 0 << 0 << 255 << INT_MAX << INT_MIN << 50 << 2;
    // The span INT_MIN - INT_MAX does not fit in an int, and multiplying it by 255 needs about 40
    // bits, so the mapping has to be done in a wider type.
    QTest::newRow("rates at the int ends, end") << 255 << 0 << 255 << INT_MAX << INT_MIN << 50 << -1;
}

void tst_FPXFunctions::ticksPerCycleFromDmx()
{
    QFETCH(int, v);
    QFETCH(int, dmxStart);
    QFETCH(int, dmxEnd);
    QFETCH(int, rateStart);
    QFETCH(int, rateEnd);
    QFETCH(int, ticksPerSecond);
    QFETCH(int, ticks);
    QCOMPARE(::ticksPerCycleFromDmx(v, dmxStart, dmxEnd, rateStart, rateEnd, ticksPerSecond), ticks);
}

void tst_FPXFunctions::levelAndFractionFromDmx_data()
{
    QTest::addColumn<int>("v");
    QTest::addColumn<int>("dmxStart");
    QTest::addColumn<int>("dmxEnd");
    QTest::addColumn<int>("outStart");
    QTest::addColumn<int>("outEnd");
    QTest::addColumn<float>("level");
    QTest::addColumn<float>("fraction");

    // Both functions map v into the output range with integer arithmetic. The level divides the
    // result by 255, the fraction by the width of the output range; a width of 0 gives 0 for both.
    QTest::newRow("empty output range") << 100 << 0 << 255 << 40 << 40 << 0.0f << 0.0f;
    // With a single input value there is no slope to follow, so both results are fixed at 0.5
    // whatever v is.
    QTest::newRow("one DMX value") << 100 << 7 << 7 << 0 << 255 << 0.5f << 0.5f;
    // Fixes the order of the two checks: testing the input range first would return 0.5.
    QTest::newRow("both empty: output wins") << 7 << 7 << 7 << 9 << 9 << 0.0f << 0.0f;
    QTest::newRow("identity") << 128 << 0 << 255 << 0 << 255 << 128 / 255.0f << 128 / 255.0f;
    // 100 * 255 / 200 = 127.5 truncates to 127.
    QTest::newRow("truncating") << 100 << 0 << 200 << 0 << 255 << 127 / 255.0f << 127 / 255.0f;
    // The width counts as positive even when the output falls: 255 / |0 - 255| = 1, not -1.
    QTest::newRow("falling output") << 0 << 0 << 255 << 255 << 0 << 1.0f << 1.0f;
    // 200 + 55 * (100 - 200) / 110 = 150. The fraction divides 150 itself by the width 100,
    // without taking off the start, so it can exceed 1.
    QTest::newRow("falling output, mid") << 55 << 0 << 110 << 200 << 100 << 150 / 255.0f
                                         << 150 / 100.0f;
    // 10 + 5 * 10 / 10 = 15, giving 15 / 255 as level and 15 / 10 = 1.5 as fraction.
    QTest::newRow("offset output range") << 5 << 0 << 10 << 10 << 20 << 15 / 255.0f << 1.5f;
}

void tst_FPXFunctions::levelAndFractionFromDmx()
{
    QFETCH(int, v);
    QFETCH(int, dmxStart);
    QFETCH(int, dmxEnd);
    QFETCH(int, outStart);
    QFETCH(int, outEnd);
    QFETCH(float, level);
    QFETCH(float, fraction);
    QCOMPARE(::levelFromDmx(v, dmxStart, dmxEnd, outStart, outEnd), level);
    QCOMPARE(::fractionFromDmx(v, dmxStart, dmxEnd, outStart, outEnd), fraction);
}

void tst_FPXFunctions::mapRange_data()
{
    QTest::addColumn<double>("v");
    QTest::addColumn<double>("inMin");
    QTest::addColumn<double>("inMax");
    QTest::addColumn<double>("outMin");
    QTest::addColumn<double>("outMax");
    QTest::addColumn<double>("mapped");

    QTest::newRow("middle") << 5.0 << 0.0 << 10.0 << 0.0 << 100.0 << 50.0;
    // 100 + 2 * (0 - 100) / 10 = 80.
    QTest::newRow("reversed output") << 2.0 << 0.0 << 10.0 << 100.0 << 0.0 << 80.0;
    // -1 + 128 * 2 / 255 = 1 / 255. The centre of a 0..255 range falls between 127 and 128, so 128
    // does not map to 0.
    QTest::newRow("offset input") << 128.0 << 0.0 << 255.0 << -1.0 << 1.0 << 1.0 / 255.0;
    // Nothing is clamped: 15 on 0..10 goes half a range past the end, to 150. A caller that needs
    // a bounded value must limit it.
    QTest::newRow("extrapolates") << 15.0 << 0.0 << 10.0 << 0.0 << 100.0 << 150.0;
    // An input width of 0 would divide by zero, so v is ignored and outMin comes back.
    QTest::newRow("empty input range gives outMin") << 3.0 << 4.0 << 4.0 << 7.0 << 9.0 << 7.0;
}

void tst_FPXFunctions::mapRange()
{
    QFETCH(double, v);
    QFETCH(double, inMin);
    QFETCH(double, inMax);
    QFETCH(double, outMin);
    QFETCH(double, outMax);
    QFETCH(double, mapped);
    QCOMPARE(::mapRange(v, inMin, inMax, outMin, outMax), mapped);
}

void tst_FPXFunctions::subtractPixels_data()
{
    QTest::addColumn<uint>("p");
    QTest::addColumn<uint>("q");
    QTest::addColumn<uint>("result");

    // Each channel is p + q - 255, held at 0 from below. With p at 255 the sum leaves q unchanged.
    QTest::newRow("white is neutral") << uint(qRgb(255, 255, 255)) << uint(qRgb(10, 20, 30))
                                      << uint(qRgb(10, 20, 30));
    QTest::newRow("neutral either side") << uint(qRgb(10, 20, 30)) << uint(qRgb(255, 255, 255))
                                         << uint(qRgb(10, 20, 30));
    // 128 + 128 - 255 = 1, one step above the point where the floor at 0 takes effect.
    QTest::newRow("two mid greys") << uint(qRgb(128, 128, 128)) << uint(qRgb(128, 128, 128))
                                   << uint(qRgb(1, 1, 1));
    // Red would be 0 + 200 - 255 = -55. Without the floor a negative channel would wrap into a
    // bright one.
    QTest::newRow("black gives black") << uint(qRgb(0, 0, 0)) << uint(qRgb(200, 255, 90))
                                       << uint(qRgb(0, 0, 0));
    // Red 200 + 100 - 255 = 45, green 100 + 200 - 255 = 45, blue 50 + 255 - 255 = 50.
    QTest::newRow("per channel") << uint(qRgb(200, 100, 50)) << uint(qRgb(100, 200, 255))
                                 << uint(qRgb(45, 45, 50));
    // The alphas 0 and 3 take no part; qRgb in the expected value stands for alpha 255.
    QTest::newRow("result is opaque") << uint(qRgba(255, 255, 255, 0)) << uint(qRgba(9, 8, 7, 3))
                                      << uint(qRgb(9, 8, 7));
}

void tst_FPXFunctions::subtractPixels()
{
    QFETCH(uint, p);
    QFETCH(uint, q);
    QFETCH(uint, result);
    // Hexadecimal strings make a failure show the channels byte by byte instead of one large
    // decimal number.
    QCOMPARE(QString::number(::subtractPixels(p, q), 16), QString::number(result, 16));
}

void tst_FPXFunctions::irisLeavesOpenImageAlone_data()
{
    QTest::addColumn<double>("opening");
    QTest::newRow("fully open") << 1.0;
    QTest::newRow("beyond open") << 1.5;
}

void tst_FPXFunctions::irisLeavesOpenImageAlone()
{
    QFETCH(double, opening);
    QImage image = filled(36, 36, qRgb(255, 0, 0));
    // The odd pixel sits in a corner, the place an ellipse inside the image would blacken first.
    image.setPixel(0, 0, qRgb(1, 2, 3));
    // QImage shares its data until one copy is written to, so this copy keeps the old pixels even
    // if the call paints on the image.
    const QImage before = image;
    applyIris(image, opening);
    QCOMPARE(image, before);

    QImage null;
    applyIris(null, 0.5); // nothing to draw on, nothing to crash
    QVERIFY(null.isNull());
}

void tst_FPXFunctions::iris_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("opening");
    // The points test the shape as well as the size. In the first row (29, 29) is 9 away on each
    // axis, within the radius 10.25, but about 12.7 from the centre, so a square opening would
    // wrongly keep it.
    QTest::addColumn<QList<QPoint>>("kept");
    QTest::addColumn<QList<QPoint>>("black");

    // Square 41 x 41, centre (20, 20); opening 0.5 gives radius 10.25.
    QTest::newRow("half open")
        << QSize(41, 41) << 0.5 << QList<QPoint>{{20, 20}, {20, 13}, {27, 20}, {14, 25}}
        << QList<QPoint>{{0, 0}, {40, 0}, {0, 40}, {40, 40}, {20, 5}, {33, 20}, {29, 29}};
    // 60 x 20, centre (30, 10), radii 15 and 5: each axis has its own radius.
    QTest::newRow("wide image")
        << QSize(60, 20) << 0.5 << QList<QPoint>{{30, 10}, {20, 10}, {40, 10}, {30, 7}}
        << QList<QPoint>{{0, 0}, {59, 19}, {10, 10}, {50, 10}, {30, 2}, {30, 17}};
    // The radius is 0.9 * 36 / 2 = 16.2. The kept points lie at most 14 from the centre (18, 18),
    // the corners about 25.
    QTest::newRow("nearly open keeps the middle, blacks the corners")
        << QSize(36, 36) << 0.9 << QList<QPoint>{{18, 18}, {4, 18}, {18, 31}}
        << QList<QPoint>{{0, 0}, {35, 0}, {0, 35}, {35, 35}};
    // The centre (18, 18) is left out of the list, so this row does not settle what a radius of 0
    // does to that one pixel.
    QTest::newRow("closed") << QSize(36, 36) << 0.0 << QList<QPoint>{}
                            << QList<QPoint>{{0, 0}, {35, 35}, {18, 10}, {10, 18}, {30, 30}};
    QTest::newRow("negative is closed") << QSize(36, 36) << -0.5 << QList<QPoint>{}
                                        << QList<QPoint>{{0, 0}, {35, 35}, {18, 2}, {2, 18}};
}

void tst_FPXFunctions::iris()
{
    QFETCH(QSize, size);
    QFETCH(double, opening);
    QFETCH(QList<QPoint>, kept);
    QFETCH(QList<QPoint>, black);

    QImage image = filled(size.width(), size.height(), qRgb(255, 0, 0));
    applyIris(image, opening);
    // The image is changed through a reference and may be replaced as a whole, so its size and
    // format are checked along with the pixels.
    QCOMPARE(image.size(), size);
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    for (const QPoint &p : kept)
        QVERIFY2(image.pixel(p) == qRgb(255, 0, 0),
                 qPrintable(QStringLiteral("(%1, %2) changed to %3")
                                .arg(p.x()).arg(p.y()).arg(image.pixel(p), 8, 16)));
    // qRgb(0, 0, 0) includes alpha 255, so the covered area must be opaque black; transparent
    // pixels fail.
    for (const QPoint &p : black)
        QVERIFY2(image.pixel(p) == qRgb(0, 0, 0),
                 qPrintable(QStringLiteral("(%1, %2) is %3")
                                .arg(p.x()).arg(p.y()).arg(image.pixel(p), 8, 16)));
}

void tst_FPXFunctions::irisKeepsTheFormerContentInPlace()
{
    // Left half red, right half blue: the brush must line up with the image,
    // not with the ellipse.
    QImage image = filled(40, 40, qRgb(255, 0, 0));
    // Blue starts at x = 20. Below, (20, 8) reads the first blue column and (19, 30) the last red
    // one, so a shift of one pixel either way fails.
    for (int y = 0; y < 40; ++y)
        for (int x = 20; x < 40; ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    applyIris(image, 0.8);
    QCOMPARE(image.pixel(12, 20), qRgb(255, 0, 0));
    QCOMPARE(image.pixel(27, 20), qRgb(0, 0, 255));
    QCOMPARE(image.pixel(20, 8), qRgb(0, 0, 255));
    QCOMPARE(image.pixel(19, 30), qRgb(255, 0, 0));
    // (1, 1) is about 27 from the centre, outside the radius 0.8 * 20 = 16.
    QCOMPARE(image.pixel(1, 1), qRgb(0, 0, 0));
}

void tst_FPXFunctions::rotationLeavesImageAlone_data()
{
    QTest::addColumn<double>("degrees");
    QTest::newRow("0") << 0.0;
    // Negative angles are not turned the other way; they leave the image as it was, just like 0.
    QTest::newRow("-30") << -30.0;
    QTest::newRow("-90") << -90.0;
}

void tst_FPXFunctions::rotationLeavesImageAlone()
{
    QFETCH(double, degrees);
    QImage image = filled(8, 8, qRgb(0, 0, 255));
    // A plain fill would look the same after a quarter turn, so one off-centre pixel makes any
    // turn visible.
    image.setPixel(1, 0, qRgb(255, 0, 0));
    const QImage before = image;
    rotateImage(image, degrees);
    QCOMPARE(image, before);
}

void tst_FPXFunctions::rotation_data()
{
    QTest::addColumn<double>("degrees");
    QTest::addColumn<QPoint>("marked");
    QTest::addColumn<QPoint>("movedTo");

    // 4 x 4 about (2, 2); Qt's y axis points down, so positive angles turn clockwise.
    QTest::newRow("90") << 90.0 << QPoint(1, 0) << QPoint(3, 1);
    // Pixel (1, 0) has its middle at (1.5, 0.5), which is (-0.5, -1.5) from the centre. Half a
    // turn makes that (0.5, 1.5), so it lands at (2.5, 3.5), inside pixel (2, 3).
    QTest::newRow("180") << 180.0 << QPoint(1, 0) << QPoint(2, 3);
    QTest::newRow("270") << 270.0 << QPoint(1, 0) << QPoint(0, 2);
    QTest::newRow("360") << 360.0 << QPoint(1, 0) << QPoint(1, 0);
}

void tst_FPXFunctions::rotation()
{
    QFETCH(double, degrees);
    QFETCH(QPoint, marked);
    QFETCH(QPoint, movedTo);

    QImage image(4, 4, QImage::Format_ARGB32);
    // Starting from fully transparent lets the count below see every pixel the rotation draws.
    image.fill(Qt::transparent);
    image.setPixel(marked, qRgb(255, 0, 0));
    rotateImage(image, degrees);
    QCOMPARE(image.size(), QSize(4, 4));
    QCOMPARE(image.format(), QImage::Format_ARGB32);
    QCOMPARE(image.pixel(movedTo), qRgb(255, 0, 0));
    // Exactly one pixel may carry any alpha. Smoothing, or an offset of half a pixel, would spread
    // the mark over its neighbours.
    int opaque = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            opaque += qAlpha(image.pixel(x, y)) != 0;
    QCOMPARE(opaque, 1);
}

void tst_FPXFunctions::rotationCornersBecomeTransparent()
{
    QImage image = filled(36, 36, qRgb(255, 255, 255));
    // The image keeps its size, so the turned square loses its tips. It covers points with |dx| +
    // |dy| up to about 25.5 from the centre: the corners at 36 are empty, while (18, 1) at about
    // 17 is still covered.
    rotateImage(image, 45.0);
    QCOMPARE(image.size(), QSize(36, 36));
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(35, 35)), 0);
    QCOMPARE(image.pixel(18, 18), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(18, 1), qRgb(255, 255, 255));
}

// The .moc include below is needed because the Q_OBJECT class is defined in this .cpp file, not in
// a header.
ZEN_TEST_MAIN(tst_FPXFunctions)
#include "tst_FPXFunctions.moc"
