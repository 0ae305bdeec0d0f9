// Steps scenes crossfading through the tick, checked after every tick
// against the plain render of the same scene at the same position: a cleared
// copy of the output table, the held step merged in and the next one faded
// in. The scenes play the golden-frame profiles (a spot with 16-bit pan,
// tilt and dimmer and a colour wheel, an RGB par, a bar of four beams
// behind a shared master) with values drawn from a seed, fixtures missing
// from some steps and channels that do not fade; halfway, while a crossfade
// runs, the model is edited under the engine lock as the screens do it, and
// every later tick must still match what the edited model renders. Some
// edits swap records in or out of the tables without the lock, as a
// profile reload does: the tables themselves must give that away.
#include "CChannel.h"
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "CFPXPreset.h"
#include "CFixtureAddr.h"
#include "CRackForSceneWithSteps.h"
#include "CSceneLive.h"
#include "CStep.h"
#include "QTimerLocker.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "VexGlobals.h"

#include "ZenTestMain.h"

#include <QtTest>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kTickMs = 40;

QString dataPath(const QString &name)
{
    return QFileInfo(QStringLiteral(ZEN_TEST_DATA "/") + name).absoluteFilePath();
}

enum Edit {
    NoEdit,
    LevelChanged,
    ColourChanged,
    FixtureAdded,
    FixtureTakenOut,
    ChannelStopsFading,
    ProfileReplaced,
    StepRemoved,
    // Each record of both steps freed and a new one put in its place, as a
    // profile reload rebinds stored data; the allocator may well hand the
    // freed address out again.
    RecordsReplaced,
    // The scene's table emptied and its records freed, as when the show
    // drops every output table.
    OutputDropped,
};

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Empty when the records hold the same values bit for bit.
QString difference(const CDmxFixtureData &got, const CDmxFixtureData &want)
{
    if (got.channelCount() != want.channelCount() || got.beamCount() != want.beamCount())
        return QStringLiteral("sizes");
    for (int c = 0; c < got.channelCount(); ++c) {
        const SChannelValue &g = got.channelValueAt(c);
        const SChannelValue &w = want.channelValueAt(c);
        if (g.preset != w.preset || !sameBits(g.level, w.level))
            return QStringLiteral("channel %1: level %2, want %3").arg(c).arg(double(g.level)).arg(double(w.level));
    }
    for (int b = 0; b < got.beamCount(); ++b) {
        const SBeamState &g = got.beamState(b);
        const SBeamState &w = want.beamState(b);
        if (g.color != w.color)
            return QStringLiteral("beam %1 colour %2, want %3").arg(b).arg(g.color.toString(), w.color.toString());
        if (!sameBits(g.dimmer, w.dimmer) || !sameBits(g.pan, w.pan) || !sameBits(g.tilt, w.tilt)
            || !sameBits(g.iris, w.iris) || g.shutter != w.shutter)
            return QStringLiteral("beam %1: dimmer %2 pan %3 tilt %4, want %5 %6 %7")
                .arg(b)
                .arg(double(g.dimmer))
                .arg(g.pan)
                .arg(g.tilt)
                .arg(double(w.dimmer))
                .arg(w.pan)
                .arg(w.tilt);
    }
    return QString();
}

// The patch and one steps scene, all drawn from the seed.
class Rig
{
public:
    Rig(quint32 seed, float dimmer) : m_random(seed)
    {
        spot = load(QStringLiteral("GoldenSpot"));
        par = load(QStringLiteral("GoldenPar"));
        bar = load(QStringLiteral("GoldenBar"));
        int address = 1;
        for (int i = 0; i < 9; ++i) {
            CFPXFixture *profile = i % 3 == 0 ? spot.get() : i % 3 == 1 ? par.get() : bar.get();
            auto fixture = std::make_unique<CDmxFixture>(profile);
            fixture->setAddress(CDmxAddr(quint16(address), 1));
            address += profile->channelCount();
            fixtures.push_back(std::move(fixture));
        }
        // One spot and one bar snap some channels instead of fading them.
        for (CDmxFixture *fixture : {fixtures[3].get(), fixtures[5].get()}) {
            for (int k = 0; k < fixture->channelCount(); k += 3)
                fixture->channelAt(k)->setFade(false);
        }

        scene = std::make_unique<CSceneLive>();
        rack = new CRackForSceneWithSteps(scene.get());
        for (int k = 0; k < 4; ++k) {
            auto *step = new CStep(scene.get());
            // One step cuts without a fade.
            step->setFadeTime(VEXTime::fromEngineTicks(k == 2 ? 0 : 5 + k));
            step->setWaitTime(VEXTime::fromEngineTicks(2 + k));
            // The last fixture is kept for the edit that adds one.
            for (size_t f = 0; f + 1 < fixtures.size(); ++f) {
                if (below(10) != 0)
                    step->editFixtureDatas().insert(fixtures[f].get(), record(fixtures[f].get()));
            }
            rack->addStep(step, -1);
        }
        scene->insertRack(rack, -1);
        scene->liveSettings().setDimmer(dimmer);
    }

    ~Rig()
    {
        scene.reset();
        fixtures.clear();
    }

    int below(int n) { return int(m_random() % quint32(n)); }
    float level()
    {
        const int k = below(12);
        return k == 0 ? 0.0f : k == 1 ? 1.0f : float(m_random() >> 8) / float((1 << 24) - 1);
    }

    CDmxFixtureData *record(CDmxFixture *fixture)
    {
        auto *data = new CDmxFixtureData(fixture);
        for (int b = 0; b < fixture->beamCount(); ++b) {
            if (below(8) != 0)
                data->setBeamDimmer(level(), b);
            if (below(5) != 0) {
                QVexColor colour;
                for (int k : {int(QVexColor::Red), int(QVexColor::Green), int(QVexColor::Blue)})
                    colour.setComponent(k, level());
                if (below(3) == 0)
                    colour.setComponent(QVexColor::White, level());
                // No fixture here has a warm-white channel: it reaches the
                // mixing channels mixed into red, green and blue.
                if (below(4) == 0)
                    colour.setComponent(QVexColor::WarmWhite, level());
                colour.setComponent(QVexColor::Intensity, below(6) == 0 ? 0.0f : 1.0f);
                data->setBeamColor(colour, b);
            }
            if (below(6) != 0)
                data->setBeamPan(level(), b);
            if (below(6) != 0)
                data->setBeamTilt(level(), b);
        }
        data->setBeamShutter(below(4) == 0 ? SBeamState::ShutterStrobe : SBeamState::ShutterOpen, -1);
        if (below(2) == 0)
            data->openMasterDimmer();
        for (int c = 0; c < fixture->channelCount(); ++c) {
            const CFPXChannel *channel = fixture->profileChannelAt(c);
            if (!channel || channel->isLsb() || channel->presetCount() == 0 || below(3) == 0)
                continue;
            CFPXPreset *preset = channel->findPreset(below(channel->presetCount()));
            // Now and then the preset's default value.
            data->channelValueAt(c) = SChannelValue{preset, below(8) == 0 ? -1.0f : level()};
        }
        return data;
    }

    void edit(Edit edit, int from)
    {
        const QList<CStep *> &steps = rack->steps();
        CStep *held = steps.at(from);
        CStep *next = steps.at((from + 1) % steps.size());
        switch (edit) {
        case NoEdit:
            break;
        case LevelChanged:
            for (CStep *step : {held, next}) {
                for (CDmxFixtureData *data : qAsConst(step->editFixtureDatas())) {
                    data->setBeamDimmer(level(), -1);
                    for (int c = 0; c < data->channelCount(); ++c) {
                        SChannelValue &value = data->channelValueAt(c);
                        if (value.preset)
                            value.level = level();
                    }
                }
            }
            break;
        case ColourChanged:
            for (CDmxFixtureData *data : qAsConst(next->editFixtureDatas()))
                data->setBeamColor(QVexColor::fromRgbF(level(), level(), level(), 1.0f), -1);
            break;
        case FixtureAdded: {
            CDmxFixture *fixture = fixtures.back().get();
            for (CStep *step : steps)
                step->editFixtureDatas().insert(fixture, record(fixture));
            break;
        }
        case FixtureTakenOut: {
            // As the project forgets a deleted fixture in every table.
            CDmxFixture *fixture = fixtures[1].get();
            for (CStep *step : steps)
                delete step->editFixtureDatas().take(fixture);
            delete scene->outputFixtureDatas().take(fixture);
            break;
        }
        case ChannelStopsFading:
            for (const auto &fixture : fixtures) {
                for (int k = 1; k < fixture->channelCount(); k += 2)
                    fixture->channelAt(k)->setFade(!fixture->channelAt(k)->isFade());
            }
            break;
        case ProfileReplaced:
            replaceProfile(par);
            break;
        case StepRemoved:
            rack->removeStep(next);
            delete next;
            break;
        case RecordsReplaced:
            for (CStep *step : {held, next}) {
                FixtureDataHash &table = step->editFixtureDatas();
                for (CFixture *fixture : table.keys()) {
                    delete table.value(fixture);
                    table.insert(fixture, record(static_cast<CDmxFixture *>(fixture)));
                }
            }
            break;
        case OutputDropped:
            clearFixtureDataHash(scene->outputFixtureDatas());
            scene->invalidateOutput();
            break;
        }
    }

    std::unique_ptr<CFPXFixture> spot;
    std::unique_ptr<CFPXFixture> par;
    std::unique_ptr<CFPXFixture> bar;
    std::vector<std::unique_ptr<CDmxFixture>> fixtures;
    std::unique_ptr<CSceneLive> scene;
    CRackForSceneWithSteps *rack = nullptr;

private:
    static std::unique_ptr<CFPXFixture> load(const QString &name)
    {
        return std::make_unique<CFPXFixture>(dataPath(QStringLiteral("../../app/data/golden/%1.xml").arg(name)),
                                             false);
    }

    // A fresh copy of the profile read from its file takes the old one's
    // place; every stored value points at the new presets, and the old
    // profile is freed.
    void replaceProfile(std::unique_ptr<CFPXFixture> &profile)
    {
        std::unique_ptr<CFPXFixture> fresh = std::make_unique<CFPXFixture>(profile->path(), false);
        QVERIFY(fresh->channelCount() == profile->channelCount());
        for (const auto &fixture : fixtures) {
            if (fixture->profile() == profile.get())
                QVERIFY(fixture->replaceProfile(fresh.get()));
        }
        for (CStep *step : rack->steps()) {
            for (CDmxFixtureData *data : qAsConst(step->editFixtureDatas())) {
                for (int c = 0; c < data->channelCount(); ++c) {
                    SChannelValue &value = data->channelValueAt(c);
                    if (!value.preset || value.preset->channel()->mode()->profile() != profile.get())
                        continue;
                    const CFPXChannel *channel = fresh->channelAt(value.preset->channel()->index());
                    value.preset = channel->findPreset(value.preset->channel()->presetList().indexOf(value.preset));
                }
            }
        }
        profile = std::move(fresh);
    }

    std::mt19937 m_random;
};

} // namespace

class tst_StepCrossfade : public QObject
{
    Q_OBJECT

    qint64 m_now = 1000000;

    // One tick; empty when it leaves the scene's table as the plain render
    // of its rack leaves the table the tick started from (a fixture the
    // table meets for the first time starts from the rest state, so the
    // records it held matter).
    QString tickAndCompare(Rig &rig)
    {
        CSceneLive &scene = *rig.scene;
        FixtureDataHash &output = scene.outputFixtureDatas();
        FixtureDataHash plain = copyFixtureDataHash(output);
        tick(scene);
        clearFixtureDataValues(plain);
        rig.rack->render(plain, qint64(scene.position()), 1.0f);
        if (scene.liveSettings().dimmer() < 1.0f)
            CSceneLive::scaleDimmer(plain, scene.liveSettings().dimmer(), scene.liveSettings().dimmerFeatures());
        QString found;
        if (plain.size() != output.size())
            found = QStringLiteral("%1 records, want %2").arg(output.size()).arg(plain.size());
        for (auto it = plain.cbegin(); found.isEmpty() && it != plain.cend(); ++it) {
            const CDmxFixtureData *got = output.value(it.key());
            found = got ? difference(*got, *it.value()) : QStringLiteral("a record is missing");
            if (!found.isEmpty())
                found = QStringLiteral("fixture %1, %2").arg(it.key()->displayName(), found);
        }
        freeFixtureDataHash(plain);
        return found;
    }

    void tick(CSceneLive &scene)
    {
        m_now += kTickMs;
        scene.tick();
    }

private slots:
    void initTestCase()
    {
        setBeamImageSize(36);
        CFixtureAddr::setUniverseMaximum(4);
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        CSceneLive::setClock([this] { return m_now; });
    }

    void cleanupTestCase() { CSceneLive::setClock(nullptr); }

    void tickMatchesThePlainRender_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("edit");
        QTest::addColumn<float>("dimmer");
        QTest::addColumn<bool>("locked");
        QTest::newRow("played through, seed 3") << 3u << int(NoEdit) << 1.0f << true;
        QTest::newRow("played through dimmed, seed 4") << 4u << int(NoEdit) << 0.6f << true;
        QTest::newRow("levels of both steps changed") << 5u << int(LevelChanged) << 1.0f << true;
        QTest::newRow("colours of the next step changed") << 6u << int(ColourChanged) << 1.0f << true;
        QTest::newRow("fixture added to every step") << 7u << int(FixtureAdded) << 1.0f << true;
        QTest::newRow("fixture deleted") << 8u << int(FixtureTakenOut) << 1.0f << true;
        QTest::newRow("channels stop or start fading") << 9u << int(ChannelStopsFading) << 1.0f << true;
        QTest::newRow("profile replaced") << 10u << int(ProfileReplaced) << 0.8f << true;
        QTest::newRow("next step removed") << 11u << int(StepRemoved) << 1.0f << true;
        QTest::newRow("records replaced unlocked") << 12u << int(RecordsReplaced) << 1.0f << false;
        QTest::newRow("records replaced unlocked, dimmed") << 13u << int(RecordsReplaced) << 0.7f << false;
        QTest::newRow("output table dropped unlocked") << 14u << int(OutputDropped) << 1.0f << false;
    }

    void tickMatchesThePlainRender()
    {
        QFETCH(quint32, seed);
        QFETCH(int, edit);
        QFETCH(float, dimmer);
        QFETCH(bool, locked);
        Rig rig(seed, dimmer);
        CSceneLive &scene = *rig.scene;
        scene.play();

        // Two passes of the loop before the edit, two after; the edit
        // falls inside a crossfade.
        const int loop = rig.rack->duration().msecs() / kTickMs;
        int t = 0;
        for (; t < 2 * loop; ++t) {
            const QString found = tickAndCompare(rig);
            QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("tick %1: %2").arg(t).arg(found)));
        }
        CRackForScene::RenderKey key;
        for (; t < 3 * loop; ++t) {
            rig.rack->renderKey(qint64(scene.position()), &key);
            if (key.to && key.progress > 0.0f && key.progress < 1.0f)
                break;
            tick(scene);
        }
        QVERIFY2(key.to && key.progress > 0.0f, "no crossfade to edit in");
        const int from = rig.rack->indexOfStep(static_cast<const CStep *>(key.from));
        if (locked) {
            QTimerLocker lock("tst_StepCrossfade");
            rig.edit(Edit(edit), from);
        } else {
            rig.edit(Edit(edit), from);
        }
        for (int n = 0; n < 2 * loop; ++n) {
            const QString found = tickAndCompare(rig);
            QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("tick %1 after the edit: %2").arg(n).arg(found)));
        }
    }
};

ZEN_TEST_MAIN(tst_StepCrossfade)
#include "tst_StepCrossfade.moc"
