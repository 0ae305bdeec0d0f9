// Writes the project that bench/whole-program.sh opens in the real controller,
// written by the controller's own file procedures: 64 universes of 128 RGB
// cells (8,192 fixtures, all in the group "All"), one Art-Net node at a
// loopback address sending project universe k as Art-Net universe k, and
// three scenes, each started by an OSC mapping of the project:
//   "/whole/static"  a steps scene of one step over every fixture,
//   "/whole/plasma"  the Plasma pixel effect over universes 1 to 48,
//   "/whole/chaser"  chaser #1 on the dimmer over universes 49 to 64.
// A message with a non-zero float toggles its scene (Scene Play, button
// toggle: the mapping's default settings).
// With a fourth argument, an image file, the first touch page also holds a
// fader on the dimmer of "All", which "/venue/dimmer" sets as well, and a
// button showing that image (the venue probes' project).

#include "CDevice.h"
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFixtureAddr.h"
#include "CFixtureBeamSelections.h"
#include "CFixtureGroup.h"
#include "CRackForSceneWithEffectChaser.h"
#include "CRackForSceneWithEffectColor.h"
#include "CRackForSceneWithSteps.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CStep.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerActionGroup.h"
#include "CTriggerTarget.h"
#include "CZentrovaTouchPage.h"
#include "CZentrova5Project.h"
#include "EffectCatalogue.h"
#include "HardwareOutputManager.h"
#include "ProfileLibrary.h"
#include "QGlobalIni.h"
#include "QOscMessage.h"
#include "QVexApplication.h"
#include "QVexColor.h"
#include "QZentrova5MainWindow.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "QtVexMappingManager.h"
#include "TriggerActionCode.h"
#include "VexGlobals.h"
#include "Zentrova5ProjectFileProcedures.h"

#include <QDir>
#include <QHostAddress>
#include <QSharedPointer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace wholeprogram {

// The rig's size; a third argument makes it smaller.
int universes = 64;
// The venue probes' image; empty for none.
QString venueImage;
constexpr int kCellsPerUniverse = 128;
constexpr int kCellChannels = 3;
// Three quarters of the universes play the Plasma, the rest the chaser.
inline int plasmaUniverses()
{
    return universes * 3 / 4;
}
constexpr int kPlasmaPixel = 129;
constexpr int kChaserOne = 321;

inline CSceneLive *newScene(CZentrova5Project &project, CSceneBank *bank, const QString &name)
{
    auto *scene = new CSceneLive;
    scene->setName(name);
    // The three play side by side whatever order they are started in.
    scene->releaseSettings().releaseMode = SceneReleaseSettings::Off;
    project.addScene(bank, scene);
    return scene;
}

inline void mapToOsc(QtVexMappingManager &manager, CSceneLive *scene, const char *address)
{
    CTriggerAction *action = createTriggerAction(TriggerCode::ScenePlay);
    action->setTarget(CTriggerTarget::fromScene(scene));
    manager.registerAction(action);
    QOscMessage key(address);
    key.append(QOscValue(1.0f));
    manager.addMapping(TriggerEventOsc, new CTriggerMapping(action, new CTriggerEventOSC(key)));
}

inline void buildScenes(CZentrova5Project &project, const QList<CFixture *> &fixtures, QtVexMappingManager &manager)
{
    auto *bank = new CSceneBank;
    bank->setUniqueName(QStringLiteral("Whole"));
    project.appendBank(bank);

    CSceneLive *still = newScene(project, bank, QStringLiteral("Static"));
    auto *steps = new CRackForSceneWithSteps(still);
    auto *step = new CStep(still);
    FixtureDataHash &records = step->editFixtureDatas();
    for (int i = 0; i < fixtures.size(); ++i) {
        CFixture *fixture = fixtures.at(i);
        auto *record = new CDmxFixtureData(fixture);
        const float x = float(i % kCellsPerUniverse) / float(kCellsPerUniverse);
        const float y = float(i / kCellsPerUniverse) / float(universes);
        record->setBeamColor(QVexColor::fromRgbF(x, y, 1.0f - x, 1.0f), -1);
        record->setBeamDimmer(1.0f, -1);
        records.insert(fixture, record);
    }
    steps->addStep(step, -1);
    still->insertRack(steps, -1);

    QList<CFixtureBeam *> plasmaBeams;
    QList<CFixtureBeam *> chaserBeams;
    for (int i = 0; i < fixtures.size(); ++i) {
        QList<CFixtureBeam *> &to = i < plasmaUniverses() * kCellsPerUniverse ? plasmaBeams : chaserBeams;
        for (CFixtureBeam *beam : fixtures.at(i)->beams())
            to.append(beam);
    }

    CSceneLive *plasma = newScene(project, bank, QStringLiteral("Plasma"));
    auto *colour = new CRackForSceneWithEffectColor(plasma);
    colour->setSelections(CFixtureBeamSelections(plasmaBeams));
    colour->setEffect(QSharedPointer<CEffect>(effectCatalogue().createEffect(kPlasmaPixel)));
    colour->setDuration(VEXTime::fromMSecs(10000));
    plasma->insertRack(colour, -1);

    CSceneLive *chaser = newScene(project, bank, QStringLiteral("Chaser"));
    auto *chase = new CRackForSceneWithEffectChaser(chaser);
    chase->setSelections(CFixtureBeamSelections(chaserBeams));
    chase->setEffect(QSharedPointer<CEffect>(effectCatalogue().createEffect(kChaserOne)));
    chase->addFeature(CFPXPreset::dimmerPreset(), {});
    chase->setDuration(VEXTime::fromMSecs(4000));
    chaser->insertRack(chase, -1);

    mapToOsc(manager, still, "/whole/static");
    mapToOsc(manager, plasma, "/whole/plasma");
    mapToOsc(manager, chaser, "/whole/chaser");
}

// The venue probes' controls: a fader and an OSC address on the dimmer of
// "All", and a button showing the image. False, with a line on standard
// error, when the project has no touch page or group to hold them.
inline bool addVenueControls(CZentrova5Project &project, QtVexMappingManager &manager, const QString &image)
{
    auto *page = static_cast<CZentrovaTouchPage *>(project.touchPageAt(0));
    CFixtureGroup *all = project.firstFixtureGroup();
    if (!page || !all) {
        std::fprintf(stderr, "whole-program project: no touch page or fixture group for the venue controls\n");
        return false;
    }
    auto *fader = new CZentrovaTouchControl(TouchControlFader, page, QStringLiteral("Dimmer"));
    page->addControl(fader);
    auto *lamp = new CZentrovaTouchControl(TouchControlButton, page, QStringLiteral("Lamp"));
    page->addControl(lamp);
    lamp->setIconPath(image, false);
    auto *action = new CTriggerActionGroup(all, TriggerCode::MixerDimmer);
    manager.registerAction(action);
    manager.addMapping(TriggerEventTouch, new CTriggerMapping(action, new CTriggerEventTouch(fader, 0.0)));
    QOscMessage key("/venue/dimmer");
    key.append(QOscValue(1.0f));
    manager.addMapping(TriggerEventOsc, new CTriggerMapping(action, new CTriggerEventOSC(key)));
    return true;
}

// False, with a line on standard error, when any part could not be made.
inline bool addArtNetNode(CZentrova5Project &project, const QHostAddress &node)
{
    HardwareOutputManager *outputs = HardwareOutputManager::instance();
    // The node's own address stands in for the broadcast address too: even
    // a node switched to broadcast sending would reach nothing else.
    RVK_Device *device = outputs->createVirtualArtNetDevice(node, node, QStringLiteral("Whole"));
    CDevice *configuration = device ? outputs->findProjectDevice(device) : nullptr;
    if (!configuration) {
        std::fprintf(stderr, "whole-program project: no Art-Net node\n");
        return false;
    }
    configuration->setActive(true);
    for (int k = 0; k < universes; ++k) {
        RVK_DmxPort *port = outputs->addArtNetPort(device, k);
        if (!port) {
            std::fprintf(stderr, "whole-program project: no Art-Net port %d\n", k);
            return false;
        }
        outputs->setOutputPortUniverse(port, k);
    }
    return project.deviceCount() == 1 && configuration->universeCount() == universes;
}

// Writes the project to the file; 0 on success.
int writeProject(const QString &file, const QHostAddress &node)
{
    if (node.protocol() != QAbstractSocket::IPv4Protocol || !node.isLoopback()) {
        std::fprintf(stderr, "whole-program project: the node must have a loopback IPv4 address\n");
        return 2;
    }
    QTemporaryDir folder;
    QGlobalIni::setFilePath(folder.filePath(QStringLiteral("_global.ini")));
    setBeamImageSize(36);
    CFixtureAddr::setUniverseMaximum(100);
    QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
    const QString root = folder.path() + QStringLiteral("/Tessary/");
    QDir().mkpath(root);
    setProfileLibraryPathOverride(root);
    QtVexMappingManager *manager = QtVexMappingManager::createInstance();
    HardwareOutputManager *outputs = HardwareOutputManager::instance();
    outputs->onEndEnumeration();

    auto window = std::make_unique<QZentrova5MainWindow>();
    Zentrova5ProjectFileProcedures::install(*window);
    window->createNewProject();
    CZentrova5Project *project = CZentrova5Project::instance();
    project->setParallelScenes(false);

    int status = 1;
    CFPXFixture *cell = project->GetProfile(QStringLiteral(":/FPXFiles/RGB.fpx2"), 0);
    if (!cell || cell->channelCount() != kCellChannels) {
        std::fprintf(stderr, "whole-program project: the RGB cell profile cannot be read\n");
    } else {
        QList<CFixture *> fixtures;
        for (int i = 0; i < universes * kCellsPerUniverse; ++i) {
            auto *fixture = new CDmxFixture(cell);
            fixture->setIndex(i + 1);
            fixture->setName(QStringLiteral("Cell %1").arg(i + 1));
            fixture->setAddress(CDmxAddr(quint16((i % kCellsPerUniverse) * kCellChannels + 1),
                                         quint8(i / kCellsPerUniverse + 1)));
            fixtures.append(fixture);
        }
        project->AddFixtures(fixtures);
        CFixtureGroup *all = project->firstFixtureGroup();
        for (CFixture *fixture : qAsConst(fixtures))
            all->append(fixture);
        buildScenes(*project, fixtures, *manager);
        const bool venueReady = venueImage.isEmpty() || addVenueControls(*project, *manager, venueImage);
        if (venueReady && addArtNetNode(*project, node)) {
            if (window->saveProject(file))
                status = 0;
            else
                std::fprintf(stderr, "whole-program project: the save failed\n");
        }
    }

    outputs->setUniverseBuffers(nullptr);
    CZentrova5Project::deleteCurrentProject();
    outputs->setDeviceList(nullptr);
    window.reset();
    delete outputs;
    QtVexMappingManager::destroyInstance();
    setProfileLibraryPathOverride(QString());
    QGlobalIni::setFilePath(QString());
    return status;
}

} // namespace wholeprogram

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    if (argc < 3 || argc > 5) {
        std::fprintf(stderr, "usage: whole_program_project <file> <node ip> [universes, 64 by default] [image]\n");
        return 2;
    }
    if (argc >= 4)
        wholeprogram::universes = qBound(1, std::atoi(argv[3]), 64);
    if (argc == 5)
        wholeprogram::venueImage = QString::fromLocal8Bit(argv[4]);
    return wholeprogram::writeProject(QString::fromLocal8Bit(argv[1]), QHostAddress(QString::fromLatin1(argv[2])));
}
