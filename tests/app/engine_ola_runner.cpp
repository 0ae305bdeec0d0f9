// The controller's engine against a real Art-Net peer: the real scheduler
// runs the whole tick on a project with an Art-Net node for a bounded time.
//   engine_ola_runner <node ip> <local address> <port address> <seconds> <profile> [universes [toggle ms]]
// Lamp 1 (universe 1, address 1) plays a scene at a 50 % dimmer. Lamp 2
// (address 7) is switched between full and dark every 200 ms (or as told; 0
// never) from the main thread under the engine lock, the way a user's button
// would, so that a peer can tell that frames keep coming. Universes 2.. (when asked for) go
// to the next port addresses. On the way out the program prints the number
// of ticks it ran.
#include "CDeviceList.h"
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXFixture.h"
#include "CFixtureAddr.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CZentrova5Project.h"
#include "HardwareOutputManager.h"
#include "QGlobalIni.h"
#include "QTimerLocker.h"
#include "QVexTimer.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "VexGlobals.h"
#include "Zentrova5.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

CSceneLive *lampScene(CZentrova5Project &project, CSceneBank *bank, CFixture *fixture, float dimmer)
{
    auto *scene = new CSceneLive;
    auto *record = new CDmxFixtureData(fixture);
    record->setBeamDimmer(dimmer, -1);
    scene->fixtureDatas().insert(fixture, record);
    scene->releaseSettings().releaseMode = SceneReleaseSettings::Off;
    project.addScene(bank, scene);
    return scene;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6 || args.size() > 8) {
        std::fprintf(stderr, "usage: engine_ola_runner <node ip> <local address> <port address> <seconds> "
                             "<profile> [universes [toggle ms]]\n");
        return 2;
    }
    const QHostAddress node(args.at(1));
    const QHostAddress local(args.at(2));
    if (node.protocol() != QAbstractSocket::IPv4Protocol || !node.isLoopback() || !local.isLoopback()) {
        std::fprintf(stderr, "engine_ola_runner: loopback IPv4 addresses only\n");
        return 2;
    }
    const int address = args.at(3).toInt();
    const int seconds = args.at(4).toInt();
    const int universes = args.size() >= 7 ? args.at(6).toInt() : 1;
    const int toggleMs = args.size() == 8 ? args.at(7).toInt() : 200;
    if (address < 0 || address > 255 || seconds < 1 || seconds > 600 || universes < 1
        || address + universes > 256 || toggleMs < 0) {
        std::fprintf(stderr, "engine_ola_runner: port address 0..255, 1..600 s, universes within net 0\n");
        return 2;
    }

    QTemporaryDir settingsDir;
    QGlobalIni::setFilePath(settingsDir.filePath(QStringLiteral("_global.ini")));
    {
        QGlobalIni ini;
        ini.setValue(QStringLiteral("ArtNet/LocalAddress"), local.toString());
        HardwareOutputManager::applyArtNetSettings(ini);
    }
    setBeamImageSize(36);
    QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
    CFixtureAddr::setUniverseMaximum(100);

    CFPXFixture profile(args.at(5), false);
    if (profile.channelCount() < 1) {
        std::fprintf(stderr, "engine_ola_runner: the profile cannot be read\n");
        return 1;
    }

    auto *project = new CZentrova5Project(false);
    project->SetUniverseCount(universes);
    auto *bank = new CSceneBank;
    project->appendBank(bank);
    auto *half = new CDmxFixture(&profile);
    half->setAddress(CDmxAddr(1, 1));
    project->AddFixture(half);
    auto *blinking = new CDmxFixture(&profile);
    blinking->setAddress(CDmxAddr(7, 1));
    project->AddFixture(blinking);
    project->startScene(lampScene(*project, bank, half, 0.5f), false);
    CSceneLive *blink = lampScene(*project, bank, blinking, 1.0f);

    CDeviceList devices;
    HardwareOutputManager *manager = HardwareOutputManager::instance();
    manager->setDeviceList(&devices);
    manager->onEndEnumeration();
    RVK_Device *device = manager->createVirtualArtNetDevice(
        node, QHostAddress(node.toIPv4Address() | 0x00ffffffu), QStringLiteral("OLA"));
    int ports = 0;
    for (int u = 0; device && u < universes; ++u) {
        if (RVK_DmxPort *port = manager->addArtNetPort(device, address + u)) {
            manager->setOutputPortUniverse(port, u);
            ++ports;
        }
    }
    if (!device || !device->isOpen() || ports != universes) {
        std::fprintf(stderr, "engine_ola_runner: no Art-Net node\n");
        delete manager;
        delete project;
        return 1;
    }

    Zentrova5::TickServices services;
    services.output = manager;
    std::atomic<long> ticks{0};
    int status = 0;
    {
        QVexTimer scheduler([&] {
            Zentrova5::runTick(*project, services);
            ticks.fetch_add(1);
        });

        QTimer toggle;
        toggle.setInterval(toggleMs);
        QObject::connect(&toggle, &QTimer::timeout, [&] {
            QTimerLocker lock("engine_ola_runner toggle ");
            if (project->isPlayingScene(blink))
                project->stopScene(blink, false);
            else
                project->startScene(blink, false);
        });
        if (toggleMs > 0)
            toggle.start();
        QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
        app.exec();
        scheduler.stop();
    }
    std::printf("ticks %ld\n", ticks.load());
    std::fflush(stdout);
    if (ticks.load() == 0)
        status = 1;

    manager->setUniverseBuffers(nullptr);
    delete manager;
    delete project;
    QGlobalIni::setFilePath(QString());
    return status;
}
