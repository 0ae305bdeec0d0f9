// A colour rack on a pixel rig: the Plasma pixel effect (10 s) over 100
// generated RGB strips of 170 cells, one strip per universe, 17,000 beams
// numbered 1 to 17,000. The effect's frames are computed before timing; one
// render at a fractional tick is measured, as the scene tick runs it.
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CEffect.h"
#include "CEffectColor.h"
#include "CFPXFixture.h"
#include "CFixtureAddr.h"
#include "CFixtureBeamSelections.h"
#include "CRackForSceneWithEffectColor.h"
#include "EffectCatalogue.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QReadLocker>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "BenchReference.h"

namespace {

constexpr int kStrips = 100;
constexpr int kCells = 170;
constexpr int kPlasmaPixel = 129;

QByteArray rgbCellDocument()
{
    QString channels;
    const char *names[] = {"Red", "Green", "Blue"};
    for (int i = 0; i < 3; ++i)
        channels += QStringLiteral("<FPXCHANNEL FPXCHANNELTYPE=\"%1\" FPXCHANNELNAME=\"%2\" FPXCHANNELTYPEINDEX=\"0\" "
                                   "FPXCHANNELICON=\"\" FPXCHANNELMSB=\"0\" FPXCHANNELLSB=\"0\" FPXCHANNEL2PRESETS=\"0\">"
                                   "<FPXPRESETS FPXNBPRESET=\"0\"/></FPXCHANNEL>")
                        .arg(25 + i)
                        .arg(QLatin1String(names[i]));
    return QStringLiteral(
               "<HVXFILE><FPXLIBRARY FPXFIXUID=\"3f2c9d10-6a1e-4b7c-8d25-0e9f1a2b3c4d\" FPXNAME=\"_user/BenchRgb.fpx2\">"
               "<FPXPROPERTIES FPXFIXTFAMILY=\"0\" FPXFIXTTYPE=\"0\" FPXSIZEX=\"100\" FPXSIZEY=\"100\" "
               "FPXSIZEZ=\"100\" FPXWEIGHT=\"1\" FPXBEAMOPENING=\"120\" FPXBEAMOPENING2=\"120\" FPXAMPLIPAN=\"0\" "
               "FPXAMPLITILT=\"0\" FPXTIMEPAN=\"0\" FPXTIMETILT=\"0\" FPXPANCENTER=\"127\" FPXTILTCENTER=\"127\" "
               "FPXLAMPPOWER=\"1\" FPXLAMPLUX=\"100\" FPXLAMPLIFE=\"50000\" FPXLAMPTEMP=\"6500\" FPXLAMPTYPE=\"LED\" "
               "FPXLAMPREF=\"\" FPXBEAMTYPE=\"0\" FPXICON=\"\" FPX3DOBJECTFILE=\"\" FPX3DOBJECTFILE2=\"\" "
               "FPXCOLOR=\"16777215\" FPXRDMMANUFACTURERNAME=\"\" FPXRDMMANUFACTURERID=\"0\" FPXRDMFIXTURENAME=\"\" "
               "FPXRDMFIXTUREID=\"0\" FPXTYPEDRAW=\"0\" FPXINVPAN=\"0\" FPXINVTILT=\"0\" FPXCREATOR=\"Bench\"/>"
               "<FPXMODES FPXNBMODE=\"1\"><FPXMODE FPXMODEINDEX=\"0\" FPXNBCHANNEL=\"3\">%1</FPXMODE></FPXMODES>"
               "</FPXLIBRARY></HVXFILE>")
        .arg(channels)
        .toUtf8();
}

struct Rig
{
    QTemporaryDir folder;
    std::unique_ptr<CFPXFixture> cell;
    std::unique_ptr<CFPXFixture> strip;
    std::vector<std::unique_ptr<CDmxFixture>> fixtures;
    std::unique_ptr<CRackForSceneWithEffectColor> rack;
    FixtureDataHash table;
    int beams = 0;
    bool ok = false;

    Rig()
    {
        CFixtureAddr::setUniverseMaximum(kStrips);
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        const QString path = folder.filePath(QStringLiteral("BenchRgb.xml"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(rgbCellDocument()) < 0)
            return;
        file.close();
        cell = std::make_unique<CFPXFixture>(path, false);
        strip.reset(cell->createStripProfile(kCells));
        if (!strip)
            return;

        QList<CFixtureBeam *> all;
        for (int u = 0; u < kStrips; ++u) {
            auto fixture = std::make_unique<CDmxFixture>(strip.get());
            fixture->setAddress(CDmxAddr(1, quint8(u + 1)));
            for (CFixtureBeam *beam : fixture->beams())
                all.append(beam);
            fixtures.push_back(std::move(fixture));
        }
        beams = all.size();

        rack = std::make_unique<CRackForSceneWithEffectColor>(nullptr);
        rack->setSelections(CFixtureBeamSelections(all));
        rack->setEffect(QSharedPointer<CEffect>(effectCatalogue().createEffect(kPlasmaPixel)));
        if (!rack->effect())
            return;
        rack->setDuration(VEXTime::fromMSecs(10000));
        // waitForCompute would cancel the run: wait for its frames instead.
        QDeadlineTimer deadline(120000);
        while (!rack->effect()->isReady() && !deadline.hasExpired())
            QThread::msleep(5);
        // The first render creates the table's records.
        rack->render(table, 1020, 0.0f);
        ok = rack->effect()->isReady() && table.size() == kStrips;
    }

    ~Rig()
    {
        rack.reset();
        freeFixtureDataHash(table);
    }
};

Rig &rig()
{
    static Rig r;
    return r;
}

// What one render reads or writes: every strip's record whole (each beam's
// colour goes into its state and its colour entries), and two of the
// effect's frames, as the render's time falls between two. The rack's own
// bookkeeping (the selection, the beams it found last) is left out.
double renderBytes(Rig &r)
{
    double bytes = benchreference::tableBytes(r.table);
    auto *effect = qobject_cast<CEffectColor *>(r.rack->effect().data());
    QReadLocker locker(&effect->lock());
    const ColorFrameSet &frames = effect->displayFrames();
    if (frames.frameCount() > 0) {
        for (const QImage *image : frames.frame(0)) {
            if (image)
                bytes += double(std::min(frames.frameCount(), 2)) * double(image->sizeInBytes());
        }
    }
    return bytes;
}

// Renders the rack into the rig's table once per iteration; a table
// cleared first (untimed) is what a scene's tick hands the rack.
void renderRack(benchmark::State &state, bool clearFirst)
{
    Rig &r = rig();
    if (!r.ok) {
        state.SkipWithError("rig could not be built");
        return;
    }
    long allocations = 0;
    for (auto _ : state) {
        if (clearFirst) {
            state.PauseTiming();
            clearFixtureDataValues(r.table);
            state.ResumeTiming();
        }
        const long before = g_allocations.load(std::memory_order_relaxed);
        r.rack->render(r.table, 1020, 0.0f);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(r.table);
    }
    state.counters["beams"] = r.beams;
    state.counters["allocs/render"] = double(allocations) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * r.beams);
    benchreference::report(state, renderBytes(r));
}

// Each render blends over the colours the last one left.
void BM_ColourRackPlasma(benchmark::State &state)
{
    renderRack(state, false);
}
BENCHMARK(BM_ColourRackPlasma)->Unit(benchmark::kMillisecond);

// The beams start with no colour, as a scene clears its table first.
void BM_ColourRackPlasmaOverCleared(benchmark::State &state)
{
    renderRack(state, true);
}
BENCHMARK(BM_ColourRackPlasmaOverCleared)->Unit(benchmark::kMillisecond);

// What a scene whose one rack this is does on each tick, timed whole: the
// table cleared and the render (0), or the render clearing each record as
// it reaches it (1).
void BM_ColourRackPlasmaAfresh(benchmark::State &state)
{
    Rig &r = rig();
    if (!r.ok) {
        state.SkipWithError("rig could not be built");
        return;
    }
    const bool inWalk = state.range(0) != 0;
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_allocations.load(std::memory_order_relaxed);
        if (inWalk) {
            r.rack->renderAfresh(r.table, 1020, 0.0f);
        } else {
            clearFixtureDataValues(r.table);
            r.rack->render(r.table, 1020, 0.0f);
        }
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(r.table);
    }
    state.counters["allocs/render"] = double(allocations) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * r.beams);
    benchreference::report(state, renderBytes(r));
}
BENCHMARK(BM_ColourRackPlasmaAfresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The effect's share of that render: every pixel read once at the same tick.
void BM_PlasmaPixelReads(benchmark::State &state)
{
    Rig &r = rig();
    auto *effect = r.ok ? qobject_cast<CEffectColor *>(r.rack->effect().data()) : nullptr;
    if (!effect) {
        state.SkipWithError("rig could not be built");
        return;
    }
    for (auto _ : state) {
        for (int x = 0; x < r.beams; ++x) {
            QVexColor c = effect->colorAtTime(25.5f, quint32(x), 0);
            benchmark::DoNotOptimize(c);
        }
    }
    state.SetItemsProcessed(state.iterations() * r.beams);
}
BENCHMARK(BM_PlasmaPixelReads)->Unit(benchmark::kMillisecond);

// The same reads as the rack makes them: one reader for the render, each
// pixel blended over a colour, with no record written.
void BM_PlasmaReaderBlends(benchmark::State &state)
{
    Rig &r = rig();
    auto *effect = r.ok ? qobject_cast<CEffectColor *>(r.rack->effect().data()) : nullptr;
    if (!effect) {
        state.SkipWithError("rig could not be built");
        return;
    }
    const QVexColor start = QVexColor::fromRgbF(0.2f, 0.4f, 0.6f, 1.0f);
    long allocations = 0;
    for (auto _ : state) {
        const long before = g_allocations.load(std::memory_order_relaxed);
        const CEffectColor::PixelReader pixels(*effect, 25.5f);
        for (int x = 0; x < r.beams; ++x) {
            QVexColor c = start;
            pixels.blendOver(c, quint32(x), 0);
            benchmark::DoNotOptimize(c);
        }
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["allocs/render"] = double(allocations) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * r.beams);
}
BENCHMARK(BM_PlasmaReaderBlends)->Unit(benchmark::kMillisecond);

// The model's share: every beam's colour read, blended and written back.
void BM_BeamColourWrites(benchmark::State &state)
{
    Rig &r = rig();
    if (!r.ok) {
        state.SkipWithError("rig could not be built");
        return;
    }
    const QVexColor pixel = QVexColor::fromRgbF(0.2f, 0.4f, 0.6f, 1.0f);
    for (auto _ : state) {
        for (const auto &fixture : r.fixtures) {
            CDmxFixtureData *record = r.table.value(fixture.get());
            for (int b = 0; b < record->beamCount(); ++b) {
                QVexColor c = record->beamColor(b);
                c.blend(pixel);
                record->setBeamColor(c, b);
            }
        }
        benchmark::DoNotOptimize(r.table);
    }
    state.SetItemsProcessed(state.iterations() * r.beams);
}
BENCHMARK(BM_BeamColourWrites)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
