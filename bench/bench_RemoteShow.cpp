// The show description the remote app loads: it is built afresh after every
// change of the touch pages or the patch, while an app is connected.
#include "CZentrovaTouchPage.h"
#include "QZentrovaRemoteManager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <memory>
#include <vector>

namespace {

QCoreApplication *remoteShowApp()
{
    static int argc = 1;
    static char name[] = "bench_RemoteShow";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *instance =
        QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return instance;
}

// Ten pages of 300 controls of every kind.
void BM_BuildShowJson(benchmark::State &state)
{
    remoteShowApp();
    std::vector<std::unique_ptr<CZentrovaTouchPage>> pages;
    QList<CTouchPage *> list;
    for (int p = 0; p < 10; ++p) {
        pages.push_back(std::make_unique<CZentrovaTouchPage>(QStringLiteral("Page %1").arg(p)));
        for (int c = 0; c < 300; ++c) {
            auto *control = new CZentrovaTouchControl(c % 8, pages.back().get());
            control->setGridPos(QPoint(c % 40, c / 40));
            control->setControlColor(QColor(c % 255, 40, 90));
            pages.back()->addControl(control);
        }
        list.append(pages.back().get());
    }
    const QList<SRemoteFixture> fixtures{{QStringLiteral("Spot"), 1, 1}, {QStringLiteral("Wash"), 1, 17}};
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QByteArray json = QZentrovaRemoteManager::buildShowJson(QStringLiteral("Club"), fixtures, list);
        bytes += json.size();
    }
    benchmark::DoNotOptimize(bytes);
}
BENCHMARK(BM_BuildShowJson)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
