// The patch list refreshes in place after every selection change, and
// rebuilds its rows after every patch change: both for a large patch of
// 2,048 fixtures of 25 channels, all of them selected.
#include "CDmxFixture.h"
#include "CFixtureGroup.h"
#include "CFPXFixture.h"
#include "CZentrova5Project.h"
#include "ProfileLibrary.h"
#include "QControlPatchList.h"
#include "QFixtureTreeModel.h"
#include "QZentrova5Style.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "VexGlobals.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int PatchListBenchFixtures = 2048;
// Used for both the profile and the address step, so that fixtures stay packed without overlapping
// when it changes.
constexpr int PatchListBenchChannels = 25;

// Builds the profile from the channel count, so the number declared in the mode matches the
// channel elements that follow.
QByteArray patchListBenchProfile()
{
    QByteArray xml = "<HVXFILE><FPXLIBRARY FPXFIXUID=\"5a0c7d2e-1b3f-4c6a-9e8d-7f2b1c0a9d44\" FPXNAME=\"x\">"
                     "<FPXPROPERTIES FPXFIXTTYPE=\"3\"/><FPXMODES FPXNBMODE=\"1\">"
                     "<FPXMODE FPXMODEINDEX=\"0\" FPXNBCHANNEL=\""
                     + QByteArray::number(PatchListBenchChannels) + "\">";
    // Channel 0 gets type 1 and the other 24 get type 7; the names run from Ch0 to Ch24.
    for (int channel = 0; channel < PatchListBenchChannels; ++channel)
        xml += "<FPXCHANNEL FPXCHANNELTYPE=\"" + QByteArray(channel == 0 ? "1" : "7") + "\" FPXCHANNELNAME=\"Ch"
               + QByteArray::number(channel)
               + "\" FPXCHANNELTYPEINDEX=\"0\" FPXCHANNELICON=\"\" FPXCHANNELMSB=\"0\" FPXCHANNELLSB=\"0\""
                 " FPXCHANNEL2PRESETS=\"0\"><FPXPRESETS FPXNBPRESET=\"0\"/></FPXCHANNEL>";
    return xml + "</FPXMODE></FPXMODES></FPXLIBRARY></HVXFILE>";
}

struct PatchListRig
{
    // The declaration order matters: the list is destroyed before the project whose fixtures it
    // shows, and the folder goes last.
    QTemporaryDir folder;
    std::unique_ptr<QZentrova5Style> style;
    std::unique_ptr<CZentrova5Project> project;
    std::unique_ptr<QControlPatchList> list;

    PatchListRig()
    {
        setBeamImageSize(36);
        // At 20 fixtures per universe, 2,048 fixtures reach universe 103, so the maximum has to be
        // at least that.
        CFixtureAddr::setUniverseMaximum(200);
        QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        const QString root = folder.path() + QStringLiteral("/Tessary/");
        QDir().mkpath(root);
        QFile file(root + QStringLiteral("spot.fpx2"));
        if (file.open(QIODevice::WriteOnly))
            file.write(patchListBenchProfile());
        file.close();
        setProfileLibraryPathOverride(root);
        style = std::make_unique<QZentrova5Style>();
        project = std::make_unique<CZentrova5Project>(false);
        // A group has to exist before the loop below appends the fixtures to firstFixtureGroup().
        project->insertFixtureGroup(new CFixtureGroup(QStringLiteral("All")), -1);
        CFPXFixture *profile = project->GetProfile(QStringLiteral("spot.fpx2"), 0);
        QList<CFixture *> fixtures;
        // Integer division: 512 / 25 gives 20, and the 12 channels left over stay empty so that no
        // fixture crosses the end of a universe.
        const int perUniverse = 512 / PatchListBenchChannels;
        for (int i = 0; i < PatchListBenchFixtures; ++i) {
            auto *fixture = new CDmxFixture(profile);
            // For i = 41 the remainder is 1 and the quotient 2, which gives channel 26 of universe
            // 3.
            fixture->setAddress(CDmxAddr(quint16(1 + (i % perUniverse) * PatchListBenchChannels),
                                         quint16(1 + i / perUniverse)));
            fixture->setIndex(i + 1);
            fixture->setName(QStringLiteral("Spot stage left %1").arg(i + 1));
            fixtures.append(fixture);
        }
        project->AddFixtures(fixtures);
        // The fixtures join the group only after the project has them, and both steps come before
        // the list is made.
        for (CFixture *fixture : fixtures)
            project->firstFixtureGroup()->append(fixture);
        list = std::make_unique<QControlPatchList>();
        list->resize(1600, 900);
        // Selects every fixture, the largest selection this patch allows; both cases run with it.
        list->setSelectedFixtures(fixtures);
    }
};

void BM_PatchListRebuild(benchmark::State &state)
{
    PatchListRig rig;
    // The true argument asks for the rows to be rebuilt, here on every pass although the patch
    // stays the same.
    for (auto _ : state)
        rig.list->updateView(true);
    // One top-level row per fixture is expected; any other count means the timed work was not that
    // of the whole patch.
    if (rig.list->model()->rowCount() != PatchListBenchFixtures)
        state.SkipWithError("the rows do not hold the patch");
    state.counters["fixtures"] = rig.list->model()->rowCount();
}
BENCHMARK(BM_PatchListRebuild)->Unit(benchmark::kMillisecond);

void BM_PatchListRefresh(benchmark::State &state)
{
    PatchListRig rig;
    // An untimed rebuild first, so that the rows exist and the loop measures only the refresh in
    // place.
    rig.list->updateView(true);
    for (auto _ : state)
        rig.list->updateView(false);
    // selectedRows() counts only rows selected across all columns, so this also shows that the
    // refreshes kept the selection whole.
    if (rig.list->selectionModel()->selectedRows().size() != PatchListBenchFixtures)
        state.SkipWithError("the selection is not shown");
}
BENCHMARK(BM_PatchListRefresh)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Set before the application is made, because the platform is chosen in its constructor; the
    // rigs create widgets and so need QApplication.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
