// One frame of the visualizer's renderer with glFinish, on 48 moving heads in
// two rows of 24 at 450 over the default room: white at full dimmer, pans and
// tilts fanned out so that the beams cross, fog 0.5, beam level 0.5,
// anti-aliasing on; 640 x 400 at quality 8 with and without shadows, at
// quality 4, and 1280 x 800 at quality 32. The frame holds every pass
// (light textures, geometry, shadow maps, ambient and point lights, fixture
// bodies, lenses, bloom at high quality, volumetric beams, composition,
// anti-aliasing, output). Run under xvfb-run with LP_NUM_THREADS=2 so that
// llvmpipe's threads are the same on every machine.
#include "CBeamRenderer.h"
#include "CEngine.h"
#include "CEngineObject.h"
#include "CKoFixture.h"
#include "CKoProject.h"
#include "CKorvo2AppBase.h"
#include "Ko_Builders.h"
#include "OpenGLWidget.h"
#include "QtVexCore.h"

#include "CFPXFixture.h"
#include "CFixtureAddr.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QOpenGLFunctions>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>
#include <memory>
#include <vector>

#include "BenchSpotProfile.h"

namespace {

constexpr int kRows = 2;
constexpr int kPerRow = 24;
constexpr int kFixtures = kRows * kPerRow;

class Rig
{
public:
    Rig(int quality, bool shadows, int width) : m_frames(CKorvo2AppBase::FrameBytes, 0)
    {
        if (!m_folder.isValid())
            return;
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtKo_VexCoreBuilder);
        CKoFixture::installFactories();
        m_view.resize(width, width * 5 / 8);
        m_view.show();
        if (!QTest::qWaitForWindowExposed(&m_view) || !CEngine::instance()->isInitialized())
            return;
        CEngine *engine = CEngine::instance();
        engine->setQuality(quality);
        engine->setViewportSize(width, width * 5 / 8, 1.0f);
        engine->setShadowsEnabled(shadows);
        engine->setBeamLevel(0.5f);
        engine->setBeamTarget(0.5f);
        engine->setFogTarget(0.5f);
        engine->setFogLevel(0.5f);
        engine->setFogEnabled(true);
        m_view.makeCurrent();
        CKoProject::instance()->newProject();

        const QString path = m_folder.filePath(QStringLiteral("BenchSpot.xml"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(benchspot::profileDocument()) < 0)
            return;
        file.close();
        m_profile = std::make_unique<CFPXFixture>(path, false);
        for (int i = 0; i < kFixtures; ++i) {
            auto fixture = std::make_unique<CKoFixture>(m_profile.get());
            fixture->buildModel();
            const int row = i / kPerRow;
            const int column = i % kPerRow;
            fixture->setPosition(QVector3D(-575.0f + 50.0f * column, 450.0f, -100.0f + 200.0f * row));
            fixture->setAddress(CDmxAddr(quint16((i % 20) * benchspot::kChannels + 1), quint16(1 + i / 20)));
            // In the project's lists, so that the light passes find the beams.
            CKoProject::instance()->addObjectTree(fixture.get());
            // Pan and tilt fanned out over each row; white at full dimmer
            // through the open shutter and iris.
            quint8 *head = m_frames.data() + start(i);
            head[0] = quint8(column * 255 / (kPerRow - 1));
            head[2] = quint8(64 + row * 128);
            head[4] = 255;
            for (int colour = 6; colour <= 9; ++colour)
                head[colour] = 255;
            head[12] = 15;
            head[13] = 255;
            // Zoom 20 of its 0 to 100 degrees: 20 degree beams.
            head[14] = 51;
            m_fixtures.push_back(std::move(fixture));
        }
        CEngineObject::setDmxFrames(m_frames.data());
        CKoProject::instance()->rebuildRenderLists();
        CKoProject::instance()->setTransformsDirty(true);
        engine->setFxaaEnabled(true);
        m_ok = true;
    }

    ~Rig()
    {
        CEngineObject::setDmxFrames(nullptr);
        m_view.makeCurrent();
        // The project lets go of the fixtures before they go.
        delete CKoProject::instance();
        m_fixtures.clear();
        CEngine::instance()->releaseGL();
        m_view.doneCurrent();
        QtKo_VexCoreBuilder::setSceneFactories(nullptr, nullptr);
    }

    bool ok() const { return m_ok; }

    void frame()
    {
        CEngine::instance()->animate();
        m_view.makeCurrent();
        CEngine::instance()->Render();
        m_view.context()->functions()->glFinish();
    }

private:
    static int start(int fixture)
    {
        return (fixture / 20) * 512 + (fixture % 20) * benchspot::kChannels;
    }

    OpenGLWidget m_view{OpenGLWidget::MainView};
    QTemporaryDir m_folder;
    std::vector<quint8> m_frames;
    std::unique_ptr<CFPXFixture> m_profile;
    std::vector<std::unique_ptr<CKoFixture>> m_fixtures;
    bool m_ok = false;
};

void BM_KoFrame(benchmark::State &state)
{
    Rig rig(int(state.range(0)), state.range(1) != 0, int(state.range(2)));
    if (!rig.ok()) {
        state.SkipWithError("no OpenGL 3.2 core view: run under xvfb-run");
        return;
    }
    // Warm-up: the heads at their pans and tilts (a few seconds of steps),
    // then maps and light textures built.
    for (int i = 0; i < 400; ++i)
        CEngine::instance()->animate();
    rig.frame();
    rig.frame();
    // The renderer's own threads do the drawing: their CPU time per frame
    // is the figure that holds up when other work loads the machine.
    timespec before{}, after{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
    for (auto _ : state)
        rig.frame();
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
    const double cpuSeconds = double(after.tv_sec - before.tv_sec) + double(after.tv_nsec - before.tv_nsec) * 1e-9;
    state.counters["process_cpu_ms"] = state.iterations() ? cpuSeconds * 1000.0 / double(state.iterations()) : 0.0;
    const QSize size(int(CEngine::instance()->renderWidth()), int(CEngine::instance()->renderHeight()));
    const int beams = CEngine::instance()->beamRenderer()->frontsDrawn()
                      + CEngine::instance()->beamRenderer()->insidesDrawn();
    state.SetLabel(QStringLiteral("%7 beams, %1 heads, %2 x %3, shadows %4, passes: geometry, %5ambient, point lights, bodies, "
                                  "lenses%6, beams, composition, anti-aliasing, output")
                       .arg(kFixtures)
                       .arg(size.width())
                       .arg(size.height())
                       .arg(state.range(1) ? QStringLiteral("on") : QStringLiteral("off"))
                       .arg(state.range(1) ? QStringLiteral("shadow maps, ") : QString())
                       .arg(state.range(0) == 32 ? QStringLiteral(", bloom") : QString())
                       .arg(beams)
                       .toStdString());
}
// Quality, shadows, view width (height 5/8 of it): the target set-up first,
// then without shadows, at low quality, and at high quality on a large view.
BENCHMARK(BM_KoFrame)
    ->Args({8, 1, 640})
    ->Args({8, 0, 640})
    ->Args({4, 1, 640})
    ->Args({32, 1, 1280})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform has no core profile: X's own one under xvfb.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
