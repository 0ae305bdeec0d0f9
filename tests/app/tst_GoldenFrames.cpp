// What the engine hands to the output, pinned byte for byte. Each row of the
// table builds a rig from its seed (a moving light with 16-bit pan, tilt and
// dimmer and its wheels, an LED par, a bar of four beams behind a shared
// master, strips of RGB cells made by the strip generator; static, steps and
// effect scenes on every level, absolute and relative, fading in and out with
// and without a phase; group mixers), plays it for 200 ticks of 40 ms with
// the scenes started, stopped and restarted on the way, and compares every
// byte of every universe after every tick with data/golden/<kind>_<seed>.bin.
// The later kinds add what the first five leave out: two-beam washes with
// every emitter (warm and cold white, lime, a second white on one beam,
// amber and UV shared by both) and cyan, magenta and yellow fixtures, coloured with every emitter, dimmed and zero intensities
// and hue and saturation, spots coloured through their wheel and palettes of
// emitters ("colours"); steps crossfades broken half-way by a GO, a jump, a
// division, a pause, a turn backwards, a new speed, a stop and a start
// ("breaks"); and effects that draw random numbers: Sparkle, Random fill,
// the Random curve and the random chaser ("random").
//
// The files hold what the engine computed when they were recorded. When the
// output is meant to change, write them again on purpose and look at what
// changed before committing:
//     ZEN_GOLDEN_RECORD=1 ctest -R app_GoldenFrames
// (or ZEN_GOLDEN_RECORD=1 ./tst_app GoldenFrames in build/tests/app). A run
// without the variable never writes. One row alone, as a new one is first
// written:
//     ZEN_GOLDEN_RECORD=1 ./tst_app GoldenFrames "replay:colours, seed 61"
//
// File format: qCompress of "ZGF1", the tick count and the universe count
// (16 bits each, big-endian), then for every tick every universe's 512
// bytes, each stored as its XOR with the same byte one tick earlier (the
// first tick against zeros), so that what holds still packs to almost
// nothing. Python reads it with zlib.decompress(data[4:]).
//
// Everything in a rig comes from its seed through std::mt19937, whose output
// the standard fixes; the distributions of <random> are left alone because
// their results differ between standard libraries. Scenes are ticked on the
// engine's own thread (parallel scene ticking is off). The effects that draw
// random numbers are made while CEffect::seedRandomDraws holds the rig's
// seed, so that they draw the same numbers on every run; the others draw
// none for their frames.
#include <QtTest>

#include "CChaserType5EffectRandom.h"
#include "CDmxBufferSet.h"
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CEffect.h"
#include "CEffectColor.h"
#include "CEffectParameter.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFixtureAddr.h"
#include "CFixtureBeam.h"
#include "CFixtureBeamSelections.h"
#include "CFixtureGroup.h"
#include "CRackForSceneWithEffectChaser.h"
#include "CRackForSceneWithEffectColor.h"
#include "CRackForSceneWithEffectCurve.h"
#include "CRackForSceneWithEffectPosition.h"
#include "CRackForSceneWithSteps.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CStep.h"
#include "CZentrova5Project.h"
#include "ChannelDataCommands.h"
#include "FixturePatchCommands.h"
#include "EffectCatalogue.h"
#include "ProfileLibrary.h"
#include "QGlobalIni.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "VexGlobals.h"
#include "Zentrova5.h"
#include "ZenTestMain.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "AllocationCounting.h"

namespace {

constexpr int kTicks = 200;
constexpr int kTickMs = 40;
constexpr int kUniverseBytes = 512;
constexpr int kStripCells = 12;
const QByteArray kMagic("ZGF1");

// Catalogue ids of effects whose frames depend on nothing but their
// parameters.
constexpr int kColourEffects[] = {129, 130, 127, 134}; // Plasma, Rainbow, Knight Rider, Sweep
constexpr int kPositionEffects[] = {221, 223};          // Circle, Line
constexpr int kChaserEffects[] = {321, 322, 323, 324};
// Effects that draw random numbers, made while the draws are seeded:
// Sparkle, Random fill and the Random curve, and the random chaser, which
// takes its sequence from a parameter.
constexpr int kRandomColourEffects[] = {133, 131, 133, 129};
constexpr int kRandomChaserEffects[] = {325, 325, 321};
constexpr int kRandomChaser = 325;
constexpr int kRandomCurveEffects[] = {6}; // Random

QString dataPath(const QString &name)
{
    return QFileInfo(QStringLiteral(ZEN_TEST_DATA "/") + name).absoluteFilePath();
}

class Random
{
public:
    explicit Random(quint32 seed) : m_engine(seed) {}

    // 0 .. n - 1.
    int below(int n) { return int(m_engine() % quint32(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }
    // 0 .. 1 in steps of 2^-24, 1 included.
    float unit() { return float(m_engine() >> 8) / float((1 << 24) - 1); }
    float between(float low, float high) { return low + (high - low) * unit(); }
    // A level that is now and then exactly dark or exactly full.
    float level()
    {
        const int k = below(16);
        return k == 0 ? 0.0f : k == 1 ? 1.0f : unit();
    }
    template<typename T>
    void shuffle(QVector<T> &items)
    {
        for (int i = items.size() - 1; i > 0; --i)
            std::swap(items[i], items[below(i + 1)]);
    }
    template<typename T, size_t N>
    T pick(const T (&items)[N])
    {
        return items[below(int(N))];
    }

private:
    std::mt19937 m_engine;
};

// The mix of a rig.
struct RigKind
{
    const char *name;
    int universes;
    int spots;
    int pars;
    int bars;
    int strips;
    int staticScenes;
    int stepsScenes;
    int effectScenes;
    int groups;
    // What only the later kinds have. Left at zero and false, a kind draws
    // exactly what it drew when its frames were recorded.
    int washes = 0;
    int cmys = 0;
    // Colours with every emitter (warm and cold white too), intensities
    // below full and at zero, hue and saturation; spots coloured through
    // their wheel; colour effects on the washes with palettes of emitters.
    bool richColours = false;
    // Steps crossfades broken in the middle: a GO, a jump, a pause, a turn
    // backwards, a new speed, a stop and a start.
    bool breaks = false;
    // Effects that draw random numbers, their draws seeded from the rig's.
    bool randomEffects = false;
};

const RigKind kKinds[] = {
    {"mixed", 4, 8, 12, 4, 4, 6, 4, 3, 3},
    {"steps", 4, 6, 10, 3, 2, 2, 8, 1, 2},
    {"effects", 5, 8, 8, 4, 6, 2, 2, 6, 2},
    {"fades", 4, 8, 14, 4, 2, 10, 3, 2, 3},
    {"wide", 8, 12, 16, 6, 6, 6, 5, 4, 4},
    {"colours", 4, 4, 8, 3, 2, 5, 3, 4, 3, 10, 6, true},
    {"breaks", 4, 4, 8, 2, 2, 2, 8, 1, 2, 6, 3, true, true},
    {"random", 4, 4, 10, 4, 6, 2, 2, 6, 2, 0, 0, false, false, true},
};

const RigKind *kindNamed(const QString &name)
{
    for (const RigKind &kind : kKinds) {
        if (name == QLatin1String(kind.name))
            return &kind;
    }
    return nullptr;
}

struct Profiles
{
    std::unique_ptr<CFPXFixture> spot;
    std::unique_ptr<CFPXFixture> par;
    std::unique_ptr<CFPXFixture> bar;
    std::unique_ptr<CFPXFixture> cell;
    std::unique_ptr<CFPXFixture> strip;
    std::unique_ptr<CFPXFixture> wash;
    std::unique_ptr<CFPXFixture> cmy;
};

// What happens before the tick of the given number.
struct Event
{
    int tick;
    std::function<void()> apply;
};

// What happens before the first tick from `from` on at which `due` holds,
// unless `until` passes first; apply is told the tick.
struct Watch
{
    int from;
    int until;
    std::function<bool()> due;
    std::function<void(int)> apply;
    bool done = false;
};

// The patch, the groups and the scenes of a kind of rig, all drawn from the
// seed, with a schedule of starts and stops or every scene started at once.
class Rig
{
public:
    enum Start { Scheduled, AllAtOnce, Later };

    // With a par profile path, the pars take the profile the project itself
    // loads from there and owns, so that the project may replace it.
    // go raises the GO pulse the next tick reads.
    Rig(const RigKind &kind, quint32 seed, const Profiles &profiles, Start start, const QString &parPath = QString(),
        std::function<void()> go = {})
        : m_kind(kind), m_seed(seed), m_random(seed), m_profiles(profiles), m_go(std::move(go))
    {
        m_project = std::make_unique<CZentrova5Project>(false);
        m_par = profiles.par.get();
        if (!parPath.isEmpty())
            m_par = m_project->GetProfile(parPath, 0);
        m_project->setParallelScenes(false);
        m_project->SetUniverseCount(kind.universes);
        m_bank = new CSceneBank;
        m_project->appendBank(m_bank);
        // The engine's tick time is process-wide: whatever time passed before
        // this rig is used up here, with nothing playing.
        m_project->computeScenes();

        patch();
        makeGroups();
        // Every effect made here draws the same numbers on every run.
        if (kind.randomEffects)
            CEffect::seedRandomDraws(seed);
        int level = int(seed % 5);
        for (int i = 0; i < kind.staticScenes; ++i)
            makeStaticScene(level++ % 5);
        for (int i = 0; i < kind.stepsScenes; ++i)
            makeStepsScene(level++ % 5);
        for (int i = 0; i < kind.effectScenes; ++i)
            makeEffectScene(level++ % 5);
        CEffect::seedRandomDraws(0);
        if (start == Scheduled) {
            schedule();
            if (kind.breaks)
                scheduleBreaks();
        } else if (start == AllAtOnce) {
            startAll();
        }
    }

    void startAll()
    {
        for (CSceneLive *scene : qAsConst(m_scenes))
            m_project->startScene(scene, true);
    }

    CFPXFixture *parProfile() const { return m_par; }
    const QVector<CDmxFixture *> &pars() const { return m_pars; }
    const QVector<CDmxFixture *> &strips() const { return m_strips; }
    const QVector<CDmxFixture *> &allFixtures() const { return m_all; }
    const QVector<CSceneLive *> &scenes() const { return m_scenes; }
    const QVector<CSceneLive *> &staticScenes() const { return m_staticScenes; }
    const QVector<CSceneLive *> &stepsScenes() const { return m_stepsScenes; }

    CZentrova5Project &project() { return *m_project; }
    int universes() const { return m_kind.universes; }

    bool effectsReady() const
    {
        for (const QSharedPointer<CEffect> &effect : m_effects) {
            if (!effect->isReady())
                return false;
        }
        return true;
    }

    // The events due before the tick.
    void applyEvents(int tick)
    {
        while (m_next < m_events.size() && m_events.at(m_next).tick == tick)
            m_events.at(m_next++).apply();
        // A watch may add others as it applies.
        for (size_t i = 0; i < m_watches.size(); ++i) {
            if (m_watches[i].done || tick < m_watches[i].from)
                continue;
            if (tick > m_watches[i].until) {
                m_watches[i].done = true;
                continue;
            }
            if (!m_watches[i].due())
                continue;
            m_watches[i].done = true;
            const std::function<void(int)> apply = m_watches[i].apply;
            apply(tick);
        }
    }

private:
    void add(CDmxFixture *fixture, int universe, int address, QVector<CDmxFixture *> *pool)
    {
        if (address > 0)
            fixture->setAddress(CDmxAddr(quint16(address), quint8(universe)));
        m_project->AddFixture(fixture);
        m_all.append(fixture);
        if (pool)
            pool->append(fixture);
    }

    void patch()
    {
        QVector<QPair<CFPXFixture *, QVector<CDmxFixture *> *>> order;
        for (int i = 0; i < m_kind.spots; ++i)
            order.append({m_profiles.spot.get(), &m_spots});
        for (int i = 0; i < m_kind.pars; ++i)
            order.append({m_par, &m_pars});
        for (int i = 0; i < m_kind.bars; ++i)
            order.append({m_profiles.bar.get(), &m_bars});
        for (int i = 0; i < m_kind.strips; ++i)
            order.append({m_profiles.strip.get(), &m_strips});
        for (int i = 0; i < m_kind.washes; ++i)
            order.append({m_profiles.wash.get(), &m_washes});
        for (int i = 0; i < m_kind.cmys; ++i)
            order.append({m_profiles.cmy.get(), &m_cmys});
        m_random.shuffle(order);

        QVector<int> next(m_kind.universes);
        for (int &address : next)
            address = m_random.between(1, 8);
        for (const auto &entry : qAsConst(order)) {
            const int channels = entry.first->channelCount();
            int universe = m_random.below(m_kind.universes);
            for (int k = 0; k < m_kind.universes && next.at(universe) + channels - 1 > kUniverseBytes; ++k)
                universe = (universe + 1) % m_kind.universes;
            add(new CDmxFixture(entry.first), universe + 1, next.at(universe), entry.second);
            next[universe] += channels + m_random.below(4);
        }

        // A par over the middle of a spot's channels (patch order decides),
        // a bar running past the end of its universe (the rest is dropped),
        // and a par that is not patched at all.
        const CDmxFixture *under = m_spots.first();
        add(new CDmxFixture(m_par), under->dmxAddr().universe, under->dmxAddr().address + 6, &m_pars);
        add(new CDmxFixture(m_profiles.bar.get()), m_kind.universes, kUniverseBytes - 7, &m_bars);
        add(new CDmxFixture(m_par), 0, 0, &m_pars);
    }

    void makeGroups()
    {
        for (int g = 0; g < m_kind.groups; ++g) {
            auto *group = new CFixtureGroup(QStringLiteral("Group %1").arg(g + 1));
            QVector<CDmxFixture *> members = m_all;
            m_random.shuffle(members);
            members.resize(m_random.between(4, qMin(12, members.size())));
            for (CDmxFixture *fixture : qAsConst(members))
                group->append(fixture);
            switch (g % 3) {
            case 0:
                group->setDimmer(m_random.between(0.4f, 0.95f));
                break;
            case 1:
                group->setHue(m_random.unit());
                break;
            default:
                group->setDimmer(m_random.between(0.6f, 0.95f));
                group->setHue(m_random.unit());
                group->setSaturation(m_random.between(0.3f, 1.0f));
                break;
            }
            m_project->insertFixtureGroup(group, -1);
            m_groups.append(group);
        }
    }

    QVector<CDmxFixture *> somePicked(const QVector<CDmxFixture *> &pool, int low, int high)
    {
        QVector<CDmxFixture *> picked = pool;
        m_random.shuffle(picked);
        picked.resize(qMin(picked.size(), m_random.between(low, high)));
        // Patch order, so that the phase runs along the rig.
        std::sort(picked.begin(), picked.end(), [this](CDmxFixture *a, CDmxFixture *b) {
            return m_all.indexOf(a) < m_all.indexOf(b);
        });
        return picked;
    }

    static CFixtureBeamSelections numbered(const QVector<CDmxFixture *> &fixtures)
    {
        CFixtureBeamSelections selection;
        quint16 n = 0;
        for (CDmxFixture *fixture : fixtures) {
            for (CFixtureBeam *beam : fixture->beams())
                selection.addBeam(beam, ++n);
        }
        return selection;
    }

    QVexColor colour(bool relative)
    {
        if (m_kind.richColours)
            return richColour(relative);
        QVexColor c;
        const float low = relative ? 0.35f : 0.0f;
        const float high = relative ? 0.65f : 1.0f;
        for (int k : {int(QVexColor::Red), int(QVexColor::Green), int(QVexColor::Blue)})
            c.setComponent(k, relative ? m_random.between(low, high) : m_random.level());
        if (!relative) {
            for (int k : {int(QVexColor::White), int(QVexColor::Amber), int(QVexColor::UltraViolet)}) {
                if (m_random.chance(30))
                    c.setComponent(k, m_random.level());
            }
            c.setComponent(QVexColor::Intensity, 1.0f);
        }
        return c;
    }

    // Every emitter now and then, warm and cold white among them, which only
    // the washes have channels for (the rest mix them into red, green and
    // blue); an intensity that is full, lower, or zero (a fade-out, which
    // leaves the mixing channels as they were); or hue and saturation alone.
    QVexColor richColour(bool relative)
    {
        QVexColor c;
        if (relative) {
            for (int k : {int(QVexColor::Red), int(QVexColor::Green), int(QVexColor::Blue), int(QVexColor::WarmWhite),
                          int(QVexColor::ColdWhite)}) {
                if (k <= QVexColor::Blue || m_random.chance(40))
                    c.setComponent(k, m_random.between(0.35f, 0.65f));
            }
            return c;
        }
        if (m_random.chance(15)) {
            c.setHueSaturation(m_random.unit(), m_random.between(0.2f, 1.0f));
            return c;
        }
        for (int k = QVexColor::Red; k < QVexColor::Intensity; ++k) {
            if (k <= QVexColor::Blue || m_random.chance(45))
                c.setComponent(k, m_random.level());
        }
        const int intensity = m_random.below(20);
        c.setComponent(QVexColor::Intensity,
                       intensity == 0 ? 0.0f : intensity < 5 ? m_random.between(0.2f, 0.95f) : 1.0f);
        return c;
    }

    // A record with values drawn for the fixture's kind; a relative one
    // keeps its values about the neutral 0.5.
    CDmxFixtureData *record(CDmxFixture *fixture, bool relative)
    {
        auto *data = new CDmxFixtureData(fixture);
        const auto level = [&] { return relative ? m_random.between(0.3f, 0.7f) : m_random.level(); };
        const bool spot = fixture->profile() == m_profiles.spot.get();
        for (int b = 0; b < fixture->beamCount(); ++b) {
            if (m_random.chance(85))
                data->setBeamDimmer(level(), b);
            // A spot shows a colour through the slot of its wheel nearest
            // to it.
            if ((!spot || m_kind.richColours) && m_random.chance(80))
                data->setBeamColor(colour(relative), b);
            if (spot) {
                if (m_random.chance(85))
                    data->setBeamPan(level(), b);
                if (m_random.chance(85))
                    data->setBeamTilt(level(), b);
                if (m_random.chance(50))
                    data->setBeamIris(level(), b);
            }
        }
        if (!relative) {
            const int shutter = m_random.below(10);
            data->setBeamShutter(shutter == 0 ? SBeamState::ShutterClosed
                                              : shutter == 1 ? SBeamState::ShutterStrobe : SBeamState::ShutterOpen,
                                 -1);
            if (m_random.chance(80))
                data->openMasterDimmer();
        }
        // Wheels, prism, zoom, frost and the like: a preset and a level.
        for (int c = 0; c < fixture->channelCount(); ++c) {
            const CFPXChannel *channel = fixture->profileChannelAt(c);
            if (!channel || channel->isLsb() || channel->presetCount() == 0)
                continue;
            switch (channel->getType()) {
            case 1: case 2: case 7: case 13: case 15:
                continue;
            default:
                break;
            }
            if (!m_random.chance(70))
                continue;
            CFPXPreset *preset = channel->findPreset(m_random.below(channel->presetCount()));
            if (relative && (!preset || !preset->isProportional()))
                continue;
            data->channelValueAt(c) = SChannelValue{preset, level()};
        }
        return data;
    }

    // Fades now and then, and a phase over the beams for some of them.
    void fadesFor(CSceneLive *scene, bool forceOut)
    {
        if (m_random.chance(60)) {
            scene->setFadeInTime(VEXTime::fromEngineTicks(m_random.between(2, 30)));
            if (m_random.chance(50))
                scene->liveSettings().setPhaseIn(VEXTime::fromEngineTicks(m_random.between(1, 4)));
        }
        if (forceOut || m_random.chance(60)) {
            scene->setFadeOutTime(VEXTime::fromEngineTicks(m_random.between(4, 30)));
            if (m_random.chance(50))
                scene->liveSettings().setPhaseOut(VEXTime::fromEngineTicks(m_random.between(1, 4)));
        }
    }

    void settle(CSceneLive *scene, int level, bool relative, const QVector<CDmxFixture *> &fixtures)
    {
        scene->setLtpPriority(level);
        scene->setAttributeValueMode(relative ? CScene::Relative : CScene::Absolute);
        scene->releaseSettings().releaseMode = SceneReleaseSettings::Off;
        scene->setBeamSelection(numbered(fixtures));
        // A scene to be started again during its fade-out needs one.
        fadesFor(scene, pattern(m_scenes.size()) == RestartFadingOut);
        CLiveSettings &live = scene->liveSettings();
        if (m_random.chance(25))
            live.setSpeed(m_random.between(0.3f, 0.7f));
        if (m_random.chance(20))
            live.setDimmer(m_random.between(0.5f, 0.9f));
        if (m_random.chance(15))
            live.setSize(m_random.between(0.5f, 0.9f));
        m_project->addScene(m_bank, scene);
        m_scenes.append(scene);
    }

    void makeStaticScene(int level)
    {
        auto *scene = new CSceneLive;
        const bool relative = m_random.chance(35);
        const QVector<CDmxFixture *> fixtures = somePicked(m_all, 3, 10);
        for (CDmxFixture *fixture : fixtures)
            scene->fixtureDatas().insert(fixture, record(fixture, relative));
        settle(scene, level, relative, fixtures);
        m_staticScenes.append(scene);
    }

    void makeStepsScene(int level)
    {
        auto *scene = new CSceneLive;
        auto *rack = new CRackForSceneWithSteps(scene);
        const bool relative = m_random.chance(30);
        const QVector<CDmxFixture *> fixtures = somePicked(m_all, 3, 10);
        const int steps = m_random.between(3, 5);
        for (int k = 0; k < steps; ++k) {
            auto *step = new CStep(scene);
            step->setFadeTime(VEXTime::fromEngineTicks(m_random.chance(15) ? 0 : m_random.between(1, 12)));
            step->setWaitTime(VEXTime::fromEngineTicks(m_random.between(1, 10)));
            for (CDmxFixture *fixture : fixtures) {
                // A fixture left out of a step fades from or to nothing.
                if (m_random.chance(90))
                    step->editFixtureDatas().insert(fixture, record(fixture, relative));
            }
            rack->addStep(step, -1);
        }
        scene->insertRack(rack, -1);
        settle(scene, level, relative, fixtures);
        m_stepsScenes.append(scene);
    }

    template<typename RackType, size_t N>
    RackType *effectRack(CSceneLive *scene, const QVector<CDmxFixture *> &fixtures, const int (&ids)[N])
    {
        auto *rack = new RackType(scene);
        rack->setSelections(numbered(fixtures));
        QSharedPointer<CEffect> effect(effectCatalogue().createEffect(m_random.pick(ids)));
        if (m_kind.richColours) {
            if (auto *colours = qobject_cast<CEffectColor *>(effect.data())) {
                // Palette colours as the colour picker makes them: full
                // intensity, any emitter.
                QList<QVexColor> palette;
                for (int k = m_random.between(2, 4); k > 0; --k) {
                    QVexColor c;
                    for (int e = QVexColor::Red; e < QVexColor::Intensity; ++e) {
                        if (e <= QVexColor::Blue || m_random.chance(45))
                            c.setComponent(e, m_random.level());
                    }
                    c.setComponent(QVexColor::Intensity, 1.0f);
                    palette.append(c);
                }
                colours->paletteParameter()->setColors(palette);
            }
        }
        if (effect->effectId() == kRandomChaser) {
            auto *chaser = static_cast<CChaserType5EffectRandom *>(effect.data());
            chaser->sequenceParameter()->setInt(m_random.below(256));
            chaser->pixelsOnParameter()->setInt(m_random.between(1, 3));
            chaser->flashParameter()->setFloat(m_random.between(40.0f, 100.0f));
        }
        rack->setEffect(effect);
        rack->setDuration(VEXTime::fromEngineTicks(m_random.between(30, 150)));
        m_effects.append(effect);
        return rack;
    }

    void makeEffectScene(int level)
    {
        auto *scene = new CSceneLive;
        // Only movements play in a relative effects scene.
        const bool relative = m_random.chance(20);
        QVector<CDmxFixture *> lit;
        QVector<CRackForScene *> racks;
        if (!relative) {
            const QVector<CDmxFixture *> pixels = somePicked(m_strips + m_bars + m_washes + m_cmys, 2, 5);
            racks.append(m_kind.randomEffects
                             ? effectRack<CRackForSceneWithEffectColor>(scene, pixels, kRandomColourEffects)
                             : effectRack<CRackForSceneWithEffectColor>(scene, pixels, kColourEffects));
            lit += pixels;
            if (m_random.chance(60)) {
                const QVector<CDmxFixture *> pars = somePicked(m_pars, 3, 8);
                auto *chaser = m_kind.randomEffects
                                   ? effectRack<CRackForSceneWithEffectChaser>(scene, pars, kRandomChaserEffects)
                                   : effectRack<CRackForSceneWithEffectChaser>(scene, pars, kChaserEffects);
                chaser->addFeature(CFPXPreset::dimmerPreset(), {});
                racks.append(chaser);
            }
            if (m_kind.randomEffects && m_random.chance(70)) {
                const QVector<CDmxFixture *> pars = somePicked(m_pars, 2, 6);
                auto *curve = effectRack<CRackForSceneWithEffectCurve>(scene, pars, kRandomCurveEffects);
                curve->addFeature(CFPXPreset::dimmerPreset(), {});
                racks.append(curve);
            }
        }
        if (relative || m_random.chance(60)) {
            const QVector<CDmxFixture *> spots = somePicked(m_spots, 2, 6);
            racks.append(effectRack<CRackForSceneWithEffectPosition>(scene, spots, kPositionEffects));
            lit += spots;
        }
        m_random.shuffle(racks);
        for (CRackForScene *rack : qAsConst(racks))
            scene->insertRack(rack, -1);
        // The racks only colour, move and chase: the lit fixtures get their
        // dimmer and shutter from the scene's own table.
        if (!relative) {
            for (CDmxFixture *fixture : qAsConst(lit)) {
                auto *data = new CDmxFixtureData(fixture);
                data->setBeamDimmer(m_random.chance(50) ? 1.0f : m_random.between(0.5f, 1.0f), -1);
                data->setBeamShutter(SBeamState::ShutterOpen, -1);
                data->openMasterDimmer();
                scene->fixtureDatas().insert(fixture, data);
            }
        }
        settle(scene, level, relative, lit);
    }

    enum Pattern { PlayOn, RestartFadingOut, StopStartStop, RestartFadingIn };

    // What the schedule does with the scene of the index.
    Pattern pattern(int index) const { return Pattern((index + int(m_seed)) % 4); }

    void at(int tick, std::function<void()> apply) { m_events.push_back(Event{tick, std::move(apply)}); }

    int fadeOutTicks(const CSceneLive *scene) const
    {
        const int beams = scene->beamSelection().count();
        const int phase = scene->liveSettings().phaseOut().msecs();
        return (scene->fadeOutTime().msecs() + (beams > 1 ? phase * (beams - 1) : 0)) / kTickMs;
    }

    // Every scene starts within the first second and then, by turns: plays
    // on; is stopped and started again halfway through its fade-out; is
    // stopped, started again after its fade-out and stopped once more; is
    // started a second time during its fade-in and later stopped.
    void schedule()
    {
        CZentrova5Project *project = m_project.get();
        for (int i = 0; i < m_scenes.size(); ++i) {
            CSceneLive *scene = m_scenes.at(i);
            const auto start = [project, scene] { project->startScene(scene, true); };
            const auto stop = [project, scene] { project->stopScene(scene, true); };
            const int first = m_random.chance(30) ? 0 : m_random.between(1, 25);
            at(first, start);
            const int out = fadeOutTicks(scene);
            switch (pattern(i)) {
            case PlayOn:
                break;
            case RestartFadingOut: {
                const int stopAt = first + m_random.between(30, 90);
                at(stopAt, stop);
                at(stopAt + qMax(1, out / 2), start);
                break;
            }
            case StopStartStop: {
                const int stopAt = first + m_random.between(20, 60);
                at(stopAt, stop);
                const int again = stopAt + out + m_random.between(3, 20);
                at(again, start);
                at(again + m_random.between(20, 40), stop);
                break;
            }
            case RestartFadingIn: {
                const int fadeIn = scene->fadeInTime().msecs() / kTickMs;
                at(first + qMax(1, fadeIn / 2), start);
                at(first + m_random.between(60, 140), stop);
                break;
            }
            }
        }
        // A group goes to full for a moment, another flashes.
        CFixtureGroup *full = m_groups.first();
        CFixtureGroup *flash = m_groups.last();
        const int fullAt = m_random.between(40, 120);
        at(fullAt, [full] { full->setFull(true); });
        at(fullAt + 10, [full] { full->setFull(false); });
        const int flashAt = m_random.between(40, 120);
        at(flashAt, [flash] { flash->setFlash(true); });
        at(flashAt + 6, [flash] { flash->setFlash(false); });
        std::stable_sort(m_events.begin(), m_events.end(),
                         [](const Event &a, const Event &b) { return a.tick < b.tick; });
    }

    // Whether the scene plays in the middle of a crossfade between two of
    // its steps.
    static bool midCrossfade(CSceneLive *scene)
    {
        auto *steps = dynamic_cast<CRackForSceneWithSteps *>(scene->rack(0));
        CRackForScene::RenderKey key;
        if (!scene->isPlaying() || !steps || !steps->renderKey(qint64(scene->position()), &key))
            return false;
        return key.to && key.progress > 0.2f && key.progress < 0.8f;
    }

    void later(int tick, std::function<void()> apply)
    {
        m_watches.push_back(Watch{tick, tick, [] { return true; }, [apply](int) { apply(); }});
    }

    enum Break { Go, Jump, Division, Pause, Backwards, Speed, StopStart, StartAgain, BreakCount };

    // Each steps scene has its crossfades broken twice, each time at the
    // first tick of a window that finds one between a fifth and four fifths
    // done: by a GO (the scene
    // follows GO, one division a step), a jump elsewhere, the next or the
    // previous division, a pause, a turn backwards, a new speed, a stop
    // with a start during the fade-out, or a start while it plays.
    void scheduleBreaks()
    {
        CZentrova5Project *project = m_project.get();
        for (int i = 0; i < m_stepsScenes.size(); ++i) {
            CSceneLive *scene = m_stepsScenes.at(i);
            auto *steps = static_cast<CRackForSceneWithSteps *>(scene->rack(0));
            CLiveSettings &live = scene->liveSettings();
            for (int j = 0; j < 2; ++j) {
                // Over eight scenes, every break once in each window.
                const Break kind = Break((i + 4 * j + int(m_seed)) % BreakCount);
                const int from = j == 0 ? m_random.between(10, 80) : m_random.between(100, 150);
                const int hold = m_random.between(2, 12);
                std::function<void(int)> apply;
                switch (kind) {
                case Go:
                    live.setPlayTrigger(CLiveSettings::TriggerBeatGo);
                    live.setPlayDivision(float(steps->steps().size()));
                    apply = [this](int) {
                        if (m_go)
                            m_go();
                    };
                    break;
                case Jump: {
                    const float to = m_random.unit();
                    apply = [scene, to](int) { scene->setProgress(to); };
                    break;
                }
                case Division: {
                    const bool back = m_random.chance(50);
                    live.setPlayDivision(float(m_random.between(2, 6)));
                    apply = [scene, back](int) { back ? scene->previousDivision() : scene->nextDivision(); };
                    break;
                }
                case Pause:
                    apply = [this, scene, hold](int tick) {
                        scene->setPause(true);
                        later(tick + hold, [scene] { scene->setPause(false); });
                    };
                    break;
                case Backwards:
                    apply = [this, scene, hold](int tick) {
                        scene->liveSettings().setPlayDirection(-1);
                        later(tick + hold, [scene] { scene->liveSettings().setPlayDirection(1); });
                    };
                    break;
                case Speed: {
                    const float speed = m_random.between(0.1f, 0.9f);
                    apply = [scene, speed](int) { scene->liveSettings().setSpeed(speed); };
                    break;
                }
                case StopStart:
                    apply = [this, project, scene, hold](int tick) {
                        project->stopScene(scene, true);
                        later(tick + qMax(1, qMin(hold, fadeOutTicks(scene) / 2)),
                              [project, scene] { project->startScene(scene, true); });
                    };
                    break;
                case StartAgain:
                case BreakCount:
                    apply = [project, scene](int) { project->startScene(scene, true); };
                    break;
                }
                m_watches.push_back(Watch{from, from + 60, [scene] { return midCrossfade(scene); }, apply});
            }
        }
    }

    const RigKind &m_kind;
    const quint32 m_seed;
    Random m_random;
    const Profiles &m_profiles;
    CFPXFixture *m_par = nullptr;
    std::unique_ptr<CZentrova5Project> m_project;
    CSceneBank *m_bank = nullptr;
    QVector<CDmxFixture *> m_all;
    QVector<CDmxFixture *> m_spots;
    QVector<CDmxFixture *> m_pars;
    QVector<CDmxFixture *> m_bars;
    QVector<CDmxFixture *> m_strips;
    QVector<CFixtureGroup *> m_groups;
    QVector<CSceneLive *> m_scenes;
    QVector<CSceneLive *> m_staticScenes;
    QVector<CSceneLive *> m_stepsScenes;
    QVector<QSharedPointer<CEffect>> m_effects;
    std::vector<Event> m_events;
    size_t m_next = 0;
    std::vector<Watch> m_watches;
    QVector<CDmxFixture *> m_washes;
    QVector<CDmxFixture *> m_cmys;
    std::function<void()> m_go;
};

QByteArray pack(const QByteArray &frames, int ticks, int universes)
{
    QByteArray payload = kMagic;
    uchar counts[4];
    qToBigEndian<quint16>(quint16(ticks), counts);
    qToBigEndian<quint16>(quint16(universes), counts + 2);
    payload.append(reinterpret_cast<const char *>(counts), 4);
    const int frame = universes * kUniverseBytes;
    QByteArray delta = frames;
    for (int i = delta.size() - 1; i >= frame; --i)
        delta[i] = char(delta.at(i) ^ frames.at(i - frame));
    return qCompress(payload + delta, 9);
}

// Empty, with the reason in *error, when the file is not one of ours.
QByteArray unpack(const QByteArray &packed, int ticks, int universes, QString *error)
{
    const QByteArray payload = qUncompress(packed);
    const int frame = universes * kUniverseBytes;
    if (payload.size() < 8 || !payload.startsWith(kMagic)) {
        *error = QStringLiteral("not a golden-frames file");
        return QByteArray();
    }
    const auto *counts = reinterpret_cast<const uchar *>(payload.constData()) + 4;
    const int storedTicks = qFromBigEndian<quint16>(counts);
    const int storedUniverses = qFromBigEndian<quint16>(counts + 2);
    if (storedTicks != ticks || storedUniverses != universes || payload.size() != 8 + ticks * frame) {
        *error = QStringLiteral("the file holds %1 ticks of %2 universes, the rig makes %3 of %4")
                     .arg(storedTicks)
                     .arg(storedUniverses)
                     .arg(ticks)
                     .arg(universes);
        return QByteArray();
    }
    QByteArray frames = payload.mid(8);
    for (int i = frame; i < frames.size(); ++i)
        frames[i] = char(frames.at(i) ^ frames.at(i - frame));
    return frames;
}

} // namespace

class tst_GoldenFrames : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    Profiles m_profiles;
    qint64 m_now = 0;
    std::atomic<quint8> m_beat{0};
    std::atomic<quint8> m_go{0};
    std::atomic<quint8> m_audio{0};
    Zentrova5::TickServices m_services;

    // Null for a kind the table does not know. The effects compute their
    // frames on the thread pool: wait for effectsReady before the first tick.
    std::unique_ptr<Rig> buildRig(const QString &kindName, quint32 seed, Rig::Start start,
                                  const QString &parPath = QString())
    {
        const RigKind *kind = kindNamed(kindName);
        if (!kind)
            return nullptr;
        // The same start for every rig, whatever ran before it.
        m_now = 1000000;
        return std::make_unique<Rig>(*kind, seed, m_profiles, start, parPath, [this] { m_go = 1; });
    }

    void tick(Rig &rig)
    {
        m_now += kTickMs;
        Zentrova5::runTick(rig.project(), m_services);
    }

    enum Edit { StepValue, SceneValue, FixtureIntoScene, FixturesDeleted, ProfileReplaced };

    QString replacedParPath() const { return m_dir.filePath(QStringLiteral("replaced/GoldenPar.xml")); }

    static bool copyOver(const QString &from, const QString &to)
    {
        QDir().mkpath(QFileInfo(to).path());
        QFile::remove(to);
        return QFile::copy(from, to);
    }

    static QByteArray frameOf(Rig &rig)
    {
        QByteArray bytes;
        const CDmxBufferSet &buffers = rig.project().universeBuffers();
        for (int u = 0; u < rig.universes(); ++u)
            bytes += buffers.buffers.at(u);
        return bytes;
    }

    // A record the rig's draws never make: easy to tell apart in a frame.
    static CDmxFixtureData *editedRecord(CDmxFixture *fixture)
    {
        auto *data = new CDmxFixtureData(fixture);
        data->setBeamDimmer(0.3f, -1);
        QVexColor c;
        c.setComponent(QVexColor::Red, 0.1f);
        c.setComponent(QVexColor::Green, 0.7f);
        c.setComponent(QVexColor::Blue, 0.45f);
        c.setComponent(QVexColor::Intensity, 1.0f);
        data->setBeamColor(c, -1);
        data->setBeamShutter(SBeamState::ShutterOpen, -1);
        data->openMasterDimmer();
        return data;
    }

    // Whether a scene other than the one given plays on the fixture: an edit
    // of a fixture no other scene lights is sure to show.
    // Scenes of a lower priority are overridden by an absolute scene and
    // do not count.
    static bool litElsewhere(const Rig &rig, const CSceneLive *scene, const CDmxFixture *fixture)
    {
        const bool overrides = scene && scene->attributeValueMode() == CScene::Absolute;
        for (const CSceneLive *other : rig.scenes()) {
            if (other == scene || !other->beamSelection().contains(fixture->beams().first()))
                continue;
            if (!overrides || other->ltpPriority() >= scene->ltpPriority())
                return true;
        }
        return false;
    }

    // The edit as the screens make it, through the same commands; done
    // keeps the commands, which own what they took out of the project.
    bool applyEdit(Rig &rig, Edit edit, std::vector<std::unique_ptr<QUndoCommand>> &done)
    {
        const auto change = [&done](CScene *scene, FixtureDataHash *table, CDmxFixture *fixture) {
            FixtureDataHash changes;
            changes.insert(fixture, editedRecord(fixture));
            auto *command = new ChangeFixtureDataCommand(scene, table, changes);
            qDeleteAll(changes);
            command->redo();
            done.emplace_back(command);
        };
        switch (edit) {
        case StepValue:
            for (CSceneLive *scene : rig.stepsScenes()) {
                auto *steps = dynamic_cast<CRackForSceneWithSteps *>(scene->rack(0));
                CStep *step = steps && !steps->steps().isEmpty() ? steps->steps().first() : nullptr;
                if (!step)
                    continue;
                for (CFixture *fixture : step->editFixtureDatas().keys()) {
                    auto *dmx = static_cast<CDmxFixture *>(fixture);
                    if (!litElsewhere(rig, scene, dmx)) {
                        change(scene, &step->editFixtureDatas(), dmx);
                        return true;
                    }
                }
            }
            return false;
        case SceneValue: {
            CSceneLive *scene = rig.staticScenes().first();
            if (scene->fixtureDatas().isEmpty())
                return false;
            change(scene, &scene->fixtureDatas(), static_cast<CDmxFixture *>(scene->fixtureDatas().keys().first()));
            return true;
        }
        case FixtureIntoScene: {
            CSceneLive *scene = rig.staticScenes().first();
            for (CDmxFixture *fixture : rig.pars()) {
                if (fixture->dmxAddr().universe > 0 && !litElsewhere(rig, nullptr, fixture)) {
                    change(scene, &scene->fixtureDatas(), fixture);
                    return true;
                }
            }
            return false;
        }
        case FixturesDeleted: {
            auto *command = new DeleteDmxFixtureCommand({rig.pars().first(), rig.strips().first()});
            command->redo();
            done.emplace_back(command);
            return true;
        }
        case ProfileReplaced:
            // The profile's file changed on disk (red and green trade places,
            // the shutter opens higher) and is read again.
            // Without the caller holding the engine lock: the project takes it.
            return copyOver(dataPath(QStringLiteral("golden/GoldenParV2.xml")), replacedParPath())
                   && rig.project().reloadProfile(rig.parProfile(), replacedParPath());
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QGlobalIni::setFilePath(m_dir.filePath(QStringLiteral("_global.ini")));
        // The strip generator stores its profile in the library's "_temp".
        setProfileLibraryPathOverride(m_dir.path());
        setBeamImageSize(36);
        CFixtureAddr::setUniverseMaximum(16);
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        CSceneLive::setClock([this] { return m_now; });

        const auto load = [](const char *name) {
            return std::make_unique<CFPXFixture>(dataPath(QStringLiteral("golden/%1.xml").arg(QLatin1String(name))),
                                                 false);
        };
        m_profiles.spot = load("GoldenSpot");
        m_profiles.par = load("GoldenPar");
        m_profiles.bar = load("GoldenBar");
        m_profiles.cell = load("GoldenCell");
        QCOMPARE(m_profiles.spot->channelCount(), 15);
        QCOMPARE(m_profiles.par->channelCount(), 8);
        QCOMPARE(m_profiles.bar->channelCount(), 18);
        QCOMPARE(m_profiles.bar->beamCount(), 4);
        QCOMPARE(m_profiles.cell->channelCount(), 3);
        m_profiles.wash = load("GoldenWash");
        m_profiles.cmy = load("GoldenCmy");
        QCOMPARE(m_profiles.wash->channelCount(), 16);
        QCOMPARE(m_profiles.wash->beamCount(), 2);
        QCOMPARE(m_profiles.cmy->channelCount(), 5);
        m_profiles.strip.reset(m_profiles.cell->createStripProfile(kStripCells));
        QVERIFY(m_profiles.strip);
        QCOMPARE(m_profiles.strip->beamCount(), kStripCells);
        QVERIFY(m_profiles.spot->channelAt(0)->isMsb());
        QVERIFY(m_profiles.spot->channelAt(5)->isLsb());

        m_services.beatPulse = &m_beat;
        m_services.goPulse = &m_go;
        m_services.audioPeakPulse = &m_audio;
    }

    void cleanupTestCase()
    {
        m_profiles.cmy.reset();
        m_profiles.wash.reset();
        m_profiles.strip.reset();
        m_profiles.cell.reset();
        m_profiles.bar.reset();
        m_profiles.par.reset();
        m_profiles.spot.reset();
        CSceneLive::setClock(nullptr);
        setProfileLibraryPathOverride(QString());
        QGlobalIni::setFilePath(QString());
    }

    // A row "<kind>, seed <seed>" for each rig.
    static void rigRows(std::initializer_list<std::pair<const char *, quint32>> rigs)
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<quint32>("seed");
        for (const auto &rig : rigs) {
            const QString kind = QString::fromLatin1(rig.first);
            QTest::newRow(qPrintable(QStringLiteral("%1, seed %2").arg(kind).arg(rig.second))) << kind << rig.second;
        }
    }

    void replay_data()
    {
        rigRows({{"mixed", 11u},
                 {"steps", 23u},
                 {"effects", 37u},
                 {"fades", 41u},
                 {"wide", 53u},
                 {"colours", 61u},
                 {"breaks", 67u},
                 {"random", 71u}});
    }

    void replay()
    {
        QFETCH(QString, kind);
        QFETCH(quint32, seed);
        std::unique_ptr<Rig> rig = buildRig(kind, seed, Rig::Scheduled);
        QVERIFY(rig);
        // waitForCompute would cancel the computations: wait for their end.
        QTRY_VERIFY_WITH_TIMEOUT(rig->effectsReady(), 120000);
        const int universes = rig->universes();
        const int frame = universes * kUniverseBytes;

        QByteArray frames(kTicks * frame, '\0');
        for (int t = 0; t < kTicks; ++t) {
            rig->applyEvents(t);
            tick(*rig);
            const CDmxBufferSet &buffers = rig->project().universeBuffers();
            QVERIFY(buffers.buffers.size() >= universes);
            for (int u = 0; u < universes; ++u) {
                const QByteArray &buffer = buffers.buffers.at(u);
                QCOMPARE(buffer.size(), kUniverseBytes);
                memcpy(frames.data() + t * frame + u * kUniverseBytes, buffer.constData(), kUniverseBytes);
            }
        }
        rig.reset();

        const QString path = dataPath(QStringLiteral("golden/%1_%2.bin").arg(kind).arg(seed));
        if (qEnvironmentVariableIntValue("ZEN_GOLDEN_RECORD") == 1) {
            QFile file(path);
            QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
            QVERIFY(file.write(pack(frames, kTicks, universes)) > 0);
            qInfo("recorded %s (%lld bytes)", qPrintable(path), file.size());
            return;
        }

        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly),
                 qPrintable(QStringLiteral("%1 is missing: record it with ZEN_GOLDEN_RECORD=1").arg(path)));
        QString error;
        const QByteArray expected = unpack(file.readAll(), kTicks, universes, &error);
        QVERIFY2(!expected.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(path, error)));
        if (frames == expected)
            return;
        int first = -1;
        int differing = 0;
        for (int i = 0; i < frames.size(); ++i) {
            if (frames.at(i) == expected.at(i))
                continue;
            if (first < 0)
                first = i;
            ++differing;
        }
        const int tickIndex = first / frame;
        const int universe = first % frame / kUniverseBytes;
        const int channel = first % kUniverseBytes;
        QFAIL(qPrintable(QStringLiteral("first difference at tick %1 (of %2), universe %3, channel %4: "
                                        "expected %5, got %6; %7 bytes differ in all")
                             .arg(tickIndex + 1)
                             .arg(kTicks)
                             .arg(universe + 1)
                             .arg(channel + 1)
                             .arg(int(quint8(expected.at(first))))
                             .arg(int(quint8(frames.at(first))))
                             .arg(differing)));
    }

    void editsWhilePlaying_data()
    {
        QTest::addColumn<int>("edit");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<quint32>("seed");
        QTest::newRow("a step's value changed") << int(StepValue) << "steps" << 23u;
        QTest::newRow("a static scene's value changed") << int(SceneValue) << "mixed" << 11u;
        QTest::newRow("a fixture added to a playing scene") << int(FixtureIntoScene) << "mixed" << 11u;
        QTest::newRow("a par and a strip deleted") << int(FixturesDeleted) << "effects" << 37u;
        QTest::newRow("the par profile replaced") << int(ProfileReplaced) << "mixed" << 11u;
    }

    // An edit made while everything plays gives, once its fades are over,
    // the bytes of the same project edited before anything played: nothing
    // the engine keeps between ticks outlives the edit.
    void editsWhilePlaying()
    {
        QFETCH(int, edit);
        QFETCH(QString, kind);
        QFETCH(quint32, seed);
        constexpr int kEditAt = 120;
        constexpr int kSettle = 40;
        constexpr int kEnd = 240;
        const QString parPath = edit == ProfileReplaced ? replacedParPath() : QString();
        const auto build = [&](Rig::Start start) {
            if (!parPath.isEmpty() && !copyOver(dataPath(QStringLiteral("golden/GoldenPar.xml")), parPath))
                return std::unique_ptr<Rig>();
            return buildRig(kind, seed, start, parPath);
        };
        // Without the edit: the edit must show in the frames compared.
        QByteArray unedited;
        {
            std::unique_ptr<Rig> rig = build(Rig::AllAtOnce);
            QVERIFY(rig);
            QTRY_VERIFY_WITH_TIMEOUT(rig->effectsReady(), 120000);
            for (int t = 0; t < kEnd; ++t) {
                tick(*rig);
                if (t >= kEditAt + kSettle)
                    unedited += frameOf(*rig);
            }
        }

        QByteArray live;
        {
            std::unique_ptr<Rig> rig = build(Rig::AllAtOnce);
            QVERIFY(rig);
            QTRY_VERIFY_WITH_TIMEOUT(rig->effectsReady(), 120000);
            std::vector<std::unique_ptr<QUndoCommand>> done;
            for (int t = 0; t < kEnd; ++t) {
                if (t == kEditAt) {
                    QVERIFY(applyEdit(*rig, Edit(edit), done));
                    QTRY_VERIFY_WITH_TIMEOUT(rig->effectsReady(), 120000);
                }
                tick(*rig);
                if (t >= kEditAt + kSettle)
                    live += frameOf(*rig);
            }
            done.clear();
        }

        QByteArray fresh;
        {
            std::unique_ptr<Rig> rig = build(Rig::Later);
            QVERIFY(rig);
            std::vector<std::unique_ptr<QUndoCommand>> done;
            QVERIFY(applyEdit(*rig, Edit(edit), done));
            rig->startAll();
            QTRY_VERIFY_WITH_TIMEOUT(rig->effectsReady(), 120000);
            for (int t = 0; t < kEnd; ++t) {
                tick(*rig);
                if (t >= kEditAt + kSettle)
                    fresh += frameOf(*rig);
            }
            done.clear();
        }

        QVERIFY2(fresh != unedited, "the edit changes nothing that is seen");
        QCOMPARE(live.size(), fresh.size());
        if (live == fresh)
            return;
        const int frame = live.size() / (kEnd - kEditAt - kSettle);
        int first = 0;
        while (live.at(first) == fresh.at(first))
            ++first;
        QFAIL(qPrintable(QStringLiteral("tick %1 after the edit, universe %2, channel %3: edited while playing %4, "
                                        "edited before %5")
                             .arg(kSettle + first / frame + 1)
                             .arg(first % frame / kUniverseBytes + 1)
                             .arg(first % kUniverseBytes + 1)
                             .arg(int(quint8(live.at(first))))
                             .arg(int(quint8(fresh.at(first))))));
    }

    // Once every scene plays and has been through a whole cycle of its
    // steps, fades and effects, a tick needs no memory of its own.
    void steadyTickAllocatesNothing_data() { rigRows({{"mixed", 11u}, {"colours", 61u}, {"random", 71u}}); }

    void steadyTickAllocatesNothing()
    {
        QFETCH(QString, kind);
        QFETCH(quint32, seed);
        std::unique_ptr<Rig> rig = buildRig(kind, seed, Rig::AllAtOnce);
        QVERIFY(rig);
        QTRY_VERIFY_WITH_TIMEOUT(rig->effectsReady(), 120000);
        for (int t = 0; t < 400; ++t)
            tick(*rig);
        QVERIFY(!rig->project().playingScenes().isEmpty());

        zentest::allocationCount = 0;
        for (int t = 0; t < 100; ++t) {
            m_now += kTickMs;
            zentest::countingAllocations = true;
            Zentrova5::runTick(rig->project(), m_services);
            zentest::countingAllocations = false;
        }
        QCOMPARE(long(zentest::allocationCount), 0L);
    }
};

ZEN_TEST_MAIN(tst_GoldenFrames)
#include "tst_GoldenFrames.moc"
