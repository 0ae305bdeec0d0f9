/*
 * Checks the sweep effect, in which each palette colour in turn is pushed out by the next one
 * growing in from an edge. The frames are divided evenly among the colours, and the place within a
 * colour's segment decides how many pixels the next colour covers. The tests wait until the effect
 * is ready and then compare colour indices on both sides of the expected edge, so the shades
 * themselves play no part.
 */
#include <QtTest>

#include "CSweepEffect.h"
#include "ColourTestSupport.h"
#include "ZenTestMain.h"

// Colour index painted at a pixel of a shown frame.
static int indexAt(CSweepEffect &e, int frame, int x, int y = 0)
{
    // The lock is held until the pixel's red channel, which carries the index, has been read, so a
    // computation cannot replace the frames meanwhile.
    QReadLocker locker(&e.lock());
    return rawPixel(e, frame, 0, x, y).red();
}

// Frame numbers in the tests are chosen from the segment length, frames / colours; a change to
// either needs new frame numbers and new edges.
class TestCSweepEffect : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void frame75OfEightColours();
    void moreColoursThanFrames();
    void directionChangeOnStrip_data();
    void directionChangeOnStrip();
    void directionChangeOnMapping();
};

void TestCSweepEffect::defaults()
{
    CSweepEffect e(colourEntry(2, 134));
    QCOMPARE(e.paletteParameter()->colors().size(), 8);
    QCOMPARE(e.directionChangeParameter()->name(), QStringLiteral("Direction Change"));
    QCOMPARE(e.directionChangeParameter()->id(), 10);
    QCOMPARE(e.directionChangeParameter()->boolValue(), false);
    QCOMPARE(e.naturalStepCount(), 8 * 100);
    CSweepEffect value(colourEntry(7, 625));
    QCOMPARE(value.paletteParameter()->name(), QStringLiteral("Values"));
}

void TestCSweepEffect::frame75OfEightColours()
{
    // 400 frames over 8 colours: segments of 50; frame 75 is halfway
    // through segment 1 (colour 1 now, colour 2 next).
    CSweepEffect e(colourEntry(3, 44));
    e.setDuration(400 * 40);
    QVERIFY(waitReady(e));
    // 25 of 50 frames into the segment, the next colour covers half of the 100 columns: 49 is its
    // last and 50 the first still old. Top, middle and bottom rows show that the edge is upright.
    for (int y : {0, 50, 99}) {
        QCOMPARE(indexAt(e, 75, 0, y), 2);
        QCOMPARE(indexAt(e, 75, 49, y), 2);
        QCOMPARE(indexAt(e, 75, 50, y), 1);
        QCOMPARE(indexAt(e, 75, 99, y), 1);
    }
    // Start of a segment: the current colour everywhere.
    QCOMPARE(indexAt(e, 50, 0, 0), 1);
    // The opposite corner as well: at 0 of 50 frames nothing has grown yet.
    QCOMPARE(indexAt(e, 50, 99, 99), 1);
}

void TestCSweepEffect::moreColoursThanFrames()
{
    CSweepEffect e(colourEntry(2, 134));
    QList<QVexColor> ten;
    for (int i = 0; i < 10; ++i)
        ten << QVexColor::fromQColor(QColor(i * 20, 0, 0));
    e.paletteParameter()->setColors(ten);
    e.setDuration(4 * 40);
    QVERIFY(waitReady(e));
    // Four frames cannot give ten colours a frame each. Every frame then shows one whole colour,
    // frame k colour k, and colours 4 to 9 do not appear.
    for (int k = 0; k < 4; ++k)
        for (int x : {0, 1, 50, 99})
            QCOMPARE(indexAt(e, k, x), k % 10);
}

void TestCSweepEffect::directionChangeOnStrip_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<int>("newColour");
    QTest::addColumn<int>("oldColour");
    QTest::addColumn<bool>("fromLeft");
    // 400 frames, 8 colours, segments of 50; 10 frames in: 20 pixels grown.
    QTest::newRow("after colour 0") << 10 << 1 << 0 << true;
    // Frame 60 is 10 frames into segment 1. The sides alternate, so colour 2 now enters from the
    // right, whereas without the direction change it enters from the left.
    QTest::newRow("after colour 1") << 60 << 2 << 1 << false;
    QTest::newRow("after colour 2") << 110 << 3 << 2 << true;
    QTest::newRow("after colour 3") << 160 << 4 << 3 << false;
}

void TestCSweepEffect::directionChangeOnStrip()
{
    QFETCH(int, frame);
    QFETCH(int, newColour);
    QFETCH(int, oldColour);
    QFETCH(bool, fromLeft);
    CSweepEffect e(colourEntry(2, 134));
    e.directionChangeParameter()->setBool(true);
    e.setDuration(400 * 40);
    QVERIFY(waitReady(e));
    for (int x = 0; x < 100; ++x) {
        // 10 of 50 frames cover 20 of 100 pixels: 0 to 19 from the left or 80 to 99 from the
        // right.
        const bool grown = fromLeft ? x < 20 : x >= 80;
        QCOMPARE(indexAt(e, frame, x), grown ? newColour : oldColour);
    }
}

void TestCSweepEffect::directionChangeOnMapping()
{
    // Colour 1 is current in segment 1: a quarter turn, the next colour
    // comes in from the top.
    CSweepEffect e(colourEntry(3, 44));
    e.directionChangeParameter()->setBool(true);
    e.setDuration(400 * 40);
    QVERIFY(waitReady(e));
    // Frame 60 gives 20 grown rows, so 19 is the last new row and 20 the first old one.
    QCOMPARE(indexAt(e, 60, 50, 10), 2);
    QCOMPARE(indexAt(e, 60, 50, 19), 2);
    QCOMPARE(indexAt(e, 60, 50, 20), 1);
    QCOMPARE(indexAt(e, 60, 50, 90), 1);
}

ZEN_TEST_MAIN(TestCSweepEffect)
#include "tst_CSweepEffect.moc"
