#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFPXWheelImage.h"
#include "CFixtureBeam.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "VexGlobals.h"
#include "ZenTestMain.h"

#include <QtTest>

#include <cmath>
#include <limits>

#include <memory>

namespace {

qint64 g_nowMs = 1000;

qint64 testClock()
{
    return g_nowMs;
}

QString dataFile(const QString &name)
{
    return QDir(QStringLiteral(ZEN_TEST_DATA)).absoluteFilePath(QStringLiteral("fixturebeam/") + name);
}

// A profile, one fixture made from it through the core builder and a record
// of channel data for it. Members go in reverse: record, fixture, profile.
struct Rig
{
    std::unique_ptr<CFPXFixture> profile;
    std::unique_ptr<CDmxFixture> fixture;
    std::unique_ptr<CDmxFixtureData> data;

    CDmxFixtureBeam *beam(int i = 0) const { return static_cast<CDmxFixtureBeam *>(fixture->beamAt(i)); }
    CFPXChannel *channel(int c) const { return profile->channelAt(c); }
    CFPXPreset *preset(int c, int n) const { return channel(c)->findPreset(n); }
    void set(int c, int n, float level) { data->channelValueAt(c) = {preset(c, n), level}; }
    CFPXWheelState *wheel(int c) const { return fixture->wheelState(channel(c)->wheelImage()); }

    // The clock moves first, then every beam reads the record.
    void update(qint64 afterMs)
    {
        g_nowMs += afterMs;
        for (CFixtureBeam *b : fixture->beams())
            b->updateFromData(*data);
    }
};

std::unique_ptr<Rig> makeRig(const QString &file)
{
    auto rig = std::make_unique<Rig>();
    rig->profile.reset(new CFPXFixture(dataFile(file), false));
    rig->fixture.reset(QtVexCore::instance()->coreBuilder()->createFixture(rig->profile.get()));
    rig->data.reset(new CDmxFixtureData(rig->fixture.get()));
    return rig;
}

bool near(int actual, int expected)
{
    return qAbs(actual - expected) <= 1;
}

QString rgbText(QRgb p)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p));
}

// RgbShutters channels: red, green, blue, shutter A, shutter B, iris, dimmer.
enum { Red = 0, Green, Blue, ShutterA, ShutterB, Iris, Dimmer };
// Both shutters start with open and closed; shutter B, the later channel,
// adds the strobes and the pulse.
enum { Open = 0, Closed, StrobeStill, StrobeFast, StrobeSlow, Pulse };

// The iris and dimmer channels would otherwise read as their first preset at
// level 0: closed and dark.
void openRgb(Rig &rig, float r, float g, float b)
{
    rig.set(Red, 0, r);
    rig.set(Green, 0, g);
    rig.set(Blue, 0, b);
    rig.set(Iris, 0, 1.0f);
    rig.set(Dimmer, 0, 1.0f);
    rig.data->beamState(0).dimmer = 1.0f;
}

// FourSlotWheel channels: colour wheel (red 0, green 90, blue 180, yellow
// 270 degrees), wheel rotation (forward, backward), iris.
enum { Wheel = 0, Rotation, WheelIris };

} // namespace

class tst_CDmxFixtureBeam : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void profilesLoad_data();
    void profilesLoad();

    void dataDimmerAndDefaultColour_data();
    void dataDimmerAndDefaultColour();
    void dimmerRange_data();
    void dimmerRange();
    void pictureFollowsEveryRefresh_data();
    void pictureFollowsEveryRefresh();
    void flatPictureIsToldWithoutItsPixels_data();
    void flatPictureIsToldWithoutItsPixels();
    void dimmerPresetsMultiply_data();
    void dimmerPresetsMultiply();
    void presetsApplyInChannelOrder_data();
    void presetsApplyInChannelOrder();
    void levelsReadAsTheyGoOut_data();
    void levelsReadAsTheyGoOut();
    void mixRangeFollowsItsPresetsColours_data();
    void mixRangeFollowsItsPresetsColours();

    void strobePattern_data();
    void strobePattern();
    void pulseRamps();
    void timerStartsAtConstruction();

    void colourWheelMovesTheShorterWay_data();
    void colourWheelMovesTheShorterWay();
    void wheelRotationScrolls_data();
    void wheelRotationScrolls();
    void wheelImageShowsTheWindowUnderTheWheel();
    void darkBeamLeavesWheelsStill();
    void beamsOnOneWheelBothShowItTurn();
    void irisMasksOnlyFixturesWithWheels_data();
    void irisMasksOnlyFixturesWithWheels();
    void beamWithoutWheelOfItsOwn();

    void geometry_data();
    void geometry();
    void offsetHeldNearThePlan_data();
    void offsetHeldNearThePlan();
    void matchingChannel();
};

void tst_CDmxFixtureBeam::initTestCase()
{
    setBeamImageSize(36);
    QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
    CDmxFixtureBeam::setClock(&testClock);
}

void tst_CDmxFixtureBeam::cleanupTestCase()
{
    CDmxFixtureBeam::setClock(nullptr);
}

void tst_CDmxFixtureBeam::profilesLoad_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("beams");
    QTest::addColumn<int>("wheels");
    QTest::newRow("no presets") << "NoPresets.xml" << 2 << 1 << 0;
    QTest::newRow("rgb shutters") << "RgbShutters.xml" << 7 << 1 << 0;
    QTest::newRow("four-slot wheel") << "FourSlotWheel.xml" << 3 << 1 << 1;
    QTest::newRow("two cells") << "TwoCells.xml" << 6 << 2 << 1;
    QTest::newRow("two beams on one wheel") << "SharedWheel.xml" << 2 << 2 << 1;
}

// The fixtures the other cases build on are what they claim to be.
void tst_CDmxFixtureBeam::profilesLoad()
{
    QFETCH(QString, file);
    QFETCH(int, channels);
    QFETCH(int, beams);
    QFETCH(int, wheels);
    auto rig = makeRig(file);
    QCOMPARE(rig->profile->channelCount(), channels);
    QCOMPARE(rig->fixture->beamCount(), beams);
    QCOMPARE(rig->fixture->wheelStates().size(), wheels);
    QCOMPARE(rig->data->channelCount(), channels);
    for (int b = 0; b < beams; ++b) {
        QCOMPARE(rig->beam(b)->index(), b);
        QCOMPARE(rig->beam(b)->profileBeam(), rig->profile->beamAt(b));
        QCOMPARE(rig->beam(b)->beamImage().size(), QSize(36, 36));
        QCOMPARE(rig->beam(b)->beamImage().pixel(0, 0), qRgb(0, 0, 0));
    }
}

// Level = 255 × (1 − (1 − d)²) for a dimmer d with the default range 0..1.
void tst_CDmxFixtureBeam::dataDimmerAndDefaultColour_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<float>("dimmer");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("level");
    QTest::addColumn<float>("expectedDimmer");
    QTest::newRow("white at full") << "NoPresets.xml" << 1.0f << false << 255 << 1.0f;
    QTest::newRow("white at half") << "NoPresets.xml" << 0.5f << false << 191 << 0.5f;
    QTest::newRow("white at a quarter") << "NoPresets.xml" << 0.25f << false << 112 << 0.25f;
    QTest::newRow("unset dimmer reads 0") << "NoPresets.xml" << -1.0f << true << 0 << 0.0f;
    // Unset colour entries read as their first preset at level 0: no red,
    // green or blue on top of the black an additive beam starts from.
    QTest::newRow("additive starts black") << "RgbShutters.xml" << 1.0f << true << 0 << 1.0f;
}

void tst_CDmxFixtureBeam::dataDimmerAndDefaultColour()
{
    QFETCH(QString, file);
    QFETCH(float, dimmer);
    QFETCH(bool, dark);
    QFETCH(int, level);
    QFETCH(float, expectedDimmer);
    auto rig = makeRig(file);
    if (file == QLatin1String("RgbShutters.xml")) {
        rig->set(Iris, 0, 1.0f);
        rig->set(Dimmer, 0, 1.0f);
    }
    rig->data->beamState(0).dimmer = dimmer;
    rig->update(40);
    CDmxFixtureBeam *beam = rig->beam();
    QCOMPARE(beam->dimmer(), expectedDimmer);
    QCOMPARE(beam->iris(), 1.0f);
    QVERIFY(beam->shutterOpen());
    QCOMPARE(beam->isDark(), dark);
    QVERIFY2(near(beam->color().red(), level) && near(beam->color().green(), level)
                 && near(beam->color().blue(), level),
             qPrintable(rgbText(beam->color().rgb())));
    QVERIFY2(near(qRed(beam->beamImage().pixel(0, 0)), level)
                 && near(qBlue(beam->beamImage().pixel(35, 35)), level),
             qPrintable(rgbText(beam->beamImage().pixel(0, 0))));
}

void tst_CDmxFixtureBeam::dimmerRange_data()
{
    QTest::addColumn<float>("minDimmer");
    QTest::addColumn<float>("maxDimmer");
    QTest::addColumn<float>("dimmer");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("level");
    QTest::newRow("0..0 at full") << 0.0f << 0.0f << 1.0f << true << 0;
    QTest::newRow("0..0 at half") << 0.0f << 0.0f << 0.5f << true << 0;
    // p = 0.2 whatever the dimmer: 255 × (1 − 0.8²) = 91.8
    QTest::newRow("0.2..0.2 at 0") << 0.2f << 0.2f << 0.0f << false << 92;
    // p = 0.5: 255 × 0.75
    QTest::newRow("0..0.5 at full") << 0.0f << 0.5f << 1.0f << false << 191;
}

void tst_CDmxFixtureBeam::dimmerRange()
{
    QFETCH(float, minDimmer);
    QFETCH(float, maxDimmer);
    QFETCH(float, dimmer);
    QFETCH(bool, dark);
    QFETCH(int, level);
    auto rig = makeRig(QStringLiteral("NoPresets.xml"));
    rig->fixture->setMinDimmer(minDimmer);
    rig->fixture->setMaxDimmer(maxDimmer);
    rig->data->beamState(0).dimmer = dimmer;
    rig->update(40);
    QCOMPARE(rig->beam()->isDark(), dark);
    QVERIFY2(near(rig->beam()->color().green(), level), qPrintable(rgbText(rig->beam()->color().rgb())));
    QVERIFY(near(qGreen(rig->beam()->beamImage().pixel(18, 18)), level));
}

// The picture of a beam without wheels is one colour all over. A refresh
// that finds the same colour leaves it as it is (same cache key: the plan
// keeps a copy and redraws only a new picture); any other colour, or a
// picture drawn over in between, is filled anew, and a copy taken before
// keeps what it showed.
void tst_CDmxFixtureBeam::pictureFollowsEveryRefresh_data()
{
    QTest::addColumn<QList<float>>("dimmers");
    // A pixel overwritten after that refresh (-1: none).
    QTest::addColumn<int>("drawnOverAfter");
    QTest::addColumn<int>("drawnOverPixel");
    QTest::newRow("held lit") << QList<float>{1.0f, 1.0f, 1.0f} << -1 << 0;
    QTest::newRow("held dark") << QList<float>{0.0f, 0.0f, 0.0f} << -1 << 0;
    QTest::newRow("dimmed") << QList<float>{1.0f, 0.5f, 0.5f, 0.25f} << -1 << 0;
    QTest::newRow("dark and lit again") << QList<float>{1.0f, 0.0f, 1.0f, 0.0f} << -1 << 0;
    QTest::newRow("one step of one level") << QList<float>{0.5f, 0.502f, 0.502f} << -1 << 0;
    QTest::newRow("last pixel drawn over") << QList<float>{1.0f, 1.0f} << 0 << 36 * 36 - 1;
    QTest::newRow("first pixel drawn over, dark") << QList<float>{0.0f, 0.0f} << 0 << 0;
    QTest::newRow("middle pixel drawn over") << QList<float>{0.5f, 0.5f} << 0 << 18 * 36 + 7;
}

void tst_CDmxFixtureBeam::pictureFollowsEveryRefresh()
{
    QFETCH(QList<float>, dimmers);
    QFETCH(int, drawnOverAfter);
    QFETCH(int, drawnOverPixel);
    auto rig = makeRig(QStringLiteral("NoPresets.xml"));
    CDmxFixtureBeam *beam = rig->beam();
    QRgb before = 0;
    qint64 keyBefore = 0;
    QImage copyBefore;
    bool drawnOver = false;
    for (int i = 0; i < dimmers.size(); ++i) {
        rig->data->beamState(0).dimmer = dimmers.at(i);
        rig->update(40);
        const QImage &picture = beam->beamImage();
        QImage expected(picture.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(beam->isDark() ? QColor(Qt::black) : beam->color());
        QCOMPARE(picture.format(), QImage::Format_ARGB32_Premultiplied);
        QVERIFY2(picture == expected, qPrintable(QStringLiteral("refresh %1: %2 for %3").arg(i)
                                                     .arg(rgbText(picture.pixel(drawnOverPixel % 36, drawnOverPixel / 36)))
                                                     .arg(rgbText(expected.pixel(0, 0)))));
        if (i > 0) {
            const bool same = expected.pixel(0, 0) == before && !drawnOver;
            QCOMPARE(picture.cacheKey() == keyBefore, same);
            // The copy taken before shows the colour it had.
            QImage held(copyBefore.size(), QImage::Format_ARGB32_Premultiplied);
            held.fill(before);
            if (drawnOver)
                held.setPixel(drawnOverPixel % 36, drawnOverPixel / 36, qRgb(1, 2, 3));
            QVERIFY(copyBefore == held);
        }
        drawnOver = false;
        if (i == drawnOverAfter) {
            // As a picture drawn by an earlier refresh (a wheel, the iris)
            // would differ from the flat colour in a few pixels.
            const_cast<QImage &>(picture).setPixel(drawnOverPixel % 36, drawnOverPixel / 36, qRgb(1, 2, 3));
            drawnOver = true;
        }
        before = expected.pixel(0, 0);
        keyBefore = picture.cacheKey();
        copyBefore = picture;
    }
}

// A beam says when its picture is one colour, and which, so that a view
// can draw it without reading the pixels; whenever the pixels are read,
// however many refreshes later, they are those of the last refresh: one
// colour, or the wheel's picture (which no earlier colour fill overwrites).
// A picture drawn over is no longer told as one colour.
void tst_CDmxFixtureBeam::flatPictureIsToldWithoutItsPixels_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<float>>("dimmers");
    QTest::addColumn<QList<bool>>("flat");
    QTest::addColumn<bool>("readEvery");
    QTest::newRow("lamp held lit") << "NoPresets.xml" << QList<float>{1.0f, 1.0f} << QList<bool>{true, true} << true;
    QTest::newRow("lamp dimmed, read") << "NoPresets.xml" << QList<float>{1.0f, 0.5f, 0.0f}
                                       << QList<bool>{true, true, true} << true;
    QTest::newRow("lamp dimmed, read at the end") << "NoPresets.xml" << QList<float>{1.0f, 0.5f, 0.25f}
                                                  << QList<bool>{true, true, true} << false;
    QTest::newRow("wheel lit, dark, lit, read") << "FourSlotWheel.xml" << QList<float>{1.0f, 0.0f, 1.0f}
                                                << QList<bool>{false, true, false} << true;
    QTest::newRow("wheel lit, dark, lit, read at the end") << "FourSlotWheel.xml" << QList<float>{1.0f, 0.0f, 1.0f}
                                                           << QList<bool>{false, true, false} << false;
    QTest::newRow("wheel dark, then lit") << "FourSlotWheel.xml" << QList<float>{0.0f, 1.0f}
                                          << QList<bool>{true, false} << false;
    QTest::newRow("wheel lit, then dark") << "FourSlotWheel.xml" << QList<float>{1.0f, 0.0f}
                                          << QList<bool>{false, true} << false;
}

void tst_CDmxFixtureBeam::flatPictureIsToldWithoutItsPixels()
{
    QFETCH(QString, file);
    QFETCH(QList<float>, dimmers);
    QFETCH(QList<bool>, flat);
    QFETCH(bool, readEvery);
    auto rig = makeRig(file);
    const bool wheel = file == QLatin1String("FourSlotWheel.xml");
    if (wheel) {
        // White light through the red filter.
        rig->set(Wheel, 0, 0.0f);
        rig->set(WheelIris, 0, 1.0f);
    }
    CDmxFixtureBeam *beam = rig->beam();
    for (int i = 0; i < dimmers.size(); ++i) {
        rig->data->beamState(0).dimmer = dimmers.at(i);
        rig->update(40);
        QRgb pixel = 0x12345678;
        QCOMPARE(beam->flatPicture(&pixel), flat.at(i));
        if (!readEvery && i + 1 < dimmers.size())
            continue;
        const QImage &picture = beam->beamImage();
        QImage expected(picture.size(), QImage::Format_ARGB32_Premultiplied);
        if (flat.at(i)) {
            QCOMPARE(pixel, qPremultiply((beam->isDark() ? QColor(Qt::black) : beam->color()).rgba()));
            expected.fill(pixel);
        } else {
            QVERIFY(wheel && !beam->isDark());
            expected.fill(qRgb(255, 0, 0));
        }
        QVERIFY2(picture == expected, qPrintable(QStringLiteral("refresh %1: %2, expected %3")
                                                     .arg(i)
                                                     .arg(rgbText(picture.pixel(5, 5)))
                                                     .arg(rgbText(expected.pixel(5, 5)))));
        // Read, the picture is still told as the colour it holds.
        QCOMPARE(beam->flatPicture(&pixel), flat.at(i));
    }
    const QImage &picture = beam->beamImage();
    const_cast<QImage &>(picture).setPixel(3, 3, qRgb(1, 2, 3));
    QRgb pixel = 0;
    QVERIFY(!beam->flatPicture(&pixel));
    // The next refresh of the same colour fills it again.
    rig->update(40);
    QCOMPARE(beam->flatPicture(&pixel), flat.last());
    QCOMPARE(beam->beamImage().pixel(3, 3) == qRgb(1, 2, 3), false);
}

// TwoCells: a master dimmer on both beams and a dimmer of its own per beam;
// both multiply the record's beam dimmer.
void tst_CDmxFixtureBeam::dimmerPresetsMultiply_data()
{
    QTest::addColumn<float>("master");
    QTest::addColumn<float>("own");
    QTest::addColumn<float>("beamDimmer");
    QTest::addColumn<float>("expected");
    QTest::newRow("both half") << 0.5f << 0.5f << 1.0f << 0.25f;
    QTest::newRow("own half") << 1.0f << 0.5f << 0.8f << 0.4f;
    QTest::newRow("master off") << 0.0f << 1.0f << 1.0f << 0.0f;
}

void tst_CDmxFixtureBeam::dimmerPresetsMultiply()
{
    QFETCH(float, master);
    QFETCH(float, own);
    QFETCH(float, beamDimmer);
    QFETCH(float, expected);
    auto rig = makeRig(QStringLiteral("TwoCells.xml"));
    rig->set(0, 0, master);
    rig->set(1, 0, 1.0f);
    rig->set(3, 0, own);
    rig->set(4, 0, 1.0f);
    rig->data->beamState(0).dimmer = beamDimmer;
    rig->data->beamState(1).dimmer = 1.0f;
    rig->update(40);
    QVERIFY(qAbs(rig->beam(0)->dimmer() - expected) < 1e-6f);
    // Beam 1 is driven by the master alone.
    QVERIFY(qAbs(rig->beam(1)->dimmer() - master) < 1e-6f);
}

void tst_CDmxFixtureBeam::presetsApplyInChannelOrder_data()
{
    QTest::addColumn<int>("shutterA");
    QTest::addColumn<int>("shutterB");
    QTest::addColumn<bool>("open");
    QTest::newRow("open then closed") << int(Open) << int(Closed) << false;
    QTest::newRow("closed then open") << int(Closed) << int(Open) << true;
    QTest::newRow("open then open") << int(Open) << int(Open) << true;
    QTest::newRow("closed then closed") << int(Closed) << int(Closed) << false;
}

void tst_CDmxFixtureBeam::presetsApplyInChannelOrder()
{
    QFETCH(int, shutterA);
    QFETCH(int, shutterB);
    QFETCH(bool, open);
    auto rig = makeRig(QStringLiteral("RgbShutters.xml"));
    openRgb(*rig, 0.5f, 1.0f, 0.0f);
    rig->set(ShutterA, shutterA, 1.0f);
    rig->set(ShutterB, shutterB, 1.0f);
    rig->update(40);
    CDmxFixtureBeam *beam = rig->beam();
    QCOMPARE(beam->shutterOpen(), open);
    QCOMPARE(beam->isDark(), !open);
    const QRgb expected = open ? qRgb(128, 255, 0) : qRgb(0, 0, 0);
    const QRgb pixel = beam->beamImage().pixel(18, 18);
    QVERIFY2(near(qRed(pixel), qRed(expected)) && near(qGreen(pixel), qGreen(expected))
                 && qBlue(pixel) == qBlue(expected),
             qPrintable(rgbText(pixel)));
}

void tst_CDmxFixtureBeam::levelsReadAsTheyGoOut_data()
{
    QTest::addColumn<bool>("reverse");
    // Unset (no preset), the default byte (-1) or a level of its own.
    QTest::addColumn<float>("level");
    QTest::addColumn<float>("iris");
    QTest::newRow("unset") << false << -2.0f << 0.0f;
    QTest::newRow("unset, reverse") << true << -2.0f << 1.0f;
    QTest::newRow("default") << false << -1.0f << 1.0f;
    QTest::newRow("default, reverse") << true << -1.0f << 0.0f;
    QTest::newRow("level, reverse") << true << 0.25f << 0.25f;
}

// An unset channel goes out at byte 0, a negative level at the preset's
// default byte; on a preset that runs in reverse (an iris open at 0 and
// small at 255) those bytes stand for the other end of its levels, and the
// plan draws what goes out.
void tst_CDmxFixtureBeam::levelsReadAsTheyGoOut()
{
    QFETCH(bool, reverse);
    QFETCH(float, level);
    QFETCH(float, iris);
    auto rig = makeRig(QStringLiteral("RgbShutters.xml"));
    openRgb(*rig, 1.0f, 1.0f, 1.0f);
    rig->set(ShutterA, Open, 1.0f);
    rig->set(ShutterB, Open, 1.0f);
    CFPXPreset *preset = rig->preset(Iris, 0);
    if (reverse) {
        preset->setParamMin(100);
        preset->setParamMax(0);
    }
    if (level < -1.5f)
        rig->data->channelValueAt(Iris) = {};
    else
        rig->set(Iris, 0, level);
    rig->update(40);
    QCOMPARE(rig->beam()->iris(), iris);
    QCOMPARE(rig->beam()->isDark(), iris == 0.0f);
}

void tst_CDmxFixtureBeam::mixRangeFollowsItsPresetsColours_data()
{
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("recolour");
    QTest::addColumn<QColor>("color1");
    QTest::addColumn<QColor>("color2");
    QTest::addColumn<float>("level");
    QTest::addColumn<int>("expected");
    const QColor none;
    QTest::newRow("red as loaded, half") << int(Red) << false << none << none << 0.5f << 128;
    QTest::newRow("blue as loaded, full") << int(Blue) << false << none << none << 1.0f << 255;
    QTest::newRow("red narrowed, full") << int(Red) << true << QColor(192, 0, 0) << QColor(64, 0, 0) << 1.0f << 192;
    QTest::newRow("red narrowed, off") << int(Red) << true << QColor(192, 0, 0) << QColor(64, 0, 0) << 0.0f << 64;
    QTest::newRow("green written high to low, half")
        << int(Green) << true << QColor(0, 40, 0) << QColor(0, 240, 0) << 0.5f << 140;
    QTest::newRow("blue read from a mixed colour")
        << int(Blue) << true << QColor(255, 255, 100) << QColor(Qt::black) << 1.0f << 100;
}

// A profile edited after loading (the profile editor sets a mix preset's
// colours) must draw with its new range on the next refresh.
void tst_CDmxFixtureBeam::mixRangeFollowsItsPresetsColours()
{
    QFETCH(int, channel);
    QFETCH(bool, recolour);
    QFETCH(QColor, color1);
    QFETCH(QColor, color2);
    QFETCH(float, level);
    QFETCH(int, expected);
    auto rig = makeRig(QStringLiteral("RgbShutters.xml"));
    openRgb(*rig, 0.0f, 0.0f, 0.0f);
    rig->update(40);
    if (recolour) {
        CFPXPreset *preset = rig->preset(channel, 0);
        QVERIFY(preset);
        preset->setColor1(color1);
        preset->setColor2(color2);
    }
    rig->set(channel, 0, level);
    rig->update(40);
    const QColor colour = rig->beam()->color();
    const int actual = channel == Red ? colour.red() : channel == Green ? colour.green() : colour.blue();
    QVERIFY2(near(actual, expected), qPrintable(rgbText(colour.rgb())));
}

// Updates per cycle n = round(10 × (1000 / elapsed) / rate), rate in tenths
// of hertz between the preset's parameters at the level, 0 for no rate and
// at least 2. The beam is dark on the updates whose count is a multiple of n
// ("D"), lit on the others (".").
void tst_CDmxFixtureBeam::strobePattern_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<float>("level");
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("elapsedSeen");
    QTest::newRow("no rate never dark") << int(StrobeStill) << 1.0f << 40 << ".........." << 40;
    // rate 200 at 25 updates a second: 1.25 rounds to 1, raised to 2
    QTest::newRow("n = 2 alternates") << int(StrobeFast) << 1.0f << 40 << "D.D.D.D.D." << 40;
    // rate 50: 250 / 50
    QTest::newRow("n = 5") << int(StrobeSlow) << 0.5f << 40 << "D....D...." << 40;
    // rate 50 at 10 updates a second: 100 / 50
    QTest::newRow("n = 2 at 100 ms") << int(StrobeSlow) << 0.5f << 100 << "D.D.D.D.D." << 100;
    // rate 1: 250 updates a cycle
    QTest::newRow("slowest rate") << int(StrobeFast) << 0.0f << 40 << "D........." << 40;
    // The default byte 180 of 130..229 is level 50/99: rate 50.5, 4.95 -> 5
    QTest::newRow("negative level is the default byte") << int(StrobeSlow) << -1.0f << 40 << "D....D...." << 40;
    // Two updates in the same millisecond count as 1 ms: 1000 updates a
    // second, rate 200, n = 50.
    QTest::newRow("interval 0") << int(StrobeFast) << 1.0f << 0 << "D........." << 1;
}

void tst_CDmxFixtureBeam::strobePattern()
{
    QFETCH(int, preset);
    QFETCH(float, level);
    QFETCH(int, elapsed);
    QFETCH(QString, pattern);
    QFETCH(int, elapsedSeen);
    auto rig = makeRig(QStringLiteral("RgbShutters.xml"));
    openRgb(*rig, 1.0f, 1.0f, 1.0f);
    rig->set(ShutterB, preset, level);
    QString seen;
    for (int i = 0; i < pattern.size(); ++i) {
        rig->update(elapsed);
        QVERIFY(rig->beam()->shutterOpen());
        QCOMPARE(rig->beam()->lightPhase(), !rig->beam()->isDark());
        seen += rig->beam()->isDark() ? QLatin1Char('D') : QLatin1Char('.');
        QCOMPARE(rig->beam()->elapsedMs(), elapsedSeen);
    }
    QCOMPARE(seen, pattern);
    QCOMPARE(rig->beam()->tickCount(), pattern.size());
}

// Pulse of rate 50 at 25 updates a second: five updates a cycle, the
// dimmer climbing (count mod 5) / 4.
void tst_CDmxFixtureBeam::pulseRamps()
{
    auto rig = makeRig(QStringLiteral("RgbShutters.xml"));
    openRgb(*rig, 1.0f, 1.0f, 1.0f);
    rig->data->beamState(0).dimmer = 0.1f;
    rig->set(ShutterB, Pulse, 0.5f);
    const float expected[] = {0.0f, 0.25f, 0.5f, 0.75f, 1.0f, 0.0f, 0.25f};
    for (float e : expected) {
        rig->update(40);
        QCOMPARE(rig->beam()->dimmer(), e);
        QCOMPARE(rig->beam()->isDark(), e == 0.0f);
    }
}

void tst_CDmxFixtureBeam::timerStartsAtConstruction()
{
    auto rig = makeRig(QStringLiteral("NoPresets.xml"));
    rig->data->beamState(0).dimmer = 1.0f;
    rig->update(250);
    QCOMPARE(rig->beam()->elapsedMs(), 250);
    rig->update(0);
    QCOMPARE(rig->beam()->elapsedMs(), 1);
    rig->update(33);
    QCOMPARE(rig->beam()->elapsedMs(), 33);
    QVERIFY(!rig->beam()->isDark());
}

// maxSpeed 360 degrees a second: at most 0.36 × elapsed degrees an update.
void tst_CDmxFixtureBeam::colourWheelMovesTheShorterWay_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<double>("target");
    QTest::addColumn<double>("angle");
    QTest::newRow("forward, limited") << 0.0 << 1 << 100 << 90.0 << 36.0;
    QTest::newRow("backward, limited") << 90.0 << 0 << 50 << 0.0 << 72.0;
    QTest::newRow("reaches the target") << 0.0 << 1 << 1000 << 90.0 << 90.0;
    QTest::newRow("through 0 backwards") << 0.0 << 3 << 100 << 270.0 << 324.0;
    QTest::newRow("through 0 from 10") << 10.0 << 3 << 100 << 270.0 << 334.0;
    QTest::newRow("through 360 forwards") << 300.0 << 0 << 100 << 0.0 << 336.0;
    QTest::newRow("180 ahead turns forward") << 0.0 << 2 << 100 << 180.0 << 36.0;
    QTest::newRow("180 behind turns forward") << 270.0 << 1 << 100 << 90.0 << 306.0;
    QTest::newRow("stops on the target across 0") << 350.0 << 0 << 100 << 0.0 << 0.0;
    QTest::newRow("interval 0 counts as 1 ms") << 0.0 << 1 << 0 << 90.0 << 0.36;
}

void tst_CDmxFixtureBeam::colourWheelMovesTheShorterWay()
{
    QFETCH(double, start);
    QFETCH(int, slot);
    QFETCH(int, elapsed);
    QFETCH(double, target);
    QFETCH(double, angle);
    auto rig = makeRig(QStringLiteral("FourSlotWheel.xml"));
    CFPXWheelState *state = rig->wheel(Wheel);
    QVERIFY(state);
    state->angle = start;
    rig->set(Wheel, slot, 0.5f);
    rig->set(WheelIris, 0, 1.0f);
    rig->data->beamState(0).dimmer = 1.0f;
    rig->update(elapsed);
    QCOMPARE(state->targetAngle, target);
    QVERIFY2(qAbs(state->angle - angle) < 1e-9, qPrintable(QString::number(state->angle)));
    QVERIFY(state->angle >= 0.0 && state->angle < 360.0);
}

// Speed = 360 × level degrees a second, backwards with the effect flag.
void tst_CDmxFixtureBeam::wheelRotationScrolls_data()
{
    QTest::addColumn<int>("preset");
    QTest::addColumn<float>("level");
    QTest::addColumn<int>("elapsed");
    QTest::addColumn<QList<double>>("angles");
    QTest::newRow("forward at half") << 0 << 0.5f << 100 << QList<double>{18.0, 36.0, 54.0};
    QTest::newRow("backward at half") << 1 << 0.5f << 100 << QList<double>{342.0, 324.0, 306.0};
    QTest::newRow("forward at full, 40 ms") << 0 << 1.0f << 40 << QList<double>{14.4, 28.8, 43.2};
    QTest::newRow("standing") << 0 << 0.0f << 100 << QList<double>{0.0, 0.0, 0.0};
}

void tst_CDmxFixtureBeam::wheelRotationScrolls()
{
    QFETCH(int, preset);
    QFETCH(float, level);
    QFETCH(int, elapsed);
    QFETCH(QList<double>, angles);
    auto rig = makeRig(QStringLiteral("FourSlotWheel.xml"));
    CFPXWheelState *state = rig->wheel(Wheel);
    QVERIFY(state);
    rig->set(Rotation, preset, level);
    rig->set(WheelIris, 0, 1.0f);
    rig->data->beamState(0).dimmer = 1.0f;
    for (double expected : angles) {
        rig->update(elapsed);
        QVERIFY2(qAbs(state->angle - expected) < 1e-9, qPrintable(QString::number(state->angle)));
    }
}

// Four 36-pixel slots: a wheel at 36 degrees shows the window from strip
// x = 4 × 36 × 36 / 360 = 14.4 -> 14, i.e. red up to column 21, then green.
void tst_CDmxFixtureBeam::wheelImageShowsTheWindowUnderTheWheel()
{
    auto rig = makeRig(QStringLiteral("FourSlotWheel.xml"));
    rig->set(Wheel, 0, 0.0f);
    rig->set(WheelIris, 0, 1.0f);
    rig->data->beamState(0).dimmer = 1.0f;
    rig->update(40);
    CDmxFixtureBeam *beam = rig->beam();
    // No colour mix: white light through the red filter.
    QCOMPARE(beam->color(), QColor(255, 255, 255));
    QCOMPARE(beam->beamImage().pixel(0, 0), qRgb(255, 0, 0));
    QCOMPARE(beam->beamImage().pixel(35, 35), qRgb(255, 0, 0));

    rig->set(Wheel, 1, 0.0f);
    rig->data->beamState(0).dimmer = 0.5f;
    rig->update(100);
    QCOMPARE(rig->wheel(Wheel)->angle, 36.0);
    QCOMPARE(beam->wheelImage().pixel(21, 18), qRgb(255, 0, 0));
    QCOMPARE(beam->wheelImage().pixel(22, 18), qRgb(0, 255, 0));
    // The light at 0.5 (191) through the wheel.
    QVERIFY(near(qRed(beam->beamImage().pixel(21, 18)), 191));
    QCOMPARE(qGreen(beam->beamImage().pixel(21, 18)), 0);
    QVERIFY(near(qGreen(beam->beamImage().pixel(22, 18)), 191));
    QCOMPARE(qRed(beam->beamImage().pixel(22, 18)), 0);
}

// Both beams look through the one wheel: when it turns, each beam's image
// shows the new slot, not only that of the beam that drew it first.
void tst_CDmxFixtureBeam::beamsOnOneWheelBothShowItTurn()
{
    auto rig = makeRig(QStringLiteral("SharedWheel.xml"));
    CFPXWheelState *state = rig->wheel(Wheel);
    QVERIFY(state);
    rig->set(Wheel, 0, 0.0f);
    rig->set(1, 0, 1.0f); // iris open
    rig->data->setBeamDimmer(1.0f, -1);
    rig->update(40);
    for (int b = 0; b < 2; ++b)
        QCOMPARE(rig->beam(b)->beamImage().pixel(18, 18), qRgb(255, 0, 0));

    // A whole second at 360 degrees a second: the first beam's update
    // turns the wheel all the way to green.
    rig->set(Wheel, 1, 0.0f);
    rig->update(1000);
    QCOMPARE(state->angle, 90.0);
    for (int b = 0; b < 2; ++b) {
        QCOMPARE(rig->beam(b)->wheelImage().pixel(18, 18), qRgb(0, 255, 0));
        QCOMPARE(rig->beam(b)->beamImage().pixel(18, 18), qRgb(0, 255, 0));
    }

    // Standing still, neither image changes.
    rig->update(40);
    for (int b = 0; b < 2; ++b)
        QCOMPARE(rig->beam(b)->beamImage().pixel(18, 18), qRgb(0, 255, 0));
}

void tst_CDmxFixtureBeam::darkBeamLeavesWheelsStill()
{
    auto rig = makeRig(QStringLiteral("FourSlotWheel.xml"));
    CFPXWheelState *state = rig->wheel(Wheel);
    rig->set(Wheel, 1, 0.0f);
    rig->set(WheelIris, 0, 1.0f);
    rig->data->beamState(0).dimmer = 0.0f;
    for (int i = 0; i < 3; ++i) {
        rig->update(100);
        QVERIFY(rig->beam()->isDark());
        QCOMPARE(state->targetAngle, 90.0);
        QCOMPARE(state->angle, 0.0);
        QCOMPARE(rig->beam()->beamImage().pixel(18, 18), qRgb(0, 0, 0));
    }
    rig->data->beamState(0).dimmer = 1.0f;
    rig->update(100);
    QCOMPARE(state->angle, 36.0);

    // A closed iris darkens too; the targets are still cleared and re-set on
    // every update.
    rig->set(WheelIris, 0, 0.0f);
    rig->set(Wheel, 3, 0.0f);
    rig->update(100);
    QVERIFY(rig->beam()->isDark());
    QCOMPARE(state->targetAngle, 270.0);
    QCOMPARE(state->angle, 36.0);
}

// Iris 0.5 on a 36-pixel image: an ellipse of radius 9 about (18, 18).
void tst_CDmxFixtureBeam::irisMasksOnlyFixturesWithWheels_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("masked");
    QTest::newRow("wheels") << "FourSlotWheel.xml" << true;
    QTest::newRow("no wheels") << "RgbShutters.xml" << false;
}

void tst_CDmxFixtureBeam::irisMasksOnlyFixturesWithWheels()
{
    QFETCH(QString, file);
    QFETCH(bool, masked);
    auto rig = makeRig(file);
    QRgb lit;
    if (masked) {
        rig->set(Wheel, 0, 0.0f);
        rig->set(WheelIris, 0, 0.5f);
        rig->data->beamState(0).dimmer = 1.0f;
        lit = qRgb(255, 0, 0);
    } else {
        openRgb(*rig, 1.0f, 0.0f, 1.0f);
        rig->set(Iris, 0, 0.5f);
        lit = qRgb(255, 0, 255);
    }
    rig->update(40);
    CDmxFixtureBeam *beam = rig->beam();
    QCOMPARE(beam->iris(), 0.5f);
    QVERIFY(!beam->isDark());
    QCOMPARE(beam->beamImage().pixel(18, 18), lit);
    const QRgb outside = masked ? qRgb(0, 0, 0) : lit;
    for (const QPoint &p : {QPoint(0, 0), QPoint(35, 0), QPoint(4, 18), QPoint(18, 31), QPoint(35, 35)})
        QCOMPARE(beam->beamImage().pixel(p), outside);
}

// TwoCells: the colour wheel (green, blue) belongs to beam 0 only. Beam 1
// has no wheel, so nothing filters its light, while the fixture as a whole
// does keep a wheel state.
void tst_CDmxFixtureBeam::beamWithoutWheelOfItsOwn()
{
    auto rig = makeRig(QStringLiteral("TwoCells.xml"));
    for (int c = 0; c < 5; ++c)
        rig->set(c, 0, 1.0f);
    rig->set(5, 0, 0.0f);
    rig->data->beamState(0).dimmer = 1.0f;
    rig->data->beamState(1).dimmer = 1.0f;
    rig->update(40);
    QCOMPARE(rig->fixture->wheelStates().size(), 1);
    for (int b = 0; b < 2; ++b) {
        QCOMPARE(rig->beam(b)->color(), QColor(255, 0, 0));
        QVERIFY(!rig->beam(b)->isDark());
    }
    // Red light through a green filter leaves nothing.
    QCOMPARE(rig->beam(0)->wheelImage().pixel(18, 18), qRgb(0, 255, 0));
    QCOMPARE(rig->beam(0)->beamImage().pixel(18, 18), qRgb(0, 0, 0));
    QCOMPARE(rig->beam(1)->wheelImage().pixel(18, 18), qRgb(255, 255, 255));
    QCOMPARE(rig->beam(1)->beamImage().pixel(18, 18), qRgb(255, 0, 0));
    QCOMPARE(rig->beam(1)->beamImage().pixel(0, 35), qRgb(255, 0, 0));

    // Beam 0 turning its wheel changes nothing for beam 1.
    rig->set(5, 1, 0.0f);
    rig->update(1000);
    QCOMPARE(rig->beam(0)->wheelImage().pixel(18, 18), qRgb(0, 0, 255));
    QCOMPARE(rig->beam(1)->beamImage().pixel(18, 18), qRgb(255, 0, 0));
}

// TwoCells beams sit at (-50 %, 0) and (50 %, 12.5 %) of the fixture size.
// Offsets truncate size × fraction (three times the size across for the
// Rectangle shape); the rectangle is size square, three sizes wide for a
// Rectangle; the centre of a beam is position + offset + (width / 2,
// size / 2), turned with the fixture about the centre of its shape.
void tst_CDmxFixtureBeam::geometry_data()
{
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("size");
    QTest::addColumn<float>("angle");
    QTest::addColumn<QPoint>("offset0");
    QTest::addColumn<QPoint>("offset1");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QPoint>("centre0");
    QTest::addColumn<QPoint>("centre1");
    // As constructed: int(30 × -0.5), int(30 × 0.125) = int(3.75)
    QTest::newRow("square 30") << 1 << 30 << 0.0f << QPoint(-15, 0) << QPoint(15, 3)
                               << QRect(0, 0, 30, 30) << QPoint(100, 215) << QPoint(130, 218);
    QTest::newRow("round 30") << 0 << 30 << 0.0f << QPoint(-15, 0) << QPoint(15, 3)
                              << QRect(0, 0, 30, 30) << QPoint(100, 215) << QPoint(130, 218);
    QTest::newRow("rectangle 30") << 2 << 30 << 0.0f << QPoint(-45, 0) << QPoint(45, 3)
                                  << QRect(0, 0, 90, 30) << QPoint(100, 215) << QPoint(190, 218);
    // Centre (20, 20); beam 0 at (0, 20) - c = (-20, 0) turns to (0, -20);
    // beam 1 at (40, 25) - c = (20, 5) turns to (-5, 20).
    QTest::newRow("square 40 at 90") << 1 << 40 << 90.0f << QPoint(-20, 0) << QPoint(20, 5)
                                     << QRect(0, 0, 40, 40) << QPoint(120, 200) << QPoint(115, 240);
    // Centre (30, 10); beam 0 at (0, 10) - c = (-30, 0) turns to (30, 0);
    // beam 1 at (60, 12) - c = (30, 2) turns to (-30, -2).
    QTest::newRow("rectangle 20 at 180") << 2 << 20 << 180.0f << QPoint(-30, 0) << QPoint(30, 2)
                                         << QRect(0, 0, 60, 20) << QPoint(160, 210) << QPoint(100, 208);
}

void tst_CDmxFixtureBeam::geometry()
{
    QFETCH(int, shape);
    QFETCH(int, size);
    QFETCH(float, angle);
    QFETCH(QPoint, offset0);
    QFETCH(QPoint, offset1);
    QFETCH(QRect, rect);
    QFETCH(QPoint, centre0);
    QFETCH(QPoint, centre1);
    auto rig = makeRig(QStringLiteral("TwoCells.xml"));
    SFixtureProperties p = rig->fixture->properties();
    p.shape = shape;
    p.size = size;
    p.angle = angle;
    p.position = QPoint(100, 200);
    rig->fixture->setProperties(p);
    QCOMPARE(rig->beam(0)->offset(), offset0);
    QCOMPARE(rig->beam(1)->offset(), offset1);
    QCOMPARE(rig->beam(0)->rect(), rect);
    QCOMPARE(rig->beam(1)->rect(), rect);
    QCOMPARE(rig->beam(0)->position2D(), centre0);
    QCOMPARE(rig->beam(1)->position2D(), centre1);

    rig->beam(1)->setOffset(QPoint(0, 0));
    rig->fixture->setProperties(p);
    QCOMPARE(rig->beam(1)->offset(), QPoint(0, 0));
}

void tst_CDmxFixtureBeam::offsetHeldNearThePlan_data()
{
    QTest::addColumn<float>("width");
    QTest::addColumn<float>("posX");
    QTest::addColumn<float>("posY");
    QTest::addColumn<QPoint>("offset");
    const int farthest = 16777216;
    QTest::newRow("inside, truncated") << 30.0f << -0.5f << 0.125f << QPoint(-15, 3);
    // A position of a profile in a legacy project: 2,147,483,648.125; the
    // plan's rectangles around its beam overflowed the int range.
    QTest::newRow("far below and far past") << 30.0f << -2.1e9f << 2.147483648e9f
                                            << QPoint(-farthest, farthest);
    QTest::newRow("at the bound") << 1.0f << 16777215.0f << -16777216.0f << QPoint(16777215, -farthest);
    QTest::newRow("not a number") << 30.0f << std::nanf("") << 1.0f << QPoint(0, 30);
    QTest::newRow("infinite size") << std::numeric_limits<float>::infinity() << 0.5f << -0.5f
                                   << QPoint(farthest, -farthest);
}

void tst_CDmxFixtureBeam::offsetHeldNearThePlan()
{
    QFETCH(float, width);
    QFETCH(float, posX);
    QFETCH(float, posY);
    QFETCH(QPoint, offset);
    CFPXBeam beam(nullptr);
    beam.setPosition(posX, posY);
    QCOMPARE(CFixtureBeam::scaledOffset(width, width, beam), offset);
}

void tst_CDmxFixtureBeam::matchingChannel()
{
    auto cells = makeRig(QStringLiteral("TwoCells.xml"));
    CFixtureBeam *second = cells->beam(1);
    QVERIFY(second->hasChannel(cells->channel(2)));
    QVERIFY(!second->hasChannel(cells->channel(1)));
    // Red 1 drives beam 0 only: its counterpart on beam 1 is Red 2.
    QCOMPARE(second->findMatchingChannel(cells->channel(1)), cells->channel(2));
    // The first channel of the same kind wins: beam 1 lists the master
    // dimmer before its own.
    QCOMPARE(second->findMatchingChannel(cells->channel(3)), cells->channel(0));
    // The master drives both beams and stands for itself.
    QCOMPARE(second->findMatchingChannel(cells->channel(0)), nullptr);
    QVERIFY(second->hasColorMixing());
    QVERIFY(cells->beam(0)->hasDimmerPreset());
    QVERIFY(!second->hasPanTilt());

    // A one-beam fixture takes any channel of the same type and preset count.
    auto single = makeRig(QStringLiteral("RgbShutters.xml"));
    QCOMPARE(single->beam()->findMatchingChannel(cells->channel(0)), single->channel(Dimmer));
    QCOMPARE(single->beam()->findMatchingChannel(cells->channel(1)), single->channel(Red));
    QCOMPARE(single->beam()->findMatchingChannel(nullptr), nullptr);
    auto none = makeRig(QStringLiteral("NoPresets.xml"));
    QCOMPARE(none->beam()->findMatchingChannel(cells->channel(1)), nullptr);
}

ZEN_TEST_MAIN(tst_CDmxFixtureBeam)
#include "tst_CDmxFixtureBeam.moc"
