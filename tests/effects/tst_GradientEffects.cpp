#include <QtTest>

#include "CBurstEffect.h"
#include "CButterflyEffect.h"
#include "CRainbowEffect.h"
#include "CSpiralEffect.h"
#include "ColourTestSupport.h"
#include "ZenTestMain.h"

#include <QXmlStreamReader>

#include <cmath>

namespace {

// Qt draws gradients from a table of 1024 colours: positions come back to
// within a table step or two of the exact value.
constexpr int Tolerance = 160;
// Qt's conical gradients also read about half a degree early.
constexpr double ConicalDegrees = 0.7;

quint16 redAt(CEffectColor &e, int frame, int x, int y = 0)
{
    QReadLocker locker(&e.lock());
    return rawPixel(e, frame, 0, x, y).red();
}

// Palette position (0..65535) of a fraction of the palette, wrapped.
int position(double t)
{
    t -= std::floor(t);
    return int(t * 65535.0);
}

// Counter-clockwise angle on screen, in degrees 0..360, of a pixel's
// centre seen from (cx, cy).
double screenAngle(int x, int y, double cx, double cy)
{
    double a = std::atan2(-(y + 0.5 - cy), x + 0.5 - cx) * 180.0 / M_PI;
    if (a < 0.0)
        a += 360.0;
    return a;
}

QPoint pixelAt(double degrees, double radius, double cx = 50.0, double cy = 50.0)
{
    const double r = degrees * M_PI / 180.0;
    return QPoint(int(cx + radius * std::cos(r)), int(cy - radius * std::sin(r)));
}

QString near(int actual, int expected)
{
    return QStringLiteral("got %1, expected %2").arg(actual).arg(expected);
}

} // namespace

class TestGradientEffects : public QObject
{
    Q_OBJECT
private slots:
    void burstDefaults();
    void burstRings_data();
    void burstRings();
    void burstGradientChangesBlendOnly();
    void butterflyDefaults();
    void butterflyWedges_data();
    void butterflyWedges();
    void butterflyDirection();
    void spiralStraightSpokes();
    void spiralTwist();
    void rainbowScroll_data();
    void rainbowScroll();
    void gradientFromFileReachesBlend();
    void firstComputationNamesThePalette();
};

void TestGradientEffects::burstDefaults()
{
    CBurstEffect e(colourEntry(3, 22));
    QCOMPARE(e.colorWidthParameter()->name(), QStringLiteral("Color Width"));
    QCOMPARE(e.colorWidthParameter()->id(), 10);
    QCOMPARE(e.colorWidthParameter()->intValue(), 50);
    QCOMPARE(e.colorWidthParameter()->intMin(), 10);
    QCOMPARE(e.colorWidthParameter()->intMax(), 900);
    QCOMPARE(e.gradientParameter()->id(), 11);
    QCOMPARE(e.gradientParameter()->floatValue(), 1.0f);
    QCOMPARE(e.gradientBlend(), 1.0f);
    QVERIFY(e.gradientCyclic());
    QCOMPARE(e.paletteParameter()->colors().size(), 8);
    QCOMPARE(e.paletteParameter()->colorMinCount(), 2);
    QCOMPARE(e.paletteParameter()->colorMaxCount(), 10);
}

void TestGradientEffects::burstRings_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("x");
    // A 100-pixel strip, centre (50, 0.5), rings of 50 pixels, 100 frames:
    // pixel x sits at r = |x + 0.5 - 50| and shows frac(r / 50 - k / 100).
    for (int frame : {0, 50})
        for (int x : {0, 10, 30, 45, 49, 51, 60, 80, 99})
            QTest::addRow("frame %d, x %d", frame, x) << frame << x;
}

void TestGradientEffects::burstRings()
{
    QFETCH(int, frame);
    QFETCH(int, x);
    CBurstEffect e(colourEntry(2, 121));
    e.setDuration(100 * 40);
    QVERIFY(waitReady(e));
    const double r = std::fabs(x + 0.5 - 50.0);
    // The eight colours make a palette of 65536 entries: red is the position.
    const int expected = position(r / 50.0 - frame / 100.0);
    const int actual = redAt(e, frame, x);
    QVERIFY2(std::abs(actual - expected) <= Tolerance, qPrintable(near(actual, expected)));
}

void TestGradientEffects::burstGradientChangesBlendOnly()
{
    CBurstEffect e(colourEntry(2, 121));
    e.setDuration(100 * 40);
    QVERIFY(waitReady(e));
    // x = 60: r = 10.5, position 0.21 of the palette, inside the second of
    // the eight segments (orange towards yellow).
    const int before = redAt(e, 0, 60);
    QVexColor blended = e.getVexColorAt(0, 60, 0);
    QVERIFY(blended.component(QVexColor::Green) > 0.55f);

    e.gradientParameter()->setFloat(0.0f);
    QVERIFY(waitReady(e));
    QCOMPARE(e.gradientBlend(), 0.0f);
    QCOMPARE(int(redAt(e, 0, 60)), before);
    // Hard steps: the whole segment is orange.
    const QVexColor hard = e.getVexColorAt(0, 60, 0);
    QCOMPARE(hard.component(QVexColor::Red), 1.0f);
    QCOMPARE(hard.component(QVexColor::Green), 127.0f / 255.0f);
    QCOMPARE(hard.component(QVexColor::Blue), 0.0f);
}

void TestGradientEffects::butterflyDefaults()
{
    CButterflyEffect e(colourEntry(3, 23));
    QCOMPARE(e.colorWidthParameter()->intValue(), 100);
    QCOMPARE(e.colorWidthParameter()->intMin(), 1);
    QCOMPARE(e.gradientParameter()->floatValue(), 0.5f);
    QCOMPARE(e.clockwiseParameter()->name(), QStringLiteral("Clockwise"));
    QCOMPARE(e.clockwiseParameter()->id(), 12);
    QVERIFY(e.clockwiseParameter()->boolValue());
    QVERIFY(!e.gradientCyclic());
    const QList<QVexColor> colors = e.paletteParameter()->colors();
    QCOMPARE(colors.size(), 3);
    QCOMPARE(colors.at(0), QVexColor::fromGlobalColor(Qt::black));
    QCOMPARE(colors.at(1), QVexColor::fromGlobalColor(Qt::black));
    QCOMPARE(colors.at(2), QVexColor::fromGlobalColor(Qt::red));
    QCOMPARE(e.paletteParameter()->colorMaxCount(), 3);
    CButterflyEffect value(colourEntry(8, 524));
    QCOMPARE(value.paletteParameter()->colors().at(2), QVexColor::fromGlobalColor(Qt::white));
}

void TestGradientEffects::butterflyWedges_data()
{
    QTest::addColumn<float>("gradient");
    QTest::addColumn<double>("degrees");
    QTest::addColumn<double>("peakAt");
    QTest::addColumn<bool>("inside");
    // Frame 0: wedges from 0 and 180 degrees over 100 degrees; the ramp
    // runs from 1/3 of the palette up to its end at g of the wedge.
    for (double d : {20.0, 50.0, 90.0, 230.0, 265.0})
        QTest::addRow("gradient 1, %g degrees", d) << 1.0f << d << 1.0 << true;
    for (double d : {25.0, 50.0, 75.0, 205.0})
        QTest::addRow("gradient 0.5, %g degrees", d) << 0.5f << d << 0.5 << true;
    for (double d : {120.0, 150.0, 300.0, 340.0})
        QTest::addRow("outside, %g degrees", d) << 1.0f << d << 1.0 << false;
}

void TestGradientEffects::butterflyWedges()
{
    QFETCH(float, gradient);
    QFETCH(double, degrees);
    QFETCH(double, peakAt);
    QFETCH(bool, inside);
    CButterflyEffect e(colourEntry(3, 23));
    e.gradientParameter()->setFloat(gradient);
    e.setDuration(100 * 40);
    QVERIFY(waitReady(e));
    for (double radius : {12.0, 30.0, 45.0}) {
        const QPoint p = pixelAt(degrees, radius);
        const int actual = redAt(e, 0, p.x(), p.y());
        if (!inside) {
            QCOMPARE(actual, 0);
            continue;
        }
        // Three colours, not cyclic: two segments of 32768, red = position.
        double u = std::fmod(screenAngle(p.x(), p.y(), 50, 50), 180.0) / 100.0;
        const double share = u <= peakAt ? peakAt : 1.0 - peakAt;
        u = u <= peakAt ? u / peakAt : (1.0 - u) / (1.0 - peakAt);
        const int expected = int(21845 + (65535 - 21845) * u);
        const double perDegree = (65535 - 21845) / (100.0 * share);
        const int tolerance = Tolerance + int(perDegree * ConicalDegrees);
        QVERIFY2(std::abs(actual - expected) <= tolerance, qPrintable(near(actual, expected)));
    }
    // Where the wedge is at its peak the colour is the third one, red.
    if (inside && std::fabs(std::fmod(degrees, 180.0) - 100.0 * peakAt) < 2.0) {
        const QPoint p = pixelAt(degrees, 30);
        QVERIFY(e.getVexColorAt(0, p.x(), p.y()).component(QVexColor::Red) > 0.9f);
    }
}

void TestGradientEffects::butterflyDirection()
{
    // 100 frames on 100 x 100: P = 800; frame 10 turns by 36 degrees.
    CButterflyEffect on(colourEntry(3, 23));
    on.gradientParameter()->setFloat(1.0f);
    on.setDuration(100 * 40);
    CButterflyEffect off(colourEntry(3, 23));
    off.gradientParameter()->setFloat(1.0f);
    off.clockwiseParameter()->setBool(false);
    off.setDuration(100 * 40);
    QVERIFY(waitReady(on));
    QVERIFY(waitReady(off));

    // Counter-clockwise: wedges from 36 and 216; their middles at 86, 266.
    // Clockwise: from -36 and 144; middles at 14, 194.
    for (double d : {86.0, 266.0}) {
        const QPoint p = pixelAt(d, 30);
        QVERIFY(std::abs(redAt(off, 10, p.x(), p.y()) - 43690) <= 1500);
        QCOMPARE(int(redAt(on, 10, p.x(), p.y())), 0);
    }
    for (double d : {14.0, 194.0}) {
        const QPoint p = pixelAt(d, 30);
        QVERIFY(std::abs(redAt(on, 10, p.x(), p.y()) - 43690) <= 1500);
        QCOMPARE(int(redAt(off, 10, p.x(), p.y())), 0);
    }

    // The last frame is within one step of a whole turn: it shows frame 0
    // turned back by 4 degrees (356 of 360), so the loop closes.
    for (CButterflyEffect *e : {&on, &off}) {
        const double sign = e == &off ? 1.0 : -1.0;
        for (double d : {30.0, 60.0, 210.0}) {
            const QPoint first = pixelAt(d, 30);
            const QPoint last = pixelAt(d - 4.0 * sign, 30);
            const int a = redAt(*e, 0, first.x(), first.y());
            const int b = redAt(*e, 99, last.x(), last.y());
            QVERIFY2(std::abs(a - b) <= 1500, qPrintable(near(b, a)));
        }
    }
}

void TestGradientEffects::spiralStraightSpokes()
{
    CSpiralEffect e(colourEntry(3, 42));
    QCOMPARE(e.radiusParameter()->intValue(), 30);
    QCOMPARE(e.armCountParameter()->name(), QStringLiteral("Arm count"));
    QCOMPARE(e.gradientParameter()->id(), 12);
    e.radiusParameter()->setInt(9);
    e.setDuration(100 * 40);
    QVERIFY(waitReady(e));
    // Radius 9 adds 9 / 10 = 0 degrees a ring: every ring from the second
    // on shows the gradient turned by k x 360 / 100 degrees.
    for (int frame : {0, 25, 60}) {
        const double turned = frame * 3.6;
        for (double degrees : {10.0, 100.0, 200.0, 300.0}) {
            for (double radius : {4.5, 20.5, 40.5}) {
                const QPoint p = pixelAt(degrees, radius);
                const double a = screenAngle(p.x(), p.y(), 50, 50);
                const int expected = position((a - turned) / 360.0);
                const int actual = redAt(e, frame, p.x(), p.y());
                // Next to the seam of the gradient the value jumps.
                if (std::fabs(std::remainder(a - turned, 360.0)) < 2.0)
                    continue;
                QVERIFY2(std::abs(actual - expected) <= Tolerance + int(65535 / 360.0 * ConicalDegrees),
                         qPrintable(QStringLiteral("frame %1 at %2 deg r %3: %4")
                                        .arg(frame).arg(degrees).arg(radius)
                                        .arg(near(actual, expected))));
            }
        }
    }
}

void TestGradientEffects::spiralTwist()
{
    // Radius 30: 3 degrees a ring. In frame 0 ring i (from 1 on) is turned
    // by 3 (i - 1) degrees; two arms repeat the palette every 180 degrees.
    CSpiralEffect e(colourEntry(3, 42));
    e.armCountParameter()->setInt(2);
    e.setDuration(100 * 40);
    QVERIFY(waitReady(e));
    const QVector<QPoint> pixels{{50, 28}, {71, 50}, {60, 60}, {35, 20}, {20, 50}};
    for (const QPoint &p : pixels) {
        const double dx = p.x() + 0.5 - 50.0;
        const double dy = p.y() + 0.5 - 50.0;
        const int ring = int(std::sqrt(dx * dx + dy * dy));
        const double a = screenAngle(p.x(), p.y(), 50, 50) - 3.0 * (ring - 1);
        const int expected = position(2.0 * a / 360.0);
        const int actual = redAt(e, 0, p.x(), p.y());
        QVERIFY2(std::abs(actual - expected) <= Tolerance + int(2 * 65535 / 360.0 * ConicalDegrees),
                 qPrintable(near(actual, expected)));
    }
}

void TestGradientEffects::rainbowScroll_data()
{
    QTest::addColumn<float>("width");
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("x");
    QTest::addColumn<double>("t");
    // Eight colours, "Color width" 1: the gradient spans 100 x 7 + 100 = 800
    // pixels, so the strip shows one eighth of the palette.
    QTest::newRow("800, frame 0, x 0") << 1.0f << 0 << 0 << 0.5 / 800;
    QTest::newRow("800, frame 0, x 50") << 1.0f << 0 << 50 << 50.5 / 800;
    QTest::newRow("800, frame 0, x 99") << 1.0f << 0 << 99 << 99.5 / 800;
    QTest::newRow("800, frame 50, x 0") << 1.0f << 50 << 0 << (0.5 - 400) / 800;
    QTest::newRow("800, frame 50, x 99") << 1.0f << 50 << 99 << (99.5 - 400) / 800;
    // "Color width" 0: the whole palette over the strip.
    QTest::newRow("100, frame 0, x 50") << 0.0f << 0 << 50 << 50.5 / 100;
    QTest::newRow("100, frame 25, x 10") << 0.0f << 25 << 10 << (10.5 - 25) / 100;
}

void TestGradientEffects::rainbowScroll()
{
    QFETCH(float, width);
    QFETCH(int, frame);
    QFETCH(int, x);
    QFETCH(double, t);
    CRainbowEffect e(colourEntry(2, 130));
    QVERIFY(e.antialiased());
    QCOMPARE(e.colorWidthParameter()->name(), QStringLiteral("Color width"));
    QCOMPARE(e.angleParameter()->id(), 11);
    e.colorWidthParameter()->setFloat(width);
    e.setDuration(100 * 40);
    QVERIFY(waitReady(e));
    const int expected = position(t);
    const int actual = redAt(e, frame, x);
    QVERIFY2(std::abs(actual - expected) <= Tolerance, qPrintable(near(actual, expected)));
}

void TestGradientEffects::gradientFromFileReachesBlend()
{
    // A blend read from a file, without any parameter change, is the one
    // the palette is built with.
    const QByteArray xml =
        "<EFFECT TYPE=\"2\" ID=\"130\" DURATION=\"4000\"><PARAMS NB=\"6\">"
        "<PARAM TYPE=\"4\" ID=\"1\"><COLORS NB=\"2\">"
        "<COLOR VAL=\"1/0/0/0/0/0/0/0/1/1/1/1/0/0/0/0/0/1\"/>"
        "<COLOR VAL=\"0/0/1/0/0/0/0/0/1/1/1/1/0/0/0/0/0/1\"/></COLORS></PARAM>"
        "<PARAM TYPE=\"2\" ID=\"2\" VAL=\"0\"/><PARAM TYPE=\"6\" ID=\"3\" VAL=\"0\"/>"
        "<PARAM TYPE=\"1\" ID=\"10\" VAL=\"0\"/><PARAM TYPE=\"0\" ID=\"11\" VAL=\"0\"/>"
        "<PARAM TYPE=\"1\" ID=\"12\" VAL=\"0\"/></PARAMS></EFFECT>";
    QXmlStreamReader reader(xml);
    QVERIFY(reader.readNextStartElement());
    CRainbowEffect e(colourEntry(2, 130));
    QVERIFY(e.load(reader));
    QVERIFY(waitReady(e));
    QCOMPARE(e.gradientParameter()->floatValue(), 0.0f);
    QCOMPARE(e.gradientBlend(), 0.0f);
    // Red then blue in hard steps: the first half of the strip is red.
    const QVexColor c = e.getVexColorAt(0, 20, 0);
    QCOMPARE(c.component(QVexColor::Red), 1.0f);
    QCOMPARE(c.component(QVexColor::Blue), 0.0f);
}

void TestGradientEffects::firstComputationNamesThePalette()
{
    // Fresh effects whose first computation is also the first palette:
    // the stops still name palette positions, not all position 0.
    CButterflyEffect butterfly(colourEntry(3, 23));
    butterfly.setDuration(100 * 40);
    CSpiralEffect spiral(colourEntry(3, 42));
    spiral.setDuration(100 * 40);
    QVERIFY(waitReady(butterfly));
    QVERIFY(waitReady(spiral));
    // Butterfly, "Gradient" 0.5: the peak of the wedge at 50 degrees.
    const QPoint peak = pixelAt(50, 30);
    QVERIFY(redAt(butterfly, 0, peak.x(), peak.y()) > 60000);
    // Spiral, frame 0, ring 20 straight up: turned 3 x 19 degrees.
    const QPoint up(50, 29);
    const double a = screenAngle(up.x(), up.y(), 50, 50) - 57.0;
    const int expected = position(a / 360.0);
    QVERIFY(std::abs(redAt(spiral, 0, up.x(), up.y()) - expected) <= 400);
}

ZEN_TEST_MAIN(TestGradientEffects)
#include "tst_GradientEffects.moc"
