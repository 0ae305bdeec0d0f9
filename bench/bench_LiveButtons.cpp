// The CONTROL page refreshes every scene button every 40 ms. A bank of
// 1,000 buttons whose scenes show the same must cost little and ask for no
// paint; ten fading scenes among them repaint only their own buttons.
#include "CacheEviction.h"
#include "CRackForSceneWithSteps.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CStep.h"
#include "QButtonScene.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <memory>

namespace {

constexpr int kButtons = 1000;

// Counts the paints of one button.
class CountedButton : public QButtonScene
{
public:
    using QButtonScene::QButtonScene;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ++paints;
        QButtonScene::paintEvent(event);
    }
};

struct LiveBankRig
{
    CSceneBank bank;
    std::unique_ptr<QWidget> page{new QWidget};
    QList<CountedButton *> buttons;

    explicit LiveBankRig(int fading)
    {
        for (int i = 0; i < kButtons; ++i) {
            auto *scene = new CSceneLive;
            scene->setName(QStringLiteral("Scene %1").arg(i + 1));
            bank.addScene(scene);
            if (i < fading) {
                scene->play();
                scene->setFadeInTime(VEXTime::fromMSecs(100000));
                scene->setFadeState(CScene::FadeIn);
            }
            auto *button = new CountedButton(scene, page.get(), nullptr);
            button->move((i % 40) * 150, (i / 40) * 70);
            buttons << button;
        }
        page->resize(40 * 150, 25 * 70);
        page->show();
        refresh();
        QCoreApplication::processEvents();
    }
    ~LiveBankRig()
    {
        page.reset();
        qDeleteAll(bank);
    }

    void refresh()
    {
        for (CountedButton *button : qAsConst(buttons))
            button->onTimerUpdate();
    }
    int paints() const
    {
        int n = 0;
        for (const CountedButton *button : buttons)
            n += button->paints;
        return n;
    }
    // The fades move on by one tick.
    void advanceFades()
    {
        for (CScene *scene : qAsConst(bank)) {
            if (scene->fadeState() == CScene::FadeIn)
                scene->fadeInElapsed() = scene->fadeInElapsed().addMSecs(VEXTime::msecsPerTick);
        }
    }
};

void BM_RefreshSteady(benchmark::State &state)
{
    LiveBankRig rig(0);
    const int before = rig.paints();
    for (auto _ : state)
        rig.refresh();
    QCoreApplication::processEvents();
    state.counters["paints"] = rig.paints() - before;
    state.SetItemsProcessed(state.iterations() * kButtons);
}
BENCHMARK(BM_RefreshSteady)->Unit(benchmark::kMicrosecond);

// The refresh and the paints it asks for, as the event loop serves them.
void BM_RefreshTenFading(benchmark::State &state)
{
    LiveBankRig rig(10);
    const int before = rig.paints();
    for (auto _ : state) {
        rig.advanceFades();
        rig.refresh();
        QCoreApplication::processEvents();
    }
    state.counters["paints/tick"] =
        benchmark::Counter(double(rig.paints() - before) / double(state.iterations()));
    state.SetItemsProcessed(state.iterations() * kButtons);
}
BENCHMARK(BM_RefreshTenFading)->Unit(benchmark::kMicrosecond);

// The whole program's bank: three buttons, one of them over a playing
// steps scene whose time runs on by a tick each refresh. The refresh, the
// paint of the running time and the window's repaint around it, as the
// event loop serves them. With evict:1 a 32 MB walk between ticks leaves
// the code and the data as cold as the running program finds them after
// 40 ms of the engine and everything else.
void BM_RefreshRunningTime(benchmark::State &state)
{
    const bool evict = state.range(0) != 0;
    CacheEviction eviction;
    CSceneBank bank;
    QWidget page;
    QList<CountedButton *> buttons;
    for (int i = 0; i < 3; ++i) {
        auto *scene = new CSceneLive;
        scene->setName(QStringLiteral("Scene %1").arg(i + 1));
        bank.addScene(scene);
        if (i == 0) {
            auto *rack = new CRackForSceneWithSteps(scene);
            auto *step = new CStep(scene);
            step->setWaitTime(VEXTime::fromMSecs(3600000));
            rack->addStep(step, -1);
            scene->insertRack(rack, -1);
            scene->play();
        }
        auto *button = new CountedButton(scene, &page, nullptr);
        button->move(i * 150, 0);
        buttons << button;
    }
    page.resize(3 * 150, 70);
    page.show();
    CSceneLive *playing = static_cast<CSceneLive *>(bank.first());
    int ms = 1000;
    const auto tick = [&] {
        ms = ms >= 3000000 ? 1000 : ms + VEXTime::msecsPerTick;
        playing->seek(VEXTime::fromMSecs(ms));
        for (CountedButton *button : qAsConst(buttons))
            button->onTimerUpdate();
        QCoreApplication::processEvents();
    };
    tick();
    int before = 0;
    for (const CountedButton *button : qAsConst(buttons))
        before += button->paints;
    for (auto _ : state) {
        if (evict) {
            state.PauseTiming();
            eviction.walk();
            state.ResumeTiming();
        }
        tick();
    }
    int after = 0;
    for (const CountedButton *button : qAsConst(buttons))
        after += button->paints;
    state.counters["paints/tick"] = benchmark::Counter(double(after - before) / double(state.iterations()));
    qDeleteAll(bank);
}
BENCHMARK(BM_RefreshRunningTime)->ArgName("evict")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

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
