/*
 * Checks that a fixture's data record keeps its two sides in step: the state of each beam (dimmer,
 * iris, shutter, pan, tilt, colour) and the entry of each channel (a preset and a level). A test
 * opens a rig from an XML profile, writes through one side, such as setBeamColor or setChannelDmx,
 * and then reads the other side with CHECK_ENTRY or describeBeam. The _data slots hold the rows
 * for the test of the same name. initTestCase has to install the core builder before the first rig
 * is opened; apart from that builder the tests hand no state to each other.
 * setWritesChannels(false) is used in several tests to show which calls then change the beam state
 * alone.
 */
#include "CDmxBufferSet.h"
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFixtureAddr.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "ZenTestMain.h"

#include <QtTest>

#include <memory>

// Expected levels below are worked out by hand from the byte arithmetic of
// the profiles in data/beams (ranges noted beside each row), never read back
// from the code under test.

namespace {

// The order of the members matters. They are destroyed from the last to the first, and data and
// fixture were each built from a raw pointer to the member above, so the profile has to go last.
struct Rig
{
    std::unique_ptr<CFPXFixture> profile;
    std::unique_ptr<CDmxFixture> fixture;
    std::unique_ptr<CDmxFixtureData> data;
};

// Builds the chain from profile to fixture to data record. A profile that did not load is not
// reported here; callers check channelCount() before they touch a channel, so that a wrong path
// does not show up as a confusing level mismatch.
Rig openRig(const QString &name)
{
    Rig rig;
    // ZEN_TEST_DATA has to be a string literal, because it is joined with "/beams/" at compile
    // time inside QStringLiteral.
    const QString path = QFileInfo(QStringLiteral(ZEN_TEST_DATA "/beams/") + name + QStringLiteral(".xml"))
                             .absoluteFilePath();
    rig.profile = std::make_unique<CFPXFixture>(path, false);
    // The rig takes ownership of the new fixture. The profile is passed as a plain pointer and
    // stays owned by the rig, also when the rig is moved out to the caller.
    rig.fixture.reset(QtVexCore::instance()->coreBuilder()->createFixture(rig.profile.get()));
    rig.data = std::make_unique<CDmxFixtureData>(rig.fixture.get());
    return rig;
}

// Returns the first preset with this name in the channel's list, or null when the channel or the
// name does not exist. Names repeat between channels, such as the two "Dimmer" presets of TwoCell,
// so the channel number is part of the lookup.
CFPXPreset *presetNamed(const Rig &rig, int channel, const QString &name)
{
    const CFPXChannel *c = rig.profile->channelAt(channel);
    if (!c)
        return nullptr;
    for (CFPXPreset *p : c->presetList()) {
        if (p->name() == name)
            return p;
    }
    return nullptr;
}

// An entry without preset gives a null string, which QString treats as equal to an empty one. That
// lets the check macros expect a missing preset and a named one through the same comparison.
QString entryName(const CDmxFixtureData &data, int c)
{
    const SChannelValue &e = data.channelValueAt(c);
    return e.preset ? e.preset->name() : QString();
}

// "r,g,b,ww,cw,w,a,uv,i" with "-" for a component left unset.
QVexColor colourFrom(const QString &text)
{
    // Components start unset and only the listed ones are set, so a short text such as "1,1,1"
    // leaves the other six unset. Unset and 0 are different things to the tests: "0" is written to
    // a channel, "-" is not.
    QVexColor c;
    const QStringList parts = text.split(QLatin1Char(','));
    // Bounded by both counts, so surplus parts are ignored instead of being set past the last
    // component.
    for (int i = 0; i < parts.size() && i < QVexColor::ComponentCount; ++i) {
        if (parts.at(i) != QLatin1String("-"))
            c.setComponent(i, parts.at(i).toFloat());
    }
    return c;
}

// Six significant digits hide the rounding of single-precision values: 0.3f widened to double is
// about 0.300000012 and still prints as 0.3, so the expected texts can use the short form.
QString number(double v)
{
    return QString::number(v, 'g', 6);
}

// One readable line of what a beam holds, for comparing whole states.
QString describeBeam(const CDmxFixtureData &data, int b)
{
    // The colour text has 18 fields: nine component values in the order used by colourFrom, then
    // nine flags telling which of them are set. Green 0.5 alone therefore shows 0.5 in field 2 and
    // 1 in field 11.
    const SBeamState &s = data.beamState(b);
    // The shutter prints as its number; in the rows below 0 is unset, 1 closed and 2 open. For
    // dimmer, iris, pan and tilt, -1 means unset.
    return QStringLiteral("dimmer=%1 iris=%2 shutter=%3 pan=%4 tilt=%5 color=%6")
        .arg(number(s.dimmer), number(s.iris))
        .arg(s.shutter)
        .arg(number(s.pan), number(s.tilt), s.color.toString());
}

} // namespace

// An entry with the named preset and a level within the tolerance of the
// expected one; an empty name expects an entry without value, {null, 0}.
#define CHECK_ENTRY_WITHIN(data, c, name, expected, tolerance)                                     \
    do {                                                                                           \
        const SChannelValue &e_ = (data).channelValueAt(c);                                        \
        QCOMPARE(entryName((data), (c)), QString(name));                                           \
        QVERIFY2(qAbs(double(e_.level) - double(expected)) < (tolerance),                          \
                 qPrintable(QStringLiteral("channel %1 level %2, expected %3")                     \
                                .arg(c)                                                            \
                                .arg(double(e_.level), 0, 'g', 9)                                  \
                                .arg(double(expected), 0, 'g', 9)));                               \
    } while (0)

// Tight enough to tell neighbouring 16-bit values apart.
#define CHECK_ENTRY(data, c, name, expected) CHECK_ENTRY_WITHIN(data, c, name, expected, 2e-6)

// Colours mixed through QColor carry its 16-bit channel resolution.
const double kQColorStep = 1.0 / 65535;

// Qt Test runs the private slots as tests and calls a slot with the suffix _data first to fill the
// rows. The check macros expand to QCOMPARE and QVERIFY2, which return from the function they
// stand in, so they belong directly in the slots: inside a helper a failure would end only the
// helper.
class tst_CDmxFixtureDataBeams : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void profilesAsExpected();

    void colourIntoChannels_data();
    void colourIntoChannels();
    void oneEmitterOnTwoChannels_data();
    void oneEmitterOnTwoChannels();
    void colourWheelSlot_data();
    void colourWheelSlot();
    void subtractiveMixingHoldsAdditiveLevels();
    void hueAndSaturation();

    void dimmerIrisShutter();
    void panAndTilt();
    void onAndOff();
    void fixtureWideDimmerOpensEvenWithoutChannelWrites();
    void negativeBeamNumberMeansEveryBeam();
    void valueByPresetType_data();
    void valueByPresetType();

    void applyPreset_data();
    void applyPreset();
    void setChannelDmx_data();
    void setChannelDmx();
    void dmxOnColourChannelOpensBeamsWithoutDimmer();
    void dmxMovesTheBeam();
    void everySixteenBitValueComesBack_data();
    void everySixteenBitValueComesBack();

    void turnOffColour();
    void turnOffPrimaries();
    void turnOffValues();
    void turnOffChannel_data();
    void turnOffChannel();
};

void tst_CDmxFixtureDataBeams::initTestCase()
{
    // openRig calls through coreBuilder() to create fixtures, so this has to happen before any rig
    // exists. Qt Test runs initTestCase once, ahead of the other slots.
    QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
}

// The rest of this file relies on these roles; a profile that reads
// differently would make every other failure misleading.
void tst_CDmxFixtureDataBeams::profilesAsExpected()
{
    // Channels of Rgbw as the tests use them: 0 dimmer, 1 to 4 red, green, blue and white, 5
    // shutter, 6 iris, 7 zoom with the presets Zoom, Wide and Narrow.
    const Rig rgbw = openRig(QStringLiteral("Rgbw"));
    // Asked separately from the exact count below, so that an unreadable profile gets its own
    // message.
    QVERIFY2(rgbw.data->channelCount() > 0, "profile did not load");
    QCOMPARE(rgbw.data->channelCount(), 8);
    QCOMPARE(rgbw.data->beamCount(), 1);
    const CFPXBeam *beam = rgbw.profile->beamAt(0);
    // This compares pointers: the beam has to refer to the very preset object in the channel's
    // list, not to an equal copy.
    QCOMPARE(beam->dimmerPreset(), presetNamed(rgbw, 0, QStringLiteral("Dimmer")));
    QCOMPARE(beam->irisPreset(), presetNamed(rgbw, 6, QStringLiteral("Iris")));
    QCOMPARE(beam->colorMixPresets().size(), 4);
    QCOMPARE(beam->colorSystem(), int(CFPXBeam::Additive));

    // Head16 has coarse and fine pairs on 0/1 (pan), 2/3 (tilt), 4/5 (focus) and 9/10 (speed), and
    // single channels on 6 (dimmer), 7 (frost) and 8 (gobo).
    const Rig head = openRig(QStringLiteral("Head16"));

    QVERIFY2(head.data->channelCount() > 0, "profile did not load");
    QVERIFY(head.profile->channelAt(0)->isMsb());
    QVERIFY(head.profile->channelAt(1)->isLsb());
    // The presets of a 16-bit pair are looked up on its fine channel, which is also where the
    // tests expect the entry.
    QVERIFY(presetNamed(head, 1, QStringLiteral("Pan")));
    QVERIFY(presetNamed(head, 5, QStringLiteral("Far")));
    QCOMPARE(head.profile->beamAt(0)->panTiltPresets().size(), 2);

    // TwoCell has a master dimmer on 0, the first cell's red on 1 and its own dimmer on 4, the
    // second cell's red on 5, and on 8 a shutter that serves both cells.
    const Rig cells = openRig(QStringLiteral("TwoCell"));

    QVERIFY2(cells.data->channelCount() > 0, "profile did not load");
    QCOMPARE(cells.data->beamCount(), 2);
    QCOMPARE(cells.profile->masterDimmerPreset(), presetNamed(cells, 0, QStringLiteral("Dimmer")));
    // Only the first cell can dim itself. dmxOnColourChannelOpensBeamsWithoutDimmer depends on
    // this difference.
    QVERIFY(cells.profile->beamAt(0)->hasDimmer());
    QVERIFY(!cells.profile->beamAt(1)->hasDimmer());

    const Rig wheel = openRig(QStringLiteral("Wheel"));

    QVERIFY2(wheel.data->channelCount() > 0, "profile did not load");
    // The nine are the fixed colours listed in colourWheelSlot_data. The rotation preset Rainbow
    // is on the same channel but is not counted as a slot.
    QCOMPARE(wheel.profile->beamAt(0)->colorSlotPresets().size(), 9);
    QCOMPARE(wheel.profile->beamAt(0)->colorSystem(), int(CFPXBeam::NoColorSystem));
    // The temporary rig lives until the end of the whole comparison, so the beam pointer taken
    // from it is still valid when its colour system is read.
    QCOMPARE(openRig(QStringLiteral("Cmy")).profile->beamAt(0)->colorSystem(), int(CFPXBeam::Subtractive));
}

// --- colour ---------------------------------------------------------------------

void tst_CDmxFixtureDataBeams::colourIntoChannels_data()
{
    // The column names here have to match the QFETCH names in the test, since Qt Test looks them
    // up by text at run time.
    QTest::addColumn<QString>("colour");
    QTest::addColumn<double>("red");
    QTest::addColumn<double>("green");
    QTest::addColumn<double>("blue");
    QTest::addColumn<double>("white"); // -1: entry without value

    // Every row starts from red, green, blue and white entries at 0.9.
    QTest::newRow("white set goes to its own channel")
        << "0.1,0.2,0.3,-,-,0.4,-,-,1" << 0.1 << 0.2 << 0.3 << 0.4;
    // Unset white empties its entry, while an unset primary keeps the old one, as the "unset
    // primaries" row shows.
    QTest::newRow("no white clears the white channel")
        << "0.1,0.2,0.3,-,-,-,-,-,1" << 0.1 << 0.2 << 0.3 << -1.0;
    // Amber reference (255, 190, 0) added to red 0.2, capped at 1.
    QTest::newRow("amber without channel mixes into rgb")
        << "0.2,-,-,-,-,-,1,-,1" << 1.0 << 190.0 / 255 << 0.0 << -1.0;
    // Amber 0.5 adds half of its reference: red 0.1 + 0.5 = 0.6, green 0.2 + 0.5 * 190 / 255 =
    // about 0.573, blue 0.3 + 0. White has its own channel and so adds nothing to the primaries.
    QTest::newRow("white channel takes white, amber still mixes")
        << "0.1,0.2,0.3,-,-,0.4,0.5,-,1" << 0.6 << 0.2 + 0.5 * 190 / 255 << 0.3 << 0.4;
    // Warm white reference (254, 255, 178).
    QTest::newRow("warm white alone mixes in") << "-,-,-,1,-,-,-,-,1" << 254.0 / 255 << 1.0 << 178.0 / 255 << -1.0;
    // Nothing is mixed in here, so only red is written. In the amber row above blue is unset too,
    // yet it ends at 0.0 and not at 0.9: once another emitter mixes in, all three primaries are
    // written.
    QTest::newRow("unset primaries keep their entries") << "0.7,-,-,-,-,-,-,-,1" << 0.7 << 0.9 << 0.9 << -1.0;
    QTest::newRow("unset intensity counts as full") << "0.5,-,-,-,-,0.5,-,-,-" << 0.5 << 0.9 << 0.9 << 0.5;
    // All components are set to values other than 0.9, so a write that slipped through would show
    // on every channel.
    QTest::newRow("intensity zero leaves every entry") << "1,0,0,-,-,0,-,-,0" << 0.9 << 0.9 << 0.9 << 0.9;
    // The test is on the intensity's byte: below one step (1/255) it is 0.
    QTest::newRow("intensity under one byte step leaves every entry")
        << "1,0,0,-,-,0,-,-,0.0039" << 0.9 << 0.9 << 0.9 << 0.9;
    // 0.004 * 255 is 1.02 and gives byte 1. The row above has 0.0039 * 255 = 0.9945, which gives 0
    // only because the byte is truncated; with rounding it would be 1 and the entries would
    // change. White is set to 0 here, so its entry keeps the White preset at level 0 instead of
    // being emptied.
    QTest::newRow("intensity of one byte step writes") << "1,0,0,-,-,0,-,-,0.004" << 1.0 << 0.0 << 0.0 << 0.0;
}

void tst_CDmxFixtureDataBeams::colourIntoChannels()
{
    QFETCH(QString, colour);
    QFETCH(double, red);
    QFETCH(double, green);
    QFETCH(double, blue);
    QFETCH(double, white);

    Rig rig = openRig(QStringLiteral("Rgbw"));

    QVERIFY2(rig.data->channelCount() > 0, "profile did not load");
    CDmxFixtureData &data = *rig.data;
    // Gives the four colour entries a known value of 0.9, so that "kept", "cleared" and "written"
    // can be told apart after the second call.
    data.setBeamColor(colourFrom(QStringLiteral("0.9,0.9,0.9,-,-,0.9,-,-,1")), 0);
    const QVexColor wanted = colourFrom(colour);
    data.setBeamColor(wanted, 0);

    // The state holds the colour exactly as passed in. Neither the mixed levels nor anything left
    // from the 0.9 colour appears in it, even when the intensity of 0 stops the channel writes.
    QCOMPARE(data.beamState(0).color.toString(), wanted.toString());
    // The primaries may have gone through the QColor mix and get its coarser tolerance. White is
    // written directly and is checked with the tight one.
    CHECK_ENTRY_WITHIN(data, 1, "Red", red, kQColorStep);
    CHECK_ENTRY_WITHIN(data, 2, "Green", green, kQColorStep);
    CHECK_ENTRY_WITHIN(data, 3, "Blue", blue, kQColorStep);
    if (white < 0)
        CHECK_ENTRY(data, 4, "", 0.0);
    else
        CHECK_ENTRY(data, 4, "White", white);
    // Setting a colour does not open the dimmer: its entry is still without value.
    CHECK_ENTRY(data, 0, "", 0.0);
}

// TwoWhite: red, green, blue, two white channels, amber (channels 0-5).
void tst_CDmxFixtureDataBeams::oneEmitterOnTwoChannels_data()
{
    QTest::addColumn<QString>("colour");
    QTest::addColumn<double>("red");
    QTest::addColumn<double>("green");
    QTest::addColumn<double>("blue");
    QTest::addColumn<double>("white"); // -1: entry without value
    QTest::addColumn<double>("secondWhite");
    QTest::addColumn<double>("amber");

    // Every row starts with every channel's entry at 0.9. White goes to the
    // first white channel only; the second is left without value.
    QTest::newRow("the first white channel takes white")
        << "0.1,0.2,0.3,-,-,0.4,0.5,-,1" << 0.1 << 0.2 << 0.3 << 0.4 << -1.0 << 0.5;
    // Clearing reaches every channel of an emitter: the second white loses its 0.9 as well,
    // although white would have been written only to the first.
    QTest::newRow("no white or amber clears them")
        << "0.1,0.2,0.3,-,-,-,-,-,1" << 0.1 << 0.2 << 0.3 << -1.0 << -1.0 << -1.0;
    // Warm white reference (254, 255, 178) over red 0.2, capped at 1.
    QTest::newRow("warm white without channel still mixes")
        << "0.2,-,-,1,-,0.4,-,-,1" << 1.0 << 1.0 << 178.0 / 255 << 0.4 << -1.0 << -1.0;
    // With intensity 0 the second white keeps its entry too, so the clearing is skipped along with
    // the writing.
    QTest::newRow("intensity zero leaves every entry")
        << "0,0,0,-,-,0,0,-,0" << 0.9 << 0.9 << 0.9 << 0.9 << 0.9 << 0.9;
}

void tst_CDmxFixtureDataBeams::oneEmitterOnTwoChannels()
{
    QFETCH(QString, colour);
    QFETCH(double, red);
    QFETCH(double, green);
    QFETCH(double, blue);
    QFETCH(double, white);
    QFETCH(double, secondWhite);
    QFETCH(double, amber);

    Rig rig = openRig(QStringLiteral("TwoWhite"));
    // Exactly six, because the loops and the array of expected levels below are fixed to that
    // size.
    QVERIFY2(rig.data->channelCount() == 6, "profile did not load");
    CDmxFixtureData &data = *rig.data;
    QVector<CFPXPreset *> presets;
    // The entries are filled directly and not through setBeamColor, which would write white to the
    // first white channel only and leave the second without the starting value of 0.9.
    for (int c = 0; c < 6; ++c) {
        const QList<CFPXPreset *> list = rig.profile->channelAt(c)->presetList();
        // QList::first() must not be called on an empty list.
        QVERIFY(!list.isEmpty());
        presets << list.first();
        // channelValueAt returns a reference into the record, so these assignments change the
        // entry itself and leave the beam state alone.
        data.channelValueAt(c).preset = presets.last();
        data.channelValueAt(c).level = 0.9f;
    }

    data.setBeamColor(colourFrom(colour), 0);

    const double expected[6] = {red, green, blue, white, secondWhite, amber};
    for (int c = 0; c < 6; ++c) {
        const SChannelValue &e = data.channelValueAt(c);
        if (expected[c] < 0) {
            // An exact comparison is right here: a cleared entry is assigned 0 and does not come
            // from arithmetic.
            QVERIFY2(!e.preset && e.level == 0.0f, qPrintable(QStringLiteral("channel %1 kept a value").arg(c)));
        } else {
            // A kept or rewritten entry has to hold the same preset object as at the start, not
            // just one with the same name.
            QCOMPARE(e.preset, presets.at(c));
            QVERIFY2(qAbs(double(e.level) - expected[c]) < kQColorStep,
                     qPrintable(QStringLiteral("channel %1 level %2, expected %3").arg(c).arg(e.level).arg(expected[c])));
        }
    }
}

void tst_CDmxFixtureDataBeams::colourWheelSlot_data()
{
    QTest::addColumn<QString>("colour");
    QTest::addColumn<QString>("slot");

    // Slots in wheel order: Deep Blue (hue 240), Green (120), Open (white),
    // Red (0), Orange (30), Cyan (180), Magenta (300), Pale Blue (228, barely
    // tinted), Green 2 (120); the entry starts on the rotation preset.
    QTest::newRow("white picks first white-like slot") << "1,1,1,-,-,-,-,-,1" << "Open";
    // The hue of this colour is 0, an exact match for Red, but with a saturation of only 0.3 it is
    // treated as white.
    QTest::newRow("pale colour picks first white-like slot") << "1,0.7,0.7,-,-,-,-,-,1" << "Open";
    // Green and Green 2 are both at hue 120; the earlier slot wins the tie.
    QTest::newRow("exact hue wins") << "0,1,0,-,-,-,-,-,1" << "Green";
    QTest::newRow("exact cyan") << "0,1,1,-,-,-,-,-,1" << "Cyan";
    // Yellow is hue 60, which is 30 degrees from Orange and 60 from Green.
    QTest::newRow("yellow takes nearest hue") << "1,1,0,-,-,-,-,-,1" << "Orange";
    // Hue 210 at saturation 0.75: Pale Blue at 228 is 18 degrees away, Cyan and Deep Blue 30 each.
    // A slot with hardly any tint still competes by its hue.
    QTest::newRow("faint tint still counts") << "0.25,0.625,1,-,-,-,-,-,1" << "Pale Blue";
    // Hue 342: red at hue 0 is 342 degrees away, not 18.
    QTest::newRow("hue does not wrap around") << "1,0,0.3,-,-,-,-,-,1" << "Magenta";
    // Red at 0.4 would match the Red slot by hue, but it is too dark to choose one, so the entry
    // stays on Rainbow.
    QTest::newRow("dark colour leaves the wheel") << "0.4,0,0,-,-,-,-,-,1" << "Rainbow";
    // The slot is chosen from the mixed colour: white from the white emitter counts although red,
    // green and blue are unset.
    QTest::newRow("white emitter alone mixes to white") << "-,-,-,-,-,1,-,-,1" << "Open";
}

void tst_CDmxFixtureDataBeams::colourWheelSlot()
{
    QFETCH(QString, colour);
    QFETCH(QString, slot);

    Rig rig = openRig(QStringLiteral("Wheel"));

    QVERIFY2(rig.data->channelCount() > 0, "profile did not load");
    CDmxFixtureData &data = *rig.data;
    CFPXPreset *rainbow = presetNamed(rig, 1, QStringLiteral("Rainbow"));
    QVERIFY(rainbow);
    // Starts on a preset that is no slot and at a level that no slot gets, so an untouched entry
    // is easy to recognise.
    data.channelValueAt(1) = SChannelValue{rainbow, 0.5f};

    data.setBeamColor(colourFrom(colour), 0);
    // A chosen slot is stored with level 0. Only the row that leaves the wheel alone still has the
    // starting 0.5.
    CHECK_ENTRY(data, 1, slot, slot == QLatin1String("Rainbow") ? 0.5 : 0.0);
}

void tst_CDmxFixtureDataBeams::subtractiveMixingHoldsAdditiveLevels()
{
    Rig rig = openRig(QStringLiteral("Cmy"));
    QVERIFY2(rig.data->channelCount() > 0, "profile did not load");
    CDmxFixtureData &data = *rig.data;
    data.setBeamColor(colourFrom(QStringLiteral("0.25,0.5,0.75,-,-,-,-,-,1")), 0);
    // The entry of Cyan holds the red share itself, 0.25 and not 0.75. The mirroring belongs to
    // the step between level and byte: in setChannelDmx_data cyan byte 64 gives level 191/255.
    CHECK_ENTRY(data, 1, "Cyan", 0.25);
    CHECK_ENTRY(data, 2, "Magenta", 0.5);
    CHECK_ENTRY(data, 3, "Yellow", 0.75);
    // A mixing beam does not chase the wheel.
    CHECK_ENTRY(data, 4, "", 0.0);
    // White makes the Wheel profile pick its Open slot; here the wheel entry has to stay empty
    // even for that colour.
    data.setBeamColor(colourFrom(QStringLiteral("1,1,1,-,-,-,-,-,1")), 0);
    CHECK_ENTRY(data, 4, "", 0.0);
}

void tst_CDmxFixtureDataBeams::hueAndSaturation()
{
    Rig rig = openRig(QStringLiteral("Rgbw"));
    QVERIFY2(rig.data->channelCount() > 0, "profile did not load");
    CDmxFixtureData &data = *rig.data;

    // Not yet in hue/saturation mode: full saturation.
    data.setBeamHue(1.0 / 3.0, 0);
    // Hue runs from 0 to 1, so 1/3 is 120 degrees, pure green.
    CHECK_ENTRY(data, 1, "Red", 0.0);
    // Levels that come out of the hue conversion get a wider tolerance than CHECK_ENTRY allows.
    QVERIFY(qAbs(data.channelValueAt(2).level - 1.0f) < 1e-4f);
    CHECK_ENTRY(data, 3, "Blue", 0.0);
    QCOMPARE(data.beamState(0).color.mode(), int(QVexColor::HueSaturationMode));

    data.setBeamSaturation(0.5, 0);
    // At half saturation the strongest component stays at 1 and the other two rise to 1 - 0.5 =
    // 0.5.
    QVERIFY(qAbs(data.channelValueAt(1).level - 0.5f) < 1e-4f);
    QVERIFY(qAbs(data.channelValueAt(2).level - 1.0f) < 1e-4f);
    QVERIFY(qAbs(data.channelValueAt(3).level - 0.5f) < 1e-4f);

    // Now in mode 2: the saturation is kept.
    data.setBeamHue(0.0, 0);
    QVERIFY(qAbs(data.channelValueAt(1).level - 1.0f) < 1e-4f);
    // Green and blue at 0.5 show that the saturation survived the new hue; at full saturation both
    // would be 0.
    QVERIFY(qAbs(data.channelValueAt(2).level - 0.5f) < 1e-4f);
    QVERIFY(qAbs(data.channelValueAt(3).level - 0.5f) < 1e-4f);
    QCOMPARE(data.beamState(0).color.saturation(), 0.5);
}

// --- single values ------------------------------------------------------------------

void tst_CDmxFixtureDataBeams::dimmerIrisShutter()
{
    Rig rig = openRig(QStringLiteral("Rgbw"));
    QVERIFY2(rig.data->channelCount() > 0, "profile did not load");
    CDmxFixtureData &data = *rig.data;

    data.setBeamDimmer(0.5f, 0);
    CHECK_ENTRY(data, 0, "Dimmer", 0.5);
    // -1 is the unset value: it empties the channel entry, while the state stores the -1 itself.
    data.setBeamDimmer(-1.0f, 0);
    CHECK_ENTRY(data, 0, "", 0.0);
    QCOMPARE(data.beamState(0).dimmer, -1.0f);

    data.setBeamIris(0.2f, 0);
    CHECK_ENTRY(data, 6, "Iris", 0.2);

    data.setBeamShutter(SBeamState::ShutterClosed, 0);
    // Shutter presets are written at level 1, whichever of them is chosen.
    CHECK_ENTRY(data, 5, "Closed", 1.0);
    data.setBeamShutter(SBeamState::ShutterStrobe, 0);
    CHECK_ENTRY(data, 5, "Strobe", 1.0);
    data.setBeamShutter(SBeamState::ShutterOpen, 0);
    CHECK_ENTRY(data, 5, "Open", 1.0);
    // A mode without a preset changes the state only.
    data.setBeamShutter(SBeamState::ShutterUnset, 0);
    QCOMPARE(data.beamState(0).shutter, 0);
    CHECK_ENTRY(data, 5, "Open", 1.0);

    // From here on the state and the entries part on purpose: the state takes 0.7 and 0.1, the
    // channels keep what they held before.
    data.setWritesChannels(false);
    data.setBeamDimmer(0.7f, 0);
    data.setBeamIris(0.1f, 0);
    QCOMPARE(data.beamState(0).dimmer, 0.7f);
    QCOMPARE(data.beamState(0).iris, 0.1f);
    CHECK_ENTRY(data, 0, "", 0.0);
    CHECK_ENTRY(data, 6, "Iris", 0.2);
}

void tst_CDmxFixtureDataBeams::panAndTilt()
{
    Rig rig = openRig(QStringLiteral("Head16"));
    QVERIFY2(rig.data->channelCount() > 0, "profile did not load");
    CDmxFixtureData &data = *rig.data;

    // The fine half of each pair carries the entry; the coarse half never.
    data.setBeamPan(0.5, 0);
    data.setBeamTilt(0.25, 0);
    // Pan and tilt are fractions of the full range, and the level is that same fraction.
    CHECK_ENTRY(data, 1, "Pan", 0.5);
    CHECK_ENTRY(data, 3, "Tilt", 0.25);
    CHECK_ENTRY(data, 0, "", 0.0);
    CHECK_ENTRY(data, 2, "", 0.0);
    // The preset has to belong to the fine channel itself. The name alone would not show a preset
    // taken from the coarse one.
    QCOMPARE(data.channelValueAt(1).preset->channel(), rig.profile->channelAt(1));

    data.setBeamPan(-1.0, 0);
    CHECK_ENTRY(data, 1, "", 0.0);
    QCOMPARE(data.beamState(0).pan, -1.0);
    // Unsetting pan must not touch the other axis.
    CHECK_ENTRY(data, 3, "Tilt", 0.25);

    // x is pan and y is tilt; two different numbers would reveal a swap.
    data.setBeamPosition(QPointF(0.1, 0.9), 0);
    QCOMPARE(data.beamState(0).pan, 0.1);
    QCOMPARE(data.beamState(0).tilt, 0.9);
    CHECK_ENTRY(data, 1, "Pan", 0.1);
    CHECK_ENTRY(data, 3, "Tilt", 0.9);

    // setBeamPosition respects the switch for both axes at once: the state moves to 0.3 and 0.4,
    // the entries stay at 0.1 and 0.9.
    data.setWritesChannels(false);
    data.setBeamPosition(QPointF(0.3, 0.4), 0);
    QCOMPARE(data.beamState(0).pan, 0.3);
    CHECK_ENTRY(data, 1, "Pan", 0.1);
    CHECK_ENTRY(data, 3, "Tilt", 0.9);
}

void tst_CDmxFixtureDataBeams::onAndOff()
{
    Rig rig = openRig(QStringLiteral("Rgbw"));
    QVERIFY2(rig.data->channelCount() > 0, "profile did not load");
    CDmxFixtureData &data = *rig.data;
    // Gives red, green, blue and white values, so that switching off has something to change on
    // each of them.
    data.setBeamColor(colourFrom(QStringLiteral("0.3,0.3,0.3,-,-,0.3,-,-,1")), 0);

    data.setBeamOff(0);
    // Off is a definite state and not an unset one: dimmer 0, shutter closed, iris 1, black with
    // intensity 1. Pan and tilt are left alone.
    QCOMPARE(describeBeam(data, 0),
             QStringLiteral("dimmer=0 iris=1 shutter=1 pan=-1 tilt=-1 color=0/0/0/0/0/0/0/0/1/1/1/1/0/0/0/0/0/1"));
    CHECK_ENTRY(data, 0, "Dimmer", 0.0);
    CHECK_ENTRY(data, 1, "Red", 0.0);
    CHECK_ENTRY(data, 2, "Green", 0.0);
    CHECK_ENTRY(data, 3, "Blue", 0.0);
    // The black colour sets red, green and blue to 0 but leaves white unset, so white loses its
    // entry while the primaries keep theirs at level 0.
    CHECK_ENTRY(data, 4, "", 0.0);
    CHECK_ENTRY(data, 5, "Closed", 1.0);
    CHECK_ENTRY(data, 6, "Iris", 1.0);

    data.setBeamOn(0);
    QCOMPARE(describeBeam(data, 0),
             QStringLiteral("dimmer=1 iris=1 shutter=2 pan=-1 tilt=-1 color=1/1/1/0/0/0/0/0/1/1/1/1/0/0/0/0/0/1"));
    CHECK_ENTRY(data, 0, "Dimmer", 1.0);
    CHECK_ENTRY(data, 1, "Red", 1.0);
    CHECK_ENTRY(data, 5, "Open", 1.0);
    // The zoom channel belongs to none of the values that on and off write.
    CHECK_ENTRY(data, 7, "", 0.0);
}

void tst_CDmxFixtureDataBeams::fixtureWideDimmerOpensEvenWithoutChannelWrites()
{
    Rig rig = openRig(QStringLiteral("TwoCell"));
    QVERIFY2(rig.data->channelCount() > 0, "profile did not load");
    CDmxFixtureData &data = *rig.data;
    // With channel writes off, the master dimmer is the one entry that still changes; the loop
    // below checks that the others stay empty.
    data.setWritesChannels(false);
    data.setBeamOn(-1);
    CHECK_ENTRY(data, 0, "Dimmer", 1.0);
    for (int c = 1; c < data.channelCount(); ++c)
        CHECK_ENTRY(data, c, "", 0.0);
    // The state takes dimmer 1 even for the second cell, which has no dimmer channel.
    QCOMPARE(data.beamState(1).dimmer, 1.0f);

    Rig other = openRig(QStringLiteral("TwoCell"));

    QVERIFY2(other.data->channelCount() > 0, "profile did not load");
    // Switching on one cell also opens what it depends on: the master dimmer on 0 and the shared
    // shutter on 8, besides its own red and dimmer. The other cell's red and state stay as they
    // were.
    other.data->setBeamOn(0);
    CHECK_ENTRY(*other.data, 0, "Dimmer", 1.0);
    CHECK_ENTRY(*other.data, 1, "Red 1", 1.0);
    CHECK_ENTRY(*other.data, 4, "Dimmer", 1.0);
    CHECK_ENTRY(*other.data, 8, "Open", 1.0);
    CHECK_ENTRY(*other.data, 5, "", 0.0);
    QCOMPARE(other.data->beamState(1).dimmer, -1.0f);
}

void tst_CDmxFixtureDataBeams::negativeBeamNumberMeansEveryBeam()
{
    Rig rig = openRig(QStringLiteral("TwoCell"));
    QVERIFY2(rig.data->channelCount() > 0, "profile did not load");
    CDmxFixtureData &data = *rig.data;

    // Starts with one beam only, to show that the -1 further down really reaches both and
    // overwrites the 0.5.
    data.setBeamRed(0.5f, 1);
    CHECK_ENTRY(data, 1, "", 0.0);
    CHECK_ENTRY(data, 5, "Red 2", 0.5);

    data.setBeamRed(0.25f, -1);
    CHECK_ENTRY(data, 1, "Red 1", 0.25);
    CHECK_ENTRY(data, 5, "Red 2", 0.25);
    QVERIFY(data.beamState(0).color.isComponentSet(QVexColor::Red));
    QVERIFY(data.beamState(1).color.isComponentSet(QVexColor::Red));

    // A beam number past the record changes nothing.
    const QString before = describeBeam(data, 0) + describeBeam(data, 1);
    // 2 is the first number past the two beams. 7 is well past them, and both have to be ignored
    // by setters and turn-off calls alike.
    data.setBeamDimmer(0.5f, 2);
    data.setBeamColor(colourFrom(QStringLiteral("1,1,1")), 7);
    data.turnOffColor(2);
    QCOMPARE(describeBeam(data, 0) + describeBeam(data, 1), before);
}

void tst_CDmxFixtureDataBeams::valueByPresetType_data()
{
    // An index and not the preset itself, because the last one comes from a rig that exists only
    // while the test runs.
    QTest::addColumn<int>("kind"); // which shared preset
    QTest::addColumn<QString>("state");

    QTest::newRow("dimmer") << 0
                            << "dimmer=0.5 iris=-1 shutter=0 pan=-1 tilt=-1 color=0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0";
    QTest::newRow("pan") << 1 << "dimmer=-1 iris=-1 shutter=0 pan=0.5 tilt=-1 color=0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0";
    QTest::newRow("tilt") << 2 << "dimmer=-1 iris=-1 shutter=0 pan=-1 tilt=0.5 color=0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0";
    // Only green and its flag are set; the intensity flag stays 0, unlike after setBeamOn, which
    // sets it.
    QTest::newRow("green") << 3
                           << "dimmer=-1 iris=-1 shutter=0 pan=-1 tilt=-1 color=0/0.5/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0";
    QTest::newRow("other types change nothing")
        << 4 << "dimmer=-1 iris=-1 shutter=0 pan=-1 tilt=-1 color=0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0";
}

void tst_CDmxFixtureDataBeams::valueByPresetType()
{
    QFETCH(int, kind);
    QFETCH(QString, state);

    Rig rig = openRig(QStringLiteral("Head16"));

    QVERIFY2(rig.data->channelCount() > 0, "profile did not load");
    // The first four come from static functions and not from this rig's profile, so the call has
    // to go by the type of the preset. Frost is a type without a field in the beam state. The
    // order has to match the kind column.
    const CFPXPreset *presets[] = {CFPXPreset::dimmerPreset(), CFPXPreset::panPreset(), CFPXPreset::tiltPreset(),
                                   CFPXPreset::greenPreset(), presetNamed(rig, 7, QStringLiteral("Frost"))};
    rig.data->setBeamValueByPresetType(presets[kind], 0.5f, 0);
    QCOMPARE(describeBeam(*rig.data, 0), state);

    rig.data->setBeamValueByPresetType(nullptr, 0.5f, 0);
    QCOMPARE(describeBeam(*rig.data, 0), state);
}

// --- channel side -------------------------------------------------------------------

void tst_CDmxFixtureDataBeams::applyPreset_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("preset");
    // -1 asks for the preset's own default level; the stored column says what that works out to.
    QTest::addColumn<double>("level");
    QTest::addColumn<double>("stored");
    // Compared with every beam of the profile, so a row for TwoCell describes both cells.
    QTest::addColumn<QString>("state");

    const QString none = QStringLiteral("color=0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0");
    // Open lies on 10..19 with default 15.
    QTest::newRow("default level of open shutter") << "Rgbw" << 5 << "Open" << -1.0 << 5.0 / 9
                                                   << "dimmer=-1 iris=-1 shutter=2 pan=-1 tilt=-1 " + none;
    QTest::newRow("closed shutter") << "Rgbw" << 5 << "Closed" << 1.0 << 1.0
                                    << "dimmer=-1 iris=-1 shutter=1 pan=-1 tilt=-1 " + none;
    // Narrow lies on 201..255 with default 230.
    QTest::newRow("default level inside a range") << "Rgbw" << 7 << "Narrow" << -1.0 << 29.0 / 54
                                                  << "dimmer=-1 iris=-1 shutter=0 pan=-1 tilt=-1 " + none;
    // Wide covers byte 200 alone. Its span is 0, so there is no fraction to compute and the level
    // is 0.
    QTest::newRow("default of a one-byte range is 0") << "Rgbw" << 7 << "Wide" << -1.0 << 0.0
                                                      << "dimmer=-1 iris=-1 shutter=0 pan=-1 tilt=-1 " + none;
    QTest::newRow("beam dimmer") << "Rgbw" << 0 << "Dimmer" << 0.3 << 0.3
                                 << "dimmer=0.3 iris=-1 shutter=0 pan=-1 tilt=-1 " + none;
    // The range ends at 250, so the default byte 250 is full level; measured against 255 it would
    // be 0.98.
    QTest::newRow("dimmer default is 250 of 0..250") << "Rgbw" << 0 << "Dimmer" << -1.0 << 1.0
                                                     << "dimmer=1 iris=-1 shutter=0 pan=-1 tilt=-1 " + none;
    // The entry stores the 0.5, but the beam's dimmer reads -1: a level within this preset is not
    // taken as a dimmer value.
    QTest::newRow("fixed dimmer unsets dimmer") << "Rgbw" << 0 << "Full" << 0.5 << 0.5
                                                << "dimmer=-1 iris=-1 shutter=0 pan=-1 tilt=-1 " + none;
    QTest::newRow("iris") << "Rgbw" << 6 << "Iris" << 0.3 << 0.3
                          << "dimmer=-1 iris=0.3 shutter=0 pan=-1 tilt=-1 " + none;
    // Sets the one component and its flag, in fields 6 and 15. No intensity is set.
    QTest::newRow("white emitter") << "Rgbw" << 4 << "White" << 0.6 << 0.6
                                   << "dimmer=-1 iris=-1 shutter=0 pan=-1 tilt=-1 "
                                      "color=0/0/0/0/0/0.6/0/0/0/0/0/0/0/0/1/0/0/0";
    QTest::newRow("fine pan") << "Head16" << 1 << "Pan" << 0.5 << 0.5
                              << "dimmer=-1 iris=-1 shutter=0 pan=0.5 tilt=-1 " + none;
    // The generated tilt preset's default byte is 255 of 0..255.
    QTest::newRow("tilt default") << "Head16" << 3 << "Tilt" << -1.0 << 1.0
                                  << "dimmer=-1 iris=-1 shutter=0 pan=-1 tilt=1 " + none;
    // A slot gives a complete colour, with red, green, blue and intensity all marked as set, where
    // an emitter preset sets one component.
    QTest::newRow("colour slot gives its colour") << "Wheel" << 1 << "Green" << 0.0 << 0.0
                                                  << "dimmer=-1 iris=-1 shutter=0 pan=-1 tilt=-1 "
                                                     "color=0/1/0/0/0/0/0/0/1/1/1/1/0/0/0/0/0/1";
    QTest::newRow("wheel rotation gives black") << "Wheel" << 1 << "Rainbow" << 0.5 << 0.5
                                                << "dimmer=-1 iris=-1 shutter=0 pan=-1 tilt=-1 "
                                                   "color=0/0/0/0/0/0/0/0/1/1/1/1/0/0/0/0/0/1";
    // This beam gets its colour from the mixing channels, so the slot changes only the wheel's
    // entry.
    QTest::newRow("slot on a mixing beam keeps colour") << "Cmy" << 4 << "Green" << 0.0 << 0.0
                                                        << "dimmer=-1 iris=-1 shutter=0 pan=-1 tilt=-1 " + none;
    // The level goes to red unchanged, the same convention as in
    // subtractiveMixingHoldsAdditiveLevels.
    QTest::newRow("cyan drives red") << "Cmy" << 1 << "Cyan" << 0.4 << 0.4
                                     << "dimmer=-1 iris=-1 shutter=0 pan=-1 tilt=-1 "
                                        "color=0.4/0/0/0/0/0/0/0/0/1/0/0/0/0/0/0/0/0";
    // Both cells keep dimmer -1, also the second one, which has no dimmer of its own.
    QTest::newRow("master dimmer is no beam's dimmer") << "TwoCell" << 0 << "Dimmer" << 0.5 << 0.5
                                                       << "dimmer=-1 iris=-1 shutter=0 pan=-1 tilt=-1 " + none;
}

void tst_CDmxFixtureDataBeams::applyPreset()
{
    QFETCH(QString, profile);
    QFETCH(int, channel);
    QFETCH(QString, preset);
    QFETCH(double, level);
    QFETCH(double, stored);
    QFETCH(QString, state);

    Rig rig = openRig(profile);

    QVERIFY2(rig.data->channelCount() > 0, "profile did not load");
    CFPXPreset *p = presetNamed(rig, channel, preset);
    QVERIFY(p);
    rig.data->applyPresetLevel(p, float(level));
    CHECK_ENTRY(*rig.data, channel, preset, stored);
    for (int b = 0; b < rig.data->beamCount(); ++b)
        QCOMPARE(describeBeam(*rig.data, b), state);

    // A null preset changes nothing.
    rig.data->applyPreset(SChannelValue());
    CHECK_ENTRY(*rig.data, channel, preset, stored);
}

void tst_CDmxFixtureDataBeams::setChannelDmx_data()
{
    QTest::addColumn<QString>("profile");
    // The order counts: what a coarse write does depends on the fine byte and the preset that are
    // already in the entry.
    QTest::addColumn<QString>("writes"); // "channel:byte ..." in order
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<double>("level");

    // Pan pair, generated preset 0..255: span 65535.
    QTest::newRow("pan fine alone") << "Head16" << "1:52" << 1 << "Pan" << 52.0 / 65535;
    // 18 is 0x12 and 52 is 0x34, which together make 0x1234. The fine byte sent first has to
    // survive the coarse one.
    QTest::newRow("pan fine then coarse keeps fine") << "Head16" << "1:52 0:18" << 1 << "Pan" << 0x1234 / 65535.0;
    QTest::newRow("pan coarse then fine") << "Head16" << "0:18 1:52" << 1 << "Pan" << 0x1234 / 65535.0;
    // The second coarse byte replaces only the high half: 200 * 256 + 52 = 51252.
    QTest::newRow("pan coarse twice keeps fine") << "Head16" << "1:52 0:18 0:200" << 1 << "Pan"
                                                 << (200 * 256 + 52) / 65535.0;
    // Focus pair: Near 0..127 (span 32767), Far 128..255 reversed (span
    // 32767, start 32768).
    QTest::newRow("coarse in same preset keeps fine") << "Head16" << "5:64 4:16" << 5 << "Near" << 0x1040 / 32767.0;
    // 144 * 256 = 36864, which is 4096 above the start of Far. If fine byte 64 had been kept, this
    // would be 4160.
    QTest::newRow("coarse into other preset drops fine") << "Head16" << "5:64 4:144" << 5 << "Far"
                                                         << 1.0 - 4096 / 32767.0;
    // Both coarse bytes lie in Far, so fine 33 stays: 0x9121 - 32768 = 4385 of 32767, counted from
    // the top because the preset is reversed.
    QTest::newRow("reversed preset keeps fine across coarse") << "Head16" << "4:144 5:33 4:145" << 5 << "Far"
                                                              << 1.0 - (0x9121 - 32768) / 32767.0;
    // Speed pair: 3..200, span 50687, start 768. Single-precision
    // truncation of 15 * 256 + 96 would give back fine byte 95.
    QTest::newRow("offset pair keeps fine") << "Head16" << "9:15 10:96 9:20" << 10 << "Speed"
                                            << (20 * 256 + 96 - 768) / 50687.0;
    // Sending the same coarse byte again must not shift the value: it stays at 15 * 256 + 96 - 768
    // = 3168 of 50687.
    QTest::newRow("offset pair same coarse again") << "Head16" << "9:15 10:96 9:15" << 10 << "Speed"
                                                   << (15 * 256 + 96 - 768) / 50687.0;
    // 2 and 201 are the nearest bytes on either side of the range 3 to 200.
    QTest::newRow("coarse without preset ignored") << "Head16" << "9:2 9:201" << 10 << "" << 0.0;
    // The missing coarse half counts as 0, which is below 3, so no preset covers the value. The
    // pan pair accepts a lone fine byte because its preset starts at 0.
    QTest::newRow("fine without preset at 0 ignored") << "Head16" << "10:77" << 10 << "" << 0.0;
    QTest::newRow("8-bit dimmer") << "Head16" << "6:128" << 6 << "Dimmer" << 128.0 / 255;
    // Frost runs in reverse, so byte 51 gives 255 - 51 = 204.
    QTest::newRow("8-bit reversed") << "Head16" << "7:51" << 7 << "Frost" << 204.0 / 255;
    QTest::newRow("gobo gap ignored") << "Head16" << "8:5" << 8 << "" << 0.0;
    QTest::newRow("gobo slot 10..20") << "Head16" << "8:15" << 8 << "Dots" << 0.5;
    // Zoom 0..199 reversed; Wide 200..200.
    QTest::newRow("reversed zoom") << "Rgbw" << "7:100" << 7 << "Zoom" << 99.0 / 199;
    // Selects the preset although its level can only be 0.
    QTest::newRow("one-byte range") << "Rgbw" << "7:200" << 7 << "Wide" << 0.0;
    QTest::newRow("shutter open 10..19") << "Rgbw" << "5:12" << 5 << "Open" << 2.0 / 9;
    QTest::newRow("cyan byte mirrored") << "Cmy" << "1:64" << 1 << "Cyan" << 191.0 / 255;
    // 8 is the first index past the eight channels of Rgbw and -1 lies before them. Channel 7, the
    // last valid one, has to stay empty.
    QTest::newRow("channel past the record ignored") << "Rgbw" << "8:12 -1:12" << 7 << "" << 0.0;
}

void tst_CDmxFixtureDataBeams::setChannelDmx()
{
    QFETCH(QString, profile);
    QFETCH(QString, writes);
    QFETCH(int, channel);
    QFETCH(QString, preset);
    QFETCH(double, level);

    Rig rig = openRig(profile);

    QVERIFY2(rig.data->channelCount() > 0, "profile did not load");
    for (const QString &w : writes.split(QLatin1Char(' '))) {
        const QStringList parts = w.split(QLatin1Char(':'));
        rig.data->setChannelDmx(parts.at(0).toInt(), quint8(parts.at(1).toInt()));
    }
    CHECK_ENTRY(*rig.data, channel, preset, level);
    // When the checked channel is the fine half of a pair, the coarse one before it must be
    // without a value, whichever half was written last.
    if (rig.profile->channelAt(channel - 1) && rig.profile->channelAt(channel - 1)->isMsb())
        CHECK_ENTRY(*rig.data, channel - 1, "", 0.0);
}

void tst_CDmxFixtureDataBeams::dmxOnColourChannelOpensBeamsWithoutDimmer()
{
    Rig rig = openRig(QStringLiteral("TwoCell"));
    QVERIFY2(rig.data->channelCount() > 0, "profile did not load");
    CDmxFixtureData &data = *rig.data;

    // The second cell has no dimmer, so a raw byte on its red also sets its state to dimmer 1,
    // although only the colour was sent.
    data.setChannelDmx(5, 128);
    QCOMPARE(data.beamState(1).dimmer, 1.0f);
    QCOMPARE(data.beamState(1).color.component(QVexColor::Red), 128.0f / 255.0f);
    CHECK_ENTRY(data, 5, "Red 2", 128.0 / 255);
    QCOMPARE(data.beamState(0).dimmer, -1.0f);

    // The first cell dims itself: its dimmer stays as it was.
    data.setChannelDmx(1, 255);
    QCOMPARE(data.beamState(0).dimmer, -1.0f);
    QCOMPARE(data.beamState(0).color.component(QVexColor::Red), 1.0f);

    // The shutter is no colour channel.
    Rig other = openRig(QStringLiteral("TwoCell"));
    QVERIFY2(other.data->channelCount() > 0, "profile did not load");
    // The shared shutter updates both cells in one write, but it must not open the dimmer state as
    // a colour channel does.
    other.data->setChannelDmx(8, 12);
    QCOMPARE(other.data->beamState(1).dimmer, -1.0f);
    QCOMPARE(other.data->beamState(0).shutter, int(SBeamState::ShutterOpen));
    QCOMPARE(other.data->beamState(1).shutter, int(SBeamState::ShutterOpen));
}

void tst_CDmxFixtureDataBeams::dmxMovesTheBeam()
{
    Rig rig = openRig(QStringLiteral("Head16"));
    QVERIFY2(rig.data->channelCount() > 0, "profile did not load");
    CDmxFixtureData &data = *rig.data;
    data.setChannelDmx(2, 0x80);
    data.setChannelDmx(3, 0x00);
    // 0x8000 of 65535 is about 0.5000076 and not 0.5; the tolerance is small enough to tell the
    // two apart.
    QVERIFY(qAbs(data.beamState(0).tilt - 0x8000 / 65535.0) < 1e-7);

    Rig cmy = openRig(QStringLiteral("Cmy"));

    QVERIFY2(cmy.data->channelCount() > 0, "profile did not load");
    cmy.data->setChannelDmx(1, 64);
    // The beam state gets the mirrored value, 255 - 64 = 191, the same as the channel entry.
    QVERIFY(qAbs(cmy.data->beamState(0).color.component(QVexColor::Red) - 191.0 / 255.0) < 1e-7);
    // The beam has a dimmer of its own.
    QCOMPARE(cmy.data->beamState(0).dimmer, -1.0f);
}

// Set by its two bytes, a 16-bit value must render and read back as those
// same bytes, including where the preset runs in reverse.
void tst_CDmxFixtureDataBeams::everySixteenBitValueComesBack_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("fine"); // the coarse half is the channel before it
    QTest::addColumn<int>("first"); // the values the channel's presets cover
    // Inclusive, so 0xC8FF is coarse 200 with the highest fine byte.
    QTest::addColumn<int>("last");

    // Pan: the generated preset over the whole range, rendered from the beam.
    QTest::newRow("pan") << "Head16" << 1 << 0 << 0xFFFF;
    // Focus: Near over coarse 0..127, Far over 128..255 running in reverse,
    // both rendered from the entry's preset range.
    QTest::newRow("focus, reversed above 0x8000") << "Head16" << 5 << 0 << 0xFFFF;
    // Speed: one preset over coarse 3..200.
    QTest::newRow("speed, from coarse 3 to 200") << "Head16" << 10 << 0x0300 << 0xC8FF;
    // One preset over the whole range, running in reverse.
    QTest::newRow("whole range reversed") << "Wide16" << 1 << 0 << 0xFFFF;
}

void tst_CDmxFixtureDataBeams::everySixteenBitValueComesBack()
{
    QFETCH(QString, profile);
    QFETCH(int, fine);
    QFETCH(int, first);
    QFETCH(int, last);
    Rig rig = openRig(profile);
    QVERIFY2(rig.data->channelCount() > 0, "profile did not load");
    // Puts the fixture at the start of the first universe, so that channel c is rendered to byte c
    // of buffer 0. The reads below depend on that.
    rig.fixture->setAddress(CDmxAddr(1, 1));
    CDmxFixtureData &data = *rig.data;
    CDmxBufferSet out(1);
    // The counter has to be wider than 16 bits: last can be 0xFFFF, and a 16-bit one would wrap to
    // 0 and never end the loop.
    for (int v = first; v <= last; ++v) {
        // The record is reused for the whole sweep, so each value is written over the one before.
        // This also covers the step from Near to Far at 0x8000.
        data.setChannelDmx(fine - 1, quint8(v >> 8));
        data.setChannelDmx(fine, quint8(v & 0xFF));
        // The buffers are reused too; clearing them keeps the bytes of the previous value from
        // passing for new output.
        out.clear();
        data.render(out);
        // Two ways back are compared with v: the bytes the record reports for its channels and the
        // bytes that render puts into the universe.
        const int read = data.channelDmxValue(fine - 1) * 256 + data.channelDmxValue(fine);
        const QByteArray &universe = out.buffers.at(0);
        // QByteArray holds plain char, which may be signed; without the cast 0xC8 could read as
        // -56.
        const int rendered = quint8(universe.at(fine - 1)) * 256 + quint8(universe.at(fine));
        // The messages are built only on a mismatch, which matters with up to 65536 values in a
        // row. The test stops at the first bad value.
        if (read != v || rendered != v)
            QFAIL(qPrintable(QStringLiteral("0x%1 reads as 0x%2 and renders as 0x%3")
                                 .arg(v, 4, 16, QLatin1Char('0'))
                                 .arg(read, 4, 16, QLatin1Char('0'))
                                 .arg(rendered, 4, 16, QLatin1Char('0'))));
    }
}

// --- turning off ------------------------------------------------------------------------

void tst_CDmxFixtureDataBeams::turnOffColour()
{
    Rig rig = openRig(QStringLiteral("Rgbw"));
    QVERIFY2(rig.data->channelCount() > 0, "profile did not load");
    CDmxFixtureData &data = *rig.data;
    data.setBeamDimmer(0.5f, 0);
    data.setBeamColor(colourFrom(QStringLiteral("0.3,0.3,0.3,-,-,0.3,-,-,1")), 0);

    // With channel writes off, the state loses its colour but red keeps its 0.3.
    data.setWritesChannels(false);
    data.turnOffColor(0);
    QVERIFY(data.isColorUnset(0));
    CHECK_ENTRY(data, 1, "Red", 0.3);

    data.setWritesChannels(true);
    // The state was unset above, so the colour is set again to give the second turn-off something
    // to remove on both sides.
    data.setBeamColor(colourFrom(QStringLiteral("0.3,0.3,0.3,-,-,0.3,-,-,1")), 0);
    data.turnOffColor(-1);
    QVERIFY(data.isColorUnset(0));
    for (int c = 1; c <= 4; ++c)
        CHECK_ENTRY(data, c, "", 0.0);
    CHECK_ENTRY(data, 0, "Dimmer", 0.5);
}

void tst_CDmxFixtureDataBeams::turnOffPrimaries()
{
    Rig rig = openRig(QStringLiteral("Rgbw"));
    QVERIFY2(rig.data->channelCount() > 0, "profile did not load");
    CDmxFixtureData &data = *rig.data;
    const QVexColor colour = colourFrom(QStringLiteral("0.3,0.4,0.5,-,-,-,-,-,1"));
    data.setBeamColor(colour, 0);

    // Turning off a single primary empties its channel entry but, unlike turnOffColor, leaves the
    // beam's colour as it was, as the comparison of the whole colour below shows.
    data.turnOffGreen(0);
    CHECK_ENTRY(data, 1, "Red", 0.3);
    CHECK_ENTRY(data, 2, "", 0.0);
    CHECK_ENTRY(data, 3, "Blue", 0.5);
    QCOMPARE(data.beamState(0).color.toString(), colour.toString());
    data.turnOffRed(0);
    data.turnOffBlue(0);
    for (int c = 1; c <= 3; ++c)
        CHECK_ENTRY(data, c, "", 0.0);

    Rig cmy = openRig(QStringLiteral("Cmy"));

    QVERIFY2(cmy.data->channelCount() > 0, "profile did not load");
    cmy.data->setBeamColor(colour, 0);
    // On a subtractive profile red is driven by the cyan channel, so that entry is the one
    // emptied.
    cmy.data->turnOffRed(-1);
    CHECK_ENTRY(*cmy.data, 1, "", 0.0);
    CHECK_ENTRY(*cmy.data, 2, "Magenta", 0.4);
    cmy.data->setWritesChannels(false);
    // Has no effect on the entry while channel writes are off: Magenta still holds 0.4.
    cmy.data->turnOffGreen(0);
    CHECK_ENTRY(*cmy.data, 2, "Magenta", 0.4);
}

void tst_CDmxFixtureDataBeams::turnOffValues()
{
    Rig rig = openRig(QStringLiteral("Head16"));
    QVERIFY2(rig.data->channelCount() > 0, "profile did not load");
    CDmxFixtureData &data = *rig.data;
    data.setBeamDimmer(0.5f, 0);
    data.setBeamPosition(QPointF(0.2, 0.3), 0);

    data.turnOffPan(0);
    QVERIFY(data.isPanUnset(0));
    CHECK_ENTRY(data, 1, "", 0.0);
    CHECK_ENTRY(data, 3, "Tilt", 0.3);
    // Beam number -1 reaches every beam for the turn-off calls too.
    data.turnOffTilt(-1);
    QVERIFY(data.isTiltUnset(0));
    CHECK_ENTRY(data, 3, "", 0.0);
    data.turnOffDimmer(0);
    QVERIFY(data.isDimmerUnset(0));
    CHECK_ENTRY(data, 6, "", 0.0);
}

void tst_CDmxFixtureDataBeams::turnOffChannel_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("channel");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");

    // Every rig starts with dimmer 0.5, iris 0.5, shutter open, pan 0.2,
    // tilt 0.3 and a colour, all written to the channels.
    const QString rest = QStringLiteral("dimmer=0.5 iris=0.5 shutter=2 pan=0.2 tilt=0.3 ");
    const QString rgbw = QStringLiteral("color=0.1/0.2/0.3/0/0/0.4/0/0/1/1/1/1/0/0/1/0/0/1");
    // Both the value and its flag go back to 0, in fields 6 and 15, while red, green, blue and
    // intensity stay.
    QTest::newRow("white unsets white only")
        << "Rgbw" << 4 << rest + rgbw
        << "dimmer=0.5 iris=0.5 shutter=2 pan=0.2 tilt=0.3 color=0.1/0.2/0.3/0/0/0/0/0/1/1/1/1/0/0/0/0/0/1";
    QTest::newRow("green unsets green")
        << "Rgbw" << 2 << rest + rgbw
        << "dimmer=0.5 iris=0.5 shutter=2 pan=0.2 tilt=0.3 color=0.1/0/0.3/0/0/0.4/0/0/1/1/0/1/0/0/1/0/0/1";
    QTest::newRow("shutter") << "Rgbw" << 5 << rest + rgbw
                             << "dimmer=0.5 iris=0.5 shutter=0 pan=0.2 tilt=0.3 " + rgbw;
    QTest::newRow("iris") << "Rgbw" << 6 << rest + rgbw << "dimmer=0.5 iris=-1 shutter=2 pan=0.2 tilt=0.3 " + rgbw;
    QTest::newRow("dimmer") << "Rgbw" << 0 << rest + rgbw << "dimmer=-1 iris=0.5 shutter=2 pan=0.2 tilt=0.3 " + rgbw;
    // Nothing was written to the zoom channel, so there is no preset to tell which value should be
    // unset.
    QTest::newRow("entry without value") << "Rgbw" << 7 << rest + rgbw << rest + rgbw;
    QTest::newRow("index past the record") << "Rgbw" << 8 << rest + rgbw << rest + rgbw;
    QTest::newRow("negative index") << "Rgbw" << -1 << rest + rgbw << rest + rgbw;

    const QString green = QStringLiteral("color=0/1/0/0/0/0/0/0/1/1/1/1/0/0/0/0/0/1");
    // A slot stands for a complete colour, so all components and flags are dropped, intensity
    // included.
    QTest::newRow("wheel unsets the whole colour")
        << "Wheel" << 1 << rest + green
        << "dimmer=0.5 iris=0.5 shutter=2 pan=0.2 tilt=0.3 color=0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0";
    QTest::newRow("pan") << "Wheel" << 2 << rest + green << "dimmer=0.5 iris=0.5 shutter=2 pan=-1 tilt=0.3 " + green;
    QTest::newRow("tilt") << "Wheel" << 3 << rest + green << "dimmer=0.5 iris=0.5 shutter=2 pan=0.2 tilt=-1 " + green;
    // The mirror of the slot row in applyPreset_data: on a mixing beam the wheel neither sets nor
    // unsets the colour, although its entry is emptied.
    QTest::newRow("wheel on a mixing beam keeps the colour") << "Cmy" << 4 << rest + green << rest + green;
    QTest::newRow("fine pan") << "Head16" << 1 << rest + green << "dimmer=0.5 iris=0.5 shutter=2 pan=-1 tilt=0.3 " + green;
    // Pan keeps its 0.2, because the entry is on the fine channel and the coarse one has nothing
    // to turn off.
    QTest::newRow("coarse half holds no entry") << "Head16" << 0 << rest + green << rest + green;
}

void tst_CDmxFixtureDataBeams::turnOffChannel()
{
    QFETCH(QString, profile);
    QFETCH(int, channel);
    QFETCH(QString, before);
    QFETCH(QString, after);

    Rig rig = openRig(profile);

    QVERIFY2(rig.data->channelCount() > 0, "profile did not load");
    CDmxFixtureData &data = *rig.data;
    data.setBeamDimmer(0.5f, 0);
    data.setBeamIris(0.5f, 0);
    data.setBeamShutter(SBeamState::ShutterOpen, 0);
    data.setBeamPosition(QPointF(0.2, 0.3), 0);
    if (profile == QLatin1String("Rgbw")) {
        data.setBeamColor(colourFrom(QStringLiteral("0.1,0.2,0.3,-,-,0.4,-,-,1")), 0);
    } else {
        if (profile != QLatin1String("Head16")) {
            // The wheel is on channel 1 of Wheel and on channel 4 of Cmy. The slot is applied
            // directly because setBeamColor does not write the wheel of a mixing beam, and the
            // channel needs a value to lose.
            CFPXPreset *slot = presetNamed(rig, profile == QLatin1String("Wheel") ? 1 : 4, QStringLiteral("Green"));
            QVERIFY(slot);
            data.applyPresetLevel(slot, 0.0f);
        }
        // Sets the state alone, so that the three profiles can share one expected text. On Cmy the
        // slot gives no colour, and Head16 has had none applied.
        data.beamState(0).color = QVexColor::fromQColor(QColor(0, 255, 0));
    }
    // Confirms the starting point, so that a wrong setup is not mistaken for a fault in
    // turnOffChannel.
    QCOMPARE(describeBeam(data, 0), before);

    // Taken before the call, since afterwards the entry would be empty in either case. The range
    // is tested first, which keeps isChannelUnset and the later check away from the rows with
    // invalid indices.
    const bool hadValue = channel >= 0 && channel < data.channelCount() && !data.isChannelUnset(channel);
    data.turnOffChannel(channel);
    QCOMPARE(describeBeam(data, 0), after);
    if (hadValue)
        CHECK_ENTRY(data, channel, "", 0.0);
}

// The class with Q_OBJECT is declared in a .cpp, so its moc output has to be included after it;
// without that the meta-object code would be missing at link time.
ZEN_TEST_MAIN(tst_CDmxFixtureDataBeams)
#include "tst_CDmxFixtureDataBeams.moc"
