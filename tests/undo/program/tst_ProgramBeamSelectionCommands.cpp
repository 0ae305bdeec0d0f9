/*
 * Checks the undo commands that add, remove, change and activate named beam selections, and those
 * that change the beams of a scene or an effect rack. A test builds a small show on the shared
 * rig, pushes a command on the undo stack and compares the state after the push, after undo and in
 * some cases after redo. MIDI mappings with probe actions show whether a mapping goes silent and
 * comes back together with the selection it targets. Clearing the stack destroys the commands,
 * which shows what a dropped command takes with it.
 */
#include "PatchedProjectRig.h"

#include "CEffect.h"
#include "CFixtureBeamSelections.h"
#include "CRackForSceneWithEffectChaser.h"
#include "CSceneBank.h"
#include "CSceneLive.h"
#include "EffectCatalogue.h"
#include "ProgramBeamSelectionCommands.h"
#include "QTimerLocker.h"

#include <QWidget>

namespace {

// The plan view's side: what it was told and whether the engine lock was
// held when it was told.
class PlanView : public QObject, public IUndoCommandView, public IBeamSelectionView
{
    Q_OBJECT
public:
    // The comparison adds 1 or 0, so a refresh that arrives without the engine lock leaves no
    // trace in the count.
    void OnUpdateView() override { lockedUpdates += QTimerLocker::holder() != nullptr; }
    void onFixtureBeamSelectionChanged(const CFixtureBeamSelections &selection) override
    {
        shown = selection;
        // Overwritten by each notification, so a later check of it speaks for the latest change
        // only.
        lockHeld = QTimerLocker::holder() != nullptr;
        ++changes;
    }

public:
    CFixtureBeamSelections shown;
    bool lockHeld = false;
    int changes = 0;
    int lockedUpdates = 0;
};

CFixtureBeamSelections selectionOf(const QList<CFixtureBeam *> &beams)
{
    return CFixtureBeamSelections(beams);
}

} // namespace

class TestProgramBeamSelectionCommands : public QObject
{
    Q_OBJECT

    PatchedProjectRig rig;
    // Qt Test calls init before each test function and again for each data row, so these pointers
    // are refilled every time and must not be kept across rows.
    CFixture *a = nullptr;
    CFixture *b = nullptr;
    CFixture *c = nullptr;
    CFixtureGroup *front = nullptr;

    CSceneLive *addScene()
    {
        auto *bank = new CSceneBank;
        rig.project()->appendBank(bank);
        auto *scene = new CSceneLive;
        rig.project()->addScene(bank, scene);
        return scene;
    }

    // A named selection of the show and of the group, as loading makes them.
    CFixtureBeamSelectionsShow *named(const QString &name, const QList<CFixtureBeam *> &beams)
    {
        auto *selection = new CFixtureBeamSelectionsShow(name);
        for (CFixtureBeam *beam : beams)
            selection->addBeam(beam);
        // The selection is registered twice, with the project and with the group, and the tests
        // check both lists. The index -1 appends, so calls in the order First, Wide give the lists
        // First, Wide.
        rig.project()->insertBeamSelection(selection);
        front->insertBeamSelection(selection, -1);
        return selection;
    }

    ProbeAction *mapSelection(CFixtureBeamSelectionsShow *selection, const char *note)
    {
        CTriggerTarget target = CTriggerTarget::fromIndex(0, CTriggerTarget::Selection);
        target.object = selection;
        return rig.map(250, CTriggerTarget::Selection, target, note);
    }

private slots:
    void init()
    {
        rig.startCase();
        a = rig.patch(PatchedProjectRig::TwoBeam, 1);
        b = rig.patch(PatchedProjectRig::TwoBeam, 10);
        c = rig.patch(PatchedProjectRig::TwoBeam, 20);
        front = rig.addGroup(QStringLiteral("Front"));
    }
    void cleanup() { rig.endCase(); }

    void createdSelectionMappingsFollowIt();
    void deletedSelectionReleasesItsEffectRack_data();
    void deletedSelectionReleasesItsEffectRack();
    void removingTheActiveSelectionClearsIt_data();
    void removingTheActiveSelectionClearsIt();
    void fxBeamsSwitchFeatureFlags();
    void currentSelectionTakesNoLockAndMarksNothing();
    void sceneSelectionAndRackBinding();
};

// First exists beforehand, so undoing the add has to take out one selection and leave the other:
// the group holds 2, then 1 after undo, then 2 again with the new one last.
void TestProgramBeamSelectionCommands::createdSelectionMappingsFollowIt()
{
    named(QStringLiteral("First"), {a->beamAt(0)});
    auto *selection = new CFixtureBeamSelectionsShow(QStringLiteral("Second"));
    selection->addBeam(b->beamAt(0));
    pushUndoCommand(new AddPXRBeamSelectionCommand(front, selection, -1));
    // The mapping is made after the push, so the command cannot have known it when it first ran;
    // undo must still find it and silence it.
    ProbeAction *select = mapSelection(selection, "903c7f");
    QVERIFY(rig.fires("903c7f"));

    undoStack()->undo();
    QVERIFY(!rig.fires("903c7f"));
    QVERIFY(!rig.project()->beamSelections().contains(selection));
    QCOMPARE(front->beamSelections().size(), 1);
    undoStack()->redo();
    QVERIFY(rig.fires("903c7f"));
    // One run from before the undo and one after the redo. Had the action also run while the
    // selection was undone, this would be 3.
    QCOMPARE(select->runs, 2);
    QCOMPARE(front->beamSelections().last(), selection);
    QCOMPARE(rig.project()->beamSelections().last(), selection);

    // Dropped while undone: the selection and its mappings go.
    undoStack()->undo();
    undoStack()->clear();
    QVERIFY(rig.manager()->mappingsOfKind(TriggerEventMidi).isEmpty());
    QVERIFY(rig.manager()->parkedMappingsOfKind(TriggerEventMidi).isEmpty());
    QVERIFY(rig.manager()->parkedActions().isEmpty());
    // The beam lists the named selections that hold it, and an entry left here would point at a
    // deleted object.
    QVERIFY(b->beamAt(0)->selectionsShow().isEmpty());
}

void TestProgramBeamSelectionCommands::deletedSelectionReleasesItsEffectRack_data()
{
    // A disabled scene is saved with the project too: its racks must not
    // stay bound to a selection the command owns.
    QTest::addColumn<bool>("enabled");
    QTest::newRow("enabled scene") << true;
    QTest::newRow("disabled scene") << false;
}

void TestProgramBeamSelectionCommands::deletedSelectionReleasesItsEffectRack()
{
    QFETCH(bool, enabled);
    CFixtureBeamSelectionsShow *first = named(QStringLiteral("First"), {c->beamAt(1)});
    CFixtureBeamSelectionsShow *selection = named(QStringLiteral("Wide"), {a->beamAt(0), b->beamAt(0), c->beamAt(0)});
    CSceneLive *scene = addScene();
    scene->setEnabled(enabled);
    auto *rack = new CRackForSceneWithEffectChaser(scene);
    scene->insertRack(rack, -1);
    // The rack's own selection has one beam and the named one three, so the effect's count tells
    // which of them drives it: 3 while the rack is bound, 1 after the binding is released.
    rack->setSelections(selectionOf({a->beamAt(1)}));
    QSharedPointer<CEffect> effect(effectCatalogue().createEffect(7));
    QVERIFY(effect);
    rack->setEffect(effect);
    rack->setLinkedSelection(selection);
    QCOMPARE(effect->count(), 3u);
    mapSelection(selection, "903c7f");

    pushUndoCommand(new RemovePXRBeamSelectionCommand(front, selection));
    QVERIFY(!rack->linkedSelection());
    QCOMPARE(effect->count(), 1u);
    QCOMPARE(front->beamSelections(), QList<CFixtureBeamSelectionsShow *>{first});
    QVERIFY(!rig.fires("903c7f"));

    undoStack()->undo();
    QCOMPARE(rack->linkedSelection(), selection);
    QCOMPARE(effect->count(), 3u);
    QCOMPARE(front->beamSelections(), (QList<CFixtureBeamSelectionsShow *>{first, selection}));
    QCOMPARE(rig.project()->beamSelections(), (QList<CFixtureBeamSelectionsShow *>{first, selection}));
    QVERIFY(rig.fires("903c7f"));

    // A change of the selection re-sizes the effect that follows it.
    pushUndoCommand(new ModifyPXRBeamSelectionCommand(selection, selectionOf({a->beamAt(0), b->beamAt(1)})));
    QCOMPARE(effect->count(), 2u);
    undoStack()->undo();
    QCOMPARE(effect->count(), 3u);

    // Dropped in force: the command's mappings and selection go with it.
    pushUndoCommand(new RemovePXRBeamSelectionCommand(front, selection));
    undoStack()->clear();
    QVERIFY(rig.manager()->parkedActions().isEmpty());
    QVERIFY(rig.manager()->parkedMappingsOfKind(TriggerEventMidi).isEmpty());
    QCOMPARE(rig.project()->beamSelections(), QList<CFixtureBeamSelectionsShow *>{first});
}

void TestProgramBeamSelectionCommands::removingTheActiveSelectionClearsIt_data()
{
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("activeAfter");
    // Index of the active selection among First and Second; -1 none.
    QTest::newRow("removed one active") << 1 << -1;
    QTest::newRow("other one active") << 0 << 0;
    QTest::newRow("none active") << -1 << -1;
}

// The project's active named selection never names a removed selection;
// undo makes it active again.
void TestProgramBeamSelectionCommands::removingTheActiveSelectionClearsIt()
{
    QFETCH(int, active);
    QFETCH(int, activeAfter);
    // A braced initialiser is evaluated from left to right, so First is registered at index 0 and
    // Second, the one to be removed, at index 1.
    const QList<CFixtureBeamSelectionsShow *> selections{named(QStringLiteral("First"), {a->beamAt(0)}),
                                                         named(QStringLiteral("Second"), {b->beamAt(0)})};
    // value() gives a null pointer for an index outside the list, so -1 stands for no active
    // selection both here and in the checks below.
    rig.project()->setActiveBeamSelection(selections.value(active));
    pushUndoCommand(new RemovePXRBeamSelectionCommand(front, selections.at(1)));
    QCOMPARE(rig.project()->activeBeamSelection(), selections.value(activeAfter));
    undoStack()->undo();
    QCOMPARE(rig.project()->activeBeamSelection(), selections.value(active));
    undoStack()->redo();
    QCOMPARE(rig.project()->activeBeamSelection(), selections.value(activeAfter));
}

// A rack feature keeps an on or off flag per beam. Moving the rack from beamA and beamB to beamB
// and beamC must switch beamA off and beamC on, and undo must swap them back.
void TestProgramBeamSelectionCommands::fxBeamsSwitchFeatureFlags()
{
    CSceneLive *scene = addScene();
    auto *rack = new CRackForSceneWithEffectChaser(scene);
    scene->insertRack(rack, -1);
    CFixtureBeam *beamA = a->beamAt(0);
    CFixtureBeam *beamB = b->beamAt(0);
    CFixtureBeam *beamC = c->beamAt(0);
    rack->setSelections(selectionOf({beamA, beamB}));
    // beamC is listed although the rack does not select it yet, which gives the new selection a
    // flag to switch on. The second feature lists beamB alone to show that beamC is not added to
    // it.
    rack->addFeature(nullptr, {beamA, beamB, beamC});
    rack->addFeature(nullptr, {beamB});
    // Reads the feature again at each call and returns a copy, so every check sees the state after
    // the latest push or undo.
    auto flags = [rack](int feature) { return rack->featureAt(feature).beams; };

    pushUndoCommand(new ChangeBeamSelectionFromFxCommand(rack, selectionOf({beamB, beamC})));
    QVERIFY(rack->beamSelection() == selectionOf({beamB, beamC}));
    QCOMPARE(flags(0).value(beamA), false);
    QCOMPARE(flags(0).value(beamB), true);
    QCOMPARE(flags(0).value(beamC), true);
    // A feature never gains beams it did not list.
    QCOMPARE(flags(1).keys(), QList<CFixtureBeam *>{beamB});

    undoStack()->undo();
    QVERIFY(rack->beamSelection() == selectionOf({beamA, beamB}));
    QCOMPARE(flags(0).value(beamA), true);
    QCOMPARE(flags(0).value(beamB), true);
    QCOMPARE(flags(0).value(beamC), false);
    QCOMPARE(flags(1).keys(), QList<CFixtureBeam *>{beamB});
}

void TestProgramBeamSelectionCommands::currentSelectionTakesNoLockAndMarksNothing()
{
    QWidget window;
    // A command that marks the project as changed sets the modified flag of the main window, so a
    // bare widget is enough to observe it.
    QVexApplication::instance()->setMainWindow(&window);
    CFixtureBeamSelectionsShow *selection = named(QStringLiteral("Pair"), {a->beamAt(0), b->beamAt(0)});
    const CFixtureBeamSelections old = selectionOf({c->beamAt(1)});
    PlanView view;

    // The command gets old from its caller: undo shows those beams in the view, whatever the
    // project held before.
    pushUndoCommand(new ChangeBeamSelectionCommand(selection, old, &view));
    QCOMPARE(rig.project()->activeBeamSelection(), selection);
    QVERIFY(view.shown == *selection);
    QVERIFY(!view.lockHeld);
    undoStack()->undo();
    // Cleared, not set back to what was active before.
    QVERIFY(!rig.project()->activeBeamSelection());
    QVERIFY(view.shown == old);

    pushUndoCommand(new ChangeBeamSelectionCommand(selectionOf({b->beamAt(1)}), old, &view));
    QVERIFY(!rig.project()->activeBeamSelection());
    QVERIFY(view.shown == selectionOf({b->beamAt(1)}));
    // Push, undo and the second push each notify the view once.
    QCOMPARE(view.changes, 3);
    QVERIFY(!view.lockHeld);
    QVERIFY(!window.isWindowModified());
    QCOMPARE(view.lockedUpdates, 0);
    QVexApplication::instance()->setMainWindow(nullptr);
}

void TestProgramBeamSelectionCommands::sceneSelectionAndRackBinding()
{
    QWidget window;
    QVexApplication::instance()->setMainWindow(&window);
    CSceneLive *first = addScene();
    CSceneLive *second = addScene();
    first->setBeamSelection(selectionOf({a->beamAt(0)}));
    second->setBeamSelection(selectionOf({b->beamAt(0), c->beamAt(0)}));
    PlanView view;
    // One command changes both scenes, which start with different beams. Undo therefore has to
    // remember a selection per scene: one beam for the first, two for the second.
    pushUndoCommand(new ChangeBeamSelectionOfSceneCommand({first, second}, selectionOf({c->beamAt(1)}), &view));
    QVERIFY(first->beamSelection() == selectionOf({c->beamAt(1)}));
    QVERIFY(second->beamSelection() == selectionOf({c->beamAt(1)}));
    QVERIFY(window.isWindowModified());
    undoStack()->undo();
    QVERIFY(first->beamSelection() == selectionOf({a->beamAt(0)}));
    QVERIFY(second->beamSelection() == selectionOf({b->beamAt(0), c->beamAt(0)}));

    CFixtureBeamSelectionsShow *left = named(QStringLiteral("Left"), {a->beamAt(0)});
    CFixtureBeamSelectionsShow *right = named(QStringLiteral("Right"), {b->beamAt(0)});
    auto *rack = new CRackForSceneWithEffectChaser(first);
    first->insertRack(rack, -1);
    rack->setLinkedSelection(left);
    // Swaps the rack's binding from one named selection to another. With this push and its undo
    // the view has seen four refreshes, one for each of the two pushes and two undos.
    pushUndoCommand(new ChangeBeamSelectionsShowFromFxCommand(rack, right, &view));
    QCOMPARE(rack->linkedSelection(), right);
    undoStack()->undo();
    QCOMPARE(rack->linkedSelection(), left);
    // Every refresh of these commands came under the engine lock.
    QCOMPARE(view.lockedUpdates, 4);
    QVexApplication::instance()->setMainWindow(nullptr);
}

PROGRAM_TEST_MAIN(TestProgramBeamSelectionCommands)
#include "tst_ProgramBeamSelectionCommands.moc"
