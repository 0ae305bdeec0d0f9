#include <QtTest>

#include "CKnightRiderEffect.h"
#include "ColourTestSupport.h"
#include "ZenTestMain.h"

namespace {

// Columns of row 0 lit on a layer of a shown frame.
QList<int> litColumns(CEffectColor &e, int frame, int layer)
{
    QReadLocker locker(&e.lock());
    QList<int> lit;
    for (int x = 0; x < int(e.gridWidth()); ++x)
        if (rawPixel(e, frame, layer, x, 0).green() > 0)
            lit << x;
    return lit;
}

int levelOf(double v)
{
    return qRound(v * 65535.0);
}

} // namespace

class TestCKnightRiderEffect : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void valueEffectIsBlackAndWhite();
    void geometry_data();
    void geometry();
    void oneWaySweep();
    void backAndForthSweep();
    void longerCycleHoldsWholeSweeps();
    void goingOutside_data();
    void goingOutside();
    void barsAndColours_data();
    void barsAndColours();
    void phasesOfMoreBars();
    void profile_data();
    void profile();
    void symmetryWidensSmallBars();
    void oddBarCentresOnBothEnds_data();
    void oddBarCentresOnBothEnds();
    void wideGridsKeepTheFrameCap_data();
    void wideGridsKeepTheFrameCap();
};

void TestCKnightRiderEffect::defaults()
{
    CKnightRiderEffect e(colourEntry(2, 131));
    const QStringList names{"Size", "One Way Only", "Fading", "Go Outside", "Gradient"};
    for (int i = 0; i < names.size(); ++i) {
        CEffectParameter *p = e.parameter(quint32(e.parameterCount() - 5 + i));
        QCOMPARE(p->name(), names.at(i));
        QCOMPARE(p->id(), 10 + i);
    }
    QCOMPARE(e.sizeParameter()->intValue(), 1);
    QCOMPARE(e.sizeParameter()->intMax(), 100);
    QVERIFY(!e.oneWayParameter()->boolValue());
    QVERIFY(e.fadingParameter()->boolValue());
    QVERIFY(!e.goOutsideParameter()->boolValue());
    QCOMPARE(e.gradientParameter()->intValue(), 50);
    const QList<QVexColor> colors = e.paletteParameter()->colors();
    QCOMPARE(colors.size(), 2);
    QCOMPARE(colors.at(0), QVexColor::fromQColor(QColor(0, 0, 0)));
    QCOMPARE(colors.at(1), QVexColor::fromQColor(QColor(255, 0, 0)));
    QCOMPARE(e.paletteParameter()->colorMaxCount(), 5);
    QCOMPARE(e.layerCount(), 2);
}

void TestCKnightRiderEffect::valueEffectIsBlackAndWhite()
{
    CKnightRiderEffect e(colourEntry(7, 631));
    QCOMPARE(e.paletteParameter()->name(), QStringLiteral("Values"));
    const QList<QVexColor> colors = e.paletteParameter()->colors();
    QCOMPARE(colors.size(), 2);
    QCOMPARE(colors.at(0), QVexColor::fromQColor(QColor(0, 0, 0)));
    QCOMPARE(colors.at(1), QVexColor::fromQColor(QColor(255, 255, 255)));
    e.oneWayParameter()->setBool(true);
    e.setDuration(125 * 40);
    QVERIFY(waitReady(e));
    // The bar reads as the white value, elsewhere the black one.
    QCOMPARE(e.levelAt(0, 0, 0), 1.0f);
    QCOMPARE(e.levelAt(0, 1, 0), 0.0f);
}

void TestCKnightRiderEffect::geometry_data()
{
    QTest::addColumn<bool>("oneWay");
    QTest::addColumn<bool>("outside");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("subSteps");
    QTest::addColumn<int>("profileLength");
    QTest::addColumn<int>("positions");
    QTest::addColumn<float>("offset");
    QTest::addColumn<int>("naturalSteps");
    QTest::addColumn<int>("frames");
    // A 100-pixel strip throughout.
    QTest::newRow("one way, 125") << true << false << 125 << 1 << 1 << 100 << 100 << 0.5f << 100 << 100;
    // One sub-step: the odd bar gets the last column as a position of its
    // own, or it would turn a column short of the edge.
    QTest::newRow("both ways, 125") << false << false << 125 << 1 << 1 << 100 << 100 << 0.5f << 200 << 200;
    QTest::newRow("one way outside, 125") << true << true << 125 << 1 << 1 << 100 << 101 << 0.0f << 101 << 101;
    QTest::newRow("both ways outside, 125") << false << true << 125 << 1 << 1 << 100 << 101 << 1.0f << 202 << 202;
    // 500 ticks: F div 2W = 2 sub-steps a column.
    QTest::newRow("one way, 500") << true << false << 500 << 1 << 2 << 200 << 200 << 1.0f << 100 << 200;
    // Size 2 (even): 100 positions; 750 div 200 = 3, odd, so 2 sub-steps.
    QTest::newRow("both ways, 750, size 2") << false << false << 750 << 2 << 2 << 202 << 200 << 1.0f << 200 << 400;
    // Longer than 30 s: the 750-frame cap holds.
    QTest::newRow("both ways, 1000, size 2") << false << false << 1000 << 2 << 2 << 202 << 200 << 1.0f << 200 << 400;
    QTest::newRow("both ways outside, 1000, size 5") << false << true << 1000 << 5 << 2 << 208 << 210 << 2.0f << 210 << 420;
}

void TestCKnightRiderEffect::geometry()
{
    QFETCH(bool, oneWay);
    QFETCH(bool, outside);
    QFETCH(int, ticks);
    QFETCH(int, size);
    QFETCH(int, subSteps);
    QFETCH(int, profileLength);
    QFETCH(int, positions);
    QFETCH(float, offset);
    QFETCH(int, naturalSteps);
    QFETCH(int, frames);
    CKnightRiderEffect e(colourEntry(2, 131));
    e.oneWayParameter()->setBool(oneWay);
    e.goOutsideParameter()->setBool(outside);
    e.sizeParameter()->setInt(size);
    e.setDuration(quint32(ticks) * 40);
    QVERIFY(waitReady(e));
    const ScannerState &s = e.scanner();
    QCOMPARE(s.subSteps, subSteps);
    QCOMPARE(s.profileLength, profileLength);
    QCOMPARE(s.profile.size(), profileLength);
    QCOMPARE(s.positions, positions);
    QCOMPARE(s.offset, offset);
    QCOMPARE(s.naturalSteps, naturalSteps);
    QCOMPARE(e.naturalStepCount(), naturalSteps);
    QCOMPARE(e.frameCount(), frames);
    QCOMPARE(s.bars.size(), 1);
    // The bar's cycle is the frame count: the frames hold whole sweeps.
    QCOMPARE(s.bars.first().cycle, frames);
    QReadLocker locker(&e.lock());
    QCOMPARE(e.displayFrames().frameCount(), frames);
}

void TestCKnightRiderEffect::oneWaySweep()
{
    CKnightRiderEffect e(colourEntry(2, 131));
    e.oneWayParameter()->setBool(true);
    e.setDuration(125 * 40);
    QVERIFY(waitReady(e));
    for (int frame : {0, 1, 37, 98, 99})
        QCOMPARE(litColumns(e, frame, 1), QList<int>{frame});
    QReadLocker locker(&e.lock());
    const QRgba64 bar = rawPixel(e, 37, 1, 37, 0);
    QCOMPARE(int(bar.red()), 1);
    QCOMPARE(int(bar.green()), 65535);
    // The background layer is the first colour at full level.
    QCOMPARE(int(rawPixel(e, 37, 0, 5, 0).red()), 0);
    QCOMPARE(int(rawPixel(e, 37, 0, 5, 0).green()), 65535);
}

void TestCKnightRiderEffect::backAndForthSweep()
{
    // 100 positions: out over columns 0..99 in frames 0..99, back in
    // frames 100..199.
    CKnightRiderEffect e(colourEntry(2, 131));
    e.setDuration(125 * 40);
    QVERIFY(waitReady(e));
    const QList<QPair<int, int>> rows{{0, 0}, {50, 50}, {99, 99}, {100, 99},
                                      {150, 49}, {198, 1}, {199, 0}};
    for (const auto &r : rows)
        QCOMPARE(litColumns(e, r.first, 1), QList<int>{r.second});
}

void TestCKnightRiderEffect::longerCycleHoldsWholeSweeps()
{
    // 500 ticks one way: two sub-steps a column, 200 frames, the bar moves
    // one column every second frame.
    CKnightRiderEffect e(colourEntry(2, 131));
    e.oneWayParameter()->setBool(true);
    e.fadingParameter()->setBool(false);
    e.setDuration(500 * 40);
    QVERIFY(waitReady(e));
    for (int frame : {0, 1, 2, 77, 199})
        QCOMPARE(litColumns(e, frame, 1), QList<int>{frame / 2});
}

void TestCKnightRiderEffect::goingOutside_data()
{
    QTest::addColumn<bool>("oneWay");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QList<int>>("lit");
    // Size 1 on 100 pixels: 101 positions, the bar enters from the left
    // edge (column d - 1) and, back and forth, returns at column 201 - d.
    QTest::newRow("one way, entering") << true << 0 << QList<int>{};
    QTest::newRow("one way, first column") << true << 1 << QList<int>{0};
    QTest::newRow("one way, last column") << true << 100 << QList<int>{99};
    QTest::newRow("both ways, out") << false << 50 << QList<int>{49};
    QTest::newRow("both ways, turning") << false << 101 << QList<int>{};
    QTest::newRow("both ways, back in") << false << 102 << QList<int>{99};
    QTest::newRow("both ways, leaving") << false << 201 << QList<int>{0};
}

void TestCKnightRiderEffect::goingOutside()
{
    QFETCH(bool, oneWay);
    QFETCH(int, frame);
    QFETCH(QList<int>, lit);
    CKnightRiderEffect e(colourEntry(2, 131));
    e.oneWayParameter()->setBool(oneWay);
    e.goOutsideParameter()->setBool(true);
    e.setDuration(125 * 40);
    QVERIFY(waitReady(e));
    QCOMPARE(litColumns(e, frame, 1), lit);
}

void TestCKnightRiderEffect::barsAndColours_data()
{
    QTest::addColumn<int>("colours");
    QTest::addColumn<bool>("oneWay");
    // Per bar: layer, colour index, lit column at frame 0.
    QTest::addColumn<QList<QVector<int>>>("bars");
    QTest::newRow("two colours") << 2 << true << QList<QVector<int>>{{1, 1, 0}};
    // One way, 100 frames: phases (99 x j) div 2 = 49 and 99.
    QTest::newRow("three colours, one way")
        << 3 << true << QList<QVector<int>>{{1, 2, 49}, {2, 1, 99}};
    // Back and forth, 200 frames: phases 100 (turned back at column 99) and 0.
    QTest::newRow("three colours, both ways")
        << 3 << false << QList<QVector<int>>{{1, 2, 99}, {2, 1, 0}};
}

void TestCKnightRiderEffect::barsAndColours()
{
    QFETCH(int, colours);
    QFETCH(bool, oneWay);
    QFETCH(QList<QVector<int>>, bars);
    CKnightRiderEffect e(colourEntry(2, 131));
    QList<QVexColor> palette{QVexColor::fromGlobalColor(Qt::black),
                             QVexColor::fromGlobalColor(Qt::red),
                             QVexColor::fromGlobalColor(Qt::blue)};
    e.paletteParameter()->setColors(palette.mid(0, colours));
    e.oneWayParameter()->setBool(oneWay);
    e.setDuration(125 * 40);
    QVERIFY(waitReady(e));
    QCOMPARE(e.layerCount(), colours);
    QCOMPARE(e.scanner().bars.size(), colours - 1);
    {
        QReadLocker locker(&e.lock());
        QCOMPARE(e.displayFrames().slotCount(0), colours);
    }
    for (const QVector<int> &bar : bars) {
        QCOMPARE(litColumns(e, 0, bar[0]), QList<int>{bar[2]});
        QReadLocker locker(&e.lock());
        QCOMPARE(int(rawPixel(e, 0, bar[0], bar[2], 0).red()), bar[1]);
    }
    // Crossing bars are merged: at frame 0 the palette colour of each bar
    // shows at its column.
    const QVexColor first = e.getVexColorAt(0, quint32(bars.first()[2]), 0);
    QCOMPARE(first.component(QVexColor::Red) + first.component(QVexColor::Blue), 1.0f);
}

void TestCKnightRiderEffect::phasesOfMoreBars()
{
    CKnightRiderEffect e(colourEntry(2, 131));
    QList<QVexColor> palette;
    for (int i = 0; i < 4; ++i)
        palette << QVexColor::fromQColor(QColor(i * 60, 0, 0));
    e.paletteParameter()->setColors(palette);
    e.setDuration(125 * 40);
    QVERIFY(waitReady(e));
    // Back and forth, A = 200, n = 4: (n - 1) div 2 = 1, so every bar
    // takes the second form: (2 - j) x 0.5 x 200 / 2 + 100.
    const QList<ScannerBar> &bars = e.scanner().bars;
    QCOMPARE(bars.size(), 3);
    QCOMPARE(bars.at(0).phase, 150.0f);
    QCOMPARE(bars.at(1).phase, 100.0f);
    QCOMPARE(bars.at(2).phase, 50.0f);
    QCOMPARE(int(bars.at(0).colour.rgba64().red()), 2);
    QCOMPARE(int(bars.at(1).colour.rgba64().red()), 3);
    QCOMPARE(int(bars.at(2).colour.rgba64().red()), 1);

    // One way with five colours: (99 x j) div 4.
    e.paletteParameter()->setColors(palette + QList<QVexColor>{palette.last()});
    e.oneWayParameter()->setBool(true);
    QVERIFY(waitReady(e));
    QList<float> phases;
    for (const ScannerBar &bar : e.scanner().bars)
        phases << bar.phase;
    QCOMPARE(phases, QList<float>({24.0f, 49.0f, 74.0f, 99.0f}));
}

void TestCKnightRiderEffect::profile_data()
{
    QTest::addColumn<bool>("fading");
    QTest::addColumn<int>("gradient");
    QTest::addColumn<QVector<double>>("levels");
    // Size 10, one sub-step: ten entries.
    QTest::newRow("no fading") << false << 50
                               << QVector<double>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    QTest::newRow("gradient 0") << true << 0
                                << QVector<double>{0, 1 / 9.0, 2 / 9.0, 3 / 9.0, 4 / 9.0,
                                                   5 / 9.0, 6 / 9.0, 7 / 9.0, 8 / 9.0, 1};
    QTest::newRow("gradient 50") << true << 50
                                 << QVector<double>{0, 0.25, 0.5, 0.75, 1, 1, 0.8, 0.6, 0.4, 0.2};
    QTest::newRow("gradient 100") << true << 100
                                  << QVector<double>{1, 1, 8 / 9.0, 7 / 9.0, 6 / 9.0, 5 / 9.0,
                                                     4 / 9.0, 3 / 9.0, 2 / 9.0, 1 / 9.0};
}

void TestCKnightRiderEffect::profile()
{
    QFETCH(bool, fading);
    QFETCH(int, gradient);
    QFETCH(QVector<double>, levels);
    CKnightRiderEffect e(colourEntry(2, 131));
    e.sizeParameter()->setInt(10);
    e.oneWayParameter()->setBool(true);
    e.fadingParameter()->setBool(fading);
    e.gradientParameter()->setInt(gradient);
    e.setDuration(125 * 40);
    QVERIFY(waitReady(e));
    const QVector<float> &profile = e.scanner().profile;
    QCOMPARE(profile.size(), 100);
    for (int i = 0; i < 100; ++i)
        QVERIFY(qAbs(double(profile.at(i)) - (i < 10 ? levels.at(i) : 0.0)) < 1e-6);
    // One way inside: at frame d, column i shows entry 9 + d - i, so the
    // bar's first entry leads at its right end. At frame 95 it wraps.
    QReadLocker locker(&e.lock());
    for (int frame : {0, 40, 95}) {
        for (int k = 0; k < 10; ++k) {
            const int column = (frame + 9 - k) % 100;
            const QRgba64 v = rawPixel(e, frame, 1, column, 0);
            QVERIFY2(qAbs(int(v.green()) - levelOf(levels.at(k))) <= 1,
                     qPrintable(QStringLiteral("frame %1, entry %2: %3").arg(frame).arg(k).arg(v.green())));
        }
        QCOMPARE(int(rawPixel(e, frame, 1, (frame + 10) % 100, 0).green()), 0);
        QCOMPARE(int(rawPixel(e, frame, 1, (frame + 99) % 100, 0).green()), 0);
    }
}

void TestCKnightRiderEffect::symmetryWidensSmallBars()
{
    CKnightRiderEffect e(colourEntry(2, 131));
    e.sizeParameter()->setInt(2);
    e.oneWayParameter()->setBool(true);
    e.goOutsideParameter()->setBool(true);
    e.fadingParameter()->setBool(false);
    QCOMPARE(e.naturalStepCount(), 102);
    e.transformParameter()->setIndex(1);
    e.setDuration(125 * 40);
    QVERIFY(waitReady(e));
    // Drawn three wide: W + 3 positions and three lit entries.
    QCOMPARE(e.naturalStepCount(), 103);
    QCOMPARE(e.scanner().bars.first().size, 3);
    int lit = 0;
    for (float level : e.scanner().profile)
        lit += level > 0.0f ? 1 : 0;
    QCOMPARE(lit, 3);
    // Size 4 stays 4.
    e.sizeParameter()->setInt(4);
    QVERIFY(waitReady(e));
    QCOMPARE(e.scanner().bars.first().size, 4);

    // On a mapping, "Horizontal symmetry" squeezes rows only, so the drawn
    // columns show: Size 2 is two columns wide, three under the symmetry.
    CKnightRiderEffect m(colourEntry(3, 31));
    m.sizeParameter()->setInt(2);
    m.oneWayParameter()->setBool(true);
    m.fadingParameter()->setBool(false);
    m.setDuration(125 * 40);
    QVERIFY(waitReady(m));
    QCOMPARE(litColumns(m, 0, 1), QList<int>({0, 1}));
    QCOMPARE(litColumns(m, 40, 1), QList<int>({40, 41}));
    m.transformParameter()->setIndex(2);
    QVERIFY(waitReady(m));
    QCOMPARE(litColumns(m, 0, 1), QList<int>({0, 1, 2}));
    QCOMPARE(litColumns(m, 40, 1), QList<int>({40, 41, 42}));
}


void TestCKnightRiderEffect::oddBarCentresOnBothEnds_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("ticks");
    // 125 ticks on 100 pixels give one sub-step, 500 ticks two.
    for (int size : {1, 3, 5}) {
        for (int ticks : {125, 500}) {
            const QByteArray tag = "size " + QByteArray::number(size) + ", " + QByteArray::number(ticks) + " ticks";
            QTest::newRow(tag.constData()) << size << ticks;
        }
    }
}

// Back and forth inside the strip, a bar of odd size has a middle column,
// and the sweep carries it onto the first and onto the last column.
void TestCKnightRiderEffect::oddBarCentresOnBothEnds()
{
    QFETCH(int, size);
    QFETCH(int, ticks);
    CKnightRiderEffect e(colourEntry(2, 131));
    e.sizeParameter()->setInt(size);
    e.fadingParameter()->setBool(false);
    e.setDuration(quint32(ticks) * 40);
    QVERIFY(waitReady(e));
    const int half = size / 2;
    QList<int> first;
    QList<int> last;
    for (int c = 0; c <= half; ++c) {
        first << c;
        last.prepend(99 - c);
    }
    bool atFirst = false;
    bool atLast = false;
    for (int frame = 0; frame < e.frameCount(); ++frame) {
        const QList<int> lit = litColumns(e, frame, 1);
        QVERIFY2(!lit.isEmpty(), qPrintable(QStringLiteral("frame %1 is dark").arg(frame)));
        atFirst = atFirst || lit == first;
        atLast = atLast || lit == last;
    }
    QVERIFY(atFirst);
    QVERIFY(atLast);
}

void TestCKnightRiderEffect::wideGridsKeepTheFrameCap_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("oneWay");
    QTest::addColumn<bool>("outside");
    QTest::addColumn<int>("stride");
    QTest::addColumn<int>("frames");
    // Out and back over 400 positions would take 800 frames: two positions
    // a frame, 0, 2, .. 398 and the last one, 399, each way.
    QTest::newRow("400, both ways") << 400 << false << false << 2 << 402;
    // 1000 + 1 positions going outside: three a frame.
    QTest::newRow("1000, both ways outside") << 1000 << false << true << 3 << 670;
    QTest::newRow("1000, one way") << 1000 << true << false << 2 << 500;
    QTest::newRow("1000, one way outside") << 1000 << true << true << 2 << 501;
    // Within the cap nothing changes: one position a frame.
    QTest::newRow("375, both ways") << 375 << false << false << 1 << 750;
}

// However wide the grid, a cycle holds at most the 750 frames a colour
// effect keeps, and still holds whole sweeps.
void TestCKnightRiderEffect::wideGridsKeepTheFrameCap()
{
    QFETCH(int, width);
    QFETCH(bool, oneWay);
    QFETCH(bool, outside);
    QFETCH(int, stride);
    QFETCH(int, frames);
    CKnightRiderEffect e(colourEntry(2, 131));
    e.setCount(quint32(width));
    e.oneWayParameter()->setBool(oneWay);
    e.goOutsideParameter()->setBool(outside);
    e.fadingParameter()->setBool(false);
    e.setDuration(750 * 40);
    QVERIFY(waitReady(e));
    QCOMPARE(int(e.gridWidth()), width);
    QCOMPARE(e.scanner().stride, stride);
    QCOMPARE(e.frameCount(), frames);
    QCOMPARE(e.scanner().bars.first().cycle, frames);
    {
        QReadLocker locker(&e.lock());
        QCOMPARE(e.displayFrames().frameCount(), frames);
    }
    if (oneWay || outside)
        return;
    // The bar reaches both ends and turns there.
    QCOMPARE(litColumns(e, 0, 1), QList<int>{0});
    QCOMPARE(litColumns(e, frames / 2 - 1, 1), QList<int>{width - 1});
    QCOMPARE(litColumns(e, frames / 2, 1), QList<int>{width - 1});
    QCOMPARE(litColumns(e, frames - 1, 1), QList<int>{0});
    QCOMPARE(litColumns(e, 1, 1), QList<int>{stride});
}

ZEN_TEST_MAIN(TestCKnightRiderEffect)
#include "tst_CKnightRiderEffect.moc"
