/*
 * Checks how a QView2DWidget arranges its selected fixtures: aligning, distributing, spreading in
 * lines, a circle or a grid, applying given positions, laying out new fixtures and fitting the
 * view. The usual test places and selects fixtures, starts a spy on positionChanged, calls an
 * arranging method, then compares positions and counts signals. An arrangement is expected to
 * announce itself once, however many items it moves. The spy has to start after the placing, so
 * that its count covers the arranging alone.
 */
#include <QtTest>

#include "PlanTestRig.h"
#include "QView2DItemFixture.h"
#include "ZenTestMain.h"

#include <QSignalSpy>

namespace {

// Fixtures `size` wide at the given places, selected in that order.
QList<QView2DItem *> arrangeSelected(QView2DWidget &canvas, PlanTestRig &rig, const QList<QPoint> &places,
                                     int size = 30)
{
    // The list keeps the order of selection, so an index in a test is also the rank at which that
    // fixture was selected.
    QList<QView2DItem *> items;
    for (int i = 0; i < places.size(); ++i) {
        QView2DItem *item = placeFixture(canvas, rig.single(i + 1, QPoint(), size), places.at(i));
        item->setSelected(true);
        items << item;
    }
    return items;
}

QList<QPoint> arrangedPositions(const QList<QView2DItem *> &items)
{
    QList<QPoint> positions;
    for (const QView2DItem *item : items)
        positions << item->pos();
    return positions;
}

} // namespace

class TestQView2DArrange : public QObject
{
    Q_OBJECT

private slots:
    void align_data()
    {
        // The flags go in as int because a data row has to stream exactly the column's type.
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QList<QPoint>>("places");
        QTest::addColumn<QList<QPoint>>("expected");
        // Left alignment takes the smallest x and leaves y alone. For the right, QRect counts its
        // last unit in: 60 + 29 = 89, and 89 - 30 gives 59 rather than 60.
        QTest::newRow("left") << int(Qt::AlignLeft) << QList<QPoint>{{20, 0}, {50, 40}}
                              << QList<QPoint>{{20, 0}, {20, 40}};
        // The frame runs from 20 to 89.
        QTest::newRow("right") << int(Qt::AlignRight) << QList<QPoint>{{20, 0}, {60, 40}}
                               << QList<QPoint>{{59, 0}, {59, 40}};
        QTest::newRow("top") << int(Qt::AlignTop) << QList<QPoint>{{0, 20}, {40, 50}}
                             << QList<QPoint>{{0, 20}, {40, 20}};
        // Qt::AlignVCenter moves x here, not y. The frame 20 to 89 has its integer centre at 54,
        // and 54 - 15 = 39.
        QTest::newRow("vertical centre line") << int(Qt::AlignVCenter) << QList<QPoint>{{20, 0}, {60, 40}}
                                              << QList<QPoint>{{39, 0}, {39, 40}};
        // A flag that selects no alignment leaves the places as they are, yet align() expects one
        // signal for this row too.
        QTest::newRow("unknown flag") << int(Qt::AlignJustify) << QList<QPoint>{{20, 0}, {60, 40}}
                                      << QList<QPoint>{{20, 0}, {60, 40}};
    }

    void align()
    {
        QFETCH(int, alignment);
        QFETCH(QList<QPoint>, places);
        QFETCH(QList<QPoint>, expected);
        // Declared before the canvas and so destroyed after it, because the canvas items refer to
        // fixtures made through the rig.
        PlanTestRig rig;
        QView2DWidget canvas;
        const QList<QView2DItem *> items = arrangeSelected(canvas, rig, places);
        QSignalSpy moved(&canvas, &QView2DWidget::positionChanged);
        canvas.alignItems(alignment);
        QCOMPARE(arrangedPositions(items), expected);
        QCOMPARE(moved.count(), 1);
    }

    void alignNeedsTwo()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        const QList<QView2DItem *> items = arrangeSelected(canvas, rig, {{50, 0}});
        QSignalSpy moved(&canvas, &QView2DWidget::positionChanged);
        // With a single item selected neither call may send a signal.
        canvas.alignItems(Qt::AlignLeft);
        canvas.distributeItems(Qt::Horizontal);
        QCOMPARE(moved.count(), 0);
    }

    void distributeKeepsTheFirst()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        // Selected out of place order; the frame is 0..229, W - w = 200.
        const QList<QView2DItem *> items = arrangeSelected(canvas, rig, {{200, 0}, {0, 0}, {30, 50}});
        QSignalSpy moved(&canvas, &QView2DWidget::positionChanged);
        // Three items share the 200 in steps of 200 / 2 = 100. Those at 0 and 200 already hold the
        // ends, so only the one at 30 moves, to 100, and y is not touched.
        canvas.distributeItems(Qt::Horizontal);
        QCOMPARE(arrangedPositions(items), (QList<QPoint>{{200, 0}, {0, 0}, {100, 50}}));
        QCOMPARE(moved.count(), 1);
    }

    void lines()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        // Centred on x = 0: the frame runs from -60 to 59.
        const QList<QView2DItem *> items = arrangeSelected(canvas, rig, {{-60, 0}, {20, 0}, {-20, 30}}, 40);
        QSignalSpy moved(&canvas, &QView2DWidget::positionChanged);
        // The items line up by selection, not by place: the third, at -20 between the other two,
        // still goes last. The step of 50 is the width of 40 plus a gap of 10.
        canvas.spreadHorizontalLine();
        QCOMPARE(items[0]->pos().x(), -74);
        QCOMPARE(items[1]->pos().x(), -24);
        QCOMPARE(items[2]->pos().x(), 26);
        QCOMPARE(items[2]->pos().y(), items[0]->pos().y());
        QCOMPARE(moved.count(), 1);

        canvas.spreadVerticalLine();
        QCOMPARE(items[1]->pos().y() - items[0]->pos().y(), 50);
        QCOMPARE(items[1]->pos().x(), items[0]->pos().x());
        QCOMPARE(moved.count(), 2);
    }

    void circle()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        // 30 by 40 has a diagonal of 50; five of them make a radius of 39.
        QList<QView2DItem *> items;
        for (int i = 0; i < 5; ++i) {
            QView2DItem *item = placeFixture(canvas, rig.single(i + 1), QPoint(100 * i, 0));
            // The size has to be set before the spread, which takes the radius from it: 5 * 50 /
            // (2 * pi) = 39.8, cut to 39.
            item->setSize(30, 40);
            item->setSelected(true);
            items << item;
        }
        // Read before the spread, since moving the items changes this rectangle.
        const QPoint centre = canvas.selectionBoundingRect().center();
        canvas.spreadCircle();
        // Item 0 straight above the centre at 39, the others clockwise.
        const QPoint c0 = items[0]->center();
        QVERIFY2(qAbs(c0.x() - centre.x()) <= 1 && qAbs(c0.y() - (centre.y() - 39)) <= 1,
                 qPrintable(QStringLiteral("%1,%2").arg(c0.x()).arg(c0.y())));
        // Five items stand 72 degrees apart. Items 1 and 4, at 72 and 288 degrees, mirror each
        // other about the vertical axis and share a height; item 3, at 216, lies to the left.
        QVERIFY(items[1]->center().x() > centre.x());
        QVERIFY(items[3]->center().x() < centre.x());
        QCOMPARE(items[4]->center().y(), items[1]->center().y());
    }

    void matrix_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("columns");
        QTest::addColumn<int>("shownColumns");
        QTest::addColumn<int>("shownRows");
        // Without a positive column count the expected columns are the integer root of the count:
        // 7 gives 2 columns and, rounded up, 4 rows. Rows asked for alone change nothing: 5 items
        // with 2 rows still make 2 columns and 3 rows.
        QTest::newRow("seven automatic") << 7 << 0 << 0 << 2 << 4;
        QTest::newRow("rows without columns") << 5 << 2 << 0 << 2 << 3;
        QTest::newRow("columns without rows") << 5 << 0 << 3 << 3 << 2;
        QTest::newRow("negative columns") << 4 << 3 << -1 << 2 << 2;
    }

    void matrix()
    {
        QFETCH(int, count);
        QFETCH(int, rows);
        QFETCH(int, columns);
        QFETCH(int, shownColumns);
        QFETCH(int, shownRows);
        PlanTestRig rig;
        QView2DWidget canvas;
        QList<QPoint> places;
        // No two start places share an x or a y, so a shared one found later comes from the
        // spread.
        for (int i = 0; i < count; ++i)
            places << QPoint(37 * i, 11 * i);
        const QList<QView2DItem *> items = arrangeSelected(canvas, rig, places);
        QSignalSpy moved(&canvas, &QView2DWidget::positionChanged);
        canvas.spreadMatrix(rows, columns);
        QSet<int> xs;
        QSet<int> ys;
        for (const QView2DItem *item : items) {
            xs.insert(item->pos().x());
            ys.insert(item->pos().y());
        }
        QCOMPARE(xs.size(), shownColumns);
        QCOMPARE(ys.size(), shownRows);
        // Cells are 40 apart; the first row fills left to right.
        QCOMPARE(items[1]->pos() - items[0]->pos(), QPoint(40, 0));
        QCOMPARE(moved.count(), 1);
    }

    void applyPositionsNeedsAnEntryPerItem()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        const QList<QView2DItem *> items = arrangeSelected(canvas, rig, {{0, 0}, {40, 0}, {80, 0}, {120, 0}});
        QSignalSpy moved(&canvas, &QView2DWidget::positionChanged);
        // Three entries for four items: the call is refused as a whole, so not even the first
        // three move.
        QList<QPair<QPoint, int>> entries{{QPoint(5, 5), 90}, {QPoint(6, 6), 0}, {QPoint(7, 7), 0}};
        canvas.applyPositions(items, entries);
        QCOMPARE(arrangedPositions(items), (QList<QPoint>{{0, 0}, {40, 0}, {80, 0}, {120, 0}}));
        QCOMPARE(moved.count(), 0);
        entries.append({QPoint(8, 8), 45});
        // Given positions bypass the grid: with snapping on, 5, 6, 7 and 8 still come out
        // unchanged.
        canvas.setSnapToGrid(true);
        canvas.applyPositions(items, entries);
        QCOMPARE(arrangedPositions(items), (QList<QPoint>{{5, 5}, {6, 6}, {7, 7}, {8, 8}}));
        QCOMPARE(items[0]->angle(), 90.0);
        QCOMPARE(items[3]->angle(), 45.0);
        QCOMPARE(moved.count(), 1);
    }

    void newFixturesAreLaidOutAndFitted()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        // Set before the items are added, since adding also fits the view. Four rows of 30 with
        // gaps of 10 are 150 high, the full height of the canvas, and the fit goes below 1.
        canvas.resize(200, 150);
        QList<QView2DItem *> items;
        for (int i = 0; i < 12; ++i)
            items << new QView2DItemFixtureV5(rig.single(i + 1), &canvas);
        QSignalSpy moved(&canvas, &QView2DWidget::positionChanged);
        canvas.addFixtureItems(items);
        QCOMPARE(canvas.fixtureItems().size(), 12);
        QSet<int> xs;
        QSet<int> ys;
        for (QView2DItem *item : qAsConst(items)) {
            // The layout reaches the model too: each fixture stores the place its item got.
            QCOMPARE(QView2DWidget::fixtureOf(item)->position(), item->pos());
            xs.insert(item->pos().x());
            ys.insert(item->pos().y());
        }
        QCOMPARE(xs.size(), 3);
        QCOMPARE(ys.size(), 4);
        QCOMPARE(items[1]->pos() - items[0]->pos(), QPoint(40, 0));
        QCOMPARE(items[3]->pos() - items[0]->pos(), QPoint(0, 40));
        QVERIFY(canvas.scale() < 1.0);
        QCOMPARE(moved.count(), 1);
        // The whole plan is in view.
        const QRect shown = canvas.viewTransform().mapRect(canvas.itemsBoundingRect());
        QVERIFY2(canvas.rect().contains(shown), qPrintable(QStringLiteral("%1 %2 %3 %4")
                                                               .arg(shown.x())
                                                               .arg(shown.y())
                                                               .arg(shown.width())
                                                               .arg(shown.height())));

        // More go right of those already placed.
        const int right = canvas.itemsBoundingRect().right();
        QView2DItem *more = new QView2DItemFixtureV5(rig.single(13), &canvas);
        // The right edge was read before this call because the new item widens the bounds.
        canvas.addFixtureItems({more});
        QCOMPARE(more->pos().x(), right + 10);
    }

    void emptyFit()
    {
        QView2DWidget canvas;
        canvas.resize(300, 200);
        canvas.setScale(0.5);
        // With nothing to fit, the zoom of 0.5 gives way to 1 and the plan's origin goes to the
        // middle of the widget.
        canvas.zoomToFit();
        QCOMPARE(canvas.scale(), 1.0);
        QCOMPARE(canvas.viewTransform().map(QPoint(0, 0)), QPoint(150, 100));
    }
};

ZEN_TEST_MAIN(TestQView2DArrange)
#include "tst_QView2DArrange.moc"
