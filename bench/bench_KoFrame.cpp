// One frame of the visualizer's renderer with glFinish, at 640 x 400 at
// medium and at high quality, on 48 moving heads in two rows of 24 at 450 over the
// default room: white at full dimmer, pans and tilts fanned out, fog 0.5,
// anti-aliasing on. The frame holds the passes built so far (geometry,
// ambient and point lights, fixture bodies, lenses, bloom at high quality,
// composition, anti-aliasing, output: 51 ms at quality 8 and 124 ms at 32,
// load ~13; 12.9 ms at quality 8 without the anti-aliasing); the beams and
// shadows join it as they come. Run under xvfb-run with
// LP_NUM_THREADS=2 so that llvmpipe's threads are the same on every machine.
#include "CEngine.h"
#include "CEngineObject.h"
#include "CKoFixture.h"
#include "CKoProject.h"
#include "CKorvo2App.h"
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
    explicit Rig(int quality) : m_frames(CKorvo2App::FrameBytes, 0)
    {
        if (!m_folder.isValid())
            return;
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtKo_VexCoreBuilder);
        CKoFixture::installFactories();
        m_view.resize(640, 400);
        m_view.show();
        if (!QTest::qWaitForWindowExposed(&m_view) || !CEngine::instance()->isInitialized())
            return;
        CEngine *engine = CEngine::instance();
        engine->setQuality(quality);
        engine->setViewportSize(640, 400, 1.0f);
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
            fixture->setAddress(CDmxAddr(quint16(i * benchspot::kChannels + 1), quint16(1 + i / 20)));
            attach(fixture.get());
            // Pan and tilt fanned out over each row, the dimmer full open.
            quint8 *head = m_frames.data() + start(i);
            head[0] = quint8(column * 255 / (kPerRow - 1));
            head[2] = quint8(64 + row * 128);
            head[4] = 255;
            m_fixtures.push_back(std::move(fixture));
        }
        CEngineObject::setDmxFrames(m_frames.data());
        CKoProject::instance()->setTransformsDirty(true);
        engine->setFxaaEnabled(true);
        m_ok = true;
    }

    ~Rig()
    {
        CEngineObject::setDmxFrames(nullptr);
        m_view.makeCurrent();
        m_fixtures.clear();
        delete CKoProject::instance();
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

    static void attach(CKoObject *node)
    {
        CEngineObject::create(node);
        for (CKoObject *child : node->children())
            attach(child);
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
    Rig rig(int(state.range(0)));
    if (!rig.ok()) {
        state.SkipWithError("no OpenGL 3.2 core view: run under xvfb-run");
        return;
    }
    rig.frame();
    for (auto _ : state)
        rig.frame();
    const QSize size(int(CEngine::instance()->renderWidth()), int(CEngine::instance()->renderHeight()));
    state.SetLabel(QStringLiteral("%1 heads, %2 x %3, passes: geometry, ambient, point lights, bodies, lenses%4, "
                                  "composition, anti-aliasing, output")
                       .arg(kFixtures)
                       .arg(size.width())
                       .arg(size.height())
                       .arg(state.range(0) == 32 ? QStringLiteral(", bloom") : QString())
                       .toStdString());
}
// Medium and high quality: the high one renders at full size and blooms.
BENCHMARK(BM_KoFrame)->Arg(8)->Arg(32)->Unit(benchmark::kMillisecond);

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
