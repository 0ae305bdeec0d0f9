// One frame of the fixture 3D preview at 130 x 130, the size of its place in
// the profile dialog: the four parts of a moving head (the box models of the
// tests) after a timer tick's turn, painted and read back (a widget repaint
// does not wait for the GPU, a read-back does).
// The view repaints every 12 ms while the dialog is open, so a frame must
// stay well under that: target 4 ms. Run under xvfb-run with
// LP_NUM_THREADS=2 so that llvmpipe's threads are the same on every machine.
#include "CPreview3D2.h"
#include "Preview3DOpenGLWidget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void BM_KoPreview(benchmark::State &state)
{
    QTemporaryDir folder;
    const QDir parts(QStringLiteral(ZEN_PREVIEW_PARTS));
    for (const char *part : {"base", "hang", "head", "bulb"}) {
        const QString name = QString::fromLatin1(part);
        QFile::copy(parts.filePath(name + QStringLiteral(".dae")), folder.filePath(name.toUpper() + QStringLiteral(".DAE")));
    }
    Preview3D::CPreview3D2 preview;
    preview.resize(130, 130);
    preview.show();
    Preview3D::Preview3DOpenGLWidget *view = preview.view();
    if (!QTest::qWaitForWindowExposed(&preview) || !QTest::qWaitFor([view] { return view->isInitialized(); }, 10000)
        || !preview.loadFixture(folder.path()) || view->drawList().size() != 4) {
        state.SkipWithError("no OpenGL 3.2 core view or no model: run under xvfb-run");
        return;
    }
    const auto frame = [view] {
        view->tick();
        benchmark::DoNotOptimize(view->grabFramebuffer());
    };
    frame();
    for (auto _ : state)
        frame();
    state.SetLabel("4 parts, 130 x 130");
}
BENCHMARK(BM_KoPreview)->Unit(benchmark::kMillisecond);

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
