// Korvo2's scene tree over a large stage: the full rebuild after a project
// load (2,048 moving heads in 64 groups of 32 plus 200 3D objects; the heads'
// model parts are in the project too and get no item), and 512 heads
// selected on the stage reaching the tree, one selection event each.
// Offscreen; the 3D models are empty meshes.
#include "CEngine.h"
#include "CKoFixture.h"
#include "CKoObject3D.h"
#include "CKoProject.h"
#include "CSceneTreeView.h"
#include "Ko_Builders.h"
#include "Mesh.h"
#include "QtVexCore.h"

#include "CFPXFixture.h"
#include "CFixtureAddr.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

#include "BenchSpotProfile.h"

namespace {

constexpr int kFixtures = 2048;
constexpr int kGroups = 64;
constexpr int kObjects = 200;
constexpr int kSelected = 512;

// Reports four vertices but stores none, so the scene gets its models without a file being parsed.
class KoSceneTreeMesh : public Mesh
{
public:
    int vertexCount() const override { return 4; }
};

// Builds the whole stage in its constructor and takes it down in its destructor. m_ok turns true
// only at the constructor's last line, so a failed setup leaves ok() false and m_view empty: call
// view() only after ok() has returned true.
class KoSceneTreeRig
{
public:
    KoSceneTreeRig()
    {
        if (!m_folder.isValid())
            return;
        // The builder outlives the rig, so the second benchmark's rig finds it in place and makes
        // no other.
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtKo_VexCoreBuilder);
        // Called for each rig, because the destructor clears the scene factories.
        CKoFixture::installFactories();
        // The path is ignored, so box.dae need not exist; each call returns a new mesh.
        CKoProject::setModelLoader([](const QString &, bool) -> Mesh * { return new KoSceneTreeMesh; });
        const QString path = m_folder.filePath(QStringLiteral("BenchSpot.xml"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(benchspot::profileDocument()) < 0)
            return;
        // Closing flushes QFile's buffer; the profile opens the same path next and could otherwise
        // read a cut-off document.
        file.close();
        m_profile = std::make_unique<CFPXFixture>(path, false);
        auto *project = new CKoProject;
        CKoProject::setInstance(project);
        QList<CKoObject *> groups;
        for (int g = 0; g < kGroups; ++g) {
            auto *group = new CKoObject;
            group->setName(QStringLiteral("Group %1").arg(g + 1));
            project->addObjectTree(group);
            groups << group;
        }
        for (int i = 0; i < kFixtures; ++i) {
            auto *fixture = new CKoFixture(m_profile.get());
            fixture->buildModel();
            fixture->setName(QStringLiteral("Head %1").arg(i + 1));
            // Twenty heads share each value of the address's second part, kChannels apart: i = 0
            // gets 1 and 1, i = 20 gets 1 and 2, and the last, i = 2047, gets 7 * kChannels + 1
            // and 103.
            fixture->setAddress(CDmxAddr(quint16(i % 20 * benchspot::kChannels + 1), quint16(i / 20 + 1)));
            fixture->setIndex(i + 1);
            // Deals the heads out in turn: i = 0 and i = 64 both join the first group, which makes
            // 32 a group. The first 512, kept for the selection run, are thus spread as 8 in each
            // group.
            fixture->setParent(groups.at(i % kGroups));
            project->addObjectTree(fixture);
            if (i < kSelected)
                m_selected << fixture;
        }
        for (int i = 0; i < kObjects; ++i) {
            auto *object = new CKoObject3D(QStringLiteral("Box %1").arg(i + 1), QStringLiteral("box.dae"));
            project->addObjectTree(object);
        }
        // Made after the project is filled, so populating the stage does not also drive a view.
        m_view = std::make_unique<CSceneTreeView>();
        m_view->resize(300, 800);
        m_view->show();
        m_ok = project->koFixtures().size() == kFixtures;
    }

    // The view goes first, while the objects it shows still exist, then the project with its
    // heads. m_profile is a member and is destroyed after this body, so it outlives the heads that
    // were built on its raw pointer.
    ~KoSceneTreeRig()
    {
        m_view.reset();
        delete CKoProject::instance();
        CKoProject::setModelLoader(CKoProject::ModelLoader());
        QtKo_VexCoreBuilder::setSceneFactories(nullptr, nullptr);
    }

    bool ok() const { return m_ok; }
    CSceneTreeView &view() { return *m_view; }
    const QList<CKoObject *> &selected() const { return m_selected; }

private:
    QTemporaryDir m_folder;
    std::unique_ptr<CFPXFixture> m_profile;
    std::unique_ptr<CSceneTreeView> m_view;
    // Borrowed pointers, valid until the destructor deletes the project.
    QList<CKoObject *> m_selected;
    bool m_ok = false;
};

void BM_KoSceneTreeRebuild(benchmark::State &state)
{
    KoSceneTreeRig rig;
    if (!rig.ok()) {
        state.SkipWithError("the rig could not be set up");
        return;
    }
    for (auto _ : state)
        rig.view().rebuild();
    // Counts top-level rows only; rows nested below them are not in the figure.
    state.counters["items"] = double(rig.view().tree()->topLevelItemCount());
}
// A fixed count keeps the library from calling the function again and again to find one, which
// would build the large stage each time.
BENCHMARK(BM_KoSceneTreeRebuild)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_KoSceneTreeSelection(benchmark::State &state)
{
    KoSceneTreeRig rig;
    if (!rig.ok()) {
        state.SkipWithError("the rig could not be set up");
        return;
    }
    // Gives the tree its rows before the first selection event is timed.
    rig.view().rebuild();
    for (auto _ : state) {
        // Clearing is kept out of the timing but is needed: from the second iteration on the heads
        // would otherwise already be selected.
        state.PauseTiming();
        CKoProject::instance()->clearSelection();
        state.ResumeTiming();
        for (CKoObject *fixture : rig.selected())
            fixture->setSelected(true, true);
    }
    // No clearing follows the last iteration, so this shows how many of the 512 heads reached the
    // tree.
    state.counters["selected rows"] = double(rig.view().selectedObjects().size());
}
BENCHMARK(BM_KoSceneTreeSelection)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Runs after the benchmarks, when their rigs are gone, and while the application object is
    // still alive.
    delete CEngine::instance();
    return 0;
}
