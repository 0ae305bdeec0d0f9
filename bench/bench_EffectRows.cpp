// The effect panel refreshes its elements after every step of a slider drag.
// Ten elements of twelve parameters whose values did not change must refresh
// well under a millisecond: the refresh only compares and writes nothing.
#include "CEffect.h"
#include "CEffectParameter.h"
#include "CRackForSceneWithEffect.h"
#include "CSceneLive.h"
#include "EffectCatalogue.h"
#include "QEffectElement.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace {

// Builds one offscreen panel of effect elements and times a pass of updateView() over them while
// nothing changes. Each element gets its own rack in a shared scene and each rack its own effect,
// so no two elements share parameters. The rig does a first refresh and handles the pending events
// before the timed loop, which then repeats the same refresh.
constexpr int kElements = 10;

// Twelve parameters of the kinds most effects show: sliders, switches and
// choices.
class TwelveParameterEffect : public CEffect
{
public:
    TwelveParameterEffect() : CEffect(entry())
    {
        // Ids run on across all four loops, from 100 to 111, so that no two parameters of the
        // effect share one.
        int id = 100;
        for (int i = 0; i < 4; ++i)
            (new CEffectParameter)->initInt(i, 0, 100, QStringLiteral("Count %1").arg(i), this, id++);
        // The value 0.25 lies inside both ranges: 0 to 1 for even i, 0 to 10 for odd i.
        for (int i = 0; i < 4; ++i)
            (new CEffectParameter)->initFloat(0.25f, 0.0f, i % 2 ? 10.0f : 1.0f, QStringLiteral("Level %1").arg(i),
                                               this, id++);
        for (int i = 0; i < 2; ++i)
            (new CEffectParameter)->initBool(i == 0, QStringLiteral("Switch %1").arg(i), this, id++);
        for (int i = 0; i < 2; ++i)
            (new CEffectParameter)->initChoice({QStringLiteral("One"), QStringLiteral("Two")},
                                               QStringLiteral("Choice %1").arg(i), this, id++);
    }
    static EffectCatalogueEntry entry() { return effectCatalogue().effectCatalogueOfType(3).first(); }
};

struct EffectRowsRig
{
    CSceneLive scene;
    // Members go in reverse order: the panel deletes its child elements while the scene with their
    // racks still exists.
    std::unique_ptr<QWidget> panel{new QWidget};
    QList<QEffectElement *> elements;

    EffectRowsRig()
    {
        auto *layout = new QVBoxLayout(panel.get());
        for (int i = 0; i < kElements; ++i) {
            auto *rack = dynamic_cast<CRackForSceneWithEffect *>(
                CRackForScene::create(CRackForScene::KindColorMapping, &scene));
            scene.insertRack(rack, -1);
            // The shared pointer ends the effect through destroy() instead of a plain delete.
            rack->setEffect(QSharedPointer<CEffect>(new TwelveParameterEffect, &CEffect::destroy));
            auto *element = new QEffectElement(panel.get());
            element->setRack(rack, i);
            layout->addWidget(element);
            elements << element;
        }
        panel->show();
        refresh();
        QCoreApplication::processEvents();
    }

    void refresh()
    {
        for (QEffectElement *element : qAsConst(elements))
            element->updateView();
    }
};

void BM_UpdateViewUnchanged(benchmark::State &state)
{
    EffectRowsRig rig;
    for (auto _ : state)
        rig.refresh();
}
BENCHMARK(BM_UpdateViewUnchanged)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform name when the application object is built, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
