// Korvo2's add-fixture dialog scans the whole profile library when it opens
// and rebuilds its filtered tree on every keystroke of the search, so both
// must stay unnoticeable on a large library: 5,000 profiles in 200 brands,
// each brand with a sub-folder. Targets: scan 300 ms, one keystroke 30 ms.
#include "Ko2_ControlFixtureList.h"
#include "ProfileLibrary.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QTemporaryDir>

namespace {

constexpr int kBrands = 200;
constexpr int kProfilesPerBrand = 25;

// The scan reads names only: the profiles may stay empty files.
struct LibraryRig
{
    QTemporaryDir folder;

    LibraryRig()
    {
        const QString root = folder.path() + QLatin1Char('/');
        for (int brand = 0; brand < kBrands; ++brand) {
            const QString dir = root + QStringLiteral("Brand%1/").arg(brand);
            QDir().mkpath(dir + QStringLiteral("Series"));
            for (int file = 0; file < kProfilesPerBrand; ++file) {
                const QString sub = file % 5 == 0 ? QStringLiteral("Series/") : QString();
                QFile profile(dir + sub + QStringLiteral("Spot %1-%2.fpx2").arg(brand).arg(file));
                profile.open(QIODevice::WriteOnly);
            }
        }
        setProfileLibraryPathOverride(root);
    }
    ~LibraryRig() { setProfileLibraryPathOverride(QString()); }
};

void BM_LibraryScan(benchmark::State &state)
{
    LibraryRig rig;
    for (auto _ : state) {
        QWidget owner;
        Ko2::QControlFixtureList tree(&owner);
        if (tree.fullModel()->rowCount() != kBrands)
            state.SkipWithError("the scan missed brands");
    }
    state.counters["profiles"] = kBrands * kProfilesPerBrand;
}
BENCHMARK(BM_LibraryScan)->Unit(benchmark::kMillisecond);

// One keystroke: "spot 1" narrows to the profiles of brands 1, 10-19 and
// 100-199 with "spot 1" in their names.
void BM_SearchKeystroke(benchmark::State &state)
{
    LibraryRig rig;
    QWidget owner;
    Ko2::QControlFixtureList tree(&owner);
    bool shorter = false;
    for (auto _ : state) {
        tree.searchFixture(shorter ? QStringLiteral("spot 1") : QStringLiteral("spot 12"));
        shorter = !shorter;
        if (!tree.filteredModel() || tree.filteredModel()->rowCount() == 0)
            state.SkipWithError("the search found nothing");
    }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
