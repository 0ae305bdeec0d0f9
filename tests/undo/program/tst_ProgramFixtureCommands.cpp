/*
 * Checks the undo commands that add, delete and duplicate patched fixtures. Deleting reaches
 * furthest: the fixture has to leave groups, stored scene and edit data, rack and scene selections
 * and mapping targets, and undo has to put it all back. A test builds its show on the shared rig,
 * pushes a command and looks at the state after it and after undo, redo or clearing the stack,
 * partly through numbering(), which turns a selection into a short string. Duplicating reports a
 * lack of room through a message handler that collects the texts in messages.
 */
#include "PatchedProjectRig.h"

#include "CChannel.h"
#include "CDmxFixtureData.h"
#include "CEffect.h"
#include "CFixtureBeamSelections.h"
#include "CRackForSceneWithEffectChaser.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "EffectCatalogue.h"
#include "ProgramFixtureCommands.h"
#include "QVexPoolWait.h"
#include "QZentrovaRemoteManager.h"
#include "QtVexRemoteProtocolManager.h"

#include <QSignalSpy>

namespace {

// "beam@number" per item, the beam named "<fixture name><beam index>".
QString numbering(const CFixtureBeamSelections &selection)
{
    QStringList items;
    for (int i = 0; i < selection.count(); ++i) {
        const SBeamSelectionItem *item = selection.itemAt(i);
        // Two beams of F followed by the first of G give "F0@1 F1@2 G0@3". The number comes from
        // the item and not from the loop index, so a gap in the numbering would show up in the
        // string.
        items << QStringLiteral("%1%2@%3").arg(item->beam->fixture()->name()).arg(item->beam->index()).arg(item->number);
    }
    return items.join(QLatin1Char(' '));
}

// Leaves exactly one entry for the fixture, which the table then holds. Index -1 sets both beams
// of the fixtures used here, which lets the tests read the level back from beam 0 in one table and
// beam 1 in another.
CDmxFixtureData *storeDimmer(FixtureDataHash &table, CFixture *fixture, float level)
{
    auto *data = new CDmxFixtureData(fixture);
    data->setBeamDimmer(level, -1);
    // An older entry has to be freed before insert replaces its pointer. With no entry value()
    // gives null, and deleting null does nothing.
    delete table.value(fixture);
    table.insert(fixture, data);
    return data;
}

} // namespace

class TestProgramFixtureCommands : public QObject
{
    Q_OBJECT

    PatchedProjectRig rig;
    QStringList messages;

    CFixture *named(CFixture *fixture, const QString &name)
    {
        fixture->setName(name);
        return fixture;
    }

    CSceneLive *addScene(CSceneBank *bank)
    {
        auto *scene = new CSceneLive;
        rig.project()->addScene(bank, scene);
        return scene;
    }

private slots:
    void initTestCase()
    {
        // The remote-app server listens on loopback only, on any free port.
        QtVexRemoteProtocolManager::instance()->setDiscoveryAddress(QHostAddress(QHostAddress::LocalHost));
        QtVexRemoteProtocolManager::instance()->setDiscoveryPort(0);
        // The handler is installed once for the whole class and writes to a member, so init has to
        // empty messages before each test. Title and text are joined with a bar.
        DuplicateFixtureCommand::setMessageHandler(
            [this](const QString &title, const QString &text) { messages << title + QLatin1Char('|') + text; });
    }
    void init()
    {
        messages.clear();
        rig.startCase();
    }
    void cleanup() { rig.endCase(); }

    void addJoinsAllAndTheGroup_data();
    void addJoinsAllAndTheGroup();
    void deleteRoundTrip();
    void deleteDroppedInForceDiscardsParkedMappings();
    void deleteTakesEveryGroupEntry();
    void deleteReachesDisabledScenes();
    void deleteFromBoundEffectRack_data();
    void deleteFromBoundEffectRack();
    void duplicatePlacement_data();
    void duplicatePlacement();
    void duplicateWithoutRoomIsInert();
};

void TestProgramFixtureCommands::addJoinsAllAndTheGroup_data()
{
    QTest::addColumn<int>("groupIndex");
    QTest::addColumn<bool>("joinsFront");
    // The project's own first group takes index 0, so Front is at 1 and 2 is past the end.
    QTest::newRow("the group") << 1 << true;
    QTest::newRow("index 0") << 0 << false;
    QTest::newRow("negative") << -1 << false;
    QTest::newRow("past the last") << 2 << false;
}

void TestProgramFixtureCommands::addJoinsAllAndTheGroup()
{
    QFETCH(int, groupIndex);
    QFETCH(bool, joinsFront);
    CFixtureGroup *front = rig.addGroup(QStringLiteral("Front"));
    CFixtureGroup *all = rig.project()->firstFixtureGroup();
    CountingView view;
    QZentrovaRemoteManager remote;
    // The spy is attached before the push so that the counts below cover the command from its
    // first run: 1 after the push, 2 after the undo.
    QSignalSpy reloads(&remote, &QZentrovaRemoteManager::showDescriptionChanged);
    auto *command = new AddPXRFixtureCommand(rig.profile(PatchedProjectRig::TwoBeam), rig.address(1, 1), 1, 3, 2,
                                             groupIndex, nullptr, &view);
    pushUndoCommand(command);
    const QList<CFixture *> made = command->fixtures();
    QCOMPARE(made.size(), 2);
    QCOMPARE(rig.project()->GetFixtureCount(), 2);
    QCOMPARE(QList<CFixture *>(*all), made);
    QCOMPARE(QList<CFixture *>(*front), joinsFront ? made : QList<CFixture *>());
    QCOMPARE(made.at(0)->size(), 3);
    QCOMPARE(made.at(1)->size(), 3);
    QCOMPARE(view.patchChanges, 1);
    // The remote app reloads its controls after every change of the patch.
    QCOMPARE(reloads.count(), 1);

    undoStack()->undo();
    QCOMPARE(reloads.count(), 2);
    QCOMPARE(rig.project()->GetFixtureCount(), 0);
    QVERIFY(all->isEmpty());
    QVERIFY(front->isEmpty());
    QCOMPARE(view.patchChanges, 2);
    undoStack()->redo();
    // made was copied before the undo, so this expects redo to bring back the very same fixture
    // objects and not new ones.
    QCOMPARE(QList<CFixture *>(*all), made);
}

// Three groups, two scenes' stored data, an effect rack and a scene
// selection, and two feature mappings: one names only beams of the deleted
// fixture, one names another fixture's beam as well.
void TestProgramFixtureCommands::deleteRoundTrip()
{
    CFixture *f = named(rig.patch(PatchedProjectRig::TwoBeam, 1), QStringLiteral("F"));
    CFixture *g = named(rig.patch(PatchedProjectRig::TwoBeam, 10), QStringLiteral("G"));
    CFixture *h = named(rig.patch(PatchedProjectRig::TwoBeam, 20), QStringLiteral("H"));
    CFixtureGroup *front = rig.addGroup(QStringLiteral("Front"));
    CFixtureGroup *back = rig.addGroup(QStringLiteral("Back"));
    for (CFixture *member : {g, f})
        front->append(member);
    back->append(f);
    back->append(h);
    CFixtureGroup *all = rig.project()->firstFixtureGroup();

    auto *bank = new CSceneBank;
    rig.project()->appendBank(bank);
    CSceneLive *first = addScene(bank);
    CSceneLive *second = addScene(bank);
    // Each table gets its own level, so an undo that put an entry back into the wrong scene, or
    // mixed up scene and edit data, would show as a wrong number.
    storeDimmer(first->fixtureDatas(), f, 0.25f);
    storeDimmer(second->fixtureDatas(), f, 0.75f);
    storeDimmer(second->fixtureDatas(), g, 0.5f);
    storeDimmer(rig.project()->editData(), f, 0.125f);

    auto *rack = new CRackForSceneWithEffectChaser(first);
    first->insertRack(rack, -1);
    rack->setSelections(CFixtureBeamSelections(QList<CFixtureBeam *>{f->beamAt(0), f->beamAt(1), g->beamAt(0), h->beamAt(0)}));
    QCOMPARE(numbering(rack->beamSelection()), QStringLiteral("F0@1 F1@2 G0@3 H0@4"));
    rack->addFeature(nullptr, {f->beamAt(0), f->beamAt(1), g->beamAt(0)});
    // Beam 0 is switched off by hand although the rack selects it. Undo must restore this flag as
    // it was and may not simply switch on all beams of the returning fixture.
    rack->setFeatureBeamOn(0, f->beamAt(0), false);
    CFixtureBeamSelections sceneSelection(QList<CFixtureBeam *>{g->beamAt(1), f->beamAt(1), h->beamAt(1)});
    second->setBeamSelection(sceneSelection);

    // The beams stand in reverse order, and after undo the target must list beam 1 before beam 0
    // again.
    ProbeAction *only = rig.map(210, CTriggerTarget::Feature, CTriggerTarget::fromBeams({f->beamAt(1), f->beamAt(0)}), "903c7f");
    ProbeAction *shared = rig.map(210, CTriggerTarget::Feature, CTriggerTarget::fromBeams({f->beamAt(0), g->beamAt(0)}), "903d7f");
    // A second mapping of the same action must not restore its beams twice.
    rig.manager()->addMapping(TriggerEventMidi, new CTriggerMapping(shared, new CTriggerEventMidi(rig.midi("903e7f"))));

    CountingView view;
    pushUndoCommand(new DeletePXRFixtureCommand({f}, nullptr, &view));
    QCOMPARE(rig.project()->GetFixtureCount(), 2);
    QCOMPARE(QList<CFixture *>(*all), (QList<CFixture *>{g, h}));
    QCOMPARE(QList<CFixture *>(*front), QList<CFixture *>{g});
    QCOMPARE(QList<CFixture *>(*back), QList<CFixture *>{h});
    QVERIFY(!first->fixtureDatas().contains(f));
    QVERIFY(!second->fixtureDatas().contains(f));
    QVERIFY(second->fixtureDatas().contains(g));
    QVERIFY(!rig.project()->editData().contains(f));
    // The rack's own selection closes up when beams leave: F0 F1 G0 H0 had the numbers 1 to 4, and
    // the two that remain become 1 and 2.
    QCOMPARE(numbering(rack->beamSelection()), QStringLiteral("G0@1 H0@2"));
    QCOMPARE(numbering(second->beamSelection()), QStringLiteral("G1@1 H1@2"));
    // A mapping whose target has lost all its beams stops firing, while one that still names a
    // beam of another fixture goes on with what is left.
    QVERIFY(!rig.fires("903c7f"));
    QVERIFY(rig.fires("903d7f"));
    QCOMPARE(only->getTarget().beams.size(), 0);
    QCOMPARE(shared->getTarget().beams, QList<CFixtureBeam *>{g->beamAt(0)});
    QCOMPARE(view.patchChanges, 1);

    // The second round shows that undo and redo can be repeated. Its undo must give 0.25 again for
    // the first scene although 1.0 was written there in the first round.
    for (int round = 0; round < 2; ++round) {
        undoStack()->undo();
        QCOMPARE(rig.project()->GetFixtureCount(), 3);
        // Undo appends the fixture and does not return it to its old place: the first group was F
        // G H and becomes G H F, and Back was F H and becomes H F.
        QCOMPARE(QList<CFixture *>(*all), (QList<CFixture *>{g, h, f}));
        QCOMPARE(QList<CFixture *>(*front), (QList<CFixture *>{g, f}));
        QCOMPARE(QList<CFixture *>(*back), (QList<CFixture *>{h, f}));
        QCOMPARE(first->fixtureDatas().value(f)->beamState(0).dimmer, 0.25f);
        QCOMPARE(second->fixtureDatas().value(f)->beamState(1).dimmer, 0.75f);
        QCOMPARE(rig.project()->editData().value(f)->beamState(0).dimmer, 0.125f);
        QCOMPARE(numbering(rack->beamSelection()), QStringLiteral("F0@1 F1@2 G0@3 H0@4"));
        QCOMPARE(rack->featureAt(0).beams.value(f->beamAt(0)), false);
        QCOMPARE(rack->featureAt(0).beams.value(f->beamAt(1)), true);
        QVERIFY(second->beamSelection() == sceneSelection);
        QCOMPARE(only->getTarget().beams, (QList<CFixtureBeam *>{f->beamAt(1), f->beamAt(0)}));
        QCOMPARE(shared->getTarget().beams, (QList<CFixtureBeam *>{f->beamAt(0), g->beamAt(0)}));
        QVERIFY(rig.fires("903c7f"));
        QVERIFY(rig.manager()->parkedActions().isEmpty());

        // Values written meanwhile go: undo restores those of the start.
        first->fixtureDatas().value(f)->setBeamDimmer(1.0f, -1);
        undoStack()->redo();
        QVERIFY(!first->fixtureDatas().contains(f));
        // value() also gives false for a beam that is not listed, so this holds whether the
        // feature switches the beam off or drops it.
        QCOMPARE(rack->featureAt(0).beams.value(f->beamAt(1)), false);
        QCOMPARE(numbering(rack->beamSelection()), QStringLiteral("G0@1 H0@2"));
        QVERIFY(!rig.fires("903c7f"));
    }
}

// Covers a delete command that is destroyed while in force, so that no undo can bring the fixture
// back. What it parked has to go with it.
void TestProgramFixtureCommands::deleteDroppedInForceDiscardsParkedMappings()
{
    CFixture *f = rig.patch(PatchedProjectRig::TwoBeam, 1);
    CFixture *g = rig.patch(PatchedProjectRig::TwoBeam, 10);
    rig.map(210, CTriggerTarget::Feature, CTriggerTarget::fromBeams({f->beamAt(0)}), "903c7f");
    ProbeAction *kept = rig.map(210, CTriggerTarget::Feature, CTriggerTarget::fromBeams({f->beamAt(1), g->beamAt(1)}), "903d7f");
    storeDimmer(rig.project()->liveEditData(), f, 0.5f);
    // Trigger inputs are held while the task changes mappings and groups.
    QList<bool> holds;
    // The hook writes into the local list by reference, so it is removed right after the push,
    // before the list can go out of scope.
    QVexPoolWait::setInputHold([&holds](bool held) { holds << held; });
    pushUndoCommand(new DeletePXRFixtureCommand({f}));
    QVexPoolWait::setInputHold(nullptr);
    // One hold and one release: the whole task runs under a single hold instead of one for each
    // change.
    QCOMPARE(holds, (QList<bool>{true, false}));
    QCOMPARE(rig.manager()->parkedMappingsOfKind(TriggerEventMidi).size(), 1);

    undoStack()->clear();
    QVERIFY(rig.manager()->parkedMappingsOfKind(TriggerEventMidi).isEmpty());
    QVERIFY(rig.manager()->parkedActions().isEmpty());
    QCOMPARE(rig.manager()->mappingsOfKind(TriggerEventMidi).size(), 1);
    QCOMPARE(kept->getTarget().beams, QList<CFixtureBeam *>{g->beamAt(1)});
    QVERIFY(rig.project()->liveEditData().isEmpty());
    QVERIFY(rig.fires("903d7f"));
}

// The engine walks every group's members each tick: an entry left behind
// would point at the fixture once the command drops off the stack.
void TestProgramFixtureCommands::deleteTakesEveryGroupEntry()
{
    CFixture *f = rig.patch(PatchedProjectRig::TwoBeam, 1);
    CFixture *g = rig.patch(PatchedProjectRig::TwoBeam, 10);
    CFixtureGroup *front = rig.addGroup(QStringLiteral("Front"));
    // The fixture is listed twice, before and after the other one. Removing only the first match
    // would leave one entry behind.
    for (CFixture *member : {f, g, f})
        front->append(member);

    pushUndoCommand(new DeletePXRFixtureCommand({f}));
    QCOMPARE(QList<CFixture *>(*front), QList<CFixture *>{g});
    undoStack()->undo();
    // Undo puts back a single entry although there were two: F G F becomes G on delete and G F on
    // undo.
    QCOMPARE(front->count(f), 1);
    QCOMPARE(QList<CFixture *>(*front), (QList<CFixture *>{g, f}));
    undoStack()->redo();
    QVERIFY(!front->contains(f));
}

// A disabled scene is still saved with the project: nothing in it may name
// the deleted fixture once the command owns it.
void TestProgramFixtureCommands::deleteReachesDisabledScenes()
{
    CFixture *f = named(rig.patch(PatchedProjectRig::TwoBeam, 1), QStringLiteral("F"));
    CFixture *g = named(rig.patch(PatchedProjectRig::TwoBeam, 10), QStringLiteral("G"));
    auto *bank = new CSceneBank;
    rig.project()->appendBank(bank);
    CSceneLive *off = addScene(bank);
    off->setEnabled(false);
    storeDimmer(off->fixtureDatas(), f, 0.25f);
    auto *rack = new CRackForSceneWithEffectChaser(off);
    off->insertRack(rack, -1);
    // The two beams of F stand on either side of G0. Undo has to restore this order with the
    // numbers 1, 2 and 3, while a group gets its fixture back at the end.
    rack->setSelections(CFixtureBeamSelections(QList<CFixtureBeam *>{f->beamAt(0), g->beamAt(0), f->beamAt(1)}));
    off->setBeamSelection(CFixtureBeamSelections(QList<CFixtureBeam *>{g->beamAt(1), f->beamAt(0)}));

    pushUndoCommand(new DeletePXRFixtureCommand({f}));
    QVERIFY(!off->fixtureDatas().contains(f));
    QCOMPARE(numbering(rack->beamSelection()), QStringLiteral("G0@1"));
    QCOMPARE(numbering(off->beamSelection()), QStringLiteral("G1@1"));

    undoStack()->undo();
    QVERIFY(off->fixtureDatas().contains(f));
    QCOMPARE(off->fixtureDatas().value(f)->beamState(0).dimmer, 0.25f);
    QCOMPARE(numbering(rack->beamSelection()), QStringLiteral("F0@1 G0@2 F1@3"));
    QCOMPARE(numbering(off->beamSelection()), QStringLiteral("G1@1 F0@2"));
}

void TestProgramFixtureCommands::deleteFromBoundEffectRack_data()
{
    // The rack follows the named selection F0 G0 H0 (highest number 3); its
    // own selection is kept for when the binding goes.
    QTest::addColumn<bool>("ownHoldsF");
    // Without F in the rack's own selection the deletion leaves that selection alone, yet the
    // rack's features still have to be updated.
    QTest::newRow("own selection without F") << false;
    QTest::newRow("own selection with F") << true;
}

// A bound rack plays over the named selection: its features list that
// selection's beams, and its effect is sized by it, whatever becomes of the
// rack's own selection.
void TestProgramFixtureCommands::deleteFromBoundEffectRack()
{
    QFETCH(bool, ownHoldsF);
    CFixture *f = named(rig.patch(PatchedProjectRig::TwoBeam, 1), QStringLiteral("F"));
    CFixture *g = named(rig.patch(PatchedProjectRig::TwoBeam, 10), QStringLiteral("G"));
    CFixture *h = named(rig.patch(PatchedProjectRig::TwoBeam, 20), QStringLiteral("H"));
    auto *shared = new CFixtureBeamSelectionsShow(QStringLiteral("Wide"));
    for (CFixtureBeam *beam : {f->beamAt(0), g->beamAt(0), h->beamAt(0)})
        shared->addBeam(beam);
    rig.project()->insertBeamSelection(shared);
    rig.project()->firstFixtureGroup()->insertBeamSelection(shared, -1);

    auto *bank = new CSceneBank;
    rig.project()->appendBank(bank);
    CSceneLive *scene = addScene(bank);
    auto *rack = new CRackForSceneWithEffectChaser(scene);
    scene->insertRack(rack, -1);
    // The own selection uses beam 1 of the fixtures and the named one beam 0, so the strings and
    // flags below show which of the two a value came from.
    rack->setSelections(ownHoldsF ? CFixtureBeamSelections(QList<CFixtureBeam *>{f->beamAt(1), g->beamAt(1)})
                                  : CFixtureBeamSelections(QList<CFixtureBeam *>{g->beamAt(1)}));
    QSharedPointer<CEffect> effect(effectCatalogue().createEffect(7));
    QVERIFY(effect);
    rack->setEffect(effect);
    rack->setLinkedSelection(shared);
    QCOMPARE(effect->count(), 3u);
    rack->addFeature(nullptr, {f->beamAt(0), g->beamAt(0)});

    pushUndoCommand(new DeletePXRFixtureCommand({f}));
    QCOMPARE(rack->featureAt(0).beams.value(f->beamAt(0)), false);
    QCOMPARE(rack->featureAt(0).beams.value(g->beamAt(0)), true);
    // Both rows end with the same string: G1 was either alone from the start or moves from number
    // 2 to 1 when F1 leaves.
    QCOMPARE(numbering(rack->beamSelection()), QStringLiteral("G1@1"));
    QCOMPARE(rack->linkedSelection(), shared);
    // The named selection keeps its numbers when a beam leaves it.
    QCOMPARE(effect->count(), 3u);

    undoStack()->undo();
    QCOMPARE(rack->featureAt(0).beams.value(f->beamAt(0)), true);
    QCOMPARE(numbering(rack->beamSelection()), ownHoldsF ? QStringLiteral("F1@1 G1@2") : QStringLiteral("G1@1"));
    QCOMPARE(effect->count(), 3u);
    undoStack()->redo();
    QCOMPARE(rack->featureAt(0).beams.value(f->beamAt(0)), false);
    QCOMPARE(effect->count(), 3u);
}

void TestProgramFixtureCommands::duplicatePlacement_data()
{
    // Bar16 has 16 channels; one bar is patched at 1.1 and is copied.
    QTest::addColumn<int>("startChannel");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QStringList>("addresses");
    QTest::newRow("right after") << 17 << 2 << QStringList{"1.17", "1.33"};
    // Channels 1 to 16 belong to the source, so the copy moves on to the first free place, 17.
    QTest::newRow("over the source") << 1 << 1 << QStringList{"1.17"};
    // 500 + 16 > 513: the next universe.
    QTest::newRow("from 500") << 500 << 1 << QStringList{"2.1"};
    // 497 + 16 = 513 still fits at the end of the universe.
    QTest::newRow("from 497") << 497 << 2 << QStringList{"1.497", "2.1"};
}

void TestProgramFixtureCommands::duplicatePlacement()
{
    QFETCH(int, startChannel);
    QFETCH(int, copies);
    QFETCH(QStringList, addresses);
    rig.project()->SetUniverseCount(2);
    CFixture *source = named(rig.patch(PatchedProjectRig::Bar16, 1), QStringLiteral("Bar"));
    source->setSize(4);
    // Both flags are turned to the opposite of what the freshly patched bar has. A copy that only
    // took over the profile would fail the checks.
    const bool fade = !source->channelAt(3)->isFade();
    const bool dimmer = !source->channelAt(5)->isDimmer();
    source->channelAt(3)->setFade(fade);
    source->channelAt(5)->setDimmer(dimmer);
    CFixtureGroup *front = rig.addGroup(QStringLiteral("Front"));
    front->append(source);

    CountingView view;
    auto *command = new DuplicateFixtureCommand({source}, rig.address(startChannel, 1), 2, copies, nullptr, &view);
    pushUndoCommand(command);
    QVERIFY(messages.isEmpty());
    QStringList placed;
    for (CFixture *copy : command->fixtures()) {
        placed << rig.where(copy);
        QCOMPARE(copy->name(), QStringLiteral("Bar"));
        QCOMPARE(copy->size(), 4);
        QCOMPARE(copy->channelAt(3)->isFade(), fade);
        QCOMPARE(copy->channelAt(5)->isDimmer(), dimmer);
        QVERIFY(front->contains(copy));
        // A copy is a fixture of its own, so it may share the name but not the uuid.
        QVERIFY(copy->uuid() != source->uuid());
    }
    QCOMPARE(placed, addresses);
    QCOMPARE(command->fixtures().first()->index(), 2);
    QCOMPARE(rig.project()->GetFixtureCount(), 1 + copies);
    QCOMPARE(view.patchChanges, 1);
    undoStack()->undo();
    QCOMPARE(rig.project()->GetFixtureCount(), 1);
    QCOMPARE(QList<CFixture *>(*front), QList<CFixture *>{source});
    undoStack()->redo();
    QCOMPARE(rig.project()->GetFixtureCount(), 1 + copies);
}

void TestProgramFixtureCommands::duplicateWithoutRoomIsInert()
{
    // One universe: from 500 the copy would need a second one.
    rig.project()->SetUniverseCount(1);
    CFixture *source = rig.patch(PatchedProjectRig::Bar16, 1);
    CountingView view;
    // Three copies would fit, at 450, 466 and 482, but the fourth would start at 498, and 498 + 16
    // = 514 is past 513. The command places all copies or none.
    auto *command = new DuplicateFixtureCommand({source}, rig.address(450, 1), 2, 5, nullptr, &view);
    // The message comes from the constructor, before the command is pushed, and the count at the
    // end shows that push, undo and redo add no second one.
    QCOMPARE(messages, QStringList{QStringLiteral("Error|Not enough free addresses to insert all fixtures")});
    QVERIFY(command->placementFailed());
    pushUndoCommand(command);
    QCOMPARE(rig.project()->GetFixtureCount(), 1);
    undoStack()->undo();
    undoStack()->redo();
    QCOMPARE(rig.project()->GetFixtureCount(), 1);
    QCOMPARE(view.updates, 0);
    QCOMPARE(messages.size(), 1);
}

PROGRAM_TEST_MAIN(TestProgramFixtureCommands)
#include "tst_ProgramFixtureCommands.moc"
