/*
 * Checks the levels that the effect curves produce against values worked out by hand, at 40 ms a
 * tick. Small factories build an effect from a catalogue entry and give it a duration; the tests
 * then set its parameters and read it back by tick, by fractional time, per beam or as a painted
 * path. Data tables feed the formula, strobe, custom curve and phasing tests. The straight line
 * custom curve serves the timing tests, because there a level reveals the tick it came from. The
 * last test edits two curves on the main thread while a second thread reads them.
 */
#include <QtTest>

#include "CCustomCurveEffect.h"
#include "CEffectParameter.h"
#include "CPulseEffect.h"
#include "CRampEffect.h"
#include "CRampInvEffect.h"
#include "CRandomEffect.h"
#include "CSinus3Effect.h"
#include "CSinusEffect.h"
#include "CSquareEffect.h"
#include "CStrobeEffect.h"
#include "CTangeantEffect.h"
#include "CTriangleEffect.h"
#include "ZenTestMain.h"

#include <QThread>

#include <memory>

namespace {

// The duration is set after construction because the constructor receives just the catalogue
// entry. At 40 ms a tick, 4000 ms gives 100 ticks, 5000 ms gives 125 and 400 ms gives 10; the
// expected values in the tests rest on these counts.
template<typename T>
std::unique_ptr<T> make(quint32 ms, int id = 7)
{
    EffectCatalogueEntry e;
    e.effectId = id;
    e.effectType = 5;
    auto effect = std::make_unique<T>(e);
    effect->setDuration(ms);
    return effect;
}

// A name that matches no branch yields a custom curve, whose rateParameter() is null. Callers that
// go on to set Rate, Size, Phase or Offset must therefore pass one of the ten listed names, spelt
// exactly as here.
std::unique_ptr<CEffectCurve> makeNamed(const QString &name, quint32 ms)
{
    if (name == QLatin1String("Sinus")) return make<CSinusEffect>(ms);
    if (name == QLatin1String("Sinus3")) return make<CSinus3Effect>(ms);
    if (name == QLatin1String("Tangeant")) return make<CTangeantEffect>(ms);
    if (name == QLatin1String("Triangle")) return make<CTriangleEffect>(ms);
    if (name == QLatin1String("Ramp")) return make<CRampEffect>(ms);
    if (name == QLatin1String("Inverse Ramp")) return make<CRampInvEffect>(ms);
    if (name == QLatin1String("Pulse")) return make<CPulseEffect>(ms);
    if (name == QLatin1String("Square")) return make<CSquareEffect>(ms);
    if (name == QLatin1String("Strobe")) return make<CStrobeEffect>(ms);
    if (name == QLatin1String("Random")) return make<CRandomEffect>(ms);
    return make<CCustomCurveEffect>(ms, 13);
}

// A custom curve that rises in a straight line from 0 to 0.999 over the
// cycle, so that a level tells which tick was played.
std::unique_ptr<CCustomCurveEffect> makeLinear(quint32 ms)
{
    auto c = make<CCustomCurveEffect>(ms, 13);
    // The tens digit of y selects the transition, so 0.999 stays on transition 0, the linear one.
    // With 10 ticks, neighbouring levels lie 0.0999 apart, far more than the tolerances used, so a
    // wrong tick cannot pass for the right one.
    c->pointsParameter()->setPoints({QPointF(0.0, 0.0), QPointF(1.0, 0.999)});
    return c;
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot named with the suffix
// _data first to fill the table for its partner, so the two names must stay in step. Q_OBJECT
// inside a .cpp file is also why the moc output is included at the end.
class TestCEffectCurve : public QObject
{
    Q_OBJECT
private slots:
    void parameters();
    void formulaLevels_data();
    void formulaLevels();
    void strobePeriods_data();
    void strobePeriods();
    void randomReadsItsTable();
    void tickBeyondDurationWraps();
    void customCurve_data();
    void customCurve();
    void customLevelEncoding_data();
    void customLevelEncoding();
    void phasingOnFourBeams_data();
    void phasingOnFourBeams();
    void interpolation();
    void perBeamInterpolation();
    void curvePath();
    void levelsStayInRangeEverywhere_data();
    void levelsStayInRangeEverywhere();
    void engineReadsWhileEditorChanges();
};

void TestCEffectCurve::parameters()
{
    // Covers the parameter layout that the other tests rely on: five parameters for a formula
    // curve, two for a custom one.
    auto sine = make<CSinusEffect>(5000);
    QCOMPARE(sine->parameterCount(), 5);
    const char *names[] = {"Rate", "Size", "Phase", "Offset", "Phasing"};
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(sine->parameter(quint32(i))->name(), QString::fromLatin1(names[i]));
        // Positions count from 0 but ids count from 1, so Phasing is parameter(4) with id 5.
        QCOMPARE(sine->parameter(quint32(i))->id(), i + 1);
    }
    QCOMPARE(sine->rateParameter()->intValue(), 2);
    QCOMPARE(sine->rateParameter()->intMax(), 10);
    QCOMPARE(sine->offsetParameter()->floatMin(), -1.0f);
    // Compares pointers: the named accessor must hand out the same object as the indexed one, or
    // an edit through one would not be seen through the other.
    QCOMPARE(sine->phasingParameter(), sine->parameter(4));
    QVERIFY(sine->isInterpolated());
    sine->phasingParameter()->setFloat(0.4f);
    QCOMPARE(sine->phasing(), 0.4f);
    // The wait has to come before the isReady() check, which could otherwise run ahead of the
    // computation.
    sine->waitForCompute();
    QVERIFY(sine->isReady());

    auto custom = make<CCustomCurveEffect>(5000, 13);
    QCOMPARE(custom->parameterCount(), 2);
    QCOMPARE(custom->parameter(0)->name(), QStringLiteral("Number of points"));
    QCOMPARE(custom->parameter(0)->type(), int(CEffectParameter::TypePointList));
    QCOMPARE(custom->parameter(0)->pointMinCount(), 2);
    QCOMPARE(custom->parameter(0)->pointMaxCount(), 255);
    QCOMPARE(custom->parameter(1)->name(), QStringLiteral("Phasing"));
    QCOMPARE(custom->parameter(1)->id(), 2);
    // Phasing sits at index 1 here but at index 4 on the sine, so code that handles both kinds
    // should use phasingParameter() and not a fixed index.
    QCOMPARE(custom->phasingParameter(), custom->parameter(1));
    // A custom curve has no Rate, and the accessor says so with a null pointer; code working
    // through CEffectCurve has to allow for that.
    QVERIFY(custom->rateParameter() == nullptr);
    // Two points at the same height make a new custom curve a constant 0.5 until it is edited.
    QCOMPARE(custom->points(), QList<QPointF>({QPointF(0.0, 0.5), QPointF(1.0, 0.5)}));
}

// Expected levels worked out by hand from the waveforms: D ticks, the level
// at a tick, with Rate, Size, Phase and Offset.
void TestCEffectCurve::formulaLevels_data()
{
    // The column names and types must match the QFETCH lines in formulaLevels(). That is why the
    // literals carry suffixes: 4000u and 0u for quint32, 1.f for float, and a plain 2 for int.
    QTest::addColumn<QString>("curve");
    QTest::addColumn<quint32>("ms");
    QTest::addColumn<int>("rate");
    QTest::addColumn<float>("size");
    QTest::addColumn<float>("phase");
    QTest::addColumn<float>("offset");
    QTest::addColumn<quint32>("tick");
    QTest::addColumn<float>("level");
    // 100 ticks: a quarter is tick 25.
    QTest::newRow("sine at 0") << "Sinus" << 4000u << 2 << 1.f << 0.f << 0.f << 0u << 0.5f;
    // The sine rows follow Size x (1 + sin(2 pi (Rate / 2 x t / D - Phase))) / 2 + Offset, clamped
    // to 0..1. Here Rate 2 gives one full cycle, tick 25 is a quarter of it, and the sine of 1
    // gives level 1.
    QTest::newRow("sine at 1/4") << "Sinus" << 4000u << 2 << 1.f << 0.f << 0.f << 25u << 1.0f;
    QTest::newRow("sine at 1/2") << "Sinus" << 4000u << 2 << 1.f << 0.f << 0.f << 50u << 0.5f;
    QTest::newRow("sine at 3/4") << "Sinus" << 4000u << 2 << 1.f << 0.f << 0.f << 75u << 0.0f;
    // sin(2 pi 0.1) = 0.587785
    QTest::newRow("sine at 1/10") << "Sinus" << 4000u << 2 << 1.f << 0.f << 0.f << 10u << 0.793893f;
    QTest::newRow("sine Size 2 at 0") << "Sinus" << 4000u << 2 << 2.f << 0.f << 0.f << 0u << 1.0f;
    // Unclamped this would be 2 x 0.793893 = 1.587785, so the row checks the upper limit.
    QTest::newRow("sine Size 2 at 1/10") << "Sinus" << 4000u << 2 << 2.f << 0.f << 0.f << 10u << 1.0f;
    // Size scales the wave from zero and not around the middle: (1 - 0.587785) / 2 x 2 = 0.412215.
    QTest::newRow("sine Size 2 at 6/10") << "Sinus" << 4000u << 2 << 2.f << 0.f << 0.f << 60u << 0.412215f;
    QTest::newRow("sine Offset -1 at 0") << "Sinus" << 4000u << 2 << 1.f << 0.f << -1.f << 0u << 0.0f;
    // Offset is added in full, not halved: the peak of 1 minus 1 gives 0.
    QTest::newRow("sine Offset -1 at 1/4") << "Sinus" << 4000u << 2 << 1.f << 0.f << -1.f << 25u << 0.0f;
    // Phase is subtracted from the position, so a quarter turn starts the wave at its trough;
    // adding it would give 1.
    QTest::newRow("sine Phase 1/4 at 0") << "Sinus" << 4000u << 2 << 1.f << 0.25f << 0.f << 0u << 0.0f;
    // Rate 1 plays half a cycle over the duration, which puts the peak at tick 50.
    QTest::newRow("sine Rate 1 at 1/2") << "Sinus" << 4000u << 1 << 1.f << 0.f << 0.f << 50u << 1.0f;
    // sin^3(2 pi 0.1) = 0.203075
    QTest::newRow("sine3 at 1/10") << "Sinus3" << 4000u << 2 << 1.f << 0.f << 0.f << 10u << 0.601538f;
    // tan(2 pi 0.1) = 0.726543
    QTest::newRow("tangent at 1/10") << "Tangeant" << 4000u << 2 << 1.f << 0.f << 0.f << 10u << 0.863271f;
    QTest::newRow("triangle at 0") << "Triangle" << 4000u << 2 << 1.f << 0.f << 0.f << 0u << 0.5f;
    // The triangle starts downwards from the middle, the opposite of the sine: it reaches 0 at a
    // quarter and 1 at three quarters.
    QTest::newRow("triangle at 1/4") << "Triangle" << 4000u << 2 << 1.f << 0.f << 0.f << 25u << 0.0f;
    QTest::newRow("triangle at 1/10") << "Triangle" << 4000u << 2 << 1.f << 0.f << 0.f << 10u << 0.3f;
    QTest::newRow("triangle at 3/4") << "Triangle" << 4000u << 2 << 1.f << 0.f << 0.f << 75u << 1.0f;
    QTest::newRow("ramp at 0") << "Ramp" << 4000u << 2 << 1.f << 0.f << 0.f << 0u << 0.5f;
    QTest::newRow("ramp at 2/10") << "Ramp" << 4000u << 2 << 1.f << 0.f << 0.f << 20u << 0.7f;
    // The ramp starts at 0.5 and wraps at 1: 0.5 + 0.6 = 1.1, which becomes 0.1.
    QTest::newRow("ramp at 6/10") << "Ramp" << 4000u << 2 << 1.f << 0.f << 0.f << 60u << 0.1f;
    QTest::newRow("inverse ramp at 2/10") << "Inverse Ramp" << 4000u << 2 << 1.f << 0.f << 0.f << 20u << 0.3f;
    // Falling, the wrap happens at 0: 0.5 - 0.6 = -0.1, which becomes 0.9.
    QTest::newRow("inverse ramp at 6/10") << "Inverse Ramp" << 4000u << 2 << 1.f << 0.f << 0.f << 60u << 0.9f;
    // 100 ticks, half 50: e at tick 10 = 0.05, 4 cycles: sin(2 pi 0.4) = 0.587785
    QTest::newRow("pulse at 1/10") << "Pulse" << 4000u << 2 << 1.f << 0.f << 0.f << 10u << 0.529389f;
    // tick 60: e = 0.25 - 0.05 = 0.2, sin(2 pi 2.4) = 0.587785
    QTest::newRow("pulse at 6/10") << "Pulse" << 4000u << 2 << 1.f << 0.f << 0.f << 60u << 0.617557f;
    // tick 15: e = 0.075, sin(2 pi 0.6) = -0.587785
    QTest::newRow("pulse at 15/100") << "Pulse" << 4000u << 2 << 1.f << 0.f << 0.f << 15u << 0.455916f;
    // 400 ticks, Rate 3: 133 units per half period.
    QTest::newRow("square Rate 3 first unit") << "Square" << 16000u << 3 << 1.f << 0.f << 0.f << 0u << 1.0f;
    QTest::newRow("square Rate 3 unit 132") << "Square" << 16000u << 3 << 1.f << 0.f << 0.f << 132u << 1.0f;
    // The half period is the whole number 400 div 3 = 133. With an exact 133.33 tick 133 would
    // still be high.
    QTest::newRow("square Rate 3 unit 133") << "Square" << 16000u << 3 << 1.f << 0.f << 0.f << 133u << 0.0f;
    QTest::newRow("square Rate 3 unit 266") << "Square" << 16000u << 3 << 1.f << 0.f << 0.f << 266u << 1.0f;
    // 399 div 133 = 3, an odd half period, hence low. The remainder of the division thus leaves
    // one tick at the end that belongs to a fourth half period.
    QTest::newRow("square Rate 3 last unit") << "Square" << 16000u << 3 << 1.f << 0.f << 0.f << 399u << 0.0f;
    // Size scales the high level and Offset is added on top: 0.5 + 0.25 = 0.75.
    QTest::newRow("square Size 0.5 Offset 0.25") << "Square" << 16000u << 2 << 0.5f << 0.f << 0.25f << 10u << 0.75f;
    QTest::newRow("square Phase 1/2 starts low") << "Square" << 16000u << 2 << 1.f << 0.5f << 0.f << 0u << 0.0f;
}

void TestCEffectCurve::formulaLevels()
{
    QFETCH(QString, curve);
    QFETCH(quint32, ms);
    QFETCH(int, rate);
    QFETCH(float, size);
    QFETCH(float, phase);
    QFETCH(float, offset);
    QFETCH(quint32, tick);
    QFETCH(float, level);
    auto effect = makeNamed(curve, ms);
    effect->rateParameter()->setInt(rate);
    effect->sizeParameter()->setFloat(size);
    effect->phaseParameter()->setFloat(phase);
    effect->offsetParameter()->setFloat(offset);
    const float got = effect->valueAtTick(tick).level;
    // The expected levels are rounded to six decimals, hence the tolerance. On failure the level
    // is printed with nine significant digits, enough to identify a float exactly.
    QVERIFY2(qAbs(got - level) < 2e-5f, qPrintable(QString::number(double(got), 'g', 9)));
    // These curves drive the level alone; an invalid colour marks that they supply none.
    QVERIFY(!effect->valueAtTick(tick).color.isValid());
}

void TestCEffectCurve::strobePeriods_data()
{
    // The lit part is Phase x period / 2 ticks, yet Phase 0 still lights one tick. Phase 1 with a
    // period of 12 lights 6, and Phase 0.665 with a period of 24 gives 7.98, so ticks 0 to 7 are
    // lit.
    QTest::addColumn<quint32>("ms");
    QTest::addColumn<int>("rate");
    QTest::addColumn<float>("phase");
    QTest::addColumn<quint32>("period");
    QTest::addColumn<quint32>("litTicks");
    // 125 ticks at Rate 10: a period of 2, one tick lit.
    QTest::newRow("Rate 10, period 2") << 5000u << 10 << 0.f << 2u << 1u;
    // 9 ticks at Rate 1: period 24, not 25. With Phase 0.665 a period of 24
    // lights ticks below 7.98, one of 25 below 8.31; tick 8 tells them apart.
    QTest::newRow("Rate 1 on 9 ticks, period 24") << 360u << 1 << 0.665f << 24u << 8u;
    // 33 ticks at Rate 5: period 4, not 5.
    QTest::newRow("Rate 5 on 33 ticks, period 4") << 1320u << 5 << 0.f << 4u << 1u;
    // 125 ticks at Rate 2: period 12; Phase 1 lights half of it.
    QTest::newRow("Rate 2, Phase 1") << 5000u << 2 << 1.f << 12u << 6u;
}

void TestCEffectCurve::strobePeriods()
{
    QFETCH(quint32, ms);
    QFETCH(int, rate);
    QFETCH(float, phase);
    QFETCH(quint32, period);
    QFETCH(quint32, litTicks);
    auto strobe = make<CStrobeEffect>(ms);
    strobe->rateParameter()->setInt(rate);
    strobe->phaseParameter()->setFloat(phase);
    // With these settings a lit tick shows 0.8, half of Size, and a dark tick shows the Offset of
    // 0.1. Two distinct levels, neither of them 0 or 1, keep clamping from hiding an error.
    strobe->sizeParameter()->setFloat(1.6f);
    strobe->offsetParameter()->setFloat(0.1f);
    // Walks the full duration, including a last period that may be cut short: 125 ticks with a
    // period of 12 end 5 ticks into the eleventh.
    for (quint32 t = 0; t < quint32(strobe->durationTicks()); ++t) {
        const float expected = t % period < litTicks ? 0.8f : 0.1f;
        QVERIFY2(strobe->valueAtTick(t).level == expected, qPrintable(QString::number(t)));
    }
}

void TestCEffectCurve::randomReadsItsTable()
{
    auto random = make<CRandomEffect>(5000);
    // The table's content is not known in advance, so the expected levels are computed from the
    // entries read here instead of being written as constants.
    const QByteArray table = random->randomTable();
    QCOMPARE(table.size(), 400);
    for (char v : table)
        QVERIFY(v >= 0 && v < 100);
    // The level is entry x Size / 100 plus a shift, which comes to 0.1 for these two settings. An
    // entry of 40 would give 0.2 + 0.1 = 0.3.
    random->sizeParameter()->setFloat(0.5f);
    random->offsetParameter()->setFloat(0.2f);
    const float expected0 = float(table.at(0)) * 0.5f / 100.0f + 0.1f;
    QVERIFY(qAbs(random->valueAtTick(0).level - expected0) < 1e-6f);
    // Rate 2: theta = 2 pi t; tick 100 of 125 gives theta 5.03, entry 5.
    const float expected5 = float(table.at(5)) * 0.5f / 100.0f + 0.1f;
    QVERIFY(qAbs(random->valueAtTick(100).level - expected5) < 1e-6f);
    // Phase 1/4 walks backwards from entry 1 (theta = -pi/2) at tick 0.
    random->phaseParameter()->setFloat(0.25f);
    // The angle of -1.57 loses its fraction and its sign on the way to an index, so it selects
    // entry 1 and never a negative position.
    const float expected1 = float(table.at(1)) * 0.5f / 100.0f + 0.1f;
    QVERIFY(qAbs(random->valueAtTick(0).level - expected1) < 1e-6f);
}

void TestCEffectCurve::tickBeyondDurationWraps()
{
    auto ramp = make<CRampEffect>(4000);
    // The curve has 100 ticks, so 120 and 1000020 both leave remainder 20.
    QCOMPARE(ramp->valueAtTick(120).level, ramp->valueAtTick(20).level);
    QCOMPARE(ramp->valueAtTick(1000020).level, ramp->valueAtTick(20).level);
    auto custom = makeLinear(400);
    // 400 ms makes 10 ticks, so tick 13 is tick 3 of the next cycle. A custom curve must wrap in
    // the same way as a formula curve.
    QCOMPARE(custom->valueAtTick(13).level, custom->valueAtTick(3).level);
}

void TestCEffectCurve::customCurve_data()
{
    QTest::addColumn<QList<QPointF>>("points");
    QTest::addColumn<quint32>("tick");
    QTest::addColumn<float>("level");
    const QList<QPointF> flat{QPointF(0.0, 0.5), QPointF(1.0, 0.5)};
    // The 31.0 means transition 3 towards level 1. A segment takes its easing from the point at
    // its end, so the 3 shapes the rise between 0.2 and 0.8. Outside the points the first or last
    // level is held.
    const QList<QPointF> rise{QPointF(0.2, 0.0), QPointF(0.8, 31.0)};
    QTest::newRow("default at 0") << flat << 0u << 0.5f;
    QTest::newRow("default at 73") << flat << 73u << 0.5f;
    // 100 ticks; the in-out cubic is 4p^3 below the middle and
    // 1 - (2 - 2p)^3 / 2 above it.
    QTest::newRow("rise before 20%") << rise << 10u << 0.0f;
    QTest::newRow("rise at 20%") << rise << 20u << 0.0f;
    // Progress is counted within the segment: (0.35 - 0.2) / (0.8 - 0.2) = 0.25, and 4 x 0.25^3 =
    // 0.0625.
    QTest::newRow("rise at 35%") << rise << 35u << 0.0625f;
    QTest::newRow("rise at 50%") << rise << 50u << 0.5f;
    QTest::newRow("rise at 65%") << rise << 65u << 0.9375f;
    QTest::newRow("rise at 80%") << rise << 80u << 1.0f;
    QTest::newRow("rise at 99%") << rise << 99u << 1.0f;
    // Transition 1 is an in cubic: p^3; 2 out cubic: 1 - (1 - p)^3.
    QTest::newRow("in cubic at half") << QList<QPointF>{QPointF(0.0, 0.0), QPointF(1.0, 10.8)} << 50u << 0.1f;
    // 20.8 is transition 2 towards level 0.8: 0.8 x (1 - 0.5^3) = 0.7. The in cubic of the row
    // before gives 0.8 x 0.5^3 = 0.1.
    QTest::newRow("out cubic at half") << QList<QPointF>{QPointF(0.0, 0.0), QPointF(1.0, 20.8)} << 50u << 0.7f;
    // Transition 7 keeps the easing of the segment before (in cubic).
    QTest::newRow("unknown transition keeps easing")
        << QList<QPointF>{QPointF(0.0, 0.0), QPointF(0.5, 10.0), QPointF(1.0, 70.8)} << 75u << 0.1f;
    QTest::newRow("falling linear") << QList<QPointF>{QPointF(0.0, 1.0), QPointF(1.0, 0.0)} << 25u << 0.75f;
}

void TestCEffectCurve::customCurve()
{
    QFETCH(QList<QPointF>, points);
    QFETCH(quint32, tick);
    QFETCH(float, level);
    auto custom = make<CCustomCurveEffect>(4000, 13);
    custom->pointsParameter()->setPoints(points);
    const float got = custom->valueAtTick(tick).level;
    QVERIFY2(qAbs(got - level) < 1e-5f, qPrintable(QString::number(double(got), 'g', 9)));
}

void TestCEffectCurve::customLevelEncoding_data()
{
    // One number carries both values: the tens digit is the transition, the fraction the level.
    // Since a fraction cannot express 1, a units digit of 1 without fraction means full, as 21.0
    // does, whereas 10.0 means zero. In 45.5 the units digit has no effect on the level.
    QTest::addColumn<double>("y");
    QTest::addColumn<float>("level");
    QTest::addColumn<int>("transition");
    QTest::newRow("0") << 0.0 << 0.0f << 0;
    QTest::newRow("1 is full") << 1.0 << 1.0f << 0;
    QTest::newRow("10 is zero") << 10.0 << 0.0f << 1;
    QTest::newRow("21 is full") << 21.0 << 1.0f << 2;
    QTest::newRow("30.25") << 30.25 << 0.25f << 3;
    QTest::newRow("45.5") << 45.5 << 0.5f << 4;
}

void TestCEffectCurve::customLevelEncoding()
{
    QFETCH(double, y);
    QFETCH(float, level);
    QFETCH(int, transition);
    QCOMPARE(CCustomCurveEffect::levelOf(y), level);
    QCOMPARE(CCustomCurveEffect::transitionOf(y), transition);
}

void TestCEffectCurve::phasingOnFourBeams_data()
{
    QTest::addColumn<quint32>("ms");
    QTest::addColumn<quint32>("tick");
    QTest::addColumn<float>("phasing");
    QTest::addColumn<QVector<int>>("ticks");
    // Each beam lags the one before by phasing x duration, here 25 ticks, and wraps below zero:
    // 10, then -15 which is 85, then 60 and 35.
    QTest::newRow("100 ticks at 10") << 4000u << 10u << 0.25f << QVector<int>{10, 85, 60, 35};
    QTest::newRow("100 ticks at 60") << 4000u << 60u << 0.25f << QVector<int>{60, 35, 10, 85};
    // A lag of 2.5 ticks: 0, 7.5 -> 8, 5, 2.5 -> 3.
    QTest::newRow("halves go up") << 400u << 0u << 0.25f << QVector<int>{0, 8, 5, 3};
    QTest::newRow("no phasing") << 400u << 4u << 0.0f << QVector<int>{4, 4, 4, 4};
}

void TestCEffectCurve::phasingOnFourBeams()
{
    QFETCH(quint32, ms);
    QFETCH(quint32, tick);
    QFETCH(float, phasing);
    QFETCH(QVector<int>, ticks);
    auto linear = makeLinear(ms);
    linear->setCount(4);
    // The straight line lets the expected level be computed from the tick as 0.999 x tick /
    // duration, so the table can list ticks instead of levels.
    const float d = float(linear->durationTicks());
    const EffectValue v = linear->valuesAtTick(tick, phasing);
    QCOMPARE(v.levels.size(), 4);
    for (int i = 0; i < 4; ++i)
        QVERIFY2(qAbs(v.levels.at(i) - 0.999f * float(ticks.at(i)) / d) < 1e-5f, qPrintable(QString::number(i)));

    // Zero beams is a legal count and must give an empty list of levels.
    linear->setCount(0);
    QVERIFY(linear->valuesAtTick(tick, phasing).levels.isEmpty());
}

void TestCEffectCurve::interpolation()
{
    auto linear = makeLinear(400);
    // Ticks 3 and 4 of 10: 0.2997 and 0.3996.
    QVERIFY(qAbs(linear->valueAtTime(3.5f).level - 0.34965f) < 1e-5f);
    // On a whole tick there is nothing to blend, so the level is that of tick 3 itself.
    QVERIFY(qAbs(linear->valueAtTime(3.0f).level - 0.2997f) < 1e-5f);
    // The last tick blends towards tick 0 of the next cycle.
    QVERIFY(qAbs(linear->valueAtTime(9.5f).level - 0.44955f) < 1e-5f);
    // Fractional time wraps too: 19.5 is 9.5 in the second cycle, halfway from 0.8991 to 0, which
    // is 0.44955.
    QVERIFY(qAbs(linear->valueAtTime(19.5f).level - 0.44955f) < 1e-5f);
    // Negative time is held at the start and not wrapped; wrapping would play tick 7 and give
    // 0.6993.
    QVERIFY(qAbs(linear->valueAtTime(-3.0f).level) < 1e-6f);

    auto sine = make<CSinusEffect>(4000);
    // Halfway between two ticks the level is their plain mean, not the sine evaluated at 3.5,
    // because blending works on tick levels.
    const float mean = (sine->valueAtTick(3).level + sine->valueAtTick(4).level) / 2.0f;
    QVERIFY(qAbs(sine->valueAtTime(3.5f).level - mean) < 1e-6f);
}

void TestCEffectCurve::perBeamInterpolation()
{
    auto linear = makeLinear(400);
    linear->setCount(2);
    // Beam 0 between ticks 9 and 0, beam 1 (lag 5) between 4 and 5.
    const EffectValue v = linear->valuesAtTime(9.5f, 0.5f);
    // Both beams end up at 0.44955 by different routes: beam 0 blends 0.8991 with 0 across the
    // wrap, beam 1 blends 0.3996 with 0.4995. Each beam therefore needs its own pair of ticks.
    QCOMPARE(v.levels.size(), 2);
    QVERIFY(qAbs(v.levels.at(0) - 0.44955f) < 1e-5f);
    QVERIFY(qAbs(v.levels.at(1) - 0.44955f) < 1e-5f);
    const EffectValue w = linear->valuesAtTime(2.25f, 0.0f);
    // Without phasing beam 1 follows the common time: a quarter of the way from tick 2 to tick 3
    // is 0.1998 + 0.25 x 0.0999 = 0.224775.
    QVERIFY(qAbs(w.levels.at(1) - 0.999f * 0.225f) < 1e-5f);
}

void TestCEffectCurve::curvePath()
{
    auto linear = makeLinear(400);
    // Asks for 5 columns at a height of 100. The path holds one element per column, and y grows
    // downwards, so level 0 lies at 100 and full level at 0.
    const QPainterPath path = linear->curvePath(5, 100);
    QCOMPARE(path.elementCount(), 5);
    // Column i shows tick (i x 10) div 5 = 2i.
    for (int i = 0; i < 5; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        QCOMPARE(e.x, double(i));
        QVERIFY(qAbs(e.y - (100.0 - 100.0 * 0.999 * (2 * i) / 10.0)) < 1e-3);
    }
    QCOMPARE(linear->curvePath(1, 50).elementCount(), 1);
    // A width of 0 still gives a path with one element, the same as a width of 1.
    QCOMPARE(linear->curvePath(0, 50).elementCount(), 1);
}

void TestCEffectCurve::levelsStayInRangeEverywhere_data()
{
    // The custom curve is left out because the test sets Rate, Size, Phase and Offset, and
    // rateParameter() is null there.
    QTest::addColumn<QString>("curve");
    for (const char *n : {"Sinus", "Sinus3", "Tangeant", "Triangle", "Ramp", "Inverse Ramp",
                          "Pulse", "Square", "Strobe", "Random"})
        QTest::newRow(n) << QString::fromLatin1(n);
}

void TestCEffectCurve::levelsStayInRangeEverywhere()
{
    QFETCH(QString, curve);
    // Extremes of every parameter, including a tangent pole at tick 25.
    for (quint32 ms : {0u, 40u, 4000u, 12000u}) {
        // The durations include 0 and a single tick of 40 ms, where a division by the tick count
        // or by a period derived from it could go wrong.
        auto effect = makeNamed(curve, ms);
        for (int rate : {1, 10}) {
            for (float size : {0.0f, 2.0f}) {
                for (float phase : {0.0f, 1.0f}) {
                    effect->rateParameter()->setInt(rate);
                    effect->sizeParameter()->setFloat(size);
                    effect->phaseParameter()->setFloat(phase);
                    // Offset is tied to Rate rather than looped over, so both extremes are reached
                    // without doubling the number of runs.
                    effect->offsetParameter()->setFloat(rate == 10 ? 1.0f : -1.0f);
                    // Runs past 300 ticks, the longest duration here, so that wrapped ticks are
                    // covered as well. The step of 5 hits tick 25, where Rate 10 has played 1.25
                    // cycles.
                    for (quint32 t = 0; t < 310; t += 5) {
                        const float l = effect->valueAtTick(t).level;
                        // A NaN fails both comparisons, so it is caught along with levels out of
                        // range.
                        QVERIFY(l >= 0.0f && l <= 1.0f);
                    }
                }
            }
        }
    }
}

void TestCEffectCurve::engineReadsWhileEditorChanges()
{
    auto custom = makeLinear(4000);
    auto sine = make<CSinusEffect>(4000);
    custom->setCount(6);
    sine->setCount(6);
    // The flag and counters are shared by both threads and are therefore atomic. Failures are
    // counted and compared at the end on the main thread, since a QVERIFY inside the lambda would
    // return from the lambda alone.
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::atomic<int> reads{0};
    // The lambda captures the locals by reference, so the thread must have finished before this
    // function leaves the scope that holds them.
    QThread *engine = QThread::create([&] {
        quint32 ms = 0;
        while (!stop.load()) {
            for (CEffectCurve *c : {static_cast<CEffectCurve *>(custom.get()),
                                    static_cast<CEffectCurve *>(sine.get())}) {
                c->setPosition(ms / 40);
                // Count, duration and points may change between this call and the one before, so
                // the number of levels is not checked, just their range. An empty list, which a
                // count of 0 gives, passes.
                const EffectValue v = c->valuesAtTime(float(ms) / 40.0f, c->phasing());
                for (float l : v.levels)
                    if (!(l >= 0.0f && l <= 1.0f))
                        ++bad;
            }
            ms += 40;
            ++reads;
        }
    });
    engine->start();
    for (int i = 0; i < 200; ++i) {
        // The first point moves between 0 and 0.9 on the linear transition, while 31.0 keeps an
        // eased rise to full level in the middle, so the reader meets both kinds of segment.
        custom->pointsParameter()->setPoints({QPointF(0.0, 0.1 * (i % 10)), QPointF(0.5, 31.0),
                                              QPointF(1.0, 0.0)});
        custom->phasingParameter()->setFloat(float(i % 4) / 4.0f);
        sine->rateParameter()->setInt(1 + i % 10);
        sine->phasingParameter()->setFloat(float(i % 3) / 3.0f);
        // Runs through 0 to 7 beams, so the list of levels changes size, and at times is empty,
        // under the reader.
        sine->setCount(quint32(i % 8));
        // Switches between 50 and 54 ticks, which moves the wrap point while the other thread is
        // reading.
        sine->setDuration(2000 + 40 * quint32(i % 5));
    }
    // The edits may be over before the new thread has got going. Waiting for 100 rounds makes sure
    // the check on bad rests on real reads.
    while (reads.load() < 100)
        QThread::yieldCurrentThread();
    stop = true;
    // The stop flag ends the loop after its current round, and wait() must succeed before the
    // delete, because a QThread may not be destroyed while it is running.
    QVERIFY(engine->wait(30000));
    delete engine;
    QCOMPARE(bad.load(), 0);
}

ZEN_TEST_MAIN(TestCEffectCurve)
#include "tst_CEffectCurve.moc"
