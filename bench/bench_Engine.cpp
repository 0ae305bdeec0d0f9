// The engine's output path, run every 40 ms: the merge table is reset, the
// playing scenes are merged into it and every patched fixture's record is
// rendered into the universes. The rig is 100 full universes: 2,000 moving
// lights of 25 channels (16-bit pan, tilt and dimmer, six colour emitters,
// shutter, iris and eleven plain channels), 20 to a universe.
#include "CDmxBufferSet.h"
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFixtureAddr.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <vector>

#include "AllocationCounter.h"

namespace {

constexpr int kUniverses = 100;
constexpr int kFixturesPerUniverse = 20;
constexpr int kFixtures = kUniverses * kFixturesPerUniverse;
constexpr int kChannels = 25;
constexpr int kAbsoluteScenes = 8;
constexpr int kFadingScenes = 4;
constexpr int kRelativeScenes = 4;
constexpr float kFadeRatio = 0.37f;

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
    Q_ASSERT(channels.size() == kChannels);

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
    std::vector<FixtureDataHash> scenes; // absolute, then fading, then relative
    FixtureDataHash table;
    CDmxBufferSet output;
    bool ok = false;

    Rig() : output(kUniverses)
    {
        CFixtureAddr::setUniverseMaximum(kUniverses);
        QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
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
        const int sceneCount = kAbsoluteScenes + kFadingScenes + kRelativeScenes;
        for (int s = 0; s < sceneCount; ++s)
            scenes.push_back(makeScene(s, s >= kAbsoluteScenes + kFadingScenes));
        tick();
        ok = true;
    }

    ~Rig()
    {
        freeFixtureDataHash(table);
        for (FixtureDataHash &scene : scenes)
            freeFixtureDataHash(scene);
        fixtures.clear();
    }

    // Every fixture, every beam value and every channel: a full scene.
    FixtureDataHash makeScene(int s, bool relative)
    {
        FixtureDataHash scene;
        for (int i = 0; i < kFixtures; ++i) {
            CDmxFixture *fixture = fixtures[size_t(i)].get();
            auto *data = new CDmxFixtureData(fixture);
            const auto value = [&](int salt) {
                const float v = spread(i, s, salt);
                return relative ? 0.4f + v * 0.2f : v;
            };
            QVexColor colour;
            for (int k = 0; k < QVexColor::Intensity; ++k)
                colour.setComponent(k, value(k));
            colour.setComponent(QVexColor::Intensity, 1.0f);
            data->setBeamColor(colour, 0);
            data->setBeamDimmer(value(10), 0);
            data->setBeamPan(value(11), 0);
            data->setBeamTilt(value(12), 0);
            data->setBeamIris(value(13), 0);
            data->setBeamShutter(SBeamState::ShutterOpen, 0);
            for (int c = 14; c < kChannels; ++c) {
                const CFPXChannel *channel = profile->channelAt(c);
                CFPXPreset *preset = channel->findPreset((i + s) % channel->presetCount());
                data->channelValueAt(c) = SChannelValue{preset, value(c)};
            }
            scene.insert(fixture, data);
        }
        return scene;
    }

    void merge()
    {
        resetFixtureDataHash(table);
        int s = 0;
        for (int n = 0; n < kAbsoluteScenes; ++n)
            mergeFixtureDataHash(table, scenes[size_t(s++)]);
        for (int n = 0; n < kFadingScenes; ++n)
            fadeMergeFixtureDataHash(table, scenes[size_t(s++)], kFadeRatio);
        for (int n = 0; n < kRelativeScenes; ++n)
            relativeMergeFixtureDataHash(table, scenes[size_t(s++)]);
    }

    void render()
    {
        output.clear();
        for (const CDmxFixtureData *record : qAsConst(table)) {
            if (record->fixture()->isPatched())
                record->render(output);
        }
    }

    void tick()
    {
        merge();
        render();
    }
};

Rig &rig()
{
    static Rig r;
    return r;
}

// Allocations per iteration of the loop just run.
void countAllocations(benchmark::State &state, long before)
{
    const long made = g_allocations.load(std::memory_order_relaxed) - before;
    state.counters["allocs"] = benchmark::Counter(double(made), benchmark::Counter::kAvgIterations);
}

bool ready(benchmark::State &state)
{
    if (!rig().ok)
        state.SkipWithError("the bench profile could not be loaded");
    return rig().ok;
}

void BM_RenderAllUniverses(benchmark::State &state)
{
    if (!ready(state))
        return;
    Rig &r = rig();
    const long before = g_allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        r.render();
        benchmark::DoNotOptimize(r.output.buffers[0].constData());
    }
    countAllocations(state, before);
    state.SetLabel(QStringLiteral("%1 fixtures x %2 channels").arg(kFixtures).arg(kChannels).toStdString());
}
BENCHMARK(BM_RenderAllUniverses)->Unit(benchmark::kMillisecond);

void BM_MergeSixteenScenes(benchmark::State &state)
{
    if (!ready(state))
        return;
    Rig &r = rig();
    const long before = g_allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        r.merge();
        benchmark::ClobberMemory();
    }
    countAllocations(state, before);
    state.SetLabel("reset, 8 absolute, 4 fading, 4 relative");
}
BENCHMARK(BM_MergeSixteenScenes)->Unit(benchmark::kMillisecond);

// Where the merge spends its time: the reset and sixteen merges of one kind,
// each scene's table in memory as the tick finds it.
void BM_MergeSixteenOfOneKind(benchmark::State &state)
{
    if (!ready(state))
        return;
    Rig &r = rig();
    const int kind = int(state.range(0));
    const long before = g_allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        resetFixtureDataHash(r.table);
        for (const FixtureDataHash &scene : r.scenes) {
            if (kind == 0)
                mergeFixtureDataHash(r.table, scene);
            else if (kind == 1)
                fadeMergeFixtureDataHash(r.table, scene, kFadeRatio);
            else
                relativeMergeFixtureDataHash(r.table, scene);
        }
        benchmark::ClobberMemory();
    }
    countAllocations(state, before);
    static const char *names[] = {"absolute", "fading", "relative"};
    state.SetLabel(names[kind]);
}
BENCHMARK(BM_MergeSixteenOfOneKind)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_EngineTick(benchmark::State &state)
{
    if (!ready(state))
        return;
    Rig &r = rig();
    const long before = g_allocations.load(std::memory_order_relaxed);
    for (auto _ : state) {
        r.tick();
        benchmark::DoNotOptimize(r.output.buffers[0].constData());
    }
    countAllocations(state, before);
}
BENCHMARK(BM_EngineTick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
