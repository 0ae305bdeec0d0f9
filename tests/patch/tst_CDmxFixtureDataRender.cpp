/*
 * Drives CDmxFixtureData::render() over small profiles and compares the DMX bytes it writes with
 * values worked out by hand. The profiles are loaded once before the tests and shared by them,
 * while fixtures, records and buffer sets are built afresh for every data row. A typical test
 * patches a fixture at an address, fills the beam state or channel entries of its record, renders
 * into a buffer set and looks at slices of a universe. Because presets and centres belong to the
 * shared profiles, a test that changes them has to put them back before the next row runs.
 */
#include "CDmxBufferSet.h"
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFixtureAddr.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "ZenTestMain.h"

#include <QDir>
#include <QScopeGuard>
#include <QtTest>

#include <cmath>
#include <memory>

// Every expected byte below is worked out by hand from the preset ranges of
// the profiles in data/render and the fixture's ranges, in the comment next
// to the row.

namespace {

// ZEN_TEST_DATA is a macro from the build that must expand to a string literal, since
// QStringLiteral wraps it. The name is the bare file name, so "Spot" gives render/Spot.xml below
// that directory.
QString profilePath(const QString &name)
{
    return QDir(QStringLiteral(ZEN_TEST_DATA)).absoluteFilePath(QStringLiteral("render/%1.xml").arg(name));
}

// Takes ints so that rows can list values above 127 without a cast at each one. The cast keeps the
// low eight bits: 255 is stored as the byte 0xFF whether char is signed or not.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The count is passed explicitly because QByteArray holds zero bytes as ordinary content. QCOMPARE
// therefore checks the length as well as the bytes, and a slice that comes out too short fails.
QByteArray zeros(int n)
{
    return QByteArray(n, '\0');
}

// Channel indexes of Spot.xml.
enum Spot {
    // The values are offsets inside the fixture's block, so at address 1 they are also positions
    // in the buffer. SpotChannels has to stay last: it is the count that initTestCase compares
    // with the loaded profile.
    PanCoarse = 0, PanFine = 1, TiltCoarse = 2, TiltFine = 3, Dimmer = 4, Red = 5, Green = 6, Blue = 7,
    White = 8, Shutter = 9, ZoomCoarse = 10, ZoomFine = 11, Frost = 12, SpotChannels = 13
};

// Turns a preset around for the length of a test.
class ReverseGuard
{
public:
    // Takes the old range before changing anything, so the preset must not be null. A minimum of 1
    // above a maximum of 0 is what makes a preset run backwards: with the range 10..19, level 1
    // then gives 10 instead of 19.
    ReverseGuard(CFPXPreset *preset, bool on) : m_preset(preset), m_min(preset->paramMin()), m_max(preset->paramMax())
    {
        if (on) {
            m_preset->setParamMin(1);
            m_preset->setParamMax(0);
        }
    }
    // Runs on every way out of the test, including the early return of a failed QCOMPARE. Without
    // it the shared preset would stay reversed for the rows that follow. When the guard was built
    // with on false, this writes the same values back.
    ~ReverseGuard()
    {
        m_preset->setParamMin(m_min);
        m_preset->setParamMax(m_max);
    }

private:
    CFPXPreset *m_preset;
    int m_min;
    int m_max;
};

} // namespace

// QtTest runs the private slots as tests, and a slot with a matching _data function once per row.
// The helpers stay in the plain private section so that they are not taken for tests.
class TestCDmxFixtureDataRender : public QObject
{
    Q_OBJECT

private:
    // Address and universe both count from 1: address 201 in universe 2 starts at position 200 of
    // buffers[1]. The profile must be one of the names loaded in initTestCase, as value() gives a
    // null pointer for an unknown key. The fixture has to outlive the CDmxFixtureData built on it,
    // so tests declare it first.
    std::unique_ptr<CDmxFixture> makeFixture(const QString &profile, int address = 1, int universe = 1)
    {
        auto fixture = std::make_unique<CDmxFixture>(m_profiles.value(profile));
        fixture->setAddress(CDmxAddr(quint16(address), quint8(universe)));
        return fixture;
    }

    // The preset index counts within the channel, as with 0 closed, 1 open and 2 strobe on the
    // Spot's shutter. The returned preset is part of the shared profile, so changing it affects
    // every fixture built from that profile.
    CFPXPreset *presetOf(const CFixture &fixture, int channel, int preset)
    {
        return fixture.profileChannelAt(channel)->findPreset(preset);
    }

    // Assigns through the reference from channelValueAt(), replacing the entry the channel had. A
    // level of 0 to 1 is a place in the preset's range; a negative one selects the preset's
    // default byte, as the "default" rows show.
    void setEntry(CDmxFixtureData &data, int channel, int preset, float level)
    {
        data.channelValueAt(channel) = SChannelValue{presetOf(*data.fixture(), channel, preset), level};
    }

    // Owns the profiles through plain pointers, from initTestCase until cleanupTestCase deletes
    // them.
    QHash<QString, CFPXFixture *> m_profiles;

private slots:
    void initTestCase()
    {
        // The builder is installed before the first profile is constructed, so it is in place for
        // the loading below and for all the tests.
        QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        for (const char *name : {"Spot", "RgbPan", "Cmy", "TwoBeam", "PanPairs"}) {
            const QString key = QString::fromLatin1(name);
            auto *profile = new CFPXFixture(profilePath(key), false);
            QVERIFY2(profile->isLoaded() && profile->channelCount() > 0, qPrintable(key));
            m_profiles.insert(key, profile);
        }
        // Ties the Spot enum to the profile on disk: a channel added to or removed from the XML
        // stops the run here instead of showing up as shifted bytes in many rows. The cast gives
        // QCOMPARE two ints.
        QCOMPARE(m_profiles.value(QStringLiteral("Spot"))->channelCount(), int(SpotChannels));
    }

    void cleanupTestCase()
    {
        // The fixtures are local to their tests and already gone, so nothing refers to the
        // profiles any more. clear() then drops the pointers that qDeleteAll leaves dangling.
        qDeleteAll(m_profiles);
        m_profiles.clear();
    }

    void positionsAndDimmer_data()
    {
        // Three cases share this column: 0 to 1 is a level, a negative number is an entry that
        // asks for the default byte, and NaN means the channel gets no entry. They give different
        // bytes: with the full range, -1 yields 255 and NaN yields 0.
        QTest::addColumn<float>("dimmerLevel"); // NaN: no entry
        // A negative pan or tilt stands for a head that is not aimed; 0 is a real position at the
        // start of the range.
        QTest::addColumn<double>("pan");
        QTest::addColumn<double>("tilt");
        QTest::addColumn<float>("minPan");
        QTest::addColumn<float>("maxPan");
        QTest::addColumn<bool>("invertPan");
        QTest::addColumn<bool>("swap");
        QTest::addColumn<float>("maxDimmer");
        QTest::addColumn<QByteArray>("expected"); // channels 0 to 4
        const float none = std::nanf("");

        // A head no look aims rests at the profile's centre byte 127, its fine
        // byte halfway: 127 * 257 + 128 = 0x7FFF.
        // 255 * 0.5 / 255 = 0.5, 0.5 * 255 = 127.5
        QTest::newRow("dimmer half") << 0.5f << -1.0 << -1.0 << 0.0f << 1.0f << false << false << 1.0f
                                     << bytes({0x7F, 0xFF, 0x7F, 0xFF, 127});
        // 255 * (0 + 0.5 * 0.5) / 255 = 0.25 -> 63.75
        QTest::newRow("dimmer half of half range")
            << 0.5f << -1.0 << -1.0 << 0.0f << 1.0f << false << false << 0.5f << bytes({0x7F, 0xFF, 0x7F, 0xFF, 63});
        QTest::newRow("dimmer default byte")
            << -1.0f << -1.0 << -1.0 << 0.0f << 1.0f << false << false << 1.0f << bytes({0x7F, 0xFF, 0x7F, 0xFF, 255});
        QTest::newRow("dimmer without value")
            << none << -1.0 << -1.0 << 0.0f << 1.0f << false << false << 1.0f << bytes({0x7F, 0xFF, 0x7F, 0xFF, 0});
        // 0.5 * 65535 = 32767.5 -> 0x7FFF
        QTest::newRow("pan half") << none << 0.5 << -1.0 << 0.0f << 1.0f << false << false << 1.0f
                                  << bytes({0x7F, 0xFF, 0x7F, 0xFF, 0});
        // tilt 0.25 * 65535 = 16383.75 -> 0x3FFF
        QTest::newRow("pan full, tilt quarter") << none << 1.0 << 0.25 << 0.0f << 1.0f << false << false << 1.0f
                                                << bytes({0xFF, 0xFF, 0x3F, 0xFF, 0});
        // 1 - 0.2 = 0.8, 0.8 * 65535 = 52428 = 0xCCCC (204, 204)
        QTest::newRow("pan inverted in 0.2..0.8 at 0")
            << none << 0.0 << -1.0 << 0.2f << 0.8f << true << false << 1.0f << bytes({204, 204, 0x7F, 0xFF, 0});
        // 0.75 * 65535 = 49151.25 -> 0xBFFF on the pan channels
        QTest::newRow("swapped") << none << 0.25 << 0.75 << 0.0f << 1.0f << false << true << 1.0f
                                 << bytes({0xBF, 0xFF, 0x3F, 0xFF, 0});
        // The tilt channels take the pan formula with the pan inversion.
        QTest::newRow("swapped keeps pan inversion") << none << 0.0 << 0.0 << 0.0f << 1.0f << true << true << 1.0f
                                                     << bytes({0, 0, 0xFF, 0xFF, 0});
        // The centre is where the head physically points: inverting the pan
        // does not move it.
        QTest::newRow("unaimed inverted rests at the centre")
            << none << -1.0 << 0.0 << 0.0f << 1.0f << true << false << 1.0f << bytes({0x7F, 0xFF, 0, 0, 0});
        // A centre outside the limits rests on the nearer limit:
        // 0.6 * 65535 = 39321 = 0x9999.
        QTest::newRow("unaimed kept inside 0.6..0.9")
            << none << -1.0 << 0.0 << 0.6f << 0.9f << false << false << 1.0f << bytes({0x99, 0x99, 0, 0, 0});
        // Inverted, the limit is on the inverted side: 0.4 * 65535 = 0x6666.
        QTest::newRow("unaimed inverted kept inside 0.6..0.9")
            << none << -1.0 << 0.0 << 0.6f << 0.9f << true << false << 1.0f << bytes({0x66, 0x66, 0, 0, 0});
    }
    void positionsAndDimmer()
    {
        QFETCH(float, dimmerLevel);
        QFETCH(double, pan);
        QFETCH(double, tilt);
        QFETCH(float, minPan);
        QFETCH(float, maxPan);
        QFETCH(bool, invertPan);
        QFETCH(bool, swap);
        QFETCH(float, maxDimmer);
        QFETCH(QByteArray, expected);

        auto fixture = makeFixture(QStringLiteral("Spot"));
        fixture->setMinPan(minPan);
        fixture->setMaxPan(maxPan);
        fixture->setInvertPan(invertPan);
        fixture->setSwapPanTilt(swap);
        fixture->setMaxDimmer(maxDimmer);
        CDmxFixtureData data(fixture.get());
        // NaN compares unequal to everything, itself included, so the test for "no entry" has to
        // be isnan().
        if (!std::isnan(dimmerLevel))
            setEntry(data, Dimmer, 0, dimmerLevel);
        data.beamState(0).pan = pan;
        data.beamState(0).tilt = tilt;

        // Two universes although the fixture sits in the first: the second one is there to show a
        // byte written to the wrong buffer.
        CDmxBufferSet out(2);
        data.render(out);
        QCOMPARE(out.buffers[0].left(5), expected);
        // Nothing else of the block holds a value.
        QCOMPARE(out.buffers[0].mid(5), zeros(512 - 5));
        QCOMPARE(out.buffers[1], zeros(512));
    }

    // Only halves that name each other with opposite roles are written as
    // one 16-bit value; a channel whose stated pairing does not resolve is
    // a plain 8-bit one. PanPairs.xml: eight pan channels, the last two a
    // true pair, the others each stating a half that does not resolve.
    void sixteenBitOnlyForPairsThatResolve_data()
    {
        QTest::addColumn<double>("pan");
        QTest::addColumn<QByteArray>("expected");
        // 0.5 * 255 = 127.5; the pair: 0.5 * 65535 = 32767.5 -> 0x7FFF
        QTest::newRow("half") << 0.5 << bytes({127, 127, 127, 127, 127, 127, 0x7F, 0xFF});
        // 0.25 * 255 = 63.75; the pair: 16383.75 -> 0x3FFF
        QTest::newRow("quarter") << 0.25 << bytes({63, 63, 63, 63, 63, 63, 0x3F, 0xFF});
        // Full scale has to reach the top value without wrapping: 1.0 * 255 = 255 on the single
        // channels and 1.0 * 65535 = 0xFFFF on the pair.
        QTest::newRow("full") << 1.0 << bytes({255, 255, 255, 255, 255, 255, 0xFF, 0xFF});
    }

    void sixteenBitOnlyForPairsThatResolve()
    {
        QFETCH(double, pan);
        QFETCH(QByteArray, expected);

        // Address 3 puts the eight channels at positions 2 to 9, leaving bytes on both sides to
        // check.
        auto fixture = makeFixture(QStringLiteral("PanPairs"), 3);
        // The full range is set explicitly because the expected bytes are the plain pan value
        // scaled by 255 or 65535, with no limits applied.
        fixture->setMinPan(0.0f);
        fixture->setMaxPan(1.0f);
        CDmxFixtureData data(fixture.get());
        data.beamState(0).pan = pan;

        CDmxBufferSet out(1);
        data.render(out);
        // The pair is the last two of the eight bytes. A channel wrongly taken as half of a pair
        // would show a coarse or fine byte here: at pan 0.25, 0xFF instead of 63 for a fine half.
        QCOMPARE(out.buffers[0].mid(2, 8), expected);
        QCOMPARE(out.buffers[0].left(2), zeros(2));
        QCOMPARE(out.buffers[0].mid(10), zeros(512 - 10));
    }

    void colourMixing_data()
    {
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QVector<float>>("colour"); // nine components, negative unset
        QTest::addColumn<float>("dimmer");
        QTest::addColumn<float>("maxDimmer");
        // Offset of the first byte to compare. The fixtures sit at address 1, so a channel index
        // such as Red = 5 is the buffer position too.
        QTest::addColumn<int>("first");
        QTest::addColumn<QByteArray>("expected");
        const QString spot = QStringLiteral("Spot");
        const QString rgb = QStringLiteral("RgbPan");
        // Any negative component counts as unset; that differs from 0 in meaning even where the
        // resulting byte is the same.
        const float u = -1.0f;

        // The spot's beam has a dimmer preset of its own: colour at full scale.
        QTest::newRow("own dimmer preset ignores the beam dimmer")
            << spot << QVector<float>{1, u, u, u, u, u, u, u, u} << 0.2f << 1.0f << int(Red)
            << bytes({255, 0, 0, 0});
        // Green 0.5 goes through a 16-bit colour: 32768 / 65535 * 255 = 127.5;
        // white 0.6 * 255 = 153.
        QTest::newRow("white channel takes the white")
            << spot << QVector<float>{1, 0.5f, 0, u, u, 0.6f, u, u, u} << 0.0f << 1.0f << int(Red)
            << bytes({255, 127, 0, 153});
        QTest::newRow("no white set") << spot << QVector<float>{0, 0, 1, u, u, u, u, u, u} << 1.0f << 1.0f
                                      << int(Red) << bytes({0, 0, 255, 0});
        // White (255, 255, 255) * 0.6 on each primary.
        QTest::newRow("white mixed in without a white channel")
            << rgb << QVector<float>{u, u, u, u, u, 0.6f, u, u, u} << 1.0f << 1.0f << 0 << bytes({153, 153, 153});
        // 1 * 0.5 * 255 = 127.5; 0.5000076 * 0.5 * 255 = 63.75
        QTest::newRow("beam dimmer scales") << rgb << QVector<float>{1, 0.5f, 0, u, u, u, u, u, u} << 0.5f << 1.0f
                                            << 0 << bytes({127, 63, 0});
        QTest::newRow("unset dimmer is dark") << rgb << QVector<float>{1, 1, 1, u, u, u, u, u, u} << -1.0f << 1.0f
                                              << 0 << bytes({0, 0, 0});
        // The upper dimmer limit scales the colour as well when the beam has no dimmer channel: 1
        // * 0.5 * 255 = 127.5, cut to 127.
        QTest::newRow("fixture dimmer range") << rgb << QVector<float>{1, u, u, u, u, u, u, u, u} << 1.0f << 0.5f
                                              << 0 << bytes({127, 0, 0});
        // The last component is 0.5 here. Were it a factor, red would come out as 127 instead of
        // 255.
        QTest::newRow("intensity is not multiplied in")
            << rgb << QVector<float>{1, u, u, u, u, u, u, u, 0.5f} << 1.0f << 1.0f << 0 << bytes({255, 0, 0});
        QTest::newRow("no colour") << rgb << QVector<float>{u, u, u, u, u, u, u, u, u} << 1.0f << 1.0f << 0
                                   << bytes({0, 0, 0});
    }
    void colourMixing()
    {
        QFETCH(QString, profile);
        QFETCH(QVector<float>, colour);
        QFETCH(float, dimmer);
        QFETCH(float, maxDimmer);
        QFETCH(int, first);
        QFETCH(QByteArray, expected);

        auto fixture = makeFixture(profile);
        fixture->setMaxDimmer(maxDimmer);
        CDmxFixtureData data(fixture.get());
        QVexColor c;
        // Unset components are passed on as -1 too, so the colour holds exactly what the row
        // lists. The row must not have more values than the colour has components.
        for (int i = 0; i < colour.size(); ++i)
            c.setComponent(i, colour.at(i));
        data.beamState(0).color = c;
        data.beamState(0).dimmer = dimmer;

        CDmxBufferSet out(1);
        data.render(out);
        QCOMPARE(out.buffers[0].mid(first, expected.size()), expected);
    }

    void subtractiveColour_data()
    {
        // One level for each of the three filter channels, in channel order. The bytes run the
        // other way from the levels: 255 is no filter and 0 is the full filter.
        QTest::addColumn<QVector<float>>("levels"); // NaN: no entry
        QTest::addColumn<float>("dimmer");
        QTest::addColumn<QByteArray>("expected");
        const float none = std::nanf("");

        QTest::newRow("no values leave the filters out") << QVector<float>{none, none, none} << 1.0f
                                                         << bytes({255, 255, 255});
        // 1 - 255 * 0.25 / 255 = 0.75 -> 191.25
        QTest::newRow("levels") << QVector<float>{1, 0.25f, none} << 1.0f << bytes({0, 191, 255});
        // 1 - 1 * 0.5 = 0.5 -> 127.5; 1 - 0.25 * 0.5 = 0.875 -> 223.1
        QTest::newRow("scaled by the dimmer") << QVector<float>{1, 0.25f, none} << 0.5f << bytes({127, 223, 255});
        // The generated presets default to 255.
        QTest::newRow("default byte") << QVector<float>{-1, none, none} << 1.0f << bytes({0, 255, 255});
        // 1 - 1 * 0 = 1 gives 255 on all three channels, although every level asks for the full
        // filter.
        QTest::newRow("dark beam keeps the filters out") << QVector<float>{1, 1, 1} << 0.0f
                                                         << bytes({255, 255, 255});
    }
    void subtractiveColour()
    {
        QFETCH(QVector<float>, levels);
        QFETCH(float, dimmer);
        QFETCH(QByteArray, expected);

        // Address 100 starts at position 99, which is where the comparison below reads.
        auto fixture = makeFixture(QStringLiteral("Cmy"), 100);
        CDmxFixtureData data(fixture.get());
        for (int c = 0; c < 3; ++c) {
            if (!std::isnan(levels.at(c)))
                setEntry(data, c, 0, levels.at(c));
        }
        data.beamState(0).dimmer = dimmer;

        CDmxBufferSet out(1);
        data.render(out);
        QCOMPARE(out.buffers[0].mid(99, 3), expected);
    }

    void presetRanges_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("preset");
        QTest::addColumn<float>("level");
        QTest::addColumn<bool>("reverse");
        // Offset of the first expected byte. It differs from the channel for the zoom, whose entry
        // is held by the fine channel while the bytes are read from the coarse one on.
        QTest::addColumn<int>("position");
        QTest::addColumn<QByteArray>("expected");

        // Shutter: closed 0..9, open 10..19 (default 15), strobe 20..255.
        QTest::newRow("shutter open") << int(Shutter) << 1 << 1.0f << false << int(Shutter) << bytes({19});
        QTest::newRow("shutter closed") << int(Shutter) << 0 << 1.0f << false << int(Shutter) << bytes({9});
        QTest::newRow("strobe") << int(Shutter) << 2 << 1.0f << false << int(Shutter) << bytes({255});
        // 20 + trunc(0.5 * 235)
        QTest::newRow("strobe half") << int(Shutter) << 2 << 0.5f << false << int(Shutter) << bytes({137});
        // Level 1 is mirrored to 0 and so lands on the low end of 10..19.
        QTest::newRow("shutter open reversed") << int(Shutter) << 1 << 1.0f << true << int(Shutter) << bytes({10});
        // The negative level takes the default 15; treating it as a level would give an end of the
        // range instead.
        QTest::newRow("shutter open default") << int(Shutter) << 1 << -1.0f << false << int(Shutter)
                                              << bytes({15});
        // Zoom is a 16-bit pair, the fine channel holding the entry. Wide
        // 0..15: (15 * 256 + 255) * 0.5 = 2047.5 -> 0x07FF.
        QTest::newRow("zoom wide half") << int(ZoomFine) << 0 << 0.5f << false << int(ZoomCoarse)
                                        << bytes({0x07, 0xFF});
        // Narrow 16..31: 4095 * 0.5 -> 2047, + 16 * 256 = 6143 = 0x17FF.
        QTest::newRow("zoom narrow half") << int(ZoomFine) << 1 << 0.5f << false << int(ZoomCoarse)
                                          << bytes({0x17, 0xFF});
        // 4095 * 1 + 16 * 256 = 8191 = 0x1FFF, the last 16-bit value whose coarse byte is still
        // 31.
        QTest::newRow("zoom narrow full") << int(ZoomFine) << 1 << 1.0f << false << int(ZoomCoarse)
                                          << bytes({0x1F, 0xFF});
        // Mirrored level 0.75: 4095 * 0.75 = 3071.25 -> 0x0BFF.
        QTest::newRow("zoom wide reversed") << int(ZoomFine) << 0 << 0.25f << true << int(ZoomCoarse)
                                            << bytes({0x0B, 0xFF});
        // Default 16 of 255, as 16 bits: 16 * 257 = 0x1010.
        QTest::newRow("zoom default") << int(ZoomFine) << 1 << -1.0f << false << int(ZoomCoarse)
                                      << bytes({0x10, 0x10});
        // Frost 20..219: 20 + trunc(0.3 * 199) = 79.
        QTest::newRow("frost") << int(Frost) << 0 << 0.3f << false << int(Frost) << bytes({79});
        // Soft 220..255 runs in reverse in the profile: 255 - trunc(0.5 * 35).
        QTest::newRow("soft reversed by the profile") << int(Frost) << 1 << 0.5f << false << int(Frost)
                                                      << bytes({238});
        // The default byte is sent as it stands, 50, and is not scaled into 20..219.
        QTest::newRow("frost default") << int(Frost) << 0 << -1.0f << false << int(Frost) << bytes({50});
    }
    void presetRanges()
    {
        QFETCH(int, channel);
        QFETCH(int, preset);
        QFETCH(float, level);
        QFETCH(bool, reverse);
        QFETCH(int, position);
        QFETCH(QByteArray, expected);

        // Universe 2 and address 201 move the block to position 200 of the second buffer, so this
        // test covers the patching along with the ranges.
        auto fixture = makeFixture(QStringLiteral("Spot"), 201, 2);
        CDmxFixtureData data(fixture.get());
        CFPXPreset *p = presetOf(*fixture, channel, preset);
        // Has to come before the guard, whose constructor reads the range through this pointer. A
        // failed QVERIFY returns from the test at once.
        QVERIFY(p);
        // Must be alive during render(), which is when the turned range has to be in force. It
        // goes out of scope at the end of the row and restores the shared preset.
        const ReverseGuard guard(p, reverse);
        data.channelValueAt(channel) = SChannelValue{p, level};

        CDmxBufferSet out(2);
        data.render(out);
        QCOMPARE(out.buffers[1].mid(200 + position, expected.size()), expected);
        QCOMPARE(out.buffers[0], zeros(512));
    }

    // The resting bytes come from the profile's own centres, on plain 8-bit
    // channels as on pairs; a profile that states none rests at 0, as before.
    void unaimedHeadRestsAtTheProfileCentre_data()
    {
        QTest::addColumn<int>("panCentre");
        QTest::addColumn<int>("tiltCentre");
        QTest::addColumn<QByteArray>("expected"); // pan, tilt
        QTest::newRow("127 / 127") << 127 << 127 << bytes({127, 127});
        QTest::newRow("200 / 60") << 200 << 60 << bytes({200, 60});
        QTest::newRow("none stated") << 0 << 0 << bytes({0, 0});
        QTest::newRow("top") << 255 << 255 << bytes({255, 255});
    }
    void unaimedHeadRestsAtTheProfileCentre()
    {
        QFETCH(int, panCentre);
        QFETCH(int, tiltCentre);
        QFETCH(QByteArray, expected);

        CFPXFixture *profile = m_profiles.value(QStringLiteral("RgbPan"));
        // The centres are properties of the shared profile, so the loaded values are kept and
        // written back by the scope guard. That also happens when the comparison fails and returns
        // early.
        const quint8 pan = profile->panCenter();
        const quint8 tilt = profile->tiltCenter();
        const auto restore = qScopeGuard([&] {
            profile->setPanCenter(pan);
            profile->setTiltCenter(tilt);
        });
        profile->setPanCenter(quint8(panCentre));
        profile->setTiltCenter(quint8(tiltCentre));

        auto fixture = makeFixture(QStringLiteral("RgbPan"), 3);
        // Pan and tilt are deliberately not set afterwards: the test relies on a new record
        // starting out unaimed.
        CDmxFixtureData data(fixture.get());
        data.beamState(0).dimmer = 1.0f;
        CDmxBufferSet out(1);
        data.render(out);
        // Red, green and blue at 2..4, pan and tilt at 5 and 6.
        QCOMPARE(out.buffers[0].mid(5, 2), expected);
    }

    void blockEndsWithTheUniverse_data()
    {
        QTest::addColumn<int>("address");
        // The slice starts at position 504, so a fixture at address 505 fills it from its first
        // channel: pan at 504 and 505, tilt at 506 and 507, dimmer at 508, red at 509.
        QTest::addColumn<QByteArray>("tail"); // positions 504 to 511
        // Pan 0x7FFF, dimmer 127, red 255 at channels 0, 1, 4 and 5.
        QTest::newRow("address 505") << 505 << bytes({0x7F, 0xFF, 0, 0, 127, 255, 0, 0});
        // The block starts at position 509, so pan takes 509 and 510 and the coarse tilt byte, 0
        // here, takes 511. The ten remaining channels fall past the end.
        QTest::newRow("address 510") << 510 << bytes({0, 0, 0, 0, 0, 0x7F, 0xFF, 0});
        // The fine half would fall on position 512.
        QTest::newRow("address 512") << 512 << bytes({0, 0, 0, 0, 0, 0, 0, 0x7F});
    }
    void blockEndsWithTheUniverse()
    {
        QFETCH(int, address);
        QFETCH(QByteArray, tail);

        auto fixture = makeFixture(QStringLiteral("Spot"), address, 1);
        CDmxFixtureData data(fixture.get());
        data.beamState(0).pan = 0.5;
        data.beamState(0).tilt = 0.0;
        setEntry(data, Dimmer, 0, 0.5f);
        QVexColor red;
        red.setComponent(QVexColor::Red, 1.0f);
        data.beamState(0).color = red;

        CDmxBufferSet out(2);
        data.render(out);
        QCOMPARE(out.buffers[0].size(), 512);
        QCOMPARE(out.buffers[0].left(504), zeros(504));
        QCOMPARE(out.buffers[0].mid(504), tail);
        QCOMPARE(out.buffers[1], zeros(512));

        // A buffer that runs on past the universe shows it: the block stops
        // at position 511 all the same.
        CDmxBufferSet longer(2);
        longer.buffers[0].resize(520);
        // resize() leaves the added bytes uninitialised, so they are cleared before the check that
        // positions 512 to 519 stay zero.
        longer.buffers[0].fill('\0');
        // The same record is rendered a second time into another set and has to give the same
        // tail.
        data.render(longer);
        QCOMPARE(longer.buffers[0].mid(504, 8), tail);
        QCOMPARE(longer.buffers[0].mid(512), zeros(8));
    }

    void nothingOutsideTheSet_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("universe");
        // The set in the test holds two universes, so universe 3 has no buffer to go to.
        QTest::newRow("universe past the set") << 1 << 3;
        QTest::newRow("not patched") << 0 << 1;
    }
    void nothingOutsideTheSet()
    {
        QFETCH(int, address);
        QFETCH(int, universe);
        auto fixture = makeFixture(QStringLiteral("Spot"), address, universe);
        CDmxFixtureData data(fixture.get());
        // Full dimmer and full pan would leave 255s behind, so a stray write cannot pass for an
        // untouched zero byte.
        setEntry(data, Dimmer, 0, 1.0f);
        data.beamState(0).pan = 1.0;

        CDmxBufferSet out(2);
        data.render(out);
        // Rendering must not enlarge the set to make room for the missing universe.
        QCOMPARE(out.buffers.size(), 2);
        QCOMPARE(out.buffers[0], zeros(512));
        QCOMPARE(out.buffers[1], zeros(512));
    }

    // Each beam writes its own channels; a shared channel holds one entry.
    void beamsOfOneFixture()
    {
        auto fixture = makeFixture(QStringLiteral("TwoBeam"), 11);
        CDmxFixtureData data(fixture.get());
        QCOMPARE(data.beamCount(), 2);
        QVexColor red;
        red.setComponent(QVexColor::Red, 1.0f);
        // Colour is set on the second beam alone. Red 1 has to stay 0 while red 2 gets 255, which
        // shows that the beams do not share their state.
        data.beamState(1).color = red;
        // These entries are addressed by channel of the whole fixture, not by beam. Dimmer 1 at
        // channel 2 and zoom 2 at channel 6 get none and are expected as 0.
        setEntry(data, 0, 0, 0.5f); // master dimmer
        setEntry(data, 4, 0, 1.0f); // dimmer 2
        setEntry(data, 5, 0, 0.5f); // shared frost: 20 + trunc(0.5 * 199)

        CDmxBufferSet out(1);
        data.render(out);
        // Master, red 1, dimmer 1, red 2, dimmer 2, frost, zoom 2.
        QCOMPARE(out.buffers[0].mid(10, 7), bytes({127, 0, 0, 255, 255, 119, 0}));
    }

    // A record rendered into a set that already holds bytes overwrites its
    // own block only.
    void renderLeavesOtherBytes()
    {
        auto fixture = makeFixture(QStringLiteral("RgbPan"), 3);
        CDmxFixtureData data(fixture.get());
        data.beamState(0).dimmer = 1.0f;
        data.beamState(0).pan = 0.0;
        data.beamState(0).tilt = 0.0;
        CDmxBufferSet out(1);
        // A filler other than zero separates bytes that render() wrote as 0 from bytes it did not
        // touch.
        out.buffers[0].fill(char(0x5A));
        data.render(out);
        QCOMPARE(out.buffers[0].left(2), bytes({0x5A, 0x5A}));
        // Red, green, blue unset; pan and tilt at their minimum.
        QCOMPARE(out.buffers[0].mid(2, 5), zeros(5));
        // The five channels end at position 6, which leaves 512 - 7 = 505 filler bytes up to the
        // end of the universe.
        QCOMPARE(out.buffers[0].mid(7), QByteArray(505, char(0x5A)));
    }
};

// The test class is declared in a source file rather than a header, so the moc output for its
// Q_OBJECT has to be included here, after the full class definition.
ZEN_TEST_MAIN(TestCDmxFixtureDataRender)
#include "tst_CDmxFixtureDataRender.moc"
