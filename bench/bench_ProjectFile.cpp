// Saving and opening a large project through the main window's procedures:
// 2,048 fixtures over 100 universes, 1,024 scenes in 32 banks, 500 mappings
// spread over the six input kinds and the action families (global, bank,
// scene, fixture feature, group), the touch page and the groups. Each
// should stay under a second.
#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CFixtureGroup.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CTriggerAction.h"
#include "CTriggerEvent.h"
#include "CTriggerMapping.h"
#include "CTriggerTarget.h"
#include "CZentrova5Project.h"
#include "HardwareOutputManager.h"
#include "ProfileLibrary.h"
#include "QGlobalIni.h"
#include "QVexApplication.h"
#include "QZentrova5MainWindow.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "QtVexMappingManager.h"
#include "VexGlobals.h"
#include "Zentrova5ProjectFileProcedures.h"

#include <benchmark/benchmark.h>


#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Builds one project through the main window on the first call of rig() and saves it; the save
// benchmark writes the current project to a second file, and the open benchmark loads the first
// file again and counts what came back. Both work on the same window, project singleton and
// mapping manager, so a save that runs after an open writes the reopened project. The application
// object must exist before rig() is first called, because the rig creates a window.
constexpr int kFixtures = 2048;
constexpr int kBanks = 32;
constexpr int kScenesPerBank = 32;
constexpr int kMappings = 500;

// The first action code of each target family, global to group.
QList<int> familyCodes()
{
    QList<int> codes;
    for (int category = CTriggerTarget::Global; category <= CTriggerTarget::Group; ++category) {
        // Only codes 1 to 399 are tried, and a category without one adds nothing, which makes the
        // list shorter and shifts the later entries.
        for (int code = 1; code < 400; ++code) {
            if (actionTypeCategory(code) == category) {
                codes.append(code);
                break;
            }
        }
    }
    return codes;
}

int mappingCount()
{
    QtVexMappingManager *manager = QtVexMappingManager::instance();
    int n = 0;
    // Without a manager the loop ends at once and the count is 0.
    for (int kind = 0; manager && kind < QtVexMappingManager::KindCount; ++kind)
        n += manager->mappingsOfKind(kind).size();
    return n;
}

struct Rig
{
    QTemporaryDir folder;
    std::unique_ptr<QZentrova5MainWindow> window;
    QString file;

    Rig()
    {
        QGlobalIni::setFilePath(folder.filePath(QStringLiteral("_global.ini")));
        setBeamImageSize(36);
        CFixtureAddr::setUniverseMaximum(100);
        QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        const QString root = folder.path() + QStringLiteral("/Tessary/");
        QDir().mkpath(root);
        setProfileLibraryPathOverride(root);
        QtVexMappingManager *manager = QtVexMappingManager::createInstance();
        window = std::make_unique<QZentrova5MainWindow>();
        window->setProjectFileHandler(std::make_unique<Zentrova5ProjectFileProcedures>());
        window->createNewProject();
        CZentrova5Project *project = CZentrova5Project::instance();
        project->setParallelScenes(false);

        const char *cells[] = {":/FPXFiles/RGBW.fpx2", ":/FPXFiles/RGBWA.fpx2", ":/FPXFiles/RGB.fpx2",
                               ":/FPXFiles/SINGLE.fpx2"};
        QList<CFixture *> fixtures;
        for (int i = 0; i < kFixtures; ++i) {
            CFPXFixture *profile = project->GetProfile(QString::fromLatin1(cells[i % 4]), 0);
            auto *fixture = new CDmxFixture(profile);
            fixture->setIndex(i + 1);
            fixture->setName(QStringLiteral("Fixture %1").arg(i + 1));
            // Slots lie 25 channels apart, twenty to a universe: the last starts at 1 + 19 x 25 =
            // 476 and ends at 500, within the 512 of a DMX universe.
            fixture->setAddress(CDmxAddr(quint16(1 + (i % 20) * 25), quint8(1 + i / 20)));
            fixtures.append(fixture);
        }
        project->AddFixtures(fixtures);
        for (int g = 0; g < 8; ++g) {
            auto *group = new CFixtureGroup(QStringLiteral("Group %1").arg(g + 1));
            // The stride deals the fixtures out in turn: g = 2 takes indexes 2, 10, 18 and so on,
            // 256 to a group, with no fixture in two groups.
            for (int i = g; i < kFixtures; i += 8)
                group->append(fixtures.at(i));
            project->insertFixtureGroup(group, -1);
        }
        QList<CSceneLive *> scenes;
        QList<CSceneBank *> banks;
        for (int b = 0; b < kBanks; ++b) {
            auto *bank = new CSceneBank;
            banks.append(bank);
            // Names start at Bank 2 because the new project already has a bank of its own, the one
            // BM_OpenProject adds to kBanks in its check.
            bank->setUniqueName(QStringLiteral("Bank %1").arg(b + 2));
            for (int s = 0; s < kScenesPerBank; ++s) {
                auto *scene = new CSceneLive;
                scene->setName(QStringLiteral("Scene %1").arg(b * kScenesPerBank + s));
                bank->addScene(scene);
                scenes.append(scene);
            }
            project->appendBank(bank);
        }
        const QList<int> codes = familyCodes();
        for (int m = 0; m < kMappings && !codes.isEmpty(); ++m) {
            // This is a position in the code list, yet the switch compares it with target
            // categories. The two agree only while Global is 0 and each category up to Group has a
            // code in the list.
            const int family = m % codes.size();
            CTriggerAction *action = createTriggerAction(codes.at(family));
            switch (family) {
            case CTriggerTarget::Bank:
                action->setTarget(CTriggerTarget::fromBank(banks.at(m % banks.size())));
                break;
            case CTriggerTarget::Scene:
                // The odd factors 7 and 13 share no divisor with 1,024 scenes or 2,048 fixtures,
                // so different mappings of one family reach different targets. With m = 200 the
                // scene is 1,400 % 1,024 = 376, and the fixture would be 2,600 % 2,048 = 552.
                action->setTarget(CTriggerTarget::fromScene(scenes.at((m * 7) % scenes.size())));
                break;
            case CTriggerTarget::Feature:
                action->setTarget(CTriggerTarget::fromBeams(fixtures.at((m * 13) % kFixtures)->beams()));
                break;
            case CTriggerTarget::Group:
                // Gives 1 to 8 and leaves entry 0 unused: m = 15 gives 8.
                action->setTarget(CTriggerTarget::fromGroup(project->fixtureGroupAt(1 + m % 8)));
                break;
            default:
                break;
            }
            manager->registerAction(action);
            // The same kind picks the manager's list and the event, so the two must not be
            // computed apart.
            const int kind = m % QtVexMappingManager::KindCount;
            manager->addMapping(kind, new CTriggerMapping(action, createTriggerEvent(kind)));
        }
        // BM_SaveProject writes under another name, so this file stays as built for
        // BM_OpenProject, whichever runs first.
        file = folder.filePath(QStringLiteral("large.pxr"));
        window->saveProject(file);
    }
};

Rig &rig()
{
    static Rig r;
    return r;
}

void BM_SaveProject(benchmark::State &state)
{
    Rig &r = rig();
    const QString target = r.folder.filePath(QStringLiteral("saved.pxr"));
    for (auto _ : state) {
        if (!r.window->saveProject(target))
            state.SkipWithError("the save failed");
    }
    // Each round overwrites the same target, so this is the size of the last save.
    state.counters["bytes"] = double(QFile(target).size());
    state.counters["mappings"] = mappingCount();
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);

void BM_OpenProject(benchmark::State &state)
{
    Rig &r = rig();
    for (auto _ : state) {
        r.window->loadProject(r.file);
        // Fetched again each round, since a load can replace the project and leave an older
        // pointer dangling.
        CZentrova5Project *project = CZentrova5Project::instance();
        // Exact counts catch leftovers as well as losses: mappings surviving from the previous
        // project would give 1,000 instead of 500. The banks must number 33.
        if (!project || project->GetFixtureCount() != kFixtures || project->bankCount() != kBanks + 1
            || mappingCount() != kMappings)
            state.SkipWithError("the project did not load whole");
    }
    state.counters["mappings"] = mappingCount();
}
BENCHMARK(BM_OpenProject)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform name while the application is constructed, so this has to come first;
    // no display is then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The singletons are taken down by hand while the application still exists, as app is
    // destroyed when main returns.
    CZentrova5Project::deleteCurrentProject();
    HardwareOutputManager::instance()->setDeviceList(nullptr);
    QtVexMappingManager::destroyInstance();
    return 0;
}
