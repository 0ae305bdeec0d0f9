// The idle tick: with nothing playing and nothing changed the tick sends the
// frame the universes hold again, without merging or rendering; any change
// that makes the frame, made the way the program makes it (an edit under
// the engine lock, a group mixer without it), brings a whole computation
// back, and the frame after it is the one a whole computation makes. A rig
// of six small lamps (dimmer, RGB, shutter with strobe, iris) on two
// universes with three fixture groups; time comes from a test clock.
#include <QtTest>

#include "CDeviceList.h"
#include "CEngineActivity.h"
#include "CDmxFixture.h"
#include "CDmxFixtureData.h"
#include "CDmxLevelsOverride.h"
#include "CFPXChannel.h"
#include "CFPXFixture.h"
#include "CFPXPreset.h"
#include "CFixtureBeam.h"
#include "CFixtureBeamSelections.h"
#include "CFixtureGroup.h"
#include "CRackForSceneWithEffectChaser.h"
#include "CRackForSceneWithSteps.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "CStep.h"
#include "CZentrova5Project.h"
#include "EffectCatalogue.h"
#include "HardwareOutputManager.h"
#include "PatchGeneration.h"
#include "QGlobalIni.h"
#include "QTimerLocker.h"
#include "QtVexCore.h"
#include "QtVexCoreBuilder.h"
#include "RVK_Simulator.h"
#include "VexGlobals.h"
#include "Zentrova5.h"
#include "ZenTestMain.h"

#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Chaser #1 of the effect catalogue.
constexpr int kChaserOne = 321;

QString dataPath(const QString &name)
{
    return QFileInfo(QStringLiteral(ZEN_TEST_DATA "/") + name).absoluteFilePath();
}

// A lamp that fails when the DMX calculation reads the patch.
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

enum Edit {
    NoEdit,
    LockOnly,
    GroupDimmer,
    GroupHue,
    HueReset,
    GroupBlackout,
    GroupFull,
    GroupFlash,
    StrobeSpeed,
    JoinGroup,
    LeaveGroup,
    NewGroup,
    RemoveGroup,
    GroupOrder,
    MoveFixture,
    UnpatchFixture,
    AddFixture,
    DeleteFixture,
    DimmerRange,
    LiveEditRecord,
    LiveEditInPlace,
    SetupPageData,
    SetupPageScene,
    StartScene,
    EditedScene,
};

// What changes in the patch beneath a scene whose first merge is kept.
enum PatchChange {
    PatchLampAdded,
    PatchLampRemoved,
    PatchLampReaddressed,
    PatchProfileReplaced,
    PatchChannelCountChanged,
    PatchRecordRefitted,
};

// What changes between two ticks of playing scenes that hold still.
enum SteadyEdit {
    SteadyNothing,
    SteadyLockOnly,
    SteadyStepValue,
    SteadySceneDimmer,
    SteadyGroupDimmer,
    SteadyGroupBlackout,
    SteadyLampAddedToStep,
    SteadyLampMoved,
    SteadySceneStopped,
};

// A layer whose values follow the scene's clock, as an effect's do: lamp 5
// dims along each second of the scene's position.
class ClockRack : public CRackForScene
{
public:
    ClockRack(CSceneLive *scene, CFixture *lamp) : CRackForScene(scene), m_lamp(lamp) {}

    QString typeText() const override { return QStringLiteral("CLOCK"); }
    VEXTime duration() const override { return VEXTime::fromMSecs(100000); }
    void setDuration(const VEXTime &) override {}
    void render(FixtureDataHash &output, qint64 positionMs, float) override
    {
        CDmxFixtureData *record = output.value(m_lamp);
        if (!record) {
            record = new CDmxFixtureData(m_lamp);
            output.insert(m_lamp, record);
        }
        record->setBeamDimmer(float(positionMs % 1000) / 1000.0f, -1);
    }
    int type() const override { return KindChaser; }
    CRackForScene *clone(CSceneLive *owner) const override { return new ClockRack(owner, m_lamp); }

private:
    CFixture *m_lamp;
};

} // namespace

class tst_EngineIdleFrame : public QObject
{
    Q_OBJECT

    qint64 m_now = 20000000;
    QTemporaryDir m_dir;
    std::unique_ptr<CFPXFixture> m_profile;
    CZentrova5Project *m_project = nullptr;
    CSceneBank *m_bank = nullptr;
    QList<FailingLamp *> m_lamps;
    CFixtureGroup *m_all = nullptr;
    CFixtureGroup *m_front = nullptr;
    CFixtureGroup *m_back = nullptr;
    CSceneLive *m_warm = nullptr;
    // What an edit took out of the project and the project no longer frees.
    std::vector<std::unique_ptr<CFixture>> m_removedFixtures;
    std::vector<std::unique_ptr<CFixtureGroup>> m_removedGroups;
    // Profiles a test put its fixtures on, freed after the project.
    std::vector<std::unique_ptr<CFPXFixture>> m_otherProfiles;
    Zentrova5::TickServices m_services;

    // Tells a computed tick from one that sent its frame again.
    quint64 calculations() const { return m_project->dmxCalculations(); }

    FailingLamp *lamp(int universe, int address)
    {
        auto *fixture = new FailingLamp(m_profile.get());
        fixture->setAddress(CDmxAddr(quint16(address), quint8(universe)));
        m_project->AddFixture(fixture);
        return fixture;
    }

    CDmxFixtureData *dimmerRecord(CFixture *fixture, float dimmer)
    {
        auto *record = new CDmxFixtureData(fixture);
        record->setBeamDimmer(dimmer, -1);
        return record;
    }

    void tick()
    {
        m_now += 40;
        Zentrova5::runTick(*m_project, m_services);
    }

    // The first two universes, where the lamps are.
    QByteArray frame() const
    {
        const CDmxBufferSet &universes = m_project->universeBuffers();
        return universes.buffers.at(0) + universes.buffers.at(1);
    }

    // The frame a whole computation makes of the project as it stands.
    QByteArray computedFrame()
    {
        m_project->computeScenes();
        m_project->CalculateDmx();
        return frame();
    }

    void applyEdit(Edit edit)
    {
        switch (edit) {
        case NoEdit:
            return;
        // The screens set the mixers without the lock.
        case GroupDimmer:
            m_all->setDimmer(0.3f);
            return;
        case GroupHue:
            m_front->setHue(0.1f);
            return;
        case HueReset:
            m_front->setHue(-1.0f);
            m_front->setSaturation(-1.0f);
            return;
        case GroupBlackout:
            m_front->setBlackout(true);
            return;
        case GroupFull:
            m_back->setFull(true);
            return;
        case GroupFlash:
            m_back->setFlash(true);
            return;
        case StrobeSpeed:
            m_back->setStrobeFrequency(0.75f);
            return;
        default:
            break;
        }
        // Everything else changes the model under the engine lock, as the
        // undo commands, the triggers and the file procedures do.
        QTimerLocker lock("tst_EngineIdleFrame::applyEdit");
        switch (edit) {
        case JoinGroup:
            m_front->append(m_lamps.at(2));
            break;
        case LeaveGroup:
            m_front->removeOne(m_lamps.at(0));
            break;
        case NewGroup: {
            auto *group = new CFixtureGroup(QStringLiteral("Dark"));
            group->append(m_lamps.at(3));
            group->setBlackout(true);
            m_project->insertFixtureGroup(group, -1);
            break;
        }
        case RemoveGroup:
            m_removedGroups.emplace_back(m_front);
            m_project->removeFixtureGroupAt(m_project->fixtureGroupIndex(m_front));
            m_front = nullptr;
            break;
        case GroupOrder:
            // The frontmost group is applied last: lamp 1 takes the other hue.
            m_project->moveFixtureGroup(m_project->fixtureGroupIndex(m_front), m_project->fixtureGroupIndex(m_back));
            break;
        case MoveFixture:
            m_project->ChangeAddress(m_lamps.at(1), CDmxAddr(31, 1), true);
            break;
        case UnpatchFixture:
            m_lamps.at(4)->setAddress(CDmxAddr(0, 2));
            break;
        case AddFixture:
            // Back strobes: even a lamp nothing else drives shows it.
            m_back->append(lamp(2, 13));
            break;
        case DeleteFixture:
            m_all->removeOne(m_lamps.at(5));
            m_back->removeOne(m_lamps.at(5));
            m_project->DeleteFixture(m_lamps.at(5));
            m_removedFixtures.emplace_back(m_lamps.at(5));
            break;
        case DimmerRange:
            m_lamps.at(0)->setMaxDimmer(0.5f);
            break;
        case LiveEditRecord:
            m_project->liveEditData().insert(m_lamps.at(5), dimmerRecord(m_lamps.at(5), 0.2f));
            break;
        case LiveEditInPlace:
            m_project->liveEditData().value(m_lamps.at(0))->setBeamDimmer(0.9f, -1);
            break;
        case SetupPageData:
            m_project->editState().activePage = CEngineEditState::SetupPage;
            m_project->setupPageData().insert(m_lamps.at(2), dimmerRecord(m_lamps.at(2), 0.2f));
            break;
        case SetupPageScene: {
            m_project->editState().activePage = CEngineEditState::SetupPage;
            auto *scene = new CSceneLive;
            scene->fixtureDatas().insert(m_lamps.at(2), dimmerRecord(m_lamps.at(2), 0.3f));
            m_project->setupPageScenes().append(scene);
            break;
        }
        case StartScene:
            m_project->startScene(m_warm, false);
            break;
        case EditedScene: {
            CEngineEditState &state = m_project->editState();
            state.editMode = true;
            state.editedScene = m_warm;
            state.activePage = CEngineEditState::ControlPage;
            break;
        }
        default:
            break;
        }
    }

    // Lamps 2 and 3 stepping between 0.2 and 0.9: each step held for the
    // wait, then faded into the other over 200 ms.
    CSceneLive *stepsScene(int waitMs)
    {
        auto *scene = new CSceneLive;
        auto *rack = new CRackForSceneWithSteps(scene);
        for (float level : {0.2f, 0.9f}) {
            auto *step = new CStep(scene);
            step->setWaitTime(VEXTime::fromMSecs(waitMs));
            step->setFadeTime(VEXTime::fromMSecs(200));
            for (int i : {2, 3})
                step->editFixtureDatas().insert(m_lamps.at(i), dimmerRecord(m_lamps.at(i), level));
            rack->addStep(step, -1);
        }
        scene->insertRack(rack, -1);
        scene->setLtpPriority(4);
        scene->releaseSettings().releaseMode = SceneReleaseSettings::Off;
        m_project->addScene(m_bank, scene);
        return scene;
    }

    // Chaser #1 on the dimmers of lamps 0-3 over 1.6 s: each of its steps
    // holds for several ticks.
    CSceneLive *chaserScene()
    {
        auto *scene = new CSceneLive;
        auto *rack = new CRackForSceneWithEffectChaser(scene);
        QList<CFixtureBeam *> beams;
        for (int i = 0; i < 4; ++i)
            beams.append(m_lamps.at(i)->beams().first());
        rack->setSelections(CFixtureBeamSelections(beams));
        rack->setEffect(QSharedPointer<CEffect>(effectCatalogue().createEffect(kChaserOne)));
        rack->addFeature(CFPXPreset::dimmerPreset(), {});
        rack->setDuration(VEXTime::fromMSecs(1600));
        scene->insertRack(rack, -1);
        scene->setLtpPriority(4);
        scene->releaseSettings().releaseMode = SceneReleaseSettings::Off;
        m_project->addScene(m_bank, scene);
        return scene;
    }

    // A change between two ticks of the held steps scene (lamps 2 and 3),
    // made the way the program makes it.
    void applySteadyEdit(CSceneLive *steps, SteadyEdit edit)
    {
        if (edit == SteadyGroupDimmer) {
            m_all->setDimmer(0.9f);
            return;
        }
        if (edit == SteadyGroupBlackout) {
            m_front->setBlackout(true);
            return;
        }
        if (edit == SteadyNothing)
            return;
        QTimerLocker lock("tst_EngineIdleFrame::applySteadyEdit");
        auto *rack = static_cast<CRackForSceneWithSteps *>(steps->racks().first());
        switch (edit) {
        case SteadyStepValue:
            rack->step(0)->editFixtureDatas().value(m_lamps.at(2))->setBeamDimmer(0.5f, -1);
            break;
        case SteadySceneDimmer:
            steps->liveSettings().setDimmer(0.5f);
            break;
        case SteadyLampAddedToStep:
            // Lamp 4 goes from the live-edit level to the step's.
            rack->step(0)->editFixtureDatas().insert(m_lamps.at(4), dimmerRecord(m_lamps.at(4), 0.9f));
            break;
        case SteadyLampMoved:
            m_project->ChangeAddress(m_lamps.at(2), CDmxAddr(31, 1), true);
            break;
        case SteadySceneStopped:
            m_project->stopScene(steps, false);
            break;
        default:
            break;
        }
    }

    // The steps scene held (lamps 2 and 3) below a scene that follows its
    // clock (lamp 5), both playing, four ticks on: the held scene's merge
    // is the tick's first and has been kept.
    CSceneLive *heldBeneathAClockedScene()
    {
        CSceneLive *steps = stepsScene(60000);
        auto *clocked = new CSceneLive;
        clocked->insertRack(new ClockRack(clocked, m_lamps.at(5)), -1);
        clocked->releaseSettings().releaseMode = SceneReleaseSettings::Off;
        m_project->addScene(m_bank, clocked);
        {
            QTimerLocker lock("tst_EngineIdleFrame::heldBeneathAClockedScene");
            // Below the live-edit level: its merge is the tick's first.
            steps->setLtpPriority(0);
            m_project->startScene(steps, false);
            m_project->startScene(clocked, false);
        }
        for (int k = 0; k < 4; ++k)
            tick();
        return steps;
    }

    void startSteadyScenes(CSceneLive *held)
    {
        QTimerLocker lock("tst_EngineIdleFrame::startSteadyScenes");
        m_project->startScene(m_warm, false);
        m_project->startScene(held, false);
    }

    // The frames of 40 ticks of the warm scene with a scene that holds
    // still for a while (a steps scene, each step held 400 ms and faded
    // 200 ms, or the chaser), and how many of those ticks were computed.
    // `whole` has the held scene render its table afresh and the frame
    // computed whole after every tick, which nothing can keep.
    QVector<QByteArray> heldRun(bool chaser, bool whole, int *computedTicks)
    {
        CSceneLive *held = chaser ? chaserScene() : stepsScene(400);
        startSteadyScenes(held);
        QVector<QByteArray> frames;
        *computedTicks = 0;
        for (int k = 0; k < 40; ++k) {
            const quint64 checks = calculations();
            tick();
            if (calculations() != checks)
                ++*computedTicks;
            if (whole)
                held->invalidateOutput();
            frames.append(whole ? computedFrame() : frame());
        }
        return frames;
    }

    // The tick after an edit: computed or not, the frame changed or not, and
    // what a whole computation makes; from then on the frame stands, and
    // where the edit left the project idle or steady it is sent again
    // without computing.
    void checkTickAfterEdit(const QByteArray &before, bool changesFrame, bool computed, bool keptAfter = true)
    {
        quint64 checks = calculations();
        tick();
        const QByteArray sent = frame();
        QCOMPARE(calculations() != checks, computed);
        QCOMPARE(sent != before, changesFrame);

        const QByteArray whole = computedFrame();
        QCOMPARE(sent, whole);
        tick();
        QCOMPARE(frame(), whole);
        checks = calculations();
        tick();
        QCOMPARE(frame(), whole);
        QCOMPARE(calculations() == checks, keptAfter);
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
    }

    // Lamps 0-3 on universe 1, 4 and 5 on universe 2, 6 channels apart.
    // All (every lamp) dims to half, Front (lamps 0 and 1) tints, Back
    // (lamps 1, 4 and 5) tints otherwise and strobes; live-edit records
    // hold lamps 0-4 at 0.6. The scene "Warm" (lamps 0-3 at 0.8, above the
    // live-edit level) is not playing.
    void init()
    {
        m_project = new CZentrova5Project(false);
        m_project->setParallelScenes(false);
        m_bank = new CSceneBank;
        m_project->appendBank(m_bank);
        m_lamps.clear();
        for (int i = 0; i < 6; ++i)
            m_lamps.append(lamp(i < 4 ? 1 : 2, 1 + 6 * (i % 4)));

        m_all = new CFixtureGroup(QStringLiteral("All"));
        m_front = new CFixtureGroup(QStringLiteral("Front"));
        m_back = new CFixtureGroup(QStringLiteral("Back"));
        for (CFixtureGroup *group : {m_all, m_front, m_back})
            m_project->insertFixtureGroup(group, -1);
        for (FailingLamp *l : qAsConst(m_lamps))
            m_all->append(l);
        m_all->setDimmer(0.5f);
        m_front->append(m_lamps.at(0));
        m_front->append(m_lamps.at(1));
        m_front->setHue(0.6f);
        for (int i : {1, 4, 5})
            m_back->append(m_lamps.at(i));
        m_back->setHue(0.3f);
        m_back->setStrobe(true);
        m_back->setStrobeFrequency(0.25f);
        for (int i = 0; i < 5; ++i)
            m_project->liveEditData().insert(m_lamps.at(i), dimmerRecord(m_lamps.at(i), 0.6f));

        m_warm = new CSceneLive;
        for (int i = 0; i < 4; ++i)
            m_warm->fixtureDatas().insert(m_lamps.at(i), dimmerRecord(m_lamps.at(i), 0.8f));
        m_warm->setLtpPriority(4);
        m_warm->releaseSettings().releaseMode = SceneReleaseSettings::Off;
        m_project->addScene(m_bank, m_warm);

        m_services = Zentrova5::TickServices();
        // Whatever time passed before this test is used up here.
        m_project->computeScenes();
    }

    void cleanup()
    {
        delete m_project;
        m_project = nullptr;
        m_removedFixtures.clear();
        m_removedGroups.clear();
        m_otherProfiles.clear();
        CDmxLevelsOverride::instance() = CDmxLevelsOverride();
    }

    void cleanupTestCase()
    {
        m_profile.reset();
        CSceneLive::setClock(nullptr);
        QGlobalIni::setFilePath(QString());
    }

    // The tick after a computed idle one renders nothing and leaves the
    // frame as it was; the device still gets it every tick.
    void idleTickSendsTheFrameAgain()
    {
        CDeviceList devices;
        HardwareOutputManager *manager = HardwareOutputManager::instance();
        manager->setDeviceList(&devices);
        manager->onEndEnumeration();
        RVK_SimulatedDeviceSpec spec;
        spec.serial = 901;
        spec.name = QStringLiteral("Sim 901");
        spec.model = 9;
        spec.dmxPorts = 1;
        RVK_Device *device = libRVH()->plugDevice(spec);
        libRVH()->flush();
        manager->openDevice(device);
        RVK_DmxPort *port = device->getDmxInterface()->getPort(0);
        manager->setOutputPortUniverse(port, 0);
        m_services.output = manager;

        tick();
        const QByteArray first = frame();
        QVERIFY(first != QByteArray(first.size(), '\0'));
        const quint64 checks = calculations();
        for (int k = 0; k < 3; ++k)
            tick();
        QCOMPARE(calculations(), checks);
        QCOMPARE(frame(), first);
        QCOMPARE(port->sentFrames(), quint64(4));
        QCOMPARE(port->getOutputBuffer()->toByteArray(), first.left(512));

        manager->setUniverseBuffers(nullptr);
        delete manager;
    }

    // Each change made between two ticks of an idle project: the tick after
    // it computes the frame whole, and sends what a whole computation makes;
    // the frame stands from then on.
    void editsBetweenIdleTicks_data()
    {
        QTest::addColumn<int>("edit");
        QTest::addColumn<bool>("changesFrame");
        QTest::addColumn<bool>("computed");
        QTest::newRow("nothing") << int(NoEdit) << false << false;
        QTest::newRow("the lock taken, nothing changed") << int(LockOnly) << false << true;
        QTest::newRow("group dimmer, no lock") << int(GroupDimmer) << true << true;
        QTest::newRow("group hue, no lock") << int(GroupHue) << true << true;
        QTest::newRow("hue and saturation reset, no lock") << int(HueReset) << true << true;
        QTest::newRow("group blackout, no lock") << int(GroupBlackout) << true << true;
        QTest::newRow("group full, no lock") << int(GroupFull) << true << true;
        QTest::newRow("group flash, no lock") << int(GroupFlash) << true << true;
        QTest::newRow("strobe speed, no lock") << int(StrobeSpeed) << true << true;
        QTest::newRow("fixture joins a group") << int(JoinGroup) << true << true;
        QTest::newRow("fixture leaves a group") << int(LeaveGroup) << true << true;
        QTest::newRow("new group with a mixer") << int(NewGroup) << true << true;
        QTest::newRow("group removed") << int(RemoveGroup) << true << true;
        QTest::newRow("groups reordered") << int(GroupOrder) << true << true;
        QTest::newRow("fixture moved") << int(MoveFixture) << true << true;
        QTest::newRow("fixture unpatched") << int(UnpatchFixture) << true << true;
        QTest::newRow("fixture added") << int(AddFixture) << true << true;
        QTest::newRow("fixture deleted") << int(DeleteFixture) << true << true;
        QTest::newRow("dimmer range of a fixture") << int(DimmerRange) << true << true;
        QTest::newRow("live-edit record added") << int(LiveEditRecord) << true << true;
        QTest::newRow("live-edit record changed in place") << int(LiveEditInPlace) << true << true;
        QTest::newRow("SETUP page data") << int(SetupPageData) << true << true;
        QTest::newRow("SETUP page scene") << int(SetupPageScene) << true << true;
        QTest::newRow("scene started") << int(StartScene) << true << true;
        QTest::newRow("scene edited") << int(EditedScene) << true << true;
    }
    void editsBetweenIdleTicks()
    {
        QFETCH(int, edit);
        QFETCH(bool, changesFrame);
        QFETCH(bool, computed);
        tick();
        tick();
        const QByteArray before = frame();

        if (edit == LockOnly) {
            QTimerLocker lock("tst_EngineIdleFrame::editsBetweenIdleTicks");
        } else {
            applyEdit(Edit(edit));
        }
        // A scene in edit and a SETUP page scene are computed every tick.
        checkTickAfterEdit(before, changesFrame, computed, edit != SetupPageScene && edit != EditedScene);
    }

    // Playing scenes that hold still make the same frame again: a steps
    // scene is computed while it fades, a chaser when it steps, and every
    // tick sends what a whole computation of that tick makes.
    void heldScenesSendTheFrameAgain_data()
    {
        QTest::addColumn<bool>("chaser");
        QTest::addColumn<int>("leastComputed");
        QTest::newRow("steps scene") << false << 11;
        QTest::newRow("chaser") << true << 4;
    }
    void heldScenesSendTheFrameAgain()
    {
        QFETCH(bool, chaser);
        QFETCH(int, leastComputed);
        int computedTicks = 0;
        const QVector<QByteArray> kept = heldRun(chaser, false, &computedTicks);
        QVERIFY2(computedTicks < 30, qPrintable(QString::number(computedTicks)));
        QVERIFY2(computedTicks >= leastComputed, qPrintable(QString::number(computedTicks)));

        cleanup();
        init();
        int wholeTicks = 0;
        const QVector<QByteArray> whole = heldRun(chaser, true, &wholeTicks);
        QCOMPARE(wholeTicks, 40);
        QCOMPARE(kept.size(), whole.size());
        int changes = 0;
        for (int k = 0; k < kept.size(); ++k) {
            QVERIFY2(kept.at(k) == whole.at(k), qPrintable(QStringLiteral("tick %1").arg(k)));
            changes += k > 0 && kept.at(k) != kept.at(k - 1);
        }
        // The fades or the chaser's steps did show, more than once.
        QVERIFY2(changes >= 3, qPrintable(QString::number(changes)));
    }

    // An edit of the chaser while it holds a step is rendered at the next
    // tick: a feature's range halves the lamps' dimmers.
    void chaserEditWhileHoldingAStep()
    {
        CSceneLive *chaser = chaserScene();
        {
            QTimerLocker lock("tst_EngineIdleFrame::chaserEditWhileHoldingAStep");
            m_project->startScene(chaser, false);
        }
        tick();
        tick();
        const QByteArray before = frame();
        {
            QTimerLocker lock("tst_EngineIdleFrame::chaserEditWhileHoldingAStep");
            static_cast<CRackForSceneWithEffectChaser *>(chaser->racks().first())->setFeatureRange(0, 0.0f, 0.5f);
        }
        tick();
        QVERIFY(frame() != before);
        const QByteArray sent = frame();
        chaser->invalidateOutput();
        QCOMPARE(sent, computedFrame());
    }

    // A change between two steady ticks brings a whole computation back,
    // and the frame after it is the one a whole computation makes.
    void editsBetweenSteadyTicks_data()
    {
        QTest::addColumn<int>("edit");
        QTest::addColumn<bool>("changesFrame");
        QTest::addColumn<bool>("computed");
        QTest::newRow("nothing") << int(SteadyNothing) << false << false;
        QTest::newRow("the lock taken, nothing changed") << int(SteadyLockOnly) << false << true;
        QTest::newRow("a step's value") << int(SteadyStepValue) << true << true;
        QTest::newRow("the scene's dimmer") << int(SteadySceneDimmer) << true << true;
        QTest::newRow("group dimmer, no lock") << int(SteadyGroupDimmer) << true << true;
        QTest::newRow("group blackout, no lock") << int(SteadyGroupBlackout) << true << true;
        QTest::newRow("a lamp added to the held step") << int(SteadyLampAddedToStep) << true << true;
        QTest::newRow("a lamp of the step moved") << int(SteadyLampMoved) << true << true;
        QTest::newRow("a scene stopped") << int(SteadySceneStopped) << true << true;
    }
    void editsBetweenSteadyTicks()
    {
        QFETCH(int, edit);
        QFETCH(bool, changesFrame);
        QFETCH(bool, computed);
        CSceneLive *steps = stepsScene(60000);
        startSteadyScenes(steps);
        tick();
        tick();
        const QByteArray before = frame();
        const quint64 checks = calculations();
        tick();
        QCOMPARE(calculations(), checks);

        applySteadyEdit(steps, SteadyEdit(edit));
        checkTickAfterEdit(before, changesFrame, computed);
    }

    // The steps scene holds still beneath a scene that follows its clock:
    // every tick computes, and once the held scene's merge, the first of
    // the tick, has made the same values twice they are written back
    // instead of merged. A change between two such ticks is merged afresh,
    // and every tick sends what a whole computation makes.
    void editsBeneathAMovingScene_data()
    {
        QTest::addColumn<int>("edit");
        QTest::addColumn<bool>("keptAfter");
        QTest::newRow("nothing") << int(SteadyNothing) << true;
        QTest::newRow("the lock taken, nothing changed") << int(SteadyLockOnly) << true;
        QTest::newRow("a step's value") << int(SteadyStepValue) << true;
        QTest::newRow("the scene's dimmer") << int(SteadySceneDimmer) << true;
        QTest::newRow("group dimmer, no lock") << int(SteadyGroupDimmer) << true;
        QTest::newRow("a lamp added to the held step") << int(SteadyLampAddedToStep) << true;
        QTest::newRow("a lamp of the step moved") << int(SteadyLampMoved) << true;
        // The clocked scene's merge comes first then, new every tick.
        QTest::newRow("the held scene stopped") << int(SteadySceneStopped) << false;
    }
    void editsBeneathAMovingScene()
    {
        QFETCH(int, edit);
        QFETCH(bool, keptAfter);
        CSceneLive *steps = heldBeneathAClockedScene();
        QVERIFY(m_project->firstMergesKept() >= 2);
        QByteArray before = frame();
        steps->invalidateOutput();
        QCOMPARE(before, computedFrame());

        applySteadyEdit(steps, SteadyEdit(edit));
        for (int k = 0; k < 2; ++k) {
            const quint64 kept = m_project->firstMergesKept();
            for (int t = 0; t < 4; ++t) {
                tick();
                const QByteArray sent = frame();
                QVERIFY2(sent != before, qPrintable(QStringLiteral("pass %1 tick %2").arg(k).arg(t)));
                before = sent;
            }
            QCOMPARE(m_project->firstMergesKept() > kept, keptAfter);
            steps->invalidateOutput();
            QCOMPARE(before, computedFrame());
        }
    }

    // The held steps scene's first merge is kept beneath a scene that
    // follows its clock; then the patch changes. The changes are made
    // without the engine lock, so that the patch alone tells the tick of
    // them: the first tick after the change merges afresh, and every tick
    // sends what a whole computation of the project as it stands makes.
    void patchChangesBeneathAMovingScene_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("a lamp added") << int(PatchLampAdded);
        QTest::newRow("a lamp removed") << int(PatchLampRemoved);
        QTest::newRow("a lamp re-addressed") << int(PatchLampReaddressed);
        QTest::newRow("a lamp's profile replaced") << int(PatchProfileReplaced);
        QTest::newRow("a lamp's channel count changed") << int(PatchChannelCountChanged);
        // The lamp went to seven channels before; only its record in the
        // table follows now.
        QTest::newRow("a record's channel count changed") << int(PatchRecordRefitted);
    }
    void patchChangesBeneathAMovingScene()
    {
        QFETCH(int, change);
        // A lamp of its own, in no scene, group or live-edit record: only
        // its record in the table and the patch speak of it.
        FailingLamp *spare = lamp(2, 13);
        // Seven channels, the last a focus resting at 128.
        m_otherProfiles.push_back(
            std::make_unique<CFPXFixture>(dataPath(QStringLiteral("EngineLampFocus.xml")), false));
        CFPXFixture *focus = m_otherProfiles.back().get();
        QCOMPARE(focus->channelCount(), 7);
        if (change == PatchRecordRefitted) {
            spare->setProfile(focus);
            spare->initFromProfile();
        }
        CSceneLive *steps = heldBeneathAClockedScene();
        QVERIFY(m_project->firstMergesKept() >= 2);

        switch (PatchChange(change)) {
        case PatchLampAdded:
            lamp(2, 25);
            break;
        case PatchLampRemoved:
            m_project->DeleteFixture(spare);
            m_removedFixtures.emplace_back(spare);
            break;
        case PatchLampReaddressed:
            spare->setAddress(CDmxAddr(31, 2));
            break;
        case PatchProfileReplaced: {
            // A reloaded copy whose iris rests half open.
            m_otherProfiles.push_back(std::make_unique<CFPXFixture>(dataPath(QStringLiteral("EngineLamp.xml")), false));
            CFPXFixture *reloaded = m_otherProfiles.back().get();
            QCOMPARE(reloaded->channelAt(5)->getName(), QStringLiteral("Iris"));
            reloaded->channelAt(5)->defaultPreset()->setDmxDefault(128);
            QVERIFY(spare->replaceProfile(reloaded));
            break;
        }
        case PatchChannelCountChanged:
            spare->setProfile(focus);
            spare->initFromProfile();
            m_project->fixtureData().value(spare)->setFixture(spare);
            break;
        case PatchRecordRefitted:
            QCOMPARE(m_project->fixtureData().value(spare)->channelCount(), 6);
            m_project->fixtureData().value(spare)->setFixture(spare);
            QCOMPARE(m_project->fixtureData().value(spare)->channelCount(), 7);
            break;
        }

        for (int t = 0; t < 3; ++t) {
            const quint64 kept = m_project->firstMergesKept();
            tick();
            const QByteArray sent = frame();
            if (t == 0)
                QCOMPARE(m_project->firstMergesKept(), kept);
            steps->invalidateOutput();
            QVERIFY2(sent == computedFrame(), qPrintable(QStringLiteral("tick %1").arg(t)));
        }
    }

    // A scene whose values follow its clock joins scenes that hold still:
    // from then on every tick computes, and sends what a whole computation
    // of that tick makes.
    void clockDrivenSceneComputesEveryTick()
    {
        startSteadyScenes(stepsScene(60000));
        tick();
        tick();
        auto *clocked = new CSceneLive;
        clocked->insertRack(new ClockRack(clocked, m_lamps.at(5)), -1);
        clocked->releaseSettings().releaseMode = SceneReleaseSettings::Off;
        m_project->addScene(m_bank, clocked);
        {
            QTimerLocker lock("tst_EngineIdleFrame::clockDrivenSceneComputesEveryTick");
            m_project->startScene(clocked, false);
        }
        tick();
        QByteArray before = frame();
        for (int k = 0; k < 5; ++k) {
            const quint64 checks = calculations();
            tick();
            const QByteArray sent = frame();
            QVERIFY2(calculations() != checks, qPrintable(QStringLiteral("tick %1").arg(k)));
            QVERIFY2(sent != before, qPrintable(QStringLiteral("tick %1").arg(k)));
            QCOMPARE(sent, computedFrame());
            before = sent;
        }
    }

    // The tick in which the last scene leaves still merged it; the frame
    // after it is the idle one, not that one sent again.
    void lastSceneLeaving()
    {
        m_warm->setFadeOutTime(VEXTime::fromMSecs(80));
        {
            QTimerLocker lock("tst_EngineIdleFrame::lastSceneLeaving");
            m_project->startScene(m_warm, false);
        }
        tick();
        const QByteArray playing = frame();
        {
            QTimerLocker lock("tst_EngineIdleFrame::lastSceneLeaving");
            m_project->stopScene(m_warm, false);
        }
        for (int k = 0; k < 3 && m_project->isPlayingScene(m_warm); ++k)
            tick();
        QVERIFY(!m_project->isPlayingScene(m_warm));
        tick();
        const QByteArray idle = frame();
        QVERIFY(idle != playing);
        QCOMPARE(idle, computedFrame());
        tick();
        QCOMPARE(frame(), idle);
    }

    // Idle ticks keep the scenes' clock: a 1000 ms fade started after them
    // stands at 0.04 on its second tick, as after computed ticks.
    void idleTicksKeepTheClock()
    {
        for (int k = 0; k < 10; ++k)
            tick();
        auto *fading = new CSceneLive;
        fading->fixtureDatas().insert(m_lamps.at(5), dimmerRecord(m_lamps.at(5), 1.0f));
        fading->setFadeInTime(VEXTime::fromMSecs(1000));
        fading->releaseSettings().releaseMode = SceneReleaseSettings::Off;
        m_project->addScene(m_bank, fading);
        {
            QTimerLocker lock("tst_EngineIdleFrame::idleTicksKeepTheClock");
            m_project->startScene(fading, false);
        }
        tick();
        tick();
        const CDmxFixtureData *record = m_project->fixtureData().value(m_lamps.at(5));
        QVERIFY(record);
        // 0.04 of the way in, then the group's half.
        QVERIFY2(qAbs(record->beamState(0).dimmer - 0.02f) < 1e-5f,
                 qPrintable(QString::number(double(record->beamState(0).dimmer))));
    }

    // The levels window writes into the computed frame: while it is open
    // every tick computes, and once closed the computed value comes back.
    void overrideIsNeverKept()
    {
        CDmxLevelsOverride levels;
        levels.universe = 0;
        levels.values[1] = 200;
        m_services.levels = &levels;
        tick();
        tick();
        const QByteArray plain = frame();
        QVERIFY(quint8(plain.at(1)) != 200);

        levels.active = true;
        for (int k = 0; k < 2; ++k) {
            const quint64 checks = calculations();
            tick();
            QVERIFY(calculations() != checks);
            QCOMPARE(int(quint8(frame().at(1))), 200);
        }
        levels.active = false;
        tick();
        QCOMPARE(frame(), plain);
        const quint64 checks = calculations();
        tick();
        QCOMPARE(calculations(), checks);
        QCOMPARE(frame(), plain);
    }

    // The screens' refresh sleeps on the ticks the engine reports: every
    // tick that did more than send the kept idle frame again, whatever made
    // it so, and never one that only sent it again. A sleeping refresh is
    // woken by the first such tick, once.
    void screensHearOfEveryTickThatDidMore_data()
    {
        QTest::addColumn<int>("edit");
        QTest::addColumn<bool>("plays");
        QTest::newRow("nothing") << int(NoEdit) << false;
        QTest::newRow("the lock taken, nothing changed") << int(LockOnly) << false;
        QTest::newRow("group dimmer, no lock") << int(GroupDimmer) << false;
        QTest::newRow("fixture moved") << int(MoveFixture) << false;
        QTest::newRow("live-edit record changed in place") << int(LiveEditInPlace) << false;
        QTest::newRow("scene started") << int(StartScene) << true;
        QTest::newRow("scene edited") << int(EditedScene) << true;
    }
    void screensHearOfEveryTickThatDidMore()
    {
        QFETCH(int, edit);
        QFETCH(bool, plays);
        CEngineActivity activity;
        int wakes = 0;
        activity.setWake([&wakes] { ++wakes; });
        m_services.activity = &activity;
        tick();
        tick();
        const quint64 warm = activity.ticks();
        QVERIFY(warm >= 1);
        tick();
        QCOMPARE(activity.ticks(), warm);

        QVERIFY(activity.sleep(warm));
        if (edit == LockOnly) {
            QTimerLocker lock("tst_EngineIdleFrame::screensHearOfEveryTickThatDidMore");
        } else {
            applyEdit(Edit(edit));
        }
        for (int k = 0; k < 3; ++k)
            tick();
        // A change is reported by the ticks that compute it, then the frame
        // is kept again; a playing or edited scene is reported every tick.
        const quint64 afterChange = activity.ticks();
        QCOMPARE(afterChange > warm, edit != NoEdit);
        QCOMPARE(wakes, edit == NoEdit ? 0 : 1);
        QCOMPARE(activity.isAsleep(), edit == NoEdit);
        tick();
        tick();
        QCOMPARE(activity.ticks() - afterChange, plays ? quint64(2) : quint64(0));
        QCOMPARE(wakes, edit == NoEdit ? 0 : 1);
        // A sleep asked for after a tick it has not seen is refused.
        QCOMPARE(activity.sleep(warm), edit == NoEdit);
        activity.setWake(CEngineActivity::Wake());
    }

    // A tick that failed half-way left a half-made frame: nothing of it is
    // kept, and the next tick computes it whole.
    void failedTickKeepsNothing()
    {
        tick();
        const QByteArray good = frame();
        {
            QTimerLocker lock("tst_EngineIdleFrame::failedTickKeepsNothing");
            m_lamps.at(3)->failing = true;
            // The next calculation reads the patch afresh and meets the lamp.
            patchgeneration::advance();
        }
        tick();
        QVERIFY(frame() != good);
        m_lamps.at(3)->failing = false;
        tick();
        QCOMPARE(frame(), good);
    }
};

ZEN_TEST_MAIN(tst_EngineIdleFrame)
#include "tst_EngineIdleFrame.moc"
