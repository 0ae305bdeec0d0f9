// One DMX update tick of the visualizer: every motor's and light's animate,
// then every motor's step, for 512 moving heads of 25 channels spread over
// 40 universes, the profile the engine benchmarks use. The pan and tilt
// values change every tick so that the motors keep turning. "allocs" counts
// heap allocations per tick in the timed loop.
#include "CEngineLight.h"
#include "CEngineObject.h"
#include "CKoFixture.h"
#include "CKoLight.h"
#include "CKoMotor.h"
#include "CKorvo2AppBase.h"
#include "Ko_Builders.h"
#include "QtVexCore.h"

#include "CFPXFixture.h"
#include "CFixtureAddr.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "BenchSpotProfile.h"

namespace {

// Sets up moving heads whose levels come from one shared frame buffer, then times tick(). The
// constructor builds each model, walks its object tree to pick out motors and lights, and hands
// the buffer to CEngineObject. tick() writes new pan and tilt levels straight into that buffer
// before it runs the engine objects. The buffer is handed over as a raw pointer, so it may not be
// resized while the rig lives.
constexpr int kFixtures = 512;
constexpr int kUniverses = 40;
// 13 heads of 25 channels to a universe reach universe 40.
constexpr int kPerUniverse = (kFixtures + kUniverses - 1) / kUniverses;

class Rig
{
public:
    Rig() : m_frames(CKorvo2AppBase::FrameBytes, 0)
    {
        if (!m_folder.isValid())
            return;
        // The rig is built again each time the benchmark function is called, so a builder may
        // already be in place.
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtKo_VexCoreBuilder);
        CKoFixture::installFactories();
        const QString path = m_folder.filePath(QStringLiteral("BenchSpot.xml"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(benchspot::profileDocument()) < 0)
            return;
        file.close();
        m_profile = std::make_unique<CFPXFixture>(path, false);
        if (m_profile->channelCount() != benchspot::kChannels)
            return;
        for (int i = 0; i < kFixtures; ++i) {
            auto fixture = std::make_unique<CKoFixture>(m_profile.get());
            // The model must exist before collect() walks its children.
            fixture->buildModel();
            // Fixture 30 gets universe 30 / 13 + 1 = 3 and address 4 * 25 + 1 = 101; start() must
            // give the matching offset, 2 * 512 + 100 = 1124, counted from 0.
            const int universe = i / kPerUniverse + 1;
            const int address = (i % kPerUniverse) * benchspot::kChannels + 1;
            fixture->setAddress(CDmxAddr(quint16(address), quint16(universe)));
            collect(fixture.get());
            m_fixtures.push_back(std::move(fixture));
        }
        // Dimmer, shutter strobing, iris, zoom and colour on every head.
        for (int i = 0; i < kFixtures; ++i) {
            quint8 *head = m_frames.data() + start(i);
            head[4] = quint8(200 + i % 50);
            // Products past 255 wrap: fixture 40 gets 280 - 256 = 24.
            head[6] = quint8(i * 7);
            head[7] = quint8(i * 11);
            head[8] = quint8(i * 13);
            head[12] = quint8(20 + i % 200);
            head[13] = 180;
            head[14] = quint8(i % 256);
        }
        CEngineObject::setDmxFrames(m_frames.data());
        // Two motors a head, for pan and tilt; with any other number the benchmark is skipped.
        m_ok = !m_lights.empty() && m_motors.size() == size_t(2 * kFixtures);
    }

    ~Rig()
    {
        // The frames pointer is withdrawn before the buffer goes, and the fixtures are cleared
        // while their profile still exists.
        CEngineObject::setDmxFrames(nullptr);
        m_fixtures.clear();
        QtKo_VexCoreBuilder::setSceneFactories(nullptr, nullptr);
    }

    bool ok() const { return m_ok; }
    size_t lights() const { return m_lights.size(); }

    void tick()
    {
        ++m_tick;
        for (int i = 0; i < kFixtures; ++i) {
            quint8 *head = m_frames.data() + start(i);
            // Steps of 3 and 5 wrap at 256, so both levels differ from the tick before: at tick
            // 100 fixture 0 gets 300 - 256 = 44.
            head[0] = quint8(m_tick * 3 + i);
            head[2] = quint8(m_tick * 5 + i);
        }
        for (CEngineMotor *motor : m_motors)
            motor->animate();
        for (CEngineLight *light : m_lights)
            light->animate();
        for (CEngineMotor *motor : m_motors)
            motor->step();
    }

private:
    static int start(int fixture)
    {
        return (fixture / kPerUniverse) * 512 + (fixture % kPerUniverse) * benchspot::kChannels;
    }

    // Goes down the tree depth first. A node whose object is neither motor nor light is passed
    // over, but its children are still visited. The rig never deletes the collected objects
    // itself.
    void collect(CKoObject *node)
    {
        CEngineObject *object = CEngineObject::create(node);
        if (auto *motor = dynamic_cast<CEngineMotor *>(object))
            m_motors.push_back(motor);
        if (auto *light = dynamic_cast<CEngineLight *>(object))
            m_lights.push_back(light);
        for (CKoObject *child : node->children())
            collect(child);
    }

    QTemporaryDir m_folder;
    std::vector<quint8> m_frames;
    std::unique_ptr<CFPXFixture> m_profile;
    std::vector<std::unique_ptr<CKoFixture>> m_fixtures;
    std::vector<CEngineMotor *> m_motors;
    std::vector<CEngineLight *> m_lights;
    quint32 m_tick = 0;
    bool m_ok = false;
};

void BM_KoAnimate(benchmark::State &state)
{
    Rig rig;
    if (!rig.ok()) {
        state.SkipWithError("the rig could not be set up");
        return;
    }
    // One tick ahead of the count keeps first-use allocations out of it.
    rig.tick();
    const long before = g_allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        rig.tick();
        benchmark::ClobberMemory();
    }
    // Taken before the label is made, whose strings allocate as well.
    const long made = g_allocations.load(std::memory_order_relaxed) - before;
    state.counters["allocs"] = benchmark::Counter(double(made), benchmark::Counter::kAvgIterations);
    state.SetLabel(QStringLiteral("%1 heads, %2 lights, %3 universes").arg(kFixtures).arg(rig.lights())
                       .arg(kUniverses).toStdString());
}
BENCHMARK(BM_KoAnimate)->Unit(benchmark::kMillisecond);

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
