/*
 * Checks the line effect's default parameters and the exact pixels of two of its frames. The
 * expected rows are built from the bar geometry rather than from the effect, then compared with
 * the raw red channel, where bar pair i is expected as i + 1 and background as 0.
 */
#include <QtTest>

#include "CLineEffect.h"
#include "ColourTestSupport.h"
#include "ZenTestMain.h"

class TestCLineEffect : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void bars_data();
    void bars();
};

void TestCLineEffect::defaults()
{
    CLineEffect e(colourEntry(3, 31));
    QCOMPARE(e.paletteParameter()->colors().size(), 9);
    QCOMPARE(e.paletteParameter()->colors().first(), QVexColor::fromQColor(QColor(0, 0, 0)));
    QCOMPARE(e.paletteParameter()->colors().at(7), QVexColor::fromQColor(QColor(139, 0, 255)));
    QCOMPARE(e.sizeParameter()->intValue(), 2);
    QCOMPARE(e.sizeParameter()->intMin(), 2);
    QCOMPARE(e.sizeParameter()->intMax(), 20);
}

void TestCLineEffect::bars_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<QVector<int>>("row");
    // 9 colours, Size 2, 100 wide: spacing (100 - 2) / 8 = 12, 8 bar pairs.
    // 100 frames, half cycle 50.
    QVector<int> frame0(100, 0);
    QVector<int> frame10(100, 0);
    for (int i = 0; i < 8; ++i) {
        // At frame 0 neighbouring pairs share a position and the later one wins: x = 12 is written
        // as 1, then as 2. The last pair ends at 97, so 98 and 99 stay 0.
        for (int x : {12 * i, 12 * i + 1, 12 * (i + 1), 12 * (i + 1) + 1})
            frame0[x] = i + 1;
        // d = (12 x 10 / 50) mod 12 = 2
        for (int x : {12 * i + 2, 12 * i + 3, 12 * (i + 1) - 2, 12 * (i + 1) - 1})
            frame10[x] = i + 1;
    }
    QTest::newRow("frame 0") << 0 << frame0;
    QTest::newRow("frame 10") << 10 << frame10;
}

void TestCLineEffect::bars()
{
    QFETCH(int, frame);
    QFETCH(QVector<int>, row);
    CLineEffect e(colourEntry(3, 31));
    // 40 per frame gives the 100 frames that the expected rows assume.
    e.setDuration(100 * 40);
    QVERIFY(waitReady(e));
    QReadLocker locker(&e.lock());
    // The same row must appear at the top, middle and bottom, since the bars span the full height.
    for (int y : {0, 37, 99})
        for (int x = 0; x < 100; ++x)
            QVERIFY2(rawPixel(e, frame, 0, x, y).red() == row.at(x),
                     qPrintable(QStringLiteral("x %1 y %2: %3").arg(x).arg(y).arg(rawPixel(e, frame, 0, x, y).red())));
}

ZEN_TEST_MAIN(TestCLineEffect)
#include "tst_CLineEffect.moc"
