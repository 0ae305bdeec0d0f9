// The controller opened on a saved project file sends its frames to a real
// Art-Net peer: one process saves a project holding an Art-Net node, a
// second one, knowing nothing of it, opens the file the way the main window
// does and runs the engine.
//   projectfile_ola_runner save <file> <node ip> <profile>
//   projectfile_ola_runner open <file> <local address> <seconds>
// The saved project patches a lamp at universe 1, address 1, whose scene
// holds the dimmer at 50 %, and an active node at <node ip> sending project
// universe 1 to port address 1. Opening recreates the node from the file
// alone; the runner then starts the scene as a user's button would and
// runs the real scheduler for the given time.
#include "CDevice.h"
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
#include "QVexApplication.h"
#include "QVexTimer.h"
#include "QZentrova5MainWindow.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "VexGlobals.h"
#include "Zentrova5.h"
#include "Zentrova5ProjectFileProcedures.h"

#include <QHostAddress>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: projectfile_ola_runner save <file> <node ip> <profile>\n"
                         "       projectfile_ola_runner open <file> <local address> <seconds>\n");
    return 2;
}

bool loopbackIPv4(const QHostAddress &address)
{
    return address.protocol() == QAbstractSocket::IPv4Protocol && address.isLoopback();
}

// Only ever loopback: the node and the address the controller sends from.
void setUpModel(const QString &settingsFolder, const QHostAddress &local)
{
    QGlobalIni::setFilePath(settingsFolder + QStringLiteral("/_global.ini"));
    {
        QGlobalIni ini;
        ini.setValue(QStringLiteral("ArtNet/LocalAddress"), local.toString());
        HardwareOutputManager::applyArtNetSettings(ini);
    }
    setBeamImageSize(36);
    QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
    QtVexCore::instance()->setMissingProfileAnswer([](const QString &) { return QString(); });
    CFixtureAddr::setUniverseMaximum(100);
    HardwareOutputManager::instance()->onEndEnumeration();
}

void shutDown(std::unique_ptr<QZentrova5MainWindow> &window)
{
    HardwareOutputManager *manager = HardwareOutputManager::instance();
    manager->setUniverseBuffers(nullptr);
    CZentrova5Project::deleteCurrentProject();
    manager->setDeviceList(nullptr);
    window.reset();
    delete manager;
    QGlobalIni::setFilePath(QString());
}

int save(const QString &file, const QHostAddress &node, const QString &profilePath)
{
    QTemporaryDir settings;
    // The node is made while saving; it sends from loopback too.
    setUpModel(settings.path(), QHostAddress(QStringLiteral("127.0.0.2")));
    auto window = std::make_unique<QZentrova5MainWindow>();
    Zentrova5ProjectFileProcedures::install(*window);
    window->createNewProject();
    CZentrova5Project *project = CZentrova5Project::instance();

    CFPXFixture *profile = project->GetProfile(profilePath, 0);
    int status = 1;
    if (profile) {
        auto *lamp = new CDmxFixture(profile);
        lamp->setAddress(CDmxAddr(1, 1));
        lamp->setName(QStringLiteral("Lamp"));
        project->AddFixture(lamp);
        auto *bank = new CSceneBank;
        bank->setUniqueName(QStringLiteral("Stage"));
        auto *scene = new CSceneLive;
        scene->setName(QStringLiteral("Half"));
        auto *record = new CDmxFixtureData(lamp);
        record->setBeamDimmer(0.5f, -1);
        scene->fixtureDatas().insert(lamp, record);
        scene->releaseSettings().releaseMode = SceneReleaseSettings::Off;
        bank->addScene(scene);
        project->appendBank(bank);

        HardwareOutputManager *manager = HardwareOutputManager::instance();
        RVK_Device *device = manager->createVirtualArtNetDevice(
            node, QHostAddress(node.toIPv4Address() | 0x00ffffffu), QStringLiteral("OLA"));
        RVK_DmxPort *port = device ? manager->addArtNetPort(device, 1) : nullptr;
        if (port) {
            manager->setOutputPortUniverse(port, 0);
            // The configuration the file keeps, as the device dialog sets
            // it: the node's first port sends project universe 1 (index 0)
            // as Art-Net universe 1.
            if (CDevice *cdevice = manager->findProjectDevice(device)) {
                cdevice->setActive(true);
                if (cdevice->universeCount() == 1) {
                    cdevice->universeAt(0)->setIndex(1);
                    cdevice->universeAt(0)->setTarget(0);
                }
            }
        }
        if (!port || project->deviceCount() != 1 || !project->deviceAt(0)->isActive())
            std::fprintf(stderr, "projectfile_ola_runner: no active Art-Net node in the project\n");
        else if (!window->saveProject(file))
            std::fprintf(stderr, "projectfile_ola_runner: the save failed\n");
        else
            status = 0;
    } else {
        std::fprintf(stderr, "projectfile_ola_runner: the profile cannot be read\n");
    }
    shutDown(window);
    return status;
}

int open(const QString &file, const QHostAddress &local, int seconds)
{
    QTemporaryDir settings;
    setUpModel(settings.path(), local);
    auto window = std::make_unique<QZentrova5MainWindow>();
    Zentrova5ProjectFileProcedures::install(*window);
    HardwareOutputManager *manager = HardwareOutputManager::instance();

    int status = 1;
    if (!window->loadProject(file) || window->projectPath() != file) {
        std::fprintf(stderr, "projectfile_ola_runner: the file did not open\n");
    } else {
        CZentrova5Project *project = CZentrova5Project::instance();
        CSceneBank *bank = project->bankCount() > 1 ? project->bankAt(1) : nullptr;
        CSceneLive *scene = bank && bank->count() > 0 ? dynamic_cast<CSceneLive *>(bank->at(0)) : nullptr;
        std::printf("fixtures %d, devices %d, open devices %d, output ports %d\n", project->GetFixtureCount(),
                    project->deviceCount(), manager->openDeviceCount(), manager->outputPortUniverses().size());
        std::fflush(stdout);
        if (!scene || project->GetFixtureCount() != 1 || manager->openDeviceCount() != 1
            || manager->outputPortUniverses().isEmpty()) {
            std::fprintf(stderr, "projectfile_ola_runner: the project did not come back with its node\n");
        } else {
            Zentrova5::TickServices services;
            services.output = manager;
            std::atomic<long> ticks{0};
            {
                QTimerLocker lock("projectfile_ola_runner start ");
                project->startScene(scene, false);
            }
            QVexTimer scheduler([&] {
                Zentrova5::runTick(*project, services);
                ticks.fetch_add(1);
            });
            QTimer::singleShot(seconds * 1000, qApp, &QCoreApplication::quit);
            qApp->exec();
            scheduler.stop();
            std::printf("ticks %ld\n", ticks.load());
            status = ticks.load() > 0 ? 0 : 1;
        }
    }
    std::fflush(stdout);
    shutDown(window);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return usage();
    const QString file = args.at(2);
    const QHostAddress address(args.at(3));
    if (!loopbackIPv4(address)) {
        std::fprintf(stderr, "projectfile_ola_runner: loopback IPv4 addresses only\n");
        return 2;
    }
    if (args.at(1) == QLatin1String("save"))
        return save(file, address, args.at(4));
    if (args.at(1) == QLatin1String("open")) {
        const int seconds = args.at(4).toInt();
        if (seconds < 1 || seconds > 600)
            return usage();
        return open(file, address, seconds);
    }
    return usage();
}
