// The engine cycle of the project on a rig of small lamps (dimmer, RGB,
// shutter with strobe, iris): the priority merge, the fades with and without
// phase, super scenes, the edit overlays, the group mixers and the whole tick
// with its pulses, overrides, devices and the visualizer link. Time comes
// from a test clock, 40 ms a tick. Expected levels are worked out by hand
// from the merge and fade rules; expected bytes from level x 255.
#include <QtTest>

#include "BpmManager.h"
#include "CDeviceList.h"
#include "CDmxBufferSet.h"
#include "CDmxDataLink.h"
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CDmxLevelsOverride.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXMode.h"
#include "CFPXPreset.h"
#include "CFixtureBeam.h"
#include "CFixtureBeamSelections.h"
#include "CFixtureGroup.h"
#include "CFixturesLink.h"
#include "CFixturesPosLink.h"
#include "CRack.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CZentrova5Project.h"
#include "CZov3E2.h"
#include "HardwareOutputManager.h"
#include "ProfileLibrary.h"
#include "QGlobalIni.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "RVK_Simulator.h"
#include "VexGlobals.h"
#include "Zentrova5.h"
#include "Zentrova5Engine.h"
#include "Zov3E2Records.h"
#include "ZenTestMain.h"

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

QString dataPath(const QString &name)
{
    return QFileInfo(QStringLiteral(ZEN_TEST_DATA "/") + name).absoluteFilePath();
}

// A layer that writes nothing and notes, each time its scene computes, what
// the show looked like then: the pulses and one fixture's merged dimmer.
class ProbeRack : public CRackForScene
{
public:
    ProbeRack(CSceneLive *scene, int type, CFixture *watched = nullptr)
        : CRackForScene(scene), m_type(type), m_watched(watched)
    {
    }

    QString typeText() const override { return QStringLiteral("PROBE"); }
    VEXTime duration() const override { return VEXTime::fromMSecs(100000); }
    void setDuration(const VEXTime &) override {}
    void render(FixtureDataHash &, qint64, float) override
    {
        ++renders;
        CShowLive *show = CShowLive::liveInstance();
        beats.append(show && show->beatPulse());
        gos.append(show && show->goPulse());
        if (m_watched && show) {
            const CDmxFixtureData *record = show->fixtureData().value(m_watched);
            seen.append(record ? record->beamState(0).dimmer : -2.0f);
        }
    }
    int type() const override { return m_type; }
    CRackForScene *clone(CSceneLive *owner) const override { return new ProbeRack(owner, m_type, m_watched); }

    int renders = 0;
    QList<bool> beats;
    QList<bool> gos;
    QList<float> seen;

private:
    int m_type;
    CFixture *m_watched;
};

// A lamp that can be made to fail in the middle of a tick.
class FailingLamp : public CDmxFixture
{
public:
    using CDmxFixture::CDmxFixture;
    bool isPatched() const override
    {
        if (failing)
            throw std::runtime_error("lamp failure");
        return CDmxFixture::isPatched();
    }
    bool failing = false;
};

RVK_SimulatedDeviceSpec deviceSpec(quint32 serial, int ports)
{
    RVK_SimulatedDeviceSpec s;
    s.serial = serial;
    s.name = QStringLiteral("Sim %1").arg(serial);
    s.model = 9;
    s.dmxPorts = ports;
    return s;
}

bool near(double a, double b)
{
    return std::abs(a - b) < 1e-5;
}

} // namespace

class tst_EngineCycle : public QObject
{
    Q_OBJECT

    qint64 m_now = 10000000;
    QTemporaryDir m_dir;
    std::unique_ptr<CFPXFixture> m_profile;
    // A spot with 16-bit pan and tilt and a 16-bit dimmer.
    std::unique_ptr<CFPXFixture> m_spot;
    CZentrova5Project *m_project = nullptr;
    CSceneBank *m_bank = nullptr;

    CDmxFixture *lamp(int universe, int address, CDmxFixture *fixture = nullptr)
    {
        if (!fixture)
            fixture = new CDmxFixture(m_profile.get());
        fixture->setAddress(CDmxAddr(quint16(address), quint8(universe)));
        m_project->AddFixture(fixture);
        return fixture;
    }

    // A scene without racks that sets every beam dimmer of the fixtures; it
    // releases nothing unless told.
    CSceneLive *scene(const QList<CFixture *> &fixtures, float dimmer, int level, bool relative = false)
    {
        auto *s = new CSceneLive;
        for (CFixture *f : fixtures) {
            auto *record = new CDmxFixtureData(f);
            record->setBeamDimmer(dimmer, -1);
            s->fixtureDatas().insert(f, record);
        }
        s->setLtpPriority(level);
        s->setAttributeValueMode(relative ? CScene::Relative : CScene::Absolute);
        s->releaseSettings().releaseMode = SceneReleaseSettings::Off;
        m_project->addScene(m_bank, s);
        return s;
    }

    float dimmer(CFixture *f, int beam = 0) const
    {
        const CDmxFixtureData *record = m_project->fixtureData().value(f);
        return record ? record->beamState(beam).dimmer : -2.0f;
    }

    quint8 byteAt(int universe, int channel) const
    {
        return quint8(m_project->universeBuffers().buffers.at(universe).at(channel));
    }

    void tick()
    {
        m_now += 40;
        m_project->computeScenes();
    }

    // Plays the scene alone, ticks once and checks that first frame; false
    // when the test has already failed.
    bool playFirstFrame(CSceneLive *playing)
    {
        playing->setLtpPriority(2);
        playing->releaseSettings().releaseMode = SceneReleaseSettings::Off;
        m_project->addScene(m_bank, playing);
        m_project->startScene(playing, false);
        tick();
        compareWithRecordsRenderedOneByOne("first");
        return !QTest::currentTestFailed();
    }

    // The DMX calculation of this tick against the merged records rendered
    // one at a time, in patch order, into zeroed universes, each reading its
    // fixture as it stands. Fails the test at the first byte that differs.
    void compareWithRecordsRenderedOneByOne(const char *frame)
    {
        m_project->CalculateDmx();
        CDmxBufferSet universes(m_project->universeBuffers());
        universes.clear();
        for (CFixture *fixture : m_project->GetFixtures()) {
            const CDmxFixtureData *record = m_project->fixtureData().value(fixture);
            if (fixture->isPatched() && record)
                record->render(universes);
        }
        const auto &want = universes.buffers;
        const auto &got = m_project->universeBuffers().buffers;
        QCOMPARE(got.size(), want.size());
        for (int u = 0; u < want.size(); ++u) {
            for (int c = 0; c < want.at(u).size(); ++c) {
                if (got.at(u).at(c) != want.at(u).at(c))
                    QFAIL(qPrintable(QStringLiteral("%1 frame, universe %2 channel %3: %4, not %5")
                                         .arg(QLatin1String(frame)).arg(u + 1).arg(c + 1)
                                         .arg(quint8(got.at(u).at(c))).arg(quint8(want.at(u).at(c)))));
            }
        }
    }

    // 6 lamps in one selection, numbered 1 to 6, driven to full by one scene
    // with a fade-in of the given length and phase.
    CSceneLive *phasedScene(QList<CFixture *> &lamps, int fadeMs, int phaseMs)
    {
        CFixtureBeamSelections selection;
        for (int i = 0; i < 6; ++i) {
            lamps.append(lamp(1, 1 + 6 * i));
            selection.addBeam(lamps.last()->beamAt(0), quint16(i + 1));
        }
        CSceneLive *s = scene(lamps, 1.0f, 2);
        s->setBeamSelection(selection);
        s->setFadeInTime(VEXTime::fromMSecs(fadeMs));
        s->liveSettings().setPhaseIn(VEXTime::fromMSecs(phaseMs));
        return s;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QGlobalIni::setFilePath(m_dir.filePath(QStringLiteral("_global.ini")));
        setBeamImageSize(36);
        CFixtureAddr::setUniverseMaximum(100);
        if (!QtVexCore::instance()->coreBuilder())
            QtVexCore::instance()->setCoreBuilder(new QtVexCoreBuilder);
        CSceneLive::setClock([this] { return m_now; });
        m_profile = std::make_unique<CFPXFixture>(dataPath(QStringLiteral("EngineLamp.xml")), false);
        QCOMPARE(m_profile->channelCount(), 6);
        QCOMPARE(m_profile->beamCount(), 1);
        m_spot = std::make_unique<CFPXFixture>(dataPath(QStringLiteral("golden/GoldenSpot.xml")), false);
        QCOMPARE(m_spot->channelCount(), 15);
        CZov3E2::setPollingThreadEnabled(false);
    }

    void init()
    {
        m_project = new CZentrova5Project(false);
        m_project->setParallelScenes(false);
        m_bank = new CSceneBank;
        m_project->appendBank(m_bank);
        // Whatever time passed before this test is used up here: from now on
        // every tick is 40 ms.
        m_project->computeScenes();
    }

    void cleanup()
    {
        delete m_project;
        m_project = nullptr;
        CDmxLevelsOverride::instance() = CDmxLevelsOverride();
    }

    void cleanupTestCase()
    {
        m_spot.reset();
        m_profile.reset();
        CSceneLive::setClock(nullptr);
        QGlobalIni::setFilePath(QString());
    }

    // Within a level the later scene of the playing list wins; between
    // levels the higher one, whatever the order of starting.
    void absoluteByLevel_data()
    {
        QTest::addColumn<int>("firstLevel");
        QTest::addColumn<int>("secondLevel");
        QTest::addColumn<float>("expected");
        QTest::newRow("same level, later wins") << 2 << 2 << 0.8f;
        QTest::newRow("3 then 1: level 3 wins") << 3 << 1 << 0.2f;
        QTest::newRow("1 then 3: level 3 wins") << 1 << 3 << 0.8f;
    }
    void absoluteByLevel()
    {
        QFETCH(int, firstLevel);
        QFETCH(int, secondLevel);
        QFETCH(float, expected);
        CDmxFixture *a = lamp(1, 1);
        m_project->startScene(scene({a}, 0.2f, firstLevel), false);
        m_project->startScene(scene({a}, 0.8f, secondLevel), false);
        tick();
        QCOMPARE(dimmer(a), expected);
    }

    // Relative: table + scene - 0.5, held at 1; within a level relative
    // scenes come after absolute ones whatever the list order.
    void relativeOverAbsolute_data()
    {
        QTest::addColumn<float>("base");
        QTest::addColumn<float>("expected");
        QTest::newRow("0.6 + 0.7 - 0.5") << 0.6f << 0.8f;
        QTest::newRow("0.9 + 0.7 - 0.5, held") << 0.9f << 1.0f;
    }
    void relativeOverAbsolute()
    {
        QFETCH(float, base);
        QFETCH(float, expected);
        CDmxFixture *a = lamp(1, 1);
        m_project->startScene(scene({a}, 0.7f, 1, true), false);
        m_project->startScene(scene({a}, base, 1), false);
        tick();
        QVERIFY2(near(dimmer(a), expected), qPrintable(QString::number(dimmer(a))));
    }

    // Live-edit data at level 3 covers level 2 and is covered by level 4;
    // moved to level 0 it is covered by both.
    void liveEditLevel_data()
    {
        QTest::addColumn<int>("liveLevel");
        QTest::addColumn<int>("sceneLevel");
        QTest::addColumn<float>("expected");
        QTest::newRow("over level 2") << 3 << 2 << 0.4f;
        QTest::newRow("under level 4") << 3 << 4 << 0.9f;
        QTest::newRow("level 0 under level 2") << 0 << 2 << 0.9f;
    }
    void liveEditLevel()
    {
        QFETCH(int, liveLevel);
        QFETCH(int, sceneLevel);
        QFETCH(float, expected);
        CDmxFixture *a = lamp(1, 1);
        m_project->setLiveEditPriority(liveLevel);
        auto *edit = new CDmxFixtureData(a);
        edit->setBeamDimmer(0.4f, -1);
        m_project->liveEditData().insert(a, edit);
        m_project->startScene(scene({a}, 0.9f, sceneLevel), false);
        tick();
        QCOMPARE(dimmer(a), expected);
    }

    // A 1000 ms fade-in ticks 0, 0.04, 0.08 ... 0.96 and ends on the 25th
    // tick, which also releases the other scene of the bank; from the next
    // tick the scene plays at full. 0.48 renders as byte 122.
    void fadeInOverTicks()
    {
        CDmxFixture *a = lamp(1, 1);
        CDmxFixture *b = lamp(1, 10);
        CSceneLive *other = scene({b}, 1.0f, 2);
        m_project->startScene(other, false);
        CSceneLive *fading = scene({a}, 1.0f, 2);
        fading->setFadeInTime(VEXTime::fromMSecs(1000));
        fading->releaseSettings().releaseMode = SceneReleaseSettings::Bank;
        m_project->startScene(fading, false);
        QCOMPARE(fading->fadeState(), int(CScene::FadeIn));
        QVERIFY(m_project->isPlayingScene(other));

        for (int k = 0; k < 25; ++k) {
            tick();
            QVERIFY2(near(dimmer(a), 0.04 * k), qPrintable(QStringLiteral("tick %1: %2").arg(k + 1).arg(dimmer(a))));
            if (k == 12) {
                m_project->CalculateDmx();
                QCOMPARE(int(byteAt(0, 0)), 122);
            }
            if (k < 24) {
                QCOMPARE(fading->fadeState(), int(CScene::FadeIn));
                QVERIFY(m_project->isPlayingScene(other));
            }
        }
        QCOMPARE(fading->fadeState(), int(CScene::FadeNone));
        QVERIFY(!m_project->isPlayingScene(other));
        tick();
        QCOMPARE(dimmer(a), 1.0f);
    }

    // The tick measures time on the scenes' monotonic clock and never
    // counts backwards: a clock that steps back holds a fade where it is
    // instead of rewinding or completing it.
    void clockSteppingBackHoldsTheFade()
    {
        CDmxFixture *a = lamp(1, 1);
        CSceneLive *s = scene({a}, 1.0f, 2);
        s->setFadeInTime(VEXTime::fromMSecs(1000));
        m_project->startScene(s, false);
        for (int k = 0; k < 4; ++k)
            tick();
        QVERIFY(near(dimmer(a), 0.12));
        m_now -= 3600000;
        m_project->computeScenes();
        QVERIFY(near(dimmer(a), 0.16));
        tick();
        QVERIFY(near(dimmer(a), 0.16));
        tick();
        QVERIFY(near(dimmer(a), 0.20));
        QCOMPARE(s->fadeState(), int(CScene::FadeIn));
    }

    // A 120 ms fade-out runs 1, 2/3, 1/3 and the scene leaves the playing
    // list on its third tick; the fade speed factor doubles the pace.
    void fadeOutLeaves_data()
    {
        QTest::addColumn<float>("speed");
        QTest::addColumn<QList<float>>("levels");
        QTest::newRow("speed 1") << 1.0f << QList<float>{1.0f, 2.0f / 3.0f, 1.0f / 3.0f};
        QTest::newRow("speed 2") << 2.0f << QList<float>{1.0f, 1.0f / 3.0f};
    }
    void fadeOutLeaves()
    {
        QFETCH(float, speed);
        QFETCH(QList<float>, levels);
        CDmxFixture *a = lamp(1, 1);
        CSceneLive *s = scene({a}, 1.0f, 2);
        s->setFadeOutTime(VEXTime::fromMSecs(120));
        s->liveSettings().setFadeSpeed(speed);
        m_project->startScene(s, false);
        tick();
        m_project->stopScene(s, false);
        QCOMPARE(s->fadeState(), int(CScene::FadeOut));
        for (int k = 0; k < levels.size(); ++k) {
            QVERIFY(m_project->isPlayingScene(s));
            tick();
            QVERIFY2(near(dimmer(a), levels.at(k)), qPrintable(QString::number(dimmer(a))));
        }
        QVERIFY(!m_project->isPlayingScene(s));
        QVERIFY(!s->isPlaying());
        tick();
        QCOMPARE(dimmer(a), 0.0f); // the rest state: nothing drives it
    }

    // A scene with a 1000 ms fade-in stopped after some ticks: it releases
    // from the level it has reached (4 % a tick), fading out over its
    // release time (8 % a tick for 500 ms) or leaving at once without one,
    // as a stop at full does. The lamp's dimmer byte on every tick after the
    // stop, until the scene has left (the tick that reaches the end of the
    // fade-out merges no more); the next byte is then 0.
    void stopDuringFadeIn_data()
    {
        QTest::addColumn<int>("ticksBeforeStop");
        QTest::addColumn<int>("releaseMs");
        QTest::addColumn<QList<int>>("bytes");
        QTest::newRow("before the fade-in, release 500 ms") << 0 << 500 << QList<int>{0};
        QTest::newRow("before the fade-in, no release") << 0 << 0 << QList<int>{};
        // 400 of 1000 ms in: 0.4, then down by 0.08 a tick.
        QTest::newRow("during the fade-in, release 500 ms") << 10 << 500 << QList<int>{102, 81, 61, 40, 20};
        QTest::newRow("during the fade-in, no release") << 10 << 0 << QList<int>{};
        // 960 ms in: the last tick of the fade-in merged 0.92; 20 of the
        // 500 ms are then done.
        QTest::newRow("on its last tick, release 500 ms") << 24 << 500 << QList<int>{244, 224, 204, 183, 163, 142,
                                                                                   122, 102, 81, 61, 40, 20};
        QTest::newRow("after the fade-in, release 500 ms") << 26 << 500 << QList<int>{255, 234, 214, 193, 173, 153,
                                                                                     132, 112, 91, 71, 51, 30, 10};
        QTest::newRow("after the fade-in, no release") << 26 << 0 << QList<int>{};
    }
    void stopDuringFadeIn()
    {
        QFETCH(int, ticksBeforeStop);
        QFETCH(int, releaseMs);
        QFETCH(QList<int>, bytes);
        CDmxFixture *a = lamp(1, 1);
        CSceneLive *s = scene({a}, 1.0f, 2);
        s->setFadeInTime(VEXTime::fromMSecs(1000));
        s->setFadeOutTime(VEXTime::fromMSecs(releaseMs));
        m_project->startScene(s, false);
        for (int k = 0; k < ticksBeforeStop; ++k)
            tick();
        m_project->stopScene(s, false);
        QList<int> seen;
        for (int k = 0; k < 40 && m_project->isPlayingScene(s); ++k) {
            tick();
            m_project->CalculateDmx();
            seen << int(byteAt(0, 0));
        }
        QCOMPARE(seen, bytes);
        QVERIFY(!m_project->isPlayingScene(s));
        QVERIFY(!s->isPlaying());
        tick();
        m_project->CalculateDmx();
        QCOMPARE(int(byteAt(0, 0)), 0);
    }

    // Fade-in 1000 ms, phase 200 ms, 6 beams: total 2000 ms, x = p / 2000,
    // a = 0.5, b = 0.1, r(n) = clamp((x - (n - 1) b) / a).
    void phasedFadeIn_data()
    {
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QList<float>>("levels");
        // Tick k merges the position 40 (k - 1).
        QTest::newRow("p 400") << 11 << QList<float>{0.4f, 0.2f, 0, 0, 0, 0};
        QTest::newRow("p 1000: beam 1 full, beam 6 starts")
            << 26 << QList<float>{1, 0.8f, 0.6f, 0.4f, 0.2f, 0};
        QTest::newRow("p 1520") << 39 << QList<float>{1, 1, 1, 0.92f, 0.72f, 0.52f};
        QTest::newRow("p 1960, the last") << 50 << QList<float>{1, 1, 1, 1, 1, 0.96f};
        QTest::newRow("after the end") << 51 << QList<float>{1, 1, 1, 1, 1, 1};
    }
    void phasedFadeIn()
    {
        QFETCH(int, ticks);
        QFETCH(QList<float>, levels);
        QList<CFixture *> lamps;
        CSceneLive *s = phasedScene(lamps, 1000, 200);
        m_project->startScene(s, false);
        for (int k = 0; k < ticks; ++k)
            tick();
        for (int n = 0; n < 6; ++n)
            QVERIFY2(near(dimmer(lamps.at(n)), levels.at(n)),
                     qPrintable(QStringLiteral("beam %1: %2").arg(n + 1).arg(dimmer(lamps.at(n)))));
        // The fade ends on the tick that merges 1960.
        QCOMPARE(s->fadeState(), ticks < 50 ? int(CScene::FadeIn) : int(CScene::FadeNone));
    }

    // A phased fade of length 0 is a step per beam at its phase time (200 ms
    // apart over 1000 ms), never a division by zero: every byte is 0 or 255.
    void phasedFadeOfLengthZero_data()
    {
        QTest::addColumn<bool>("fadeOut");
        QTest::addColumn<int>("ticks");
        QTest::addColumn<QList<float>>("levels");
        QTest::newRow("in, p 0") << false << 1 << QList<float>{1, 0, 0, 0, 0, 0};
        QTest::newRow("in, p 160") << false << 5 << QList<float>{1, 0, 0, 0, 0, 0};
        QTest::newRow("in, p 200") << false << 6 << QList<float>{1, 1, 0, 0, 0, 0};
        QTest::newRow("in, p 960") << false << 25 << QList<float>{1, 1, 1, 1, 1, 0};
        QTest::newRow("in, ended") << false << 26 << QList<float>{1, 1, 1, 1, 1, 1};
        // Out: the last beam goes first.
        QTest::newRow("out, p 0") << true << 1 << QList<float>{1, 1, 1, 1, 1, 0};
        QTest::newRow("out, p 200") << true << 6 << QList<float>{1, 1, 1, 1, 0, 0};
        QTest::newRow("out, p 960: beam 1 last") << true << 25 << QList<float>{1, 0, 0, 0, 0, 0};
        QTest::newRow("out, ended") << true << 26 << QList<float>{0, 0, 0, 0, 0, 0};
    }
    void phasedFadeOfLengthZero()
    {
        QFETCH(bool, fadeOut);
        QFETCH(int, ticks);
        QFETCH(QList<float>, levels);
        QList<CFixture *> lamps;
        CSceneLive *s = phasedScene(lamps, 0, 200);
        if (fadeOut) {
            s->setFadeInTime(VEXTime());
            s->liveSettings().setPhaseIn(VEXTime());
            s->setFadeOutTime(VEXTime());
            s->liveSettings().setPhaseOut(VEXTime::fromMSecs(200));
            m_project->startScene(s, false);
            tick();
            m_project->stopScene(s, false);
            QCOMPARE(s->fadeState(), int(CScene::FadeOut));
        } else {
            m_project->startScene(s, false);
            QCOMPARE(s->fadeState(), int(CScene::FadeIn));
        }
        for (int k = 0; k < ticks; ++k)
            tick();
        m_project->CalculateDmx();
        for (int n = 0; n < 6; ++n) {
            const float d = dimmer(lamps.at(n));
            QVERIFY2(std::isfinite(d) && d == levels.at(n),
                     qPrintable(QStringLiteral("beam %1: %2").arg(n + 1).arg(d)));
            QCOMPARE(int(byteAt(0, 6 * n)), levels.at(n) > 0 ? 255 : 0);
        }
    }

    // A super scene of level 2 computes once a tick, in the absolute pass of
    // its level: it sees level 1 merged and level 3 not yet.
    void superSceneTickedOnceInItsLevel()
    {
        CDmxFixture *a = lamp(1, 1);
        m_project->startScene(scene({a}, 0.3f, 1), false);
        m_project->startScene(scene({a}, 0.9f, 3), false);
        auto *super = new CSceneLive;
        auto *probe = new ProbeRack(super, CRackForScene::KindTimeline, a);
        super->insertRack(probe, -1);
        super->setLtpPriority(2);
        super->releaseSettings().releaseMode = SceneReleaseSettings::Off;
        m_project->addScene(m_bank, super);
        QCOMPARE(super->sceneType(), int(CSceneWithRack::TypeSuperScene));
        m_project->startScene(super, false);
        const int before = probe->renders;
        for (int k = 0; k < 3; ++k)
            tick();
        QCOMPARE(probe->renders - before, 3);
        QCOMPARE(probe->seen.mid(probe->seen.size() - 3), (QList<float>{0.3f, 0.3f, 0.3f}));
        QCOMPARE(dimmer(a), 0.9f);
    }

    // Scene edit mode: the edited scene leaves the priority merge and goes
    // on top of everything; in LIVE EDIT it stays out of the frame and joins
    // the table only after it was sent; on the SETUP page the setup data
    // comes last.
    void editOverlays()
    {
        CDmxFixture *a = lamp(1, 1);
        CSceneLive *high = scene({a}, 0.2f, 4);
        CSceneLive *edited = scene({a}, 0.6f, 0);
        m_project->startScene(high, false);
        m_project->startScene(edited, false);
        CEngineEditState &state = m_project->editState();
        state.editMode = true;
        state.editedScene = edited;
        state.activePage = CEngineEditState::ControlPage;
        tick();
        QCOMPARE(dimmer(a), 0.6f);

        state.liveEditMode = true;
        tick();
        m_project->CalculateDmx();
        QCOMPARE(int(byteAt(0, 0)), 51); // 0.2 x 255
        m_project->postCycleEditMerge();
        QCOMPARE(dimmer(a), 0.6f);

        state.liveEditMode = false;
        state.activePage = CEngineEditState::SetupPage;
        auto *setup = new CDmxFixtureData(a);
        setup->setBeamDimmer(1.0f, -1);
        m_project->setupPageData().insert(a, setup);
        tick();
        QCOMPARE(dimmer(a), 1.0f);
        state.activePage = CEngineEditState::TouchPage;
        state.editMode = false;
        state.editedScene = nullptr;
    }

    // The group mixer on one record: the dimmer scales a set dimmer and
    // leaves an unset one dark; at 1 it leaves the beam alone.
    void mixerDimmer_data()
    {
        QTest::addColumn<float>("group");
        QTest::addColumn<float>("beam");
        QTest::addColumn<float>("expected");
        QTest::newRow("0.5 x 0.8") << 0.5f << 0.8f << 0.4f;
        QTest::newRow("0.5 over unset") << 0.5f << -1.0f << -1.0f;
        QTest::newRow("1 leaves unset") << 1.0f << -1.0f << -1.0f;
        QTest::newRow("1 leaves 0.8") << 1.0f << 0.8f << 0.8f;
    }
    void mixerDimmer()
    {
        QFETCH(float, group);
        QFETCH(float, beam);
        QFETCH(float, expected);
        CDmxFixture *a = lamp(1, 1);
        auto *all = new CFixtureGroup(QStringLiteral("All"));
        all->append(a);
        all->setDimmer(group);
        m_project->insertFixtureGroup(all, -1);
        CDmxFixtureData *record = CShow::GetFixtureData(m_project->fixtureData(), a);
        if (beam >= 0.0f)
            record->setBeamDimmer(beam, 0);
        m_project->applySettings();
        QVERIFY2(near(dimmer(a), expected), qPrintable(QString::number(dimmer(a))));
    }

    // Groups All, A, B, C (A, B and C hold one lamp each, a fourth lamp is
    // only in All), every lamp at 0.6: exclusive full darkens the other
    // groups but never All; on All itself it darkens nothing.
    void mixerExclusive_data()
    {
        QTest::addColumn<int>("exclusiveGroup");
        QTest::addColumn<QList<float>>("levels"); // lamps of A, B, C, All only
        QTest::newRow("full-exclusive on B") << 2 << QList<float>{0, 1, 0, 0.6f};
        QTest::newRow("full-exclusive on All") << 0 << QList<float>{1, 1, 1, 1};
        QTest::newRow("flash-exclusive on C") << -3 << QList<float>{0, 0, 1, 0.6f};
    }
    void mixerExclusive()
    {
        QFETCH(int, exclusiveGroup);
        QFETCH(QList<float>, levels);
        QList<CFixture *> lamps;
        for (int i = 0; i < 4; ++i)
            lamps.append(lamp(1, 1 + 10 * i));
        QList<CFixtureGroup *> groups;
        for (const QString &name : {QStringLiteral("All"), QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
            groups.append(new CFixtureGroup(name));
            m_project->insertFixtureGroup(groups.last(), -1);
        }
        for (int i = 0; i < 4; ++i) {
            groups.at(0)->append(lamps.at(i));
            if (i < 3)
                groups.at(i + 1)->append(lamps.at(i));
            CShow::GetFixtureData(m_project->fixtureData(), lamps.at(i))->setBeamDimmer(0.6f, 0);
        }
        if (exclusiveGroup >= 0)
            groups.at(exclusiveGroup)->setExclusiveFull(true);
        else
            groups.at(-exclusiveGroup)->setExclusiveFlash(true);
        m_project->applySettings();
        for (int i = 0; i < 4; ++i)
            QVERIFY2(near(dimmer(lamps.at(i)), levels.at(i)),
                     qPrintable(QStringLiteral("lamp %1: %2").arg(i).arg(dimmer(lamps.at(i)))));
    }

    // Over the whole cycle the group dimmer acts alike on every tick: it
    // scales what the scenes gave this tick, and a lamp no scene drives
    // stays dark from the first tick on.
    void mixerDimmerOverTicks_data()
    {
        QTest::addColumn<float>("sceneLevel"); // negative: no scene
        QTest::addColumn<int>("expected");
        QTest::newRow("scene at 80 %") << 0.8f << 102; // 0.4 x 255
        QTest::newRow("no scene") << -1.0f << 0;
        QTest::newRow("scene at 100 %") << 1.0f << 127;
    }
    void mixerDimmerOverTicks()
    {
        QFETCH(float, sceneLevel);
        QFETCH(int, expected);
        CDmxFixture *a = lamp(1, 1);
        auto *all = new CFixtureGroup(QStringLiteral("All"));
        all->append(a);
        m_project->insertFixtureGroup(all, -1);
        if (sceneLevel >= 0.0f)
            m_project->startScene(scene({a}, sceneLevel, 2), false);
        all->setDimmer(0.5f);
        for (int n = 1; n <= 10; ++n) {
            tick();
            m_project->CalculateDmx();
            QVERIFY2(std::abs(int(byteAt(0, 0)) - expected) <= 1,
                     qPrintable(QStringLiteral("tick %1: %2").arg(n).arg(byteAt(0, 0))));
        }
    }

    // Blackout set between ticks darkens the group's lamps from the next
    // tick on, and only those; turned off, the scene's level is back.
    void mixerBlackoutNextTick()
    {
        CDmxFixture *a = lamp(1, 1);
        CDmxFixture *b = lamp(1, 10);
        auto *all = new CFixtureGroup(QStringLiteral("All"));
        auto *front = new CFixtureGroup(QStringLiteral("Front"));
        all->append(a);
        all->append(b);
        front->append(a);
        m_project->insertFixtureGroup(all, -1);
        m_project->insertFixtureGroup(front, -1);
        m_project->startScene(scene({a, b}, 1.0f, 2), false);
        tick();
        m_project->CalculateDmx();
        QCOMPARE(int(byteAt(0, 0)), 255);
        front->setBlackout(true);
        tick();
        m_project->CalculateDmx();
        QCOMPARE(int(byteAt(0, 0)), 0);
        QCOMPARE(int(byteAt(0, 9)), 255);
        front->setBlackout(false);
        tick();
        m_project->CalculateDmx();
        QCOMPARE(int(byteAt(0, 0)), 255);
    }

    // The DMX calculation over a patch longer than the walk's look-ahead:
    // fixtures rendered in patch order (where two share channels the later
    // one's bytes stand), unpatched fixtures and fixtures no scene plays left
    // out, and an edit of the patch between two frames shown in the second.
    // Every byte is compared with the records rendered one at a time, in
    // patch order, into zeroed universes.
    void dmxCalculationInPatchOrder_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("spacing"); // channels between addresses; the lamp has 6
        QTest::addColumn<int>("unpatchedEvery"); // 0: none
        QTest::addColumn<int>("unplayedEvery"); // 0: none
        QTest::addColumn<QString>("edit");
        QTest::newRow("apart") << 90 << 6 << 0 << 0 << QString();
        QTest::newRow("sharing channels") << 90 << 2 << 0 << 0 << QString();
        QTest::newRow("some unpatched, some unplayed") << 130 << 3 << 5 << 7 << QString();
        QTest::newRow("one moved over another") << 90 << 6 << 0 << 0 << QStringLiteral("move");
        QTest::newRow("one unpatched") << 90 << 6 << 0 << 0 << QStringLiteral("unpatch");
        QTest::newRow("one deleted") << 90 << 6 << 3 << 0 << QStringLiteral("delete");
        QTest::newRow("one patched") << 90 << 6 << 4 << 0 << QStringLiteral("patch");
    }

    void dmxCalculationInPatchOrder()
    {
        QFETCH(int, count);
        QFETCH(int, spacing);
        QFETCH(int, unpatchedEvery);
        QFETCH(int, unplayedEvery);
        QFETCH(QString, edit);

        // 500 channels a universe, so that no lamp runs past its universe.
        const auto place = [spacing](int n) { return QPoint(1 + n * spacing / 500, 1 + n * spacing % 500); };
        // Added out of address order: the patch sorts them by address, the
        // tables keep the order they came in, and the output follows the
        // patch.
        QVERIFY(count % 7 != 0);
        QVector<CFixture *> lamps(count, nullptr);
        for (int k = 0; k < count; ++k) {
            const int n = k * 7 % count;
            CDmxFixture *fixture = lamp(place(n).x(), place(n).y());
            if (unpatchedEvery && n % unpatchedEvery == 1)
                fixture->setAddress(CDmxAddr());
            lamps[n] = fixture;
        }
        auto *playing = new CSceneLive;
        for (int n = 0; n < count; ++n) {
            CFixture *fixture = lamps.at(n);
            if (unplayedEvery && n % unplayedEvery == 2)
                continue;
            auto *record = new CDmxFixtureData(fixture);
            // Every lamp its own levels, so that an order or a record mixed
            // up shows in the bytes.
            record->setBeamDimmer(float((n * 37) % 256) / 255.0f, -1);
            QVexColor colour;
            colour.setComponent(QVexColor::Red, float(n % 9) / 8.0f);
            colour.setComponent(QVexColor::Blue, float(n % 5) / 4.0f);
            record->setBeamColor(colour, -1);
            playing->fixtureDatas().insert(fixture, record);
        }
        if (!playFirstFrame(playing))
            return;
        // The lamps are lit: a frame of zeros would pass as well.
        QVERIFY(std::any_of(m_project->universeBuffers().buffers.cbegin(), m_project->universeBuffers().buffers.cend(),
                            [](const QByteArray &b) { return b.count('\0') < b.size(); }));

        if (edit.isEmpty())
            return;
        if (edit == QLatin1String("move")) {
            // The last lamp onto the block of lamp 10: its bytes replace them.
            m_project->ChangeAddress(lamps.last(), CDmxAddr(quint16(place(10).y()), quint8(place(10).x())), true);
            QCOMPARE(lamps.last()->addr()->address, quint16(place(10).y()));
        } else if (edit == QLatin1String("unpatch")) {
            lamps.at(20)->setAddress(CDmxAddr());
        } else if (edit == QLatin1String("delete")) {
            CFixture *gone = lamps.at(20);
            QVERIFY(m_project->DeleteFixture(gone));
        } else if (edit == QLatin1String("patch")) {
            // Lamp 1 was left unpatched: it takes the place it would have had.
            QVERIFY(!lamps.at(1)->isPatched());
            lamps.at(1)->setAddress(CDmxAddr(quint16(place(1).y()), quint8(place(1).x())));
        }
        tick();
        compareWithRecordsRenderedOneByOne("edited");
    }

    // A setting of a playing spot changed between two frames shows in the
    // very next frame, as in a frame rendered from the fixture as it stands.
    void spotSettingsChangedWhilePlaying_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("pan inverted") << QStringLiteral("invertPan");
        QTest::newRow("tilt inverted") << QStringLiteral("invertTilt");
        QTest::newRow("pan and tilt swapped") << QStringLiteral("swap");
        QTest::newRow("pan range") << QStringLiteral("panRange");
        QTest::newRow("tilt range") << QStringLiteral("tiltRange");
        QTest::newRow("dimmer range") << QStringLiteral("dimmerRange");
        QTest::newRow("properties") << QStringLiteral("properties");
        QTest::newRow("address") << QStringLiteral("address");
    }

    void spotSettingsChangedWhilePlaying()
    {
        QFETCH(QString, edit);
        QList<CFixture *> spots;
        for (int n = 0; n < 30; ++n)
            spots.append(lamp(1 + n / 20, 1 + n % 20 * 20, new CDmxFixture(m_spot.get())));
        auto *playing = new CSceneLive;
        for (int n = 0; n < spots.size(); ++n) {
            auto *record = new CDmxFixtureData(spots.at(n));
            record->setBeamDimmer(0.5f + float(n) / 100.0f, -1);
            record->setBeamPan(0.2 + double(n) / 100.0, -1);
            record->setBeamTilt(0.7 - double(n) / 100.0, -1);
            playing->fixtureDatas().insert(spots.at(n), record);
        }
        if (!playFirstFrame(playing))
            return;
        const QVector<QByteArray> before = m_project->universeBuffers().buffers;

        CFixture *spot = spots.at(7);
        if (edit == QLatin1String("invertPan")) {
            spot->setInvertPan(true);
        } else if (edit == QLatin1String("invertTilt")) {
            spot->setInvertTilt(true);
        } else if (edit == QLatin1String("swap")) {
            spot->setSwapPanTilt(true);
        } else if (edit == QLatin1String("panRange")) {
            spot->setMinPan(0.25f);
            spot->setMaxPan(0.5f);
        } else if (edit == QLatin1String("tiltRange")) {
            spot->setMinTilt(0.1f);
            spot->setMaxTilt(0.3f);
        } else if (edit == QLatin1String("dimmerRange")) {
            spot->setMinDimmer(0.2f);
            spot->setMaxDimmer(0.6f);
        } else if (edit == QLatin1String("properties")) {
            SFixtureProperties p = spot->properties();
            p.invertPan = true;
            p.invertTilt = true;
            spot->setProperties(p);
        } else if (edit == QLatin1String("address")) {
            spot->setAddress(CDmxAddr(quint16(401), quint8(2)));
        }
        tick();
        compareWithRecordsRenderedOneByOne("edited");
        // The edit shows in the bytes, or the row would pass unedited.
        QVERIFY(m_project->universeBuffers().buffers != before);
    }

    // The frontmost group is applied last: blackout on group 1 beats full on
    // group 3 for a lamp in both. Flash gives white, open and iris 1; strobe
    // sets the strobe state and the strobe preset at the strobe speed.
    void mixerSwitches()
    {
        CDmxFixture *a = lamp(1, 1);
        CDmxFixture *b = lamp(1, 10);
        auto *all = new CFixtureGroup(QStringLiteral("All"));
        auto *front = new CFixtureGroup(QStringLiteral("1"));
        auto *middle = new CFixtureGroup(QStringLiteral("2"));
        auto *back = new CFixtureGroup(QStringLiteral("3"));
        for (CFixtureGroup *g : {all, front, middle, back})
            m_project->insertFixtureGroup(g, -1);
        front->append(a);
        back->append(a);
        front->setBlackout(true);
        back->setFull(true);
        middle->append(b);
        middle->setFlash(true);
        m_project->applySettings();
        QCOMPARE(dimmer(a), 0.0f);
        const SBeamState &flashed = m_project->fixtureData().value(b)->beamState(0);
        QCOMPARE(flashed.dimmer, 1.0f);
        QCOMPARE(flashed.shutter, int(SBeamState::ShutterOpen));
        QCOMPARE(flashed.iris, 1.0f);
        QCOMPARE(flashed.color.component(QVexColor::Red), 1.0f);
        QCOMPARE(flashed.color.component(QVexColor::Green), 1.0f);
        QCOMPARE(flashed.color.component(QVexColor::Blue), 1.0f);

        middle->setFlash(false);
        middle->setStrobe(true);
        middle->setStrobeFrequency(0.25f);
        m_project->applySettings();
        const CDmxFixtureData *strobing = m_project->fixtureData().value(b);
        QCOMPARE(strobing->beamState(0).shutter, int(SBeamState::ShutterStrobe));
        const SChannelValue &shutter = strobing->channelValueAt(4);
        QVERIFY(shutter.preset);
        QCOMPARE(shutter.preset->type(), int(CFPXPreset::Strobe));
        QCOMPARE(shutter.level, 0.25f);
    }

    // The whole tick: two beats between ticks are one pulse, seen by one
    // tick; so is a GO pulse.
    void beatsBecomeOnePulse()
    {
        std::unique_ptr<BpmManager> bpm(BpmManager::create());
        std::atomic<quint8> beat{0}, go{0}, audio{0};
        Zentrova5::TickServices services;
        services.tempo = bpm.get();
        services.beatPulse = &beat;
        services.goPulse = &go;
        services.audioPeakPulse = &audio;

        auto *s = new CSceneLive;
        auto *probe = new ProbeRack(s, CRackForScene::KindColor);
        s->insertRack(probe, -1);
        s->releaseSettings().releaseMode = SceneReleaseSettings::Off;
        m_project->addScene(m_bank, s);
        m_project->startScene(s, false);
        m_now += 40;
        Zentrova5::runTick(*m_project, services);
        const int first = probe->beats.size();

        bpm->onBeat();
        bpm->onBeat();
        go.store(1);
        for (int k = 0; k < 2; ++k) {
            m_now += 40;
            Zentrova5::runTick(*m_project, services);
        }
        QCOMPARE(probe->beats.mid(first), (QList<bool>{true, false}));
        QCOMPARE(probe->gos.mid(first), (QList<bool>{true, false}));
        QCOMPARE(bpm->beatCount(), 0);
        QCOMPARE(int(beat.load()), 0);
        QCOMPARE(int(go.load()), 0);
        QVERIFY(!m_project->beatPulse());
    }

    // Devices and link around the tick.
    void outputs_data()
    {
        QTest::addColumn<bool>("visualizer");
        QTest::newRow("visualizer present") << true;
        QTest::newRow("visualizer absent") << false;
    }
    void outputs()
    {
        QFETCH(bool, visualizer);
        CDeviceList devices;
        HardwareOutputManager *manager = HardwareOutputManager::instance();
        manager->setDeviceList(&devices);
        manager->onEndEnumeration();
        RVK_Device *device = libRVH()->plugDevice(deviceSpec(visualizer ? 701 : 702, 3));
        libRVH()->flush();
        manager->openDevice(device);
        RVK_DmxPort *onTwo = device->getDmxInterface()->getPort(0);
        RVK_DmxPort *onThirtyNine = device->getDmxInterface()->getPort(1);
        RVK_DmxPort *onFortyFour = device->getDmxInterface()->getPort(2);
        manager->setOutputPortUniverse(onTwo, 2);
        manager->setOutputPortUniverse(onThirtyNine, 39);
        manager->setOutputPortUniverse(onFortyFour, 44);

        CZov3E2 link(7, QStringLiteral("Zentrova"), QStringLiteral("ZENTROVA"));
        QVERIFY(link.dmxData());
        link.setPresence(visualizer, true);

        // 45 universes, a half-lit lamp at the start of universes 3, 40 and 45.
        m_project->SetUniverseCount(45);
        QList<CFixture *> lamps{lamp(3, 1), lamp(40, 1), lamp(45, 1)};
        m_project->startScene(scene(lamps, 0.5f, 2), false);

        CDmxLevelsOverride levels;
        levels.universe = 2;
        levels.values[10] = 200;
        levels.active = true;
        Zentrova5::TickServices services;
        services.output = manager;
        services.link = &link;
        services.levels = &levels;
        m_now += 40;
        Zentrova5::runTick(*m_project, services);

        QCOMPARE(onTwo->sentFrames(), quint64(1));
        const QByteArray two = onTwo->getOutputBuffer()->toByteArray();
        QCOMPARE(int(quint8(two.at(10))), 200);
        QVERIFY(quint8(two.at(0)) == 127 || quint8(two.at(0)) == 128);
        QCOMPARE(int(quint8(two.at(11))), 0);
        QVERIFY(quint8(onThirtyNine->getOutputBuffer()->toByteArray().at(0)) >= 127);
        QVERIFY(quint8(onFortyFour->getOutputBuffer()->toByteArray().at(0)) >= 127);

        QByteArray published(int(zov3e2::kLevelBytes), '\0');
        quint32 mark = 0;
        QVERIFY(link.dmxData()->copyTo(reinterpret_cast<quint8 *>(published.data()), published.size(), &mark));
        if (visualizer) {
            QCOMPARE(mark, quint32(40 * 512));
            QCOMPARE(int(quint8(published.at(2 * 512 + 10))), 200);
            QVERIFY(quint8(published.at(39 * 512)) >= 127);
        } else {
            QCOMPARE(mark, quint32(0));
        }

        // Hidden window: the computed value comes back on the next tick; an
        // override naming a universe the project lacks is ignored.
        levels.active = false;
        m_now += 40;
        Zentrova5::runTick(*m_project, services);
        QCOMPARE(int(quint8(onTwo->getOutputBuffer()->toByteArray().at(10))), 0);
        levels.active = true;
        levels.universe = 45;
        m_now += 40;
        Zentrova5::runTick(*m_project, services);
        QCOMPARE(onTwo->sentFrames(), quint64(3));

        manager->setUniverseBuffers(nullptr);
        delete manager;
    }

    // The frames are held to their place in the period once they are
    // whole and before any of them leaves; with nothing to send, not at all.
    void paceBeforeTheFramesLeave_data()
    {
        QTest::addColumn<bool>("device");
        QTest::addColumn<bool>("visualizer");
        QTest::addColumn<int>("paces");
        QTest::newRow("device and visualizer") << true << true << 1;
        QTest::newRow("device") << true << false << 1;
        QTest::newRow("visualizer") << false << true << 1;
        QTest::newRow("nothing to send") << false << false << 0;
    }
    void paceBeforeTheFramesLeave()
    {
        QFETCH(bool, device);
        QFETCH(bool, visualizer);
        QFETCH(int, paces);
        CDeviceList devices;
        HardwareOutputManager *manager = nullptr;
        static RVK_DmxPort *port;
        port = nullptr;
        if (device) {
            manager = HardwareOutputManager::instance();
            manager->setDeviceList(&devices);
            manager->onEndEnumeration();
            RVK_Device *plugged = libRVH()->plugDevice(deviceSpec(visualizer ? 704 : 705, 1));
            libRVH()->flush();
            manager->openDevice(plugged);
            port = plugged->getDmxInterface()->getPort(0);
            manager->setOutputPortUniverse(port, 0);
        }
        static CZov3E2 *link;
        CZov3E2 own(7, QStringLiteral("Zentrova"), QStringLiteral("ZENTROVA"));
        own.setPresence(visualizer, true);
        link = &own;
        m_project->startScene(scene({lamp(1, 1)}, 1.0f, 2), false);

        static int paced;
        static bool sentBefore;
        paced = 0;
        sentBefore = false;
        Zentrova5::TickServices services;
        services.output = manager;
        services.link = &own;
        services.pace = [] {
            ++paced;
            quint8 first = 0;
            quint32 mark = 0;
            link->dmxData()->copyTo(&first, 1, &mark);
            sentBefore = (port && port->sentFrames() != 0) || mark != 0;
        };
        m_now += 40;
        Zentrova5::runTick(*m_project, services);
        QCOMPARE(paced, paces);
        QVERIFY(!sentBefore);
        if (port)
            QCOMPARE(port->sentFrames(), quint64(1));
        quint8 first = 0;
        quint32 mark = 0;
        QVERIFY(own.dmxData()->copyTo(&first, 1, &mark));
        QCOMPARE(int(first), visualizer ? 255 : 0);

        if (manager) {
            manager->setUniverseBuffers(nullptr);
            delete manager;
        }
    }

    // The scheduler's callback ticks the current project with the services
    // of the installed engine side, which needs no application object and
    // no window; without one installed, or once it is gone, the callback
    // does nothing.
    void processTaskTicksThroughTheInstalledEngine()
    {
        class Engine : public Zentrova5Engine
        {
        public:
            TickServices tickServices() override
            {
                ++asked;
                TickServices services;
                services.goPulse = &goPulse;
                services.activity = &engineActivity;
                return services;
            }
            CZov3E2 *visualizerLink() const override { return nullptr; }
            int asked = 0;
        };
        CFixture *lit = lamp(1, 1);
        m_project->startScene(scene({lit}, 1.0f, 2), false);
        QCOMPARE(Zentrova5Engine::instance(), nullptr);
        const float before = dimmer(lit);
        m_now += 40;
        Zentrova5Engine::processTask();
        QCOMPARE(dimmer(lit), before);
        QVERIFY(before != 1.0f);
        {
            Engine engine;
            QCOMPARE(Zentrova5Engine::instance(), &engine);
            engine.goPulse = 1;
            m_now += 40;
            Zentrova5Engine::processTask();
            QCOMPARE(engine.asked, 1);
            QCOMPARE(int(engine.goPulse), 0);
            QCOMPARE(engine.engineActivity.ticks(), quint64(1));
            QCOMPARE(dimmer(lit), 1.0f);
            QCOMPARE(byteAt(0, 0), quint8(255));
        }
        QCOMPARE(Zentrova5Engine::instance(), nullptr);
    }

    // An exception inside the DMX calculation ends the tick: nothing is
    // sent, nothing published; the next tick works as usual.
    void failingTickSendsNothing()
    {
        CDeviceList devices;
        HardwareOutputManager *manager = HardwareOutputManager::instance();
        manager->setDeviceList(&devices);
        manager->onEndEnumeration();
        RVK_Device *device = libRVH()->plugDevice(deviceSpec(703, 1));
        libRVH()->flush();
        manager->openDevice(device);
        RVK_DmxPort *port = device->getDmxInterface()->getPort(0);
        manager->setOutputPortUniverse(port, 0);
        CZov3E2 link(7, QStringLiteral("Zentrova"), QStringLiteral("ZENTROVA"));
        link.setPresence(true, true);

        auto *failing = new FailingLamp(m_profile.get());
        lamp(1, 1, failing);
        m_project->startScene(scene({failing}, 1.0f, 2), false);
        Zentrova5::TickServices services;
        services.output = manager;
        services.link = &link;

        failing->failing = true;
        m_now += 40;
        Zentrova5::runTick(*m_project, services);
        QCOMPARE(port->sentFrames(), quint64(0));
        quint8 first = 0;
        quint32 mark = 0;
        QVERIFY(link.dmxData()->copyTo(&first, 1, &mark));
        QCOMPARE(mark, quint32(0));

        failing->failing = false;
        m_now += 40;
        Zentrova5::runTick(*m_project, services);
        QCOMPARE(port->sentFrames(), quint64(1));
        QCOMPARE(int(quint8(port->getOutputBuffer()->toByteArray().at(0))), 255);
        QVERIFY(link.dmxData()->copyTo(&first, 1, &mark));
        QCOMPARE(int(first), 255);

        manager->setUniverseBuffers(nullptr);
        delete manager;
    }

    // The patch as the visualizer gets it: patched fixtures only, in patch
    // order, with the zero-based absolute channel (universe 2 address 5 is
    // 512 + 4) and the mode number, 0 for numbers from 128 on.
    void patchToVisualizer_data()
    {
        QTest::addColumn<int>("modeNumber");
        QTest::addColumn<int>("published");
        QTest::newRow("mode 3") << 3 << 3;
        QTest::newRow("mode 130") << 130 << 0;
    }
    void patchToVisualizer()
    {
        QFETCH(int, modeNumber);
        QFETCH(int, published);
        CZov3E2 link(7, QStringLiteral("Zentrova"), QStringLiteral("ZENTROVA"));
        CDmxFixture *a = lamp(2, 5);
        a->setPosition(QPoint(100, 50));
        CDmxFixture *b = lamp(1, 1);
        b->setPosition(QPoint(-20, 7));
        auto *loose = new CDmxFixture(m_profile.get());
        m_project->AddFixture(loose);
        CFPXMode *mode = m_profile->modeAt();
        QVERIFY(mode);
        const int before = mode->index();
        mode->setIndex(modeNumber);

        QVERIFY(Zentrova5::sendPatchToVisualizer(&link));
        mode->setIndex(before);
        QCOMPARE(link.fixtures()->count(), 2);
        const zov3e2::SFixtureEntry *entries = link.fixtures()->entries();
        QCOMPARE(entries[0].dmxAddress, 0);
        QCOMPARE(entries[0].x, -20);
        QCOMPARE(entries[0].y, 7);
        QCOMPARE(entries[1].dmxAddress, 516);
        QCOMPARE(entries[1].x, 100);
        QCOMPARE(entries[1].mode, published);
        QCOMPARE(entries[1].profilePath.text(), profileLibraryPath() + m_profile->path());

        Zentrova5::sendFixturePositionsToVisualizer(&link);
        QCOMPARE(link.fixturesPos()->count(), 2);
        const zov3e2::SFixturePosEntry *positions = link.fixturesPos()->entries();
        QCOMPARE(positions[1].x, 100);
        QCOMPARE(positions[1].beamCount, 1u);
    }

    // Without a project the callback does nothing.
    void noProjectNoTick()
    {
        delete m_project;
        m_project = nullptr;
        QVERIFY(!CShow::instance());
        Zentrova5::processTask();
    }
};

ZEN_TEST_MAIN(tst_EngineCycle)
#include "tst_EngineCycle.moc"
