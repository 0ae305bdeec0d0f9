/*
 * Checks the particle effects at three depths: a single Particle stepped by hand, a ParticleSystem
 * holding several, and whole effects that render their frames. The effect tests build an effect
 * from a colour entry, set its parameters and duration, and call waitReady before they look at
 * frames or spawn particles by hand. Rendered images hold numbers rather than visible colours: red
 * is a palette index and green is a level. Expected values that depend on chance are worked out
 * from the effect's own tables, read with randomFromTableA and randomFromTableB. Tests that call
 * spawn after a render count from the size of the list beforehand, as it may still hold particles
 * of that run.
 */
#include <QtTest>

#include "CExplosionEffect.h"
#include "CRainEffect.h"
#include "CSparklesEffect.h"
#include "CStarfieldEffect.h"
#include "CTubeEffect.h"
#include "ColourTestSupport.h"
#include "ParticleSystem.h"
#include "ZenTestMain.h"

#include <QPainter>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

// Reads the raw 64-bit pixel, so the image must be in a format with 16 bits a channel, and x and y
// must lie inside it; nothing here checks either.
QRgba64 px(const QImage &image, int x, int y)
{
    return reinterpret_cast<const QRgba64 *>(image.constScanLine(y))[x];
}

// Copies of the shown layer-1 images, one per frame.
QVector<QImage> shownLayer1(CEffectColor &e)
{
    // The lock is held over the whole loop so that the frames cannot be exchanged halfway through.
    // The copies stay usable after it is released.
    QReadLocker locker(&e.lock());
    QVector<QImage> images;
    const ColorFrameSet &set = e.displayFrames();
    // A frame without a layer-1 image still adds a null image, which keeps the position in the
    // list equal to the frame number.
    for (int f = 0; f < set.frameCount(); ++f)
        images << (set.image(f, 1) ? *set.image(f, 1) : QImage());
    return images;
}

// Colour indexes of the lit pixels (level above 0) of an image.
QSet<int> litIndexes(const QImage &image)
{
    // Pixels at level 0 are skipped because a cleared pixel also reads as index 0 and would add
    // that index to nearly every result. A null image has no rows and gives the empty set.
    QSet<int> found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (px(image, x, y).green() > 0)
                found.insert(px(image, x, y).red());
    return found;
}

QString saveToString(CEffect &e)
{
    QByteArray saved;
    QXmlStreamWriter writer(&saved);
    e.save(writer);
    return QString::fromUtf8(saved);
}

// False can mean a file that did not open, a document without a root element, or a refusal by
// load. The reader already stands on the root element when load gets it.
bool loadFile(CEffect &e, const QString &name)
{
    QFile file(QStringLiteral(ZEN_TEST_DATA "/colour/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader reader(&file);
    return reader.readNextStartElement() && e.load(reader);
}

// The index goes into red as a plain 16-bit number. The 8-bit QColor constructor would scale it,
// turning 3 into 771.
QColor indexed(int index)
{
    return QColor::fromRgba64(quint16(index), 65535, 0, 65535);
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data supplies the rows
// for the test of the same name.
class TestParticleEffects : public QObject
{
    Q_OBJECT
private slots:
    void particleTrail();
    void particleRadialMotion();
    void particleOutsideCountsItsTrail();
    void particlePaintsItsLife();
    void systemDropsFinishedParticles();
    void shapeList();

    void explosionDefaults();
    void explosionBursts();
    void explosionFramesShowOneBurstEach();
    void explosionTwoColours();
    void explosionDecay_data();
    void explosionDecay();
    void explosionShapeOutsideList();
    void sameParametersSameFrames();

    void sparklesDefaults();
    void sparklesAtFrameZeroShareAPoint();
    void sparklesOnAStripAreOnePixelHigh();
    void sparklesFrames();
    void tubeColumns();

    void starfieldInterval_data();
    void starfieldInterval();
    void starfieldStar();
    void starfieldShapeOutsideList();

    void rainDefaults();
    void rainStandingDrop();
    void rainFallingDrop();
    void rainDrawsEveryDrop();
};

// ----------------------------------------------------------- particles

void TestParticleEffects::particleTrail()
{
    // With vx 1 and speed 2 the particle moves two pixels a step, so x runs 10, 12, 14, 16, 18
    // over the four updates.
    Particle p;
    p.x = 10;
    p.y = 10;
    p.vx = 1;
    p.speed = 2;
    p.gravity = 5;
    p.hasTrail = true;
    p.trailLength = 3;
    p.decay = 0.1f;
    p.update();
    // A copy of the state before the move, then the move, then gravity.
    QCOMPARE(p.trail.size(), 1);
    QCOMPARE(p.trail.at(0).x, 10.0);
    // A copy with a trail of its own would nest trails inside trails.
    QVERIFY(!p.trail.at(0).hasTrail);
    QCOMPARE(p.trail.at(0).gravity, 0.0);
    QCOMPARE(p.x, 12.0);
    QCOMPARE(p.y, 10.0);
    // Gravity 5 adds 0.1 to vy a step. As it is added after the move, y is still 10 here.
    QCOMPARE(p.vy, 0.1);
    QCOMPARE(p.trail.at(0).life, 1.0f);
    QCOMPARE(p.life, 0.9f);
    p.update();
    p.update();
    // Three copies, newest first, levels falling by a third of the life.
    QCOMPARE(p.trail.size(), 3);
    QCOMPARE(p.trail.at(0).x, 14.0);
    QCOMPARE(p.trail.at(2).x, 10.0);
    // The trail is graded from the life before this step's decay, 0.8, not from the 0.7 left after
    // it: 0.8, 0.533 and 0.267 from newest to oldest.
    QVERIFY(qAbs(p.trail.at(0).life - 0.8f) < 1e-6f);
    QVERIFY(qAbs(p.trail.at(1).life - 0.8f * 2 / 3) < 1e-6f);
    QVERIFY(qAbs(p.trail.at(2).life - 0.8f / 3) < 1e-6f);
    p.update();
    // Full: the oldest copy goes.
    QCOMPARE(p.trail.size(), 3);
    QCOMPARE(p.trail.at(0).x, 16.0);
    QCOMPARE(p.trail.at(2).x, 12.0);
}

void TestParticleEffects::particleRadialMotion()
{
    // Centre (50, 50); 10 pixels out, heading 90 degrees (down the grid):
    // one pixel farther along the heading.
    Particle p;
    p.x = 60;
    p.y = 50;
    p.angle = 90;
    p.speed = 1;
    // An odd width shows that the centre is a whole pixel: 101 / 2 gives 50, whereas 50.5 would
    // put the particle at x 50.5 and fail the check below.
    p.centreWidth = 101;
    p.centreHeight = 100;
    p.update();
    // Only the distance from the centre is kept from the old position. It grows from 10 to 11 and
    // is then laid off at the angle, so a particle right of the centre lands straight below it.
    QVERIFY(qAbs(p.x - 50.0) < 1e-4);
    QVERIFY(qAbs(p.y - 61.0) < 1e-4);

    // With a trail and a spin the particle still moves along its heading,
    // and the spin turns the heading for the next step: first to (50, 61),
    // then 12 pixels out at 100 degrees.
    Particle s;
    s.x = 60;
    s.y = 50;
    s.angle = 90;
    s.spin = 10;
    s.speed = 1;
    s.hasTrail = true;
    s.trailLength = 2;
    s.centreWidth = 100;
    s.centreHeight = 100;
    s.update();
    QVERIFY(qAbs(s.x - 50.0) < 1e-4);
    QVERIFY(qAbs(s.y - 61.0) < 1e-4);
    // The spin is added after the move, so the first step still used 90 degrees.
    QCOMPARE(s.angle, 100.0f);
    QCOMPARE(s.trail.size(), 1);
    s.update();
    // The distance is now 11 and grows to 12, laid off at the 100 degrees left by the first step.
    const double heading = 100.0 * M_PI / 180.0;
    QVERIFY(qAbs(s.x - (50.0 + 12.0 * std::cos(heading))) < 1e-4);
    QVERIFY(qAbs(s.y - (50.0 + 12.0 * std::sin(heading))) < 1e-4);
    QCOMPARE(s.angle, 110.0f);
}

void TestParticleEffects::particleOutsideCountsItsTrail()
{
    Particle p;
    p.maxX = 100;
    p.maxY = 100;
    p.x = -1;
    p.y = 50;
    QVERIFY(p.isOutside());
    Particle copy = p;
    // The copy is at x 0, on the edge and therefore still inside, and that alone keeps the whole
    // particle from counting as outside.
    copy.x = 0;
    p.trail << copy;
    QVERIFY(!p.isOutside());
    p.trail[0].y = 100.5;
    QVERIFY(p.isOutside());
    // Now the particle itself is on the far edge while its copy is out. 100 still counts as
    // inside, so both limits are inclusive.
    p.x = 100;
    QVERIFY(!p.isOutside());
}

void TestParticleEffects::particlePaintsItsLife()
{
    QImage image(10, 10, QImage::Format_RGBA64);
    image.fill(0);
    Particle p;
    // Fractions are cut off: 2.7 and 3.2 start the 2 by 3 rectangle at (2, 3), covering columns 2
    // and 3 and rows 3 to 5.
    p.x = 2.7;
    p.y = 3.2;
    p.width = 2;
    p.height = 3;
    p.life = 0.5f;
    p.colour = indexed(3);
    Particle copy = p;
    copy.x = 7;
    // A life above 1 would overflow the 16-bit level if it were not held to 1.
    copy.life = 1.5f;
    p.trail << copy;
    // A trail copy with no life left must leave its columns 0 and 1 at level 0.
    Particle dead = p;
    dead.x = 0;
    dead.life = 0.0f;
    p.trail << dead;
    {
        // The inner block ends the painter before the pixels are read, so that its drawing is
        // complete.
        QPainter painter(&image);
        p.paint(painter);
    }
    // The rectangle starts at the whole pixel; the level is the life,
    // held to 1.
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const QRgba64 v = px(image, x, y);
            const bool own = x >= 2 && x < 4 && y >= 3 && y < 6;
            const bool trail = x >= 7 && x < 9 && y >= 3 && y < 6;
            if (own) {
                QCOMPARE(int(v.red()), 3);
                // 0.5 x 65535 is 32767.5, which rounds up. The index in red is not scaled by the
                // life.
                QCOMPARE(int(v.green()), 32768);
            } else if (trail) {
                QCOMPARE(int(v.red()), 3);
                QCOMPARE(int(v.green()), 65535);
            } else {
                QCOMPARE(v.green(), quint16(0));
            }
        }
    }
}

void TestParticleEffects::systemDropsFinishedParticles()
{
    CSparklesEffect owner(colourEntry(3, 40));
    ParticleSystem system(&owner);
    Particle a;
    a.x = 50;
    a.y = 50;
    // Three fates in two updates: a loses its whole life, b moves 50, 80, 110 with its life
    // untouched, and c only fades to 0.8.
    a.decay = 0.5f;
    Particle b = a;
    b.decay = 0.0f;
    b.vx = 30;
    b.speed = 1;
    Particle c = a;
    c.decay = 0.1f;
    system.add(a);
    system.add(b);
    system.add(c);
    QCOMPARE(system.particles().size(), 3);
    // The test sets no limits on a; in the system the particle has those of the owner's 100 by 100
    // grid.
    QCOMPARE(system.particles().at(0)->maxX, 100);
    QCOMPARE(system.particles().at(0)->maxY, 100);
    system.update();
    // After one update a still has life 0.5 and b is at 80, so nothing may be dropped yet.
    QCOMPARE(system.particles().size(), 3);
    system.update();
    // a has no life left, b has left the grid (110 > 100); c goes on.
    QCOMPARE(system.particles().size(), 1);
    QCOMPARE(system.particles().at(0)->decay, 0.1f);
    system.clear();
    QVERIFY(system.particles().isEmpty());
}

void TestParticleEffects::shapeList()
{
    const QList<QPainterPath> &shapes = ParticleSystem::shapeList();
    QCOMPARE(shapes.size(), 30);
    // The first shape is also the one used when a stored index lies outside the list, and later
    // tests know it by these bounds.
    QCOMPARE(shapes.first().boundingRect(), QRectF(0, 0, 100, 100));
    for (const QPainterPath &s : shapes)
        QVERIFY(!s.isEmpty());
    // A picture index chosen by the user serves as a shape index, so both lists need the same
    // length.
    QCOMPARE(ParticleSystem::shapePictures().size(), 30);
}

// ----------------------------------------------------------- explosion

void TestParticleEffects::explosionDefaults()
{
    CExplosionEffect e(colourEntry(3, 27));
    const QStringList names{"Color Palette", "Grayscale", "Transform", "Rotation",
                            "Shape", "Explosion number", "Explosion size", "Particle number",
                            "Particle size", "Particle life", "Trail size", "Gravity"};
    // Position and id are separate: parameter() takes the position, while the id is what the saved
    // XML carries, so neither may shift. The effect's own ids start at 10.
    const QList<int> ids{1, 2, 3, 4, 10, 11, 12, 13, 14, 15, 16, 17};
    QCOMPARE(e.parameterCount(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(e.parameter(quint32(i))->name(), names.at(i));
        QCOMPARE(e.parameter(quint32(i))->id(), ids.at(i));
    }
    QCOMPARE(e.shapeParameter()->type(), int(CEffectParameter::TypePictureCombo));
    QCOMPARE(e.shapeParameter()->pictures().size(), 30);
    QCOMPARE(e.explosionNumberParameter()->intValue(), 5);
    QCOMPARE(e.particleNumberParameter()->intValue(), 10);
    QCOMPARE(e.particleLifeParameter()->floatMax(), 0.9f);
    QCOMPARE(e.trailSizeParameter()->intMax(), 25);
    QCOMPARE(e.gravityParameter()->floatMax(), 10.0f);
    QCOMPARE(e.layerCount(), 2);
    const QList<QVexColor> colors = e.paletteParameter()->colors();
    // Index 0 is the background, which leaves the other eight for the bursts.
    QCOMPARE(colors.size(), 9);
    QCOMPARE(colors.at(0), QVexColor::fromQColor(QColor(0, 0, 0)));
    QCOMPARE(colors.at(7), QVexColor::fromQColor(QColor(139, 0, 255)));
}

void TestParticleEffects::explosionBursts()
{
    CExplosionEffect e(colourEntry(3, 27));
    // One frame takes 40 units of duration, so this gives 250 frames. The other tests write their
    // durations the same way.
    e.setDuration(250 * 40);
    QVERIFY(waitReady(e));
    QCOMPARE(e.frameCount(), 250);
    // A burst every 250 / 5 = 50 frames, ten particles, colours 1 to 5.
    for (int a = 0; a < 250; ++a) {
        // spawn only adds and no update runs in this loop, so the list keeps growing and each
        // burst has to be found from its old end.
        const int before = e.particleSystem().particles().size();
        e.spawn(a);
        const QVector<Particle *> &all = e.particleSystem().particles();
        if (a % 50 != 0) {
            QCOMPARE(all.size(), before);
            continue;
        }
        QCOMPARE(all.size(), before + 10);
        // A table value from 0 to 1 maps to 16..83, which keeps burst centres away from the edges;
        // 0.5 gives int(49.5) = 49. The cast must come last, as in the effect, to get the same
        // pixel.
        const int cx = int(67.0f * e.randomFromTableA(a, 0, 1) + 16.0f);
        const int cy = int(67.0f * e.randomFromTableB(a, 0, 1) + 16.0f);
        QVERIFY(cx >= 16 && cx <= 83);
        QVERIFY(cy >= 16 && cy <= 83);
        for (int j = 0; j < 10; ++j) {
            const Particle *p = all.at(before + j);
            // The burst at frame 0 has colour 1 and the one at frame 200 has colour 5. Index 0 is
            // never used, since it belongs to the background.
            QCOMPARE(int(p->colour.rgba64().red()), a / 50 + 1);
            QCOMPARE(p->x, double(cx));
            QCOMPARE(p->y, double(cy));
            // A table value from 0 to 1 becomes a velocity from -2 to 2. Reading the table at a +
            // j gives each particle of the burst its own entry, whereas the centre uses entry a
            // for all ten.
            QCOMPARE(p->vx, double(e.randomFromTableA(a + j, 0, 1)) * 4.0 - 2.0);
            QCOMPARE(p->vy, double(e.randomFromTableB(a + j, 0, 1)) * 4.0 - 2.0);
            QCOMPARE(p->speed, 0.5f);
            QCOMPARE(p->width, 10);
            QCOMPARE(p->trailLength, 10);
            QVERIFY(p->hasTrail);
            QCOMPARE(p->path.boundingRect(), QRectF(0, 0, 100, 100));
        }
    }
}

void TestParticleEffects::explosionFramesShowOneBurstEach()
{
    // Particles live 20 frames: each 50-frame stretch shows its own burst
    // only, and a burst's frame shows it whole at its centre.
    CExplosionEffect e(colourEntry(3, 27));
    e.setDuration(250 * 40);
    QVERIFY(waitReady(e));
    const QVector<QImage> frames = shownLayer1(e);
    QCOMPARE(frames.size(), 250);
    for (int a = 0; a < 250; ++a) {
        const QSet<int> lit = litIndexes(frames.at(a));
        // For the first 15 frames the burst has to be visible. Later it may have faded or left the
        // grid, but no other colour may show: frame 130 may be dark or hold index 3 only.
        if (a % 50 < 15)
            QVERIFY2(lit == QSet<int>{a / 50 + 1}, qPrintable(QString::number(a)));
        else
            QVERIFY2(lit.isEmpty() || lit == QSet<int>{a / 50 + 1}, qPrintable(QString::number(a)));
        if (a % 50 == 0) {
            const int cx = int(67.0f * e.randomFromTableA(a, 0, 1) + 16.0f);
            const int cy = int(67.0f * e.randomFromTableB(a, 0, 1) + 16.0f);
            // The circle of size 10 spans 6.7 pixels from (cx, cy).
            const QRgba64 centre = px(frames.at(a), cx + 3, cy + 3);
            QCOMPARE(int(centre.red()), a / 50 + 1);
            QCOMPARE(int(centre.green()), 65535);
        }
    }
    // The background layer keeps the first colour at full level.
    QReadLocker locker(&e.lock());
    QCOMPARE(int(rawPixel(e, 10, 0, 5, 5).green()), 65535);
    QCOMPARE(int(rawPixel(e, 10, 0, 5, 5).red()), 0);
}

void TestParticleEffects::explosionTwoColours()
{
    CExplosionEffect e(colourEntry(3, 27));
    // With black as the background, green at index 1 is the only colour left, so all five bursts
    // must come back to it instead of running past the palette.
    e.paletteParameter()->setColors({QVexColor::fromGlobalColor(Qt::black),
                                     QVexColor::fromGlobalColor(Qt::green)});
    // This life gives a decay of 0.005, or 200 frames, so bursts 50 frames apart overlap and
    // colours are collected over all frames.
    e.particleLifeParameter()->setFloat(0.9f);
    e.setDuration(250 * 40);
    QVERIFY(waitReady(e));
    QSet<int> all;
    for (const QImage &frame : shownLayer1(e))
        all += litIndexes(frame);
    QCOMPARE(all, QSet<int>{1});
}

void TestParticleEffects::explosionDecay_data()
{
    QTest::addColumn<float>("life");
    // The rows follow (1 - life) / 20, so life 0 lasts 20 frames, 0.5 lasts 40 and 0.9 lasts 200.
    QTest::addColumn<float>("decay");
    QTest::newRow("life 0") << 0.0f << 0.05f;
    QTest::newRow("life 0.9") << 0.9f << 0.005f;
    QTest::newRow("life 0.5") << 0.5f << 0.025f;
}

void TestParticleEffects::explosionDecay()
{
    QFETCH(float, life);
    QFETCH(float, decay);
    CExplosionEffect e(colourEntry(3, 27));
    e.particleLifeParameter()->setFloat(life);
    e.setDuration(100 * 40);
    QVERIFY(waitReady(e));
    const int before = e.particleSystem().particles().size();
    e.spawn(0);
    const QVector<Particle *> &all = e.particleSystem().particles();
    QCOMPARE(all.size(), before + 10);
    // The last particle in the list is sure to be from the spawn just made. The tolerance is
    // needed because 0.9 has no exact float value.
    QVERIFY(qAbs(all.last()->decay - decay) < 1e-6f);
}

void TestParticleEffects::explosionShapeOutsideList()
{
    CExplosionEffect e(colourEntry(3, 27));
    QVERIFY(loadFile(e, QStringLiteral("explosion_shape_outside.xml")));
    QVERIFY(waitReady(e));
    // The parameter keeps the loaded 45 although there are only 30 shapes; just the index used for
    // drawing falls back to 0.
    QCOMPARE(e.shapeParameter()->pictureIndex(), 45);
    QCOMPARE(e.shapeIndex(), 0);
    // 50 frames, two bursts of three particles; red is colour 1 of three.
    const QVector<QImage> frames = shownLayer1(e);
    QCOMPARE(frames.size(), 50);
    QCOMPARE(litIndexes(frames.at(0)), QSet<int>{1});
    // Two bursts in 50 frames are 25 frames apart, and by the second one the first has gone dark.
    QCOMPARE(litIndexes(frames.at(25)), QSet<int>{2});
    const int before = e.particleSystem().particles().size();
    e.spawn(0);
    QCOMPARE(e.particleSystem().particles().size(), before + 3);
    QCOMPARE(e.particleSystem().particles().last()->path.boundingRect(), QRectF(0, 0, 100, 100));
    // Saving writes the 45 back, not the fallback, so loading and saving does not alter the stored
    // choice.
    QVERIFY(saveToString(e).contains(QStringLiteral("<PARAM TYPE=\"7\" ID=\"10\" VAL=\"45\"/>")));
}

void TestParticleEffects::sameParametersSameFrames()
{
    // Every random choice comes from the effect's tables and each run
    // starts from no particles: a change and its undoing give the frames
    // back exactly.
    CExplosionEffect explosion(colourEntry(3, 27));
    explosion.setDuration(100 * 40);
    QVERIFY(waitReady(explosion));
    const QVector<QImage> before = shownLayer1(explosion);
    explosion.gravityParameter()->setFloat(3.0f);
    QVERIFY(waitReady(explosion));
    // If gravity changed nothing in the frames, the equality below would prove nothing.
    QVERIFY(shownLayer1(explosion) != before);
    explosion.gravityParameter()->setFloat(0.0f);
    QVERIFY(waitReady(explosion));
    QVERIFY(shownLayer1(explosion) == before);

    CStarfieldEffect stars(colourEntry(3, 34));
    stars.particleNumberParameter()->setInt(8);
    stars.setDuration(60 * 40);
    QVERIFY(waitReady(stars));
    const QVector<QImage> field = shownLayer1(stars);
    // Freezing and releasing the effect must also lead back to the same frames.
    stars.setFrozen(true);
    stars.setFrozen(false);
    QVERIFY(waitReady(stars));
    QVERIFY(shownLayer1(stars) == field);
}

// ------------------------------------------------------------ sparkles

void TestParticleEffects::sparklesDefaults()
{
    CSparklesEffect mapping(colourEntry(3, 40));
    QCOMPARE(mapping.parameterCount(), 8);
    QCOMPARE(mapping.numberParameter()->intValue(), 5);
    QCOMPARE(mapping.numberParameter()->intMax(), 10);
    QCOMPARE(mapping.lifeSpanParameter()->name(), QStringLiteral("Sparkle LifeSpan"));
    QCOMPARE(mapping.widthParameter()->intMax(), 90);
    QVERIFY(mapping.heightParameter());
    QCOMPARE(mapping.heightParameter()->id(), 13);
    const QList<QVexColor> colors = mapping.paletteParameter()->colors();
    QCOMPARE(colors.size(), 2);
    QCOMPARE(colors.at(1), QVexColor::fromQColor(QColor(255, 255, 255)));

    CSparklesEffect strip(colourEntry(2, 125));
    // The height parameter is null for some entries, so callers must test it before use. The strip
    // has two parameters fewer than the mapping, not just the height.
    QVERIFY(!strip.heightParameter());
    QCOMPARE(strip.parameterCount(), 6);
    CSparklesEffect value(colourEntry(8, 530));
    QVERIFY(value.heightParameter());

    CTubeEffect tube(colourEntry(3, 41));
    // The tube has no height to set, since its sparkles fill whole columns.
    QVERIFY(!tube.heightParameter());
    QCOMPARE(tube.parameterCount(), 7);
    QCOMPARE(tube.parameter(6)->name(), QStringLiteral("Sparkle Width"));
    QCOMPARE(tube.layerCount(), 2);
}

void TestParticleEffects::sparklesAtFrameZeroShareAPoint()
{
    CSparklesEffect e(colourEntry(3, 40));
    e.setDuration(100 * 40);
    QVERIFY(waitReady(e));
    // The number of points does not follow the number of frames: a 60-frame effect has 100 as
    // well.
    QCOMPARE(e.sparklePoints().size(), 100);
    const QPointF p0 = e.sparklePoints().first();
    const int before = e.particleSystem().particles().size();
    e.spawn(0);
    const QVector<Particle *> &all = e.particleSystem().particles();
    QCOMPARE(all.size(), before + 5);
    for (int i = before; i < all.size(); ++i) {
        // The point index is a table value times 100 times the frame, so at frame 0 it is 0 for
        // all five sparkles.
        QCOMPARE(all.at(i)->x, double(int(100 * p0.x())));
        QCOMPARE(all.at(i)->y, double(int(100 * p0.y())));
        QCOMPARE(all.at(i)->width, 1);
        QCOMPARE(all.at(i)->height, 1);
        // Without a path the particle is painted as a plain rectangle, here a single pixel.
        QVERIFY(all.at(i)->path.isEmpty());
        QCOMPARE(int(all.at(i)->colour.rgba64().red()), 1);
        QVERIFY(qAbs(all.at(i)->decay - 0.4f) < 1e-6f);
    }
    // Frame 3: sparkle i takes point int(A[i] x 300) mod 100.
    e.spawn(3);
    // The reference all follows the live list, so the new five start at before + 5. A table value
    // of 0.5 gives 150, which wraps to point 50.
    for (int i = 0; i < 5; ++i) {
        const QPointF p = e.sparklePoints().at(int(e.randomFromTableA(i, 0, 1) * 300.0f) % 100);
        QCOMPARE(all.at(before + 5 + i)->x, double(int(100 * p.x())));
    }
}

void TestParticleEffects::sparklesOnAStripAreOnePixelHigh()
{
    CSparklesEffect e(colourEntry(2, 125));
    e.widthParameter()->setInt(90);
    e.lifeSpanParameter()->setFloat(0.5f);
    e.setDuration(100 * 40);
    QVERIFY(waitReady(e));
    const int before = e.particleSystem().particles().size();
    e.spawn(7);
    const QVector<Particle *> &all = e.particleSystem().particles();
    QCOMPARE(all.size(), before + 5);
    for (int i = before; i < all.size(); ++i) {
        QCOMPARE(all.at(i)->height, 1);
        QCOMPARE(all.at(i)->width, 90);
        // The grid has a single row, so the y of the sparkle point plays no part.
        QCOMPARE(all.at(i)->y, 0.0);
        // Life span 0.5 halves the default decay of 0.4, so a sparkle lasts five frames instead of
        // three.
        QVERIFY(qAbs(all.at(i)->decay - 0.2f) < 1e-6f);
    }
}

void TestParticleEffects::sparklesFrames()
{
    // Life 1, 0.6 and 0.2 over three frames, five sparkles a frame.
    CSparklesEffect e(colourEntry(3, 40));
    e.setDuration(60 * 40);
    QVERIFY(waitReady(e));
    // Kept as a copy, because the effect replaces its points when a parameter changes.
    const QVector<QPointF> first = e.sparklePoints();
    const QVector<QImage> frames = shownLayer1(e);
    QCOMPARE(frames.size(), 60);
    // 65535 x 0.6 is 39321 and 65535 x 0.2 is 13107.
    const QSet<int> levels{65535, 39321, 13107};
    for (const QImage &frame : frames) {
        int lit = 0;
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 100; ++x) {
                const QRgba64 v = px(frame, x, y);
                if (v.green() == 0)
                    continue;
                ++lit;
                QCOMPARE(int(v.red()), 1);
                QVERIFY2(levels.contains(v.green()), qPrintable(QString::number(v.green())));
            }
        }
        // Five one-pixel sparkles from each of three frames make 15 at most; fewer are lit where
        // they fall on the same pixel.
        QVERIFY(lit >= 1 && lit <= 15);
    }
    // Any change draws the sparkle points anew.
    e.numberParameter()->setInt(6);
    QVERIFY(waitReady(e));
    QCOMPARE(e.sparklePoints().size(), 100);
    QVERIFY(e.sparklePoints() != first);
    for (const QPointF &p : e.sparklePoints())
        QVERIFY(p.x() >= 0 && p.x() <= 1 && p.y() >= 0 && p.y() <= 1);
}

void TestParticleEffects::tubeColumns()
{
    CTubeEffect e(colourEntry(3, 41));
    e.widthParameter()->setInt(3);
    e.setDuration(40 * 40);
    QVERIFY(waitReady(e));
    const QVector<QImage> frames = shownLayer1(e);
    QCOMPARE(frames.size(), 40);
    for (const QImage &frame : frames) {
        int litColumns = 0;
        for (int x = 0; x < 100; ++x) {
            // Comparing each pixel with the top one proves that every column is uniform over its
            // full height.
            const QRgba64 top = px(frame, x, 0);
            for (int y = 1; y < 100; ++y)
                QCOMPARE(px(frame, x, y), top);
            if (top.green() > 0)
                ++litColumns;
        }
        QVERIFY(litColumns >= 1);
    }
    const int before = e.particleSystem().particles().size();
    e.spawn(0);
    const Particle *p = e.particleSystem().particles().last();
    QCOMPARE(e.particleSystem().particles().size(), before + 5);
    QCOMPARE(p->y, 0.0);
    QCOMPARE(p->height, 100);
    QCOMPARE(p->width, 3);
    // Only the x of the point is used; y stays 0 and the height spans the grid.
    QCOMPARE(p->x, double(int(100 * e.sparklePoints().first().x())));
}

// ----------------------------------------------------------- starfield

void TestParticleEffects::starfieldInterval_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("interval");
    // The interval is 12 minus the number of stars: 12 - 10 = 2, 12 - 1 = 11 and 12 - 5 = 7.
    QTest::newRow("10 stars") << 10 << 2;
    QTest::newRow("1 star") << 1 << 11;
    QTest::newRow("5 stars") << 5 << 7;
}

void TestParticleEffects::starfieldInterval()
{
    QFETCH(int, number);
    QFETCH(int, interval);
    CStarfieldEffect e(colourEntry(3, 34));
    e.particleNumberParameter()->setInt(number);
    e.setDuration(30 * 40);
    QVERIFY(waitReady(e));
    // The loop runs past the 30 rendered frames, since spawn looks only at the number it is given.
    // With interval 7 a star appears at 0, 7, 14, 21, 28 and 35.
    for (int a = 0; a < 40; ++a) {
        const int before = e.particleSystem().particles().size();
        e.spawn(a);
        QCOMPARE(e.particleSystem().particles().size(), before + (a % interval == 0 ? 1 : 0));
    }
}

void TestParticleEffects::starfieldStar()
{
    CStarfieldEffect e(colourEntry(3, 34));
    QCOMPARE(e.parameter(4)->name(), QStringLiteral("Shape"));
    QCOMPARE(e.spinParameter()->name(), QStringLiteral("Rotation"));
    // Two parameters deal with turning: the stars' spin, labelled Rotation, with id 14, and the
    // effect's own rotation with id 4.
    QCOMPARE(e.spinParameter()->id(), 14);
    QCOMPARE(e.rotationParameter()->id(), 4);
    QCOMPARE(e.paletteParameter()->colors().size(), 9);
    e.spinParameter()->setFloat(2.5f);
    e.setDuration(80 * 40);
    QVERIFY(waitReady(e));
    const int before = e.particleSystem().particles().size();
    // The frame must be a multiple of the interval or no star is added.
    e.spawn(22);
    QCOMPARE(e.particleSystem().particles().size(), before + 1);
    const Particle *p = e.particleSystem().particles().last();
    // One table value sets both the distance from the centre and the colour, so stars that start
    // farther out have higher indexes.
    const float r = e.randomFromTableA(22, 0, 1);
    const float theta = e.randomFromTableB(22, 0, 1) * 360.0f;
    const int rho = int(r * 10 + 5);
    QVERIFY(rho >= 5 && rho <= 15);
    // The offset is cut towards zero before 50 is added: theta 180 with rho 10 gives 40. Adding
    // first and cutting afterwards would shift stars left of the centre by a pixel.
    QCOMPARE(p->x, double(50 + int(std::cos(theta * 0.017453292f) * rho)));
    QCOMPARE(p->y, double(50 + int(std::sin(theta * 0.017453292f) * rho)));
    // With nine colours this gives 1 to 8 for values below 1; 0.5 gives 5.
    QCOMPARE(int(p->colour.rgba64().red()), int(8 * r + 1));
    // The heading equals the angle at which the star was placed, so without spin it flies straight
    // away from the centre.
    QCOMPARE(p->angle, theta);
    QCOMPARE(p->spin, 2.5f);
    // The life is spread over the whole effect, here 80 frames.
    QCOMPARE(p->decay, 1.0f / 80.0f);
    QCOMPARE(p->trailLength, 10);
    QCOMPARE(p->centreWidth, 100);
    QCOMPARE(p->speed, 1.0f);
}

void TestParticleEffects::starfieldShapeOutsideList()
{
    CStarfieldEffect e(colourEntry(3, 34));
    QVERIFY(loadFile(e, QStringLiteral("starfield_shape_outside.xml")));
    QVERIFY(waitReady(e));
    // A negative index is treated like one that is too large: kept and saved as it is, but drawn
    // with shape 0.
    QCOMPARE(e.shapeParameter()->pictureIndex(), -3);
    QCOMPARE(e.shapeIndex(), 0);
    // A star every two frames: the first shown frame is not empty.
    const QVector<QImage> frames = shownLayer1(e);
    QCOMPARE(frames.size(), 50);
    QCOMPARE(litIndexes(frames.at(0)), QSet<int>{1});
    const int before = e.particleSystem().particles().size();
    e.spawn(0);
    QCOMPARE(e.particleSystem().particles().size(), before + 1);
    QCOMPARE(e.particleSystem().particles().last()->path.boundingRect(), QRectF(0, 0, 100, 100));
    QVERIFY(saveToString(e).contains(QStringLiteral("<PARAM TYPE=\"7\" ID=\"10\" VAL=\"-3\"/>")));
}

// ---------------------------------------------------------------- rain

void TestParticleEffects::rainDefaults()
{
    CRainEffect e(colourEntry(3, 37));
    QCOMPARE(e.dropWidthParameter()->intValue(), 5);
    QCOMPARE(e.dropHeightParameter()->intValue(), 10);
    QCOMPARE(e.dropNumberParameter()->intValue(), 50);
    // Drop Number, id 13, stands before ids 10 to 12, so the order of positions is not the order
    // of ids.
    const QList<int> ids{1, 2, 3, 4, 13, 10, 11, 12, 14};
    QCOMPARE(e.parameterCount(), ids.size());
    for (int i = 0; i < ids.size(); ++i)
        QCOMPARE(e.parameter(quint32(i))->id(), ids.at(i));
    QCOMPARE(e.parameter(4)->name(), QStringLiteral("Drop Number"));
    QCOMPARE(e.parameter(8)->name(), QStringLiteral("Trail Size"));
    // The drops exist as soon as the effect is built, without waiting for a render.
    QCOMPARE(e.drops().size(), 50);
    QCOMPARE(e.layerCount(), 2);
}

void TestParticleEffects::rainStandingDrop()
{
    // One drop on a 20 x 20 grid, standing still: 10 rows at full level
    // from its head upwards, then 10 trail rows at 0.9, 0.8, ... 0, going
    // on from the bottom row once they pass row 0.
    CRainEffect e(colourEntry(3, 37));
    e.setPixelCount(20);
    e.dropNumberParameter()->setInt(1);
    e.dropSpeedParameter()->setInt(0);
    e.setDuration(30 * 40);
    QVERIFY(waitReady(e));
    // The modulo matters only for a table value of exactly 1, which would otherwise give column
    // 20, one past the edge.
    const int column = int(20.0f * e.randomFromTableA(0, 0, 1)) % 20;
    const int head = int(20.0f * e.randomFromTableB(0, 0, 1)) % 20;
    const int colour = int(1.0f * e.randomFromTableB(0, 0, 1) + 1.0f);
    QVector<int> expected(20, -1);
    // j counts rows upwards from the head. With the head at row 4, j = 5 wraps to row 19. Ten drop
    // rows and ten trail rows fill the 20 exactly once, so no -1 is left.
    for (int j = 0; j < 20; ++j) {
        const double level = j < 10 ? 1.0 : 1.0 - (j - 9) / 10.0;
        expected[(head - j + 20) % 20] = qRound(level * 65535);
    }
    const QVector<QImage> frames = shownLayer1(e);
    QCOMPARE(frames.size(), 30);
    for (const QImage &frame : frames) {
        QCOMPARE(frame, frames.first());
        for (int x = 0; x < 20; ++x) {
            // Unlike the rows, the columns do not wrap: a drop near the right edge is cut off.
            const bool inDrop = x >= column && x < column + 5;
            for (int y = 0; y < 20; ++y) {
                const QRgba64 v = px(frame, x, y);
                if (!inDrop) {
                    QCOMPARE(v, QRgba64::fromRgba64(0));
                    continue;
                }
                QCOMPARE(int(v.red()), colour);
                // One step of difference is allowed because the levels here are computed in double
                // and may round differently.
                QVERIFY2(qAbs(int(v.green()) - expected.at(y)) <= 1,
                         qPrintable(QStringLiteral("row %1: %2").arg(y).arg(v.green())));
            }
        }
    }
}

void TestParticleEffects::rainFallingDrop()
{
    // 100 frames over 100 rows at speed 1: one row a frame times the
    // drop's rate (1..2).
    CRainEffect e(colourEntry(3, 37));
    e.dropNumberParameter()->setInt(1);
    e.dropWidthParameter()->setInt(10);
    e.trailSizeParameter()->setInt(1);
    e.setDuration(100 * 40);
    QVERIFY(waitReady(e));
    const int column = int(100.0f * e.randomFromTableA(0, 0, 1)) % 100;
    const double y = int(100.0f * e.randomFromTableB(0, 0, 1));
    // The table value that sets the column also sets the rate, so drops farther right fall faster.
    const double rate = double(e.randomFromTableA(0, 0, 1) + 1.0f);
    for (int a : {0, 10, 37, 99}) {
        // With rate 1.5 and start row 40, frame 37 gives int(95.5) = 95, and frame 99 gives 188,
        // which wraps to 88.
        const int head = int(rate * a + y) % 100;
        QReadLocker locker(&e.lock());
        for (int j = 0; j < 12; ++j) {
            const int row = (head - j + 100) % 100;
            const QRgba64 v = rawPixel(e, a, 1, column, row);
            // Ten rows at full level, one trail row at level 0, then dark.
            QCOMPARE(int(v.green()), j < 10 ? 65535 : 0);
        }
    }
}

void TestParticleEffects::rainDrawsEveryDrop()
{
    CRainEffect e(colourEntry(3, 37));
    e.setDuration(50 * 40);
    QVERIFY(waitReady(e));
    QCOMPARE(e.drops().size(), 50);
    // Every frame is the 50 drops laid down in order at their heads.
    const QVector<QImage> frames = shownLayer1(e);
    QCOMPARE(frames.size(), 50);
    for (int a : {0, 1, 25, 49}) {
        QImage expected(100, 100, QImage::Format_RGBA64);
        expected.fill(0);
        // Order matters where drops overlap: a later drop replaces the pixel, even with a trail
        // row at level 0, so nothing is added or blended.
        for (int i = 0; i < 50; ++i) {
            const float ra = e.randomFromTableA(i, 0, 1);
            const float rb = e.randomFromTableB(i, 0, 1);
            const int x = int(100.0 * double(ra)) % 100;
            // The start row is not wrapped here because the head is, after the fall has been
            // added.
            const int y0 = int(100.0 * double(rb));
            // 100 rows over 50 frames make two rows a frame, before the drop's own rate of 1 to 2.
            const float speed = 100.0f / 50.0f;
            const int head = int(double(speed) * double(ra + 1.0f) * a + y0) % 100;
            const quint16 colour = quint16(int(rb + 1.0f));
            // Twenty rows are the default drop height of 10 and the trail of 10; the last trail
            // row is written at level 0.
            for (int j = 0; j < 20; ++j) {
                const float level = j < 10 ? 1.0f : 1.0f - float(j - 9) / 10.0f;
                const int row = (head - j + 100) % 100;
                for (int c = x; c < x + 5 && c < 100; ++c)
                    reinterpret_cast<QRgba64 *>(expected.scanLine(row))[c] =
                        QRgba64::fromRgba64(colour, quint16(qRound(double(level) * 65535)), 0,
                                            65535);
            }
        }
        // Counting the differences makes a failure report how many pixels are wrong, instead of
        // stopping at the first.
        int differing = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                if (px(frames.at(a), x, y) != px(expected, x, y))
                    ++differing;
        QCOMPARE(differing, 0);
    }
}

// The Q_OBJECT class is defined in a .cpp file, so the moc output has to be included at the end
// for its meta-object code to be built.
ZEN_TEST_MAIN(TestParticleEffects)
#include "tst_ParticleEffects.moc"
