/*
 * Checks the positions that the circle, curve, line, polygon and points effects give over a cycle,
 * how several beams are spread over it, and the outline drawn from it. makeFigure builds effects
 * whose duration is a whole number of ticks, so the data rows can name ticks directly. Single
 * positions come from valueAtTick and valueAtTime, positions per beam from valuesAtTick and
 * valuesAtTime; the beams test checks the second kind against the first. The last test reads
 * positions on a second thread while the effect is being changed.
 */
#include <QtTest>

#include "CCirclePosEffect.h"
#include "CCurvePosEffect.h"
#include "CEffectParameter.h"
#include "CLinePosEffect.h"
#include "CPointsPosEffect.h"
#include "CPolygonPosEffect.h"
#include "ZenTestMain.h"

#include <QThread>

#include <atomic>
#include <cmath>
#include <memory>

namespace {

// A name that matches none of the first four gives the points effect, so a misspelt row would test
// the wrong figure without an error here. The duration is set last, as ticks times TickMs, which
// makes the cycle exactly that many ticks long.
std::unique_ptr<CEffectPosition> makeFigure(const QString &name, quint32 ticks)
{
    EffectCatalogueEntry e;
    e.name = name;
    e.effectType = 4;
    std::unique_ptr<CEffectPosition> effect;
    if (name == QLatin1String("Circle")) { e.effectId = 221; effect.reset(new CCirclePosEffect(e)); }
    else if (name == QLatin1String("Curve")) { e.effectId = 222; effect.reset(new CCurvePosEffect(e)); }
    else if (name == QLatin1String("Line")) { e.effectId = 223; effect.reset(new CLinePosEffect(e)); }
    else if (name == QLatin1String("Polygon")) { e.effectId = 224; effect.reset(new CPolygonPosEffect(e)); }
    else { e.effectId = 225; effect.reset(new CPointsPosEffect(e)); }
    effect->setDuration(ticks * CEffect::TickMs);
    return effect;
}

// Each axis is compared on its own and the limit itself still passes. The default suits positions
// that went through float arithmetic; tests of exact points pass a tighter eps.
bool near(const QPointF &a, const QPointF &b, double eps = 1e-5)
{
    return std::fabs(a.x() - b.x()) <= eps && std::fabs(a.y() - b.y()) <= eps;
}

QByteArray describe(const QPointF &p)
{
    return QByteArray::number(p.x(), 'g', 8) + ", " + QByteArray::number(p.y(), 'g', 8);
}

// The pointer belongs to a temporary QByteArray and is valid only until the end of the full
// expression. Use it directly as an argument, as QVERIFY2 does here, and do not store it.
#define SHOW(p) describe(p).constData()

using Points = QList<QPointF>;

} // namespace

class TestCEffectPosition : public QObject
{
    Q_OBJECT
private slots:
    void parameters_data();
    void parameters();
    void figurePositions_data();
    void figurePositions();
    void circleStaysOnItsRadius();
    void circleSShapeJoinsItsPoints();
    void curvePassesThroughItsPoints();
    void singleValueBlendsEveryFigure();
    void pointsDoNotBlendPerBeam();
    void beams_data();
    void beams();
    void outline();
    void curveSplineFollowsDurationChange();
    void evaluationsDuringChanges();
};

void TestCEffectPosition::parameters_data()
{
    QTest::addColumn<QString>("figure");
    QTest::addColumn<int>("minCount");
    QTest::addColumn<Points>("defaults");
    QTest::addColumn<bool>("mirrorHalf");
    QTest::newRow("circle") << "Circle" << 2
        << Points{{0.25, 0.5}, {0.5, 0.75}, {0.75, 0.5}, {0.5, 0.25}} << true;
    QTest::newRow("curve") << "Curve" << 2
        << Points{{1.0 / 6, 0.25}, {1.0 / 3, 0.75}, {2.0 / 3, 0.25}, {5.0 / 6, 0.75}} << true;
    QTest::newRow("line") << "Line" << 2 << Points{{0.5, 0.25}, {0.5, 0.75}} << true;
    QTest::newRow("polygon") << "Polygon" << 2
        << Points{{0.25, 0.5}, {0.5, 0.75}, {0.75, 0.5}, {0.5, 0.25}} << true;
    // Points is the odd one out: a single point is enough, and its symmetry mirrors over the whole
    // cycle instead of half of it.
    QTest::newRow("points") << "Points" << 1 << Points{{0.5, 0.25}, {0.5, 0.75}} << false;
}

void TestCEffectPosition::parameters()
{
    QFETCH(QString, figure);
    QFETCH(int, minCount);
    QFETCH(Points, defaults);
    QFETCH(bool, mirrorHalf);
    auto effect = makeFigure(figure, 125);
    QCOMPARE(effect->parameterCount(), 3);
    const CEffectParameter *points = effect->parameter(0);
    QCOMPARE(points->name(), QStringLiteral("Number of points"));
    // type() gives a plain int, and QCOMPARE wants the same type on both sides, hence the cast of
    // the enum value.
    QCOMPARE(points->type(), int(CEffectParameter::TypePointList));
    QCOMPARE(points->pointMinCount(), minCount);
    QCOMPARE(points->pointMaxCount(), 255);
    QCOMPARE(points->points().size(), defaults.size());
    for (int i = 0; i < defaults.size(); ++i)
        QVERIFY2(near(points->points().at(i), defaults.at(i), 1e-12), SHOW(points->points().at(i)));
    QCOMPARE(effect->parameter(1)->name(), QStringLiteral("Phasing"));
    QCOMPARE(effect->parameter(1)->floatMax(), 1.0f);
    QCOMPARE(effect->parameter(2)->name(), QStringLiteral("Symmetry"));
    QCOMPARE(effect->parameter(2)->type(), int(CEffectParameter::TypeBool));
    QCOMPARE(effect->phasingParameter(), effect->parameter(1));
    QCOMPARE(effect->mirrorHalfCycle(), mirrorHalf);
    QCOMPARE(effect->isInterpolated(), figure != QLatin1String("Points"));
}

void TestCEffectPosition::figurePositions_data()
{
    QTest::addColumn<QString>("figure");
    QTest::addColumn<Points>("points");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("tick");
    QTest::addColumn<QPointF>("expected");
    // An empty list tells figurePositions to keep the default points of the figure.
    const Points none;
    // cos/sin of 0.8 pi and 0.2 pi times 0.25, by hand.
    QTest::newRow("circle 0") << "Circle" << none << 100 << 0 << QPointF(0.25, 0.5);
    QTest::newRow("circle 10") << "Circle" << none << 100 << 10 << QPointF(0.2977457514, 0.6469463131);
    QTest::newRow("circle 25") << "Circle" << none << 100 << 25 << QPointF(0.5, 0.75);
    QTest::newRow("circle 40") << "Circle" << none << 100 << 40 << QPointF(0.7022542486, 0.6469463131);
    QTest::newRow("circle 75") << "Circle" << none << 100 << 75 << QPointF(0.5, 0.25);
    // Tick 125 in a cycle of 100 is tick 25 again.
    QTest::newRow("circle wraps") << "Circle" << none << 100 << 125 << QPointF(0.5, 0.75);
    const Points diameter{{0.5, 0.25}, {0.5, 0.75}};
    // Two points span a diameter: centre (0.5, 0.5), radius 0.25, and tick 25 is a quarter turn
    // from the bottom to the right. In the clamped row below, tick 1 of 8 turns from 225 to 270
    // degrees, where y = 0.5 - 0.5657 is negative and becomes 0.
    QTest::newRow("two-point circle 0") << "Circle" << diameter << 100 << 0 << QPointF(0.5, 0.25);
    QTest::newRow("two-point circle 25") << "Circle" << diameter << 100 << 25 << QPointF(0.75, 0.5);
    QTest::newRow("two-point circle 50") << "Circle" << diameter << 100 << 50 << QPointF(0.5, 0.75);
    QTest::newRow("collapsed circle") << "Circle" << Points{{0.3, 0.4}, {0.3, 0.4}} << 100 << 33
                                      << QPointF(0.3, 0.4);
    // Three collinear points have no circle: straight sides.
    QTest::newRow("collinear circle") << "Circle" << Points{{0.1, 0.1}, {0.5, 0.5}, {0.9, 0.9}}
                                      << 90 << 15 << QPointF(0.3, 0.3);
    // Radius 0.5657 about the centre: a quarter turn on it dips below 0.
    QTest::newRow("circle clamped") << "Circle" << Points{{0.1, 0.1}, {0.9, 0.9}} << 8 << 1
                                    << QPointF(0.5, 0.0);
    QTest::newRow("line 0") << "Line" << none << 125 << 0 << QPointF(0.5, 0.25);
    // Out and back take 62.5 ticks each. Tick 62 has covered 62 / 62.5 of the 0.5 between the
    // points, which gives 0.25 + 0.496 = 0.746. Tick 93 is 32 ticks before the end of the cycle:
    // 0.25 + 0.256 = 0.506.
    QTest::newRow("line 62") << "Line" << none << 125 << 62 << QPointF(0.5, 0.746);
    QTest::newRow("line 93") << "Line" << none << 125 << 93 << QPointF(0.5, 0.506);
    QTest::newRow("line 124") << "Line" << none << 125 << 124 << QPointF(0.5, 0.25);
    // Three points: out over P0 P1 P2 and back over P1 in one cycle.
    QTest::newRow("line three points") << "Line" << Points{{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}}
                                       << 100 << 75 << QPointF(1.0, 0.0);
    // The way out and back has four parts of 25 ticks, so tick 50 is the turn at P2 and tick 75 in
    // the row above is P1 again.
    QTest::newRow("line three points turn") << "Line" << Points{{0.0, 0.0}, {1.0, 0.0}, {1.0, 1.0}}
                                            << 100 << 50 << QPointF(1.0, 1.0);
    // With a single tick in the cycle, tick 7 wraps to 0 and the figure stands on its first point.
    QTest::newRow("line one tick") << "Line" << none << 1 << 7 << QPointF(0.5, 0.25);
    // Four sides share 100 ticks, 25 each. Tick 10 is 0.4 along the first side: x = 0.25 + 0.4 *
    // 0.25 = 0.35 and y = 0.5 + 0.1 = 0.6. Tick 90 is 0.6 along the side that leads back to the
    // first point.
    QTest::newRow("polygon 10") << "Polygon" << none << 100 << 10 << QPointF(0.35, 0.6);
    QTest::newRow("polygon 60") << "Polygon" << none << 100 << 60 << QPointF(0.65, 0.4);
    QTest::newRow("polygon closes") << "Polygon" << none << 100 << 90 << QPointF(0.35, 0.4);
    QTest::newRow("points 0") << "Points" << none << 125 << 0 << QPointF(0.5, 0.25);
    // Two points share 125 ticks, so the change falls at 62.5: tick 62 still shows the first point
    // and tick 63 the second, with nothing in between.
    QTest::newRow("points 62") << "Points" << none << 125 << 62 << QPointF(0.5, 0.25);
    QTest::newRow("points 63") << "Points" << none << 125 << 63 << QPointF(0.5, 0.75);
    QTest::newRow("points 124") << "Points" << none << 125 << 124 << QPointF(0.5, 0.75);
    QTest::newRow("single point") << "Points" << Points{{0.2, 0.9}} << 125 << 80 << QPointF(0.2, 0.9);
    QTest::newRow("curve start") << "Curve" << none << 100 << 0 << QPointF(1.0 / 6, 0.25);
    QTest::newRow("curve far end") << "Curve" << none << 100 << 50 << QPointF(5.0 / 6, 0.75);
    // The default figure is point-symmetric about the centre: half its
    // length lies there, both on the way out and back.
    QTest::newRow("curve half out") << "Curve" << none << 100 << 25 << QPointF(0.5, 0.5);
    QTest::newRow("curve half back") << "Curve" << none << 100 << 75 << QPointF(0.5, 0.5);
    // With two points the curve is a straight line. The way out takes 50 ticks, so tick 20 is 0.4
    // along it: 0.1 + 0.4 * 0.8 = 0.42 and 0.2 + 0.4 * 0.4 = 0.36.
    QTest::newRow("curve two points") << "Curve" << Points{{0.1, 0.2}, {0.9, 0.6}} << 100 << 20
                                      << QPointF(0.42, 0.36);
}

void TestCEffectPosition::figurePositions()
{
    QFETCH(QString, figure);
    QFETCH(Points, points);
    QFETCH(int, ticks);
    QFETCH(int, tick);
    QFETCH(QPointF, expected);
    auto effect = makeFigure(figure, quint32(ticks));
    if (!points.isEmpty())
        effect->pointsParameter()->setPoints(points);
    const QPointF got = effect->valueAtTick(quint32(tick)).position;
    QVERIFY2(near(got, expected), SHOW(got));
}

// The four default points lie on one circle about (0.5, 0.5), so the arcs between them have to
// stay at the distance 0.25 on all 100 ticks.
void TestCEffectPosition::circleStaysOnItsRadius()
{
    auto effect = makeFigure(QStringLiteral("Circle"), 100);
    for (quint32 t = 0; t < 100; ++t) {
        const QPointF p = effect->valueAtTick(t).position;
        QVERIFY2(std::fabs(std::hypot(p.x() - 0.5, p.y() - 0.5) - 0.25) < 1e-6, SHOW(p));
    }
}

void TestCEffectPosition::circleSShapeJoinsItsPoints()
{
    // A zigzag makes every middle segment an S: turning left then right.
    auto effect = makeFigure(QStringLiteral("Circle"), 40);
    const Points zig{{0.2, 0.2}, {0.4, 0.6}, {0.6, 0.4}, {0.8, 0.8}};
    effect->pointsParameter()->setPoints(zig);
    // Four points share 40 ticks, so tick k * 10 falls on point k.
    for (int k = 0; k < 4; ++k) {
        const QPointF p = effect->valueAtTick(quint32(k * 10)).position;
        // The stored 2 pi is a hair above the true one.
        QVERIFY2(near(p, zig.at(k), 1e-8), SHOW(p));
    }
    // Segment 1 (P1 -> P2) is an S: its middle tick lies on the chord's middle.
    QVERIFY2(near(effect->valueAtTick(15).position, QPointF(0.5, 0.5), 1e-9),
             SHOW(effect->valueAtTick(15).position));
    // Arcs may swing wide of the points they join; whatever they do, the positions handed out stay
    // within 0 to 1.
    for (quint32 t = 0; t < 40; ++t) {
        const QPointF p = effect->valueAtTick(t).position;
        QVERIFY(p.x() >= 0.0 && p.x() <= 1.0 && p.y() >= 0.0 && p.y() <= 1.0);
    }
}

void TestCEffectPosition::curvePassesThroughItsPoints()
{
    auto effect = makeFigure(QStringLiteral("Curve"), 100);
    // splinePoints belongs to the curve class, not the base. The cast is valid because makeFigure
    // creates a CCurvePosEffect for this name.
    auto *curve = static_cast<CCurvePosEffect *>(effect.get());
    const QVector<QPointF> spline = curve->splinePoints();
    const Points &p = effect->pointsParameter()->points();
    // Four points have three segments between them, as the curve is not closed. A segment is
    // stored as 16 steps with both ends, 17 samples, so an inner point appears twice: as sample 16
    // of one segment and sample 0 of the next.
    QCOMPARE(spline.size(), 3 * 17);
    for (int j = 0; j < 3; ++j) {
        QVERIFY(near(spline.at(j * 17), p.at(j), 1e-12));
        QVERIFY(near(spline.at(j * 17 + 16), p.at(j + 1), 1e-12));
    }
    // Half way along the first segment the weights are h00 = h01 = 1/2,
    // h10 = 1/8 and h11 = -1/8, the tangents (P1 - P0)/2 and (P2 - P0)/2.
    const QPointF mid = 0.5 * p.at(0) + 0.5 * p.at(1) + 0.125 * 0.5 * (p.at(1) - p.at(0))
                        - 0.125 * 0.5 * (p.at(2) - p.at(0));
    // Sample 8 of 16 is the middle of the first segment. With the default points, y = 0.125 +
    // 0.375 + 0.0625 * 0.5 - 0 = 0.53125, slightly above the 0.5 of a straight line.
    QVERIFY2(near(spline.at(8), mid, 1e-12), SHOW(spline.at(8)));
}

// At a time between two ticks valueAtTime returns the weighted position, here the plain mean of
// ticks 62 and 63. This includes Points: its two ticks show different points, so the result (0.5,
// 0.5) is in neither of them. A whole time gives the tick itself.
void TestCEffectPosition::singleValueBlendsEveryFigure()
{
    for (const char *name : {"Circle", "Line", "Polygon", "Points", "Curve"}) {
        auto effect = makeFigure(QLatin1String(name), 125);
        const QPointF a = effect->valueAtTick(62).position;
        const QPointF b = effect->valueAtTick(63).position;
        QVERIFY2(near(effect->valueAtTime(62.5f).position, (a + b) / 2.0), name);
        QVERIFY(near(effect->valueAtTime(62.0f).position, a));
    }
}

// valuesAtTime respects isInterpolated, unlike valueAtTime: at 62.5 both beams stay on the point
// of tick 62 and do not go to (0.5, 0.5).
void TestCEffectPosition::pointsDoNotBlendPerBeam()
{
    auto effect = makeFigure(QStringLiteral("Points"), 125);
    effect->setCount(2);
    const EffectValue v = effect->valuesAtTime(62.5f, 0.0f);
    QCOMPARE(v.positions.size(), 2);
    QVERIFY(near(v.positions.at(0), QPointF(0.5, 0.25)));
    QVERIFY(near(v.positions.at(1), QPointF(0.5, 0.25)));

    auto line = makeFigure(QStringLiteral("Line"), 125);
    line->setCount(1);
    // The line turns between 62 and 63, both at 0.746: the beam blends to the same.
    QVERIFY(near(line->valuesAtTime(62.5f, 0.0f).positions.at(0), QPointF(0.5, 0.746)));
}

void TestCEffectPosition::beams_data()
{
    QTest::addColumn<QString>("figure");
    QTest::addColumn<int>("beams");
    QTest::addColumn<float>("phasing");
    QTest::addColumn<bool>("symmetry");
    QTest::addColumn<int>("tick");
    QTest::addColumn<QList<int>>("ticks");
    // Beam i runs i * phasing * ticks behind beam 0. With 0.25 of 100 ticks the beams are at 0,
    // -25, -50 and -75, which wrap to 0, 75, 50 and 25.
    QTest::newRow("phasing quarter") << "Circle" << 4 << 0.25f << false << 0 << QList<int>{0, 75, 50, 25};
    QTest::newRow("phasing no wrap") << "Polygon" << 3 << 0.1f << false << 30 << QList<int>{30, 20, 10};
    // The second half of the beams runs mirrored, at 50 - 10 = 40 for a figure that mirrors over
    // half a cycle. With three beams the first half is one beam, so the middle one is mirrored as
    // well.
    QTest::newRow("symmetry four") << "Circle" << 4 << 0.0f << true << 10 << QList<int>{10, 10, 40, 40};
    QTest::newRow("symmetry three") << "Circle" << 3 << 0.0f << true << 10 << QList<int>{10, 40, 40};
    // The tick is mirrored first, to 40, and the delay is then counted from the outer end: beam 3
    // has none and stays at 40, beam 2 is one step of 10 behind at 30.
    QTest::newRow("symmetry phased") << "Polygon" << 4 << 0.1f << true << 10 << QList<int>{10, 0, 30, 40};
    // 50 - 70 = -20 is negative and wraps to 80.
    QTest::newRow("symmetry wraps") << "Polygon" << 2 << 0.0f << true << 70 << QList<int>{70, 80};
    // Points mirrors over the whole cycle, so tick 10 gives 100 - 10 = 90.
    QTest::newRow("points mirror") << "Points" << 2 << 0.0f << true << 10 << QList<int>{10, 90};
    QTest::newRow("one beam ignores symmetry") << "Circle" << 1 << 0.0f << true << 10 << QList<int>{10};
    QTest::newRow("no beams") << "Circle" << 0 << 0.5f << true << 10 << QList<int>{};
}

void TestCEffectPosition::beams()
{
    QFETCH(QString, figure);
    QFETCH(int, beams);
    QFETCH(float, phasing);
    QFETCH(bool, symmetry);
    QFETCH(int, tick);
    QFETCH(QList<int>, ticks);
    auto effect = makeFigure(figure, 100);
    effect->setCount(quint32(beams));
    effect->symmetryParameter()->setBool(symmetry);
    const EffectValue v = effect->valuesAtTick(quint32(tick), phasing);
    QCOMPARE(v.positions.size(), beams);
    for (int i = 0; i < beams; ++i) {
        // The expected position is taken from the effect itself, so this test checks only which
        // tick a beam uses; the shape is covered by figurePositions.
        const QPointF want = effect->valueAtTick(quint32(ticks.at(i))).position;
        QVERIFY2(near(v.positions.at(i), want, 1e-12),
                 (QByteArray::number(i) + ": " + describe(v.positions.at(i))).constData());
    }
}

void TestCEffectPosition::outline()
{
    auto effect = makeFigure(QStringLiteral("Polygon"), 100);
    // The polygon has no centre until outline has been called; (0, 0) stands for that.
    QCOMPARE(effect->outlineCentre(), QPointF(0.0, 0.0));
    const QPainterPath path = effect->outline(200.0, 100.0);
    // The path has one element per tick. The first point (0.25, 0.5) becomes 0.25 * 200 = 50
    // across and (1 - 0.5) * 100 = 50 down.
    QCOMPARE(path.elementCount(), 100);
    QCOMPARE(QPointF(path.elementAt(0)), QPointF(50.0, 50.0));
    // (0.5, 0.75) at tick 25, drawn with y growing upwards.
    QVERIFY(near(path.elementAt(25), QPointF(100.0, 25.0), 1e-4));
    QVERIFY(near(effect->outlineCentre(), QPointF(0.5, 0.5), 1e-6));
    // New points drop the centre that belonged to the old outline, and it stays (0, 0) until
    // outline runs again.
    effect->pointsParameter()->setPoints({{0.0, 0.0}, {0.2, 0.0}, {0.2, 0.4}});
    QCOMPARE(effect->outlineCentre(), QPointF(0.0, 0.0));
    // Every corner falls on a tick, so the drawn outline reaches it.
    effect->setDuration(90 * CEffect::TickMs);
    QCOMPARE(effect->outlineCentre(), QPointF(0.0, 0.0));
    effect->outline(1.0, 1.0);
    // This is the middle of the bounding box, 0.2 wide and 0.4 high, not the mean of the three
    // corners, which would be (0.133, 0.133). It is in figure units, whatever size was drawn.
    QVERIFY2(near(effect->outlineCentre(), QPointF(0.1, 0.2), 1e-6), SHOW(effect->outlineCentre()));
}

void TestCEffectPosition::curveSplineFollowsDurationChange()
{
    auto effect = makeFigure(QStringLiteral("Curve"), 100);
    // Unlike the polygon, the curve knows its centre without a call of outline, and it follows
    // setPoints at once.
    QVERIFY(near(effect->outlineCentre(), QPointF(0.5, 0.5), 1e-6));
    effect->pointsParameter()->setPoints({{0.0, 0.0}, {0.4, 0.2}});
    QVERIFY(near(effect->outlineCentre(), QPointF(0.2, 0.1), 1e-9));
    effect->setDuration(80 * CEffect::TickMs);
    effect->setCount(3);
    // Two points make one segment, so 17 samples.
    QCOMPARE(effect->outlineUnit().elementCount(), 17);
    // Tick 40 of 80 is the far end of the way out, the second point. With the old cycle of 100
    // ticks it would be only 0.8 of the way, at (0.32, 0.16).
    QVERIFY(near(effect->valueAtTick(40).position, QPointF(0.4, 0.2), 1e-9));
}

// One thread evaluates without pause while this one changes points, duration and count. The points
// used all lie within 0 to 1, so a position outside that range would mean that the reader saw a
// half-finished change.
void TestCEffectPosition::evaluationsDuringChanges()
{
    for (const char *name : {"Curve", "Circle"}) {
        auto effect = makeFigure(QLatin1String(name), 100);
        effect->setCount(4);
        std::atomic<bool> stop{false};
        std::atomic<int> outside{0};
        std::atomic<int> rounds{0};
        CEffectPosition *e = effect.get();
        // The lambda refers to locals of this loop, so the thread has to end before they go out of
        // scope. Keep QVERIFY and QCOMPARE out of the part between start and wait: a failure
        // returns at once and would leave the thread running on destroyed objects.
        QThread *engine = QThread::create([&] {
            while (!stop.load()) {
                // The half tick forces a blend of two neighbouring ticks. Times reach 99.5 while
                // the duration shrinks to between 20 and 59 ticks, so the evaluation also has to
                // wrap.
                const EffectValue v = e->valuesAtTime(float(rounds % 100) + 0.5f, 0.25f);
                for (const QPointF &p : v.positions) {
                    // Written as a negated range test so that NaN, for which each comparison is
                    // false, counts as outside too.
                    if (!(p.x() >= 0.0 && p.x() <= 1.0 && p.y() >= 0.0 && p.y() <= 1.0))
                        ++outside;
                }
                ++rounds;
            }
        });
        engine->start();
        for (int i = 0; i < 40; ++i) {
            effect->pointsParameter()->setPoints(
                {{0.1, 0.1 + 0.01 * i}, {0.5, 0.9}, {0.9, 0.1}, {0.5, 0.3 + 0.01 * i}});
            effect->setDuration(quint32(20 + i) * CEffect::TickMs);
            effect->setCount(quint32(1 + i % 5));
        }
        // stop has to be set before wait, or the thread would not leave its loop. QThread::create
        // leaves the object to the caller, who deletes it once it has finished.
        stop = true;
        engine->wait();
        delete engine;
        QCOMPARE(outside.load(), 0);
    }
}

ZEN_TEST_GUILESS_MAIN(TestCEffectPosition)
#include "tst_CEffectPosition.moc"
