/*
 * Checks the bouncing-items colour effect through its parameters, its items and the pixels of its
 * frames. A typical case builds an effect, changes parameters, sets a duration, which starts a
 * computation at one frame per 40 ms, and calls waitReady before it looks at the result. Items and
 * frames are read under the effect's read lock, because a computation on another thread replaces
 * them. Collisions are checked without an effect, by calling the static collide on two bare items.
 */
#include <QtTest>

#include "CBounceEffect.h"
#include "ColourTestSupport.h"
#include "ZenTestMain.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

// Copies the shown images under the read lock, frame by frame and layer by layer, so that two
// computations can be compared after the lock is gone. A missing slot becomes a null image, which
// keeps the later images at their places in the list.
QVector<QImage> shownFrames(CBounceEffect &e)
{
    QReadLocker locker(&e.lock());
    QVector<QImage> images;
    const ColorFrameSet &set = e.displayFrames();
    for (int f = 0; f < set.frameCount(); ++f)
        for (int l = 0; l < set.slotCount(f); ++l)
            images << (set.image(f, l) ? *set.image(f, l) : QImage());
    return images;
}

// The red channel of an item's colour holds a palette index as a raw 16-bit number, not an amount
// of red.
quint16 itemIndex(const CBounceEffectItem *item)
{
    return item->color.rgba64().red();
}

} // namespace

class TestCBounceEffect : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void itemColoursCycleOverPalette();
    void layerPerItem();
    void pointsModeSwitchesVisibility();
    void recomputeRepeatsTheAnimation();
    void stillItemsSitWhereTheTablePutsThem();
    void collisionExchangesVelocities();
    void collisionOnTheSameSpot();
    void shapeOutsideListDrawsCircle();
};

void TestCBounceEffect::defaults()
{
    CBounceEffect e(colourEntry(3, 21));
    QCOMPARE(e.shapes().size(), 30);
    QCOMPARE(e.shapes().first().boundingRect(), QRectF(0, 0, 100, 100));
    QCOMPARE(e.shapeParameter()->pictures().size(), 30);
    QCOMPARE(e.itemParameter()->choices(), QStringList({"Shape", "Points"}));
    QCOMPARE(e.itemCountParameter()->intValue(), 6);
    QCOMPARE(e.itemSizeParameter()->intValue(), 40);
    QCOMPARE(e.speedParameter()->intValue(), 1);
    QCOMPARE(e.pointCountParameter()->intValue(), 3);
    QCOMPARE(e.collideParameter()->id(), 16);
    // One background layer plus one layer for each of the 6 items.
    QCOMPARE(e.layerCount(), 7);
    const QList<QVexColor> colors = e.paletteParameter()->colors();
    QCOMPARE(colors.size(), 7);
    QCOMPARE(colors.at(0), QVexColor::fromGlobalColor(Qt::black));
    QCOMPARE(colors.at(2), QVexColor::fromGlobalColor(Qt::yellow));
    QCOMPARE(colors.at(6), QVexColor::fromGlobalColor(Qt::magenta));

    e.setDuration(400);
    QVERIFY(waitReady(e));
    QReadLocker locker(&e.lock());
    QCOMPARE(e.items().size(), 6);
    for (int i = 0; i < 6; ++i) {
        // Index 0 is the background's, so item 0 starts at palette entry 1 and item 5 ends at
        // entry 6, the last of the seven.
        QCOMPARE(int(itemIndex(e.items().at(i))), i + 1);
        QCOMPARE(e.items().at(i)->size, 40);
        QCOMPARE(e.items().at(i)->sizeSquared, 1600);
    }
    QVERIFY(e.shapeParameter()->isVisible());
    QVERIFY(e.collideParameter()->isVisible());
    QVERIFY(!e.fillParameter()->isVisible());
}

void TestCBounceEffect::itemColoursCycleOverPalette()
{
    CBounceEffect e(colourEntry(3, 21));
    e.paletteParameter()->setColors({QVexColor::fromGlobalColor(Qt::black),
                                     QVexColor::fromGlobalColor(Qt::red),
                                     QVexColor::fromGlobalColor(Qt::blue)});
    e.itemCountParameter()->setInt(7);
    e.setDuration(200);
    QVERIFY(waitReady(e));
    QReadLocker locker(&e.lock());
    QVector<int> indices;
    for (const CBounceEffectItem *item : e.items())
        indices << itemIndex(item);
    // With three colours, entries 1 and 2 are left for the items, so item i gets 1 + i % 2: item 5
    // gets 2 and item 6 is back at 1.
    QCOMPARE(indices, QVector<int>({1, 2, 1, 2, 1, 2, 1}));
}

void TestCBounceEffect::layerPerItem()
{
    CBounceEffect e(colourEntry(3, 21));
    e.itemCountParameter()->setInt(20);
    e.setDuration(200);
    QVERIFY(waitReady(e));
    QReadLocker locker(&e.lock());
    // 200 ms at 40 ms a frame make 5 frames; 20 items and the background make 21 slots in each.
    QCOMPARE(e.displayFrames().frameCount(), 5);
    for (int f = 0; f < 5; ++f)
        QCOMPARE(e.displayFrames().slotCount(f), 21);
    // The background layer keeps its creation fill: colour 0 at full level.
    const QRgba64 bg = rawPixel(e, 2, 0, 50, 50);
    QCOMPARE(bg.red(), quint16(0));
    QCOMPARE(bg.green(), quint16(65535));
}

void TestCBounceEffect::pointsModeSwitchesVisibility()
{
    CBounceEffect e(colourEntry(3, 21));
    e.itemParameter()->setIndex(1);
    // No duration: no computation starts, so the corners are still where
    // the change placed them.
    e.finishCompute();
    QVERIFY(!e.isReady());
    QReadLocker locker(&e.lock());
    QVERIFY(!e.shapeParameter()->isVisible());
    QVERIFY(!e.collideParameter()->isVisible());
    QVERIFY(e.pointCountParameter()->isVisible());
    QVERIFY(e.fillParameter()->isVisible());
    QCOMPARE(e.items().size(), 6);
    // The mode decides the class of the items, so the change must have rebuilt them; the cast
    // gives null if plain items were left.
    const auto *linked = dynamic_cast<const CBounceEffectItemLinkedPoints *>(e.items().first());
    QVERIFY(linked);
    QCOMPARE(linked->points.size(), 3);
    // Corner k of item 0 takes its place from table entries 10 k and 10 k + 1.
    QCOMPARE(linked->points.at(1).x, 100.0 * e.randomFromTableA(10, 0, 1));
    QCOMPARE(linked->points.at(1).y, 100.0 * e.randomFromTableA(11, 0, 1));
    // The lock is released before the next change: a thread that holds a QReadWriteLock for
    // reading can't also take it for writing.
    locker.unlock();

    e.itemParameter()->setIndex(0);
    QVERIFY(e.shapeParameter()->isVisible());
    QVERIFY(e.collideParameter()->isVisible());
    QVERIFY(!e.pointCountParameter()->isVisible());
    QVERIFY(!e.fillParameter()->isVisible());
}

void TestCBounceEffect::recomputeRepeatsTheAnimation()
{
    CBounceEffect e(colourEntry(3, 21));
    e.collideParameter()->setBool(true);
    e.setDuration(1200);
    QVERIFY(waitReady(e));
    const QVector<QImage> first = shownFrames(e);
    // 1200 ms give 30 frames, each with 6 item layers and the background.
    QCOMPARE(first.size(), 30 * 7);
    e.speedParameter()->setInt(3);
    QVERIFY(waitReady(e));
    // Shows that the speed reaches the frames; without this, the last comparison would also pass
    // if changes of speed were ignored.
    QVERIFY(shownFrames(e) != first);
    e.speedParameter()->setInt(1);
    QVERIFY(waitReady(e));
    // Equal frames mean that a computation starts from the same positions and velocities, not from
    // where the previous one left the items.
    QVERIFY(shownFrames(e) == first);
}

void TestCBounceEffect::stillItemsSitWhereTheTablePutsThem()
{
    CBounceEffect e(colourEntry(3, 21));
    // Speed 0 keeps the item at its starting place in all frames, and a single item means that
    // layer 1 is the only one to look at.
    e.speedParameter()->setInt(0);
    e.itemCountParameter()->setInt(1);
    e.setDuration(200);
    QVERIFY(waitReady(e));
    const double x = 100.0 * e.randomFromTableA(0, 0, 1);
    const double y = 100.0 * e.randomFromTableA(1, 0, 1);
    // An item's x and y are the corner of its box, so the centre lies half the size, 20, further
    // on. A table value above 0.8 puts the centre at 100 or more, outside the picture, and the
    // checks at the centre are then left out.
    const int cx = int(x + 20.0);
    const int cy = int(y + 20.0);
    QReadLocker locker(&e.lock());
    for (int f = 0; f < 5; ++f) {
        if (cx < 100 && cy < 100) {
            const QRgba64 centre = rawPixel(e, f, 1, cx, cy);
            QCOMPARE(centre.red(), quint16(1));
            QCOMPARE(centre.green(), quint16(65535));
        }
        // Outside the circle of size 40: no light on the item's layer.
        const int ox = cx >= 50 ? 0 : 99;
        const int oy = cy >= 50 ? 0 : 99;
        QCOMPARE(rawPixel(e, f, 1, ox, oy).green(), quint16(0));
    }
    locker.unlock();
    // Where the item is, the red item shows over the black background.
    if (cx < 100 && cy < 100) {
        const QVexColor c = e.getVexColorAt(0, quint32(cx), quint32(cy));
        QCOMPARE(c.component(QVexColor::Red), 1.0f);
        QCOMPARE(c.component(QVexColor::Intensity), 1.0f);
    }
}

void TestCBounceEffect::collisionExchangesVelocities()
{
    CBounceEffectItem a;
    CBounceEffectItem b;
    a.size = b.size = 40;
    a.sizeSquared = b.sizeSquared = 1600;
    a.x = 0; a.y = 0; a.vx = 1; a.vy = 0;
    b.x = 10; b.y = 0; b.vx = -1; b.vy = 0;
    // dx -10, d2 100, dot 2 x -10 = -20, k = -0.2: equal masses swap.
    CBounceEffect::collide(a, b);
    QCOMPARE(a.vx, -1.0);
    QCOMPARE(b.vx, 1.0);
    QCOMPARE(a.vy, 0.0);
    // Moving apart now: nothing more happens.
    CBounceEffect::collide(a, b);
    // The velocity difference is now -2 and dx still -10, so the dot product is +20; its sign is
    // what tells items moving apart from items about to hit.
    QCOMPARE(a.vx, -1.0);
    QCOMPARE(b.vx, 1.0);
}

void TestCBounceEffect::collisionOnTheSameSpot()
{
    CBounceEffectItem a;
    CBounceEffectItem b;
    a.size = b.size = 40;
    a.sizeSquared = b.sizeSquared = 1600;
    a.x = b.x = 30; a.y = b.y = 30;
    a.vx = 1; a.vy = 0.5; b.vx = -1; b.vy = 2;
    // Here d2 is 0, and k is the dot product divided by d2, so there is no direction to push in
    // and both velocities must stay as they are.
    CBounceEffect::collide(a, b);
    QCOMPARE(a.vx, 1.0);
    QCOMPARE(a.vy, 0.5);
    QCOMPARE(b.vx, -1.0);
    QCOMPARE(b.vy, 2.0);
}

void TestCBounceEffect::shapeOutsideListDrawsCircle()
{
    QFile file(QStringLiteral(ZEN_TEST_DATA "/colour/bounce_shape_outside.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QXmlStreamReader reader(&file);
    // Puts the reader on the root element, where load expects to find it.
    QVERIFY(reader.readNextStartElement());
    CBounceEffect e(colourEntry(3, 21));
    QVERIFY(e.load(reader));
    QVERIFY(waitReady(e));
    QReadLocker locker(&e.lock());
    // Only 30 shapes exist, yet the index 45 is kept as read. The item falls back to a circle that
    // fills the 100 x 100 box, and the save below must write 45 again, so that loading and saving
    // doesn't alter the file.
    QCOMPARE(e.shapeParameter()->pictureIndex(), 45);
    QCOMPARE(e.items().size(), 2);
    QCOMPARE(e.items().first()->path.boundingRect(), QRectF(0, 0, 100, 100));
    QCOMPARE(int(itemIndex(e.items().at(1))), 2);
    locker.unlock();

    QByteArray saved;
    QXmlStreamWriter writer(&saved);
    e.save(writer);
    QVERIFY2(saved.contains("<PARAM TYPE=\"7\" ID=\"11\" VAL=\"45\"/>"), saved.constData());
}

ZEN_TEST_MAIN(TestCBounceEffect)
#include "tst_CBounceEffect.moc"
