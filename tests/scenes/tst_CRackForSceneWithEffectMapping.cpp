/*
 * Checks racks that spread a 10 x 10 pixel effect over an area of the plan and give beams the
 * pixel found at their 2D position. A test moves the beams of the rig's two fixtures, hands the
 * rack an area, a selection and a computed effect, then renders into an output table. The results
 * are compared with what the effect itself reports for the expected pixel and time, so no colour
 * is written down here. The colour rack blends pixels into beam colours, while the value rack
 * turns pixel levels into features. Cloning a rack and reading it from XML are tested for what
 * happens to the area.
 */
#include "CEffectColor.h"
#include "CFPXPreset.h"
#include "CFixtureBeam.h"
#include "CMappingItem.h"
#include "CRackForSceneWithEffectMapping.h"
#include "CRackForSceneWithEffectValueMapping.h"
#include "CShow.h"
#include "CSceneLive.h"
#include "EffectCatalogue.h"
#include "SceneTestRig.h"
#include "ZenTestMain.h"

#include <QDeadlineTimer>
#include <QThread>
#include <QXmlStreamReader>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// The caller gets a bare pointer and passes it to setMappingItem(), after which the area belongs
// to the rack. The 100 x 100 outline is only the starting shape, since position, size and angle
// are set on top of it.
CMappingItem *rectangleArea(const QPoint &pos, const QSize &size, float angle = 0.0f)
{
    QPainterPath outline;
    outline.addRect(0, 0, 100, 100);
    auto *area = new CMappingItem(outline, CMappingItem::Rectangle);
    area->setPos(pos);
    area->setSize(size);
    area->setAngle(angle);
    return area;
}

// A mapping effect of 10 x 10 pixels, computed.
QSharedPointer<CEffect> tenByTen(int id)
{
    // The id must be one whose effect is a CEffectColor, because the pixel count and the ready
    // check go through that type.
    QSharedPointer<CEffect> effect(effectCatalogue().createEffect(id));
    auto *colour = qobject_cast<CEffectColor *>(effect.data());
    colour->setPixelCount(10);
    // Waiting through waitForCompute would cancel the run.
    QDeadlineTimer deadline(20000);
    // Polls once a millisecond for up to 20 seconds. When the time runs out the effect is returned
    // as it is, and the comparisons in the test decide.
    while (!colour->isReady() && !deadline.hasExpired())
        QThread::msleep(1);
    return effect;
}

// The pixel counts by its own intensity and the earlier colour fills what is left, capped at 1.
// With mine 1.0 at 0.5 and a pixel of 0.4 at 0.5 this gives 0.2 + 0.25 = 0.45; a pixel at full
// intensity hides the earlier colour.
float laidOver(float mine, float mineIntensity, float pixel, float pixelIntensity)
{
    return std::min(1.0f, pixel * pixelIntensity + mine * mineIntensity * (1.0f - pixelIntensity));
}

} // namespace

class tst_CRackForSceneWithEffectMapping : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<SceneTestRig> m_rig;

    CFixtureBeam *beamA(int i) const { return m_rig->a->beams().at(i); }
    CFixtureBeam *beamB(int i) const { return m_rig->b->beams().at(i); }

    // The offset is cleared first so that position2D() gives the beam's base position. With a base
    // of (30, 40) and a target of (100, 100) the offset becomes (70, 60); measured with an old
    // offset of (5, 5) still in place, the beam would land at (95, 95).
    static void place(CFixtureBeam *beam, const QPoint &target)
    {
        beam->setOffset(QPoint());
        beam->setOffset(target - beam->position2D());
        QCOMPARE(beam->position2D(), target);
    }

    CFixtureBeamSelections allBeams() const
    {
        return CFixtureBeamSelections({beamA(0), beamA(1), beamB(0), beamB(1)});
    }

private slots:
    // Qt Test runs this before every test function and every data row, so each one starts with its
    // own rig.
    void init() { m_rig = std::make_unique<SceneTestRig>(); }
    void cleanup() { m_rig.reset(); }

    void pixel_data()
    {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QPoint>("areaPos");
        QTest::addColumn<QSize>("areaSize");
        QTest::addColumn<bool>("lit");
        QTest::addColumn<QPoint>("pixel");

        const QPoint at(100, 100);
        const QSize wide(200, 100);
        // The distance from the area's corner is scaled to the grid and cut to a whole number: 50
        // * 10 / 200 = 2.5 gives column 2, and 80 * 10 / 100 = 8 gives row 8.
        QTest::newRow("inside") << QPoint(150, 180) << at << wide << true << QPoint(2, 8);
        QTest::newRow("top left") << QPoint(100, 100) << at << wide << true << QPoint(0, 0);
        QTest::newRow("last pixel") << QPoint(299, 199) << at << wide << true << QPoint(9, 9);
        // 200 * 10 / 200 is 10, one past the last column, so the index is held at 9. The row index
        // is held in the same way.
        QTest::newRow("right and bottom edge") << QPoint(300, 200) << at << wide << true << QPoint(9, 9);
        // A square turned 45 degrees reaches 141 wide from its corner.
        QTest::newRow("turned, beyond the rectangle") << QPoint(135, 70) << QPoint(0, 0) << QSize(100, 100) << true
                                                      << QPoint(9, 7);
        // The point lies right on the area's corner, so it is the size that makes the lookup
        // answer false. In the next two rows a single side of 0 is enough for that.
        QTest::newRow("new area") << QPoint(0, 0) << QPoint(0, 0) << QSize(-1, -1) << false << QPoint();
        QTest::newRow("no width") << QPoint(0, 10) << QPoint(0, 0) << QSize(0, 50) << false << QPoint();
        QTest::newRow("no height") << QPoint(10, 0) << QPoint(0, 0) << QSize(50, 0) << false << QPoint();
    }

    void pixel()
    {
        QFETCH(QPoint, point);
        QFETCH(QPoint, areaPos);
        QFETCH(QSize, areaSize);
        QFETCH(bool, lit);
        QFETCH(QPoint, pixel);
        // Both start outside the grid, so a lookup that answers true without setting them fails
        // the comparison.
        int x = -1;
        int y = -1;
        QCOMPARE(CRackForSceneWithEffectMapping::pixelOf(point, areaPos, areaSize, 10, x, y), lit);
        if (lit)
            QCOMPARE(QPoint(x, y), pixel);
    }

    // A beam without colour takes the pixel as it is, one with a colour
    // gets the pixel laid over it, one outside the area gets nothing.
    void colourMappingOverAnArea()
    {
        CRackForSceneWithEffectMapping rack(nullptr);
        rack.setMappingItem(rectangleArea(QPoint(100, 100), QSize(200, 100)));
        rack.setSelections(allBeams());
        rack.setEffect(tenByTen(34));
        auto *effect = qobject_cast<CEffectColor *>(rack.effect().data());
        place(beamA(0), QPoint(150, 180));
        place(beamA(1), QPoint(299, 199));
        place(beamB(0), QPoint(50, 50));
        // This is the middle of the area: 100 * 10 / 200 = 5 and 50 * 10 / 100 = 5, hence pixel
        // (5, 5) in the blending check.
        place(beamB(1), QPoint(200, 150));

        OwnedTable out;
        const QVexColor before = QVexColor::fromRgbF(1.0f, 0.0f, 0.5f, 0.5f);
        // Only the second beam of b has a colour before rendering. The call also creates the table
        // entry for b, which is why its first beam can be asked about afterwards.
        CShow::GetFixtureData(out.hash, m_rig->b.get())->setBeamColor(before, 1);
        rack.render(out.hash, 1020, 0.0f);
        // A tick lasts 40 ms, so 1020 ms is 25.5 ticks. The colour is taken at the fraction,
        // whereas the effect's position() reports the whole tick, 25.
        const float t = 25.5f;
        QCOMPARE(out.hash.value(m_rig->a.get())->beamColor(0), effect->colorAtTime(t, 2, 8));
        QCOMPARE(out.hash.value(m_rig->a.get())->beamColor(1), effect->colorAtTime(t, 9, 9));
        QVERIFY(out.hash.value(m_rig->b.get())->isColorUnset(0));

        const QVexColor pixel = effect->colorAtTime(t, 5, 5);
        // A pixel that carries no intensity counts as fully opaque.
        const float d = pixel.isComponentSet(QVexColor::Intensity) ? pixel.component(QVexColor::Intensity) : 1.0f;
        const QVexColor blended = out.hash.value(m_rig->b.get())->beamColor(1);
        QVERIFY(pixel.isComponentSet(QVexColor::Red));
        QCOMPARE(blended.component(QVexColor::Red), laidOver(1.0f, 0.5f, pixel.component(QVexColor::Red), d));
        QCOMPARE(blended.component(QVexColor::Blue), laidOver(0.5f, 0.5f, pixel.component(QVexColor::Blue), d));
        QCOMPARE(rack.effect()->position(), 25u);
    }

    // The outline is turned, the pixel grid is not: a beam in a corner of
    // the turned square lies beyond the rectangle and reads the last column.
    void turnedAreaKeepsPixelsInTheGrid()
    {
        CRackForSceneWithEffectMapping rack(nullptr);
        rack.setMappingItem(rectangleArea(QPoint(0, 0), QSize(100, 100), 45.0f));
        rack.setSelections(allBeams());
        rack.setEffect(tenByTen(34));
        auto *effect = qobject_cast<CEffectColor *>(rack.effect().data());
        place(beamA(0), QPoint(135, 70));
        // The turned square has its corners near (71, 0), (141, 71), (71, 141) and (0, 71). The
        // point (5, 5) lies in the cut-off corner: inside the unturned rectangle, but outside the
        // outline.
        place(beamA(1), QPoint(5, 5));
        place(beamB(0), QPoint(70, 135));
        place(beamB(1), QPoint(500, 500));

        OwnedTable out;
        rack.render(out.hash, 0, 0.0f);
        QCOMPARE(out.hash.value(m_rig->a.get())->beamColor(0), effect->colorAtTime(0.0f, 9, 7));
        QVERIFY(out.hash.value(m_rig->a.get())->isColorUnset(1));
        QCOMPARE(out.hash.value(m_rig->b.get())->beamColor(0), effect->colorAtTime(0.0f, 7, 9));
        QVERIFY(out.hash.value(m_rig->b.get())->isColorUnset(1));
    }

    void nothingWithoutAPlacedArea()
    {
        CRackForSceneWithEffectMapping rack(nullptr);
        rack.setSelections(allBeams());
        rack.setEffect(tenByTen(34));
        // This is also where the unplaced area added below has its corner, so the beam's position
        // alone would not keep it dark.
        place(beamA(0), QPoint(0, 0));
        OwnedTable out;
        rack.render(out.hash, 0, 0.0f);
        QVERIFY(out.hash.isEmpty());

        // A new area is -1 x -1 until the plan places it.
        QPainterPath outline;
        outline.addRect(0, 0, 100, 100);
        rack.setMappingItem(new CMappingItem(outline, CMappingItem::Rectangle));
        rack.render(out.hash, 0, 0.0f);
        QVERIFY(out.hash.isEmpty());
    }

    // The level of the pixel under each beam drives the features.
    void valueMappingDrivesFeatures()
    {
        CRackForSceneWithEffectValueMapping rack(nullptr);
        rack.setMappingItem(rectangleArea(QPoint(100, 100), QSize(200, 100)));
        rack.setSelections(allBeams());
        rack.setEffect(tenByTen(525));
        // The empty beam list does not limit the feature: both beams of a are driven although
        // neither is named.
        rack.addFeature(CFPXPreset::dimmerPreset(), {});
        auto *effect = qobject_cast<CEffectColor *>(rack.effect().data());
        place(beamA(0), QPoint(299, 199));
        place(beamA(1), QPoint(150, 180));
        place(beamB(0), QPoint(0, 0));
        place(beamB(1), QPoint(0, 0));

        OwnedTable out;
        rack.render(out.hash, 400, 0.0f);
        QCOMPARE(SceneTestRig::dimmerOf(out.hash, m_rig->a.get(), 0), effect->levelAtTime(10.0f, 9, 9));
        QCOMPARE(SceneTestRig::dimmerOf(out.hash, m_rig->a.get(), 1), effect->levelAtTime(10.0f, 2, 8));
        // Both beams of b are outside the area, and nothing was put in the table for b beforehand,
        // so rendering must not add an entry.
        QVERIFY(!out.hash.contains(m_rig->b.get()));
    }

    void cloneCopiesTheArea()
    {
        CSceneLive target;
        auto rack = std::make_unique<CRackForSceneWithEffectValueMapping>(nullptr);
        CMappingItem *area = rectangleArea(QPoint(10, 20), QSize(30, 40), 12.5f);
        area->setName(QStringLiteral("Wall"));
        area->setLocked(true);
        rack->setMappingItem(area);
        rack->setSelections(allBeams());
        rack->setEffect(tenByTen(525));
        rack->addFeature(CFPXPreset::redPreset(), {beamA(0)});

        // The target scene is declared before the copy and therefore outlives it.
        std::unique_ptr<CRackForScene> copy(rack->clone(&target));
        auto *twin = dynamic_cast<CRackForSceneWithEffectValueMapping *>(copy.get());
        QVERIFY(twin);
        CMappingItem *copied = twin->mappingItem();
        QVERIFY(copied && copied != area);
        QVERIFY(copied->uuid() != area->uuid());
        QCOMPARE(copied->name(), QStringLiteral("Wall"));
        QCOMPARE(copied->pos(), QPoint(10, 20));
        QCOMPARE(copied->size(), QSize(30, 40));
        QCOMPARE(copied->angle(), 12.5f);
        QVERIFY(copied->isLocked());
        QCOMPARE(copied->areaPath(), area->areaPath());
        QCOMPARE(twin->presets().size(), 1);
        QCOMPARE(twin->effect()->duration(), 5000u);
        QVERIFY(twin->selections() == rack->selections());
        // Deleting the source rack before the last check shows that the copied area does not lean
        // on the original. From here on `area` must not be used.
        rack.reset();
        QCOMPARE(copied->pos(), QPoint(10, 20));
    }

    // Each MAPPING read replaces the rack's area; the rack deletes the old.
    void readingReplacesTheArea()
    {
        const QByteArray xml =
            "<RACK EXPAND_RACK=\"1\" TYPE=\"5\">"
            "<MAPPING NAME=\"One\" TYPE=\"0\" X=\"1\" Y=\"2\" SX=\"3\" SY=\"4\" ANGLE=\"0\" LOCKED=\"0\"/>"
            "<MAPPING NAME=\"Two\" TYPE=\"1\" X=\"10\" Y=\"20\" SX=\"200\" SY=\"100\" ANGLE=\"0\" LOCKED=\"0\"/>"
            "<BEAMS NB=\"0\"/></RACK>";
        QXmlStreamReader reader(xml);
        // Moves the reader onto RACK, the element readXml() starts from.
        reader.readNextStartElement();
        CRackForSceneWithEffectMapping rack(nullptr);
        QVERIFY(rack.readXml(reader));
        QVERIFY(rack.mappingItem());
        QCOMPARE(rack.mappingItem()->name(), QStringLiteral("Two"));
        // X, Y, SX and SY of the second element come back as the outline's rectangle, so the area
        // was placed by reading alone.
        QCOMPARE(rack.mappingItem()->outline().boundingRect(), QRectF(10, 20, 200, 100));
        QVERIFY(!rack.effect());
    }
};

ZEN_TEST_MAIN(tst_CRackForSceneWithEffectMapping)
#include "tst_CRackForSceneWithEffectMapping.moc"
