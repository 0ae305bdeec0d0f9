// Colour work of one engine tick on a large rig: every beam's colour is
// merged once per playing scene, and stored scenes carry colours as text.
#include "QVexColor.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QVector>

#include <algorithm>

namespace {

constexpr int kBeams = 4096;

QVector<QVexColor> rigColours()
{
    QVector<QVexColor> colours;
    colours.reserve(kBeams);
    for (int i = 0; i < kBeams; ++i) {
        const float f = float(i % 256) / 255.0f;
        QVexColor c = QVexColor::fromRgbF(f, 1.0f - f, 0.5f, 0.8f);
        if (i % 3 == 0)
            c.setComponent(QVexColor::Amber, f);
        if (i % 5 == 0)
            c.setComponent(QVexColor::White, 1.0f - f);
        colours << c;
    }
    return colours;
}

// Lays each colour of the layer over the matching beam of the table, the way
// a scene merges into the engine's table every tick.
template <typename Merge>
void mergeRig(benchmark::State &state, const QVector<QVexColor> &layer, Merge merge)
{
    QVector<QVexColor> table = rigColours();
    QVexColor *beams = table.data();
    for (auto _ : state) {
        for (int i = 0; i < kBeams; ++i)
            merge(beams[i], layer.at(i));
        benchmark::DoNotOptimize(beams);
    }
    state.SetItemsProcessed(state.iterations() * kBeams);
}

void BM_Blend(benchmark::State &state)
{
    QVector<QVexColor> layer = rigColours();
    std::reverse(layer.begin(), layer.end());
    mergeRig(state, layer, [](QVexColor &c, const QVexColor &o) { c.blend(o); });
}
BENCHMARK(BM_Blend);

void BM_ApplyComponents(benchmark::State &state)
{
    mergeRig(state, rigColours(), [](QVexColor &c, const QVexColor &o) { c.apply(o); });
}
BENCHMARK(BM_ApplyComponents);

void BM_ApplyHueSaturation(benchmark::State &state)
{
    QVector<QVexColor> layer = rigColours();
    for (int i = 0; i < kBeams; ++i)
        layer[i].setHueSaturation(double(i % 360) / 360.0, 0.75);
    mergeRig(state, layer, [](QVexColor &c, const QVexColor &o) { c.apply(o); });
}
BENCHMARK(BM_ApplyHueSaturation);

void BM_ToString(benchmark::State &state)
{
    const QVector<QVexColor> colours = rigColours();
    for (auto _ : state) {
        for (const QVexColor &c : colours) {
            QString text = c.toString();
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBeams);
}
BENCHMARK(BM_ToString);

void BM_FromString(benchmark::State &state)
{
    QVector<QString> texts;
    for (const QVexColor &c : rigColours())
        texts << c.toString();
    for (auto _ : state) {
        for (const QString &text : texts) {
            QVexColor c = QVexColor::fromString(text);
            benchmark::DoNotOptimize(c);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBeams);
}
BENCHMARK(BM_FromString);

} // namespace

BENCHMARK_MAIN();
