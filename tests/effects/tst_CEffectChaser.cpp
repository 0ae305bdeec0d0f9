/*
 * Checks the chaser effects and the basic block effect by setting up small cases whose light
 * levels can be worked out by hand. The chaser tests get a configured effect from one factory, set
 * its parameters, ask for the value at a tick or fractional time and compare one level per beam.
 * Pattern, step count and flash cases are tables in which each row runs its test on a newly made
 * effect. The random chaser prepares its steps asynchronously, so its tests wait for isReady()
 * before reading them. The basic block must give no values at all, and its duration must survive a
 * save and load through XML.
 */
#include <QtTest>

#include "CBasicBlockEffect.h"
#include "CChaserType1Effect.h"
#include "CChaserType2Effect.h"
#include "CChaserType3Effect.h"
#include "CChaserType4Effect.h"
#include "CChaserType5EffectRandom.h"
#include "CEffectParameter.h"
#include "ZenTestMain.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>
#include <numeric>

namespace {

// Builds a chaser of the given type, with any type outside 1 to 4 giving the random one. The
// caller owns it. Duration is passed in ticks and converted to milliseconds here, so tests can
// reason in whole ticks. The beam count is already set on return, so a pixels-on value set
// afterwards meets the cap that comes with that count.
std::unique_ptr<CEffectChaser> makeChaser(int type, quint32 beams, quint32 ticks)
{
    EffectCatalogueEntry e;
    e.effectType = 6;
    e.effectId = 320 + type;
    std::unique_ptr<CEffectChaser> c;
    switch (type) {
    case 1: c.reset(new CChaserType1Effect(e)); break;
    case 2: c.reset(new CChaserType2Effect(e)); break;
    case 3: c.reset(new CChaserType3Effect(e)); break;
    case 4: c.reset(new CChaserType4Effect(e)); break;
    default: c.reset(new CChaserType5EffectRandom(e)); break;
    }
    c->setDuration(ticks * CEffect::TickMs);
    c->setCount(beams);
    return c;
}

using Levels = QVector<float>;

} // namespace

// QtTest pairs each slot with the slot of the same name plus _data and runs it once per row. A
// failed QCOMPARE or QVERIFY returns from the running function, so a check also guards the
// statements after it.
class TestCEffectChaser : public QObject
{
    Q_OBJECT
private slots:
    void patterns_data();
    void patterns();
    void naturalSteps_data();
    void naturalSteps();
    void runAboveTheLanesStaysInside();
    void countCapsPixelsOn();
    void previewShowsLevels();
    void randomInvariants();
    void randomFlash_data();
    void randomFlash();
    void basicBlock();
};

void TestCEffectChaser::patterns_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("beams");
    QTest::addColumn<int>("k");
    QTest::addColumn<bool>("oneWay");
    QTest::addColumn<bool>("fading");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<float>("tick");
    QTest::addColumn<Levels>("expected");
    // Type 1: x = 8a / D.
    QTest::newRow("1 start") << 1 << 8 << 3 << true << false << 16 << 0.0f << Levels{1, 1, 1, 0, 0, 0, 0, 0};
    // a = 13, D = 16 gives x = 6.5. Without fading the fraction is dropped: the run of three
    // starts at beam 6 and wraps over the end to 6, 7, 0.
    QTest::newRow("1 x 6.5") << 1 << 8 << 3 << true << false << 16 << 13.0f << Levels{1, 0, 0, 0, 0, 0, 1, 1};
    // x = 8 x 9 / 32 = 2.25. With fading the run of two covers 2.25 to 4.25, and each beam gets
    // the share of it that is covered: 0.75 of beam 2, all of beam 3, 0.25 of beam 4.
    QTest::newRow("1 fading x 2.25") << 1 << 8 << 2 << true << true << 32 << 9.0f << Levels{0, 0, 0.75f, 1, 0.25f, 0, 0, 0};
    QTest::newRow("1 fading between ticks") << 1 << 8 << 1 << true << true << 8 << 2.25f << Levels{0, 0, 0.75f, 0.25f, 0, 0, 0, 0};
    // Back and forth with D = 13: y = 12a / 12 = a.
    QTest::newRow("1 bounce start") << 1 << 8 << 2 << false << false << 13 << 0.0f << Levels{1, 1, 0, 0, 0, 0, 0, 0};
    // Eight beams and a run of two leave start positions 0 to 6, so at tick 6 the run touches the
    // far end.
    QTest::newRow("1 bounce middle") << 1 << 8 << 2 << false << false << 13 << 6.0f << Levels{0, 0, 0, 0, 0, 0, 1, 1};
    // On the way back the start is 13 - a: tick 8 gives beam 5 and tick 12 gives beam 1. The cycle
    // thus ends one short of beam 0, where the next one begins.
    QTest::newRow("1 bounce turned") << 1 << 8 << 2 << false << false << 13 << 8.0f << Levels{0, 0, 0, 0, 0, 1, 1, 0};
    QTest::newRow("1 bounce last tick") << 1 << 8 << 2 << false << false << 13 << 12.0f << Levels{0, 1, 1, 0, 0, 0, 0, 0};
    // With D = 1 the divisor D - 1 is zero, so this row pins the result to the start position.
    QTest::newRow("1 bounce one tick") << 1 << 8 << 3 << false << false << 1 << 0.0f << Levels{1, 1, 1, 0, 0, 0, 0, 0};
    // Type 3 on seven beams: four lanes, x = 4a / D.
    QTest::newRow("3 lane 0") << 3 << 7 << 1 << true << false << 4 << 0.0f << Levels{1, 0, 0, 0, 0, 0, 1};
    // A lane is a pair of beams at equal distance from the two ends: lane 1 is beams 1 and 5. With
    // an odd count the last lane is the middle beam alone.
    QTest::newRow("3 lane 1") << 3 << 7 << 1 << true << false << 4 << 1.0f << Levels{0, 1, 0, 0, 0, 1, 0};
    QTest::newRow("3 lane 2") << 3 << 7 << 1 << true << false << 4 << 2.0f << Levels{0, 0, 1, 0, 1, 0, 0};
    QTest::newRow("3 middle alone") << 3 << 7 << 1 << true << false << 4 << 3.0f << Levels{0, 0, 0, 1, 0, 0, 0};
    // Type 4 runs through the lanes from the middle outwards: x = 4 x 15 / 16 = 3.75 at the last
    // tick is the fourth lane, the two end beams.
    QTest::newRow("4 first tick") << 4 << 8 << 1 << true << false << 16 << 0.0f << Levels{0, 0, 0, 1, 1, 0, 0, 0};
    QTest::newRow("4 last tick") << 4 << 8 << 1 << true << false << 16 << 15.0f << Levels{1, 0, 0, 0, 0, 0, 0, 1};
    // Type 2 on four beams: d = 8a / D = a / 2 with D = 16.
    QTest::newRow("2 d 1.5") << 2 << 4 << 1 << true << false << 16 << 3.0f << Levels{1, 1, 0, 0};
    // The line fills during the first half of the cycle and empties from beam 0 during the second.
    // At d = 5.0 the emptying has reached 5 - 4 = 1, so beams 0 and 1 are dark.
    QTest::newRow("2 d 5.0") << 2 << 4 << 1 << true << false << 16 << 10.0f << Levels{0, 0, 1, 1};
    QTest::newRow("2 fading d 2.0") << 2 << 4 << 1 << true << true << 16 << 4.0f << Levels{1, 1, 0, 0};
    // While filling with fading, beam i has level d - i held within 0 and 1, so beam 2 is at 0.5.
    // This is why d = 2.0 above still leaves beam 2 dark. While emptying, the level falls the same
    // way: at d = 5.5 beam 1 has lost 1.5 - 1 = 0.5.
    QTest::newRow("2 fading d 2.5") << 2 << 4 << 1 << true << true << 16 << 5.0f << Levels{1, 1, 0.5f, 0};
    QTest::newRow("2 fading d 5.5") << 2 << 4 << 1 << true << true << 16 << 11.0f << Levels{0, 0.5f, 1, 1};
    QTest::newRow("no beams") << 1 << 0 << 1 << true << false << 16 << 3.0f << Levels{};
}

void TestCEffectChaser::patterns()
{
    QFETCH(int, type);
    QFETCH(int, beams);
    QFETCH(int, k);
    QFETCH(bool, oneWay);
    QFETCH(bool, fading);
    QFETCH(int, ticks);
    QFETCH(float, tick);
    QFETCH(Levels, expected);
    auto c = makeChaser(type, quint32(beams), quint32(ticks));
    // Either parameter may be null for a chaser type that has no such setting; the row's value is
    // then ignored.
    if (c->pixelsOnParameter())
        c->pixelsOnParameter()->setInt(k);
    if (c->oneWayParameter())
        c->oneWayParameter()->setBool(oneWay);
    c->fadingParameter()->setBool(fading);
    const Levels got = c->valueAtTime(tick).levels;
    // The sizes must match before the loop, which indexes the expected levels by the positions of
    // the actual ones.
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i)
        QVERIFY2(qAbs(got.at(i) - expected.at(i)) < 1e-5f, qPrintable(QStringLiteral("beam %1: %2").arg(i).arg(double(got.at(i)))));
}

void TestCEffectChaser::naturalSteps_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("beams");
    QTest::addColumn<int>("k");
    QTest::addColumn<bool>("oneWay");
    QTest::addColumn<int>("steps");
    QTest::newRow("1 one way") << 1 << 8 << 2 << true << 8;
    // Back and forth takes twice the free positions: 2 x (8 - 2) = 12. For type 4 the lanes count
    // instead of the beams: 2 x (4 - 1) = 6.
    QTest::newRow("1 bounce") << 1 << 8 << 2 << false << 12;
    QTest::newRow("3 one way") << 3 << 7 << 1 << true << 4;
    QTest::newRow("4 bounce") << 4 << 8 << 1 << false << 6;
    // Type 2 takes one step per beam to fill and one to empty, 2 x 5.
    QTest::newRow("2") << 2 << 5 << 1 << true << 10;
    QTest::newRow("random") << 5 << 6 << 2 << true << 6;
}

void TestCEffectChaser::naturalSteps()
{
    QFETCH(int, type);
    QFETCH(int, beams);
    QFETCH(int, k);
    QFETCH(bool, oneWay);
    QFETCH(int, steps);
    auto c = makeChaser(type, quint32(beams), 100);
    if (c->pixelsOnParameter())
        c->pixelsOnParameter()->setInt(k);
    if (c->oneWayParameter())
        c->oneWayParameter()->setBool(oneWay);
    QCOMPARE(c->naturalStepCount(), steps);
}

void TestCEffectChaser::runAboveTheLanesStaysInside()
{
    // One lane: the cap cannot apply, so the run is longer than the line.
    for (int type : {1, 3, 4}) {
        for (bool oneWay : {true, false}) {
            for (bool fading : {false, true}) {
                // Type 1 has one lane per beam, while types 3 and 4 pair two beams into one, so
                // each case ends up with a single lane.
                auto c = makeChaser(type, type == 1 ? 1 : 2, 10);
                c->pixelsOnParameter()->setInt(3);
                QCOMPARE(c->pixelsOnParameter()->intValue(), 3);
                c->oneWayParameter()->setBool(oneWay);
                c->fadingParameter()->setBool(fading);
                // Half ticks also cover the times between ticks, and 0.5 adds up exactly in a
                // float, so the last time tried is 9.5, inside the 10-tick cycle.
                for (float t = 0.0f; t < 10.0f; t += 0.5f) {
                    const Levels v = c->valueAtTime(t).levels;
                    QCOMPARE(v.size(), type == 1 ? 1 : 2);
                    for (float l : v)
                        QVERIFY(l >= 0.0f && l <= 1.0f);
                }
                // A run of three has no room to travel on one lane, yet going back and forth must
                // still light beam 0 fully.
                if (!oneWay && !fading)
                    QCOMPARE(c->valueAtTick(4).levels.at(0), 1.0f);
            }
        }
    }
}

void TestCEffectChaser::countCapsPixelsOn()
{
    // With no beams yet there is nothing to cap against, so 7 is accepted. Setting the count later
    // must lower both the maximum and the value already stored, to one less than the lanes.
    auto c = makeChaser(1, 0, 100);
    c->pixelsOnParameter()->setInt(7);
    QCOMPARE(c->pixelsOnParameter()->intValue(), 7);
    c->setCount(5);
    QCOMPARE(c->pixelsOnParameter()->intValue(), 4);
    QCOMPARE(c->pixelsOnParameter()->intMax(), 4);
    // Nine beams make five mirrored lanes, so the cap is 4. The random chaser below caps by beams
    // instead: 6 - 1 = 5.
    auto mirrored = makeChaser(3, 9, 100);
    QCOMPARE(mirrored->pixelsOnParameter()->intMax(), 4);
    auto random = makeChaser(5, 6, 100);
    QCOMPARE(random->pixelsOnParameter()->intMax(), 5);
}

void TestCEffectChaser::previewShowsLevels()
{
    auto c = makeChaser(1, 8, 32);
    QCOMPARE(c->currentImage().size(), QSize(8, 1));
    QCOMPARE(c->currentImage().format(), QImage::Format_ARGB32_Premultiplied);
    QCOMPARE(c->currentImage().pixel(0, 0), qRgb(0, 0, 0));
    c->pixelsOnParameter()->setInt(2);
    c->fadingParameter()->setBool(true);
    // Called for its side effect: evaluating a tick updates the preview image. The position is 8 x
    // 9 / 32 = 2.25, which holds only while the one-way setting is on by default.
    c->valueAtTick(9);
    const QImage image = c->currentImage();
    // 0.75 x 255 = 191.25, 0.25 x 255 = 63.75.
    QCOMPARE(image.pixel(2, 0), qRgb(191, 191, 191));
    QCOMPARE(image.pixel(3, 0), qRgb(255, 255, 255));
    QCOMPARE(image.pixel(4, 0), qRgb(63, 63, 63));
    QCOMPARE(image.pixel(5, 0), qRgb(0, 0, 0));
}

void TestCEffectChaser::randomInvariants()
{
    QVector<QVector<qint32>> first;
    // Seed 0 comes first and last, so the final pass can show that the same seed repeats the same
    // steps on a new effect.
    for (int seed : {0, 1, 2, 3, 200, 0}) {
        auto c = makeChaser(5, 6, 60);
        auto *r = static_cast<CChaserType5EffectRandom *>(c.get());
        r->pixelsOnParameter()->setInt(2);
        r->sequenceParameter()->setInt(seed);
        QTRY_VERIFY_WITH_TIMEOUT(r->isReady(), 10000);
        const QVector<QVector<qint32>> steps = r->stepBeams();
        QCOMPARE(steps.size(), 6);
        QVector<int> lit(6, 0);
        for (int f = 0; f < steps.size(); ++f) {
            QCOMPARE(steps.at(f).size(), 2);
            QVERIFY(steps.at(f).at(0) != steps.at(f).at(1));
            for (qint32 b : steps.at(f)) {
                // The range check must come before the count, because b indexes lit.
                QVERIFY(b >= 0 && b < 6);
                ++lit[b];
                if (f > 0)
                    QVERIFY2(!steps.at(f - 1).contains(b), "lit in two steps running");
            }
        }
        // The rule of k lightings a cycle gives way only when the last
        // steps are left no other choice (seed 1 ends that way).
        int exact = 0;
        for (int n : lit)
            exact += n == 2 ? 1 : 0;
        // Six steps of two beams make 12 lightings, however they are spread over the beams.
        QCOMPARE(std::accumulate(lit.cbegin(), lit.cend(), 0), 12);
        QVERIFY(exact >= 4);
        if (seed == 0)
            QCOMPARE(lit, QVector<int>(6, 2));
        if (seed == 0 && first.isEmpty())
            first = steps;
        else if (seed == 0)
            QCOMPARE(steps, first);
        // A step's beams are the ones lit at its first tick (10 ticks a step).
        const Levels v = r->valueAtTick(quint32(10 * 3)).levels;
        for (int b = 0; b < 6; ++b)
            QCOMPARE(v.at(b), steps.at(3).contains(b) ? 1.0f : 0.0f);
    }
}

void TestCEffectChaser::randomFlash_data()
{
    QTest::addColumn<float>("flash");
    QTest::addColumn<bool>("fading");
    QTest::addColumn<Levels>("byOffset");
    // A step of 10 ticks: L = 9, lit while offset x 100 / 9 <= Flash.
    QTest::newRow("flash 50") << 50.0f << false << Levels{1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
    // Fading rises from dark over the lit part, which is 50% of 9 = 4.5 ticks long, so offset 4
    // reaches 4 / 4.5 and offset 5 is dark.
    QTest::newRow("flash 50 fading") << 50.0f << true
        << Levels{0, 1 / 4.5f, 2 / 4.5f, 3 / 4.5f, 4 / 4.5f, 0, 0, 0, 0, 0};
    QTest::newRow("flash 100") << 100.0f << false << Levels{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    // Here the lit part has no length, and the ramp would be 0 / 0. The first tick must be fully
    // lit instead.
    QTest::newRow("flash 0 fading") << 0.0f << true << Levels{1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
}

void TestCEffectChaser::randomFlash()
{
    QFETCH(float, flash);
    QFETCH(bool, fading);
    QFETCH(Levels, byOffset);
    auto c = makeChaser(5, 6, 60);
    auto *r = static_cast<CChaserType5EffectRandom *>(c.get());
    r->pixelsOnParameter()->setInt(2);
    r->flashParameter()->setFloat(flash);
    r->fadingParameter()->setBool(fading);
    // The wait follows the last parameter change, so the steps read next belong to these settings.
    QTRY_VERIFY_WITH_TIMEOUT(r->isReady(), 10000);
    // Step 2 covers ticks 20 to 29. No beam is lit in two steps running, so steps 1 and 3 do not
    // light this one.
    const qint32 beam = r->stepBeams().at(2).at(0);
    for (int u = 0; u < 10; ++u) {
        const float level = r->valueAtTick(quint32(20 + u)).levels.at(beam);
        QVERIFY2(qAbs(level - byOffset.at(u)) < 1e-5f, qPrintable(QStringLiteral("offset %1: %2").arg(u).arg(double(level))));
    }
}

void TestCEffectChaser::basicBlock()
{
    EffectCatalogueEntry e;
    e.name = QStringLiteral("Basic block");
    e.effectType = 1;
    e.effectId = 0;
    std::unique_ptr<CEffect> b(CBasicBlockEffect::create(e));
    b->setDuration(5000);
    b->setCount(4);
    QCOMPARE(b->parameterCount(), 0);
    // 5000 ms are 125 ticks of 40 ms: 124 is the last tick of the cycle and 500 lies four whole
    // cycles on.
    for (quint32 t : {0u, 3u, 124u, 500u}) {
        const EffectValue v = b->valuesAtTick(t, 0.5f);
        QCOMPARE(v.level, 0.0f);
        QVERIFY(v.levels.isEmpty() && v.positions.isEmpty() && !v.color.isValid() && v.image.isNull());
        QVERIFY(b->valueAtTime(float(t) + 0.5f).levels.isEmpty());
    }
    QByteArray xml;
    {
        // The writer lives only in this block, so it is gone before the bytes are read.
        QXmlStreamWriter w(&xml);
        b->save(w);
    }
    QXmlStreamReader reader(xml);
    QVERIFY(reader.readNextStartElement());
    QCOMPARE(reader.name().toString(), QStringLiteral("EFFECT"));
    QCOMPARE(reader.attributes().value(QStringLiteral("TYPE")).toString(), QStringLiteral("1"));
    QCOMPARE(reader.attributes().value(QStringLiteral("ID")).toString(), QStringLiteral("0"));
    QCOMPARE(reader.attributes().value(QStringLiteral("DURATION")).toString(), QStringLiteral("5000"));
    QVERIFY(reader.readNextStartElement());
    QCOMPARE(reader.name().toString(), QStringLiteral("PARAMS"));
    QCOMPARE(reader.attributes().value(QStringLiteral("NB")).toString(), QStringLiteral("0"));
    // False here means the end of PARAMS came before any child element.
    QVERIFY(!reader.readNextStartElement());

    std::unique_ptr<CEffect> loaded(CBasicBlockEffect::create(e));
    QXmlStreamReader again(xml);
    // Puts the reader on the EFFECT element before load() takes over.
    again.readNextStartElement();
    QVERIFY(loaded->load(again));
    QCOMPARE(loaded->duration(), 5000u);
    QCOMPARE(loaded->effectType(), 1u);
    QCOMPARE(loaded->effectId(), 0u);
}

ZEN_TEST_GUILESS_MAIN(TestCEffectChaser)
#include "tst_CEffectChaser.moc"
