/*
 * Checks the catalogue of effects against a fixed table of 69 rows, then exercises the effects
 * made from it. The table fixes order, ids, types, texts, icons and classes; smaller tests cover
 * filtering by type, unknown ids and whether two effects share state. The last tests are about
 * threads and lifetime: reading the catalogue from four threads at once, dropping an effect while
 * it computes, and showing that a new effect computes nothing until it is given a duration. Tests
 * make their own effects, so none depends on another having run before it.
 */
#include <QtTest>

#include "CEffect.h"
#include "CEffectColor.h"
#include "CEffectParameter.h"
#include "CatalogueOnlyOwner.h"
#include "EffectCatalogue.h"
#include "ZenTestMain.h"

#include <QFile>
#include <QSet>
#include <QThread>

#include <set>

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is no test
// itself: it fills the rows for the slot of the same name without the suffix, which then runs once
// per row. A new test has to be declared under private slots, or it compiles but is not run.
class TestEffectCatalogue : public QObject
{
    Q_OBJECT
private slots:
    void entries_data();
    void entries();
    void wholeCatalogue();
    void countsPerType_data();
    void countsPerType();
    void unknownIds_data();
    void unknownIds();
    void perlinOfTwoTypes();
    void independentEffects();
    void sharedCopiesAcrossThreads();
    void lastOwnerEndsTheRunningComputation_data();
    void lastOwnerEndsTheRunningComputation();
    void noComputationBeforeTheDuration();
};

// Each row is one expected catalogue entry, and its tag carries data too: entries() reads the
// number before the first space as the position, counted from 1. For "23 130/2" that is 23, so
// index 22; the id and type after it merely help the reader. An entry added in the middle of the
// catalogue means renumbering the tags that follow and raising the 69 that several tests expect.
void TestEffectCatalogue::entries_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("icon");
    QTest::addColumn<QByteArray>("className");
    QTest::newRow("1 0/1") << 0 << 1 << QStringLiteral("Basic block") << QStringLiteral("Build a Basic pixel effect.") << QStringLiteral(":/fxBasicHover.png") << QByteArrayLiteral("CBasicBlockEffect");
    // The rows keep the catalogue's order, which is not the order of the ids: the type 3 group
    // starts 36, 42, 22. Sorting them would break the link between tag and index.
    QTest::newRow("2 36/3") << 36 << 3 << QStringLiteral("Rainbow") << QStringLiteral("Build a Rainbow mapping effect.") << QStringLiteral(":/fxMappingRainbowHover.png") << QByteArrayLiteral("CRainbowEffect");
    QTest::newRow("3 42/3") << 42 << 3 << QStringLiteral("Spiral") << QStringLiteral("Build a Spiral mapping effect.") << QStringLiteral(":/fxMappingSpiralHover.png") << QByteArrayLiteral("CSpiralEffect");
    QTest::newRow("4 22/3") << 22 << 3 << QStringLiteral("Burst") << QStringLiteral("Build a Burst mapping effect.") << QStringLiteral(":/fxMappingBurstHover.png") << QByteArrayLiteral("CBurstEffect");
    QTest::newRow("5 23/3") << 23 << 3 << QStringLiteral("Butterfly") << QStringLiteral("Build a Butterfly mapping effect.") << QStringLiteral(":/fxMappingButterflyHover.png") << QByteArrayLiteral("CButterflyEffect");
    QTest::newRow("6 34/3") << 34 << 3 << QStringLiteral("Plasma") << QStringLiteral("Build a Plasma mapping effect.") << QStringLiteral(":/fxMappingPlasmaHover.png") << QByteArrayLiteral("CPlasmaEffect");
    QTest::newRow("7 21/3") << 21 << 3 << QStringLiteral("Bounce") << QStringLiteral("Build a Bounce mapping effect.") << QStringLiteral(":/fxMappingBounceHover.png") << QByteArrayLiteral("CBounceEffect");
    QTest::newRow("8 29/3") << 29 << 3 << QStringLiteral("Fire") << QStringLiteral("Build a Fire mapping effect.") << QStringLiteral(":/fxMappingFireHover.png") << QByteArrayLiteral("CFireEffect");
    QTest::newRow("9 33/3") << 33 << 3 << QStringLiteral("Media") << QStringLiteral("Build a Media mapping effect.") << QStringLiteral(":/fxMappingPictureHover.png") << QByteArrayLiteral("CMediaEffect");
    QTest::newRow("10 30/3") << 30 << 3 << QStringLiteral("Knight Rider") << QStringLiteral("Build a Knight Rider mapping effect.") << QStringLiteral(":/fxMappingKnightRiderHover.png") << QByteArrayLiteral("CKnightRiderEffect");
    QTest::newRow("11 45/3") << 45 << 3 << QStringLiteral("Text") << QStringLiteral("Build a Text mapping effect.") << QStringLiteral(":/fxMappingTextHover.png") << QByteArrayLiteral("CTextEffect");
    QTest::newRow("12 44/3") << 44 << 3 << QStringLiteral("Sweep") << QStringLiteral("Build a Sweep mapping effect.") << QStringLiteral(":/fxMappingSweepHover.png") << QByteArrayLiteral("CSweepEffect");
    QTest::newRow("13 40/3") << 40 << 3 << QStringLiteral("Sparkle") << QStringLiteral("Build a Sparkle mapping effect.") << QStringLiteral(":/fxMappingSparkleHover.png") << QByteArrayLiteral("CSparklesEffect");
    QTest::newRow("14 41/3") << 41 << 3 << QStringLiteral("Tube") << QStringLiteral("") << QStringLiteral(":/fxMappingSparkleHover.png") << QByteArrayLiteral("CTubeEffect");
    QTest::newRow("15 37/3") << 37 << 3 << QStringLiteral("Random fill") << QStringLiteral("Build a Random Fill mapping effect.") << QStringLiteral(":/fxMappingRandomFillHover.png") << QByteArrayLiteral("CRandomFillEffect");
    QTest::newRow("16 35/3") << 35 << 3 << QStringLiteral("Rain") << QStringLiteral("Build a Rain mapping effect.") << QStringLiteral(":/fxMappingRainHover.png") << QByteArrayLiteral("CRainEffect");
    QTest::newRow("17 32/3") << 32 << 3 << QStringLiteral("Perlin") << QStringLiteral("Build a Perlin mapping effect.") << QStringLiteral(":/fxMappingPerlinHover.png") << QByteArrayLiteral("CPerlinEffect");
    QTest::newRow("18 47/3") << 47 << 3 << QStringLiteral("Explosion") << QStringLiteral("Build a Explosion mapping effect.") << QStringLiteral(":/fxMapping.png") << QByteArrayLiteral("CExplosionEffect");
    QTest::newRow("19 48/3") << 48 << 3 << QStringLiteral("Starfield") << QStringLiteral("") << QStringLiteral(":/fxMapping.png") << QByteArrayLiteral("CStarfieldEffect");
    QTest::newRow("20 49/3") << 49 << 3 << QStringLiteral("Graph") << QStringLiteral("") << QStringLiteral(":/fxMapping.png") << QByteArrayLiteral("CGraphEffect");
    QTest::newRow("21 31/3") << 31 << 3 << QStringLiteral("Lines") << QStringLiteral("") << QStringLiteral(":/fxMapping.png") << QByteArrayLiteral("CLineEffect");
    QTest::newRow("22 50/3") << 50 << 3 << QStringLiteral("Grid") << QStringLiteral("") << QStringLiteral(":/fxMapping.png") << QByteArrayLiteral("CGridEffect");
    // From here on classes come round again. CRainbowEffect stood in row 2 as id 36 of type 3;
    // here it is id 130 of type 2, with another description and icon, so the class alone cannot
    // settle those values.
    QTest::newRow("23 130/2") << 130 << 2 << QStringLiteral("Rainbow") << QStringLiteral("Build a Rainbow pixel effect.") << QStringLiteral(":/fxPixelRainbowHover.png") << QByteArrayLiteral("CRainbowEffect");
    QTest::newRow("24 121/2") << 121 << 2 << QStringLiteral("Burst") << QStringLiteral("Build a Burst pixel effect.") << QStringLiteral(":/fxPixelBurstHover.png") << QByteArrayLiteral("CBurstEffect");
    QTest::newRow("25 129/2") << 129 << 2 << QStringLiteral("Plasma") << QStringLiteral("Build a Plasma pixel effect.") << QStringLiteral(":/fxPixelPlasmaHover.png") << QByteArrayLiteral("CPlasmaEffect");
    QTest::newRow("26 127/2") << 127 << 2 << QStringLiteral("Knight Rider") << QStringLiteral("Build a Knight Rider pixel effect.") << QStringLiteral(":/fxPixelKnightRiderHover.png") << QByteArrayLiteral("CKnightRiderEffect");
    QTest::newRow("27 134/2") << 134 << 2 << QStringLiteral("Sweep") << QStringLiteral("") << QStringLiteral(":/fxPixelSweepHover.png") << QByteArrayLiteral("CSweepEffect");
    QTest::newRow("28 133/2") << 133 << 2 << QStringLiteral("Sparkle") << QStringLiteral("") << QStringLiteral(":/fxPixelSparkleHover.png") << QByteArrayLiteral("CSparklesEffect");
    QTest::newRow("29 131/2") << 131 << 2 << QStringLiteral("Random fill") << QStringLiteral("") << QStringLiteral(":/fxPixelRandomFillHover.png") << QByteArrayLiteral("CRandomFillEffect");
    QTest::newRow("30 128/2") << 128 << 2 << QStringLiteral("Perlin") << QStringLiteral("Build a Perlin mapping effect.") << QStringLiteral(":/fxPixelPerlinHover.png") << QByteArrayLiteral("CPerlinEffect");
    // The eleven ids of type 5 fill 3 to 13 without a gap, though in a different order.
    QTest::newRow("31 7/5") << 7 << 5 << QStringLiteral("Sinus") << QStringLiteral("") << QStringLiteral(":/fxCurveSineHover.png") << QByteArrayLiteral("CSinusEffect");
    QTest::newRow("32 8/5") << 8 << 5 << QStringLiteral("Sinus3") << QStringLiteral("") << QStringLiteral(":/fxCurveSine3Hover.png") << QByteArrayLiteral("CSinus3Effect");
    QTest::newRow("33 11/5") << 11 << 5 << QStringLiteral("Tangeant") << QStringLiteral("") << QStringLiteral(":/fxCurveTangentHover.png") << QByteArrayLiteral("CTangeantEffect");
    QTest::newRow("34 12/5") << 12 << 5 << QStringLiteral("Triangle") << QStringLiteral("") << QStringLiteral(":/fxCurveTriangleHover.png") << QByteArrayLiteral("CTriangleEffect");
    QTest::newRow("35 4/5") << 4 << 5 << QStringLiteral("Pulse") << QStringLiteral("") << QStringLiteral(":/fxCurveStrobeHover.png") << QByteArrayLiteral("CPulseEffect");
    QTest::newRow("36 9/5") << 9 << 5 << QStringLiteral("Square") << QStringLiteral("") << QStringLiteral(":/fxCurveSquareHover.png") << QByteArrayLiteral("CSquareEffect");
    QTest::newRow("37 5/5") << 5 << 5 << QStringLiteral("Ramp") << QStringLiteral("") << QStringLiteral(":/fxCurveRampHover.png") << QByteArrayLiteral("CRampEffect");
    QTest::newRow("38 3/5") << 3 << 5 << QStringLiteral("Inverse Ramp") << QStringLiteral("") << QStringLiteral(":/fxCurveInversedRampHover.png") << QByteArrayLiteral("CRampInvEffect");
    QTest::newRow("39 6/5") << 6 << 5 << QStringLiteral("Random") << QStringLiteral("") << QStringLiteral(":/fxCurveRandomHover.png") << QByteArrayLiteral("CRandomEffect");
    QTest::newRow("40 10/5") << 10 << 5 << QStringLiteral("Strobe") << QStringLiteral("") << QStringLiteral(":/fxCurveStrobeHover.png") << QByteArrayLiteral("CStrobeEffect");
    QTest::newRow("41 13/5") << 13 << 5 << QStringLiteral("Custom") << QStringLiteral("") << QStringLiteral(":/fxCurveStrobeHover.png") << QByteArrayLiteral("CCustomCurveEffect");
    QTest::newRow("42 221/4") << 221 << 4 << QStringLiteral("Circle") << QStringLiteral("") << QStringLiteral(":/fxPositionCircleHover.png") << QByteArrayLiteral("CCirclePosEffect");
    QTest::newRow("43 222/4") << 222 << 4 << QStringLiteral("Curve") << QStringLiteral("") << QStringLiteral(":/fxPositionCurveHover.png") << QByteArrayLiteral("CCurvePosEffect");
    QTest::newRow("44 224/4") << 224 << 4 << QStringLiteral("Polygon") << QStringLiteral("") << QStringLiteral(":/fxPositionPolygonHover.png") << QByteArrayLiteral("CPolygonPosEffect");
    QTest::newRow("45 223/4") << 223 << 4 << QStringLiteral("Line") << QStringLiteral("") << QStringLiteral(":/fxPositionLineHover.png") << QByteArrayLiteral("CLinePosEffect");
    QTest::newRow("46 225/4") << 225 << 4 << QStringLiteral("Points") << QStringLiteral("") << QStringLiteral(":/fxPosition.png") << QByteArrayLiteral("CPointsPosEffect");
    QTest::newRow("47 321/6") << 321 << 6 << QStringLiteral("Chaser #1") << QStringLiteral("") << QStringLiteral(":/fxChaser.png") << QByteArrayLiteral("CChaserType1Effect");
    QTest::newRow("48 322/6") << 322 << 6 << QStringLiteral("Chaser #2") << QStringLiteral("") << QStringLiteral(":/fxChaser.png") << QByteArrayLiteral("CChaserType2Effect");
    QTest::newRow("49 323/6") << 323 << 6 << QStringLiteral("Chaser #3") << QStringLiteral("") << QStringLiteral(":/fxChaser.png") << QByteArrayLiteral("CChaserType3Effect");
    QTest::newRow("50 324/6") << 324 << 6 << QStringLiteral("Chaser #4") << QStringLiteral("") << QStringLiteral(":/fxChaser.png") << QByteArrayLiteral("CChaserType4Effect");
    QTest::newRow("51 325/6") << 325 << 6 << QStringLiteral("Chaser random") << QStringLiteral("") << QStringLiteral(":/fxChaser.png") << QByteArrayLiteral("CChaserType5EffectRandom");
    // The type 8 rows repeat name, description, icon and class of type 3 rows. Only the id and the
    // type tell such a pair apart, for example 521 from 36.
    QTest::newRow("52 521/8") << 521 << 8 << QStringLiteral("Rainbow") << QStringLiteral("Build a Rainbow mapping effect.") << QStringLiteral(":/fxMappingRainbowHover.png") << QByteArrayLiteral("CRainbowEffect");
    QTest::newRow("53 522/8") << 522 << 8 << QStringLiteral("Spiral") << QStringLiteral("Build a Spiral mapping effect.") << QStringLiteral(":/fxMappingSpiralHover.png") << QByteArrayLiteral("CSpiralEffect");
    QTest::newRow("54 523/8") << 523 << 8 << QStringLiteral("Burst") << QStringLiteral("Build a Burst mapping effect.") << QStringLiteral(":/fxMappingBurstHover.png") << QByteArrayLiteral("CBurstEffect");
    QTest::newRow("55 524/8") << 524 << 8 << QStringLiteral("Butterfly") << QStringLiteral("Build a Butterfly mapping effect.") << QStringLiteral(":/fxMappingButterflyHover.png") << QByteArrayLiteral("CButterflyEffect");
    QTest::newRow("56 525/8") << 525 << 8 << QStringLiteral("Plasma") << QStringLiteral("Build a Plasma mapping effect.") << QStringLiteral(":/fxMappingPlasmaHover.png") << QByteArrayLiteral("CPlasmaEffect");
    QTest::newRow("57 526/8") << 526 << 8 << QStringLiteral("Media") << QStringLiteral("Build a Media mapping effect.") << QStringLiteral(":/fxMappingPictureHover.png") << QByteArrayLiteral("CMediaEffect");
    QTest::newRow("58 527/8") << 527 << 8 << QStringLiteral("Knight Rider") << QStringLiteral("Build a Knight Rider mapping effect.") << QStringLiteral(":/fxMappingKnightRiderHover.png") << QByteArrayLiteral("CKnightRiderEffect");
    QTest::newRow("59 528/8") << 528 << 8 << QStringLiteral("Sweep") << QStringLiteral("Build a Sweep mapping effect.") << QStringLiteral(":/fxMappingSweepHover.png") << QByteArrayLiteral("CSweepEffect");
    QTest::newRow("60 529/8") << 529 << 8 << QStringLiteral("Sparkle") << QStringLiteral("Build a Sparkle mapping effect.") << QStringLiteral(":/fxMappingSparkleHover.png") << QByteArrayLiteral("CSparklesEffect");
    QTest::newRow("61 530/8") << 530 << 8 << QStringLiteral("Perlin") << QStringLiteral("Build a Perlin mapping effect.") << QStringLiteral(":/fxMappingPerlinHover.png") << QByteArrayLiteral("CPerlinEffect");
    // The type 7 rows mirror the eight type 2 rows, in the same order. They stand after type 8,
    // which is why id 628 closes the catalogue.
    QTest::newRow("62 621/7") << 621 << 7 << QStringLiteral("Rainbow") << QStringLiteral("Build a Rainbow pixel effect.") << QStringLiteral(":/fxPixelRainbowHover.png") << QByteArrayLiteral("CRainbowEffect");
    QTest::newRow("63 622/7") << 622 << 7 << QStringLiteral("Burst") << QStringLiteral("Build a Burst pixel effect.") << QStringLiteral(":/fxPixelBurstHover.png") << QByteArrayLiteral("CBurstEffect");
    QTest::newRow("64 623/7") << 623 << 7 << QStringLiteral("Plasma") << QStringLiteral("Build a Plasma pixel effect.") << QStringLiteral(":/fxPixelPlasmaHover.png") << QByteArrayLiteral("CPlasmaEffect");
    QTest::newRow("65 624/7") << 624 << 7 << QStringLiteral("Knight Rider") << QStringLiteral("Build a Knight Rider pixel effect.") << QStringLiteral(":/fxPixelKnightRiderHover.png") << QByteArrayLiteral("CKnightRiderEffect");
    QTest::newRow("66 625/7") << 625 << 7 << QStringLiteral("Sweep") << QStringLiteral("") << QStringLiteral(":/fxPixelSweepHover.png") << QByteArrayLiteral("CSweepEffect");
    QTest::newRow("67 626/7") << 626 << 7 << QStringLiteral("Sparkle") << QStringLiteral("") << QStringLiteral(":/fxPixelSparkleHover.png") << QByteArrayLiteral("CSparklesEffect");
    QTest::newRow("68 627/7") << 627 << 7 << QStringLiteral("Random fill") << QStringLiteral("") << QStringLiteral(":/fxPixelRandomFillHover.png") << QByteArrayLiteral("CRandomFillEffect");
    QTest::newRow("69 628/7") << 628 << 7 << QStringLiteral("Perlin") << QStringLiteral("Build a Perlin mapping effect.") << QStringLiteral(":/fxPixelPerlinHover.png") << QByteArrayLiteral("CPerlinEffect");
}

// Checks every row twice: first the entry at that position, then an effect created from the id. If
// the entry passes and the effect fails, the fault lies in making the effect and not in the table
// of entries.
void TestEffectCatalogue::entries()
{
    QFETCH(int, id);
    QFETCH(int, type);
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(QString, icon);
    QFETCH(QByteArray, className);

    // The row's place in the table is its place in the catalogue.
    const int index = QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(' '), 0, 0).toInt() - 1;
    const QList<EffectCatalogueEntry> &all = effectCatalogue().entries();
    // QCOMPARE leaves the function when it fails, so a catalogue of another size stops here,
    // before at() is asked for an index that may not exist. The last tag, 69, gives index 68.
    QCOMPARE(all.size(), 69);
    const EffectCatalogueEntry &entry = all.at(index);
    QCOMPARE(entry.effectId, id);
    QCOMPARE(entry.effectType, type);
    QCOMPARE(entry.name, name);
    QCOMPARE(entry.description, description);
    QCOMPARE(entry.iconPath, icon);
    QVERIFY(entry.factory);

    const QSharedPointer<CEffect> effect = effectCatalogue().createEffect(id);
    QVERIFY(effect);
    // The meta object names the class the object really has, although the pointer is to CEffect.
    // This works only for classes that carry Q_OBJECT; one without it would report its nearest
    // base that does.
    QCOMPARE(QByteArray(effect->metaObject()->className()), className);
    QCOMPARE(effect->name(), name);
    QCOMPARE(effect->description(), description);
    QCOMPARE(effect->iconPath(), icon);
    // The casts give both sides one type, which QCOMPARE needs.
    QCOMPARE(int(effect->effectId()), id);
    QCOMPARE(int(effect->effectType()), type);
    // A created effect starts with a duration of 5000, which makes 125 ticks of 40 each.
    QCOMPARE(effect->duration(), 5000u);
    QCOMPARE(effect->durationTicks(), 125);
    QVERIFY(effect->factory() == entry.factory);

    // The hover picture is one of our own, compiled in.
    QVERIFY2(QFile::exists(icon), qPrintable(icon));
    // A file can exist and still not be a readable picture, so the image itself has to load as
    // well.
    QVERIFY(!effect->hoverImage().isNull());
}

void TestEffectCatalogue::wholeCatalogue()
{
    // Type 0 is not a type of its own but asks for all entries; entries of the first real type
    // have type 1.
    const QList<EffectCatalogueEntry> all = effectCatalogue().effectCatalogueOfType(0);
    QCOMPARE(all.size(), 69);
    QCOMPARE(all.first().name, QStringLiteral("Basic block"));
    QCOMPARE(all.last().name, QStringLiteral("Perlin"));
    QCOMPARE(all.last().effectId, 628);
    // A set drops duplicates, so it reaches 69 members only if no id is used twice. A repeated id
    // would leave createEffect() with two candidates.
    QSet<int> ids;
    for (const EffectCatalogueEntry &e : all) {
        QVERIFY(e.effectId >= 0 && e.effectId <= 628);
        ids.insert(e.effectId);
    }
    QCOMPARE(ids.size(), 69);
    // Counts how many different factories the entries use. Types 1, 3, 5, 4 and 6 bring 1 + 21 +
    // 11 + 5 + 5 = 43 classes, and the 26 entries of types 2, 7 and 8 reuse classes of type 3. An
    // effect with a new class raises the 43; one more entry for a known class raises just the 69.
    std::set<EffectCatalogueEntry::Factory> factories;
    for (const EffectCatalogueEntry &e : all)
        factories.insert(e.factory);
    QCOMPARE(int(factories.size()), 43);
    QVERIFY(QFile::exists(QStringLiteral(":/missing_tex.bmp")));
}

// The counts of types 1 to 8 add up to 69, so each entry belongs to one of them. The first and
// last entry of each type pin the order inside the filtered list without repeating the whole
// table.
void TestEffectCatalogue::countsPerType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("first");
    QTest::addColumn<int>("firstId");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("lastId");
    // The plain string literals go into QString columns: Qt Test turns a const char pointer into a
    // QString when it is streamed into a row.
    QTest::newRow("basic block") << 1 << 1 << "Basic block" << 0 << "Basic block" << 0;
    QTest::newRow("pixel colour") << 2 << 8 << "Rainbow" << 130 << "Perlin" << 128;
    QTest::newRow("mapping colour") << 3 << 21 << "Rainbow" << 36 << "Grid" << 50;
    QTest::newRow("position") << 4 << 5 << "Circle" << 221 << "Points" << 225;
    QTest::newRow("level curve") << 5 << 11 << "Sinus" << 7 << "Custom" << 13;
    QTest::newRow("chaser") << 6 << 5 << "Chaser #1" << 321 << "Chaser random" << 325;
    QTest::newRow("pixel value") << 7 << 8 << "Rainbow" << 621 << "Perlin" << 628;
    QTest::newRow("mapping value") << 8 << 10 << "Rainbow" << 521 << "Perlin" << 530;
    // A type that has no entries gives an empty list, not an error. The names and ids in these two
    // rows are fillers that countsPerType() does not compare.
    QTest::newRow("no such type") << 9 << 0 << "" << 0 << "" << 0;
    QTest::newRow("negative type") << -1 << 0 << "" << 0 << "" << 0;
}

void TestEffectCatalogue::countsPerType()
{
    QFETCH(int, type);
    QFETCH(int, count);
    QFETCH(QString, first);
    QFETCH(int, firstId);
    QFETCH(QString, last);
    QFETCH(int, lastId);
    const QList<EffectCatalogueEntry> list = effectCatalogue().effectCatalogueOfType(type);
    QCOMPARE(list.size(), count);
    // first() and last() must not be called on an empty list, so the rows with count 0 end here.
    if (count == 0)
        return;
    QCOMPARE(list.first().name, first);
    QCOMPARE(list.first().effectId, firstId);
    QCOMPARE(list.last().name, last);
    QCOMPARE(list.last().effectId, lastId);
    // The right count with the right ends could still hide a stray entry in the middle, so the
    // type of each one is checked.
    for (const EffectCatalogueEntry &e : list)
        QCOMPARE(e.effectType, type);
}

// The ids have gaps. Type 3 runs from 21 to 50 but leaves out 24 to 28, among others, and 1 lies
// between the used ids 0 and 3. The other two rows lie above the highest id, 628, and below the
// lowest, 0.
void TestEffectCatalogue::unknownIds_data()
{
    QTest::addColumn<int>("id");
    QTest::newRow("1") << 1;
    QTest::newRow("24, inside the mapping range") << 24;
    QTest::newRow("999") << 999;
    QTest::newRow("-1") << -1;
}

void TestEffectCatalogue::unknownIds()
{
    QFETCH(int, id);
    // An unknown id gives a null pointer, so callers have to test the result before using it.
    QVERIFY(!effectCatalogue().createEffect(id));
}

// Ids 128 and 628 share a class and a name and differ in type, so this shows that the type of the
// entry reaches the effect and changes how its parameters are set up.
void TestEffectCatalogue::perlinOfTwoTypes()
{
    const QSharedPointer<CEffect> pixel = effectCatalogue().createEffect(128);
    const QSharedPointer<CEffect> value = effectCatalogue().createEffect(628);
    QVERIFY(pixel && value);
    QCOMPARE(QByteArray(pixel->metaObject()->className()), QByteArrayLiteral("CPerlinEffect"));
    QCOMPARE(QByteArray(value->metaObject()->className()), QByteArrayLiteral("CPerlinEffect"));
    QCOMPARE(pixel->name(), QStringLiteral("Perlin"));
    QCOMPARE(value->name(), QStringLiteral("Perlin"));
    QCOMPARE(pixel->effectType(), 2u);
    QCOMPARE(value->effectType(), 7u);
    // The type decides the palette: colours, or grey values.
    QCOMPARE(pixel->parameter(0)->name(), QStringLiteral("Color Palette"));
    QCOMPARE(value->parameter(0)->name(), QStringLiteral("Values"));
}

// Creates the same id twice and changes one of the two. If parameters or duration were shared
// between effects of one id, the change would show in the other.
void TestEffectCatalogue::independentEffects()
{
    const QSharedPointer<CEffect> a = effectCatalogue().createEffect(32);
    const QSharedPointer<CEffect> b = effectCatalogue().createEffect(32);
    QVERIFY(a && b);
    QVERIFY(a.data() != b.data());
    QCOMPARE(a->parameterCount(), b->parameterCount());
    // parameter() takes a position here, not a parameter id. The name check below makes sure that
    // position 4 is still "Octaves", so a reordered parameter list fails there and not with a
    // puzzling value.
    CEffectParameter *pa = a->parameter(4);
    CEffectParameter *pb = b->parameter(4);
    QVERIFY(pa != pb);
    QCOMPARE(pa->name(), QStringLiteral("Octaves"));
    // 9 differs from the starting value 4, which the second effect must still show afterwards;
    // setting 4 would prove nothing.
    pa->setInt(9);
    a->setDuration(2000);
    QCOMPARE(pa->intValue(), 9);
    QCOMPARE(pb->intValue(), 4);
    QCOMPARE(a->duration(), 2000u);
    QCOMPARE(b->duration(), 5000u);
}

void TestEffectCatalogue::sharedCopiesAcrossThreads()
{
    // The list is only read once built: several threads may take it at once.
    QVector<int> sizes(4, 0);
    QList<QThread *> threads;
    for (int i = 0; i < 4; ++i) {
        // The index is captured by value because the loop goes on changing i while the thread
        // runs; sizes is captured by reference so that the result gets out. Each thread adds up in
        // a local variable and writes one element, its own, at the end.
        threads << QThread::create([&sizes, i] {
            int total = 0;
            for (int k = 0; k < 200; ++k)
                total += effectCatalogue().effectCatalogueOfType(k % 9).size();
            sizes[i] = total;
        });
        threads.last()->start();
    }
    // The totals are compared after this loop, when every wait() has returned, so no thread is
    // still writing then. The limit of 60000 ms turns a hang into a failure.
    for (QThread *t : threads) {
        QVERIFY(t->wait(60000));
        // QThread::create() leaves the thread object to the caller. It may be deleted only once
        // the thread has finished, hence after wait().
        delete t;
    }
    // 200 rounds over types 0..8: 22 whole cycles of 9 (69 + 69 entries of
    // types 1..8), then types 0 and 1 once more.
    for (int s : sizes)
        QCOMPARE(s, 22 * (69 + 69) + 69 + 1);
}

// The rows take one id from each of five types: 2, 8, 6, 4 and 5. The two plasma rows use the same
// class under different types.
void TestEffectCatalogue::lastOwnerEndsTheRunningComputation_data()
{
    QTest::addColumn<qint32>("effectId");
    QTest::newRow("pixel plasma") << 129;
    QTest::newRow("mapping plasma") << 525;
    QTest::newRow("chaser") << 321;
    QTest::newRow("polygon") << 224;
    QTest::newRow("sine curve") << 7;
}

// An effect whose last shared owner lets go mid-computation must be
// destroyed then and there: its deleter is what cancels and waits for the
// computation, which would otherwise go on drawing into freed memory.
// Many rounds, each letting go while a long grid is being drawn.
void TestEffectCatalogue::lastOwnerEndsTheRunningComputation()
{
    QFETCH(qint32, effectId);
    for (int round = 0; round < 40; ++round) {
        // The pointer returned here has to be the only strong reference. Were another owner left
        // somewhere, the effect would outlive both resets below and the last check would fail.
        QSharedPointer<CEffect> effect = sharedFromCatalogueOnly(effectId);
        QVERIFY(effect);
        // The lambda is connected without a receiver object, so it is called directly in the
        // thread that destroys the effect. The flag is therefore set before the releasing reset()
        // returns. A deletion put off with deleteLater() would leave it false, since no event loop
        // runs in between.
        bool destroyed = false;
        QObject::connect(effect.data(), &QObject::destroyed, [&destroyed] { destroyed = true; });
        // The count comes before the duration because the duration is what starts the first
        // computation, as noComputationBeforeTheDuration() shows. At 40 per tick, 30000 makes 750
        // ticks, against 125 for a new effect, so the work is likely still running when the owners
        // let go.
        effect->setCount(64);
        effect->setDuration(30000);
        // With two owners, dropping the first must leave the effect alive, and dropping the second
        // must destroy it. Both halves are needed: the first shows that it is the last release
        // that counts.
        QSharedPointer<CEffect> lastOwner = effect;
        effect.reset();
        QVERIFY(!destroyed);
        lastOwner.reset();
        // The round is part of the message because a failure here can depend on timing and need
        // not appear in the first round.
        QVERIFY2(destroyed, qPrintable(QStringLiteral("round %1").arg(round)));
    }
}

// A computation calls the effect's virtual functions, so none may start
// while a constructor still runs: a base class setting its parameters'
// first values used to start one. Nothing starts before the first duration.
void TestEffectCatalogue::noComputationBeforeTheDuration()
{
    for (const EffectCatalogueEntry &entry : effectCatalogue().entries()) {
        // A name alone would not identify the entry: "Rainbow" stands for ids 36, 130, 521 and
        // 621. The id makes the label unique.
        const QString row = QStringLiteral("%1 (%2)").arg(entry.name).arg(entry.effectId);
        // Calls the factory directly, because an effect from createEffect() already comes with a
        // duration of 5000. The factory returns a bare pointer, so the deleter has to be named
        // here; without it the shared pointer would use a plain delete and skip destroy().
        const QSharedPointer<CEffect> effect(entry.factory(entry), &CEffect::destroy);
        // Makes the next check independent of timing. Further down the same call leaves a started
        // effect ready, so a computation begun in a constructor would show up here as ready too,
        // not slip by unfinished.
        effect->finishCompute();
        QVERIFY2(!effect->isReady(), qPrintable(row));
        // Ten ticks at 40 each: enough to start a computation, and short because the loop does
        // this for all 69 entries.
        effect->setDuration(400);
        effect->finishCompute();
        QVERIFY2(effect->isReady(), qPrintable(row));
    }
}

// The .moc file is included below because the Q_OBJECT class is defined in this source file and
// not in a header. Its generated code needs the full class definition, so the include has to come
// after it.
ZEN_TEST_MAIN(TestEffectCatalogue)
#include "tst_EffectCatalogue.moc"
