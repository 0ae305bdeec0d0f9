/*
 * Checks how a beam sorts the presets of its channels into roles such as dimmer, strobe, colour
 * mix and pan/tilt, and which channel writes follow from them. The Rig builds a profile with beams
 * and one mode from small XML elements, then attach() generates presets, hands channels to beams
 * and analyses each beam. A beam's answers are those of its last analyse() call, so a test that
 * changes the channel list has to run it again. Channels are numbered in the order they are added
 * to the mode, and the expected writes rely on this.
 */
#include "CFPXBeam.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "CFPXPreset.h"
#include "CFPXWheelImage.h"
#include "ZenTestMain.h"

#include <QtTest>

namespace {

// A profile with a number of beams and one mode built from channel
// elements; every channel drives the beams its FPXBEAMS list names, or all.
class Rig
{
public:
    // The beams have to exist before attach(), which walks the profile's beams for each channel.
    explicit Rig(int beams)
    {
        for (int i = 0; i < beams; ++i)
            profile.addBeam(new CFPXBeam(&profile), QPointF(i, 0));
        mode.setProfile(&profile);
    }

    CFPXChannel *add(const QString &element)
    {
        QXmlStreamReader reader(element);
        // Moves the reader onto the FPXCHANNEL element, where readXml() expects to start.
        reader.readNextStartElement();
        auto *channel = new CFPXChannel;
        channel->readXml(reader);
        // Adding also settles the channel's index, so the order of add() calls is the order tests
        // refer to later.
        mode.addChannel(channel);
        return channel;
    }

    // What the profile does when it prepares a mode, reduced to the beams.
    void attach()
    {
        for (CFPXChannel *channel : mode.channels()) {
            channel->generatePresets();
            for (int i = 0; i < profile.beamCount(); ++i) {
                // An empty beam list means the channel drives all beams, not none.
                if (channel->beamIndexes().isEmpty() || channel->beamIndexes().contains(i))
                    profile.beamAt(i)->addChannel(channel);
            }
        }
        // A loop of its own, because a beam can only be analysed once it has received its last
        // channel: a later preset may replace a role or change the colour system.
        for (CFPXBeam *beam : profile.beams())
            beam->analyse();
    }

    CFPXBeam *beam(int i = 0) const { return profile.beamAt(i); }

    // Declared before mode, so it is destroyed after it: the mode holds a pointer to this profile.
    CFPXFixture profile;
    CFPXMode mode;
};

QString channel(int type, const QString &presets = QString(), const QString &extra = QString())
{
    // The extra attributes go inside the opening tag and the presets between the tags, although
    // the parameters come the other way round. Passing both to one arg() call replaces them in a
    // single pass, so a percent sign in one is not taken for a place marker.
    return QStringLiteral("<FPXCHANNEL FPXCHANNELTYPE=\"%1\" %2>%3</FPXCHANNEL>")
        .arg(type)
        .arg(extra, presets);
}

QString presets(const QList<QPair<int, bool>> &typesAndDefault)
{
    // The element states its number of presets up front, so the count is taken from the same list
    // the loop writes out.
    QString text = QStringLiteral("<FPXPRESETS FPXNBPRESET=\"%1\">").arg(typesAndDefault.size());
    for (const auto &p : typesAndDefault)
        text += QStringLiteral("<FPXPRESET FPXPRESETTYPE=\"%1\" FPXPRESETDEFAULTPRESET=\"%2\"/>")
                    .arg(p.first)
                    .arg(p.second ? 1 : 0);
    return text + QStringLiteral("</FPXPRESETS>");
}

// Reduces channels to their types, so that an order can be compared with a plain list and a
// failure prints readable numbers.
QList<int> typesOf(const QList<CFPXChannel *> &channels)
{
    QList<int> types;
    for (const CFPXChannel *c : channels)
        types << c->getType();
    return types;
}

} // namespace

class tst_CFPXBeam : public QObject
{
    Q_OBJECT

private slots:
    void newBeamIsEmpty();
    void rgbBeamIsAdditiveWithoutDimmer();
    void colourSystemFollowsTheLastMixPreset_data();
    void colourSystemFollowsTheLastMixPreset();
    void singleRolesNeedTheirChannelTypes_data();
    void singleRolesNeedTheirChannelTypes();
    void laterPresetReplacesEarlierRole();
    void everyPresetTypeHasItsRole_data();
    void everyPresetTypeHasItsRole();
    void sharedDimmerIsNotABeamDimmer();
    void sixteenBitPanContributesOnlyItsFineHalf();
    void wheelImagesAreListedOnce();
    void channelsOfKindOrder_data();
    void channelsOfKindOrder();
    void kindsBeyondTheFeaturesKeepCoarseHalves();
    void analysisRunsAgainFromScratch();
    void colourWritesPutEmittersFirst_data();
    void colourWritesPutEmittersFirst();
    void hasChannelAnswersForTheList_data();
    void hasChannelAnswersForTheList();
    void positionWritesFollowThePanTiltPresets();
};

void tst_CFPXBeam::newBeamIsEmpty()
{
    CFPXFixture profile;
    // No channel is added and analyse() is not called, so this is the state straight from the
    // constructor.
    CFPXBeam beam(&profile);
    QCOMPARE(beam.profile(), &profile);
    QCOMPARE(beam.posX(), 0.0f);
    QCOMPARE(beam.posY(), 0.0f);
    QVERIFY(beam.channels().isEmpty());
    QCOMPARE(beam.colorSystem(), 0);
    QVERIFY(!beam.hasDimmer() && !beam.hasStrobe() && !beam.hasPanTilt() && !beam.hasColorMix());
}

void tst_CFPXBeam::rgbBeamIsAdditiveWithoutDimmer()
{
    Rig rig(1);
    // No presets are given, so the three in the colour mix come from generatePresets(), one for
    // each channel.
    rig.add(channel(25));
    rig.add(channel(26));
    rig.add(channel(27));
    rig.attach();
    QCOMPARE(rig.beam()->colorSystem(), int(CFPXBeam::Additive));
    QCOMPARE(rig.beam()->colorMixPresets().size(), 3);
    QVERIFY(rig.beam()->hasColorMix());
    QVERIFY(!rig.beam()->hasDimmer());
    QCOMPARE(rig.beam()->dimmerPreset(), nullptr);
}

void tst_CFPXBeam::colourSystemFollowsTheLastMixPreset_data()
{
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<int>("system");
    // Red, type 25, stands for system 2 and cyan, type 28, for system 1. The first two rows hold
    // the same channels in both orders, and the later one decides.
    QTest::newRow("cyan then red") << QList<int>{28, 25} << 2;
    QTest::newRow("red then cyan") << QList<int>{25, 28} << 1;
    QTest::newRow("uv then yellow") << QList<int>{46, 30} << 1;
    QTest::newRow("magenta then lime") << QList<int>{29, 48} << 2;
    // A colour wheel gives slots and not a mix, so the system stays 0.
    QTest::newRow("colour wheel only") << QList<int>{5} << 0;
}

void tst_CFPXBeam::colourSystemFollowsTheLastMixPreset()
{
    QFETCH(QList<int>, types);
    QFETCH(int, system);
    Rig rig(1);
    for (int type : types)
        rig.add(channel(type));
    rig.attach();
    QCOMPARE(rig.beam()->colorSystem(), system);
}

void tst_CFPXBeam::singleRolesNeedTheirChannelTypes_data()
{
    QTest::addColumn<int>("channelType");
    QTest::addColumn<int>("presetType");
    QTest::addColumn<bool>("isDefault");
    QTest::addColumn<QString>("role");

    // The role needs three things at once: a preset type of 4 or 5, a channel that is a dimmer or
    // shutter, and the default flag. The next rows take away one of them at a time.
    QTest::newRow("dimmer on dimmer") << 7 << 4 << true << "dimmer";
    QTest::newRow("fixed dimmer on shutter") << 15 << 5 << true << "dimmer";
    QTest::newRow("dimmer without default flag") << 7 << 4 << false << "";
    QTest::newRow("dimmer on iris channel") << 13 << 4 << true << "";
    QTest::newRow("iris") << 13 << 12 << true << "iris";
    QTest::newRow("fixed iris") << 13 << 13 << true << "iris";
    QTest::newRow("iris without default flag") << 13 << 12 << false << "";
    QTest::newRow("iris preset on zoom channel") << 14 << 12 << true << "";
    // Unlike dimmer and iris, the shutter and strobe roles do not ask for the default flag, only
    // for a fitting channel.
    QTest::newRow("shutter open") << 15 << 19 << false << "open";
    QTest::newRow("shutter closed on dimmer") << 7 << 20 << false << "closed";
    QTest::newRow("strobe") << 15 << 21 << false << "strobe";
    QTest::newRow("strobe on gobo channel") << 8 << 21 << false << "";
}

void tst_CFPXBeam::singleRolesNeedTheirChannelTypes()
{
    QFETCH(int, channelType);
    QFETCH(int, presetType);
    QFETCH(bool, isDefault);
    QFETCH(QString, role);
    Rig rig(1);
    // Two presets, so the set's count does not make the first one default.
    rig.add(channel(channelType, presets({{presetType, isDefault}, {0, false}})));
    rig.attach();
    const CFPXBeam *b = rig.beam();
    // Each line checks presence and absence together: the named role must be filled and the others
    // must be null, and an empty role means that none is set.
    QCOMPARE(b->dimmerPreset() != nullptr, role == "dimmer");
    QCOMPARE(b->irisPreset() != nullptr, role == "iris");
    QCOMPARE(b->shutterOpenPreset() != nullptr, role == "open");
    QCOMPARE(b->shutterClosedPreset() != nullptr, role == "closed");
    QCOMPARE(b->strobePreset() != nullptr, role == "strobe");
    QCOMPARE(b->hasDimmer(), role == "dimmer");
    QCOMPARE(b->hasStrobe(), role == "strobe");
}

void tst_CFPXBeam::laterPresetReplacesEarlierRole()
{
    Rig rig(1);
    // Presets 0 and 2 are both strobes, with an open shutter between them. The later strobe wins,
    // while the open role at 1 is untouched by it.
    CFPXChannel *shutter = rig.add(channel(15, presets({{21, false}, {19, false}, {21, false}})));
    rig.attach();
    QCOMPARE(rig.beam()->strobePreset(), shutter->findPreset(2));
    QCOMPARE(rig.beam()->shutterOpenPreset(), shutter->findPreset(1));
    QVERIFY(rig.beam()->colorSlotPresets().isEmpty());
}

void tst_CFPXBeam::everyPresetTypeHasItsRole_data()
{
    QTest::addColumn<int>("channelType");
    QTest::addColumn<int>("presetType");
    QTest::addColumn<QString>("role");
    QTest::addColumn<int>("system");
    // Two channel types times preset types 0 to 89 give 180 rows. Type 7 can carry the dimmer and
    // shutter roles and type 13 the iris, so each role tied to a channel is seen both granted and
    // refused.
    for (int channelType : {7, 13}) {
        for (int type = 0; type <= 89; ++type) {
            QString role;
            int system = 0;
            // Types that match no branch, such as 68 or 72 to 77, keep an empty role and system 0.
            // Only the mix branches set a system.
            if (type == 1)
                role = QStringLiteral("slot");
            else if ((type == 4 || type == 5) && channelType == 7)
                role = QStringLiteral("dimmer");
            else if ((type == 12 || type == 13) && channelType == 13)
                role = QStringLiteral("iris");
            else if (type == 19 && channelType == 7)
                role = QStringLiteral("open");
            else if (type == 20 && channelType == 7)
                role = QStringLiteral("closed");
            else if (type == 21 && channelType == 7)
                role = QStringLiteral("strobe");
            else if (type == 63 || type == 64)
                role = QStringLiteral("pantilt");
            else if ((type >= 65 && type <= 67) || (type >= 78 && type <= 89))
                role = QStringLiteral("mix"), system = 2;
            else if (type >= 69 && type <= 71)
                role = QStringLiteral("mix"), system = 1;
            QTest::addRow("channel %d, preset %d", channelType, type)
                << channelType << type << role << system;
        }
    }
}

void tst_CFPXBeam::everyPresetTypeHasItsRole()
{
    QFETCH(int, channelType);
    QFETCH(int, presetType);
    QFETCH(QString, role);
    QFETCH(int, system);
    Rig rig(1);
    // Built directly and not through XML, so that nothing but the two types under test shapes the
    // result.
    auto *channel = new CFPXChannel;
    channel->setType(channelType);
    auto *preset = new CFPXPreset;
    preset->setType(presetType);
    // Dimmer and iris roles need the default flag. Setting it on all rows leaves the types as the
    // only difference.
    preset->setDefault(true);
    channel->addPresetSet({preset});
    rig.mode.addChannel(channel);
    rig.attach();
    const CFPXBeam *b = rig.beam();
    // The list has to hold exactly this preset; an extra entry would fail as well as a missing
    // one.
    QCOMPARE(b->colorSlotPresets() == QList<CFPXPreset *>{preset}, role == "slot");
    QCOMPARE(b->dimmerPreset() == preset, role == "dimmer");
    QCOMPARE(b->irisPreset() == preset, role == "iris");
    QCOMPARE(b->shutterOpenPreset() == preset, role == "open");
    QCOMPARE(b->shutterClosedPreset() == preset, role == "closed");
    QCOMPARE(b->strobePreset() == preset, role == "strobe");
    QCOMPARE(b->panTiltPresets() == QList<CFPXPreset *>{preset}, role == "pantilt");
    QCOMPARE(b->colorMixPresets() == QList<CFPXPreset *>{preset}, role == "mix");
    QCOMPARE(b->colorSystem(), system);
    // A preset has at most one role.
    const int roles = b->colorSlotPresets().size() + b->panTiltPresets().size()
        + b->colorMixPresets().size() + (b->dimmerPreset() ? 1 : 0) + (b->irisPreset() ? 1 : 0)
        + (b->shutterOpenPreset() ? 1 : 0) + (b->shutterClosedPreset() ? 1 : 0)
        + (b->strobePreset() ? 1 : 0);
    QCOMPARE(roles, role.isEmpty() ? 0 : 1);
}

void tst_CFPXBeam::sharedDimmerIsNotABeamDimmer()
{
    Rig rig(2);
    // Without a beam list the channel drives both beams.
    CFPXChannel *dimmer = rig.add(channel(7, presets({{4, true}, {21, false}})));
    rig.attach();
    QVERIFY(dimmer->isSharedByBeams());
    QCOMPARE(rig.beam(0)->dimmerPreset(), nullptr);
    QCOMPARE(rig.beam(1)->dimmerPreset(), nullptr);
    // Shutter roles do not care about sharing.
    QCOMPARE(rig.beam(0)->strobePreset(), dimmer->findPreset(1));

    Rig split(2);
    // Names one beam for the channel. The second preset keeps the set at two, as in the role
    // tests, so the default flag alone marks the dimmer.
    const auto onBeam = [](int beam) {
        return QStringLiteral("<FPXBEAMS><FPXBEAM FPXBEAMINDEX=\"%1\"/></FPXBEAMS>").arg(beam)
            + presets({{4, true}, {19, false}});
    };
    CFPXChannel *first = split.add(channel(7, onBeam(0)));
    CFPXChannel *second = split.add(channel(7, onBeam(1)));
    split.attach();
    QVERIFY(!first->isSharedByBeams());
    // With one dimmer channel for each beam neither is shared, so each beam gets the preset of its
    // own channel and not the last one in the mode.
    QCOMPARE(split.beam(0)->dimmerPreset(), first->findPreset(0));
    QCOMPARE(split.beam(1)->dimmerPreset(), second->findPreset(0));
}

void tst_CFPXBeam::sixteenBitPanContributesOnlyItsFineHalf()
{
    Rig rig(1);
    // The two halves name each other by mode index: the coarse one, at 0, points to 1, and the
    // fine one, at 1, points back to 0.
    CFPXChannel *coarse = rig.add(channel(1, QString(), "FPXCHANNELMSB=\"1\" FPXCHANNEL16BITSINDEX=\"1\""));
    CFPXChannel *fine = rig.add(channel(1, QString(), "FPXCHANNELLSB=\"1\" FPXCHANNEL16BITSINDEX=\"0\""));
    // The fine half shows the coarse half's presets (the mode copies them).
    QList<CFPXPreset *> copies;
    for (const CFPXPreset *p : coarse->presetList())
        copies << new CFPXPreset(*p);
    fine->addPresetSet(copies);
    rig.add(channel(2));
    rig.attach();
    // One preset from the fine half of the pan and one from the tilt. If the coarse half counted
    // too, there would be three.
    QCOMPARE(rig.beam()->panTiltPresets().size(), 2);
    QCOMPARE(rig.beam()->panTiltPresets().at(0)->channel(), fine);
    QVERIFY(rig.beam()->hasPanTilt());
    QCOMPARE(rig.beam()->channelsOfKind(CFPXChannel::Position), (QList<CFPXChannel *>{fine, rig.mode.channelAt(2)}));
}

void tst_CFPXBeam::wheelImagesAreListedOnce()
{
    Rig rig(1);
    // Two slot presets on one channel, so a list filled once for each preset would name the image
    // twice.
    CFPXChannel *wheel = rig.add(channel(5, presets({{1, false}, {1, false}})));
    CFPXWheelImage image(wheel);
    wheel->setWheelImage(&image);
    rig.attach();
    // The beam now holds the same channel twice. Its two slots are counted again, which gives 4,
    // but the image is still listed once. It is 4 and not 6 because analyse() starts from empty
    // lists.
    rig.beam()->addChannel(wheel);
    rig.beam()->analyse();
    QCOMPARE(rig.beam()->wheelImages().size(), 1);
    QVERIFY(rig.beam()->hasWheelImage(&image));
    QCOMPARE(rig.beam()->colorSlotPresets().size(), 4);
    // The image is on the stack and is destroyed before the rig, so the channel must let go of it
    // first.
    wheel->setWheelImage(nullptr);
}

void tst_CFPXBeam::channelsOfKindOrder_data()
{
    QTest::addColumn<QList<int>>("channelTypes");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QList<int>>("expected");
    // For this kind the order is a fixed ranking and not the type number: 15 comes before 13, and
    // the rest follow as in the next row.
    QTest::newRow("beam: shutter, iris, prism") << QList<int>{19, 13, 15} << 4 << QList<int>{15, 13, 19};
    QTest::newRow("beam: all six") << QList<int>{21, 20, 19, 17, 15, 13} << 4
                                   << QList<int>{15, 13, 17, 19, 20, 21};
    QTest::newRow("other: speed before lamp") << QList<int>{22, 18} << 6 << QList<int>{18, 22};
    QTest::newRow("other: unknown types last") << QList<int>{99, 3, 53, 0} << 6 << QList<int>{0, 3, 53, 99};
    // The extremes guard the comparison itself: subtracting one type from another would overflow
    // here and turn the order round.
    QTest::newRow("other: the whole int range")
        << QList<int>{INT_MAX, 3, INT_MIN, -1000} << 6 << QList<int>{INT_MIN, -1000, 3, INT_MAX};
    // Another ranking against the numbers: 16 comes before 14.
    QTest::newRow("focus: focus before zoom") << QList<int>{14, 16} << 5 << QList<int>{16, 14};
    // Type 7 is not a colour and drops out, and the rest are sorted by number.
    QTest::newRow("colour by type") << QList<int>{48, 5, 25, 7} << 1 << QList<int>{5, 25, 48};
    QTest::newRow("gobo") << QList<int>{32, 8, 12, 1} << 3 << QList<int>{8, 12, 32};
    QTest::newRow("dimmer") << QList<int>{7, 25, 7} << 0 << QList<int>{7, 7};
    // A kind outside the known ones filters nothing and sorts nothing, so the beam's channels come
    // back in the order they were added.
    QTest::newRow("beyond the kinds: everything unsorted") << QList<int>{19, 7, 1} << 7 << QList<int>{19, 7, 1};
    QTest::newRow("negative kind") << QList<int>{19, 7} << -1 << QList<int>{19, 7};
}

void tst_CFPXBeam::channelsOfKindOrder()
{
    QFETCH(QList<int>, channelTypes);
    QFETCH(int, kind);
    QFETCH(QList<int>, expected);
    Rig rig(1);
    for (int type : channelTypes)
        rig.add(channel(type));
    rig.attach();
    QCOMPARE(typesOf(rig.beam()->channelsOfKind(kind)), expected);
}

void tst_CFPXBeam::kindsBeyondTheFeaturesKeepCoarseHalves()
{
    Rig rig(1);
    CFPXChannel *coarse = rig.add(channel(7, QString(), "FPXCHANNELMSB=\"1\" FPXCHANNEL16BITSINDEX=\"1\""));
    CFPXChannel *fine = rig.add(channel(7, QString(), "FPXCHANNELLSB=\"1\" FPXCHANNEL16BITSINDEX=\"0\""));
    CFPXChannel *gobo = rig.add(channel(8));
    rig.attach();
    // Makes sure the pair was resolved; otherwise the coarse channel would count as a plain one
    // and the checks below would test something else.
    QVERIFY(coarse->isMsb());
    // A real kind leaves the coarse half out and answers with the fine half alone. Kinds 7 and 100
    // return the whole list, coarse half included.
    QCOMPARE(rig.beam()->channelsOfKind(0), QList<CFPXChannel *>{fine});
    QCOMPARE(rig.beam()->channelsOfKind(7), (QList<CFPXChannel *>{coarse, fine, gobo}));
    QCOMPARE(rig.beam()->channelsOfKind(100), (QList<CFPXChannel *>{coarse, fine, gobo}));
}

void tst_CFPXBeam::analysisRunsAgainFromScratch()
{
    Rig rig(1);
    rig.add(channel(25));
    rig.add(channel(7, presets({{4, true}, {21, false}})));
    rig.attach();
    // The roles have to be there first, or finding them gone after the second run would prove
    // nothing.
    QVERIFY(rig.beam()->hasDimmer() && rig.beam()->hasStrobe() && rig.beam()->hasColorMix());
    // Clearing empties only the input. The second analyse() has to reset each role, list and count
    // that the first one filled.
    rig.beam()->clearChannels();
    rig.beam()->analyse();
    QVERIFY(!rig.beam()->hasDimmer() && !rig.beam()->hasStrobe() && !rig.beam()->hasColorMix());
    QCOMPARE(rig.beam()->colorSystem(), 0);
    QVERIFY(rig.beam()->colorMixWrites().isEmpty());
    QVERIFY(rig.beam()->positionWrites().isEmpty());
    QCOMPARE(rig.beam()->colorMixEmitterCount(), 0);
}

void tst_CFPXBeam::colourWritesPutEmittersFirst_data()
{
    // Each expected write is "channel:component" in QVexColor's numbering
    // (0 red, 1 green, 2 blue, 3 warm white, 4 cold white, 5 white,
    // 6 amber, 7 UV).
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<int>("emitters");
    QTest::newRow("rgb") << QList<int>{25, 26, 27} << QStringList{"0:0", "1:1", "2:2"} << 0;
    // White is channel 3 with component 5 and amber is channel 4 with component 6. Both move ahead
    // of red, green and blue, and the emitter count 2 says where the primaries begin.
    QTest::newRow("emitters after the primaries come first")
        << QList<int>{25, 26, 27, 31, 45} << QStringList{"3:5", "4:6", "0:0", "1:1", "2:2"} << 2;
    // Subtractive channels write the component they take away: yellow goes to blue, cyan to red
    // and magenta to green. They count as primaries, so the mode's order stays and there are no
    // emitters.
    QTest::newRow("cmy drive red, green and blue") << QList<int>{30, 28, 29} << QStringList{"0:2", "1:0", "2:1"} << 0;
    // Channel 1, the lime, yields no write at all. Warm white at channel 2 is an emitter and
    // passes red.
    QTest::newRow("lime has no component") << QList<int>{25, 48, 43} << QStringList{"2:3", "0:0"} << 1;
    // The move to the front is stable: the two whites, channels 0 and 2, stay in order, followed
    // by cold white and UV, and red comes last.
    QTest::newRow("two whites keep their order") << QList<int>{31, 25, 31, 44, 46}
                                                  << QStringList{"0:5", "2:5", "3:4", "4:7", "1:0"} << 4;
    QTest::newRow("wheel only") << QList<int>{5} << QStringList{} << 0;
}

void tst_CFPXBeam::colourWritesPutEmittersFirst()
{
    QFETCH(QList<int>, types);
    QFETCH(QStringList, writes);
    QFETCH(int, emitters);
    Rig rig(1);
    for (int type : types)
        rig.add(channel(type));
    rig.attach();
    QStringList got;
    for (const CFPXBeam::ColorMixWrite &w : rig.beam()->colorMixWrites())
        got << QStringLiteral("%1:%2").arg(w.preset->channel()->index()).arg(w.component);
    QCOMPARE(got, writes);
    QCOMPARE(rig.beam()->colorMixEmitterCount(), emitters);
}

void tst_CFPXBeam::hasChannelAnswersForTheList_data()
{
    // Beam 0 of two holds channels 0 and 2 of the mode; channel 1 drives
    // beam 1 only. "moved" renumbers the mode's channels after the beams
    // took them, "cleared" empties beam 0, "stranger" is a channel of no
    // mode numbered like one the beam holds.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("held");
    QTest::newRow("first") << QString() << 0 << true;
    QTest::newRow("last") << QString() << 2 << true;
    QTest::newRow("another beam's") << QString() << 1 << false;
    // In the asked column -1 stands for the stranger and -2 for a null pointer; other values pick
    // one of the three channels.
    QTest::newRow("stranger at a held index") << QString() << -1 << false;
    QTest::newRow("none") << QString() << -2 << false;
    QTest::newRow("moved: first") << "moved" << 0 << true;
    QTest::newRow("moved: last") << "moved" << 2 << true;
    QTest::newRow("moved: another beam's") << "moved" << 1 << false;
    QTest::newRow("cleared") << "cleared" << 0 << false;
    QTest::newRow("cleared and taken again") << "cleared, added" << 2 << true;
}

void tst_CFPXBeam::hasChannelAnswersForTheList()
{
    QFETCH(QString, edit);
    QFETCH(int, asked);
    QFETCH(bool, held);
    Rig rig(2);
    const QString onBeam = QStringLiteral("<FPXBEAMS><FPXBEAM FPXBEAMINDEX=\"%1\"/></FPXBEAMS>");
    CFPXChannel *channels[] = {rig.add(channel(7, onBeam.arg(0))), rig.add(channel(8, onBeam.arg(1))),
                               rig.add(channel(13, onBeam.arg(0)))};
    rig.attach();
    // Confirms the starting point before any edit: beam 0 took channels 0 and 2 in mode order.
    QCOMPARE(rig.beam(0)->channels(), (QList<CFPXChannel *>{channels[0], channels[2]}));
    CFPXChannel stranger;
    // Gives the stranger the index of a channel the beam holds, so only comparing the pointers
    // themselves can tell the two apart.
    stranger.setIndex(channels[2]->index());
    // After this, channel 1 carries index 0, which belonged to a held channel, and channel 0
    // carries an index it did not have when the beam took it. An answer based on remembered
    // indexes alone would be wrong for both.
    if (edit.contains(QLatin1String("moved"))) {
        channels[0]->setIndex(7);
        channels[1]->setIndex(0);
        channels[2]->setIndex(1);
    }
    if (edit.contains(QLatin1String("cleared")))
        rig.beam(0)->clearChannels();
    // Runs after the clearing, so the row with both words empties the beam and then takes channel
    // 2 back.
    if (edit.contains(QLatin1String("added")))
        rig.beam(0)->addChannel(channels[2]);
    const CFPXChannel *wanted = asked >= 0 ? channels[asked] : asked == -1 ? &stranger : nullptr;
    QCOMPARE(rig.beam(0)->hasChannel(wanted), held);
    // Whatever way hasChannel() finds its answer, it must agree with a plain search of the list.
    // The const_cast is only there because the list holds pointers to channels that are not const.
    QCOMPARE(rig.beam(0)->hasChannel(wanted), rig.beam(0)->channels().contains(const_cast<CFPXChannel *>(wanted)));
}

void tst_CFPXBeam::positionWritesFollowThePanTiltPresets()
{
    Rig rig(1);
    // The tilt pair comes before the pan in the mode, so an implementation that always wrote pan
    // first would fail the order check.
    CFPXChannel *coarse = rig.add(channel(2, QString(), "FPXCHANNELMSB=\"1\" FPXCHANNEL16BITSINDEX=\"1\""));
    CFPXChannel *fine = rig.add(channel(2, QString(), "FPXCHANNELLSB=\"1\" FPXCHANNEL16BITSINDEX=\"0\""));
    QList<CFPXPreset *> copies;
    for (const CFPXPreset *p : coarse->presetList())
        copies << new CFPXPreset(*p);
    fine->addPresetSet(copies);
    CFPXChannel *pan = rig.add(channel(1));
    rig.attach();
    QVERIFY(coarse->isMsb());
    // Tilt came first in the mode and stays first; the coarse half writes nothing.
    QStringList got;
    for (const CFPXBeam::PositionWrite &w : rig.beam()->positionWrites())
        got << QStringLiteral("%1:%2").arg(w.preset->channel()->index()).arg(w.pan ? "pan" : "tilt");
    QCOMPARE(got, (QStringList{"1:tilt", "2:pan"}));
    QCOMPARE(rig.beam()->positionWrites().at(1).preset, pan->findPreset(0));

    // A pair that no longer resolves is two plain channels: both write.
    rig.beam()->clearChannels();
    // The mode has channels 0 to 2, so index 5 leads to no partner and the channel stops being a
    // coarse half.
    coarse->setPartnerIndex(5);
    for (CFPXChannel *c : rig.mode.channels())
        rig.beam()->addChannel(c);
    rig.beam()->analyse();
    QVERIFY(!coarse->isMsb());
    // Emptied so that the second comparison sees only the writes of the new analysis.
    got.clear();
    for (const CFPXBeam::PositionWrite &w : rig.beam()->positionWrites())
        got << QStringLiteral("%1:%2").arg(w.preset->channel()->index()).arg(w.pan ? "pan" : "tilt");
    // Channel 0 now writes as well, ahead of the former fine half, because the list follows the
    // mode's order.
    QCOMPARE(got, (QStringList{"0:tilt", "1:tilt", "2:pan"}));
}

ZEN_TEST_MAIN(tst_CFPXBeam)
#include "tst_CFPXBeam.moc"
