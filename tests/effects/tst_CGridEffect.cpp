/*
 * Checks the grid effect's default parameters and the position and colour of its moving bars.
 * bars_data lists single pixels with the colour index expected there, and bars renders the effect
 * once per row and compares them. Unlit pixels next to the bars are listed too, so a bar that is
 * too wide or off by one fails.
 */
#include <QtTest>

#include "CGridEffect.h"
#include "ColourTestSupport.h"
#include "ZenTestMain.h"

class TestCGridEffect : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void bars_data();
    void bars();
};

void TestCGridEffect::defaults()
{
    CGridEffect e(colourEntry(3, 50));
    QCOMPARE(e.paletteParameter()->colors().size(), 5);
    QCOMPARE(e.paletteParameter()->colorMaxCount(), 5);
    QCOMPARE(e.sizeParameter()->intValue(), 1);
    QCOMPARE(e.sizeParameter()->intMax(), 5);
    QCOMPARE(e.widthParameter()->intValue(), 2);
    QCOMPARE(e.widthParameter()->id(), 11);
}

// Expected pixels are (x, y, colour index).
using Pixel = QVector<int>;

void TestCGridEffect::bars_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QList<Pixel>>("pixels");
    // 100 x 100, Width 2: g = 99 / 2 = 49, t = 1; 100 frames, half cycle 50.
    // Size 1: step 50, one set of bars at p = k x 49 / 50 mod 49.
    QTest::newRow("size 1, frame 0")
        << 1 << 0
        << QList<Pixel>{{0, 50, 1}, {1, 50, 0}, {99, 50, 1}, {98, 50, 0}, {50, 0, 1},
                        {50, 1, 0}, {50, 99, 1}, {50, 98, 0}, {50, 50, 0}};
    // At k = 10, p = 490 / 50 = 9 in whole numbers. The bar covers columns p - 1 and p, so 8 and
    // 9, and is mirrored to 99 - 9 = 90 and 99 - 8 = 91; rows follow the same pattern. At frame 0,
    // column p - 1 lies off the grid, which leaves only the edge lit.
    QTest::newRow("size 1, frame 10")
        << 1 << 10
        << QList<Pixel>{{7, 50, 0}, {8, 50, 1}, {9, 50, 1}, {10, 50, 0}, {89, 50, 0},
                        {90, 50, 1}, {91, 50, 1}, {92, 50, 0}, {50, 8, 1}, {50, 91, 1}, {50, 50, 0}};
    // Size 5: step 10, five sets at p = 0, 10, 20, 30, 40 in colours 1, 2, 3, 4, 1.
    QTest::newRow("size 5, frame 0")
        << 5 << 0
        << QList<Pixel>{{9, 50, 2},  {10, 50, 2}, {11, 50, 0}, {19, 50, 3}, {29, 50, 4},
                        {39, 50, 1}, {40, 50, 1}, {41, 50, 0}, {89, 50, 2}, {90, 50, 2},
                        {91, 50, 0}, {50, 10, 2}, {50, 20, 3}, {50, 70, 4}, {50, 50, 0}};
}

void TestCGridEffect::bars()
{
    QFETCH(int, size);
    QFETCH(int, frame);
    QFETCH(QList<Pixel>, pixels);
    CGridEffect e(colourEntry(3, 50));
    e.sizeParameter()->setInt(size);
    // 100 frames of 40 ms; the positions in bars_data assume this half cycle of 50, so changing
    // the duration invalidates them.
    e.setDuration(100 * 40);
    QVERIFY(waitReady(e));
    QReadLocker locker(&e.lock());
    // The red channel of layer 0 holds the palette index, not a colour, so it is compared directly
    // with the third number.
    for (const Pixel &p : pixels)
        QVERIFY2(rawPixel(e, frame, 0, p[0], p[1]).red() == p[2],
                 qPrintable(QStringLiteral("(%1, %2): %3").arg(p[0]).arg(p[1]).arg(rawPixel(e, frame, 0, p[0], p[1]).red())));
}

ZEN_TEST_MAIN(TestCGridEffect)
#include "tst_CGridEffect.moc"
