/*
 * Runs feature actions against a small patched show and checks what they write, what they report
 * as feedback and what they save. A test builds a rig, wraps an action around a target of beams
 * plus a channel, preset or index, and calls perform() with an event and OSC settings. The action
 * reaches its data through the host, whose live or edit table the test then reads back. The host
 * also notes turn-off calls and the holder of the engine lock, so the tests can check the way a
 * change took as well as its result. Targets are also written to XML and read back, or loaded from
 * a data file.
 */
#include <QtTest>

#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFixtureBeam.h"
#include "CFixtureBeamSelections.h"
#include "CSceneLive.h"
#include "CShowLive.h"
#include "CTriggerActionFeature.h"
#include "CTriggerHost.h"
#include "CTriggerSettings.h"
#include "QTimerLocker.h"
#include "QVexUndoCommand.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "TriggerTestSupport.h"
#include "ZenTestMain.h"

#include <QUndoStack>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

namespace {

// FeatureSpot channels: 0 pan (coarse), 1 pan fine, 2 dimmer, 3 red,
// 4 green, 5 blue, 6 gobo (Open 0-9, Stars 10-19, Dots 20-29), 7 shutter.
enum SpotChannel { PanCoarse = 0, PanFine = 1, Dimmer = 2, Red = 3, Gobo = 6 };

// Fixed, so that targetForms() can spell out the XML it expects. Their order is that of
// Rig::spots: beam(i) belongs to the fixture with spotUuid[i].
const char *const spotUuid[] = {"a1f0c6d2-0000-4000-8000-000000000001", "a1f0c6d2-0000-4000-8000-000000000002",
                                "a1f0c6d2-0000-4000-8000-000000000003"};
const char *const barUuid = "a1f0c6d2-0000-4000-8000-0000000000b0";

// The favourite colours besides the edit tables; notes what reaches the
// host.
class FeatureHost : public EditTablesHost
{
public:
    // Action 259 picks from this list by the index of its target, so the order in which a test
    // fills it matters.
    QList<QVexColor> favoriteColors() const override { return favorites; }

    // Notes who holds the engine lock at the moment the action asks for a record it may change,
    // then lets the base class do the work.
    CDmxFixtureData *fixtureDataForEdit(CFixtureBeam *beam, bool create) override
    {
        // Lookups that don't create are not noted, which keeps the count in
        // performHoldsEngineLock() at one entry per changed fixture.
        if (create)
            lockHolders << QByteArray(QTimerLocker::holder());
        return EditTablesHost::fixtureDataForEdit(beam, create);
    }
    void changeFixtureData(const FixtureDataHash &changes) override
    {
        // The name is copied into a byte array, so it can still be compared after the lock has
        // been released. With no holder the entry would be empty and fail the comparison.
        lockHolders << QByteArray(QTimerLocker::holder());
        EditTablesHost::changeFixtureData(changes);
    }
    // Noted and passed on, so a test can tell that the action left the turning off to the host
    // instead of changing the values itself.
    void turnOffPreset(const QList<CFixtureBeam *> &beams, CFPXPreset *preset) override
    {
        calls << QStringLiteral("turnOffPreset");
        EditTablesHost::turnOffPreset(beams, preset);
    }
    void turnOffChannel(const QList<CFixtureBeam *> &beams, CFPXChannel *channel) override
    {
        calls << QStringLiteral("turnOffChannel");
        EditTablesHost::turnOffChannel(beams, channel);
    }
    // Only noted: unlike the two above, nothing is passed on to the base class and no colour
    // changes.
    void turnOffColor() override { calls << QStringLiteral("turnOffColor"); }

    QList<QVexColor> favorites;
    // One entry per creating lookup and one per hand-over of changes, in the order they happen.
    QList<QByteArray> lockHolders;
    QStringList calls;
};

// Three one-beam spots and an RGB bar without dimmer, patched in a show.
struct Rig
{
    // Loads both profiles, then patches the fixtures. The spots start at addresses 1, 21 and 41
    // and have eight channels each, so their ranges don't overlap; the bar sits at 100 and leaves
    // 200 free for the lamp of sixteenBitPresets().
    Rig()
        : spotProfile(QStringLiteral(ZEN_TEST_DATA "/FeatureSpot.xml"), false)
        , barProfile(QStringLiteral(ZEN_TEST_DATA "/FeatureRgb.xml"), false)
    {
        for (int i = 0; i < 3; ++i) {
            auto *spot = new CDmxFixture(&spotProfile);
            spot->setUuid(QString::fromLatin1(spotUuid[i]));
            spot->setAddress(CDmxAddr(quint16(1 + 20 * i), 1));
            show.AddFixture(spot);
            spots.append(spot);
        }
        bar = new CDmxFixture(&barProfile);
        bar->setUuid(QString::fromLatin1(barUuid));
        bar->setAddress(CDmxAddr(100, 1));
        show.AddFixture(bar);
    }

    CFixtureBeam *beam(int i) const { return spots.at(i)->beamAt(0); }
    QList<CFixtureBeam *> allSpots() const { return {beam(0), beam(1), beam(2)}; }
    // A channel of the profile, not of one fixture: the three spots share it, so one channel
    // pointer can serve a target with beams of all three.
    CFPXChannel *channel(int c) const { return spotProfile.channelAt(c); }
    // Counted from 0 in channel order: 0 is Open, 1 is Stars, 2 is Dots.
    CFPXPreset *gobo(int n) const { return channel(Gobo)->findPreset(n); }
    // Gives a record to write to even on a fresh rig, where the live table is empty. A test that
    // wants to know whether the action itself made a record has to look at host.live instead, as
    // colorFaderOpensDimmer() does.
    CDmxFixtureData *live(int i) { return CShow::GetFixtureData(host.live, spots.at(i)); }

    // Declared before the show because members are destroyed in reverse order: the fixtures were
    // built with pointers to these profiles, which therefore have to go last.
    CFPXFixture spotProfile;
    CFPXFixture barProfile;
    CShowLive show;
    QList<CDmxFixture *> spots;
    CDmxFixture *bar = nullptr;
    FeatureHost host;
};

// The caller owns the result; the tests put it straight into a unique_ptr.
CTriggerActionFeature *action(int code, const CTriggerTarget &target)
{
    auto *a = new CTriggerActionFeature(code);
    a->setTarget(target);
    return a;
}

// Reads the first ACTION of a text into a fresh action.
std::unique_ptr<CTriggerActionFeature> loaded(const QString &xml)
{
    QXmlStreamReader r(xml);
    // Leaves the reader on the start element, where load() expects it. Without an ACTION in the
    // text the loop ends at the end of the document or at a parse error.
    while (!r.atEnd() && !(r.isStartElement() && r.name() == QLatin1String("ACTION")))
        r.readNext();
    // Created with code 0 as a placeholder; the real code comes from the file, which targetForms()
    // checks by expecting 223 afterwards.
    auto a = std::make_unique<CTriggerActionFeature>(0);
    a->load(r);
    return a;
}

// PairLamp channels: 0/1 a 16-bit pair whose one preset runs in reverse,
// 2/3 a pair with the presets Near (0-127) and Far (128-255).
enum PairChannel { ZoomCoarse = 0, ZoomFine = 1, FocusCoarse = 2, FocusFine = 3 };

// A pair's 16-bit value from the stored entry of its fine half, rounded.
int pairWord(const CDmxFixtureData *record, int fine)
{
    // The whole 16-bit position is kept as a level in the entry of the fine channel, so that entry
    // alone is enough to work the word out.
    const SChannelValue &entry = record->channelValueAt(fine);
    const CFPXPreset *p = entry.preset;
    // -1 stands for no value and can't be mistaken for a word, which lies between 0 and 65535.
    if (!p || entry.level < 0.0f)
        return -1;
    const double start = p->dmxStart() * 256.0;
    // The preset's ends are coarse bytes, so its range runs from start with fine 0 to end with
    // fine 255. Near (0-127) covers 0 to 32767 and Far (128-255) covers 32768 to 65535; both spans
    // are 32767.
    const double span = p->dmxEnd() * 256.0 + 255.0 - start;
    // A preset whose parameter runs downwards stores its level the other way round. On the
    // reversed pair 0x1234 is 4660 of 65535, stored as about 0.929 and turned back here into
    // 0.071.
    const double level = p->paramMax() < p->paramMin() ? 1.0 - entry.level : entry.level;
    // Rounded, because a float level may come out just below the whole number, and cutting it off
    // would turn 0x1200 into 0x11FF.
    return int(std::lround(span * level + start));
}

} // namespace

// Each test that performs an action builds its own rig, so values don't carry over from one to the
// next. The undo stack is not part of the rig; the test that uses it has to empty it.
class TestTriggerActionFeature : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this once before the first test. An existing builder is kept.
    void initTestCase()
    {
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
    }

    // The fader's byte on an 8-bit channel, worked out by hand from the
    // rule: lo = ⌊255·min⌋, hi = ⌊255·max⌋, c = v·255.
    void faderByte_data()
    {
        QTest::addColumn<int>("cMode");
        QTest::addColumn<int>("sMode");
        QTest::addColumn<bool>("flash");
        QTest::addColumn<bool>("loop");
        QTest::addColumn<float>("min");
        QTest::addColumn<float>("max");
        QTest::addColumn<int>("start"); // -1: no data yet
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("expected"); // -1: nothing written

        const int B = ControlModeButton, A = ControlModeAbsolute, I = ControlModeIncremental;
        const int T = ButtonModeToggle, V = ButtonModeValue;
        // c = 0.5 · 255 = 127.5 is cut off to 127, not rounded to 128. The start of -1 leaves the
        // live table without a record, so the action has to cope with a fixture that has no data.
        QTest::newRow("absolute 0.5") << A << T << false << false << 0.0f << 1.0f << -1 << 0.5 << 1 << true << 127;
        // 250 + 10 = 260 lies above hi = 255 and stops there.
        QTest::newRow("+10 from 250 stops") << I << T << false << false << 0.0f << 1.0f << 250 << 10 / 255.0 << 1 << true << 255;
        // The same 260 with looping on jumps to the other end, lo = ⌊255 · 0.2⌋ = 51, and not to
        // 260 - 255.
        QTest::newRow("+10 from 250 loops") << I << T << false << true << 0.2f << 1.0f << 250 << 10 / 255.0 << 1 << true << 51;
        // 5 - 10 = -5 falls below lo = 0 and comes round to hi = ⌊255 · 0.8⌋ = 204.
        QTest::newRow("-10 from 5 loops") << I << T << false << true << 0.0f << 0.8f << 5 << -10 / 255.0 << 1 << true << 204;
        // Without looping the -5 is held at lo = ⌊255 · 0.1⌋ = ⌊25.5⌋ = 25, so a step down can end
        // above the byte it began at.
        QTest::newRow("-10 from 5 bounded") << I << T << false << false << 0.1f << 0.8f << 5 << -10 / 255.0 << 1 << true << 25;
        // In value mode the press gives hi and the release below gives lo; neither the 100 held
        // before nor the event's value of 0.0 plays a part.
        QTest::newRow("value press") << B << V << false << false << 0.0f << 0.8f << 100 << 0.0 << 1 << true << 204;
        QTest::newRow("value release") << B << V << false << false << 0.0f << 0.8f << 100 << 0.0 << 0 << true << 0;
        // The toggle decides by the byte already there: 10 lies below lo = 25 and goes to 255,
        // while 200 in the next row goes back to 25.
        QTest::newRow("toggle low to max") << B << T << false << false << 0.1f << 1.0f << 10 << 0.0 << 1 << true << 255;
        QTest::newRow("toggle high to min") << B << T << false << false << 0.1f << 1.0f << 200 << 0.0 << 1 << true << 25;
        // A plain toggle acts on the press alone: the release returns false and the 200 stays.
        // With flash set, as in the next row, the release is accepted and writes lo = 51.
        QTest::newRow("toggle refuses off") << B << T << false << false << 0.0f << 1.0f << 200 << 0.0 << 0 << false << 200;
        QTest::newRow("flash release") << B << T << true << false << 0.2f << 1.0f << 200 << 0.0 << 0 << true << 51;
    }
    void faderByte()
    {
        QFETCH(int, cMode);
        QFETCH(int, sMode);
        QFETCH(bool, flash);
        QFETCH(bool, loop);
        QFETCH(float, min);
        QFETCH(float, max);
        QFETCH(int, start);
        QFETCH(double, value);
        QFETCH(int, state);
        QFETCH(bool, result);
        QFETCH(int, expected);

        Rig rig;
        // Touching rig.live() would already make a record, so it is skipped when the row wants
        // none.
        if (start >= 0)
            rig.live(0)->setChannelDmx(Dimmer, quint8(start));
        std::unique_ptr<CTriggerActionFeature> fader(action(210, CTriggerTarget::fromChannel({rig.beam(0)}, rig.channel(Dimmer))));
        CTriggerSettingsOSC s = oscSettings(cMode, sMode, flash, min, max, loop);
        QCOMPARE(fader->perform(FixedEvent(value, TriggerState(state)), s), result);
        QCOMPARE(int(rig.live(0)->channelDmxValue(Dimmer)), expected);
    }

    // A colour channel moved on a fixture without a dimmer channel opens the
    // beam's dimmer; a fixture with one keeps its dimmer unset.
    void colorFaderOpensDimmer()
    {
        Rig rig;
        CTriggerSettingsOSC s = oscSettings(ControlModeAbsolute);
        std::unique_ptr<CTriggerActionFeature> onBar(
            action(210, CTriggerTarget::fromChannel({rig.bar->beamAt(0)}, rig.barProfile.channelAt(0))));
        QVERIFY(onBar->perform(FixedEvent(0.5, TriggerStateOn), s));
        // Looked up without creating, so the check below proves that the action made the record
        // itself.
        const CDmxFixtureData *bar = rig.host.live.value(rig.bar);
        QVERIFY(bar);
        // The dimmer opens fully although the fader stands at 0.5; only the colour channel follows
        // the fader, to byte 127.
        QCOMPARE(bar->beamState(0).dimmer, 1.0f);
        QCOMPARE(int(bar->channelDmxValue(0)), 127);

        std::unique_ptr<CTriggerActionFeature> onSpot(action(210, CTriggerTarget::fromChannel({rig.beam(0)}, rig.channel(Red))));
        QVERIFY(onSpot->perform(FixedEvent(0.5, TriggerStateOn), s));
        QVERIFY(rig.live(0)->isDimmerUnset(0));
    }

    // On a 16-bit pair only the moved half's byte changes, also for stored
    // values whose float level cut off to the byte below would lose one.
    void sixteenBitHalves_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("coarse");
        QTest::addColumn<int>("fine");
        QTest::addColumn<int>("byte");
        QTest::addColumn<int>("expectedCoarse");
        QTest::addColumn<int>("expectedFine");
        QTest::newRow("coarse") << int(PanCoarse) << 0x12 << 0x34 << 0x80 << 0x80 << 0x34;
        // The word 0x1200 is the delicate one: a value that comes out one short reads as 0x11FF,
        // and the fine byte to be kept would turn from 0x00 into 0xFF.
        QTest::newRow("coarse keeps 0x00") << int(PanCoarse) << 0x12 << 0x00 << 0x40 << 0x40 << 0x00;
        QTest::newRow("fine") << int(PanFine) << 0x12 << 0x34 << 0x80 << 0x12 << 0x80;
        // Here the same slip would hit the coarse byte, 0x12 becoming 0x11, although only the fine
        // fader moved.
        QTest::newRow("fine keeps coarse") << int(PanFine) << 0x12 << 0x00 << 0x01 << 0x12 << 0x01;
    }
    void sixteenBitHalves()
    {
        QFETCH(int, channel);
        QFETCH(int, coarse);
        QFETCH(int, fine);
        QFETCH(int, byte);
        QFETCH(int, expectedCoarse);
        QFETCH(int, expectedFine);
        Rig rig;
        rig.live(0)->setChannelDmx(PanCoarse, quint8(coarse));
        rig.live(0)->setChannelDmx(PanFine, quint8(fine));
        // Checks the starting point first, so that a fault in storing the pair isn't blamed on the
        // action.
        QCOMPARE(int(rig.live(0)->channelDmxValue(PanCoarse)), coarse);
        QCOMPARE(int(rig.live(0)->channelDmxValue(PanFine)), fine);

        std::unique_ptr<CTriggerActionFeature> fader(action(210, CTriggerTarget::fromChannel({rig.beam(0)}, rig.channel(channel))));
        CTriggerSettingsOSC s = oscSettings(ControlModeAbsolute);
        QVERIFY(fader->perform(FixedEvent(byte / 255.0, TriggerStateOn), s));
        QCOMPARE(int(rig.live(0)->channelDmxValue(PanCoarse)), expectedCoarse);
        QCOMPARE(int(rig.live(0)->channelDmxValue(PanFine)), expectedFine);

        // An increment of one byte moves only this half too.
        s = oscSettings(ControlModeIncremental);
        // Goes on from the bytes the absolute move left behind. In the first row 0x80 0x34 becomes
        // 0x81 0x34.
        QVERIFY(fader->perform(FixedEvent(1 / 255.0, TriggerStateOn), s));
        QCOMPARE(int(rig.live(0)->channelDmxValue(PanCoarse)), expectedCoarse + (channel == PanCoarse ? 1 : 0));
        QCOMPARE(int(rig.live(0)->channelDmxValue(PanFine)), expectedFine + (channel == PanFine ? 1 : 0));
    }

    // A step of one byte on a half of a 16-bit pair reads both bytes as the
    // pair's preset gives them (its own range and direction) and keeps the
    // other half's byte, also where the coarse byte moves to another preset.
    void sixteenBitPresets_data()
    {
        QTest::addColumn<int>("channel");
        QTest::addColumn<int>("coarse");
        QTest::addColumn<int>("fine");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("expectedCoarse");
        QTest::addColumn<int>("expectedFine");
        // On the reversed pair the bytes still count upwards, 0x1234 to 0x1334, while the stored
        // level goes down.
        QTest::newRow("reversed, coarse") << int(ZoomCoarse) << 0x12 << 0x34 << 1 << 0x13 << 0x34;
        QTest::newRow("reversed, fine") << int(ZoomFine) << 0x12 << 0x34 << 1 << 0x12 << 0x35;
        QTest::newRow("reversed, fine of 0x1200") << int(ZoomFine) << 0x12 << 0x00 << 1 << 0x12 << 0x01;
        QTest::newRow("reversed, coarse keeps 0xbf") << int(ZoomCoarse) << 0x7E << 0xBF << 1 << 0x7F << 0xBF;
        QTest::newRow("lower preset, coarse") << int(FocusCoarse) << 0x12 << 0x34 << 1 << 0x13 << 0x34;
        QTest::newRow("lower preset, fine") << int(FocusFine) << 0x12 << 0x34 << 1 << 0x12 << 0x35;
        QTest::newRow("upper preset, fine") << int(FocusFine) << 0x90 << 0x00 << 1 << 0x90 << 0x01;
        // 0x7F34 lies in Near and 0x8034 in Far. The level has to be worked out anew for the range
        // of Far, where 0x34 is 52 of 32767; the level of Near, close to 1, would end up near the
        // top of Far.
        QTest::newRow("coarse up into the upper preset") << int(FocusCoarse) << 0x7F << 0x34 << 1 << 0x80 << 0x34;
        QTest::newRow("coarse down into the lower preset") << int(FocusCoarse) << 0x80 << 0x34 << -1 << 0x7F << 0x34;
    }
    void sixteenBitPresets()
    {
        QFETCH(int, channel);
        QFETCH(int, coarse);
        QFETCH(int, fine);
        QFETCH(int, step);
        QFETCH(int, expectedCoarse);
        QFETCH(int, expectedFine);
        // Declared before the rig so that it is destroyed after it: the lamp added to the rig's
        // show was built with a pointer to this profile.
        CFPXFixture profile(QStringLiteral(ZEN_TEST_DATA "/PairLamp.xml"), false);
        QCOMPARE(profile.channelCount(), 4);
        Rig rig;
        auto *lamp = new CDmxFixture(&profile);
        lamp->setAddress(CDmxAddr(200, 1));
        rig.show.AddFixture(lamp);
        // Channels 0 and 1 give 1, channels 2 and 3 give 3. The coarse half is the channel just
        // before, whichever half the row moves.
        const int fineOf = channel < FocusCoarse ? ZoomFine : FocusFine;
        CDmxFixtureData *record = CShow::GetFixtureData(rig.host.live, lamp);
        record->setChannelDmx(fineOf - 1, quint8(coarse));
        record->setChannelDmx(fineOf, quint8(fine));
        // Confirms that the pair was stored as meant before the step, for 0x12 and 0x34 as 18 ·
        // 256 + 52 = 4660.
        QCOMPARE(pairWord(record, fineOf), coarse * 256 + fine);

        std::unique_ptr<CTriggerActionFeature> fader(
            action(210, CTriggerTarget::fromChannel({lamp->beamAt(0)}, profile.channelAt(channel))));
        CTriggerSettingsOSC s = oscSettings(ControlModeIncremental);
        QVERIFY(fader->perform(FixedEvent(step / 255.0, TriggerStateOn), s));
        // Fetched again, so that the checks read the record the table holds after the change and
        // not the one from before it.
        record = rig.host.live.value(lamp);
        QCOMPARE(pairWord(record, fineOf), expectedCoarse * 256 + expectedFine);
        // The coarse byte is checked a second time as the channel puts it out, since pairWord()
        // looks only at the entry of the fine half.
        QCOMPARE(int(record->channelDmxValue(fineOf - 1)), expectedCoarse);
    }

    // The favourite-colour action on the beams of its target keeps them
    // through the file: read back, it still colours every one of them.
    void favoriteColorThroughFile()
    {
        Rig rig;
        rig.host.favorites = {QVexColor::fromGlobalColor(Qt::red), QVexColor::fromGlobalColor(Qt::green),
                              QVexColor::fromGlobalColor(Qt::blue)};
        // Index 2 is the third favourite, blue, which the last check looks for on each spot.
        CTriggerTarget target = CTriggerTarget::fromIndex(2, CTriggerTarget::Feature);
        target.beams = rig.allSpots();
        std::unique_ptr<CTriggerActionFeature> saved(action(259, target));
        std::unique_ptr<CTriggerActionFeature> read = loaded(savedXml(*saved));
        QCOMPARE(read->getTarget().index, 2);
        // The beams are compared as pointers and in order, so reading has to find the rig's own
        // beams again from what the file says about them.
        QCOMPARE(read->getTarget().beams, rig.allSpots());

        CTriggerSettingsOSC s = oscSettings(ControlModeButton);
        QVERIFY(read->perform(FixedEvent(1.0, TriggerStateOn), s));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(rig.live(i)->beamState(0).color.toQColor(), QColor(Qt::blue));
    }

    // Feedback of 210: the preset's DMX value for the common level, scaled;
    // no value when the levels differ; 0 when a beam holds no preset.
    void faderFeedback()
    {
        Rig rig;
        std::unique_ptr<CTriggerActionFeature> gobo(action(210, CTriggerTarget::fromChannel(rig.allSpots(), rig.channel(Gobo))));
        CTriggerSettingsOSC s = oscSettings(ControlModeAbsolute);
        // No beam has data yet, which gives no value at all. That differs from the 0 further down,
        // where some beams hold a preset and one doesn't.
        QCOMPARE(gobo->currentValue(s), CTriggerAction::NoValue);
        for (int i = 0; i < 3; ++i)
            rig.live(i)->applyPresetLevel(rig.gobo(1), 0.5f);
        // Stars runs 10..19: (9 × 0.5 + 10) / 255.
        QCOMPARE(gobo->currentValue(s), float(14.5 / 255.0));
        s.invert = true;
        // Inverting turns the scaled value round, 1 - 14.5 / 255 or about 0.943. It doesn't swap
        // the ends of Stars.
        QCOMPARE(gobo->currentValue(s), float(1.0 - 14.5 / 255.0));
        s.invert = false;
        rig.live(2)->applyPresetLevel(rig.gobo(1), 0.25f);
        QCOMPARE(gobo->currentValue(s), CTriggerAction::NoValue);
        // Now the beams stand at 0.5, nothing and 0.25. The result is 0 and not NoValue, so a beam
        // without a preset counts for more than levels that differ.
        rig.live(1)->channelValueAt(Gobo) = SChannelValue();
        QCOMPARE(gobo->currentValue(s), 0.0f);

        // A 16-bit pair reports each half's own byte.
        rig.live(0)->setChannelDmx(PanCoarse, 0x12);
        rig.live(0)->setChannelDmx(PanFine, 0x34);
        std::unique_ptr<CTriggerActionFeature> coarse(action(210, CTriggerTarget::fromChannel({rig.beam(0)}, rig.channel(PanCoarse))));
        std::unique_ptr<CTriggerActionFeature> fine(action(210, CTriggerTarget::fromChannel({rig.beam(0)}, rig.channel(PanFine))));
        QCOMPARE(coarse->currentValue(s), float(0x12 / 255.0));
        QCOMPARE(fine->currentValue(s), float(0x34 / 255.0));
    }

    // 224 on the shared Red: feedback 1 only when every beam has red; the
    // toggle switches red on everywhere, then hands the turning off over.
    void sharedRedOnOff()
    {
        Rig rig;
        std::unique_ptr<CTriggerActionFeature> red(action(224, CTriggerTarget::fromPreset(rig.allSpots(), CFPXPreset::redPreset())));
        CTriggerSettingsOSC s = oscSettings(ControlModeButton);
        QCOMPARE(red->currentValue(s), CTriggerAction::NoValue);
        rig.live(0)->setBeamRed(0.4f, 0);
        rig.live(1)->setBeamRed(0.4f, 0);
        // Data without red: the third beam has a colour, so there is a value to report, but one
        // beam lacking red makes it 0.
        rig.live(2)->setBeamGreen(0.4f, 0);
        QCOMPARE(red->currentValue(s), 0.0f);

        // Red is only on for two of the three, so the press counts as switching on and also lifts
        // the two from 0.4 to full.
        QVERIFY(red->perform(FixedEvent(1, TriggerStateOn), s));
        QVERIFY(rig.host.calls.isEmpty());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(rig.live(i)->beamState(0).color.component(QVexColor::Red), 1.0f);
        QCOMPARE(red->currentValue(s), 1.0f);

        // The release is refused, as for a plain toggle. The next press finds red on every beam
        // and asks the host to turn it off, exactly once.
        QVERIFY(!red->perform(FixedEvent(1, TriggerStateOff), s));
        QVERIFY(red->perform(FixedEvent(1, TriggerStateOn), s));
        QCOMPARE(rig.host.calls, QStringList{QStringLiteral("turnOffPreset")});
    }

    // Activate next after the last preset is the first; previous before
    // the first is the last; DIMMER item 0 opens every dimmer.
    void boardPresetSteps()
    {
        Rig rig;
        rig.host.group = 3; // GOBO: item 0 is the gobo channel
        CTriggerTarget item = CTriggerTarget::fromIndex(0, CTriggerTarget::Feature);
        item.beams = {rig.beam(0)};
        std::unique_ptr<CTriggerActionFeature> next(action(228, item));
        std::unique_ptr<CTriggerActionFeature> previous(action(227, item));
        CTriggerSettingsOSC s = oscSettings(ControlModeButton);
        // Starts on Dots, the last of the three presets, so that one step forwards wraps to Open
        // and one step back returns to Dots.
        rig.live(0)->applyPresetLevel(rig.gobo(2), 0.0f);
        QVERIFY(next->perform(FixedEvent(1, TriggerStateOn), s));
        QCOMPARE(rig.live(0)->channelValueAt(Gobo).preset, rig.gobo(0));
        QVERIFY(previous->perform(FixedEvent(1, TriggerStateOn), s));
        QCOMPARE(rig.live(0)->channelValueAt(Gobo).preset, rig.gobo(2));
        // Stepped presets sit at their default: Dots' default is its start.
        QCOMPARE(rig.live(0)->channelDmxValue(Gobo), quint8(20));
        // An off event changes nothing.
        QVERIFY(next->perform(FixedEvent(1, TriggerStateOff), s));
        // The release returned true and still moved nothing; the toggle of 224 returns false for
        // it instead.
        QCOMPARE(rig.live(0)->channelValueAt(Gobo).preset, rig.gobo(2));

        rig.host.group = 0;
        item.beams = rig.allSpots();
        // The action keeps no board group of its own: the same object, given a new target and with
        // group 0 set on the host, now opens dimmers.
        next->setTarget(item);
        QVERIFY(next->perform(FixedEvent(1, TriggerStateOn), s));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(rig.live(i)->beamState(0).dimmer, 1.0f);
    }

    // The level is where the default lies within the preset's range, (default - start) / (end -
    // start), rounded to hundredths: (15 - 10) / (19 - 10) = 0.556 becomes 0.56, and 1 / 3 becomes
    // 0.33. A preset of a single value has a range of 0 to divide by and must give 0.
    void defaultLevel_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("dflt");
        QTest::addColumn<float>("level");
        QTest::newRow("full range at 255") << 0 << 255 << 255 << 1.0f;
        QTest::newRow("10..19 at 15") << 10 << 19 << 15 << 0.56f; // 55.6 → 56
        QTest::newRow("one point") << 7 << 7 << 7 << 0.0f;
        QTest::newRow("third") << 0 << 3 << 1 << 0.33f;
    }
    void defaultLevel()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, dflt);
        QFETCH(float, level);
        CFPXPreset p;
        p.setDmxStart(quint8(start));
        p.setDmxEnd(quint8(end));
        p.setDmxDefault(quint8(dflt));
        QCOMPARE(CTriggerActionFeature::defaultLevel(&p), level);
    }

    // Feature Color needs a touch colour; Feature Value needs a board
    // group other than FADER.
    void touchColorAndFaderBoard()
    {
        Rig rig;
        std::unique_ptr<CTriggerActionFeature> color(action(221, CTriggerTarget::fromBeams(rig.allSpots())));
        CTriggerSettingsOSC s = oscSettings(ControlModeAbsolute);
        QVERIFY(!color->perform(FixedEvent(1, TriggerStateOn), s));
        // Not even an empty record may be left behind by a refused action. The table is asked
        // directly, as rig.live() would add one.
        QVERIFY(rig.host.live.isEmpty());

        FakeTouchControl wheel(7, QStringLiteral("Wheel"));
        wheel.setColor(QColor(255, 0, 0));
        // The touch event brings the control along, and the colour is taken from there; the fixed
        // event above has none to offer.
        QVERIFY(color->perform(CTriggerEventTouch(&wheel, 1.0), s));
        for (int i = 0; i < 3; ++i) {
            const QColor c = rig.live(i)->beamColor(0).toQColor();
            QCOMPARE(c.red(), 255);
            QCOMPARE(c.green(), 0);
            QCOMPARE(c.blue(), 0);
        }

        CTriggerTarget item = CTriggerTarget::fromIndex(0, CTriggerTarget::Feature);
        item.beams = {rig.beam(0)};
        std::unique_ptr<CTriggerActionFeature> value(action(229, item));
        rig.live(0)->setBeamDimmer(0.25f, 0);
        rig.host.group = 0;
        QCOMPARE(value->currentValue(s), 0.25f);
        QVERIFY(value->perform(FixedEvent(0.75, TriggerStateOn), s));
        QCOMPARE(rig.live(0)->beamState(0).dimmer, 0.75f);
        // Both groups are refused without touching the data, so the final check still finds the
        // 0.75 and not the 0.5 sent here.
        for (int group : {7, -1}) {
            rig.host.group = group;
            QVERIFY(!value->perform(FixedEvent(0.5, TriggerStateOn), s));
            QCOMPARE(value->currentValue(s), CTriggerAction::NoValue);
        }
        QCOMPARE(rig.live(0)->beamState(0).dimmer, 0.75f);
    }

    // The action holds the engine lock from its first read of the edit
    // buffer to the hand-over of its changes.
    void performHoldsEngineLock()
    {
        Rig rig;
        std::unique_ptr<CTriggerActionFeature> fader(action(210, CTriggerTarget::fromChannel(rig.allSpots(), rig.channel(Dimmer))));
        CTriggerSettingsOSC s = oscSettings(ControlModeIncremental);
        QVERIFY(fader->perform(FixedEvent(0.1, TriggerStateOn), s));
        // Three creating lookups, one per spot, and a single hand-over for all of them. A
        // hand-over per beam would make it six.
        QCOMPARE(rig.host.lockHolders.size(), 4);
        for (const QByteArray &holder : rig.host.lockHolders)
            QCOMPARE(holder, QByteArray("CTriggerActionFeature::perform "));
        // The lock is released again by the time perform() returns.
        QCOMPARE(QTimerLocker::holder(), nullptr);
    }

    // In scene edit mode the action reads and changes the table of edit
    // mode, as one undoable step.
    void editModeChangeIsOneStep()
    {
        Rig rig;
        CSceneLive scene;
        rig.host.editMode = true;
        rig.host.edited = &scene;
        std::unique_ptr<CTriggerActionFeature> fader(action(210, CTriggerTarget::fromChannel({rig.beam(0)}, rig.channel(Dimmer))));
        CTriggerSettingsOSC s = oscSettings(ControlModeAbsolute);
        QVERIFY(fader->perform(FixedEvent(0.5, TriggerStateOn), s));
        // Nothing may leak into the live table while a scene is edited.
        QVERIFY(rig.host.live.isEmpty());
        QCOMPARE(int(rig.host.edit.value(rig.spots.at(0))->channelDmxValue(Dimmer)), 127);
        QCOMPARE(undoStack()->count(), 1);
        undoStackUndo();
        // Undo may take the whole record away or leave it with the dimmer unset; either way the
        // fader's value is gone.
        QVERIFY(!rig.host.edit.value(rig.spots.at(0)) || rig.host.edit.value(rig.spots.at(0))->isChannelUnset(Dimmer));
        // The stack isn't owned by the rig, so it is emptied while the rig's fixtures still exist,
        // and a later test starts from a count of 0.
        undoStackClear();
    }

    // The stored forms, written and read back to the same target.
    void targetForms_data()
    {
        QTest::addColumn<int>("form");
        QTest::addColumn<QString>("target");
        // The text reads profile, channel and preset, parted by colons. The shared red belongs to
        // no profile, so the first part is empty and the channel is -1.
        QTest::newRow("shared preset") << 0 << ":-1:65";
        // The id is that of the profile, not of a patched fixture: channel 6 is the gobo wheel and
        // preset 2 is Dots. A channel target, as in the next row, leaves out the third part.
        QTest::newRow("profile preset") << 1 << "3f0c2a51-7d4e-4b8a-9e61-2c5d8a7b4f10:6:2";
        QTest::newRow("channel") << 2 << "3f0c2a51-7d4e-4b8a-9e61-2c5d8a7b4f10:2";
        // With nothing to name, the action writes TARGETINDEX -1 in place of TARGET, which is why
        // the expected text has two forms.
        QTest::newRow("beams only") << 3 << "";
    }
    void targetForms()
    {
        QFETCH(int, form);
        QFETCH(QString, target);
        Rig rig;
        // Deliberately not in patch order, so a save or load that sorted the beams would fail.
        const QList<CFixtureBeam *> beams{rig.beam(2), rig.beam(0)};
        CTriggerTarget t;
        switch (form) {
        case 0:
            t = CTriggerTarget::fromPreset(beams, CFPXPreset::redPreset());
            break;
        case 1:
            t = CTriggerTarget::fromPreset(beams, rig.gobo(2));
            break;
        case 2:
            t = CTriggerTarget::fromChannel(beams, rig.channel(Dimmer));
            break;
        default:
            t = CTriggerTarget::fromBeams(beams);
            break;
        }
        std::unique_ptr<CTriggerActionFeature> a(action(223, t));
        const QString head = target.isEmpty() ? QStringLiteral("<ACTION TYPE=\"223\" TARGETINDEX=\"-1\">")
                                              : QStringLiteral("<ACTION TYPE=\"223\" TARGET=\"%1\">").arg(target);
        const QString expected = head
                                 + QStringLiteral("<BEAMS NB=\"2\"><BEAM FIXTURE=\"%1\" BEAMID=\"0\"/>"
                                                  "<BEAM FIXTURE=\"%2\" BEAMID=\"0\"/></BEAMS></ACTION>")
                                       .arg(QLatin1String(spotUuid[2]), QLatin1String(spotUuid[0]));
        // Compared as text, so the order of the attributes and the absence of white space count
        // too.
        QCOMPARE(savedXml(*a), expected);
        std::unique_ptr<CTriggerActionFeature> back = loaded(expected);
        const CTriggerTarget r = back->getTarget();
        QCOMPARE(back->getType(), 223);
        QCOMPARE(r.kind, int(CTriggerTarget::Feature));
        QCOMPARE(r.beams, beams);
        // Pointers again: the numbers in the text have to lead back to the same preset, channel
        // and profile objects, and to null where the form has none.
        QCOMPARE(r.preset, t.preset);
        QCOMPARE(r.channel, t.channel);
        QCOMPARE(r.profile, t.profile);
    }

    // Outside input: what a file names that does not exist is left out.
    void targetFromFile_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("beams");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("channel");
        // Each case ends with one beam and differs in what else is left.
        QTest::newRow("index keeps beams") << "index_with_beams" << 1 << 2 << false;
        QTest::newRow("missing fixture") << "missing_fixture" << 1 << -1 << false;
        QTest::newRow("beam past the fixture") << "beam_out_of_range" << 1 << -1 << false;
        QTest::newRow("channel past the mode") << "channel_out_of_range" << 1 << -1 << false;
        QTest::newRow("channel not a number") << "channel_not_a_number" << 1 << -1 << false;
        QTest::newRow("channel in range") << "channel_in_range" << 1 << -1 << true;
        // Only the part that doesn't exist is dropped: the channel stays and the preset is null.
        // With a bad channel, as in the rows above, both are gone.
        QTest::newRow("preset past the channel") << "preset_out_of_range" << 1 << -1 << true;
    }
    void targetFromFile()
    {
        // This local hides the helper action() for the rest of the function, so the action is
        // constructed directly further down.
        QFETCH(QString, action);
        QFETCH(int, beams);
        QFETCH(int, index);
        QFETCH(bool, channel);
        Rig rig;
        QFile file(QStringLiteral(ZEN_TEST_DATA "/feature_targets.xml"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader r(&file);
        bool found = false;
        // Found is tested before the next read, so the loop ends with the reader still on the
        // wanted element, ready for load().
        while (!r.atEnd() && !found) {
            r.readNext();
            found = r.isStartElement() && r.name() == QLatin1String("ACTION")
                    && r.attributes().value(QLatin1String("NAME")) == action;
        }
        QVERIFY(found);
        CTriggerActionFeature a(0);
        // Names that can't be resolved are no error: load() returns true in each of these cases.
        QVERIFY(a.load(r));
        // The reader has to stand on the end of this ACTION, whatever was left out, or code
        // reading a list of actions would lose its place.
        QVERIFY(r.isEndElement() && r.name() == QLatin1String("ACTION"));
        const CTriggerTarget t = a.getTarget();
        QCOMPARE(t.kind, int(CTriggerTarget::Feature));
        QCOMPARE(t.beams.size(), beams);
        // Whichever beam was dropped, the one kept must be that of the second spot.
        for (CFixtureBeam *b : t.beams)
            QCOMPARE(b, rig.beam(1));
        QCOMPARE(t.index, index);
        QCOMPARE(t.channel != nullptr, channel);
        QVERIFY(!t.preset);
    }
};

// As in the other test, the moc output follows the class because Q_OBJECT is used in a .cpp file.
ZEN_TEST_MAIN(TestTriggerActionFeature)
#include "tst_TriggerActionFeature.moc"
