/*
 * Compiles small hand-built rigs into stand-alone shows and checks the resulting channel map
 * against values written out by hand. Each test patches fixtures, puts them in zones and hands the
 * device to compileMap, either in patch mode, where show channels are packed and patch entries
 * lead to the ports, or in device mode, where a show channel number is the device output channel.
 * The checks then cover the patch entries, index table, channel settings, high precision pairs and
 * zone marks. The last test adds a scene, writes the show to a simulated device and has a Python
 * script read the stored image back. Universe count, trigger host and writer are shared by the
 * whole process, so they are set before each test.
 */
#include <QtTest>

#include "CChannel.h"
#include "CDevice.h"
#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CFixtureAddr.h"
#include "CFixtureGroup.h"
#include "CSceneLive.h"
#include "CTriggerHost.h"
#include "QtVexStandAloneShowWriter.h"
#include "RVK_Device.h"
#include "RVK_Ranvik.h"
#include "RVK_Simulator.h"
#include "RVK_StandAloneInterface.h"
#include "RVK_StandAloneShow.h"
#include "StandAloneRig.h"
#include "ZenTestMain.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

using namespace standalonetest;

// Flattens each patch entry to "show start,first channel,count,port,mode", so that a whole table
// compares as a string list. The first channel counts from zero within its universe: "2,0,2,1,1"
// puts show channels 2 and 3 on channels 0 and 1 of port 1.
QStringList patchEntries(const RVK_NsaShow &show)
{
    QStringList entries;
    for (const auto &e : show.patchIoEntries())
        entries << QStringLiteral("%1,%2,%3,%4,%5").arg(e->showStart()).arg(e->firstChannel()).arg(e->count()).arg(e->port()).arg(e->mode());
    return entries;
}

// Zero-based project addresses in list order: universe 1 address 1 gives 0, universe 2 address 1
// gives 512.
QList<int> addressesOf(const QList<CChannel *> &channels)
{
    QList<int> result;
    for (const CChannel *channel : channels)
        result << QtVexStandAloneShowWriter::projectAbsoluteChannel(channel);
    return result;
}

} // namespace

// QtTest calls init() and cleanup() around every test and every data row, so a row never sees the
// universe count or host left by the one before it. A slot ending in _data fills the rows for the
// slot of the same name.
class TestStandAloneChannelMap : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Two project universes are the default here; a test that needs another count sets it
        // itself before it patches.
        CFixtureAddr::setUniverseCount(2);
        // The writer is reached through instance() and outlives a test, so its hardware device is
        // cleared each time.
        QtVexStandAloneShowWriter::instance()->setHardwareDevice(nullptr);
        CTriggerHost::install(&m_host);
    }
    void cleanup()
    {
        CTriggerHost::install(nullptr);
        // The group belonged to the rig of the finished test, which is already destroyed, so the
        // pointer must not reach the next test.
        m_host.first = nullptr;
        CFixtureAddr::setUniverseCount(1);
        RVK_Ranvik::destroyInstance();
    }

    // Patch mode: channels in address order, one entry per run and port
    // that plays the run's universe.
    void patchRuns_data()
    {
        QTest::addColumn<QList<QPoint>>("dimmers"); // (universe, address)
        QTest::addColumn<QList<int>>("targets");
        QTest::addColumn<int>("capacity");
        QTest::addColumn<QStringList>("entries");

        // Addresses 20 down to 1 without 11. The falling order makes the compile do the sorting,
        // and the hole splits the result into 1 to 10 and 12 to 20, that is 10 and 9 channels.
        QList<QPoint> gap;
        for (int a = 20; a >= 1; --a) {
            if (a != 11)
                gap << QPoint(1, a);
        }
        QTest::newRow("two runs") << gap << QList<int>{0} << 512 << QStringList{"0,0,10,0,1", "10,11,9,0,1"};
        // Both device universes carry project universe 0, so each run is entered once per port.
        // The two entries share a show start, so the second port takes no extra show channels.
        QTest::newRow("two ports on one universe")
            << gap << QList<int>{0, 0} << 1024
            << QStringList{"0,0,10,0,1", "0,0,10,1,1", "10,11,9,0,1", "10,11,9,1,1"};
        // The addresses are 510 to 513 without a hole, yet the run must break at 512 because the
        // second half leaves through another port.
        QTest::newRow("universe boundary") << QList<QPoint>{{2, 2}, {1, 511}, {2, 1}, {1, 512}} << QList<int>{0, 1}
                                           << 1024 << QStringList{"0,510,2,0,1", "2,0,2,1,1"};
        // A capacity of 512 asks for (512 + 511) / 512 = 1 device universe. That one carries
        // project universe 2, so only the dimmer there is kept, and the one in universe 1 gets no
        // show channel.
        QTest::newRow("universe past the capacity") << QList<QPoint>{{1, 1}, {2, 1}} << QList<int>{1, 0} << 512
                                                    << QStringList{"0,0,1,0,1"};
    }
    void patchRuns()
    {
        QFETCH(QList<QPoint>, dimmers);
        QFETCH(QList<int>, targets);
        QFETCH(int, capacity);
        QFETCH(QStringList, entries);
        MapRig rig;
        rig.deviceUniverses(targets);
        QList<CDmxFixture *> patched;
        for (const QPoint &at : dimmers)
            patched << rig.patch(rig.dimmer.get(), at.x(), at.y());
        rig.zone({rig.group(patched)});

        const CompiledMap map = compileMap(rig.device, capacity, true);
        QCOMPARE(patchEntries(*map.show), entries);
        QList<int> addresses = addressesOf(map.channels);
        QList<int> sorted = addresses;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(addresses, sorted);
        // In patch mode the table leads from project address to show channel. This also rules out
        // a repeated address, since one cell cannot equal two positions.
        for (int j = 0; j < map.channels.size(); ++j)
            QCOMPARE(map.index.at(addresses.at(j)), j);
        QCOMPARE(map.show->getChannelsCount(), map.channels.size());
    }

    // Device mode: a show channel is a device output channel, and a project
    // universe carried by two device universes gives every channel twice,
    // alike in settings and zone marks.
    void deviceModeTwoUniverses()
    {
        MapRig rig;
        rig.deviceUniverses({0, 0});
        CDmxFixture *mixer = rig.patch(rig.mixer.get(), 1, 1);
        // Flags are set after patch(), which clears them on every channel of the fixture.
        mixer->channelAt(1)->setDimmer(true);
        rig.zone({rig.group({mixer})});

        const CompiledMap map = compileMap(rig.device, 1024, false);
        QCOMPARE(map.channels.size(), 8);
        // The highest output in use is channel 8 of the second universe, so the count is 512 + 8 =
        // 520, although only 8 project channels were collected.
        QCOMPARE(map.showChannels, 520);
        QCOMPARE(map.index.size(), 520);
        // In device mode a used output maps to itself; outputs 8 to 511 lie between the two copies
        // and hold -1.
        for (int d = 0; d < 520; ++d)
            QCOMPARE(map.index.at(d), (d < 8 || d >= 512) ? d : -1);
        for (int c = 0; c < 8; ++c) {
            const RVK_ChannelSetting *a = map.show->channelSetting(c);
            const RVK_ChannelSetting *b = map.show->channelSetting(512 + c);
            QCOMPARE(a->channelType(), b->channelType());
            QCOMPARE(a->dimmerFlag(), b->dimmerFlag());
            QCOMPARE(a->name().toQString(), b->name().toQString());
        }
        // Offset 1 of the mixer is the channel marked as dimmer, so its second copy is 512 + 1.
        // The pair 1 and 2 repeats in the same way as 513 and 514.
        QCOMPARE(map.show->channelSetting(513)->dimmerFlag(), true);
        QCOMPARE(map.show->highPrecisionChannels(), (std::vector<std::pair<int, int>>{{1, 2}, {513, 514}}));
        const RVK_NsaZone *zone = map.show->getZone(0);
        QCOMPARE(zone->affectedChannels(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 512, 513, 514, 515, 516, 517, 518, 519}));
    }

    // A device universe that carries another project universe keeps
    // settings and partners on its own addresses.
    void deviceModeShiftedUniverse()
    {
        MapRig rig;
        rig.deviceUniverses({1});
        // Universe 2 address 5 is project address 516 but device channel 4, because the only
        // device universe carries project universe 2. The eight channels therefore end at 11 and
        // the show counts 12.
        rig.zone({rig.group({rig.patch(rig.mixer.get(), 2, 5)})});
        const CompiledMap map = compileMap(rig.device, 512, false);
        QCOMPARE(map.showChannels, 12);
        QCOMPARE(map.show->channelSetting(4)->channelType(), 25);
        QCOMPARE(map.show->highPrecisionChannels(), (std::vector<std::pair<int, int>>{{5, 6}}));
        QCOMPARE(map.show->getZone(0)->affectedChannels(), (std::vector<int>{4, 5, 6, 7, 8, 9, 10, 11}));
    }

    // Per profile channel: pure colours keep their type, colours with a
    // range of their own become one type with colours and name, the rest
    // none; the flags come from the patched channel.
    void channelSettings_data()
    {
        // The offset counts from zero within the mixer. Offset 2 has no row of its own; it shows
        // up as the second half of the pair that every row checks.
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("colours");
        QTest::addColumn<QString>("name");

        QTest::newRow("red") << 0 << 25 << "000000-ffffff" << "";
        QTest::newRow("16-bit coarse") << 1 << -1 << "000000-ffffff" << "";
        QTest::newRow("own range") << 3 << 31 << "000000-0000ff" << "Deep Blue";
        QTest::newRow("cold white") << 4 << 31 << "000000-ffffff" << "Cold";
        QTest::newRow("lime") << 5 << -1 << "000000-ffffff" << "";
        QTest::newRow("yellow") << 6 << 30 << "000000-ffffff" << "";
        QTest::newRow("gobo") << 7 << -1 << "000000-ffffff" << "";
    }
    void channelSettings()
    {
        QFETCH(int, offset);
        QFETCH(int, type);
        QFETCH(QString, colours);
        QFETCH(QString, name);
        MapRig rig;
        rig.deviceUniverses({0});
        CDmxFixture *mixer = rig.patch(rig.mixer.get(), 1, 1);
        // The two remainders give the rows all four flag combinations: both at 0, dimmer alone at
        // 3, fade alone at 4, neither at 5. Swapped flags would therefore fail at 3 and 4.
        mixer->channelAt(offset)->setFade(offset % 2 == 0);
        mixer->channelAt(offset)->setDimmer(offset % 3 == 0);
        rig.zone({rig.group({mixer})});

        const CompiledMap map = compileMap(rig.device, 512, true);
        const RVK_ChannelSetting *setting = map.show->channelSetting(offset);
        QCOMPARE(setting->channelType(), type);
        // Colours are padded to six hex digits, so a maximum of 0xff reads "0000ff" as in the
        // table.
        QCOMPARE(QStringLiteral("%1-%2").arg(setting->colorMin(), 6, 16, QLatin1Char('0')).arg(setting->colorMax(), 6, 16, QLatin1Char('0')),
                 colours);
        QCOMPARE(setting->name().toQString(), name);
        QCOMPARE(setting->fadeFlag(), offset % 2 == 0);
        QCOMPARE(setting->dimmerFlag(), offset % 3 == 0);
        QCOMPARE(map.show->highPrecisionChannels(), (std::vector<std::pair<int, int>>{{1, 2}}));
    }

    // A fixture channel whose profile mode has no channel at its offset gets
    // no type and no partner.
    void modeWithoutChannelAtOffset()
    {
        MapRig rig;
        rig.deviceUniverses({0});
        CDmxFixture *mixer = rig.patch(rig.mixer.get(), 1, 1);
        rig.zone({rig.group({mixer})});
        // The mode changes only after patching, so the fixture keeps its eight channels while the
        // profile now describes just the first two. Switching before patch() would not set up this
        // mismatch.
        rig.mixer->setCurrentMode(1);
        const CompiledMap map = compileMap(rig.device, 512, true);
        QCOMPARE(map.channels.size(), 8);
        QCOMPARE(map.show->channelSetting(0)->channelType(), 25);
        QCOMPARE(map.show->channelSetting(1)->channelType(), 26);
        for (int c = 2; c < 8; ++c)
            QCOMPARE(map.show->channelSetting(c)->channelType(), int(RVK_ChannelSetting::NoType));
        QVERIFY(map.show->highPrecisionChannels().empty());
    }

    // Which fixtures a zone plays: its groups in order; without one that
    // exists, the project's first group; a zone without a scene that exists
    // contributes nothing.
    void zoneFixtures()
    {
        MapRig rig;
        CDmxFixture *a = rig.patch(rig.dimmer.get(), 1, 1);
        CDmxFixture *b = rig.patch(rig.dimmer.get(), 1, 2);
        CDmxFixture *c = rig.patch(rig.dimmer.get(), 1, 3);
        CFixtureGroup *first = rig.group({c, a});
        CFixtureGroup *second = rig.group({b});
        m_host.first = first;

        DeviceZone zone;
        // A zone that names no group falls back to the host's first group, and the members keep
        // the order they were appended in, not address order.
        QCOMPARE(QtVexStandAloneShowWriter::zoneFixtures(zone), (QList<CFixture *>{c, a}));
        // An id that matches no group counts as no group at all, so the fallback still applies.
        // Once a real group is added, the unknown id is merely skipped.
        zone.groups << QStringLiteral("7f000000-0000-4000-8000-000000000001");
        QCOMPARE(QtVexStandAloneShowWriter::zoneFixtures(zone), (QList<CFixture *>{c, a}));
        zone.groups << second->uuid() << first->uuid();
        QCOMPARE(QtVexStandAloneShowWriter::zoneFixtures(zone), (QList<CFixture *>{b, c, a}));

        CSceneLive scene;
        // Three ids, one usable: the first matches nothing and the second belongs to a group, so
        // only the real scene may come back.
        zone.scenes << QStringLiteral("7f000000-0000-4000-8000-000000000002") << first->uuid() << scene.uuid();
        QCOMPARE(zone.liveScenes(), QList<CSceneLive *>{&scene});
        QCOMPARE(zone.fixtureGroups(), (QList<CFixtureGroup *>{second, first}));

        rig.deviceUniverses({0});
        // This zone's scene id matches no scene, so its fixture at address 2 must be missing
        // below, while the zone after it brings in addresses 1 and 3.
        rig.zone({second}, false);
        rig.zone({first});
        const CompiledMap map = compileMap(rig.device, 512, true);
        QCOMPARE(addressesOf(map.channels), (QList<int>{0, 2}));
    }

    // Channels past the last project universe are left out, reported once
    // per fixture, and no table is indexed with them.
    void fixturePastTheLastUniverse_data()
    {
        QTest::addColumn<bool>("patchMode");
        QTest::newRow("patch mode") << true;
        QTest::newRow("device mode") << false;
    }
    void fixturePastTheLastUniverse()
    {
        QFETCH(bool, patchMode);
        CFixtureAddr::setUniverseCount(1);
        MapRig rig;
        rig.deviceUniverses({0});
        // Eight channels from address 509 would reach 516. Only 509 to 512 fit in the single
        // universe, which are project addresses 508 to 511.
        rig.zone({rig.group({rig.patch(rig.mixer.get(), 1, 509)})});

        // The handler is a plain function pointer, so its lambda cannot capture and the state has
        // to be static. Statics survive from one data row to the next, hence the separate reset.
        // Messages other than the expected warning go on to the previous handler.
        static int reports;
        reports = 0;
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (type == QtWarningMsg && text.contains(QLatin1String("runs past universe 1")))
                ++reports;
            else
                previous(type, context, text);
        });
        // A failing QCOMPARE returns from the test at once; the guard puts the handler back on
        // that path too.
        const auto restore = qScopeGuard([] { qInstallMessageHandler(previous); });
        const CompiledMap map = compileMap(rig.device, 512, patchMode);
        QCOMPARE(reports, 1);
        QCOMPARE(addressesOf(map.channels), (QList<int>{508, 509, 510, 511}));
        // Patch mode counts just the four channels that fit, while device mode counts up to the
        // last output in use, 511 + 1.
        QCOMPARE(map.showChannels, patchMode ? 4 : 512);
        if (patchMode)
            QCOMPARE(patchEntries(*map.show), QStringList{"0,508,4,0,1"});
        const std::pair<int, int> pair = patchMode ? std::make_pair(1, 2) : std::make_pair(509, 510);
        QCOMPARE(map.show->highPrecisionChannels(), (std::vector<std::pair<int, int>>{pair}));
    }

    // The image a device stores, read by an independent reader, holds the
    // channel settings, patch entries, zones and steps given by hand here.
    void imageReadBack_data()
    {
        QTest::addColumn<bool>("patchMode");
        QTest::addColumn<int>("dimmerChannel");
        QTest::addColumn<QByteArray>("expected");

        // The part of the image that is alike in both modes. It ends in a comma because each row
        // appends its own keys. Only channels with a type appear under "types", and 10 is the byte
        // length of the project file added in the test.
        const QByteArray common =
            R"("fade": [0, 1], "pairs": [[1, 2]], "mergeMode": 2, "files": {"Show1/show.pxr": 10}, "triggers": [],)"
            R"("types": {"0": [25], "3": [31, "000000", "0000ff", "Deep Blue"], "4": [31, "000000", "ffffff", "Cold"], "6": [30]},)";
        // The dimmer at address 10 stays on output 9, so channel 8 is unused and missing from the
        // zone, yet the count is 10. A step reads as fade time, wait time and values.
        QTest::newRow("device channels")
            << false << 9
            << QByteArray("{" + common + R"("channelCount": 10, "dimmer": [1, 9], "patch": [],)"
                          R"("zones": [["Zone A", [0, 1, 2, 3, 4, 5, 6, 7, 9], 65535]],)"
                          R"("scenes": [["Intro", 0, 0, 2, 500, [[1000, 0, {"0": 255, "9": 128}], [0, 40, {"3": 10}]]]]})");
        // Here the dimmer closes up to show channel 8, and a second patch entry leads it back to
        // output 9, which brings the count to 9.
        QTest::newRow("patch entries")
            << true << 8
            << QByteArray("{" + common + R"("channelCount": 9, "dimmer": [1, 8], "patch": [[0, 0, 8, 0, 1], [8, 9, 1, 0, 1]],)"
                          R"("zones": [["Zone A", [0, 1, 2, 3, 4, 5, 6, 7, 8], 65535]],)"
                          R"("scenes": [["Intro", 0, 0, 2, 500, [[1000, 0, {"0": 255, "8": 128}], [0, 40, {"3": 10}]]]]})");
    }
    void imageReadBack()
    {
        QFETCH(bool, patchMode);
        QFETCH(int, dimmerChannel);
        QFETCH(QByteArray, expected);
        if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
            QSKIP("python3 is not installed");
        MapRig rig;
        rig.deviceUniverses({0});
        CDmxFixture *mixer = rig.patch(rig.mixer.get(), 1, 1);
        mixer->channelAt(0)->setFade(true);
        mixer->channelAt(1)->setFade(true);
        mixer->channelAt(1)->setDimmer(true);
        CDmxFixture *dimmer = rig.patch(rig.dimmer.get(), 1, 10);
        dimmer->channelAt(0)->setDimmer(true);
        // The dimmer comes first in the group, but the expected channels follow the addresses,
        // with the mixer in front.
        rig.zone({rig.group({dimmer, mixer})});

        CompiledMap map = compileMap(rig.device, 512, patchMode);
        RVK_NsaShow &show = *map.show;
        RVK_NsaZone *zone = show.getZone(0);
        auto *scene = new RVK_NsaScene(&show, zone);
        scene->setName(RVK_WString("Intro"));
        scene->setLoopCount(2);
        scene->setFadeInTime(500);
        auto *first = new RVK_NsaStep(&show);
        first->setFadeTime(1000);
        first->setValue(0, 255);
        // The dimmer's show channel depends on the mode, 9 or 8, so it comes from the data row.
        first->setValue(dimmerChannel, 128);
        auto *second = new RVK_NsaStep(&show);
        second->setWaitTime(40);
        second->setValue(3, 10);
        scene->addStep(first);
        scene->addStep(second);
        QVERIFY(show.addScene(scene));
        zone->setStartScene(RVK_NsaZone::kStartLastPlayed);
        show.setZonesMergeMode(RVK_NsaShow::ZoneOrder);
        QVERIFY(show.addCustomFile(RVK_WString("show.pxr"), RVK_ByteArray("<PROJECT/>", 10)));
        show.reIndexScenes(nullptr);

        // The simulated device stores its memory in this folder and the reader script opens the
        // same path, so the folder has to live until the reader has finished.
        QTemporaryDir memory;
        RVK_SimulatedDeviceSpec simulated = RVK_SimulatedDeviceSpec::fromJson(QJsonObject{
            {"serial", 77}, {"standAlone", QJsonObject{{"patchIo", patchMode}, {"memoryFolder", memory.path()}}}});
        RVK_Device *device = libRVH()->plugDevice(simulated);
        auto *nsa = static_cast<RVK_StandAloneInterface *>(device->getInterface(RVK_Interface::StandAlone));
        QVERIFY(nsa->writeShowToMemory(&show, RVK_DmxComputedStandAloneInterface::DefaultProjectDirectory(), true));

        QProcess reader;
        reader.start(QStringLiteral("python3"), {QStringLiteral(ZEN_TEST_DATA "/../read_sa_image.py"), memory.path()});
        QVERIFY(reader.waitForFinished(30000));
        QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
        const QJsonObject read = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
        const QJsonObject want = QJsonDocument::fromJson(expected).object();
        // Without this check a typing error in the expected JSON would leave an empty object, and
        // the loop below would pass without comparing anything.
        QVERIFY2(!want.isEmpty(), "the expected image does not parse");
        // Only the keys named in the expected image are compared; further keys from the reader are
        // ignored, but a missing one fails. The message prints the value that was read.
        for (auto it = want.begin(); it != want.end(); ++it)
            QVERIFY2(read.value(it.key()) == it.value(),
                     qPrintable(it.key() + QStringLiteral(": ") + QJsonDocument(QJsonObject{{it.key(), read.value(it.key())}}).toJson(QJsonDocument::Compact)));
        show.deleteAndCleanContents();
    }

private:
    // Lives as long as the test object because init() installs its address. Its first group stays
    // null unless a test sets it.
    GroupHost m_host;
};

ZEN_TEST_MAIN(TestStandAloneChannelMap)

#include "tst_StandAloneChannelMap.moc"
