// Opening profiles is what a project load spends its time on: every patched
// profile is deciphered, parsed and its current mode prepared. The largest
// ones in practice are generated LED matrices.
#include "CFPXFixture.h"
#include "ProfileLibrary.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace {

// Generates one matrix profile in a temporary library folder on the first call of library(), then
// times opening it, opening it with the constructor's second argument set, and producing its
// document. The benchmarks share that one file through the stored path and fetch it ahead of their
// loops, so the generation stays out of the timing.
struct Library
{
    QTemporaryDir folder;
    QString matrixPath;

    Library()
    {
        const QString root = folder.path() + QStringLiteral("/Tessary/");
        QDir().mkpath(root);
        setProfileLibraryPathOverride(root);
        const CFPXFixture cell(QStringLiteral(":/FPXFiles/RGB.fpx2"), false);
        std::unique_ptr<CFPXFixture> matrix(cell.createMatrixProfile(32, 32, 5));
        // A matrix that could not be made leaves the path empty, which BM_OpenMatrixProfile tests
        // before it opens anything.
        matrixPath = matrix ? matrix->path() : QString();
    }
};

Library &library()
{
    static Library l;
    return l;
}

void BM_OpenMatrixProfile(benchmark::State &state)
{
    const QString path = library().matrixPath;
    if (path.isEmpty()) {
        state.SkipWithError("matrix profile could not be generated");
        return;
    }
    for (auto _ : state) {
        CFPXFixture profile(path, false);
        benchmark::DoNotOptimize(profile.channelCount());
    }
    // 32 x 32 cells of three channels each: 1,024 x 3 = 3,072.
    state.SetLabel("32 x 32 RGB matrix, 3072 channels");
}
BENCHMARK(BM_OpenMatrixProfile)->Unit(benchmark::kMillisecond);

void BM_OpenMatrixProfileHeader(benchmark::State &state)
{
    const QString path = library().matrixPath;
    for (auto _ : state) {
        CFPXFixture profile(path, true);
        benchmark::DoNotOptimize(profile.channelCount());
    }
}
BENCHMARK(BM_OpenMatrixProfileHeader)->Unit(benchmark::kMillisecond);

void BM_WriteMatrixProfile(benchmark::State &state)
{
    const CFPXFixture profile(library().matrixPath, false);
    for (auto _ : state)
        benchmark::DoNotOptimize(profile.fileDocument(false));
}
BENCHMARK(BM_WriteMatrixProfile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The folder belongs to a function static, destroyed only after main returns, so the override
    // is cleared while the folder it names still exists.
    setProfileLibraryPathOverride(QString());
    return 0;
}
