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
        QCOMPARE(chooser.currentPosition(), 1);
        QCOMPARE(chooser.size(), QSize(4 * kTile + 3 * kGap, 4 * kTile + 3 * kGap));
        QCOMPARE(chooser.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(chooser.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

        QGraphicsViewPosition bare(nullptr, false);
        QCOMPARE(bare.currentPosition(), 1);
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

        QTest::mouseClick(chooser.viewport(), Qt::LeftButton, Qt::NoModifier, onTile(chooser, 7, QPoint(1, 28)));
        QCOMPARE(picked.count(), 1);

        // The gap right of tile 12.
        QTest::mouseClick(chooser.viewport(), Qt::LeftButton, Qt::NoModifier,
                          onTile(chooser, 12, QPoint(kTile + 2, 10)));
        QCOMPARE(picked.count(), 1);
        QCOMPARE(chooser.currentPosition(), 7);

        QTest::mouseClick(chooser.viewport(), Qt::LeftButton, Qt::NoModifier, onTile(chooser, 16, QPoint(29, 29)));
        QCOMPARE(chooser.currentPosition(), 16);
        QCOMPARE(picked.last().first().toInt(), 16);
    }
};

ZEN_TEST_MAIN(tst_QGraphicsViewPosition)
#include "tst_QGraphicsViewPosition.moc"
