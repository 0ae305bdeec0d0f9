/*
 * Checks a container of image pointers addressed by frame and layer: resize() and setLayers()
 * shape it, setImage() fills a slot, and image() gives null for a slot that is empty or out of
 * range. The cases grow and shrink a set and compare raw pointers to show that surviving images
 * stay in place. setImage() takes ownership, so the tests delete nothing.
 */
#include <QtTest>

#include "ColorFrameSet.h"
#include "ZenTestMain.h"

class TestColorFrameSet : public QObject
{
    Q_OBJECT
private slots:
    void resizeKeepsExistingImages();
    void fewerLayersTrimEveryFrame();
    void outOfRangeIsHarmless();
};

void TestColorFrameSet::resizeKeepsExistingImages()
{
    ColorFrameSet set;
    QCOMPARE(set.layers(), 1);
    set.resize(2);
    QCOMPARE(set.frameCount(), 2);
    QCOMPARE(set.slotCount(1), 1);
    QVERIFY(!set.image(1, 0));
    auto *img = new QImage(4, 1, QImage::Format_RGBA64);
    set.setImage(1, 0, img);
    set.resize(5);
    QCOMPARE(set.image(1, 0), img);
    QVERIFY(!set.image(4, 0));
    set.resize(1);
    QCOMPARE(set.frameCount(), 1);
    QVERIFY(!set.image(1, 0));
}

void TestColorFrameSet::fewerLayersTrimEveryFrame()
{
    ColorFrameSet set;
    set.setLayers(3);
    set.resize(2);
    QCOMPARE(set.slotCount(0), 3);
    auto *kept = new QImage(2, 2, QImage::Format_RGBA64);
    set.setImage(0, 0, kept);
    set.setImage(0, 2, new QImage(2, 2, QImage::Format_RGBA64));
    set.shrinkTo(2, 1);
    QCOMPARE(set.slotCount(0), 1);
    QCOMPARE(set.slotCount(1), 1);
    QCOMPARE(set.image(0, 0), kept);
    // Despite its name shrinkTo() also grows: both frames go from one slot to four, the new ones
    // null.
    set.shrinkTo(2, 4);
    QCOMPARE(set.slotCount(1), 4);
    QVERIFY(!set.image(0, 3));
    // The frames go, but the layer count of 4 stays.
    set.clear();
    QCOMPARE(set.frameCount(), 0);
    QCOMPARE(set.layers(), 4);
}

void TestColorFrameSet::outOfRangeIsHarmless()
{
    ColorFrameSet set;
    set.resize(1);
    QVERIFY(!set.image(-1, 0));
    QVERIFY(!set.image(0, 1));
    QVERIFY(!set.image(3, 0));
    QCOMPARE(set.slotCount(7), 0);
    set.setImage(5, 0, new QImage(1, 1, QImage::Format_RGBA64)); // taken and freed
    set.setImage(0, 9, new QImage(1, 1, QImage::Format_RGBA64));
    QVERIFY(!set.image(0, 0));
}

ZEN_TEST_MAIN(TestColorFrameSet)
#include "tst_ColorFrameSet.moc"
