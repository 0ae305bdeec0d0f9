/*
 * Tests a pixel strip whose beams follow a curve through control points: the curve's arithmetic,
 * where the beams land on it, how the mouse edits the points and what is painted. Except in the
 * spline test, a rig supplies a fixture, placeStrip puts a strip for it on a canvas, and the tests
 * send mouse events to that canvas or paint the strip. Control points are stored relative to the
 * strip's position, which itself moves when the curve's box does. Comparisons before and after an
 * edit are therefore made on the plan, through planPoints and beamCentre.
 */
#include <QtTest>

#include "PlanTestRig.h"
#include "QView2DItemStrip.h"
#include "ZenTestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

namespace {

void stripPointer(QWidget &w, QEvent::Type type, const QPoint &at, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(at), w.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &e);
}

// A strip of `count` pixels 10 units wide in a row.
CDmxFixture *stripFixture(PlanTestRig &rig, int count)
{
    QList<QPointF> places;
    for (int i = 0; i < count; ++i)
        places << QPointF(i, 0);
    return rig.fixture(places, 10);
}

// A beam's position is already on the plan, so the strip's position is not added here as it is in
// planPoints.
QPointF beamCentre(const QView2DItem *beam)
{
    return beam->rect().center() + QPointF(beam->pos());
}

// The control points on the plan.
QVector<QPointF> planPoints(const QView2DItemStrip &strip)
{
    QVector<QPointF> points;
    for (const QPointF &p : strip.controlPoints())
        points << p + QPointF(strip.pos());
    return points;
}

// The canvas at scale 1 with no translation: widget pixels are plan units.
void plainView(QView2DWidget &canvas)
{
    canvas.resize(600, 400);
    canvas.setMode(QView2DWidget::ModeSelect);
    canvas.setScale(1.0, QPoint(0, 0), false);
    canvas.setTranslation(QPointF(0, 0));
}

// The strip takes its control points from the fixture, so a test that wants particular ones sets
// them on the fixture before calling this, as singleBeamAtTheEnd does. A fixture without any gets
// a straight line of two.
QView2DItemStripV5 *placeStrip(QView2DWidget &canvas, CFixture *fixture, const QPoint &at)
{
    auto *strip = new QView2DItemStripV5(fixture, &canvas);
    strip->setPos(at);
    canvas.addFixtureItem(strip);
    return strip;
}

} // namespace

class TestQView2DItemStrip : public QObject
{
    Q_OBJECT

private slots:
    // A new strip runs straight from its first to its last pixel and keeps
    // its pixels evenly spaced on that line; the two points go to the
    // fixture.
    void newStripIsStraight()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        plainView(canvas);
        CDmxFixture *fixture = stripFixture(rig, 10);
        QView2DItemStripV5 *strip = placeStrip(canvas, fixture, QPoint(100, 50));
        QCOMPARE(strip->type(), int(QView2DItem::ItemStrip));
        QCOMPARE(strip->controlPoints().size(), 2);
        QCOMPARE(fixture->controlPoints().size(), 2);
        const QPointF first = beamCentre(strip->children().first());
        const QPointF last = beamCentre(strip->children().last());
        QCOMPARE(planPoints(*strip).first(), first);
        QCOMPARE(planPoints(*strip).last(), last);
        // Ten beams leave nine gaps. The lower bound of 5 matters: with all beams on one spot the
        // gap would be 0 and the loop below would pass.
        const qreal gap = (last.x() - first.x()) / 9;
        QVERIFY(gap > 5);
        for (int i = 0; i < 10; ++i) {
            const QPointF c = beamCentre(strip->children().at(i));
            // Beam positions are whole units, so a beam can sit a little off its exact place on
            // the line.
            QVERIFY2(qAbs(c.x() - (first.x() + i * gap)) <= 1.0 && qAbs(c.y() - first.y()) <= 0.5,
                     qPrintable(QStringLiteral("beam %1 at %2, %3").arg(i).arg(c.x()).arg(c.y())));
        }
        // The curve is the segment itself.
        for (int i = 0; i < strip->curve().elementCount(); ++i)
            QCOMPARE(strip->curve().elementAt(i).y, strip->controlPoints().first().y());
        // The model beams sit where the items are.
        const QView2DItem *beam = strip->children().at(4);
        // The model stores offsets from the strip while the items stand on the plan, hence the
        // subtraction.
        QCOMPARE(fixture->beamAt(4)->offset(), beam->pos() - strip->pos());
    }

    // Each span gives 17 points of the Hermite curve (the joints shared) with tangents half the
    // chord of the neighbours, checked against Python's own arithmetic.
    void splineMatchesTheFormula_data()
    {
        QTest::addColumn<QVector<QPointF>>("points");
        QTest::newRow("two") << QVector<QPointF>{{0, 0}, {100, 40}};
        QTest::newRow("three") << QVector<QPointF>{{0, 0}, {50, 80}, {120, 10}};
        QTest::newRow("five, doubling back")
            << QVector<QPointF>{{10.5, 3}, {200, 7.25}, {30, 90}, {180, 160}, {0, 300}};
    }

    void splineMatchesTheFormula()
    {
        QFETCH(QVector<QPointF>, points);
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        QVERIFY2(!python.isEmpty(), "python3 is missing");
        // splinePath needs the control points and nothing else, so the strip does without fixture
        // and canvas.
        QView2DItemStrip strip(nullptr, nullptr);
        strip.setControlPoints(points);
        // The factor 0.5 and the 16 steps per span have to match k and s in the script.
        const QPainterPath path = strip.splinePath(0.5, 16);

        QJsonArray input;
        for (const QPointF &p : points)
            input.append(QJsonArray{p.x(), p.y()});
        // E repeats the first and last point so that the end spans have a neighbour on both sides.
        // For the points (0, 0) and (100, 40) both tangents are (50, 20). At t = 0.25 the weights
        // h01, h10 and h11 are 0.15625, 0.140625 and -0.046875, which gives (20.3125, 8.125), and
        // t = 0.5 gives the middle, (50, 20). The steps are even in t but not in distance.
        const QString script = QStringLiteral(R"(
import json, sys
P = [tuple(p) for p in json.loads(sys.argv[1])]
E = [P[0]] + P + [P[-1]]
k, s = 0.5, 16
out = []
for j in range(1, len(P)):
    t1 = [k * (E[j + 1][c] - E[j - 1][c]) for c in (0, 1)]
    t2 = [k * (E[j + 2][c] - E[j][c]) for c in (0, 1)]
    for i in range(s + 1):
        t = i / s
        h00 = 2 * t**3 - 3 * t**2 + 1
        h01 = 3 * t**2 - 2 * t**3
        h10 = t**3 - 2 * t**2 + t
        h11 = t**3 - t**2
        p = [h00 * E[j][c] + h01 * E[j + 1][c] + h10 * t1[c] + h11 * t2[c] for c in (0, 1)]
        # A path holds the joint of two spans once.
        if not out or out[-1] != p:
            out.append(p)
print(json.dumps(out))
print(len(out) == 17 + 16 * (len(P) - 2), file=sys.stderr)
)");
        QProcess process;
        process.start(python, {QStringLiteral("-c"), script,
                               QString::fromUtf8(QJsonDocument(input).toJson(QJsonDocument::Compact))});
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 0);
        // The script checks its own count of points: 17 for two control points, 33 for three, 65
        // for five. Anything else written to stderr, even a warning, fails the test too.
        QCOMPARE(process.readAllStandardError().trimmed(), QByteArray("True"));
        const QJsonArray expected = QJsonDocument::fromJson(process.readAllStandardOutput()).array();
        QCOMPARE(expected.size(), path.elementCount());
        for (int i = 0; i < path.elementCount(); ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            const QJsonArray want = expected.at(i).toArray();
            QVERIFY2(qAbs(e.x - want.at(0).toDouble()) < 1e-9 && qAbs(e.y - want.at(1).toDouble()) < 1e-9,
                     qPrintable(QStringLiteral("point %1: %2, %3 against %4, %5")
                                    .arg(i)
                                    .arg(e.x, 0, 'g', 17)
                                    .arg(e.y, 0, 'g', 17)
                                    .arg(want.at(0).toDouble(), 0, 'g', 17)
                                    .arg(want.at(1).toDouble(), 0, 'g', 17)));
        }
    }

    // A control point dragged left of the strip's box moves the position;
    // the other points and the far pixels stay where they are drawn. The
    // selection frame hands the strip its events at any zoom.
    void dragPointLeftOfTheBox_data()
    {
        QTest::addColumn<double>("scale");
        QTest::newRow("scale 1") << 1.0;
        QTest::newRow("scale 2") << 2.0;
    }

    void dragPointLeftOfTheBox()
    {
        QFETCH(double, scale);
        PlanTestRig rig;
        QView2DWidget canvas;
        plainView(canvas);
        canvas.setScale(scale, QPoint(0, 0), false);
        CDmxFixture *fixture = stripFixture(rig, 8);
        QView2DItemStripV5 *strip = placeStrip(canvas, fixture, QPoint(100, 100));
        strip->setSelected(true);
        QCOMPARE(canvas.selectedItems(), QList<QView2DItem *>{strip});
        const QVector<QPointF> before = planPoints(*strip);
        const QPoint oldPos = strip->pos();
        const QPointF lastBeam = beamCentre(strip->children().last());
        const QTransform view = canvas.viewTransform();
        const QPoint start = view.map(before.first()).toPoint();
        // The distance is 40 plan units, so at scale 2 the pointer travels 80 pixels while the
        // results checked below stay the same.
        const QPoint end = view.map(before.first() - QPointF(40, 0)).toPoint();
        QSignalSpy moved(&canvas, &QView2DWidget::positionChanged);
        stripPointer(canvas, QEvent::MouseMove, start, Qt::NoButton, Qt::NoButton);
        QCOMPARE(strip->activePoint(), 0);
        QCOMPARE(canvas.cursor().shape(), Qt::PointingHandCursor);
        stripPointer(canvas, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        // Two moves make the strip shift its position during the drag and go on from there, yet
        // positionChanged may come only once.
        stripPointer(canvas, QEvent::MouseMove, (start + end) / 2, Qt::NoButton, Qt::LeftButton);
        stripPointer(canvas, QEvent::MouseMove, end, Qt::NoButton, Qt::LeftButton);
        stripPointer(canvas, QEvent::MouseButtonRelease, end, Qt::LeftButton, Qt::NoButton);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(strip->activePoint(), -1);
        const QVector<QPointF> after = planPoints(*strip);
        QCOMPARE(after.size(), 2);
        QCOMPARE(after.first(), before.first() - QPointF(40, 0));
        // When the position goes left by 40, the points that were not dragged must grow by 40 in
        // the strip's own coordinates, or they would be drawn 40 units too far left.
        QCOMPARE(after.last(), before.last());
        QCOMPARE(strip->pos().x(), oldPos.x() - 40);
        const QPointF lastNow = beamCentre(strip->children().last());
        QVERIFY(qAbs(lastNow.x() - lastBeam.x()) <= 1 && qAbs(lastNow.y() - lastBeam.y()) <= 1);
        // The curve's box begins at 0 again, so the position alone carries the shift.
        QCOMPARE(strip->curve().boundingRect().left(), 0.0);
    }

    // A hover the canvas hands a pixel in plan units finds the control point
    // under the pointer at any zoom and translation.
    void hoverOverAPixelFindsThePoint_data()
    {
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPointF>("translation");
        QTest::newRow("plain") << 1.0 << QPointF();
        QTest::newRow("zoomed and moved") << 2.0 << QPointF(-120, 35);
        QTest::newRow("zoomed out") << 0.5 << QPointF(30, 0);
    }

    void hoverOverAPixelFindsThePoint()
    {
        QFETCH(double, scale);
        QFETCH(QPointF, translation);
        PlanTestRig rig;
        QView2DWidget canvas;
        plainView(canvas);
        canvas.setScale(scale, QPoint(0, 0), false);
        canvas.setTranslation(translation);
        QView2DItemStripV5 *strip = placeStrip(canvas, stripFixture(rig, 6), QPoint(100, 100));
        const QPointF last = planPoints(*strip).last();
        // The strip is not selected here, unlike in dragPointLeftOfTheBox, so the event does not
        // come by way of the selection frame. At scale 0.5, rounding to a pixel can put the
        // pointer up to one plan unit off the point along each axis, and it still has to be found.
        stripPointer(canvas, QEvent::MouseMove, canvas.viewTransform().map(last).toPoint(), Qt::NoButton,
                     Qt::NoButton);
        QCOMPARE(strip->activePoint(), strip->controlPoints().size() - 1);
    }

    // A double-click removes the nearest point within 8 units per point
    // while more than two remain, and otherwise adds one, never after the
    // last point.
    void doubleClickEditsPoints_data()
    {
        QTest::addColumn<QVector<QPointF>>("points");
        QTest::addColumn<QPointF>("click");
        QTest::addColumn<QVector<QPointF>>("result");
        const QVector<QPointF> three{{0, 0}, {100, 0}, {200, 0}};
        // Three points give a reach of 3 * 8 = 24 units, so clicks at 20 and 23 remove a point,
        // the first one included, and a click at 25 adds one.
        QTest::newRow("3 points, 20 from the middle") << three << QPointF(100, 20)
                                                      << QVector<QPointF>{{0, 0}, {200, 0}};
        QTest::newRow("3 points, 23 from the first") << three << QPointF(0, 23) << QVector<QPointF>{{100, 0}, {200, 0}};
        // The new point goes in right after the nearest one, here between the middle and the last.
        QTest::newRow("3 points, 25 from the middle")
            << three << QPointF(100, 25) << QVector<QPointF>{{0, 0}, {100, 0}, {100, 25}, {200, 0}};
        // The last point is nearest, about 41 units away. The new one goes before it, so the strip
        // still ends where it did.
        QTest::newRow("3 points, nearest the last")
            << three << QPointF(190, 40) << QVector<QPointF>{{0, 0}, {100, 0}, {190, 40}, {200, 0}};
        // With two points nothing may be removed, so even a click right on a point adds one, and
        // the strip then holds two points at the same place.
        QTest::newRow("2 points, on the first") << QVector<QPointF>{{0, 0}, {200, 0}} << QPointF(0, 0)
                                                << QVector<QPointF>{{0, 0}, {0, 0}, {200, 0}};
        QTest::newRow("2 points, on the last") << QVector<QPointF>{{0, 0}, {200, 0}} << QPointF(200, 0)
                                               << QVector<QPointF>{{0, 0}, {200, 0}, {200, 0}};
    }

    void doubleClickEditsPoints()
    {
        QFETCH(QVector<QPointF>, points);
        QFETCH(QPointF, click);
        QFETCH(QVector<QPointF>, result);
        PlanTestRig rig;
        QView2DWidget canvas;
        plainView(canvas);
        CDmxFixture *fixture = stripFixture(rig, 12);
        QView2DItemStripV5 *strip = placeStrip(canvas, fixture, QPoint(0, 0));
        const QPoint origin(100, 100);
        // The strip's own coordinates are worked out from its position at this moment. That
        // position can change once the geometry is updated or the first point removed, so the
        // result is compared on the plan and not with these values.
        QVector<QPointF> local;
        for (const QPointF &p : points)
            local << p + QPointF(origin) - QPointF(strip->pos());
        strip->setControlPoints(local);
        strip->updateGeometry();
        strip->setSelected(true);
        QSignalSpy moved(&canvas, &QView2DWidget::positionChanged);
        stripPointer(canvas, QEvent::MouseButtonDblClick, (click + QPointF(origin)).toPoint(), Qt::LeftButton,
                     Qt::LeftButton);
        QCOMPARE(moved.count(), 1);
        QVector<QPointF> expected;
        for (const QPointF &p : result)
            expected << p + QPointF(origin);
        QCOMPARE(planPoints(*strip), expected);
    }

    // However often it is clicked, a strip keeps two points.
    void neverBelowTwoPoints()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        plainView(canvas);
        QView2DItemStripV5 *strip = placeStrip(canvas, stripFixture(rig, 4), QPoint(50, 50));
        strip->setSelected(true);
        const QPoint first = planPoints(*strip).first().toPoint();
        // On a point of two: a third is added; on one of three: removed.
        QList<int> counts;
        // The first click puts a second point on top of the first. The next finds three points
        // with one in reach and removes it, which leaves two again, so the same spot works for
        // each round.
        for (int i = 0; i < 4; ++i) {
            stripPointer(canvas, QEvent::MouseButtonDblClick, first, Qt::LeftButton, Qt::LeftButton);
            counts << strip->controlPoints().size();
        }
        QCOMPARE(counts, (QList<int>{3, 2, 3, 2}));
    }

    // A strip of one pixel puts it at the end of its curve.
    void singleBeamAtTheEnd()
    {
        PlanTestRig rig;
        QView2DWidget canvas;
        plainView(canvas);
        CDmxFixture *fixture = stripFixture(rig, 1);
        // With one pixel there are no gaps, and a spacing worked out over count - 1 would divide
        // by zero. The bent curve keeps its start, middle and end apart, so the check can tell
        // them from one another.
        fixture->setControlPoints({QPointF(0, 0), QPointF(60, 30), QPointF(120, 0)});
        QView2DItemStripV5 *strip = placeStrip(canvas, fixture, QPoint(200, 200));
        const QPointF end = planPoints(*strip).last();
        const QPointF centre = beamCentre(strip->children().first());
        QVERIFY2(qAbs(centre.x() - end.x()) <= 1 && qAbs(centre.y() - end.y()) <= 1,
                 qPrintable(QStringLiteral("%1, %2 against %3, %4").arg(centre.x()).arg(centre.y()).arg(end.x()).arg(end.y())));
    }

    // Selected in select mode the strip shows its curve and control dots in
    // the selection colour; otherwise a thin curve in its own colour.
    void paintingByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("dots");
        QTest::newRow("select, selected") << int(QView2DWidget::ModeSelect) << true << true;
        QTest::newRow("select, not selected") << int(QView2DWidget::ModeSelect) << false << false;
        QTest::newRow("pan, selected") << int(QView2DWidget::ModePan) << true << false;
    }

    void paintingByMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, selected);
        QFETCH(bool, dots);
        PlanTestRig rig;
        QView2DWidget canvas;
        plainView(canvas);
        CDmxFixture *fixture = stripFixture(rig, 3);
        fixture->setControlPoints({QPointF(0, 100), QPointF(100, 0), QPointF(200, 100)});
        QView2DItemStripV5 *strip = placeStrip(canvas, fixture, QPoint(100, 100));
        strip->setColors(Qt::white, Qt::green);
        strip->setSelected(selected);
        canvas.setMode(mode);
        QImage image(canvas.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        // Painting the strip directly keeps whatever else the canvas draws out of the image.
        strip->paint(&painter);
        painter.end();
        // The dot of the middle control point is drawn over its pixel.
        const QPoint top = planPoints(*strip).at(1).toPoint();
        // The curve passes through the point itself, so the sample is taken 3 pixels right and
        // down, where the dot still reaches. Demanding little red rules out white, the strip's own
        // colour.
        const QColor dot = image.pixel(top + QPoint(3, 3));
        QCOMPARE(dot.green() > 100 && dot.red() < 100, dots);
        // A quarter along, the curve runs between two pixels.
        const QPainterPath &curve = strip->curve();
        // The three pixels sit at the start, middle and end of the curve, so a quarter of its
        // length is halfway between two of them. The curve is in the strip's coordinates and needs
        // the position added.
        const QPoint quarter =
            (curve.pointAtPercent(curve.percentAtLength(curve.length() / 4)) + QPointF(strip->pos())).toPoint();
        // The strongest value among nine pixels makes up for rounding and smoothed edges. White
        // has both red and green, the selection colour only green: green shows that a curve was
        // drawn at all, and red shows which colour it had.
        int red = 0;
        int green = 0;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QColor c = image.pixel(quarter + QPoint(dx, dy));
                red = qMax(red, c.red());
                green = qMax(green, c.green());
            }
        }
        QVERIFY(green > 100);
        QCOMPARE(red > 100, !(selected && mode == QView2DWidget::ModeSelect));
    }
};

ZEN_TEST_MAIN(TestQView2DItemStrip)
#include "tst_QView2DItemStrip.moc"
