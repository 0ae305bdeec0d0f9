/*
 * Checks the items a plan canvas shows, a fixture and the beams that are its children: geometry,
 * moving, hit tests, selection, painting, labels, mouse and trigger mapping. A fixture item passes
 * position, angle and selection on to its beams, so tests look at both levels and at the model
 * fixture behind them. Painting is judged by rendering the canvas to an image and reading pixels.
 * A beam's label and its scaled picture come into being during a paint, so the number of renders
 * before a check matters. The selection counter and the picture cache switch are static and carry
 * over from test to test.
 */
#include <QtTest>

#include "CFixtureBeam.h"
#include "PlanTestRig.h"
#include "QTMCView2DWidget.h"
#include "QView2DItemFixture.h"
#include "QView2DItemFixtureBeam.h"
#include "ZenTestMain.h"

#include <QMouseEvent>
#include <QPixmap>
#include <QScopeGuard>

#include <climits>

// Lets the beam pointer travel in a QVariant, which is how a signal spy stores arguments and how
// value() reads them back.
Q_DECLARE_METATYPE(QView2DItemFixtureBeam *)

namespace {

// The cast is not checked: the item has to be a fixture, whose children are its beams, and i has
// to be within the list.
QView2DItemFixtureBeam *beamItem(QView2DItem *fixtureItem, int i)
{
    return static_cast<QView2DItemFixtureBeam *>(fixtureItem->children().at(i));
}

// Places count in cells, not in plan units, and run row by row. With cells of 30, beam 3 of the
// four stands at offset (30, 30).
const QList<QPointF> kFourCells{QPointF(0, 0), QPointF(1, 0), QPointF(0, 1), QPointF(1, 1)};
const QList<QPointF> kThreeInARow{QPointF(0, 0), QPointF(1, 0), QPointF(2, 0)};

} // namespace

class TestQView2DItem : public QObject
{
    Q_OBJECT

private:
    // Unites the pixels that are more than half opaque, so the faint fringe of smoothed strokes
    // does not widen the result. An image without such a pixel gives a null rectangle, and uniting
    // with a null rectangle returns the other one, so the first pixel needs no special case.
    static QRect inkBounds(const QImage &image)
    {
        QRect bounds;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y).alpha() > 128)
                    bounds |= QRect(x, y, 1, 1);
            }
        }
        return bounds;
    }

    // A picture of many colours: only a scaled copy saves scaling it.
    static QImage patterned(bool mirrored = false)
    {
        // Colours from qRgb are fully opaque, so the premultiplied format stores them unchanged.
        // The mirrored form has the same size and colours in another order, which makes it a
        // different picture.
        QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(mirrored ? 15 - x : x, y, qRgb(x * 16, y * 16, (x ^ y) * 16));
        }
        return image;
    }

    // On a device of that many pixels per unit, over black.
    static QImage renderAtRatio(QWidget &widget, int ratio)
    {
        if (ratio == 1)
            return renderWidget(widget);
        // The image holds ratio times the pixels while its device pixel ratio keeps the painter in
        // widget units: a canvas 160 wide at ratio 2 gives 320 pixels. A new QImage is
        // uninitialised and DrawChildren leaves out the window background, hence the black fill.
        QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::black);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // The canvas as painted with every picture scaled anew.
    static QImage renderUnscaled(QView2DWidget &canvas, int ratio = 1)
    {
        // The switch is static and acts on the beams of every canvas. The guard turns it on again
        // however the function is left; without it later tests would run with the cache off.
        QView2DItemFixtureBeam::setPictureCacheEnabled(false);
        auto restore = qScopeGuard([] { QView2DItemFixtureBeam::setPictureCacheEnabled(true); });
        return renderAtRatio(canvas, ratio);
    }

private slots:
    void setAngleWrapsOnce_data()
    {
        QTest::addColumn<double>("angle");
        QTest::addColumn<double>("expected");

        // At most one turn is added or taken away: 725 - 360 = 365 and -400 + 360 = -40 both stay
        // outside a single turn, and 360 is kept rather than made 0. Code that reads an angle
        // can't rely on 0 to 360.
        QTest::newRow("725") << 725.0 << 365.0;
        QTest::newRow("-30") << -30.0 << 330.0;
        QTest::newRow("360") << 360.0 << 360.0;
        QTest::newRow("0") << 0.0 << 0.0;
        QTest::newRow("-400") << -400.0 << -40.0;
        QTest::newRow("90.5") << 90.5 << 90.5;
    }

    void setAngleWrapsOnce()
    {
        QFETCH(double, angle);
        QFETCH(double, expected);

        QView2DItem item(nullptr);
        item.setAngle(angle);
        QCOMPARE(item.angle(), expected);
    }

    void fixtureGeometry_data()
    {
        QTest::addColumn<QList<QPointF>>("places");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("shape");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QRectF>("beamRect");

        // Two cells of 30 each way give 60 by 60. A rectangle is three times as wide as its size,
        // so a size of 20 gives 60 by 20. Without beams there is nothing to span and the rectangle
        // is null.
        QTest::newRow("four-beam matrix") << kFourCells << 30 << int(CFixture::Square) << QRectF(0, 0, 60, 60)
                                          << QRectF(0, 0, 30, 30);
        QTest::newRow("one-beam rectangle") << QList<QPointF>{QPointF(0, 0)} << 20 << int(CFixture::Rectangle)
                                            << QRectF(0, 0, 60, 20) << QRectF(0, 0, 60, 20);
        QTest::newRow("round") << QList<QPointF>{QPointF(0, 0)} << 10 << int(CFixture::Round)
                               << QRectF(0, 0, 10, 10) << QRectF(0, 0, 10, 10);
        QTest::newRow("no beams") << QList<QPointF>() << 30 << int(CFixture::Square) << QRectF() << QRectF();
    }

    void fixtureGeometry()
    {
        QFETCH(QList<QPointF>, places);
        QFETCH(int, size);
        QFETCH(int, shape);
        QFETCH(QRectF, rect);
        QFETCH(QRectF, beamRect);

        PlanTestRig rig;
        QView2DWidget canvas;
        CDmxFixture *fixture = rig.fixture(places, size, shape);
        QView2DItemFixtureV5 *item = placeFixture(canvas, fixture, QPoint(100, 200));
        QCOMPARE(item->type(), int(QView2DItem::ItemFixture));
        QCOMPARE(item->rect(), rect);
        QCOMPARE(item->children().size(), places.size());
        QCOMPARE(item->hasChildren(), !places.isEmpty());
        for (int i = 0; i < places.size(); ++i) {
            QView2DItemFixtureBeam *beam = beamItem(item, i);
            QCOMPARE(beam->type(), int(QView2DItem::ItemDefault));
            QCOMPARE(beam->rect(), beamRect);
            // QCOMPARE needs both values to be of one type, hence the casts to the base class here
            // and further down.
            QCOMPARE(beam->parentItem(), static_cast<QView2DItem *>(item));
            QCOMPARE(beam->beam(), fixture->beamAt(i));
            // A beam stands at its fixture's place plus its own offset.
            QCOMPARE(beam->pos(), QPoint(100, 200) + fixture->beamAt(i)->offset());
            // A beam reports the bounding rectangle of the whole fixture, not of its own cell,
            // even where there are four cells.
            QCOMPARE(beam->boundingRect(), item->boundingRect());
        }
        // A fixture without beams keeps its position but has no area, so a hit test at that very
        // point finds nothing.
        if (places.isEmpty()) {
            QCOMPARE(item->pos(), QPoint(100, 200));
            QCOMPARE(canvas.itemAt(QPoint(100, 200)), static_cast<QView2DItem *>(nullptr));
        }
    }

    void updateGeometryWithoutChildren()
    {
        QView2DItem item(nullptr);
        item.setPos(QPoint(40, 50));
        // With no children to measure, the update clears the rectangle and also gives up the
        // position (40, 50) for the origin.
        item.updateGeometry();
        QVERIFY(item.rect().isNull());
        QCOMPARE(item.pos(), QPoint(0, 0));
    }

    void movingTheFixtureMovesItsBeams()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        CDmxFixture *fixture = rig.fixture(kFourCells);
        QView2DItemFixtureV5 *item = placeFixture(canvas, fixture, QPoint(10, 10));
        // The beams' places are sums and follow by themselves: (300, -40) + (30, 30) = (330, -10)
        // for beam 3. The offset stored in the model stays as it was.
        item->setPos(QPoint(300, -40));
        QCOMPARE(beamItem(item, 3)->pos(), QPoint(330, -10));
        QCOMPARE(fixture->beamAt(3)->offset(), QPoint(30, 30));
        QCOMPARE(canvas.itemAt(QPoint(335, -5)), static_cast<QView2DItem *>(beamItem(item, 3)));

        // A beam moved inside its fixture writes the model's offset.
        beamItem(item, 3)->setPos(QPoint(40, 35));
        QCOMPARE(fixture->beamAt(3)->offset(), QPoint(40, 35));
        // On a beam, setPos() takes a place inside the fixture while pos() returns the place on
        // the plan: (300, -40) + (40, 35) = (340, -5). Writing back what pos() returned would
        // therefore shift the beam by the fixture's position.
        QCOMPARE(beamItem(item, 3)->pos(), QPoint(340, -5));
        // The outline is given inside the fixture, not on the plan, and lies one unit within the
        // cell on each side: 40 + 1, 35 + 1 and 30 - 2.
        QCOMPARE(beamItem(item, 3)->beamOutline().boundingRect(), QRectF(41, 36, 28, 28));
        // The last unit still inside: 340 + 29 and -5 + 29.
        QVERIFY(beamItem(item, 3)->contains(QPoint(369, 24)));
    }

    void turnedFixtureHitTests_data()
    {
        // At 90 degrees the rectangle covers x from 20 to 40 and y from -20 to 40. The point at x
        // = 5 drops out, while those at y = -15 and y = 35, outside the upright rectangle's 0 to
        // 20, come in.
        QTest::addColumn<double>("angle");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("inside");

        // A 60 by 20 rectangle at the origin turns about (30, 10).
        QTest::newRow("0, end") << 0.0 << QPoint(5, 10) << true;
        QTest::newRow("0, above") << 0.0 << QPoint(30, -15) << false;
        QTest::newRow("90, end gone") << 90.0 << QPoint(5, 10) << false;
        QTest::newRow("90, above") << 90.0 << QPoint(30, -15) << true;
        QTest::newRow("90, below") << 90.0 << QPoint(30, 35) << true;
    }

    void turnedFixtureHitTests()
    {
        QFETCH(double, angle);
        QFETCH(QPoint, point);
        QFETCH(bool, inside);

        PlanTestRig rig;
        QView2DWidget canvas;
        QView2DItemFixtureV5 *item = placeFixture(canvas, rig.fixture({QPointF(0, 0)}, 20, CFixture::Rectangle));
        item->setAngle(angle);
        QCOMPARE(item->contains(point), inside);
        QCOMPARE(beamItem(item, 0)->contains(point), inside);
        // A rectangle of one unit asks about the same point, so all three hit tests have to agree.
        QCOMPARE(item->intersects(QRect(point, QSize(1, 1))), inside);
    }

    void selectionNumbersTheBeams()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        QView2DItemFixtureV5 *item = placeFixture(canvas, rig.fixture(kThreeInARow));
        QView2DItemFixtureV5 *other = placeFixture(canvas, rig.single(2), QPoint(200, 0));
        // The counter keeps whatever earlier tests left in it, so it is set before its numbers are
        // compared.
        QView2DWidget::nextSelectionOrder = 5;
        item->setSelected(true);
        QCOMPARE(beamItem(item, 0)->selectionOrder(), 5);
        QCOMPARE(beamItem(item, 1)->selectionOrder(), 6);
        QCOMPARE(beamItem(item, 2)->selectionOrder(), 7);
        QCOMPARE(QView2DWidget::nextSelectionOrder, 8);
        QVERIFY(item->isSelected());
        // The beams are listed one by one in the order of their numbers, while selectedItems()
        // names their fixture once.
        QCOMPARE(canvas.selectedBeams(), item->children());
        QCOMPARE(canvas.selectedItems(), QList<QView2DItem *>{item});

        // Selected again, a beam keeps its number and its place.
        beamItem(item, 1)->setSelected(true);
        QCOMPARE(beamItem(item, 1)->selectionOrder(), 6);
        QCOMPARE(canvas.selectedBeams(), item->children());

        beamItem(other, 0)->setSelected(true);
        // The number is 8, not 9: selecting beam 1 a second time drew none from the counter.
        QCOMPARE(beamItem(other, 0)->selectionOrder(), 8);
        QCOMPARE(canvas.selectedItems(), (QList<QView2DItem *>{item, other}));

        // The fixture stays selected while one of its beams is.
        beamItem(item, 0)->setSelected(false);
        beamItem(item, 2)->setSelected(false);
        QCOMPARE(canvas.selectedItems(), (QList<QView2DItem *>{item, other}));
        beamItem(item, 1)->setSelected(false);
        // A fixture counts as selected through its beams. With the last of them deselected it
        // leaves selectedItems() without a call on the fixture itself.
        QVERIFY(!item->isSelected());
        QCOMPARE(canvas.selectedItems(), QList<QView2DItem *>{other});
        QCOMPARE(canvas.selectedBeams(), other->children());
    }

    void onlySelectableBeamsChange()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        QView2DItemFixtureV5 *item = placeFixture(canvas, rig.single());
        // An item starts out selectable and movable, so taking the first flag away leaves just the
        // second.
        beamItem(item, 0)->setFlag(QView2DItem::ItemIsSelectable, false);
        QCOMPARE(beamItem(item, 0)->flags(), int(QView2DItem::ItemIsMovable));
        // The fixture hands the request to its beams. Its only beam refuses, so the fixture does
        // not become selected either.
        item->setSelected(true);
        QVERIFY(!item->isSelected());
        QVERIFY(canvas.selectedBeams().isEmpty());
    }

    void disablingDeselects()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        QView2DItemFixtureV5 *item = placeFixture(canvas, rig.fixture(kFourCells));
        // Four beams take the numbers 1 to 4 and leave the counter at 5; disabling deselects four
        // and brings it to 9. Numbers given out later may thus have gaps, and only their order
        // carries meaning.
        QView2DWidget::nextSelectionOrder = 1;
        item->setSelected(true);
        item->setEnabled(false);
        QVERIFY(!item->isEnabled());
        QVERIFY(!item->isSelected());
        for (const QView2DItem *beam : item->children())
            QVERIFY(!beam->isSelected());
        QVERIFY(canvas.selectedBeams().isEmpty());
        QVERIFY(canvas.selectedItems().isEmpty());
        // Each deselected beam advanced the counter.
        QCOMPARE(QView2DWidget::nextSelectionOrder, 9);
    }

    void disabledFixturesPaintFaintly()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.resize(100, 100);
        // Without a grid, the alpha read at (35, 35) comes from the beam alone.
        canvas.setGridStyle(0);
        CDmxFixture *fixture = rig.single();
        PlanTestRig::pictureBeam(fixture, 0)->setPicture(PlanTestRig::picture(Qt::white));
        QView2DItemFixtureV5 *item = placeFixture(canvas, fixture, QPoint(20, 20));
        QCOMPARE(renderWidget(canvas, Qt::transparent).pixelColor(35, 35), QColor(Qt::white));
        item->setEnabled(false);
        // Rendered over transparent, because over an opaque ground the alpha would be 255 whatever
        // was painted. Two layers at 30 % let 0.7 * 0.7 = 0.49 through, which leaves 0.51 * 255 =
        // 130.
        const QColor faint = renderWidget(canvas, Qt::transparent).pixelColor(35, 35);
        // The black ground and the picture over it, each at 30 %.
        QVERIFY2(qAbs(faint.alpha() - 130) <= 3, qPrintable(QString::number(faint.alpha())));
    }

    void penWidths_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<int>("width");

        // The widths fit 4 / scale, cut to an integer and held at 6: 4 / 1.5 = 2.67 gives 2, and 4
        // / 0.5 = 8 gives 6. The cap keeps the pen from growing without end at small scales, where
        // 0.05 would ask for 80.
        QTest::newRow("2") << 2.0 << 2;
        QTest::newRow("1") << 1.0 << 4;
        QTest::newRow("0.5") << 0.5 << 6;
        QTest::newRow("1.5") << 1.5 << 2;
        QTest::newRow("0.05") << double(0.05f) << 6;
    }

    void penWidths()
    {
        QFETCH(double, scale);
        QFETCH(int, width);
        QCOMPARE(QView2DItemFixtureBeam::penWidth(scale), width);
    }

    // A selected 30-unit beam with a red picture, at the top left.
    void paintBySize_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("label");

        // The pixels in the row names are 30 units times the scale. That size on screen decides
        // how much detail is painted, first dropping the number and then the picture.
        QTest::newRow("30 pixels: picture and number") << 1.0 << true << true;
        QTest::newRow("15 pixels: picture only") << 0.5 << true << false;
        QTest::newRow("3 pixels: flat patch") << 0.1 << false << false;
    }

    void paintBySize()
    {
        QFETCH(double, scale);
        QFETCH(bool, picture);
        QFETCH(bool, label);

        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.resize(200, 200);
        canvas.setGridStyle(0);
        CDmxFixture *fixture = rig.single();
        PictureBeam *beam = PlanTestRig::pictureBeam(fixture, 0);
        beam->setPicture(PlanTestRig::picture(Qt::red));
        // Picture and plain colour differ, so a single pixel tells which of the two was painted.
        beam->setPlainColor(Qt::blue);
        // Zoomed while empty, about the origin.
        canvas.setScale(scale);
        QView2DItemFixtureV5 *item = placeFixture(canvas, fixture);
        item->setSelected(true);
        const QImage image = renderWidget(canvas);
        const QView2DItemFixtureBeam *beamView = beamItem(item, 0);
        // The label is made during a paint, so it can be asked for only after the render. Null
        // means that the number was left out.
        QCOMPARE(beamView->labelPixmap() != nullptr, label);
        // Just inside the outline and its pen.
        const QPoint inside = canvas.viewTransform().map(QPointF(10, 10)).toPoint();
        if (picture) {
            QCOMPARE(image.pixelColor(inside), QColor(Qt::red));
        } else {
            // At 0.1 the beam is 3 pixels wide, and (1, 1) is its middle.
            QCOMPARE(image.pixelColor(1, 1), QColor(Qt::blue));
        }
    }

    // A lone 30-unit beam with a red picture, outlined in green, on black.
    void paintByShape_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<double>("angle");
        QTest::addColumn<QColor>("centre");
        QTest::addColumn<QColor>("corner");
        QTest::addColumn<QColor>("edge");

        // Made into QColor first, because Qt::red and its like are of an enum type that would not
        // match the columns.
        const QColor red(Qt::red), green(Qt::green), black(Qt::black);
        QTest::newRow("square") << int(CFixture::Square) << 0.0 << red << green << green;
        QTest::newRow("round") << int(CFixture::Round) << 0.0 << red << black << green;
        QTest::newRow("unknown shape: nothing") << 7 << 0.0 << black << black << black;
        // Turned, the outline is stroked instead of filled as a frame.
        QTest::newRow("square turned") << int(CFixture::Square) << 90.0 << red << green << green;
    }

    void paintByShape()
    {
        QFETCH(int, shape);
        QFETCH(double, angle);
        QFETCH(QColor, centre);
        QFETCH(QColor, corner);
        QFETCH(QColor, edge);

        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.resize(100, 100);
        canvas.setGridStyle(0);
        canvas.setFixtureColor(Qt::green);
        CDmxFixture *fixture = rig.fixture({QPointF(0, 0)}, 30, shape);
        PlanTestRig::pictureBeam(fixture, 0)->setPicture(PlanTestRig::picture(Qt::red));
        QView2DItemFixtureV5 *item = placeFixture(canvas, fixture, QPoint(10, 10));
        item->setAngle(angle);
        const QImage image = renderWidget(canvas);
        // The beam covers 10 to 39 both ways: (25, 25) is its middle, (10, 10) its corner and (25,
        // 10) the middle of its top edge. A circle touches that edge but leaves the corner black,
        // which tells the two shapes apart.
        QCOMPARE(image.pixelColor(25, 25), centre);
        QCOMPARE(image.pixelColor(10, 10), corner);
        QCOMPARE(image.pixelColor(25, 10), edge);
        // Hit through its rectangle whatever it shows.
        QCOMPARE(canvas.itemAt(QPoint(12, 12)), item->children().first());
    }

    // Over a grid, so that smoothed edges and grounds show: the scaled
    // pictures, and flat colours drawn as fills, give the pixels of the
    // pictures scaled anew at every paint.
    void scaledPicturesMatchTheUnscaledPaint_data()
    {
        QTest::addColumn<QList<QPointF>>("places");
        QTest::addColumn<int>("shape");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("translation");
        QTest::addColumn<double>("angle");
        // A flat picture has one colour throughout. The scaled column says whether a beam must
        // hold a scaled copy after the second paint, and ratio is the number of device pixels per
        // widget unit.
        QTest::addColumn<bool>("flat");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("scaled");
        QTest::addColumn<int>("ratio");

        const QList<QPointF> one{QPointF(0, 0)};
        const int square = CFixture::Square;
        QTest::newRow("square at 1") << one << square << 1.0 << QPointF() << 0.0 << false << false << true << true << 1;
        QTest::newRow("square between pixels")
            << one << square << 0.73 << QPointF(3.3, 7.6) << 0.0 << false << false << true << true << 1;
        QTest::newRow("round, zoomed in")
            << one << int(CFixture::Round) << 1.6 << QPointF(0.5, 0.25) << 0.0 << false << false << true << true << 1;
        QTest::newRow("rectangle, unsmoothed")
            << one << int(CFixture::Rectangle) << 0.5 << QPointF(1.25, 0) << 0.0 << false << false << true << true << 1;
        QTest::newRow("cells, scaled with their ground")
            << kFourCells << square << 1.2 << QPointF(2.5, 1.5) << 0.0 << false << false << true << true << 1;
        QTest::newRow("round cells, scaled with their ground")
            << kFourCells << int(CFixture::Round) << 0.9 << QPointF(0.3, 0.7) << 0.0 << false << false << true
            << true << 1;
        QTest::newRow("selected and numbered")
            << kFourCells << square << 1.0 << QPointF(0.5, 0.5) << 0.0 << false << true << true << true << 1;
        QTest::newRow("faint") << kFourCells << square << 0.9 << QPointF() << 0.0 << false << false << false
                               << true << 1;
        // A turned fixture keeps no copy, however often it is painted.
        QTest::newRow("turned: drawn straight")
            << one << square << 1.0 << QPointF() << 30.0 << false << false << true << false << 1;
        QTest::newRow("flat colour between pixels")
            << one << square << 0.73 << QPointF(3.3, 7.6) << 0.0 << true << false << true << true << 1;
        QTest::newRow("flat cells between pixels, with their ground")
            << kFourCells << square << 0.99 << QPointF(0.4, 0.6) << 0.0 << true << false << true << true << 1;
        QTest::newRow("flat cells selected between pixels")
            << kFourCells << square << 1.3 << QPointF(0.7, 0.2) << 0.0 << true << true << true << true << 1;
        // At scale 1 without translation the cell edges fall on whole pixels, so a plain fill
        // matches and no copy is kept. At 0.99 and (0.4, 0.6), two rows up, the edges fall between
        // pixels and a copy is expected.
        QTest::newRow("flat cells on whole pixels")
            << kFourCells << square << 1.0 << QPointF() << 0.0 << true << false << true << false << 1;
        QTest::newRow("flat faint cells")
            << kFourCells << square << 1.0 << QPointF() << 0.0 << true << false << false << false << 1;
        QTest::newRow("smoothed, two device pixels a unit")
            << one << square << 1.0 << QPointF(0.5, 0) << 0.0 << false << false << true << true << 2;
        QTest::newRow("unsmoothed, two device pixels a unit")
            << kFourCells << square << 0.5 << QPointF(0.3, 0) << 0.0 << false << false << true << true << 2;
        QTest::newRow("flat, two device pixels a unit")
            << kFourCells << square << 0.7 << QPointF(0.3, 0) << 0.0 << true << false << true << true << 2;
        // Flat round cells keep no copy even between pixels, unlike the flat square ones.
        QTest::newRow("flat round cells")
            << kFourCells << int(CFixture::Round) << 1.3 << QPointF(0.5, 0) << 0.0 << true << false << true
            << false << 1;
    }

    void scaledPicturesMatchTheUnscaledPaint()
    {
        QFETCH(QList<QPointF>, places);
        QFETCH(int, shape);
        QFETCH(double, scale);
        QFETCH(QPointF, translation);
        QFETCH(double, angle);
        QFETCH(bool, flat);
        QFETCH(bool, selected);
        QFETCH(bool, enabled);
        QFETCH(bool, scaled);
        QFETCH(int, ratio);

        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.resize(160, 160);
        canvas.setGridStyle(1);
        CDmxFixture *fixture = rig.fixture(places, 30, shape);
        // Odd beams get the mirrored pattern, so a beam that drew its neighbour's picture would
        // fail the comparison.
        for (int i = 0; i < places.size(); ++i)
            PlanTestRig::pictureBeam(fixture, i)->setPicture(flat ? PlanTestRig::picture(QColor(200, 120, 40))
                                                                  : patterned(i % 2 == 1));
        // Zoomed while empty, about the origin.
        canvas.setScale(scale);
        canvas.setTranslation(translation);
        QView2DItemFixtureV5 *item = placeFixture(canvas, fixture, QPoint(20, 20));
        item->setAngle(angle);
        // Disabling drops the selection, so a row that asked for both selected and disabled would
        // paint no numbers. No row does.
        item->setSelected(selected);
        item->setEnabled(enabled);

        // The first paint at a place draws straight, the next one scales the
        // picture for keeps.
        const QImage first = renderAtRatio(canvas, ratio);
        QVERIFY(beamItem(item, 0)->scaledPicture().isNull());
        const QImage cached = renderAtRatio(canvas, ratio);
        QCOMPARE(!beamItem(item, 0)->scaledPicture().isNull(), scaled);
        const QImage straight = renderUnscaled(canvas, ratio);
        int worst = 0;
        QString where = pixelDifference(cached, straight, worst);
        // The limit of 3 leaves room for rounding, since the cached and the straight paint blend
        // by different routes. A picture shifted by a pixel would exceed it, as neighbouring
        // pixels of the pattern differ by 16 and more.
        QVERIFY2(worst <= 3, qPrintable(where));
        where = pixelDifference(first, straight, worst);
        QVERIFY2(worst <= 3, qPrintable(where));
        // Something was drawn: the beam's middle is not the black ground.
        const QPoint middle = canvas.viewTransform().map(QPointF(item->boundingRect().center())).toPoint() * ratio;
        // The middle was multiplied by ratio because pixelColor() counts device pixels while the
        // view transform gives widget units.
        QVERIFY(cached.pixelColor(middle) != QColor(Qt::black));
    }

    // After a first paint, what makes a beam scale its picture again.
    void scaledPictureFollowsItsCause_data()
    {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("scaledAgain");

        // The copy depends on the fraction of a pixel at which the beam lies. A pan by (7, -3)
        // keeps that fraction and the copy can be drawn elsewhere; a pan by 0.5 changes how the
        // edges are smoothed.
        QTest::newRow("nothing") << 0 << false;
        QTest::newRow("pan by whole pixels") << 1 << false;
        QTest::newRow("pan by half a pixel") << 2 << true;
        QTest::newRow("zoom") << 3 << true;
        QTest::newRow("same picture rendered again") << 4 << false;
        QTest::newRow("new picture") << 5 << true;
    }

    void scaledPictureFollowsItsCause()
    {
        QFETCH(int, change);
        QFETCH(bool, scaledAgain);

        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.resize(200, 200);
        canvas.setGridStyle(1);
        CDmxFixture *fixture = rig.single();
        PictureBeam *beam = PlanTestRig::pictureBeam(fixture, 0);
        beam->setPicture(patterned());
        QView2DItemFixtureV5 *item = placeFixture(canvas, fixture, QPoint(20, 20));
        const QView2DItemFixtureBeam *beamView = beamItem(item, 0);
        // It takes two renders to get a copy, as the first draws straight. With one, the key below
        // would be that of a null picture.
        renderWidget(canvas);
        renderWidget(canvas);
        const qint64 first = beamView->scaledPicture().cacheKey();
        // 30 units less one on each side, the inside of the outline at scale 1.
        QCOMPARE(beamView->scaledPicture().size(), QSize(28, 28));

        switch (change) {
        case 1:
            canvas.setTranslation(QPointF(7, -3), true);
            break;
        case 2:
            canvas.setTranslation(QPointF(0.5, 0), true);
            break;
        case 3:
            // Zooming about the fixture's corner keeps that corner at 20. The picture then starts
            // at 20 + 1.5 = 21.5 and ends 42 later at 63.5, so it touches the 43 pixels from 21 to
            // 63.
            canvas.setScale(1.5, QPoint(20, 20));
            break;
        case 4:
            // A newly made image has a cache key of its own but equal pixels. It must not cause
            // another scaling, so pictures have to be compared by content and not by identity.
            beam->setPicture(patterned());
            break;
        case 5:
            beam->setPicture(patterned(true));
            break;
        default:
            break;
        }
        // Drawn straight at the first paint after the change, as while a
        // zoom runs or the picture changes at every refresh; scaled for
        // keeps at the next.
        const QImage moved = renderWidget(canvas);
        // After a real change the old copy is still held here, though not drawn: the comparison
        // below would show it. A copy that is held is therefore not proof that it is up to date.
        QCOMPARE(beamView->scaledPicture().cacheKey(), first);
        int worst = 0;
        QString where = pixelDifference(moved, renderUnscaled(canvas), worst);
        QVERIFY2(worst <= 3, qPrintable(where));
        // The unscaled paint in between leaves the held copy alone; otherwise the rows without a
        // rescale would find another key here.
        const QImage cached = renderWidget(canvas);
        QCOMPARE(beamView->scaledPicture().cacheKey() != first, scaledAgain);
        // 28 units at 1.5, half a pixel off the grid of pixels.
        if (change == 3)
            QCOMPARE(beamView->scaledPicture().size(), QSize(43, 43));
        where = pixelDifference(cached, renderUnscaled(canvas), worst);
        QVERIFY2(worst <= 3, qPrintable(where));
    }

    void labelColours_data()
    {
        QTest::addColumn<QColor>("picture");
        QTest::addColumn<QColor>("label");

        // Dark pictures get a white number and light ones a dark grey one, where green counts as
        // dark and yellow as light. Transparent has the same red, green and blue as black, all 0,
        // yet gets the dark number, so alpha has to be looked at too.
        QTest::newRow("black") << QColor(Qt::black) << QColor(Qt::white);
        QTest::newRow("white") << QColor(Qt::white) << QColor(Qt::darkGray);
        QTest::newRow("transparent") << QColor(Qt::transparent) << QColor(Qt::darkGray);
        QTest::newRow("#00FF00") << QColor(0x00, 0xFF, 0x00) << QColor(Qt::white);
        QTest::newRow("yellow") << QColor(Qt::yellow) << QColor(Qt::darkGray);
    }

    void labelColours()
    {
        QFETCH(QColor, picture);
        QFETCH(QColor, label);

        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.resize(100, 100);
        CDmxFixture *fixture = rig.single();
        PlanTestRig::pictureBeam(fixture, 0)->setPicture(PlanTestRig::picture(picture));
        QView2DItemFixtureV5 *item = placeFixture(canvas, fixture);
        // A label needs a selected beam and a paint. Without either, the calls below would go
        // through a null pixmap.
        item->setSelected(true);
        renderWidget(canvas);
        QCOMPARE(beamItem(item, 0)->labelColor(), label);
        const QImage number = beamItem(item, 0)->labelPixmap()->toImage();
        QCOMPARE(number.size(), QSize(80, 80));
        QCOMPARE(number.pixelColor(0, 0).alpha(), 0);
        // Smoothed edges blend into the transparent ground, so one pixel of the exact colour is
        // enough to prove the number was drawn in it.
        bool drawn = false;
        for (int y = 0; y < 80 && !drawn; ++y) {
            for (int x = 0; x < 80 && !drawn; ++x)
                drawn = number.pixelColor(x, y) == label;
        }
        QVERIFY(drawn);
    }

    void turnedFixtureRedrawsItsLabels()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.resize(200, 200);
        QView2DItemFixtureV5 *item = placeFixture(canvas, rig.fixture(kThreeInARow), QPoint(50, 50));
        // Fixes the label to "1", a digit clearly taller than wide, on which the later comparison
        // of height and width rests.
        QView2DWidget::nextSelectionOrder = 1;
        item->setSelected(true);
        renderWidget(canvas);
        QView2DItemFixtureBeam *beam = beamItem(item, 0);
        // Taken as an image of its own, because the beam gives up this label once the fixture is
        // turned.
        const QImage upright = beam->labelPixmap()->toImage();
        QCOMPARE(beam->labelAngle(), 0);

        item->setAngle(90.0);
        renderWidget(canvas);
        // The angle alone makes the label stale: the selection number has not changed, and the
        // next paint draws it anew.
        QCOMPARE(beam->labelAngle(), 90);
        const QImage turned = beam->labelPixmap()->toImage();
        // The "1" is drawn turned back by a quarter: lying in its picture, so
        // that it stands upright on the turned fixture.
        const QRect uprightInk = inkBounds(upright);
        const QRect turnedInk = inkBounds(turned);
        QVERIFY(uprightInk.height() > uprightInk.width());
        QVERIFY(turnedInk.width() > turnedInk.height());

        // Unchanged, the picture stays.
        const QPixmap *kept = beam->labelPixmap();
        renderWidget(canvas);
        QCOMPARE(beam->labelPixmap(), kept);
        // A new number drops it.
        beam->setSelectionOrder(12);
        // The label goes at once, before any paint, so whoever asks for it between a new number
        // and the next paint has to expect null.
        QVERIFY(!beam->labelPixmap());
    }

    void lightWithTheFKey_data()
    {
        QTest::addColumn<bool>("fHeld");
        QTest::newRow("F held") << true;
        QTest::newRow("no F") << false;
    }

    void lightWithTheFKey()
    {
        QFETCH(bool, fHeld);

        // Has to run before the spies are made, as they look up the types of the signal's
        // arguments at that point.
        qRegisterMetaType<QView2DItemFixtureBeam *>();
        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.show();
        QView2DItemFixtureV5 *item = placeFixture(canvas, rig.single());
        QView2DItemFixtureBeam *beam = beamItem(item, 0);
        QSignalSpy on(&canvas, &QView2DWidget::beamLightOn);
        QSignalSpy off(&canvas, &QView2DWidget::beamLightOff);

        if (fHeld)
            QTest::keyPress(&canvas, Qt::Key_F);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // The beam gets the event directly, without the canvas first finding the item under the
        // mouse. The cursor changes with or without F.
        beam->mousePress(&press);
        QCOMPARE(canvas.cursor().shape(), Qt::SizeAllCursor);
        // F is let go before the mouse button, and the light still has to go off. What counts is
        // that the press switched it on, not the key's state at the release; otherwise the light
        // could stay on.
        if (fHeld)
            QTest::keyRelease(&canvas, Qt::Key_F);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        beam->mouseRelease(&release);
        // The second release finds no light of this beam left to switch off, so the count of off
        // signals stays at one.
        beam->mouseRelease(&release);

        QCOMPARE(on.count(), fHeld ? 1 : 0);
        QCOMPARE(off.count(), fHeld ? 1 : 0);
        if (fHeld) {
            QCOMPARE(on.first().first().value<QView2DItemFixtureBeam *>(), beam);
            QCOMPARE(off.first().first().value<QView2DItemFixtureBeam *>(), beam);
        }
    }

    void toolTipTexts()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        QView2DItemFixtureV5 *one = placeFixture(canvas, rig.fixture({QPointF(0, 0)}, 30, CFixture::Square, 3));
        QView2DItemFixtureV5 *four = placeFixture(canvas, rig.fixture(kFourCells, 30, CFixture::Square, 12));
        // A fixture with a single beam leaves out the index line. With more beams the index counts
        // from 0, and the fixture item itself has no text.
        QCOMPARE(beamItem(one, 0)->text(), QStringLiteral("#3.Par"));
        QCOMPARE(beamItem(four, 0)->text(), QStringLiteral("#12.Par\nBeam Index: 0"));
        QCOMPARE(beamItem(four, 3)->text(), QStringLiteral("#12.Par\nBeam Index: 3"));
        QCOMPARE(one->text(), QString());
    }

    void resetAngleWritesTheModel()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        CDmxFixture *fixture = rig.fixture(kFourCells);
        // Set on the model before placing, to show that the item takes its angle from there.
        fixture->setAngle(45.0f);
        QView2DItemFixtureV5 *item = placeFixture(canvas, fixture, QPoint(70, 80));
        QCOMPARE(item->angle(), 45.0);
        item->resetAngle();
        QCOMPARE(item->angle(), 0.0);
        // The reset writes through to the model; changing only the item would leave 45 behind in
        // the fixture.
        QCOMPARE(fixture->angle(), 0.0f);
        QCOMPARE(item->rect(), QRectF(0, 0, 60, 60));
    }

    // A file may place a fixture anywhere an int reaches; the item stays
    // within 2^24 so that its beams' places stay ints.
    void farPositionsAreHeld_data()
    {
        QTest::addColumn<QPoint>("stored");
        QTest::addColumn<QPoint>("held");

        // Each coordinate is held by itself, so the 5 and the -20 stay. Unheld, INT_MAX - 9 plus a
        // beam offset of 30 would overflow an int.
        QTest::newRow("near INT_MAX") << QPoint(INT_MAX - 9, 5) << QPoint(1 << 24, 5);
        QTest::newRow("near INT_MIN") << QPoint(-20, INT_MIN + 3) << QPoint(-20, -(1 << 24));
        QTest::newRow("at the bound") << QPoint(1 << 24, -(1 << 24)) << QPoint(1 << 24, -(1 << 24));
    }

    void farPositionsAreHeld()
    {
        QFETCH(QPoint, stored);
        QFETCH(QPoint, held);

        PlanTestRig rig;
        QView2DWidget canvas;
        canvas.resize(100, 100);
        CDmxFixture *fixture = rig.fixture(kFourCells, 30, CFixture::Square, 1, stored);
        QView2DItemFixtureV5 *item = placeFixture(canvas, fixture, fixture->position());
        QCOMPARE(item->pos(), held);
        // The bound applies to the fixture's position. A beam is still added on top and may stand
        // a little beyond it, here by 30.
        QCOMPARE(beamItem(item, 3)->pos(), held + QPoint(30, 30));
        // The held position is not written back, so showing a plan does not alter what it stores.
        // The same check after painting covers the selection, zoom and pan as well.
        QCOMPARE(fixture->position(), stored);

        // Painted there, in view and out of it.
        item->setSelected(true);
        renderWidget(canvas);
        QVERIFY(!canvas.isItemVisible(item));
        canvas.setScale(0.05);
        // The argument is the way the held place has to travel on screen to reach (10, 10). At
        // 0.05 the 60 units cover 3 pixels, well inside the canvas of 100.
        canvas.setTranslation(QPointF(10, 10) - canvas.viewTransform().map(QPointF(held)), true);
        QVERIFY(canvas.isItemVisible(item));
        renderWidget(canvas);
        QCOMPARE(fixture->position(), stored);
    }

    void mappableBeams()
    {
        PlanTestRig rig;
        QTMCView2DWidget canvas;
        QView2DItemFixtureV5 *item = placeFixture(canvas, rig.fixture(kFourCells));
        // Placing a fixture on this kind of canvas enters its beams as sub-controls in beam order,
        // so index 2 is the same beam in both lists.
        QCOMPARE(canvas.subControls().size(), 4);
        auto *beam = static_cast<QView2DItemFixtureBeamV5 *>(item->children().at(2));
        // A beam is both a plan item and a control. The cast yields the address of its control
        // part, which is what the canvas lists.
        QCOMPARE(canvas.subControls().at(2), static_cast<CTriggerMappingControl *>(beam));
        QCOMPARE(beam->actionType(), 251);
        QVERIFY(beam->actionTarget().valid);
        QCOMPARE(beam->actionTarget().index, 0);
        QCOMPARE(beam->parentControl(), static_cast<CTriggerMappingControl *>(&canvas));
        // A beam takes part in mapping as a source only as far as shown here: a value written to
        // it is not kept, and it goes on reporting 0.
        beam->setMappingValue(1.0f);
        QCOMPARE(beam->mappingValue(), 0.0f);
        // Clearing the plan has to empty the control list as well, or it would go on naming beams
        // of the cleared plan.
        canvas.clear();
        QVERIFY(canvas.subControls().isEmpty());

        // Without a mappable canvas a beam has no parent control.
        QView2DWidget plain;
        QView2DItemFixtureV5 *other = placeFixture(plain, rig.single());
        QCOMPARE(static_cast<QView2DItemFixtureBeamV5 *>(other->children().first())->parentControl(),
                 static_cast<CTriggerMappingControl *>(nullptr));
    }
};

ZEN_TEST_MAIN(TestQView2DItem)
#include "tst_QView2DItem.moc"
