// The SETUP page's library panel looks for a free starting address and
// walks the number of fixtures that fit after every change of the patch, so
// both must stay unnoticeable on a nearly full show; its profile tree scans
// the whole library folder at start and after every import.
#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CShow.h"
#include "ProfileLibrary.h"
#include "QControlFixtureList.h"
#include "QFixtureMenuWidget.h"
#include "QVexIntEdit.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "VexGlobals.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <memory>

namespace {

// Writes small synthetic profile files into temporary folders and times three panel and library
// calls against them, failing a run whose result is not the one the data dictates. The start
// address and number limit runs share one PatchRig, so the panel's universe carries over from one
// to the other and each run sets its own before timing. The folder scan builds a separate tree and
// points the library path override, which the rig also set, at it.
constexpr int kFullUniverses = 97;
constexpr int kBrands = 50;
constexpr int kFoldersPerBrand = 10;
constexpr int kFilesPerFolder = 20;

// The announced channel count and the number of channel elements both come from the argument, so
// the two agree for any size. The single mode has index 0, the one the rig asks for, and each
// channel has zero presets to keep parsing small.
QByteArray benchProfileDocument(int channels)
{
    QByteArray xml = "<HVXFILE><FPXLIBRARY FPXFIXUID=\"5b0c6a1e-2f44-4d6b-9a61-0c2f1e7d9a16\" FPXNAME=\"x\">"
                     "<FPXPROPERTIES FPXFIXTTYPE=\"3\"/><FPXMODES FPXNBMODE=\"1\">"
                     "<FPXMODE FPXMODEINDEX=\"0\" FPXNBCHANNEL=\""
                     + QByteArray::number(channels) + "\">";
    for (int channel = 0; channel < channels; ++channel)
        xml += "<FPXCHANNEL FPXCHANNELTYPE=\"7\" FPXCHANNELNAME=\"Ch\" FPXCHANNELTYPEINDEX=\"0\" FPXCHANNELICON=\"\""
               " FPXCHANNELMSB=\"0\" FPXCHANNELLSB=\"0\" FPXCHANNEL2PRESETS=\"0\"><FPXPRESETS FPXNBPRESET=\"0\"/>"
               "</FPXCHANNEL>";
    return xml + "</FPXMODE></FPXMODES></FPXLIBRARY></HVXFILE>";
}

// True only when the file opened and the whole array was accepted; a short write counts as a
// failure.
bool benchWrite(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Universes 1 to 97 full of 16-channel fixtures; the panel has chosen that
// profile.
struct PatchRig
{
    // Members are destroyed in reverse order: the panel goes before the show whose profile it was
    // given, and the folder is removed last.
    QTemporaryDir folder;
    std::unique_ptr<CShow> show;
    std::unique_ptr<QFixtureMenuWidget> panel;

    PatchRig()
    {
        setBeamImageSize(36);
        CFixtureAddr::setUniverseMaximum(100);
        QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        const QString root = folder.path() + QStringLiteral("/Tessary/");
        QDir().mkpath(root);
        benchWrite(root + QStringLiteral("par16.fpx2"), benchProfileDocument(16));
        // Set before the show exists, so that the bare file name passed to GetProfile below is
        // looked up in this folder.
        setProfileLibraryPathOverride(root);
        show = std::make_unique<CShow>();
        // A new show starts with one universe.
        CFixtureAddr::setUniverseCount(100);
        CFPXFixture *profile = show->GetProfile(QStringLiteral("par16.fpx2"), 0);
        QList<CFixture *> fixtures;
        for (int universe = 1; universe <= kFullUniverses; ++universe) {
            // Start addresses run 1, 17, up to 497, whose fixture ends exactly on 512. That makes
            // 32 fixtures a universe and 97 * 32 = 3,104 in all, with no gap left for a 16-channel
            // fixture.
            for (int address = 1; address <= 512; address += 16) {
                auto *fixture = new CDmxFixture(profile);
                fixture->setAddress(CDmxAddr(quint16(address), quint16(universe)));
                fixtures.append(fixture);
            }
        }
        show->AddFixtures(fixtures);
        panel = std::make_unique<QFixtureMenuWidget>();
        panel->onProfileSelectionChanged(profile);
    }
};

PatchRig &patchRig()
{
    // Built on the first call, which comes after main has made the QApplication that widgets need,
    // and before the caller's timed loop starts.
    static PatchRig r;
    return r;
}

void BM_StartAddressSearch(benchmark::State &state)
{
    PatchRig &r = patchRig();
    for (auto _ : state) {
        // The pass before left the panel on the free universe it found; going back to the front
        // makes each pass search past all the full ones again.
        r.panel->setUniverse(0);
        r.panel->updateProfileInfo(true);
        if (r.panel->universe() != kFullUniverses + 1 || r.panel->startingAddress() != 1)
            state.SkipWithError("the search did not reach the first free universe");
    }
    state.counters["fixtures"] = r.show->GetFixtureCount();
}
BENCHMARK(BM_StartAddressSearch)->Unit(benchmark::kMillisecond);

// From the first free universe the walk runs over the last three.
void BM_NumberLimit(benchmark::State &state)
{
    PatchRig &r = patchRig();
    // The index counts from 0, so 97 selects universe 98. Universes 98 to 100 are empty and take
    // 32 fixtures each, hence the limit of 96 checked below.
    r.panel->setUniverse(kFullUniverses);
    for (auto _ : state)
        r.panel->onAddressChanged(1);
    if (r.panel->numberEdit()->maximum() != 3 * 32)
        state.SkipWithError("the walk did not cover the free universes");
    state.counters["fixtures that fit"] = r.panel->numberEdit()->maximum();
}
BENCHMARK(BM_NumberLimit)->Unit(benchmark::kMillisecond);

// 10,000 profile files in 500 folders under 50 brands.
void BM_FolderScan(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString root = folder.path() + QStringLiteral("/Tessary/");
    const QByteArray document = benchProfileDocument(4);
    for (int brand = 0; brand < kBrands; ++brand) {
        for (int sub = 0; sub < kFoldersPerBrand; ++sub) {
            const QString dir = root + QStringLiteral("Brand %1/Folder %2/").arg(brand).arg(sub);
            QDir().mkpath(dir);
            for (int file = 0; file < kFilesPerFolder; ++file)
                benchWrite(dir + QStringLiteral("profile %1.fpx2").arg(file), document);
        }
    }
    // Must come before the list is made, as the rig may have left the override on its own one-file
    // folder.
    setProfileLibraryPathOverride(root);
    QControlFixtureList list;
    for (auto _ : state) {
        list.rescanLocalLibrary();
        // Checks the top level only: one row for each of the 50 brands.
        if (list.sourceModel(QControlFixtureList::LocalMode)->rowCount() != kBrands)
            state.SkipWithError("the scan missed brands");
    }
    state.counters["files"] = kBrands * kFoldersPerBrand * kFilesPerFolder;
}
BENCHMARK(BM_FolderScan)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    // It replaces a value set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
