// The stand-alone show compiler on a show of 200 scenes of 50 steps over 4
// universes, written into a simulated device's memory. The scenes' steps
// files are made before the timing, as the program renders them before it
// compiles.
#include "BenchSpotProfile.h"
#include "CDevice.h"
#include "CDmxFixture.h"
#include "CFPXFixture.h"
#include "CFixtureAddr.h"
#include "CFixtureGroup.h"
#include "CSceneLive.h"
#include "QtVexStandAloneShowWriter.h"
#include "RVK_Ranvik.h"
#include "RVK_Simulator.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// Builds a show from the bottom up: a profile, fixtures in one group, a device whose zones name
// that group and their scenes by UUID, and a steps file for each scene. Only the compile into the
// simulated hardware is timed. The zones hold UUIDs, not objects, so the local containers have to
// keep fixtures, group and scenes alive until the loop ends.
constexpr int kUniverses = 4;
constexpr int kZones = 4;
constexpr int kScenesPerZone = 50;
constexpr int kSteps = 50;

// BENCHMARK_MAIN creates no Qt application, so one is made here on demand, or an existing one is
// reused. QCoreApplication keeps referring to argc and argv, which is why they are static.
QCoreApplication *standAloneBenchApp()
{
    static int argc = 1;
    static char name[] = "bench_StandAloneCompile";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *instance =
        QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return instance;
}

// Writes the step count, then for each step two further integers after its index, the universe
// count and 2,048 raw bytes. A step takes 4 + 4 + 4 + 1 + 2,048 = 2,061 bytes, the file 103,054.
// The reader depends on this order and on these integer widths.
bool writeBenchSteps(const QString &path, int seed)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out << quint32(kSteps);
    QByteArray values(kUniverses * 512, 0);
    for (int step = 0; step < kSteps; ++step) {
        // Each channel moves by 13 from step to step, modulo 256: with seed 2, channel index 40
        // holds 282 & 0xFF = 26 in step 0 and 39 in step 1. Seeds 1 to 200 give no two scenes the
        // same data.
        for (int i = 0; i < values.size(); ++i)
            values[i] = char((i * 7 + step * 13 + seed) & 0xFF);
        out << qint32(step) << qint32(5) << qint32(20) << quint8(kUniverses);
        // Raw, because streaming the QByteArray with << would put a length in front of the bytes.
        out.writeRawData(values.constData(), values.size());
    }
    return out.status() == QDataStream::Ok;
}

void BM_CompileShow(benchmark::State &state)
{
    standAloneBenchApp();
    CFixtureAddr::setUniverseCount(kUniverses);
    QTemporaryDir folder;
    QFile profileFile(folder.filePath(QStringLiteral("Spot.xml")));
    if (!profileFile.open(QIODevice::WriteOnly) || profileFile.write(benchspot::profileDocument()) < 0) {
        state.SkipWithError("no profile");
        return;
    }
    // Closing flushes the buffered document, so that the profile can read it by name.
    profileFile.close();
    CFPXFixture profile(profileFile.fileName(), false);
    profile.setCurrentMode(0);

    // Twenty spots of 25 channels fill 500 channels of each universe.
    std::vector<std::unique_ptr<CDmxFixture>> fixtures;
    CFixtureGroup group;
    for (int u = 1; u <= kUniverses; ++u) {
        for (int f = 0; f < 20; ++f) {
            fixtures.push_back(std::make_unique<CDmxFixture>(&profile));
            // With 25 channels each, the last spot starts at 1 + 19 * 25 = 476 and ends at 500.
            fixtures.back()->setAddress(CDmxAddr(quint16(1 + f * benchspot::kChannels), quint16(u)));
            group.append(fixtures.back().get());
        }
    }
    CDevice device(QStringLiteral("Box"), 0);
    // Device universes count from 0 here, fixture addresses from 1.
    for (int u = 0; u < kUniverses; ++u)
        device.addUniverse(new DeviceUniverse(&device, u, DeviceUniverse::Output, false, u));
    device.setZoneCount(kZones);
    std::vector<std::unique_ptr<CSceneLive>> scenes;
    for (int z = 0; z < kZones; ++z) {
        device.zoneAt(z).groups << group.uuid();
        for (int s = 0; s < kScenesPerZone; ++s) {
            scenes.push_back(std::make_unique<CSceneLive>());
            // The scene was just appended, so names and seeds run from 1 to 200 across all zones.
            const QString path = folder.filePath(QStringLiteral("%1.emp").arg(scenes.size()));
            if (!writeBenchSteps(path, int(scenes.size()))) {
                state.SkipWithError("steps file not written");
                return;
            }
            scenes.back()->setStepsFile(new QFile(path));
            device.zoneAt(z).scenes << scenes.back()->uuid();
        }
    }
    QTemporaryDir memory;
    RVK_Device *hardware = libRVH()->plugDevice(RVK_SimulatedDeviceSpec::fromJson(QJsonObject{
        {"serial", 5},
        {"standAlone", QJsonObject{{"capacity", kUniverses * 512},
                                   {"scenes", 256},
                                   {"zones", kZones},
                                   {"memorySize", 1024.0 * 1024 * 1024},
                                   {"memoryFolder", memory.path()}}}}));

    QtVexStandAloneShowWriter *writer = QtVexStandAloneShowWriter::instance();
    for (auto _ : state) {
        const auto result = writer->compileShow(&device, hardware);
        if (result != QtVexStandAloneShowWriter::NoError) {
            state.SkipWithError("the compile failed");
            break;
        }
    }
    // Done while the memory folder still exists; it is deleted when the function returns.
    RVK_Ranvik::destroyInstance();
    // The universe count is static state that outlives this function, so it is put back to one.
    CFixtureAddr::setUniverseCount(1);
}
BENCHMARK(BM_CompileShow)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
