#include "QGraphicsViewPosition.h"
#include "ZenTestMain.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

const int kTile = 30;
const int kGap = 5;

// Within a type's tile on the chooser, in the view's viewport.
QPoint onTile(QGraphicsViewPosition &chooser, int type, QPoint offset = QPoint(kTile / 2, kTile / 2))
{
    const QPoint corner(((type - 1) % 4) * (kTile + kGap), ((type - 1) / 4) * (kTile + kGap));
    return chooser.mapFromScene(QPointF(corner + offset));
}

} // namespace

// The 4 x 4 chooser of a fill order.
class tst_QGraphicsViewPosition : public QObject
{
    Q_OBJECT

private slots:
    void startsOnTheFirstType()
    {
        QGraphicsViewPosition chooser(nullptr, true);
        QSignalSpy picked(&chooser, &QGraphicsViewPosition::calculatePosition);
        QCOMPARE(chooser.currentPosition(), 1);
        QCOMPARE(chooser.size(), QSize(4 * kTile + 3 * kGap, 4 * kTile + 3 * kGap));
        QCOMPARE(chooser.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(chooser.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        for (int type = 1; type <= 16; ++type) {
            QGraphicsPositionItem *tile = chooser.item(type);
            QVERIFY(tile);
            QCOMPARE(tile->pos(), QPointF(((type - 1) % 4) * (kTile + kGap), ((type - 1) / 4) * (kTile + kGap)));
            QCOMPARE(tile->boundingRect(), QRectF(0, 0, kTile, kTile));
            QCOMPARE(tile->isChecked(), type == 1);
            QCOMPARE(tile->colourIndex(), type == 1 ? 16 : 26);
        }
        QCOMPARE(picked.count(), 0);

        QGraphicsViewPosition bare(nullptr, false);
        QCOMPARE(bare.currentPosition(), 1);
        QVERIFY(!bare.item(1));
        QVERIFY(!bare.currentItem());
    }

    // A click on another tile picks its type and says so once; on the
    // picked tile or between tiles nothing happens.
    void clicksPickATile()
    {
        QGraphicsViewPosition chooser(nullptr, true);
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        QSignalSpy picked(&chooser, &QGraphicsViewPosition::calculatePosition);

        QTest::mouseClick(chooser.viewport(), Qt::LeftButton, Qt::NoModifier, onTile(chooser, 7));
        QCOMPARE(chooser.currentPosition(), 7);
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.first().first().toInt(), 7);
        QVERIFY(chooser.item(7)->isChecked());
        QVERIFY(!chooser.item(1)->isChecked());
        QCOMPARE(chooser.item(1)->colourIndex(), 26);

        // Pressed again, the picked tile keeps the pressed colour while it
        // stays checked.
        QTest::mouseClick(chooser.viewport(), Qt::LeftButton, Qt::NoModifier, onTile(chooser, 7, QPoint(1, 28)));
        QCOMPARE(picked.count(), 1);
        QVERIFY(chooser.item(7)->isChecked());
        QCOMPARE(chooser.item(7)->colourIndex(), 15);

        // The gap right of tile 12.
        QTest::mouseClick(chooser.viewport(), Qt::LeftButton, Qt::NoModifier,
                          onTile(chooser, 12, QPoint(kTile + 2, 10)));
        QCOMPARE(picked.count(), 1);
        QCOMPARE(chooser.currentPosition(), 7);

        QTest::mouseClick(chooser.viewport(), Qt::LeftButton, Qt::NoModifier, onTile(chooser, 16, QPoint(29, 29)));
        QCOMPARE(chooser.currentPosition(), 16);
        QCOMPARE(picked.last().first().toInt(), 16);
    }

    // The release decides: a press on one tile that ends over another
    // picks the second, and the first keeps the mark of the press.
    void releaseOverAnotherTilePicksIt()
    {
        QGraphicsViewPosition chooser(nullptr, true);
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        QSignalSpy picked(&chooser, &QGraphicsViewPosition::calculatePosition);

        QTest::mousePress(chooser.viewport(), Qt::LeftButton, Qt::NoModifier, onTile(chooser, 3));
        QTest::mouseMove(chooser.viewport(), onTile(chooser, 4));
        QTest::mouseRelease(chooser.viewport(), Qt::LeftButton, Qt::NoModifier, onTile(chooser, 4));
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.first().first().toInt(), 4);
        QCOMPARE(chooser.currentPosition(), 4);
        QVERIFY(!chooser.item(3)->isChecked());
        QCOMPARE(chooser.item(3)->colourIndex(), 15);
    }
};

ZEN_TEST_MAIN(tst_QGraphicsViewPosition)
#include "tst_QGraphicsViewPosition.moc"
