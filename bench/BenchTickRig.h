/*
 * Holds one Rig that builds a complete show in memory and steps it by hand, so a benchmark can
 * time single engine ticks. The constructor prepares the settings folder, the clock and the
 * fixture profile; build() then patches the fixtures and makes groups, scenes and outputs, and
 * tick() moves the shared clock on and runs the engine with the services that connectOutputs()
 * filled in. Check ok() before build(), since a failed constructor can leave no profile, and call
 * build() before project() or tick(). Devices, link and sink last as long as the Rig, while a
 * build() with new arguments replaces the project.
 */
#pragma once

// The full rig the engine-tick benchmarks run: 100 universes, 2,048 moving
// lights of 25 channels (20 to a universe), 64 playing steps scenes over the
// five levels (every fourth one relative, eight fading in and four fading
// out with a phase over their beams), 16 fixture groups with active mixers,
// one Art-Net node of 100 ports sending to a local sink, and the visualizer
// link present for 40 universes. Each scene drives `perScene` fixtures.

#include "CDeviceList.h"
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CDmxLevelsOverride.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFixtureAddr.h"
#include "CFixtureBeam.h"
#include "CFixtureBeamSelections.h"
#include "CFixtureGroup.h"
#include "CRackForSceneWithSteps.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CStep.h"
#include "CZentrova5Project.h"
#include "CZov3E2.h"
#include "HardwareOutputManager.h"
#include "QGlobalIni.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "Zentrova5Engine.h"

#include <QFile>
#include <QHostAddress>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "BenchSpotProfile.h"
#include "BenchSpotRecord.h"

namespace benchtick {

constexpr int kFixtures = 2048;
constexpr int kFixturesPerUniverse = 20;
constexpr int kUniverses = 100;
constexpr int kChannels = benchspot::kChannels;
constexpr int kScenes = 64;
constexpr int kSteps = 4;
constexpr int kGroups = 16;
// The sink the Art-Net node sends to, and the address the frames leave
// from; both on loopback, apart from what OLA tests use.
constexpr quint32 kSinkAddress = 0x7f00000a;  // 127.0.0.10
constexpr quint32 kLocalAddress = 0x7f00000b; // 127.0.0.11

// Being a static inside an inline function, the counter is one for the whole program, and the
// scenes read it in place of real time. It stands still between ticks, however long an iteration
// takes.
inline std::atomic<qint64> &clock()
{
    static std::atomic<qint64> now{1000};
    return now;
}

// A UDP socket on the node's address that takes the frames and drops them
// (the kernel drops what does not fit its buffer).
class Sink
{
public:
    // Failure does not throw: m_fd is left at -1 and ok() tells the Rig.
    Sink()
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (m_fd < 0)
            return;
        // Asks for 8 MiB. The result is not checked, because a smaller buffer only makes the
        // kernel drop frames sooner, and nothing reads them anyway.
        int size = 8 << 20;
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        // 6454 is the UDP port of Art-Net. The bind takes this one loopback address, so the port
        // stays free on the others.
        address.sin_port = htons(6454);
        address.sin_addr.s_addr = htonl(kSinkAddress);
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Sink()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ok() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

class Rig
{
public:
    // Each early return leaves m_ok false; the destructor still runs then and copes with the null
    // members.
    Rig()
    {
        if (!m_folder.isValid())
            return;
        // Must come before connectOutputs() writes its Art-Net setting, so that the value lands in
        // the temporary folder and not in the user's own settings.
        QGlobalIni::setFilePath(m_folder.filePath(QStringLiteral("_global.ini")));
        CFixtureAddr::setUniverseMaximum(kUniverses);
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        CSceneLive::setClock([] { return clock().load(); });
        const QString path = m_folder.filePath(QStringLiteral("BenchSpot.xml"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(benchspot::profileDocument()) < 0)
            return;
        // Closing flushes the buffered document to disk, which the profile then reads back by its
        // path.
        file.close();
        m_profile = std::make_unique<CFPXFixture>(path, false);
        // Address spacing and stepRecord() both count on exactly kChannels channels, so a profile
        // that parsed differently is refused here.
        if (m_profile->channelCount() != kChannels)
            return;
        m_ok = m_sink.ok();
    }

    // Takes things down in order of use: the manager lets go of the universe buffers and goes
    // first, then the project, and the profile only after the fixtures made from it.
    ~Rig()
    {
        if (m_manager) {
            m_manager->setUniverseBuffers(nullptr);
            delete m_manager;
        }
        delete m_project;
        m_link.reset();
        m_profile.reset();
        QGlobalIni::setFilePath(QString());
    }

    bool ok() const { return m_ok; }
    // Valid only after build(); until then m_project is null.
    CZentrova5Project &project() { return *m_project; }
    HardwareOutputManager *output() const { return m_manager; }
    const Zentrova5Engine::TickServices &services() const { return m_services; }
    int artNetPorts() const { return m_ports; }

    // A new project for scenes of the given size; the devices and the link
    // are made once. With uuidOrder the steps' and scenes' tables hold their
    // records in the fixtures' UUID order, the order a project file lists
    // them in, instead of the patch's.
    void build(int perScene, bool uuidOrder = false)
    {
        // The same arguments keep the project as earlier ticks left it, with its scenes further
        // along, rather than starting it again.
        if (m_project && m_perScene == perScene && m_uuidOrder == uuidOrder)
            return;
        delete m_project;
        m_project = new CZentrova5Project(false);
        m_project->SetUniverseCount(kUniverses);
        m_project->setParallelScenes(false);
        m_fixtures.clear();
        for (int i = 0; i < kFixtures; ++i) {
            auto *fixture = new CDmxFixture(m_profile.get());
            const int universe = i / kFixturesPerUniverse + 1;
            // Addresses count from 1: with 25 channels, fixture 19 of a universe starts at 19 * 25
            // + 1 = 476 and ends at 500, within the 512 slots.
            const int address = (i % kFixturesPerUniverse) * kChannels + 1;
            fixture->setAddress(CDmxAddr(quint16(address), quint8(universe)));
            m_project->AddFixture(fixture);
            m_fixtures.push_back(fixture);
        }
        // Groups and scenes pick fixtures by index from m_fixtures, so the patch loop has to be
        // finished first.
        buildGroups();
        buildScenes(perScene);
        m_perScene = perScene;
        m_uuidOrder = uuidOrder;
        connectOutputs();
        // Every table holds its records before anything is measured.
        for (int i = 0; i < 5; ++i)
            tick();
        if (uuidOrder) {
            // Comes after the first ticks because the scenes' output tables need their records
            // before these can be put in order; the ticks that follow run on the new order.
            arrangeByUuid();
            for (int i = 0; i < 5; ++i)
                tick();
        }
    }

    void tick()
    {
        // The clock moves before the engine runs, so each tick sees a time 40 later than the last.
        clock() += 40;
        Zentrova5Engine::runTick(*m_project, m_services);
    }

private:
    void buildGroups()
    {
        // 2048 / 16 gives 128 neighbouring fixtures a group: group 1 takes 128 to 255.
        const int size = kFixtures / kGroups;
        for (int g = 0; g < kGroups; ++g) {
            auto *group = new CFixtureGroup(QStringLiteral("Group %1").arg(g + 1));
            for (int i = 0; i < size; ++i)
                group->append(m_fixtures[size_t(g * size + i)]);
            // Dimmers run from 0.5 to 0.95, and the even groups also get a hue, from 0 to 0.875.
            group->setDimmer(0.5f + 0.03f * float(g));
            if (g % 2 == 0)
                group->setHue(float(g) / float(kGroups));
            m_project->insertFixtureGroup(group, -1);
        }
    }

    void arrangeByUuid()
    {
        // Sorts a copy, since m_fixtures must keep the patch order that the builders index by.
        std::vector<CDmxFixture *> sorted = m_fixtures;
        std::sort(sorted.begin(), sorted.end(),
                  [](const CDmxFixture *a, const CDmxFixture *b) { return a->uuid() < b->uuid(); });
        // Serves only as a pattern of key order, hence the null records.
        FixtureDataHash order;
        for (CDmxFixture *fixture : sorted)
            order.insert(fixture, nullptr);
        for (CSceneBank *bank : m_project->banks()) {
            for (CScene *scene : *bank) {
                auto *live = dynamic_cast<CSceneLive *>(scene);
                if (!live)
                    continue;
                live->outputFixtureDatas().arrangeLike(order);
                // Rack 0 is enough, as buildScenes() gives each scene a single rack.
                if (auto *rack = dynamic_cast<CRackForSceneWithSteps *>(live->rack(0))) {
                    for (CStep *step : rack->steps())
                        step->editFixtureDatas().arrangeLike(order);
                }
            }
        }
    }

    void fillStep(CStep *step, int scene, int stepIndex, int count)
    {
        FixtureDataHash &table = step->editFixtureDatas();
        for (int n = 0; n < count; ++n) {
            // Scenes take consecutive runs of fixtures and wrap round. With a count of 128, scene
            // 15 ends at fixture 2047 and scene 16 starts again at 0, so four scenes meet on every
            // fixture. A count above kFixtures would repeat fixtures within a step.
            const int i = (scene * count + n) % kFixtures;
            CDmxFixture *fixture = m_fixtures[size_t(i)];
            // Differs for every step of every scene, from 0 to 255, so no two steps share a salt.
            const int salt = scene * kSteps + stepIndex;
            table.insert(fixture, benchspot::stepRecord(fixture, *m_profile, i, salt));
        }
    }

    void buildScenes(int count)
    {
        auto *bank = new CSceneBank;
        m_project->appendBank(bank);
        for (int s = 0; s < kScenes; ++s) {
            auto *scene = new CSceneLive;
            auto *rack = new CRackForSceneWithSteps(scene);
            for (int k = 0; k < kSteps; ++k) {
                auto *step = new CStep(scene);
                // 12 ticks of fade and 13 of wait make a step of 25 ticks; the start position
                // below relies on that sum.
                step->setFadeTime(VEXTime::fromEngineTicks(12));
                step->setWaitTime(VEXTime::fromEngineTicks(13));
                fillStep(step, s, k, count);
                rack->addStep(step, -1);
            }
            scene->insertRack(rack, -1);
            scene->setLtpPriority(s % 5);
            scene->setAttributeValueMode(s % 4 == 3 ? CScene::Relative : CScene::Absolute);
            scene->releaseSettings().releaseMode = SceneReleaseSettings::Off;
            CFixtureBeamSelections selection;
            // The selection covers the same fixtures as fillStep(), numbered from 1 in the same
            // order.
            for (int n = 0; n < count; ++n)
                selection.addBeam(m_fixtures[size_t((s * count + n) % kFixtures)]->beamAt(0), quint16(n + 1));
            scene->setBeamSelection(selection);
            // Fades of an hour stay running however long the benchmark is.
            if (s % 8 == 1) {
                // Set before startScene(), so that the start already fades. This takes scenes 1, 9
                // and so on up to 57.
                scene->setFadeInTime(VEXTime::fromMSecs(3600000));
                scene->liveSettings().setPhaseIn(VEXTime::fromMSecs(20));
            }
            m_project->addScene(bank, scene);
            m_project->startScene(scene, true);
            // Scenes 5, 21, 37 and 53, none of which is among those fading in. They are started
            // and then stopped, so they stay in play while fading out.
            if (s % 16 == 5) {
                scene->setFadeOutTime(VEXTime::fromMSecs(3600000));
                scene->liveSettings().setPhaseOut(VEXTime::fromMSecs(20));
                m_project->stopScene(scene, true);
            }
            // Spreads the scenes over the 100-tick cycle: scene 1 begins at tick 37, position
            // 1480, in its second step. As 37 and 100 share no factor, all 64 positions differ.
            scene->setPosition(double((s * 37) % (kSteps * 25)) * 40.0);
        }
    }

    void connectOutputs()
    {
        if (!m_manager) {
            {
                QGlobalIni ini;
                // The local address has to be applied before the node is created below.
                ini.setValue(QStringLiteral("ArtNet/LocalAddress"), QHostAddress(kLocalAddress).toString());
                HardwareOutputManager::applyArtNetSettings(ini);
            }
            m_manager = HardwareOutputManager::instance();
            m_manager->setDeviceList(&m_devices);
            m_manager->onEndEnumeration();
            const QHostAddress node(kSinkAddress);
            RVK_Device *device = m_manager->createVirtualArtNetDevice(
                node, QHostAddress(node.toIPv4Address() | 0x00ffffffu), QStringLiteral("Sink"));
            // Without a device the loop does nothing and artNetPorts() stays 0; ports that could
            // not be added are left out of the count too.
            for (int k = 0; device && k < kUniverses; ++k) {
                if (RVK_DmxPort *port = m_manager->addArtNetPort(device, k)) {
                    m_manager->setOutputPortUniverse(port, k);
                    ++m_ports;
                }
            }
            CZov3E2::setPollingThreadEnabled(false);
            m_link = std::make_unique<CZov3E2>(7, QStringLiteral("Bench"), QStringLiteral("BENCH"));
            m_link->setPresence(true, true);
        }
        m_services.output = m_manager;
        m_services.link = m_link.get();
        // The services point into this object, so the Rig must outlive whoever uses them.
        m_services.levels = &m_levels;
        m_services.beatPulse = &m_beat;
        m_services.goPulse = &m_go;
        m_services.audioPeakPulse = &m_audio;
    }

    // Declared first and so destroyed last, after everything that may use files in it.
    QTemporaryDir m_folder;
    Sink m_sink;
    std::unique_ptr<CFPXFixture> m_profile;
    CZentrova5Project *m_project = nullptr;
    // In patch order and not owned: build() clears the list after deleting the project, without
    // deleting the fixtures itself.
    std::vector<CDmxFixture *> m_fixtures;
    CDeviceList m_devices;
    HardwareOutputManager *m_manager = nullptr;
    std::unique_ptr<CZov3E2> m_link;
    CDmxLevelsOverride m_levels;
    std::atomic<quint8> m_beat{0};
    std::atomic<quint8> m_go{0};
    std::atomic<quint8> m_audio{0};
    Zentrova5Engine::TickServices m_services;
    int m_perScene = 0;
    bool m_uuidOrder = false;
    int m_ports = 0;
    bool m_ok = false;
};

} // namespace benchtick
