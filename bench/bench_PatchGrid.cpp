// The patch grid repaints on every move of a drag over it, so one paint of
// a universe full of fixtures (the worst case: 512 one-channel fixtures,
// each with its own elided name) must stay well under a frame.
#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CShow.h"
#include "ProfileLibrary.h"
#include "QControlPatchGrid.h"
#include "QSetupGridWidget.h"
#include "QZentrova5Style.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "VexGlobals.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

namespace {

// One mode with a single channel, so that a fixture takes one address and 512 of them fill a
// universe exactly.
QByteArray patchGridBenchProfile()
{
    return "<HVXFILE><FPXLIBRARY FPXFIXUID=\"0d3b5f0e-8c1a-4f7e-b3a5-2f6c9e4d1a77\" FPXNAME=\"x\">"
           "<FPXPROPERTIES FPXFIXTTYPE=\"3\"/><FPXMODES FPXNBMODE=\"1\">"
           "<FPXMODE FPXMODEINDEX=\"0\" FPXNBCHANNEL=\"1\">"
           "<FPXCHANNEL FPXCHANNELTYPE=\"7\" FPXCHANNELNAME=\"Dim\" FPXCHANNELTYPEINDEX=\"0\" FPXCHANNELICON=\"\""
           " FPXCHANNELMSB=\"0\" FPXCHANNELLSB=\"0\" FPXCHANNEL2PRESETS=\"0\"><FPXPRESETS FPXNBPRESET=\"0\"/>"
           "</FPXCHANNEL></FPXMODE></FPXMODES></FPXLIBRARY></HVXFILE>";
}

struct PatchGridRig
{
    // Members are destroyed in reverse order: the page goes first, then the show, the style and
    // last the folder.
    QTemporaryDir folder;
    std::unique_ptr<QZentrova5Style> style;
    std::unique_ptr<CShow> show;
    std::unique_ptr<QSetupGridWidget> page;

    PatchGridRig()
    {
        setBeamImageSize(36);
        CFixtureAddr::setUniverseMaximum(100);
        QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        const QString root = folder.path() + QStringLiteral("/Tessary/");
        QDir().mkpath(root);
        QFile file(root + QStringLiteral("dimmer.fpx2"));
        if (file.open(QIODevice::WriteOnly))
            file.write(patchGridBenchProfile());
        // Closing flushes the profile to disk; GetProfile below asks for it by its bare name, with
        // the library path set to this folder.
        file.close();
        setProfileLibraryPathOverride(root);
        style = std::make_unique<QZentrova5Style>();
        show = std::make_unique<CShow>();
        CFPXFixture *profile = show->GetProfile(QStringLiteral("dimmer.fpx2"), 0);
        QList<CFixture *> fixtures;
        QList<CFixture *> selected;
        // Addresses are 1-based and all in universe 1. The index equals the address, and the
        // number in the name makes each name different.
        for (int address = 1; address <= 512; ++address) {
            auto *fixture = new CDmxFixture(profile);
            fixture->setAddress(CDmxAddr(quint16(address), 1));
            fixture->setIndex(address);
            fixture->setName(QStringLiteral("Dimmer stage left %1").arg(address));
            fixtures.append(fixture);
            // Odd addresses are selected, 256 of the 512, so a paint meets selected and unselected
            // cells side by side.
            if (address % 2)
                selected.append(fixture);
        }
        show->AddFixtures(fixtures);
        // The page is made once the show is full, and the selection is set last, on the grid that
        // the page hands out.
        page = std::make_unique<QSetupGridWidget>();
        page->patchGrid()->setSelection(selected);
    }
};

void BM_PatchGridPaint(benchmark::State &state)
{
    // A local rig: each run of this function builds its own, before the timed loop. The library
    // may call the function several times while it settles on an iteration count, so set-up
    // lengthens the run but not the result.
    PatchGridRig rig;
    QControlPatchGrid *grid = rig.page->patchGrid();
    // Takes the grid's own size, so that the whole grid is painted and not a clipped part.
    // Premultiplied ARGB is a format Qt's raster painter handles fast.
    QImage target(grid->size(), QImage::Format_ARGB32_Premultiplied);
    // The first paint builds the numbered grid once.
    grid->render(&target);
    for (auto _ : state) {
        grid->render(&target);
        benchmark::DoNotOptimize(target.constBits());
    }
    // Checked after the loop: if the show did not take every fixture, the time would be for a
    // lighter grid and is reported as an error.
    if (rig.show->GetFixtureCount() != 512)
        state.SkipWithError("the universe is not full");
    state.counters["fixtures"] = rig.show->GetFixtureCount();
}
BENCHMARK(BM_PatchGridPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must precede QApplication, which picks its platform plugin when constructed; no display is
    // then needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
