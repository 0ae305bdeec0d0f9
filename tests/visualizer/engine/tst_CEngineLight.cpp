/*
 * Drives a CEngineLight through a rig: a fixture profile is put together from channels and
 * presets, loaded and given DMX values, and the light is read back after animate(). One call of
 * animate() is one frame, so strobes, ramps, fades and wheels are checked as series of frames. The
 * table in presets_data() covers mostly single channels, with probe() turning a named property
 * into a number, while the remaining tests look at state that spans frames, at light output,
 * projection and change flags. A new rig is built for each test or row, so no DMX value or wheel
 * angle carries over.
 */
#include "EngineObjectRig.h"
#include "QVexApplication.h"
#include "ZenTestMain.h"

#include "CFPXWheelImage.h"

#include <QtTest>

#include <cmath>

using namespace enginerig;

namespace {

using Values = QList<double>;

// What a row reads of the light after each frame.
double probe(const CEngineLight *light, const QString &what)
{
    if (what == QLatin1String("dimmer"))
        return light->dimmer();
    if (what == QLatin1String("intensity"))
        return light->intensity();
    if (what == QLatin1String("shutterLevel"))
        return light->shutterLevel();
    // Flags become 1 or 0, so that they fit the same list of doubles as the levels.
    if (what == QLatin1String("strobeVisible"))
        return light->strobeVisible() ? 1.0 : 0.0;
    if (what == QLatin1String("shutterOpen"))
        return light->shutterOpen() ? 1.0 : 0.0;
    if (what == QLatin1String("iris"))
        return light->iris();
    if (what == QLatin1String("zoom"))
        return light->zoom();
    if (what == QLatin1String("focus"))
        return light->focus();
    if (what == QLatin1String("beamAngle"))
        return light->beamAngle();
    if (what == QLatin1String("dark"))
        return light->isDark() ? 1.0 : 0.0;
    if (what == QLatin1String("output"))
        return light->output(false, false).w();
    // The last character is the component index: mix1 reads component 1 of mixColor().
    if (what.startsWith(QLatin1String("mix")))
        return light->mixColor()[what.right(1).toInt()];
    if (what.startsWith(QLatin1String("emit")))
        return light->emitterColor()[what.right(1).toInt()];
    // A name not known here gives NaN. Comparisons with NaN are false, so the tolerance check in
    // presets() fails for such a row.
    return std::nan("");
}

} // namespace

// The _data slots fill the rows, and the slot of the same name then runs once for each row.
class tst_CEngineLight : public QObject
{
    Q_OBJECT

private slots:
    void presets_data();
    void presets();
    void darkOpening();
    void unpatchedKeepsState();
    void valueOutsideEveryRange();
    void smoothing();
    void prismSpread_data();
    void prismSpread();
    void wheelTakesShorterWay();
    void colorAndOutput();
    void beamKind_data();
    void beamKind();
    void projection();
    void changeTests();
};

void tst_CEngineLight::presets_data()
{
    QTest::addColumn<QStringList>("channels");
    QTest::addColumn<QList<int>>("dmx");
    QTest::addColumn<QString>("tweak");
    QTest::addColumn<QString>("what");
    QTest::addColumn<Values>("expected");

    const QStringList dimmer{channel(7, presetSet({preset(4, 0, 255, params(0, 100))}))};
    // 127 / 255 is 49.8 %, and the dimmer is cut to whole percents, hence 0.49.
    QTest::newRow("dimmer at 127") << dimmer << QList<int>{127} << QString() << "dimmer" << Values{0.49};
    QTest::newRow("dimmer at 255") << dimmer << QList<int>{255} << QString() << "dimmer" << Values{1.0};
    QTest::newRow("dimmer at 0") << dimmer << QList<int>{0} << QString() << "dimmer" << Values{0.0};
    // A range of one value has no width to interpolate over; the dimmer then takes the middle of 0
    // and 100.
    QTest::newRow("dimmer range of one value")
        << QStringList{channel(7, presetSet({preset(4, 40, 40, params(0, 100))}))} << QList<int>{40} << QString()
        << "dimmer" << Values{0.5};

    // The rows pass the same number for both ends of the range, so the DMX value of 128 has no
    // influence on the rate.
    auto strobe = [](int a, int b) { return QStringList{channel(15, presetSet({preset(21, 0, 255, params(a, b))}))}; };
    QTest::newRow("strobe at 0 never strobes")
        << strobe(0, 0) << QList<int>{128} << QString() << "strobeVisible" << Values{1, 1, 1, 1, 1, 1};
    // A cycle at 10 Hz lasts 100 ms, or 3.125 frames of 32 ms. It comes out as 3 whole frames, the
    // first of them dark.
    QTest::newRow("strobe at 10 Hz: every third frame dark")
        << strobe(100, 100) << QList<int>{128} << QString() << "strobeVisible" << Values{0, 1, 1, 0, 1, 1};
    QTest::newRow("strobe keeps the shutter open")
        << strobe(100, 100) << QList<int>{128} << QString() << "shutterOpen" << Values{1, 1, 1};

    auto ramp = [](int type, bool reversed) {
        return QStringList{channel(15, presetSet({preset(type, 0, 255, params(100, 100, reversed))}))};
    };
    // The ramp repeats every 3 frames like the strobe at the same setting, but passes through 0,
    // 0.5 and 1 instead of switching.
    QTest::newRow("dimmer ramp") << ramp(6, false) << QList<int>{9} << QString() << "shutterLevel"
                                 << Values{0, 0.5, 1, 0, 0.5, 1};
    QTest::newRow("dimmer ramp reversed")
        << ramp(6, true) << QList<int>{9} << QString() << "shutterLevel" << Values{1, 0.5, 0, 1, 0.5, 0};
    // This profile has no dimmer channel, so the base level is full and dimmer() shows the bare
    // ramp.
    QTest::newRow("dimmer ramp scales the dimmer")
        << ramp(6, false) << QList<int>{9} << QString() << "dimmer" << Values{0, 0.5, 1};
    QTest::newRow("iris ramp") << ramp(14, false) << QList<int>{9} << QString() << "iris" << Values{0, 0.5, 1};

    // Two presets share one channel: 5 falls into the range 0 to 9, which closes the shutter, and
    // 15 into 10 to 19, which opens it.
    const QStringList shutter{channel(15, presetSet({preset(20, 0, 9), preset(19, 10, 19)}))};
    QTest::newRow("shutter closed") << shutter << QList<int>{5} << QString() << "strobeVisible" << Values{0};
    QTest::newRow("shutter open") << shutter << QList<int>{15} << QString() << "shutterOpen" << Values{1};

    const QStringList rgb{channel(25), channel(26), channel(27)};
    QTest::newRow("red at 255") << rgb << QList<int>{255, 0, 0} << QString() << "mix0" << Values{1.0};
    // Mixed colours keep the full DMX resolution, unlike the dimmer: 128 gives about 0.502, not
    // 0.5.
    QTest::newRow("red at 128") << rgb << QList<int>{128, 0, 0} << QString() << "mix0" << Values{128 / 255.0};
    QTest::newRow("red with equal colours") << rgb << QList<int>{200, 0, 0} << "sameRed" << "mix0" << Values{0.0};
    QTest::newRow("green at 0") << rgb << QList<int>{255, 0, 0} << QString() << "mix1" << Values{0.0};

    const QStringList cmy{channel(28), channel(29), channel(30)};
    // These channels take light away, so the scale is inverted: 0 leaves a component at 1, and 255
    // brings it down to 0.
    for (int i = 0; i < 3; ++i) {
        QTest::addRow("CMY at 0 is white, component %d", i)
            << cmy << QList<int>{0, 0, 0} << QString() << QStringLiteral("mix%1").arg(i) << Values{1.0};
        QTest::addRow("CMY at 255 is black, component %d", i)
            << cmy << QList<int>{255, 255, 255} << QString() << QStringLiteral("mix%1").arg(i) << Values{0.0};
    }

    QTest::newRow("amber emitter") << QStringList{channel(45)} << QList<int>{255} << QString() << "emit1"
                                   << Values{190 / 255.0};
    // Emitters are cut to whole percents like the dimmer, so 127 gives 0.49 again.
    QTest::newRow("white emitter at 127") << QStringList{channel(31)} << QList<int>{127} << QString() << "emit2"
                                          << Values{0.49};
    // In component 1 white adds 1 and amber 190 / 255, about 0.745; the sum of 1.745 is held at 1.
    QTest::newRow("emitters add, capped at 1")
        << QStringList{channel(31), channel(45)} << QList<int>{255, 255} << QString() << "emit1" << Values{1.0};

    // Zoom is a factor on the lamp's own angle of 16 degrees: 32 / 16 = 2.
    QTest::newRow("zoom proportional") << QStringList{channel(16, presetSet({preset(15, 0, 255, params(8, 32))}))}
                                       << QList<int>{255} << QString() << "zoom" << Values{2.0};
    // With a range of one value the zoom takes the start, not the middle as the dimmer does: 20 /
    // 16 = 1.25.
    QTest::newRow("zoom with start = end") << QStringList{channel(16, presetSet({preset(15, 10, 10, params(20, 40))}))}
                                           << QList<int>{10} << QString() << "zoom" << Values{1.25};
    // The fixed kind uses the first number whatever the DMX value is: 4 / 16 = 0.25, and the 40
    // plays no part.
    QTest::newRow("zoom fixed") << QStringList{channel(16, presetSet({preset(16, 0, 255, params(4, 40))}))}
                                << QList<int>{99} << QString() << "zoom" << Values{0.25};
    // The factor of 2 widens 16 degrees to 32, and the focus adds 1 degree more.
    QTest::newRow("zoom widens the beam")
        << QStringList{channel(16, presetSet({preset(16, 0, 255, params(32, 32))}))} << QList<int>{99} << QString()
        << "beamAngle" << Values{33.0};
    QTest::newRow("focus") << QStringList{channel(14, presetSet({preset(24, 0, 255, params(0, 100))}))}
                           << QList<int>{0} << QString() << "focus" << Values{0.0};
    QTest::newRow("iris") << QStringList{channel(13, presetSet({preset(12, 0, 255, params(100, 0))}))}
                          << QList<int>{255} << QString() << "iris" << Values{0.0};
    QTest::newRow("fixed dimmer") << QStringList{channel(7, presetSet({preset(5, 0, 255, params(30, 30))}))}
                                  << QList<int>{99} << QString() << "dimmer" << Values{0.3};
}

void tst_CEngineLight::presets()
{
    QFETCH(QStringList, channels);
    QFETCH(QList<int>, dmx);
    QFETCH(QString, tweak);
    QFETCH(QString, what);
    QFETCH(Values, expected);

    Rig rig;
    QVERIFY(rig.load(profile(channels)));
    // Has to happen after load(), which creates the preset, and before the first frame. With both
    // colours equal there is nothing to mix between, so the row expects 0 although the channel is
    // at 200.
    if (tweak == QLatin1String("sameRed")) {
        CFPXPreset *red = rig.profileChannel(0)->findPreset(0);
        QVERIFY(red);
        red->setColor2(QColor(255, 40, 40));
    }
    // The values go to the channels by index, in the order in which the row lists them.
    for (int i = 0; i < dmx.size(); ++i)
        rig.set(i, dmx.at(i));
    CEngineLight *light = rig.engineLight();
    QVERIFY(light);
    Values seen;
    // The length of the expected list sets the number of frames, so a row with one value checks
    // the state after the first animate().
    for (int frame = 0; frame < expected.size(); ++frame) {
        light->animate();
        seen << probe(light, what);
    }
    for (int i = 0; i < expected.size(); ++i) {
        QVERIFY2(std::fabs(seen.at(i) - expected.at(i)) < 1e-5,
                 qPrintable(QStringLiteral("frame %1: %2, expected %3").arg(i).arg(seen.at(i)).arg(expected.at(i))));
    }
}

// A profile without a beam opening: no solid angle to spread the flux over.
void tst_CEngineLight::darkOpening()
{
    Rig rig;
    QVERIFY(rig.load(profile({channel(7, presetSet({preset(4, 0, 255, params(0, 100))})),
                              channel(16, presetSet({preset(15, 0, 255, params(8, 32))}))},
                             0, 0)));
    rig.set(0, 255);
    rig.set(1, 200);
    CEngineLight *light = rig.engineLight();
    light->animate();
    // The zoom is a ratio to the lamp's angle. With an angle of 0 there is no ratio to form, so it
    // stays 1 although the zoom channel is at 200.
    QCOMPARE(light->zoom(), 1.0f);
    QVERIFY(light->isDark());
    const QVector4D out = light->output(true, true);
    // A cone of 0 degrees has a solid angle of 0, and dividing the flux by it would put infinity
    // or NaN into the result.
    for (int i = 0; i < 4; ++i)
        QVERIFY(std::isfinite(out[i]));
    QCOMPARE(out.toVector3D(), QVector3D());
    QCOMPARE(light->output(false, false).w(), 0.0f);
    // The projection, too, has to give finite numbers without an opening angle.
    QVERIFY(light->updateProjection());
    QVERIFY(std::isfinite(light->viewProjection()(0, 0)));
}

void tst_CEngineLight::unpatchedKeepsState()
{
    Rig rig;
    QVERIFY(rig.load(profile({channel(7, presetSet({preset(4, 0, 255, params(0, 100))}))})));
    CEngineLight *light = rig.engineLight();
    rig.set(0, 127);
    light->animate();
    QCOMPARE(light->dimmer(), 0.49f);

    // The channel goes to full, but an unpatched fixture is not read: the dimmer keeps 0.49, and
    // the frame counter still shows just the one patched frame.
    rig.set(0, 255);
    rig.fixture->setPatched(false);
    light->animate();
    QCOMPARE(light->dimmer(), 0.49f);
    QCOMPARE(light->frameCounter(), 1u);
    rig.fixture->setPatched(true);
    // Patched but with a null address has the same effect: the last state stays.
    rig.fixture->setAddress(CDmxAddr::null());
    light->animate();
    QCOMPARE(light->dimmer(), 0.49f);
}

void tst_CEngineLight::valueOutsideEveryRange()
{
    Rig rig;
    QVERIFY(rig.load(profile({channel(7, presetSet({preset(4, 0, 99, params(0, 100))})),
                              channel(15, presetSet({preset(20, 0, 9)}))})));
    CEngineLight *light = rig.engineLight();
    // 200 lies beyond the dimmer's 0 to 99, and 100 beyond the shutter's 0 to 9. With no preset to
    // match, the light is at full level and open, not dark.
    rig.set(0, 200);
    rig.set(1, 100);
    light->animate();
    QCOMPARE(light->dimmer(), 1.0f);
    QVERIFY(light->shutterOpen());
    QVERIFY(!light->isDark());
}

void tst_CEngineLight::smoothing()
{
    Rig rig;
    QVERIFY(rig.load(profile({channel(7, presetSet({preset(4, 0, 255, params(0, 100))}))})));
    // In mode 1 the intensity rises at once but falls by a fifth of its distance to the dimmer in
    // each frame.
    rig.light()->setSmoothingMode(1);
    CEngineLight *light = rig.engineLight();
    rig.set(0, 255);
    light->animate();
    QCOMPARE(light->intensity(), 1.0f);

    rig.set(0, 0);
    // Entry i is read after i + 1 frames and holds 0.8^(i + 1) until the fade ends.
    Values seen;
    for (int i = 0; i < 22; ++i) {
        light->animate();
        seen << light->intensity();
    }
    QVERIFY(std::fabs(seen.at(0) - 0.8) < 1e-6);
    QVERIFY(std::fabs(seen.at(1) - 0.64) < 1e-6);
    // 0.8^20 is 0.0115, 0.8^21 would fall within 0.01 of the dimmer.
    QVERIFY(std::fabs(seen.at(19) - std::pow(0.8, 20)) < 1e-5);
    // 0.8^21 is 0.0092, so this frame jumps to exactly 0. Without the jump the fade would only
    // creep closer.
    QCOMPARE(seen.at(20), 0.0);

    rig.set(0, 255);
    light->animate();
    QCOMPARE(light->intensity(), 1.0f);

    // In mode 0 the intensity follows the dimmer within the same frame, downwards as well.
    rig.light()->setSmoothingMode(0);
    rig.set(0, 0);
    light->animate();
    QCOMPARE(light->intensity(), 0.0f);
}

void tst_CEngineLight::prismSpread_data()
{
    QTest::addColumn<int>("dmx");
    QTest::addColumn<int>("facets");
    QTest::addColumn<float>("beamAngle");

    // The spread factor applies to the 16 degrees before the focus adds its 1 degree: 10 facets
    // give 16 × 8 + 1 = 129.
    QTest::newRow("a slot of no known prism") << 10 << 0 << 16.0f + 1.0f;
    QTest::newRow("10 facets: x8") << 100 << 10 << 16.0f * 8.0f + 1.0f;
    QTest::newRow("11 facets: x6") << 150 << 11 << 16.0f * 6.0f + 1.0f;
    QTest::newRow("3 facets: x2.5") << 200 << 3 << 16.0f * 2.5f + 1.0f;
}

// A prism wheel of four slots (0, 90, 180, 270 degrees) turns to the slot
// and spreads the beam by its facets.
void tst_CEngineLight::prismSpread()
{
    QFETCH(int, dmx);
    QFETCH(int, facets);
    QFETCH(float, beamAngle);

    // The type in the profile is one less than the number of facets in these rows: 9 means 10
    // facets, 10 means 11 and 2 means 3. The slot with -1 reports 0 facets and leaves the beam
    // unspread.
    auto prism = [](int start, int end, int type) {
        return preset(31, start, end, QStringLiteral(" FPXPRESETPRISMTYPE=\"%1\"").arg(type));
    };
    Rig rig;
    QVERIFY(rig.load(profile({channel(19, presetSet({prism(0, 49, -1), prism(50, 127, 9), prism(128, 180, 10),
                                                   prism(181, 255, 2)}))})));
    rig.set(0, dmx);
    CEngineLight *light = rig.engineLight();
    // The wheel needs several frames to reach its slot, so the result is read after 40 of them,
    // 1.28 seconds at 32 ms each.
    for (int i = 0; i < 40; ++i)
        light->animate();
    QCOMPARE(light->prismFacets(), facets);
    QCOMPARE(light->beamAngle(), beamAngle);
}

void tst_CEngineLight::wheelTakesShorterWay()
{
    // 36 slots lie 10 degrees apart, and each covers 7 DMX values: slot 1 takes 7 to 13 and sits
    // at 10 degrees.
    QStringList slots36;
    for (int i = 0; i < 36; ++i)
        slots36 << preset(1, i * 7, i * 7 + 6);
    Rig rig;
    QVERIFY(rig.load(profile({channel(5, presetSet(slots36))})));
    CFPXWheelImage *wheel = rig.profileChannel(0)->wheelImage();
    QVERIFY(wheel);
    // The angle is kept in a record of the fixture, looked up by the wheel image of the profile
    // channel.
    SKoWheelRecord *record = rig.fixture->wheelRecords().value(wheel);
    QVERIFY(record);
    // From 350 the slot at 10 is 20 degrees ahead but 340 degrees back, so the two directions give
    // clearly different angles after one frame.
    record->setAngle(350.0);
    rig.set(0, 7); // the slot at 10 degrees
    CEngineLight *light = rig.engineLight();

    // Cleared by hand after setAngle(), so that the check below sees only what animate() sets.
    record->changed = false;
    light->animate();
    // 360 degrees a second at 32 ms a frame: 11.52 forward, through 360.
    QVERIFY2(std::fabs(record->angle - 1.52) < 1e-6, qPrintable(QString::number(record->angle)));
    QVERIFY(record->changed);
    QVERIFY(light->beamImageChanged());
    // 8.48 degrees are left, less than one step of 11.52, so the wheel stops exactly on the slot
    // and does not overshoot.
    light->animate();
    QCOMPARE(record->angle, 10.0);
}

void tst_CEngineLight::colorAndOutput()
{
    Rig rig;
    QVERIFY(rig.load(profile({channel(25), channel(26), channel(27)})));
    rig.set(0, 255);
    CEngineLight *light = rig.engineLight();
    light->animate();
    const QColor lamp = rig.light()->color();
    QCOMPARE(light->color(), QVector3D(float(lamp.redF()), 0.0f, 0.0f));
    // The filter multiplies the mixed colour and acts without another animate(). Red lets the red
    // light through in full; blue leaves nothing of it, so the light counts as dark.
    rig.fixture->setFilterColor(QColor(255, 0, 0));
    QCOMPARE(light->color().x(), float(lamp.redF()));
    rig.fixture->setFilterColor(QColor(0, 0, 255));
    QVERIFY(light->isDark());

    // With alpha 0 the filter has no effect, black though it is: the root output below still
    // carries the lamp's full red.
    rig.fixture->setFilterColor(QColor(0, 0, 0, 0));
    // Unzoomed the level is the flux over the lamp's own solid angle.
    const double half = 16.0 * M_PI / 180.0 / 2.0;
    // A cone with half angle h covers 2 pi (1 - cos h): for 8 degrees about 0.0611, for the 8.5
    // degrees of the focus-widened cone about 0.0690.
    const double i0 = rig.light()->luminousFlux() / ((1.0 - std::cos(half)) * 2.0 * M_PI);
    const double focusAngle = (16.0 + 1.0) * M_PI / 180.0 / 2.0;
    const double i1 = rig.light()->luminousFlux() / ((1.0 - std::cos(focusAngle)) * 2.0 * M_PI);
    // The level moves 30 % of the way from the narrow cone's intensity to the wide one's. As i1 is
    // about 0.886 of i0, the blend is about 0.966 of i0.
    const double level = (i0 - (i0 - i1) * 0.3) / 25.0 * 0.00005;
    const QVector4D plain = light->output(false, false);
    QVERIFY(std::fabs(plain.w() - level) < level * 1e-5);
    // With both flags off the level is in w. With both on, w is 1 and the square root of the level
    // is multiplied into the colour instead.
    const QVector4D root = light->output(true, true);
    QCOMPARE(root.w(), 1.0f);
    QVERIFY(std::fabs(root.x() - std::sqrt(level) * lamp.redF()) < 1e-5);
}

void tst_CEngineLight::beamKind_data()
{
    QTest::addColumn<int>("fixtureType");
    QTest::addColumn<bool>("rectangular");
    QTest::newRow("moving head") << 0 << false;
    QTest::newRow("panel") << 6 << true;
}

void tst_CEngineLight::beamKind()
{
    QFETCH(int, fixtureType);
    QFETCH(bool, rectangular);
    Rig rig;
    // The second argument of profile() is the fixture type, which decides the shape of the beam;
    // no frame has to run for that.
    QVERIFY(rig.load(profile({channel(7)}, fixtureType)));
    QCOMPARE(rig.engineLight()->isRectangularBeam(), rectangular);
}

void tst_CEngineLight::projection()
{
    Rig rig;
    QVERIFY(rig.load(profile({channel(7)})));
    CEngineLight *light = rig.engineLight();
    // Gives the engine object its world matrix, from which the light's projection is worked out.
    rig.fixture->engineObject()->applyTransform(QMatrix4x4());
    QVERIFY(light->updateProjection());
    // The second call finds nothing moved and reports false, so callers can skip work that depends
    // on the projection.
    QVERIFY(!light->updateProjection());
    // The lens sits at the light's origin: its centre projects to the middle
    // of the texture.
    const QVector3D forward = light->worldMatrix().map(QVector3D(0.0f, 100.0f, 0.0f));
    const QVector4D p = light->textureMatrix() * QVector4D(forward, 1.0f);
    QVERIFY(p.w() != 0.0f);
    rig.fixture->setPosition(QVector3D(10.0f, 400.0f, 0.0f));
    // The new position reaches the world matrix through applyTransform(), so this has to come
    // before updateProjection().
    rig.fixture->engineObject()->applyTransform(QMatrix4x4());
    QVERIFY(light->updateProjection());
    QCOMPARE(light->position(), light->worldMatrix().column(3).toVector3D());
}

void tst_CEngineLight::changeTests()
{
    Rig rig;
    QVERIFY(rig.load(profile({channel(13, presetSet({preset(12, 0, 255, params(0, 100))}))})));
    CEngineLight *light = rig.engineLight();
    // Asking also clears the flag: a new light reports its shape as changed once, and the second
    // call gives false until something changes again.
    QVERIFY(light->beamShapeChanged());
    QVERIFY(!light->beamShapeChanged());
    // The shape made it dirty and the first focus is taken in at once, so
    // the image is not redrawn a second time for the same state.
    QVERIFY(light->beamImageChanged());
    QVERIFY(!light->beamImageChanged());
    // The iris moves from 0 to 100 of 255, which changes the shape. Asking for the shape first
    // marks the image as changed too, and one redraw then settles both.
    rig.set(0, 100);
    light->animate();
    QVERIFY(light->beamShapeChanged());
    QVERIFY(light->beamImageChanged());
    QVERIFY(!light->beamImageChanged());
}

ZEN_TEST_ENTRY(int argc, char *argv[])
{
    // Qt picks its platform plugin when the application object is built, so the variable has to be
    // set before that. The offscreen plugin needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    // Declared after the application, so it is destroyed first, while the application still
    // exists. The return value of qExec() becomes the exit code, 0 when no test failed.
    tst_CEngineLight test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_CEngineLight.moc"
