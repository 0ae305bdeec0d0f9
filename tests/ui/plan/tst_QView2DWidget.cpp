/*
 * Checks the plan canvas apart from pointer input: view transform, zoom limits, grid, item lookup,
 * sorting, colours, repaints and tool tips. Most tests build a rig and a canvas, set a state and
 * read it back through getters or rendered pixels. The heavier paint tests draw the same state
 * twice, by the quick path and by a slower reference, and compare images; there the order of
 * paints, frames and changes decides which stored data is in use. Selection numbering and the
 * kept-grid switch are static members of the canvas class, so a test that changes them has to put
 * them back.
 */
#include <QtTest>

#include "CDmxFixtureData.h"
#include "CFixtureAddr.h"
#include "CShow.h"
#include "PlanTestRig.h"
#include "PaintCounter.h"
#include "QTMCView2DWidget.h"
#include "QView2DItemFixture.h"
#include "QView2DItemFixtureBeam.h"
#include "ZenTestMain.h"

#include <QHelpEvent>
#include <QToolTip>

namespace {

// Counts its paints, so that the canvas's culling shows.
class CountingFixtureItem : public QView2DItemFixtureV5
{
public:
    using QView2DItemFixtureV5::QView2DItemFixtureV5;
    // Counts before handing on to the real paint, so an item the canvas skips leaves the number
    // untouched while a painted one still looks as usual.
    void paint(QPainter *p) override
    {
        ++paints;
        QView2DItemFixtureV5::paint(p);
    }
    int paints = 0;
};

// The plainest item that reports itself as a mapping area; size and colours come from the test or
// from the canvas.
class AreaItem : public QView2DItem
{
public:
    using QView2DItem::QView2DItem;
    int type() const override { return ItemMapping; }
};


// What changes on the canvas between two paints.
enum CanvasChange {
    // Tables carry these values as int columns. A switch handles the ones its own table uses and
    // lets the rest fall to default, where nothing changes.
    Nothing,
    GridStyle,
    GridColor,
    GridInvalidated,
    BlindOn,
    BlindUnchanged,
    FixtureColor,
    SelectedColor,
    MappingColor,
    MappingFillColor,
    BandColor,
    BandFillColor,
    Background,
    ItemSelected,
    BeamSelected,
    BeamDeselected,
    ItemMoved,
    ItemTurned,
    ItemDisabled,
    SelectionCleared,
    Zoomed,
    Scrolled
};

// Works for fixture items and for beams alike, since fixtureOf() is asked in both cases; a fixture
// with three beams in the list shows its number three times. An empty list gives an empty string.
QString fixtureNumbers(const QList<QView2DItem *> &items)
{
    QStringList numbers;
    for (const QView2DItem *item : items)
        numbers << QString::number(QView2DWidget::fixtureOf(item)->index());
    return numbers.join(QLatin1Char(' '));
}

} // namespace

class TestQView2DWidget : public QObject
{
    Q_OBJECT

private:
    // Numbers by place:  5 1 9 / 3 7 2 / 8 4 6, 100 units apart; addresses
    // run against the numbers, and selection numbers are mixed.
    void fillGrid(QView2DWidget &canvas, PlanTestRig &rig)
    {
        // The numbers are listed by place, row by row. Position i = 5 holds fixture 2 at column 2,
        // row 1, which is (200, 100).
        const int numbers[9] = {5, 1, 9, 3, 7, 2, 8, 4, 6};
        // Indexed by fixture number, so entry 0 is unused. Fixture 2 has selection number 1,
        // fixture 3 has 2 and fixture 1 has 3, which gives the "2 3 1 ..." of the first row in
        // orders_data().
        const int selectionOrders[10] = {0, 3, 1, 2, 9, 8, 7, 4, 6, 5};
        for (int i = 0; i < 9; ++i) {
            CDmxFixture *f = rig.single(numbers[i]);
            // Fixture 9 gets address 10 and fixture 1 gets 90, so sorting by patch yields the
            // numbers backwards and cannot be mistaken for sorting by number.
            f->setAddress(CDmxAddr(quint16(10 * (10 - numbers[i])), 1));
            QView2DItem *item = placeFixture(canvas, f, QPoint(100 * (i % 3), 100 * (i / 3)));
            item->setSelectionOrder(selectionOrders[numbers[i]]);
        }
    }

private slots:
    void construction()
    {
        QTMCView2DWidget canvas;
        // modes() counts on this start: releasing the hand without having chosen a tool comes back
        // to it.
        QCOMPARE(canvas.mode(), int(QView2DWidget::ModeSelect));
        QCOMPARE(canvas.selectMode(), 0);
        QCOMPARE(canvas.gridStyle(), 2);
        QCOMPARE(canvas.gridSpacing(), 10);
        // The same value as Qt::gray, which the grid tests below use as their colour.
        QCOMPARE(canvas.gridColor(), QColor(0xA0, 0xA0, 0xA4));
        QCOMPARE(canvas.fixtureColor(), QColor(0x77, 0x77, 0x77));
        QCOMPARE(canvas.selectedColor(), QColor(0x2D, 0x8C, 0xEB));
        QCOMPARE(canvas.mappingColor(), QColor(0x80, 0x80, 0x80));
        QCOMPARE(canvas.mappingFillColor(), QColor(0xB8, 0x54, 0xE6, 100));
        QCOMPARE(canvas.bandColor(), QColor(0xB8, 0xE6, 0x54));
        QCOMPARE(canvas.bandFillColor(), QColor(0xCA, 0xE1, 0x98, 100));
        QCOMPARE(canvas.scale(), 1.0);
        QVERIFY(canvas.viewTransform().isIdentity());
        QVERIFY(canvas.hasMouseTracking());
        QCOMPARE(canvas.focusPolicy(), Qt::StrongFocus);
        QVERIFY(!canvas.acceptDrops());
        QVERIFY(!canvas.blind());
        QVERIFY(!canvas.snapToGrid());

        // As a mappable control it takes nothing and shows nothing.
        QCOMPARE(canvas.actionType(), QTMCView2DWidget::ControlKind);
        QCOMPARE(canvas.actionType(), 251);
        QVERIFY(canvas.actionTarget().valid);
        QCOMPARE(canvas.actionTarget().index, 0);
        canvas.setMappingValue(0.7f);
        QCOMPARE(canvas.mappingValue(), 0.0f);
        QVERIFY(canvas.overlayRect().isEmpty());
        QVERIFY(canvas.overlayChanged());
    }

    void modes_data()
    {
        // A step is a letter and a number: m sets the mode, p latches the hand with 1 and releases
        // it with 0. Steps are parted by single spaces and run from left to right on a new canvas.
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("latched");

        QTest::newRow("no tool") << "m0" << 0 << false;
        QTest::newRow("mapping") << "m3" << 3 << false;
        QTest::newRow("hand latched") << "p1" << 1 << true;
        QTest::newRow("hand released") << "p1 p0" << 2 << false;
        // While the hand is latched a chosen tool does not show yet; the mode stays 1. The choice
        // is kept and takes effect in the next row, once the hand is released.
        QTest::newRow("a tool chosen under the hand") << "p1 m3" << 1 << true;
        QTest::newRow("follows once released") << "p1 m3 p0" << 3 << false;
        // The second latch must not store the pan mode as the one to return to, or the release
        // would leave the canvas panning.
        QTest::newRow("latched twice") << "p1 p1 p0" << 2 << false;
        // Here the hand was already the chosen tool. Releasing the latch ends in select mode, not
        // back in the hand.
        QTest::newRow("hand tool, then latched") << "m1 p1 p0" << 2 << false;
    }

    void modes()
    {
        QFETCH(QString, steps);
        QFETCH(int, mode);
        QFETCH(bool, latched);

        QView2DWidget canvas;
        for (const QString &step : steps.split(QLatin1Char(' '))) {
            // What follows the letter is the value, so "m3" gives 3 and "p0" gives 0.
            const int value = step.mid(1).toInt();
            if (step.startsWith(QLatin1Char('m')))
                canvas.setMode(value);
            else
                canvas.setPanMode(value != 0);
        }
        QCOMPARE(canvas.mode(), mode);
        QCOMPARE(canvas.panLatched(), latched);
        // The cursor is checked for the hand and for the two pointer tools; a canvas without a
        // tool makes no claim about its cursor.
        if (mode == QView2DWidget::ModePan)
            QCOMPARE(canvas.cursor().shape(), Qt::OpenHandCursor);
        if (mode == QView2DWidget::ModeSelect || mode == QView2DWidget::ModeMapping)
            QCOMPARE(canvas.cursor().shape(), Qt::ArrowCursor);
    }

    void zoomBounds_data()
    {
        QTest::addColumn<double>("start");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<double>("expected");

        // The scale is held between 0.05 and 2.0.
        QTest::newRow("above the top") << 1.0 << "5" << 2.0;
        // The bottom limit and the zoom step are floats in the canvas. 0.05f as a double differs
        // from 0.05 by about 7e-10, more than QCOMPARE's relative tolerance, so the expected value
        // has to go through the same float.
        QTest::newRow("below the bottom") << 1.0 << "0.01" << double(0.05f);
        QTest::newRow("inside") << 1.0 << "0.5" << 0.5;
        // A step is added or taken away, not multiplied: 0.2 - 0.195 would be 0.005, which the
        // limit lifts to 0.05. At the top, 1.9 + 0.195 would be 2.095 and ends at 2.0.
        QTest::newRow("zoom out past the bottom") << 0.2 << "out" << double(0.05f);
        QTest::newRow("zoom out") << 1.0 << "out" << 1.0 - double(0.195f);
        QTest::newRow("zoom in") << 1.0 << "in" << 1.0 + double(0.195f);
        QTest::newRow("zoom in past the top") << 1.9 << "in" << 2.0;
    }

    void zoomBounds()
    {
        QFETCH(double, start);
        QFETCH(QString, operation);
        QFETCH(double, expected);

        QView2DWidget canvas;
        // Set before the spy is attached, so that the count below belongs to the operation alone.
        canvas.setScale(start);
        QSignalSpy scaled(&canvas, &QView2DWidget::scaledChanged);
        if (operation == QLatin1String("in"))
            canvas.zoomIn();
        else if (operation == QLatin1String("out"))
            canvas.zoomOut();
        else
            canvas.setScale(operation.toDouble());
        QCOMPARE(canvas.scale(), expected);
        QCOMPARE(scaled.count(), 1);
        // The signal carries the scale that was reached, not the one asked for: a request of 5
        // reports 2.0. The grid depends on the scale and is marked for rebuilding.
        QCOMPARE(scaled.first().first().toDouble(), expected);
        QVERIFY(canvas.gridDirty());
    }

    void relativeZoomKeepsItsAnchor_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<QPoint>("anchor");

        // The anchor is a plan point and need not lie on an item or inside the view, as (-40, 300)
        // shows.
        QTest::newRow("in") << 1.0 << 1.5 << QPoint(120, 45);
        QTest::newRow("out") << 0.8 << 0.3 << QPoint(-40, 300);
        // A request of 9 ends at 2.0. The anchor holds only if the shift is worked out with the
        // limited factor and not with 9.
        QTest::newRow("clamped") << 1.0 << 9.0 << QPoint(7, 7);
    }

    void relativeZoomKeepsItsAnchor()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QPoint, anchor);

        PlanTestRig rig;
        QView2DWidget canvas;
        // Two fixtures far apart put the centre of the items well away from the origin, so a zoom
        // that mixed up the frames would move the anchor.
        placeFixture(canvas, rig.single(1), QPoint(0, 0));
        placeFixture(canvas, rig.single(2), QPoint(500, 200));
        canvas.setTranslation(QPointF(33, -12));
        // Zooms first about a different point on top of a translation, so that the tested zoom
        // starts from a transform that already holds both.
        canvas.setScale(from, QPoint(250, 100));
        // The anchor's pixel before the zoom; the same plan point must land on it again
        // afterwards, within a thousandth of a pixel.
        const QPointF before = canvas.viewTransform().map(QPointF(anchor));
        canvas.setScale(to, anchor, true);
        const QPointF after = canvas.viewTransform().map(QPointF(anchor));
        QVERIFY2(qAbs(before.x() - after.x()) < 1e-3 && qAbs(before.y() - after.y()) < 1e-3,
                 qPrintable(QStringLiteral("(%1, %2) moved to (%3, %4)")
                                .arg(before.x()).arg(before.y()).arg(after.x()).arg(after.y())));
        QCOMPARE(canvas.scale(), qMin(to, 2.0));
        // The transform's own factor follows the scale.
        QVERIFY(qAbs(canvas.viewTransform().m11() - canvas.scale()) < 1e-6);
    }

    void zoomWithoutAnchor_data()
    {
        QTest::addColumn<bool>("withItems");
        QTest::addColumn<QPointF>("fixedPoint");

        // Without items there is no centre to zoom about, and the origin takes its place.
        QTest::newRow("empty canvas: about the origin") << false << QPointF(0, 0);
        // Two 30-unit squares at (100, 100) and (300, 200): the centre pixel
        // of units 100 to 329 and 100 to 229.
        QTest::newRow("about the items' centre") << true << QPointF(214, 164);
    }

    void zoomWithoutAnchor()
    {
        QFETCH(bool, withItems);
        QFETCH(QPointF, fixedPoint);

        PlanTestRig rig;
        QView2DWidget canvas;
        if (withItems) {
            placeFixture(canvas, rig.single(1), QPoint(100, 100));
            placeFixture(canvas, rig.single(2), QPoint(300, 200));
        } else {
            // Makes sure of the precondition of the empty row before the zoom relies on it.
            QVERIFY(canvas.itemsBoundingRect().isEmpty());
        }
        canvas.setScale(0.5);
        // The fixed point maps to itself, and a point 10 units to its right lands 5 pixels to its
        // right at scale 0.5. Together the two checks pin down both the centre and the factor.
        QCOMPARE(canvas.viewTransform().map(fixedPoint), fixedPoint);
        QCOMPARE(canvas.viewTransform().map(fixedPoint + QPointF(10, 0)), fixedPoint + QPointF(5, 0));
    }

    void translation()
    {
        QView2DWidget canvas;
        QSignalSpy translated(&canvas, &QView2DWidget::translatedChanged);
        canvas.setTranslation(QPointF(10, 20));
        // The second argument makes the shift relative: (10, 20) and (5, -5) add up to (15, 15).
        // Both calls report a change.
        canvas.setTranslation(QPointF(5, -5), true);
        QCOMPARE(canvas.translation(), QPointF(15, 15));
        QCOMPARE(translated.count(), 2);
        QCOMPARE(canvas.mapToPlan(QPoint(15, 15)), QPoint(0, 0));
        // An empty canvas zooms about the origin; scale first, then the
        // translation in pixels.
        canvas.setScale(2.0);
        // 10 units times 2 plus 15 pixels is 35. Had the translation been scaled as well, the
        // result would be 50. mapToPlan() has to undo the same steps in reverse.
        QCOMPARE(canvas.viewTransform().map(QPointF(10, 10)), QPointF(35, 35));
        QCOMPARE(canvas.mapToPlan(QPoint(35, 35)), QPoint(10, 10));
    }

    void resizeWhileHiddenKeepsTheCentre_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QPointF>("translation");

        // Half of the growth: (601 - 400) / 2 is 100.5 and (400 - 300) / 2 is 50. The odd width
        // shows that the half pixel is kept.
        QTest::newRow("hidden") << false << QPointF(100.5, 50);
        QTest::newRow("shown") << true << QPointF(0, 0);
    }

    void resizeWhileHiddenKeepsTheCentre()
    {
        QFETCH(bool, visible);
        QFETCH(QPointF, translation);

        QView2DWidget canvas;
        canvas.resize(400, 300);
        if (visible)
            canvas.show();
        // Attached after show(), so that events sent while the window opens are not counted.
        QSignalSpy translated(&canvas, &QView2DWidget::translatedChanged);
        // Qt holds a hidden widget's resizes back; a layout inside a window
        // that is not shown yet still sends them.
        QResizeEvent resize(QSize(601, 400), QSize(400, 300));
        // Sent directly to the canvas with the new size first and the old one second. The widget's
        // real size stays 400 x 300, so the shift has to come from the two sizes in the event.
        QCoreApplication::sendEvent(&canvas, &resize);
        QCOMPARE(canvas.translation(), translation);
        QCOMPARE(translated.count(), visible ? 0 : 1);
        // A new size needs a new grid, whether or not the view was shifted.
        QVERIFY(canvas.gridDirty());
    }

    void gridStep_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("step");
        QTest::addColumn<qreal>("pen");

        // The 10-unit step is multiplied by a whole number as the view shrinks, and the pen by the
        // same number. At 0.25 a step of 40 is 10 pixels and a pen of 4 is one pixel; at 0.05 it
        // takes 200 and 20 for the same look.
        QTest::newRow("0.25") << 0.25 << 40 << qreal(4);
        QTest::newRow("0.5") << 0.5 << 20 << qreal(2);
        // The factor stays 1 here, so lines come 7 pixels apart; the step is not stretched to a
        // full 10 pixels.
        QTest::newRow("0.7") << 0.7 << 10 << qreal(1);
        QTest::newRow("1") << 1.0 << 10 << qreal(1);
        QTest::newRow("2") << 2.0 << 10 << qreal(1);
        QTest::newRow("0.05") << 0.05 << 200 << qreal(20);
    }

    void gridStep()
    {
        QFETCH(double, scale);
        QFETCH(int, step);
        QFETCH(qreal, pen);

        QView2DWidget canvas;
        canvas.setScale(scale);
        QCOMPARE(canvas.gridStep(), step);
        QCOMPARE(canvas.gridLineWidth(), pen);
    }

    // Lines 10 units apart at scale 1: a line's pixel column carries the
    // grid colour, the column between two lines none.
    void gridLines()
    {
        QView2DWidget canvas;
        canvas.resize(200, 100);
        canvas.setGridStyle(1);
        canvas.setGridColor(Qt::red);
        // A line one unit wide at 50 covers 49.5 to 50.5. Half a pixel of shift makes that 50 to
        // 51, exactly pixel column 50, so the line shows in its full colour with no smoothing
        // across two columns.
        canvas.setTranslation(QPointF(0.5, 0.5));
        const QImage image = renderWidget(canvas);
        QVERIFY(!canvas.gridDirty());
        // (50, 57) lies on an upright line between two level ones, (55, 57) in the gap between
        // both kinds, and (55, 50) on a level line.
        QCOMPARE(image.pixelColor(50, 57), QColor(Qt::red));
        QCOMPARE(image.pixelColor(55, 57), QColor(Qt::black));
        QCOMPARE(image.pixelColor(55, 50), QColor(Qt::red));

        canvas.setGridStyle(0);
        // Changing the style leaves gridDirty() false, so the test invalidates the grid itself
        // before it expects the lines to be gone.
        QVERIFY(!canvas.gridDirty());
        canvas.invalidateGrid();
        QCOMPARE(renderWidget(canvas).pixelColor(50, 57), QColor(Qt::black));
    }

    // The grid of lines as the painter fills each line's band (the area its
    // square-capped stroke covers) over the range the view shows, against
    // the canvas's grid, which puts its rows together from one row and one
    // column.
    void gridLinesMatchTheirBands_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("translation");
        QTest::addColumn<QColor>("colour");

        const QColor gray(Qt::gray);
        // The translations are the cases: none puts line edges in the middle of pixels, fractions
        // spread them unevenly, and far shifts test large coordinates.
        QTest::newRow("1, whole pixels") << 1.0 << QPointF(0, 0) << gray;
        QTest::newRow("1, between pixels") << 1.0 << QPointF(3.3, -7.6) << gray;
        QTest::newRow("zoomed to fit a rig") << 0.48 << QPointF(17.25, 2.5) << gray;
        QTest::newRow("0.05: thick, ending at the edges") << 0.05 << QPointF(-40.7, 13.1) << gray;
        // At scale 2 the left edge shows plan x 2500 and the top edge plan y about -1500, so the
        // range below is worked out with large values of both signs.
        QTest::newRow("2, far from the origin") << 2.0 << QPointF(-5000.4, 3000.9) << gray;
        // With alpha 120 a crossing is blended twice, once by its level band and once by its
        // upright one. A grid put together from one row and one column has to show the same
        // doubled blend.
        QTest::newRow("see-through colour") << 0.7 << QPointF(1.5, 1.5) << QColor(40, 200, 90, 120);
    }

    void gridLinesMatchTheirBands()
    {
        QFETCH(double, scale);
        QFETCH(QPointF, translation);
        QFETCH(QColor, colour);

        QView2DWidget canvas;
        canvas.resize(301, 203);
        canvas.setGridStyle(1);
        canvas.setScale(scale);
        canvas.setTranslation(translation);
        canvas.setGridColor(colour);
        // Rendered on a transparent ground like the reference, so that alpha is compared as well
        // as colour.
        const QImage image = renderWidget(canvas, Qt::transparent);

        QImage bands(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        bands.fill(Qt::transparent);
        QPainter p(&bands);
        p.setRenderHint(QPainter::Antialiasing);
        // The bands are given in plan units and go through the canvas's own transform, so the two
        // images can differ only in how lines are laid.
        p.setTransform(canvas.viewTransform());
        const QPoint topLeft = canvas.mapToPlan(QPoint(0, 0));
        const QPoint bottomRight = canvas.mapToPlan(QPoint(canvas.width() - 1, canvas.height() - 1));
        // Integer division drops the fraction toward zero, and one more spacing is added as a
        // margin: 17 gives 0 and -17 gives -20. The loops count from this value, so when the step
        // is larger than 10, as 200 is at scale 0.05, it also decides which lines are drawn.
        const int x0 = (topLeft.x() / 10 - 1) * 10;
        const int x1 = (bottomRight.x() / 10 + 1) * 10;
        const int y0 = (topLeft.y() / 10 - 1) * 10;
        const int y1 = (bottomRight.y() / 10 + 1) * 10;
        const int step = canvas.gridStep();
        // Half a line's width on either side of its coordinate, and the same past both ends, as a
        // square cap reaches.
        const qreal half = canvas.gridLineWidth() / 2;
        for (int y = y0; y <= y1; y += step)
            p.fillRect(QRectF(QPointF(x0 - half, y - half), QPointF(x1 + half, y + half)), colour);
        // Upright bands go over the level ones, since with a see-through colour the crossings take
        // both layers.
        for (int x = x0; x <= x1; x += step)
            p.fillRect(QRectF(QPointF(x - half, y0 - half), QPointF(x + half, y1 + half)), colour);
        // The painter has to let go of the image before its pixels are read.
        p.end();

        int worst = 0;
        // pixelDifference() returns a text for the failure message and puts the largest difference
        // into worst.
        const QString where = pixelDifference(image, bands, worst);
        // Smoothed edges may round apart by a few levels.
        QVERIFY2(worst <= 3, qPrintable(where));
    }

    void gridRebuiltOnlyWhenDirty()
    {
        QView2DWidget canvas;
        canvas.resize(100, 100);
        renderWidget(canvas);
        QVERIFY(!canvas.gridDirty());
        renderWidget(canvas);
        QVERIFY(!canvas.gridDirty());
        // A single pixel of scrolling is enough to need a new grid. The render in between clears
        // the flag, so that the zoom after it is seen to set it by itself.
        canvas.setTranslation(QPointF(1, 0), true);
        QVERIFY(canvas.gridDirty());
        renderWidget(canvas);
        canvas.setScale(0.5);
        QVERIFY(canvas.gridDirty());
    }

    // At a fractional device ratio the grid's scaled pixels are kept once it
    // stands still and laid by hand: a paint (whole, or a part of it) shows
    // the pixels the painter lays in a whole paint, over a backdrop with
    // some see-through and some opaque grid pixels, wherever the widget
    // sits on the device; a moved or rebuilt grid is not laid from the old
    // pixels.
    void keptGridLaysAsThePainter_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<int>("style");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("change");
        // A part of the widget repainted alone, in widget pixels; null for
        // the whole.
        QTest::addColumn<QRect>("part");

        const QColor gray(Qt::gray);
        const QColor clear(40, 200, 90, 120);
        // At 100 / 96 a widget pixel is about 1.04 device pixels, so grid pixels fall on ever
        // changing fractions of device pixels. The offsets start the widget at yet other
        // fractions.
        QTest::newRow("100 dpi, lines") << 100.0 / 96.0 << QPoint() << 1 << 1.0 << gray << int(Nothing) << QRect();
        QTest::newRow("100 dpi, offset device") << 100.0 / 96.0 << QPoint(7, 3) << 1 << 0.48 << gray
                                                << int(Nothing) << QRect();
        QTest::newRow("100 dpi, see-through lines") << 100.0 / 96.0 << QPoint(5, 2) << 1 << 0.7 << clear
                                                    << int(Nothing) << QRect();
        QTest::newRow("100 dpi, thick lines zoomed out") << 100.0 / 96.0 << QPoint(3, 9) << 1 << 0.05 << gray
                                                         << int(Nothing) << QRect();
        QTest::newRow("100 dpi, points") << 100.0 / 96.0 << QPoint(1, 1) << 2 << 0.6 << clear << int(Nothing)
                                         << QRect();
        QTest::newRow("ratio 1.25") << 1.25 << QPoint(3, 3) << 1 << 0.6 << gray << int(Nothing) << QRect();
        QTest::newRow("ratio 1.5, points") << 1.5 << QPoint(2, 5) << 2 << 1.0 << gray << int(Nothing) << QRect();
        // In these three rows the grid stored by the first paints no longer fits when the checked
        // paint comes; laying it again would show the old place, scale or colour.
        QTest::newRow("scrolled by a fraction") << 100.0 / 96.0 << QPoint(5, 2) << 1 << 0.7 << gray
                                                << int(Scrolled) << QRect();
        QTest::newRow("zoomed") << 100.0 / 96.0 << QPoint(5, 2) << 1 << 0.7 << gray << int(Zoomed) << QRect();
        QTest::newRow("grid colour changed") << 100.0 / 96.0 << QPoint(5, 2) << 1 << 0.7 << gray
                                             << int(GridColor) << QRect();
        QTest::newRow("a part") << 100.0 / 96.0 << QPoint(5, 2) << 1 << 0.7 << clear << int(Nothing)
                                << QRect(33, 17, 61, 45);
        // Starts at the widget's left edge with no offset, so the part begins on the very first
        // device column.
        QTest::newRow("a part at the edge") << 100.0 / 96.0 << QPoint(0, 0) << 1 << 0.48 << gray << int(Nothing)
                                            << QRect(0, 90, 150, 30);
    }

    void keptGridLaysAsThePainter()
    {
        QFETCH(qreal, ratio);
        QFETCH(QPoint, offset);
        QFETCH(int, style);
        QFETCH(double, scale);
        QFETCH(QColor, colour);
        QFETCH(int, change);
        QFETCH(QRect, part);

        QView2DWidget canvas;
        canvas.resize(161, 121);
        canvas.setGridStyle(style);
        canvas.setScale(scale);
        canvas.setTranslation(QPointF(3.3, -7.6));
        canvas.setGridColor(colour);
        // A backdrop that shows how a see-through pixel was blended.
        QImage backdrop(qCeil((canvas.width() + offset.x()) * ratio), qCeil((canvas.height() + offset.y()) * ratio),
                        QImage::Format_ARGB32_Premultiplied);
        // Neighbouring pixels get different colours, so a grid blended twice, not at all or one
        // pixel off leaves a trace. On a plain ground such a slip could pass unseen.
        for (int y = 0; y < backdrop.height(); ++y) {
            for (int x = 0; x < backdrop.width(); ++x)
                backdrop.setPixel(x, y, qRgb(x * 3 % 256, y * 5 % 256, (x + y) % 256));
        }
        backdrop.setDevicePixelRatio(ratio);
        // Paints the canvas into a fresh copy of the backdrop. The DrawChildren flag without
        // DrawWindowBackground keeps Qt from filling the window background first, so the backdrop
        // shows through where the grid is see-through. An empty region stands for the whole
        // widget.
        const auto render = [&canvas, &backdrop, offset](const QRegion &region) {
            QImage image = backdrop.copy();
            image.setDevicePixelRatio(backdrop.devicePixelRatio());
            // A region's corner lands at the offset given.
            canvas.render(&image, offset + region.boundingRect().topLeft(), region, QWidget::DrawChildren);
            return image;
        };
        // Kept after the second paint that finds it standing still, laid
        // from the third.
        for (int i = 0; i < 3; ++i)
            render(QRegion());
        switch (change) {
        case Scrolled: canvas.setTranslation(QPointF(0.5, 0.25), true); break;
        // Goes by the row's scale, so 0.7 becomes 0.91 and stays inside the zoom limits.
        case Zoomed: canvas.setScale(scale * 1.3); break;
        case GridColor: canvas.setGridColor(QColor(200, 30, 30, 200)); break;
        default: break;
        }
        const QImage drawn = render(part.isNull() ? QRegion() : QRegion(part));
        // The reference comes from the same canvas in the same state, with the stored pixels
        // switched off. The switch is static and holds for other canvases too, so it is turned on
        // again right after the render, before any check could leave the function.
        QView2DWidget::setKeptGridEnabled(false);
        const QImage painted = render(QRegion());
        QView2DWidget::setKeptGridEnabled(true);
        // A part paint shows the whole paint's pixels inside the part and
        // leaves the backdrop outside; the device pixels its edges cut may
        // go either way.
        QImage expected = painted;
        if (!part.isNull()) {
            // The device pixels the part reaches, rounded outward. For the part (33, 17, 61, 45)
            // at offset (5, 2) and ratio 100 / 96, columns 39.6 to 103.1 become pixels 39 to 103.
            const QRect touched = QTransform::fromScale(ratio, ratio)
                                      .mapRect(QRectF(part.translated(offset)))
                                      .toAlignedRect();
            // One pixel in from each side are the pixels the part covers in full, 40 to 102 in the
            // same example; these must match the whole paint.
            const QRect inside = touched.adjusted(1, 1, -1, -1);
            expected = backdrop.copy();
            for (int y = touched.top(); y <= touched.bottom(); ++y) {
                for (int x = touched.left(); x <= touched.right(); ++x) {
                    // A cut edge pixel counts as painted if it equals the whole paint. Otherwise
                    // the backdrop stays expected, so a pixel that is neither of the two still
                    // fails.
                    if (inside.contains(x, y) || drawn.pixel(x, y) == painted.pixel(x, y))
                        expected.setPixel(x, y, painted.pixel(x, y));
                }
            }
        }
        int worst = 0;
        const QString difference = pixelDifference(drawn, expected, worst);
        // No tolerance here, unlike in the comparison with the bands: both paths must give the
        // very same pixels.
        QVERIFY2(worst == 0, qPrintable(difference));
        if (change != Nothing) {
            // Standing still again, it is kept anew.
            render(QRegion());
            // The whole sequence is run through after a change: the new grid is stored once it has
            // stood still, and then has to look like the reference painted above.
            const QImage again = render(QRegion());
            QVERIFY2(again == painted, qPrintable(pixelDifference(again, painted, worst)));
        }
    }

    void snapPoint_data()
    {
        QTest::addColumn<bool>("snap");
        QTest::addColumn<QPointF>("point");
        QTest::addColumn<QPoint>("expected");

        // Without snapping a point is still rounded to whole units: 14.6 gives 15 and -3.2 gives
        // -3.
        QTest::newRow("off") << false << QPointF(14.6, -3.2) << QPoint(15, -3);
        // With snapping each axis goes to the nearest multiple of 10: 1.46 spacings round to 1,
        // and -0.32 to 0.
        QTest::newRow("on") << true << QPointF(14.6, -3.2) << QPoint(10, 0);
        // Half way goes up on both axes: 1.5 spacings to 2 and 2.5 to 3.
        QTest::newRow("on, half way") << true << QPointF(15, 25) << QPoint(20, 30);
        // -1.6 spacings round to -2 and -2.4 also to -2, so the nearest line is taken on the
        // negative side as well, not the next one down.
        QTest::newRow("on, negative") << true << QPointF(-16, -24) << QPoint(-20, -20);
    }

    void snapPoint()
    {
        QFETCH(bool, snap);
        QFETCH(QPointF, point);
        QFETCH(QPoint, expected);

        QView2DWidget canvas;
        canvas.setSnapToGrid(snap);
        QCOMPARE(canvas.snapPoint(point), expected);
    }

    // Fixtures A and B cover the same place; A was added first.
    void itemAt_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("disabled");
        QTest::addColumn<QString>("expected");

        // Each letter in the first two columns names a fixture, so "AB" applies to both; the third
        // column is the one that must be found, or nothing.
        QTest::newRow("none selected: the first") << "" << "" << "A";
        QTest::newRow("the later one selected") << "B" << "" << "B";
        QTest::newRow("the first selected") << "A" << "" << "A";
        QTest::newRow("the first disabled") << "" << "A" << "B";
        // Being disabled outweighs being selected: B would win by its selection but is passed
        // over.
        QTest::newRow("a selected one disabled") << "B" << "B" << "A";
        QTest::newRow("both disabled") << "" << "AB" << "";
    }

    void itemAt()
    {
        QFETCH(QString, selected);
        QFETCH(QString, disabled);
        QFETCH(QString, expected);

        PlanTestRig rig;
        QView2DWidget canvas;
        // A covers 100 to 129 and B covers 110 to 139 on both axes, so the probe at (120, 120) is
        // inside both.
        QView2DItemFixtureV5 *a = placeFixture(canvas, rig.single(1), QPoint(100, 100));
        QView2DItemFixtureV5 *b = placeFixture(canvas, rig.single(2), QPoint(110, 110));
        for (QChar c : selected)
            (c == QLatin1Char('A') ? a : b)->setSelected(true);
        for (QChar c : disabled)
            (c == QLatin1Char('A') ? a : b)->setEnabled(false);

        QView2DItem *found = canvas.itemAt(QPoint(120, 120));
        // What is found is the beam under the point, not the fixture item around it, so the
        // expected fixture is turned into its first child. An empty name expects a null pointer.
        QView2DItem *want = expected.isEmpty() ? nullptr : (expected == QLatin1String("A") ? a : b)->children().first();
        QCOMPARE(found, want);
        // The cast gives both sides of QCOMPARE the same pointer type.
        QCOMPARE(canvas.itemAt(QPoint(300, 300)), static_cast<QView2DItem *>(nullptr));
    }

    void orders_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("numbers");

        QTest::newRow("1 selection number") << 1 << "2 3 1 7 9 8 6 5 4";
        // Follows the addresses from fillGrid(): fixture 9 at 10 comes first, fixture 1 at 90
        // last.
        QTest::newRow("2 patch") << 2 << "9 8 7 6 5 4 3 2 1";
        QTest::newRow("3 number") << 3 << "1 2 3 4 5 6 7 8 9";
        // Fixtures in the same column tie and are then ordered by number. The left column holds 5,
        // 3 and 8 from top to bottom and comes out as 3 5 8.
        QTest::newRow("4 left to right") << 4 << "3 5 8 1 4 7 2 6 9";
        // The same rule for rows: 5, 1 and 9 share the top row and come out as 1 5 9.
        QTest::newRow("5 top to bottom") << 5 << "1 5 9 2 3 7 4 6 8";
        QTest::newRow("6 rows down, right") << 6 << "5 1 9 3 7 2 8 4 6";
        // The four row orders read the plan as written in fillGrid(), with rows taken from the top
        // or the bottom and each row from the left or the right.
        QTest::newRow("7 rows up, right") << 7 << "8 4 6 3 7 2 5 1 9";
        QTest::newRow("8 rows down, left") << 8 << "9 1 5 2 7 3 6 4 8";
        QTest::newRow("9 rows up, left") << 9 << "6 4 8 2 7 3 9 1 5";
    }

    void orders()
    {
        QFETCH(int, order);
        QFETCH(QString, numbers);

        PlanTestRig rig;
        QView2DWidget canvas;
        fillGrid(canvas, rig);
        QCOMPARE(fixtureNumbers(canvas.sortedItems(order)), numbers);
        // Each fixture has one beam here, so beams must come in the same sequence as their
        // fixtures.
        QCOMPARE(fixtureNumbers(canvas.sortedBeams(order)), numbers);
    }

    // The order asked for last is remembered, but not past a change.
    void sortedOrderFollowsChanges()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        fillGrid(canvas, rig);
        QCOMPARE(fixtureNumbers(canvas.sortedItems(6)), QStringLiteral("5 1 9 3 7 2 8 4 6"));

        // Nothing changed: the list is handed back as it stands.
        canvas.sortedItems(6).swapItemsAt(0, 8);
        // The list comes back by reference, so the swap of its ends changed the remembered list
        // itself. Seeing the swap again proves that nothing was sorted anew.
        QCOMPARE(fixtureNumbers(canvas.sortedItems(6)), QStringLiteral("6 1 9 3 7 2 8 4 5"));

        // Fixture 5 moves to the bottom right.
        QView2DItem *five = canvas.sortedItems(3).at(4);
        // Makes order 6 the remembered one again, since the line above asked for order 3. Only
        // then would a move that fails to drop the remembered list hand back the old sequence.
        canvas.sortedItems(6);
        five->setPos(QPoint(300, 200));
        QCOMPARE(fixtureNumbers(canvas.sortedItems(6)), QStringLiteral("1 9 3 7 2 8 4 6 5"));

        // A fixture added at the top left comes first.
        placeFixture(canvas, rig.single(10), QPoint(-100, 0));
        // Adding an item must drop the remembered list too, or fixture 10 would be missing.
        QCOMPARE(fixtureNumbers(canvas.sortedItems(6)), QStringLiteral("10 1 9 3 7 2 8 4 6 5"));

        // A cleared canvas starts over.
        canvas.clear();
        placeFixture(canvas, rig.single(12), QPoint(0, 0));
        placeFixture(canvas, rig.single(13), QPoint(0, -50));
        // Fixture 13 lies 50 units higher, so it comes first although it was added second. None of
        // the fixtures from before the clear may turn up.
        QCOMPARE(fixtureNumbers(canvas.sortedItems(6)), QStringLiteral("13 12"));
    }

    void sortedBeamsOfManyBeamFixtures()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        // The fixture placed on the right has number 1 and is added first, so a result sorted by
        // number or by adding would put its beams in front.
        CDmxFixture *right = rig.fixture({QPointF(0, 0), QPointF(1, 0)}, 30, CFixture::Square, 1);
        CDmxFixture *left = rig.fixture({QPointF(0, 0), QPointF(1, 0), QPointF(2, 0)}, 30, CFixture::Square, 2);
        placeFixture(canvas, right, QPoint(200, 0));
        QView2DItem *leftItem = placeFixture(canvas, left, QPoint(0, 0));
        // One number for each beam: the three beams of the left fixture, then the two of the right
        // one.
        QCOMPARE(fixtureNumbers(canvas.sortedBeams(4)), QStringLiteral("2 2 2 1 1"));
        // Within a fixture the beams run left to right as well, so the third entry is the beam at
        // index 2.
        QCOMPARE(static_cast<QView2DItemFixtureBeam *>(canvas.sortedBeams(4).at(2))->beam(), left->beamAt(2));
        leftItem->setEnabled(false);
        // Disabling the fixture item leaves out its three beams here, while beamItems() goes on
        // holding all five.
        QCOMPARE(fixtureNumbers(canvas.sortedEnabledBeams(4)), QStringLiteral("1 1"));
        QCOMPARE(canvas.beamItems().size(), 5);
    }

    void itemsInPath_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("numbers");

        // The band takes the left two columns of the top two rows.
        QTest::newRow("walk") << 0 << "5 1 3 7";
        // An order that bands do not know falls back to the walk, which is the sequence in which
        // the fixtures were added.
        QTest::newRow("number is not a band order") << 3 << "5 1 3 7";
        QTest::newRow("left to right") << 4 << "3 5 1 7";
        // Of the four fixtures in the band the lower row comes first, from right to left: 7 3,
        // then 1 5.
        QTest::newRow("rows up, left") << 9 << "7 3 1 5";
    }

    void itemsInPath()
    {
        QFETCH(int, order);
        QFETCH(QString, numbers);

        PlanTestRig rig;
        QView2DWidget canvas;
        fillGrid(canvas, rig);
        QPainterPath band;
        // Covers -10 to 120. Fixtures at 100 reach to 129 and stick out, so being touched by the
        // band is enough; the third column and row start at 200 and stay outside.
        band.addRect(QRectF(-10, -10, 130, 130));
        QCOMPARE(fixtureNumbers(canvas.itemsInPath(band, order)), numbers);

        // The first entry in number order is fixture 1, one of the four in the band. Disabled, it
        // must no longer be taken. Numbers here have a single digit, so looking for the character
        // is enough.
        canvas.sortedItems(3).at(0)->setEnabled(false);
        QVERIFY(!fixtureNumbers(canvas.itemsInPath(band, order)).contains(QLatin1Char('1')));
    }

    void boundingRectangles()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        // With nothing selected the result is a null rectangle, not one at some item's place.
        QCOMPARE(canvas.selectionBoundingRect(), QRect());
        QView2DItem *a = placeFixture(canvas, rig.single(1), QPoint(10, 20));
        placeFixture(canvas, rig.single(2), QPoint(100, 50));
        // From 10 to 129 across and from 20 to 79 down: 100 + 30 - 10 is 120 and 50 + 30 - 20 is
        // 60.
        QCOMPARE(canvas.itemsBoundingRect(), QRect(10, 20, 120, 60));
        a->setSelected(true);
        QCOMPARE(canvas.selectionBoundingRect(), QRect(10, 20, 30, 30));
    }

    void visibilityAndCulling()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.resize(200, 100);
        // With the identity transform plan units equal pixels, so the positions below can be read
        // against the 200 x 100 view.
        QCOMPARE(canvas.viewTransform(), QTransform());
        auto *near = new CountingFixtureItem(rig.single(1), &canvas);
        // Covers 150 to 179 across, inside the view; the other fixture starts at 390, well past
        // its right edge.
        near->setPos(QPoint(150, 50));
        canvas.addFixtureItem(near);
        auto *far = new CountingFixtureItem(rig.single(2), &canvas);
        far->setPos(QPoint(390, 50));
        canvas.addFixtureItem(far);
        QVERIFY(canvas.isItemVisible(near));
        QVERIFY(!canvas.isItemVisible(far));
        renderWidget(canvas);
        // The far item is skipped before its paint is called, not merely clipped.
        QCOMPARE(near->paints, 1);
        QCOMPARE(far->paints, 0);

        // Selected, it is painted last, once.
        near->setSelected(true);
        renderWidget(canvas);
        // One paint more than before: the selected item moves to the end of the paint sequence and
        // must not also be painted at its old turn.
        QCOMPARE(near->paints, 2);

        // Shifts the view so that 390 shows at 140, while 150 lands at -100 and the near item ends
        // left of the edge. The two swap roles.
        canvas.setTranslation(QPointF(-250, 0));
        QVERIFY(canvas.isItemVisible(far));
        QVERIFY(!canvas.isItemVisible(near));
        renderWidget(canvas);
        QCOMPARE(far->paints, 1);
        // The frame leaves out its items outside the view too.
        QCOMPARE(near->paints, 2);
    }

    void clearAndClearSelection()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.setScale(0.5);
        canvas.setTranslation(QPointF(3, 4));
        QView2DItem *a = placeFixture(canvas, rig.fixture({QPointF(0, 0), QPointF(1, 0)}), QPoint(0, 0));
        placeFixture(canvas, rig.single(2), QPoint(100, 0));
        // The counter is static and shared by canvases. Moved off its start value here, so that
        // its return to 1 below is the work of clearSelection().
        QView2DWidget::nextSelectionOrder = 4;
        a->setSelected(true);
        // Selecting the fixture item selects both of its beams, while the list of selected items
        // holds the fixture once.
        QCOMPARE(canvas.selectedBeams().size(), 2);
        QCOMPARE(canvas.selectedItems(), QList<QView2DItem *>{a});

        canvas.clearSelection();
        QVERIFY(canvas.selectedBeams().isEmpty());
        QVERIFY(canvas.selectedItems().isEmpty());
        QVERIFY(!a->isSelected());
        QCOMPARE(QView2DWidget::nextSelectionOrder, 1);

        a->setSelected(true);
        // The item is selected again first, so clear() has a live selection to drop along with the
        // items.
        canvas.clear();
        QVERIFY(canvas.items().isEmpty());
        QVERIFY(canvas.fixtureItems().isEmpty());
        QVERIFY(canvas.beamItems().isEmpty());
        QVERIFY(canvas.selectedBeams().isEmpty());
        QVERIFY(canvas.selectedItems().isEmpty());
        QCOMPARE(QView2DWidget::nextSelectionOrder, 1);
        // Clearing takes away the items but not the view: zoom and scroll stay as they were.
        QCOMPARE(canvas.scale(), 0.5);
        QCOMPARE(canvas.translation(), QPointF(3, 4));
    }

    void mappingItems()
    {
        QView2DWidget canvas;
        // The colours are set before the area exists, so the area has to pick them up when it is
        // added.
        canvas.setMappingColor(Qt::white);
        canvas.setMappingFillColor(QColor(1, 2, 3, 4));
        auto *area = new AreaItem(&canvas);
        area->setSize(50, 40);
        canvas.addMappingItem(area);
        QCOMPARE(area->color(), QColor(Qt::white));
        // Selected areas get the same outline colour as the others.
        QCOMPARE(area->selectedColor(), QColor(Qt::white));
        QCOMPARE(area->fillColor(), QColor(1, 2, 3, 4));
        QCOMPARE(canvas.items().size(), 1);
        QCOMPARE(canvas.itemAt(QPoint(10, 10)), static_cast<QView2DItem *>(area));
        // The list comes back by reference, so the test can put the area in directly; removing the
        // areas must empty this list as well, or it would keep a pointer to a removed item.
        canvas.selectedMappingItems().append(area);
        canvas.removeMappingItems();
        QVERIFY(canvas.items().isEmpty());
        QVERIFY(canvas.mappingItems().isEmpty());
        QVERIFY(canvas.selectedMappingItems().isEmpty());
    }

    void colorsOfAddedItems()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.setFixtureColor(Qt::green);
        canvas.setSelectedColor(Qt::yellow);
        QView2DItem *item = placeFixture(canvas, rig.fixture({QPointF(0, 0), QPointF(1, 0)}), QPoint());
        // Colours reach the fixture item and, through it, its beams; both have to be set when the
        // item is added, since the canvas had them beforehand.
        QCOMPARE(item->color(), QColor(Qt::green));
        for (const QView2DItem *beam : item->children()) {
            QCOMPARE(beam->color(), QColor(Qt::green));
            QCOMPARE(beam->selectedColor(), QColor(Qt::yellow));
        }
    }

    void blind_data()
    {
        QTest::addColumn<bool>("blind");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void blind()
    {
        QFETCH(bool, blind);

        QView2DWidget canvas;
        canvas.resize(400, 300);
        // With a grid, the point at (10, 10) would lie on a crossing and need not be black.
        canvas.setGridStyle(0);
        canvas.setBlind(blind);
        const QImage image = renderWidget(canvas);
        // The word's baseline starts 80 pixels left of the right edge and 20
        // above the bottom.
        int marks = 0;
        // Searches rows 263 to 279, the 16 pixels above the baseline, and columns from 319 to the
        // right edge.
        for (int y = 300 - 1 - 20 - 16; y <= 300 - 1 - 20; ++y) {
            for (int x = 400 - 1 - 80; x < 400; ++x)
                marks += image.pixelColor(x, y) == QColor(0xEF, 0x53, 0x2E) ? 1 : 0;
        }
        // Smoothed edges of the letters have mixed colours and are not counted, so the test asks
        // for more than 20 exact matches, not for a certain number. With blind off the count must
        // stay at or below that.
        QCOMPARE(marks > 20, blind);
        QCOMPARE(image.pixelColor(10, 10), QColor(Qt::black));
    }

    // Nothing repaints the canvas on a timer: each change of what it shows
    // asks for its own paint, and a change to the same value asks for none.
    void changesRepaint_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("painted");
        QTest::newRow("nothing") << int(Nothing) << false;
        QTest::newRow("grid style") << int(GridStyle) << true;
        QTest::newRow("grid colour") << int(GridColor) << true;
        QTest::newRow("grid invalidated") << int(GridInvalidated) << true;
        QTest::newRow("blind on") << int(BlindOn) << true;
        QTest::newRow("blind unchanged") << int(BlindUnchanged) << false;
        QTest::newRow("fixture colour") << int(FixtureColor) << true;
        QTest::newRow("selected colour") << int(SelectedColor) << true;
        QTest::newRow("mapping colour") << int(MappingColor) << true;
        QTest::newRow("mapping fill colour") << int(MappingFillColor) << true;
        QTest::newRow("band colour") << int(BandColor) << true;
        QTest::newRow("band fill colour") << int(BandFillColor) << true;
        QTest::newRow("background") << int(Background) << true;
        QTest::newRow("fixture selected") << int(ItemSelected) << true;
        QTest::newRow("beam selected") << int(BeamSelected) << true;
        QTest::newRow("beam deselected") << int(BeamDeselected) << true;
        QTest::newRow("fixture moved") << int(ItemMoved) << true;
        QTest::newRow("fixture turned") << int(ItemTurned) << true;
        QTest::newRow("fixture disabled") << int(ItemDisabled) << true;
        QTest::newRow("selection cleared") << int(SelectionCleared) << true;
        QTest::newRow("zoomed") << int(Zoomed) << true;
        QTest::newRow("scrolled") << int(Scrolled) << true;
    }

    void changesRepaint()
    {
        QFETCH(int, change);
        QFETCH(bool, painted);
        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.resize(400, 300);
        QView2DItem *item = placeFixture(canvas, rig.fixture({QPointF(0, 0), QPointF(1, 0)}), QPoint(50, 50));
        QView2DItem *beam = item->children().at(1);
        // Selected before the canvas is shown, so that these changes have something to undo and
        // the paint for the selection itself is over before counting starts.
        if (change == BeamDeselected || change == SelectionCleared)
            beam->setSelected(true);
        canvas.show();
        // Waits for the window to appear and then works off what is still queued. Paints left from
        // opening would otherwise be counted as an answer to the change.
        QVERIFY(QTest::qWaitForWindowExposed(&canvas));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        PaintCounter counter(&canvas);
        switch (change) {
        // Switches to a style other than the present one, so that this is a real change whatever
        // the default is.
        case GridStyle: canvas.setGridStyle(canvas.gridStyle() == 1 ? 2 : 1); break;
        case GridColor: canvas.setGridColor(Qt::red); break;
        case GridInvalidated: canvas.invalidateGrid(); break;
        case BlindOn: canvas.setBlind(true); break;
        case BlindUnchanged: canvas.setBlind(canvas.blind()); break;
        case FixtureColor: canvas.setFixtureColor(Qt::green); break;
        case SelectedColor: canvas.setSelectedColor(Qt::yellow); break;
        case MappingColor: canvas.setMappingColor(Qt::cyan); break;
        case MappingFillColor: canvas.setMappingFillColor(Qt::magenta); break;
        case BandColor: canvas.setBandColor(Qt::blue); break;
        case BandFillColor: canvas.setBandFillColor(Qt::darkBlue); break;
        case Background: {
            QImage picture(40, 30, QImage::Format_ARGB32_Premultiplied);
            picture.fill(Qt::white);
            // The picture is local to this case, so its braces are needed: a switch may not jump
            // past the initialisation of a variable into a later case.
            canvas.setBackgroundImage(picture);
            break;
        }
        case ItemSelected: item->setSelected(true); break;
        case BeamSelected: beam->setSelected(true); break;
        case BeamDeselected: beam->setSelected(false); break;
        case ItemMoved: item->setPos(QPoint(120, 80)); break;
        case ItemTurned: item->setAngle(45.0); break;
        case ItemDisabled: item->setEnabled(false); break;
        case SelectionCleared: canvas.clearSelection(); break;
        case Zoomed: canvas.setScale(2.0); break;
        case Scrolled: canvas.setTranslation(QPointF(30, 20)); break;
        default: break;
        }
        // update() only posts a request, so the queue has to run before the counter can show a
        // paint.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Asks whether it painted, not how often, as Qt may merge several requests into one paint.
        QCOMPARE(counter.paints > 0, painted);
        // Nothing more to show: no further paint, however long it waits.
        counter.paints = 0;
        // A paint that asks for another one would keep the canvas busy for good; five more rounds
        // of the queue would show it.
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        QCOMPARE(counter.paints, 0);
    }

    // Zoomed out, beams show as patches of their colour, which the canvas
    // fills itself from where it worked out they land: the pixels are those
    // of the items' own paint, after a frame recoloured every beam and
    // whatever changed meanwhile (the change comes between the frame's
    // look for changed beams and the paint, as an edit during a show does).
    // The patches overlap their neighbours, so their order shows too.
    void plainBeamsPaintAsTheItems_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<QPoint>("offset");
        // Of the device's pixels to the widget's, as a screen of 100 dpi
        // gives them.
        QTest::addColumn<qreal>("ratio");
        // Columns are the change, the canvas's offset in the image and the device ratio. Offsets
        // move the patches to other device positions, fractional ratios give them uneven edges.
        QTest::newRow("a frame") << int(Nothing) << QPoint() << 1.0;
        QTest::newRow("a frame, offset device") << int(Nothing) << QPoint(7, 3) << 1.0;
        QTest::newRow("a frame, fractional ratio") << int(Nothing) << QPoint(5, 2) << 100.0 / 96.0;
        // The first beams cut by the image's edge, where nothing may be
        // written.
        QTest::newRow("a frame, cut by the image") << int(Nothing) << QPoint(-70, -58) << 1.0;
        QTest::newRow("a frame, cut by the image, fractional ratio") << int(Nothing) << QPoint(-69, -57)
                                                                       << 100.0 / 96.0;
        QTest::newRow("fixture selected") << int(ItemSelected) << QPoint() << 1.0;
        QTest::newRow("beam selected") << int(BeamSelected) << QPoint() << 1.0;
        QTest::newRow("beam deselected") << int(BeamDeselected) << QPoint() << 1.0;
        QTest::newRow("fixture moved") << int(ItemMoved) << QPoint() << 1.0;
        QTest::newRow("fixture moved, ratio 1.25") << int(ItemMoved) << QPoint(3, 3) << 1.25;
        QTest::newRow("fixture turned") << int(ItemTurned) << QPoint() << 1.0;
        QTest::newRow("fixture disabled") << int(ItemDisabled) << QPoint() << 1.0;
        QTest::newRow("zoomed in") << int(Zoomed) << QPoint() << 1.0;
        QTest::newRow("scrolled by a fraction") << int(Scrolled) << QPoint() << 1.0;
        QTest::newRow("scrolled, fractional ratio") << int(Scrolled) << QPoint() << 100.0 / 96.0;
        QTest::newRow("selection cleared") << int(SelectionCleared) << QPoint(1, 2) << 1.0;
    }

    void plainBeamsPaintAsTheItems()
    {
        QFETCH(int, change);
        QFETCH(QPoint, offset);
        QFETCH(qreal, ratio);
        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.resize(160, 120);
        // Singles of 30 units 25 apart, and panels of 2 x 2 beams.
        QList<QView2DItem *> items;
        // Six fixtures to a row. Those at 4, 9, 14 and 19 are panels, the other twenty have one
        // beam.
        for (int i = 0; i < 24; ++i) {
            const QList<QPointF> places = i % 5 == 4
                ? QList<QPointF>{QPointF(0, 0), QPointF(1, 0), QPointF(0, 1), QPointF(1, 1)}
                : QList<QPointF>{QPointF(0, 0)};
            items << placeFixture(canvas, rig.fixture(places, 30, CFixture::Square, i + 1),
                                  QPoint(25 * (i % 6), 25 * (i / 6)));
        }
        // Recolours the beams for frame n. Frames lie 31 degrees of hue apart, so a beam that
        // missed one keeps a visibly different colour. Plain colour and picture get the same
        // value, as the patch and the item's own paint must agree.
        const auto frame = [&rig](int n) {
            for (CDmxFixture *f : qAsConst(rig.fixtures)) {
                for (int b = 0; b < f->beamCount(); ++b) {
                    const QColor colour = QColor::fromHsv((f->index() * 47 + b * 90 + n * 31) % 360, 255, 255);
                    PlanTestRig::pictureBeam(f, b)->setPlainColor(colour);
                    PlanTestRig::pictureBeam(f, b)->setPicture(PlanTestRig::picture(colour));
                }
            }
        };
        // Fixture 9 is a panel, so it has a beam at index 2.
        QView2DItem *beam = items.at(9)->children().at(2);
        if (change == BeamDeselected || change == SelectionCleared) {
            beam->setSelected(true);
            // A whole fixture is selected besides the single beam, which gives clearSelection()
            // both kinds to undo.
            items.at(3)->setSelected(true);
        }
        // A 30-unit beam is 4.5 pixels wide at this scale, which makes for patches with edges
        // inside pixels.
        canvas.setScale(0.15);
        frame(0);
        const auto render = [&canvas, offset, ratio] {
            // A positive offset enlarges the image to make room for it. A negative one shrinks it:
            // (-70, -58) leaves 90 x 62, and the canvas starts outside the image.
            const QSize size = canvas.size() + QSize(offset.x(), offset.y());
            QImage image(qCeil(size.width() * ratio), qCeil(size.height() * ratio), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::black);
            canvas.render(&image, offset, QRegion(), QWidget::DrawChildren);
            return image;
        };
        // Paints once with the first colours, so the canvas holds worked-out places that the
        // change below must bring up to date.
        render();

        frame(1);
        // Looks for recoloured beams while the places are still the old ones; the change comes
        // after this, and the paint has to cope with both.
        canvas.updateChangedBeams();
        switch (change) {
        case ItemSelected: items.at(7)->setSelected(true); break;
        case BeamSelected: beam->setSelected(true); break;
        case BeamDeselected: beam->setSelected(false); break;
        // Fixture 8 moves by less than its own size, so it overlaps its neighbours differently
        // than before.
        case ItemMoved: items.at(8)->setPos(items.at(8)->pos() + QPoint(13, 6)); break;
        case ItemTurned: items.at(8)->setAngle(30.0); break;
        case ItemDisabled: items.at(8)->setEnabled(false); break;
        case SelectionCleared: canvas.clearSelection(); break;
        case Zoomed: canvas.setScale(1.0); break;
        case Scrolled: canvas.setTranslation(QPointF(0.5, 0.25), true); break;
        default: break;
        }
        // Renders the same state twice, with the patches the canvas fills itself and with the
        // items' own paint, and returns both images.
        const auto [drawn, itemsDrawn] = plainAndItemsDrawn(render);
        int worst = 0;
        const QString difference = pixelDifference(drawn, itemsDrawn, worst);
        QVERIFY2(worst == 0, qPrintable(difference));

        // Back on, the next frame paints from the entries worked out again.
        frame(2);
        canvas.updateChangedBeams();
        const auto [next, nextItems] = plainAndItemsDrawn(render);
        QVERIFY2(next == nextItems, qPrintable(pixelDifference(next, nextItems, worst)));
        // Frame 2 has other colours than frame 1, so equal pictures would mean that the canvas
        // painted a stale frame. The comparison above cannot tell, as both of its images could be
        // stale.
        QVERIFY(next != drawn);
    }

    // The plain beams' colours as the show's refresh left them, read from
    // its flat list by each beam's place there: whatever moved the places
    // between two frames (fixtures taken out, put back or added, the table
    // replaced), every patch shows its own beam's colour, as the items do.
    void plainBeamsPaintTheShowsColours_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("values only") << "values";
        QTest::newRow("a fixture taken out") << "out";
        QTest::newRow("taken out and put back") << "back";
        QTest::newRow("a fixture added") << "added";
        QTest::newRow("the table replaced") << "table";
    }

    void plainBeamsPaintTheShowsColours()
    {
        QFETCH(QString, change);
        PlanTestRig rig;
        // Declared before the canvas, so it is destroyed after it and the fixtures outlive the
        // items that show them.
        auto show = std::make_unique<CShow>();
        QView2DWidget canvas;
        canvas.resize(160, 120);
        const auto add = [&](int i) {
            const QList<QPointF> places = i % 5 == 4
                ? QList<QPointF>{QPointF(0, 0), QPointF(1, 0), QPointF(0, 1), QPointF(1, 1)}
                : QList<QPointF>{QPointF(0, 0)};
            CDmxFixture *f = rig.fixture(places, 30, CFixture::Square, i + 1);
            // Eight addresses apart, so each fixture has a start address of its own: 1, 9, 17 and
            // so on, up to 161 for the one added later.
            f->setAddress(CDmxAddr(quint16(1 + 8 * i), 1));
            // The rig made the fixture and lists it; from here on the show does. Taking it off the
            // first list keeps it from being held by both.
            rig.fixtures.removeOne(f);
            show->AddFixture(f);
            placeFixture(canvas, f, QPoint(25 * (i % 6), 25 * (i / 6)));
            for (CFixtureBeam *beam : f->beams())
                static_cast<PictureBeam *>(beam)->setPicture(PlanTestRig::picture(Qt::black));
        };
        for (int i = 0; i < 20; ++i)
            add(i);
        // Each beam its own grey, another every frame.
        const auto frame = [&](int n) {
            for (CFixture *f : show->GetFixtures()) {
                CDmxFixtureData *record = show->fixtureData().value(f);
                for (int b = 0; b < record->beamCount(); ++b)
                    record->beamState(b).dimmer = float((f->index() * 37 + b * 11 + n * 53) % 97 + 1) / 100.0f;
            }
            show->RenderFixtureBeams();
        };
        const auto render = [&canvas] {
            QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::black);
            canvas.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        canvas.setScale(0.15);
        frame(0);
        render();

        // The third fixture, so that others follow it in the show's list and move up when it is
        // taken out.
        CDmxFixture *taken = static_cast<CDmxFixture *>(show->GetFixtures().at(2));
        if (change == QLatin1String("out") || change == QLatin1String("back")) {
            // A full frame is rendered and painted without the fixture, so the canvas works with
            // the shifted places before the fixture comes back or the last frame is drawn.
            show->DeleteFixture(taken);
            frame(1);
            canvas.updateChangedBeams();
            render();
            if (change == QLatin1String("back"))
                show->AddFixture(taken);
            else
                rig.fixtures.append(taken);
        } else if (change == QLatin1String("added")) {
            add(20);
        } else if (change == QLatin1String("table")) {
            // The records are copied first, the old ones are freed and the copies take their
            // place. The values are the same but the old records are gone, so a pointer into them
            // kept from the frame before would no longer be valid.
            FixtureDataHash copy = copyFixtureDataHash(show->fixtureData());
            freeFixtureDataHash(show->fixtureData());
            show->fixtureData() = std::move(copy);
        }
        frame(2);
        // Has to come after the frame, as it picks up the colours the refresh has just left.
        canvas.updateChangedBeams();
        const auto [drawn, itemsDrawn] = plainAndItemsDrawn(render);
        int worst = 0;
        const QString difference = pixelDifference(drawn, itemsDrawn, worst);
        QVERIFY2(worst == 0, qPrintable(difference));
        // Takes the items away while the fixtures and their show still exist.
        canvas.clear();
    }

    void toolTips_data()
    {
        QTest::addColumn<int>("beams");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("text");

        // One beam covers 0 to 29, and its tip has no beam line because there is nothing to tell
        // apart.
        QTest::newRow("one beam") << 1 << QPoint(15, 15) << "#7.Par";
        // The four beams of 30 units stand in two rows. (45, 15) is in the second column of the
        // first row, index 1 counted from 0, and (45, 45) below it is index 3.
        QTest::newRow("second of four") << 4 << QPoint(45, 15) << "#7.Par\nBeam Index: 1";
        QTest::newRow("fourth of four") << 4 << QPoint(45, 45) << "#7.Par\nBeam Index: 3";
        QTest::newRow("nothing there") << 1 << QPoint(150, 150) << "";
    }

    void toolTips()
    {
        QFETCH(int, beams);
        QFETCH(QPoint, at);
        QFETCH(QString, text);

        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.resize(200, 200);
        canvas.show();
        QList<QPointF> places{QPointF(0, 0), QPointF(1, 0), QPointF(0, 1), QPointF(1, 1)};
        // Takes the first one or four of the places and gives the fixture number 7, which the tip
        // shows after the #.
        placeFixture(canvas, rig.fixture(places.mid(0, beams), 30, CFixture::Square, 7), QPoint(0, 0));

        QHelpEvent event(QEvent::ToolTip, at, canvas.mapToGlobal(at));
        QCoreApplication::sendEvent(&canvas, &event);
        // The event is accepted just when there is a tip to show, so over an empty place it must
        // stay unaccepted.
        QCOMPARE(event.isAccepted(), !text.isEmpty());
        // A hidden tip keeps its text a moment.
        if (!text.isEmpty())
            QCOMPARE(QToolTip::text(), text);
        QToolTip::hideText();
    }
};

ZEN_TEST_MAIN(TestQView2DWidget)
#include "tst_QView2DWidget.moc"
