// One engine tick of the scenes: 64 playing steps scenes over a rig of
// 2,048 moving lights of 25 channels (20 to a universe), each scene a loop of
// four crossfading steps. The tick advances every scene (on the thread pool,
// or on one core), applies the ends of play, and merges all scenes into the
// show's table. The argument is the number of fixtures each scene drives:
// 32 (the rig shared out among the scenes) or 2,048 (every scene drives all).
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFixtureAddr.h"
#include "CRackForSceneWithSteps.h"
#include "CSceneLive.h"
#include "CShowLive.h"
#include "CStep.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <vector>

#include "AllocationCounter.h"

namespace {

constexpr int kFixtures = 2048;
constexpr int kFixturesPerUniverse = 20;
constexpr int kUniverses = (kFixtures + kFixturesPerUniverse - 1) / kFixturesPerUniverse;
constexpr int kChannels = 25;
constexpr int kScenes = 64;
constexpr int kSteps = 4;

qint64 g_now = 1000;

QString channelXml(int type, const QString &name, const QString &presets, int msbPartner = -1,
                   int lsbPartner = -1)
{
    QString pair = QStringLiteral(" FPXCHANNELMSB=\"0\" FPXCHANNELLSB=\"0\"");
    if (msbPartner >= 0)
        pair = QStringLiteral(" FPXCHANNELMSB=\"1\" FPXCHANNELLSB=\"0\" FPXCHANNEL16BITSINDEX=\"%1\"").arg(msbPartner);
    else if (lsbPartner >= 0)
        pair = QStringLiteral(" FPXCHANNELMSB=\"0\" FPXCHANNELLSB=\"1\" FPXCHANNEL16BITSINDEX=\"%1\"").arg(lsbPartner);
    QString xml = QStringLiteral("<FPXCHANNEL FPXCHANNELTYPE=\"%1\" FPXCHANNELNAME=\"%2\" FPXCHANNELTYPEINDEX=\"0\" "
                                 "FPXCHANNELICON=\"\"%3 FPXCHANNEL2PRESETS=\"0\">")
                      .arg(type)
                      .arg(name, pair);
    if (lsbPartner < 0)
        xml += presets.isEmpty() ? QStringLiteral("<FPXPRESETS FPXNBPRESET=\"0\"/>") : presets;
    return xml + QStringLiteral("</FPXCHANNEL>");
}

QString presetXml(int type, const QString &name, int start, int end, int def, bool isDefault,
                  const QString &extra = QString())
{
    return QStringLiteral("<FPXPRESET FPXPRESETTYPE=\"%1\" FPXPRESETNAME=\"%2\" FPXPRESETICON=\"\" "
                          "FPXPRESETDMXSTART=\"%3\" FPXPRESETDMXEND=\"%4\" FPXPRESETDMXDEFAULT=\"%5\" "
                          "FPXPRESETSHOWDIMMER=\"1\" FPXPRESETID=\"\" FPXPRESETDEFAULTPRESET=\"%6\"%7/>")
        .arg(type)
        .arg(name)
        .arg(start)
        .arg(end)
        .arg(def)
        .arg(isDefault ? 1 : 0)
        .arg(extra);
}

QString presetsXml(const QStringList &presets)
{
    return QStringLiteral("<FPXPRESETS FPXNBPRESET=\"%1\">").arg(presets.size()) + presets.join(QString())
        + QStringLiteral("</FPXPRESETS>");
}

QByteArray profileDocument()
{
    const QString params = QStringLiteral(" FPXPRESETPARAMMIN=\"0\" FPXPRESETPARAMMAX=\"100\"");
    const QString strobe = QStringLiteral(
        " FPXPRESETPARAMMIN=\"1\" FPXPRESETPARAMMAX=\"200\" FPXPRESETLEVELMIN=\"0\" FPXPRESETLEVELMAX=\"255\""
        " FPXPRESETEFFECTTYPE=\"0\" FPXPRESETRANDOM=\"0\" FPXPRESETPRIORITY=\"0\"");
    QStringList channels;
    channels << channelXml(1, QStringLiteral("Pan"), QString(), 1) << channelXml(1, QStringLiteral("Pan fine"), QString(), -1, 0)
             << channelXml(2, QStringLiteral("Tilt"), QString(), 3) << channelXml(2, QStringLiteral("Tilt fine"), QString(), -1, 2)
             << channelXml(7, QStringLiteral("Dimmer"),
                           presetsXml({presetXml(4, QStringLiteral("Dimmer"), 0, 255, 255, true, params)}), 5)
             << channelXml(7, QStringLiteral("Dimmer fine"), QString(), -1, 4)
             << channelXml(25, QStringLiteral("Red"), QString()) << channelXml(26, QStringLiteral("Green"), QString())
             << channelXml(27, QStringLiteral("Blue"), QString()) << channelXml(31, QStringLiteral("White"), QString())
             << channelXml(45, QStringLiteral("Amber"), QString()) << channelXml(46, QStringLiteral("UV"), QString())
             << channelXml(15, QStringLiteral("Shutter"),
                           presetsXml({presetXml(20, QStringLiteral("Closed"), 0, 9, 0, false),
                                       presetXml(19, QStringLiteral("Open"), 10, 19, 15, true),
                                       presetXml(21, QStringLiteral("Strobe"), 20, 255, 128, false, strobe)}))
             << channelXml(13, QStringLiteral("Iris"),
                           presetsXml({presetXml(12, QStringLiteral("Iris"), 0, 255, 255, true, params)}))
             << channelXml(16, QStringLiteral("Zoom"),
                           presetsXml({presetXml(15, QStringLiteral("Zoom"), 0, 255, 0, true, params)}))
             << channelXml(17, QStringLiteral("Frost"),
                           presetsXml({presetXml(26, QStringLiteral("Frost"), 0, 127, 0, true, params),
                                       presetXml(26, QStringLiteral("Soft"), 128, 255, 128, false, params)}));
    for (int type : {18, 20, 21, 22, 23, 24, 32, 33, 34})
        channels << channelXml(type, QStringLiteral("Control %1").arg(type), QString());
    

    const QString doc = QStringLiteral(
        "<HVXFILE><FPXLIBRARY FPXFIXUID=\"8c0a4e21-3b7d-4f6a-9e52-1d0c6b7a9f10\" FPXNAME=\"_user/BenchSpot.fpx2\">"
        "<FPXPROPERTIES FPXFIXTFAMILY=\"0\" FPXFIXTTYPE=\"0\" FPXSIZEX=\"300\" FPXSIZEY=\"400\" FPXSIZEZ=\"250\" "
        "FPXWEIGHT=\"18\" FPXBEAMOPENING=\"16\" FPXBEAMOPENING2=\"60\" FPXAMPLIPAN=\"540\" FPXAMPLITILT=\"270\" "
        "FPXTIMEPAN=\"2500\" FPXTIMETILT=\"1800\" FPXPANCENTER=\"127\" FPXTILTCENTER=\"127\" FPXLAMPPOWER=\"250\" "
        "FPXLAMPLUX=\"9000\" FPXLAMPLIFE=\"3000\" FPXLAMPTEMP=\"7000\" FPXLAMPTYPE=\"LED\" FPXLAMPREF=\"\" "
        "FPXBEAMTYPE=\"0\" FPXICON=\"\" FPX3DOBJECTFILE=\"Heads\\Head.x1\" FPX3DOBJECTFILE2=\"\" FPXCOLOR=\"16777215\" "
        "FPXRDMMANUFACTURERNAME=\"\" FPXRDMMANUFACTURERID=\"0\" FPXRDMFIXTURENAME=\"\" FPXRDMFIXTUREID=\"0\" "
        "FPXTYPEDRAW=\"0\" FPXINVPAN=\"0\" FPXINVTILT=\"0\" FPXCREATOR=\"Bench\"/>"
        "<FPXMODES FPXNBMODE=\"1\"><FPXMODE FPXMODEINDEX=\"0\" FPXNBCHANNEL=\"%1\">%2</FPXMODE></FPXMODES>"
        "</FPXLIBRARY></HVXFILE>");
    return doc.arg(kChannels).arg(channels.join(QString())).toUtf8();
}

// A value that differs from fixture to fixture and scene to scene, in 0..1.
float spread(int fixture, int scene, int salt)
{
    return float((fixture * 37 + scene * 101 + salt * 13) % 97) / 96.0f;
}

struct Rig
{
    QTemporaryDir folder;
    std::unique_ptr<CFPXFixture> profile;
    std::vector<std::unique_ptr<CDmxFixture>> fixtures;
    std::unique_ptr<CShowLive> show;
    int perScene = 0;
    bool ok = false;

    Rig()
    {
        CFixtureAddr::setUniverseMaximum(kUniverses);
        QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        CSceneLive::setClock([] { return g_now; });
        const QString path = folder.filePath(QStringLiteral("BenchSpot.xml"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(profileDocument()) < 0)
            return;
        file.close();
        profile = std::make_unique<CFPXFixture>(path, false);
        if (profile->channelCount() != kChannels)
            return;
        fixtures.reserve(kFixtures);
        for (int i = 0; i < kFixtures; ++i) {
            auto fixture = std::make_unique<CDmxFixture>(profile.get());
            const int universe = i / kFixturesPerUniverse + 1;
            const int address = (i % kFixturesPerUniverse) * kChannels + 1;
            fixture->setAddress(CDmxAddr(quint16(address), quint8(universe)));
            fixtures.push_back(std::move(fixture));
        }
        ok = true;
    }

    ~Rig()
    {
        show.reset();
        fixtures.clear();
    }

    void fillStep(CStep *step, int scene, int stepIndex, int count)
    {
        FixtureDataHash &table = step->editFixtureDatas();
        for (int n = 0; n < count; ++n) {
            const int i = (scene * count + n) % kFixtures;
            CDmxFixture *fixture = fixtures[size_t(i)].get();
            auto *data = new CDmxFixtureData(fixture);
            const int salt = scene * kSteps + stepIndex;
            QVexColor colour;
            for (int k = 0; k < QVexColor::Intensity; ++k)
                colour.setComponent(k, spread(i, salt, k));
            colour.setComponent(QVexColor::Intensity, 1.0f);
            data->setBeamColor(colour, 0);
            data->setBeamDimmer(spread(i, salt, 10), 0);
            data->setBeamPan(spread(i, salt, 11), 0);
            data->setBeamTilt(spread(i, salt, 12), 0);
            data->setBeamIris(spread(i, salt, 13), 0);
            data->setBeamShutter(SBeamState::ShutterOpen, 0);
            for (int c = 14; c < kChannels; ++c) {
                const CFPXChannel *channel = profile->channelAt(c);
                CFPXPreset *preset = channel->findPreset((i + salt) % channel->presetCount());
                data->channelValueAt(c) = SChannelValue{preset, spread(i, salt, c)};
            }
            table.insert(fixture, data);
        }
    }

    // A new show of 64 playing steps scenes, each over count fixtures; the
    // scenes start at staggered positions so their steps crossfade apart.
    void build(int count)
    {
        if (perScene == count && show)
            return;
        show.reset();
        show = std::make_unique<CShowLive>();
        show->SetUniverseCount(kUniverses);
        for (int s = 0; s < kScenes; ++s) {
            auto *scene = new CSceneLive;
            auto *rack = new CRackForSceneWithSteps(scene);
            for (int k = 0; k < kSteps; ++k) {
                auto *step = new CStep(scene);
                step->setFadeTime(VEXTime::fromEngineTicks(12));
                step->setWaitTime(VEXTime::fromEngineTicks(13));
                fillStep(step, s, k, count);
                rack->addStep(step, -1);
            }
            scene->insertRack(rack, -1);
            scene->setLtpPriority(s % 5);
            show->InsertScene(scene, -1);
            show->startScene(scene, false);
            scene->setPosition(double((s * 37) % (kSteps * 25)) * 40.0);
        }
        perScene = count;
        // Warm up: every table holds its records before measuring.
        for (int i = 0; i < 3; ++i)
            tick();
    }

    void tick()
    {
        g_now += 40;
        show->computeScenes();
    }
};

Rig &rig()
{
    static Rig r;
    return r;
}

void BM_ScenesTick(benchmark::State &state)
{
    Rig &r = rig();
    if (!r.ok) {
        state.SkipWithError("the bench profile could not be loaded");
        return;
    }
    r.build(int(state.range(0)));
    const bool parallel = state.range(1) != 0;
    r.show->setParallelScenes(parallel);
    const long before = g_allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        r.tick();
        benchmark::ClobberMemory();
    }
    const long made = g_allocations.load(std::memory_order_relaxed) - before;
    state.counters["allocs"] = benchmark::Counter(double(made), benchmark::Counter::kAvgIterations);
    state.SetLabel(QStringLiteral("%1 scenes x %2 fixtures, %3")
                       .arg(kScenes)
                       .arg(state.range(0))
                       .arg(parallel ? QStringLiteral("pool") : QStringLiteral("one core"))
                       .toStdString());
}
BENCHMARK(BM_ScenesTick)
    ->Args({32, 0})
    ->Args({32, 1})
    ->Args({2048, 0})
    ->Args({2048, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
