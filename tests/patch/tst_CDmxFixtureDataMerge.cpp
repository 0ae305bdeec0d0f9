/*
 * Checks the merging of per-fixture value tables: absolute, relative, faded and phased merges,
 * centring, reset, the fused reset-and-merge, and snapshots. A record holds an entry per channel,
 * a preset with a level, and a state per beam; merges can write one from the other, so many tests
 * look at both. Profiles are loaded once from XML and shared, while each row builds its own
 * fixtures and tables, runs an operation and reads the destination. The earlier tests compare with
 * worked numbers; later ones compare two routes to the same result, such as an edited fixture
 * against a fresh one.
 */
#include "BeamFade.h"
#include "CChannel.h"
#include "CDmxBufferSet.h"
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFixtureAddr.h"
#include "CFixtureBeam.h"
#include "CFixtureBeamSelections.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "ZenTestMain.h"

#include <QDir>
#include <QScopeGuard>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

// Expected values are worked out by hand from the merge rules; the few that
// are not exact in binary are compared within 1e-6.

namespace {

// ZEN_TEST_DATA has to expand to a string literal, since QStringLiteral works on literals alone.
// The name "Spot" gives render/Spot.xml below that directory, as an absolute path that does not
// depend on the working directory.
QString profilePath(const QString &name)
{
    return QDir(QStringLiteral(ZEN_TEST_DATA)).absoluteFilePath(QStringLiteral("render/%1.xml").arg(name));
}

// Channel indexes of Spot.xml and TwoBeam.xml.
enum Spot { SpotDimmer = 4, SpotRed = 5, SpotShutter = 9, SpotZoom = 10, SpotFrost = 12 };
// TwoFrost is shared by both beams, which is why centring moves it twice, while TwoZoom2 belongs
// to beam 1 alone. The profile must stay shorter than 13 channels: a row further down needs
// SpotFrost, 12, to lie past its end.
enum TwoBeam { TwoMaster = 0, TwoDimmer1 = 2, TwoDimmer2 = 4, TwoFrost = 5, TwoZoom2 = 6 };
// Flat preset positions of those channels.
enum Presets { Closed = 0, Open = 1, FrostRange = 0, SoftRange = 1 };

// The tolerance is absolute, which suits values between 0 and 1: 0.8f differs from 0.8 by about
// 1.2e-8 and passes. A NaN on either side makes the comparison false, so it fails the test rather
// than slipping through.
bool near(double a, double b)
{
    return std::fabs(a - b) < 1e-6;
}

// A table that deletes its records.
struct Table
{
    // Owns the records but not the fixtures used as keys.
    FixtureDataHash hash;
    // Has to be spelled out, because declaring the copy constructor below removes the implicit
    // default one.
    Table() = default;
    // A copied table would hold the same record pointers, and both destructors would free them.
    Table(const Table &) = delete;
    ~Table() { freeFixtureDataHash(hash); }
    // Gives the fixture's record and creates it on first use, so a test can fill a table without
    // inserting first. A slot that exists but holds null gets a new record too.
    CDmxFixtureData &at(CFixture *fixture)
    {
        // QHash inserts a null pointer for a key it does not have, so the test below covers a new
        // key and a null slot alike. The reference is needed for the new record to be stored in
        // the hash.
        CDmxFixtureData *&slot = hash[fixture];
        if (!slot)
            slot = new CDmxFixtureData(fixture);
        // The record lives on the heap, so the reference stays good when the hash grows or
        // rehashes; tests keep it across later insertions and merges.
        return *slot;
    }
};

} // namespace

// Qt Test runs a slot once per row of the slot with the same name and _data, and fetches columns
// by name, so names and types must agree between the two. Fixtures are built anew for each row,
// which keeps fade flags and addresses from leaking. The profiles are shared by all rows, so a
// test that edits a preset must put it back.
class TestCDmxFixtureDataMerge : public QObject
{
    Q_OBJECT

private:
    // The fixture points at a profile that m_profiles keeps owning. Two fixtures of the same
    // profile therefore share preset pointers, and comparing presets by pointer works across them.
    // The name must be one that initTestCase has loaded, since value() gives null for others.
    std::unique_ptr<CDmxFixture> makeFixture(const QString &profile, int address = 1)
    {
        auto fixture = std::make_unique<CDmxFixture>(m_profiles.value(profile));
        fixture->setAddress(CDmxAddr(quint16(address), 1));
        return fixture;
    }

    // Looks the preset up by its flat position in the channel. The pointer belongs to the profile,
    // not to the fixture, and is what the entries store.
    static CFPXPreset *presetOf(const CFixture &fixture, int channel, int preset)
    {
        return fixture.profileChannelAt(channel)->findPreset(preset);
    }

    // Writes the entry alone and leaves the beam states as they are, so a test can tell what the
    // merge itself derives from an entry. The preset is looked up through the record's own
    // fixture, which must be set and have that channel.
    static void setEntry(CDmxFixtureData &data, int channel, int preset, float level)
    {
        data.channelValueAt(channel) = SChannelValue{presetOf(*data.fixture(), channel, preset), level};
    }

    // Writes the flag of every channel, so those not listed stop fading whatever the profile says.
    // With {4, 12} channels 4 and 12 fade and the rest snap; an empty list makes the whole fixture
    // snap.
    static void setFades(CFixture &fixture, std::initializer_list<int> fading)
    {
        for (int k = 0; k < fixture.channelCount(); ++k)
            fixture.channelAt(k)->setFade(std::find(fading.begin(), fading.end(), k) != fading.end());
    }

    // Owns the profiles by profile name until cleanupTestCase, by which time the fixtures pointing
    // at them are gone.
    QHash<QString, CFPXFixture *> m_profiles;

private slots:
    // Runs once before the other slots. If a check fails here, Qt Test does not run the tests, so
    // a profile that cannot be read shows up as one failure with its name instead of as crashes
    // later.
    void initTestCase()
    {
        QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        for (const char *name : {"Spot", "TwoBeam", "FrostTwice"}) {
            const QString key = QString::fromLatin1(name);
            auto *profile = new CFPXFixture(profilePath(key), false);
            QVERIFY2(profile->isLoaded() && profile->channelCount() > 0, qPrintable(key));
            m_profiles.insert(key, profile);
        }
        // The centring rows rely on which presets are proportional.
        auto spot = makeFixture(QStringLiteral("Spot"));
        // The fade rows rest on this as well: a proportional preset moves on from its old level,
        // as in 0.6 - 0.4 * 0.25 = 0.5, where one that is not proportional rises from 0.
        QVERIFY(presetOf(*spot, SpotFrost, FrostRange)->isProportional());
        QVERIFY(!presetOf(*spot, SpotShutter, Open)->isProportional());
    }

    void cleanupTestCase()
    {
        // qDeleteAll frees the profiles but leaves their pointers in the hash, hence the clear
        // after it.
        qDeleteAll(m_profiles);
        m_profiles.clear();
    }

    // --- absolute -----------------------------------------------------------

    void absoluteBeamValues_data()
    {
        // All columns are double so that one table serves the float, double and int fields. Where
        // the field goes through single precision the expected value is written as double(0.3f),
        // because 0.3f widened is not 0.3 and QCOMPARE on doubles would tell them apart.
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("destination");
        QTest::addColumn<double>("source");
        QTest::addColumn<double>("expected");
        QTest::newRow("dimmer unset keeps") << "dimmer" << 0.3 << -1.0 << double(0.3f);
        QTest::newRow("dimmer replaces") << "dimmer" << 0.3 << 0.7 << double(0.7f);
        // Dimmer 0 is a real value and replaces 0.3, unlike shutter 0 further down, which stands
        // for nothing set.
        QTest::newRow("dimmer 0 is a value") << "dimmer" << 0.3 << 0.0 << 0.0;
        // The source is -0.5 rather than -1 here: a value counts as unset by its sign, not by
        // being exactly -1.
        QTest::newRow("iris unset keeps") << "iris" << 0.4 << -0.5 << double(0.4f);
        QTest::newRow("iris replaces") << "iris" << -1.0 << 0.25 << 0.25;
        // Pan and tilt arrive as single precision.
        QTest::newRow("pan as f32") << "pan" << 0.1 << 0.6 << double(0.6f);
        // The kept value is expected as 0.1, not double(0.1f): a destination that is left alone
        // must not be rounded on the way.
        QTest::newRow("pan unset keeps") << "pan" << 0.1 << -1.0 << 0.1;
        QTest::newRow("tilt replaces") << "tilt" << -1.0 << 0.3 << double(0.3f);
        QTest::newRow("shutter 0 keeps") << "shutter" << 2.0 << 0.0 << 2.0;
        QTest::newRow("shutter replaces") << "shutter" << 2.0 << 3.0 << 3.0;
    }
    void absoluteBeamValues()
    {
        QFETCH(QString, field);
        QFETCH(double, destination);
        QFETCH(double, source);
        QFETCH(double, expected);

        auto fixture = makeFixture(QStringLiteral("Spot"));
        CDmxFixtureData d(fixture.get());
        CDmxFixtureData s(fixture.get());
        // Names other than the four tested fall through to the shutter, so a new field in the rows
        // needs a branch here and in the getter.
        const auto set = [&](SBeamState &b, double v) {
            if (field == QLatin1String("dimmer"))
                b.dimmer = float(v);
            else if (field == QLatin1String("iris"))
                b.iris = float(v);
            else if (field == QLatin1String("pan"))
                b.pan = v;
            else if (field == QLatin1String("tilt"))
                b.tilt = v;
            else
                b.shutter = int(v);
        };
        // The return type is given because the branches return float, double and int, from which a
        // lambda cannot deduce one type.
        const auto get = [&](const SBeamState &b) -> double {
            if (field == QLatin1String("dimmer"))
                return b.dimmer;
            if (field == QLatin1String("iris"))
                return b.iris;
            if (field == QLatin1String("pan"))
                return b.pan;
            if (field == QLatin1String("tilt"))
                return b.tilt;
            return b.shutter;
        };
        set(d.beamState(0), destination);
        set(s.beamState(0), source);
        // Whichever field the row names, the others are the same in both records, so the row shows
        // one rule at a time.
        mergeFixtureData(d, s);
        QCOMPARE(get(d.beamState(0)), expected);
    }

    // Covers the three cases for an entry: held by the destination alone it stays, held by both it
    // is replaced, and held by the source alone it is taken over.
    void absoluteEntriesAndColour()
    {
        auto fixture = makeFixture(QStringLiteral("Spot"));
        CDmxFixtureData d(fixture.get());
        CDmxFixtureData s(fixture.get());
        setEntry(d, SpotDimmer, 0, 0.7f);
        setEntry(d, SpotFrost, FrostRange, 0.9f);
        // Another preset than the destination's, so the merge must replace preset and level
        // together. Taking just the level would leave FrostRange at 0.4.
        setEntry(s, SpotFrost, SoftRange, 0.4f);
        setEntry(s, SpotShutter, Open, 1.0f);
        d.beamState(0).color.setComponent(QVexColor::Red, 1.0f);
        s.beamState(0).color.setComponent(QVexColor::Green, 0.5f);

        mergeFixtureData(d, s);
        QCOMPARE(d.channelValueAt(SpotDimmer).preset, presetOf(*fixture, SpotDimmer, 0));
        QCOMPARE(d.channelValueAt(SpotDimmer).level, 0.7f);
        QCOMPARE(d.channelValueAt(SpotFrost).preset, presetOf(*fixture, SpotFrost, SoftRange));
        QCOMPARE(d.channelValueAt(SpotFrost).level, 0.4f);
        QCOMPARE(d.channelValueAt(SpotShutter).preset, presetOf(*fixture, SpotShutter, Open));
        // The green is laid over the red: both set, intensity 1 + 1 held at 1.
        const QVexColor &c = d.beamState(0).color;
        QVERIFY(c.isComponentSet(QVexColor::Red) && c.isComponentSet(QVexColor::Green));
        QCOMPARE(c.component(QVexColor::Red), 1.0f);
        QCOMPARE(c.component(QVexColor::Green), 0.5f);
        QCOMPARE(c.component(QVexColor::Intensity), 1.0f);
    }

    // A fixture in both tables is merged into the existing record, and one that the destination
    // lacks gets a new record. The addresses 1 and 20 keep the two 13-channel fixtures apart.
    void absoluteHashInsertsCopies()
    {
        auto a = makeFixture(QStringLiteral("Spot"), 1);
        auto b = makeFixture(QStringLiteral("Spot"), 20);
        Table destination;
        destination.at(a.get()).beamState(0).dimmer = 0.2f;
        Table source;
        source.at(a.get()).beamState(0).dimmer = 0.6f;
        source.at(b.get()).beamState(0).dimmer = 0.9f;

        mergeFixtureDataHash(destination.hash, source.hash);
        QCOMPARE(destination.hash.size(), 2);
        QCOMPARE(destination.hash.value(a.get())->beamState(0).dimmer, 0.6f);
        CDmxFixtureData *copy = destination.hash.value(b.get());
        // It must be a copy and not the source's pointer, since each table frees its own records
        // and a shared one would be freed twice.
        QVERIFY(copy && copy != source.hash.value(b.get()));
        QCOMPARE(copy->beamState(0).dimmer, 0.9f);
        QCOMPARE(copy->fixture(), b.get());
    }

    // --- relative -----------------------------------------------------------

    void relativeBeamValues_data()
    {
        // The rule is destination + source - 0.5, held between 0 and 1. So 0.25 and 0.75 give 0.5,
        // while 0.8 and 1.0 sum to 1.3 and end at 1.
        QTest::addColumn<float>("destination");
        QTest::addColumn<float>("source");
        QTest::addColumn<float>("expected");
        QTest::newRow("0.5 is neutral") << 0.8f << 0.5f << 0.8f;
        QTest::newRow("clamped at 1") << 0.8f << 1.0f << 1.0f;
        QTest::newRow("clamped at 0") << 0.3f << 0.1f << 0.0f;
        QTest::newRow("offset") << 0.25f << 0.75f << 0.5f;
        // An unset destination must not become 0 by way of the clamp: -1 + 0.7 - 0.5 would be held
        // at 0 and the beam would suddenly have a value.
        QTest::newRow("unset destination stays unset") << -1.0f << 0.7f << -1.0f;
        // Taken as a number, the unset source would give 0.4 - 1 - 0.5 and drive the value to 0.
        QTest::newRow("unset source changes nothing") << 0.4f << -1.0f << 0.4f;
        const float inf = std::numeric_limits<float>::infinity();
        QTest::newRow("infinite offset clamped at 1") << 0.3f << inf << 1.0f;
        QTest::newRow("infinite value clamped at 1") << inf << 0.7f << 1.0f;
        // Lands on the lower bound itself, 0.5 + 0 - 0.5; a source of 0 is the strongest offset
        // downwards and not an unset value.
        QTest::newRow("sum of exactly 0") << 0.5f << 0.0f << 0.0f;
    }
    void relativeBeamValues()
    {
        QFETCH(float, destination);
        QFETCH(float, source);
        QFETCH(float, expected);

        auto fixture = makeFixture(QStringLiteral("Spot"));
        CDmxFixtureData d(fixture.get());
        CDmxFixtureData s(fixture.get());
        // References into the records, read again after the merge: the merge works on the beam
        // states in place.
        SBeamState &to = d.beamState(0);
        SBeamState &from = s.beamState(0);
        // The four fields follow the same rule, so each row sets them to the same number. Pan and
        // tilt are doubles and receive the widened float.
        to.dimmer = destination;
        to.iris = destination;
        to.pan = destination;
        to.tilt = destination;
        from.dimmer = source;
        from.iris = source;
        from.pan = source;
        from.tilt = source;

        relativeMergeFixtureData(d, s);
        QCOMPARE(to.dimmer, expected);
        QCOMPARE(to.iris, expected);
        // Pan is compared at double precision, so it must match the single-precision result
        // closely; tilt is narrowed first and has to agree as a float only.
        QCOMPARE(to.pan, double(expected));
        QCOMPARE(float(to.tilt), expected);
    }

    void relativeEntries_data()
    {
        QTest::addColumn<float>("destination"); // NaN: no value
        QTest::addColumn<float>("source");
        QTest::addColumn<float>("expected"); // NaN: no value
        // NaN marks an absent entry because numbers are taken: negative and infinite levels are
        // themselves cases here.
        const float none = std::nanf("");
        QTest::newRow("neutral") << 0.8f << 0.5f << 0.8f;
        QTest::newRow("clamped") << 0.8f << 0.9f << 1.0f;
        // An entry the destination lacks starts from 0, so 0 + 0.7 - 0.5 = 0.2. This differs from
        // the beam values, where an unset destination stays unset.
        QTest::newRow("empty destination counts 0") << none << 0.7f << 0.2f;
        // 0 + 0.2 - 0.5 is below 0 and is held there, yet the entry still takes the source's
        // preset.
        QTest::newRow("empty destination stays at 0") << none << 0.2f << 0.0f;
        // A negative level stands for the preset's default and is no number to add to; 0.9 must
        // not turn it into -0.6 or 0.
        QTest::newRow("default level is left") << -1.0f << 0.9f << -1.0f;
        QTest::newRow("no source value") << 0.6f << none << 0.6f;
        // The bounds hold for any sum, and one that is not a number reads 0.
        const float inf = std::numeric_limits<float>::infinity();
        QTest::newRow("infinite offset clamped at 1") << 0.8f << inf << 1.0f;
        // Here a negative level in the source still counts as an offset, where a beam value of -1
        // counts as unset.
        QTest::newRow("offset of minus infinity clamped at 0") << 0.8f << -inf << 0.0f;
        // Infinity plus minus infinity is NaN, which fails every ordered comparison. A clamp built
        // from comparisons must be arranged so that this falls to 0 and is not passed on.
        QTest::newRow("sum not a number reads 0") << inf << -inf << 0.0f;
        QTest::newRow("sum of exactly 0") << 0.5f << 0.0f << 0.0f;
    }
    void relativeEntries()
    {
        QFETCH(float, destination);
        QFETCH(float, source);
        QFETCH(float, expected);

        auto fixture = makeFixture(QStringLiteral("Spot"));
        CDmxFixtureData d(fixture.get());
        CDmxFixtureData s(fixture.get());
        if (!std::isnan(destination))
            setEntry(d, SpotFrost, FrostRange, destination);
        if (!std::isnan(source))
            setEntry(s, SpotFrost, FrostRange, source);

        relativeMergeFixtureData(d, s);
        const SChannelValue &v = d.channelValueAt(SpotFrost);
        if (std::isnan(expected)) {
            QVERIFY(!v.preset);
        } else {
            QCOMPARE(v.preset, presetOf(*fixture, SpotFrost, FrostRange));
            QCOMPARE(v.level, expected);
        }
    }

    // Colour comes in through the colour rules and is written back into the
    // colour channels; the source's colour entries themselves are not added.
    void relativeColour()
    {
        // Sets the destination's colour on the beam state alone; the red entry checked at the end
        // has to be written by the merge.
        auto fixture = makeFixture(QStringLiteral("Spot"));
        CDmxFixtureData d(fixture.get());
        CDmxFixtureData s(fixture.get());
        d.beamState(0).color.setComponent(QVexColor::Red, 0.6f);
        s.beamState(0).color.setComponent(QVexColor::Red, 0.7f);
        // A decoy: if the entry were merged like a plain one, the red channel would end at 0.45
        // from an empty slot or at 1 on top of 0.8. The expected 0.8 comes from the beam colours
        // alone, 0.6 + 0.7 - 0.5.
        setEntry(s, SpotRed, 0, 0.95f);

        relativeMergeFixtureData(d, s);
        QVERIFY(near(d.beamState(0).color.component(QVexColor::Red), 0.8));
        const SChannelValue &red = d.channelValueAt(SpotRed);
        QCOMPARE(red.preset, presetOf(*fixture, SpotRed, 0));
        QVERIFY(near(red.level, 0.8));
    }

    // With nothing to be relative to, the source is copied unchanged: the dimmer stays 0.7 and is
    // not turned into the 0.2 that an offset from 0 would give.
    void relativeHashInsertsTheSourceAsItIs()
    {
        auto fixture = makeFixture(QStringLiteral("Spot"));
        Table destination;
        Table source;
        source.at(fixture.get()).beamState(0).dimmer = 0.7f;
        setEntry(source.at(fixture.get()), SpotFrost, FrostRange, 0.3f);
        relativeMergeFixtureDataHash(destination.hash, source.hash);
        const CDmxFixtureData *copy = destination.hash.value(fixture.get());
        QVERIFY(copy && copy != source.hash.value(fixture.get()));
        QCOMPARE(copy->beamState(0).dimmer, 0.7f);
        QCOMPARE(copy->channelValueAt(SpotFrost).level, 0.3f);
    }

    // --- fades --------------------------------------------------------------

    // An entry goes to its preset's channel wherever the source holds it; a
    // preset of no channel stays where it was found, and one whose channel
    // lies past the destination's end is dropped. No other entry moves.
    void entriesLandAtTheirPresetsChannel_data()
    {
        QTest::addColumn<bool>("relative");
        QTest::addColumn<QString>("destinationProfile");
        QTest::addColumn<bool>("loose"); // a preset of no channel, else Spot's frost
        QTest::addColumn<int>("found");
        QTest::addColumn<int>("lands"); // -1: dropped
        // Both kinds of merge must place entries alike, so each case is listed for both.
        for (bool relative : {false, true}) {
            const char *kind = relative ? "relative" : "absolute";
            QTest::addRow("%s, held at another channel", kind)
                << relative << QStringLiteral("Spot") << false << int(SpotZoom) << int(SpotFrost);
            QTest::addRow("%s, preset of no channel", kind)
                << relative << QStringLiteral("Spot") << true << int(SpotZoom) << int(SpotZoom);
            // Spot's frost preset belongs to channel 12, past the end of TwoBeam. The source holds
            // it at slot 5, which does exist there, so a merge going by the slot would write it
            // and fail.
            QTest::addRow("%s, channel past the destination", kind)
                << relative << QStringLiteral("TwoBeam") << false << int(TwoFrost) << -1;
        }
    }
    void entriesLandAtTheirPresetsChannel()
    {
        QFETCH(bool, relative);
        QFETCH(QString, destinationProfile);
        QFETCH(bool, loose);
        QFETCH(int, found);
        QFETCH(int, lands);

        auto spot = makeFixture(QStringLiteral("Spot"));
        auto target = makeFixture(destinationProfile, 40);
        CDmxFixtureData d(target.get());
        // Fills each channel that has presets with its own first one at 0.6, so a write to a wrong
        // channel shows as a change. A channel without presets keeps an empty entry.
        for (int k = 0; k < d.channelCount(); ++k) {
            const CFPXChannel *channel = target->profileChannelAt(k);
            CFPXPreset *own = channel->presetCount() > 0 ? channel->findPreset(0) : nullptr;
            d.channelValueAt(k) = SChannelValue{own, own ? 0.6f : 0.0f};
        }
        // Makes sure the landing channel holds a value beforehand; the relative result of 0.8 is
        // counted from that 0.6.
        QVERIFY(lands < 0 || d.channelValueAt(lands).preset);
        // A full copy, so that the channels the merge should leave alone can be compared
        // afterwards.
        const CDmxFixtureData before(d);

        // Built on its own and never added to a channel, which makes it the preset of no channel.
        CFPXPreset noChannel;
        CFPXPreset *placed = loose ? &noChannel : presetOf(*spot, SpotFrost, SoftRange);
        CDmxFixtureData s(spot.get());
        s.channelValueAt(found) = SChannelValue{placed, relative ? 0.7f : 0.4f};
        if (relative)
            relativeMergeFixtureData(d, s);
        else
            mergeFixtureData(d, s);

        for (int k = 0; k < d.channelCount(); ++k) {
            const SChannelValue &v = d.channelValueAt(k);
            if (k == lands) {
                // The entry takes the source's preset, while a relative level still counts from
                // the old 0.6 even when that was set with another preset.
                QCOMPARE(v.preset, placed);
                // Relative: 0.6 moved by 0.7 - 0.5.
                QCOMPARE(v.level, relative ? 0.8f : 0.4f);
            } else {
                // A relative merge writes the colour channels from the
                // beam's colour (relativeColour).
                const CFPXPreset *was = before.channelValueAt(k).preset;
                if (relative && was && CFPXPreset::isColorMixType(was->type()))
                    continue;
                // Covers the slot where the source held the entry too: a moved entry must not
                // leave a second copy there.
                QCOMPARE(v.preset, was);
                QCOMPARE(v.level, before.channelValueAt(k).level);
            }
        }
    }

    void fade_data()
    {
        // The ratio runs from 0, the destination as it was, to 1, the scene. Each row checks one
        // value carried by the beam, one fading channel and one snapping channel in the same
        // merge.
        QTest::addColumn<float>("ratio");
        QTest::addColumn<bool>("destinationExists");
        QTest::addColumn<float>("destinationDimmer");
        QTest::addColumn<int>("sceneFrost"); // flat preset position
        QTest::addColumn<float>("dimmer");
        QTest::addColumn<int>("frostPreset");
        QTest::addColumn<float>("frostLevel");
        QTest::addColumn<int>("shutterPreset"); // -1: no value
        // Destination: frost {Frost, 0.6}, shutter {Closed, 1}. Scene: dimmer
        // 0.8, frost {scene preset, 0.2}, shutter {Open, 1}. Frost fades,
        // shutter does not.
        QTest::newRow("x = 0") << 0.0f << true << 0.2f << int(FrostRange) << 0.2f << int(FrostRange) << 0.6f
                               << int(Closed);
        // Nothing to fade from: an unset dimmer takes the scene's 0.8 at once, even at ratio 0.
        QTest::newRow("x = 0, dimmer unset") << 0.0f << true << -1.0f << int(FrostRange) << 0.8f << int(FrostRange)
                                             << 0.6f << int(Closed);
        // Together with the rows around it this fixes when a channel that does not fade switches:
        // at ratio 0 the shutter is still Closed, at 0.25 it is already Open.
        QTest::newRow("x = 1") << 1.0f << true << 0.2f << int(FrostRange) << 0.8f << int(FrostRange) << 0.2f
                               << int(Open);
        // 0.2 + 0.6 * 0.25; 0.6 - 0.4 * 0.25
        QTest::newRow("x = 0.25") << 0.25f << true << 0.2f << int(FrostRange) << 0.35f << int(FrostRange) << 0.5f
                                  << int(Open);
        // Another preset rises from 0: 0.2 * 0.5.
        QTest::newRow("other preset") << 0.5f << true << 0.2f << int(SoftRange) << 0.5f << int(SoftRange) << 0.1f
                                      << int(Open);
        // From the rest state: dimmer 0, no frost, no shutter value.
        QTest::newRow("no destination") << 0.5f << false << 0.0f << int(FrostRange) << 0.4f << int(FrostRange)
                                        << 0.1f << int(Open);
    }
    void fade()
    {
        QFETCH(float, ratio);
        QFETCH(bool, destinationExists);
        QFETCH(float, destinationDimmer);
        QFETCH(int, sceneFrost);
        QFETCH(float, dimmer);
        QFETCH(int, frostPreset);
        QFETCH(float, frostLevel);
        QFETCH(int, shutterPreset);

        auto fixture = makeFixture(QStringLiteral("Spot"));
        setFades(*fixture, {SpotDimmer, SpotFrost, SpotRed});
        Table table;
        if (destinationExists) {
            CDmxFixtureData &d = table.at(fixture.get());
            // Written to the beam state alone, so the dimmer entry starts empty and the one
            // checked below has to come from the merge.
            d.beamState(0).dimmer = destinationDimmer;
            setEntry(d, SpotFrost, FrostRange, 0.6f);
            setEntry(d, SpotShutter, Closed, 1.0f);
        }
        Table scene;
        CDmxFixtureData &s = scene.at(fixture.get());
        s.setBeamDimmer(0.8f, 0);
        setEntry(s, SpotFrost, sceneFrost, 0.2f);
        setEntry(s, SpotShutter, Open, 1.0f);

        fadeMergeFixtureDataHash(table.hash, scene.hash, ratio);
        // One record in either case: the existing one is faded in place, or a new one is added
        // from the rest state.
        QCOMPARE(table.hash.size(), 1);
        const CDmxFixtureData &d = *table.hash.value(fixture.get());
        QVERIFY(near(d.beamState(0).dimmer, dimmer));
        // The dimmer channel follows its beam.
        QCOMPARE(d.channelValueAt(SpotDimmer).preset, presetOf(*fixture, SpotDimmer, 0));
        QVERIFY(near(d.channelValueAt(SpotDimmer).level, dimmer));
        QCOMPARE(d.channelValueAt(SpotFrost).preset, presetOf(*fixture, SpotFrost, frostPreset));
        QVERIFY(near(d.channelValueAt(SpotFrost).level, frostLevel));
        QCOMPARE(d.channelValueAt(SpotShutter).preset, presetOf(*fixture, SpotShutter, shutterPreset));
        // The destination's beam shutter was never set to match its Closed entry, so the state is
        // checked just where the scene's preset has been applied.
        if (shutterPreset == Open)
            QCOMPARE(d.beamState(0).shutter, int(SBeamState::ShutterOpen));
    }

    // A fade writes each channel as applying the entry would: the preset's own
    // channel, nothing for the coarse half of a pair, the default level for a
    // negative one, and the beam values of presets that move beams.
    void fadeAppliesEntriesAsApplyingThem_data()
    {
        // The merge runs at ratio 0.5. A snapping row expects the scene's level as it is, a fading
        // one half of it, as 0.3 * 0.5 = 0.15, because the destination does not hold the same
        // preset to start from.
        QTest::addColumn<int>("slot"); // where the scene holds the entry
        QTest::addColumn<int>("channel"); // whose preset it is
        QTest::addColumn<int>("preset");
        QTest::addColumn<float>("level");
        QTest::addColumn<bool>("fades");
        QTest::addColumn<float>("applied"); // the level applying gives the same
        QTest::newRow("plain snaps") << int(SpotFrost) << int(SpotFrost) << int(SoftRange) << 0.3f << false << 0.3f;
        QTest::newRow("default level snaps") << int(SpotFrost) << int(SpotFrost) << int(SoftRange) << -1.0f << false
                                             << -1.0f;
        QTest::newRow("plain fades from nothing") << int(SpotFrost) << int(SpotFrost) << int(SoftRange) << 0.3f
                                                  << true << 0.15f;
        // The shutter slot holds a frost preset, so the frost channel must change and the shutter
        // channel must stay empty.
        QTest::newRow("another channel's preset") << int(SpotShutter) << int(SpotFrost) << int(SoftRange) << 0.3f
                                                  << false << 0.3f;
        QTest::newRow("coarse half") << int(SpotZoom) << int(SpotZoom) << 1 << 0.3f << false << 0.3f;
        QTest::newRow("coarse half, fading") << int(SpotZoom) << int(SpotZoom) << 1 << 0.3f << true << 0.15f;
        QTest::newRow("shutter moves its beam") << int(SpotShutter) << int(SpotShutter) << int(Open) << 1.0f
                                                << false << 1.0f;
        // While the level is at 0.5 on its way, the preset itself is already in force and acts on
        // the beam as applying it would.
        QTest::newRow("shutter, fading") << int(SpotShutter) << int(SpotShutter) << int(Closed) << 1.0f << true
                                         << 0.5f;
    }
    void fadeAppliesEntriesAsApplyingThem()
    {
        QFETCH(int, slot);
        QFETCH(int, channel);
        QFETCH(int, preset);
        QFETCH(float, level);
        QFETCH(bool, fades);
        QFETCH(float, applied);

        auto fixture = makeFixture(QStringLiteral("Spot"));
        // The flag goes to the slot where the scene holds the entry. In the rows that fade, this
        // is also the preset's own channel, so the two cannot disagree.
        if (fades)
            setFades(*fixture, {slot});
        else
            setFades(*fixture, {});
        CFPXPreset *p = presetOf(*fixture, channel, preset);
        QVERIFY(p);

        Table table;
        CDmxFixtureData &d = table.at(fixture.get());
        d.setBeamDimmer(0.4f, 0);
        setEntry(d, SpotFrost, FrostRange, 0.6f);
        // The reference is made by the code that applies presets, on a copy taken before the
        // merge, so the test follows that code if its rules change.
        CDmxFixtureData expected(d);
        expected.applyPresetLevel(p, applied);

        Table scene;
        CDmxFixtureData &s = scene.at(fixture.get());
        s.channelValueAt(slot) = SChannelValue{p, level};
        fadeMergeFixtureDataHash(table.hash, scene.hash, 0.5f);

        const CDmxFixtureData &merged = *table.hash.value(fixture.get());
        // Goes through the whole record, so a write to a channel that applying would leave alone
        // is caught as well.
        for (int c = 0; c < merged.channelCount(); ++c) {
            QCOMPARE(merged.channelValueAt(c).preset, expected.channelValueAt(c).preset);
            QCOMPARE(merged.channelValueAt(c).level, expected.channelValueAt(c).level);
        }
        const SBeamState &m = merged.beamState(0);
        const SBeamState &e = expected.beamState(0);
        QCOMPARE(m.shutter, e.shutter);
        QCOMPARE(m.dimmer, e.dimmer);
        QCOMPARE(m.iris, e.iris);
        QVERIFY(m.color == e.color);
    }

    // The merges tell the entries that move beams by type; every type that
    // carries a colour component must be among them, or a colour entry
    // applied by a fade would leave its beam's colour behind.
    void colourTypesMoveBeams_data()
    {
        QTest::addColumn<int>("type");
        // Asks the colour rule itself for the types, so a colour type added below 256 gets its row
        // without an edit here. A negative answer means that the type carries no component.
        for (int type = 0; type < 256; ++type) {
            if (CFPXBeam::colorComponentOfPresetType(type) >= 0)
                QTest::addRow("type %d", type) << type;
        }
    }
    void colourTypesMoveBeams()
    {
        QFETCH(int, type);
        QVERIFY(beamfade::presetChangesBeams(type));
    }

    // The merges sort entries by their preset's type alone: which types a
    // relative merge leaves to the colour, which ones a fade takes from the
    // beam states. Every type must fall where the presets' own rules put
    // it; the frost channel's first preset stands in for each.
    void entryTypesFollowThePresetRules_data()
    {
        QTest::addColumn<int>("type");
        // Whether the preset is shown as a dimmer, which makes it
        // proportional by its DMX range rather than by its type.
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("emptyRange");
        // Each type is tried with and without being shown as a dimmer, because showing can change
        // whether the preset is proportional and with it the level the fade starts from.
        const auto add = [](int type) {
            QTest::addRow("type %d", type) << type << false << false;
            QTest::addRow("type %d shown", type) << type << true << false;
        };
        // Types 0 to 129 in both variants make 260 rows; the values after the loop, 255 and -1,
        // test that a type outside the run is sorted without trouble.
        for (int type = 0; type < 130; ++type)
            add(type);
        add(255);
        add(-1);
        // With start and end equal the DMX range holds a single value, an edge case for a preset
        // that is judged proportional by its range.
        for (int type : {int(CFPXPreset::IrisProportional), 26, 40})
            QTest::addRow("type %d shown, one-value range", type) << type << true << true;
    }
    void entryTypesFollowThePresetRules()
    {
        QFETCH(int, type);
        QFETCH(bool, shown);
        QFETCH(bool, emptyRange);
        auto fixture = makeFixture(QStringLiteral("Spot"));
        // This preset belongs to the shared Spot profile, so the edits below would show in every
        // later row and test that uses it.
        CFPXPreset *p = presetOf(*fixture, SpotFrost, FrostRange);
        const int was = p->type();
        const bool wasShown = p->showDimmer();
        const quint8 wasEnd = p->dmxEnd();
        p->setType(type);
        p->setShowDimmer(shown);
        if (emptyRange)
            p->setDmxEnd(p->dmxStart());
        // Runs on each way out, including the early return of a failed QCOMPARE. Plain statements
        // at the end would be passed over on failure and leave the profile altered for the tests
        // that follow.
        const auto restore = qScopeGuard([&] {
            p->setType(was);
            p->setShowDimmer(wasShown);
            p->setDmxEnd(wasEnd);
        });
        // Read after setType, so it tells of the type under test and not of the frost type the
        // preset had.
        const bool colour = p->isColorMixComponent();

        CDmxFixtureData d(fixture.get());
        CDmxFixtureData s(fixture.get());
        d.channelValueAt(SpotFrost) = SChannelValue{p, 0.8f};
        s.channelValueAt(SpotFrost) = SChannelValue{p, 0.7f};
        // An entry that is merged becomes 0.8 + 0.7 - 0.5 = 1.0; one left to the colour keeps 0.8,
        // so the level alone tells the two apart.
        relativeMergeFixtureData(d, s);
        const bool leftToColour = colour || type == CFPXPreset::ColorSlot;
        QCOMPARE(d.channelValueAt(SpotFrost).preset, p);
        QCOMPARE(d.channelValueAt(SpotFrost).level, leftToColour ? 0.8f : 1.0f);

        setFades(*fixture, {SpotFrost});
        Table table;
        CDmxFixtureData &before = table.at(fixture.get());
        before.channelValueAt(SpotFrost) = SChannelValue{p, 0.2f};
        // The iris and shutter start at values of their own, so that a type which sets one of them
        // leaves a visible trace, and a type which does not must leave them as they are.
        before.beamState(0).iris = 0.9f;
        before.beamState(0).shutter = SBeamState::ShutterStrobe;
        CDmxFixtureData expected(before);
        Table scene;
        scene.at(fixture.get()).channelValueAt(SpotFrost) = SChannelValue{p, 0.6f};
        fadeMergeFixtureDataHash(table.hash, scene.hash, 0.5f);
        // These types are faded through the beam states. The scene's beam has nothing set here, so
        // the channel entry must keep its 0.2.
        const bool carried = colour || type == CFPXPreset::DimmerProportional || type == CFPXPreset::Pan
            || type == CFPXPreset::Tilt;
        // Proportional: 0.2 + 0.4 * 0.5 = 0.4. Otherwise the level rises from 0 although both
        // sides hold the same preset: 0.6 * 0.5 = 0.3.
        const float faded = p->isProportional() ? (0.6f - 0.2f) * 0.5f + 0.2f : 0.6f * 0.5f;
        const CDmxFixtureData &merged = *table.hash.value(fixture.get());
        const SChannelValue &v = merged.channelValueAt(SpotFrost);
        QCOMPARE(v.preset, p);
        QCOMPARE(v.level, carried ? 0.2f : faded);
        // The beam takes what applying the faded entry gives it (iris and
        // shutter types set their values on the beam holding the channel).
        if (!carried) {
            expected.applyPresetLevel(p, faded);
            const SBeamState &m = merged.beamState(0);
            const SBeamState &e = expected.beamState(0);
            QCOMPARE(m.iris, e.iris);
            QCOMPARE(m.shutter, e.shutter);
            QCOMPARE(m.dimmer, e.dimmer);
            QCOMPARE(m.pan, e.pan);
            QCOMPARE(m.tilt, e.tilt);
            QVERIFY(m.color == e.color);
        }
    }

    // No flags are set here, so the fade runs with those the fixture was built with.
    void fadeColour()
    {
        auto fixture = makeFixture(QStringLiteral("Spot"));
        Table table;
        table.at(fixture.get()).beamState(0).color.setComponent(QVexColor::Red, 1.0f);
        Table scene;
        QVexColor green;
        // An explicit 0 gives red a target to fade towards. Left unset, the scene would say
        // nothing about red.
        green.setComponent(QVexColor::Red, 0.0f);
        green.setComponent(QVexColor::Green, 1.0f);
        scene.at(fixture.get()).beamState(0).color = green;

        fadeMergeFixtureDataHash(table.hash, scene.hash, 0.5f);
        const CDmxFixtureData &d = *table.hash.value(fixture.get());
        const QVexColor &c = d.beamState(0).color;
        // Red halfway down; green had no value and takes the scene's at once.
        QCOMPARE(c.component(QVexColor::Red), 0.5f);
        QCOMPARE(c.component(QVexColor::Green), 1.0f);
        QVERIFY(!c.isComponentSet(QVexColor::Blue));
        // The channel follows the beam: its entry was empty before and is written from the faded
        // colour.
        QCOMPARE(d.channelValueAt(SpotRed).level, 0.5f);
    }

    void phasedFade_data()
    {
        // A beam with number n runs at (ratio - (n - 1) * step) / width, held between 0 and 1. In
        // the first row beam 0 has 0.5 / 0.5 = 1 and beam 1 has (0.5 - 0.25) / 0.5 = 0.5.
        QTest::addColumn<float>("ratio");
        QTest::addColumn<float>("width");
        QTest::addColumn<float>("step");
        QTest::addColumn<QVector<int>>("numbers"); // selection number of beam 0 and 1; 0 = not selected
        QTest::addColumn<float>("dimmer0");
        QTest::addColumn<float>("dimmer1");
        QTest::addColumn<bool>("zoomSnapped");
        // Both beams fade from 0 to 1; zoom 2 belongs to beam 1 and does not
        // fade.
        QTest::newRow("staggered") << 0.5f << 0.5f << 0.25f << QVector<int>{1, 2} << 1.0f << 0.5f << true;
        QTest::newRow("step 0: x / w for all") << 0.3f << 0.6f << 0.0f << QVector<int>{1, 2} << 0.5f << 0.5f
                                               << true;
        // The number decides the delay, not the position in the selection: two beams with number 1
        // both run at 0.5 despite the step.
        QTest::newRow("same number, same ratio") << 0.5f << 1.0f << 0.5f << QVector<int>{1, 1} << 0.5f << 0.5f
                                                 << true;
        // Beam 1 would be at (0.2 - 0.5) / 0.5, below 0, so it has not begun: its dimmer stays 0
        // and its zoom must not snap yet.
        QTest::newRow("before its turn") << 0.2f << 0.5f << 0.5f << QVector<int>{1, 2} << 0.4f << 0.0f << false;
        // A beam outside the selection stays as it was even at ratio 1, and so does a channel that
        // belongs to it alone.
        QTest::newRow("beam 0 only") << 1.0f << 1.0f << 0.0f << QVector<int>{1, 0} << 1.0f << 0.0f << false;
        // With no width a beam jumps from 0 to 1 once its turn has passed. Beam 0 is past it at
        // 0.5; beam 1 stands exactly at its start, 0.5 - 0.5 = 0, and counts as not begun. The
        // division by 0 must not reach the result.
        QTest::newRow("zero width") << 0.5f << 0.0f << 0.5f << QVector<int>{1, 2} << 1.0f << 0.0f << false;
    }
    void phasedFade()
    {
        QFETCH(float, ratio);
        QFETCH(float, width);
        QFETCH(float, step);
        QFETCH(QVector<int>, numbers);
        QFETCH(float, dimmer0);
        QFETCH(float, dimmer1);
        QFETCH(bool, zoomSnapped);

        auto fixture = makeFixture(QStringLiteral("TwoBeam"));
        // TwoZoom2 is left out on purpose, since it is the channel that shows when beam 1 snaps.
        setFades(*fixture, {TwoMaster, TwoDimmer1, TwoDimmer2, TwoFrost});
        Table table;
        // Starts from the rest state: both dimmers at 0 rather than unset, which would jump to the
        // scene's value, and no entries, so a zoom entry found afterwards came from the scene.
        resetFixtureData(table.at(fixture.get()));
        Table scene;
        CDmxFixtureData &s = scene.at(fixture.get());
        // Beam index -1 addresses all beams; the rows need both at 1.
        s.setBeamDimmer(1.0f, -1);
        setEntry(s, TwoZoom2, 1, 0.5f);
        CFixtureBeamSelections selection;
        // A number of 0 leaves the beam out of the selection altogether.
        for (int b = 0; b < 2; ++b) {
            if (numbers.at(b) > 0)
                selection.addBeam(fixture->beams().at(b), quint16(numbers.at(b)));
        }

        phasedFadeMergeFixtureDataHash(table.hash, scene.hash, selection, ratio, width, step);
        const CDmxFixtureData &d = *table.hash.value(fixture.get());
        QVERIFY(near(d.beamState(0).dimmer, dimmer0));
        QVERIFY(near(d.beamState(1).dimmer, dimmer1));
        QCOMPARE(d.channelValueAt(TwoZoom2).preset != nullptr, zoomSnapped);
    }

    // A profile whose frost channel names its beam twice lists the channel
    // twice in that beam: the fade still moves it once, halfway at 0.5.
    void phasedFadeFadesAChannelListedTwiceOnce()
    {
        auto fixture = makeFixture(QStringLiteral("FrostTwice"));
        CFPXChannel *frost = fixture->profileChannelAt(1);
        // Guards the premise: if the profile listed the channel once, the test would pass without
        // testing anything.
        QCOMPARE(fixture->beams().at(0)->channels().count(frost), 2);
        setFades(*fixture, {0, 1});
        Table table;
        setEntry(table.at(fixture.get()), 1, 0, 0.6f);
        Table scene;
        setEntry(scene.at(fixture.get()), 1, 0, 0.2f);
        CFixtureBeamSelections selection(fixture->beams());

        // Moved once, 0.6 goes to 0.4. A second move at the same ratio would start from 0.4 and
        // end at 0.3.
        phasedFadeMergeFixtureDataHash(table.hash, scene.hash, selection, 0.5f, 1.0f, 0.0f);
        const SChannelValue &entry = table.hash.value(fixture.get())->channelValueAt(1);
        QCOMPARE(entry.preset, presetOf(*fixture, 1, 0));
        QVERIFY2(near(entry.level, 0.4), qPrintable(QString::number(double(entry.level))));
    }

    // The fixture is selected and the ratio is 1, yet the scene has no record of it, so no record
    // may be added to the table.
    void phasedFadeSkipsFixturesTheSceneLacks()
    {
        auto fixture = makeFixture(QStringLiteral("TwoBeam"));
        Table table;
        Table scene;
        CFixtureBeamSelections selection(fixture->beams());
        phasedFadeMergeFixtureDataHash(table.hash, scene.hash, selection, 1.0f, 1.0f, 0.0f);
        QVERIFY(table.hash.isEmpty());
    }

    // --- centring and reset -------------------------------------------------

    void centring_data()
    {
        // Each beam that holds the channel moves the level by (0.5 - level) * factor, so a channel
        // shared by two beams is moved twice. A factor of 0.5 therefore leaves a quarter of the
        // distance in TwoBeam and half of it in Spot.
        QTest::addColumn<QString>("profile");
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("preset");
        QTest::addColumn<float>("level");
        QTest::addColumn<float>("factor");
        QTest::addColumn<float>("expected");
        const QString two = QStringLiteral("TwoBeam");
        const QString spot = QStringLiteral("Spot");
        // Once per beam: 1 -> 0.75 -> 0.625.
        QTest::newRow("two beams") << two << int(TwoFrost) << int(FrostRange) << 1.0f << 0.5f << 0.625f;
        QTest::newRow("one beam") << spot << int(SpotFrost) << int(FrostRange) << 1.0f << 0.5f << 0.75f;
        QTest::newRow("factor 1 centres") << two << int(TwoFrost) << int(FrostRange) << 0.2f << 1.0f << 0.5f;
        QTest::newRow("factor 0 keeps") << two << int(TwoFrost) << int(FrostRange) << 0.2f << 0.0f << 0.2f;
        // 0 -> 0.25 -> 0.375
        QTest::newRow("from below") << two << int(TwoFrost) << int(FrostRange) << 0.0f << 0.5f << 0.375f;
        // Even at factor 1 the shutter level stays 1, because its preset is not proportional.
        QTest::newRow("not proportional") << spot << int(SpotShutter) << int(Open) << 1.0f << 1.0f << 1.0f;
    }
    void centring()
    {
        QFETCH(QString, profile);
        QFETCH(int, channel);
        QFETCH(int, preset);
        QFETCH(float, level);
        QFETCH(float, factor);
        QFETCH(float, expected);

        auto fixture = makeFixture(profile);
        Table table;
        setEntry(table.at(fixture.get()), channel, preset, level);
        centreProportionalPresets(table.hash, factor);
        const SChannelValue &v = table.hash.value(fixture.get())->channelValueAt(channel);
        QCOMPARE(v.preset, presetOf(*fixture, channel, preset));
        QCOMPARE(v.level, expected);
    }

    void phasedCentring_data()
    {
        // The ratio of a beam is worked out as in the phased fade, here with a width of 1
        // throughout, and then serves as its centring factor.
        QTest::addColumn<float>("ratio");
        QTest::addColumn<float>("step");
        QTest::addColumn<float>("expected");
        // e = 0.5 moves 1 to 0.75, then e = 0.25 moves it to 0.6875.
        QTest::newRow("staggered") << 0.5f << 0.25f << 0.6875f;
        // The second beam's e is negative, so it leaves the level.
        QTest::newRow("second not begun") << 0.5f << 1.0f << 0.75f;
        // Both ratios pass 1, at 2.0 and 1.5, and must be held there: a factor of 2 would carry
        // the level from 1 past the centre to 0.
        QTest::newRow("both done") << 2.0f << 0.5f << 0.5f;
    }
    void phasedCentring()
    {
        QFETCH(float, ratio);
        QFETCH(float, step);
        QFETCH(float, expected);

        auto fixture = makeFixture(QStringLiteral("TwoBeam"));
        auto absent = makeFixture(QStringLiteral("TwoBeam"), 100);
        Table table;
        setEntry(table.at(fixture.get()), TwoFrost, FrostRange, 1.0f);
        // The two beams get the numbers 1 and 2 in order, which the staggered row relies on. The
        // extra beam with number 3 belongs to a fixture that has no record.
        CFixtureBeamSelections selection(fixture->beams());
        selection.addBeam(absent->beams().at(0), 3);

        phasedCentreProportionalPresets(table.hash, selection, ratio, 1.0f, step);
        // Centring changes existing records and must not create one for the selected fixture that
        // the table lacks.
        QCOMPARE(table.hash.size(), 1);
        QCOMPARE(table.hash.value(fixture.get())->channelValueAt(TwoFrost).level, expected);
    }

    // Uses one fixture with one beam and one with two, so that the reset has to go by each
    // record's own sizes.
    void resetGivesTheRestState()
    {
        auto a = makeFixture(QStringLiteral("Spot"));
        auto b = makeFixture(QStringLiteral("TwoBeam"), 30);
        Table table;
        // The casts give the list a single element type; the smart pointers hold CDmxFixture.
        for (CFixture *f : {static_cast<CFixture *>(a.get()), static_cast<CFixture *>(b.get())}) {
            CDmxFixtureData &d = table.at(f);
            // Dirties each kind of beam value first, so that finding the rest state afterwards is
            // the work of the reset.
            d.setBeamDimmer(0.7f, -1);
            d.setBeamPan(0.3, -1);
            d.beamState(0).color.setComponent(QVexColor::Blue, 1.0f);
            d.beamState(0).shutter = SBeamState::ShutterClosed;
            d.beamState(0).iris = 0.2f;
        }
        resetFixtureDataHash(table.hash);
        // qAsConst keeps the loop from detaching the hash, which a range-for over a non-const Qt
        // container may do.
        for (const CDmxFixtureData *d : qAsConst(table.hash)) {
            QCOMPARE(d->channelCount(), d->fixture()->channelCount());
            for (int c = 0; c < d->channelCount(); ++c) {
                QVERIFY(!d->channelValueAt(c).preset);
                QCOMPARE(d->channelValueAt(c).level, 0.0f);
            }
            QCOMPARE(d->beamCount(), d->fixture()->beamCount());
            for (int n = 0; n < d->beamCount(); ++n) {
                const SBeamState &s = d->beamState(n);
                QCOMPARE(s.dimmer, 0.0f);
                // Unset: the render rests the head at its profile's centre.
                QCOMPARE(s.pan, -1.0);
                QCOMPARE(s.tilt, -1.0);
                QCOMPARE(s.iris, 1.0f);
                QCOMPARE(s.shutter, int(SBeamState::ShutterOpen));
                // Counts on Intensity coming after the colour components. These must be set to 0
                // and not merely unset: a fade starts from a set 0, while an unset component would
                // take the scene's value at once, as green does in fadeColour.
                for (int k = 0; k < QVexColor::Intensity; ++k) {
                    QVERIFY(s.color.isComponentSet(k));
                    QCOMPARE(s.color.component(k), 0.0f);
                }
                QVERIFY(s.color.isComponentSet(QVexColor::Intensity));
                QCOMPARE(s.color.component(QVexColor::Intensity), 1.0f);
            }
        }
    }

    // --- fade flags edited between merges ---------------------------------------

    // The merge reads a fixture's fade flags from a copy the fixture keeps;
    // every way a flag can change must reach it before the next merge. The
    // bytes after the edit must be those of a fixture set up with the same
    // flags from scratch and merged for the first time.
    void fadeFlagEditsReachTheNextMerge_data()
    {
        // bytesChange says whether the output must differ from that before the edit. It guards
        // against an edit that does nothing, which the comparison with a fresh fixture alone would
        // not notice.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("frostFadesBefore");
        QTest::addColumn<bool>("bytesChange");
        QTest::newRow("switched on") << "setFade" << false << true;
        QTest::newRow("switched off") << "setFade" << true << true;
        QTest::newRow("flag byte") << "setFlags" << false << true;
        QTest::newRow("flag byte, fade bit clear") << "setFlags" << true << true;
        QTest::newRow("assigned from a loose channel") << "assign" << false << true;
        // Editing a copy must not reach the fixture the original belongs to, so the bytes stay the
        // same.
        QTest::newRow("loose copy edited") << "copy" << true << false;
        // Frost was switched on by hand and falls back to the profile's setting, so it snaps
        // again.
        QTest::newRow("channels rebuilt from the profile") << "rebuild" << true << true;
        // The reload brings new preset objects with the same content, and the fixture's flags must
        // survive it, so the output stays as it was.
        QTest::newRow("profile replaced by a reload") << "replace" << true << false;
    }
    void fadeFlagEditsReachTheNextMerge()
    {
        QFETCH(QString, edit);
        QFETCH(bool, frostFadesBefore);
        QFETCH(bool, bytesChange);

        // Destination and scene values of one fixture, read from its own
        // profile: dimmer and red fade through the beam, frost and shutter
        // fade or snap by their channel's flag.
        const auto fill = [](CFixture *fixture, Table &table, Table &scene) {
            CDmxFixtureData &d = table.at(fixture);
            d.setBeamDimmer(0.2f, 0);
            setEntry(d, SpotFrost, FrostRange, 0.6f);
            setEntry(d, SpotShutter, Closed, 1.0f);
            CDmxFixtureData &s = scene.at(fixture);
            s.setBeamDimmer(0.8f, 0);
            QVexColor red;
            red.setComponent(QVexColor::Red, 1.0f);
            s.setBeamColor(red, 0);
            setEntry(s, SpotFrost, FrostRange, 0.2f);
            setEntry(s, SpotShutter, Open, 1.0f);
        };
        const auto mergeAndRender = [&](CFixture *fixture, Table &table, Table &scene) {
            // Filling first makes sure the records exist, so the first run also resets and refills
            // existing records, just as a later run does. The second fill puts the values back
            // that the reset cleared.
            fill(fixture, table, scene);
            resetFixtureDataHash(table.hash);
            fill(fixture, table, scene);
            // At 0.25 the frost level tells the flag: fading gives 0.6 - 0.4 * 0.25 = 0.5,
            // snapping gives 0.2.
            fadeMergeFixtureDataHash(table.hash, scene.hash, 0.25f);
            // A new buffer each time, so no byte of an earlier run can remain.
            CDmxBufferSet out(1);
            table.hash.value(fixture)->render(out);
            return out.buffers[0];
        };

        // Outlives the fixtures that come to point at it.
        std::unique_ptr<CFPXFixture> reloaded;
        auto fixture = makeFixture(QStringLiteral("Spot"));
        setFades(*fixture, {SpotDimmer, SpotRed});
        fixture->channelAt(SpotFrost)->setFade(frostFadesBefore);
        Table table;
        Table scene;
        const QByteArray before = mergeAndRender(fixture.get(), table, scene);

        CChannel *frost = fixture->channelAt(SpotFrost);
        if (edit == QLatin1String("setFade")) {
            frost->setFade(!frostFadesBefore);
        } else if (edit == QLatin1String("setFlags")) {
            // setFlags writes the whole byte. A fading channel gets a value without the fade bit,
            // another one gets just the fade bit, so the flag flips without setFade being called.
            frost->setFlags(frostFadesBefore ? CChannel::DimmerBit : CChannel::FadeBit);
        } else if (edit == QLatin1String("assign")) {
            // The loose channel belongs to no fixture, so the assignment itself has to bring the
            // new flag to the fixture that owns the target.
            CChannel loose;
            loose.setFade(!frostFadesBefore);
            *frost = loose;
        } else if (edit == QLatin1String("copy")) {
            // Tries both ways of making a copy, construction and assignment, and edits each;
            // neither may still be tied to the fixture.
            CChannel copy(*frost);
            copy.setFade(!frostFadesBefore);
            copy.setFlags(0);
            CChannel other;
            other = copy;
            other.setFade(!frostFadesBefore);
        } else if (edit == QLatin1String("rebuild")) {
            // Frost does not fade by the profile's defaults.
            fixture->initFromProfile();
        } else if (edit == QLatin1String("replace")) {
            // A second object read from the same file. The entries are filled again from the
            // fixture's current profile, so they hold the new presets after the replacement.
            reloaded = std::make_unique<CFPXFixture>(profilePath(QStringLiteral("Spot")), false);
            QVERIFY(fixture->replaceProfile(reloaded.get()));
        }
        // The table's records outlive the edit, as the engine's do.
        const QByteArray after = mergeAndRender(fixture.get(), table, scene);

        // The fixture to compare with gets the same profile object and the same flags, but has
        // never been merged, so nothing can be left over from before the edit.
        auto fresh = makeFixture(QStringLiteral("Spot"));
        if (reloaded)
            QVERIFY(fresh->replaceProfile(reloaded.get()));
        QCOMPARE(fresh->channelCount(), fixture->channelCount());
        for (int k = 0; k < fixture->channelCount(); ++k)
            fresh->channelAt(k)->setFlags(fixture->channelAt(k)->flags());
        Table freshTable;
        Table freshScene;
        const QByteArray expected = mergeAndRender(fresh.get(), freshTable, freshScene);

        QCOMPARE(after, expected);
        // Needed beside the check above: that one would also pass if the row's edit never took
        // effect.
        QCOMPARE(after != before, bytesChange);
    }

    // A scene's records stay in the engine's hands from tick to tick while
    // editors write them in place; whatever a merge may keep of a record or
    // of its fixture must follow. The table after the edit must be that of
    // fresh copies of the same records merged for the first time.
    void sourceEditsReachTheNextMerge_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("bytesChange");
        const QStringList edits = {QStringLiteral("level"),   QStringLiteral("preset"),  QStringLiteral("unset"),
                                   QStringLiteral("set"),     QStringLiteral("colour"),  QStringLiteral("dimmer"),
                                   QStringLiteral("fade flag"), QStringLiteral("address")};
        // Each edit is tried with each kind of merge, since each may keep other things between
        // ticks.
        for (const char *kind : {"absolute", "fade", "relative"}) {
            for (const QString &edit : edits) {
                // Only a fade reads the channels' fade flags.
                const bool changes = edit != QLatin1String("fade flag") || qstrcmp(kind, "fade") == 0;
                QTest::addRow("%s, %s", kind, qPrintable(edit)) << QString::fromLatin1(kind) << edit << changes;
            }
        }
    }
    void sourceEditsReachTheNextMerge()
    {
        QFETCH(QString, kind);
        QFETCH(QString, edit);
        QFETCH(bool, bytesChange);

        auto fixture = makeFixture(QStringLiteral("Spot"));
        // Frost fades here, so clearing its flag later changes the result at ratio 0.4 from 0.64
        // to 0.7.
        setFades(*fixture, {SpotDimmer, SpotRed, SpotFrost});
        // Under the scene: what the absolute scenes of a tick leave.
        Table base;
        {
            CDmxFixtureData &b = base.at(fixture.get());
            b.setBeamDimmer(0.3f, 0);
            QVexColor green;
            green.setComponent(QVexColor::Green, 0.7f);
            b.setBeamColor(green, 0);
            setEntry(b, SpotFrost, FrostRange, 0.6f);
            setEntry(b, SpotShutter, Closed, 1.0f);
        }
        // Values near the middle, so that a relative scene moves them too.
        Table scene;
        CDmxFixtureData &s = scene.at(fixture.get());
        s.setBeamDimmer(0.6f, 0);
        QVexColor red;
        red.setComponent(QVexColor::Red, 0.6f);
        s.setBeamColor(red, 0);
        setEntry(s, SpotFrost, FrostRange, 0.7f);

        // One tick in the order the result depends on: reset the table, lay the base over it,
        // merge the scene on top, then render. Without the reset a relative scene would add its
        // offset again each time.
        const auto tick = [&](Table &table, const Table &under, const Table &over) {
            resetFixtureDataHash(table.hash);
            mergeFixtureDataHash(table.hash, under.hash);
            if (kind == QLatin1String("absolute"))
                mergeFixtureDataHash(table.hash, over.hash);
            else if (kind == QLatin1String("fade"))
                fadeMergeFixtureDataHash(table.hash, over.hash, 0.4f);
            else
                relativeMergeFixtureDataHash(table.hash, over.hash);
            CDmxBufferSet out(1);
            table.hash.value(fixture.get())->render(out);
            return out.buffers[0];
        };
        Table table;
        tick(table, base, scene);
        // Taken from the second tick, when the table's records exist and whatever is kept between
        // ticks has been built. The edit then meets that state.
        const QByteArray before = tick(table, base, scene);

        if (edit == QLatin1String("level")) {
            // s refers to the record inside the scene table, so this and the edits below change it
            // in place; the merge sees the same record address as before.
            s.channelValueAt(SpotFrost).level = 0.9f;
        } else if (edit == QLatin1String("preset")) {
            setEntry(s, SpotFrost, SoftRange, 0.7f);
        } else if (edit == QLatin1String("unset")) {
            // The scene then says nothing about frost, and the base's 0.6 has to show through
            // again instead of the value last merged.
            s.turnOffChannel(SpotFrost);
        } else if (edit == QLatin1String("set")) {
            setEntry(s, SpotShutter, Open, 1.0f);
        } else if (edit == QLatin1String("colour")) {
            QVexColor blue;
            blue.setComponent(QVexColor::Blue, 0.8f);
            s.setBeamColor(blue, 0);
        } else if (edit == QLatin1String("dimmer")) {
            s.setBeamDimmer(0.9f, 0);
        } else if (edit == QLatin1String("fade flag")) {
            fixture->channelAt(SpotFrost)->setFade(false);
        } else if (edit == QLatin1String("address")) {
            // The values stay the same and just their place in the output moves, so this row tests
            // what rendering may keep of the fixture.
            fixture->setAddress(CDmxAddr(quint16(200), 1));
        }
        const QByteArray after = tick(table, base, scene);

        Table freshBase;
        // Copies under the same fixture, at new addresses, so nothing kept for the edited records
        // can be mistaken for theirs. The new tables own them.
        freshBase.hash.insert(fixture.get(), new CDmxFixtureData(*base.hash.value(fixture.get())));
        Table freshScene;
        freshScene.hash.insert(fixture.get(), new CDmxFixtureData(s));
        // A table's first tick copies what it finds; the engine's own runs
        // reset from then on, as the edited one does.
        Table fresh;
        tick(fresh, freshBase, freshScene);
        const QByteArray expected = tick(fresh, freshBase, freshScene);

        QCOMPARE(after, expected);
        // The records are compared as well as the bytes, because rendering to bytes rounds the
        // levels and could hide a small difference.
        QVERIFY(fixtureDataEqual(table.hash, fresh.hash, 0.0f));
        QCOMPARE(after != before, bytesChange);
    }

    // --- the reset and the first merge in one walk ------------------------------

    // Tables written as their fixtures in order: a letter a record, an
    // upper-case letter a slot without one.
    void resetAndMergeIsResetThenMerge_data()
    {
        // The order of the letters matters, since fixtures are inserted in that order and a walk
        // through both tables at once may rely on meeting the same keys together.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("source");
        QTest::newRow("same fixtures, same order") << "abc" << "abc";
        QTest::newRow("the source in another order") << "abc" << "cab";
        QTest::newRow("a fixture the table lacks") << "ab" << "abc";
        QTest::newRow("fixtures the source lacks") << "abc" << "b";
        QTest::newRow("the table's slot without a record") << "aB" << "ab";
        QTest::newRow("the source's slot without a record") << "ab" << "aB";
        QTest::newRow("an empty source") << "ab" << "";
        QTest::newRow("an empty table") << "" << "ba";
    }
    void resetAndMergeIsResetThenMerge()
    {
        QFETCH(QString, table);
        QFETCH(QString, source);
        std::vector<std::unique_ptr<CDmxFixture>> fixtures;
        for (int i = 0; i < 3; ++i)
            fixtures.push_back(makeFixture(QStringLiteral("Spot"), 1 + 20 * i));
        const auto fill = [&](Table &t, const QString &layout, float base) {
            for (const QChar c : layout) {
                // 'a' to 'c' select fixtures 0 to 2 in either case, so a layout must not use other
                // letters.
                CFixture *fixture = fixtures[size_t(c.toLower().unicode() - 'a')].get();
                if (c.isUpper()) {
                    // Inserted directly, because at() would create a record for the null slot.
                    t.hash.insert(fixture, nullptr);
                    continue;
                }
                CDmxFixtureData &d = t.at(fixture);
                // Gives each fixture and each table its own value: the table's a, b, c get 0.2,
                // 0.3, 0.4 and the scene's 0.5, 0.6, 0.7. A record merged with the wrong partner
                // therefore shows.
                const float v = base + 0.1f * float(c.unicode() - 'a');
                d.setBeamDimmer(v, 0);
                d.setBeamPosition(QPointF(v, 1.0 - v), 0);
                QVexColor colour;
                colour.setComponent(QVexColor::Red, v);
                d.setBeamColor(colour, 0);
                setEntry(d, SpotFrost, FrostRange, v);
                setEntry(d, SpotShutter, Open, 1.0f);
            }
        };
        Table fused;
        Table expected;
        Table scene;
        fill(fused, table, 0.2f);
        fill(expected, table, 0.2f);
        fill(scene, source, 0.5f);

        // The two separate calls define the right answer; the fused call is then run on an equal
        // table with records of its own.
        resetFixtureDataHash(expected.hash);
        mergeFixtureDataHash(expected.hash, scene.hash);
        resetAndMergeFixtureDataHash(fused.hash, scene.hash);

        // keys() gives lists, so the tables must agree in iteration order and not just in which
        // fixtures they hold.
        QCOMPARE(fused.hash.keys(), expected.hash.keys());
        for (CFixture *fixture : expected.hash.keys()) {
            const CDmxFixtureData *want = expected.hash.value(fixture);
            const CDmxFixtureData *got = fused.hash.value(fixture);
            // Null slots count too: the fused call must fill or leave a slot without a record just
            // as the two calls do.
            QCOMPARE(got != nullptr, want != nullptr);
            if (!want)
                continue;
            // A record added from the scene must be a copy, as both tables free what they hold.
            QVERIFY(got != scene.hash.value(fixture));
            QCOMPARE(got->channelCount(), want->channelCount());
            for (int c = 0; c < want->channelCount(); ++c) {
                QCOMPARE(got->channelValueAt(c).preset, want->channelValueAt(c).preset);
                QCOMPARE(got->channelValueAt(c).level, want->channelValueAt(c).level);
            }
            const SBeamState &g = got->beamState(0);
            const SBeamState &w = want->beamState(0);
            QVERIFY(g.color == w.color);
            QCOMPARE(g.dimmer, w.dimmer);
            QCOMPARE(g.pan, w.pan);
            QCOMPARE(g.tilt, w.tilt);
            QCOMPARE(g.iris, w.iris);
            QCOMPARE(g.shutter, w.shutter);
        }
    }

    // --- snapshots ----------------------------------------------------------

    // A snapshot gives every record back the bytes it held when taken,
    // whatever was written since, as long as the table holds the same
    // records with the same sizes; otherwise it says so.
    void snapshotGivesTheValuesBack_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("restored");
        QTest::newRow("nothing") << "" << true;
        QTest::newRow("values written over") << "values" << true;
        QTest::newRow("a record added") << "added" << false;
        QTest::newRow("a record removed") << "removed" << false;
        QTest::newRow("a record of other sizes") << "resized" << false;
        QTest::newRow("never taken") << "untaken" << false;
    }
    void snapshotGivesTheValuesBack()
    {
        QFETCH(QString, change);
        QFETCH(bool, restored);
        std::vector<std::unique_ptr<CDmxFixture>> fixtures;
        for (int i = 0; i < 3; ++i)
            fixtures.push_back(makeFixture(QStringLiteral("Spot"), 1 + 20 * i));
        // A record of another size beside the three Spot records, so the snapshot has to deal with
        // mixed sizes in one table.
        auto two = makeFixture(QStringLiteral("TwoBeam"), 80);
        Table table;
        Table scene;
        for (int i = 0; i < 3; ++i) {
            CDmxFixtureData &d = scene.at(fixtures[size_t(i)].get());
            d.setBeamDimmer(0.3f + 0.2f * float(i), 0);
            QVexColor colour;
            colour.setComponent(QVexColor::Green, 0.1f * float(i + 1));
            d.setBeamColor(colour, 0);
            setEntry(d, SpotFrost, FrostRange, 0.25f);
        }
        table.at(two.get());
        // Adds copies of the three scene records to the table and resets the TwoBeam record, which
        // the scene lacks, so four records are held when the snapshot is taken.
        resetAndMergeFixtureDataHash(table.hash, scene.hash);
        // Joins the raw memory of the entries and beam states of all records in iteration order.
        // Equality then covers each field without naming it, but the order is comparable only
        // while the hash keeps the same keys.
        const auto bytesOf = [](const FixtureDataHash &hash) {
            QByteArray bytes;
            for (const CDmxFixtureData *d : hash) {
                bytes.append(reinterpret_cast<const char *>(d->channelValues()),
                             int(sizeof(SChannelValue)) * d->channelCount());
                bytes.append(reinterpret_cast<const char *>(d->beamStates()),
                             int(sizeof(SBeamState)) * d->beamCount());
            }
            return bytes;
        };
        const QByteArray taken = bytesOf(table.hash);
        FixtureDataSnapshot snapshot;
        if (change != QLatin1String("untaken"))
            snapshot.take(table.hash);
        QCOMPARE(snapshot.isEmpty(), change == QLatin1String("untaken"));

        // Written over as the next tick's merges would.
        for (CDmxFixtureData *d : qAsConst(table.hash)) {
            // Index -1 writes all beams, so the TwoBeam record is changed in both of its beams.
            d->setBeamDimmer(0.9f, -1);
            d->setBeamRed(0.7f, -1);
        }
        auto extra = makeFixture(QStringLiteral("Spot"), 100);
        if (change == QLatin1String("added"))
            table.at(extra.get());
        else if (change == QLatin1String("removed"))
            delete table.hash.take(fixtures[1].get());
        else if (change == QLatin1String("resized"))
            table.hash.value(fixtures[2].get())->setFixture(two.get());
        const QByteArray written = bytesOf(table.hash);
        // Makes sure something was really written over; otherwise a restore that does nothing
        // would pass.
        QVERIFY(written != taken);

        QCOMPARE(snapshot.restore(table.hash), restored);
        // The contents are checked only after a successful restore; a refused one is held to its
        // return value alone.
        if (restored)
            QCOMPARE(bytesOf(table.hash), taken);
        snapshot.clear();
        QVERIFY(snapshot.isEmpty());
        // After clear() the snapshot is as if never taken, and restore has to refuse even though
        // the table has not changed since.
        QVERIFY(!snapshot.restore(table.hash));
    }

    // --- records of other sizes ----------------------------------------------

    // A record loaded for another mode, or with no fixture, must neither be
    // read past its end nor spoil the destination.
    void recordsOfOtherSizes_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char *op : {"absolute", "relative", "fade", "phased"})
            QTest::newRow(op) << QString::fromLatin1(op);
    }
    void recordsOfOtherSizes()
    {
        QFETCH(QString, operation);
        auto spot = makeFixture(QStringLiteral("Spot"));
        auto two = makeFixture(QStringLiteral("TwoBeam"), 40);
        Table table;
        CDmxFixtureData &d = table.at(two.get());
        // Beam 1 and the zoom entry get values that the source cannot speak for, so a read past
        // its single beam would show as a change.
        d.beamState(1).dimmer = 0.3f;
        setEntry(d, TwoZoom2, 0, 0.4f);

        // A shorter source: one beam, 13 entries, for the two-beam fixture.
        CDmxFixtureData shortSource(spot.get());
        shortSource.beamState(0).dimmer = 0.9f;
        Table scene;
        // Filed under the TwoBeam fixture although the record was made for Spot: it has fewer
        // beams than the destination but more entries, so neither count may be taken from the
        // other side.
        scene.hash.insert(two.get(), new CDmxFixtureData(shortSource));
        // A record without a fixture has no channels. It is used in both roles: as a source it
        // must change nothing, and as a destination it must not grow.
        CDmxFixtureData empty;

        if (operation == QLatin1String("absolute")) {
            mergeFixtureData(d, shortSource);
            mergeFixtureData(d, empty);
            mergeFixtureData(empty, d);
        } else if (operation == QLatin1String("relative")) {
            relativeMergeFixtureData(d, shortSource);
            relativeMergeFixtureData(d, empty);
            relativeMergeFixtureData(empty, d);
        } else if (operation == QLatin1String("fade")) {
            // Ratio 1 is the strongest case, as each value the scene does have is taken over in
            // full.
            fadeMergeFixtureDataHash(table.hash, scene.hash, 1.0f);
        } else {
            CFixtureBeamSelections selection(two->beams());
            phasedFadeMergeFixtureDataHash(table.hash, scene.hash, selection, 1.0f, 1.0f, 0.0f);
        }
        // The destination must keep the sizes of its own fixture, whatever the source's were.
        QCOMPARE(d.channelCount(), two->channelCount());
        QCOMPARE(d.beamCount(), 2);
        // Beam 1 and the zoom have no counterpart in the source.
        QCOMPARE(d.beamState(1).dimmer, 0.3f);
        QCOMPARE(d.channelValueAt(TwoZoom2).level, 0.4f);
        QCOMPARE(empty.channelCount(), 0);
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a .cpp file;
// without it the meta-object code would not be linked in.
ZEN_TEST_MAIN(TestCDmxFixtureDataMerge)
#include "tst_CDmxFixtureDataMerge.moc"
