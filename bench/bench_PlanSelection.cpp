// "Select all" on the 2D plan of a large rig: 2,048 fixtures, of which 66
// are 16 x 16 LED panels (18,878 beams in all), in the fixture view of a
// project. One round is what a click does: the canvas selects every beam in
// reading order, the view turns it into the beam selection and pushes the
// command, whose redo hands it to the window, which gives it to the project
// and has the view show it back on the canvas. The undo stack is emptied
// between rounds, outside the timing.
#include "BenchPlanRig.h"
#include "CDmxFixture.h"
#include "CFPXBeam.h"
#include "CFPXFixture.h"
#include "CFixtureAddr.h"
#include "CFixtureGroup.h"
#include "CZentrova5Project.h"
#include "QFixtureView.h"
#include "QGlobalIni.h"
#include "QTMCView2DWidget.h"
#include "QVexApplication.h"
#include "QVexUndoCommand.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <QUndoStack>

#include <memory>

namespace {

// The window's side of the chain, as the main window does it.
class SelectionWindow : public QWidget
{
    Q_OBJECT
public:
    QFixtureView *view = nullptr;

public slots:
    void onFixtureBeamSelectionChanged(const CFixtureBeamSelections &selection)
    {
        CZentrova5Project *project = CZentrova5Project::instance();
        project->ClearSelection();
        project->AddToSelection(selection);
        view->showBeamSelection(project->currentBeamSelection());
    }
};

class SelectionRig
{
public:
    SelectionRig()
    {
        QGlobalIni::setFilePath(m_dir.filePath(QStringLiteral("_global.ini")));
        QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        m_par.reset(BenchPlanRig::gridProfile(1));
        m_panel.reset(BenchPlanRig::gridProfile(BenchPlanRig::kPanelSide));
        project = std::make_unique<CZentrova5Project>(false);
        auto *all = new CFixtureGroup(QStringLiteral("All"));
        for (int i = 0; i < BenchPlanRig::kFixtures; ++i) {
            CDmxFixture *fixture = BenchPlanRig::makeFixture(i, m_par.get(), m_panel.get());
            project->AddFixture(fixture);
            all->append(fixture);
        }
        project->insertFixtureGroup(all, -1);
        QVexApplication::instance()->setMainWindow(&window);
        view = std::make_unique<QFixtureView>();
        window.view = view.get();
        view->resize(1920, 1080);
        view->updateView();
    }

    ~SelectionRig()
    {
        undoStack()->clear();
        QVexApplication::instance()->setMainWindow(nullptr);
        view.reset();
        project.reset();
        QGlobalIni::setFilePath(QString());
    }

    QTemporaryDir m_dir;
    std::unique_ptr<CFPXFixture> m_par;
    std::unique_ptr<CFPXFixture> m_panel;
    std::unique_ptr<CZentrova5Project> project;
    SelectionWindow window;
    std::unique_ptr<QFixtureView> view;
};

std::unique_ptr<SelectionRig> g_selectionRig;

SelectionRig &selectionRig()
{
    if (!g_selectionRig)
        g_selectionRig = std::make_unique<SelectionRig>();
    return *g_selectionRig;
}

void BM_PlanSelectAll(benchmark::State &state)
{
    SelectionRig &r = selectionRig();
    for (auto _ : state) {
        state.PauseTiming();
        undoStack()->clear();
        r.view->view2D()->clearSelection();
        state.ResumeTiming();
        r.view->selectAllBeams();
    }
    state.counters["beams"] = r.view->view2D()->selectedBeams().size();
    state.counters["selected"] = r.project->currentBeamSelection().count();
}

} // namespace

BENCHMARK(BM_PlanSelectAll)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QVexApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_selectionRig.reset();
    return 0;
}

#include "bench_PlanSelection.moc"
