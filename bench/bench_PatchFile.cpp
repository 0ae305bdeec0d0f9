// Opening a large show must not keep the user waiting: the patch of 2,048
// fixtures over 100 universes is written and read back whole, embedded
// profiles included.
#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CShow.h"
#include "ProfileLibrary.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "VexGlobals.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <memory>

namespace {

// Shared by the rig, which builds this many fixtures, and by the load case, which expects the same
// number back.
constexpr int kFixtures = 2048;

// Four kinds of fixture from the built-in cell profiles, 20 per universe.
struct Rig
{
    // Declared first and so destroyed last: the folder the library path points into outlives the
    // show.
    QTemporaryDir folder;
    std::unique_ptr<CShow> show;
    QByteArray saved;

    Rig()
    {
        // These settings are global and come before the show, so that its profiles and fixtures
        // are made under them.
        setBeamImageSize(36);
        CFixtureAddr::setUniverseMaximum(100);
        QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        const QString root = folder.path() + QStringLiteral("/Tessary/");
        QDir().mkpath(root);
        setProfileLibraryPathOverride(root);
        show = std::make_unique<CShow>();
        const char *cells[] = {":/FPXFiles/RGBW.fpx2", ":/FPXFiles/RGBWA.fpx2", ":/FPXFiles/RGB.fpx2", ":/FPXFiles/SINGLE.fpx2"};
        QList<CFixture *> fixtures;
        for (int i = 0; i < kFixtures; ++i) {
            CFPXFixture *profile = show->GetProfile(QString::fromLatin1(cells[i % 4]), 0);
            auto *fixture = new CDmxFixture(profile);
            fixture->setIndex(i + 1);
            fixture->setName(QStringLiteral("Fixture %1").arg(i + 1));
            // Twenty starts, 25 channels apart, fill a universe from 1 to 476. For i = 21 that
            // gives channel 26 of universe 2.
            fixture->setAddress(CDmxAddr(quint16(1 + (i % 20) * 25), quint8(1 + i / 20)));
            fixtures.append(fixture);
        }
        show->AddFixtures(fixtures);
        // Saved once here, so the load case has its input even when the save case is filtered out.
        saved = save(*show);
    }

    static QByteArray save(const CShow &s)
    {
        QByteArray xml;
        QXmlStreamWriter writer(&xml);
        s.savePatch(writer);
        return xml;
    }
};

// Built on the first call, which both cases make before their timed loops, and then shared.
Rig &rig()
{
    static Rig r;
    return r;
}

void BM_SavePatch(benchmark::State &state)
{
    Rig &r = rig();
    // Passing the size on keeps the result of each save in use, so the work can't be optimised
    // away.
    for (auto _ : state)
        benchmark::DoNotOptimize(Rig::save(*r.show).size());
    state.counters["fixtures"] = r.show->GetFixtureCount();
    state.counters["bytes"] = r.saved.size();
}
BENCHMARK(BM_SavePatch)->Unit(benchmark::kMillisecond);

void BM_LoadPatch(benchmark::State &state)
{
    Rig &r = rig();
    for (auto _ : state) {
        // A new show for every pass, so each load starts from nothing; making and destroying it is
        // timed too.
        CShow loaded;
        QXmlStreamReader reader(r.saved);
        loaded.LoadPatch(reader);
        // Guards the figure: a load that stopped early would otherwise look fast.
        if (loaded.GetFixtureCount() != kFixtures)
            state.SkipWithError("the patch did not load whole");
    }
}
BENCHMARK(BM_LoadPatch)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
