/*
 * Runs the fixture group commands on the rig's project and compares group order, members and
 * mapped actions after push, undo and redo. The project starts with the group "All" at index 0, so
 * groups added by a case count from 1. When a group leaves, its mappings are parked in the
 * manager; they come back with the group, or go for good when the stack is cleared while the group
 * is out. Cases with a _data slot run once per row, with init() and cleanup() around each row.
 */
#include "PatchedProjectRig.h"

#include "CFixtureBeamSelections.h"
#include "FixtureGroupCommands.h"

// Receives the index a move command signals and keeps the latest one. A value of -1 means that no
// signal has come.
class TabBar : public QObject
{
    Q_OBJECT
public slots:
    void onCurrentChanged(int index) { current = index; }

public:
    int current = -1;
};

class TestFixtureGroupCommands : public QObject
{
    Q_OBJECT

    PatchedProjectRig rig;

private slots:
    void init() { rig.startCase(); }
    void cleanup() { rig.endCase(); }

    void addGroupAtIndex_data();
    void addGroupAtIndex();
    void addedGroupMappingsFollowTheGroup();
    void moveFollowsTheCurrentTab();
    void moveAcrossAllIsInert_data();
    void moveAcrossAllIsInert();
    void membersBeforeTheCommandStay_data();
    void membersBeforeTheCommandStay();
    void removedGroupParksItsMappings();
    void removalOfAllOrPastTheEndIsInert_data();
    void removalOfAllOrPastTheEndIsInert();
    void renameAndBack();
};

void TestFixtureGroupCommands::addGroupAtIndex_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("negative goes to the end") << -1 << QStringList{"All", "A", "B", "New"};
    // The index counts "All" as 0 and A as 1, so 2 puts the new group just ahead of B.
    QTest::newRow("between") << 2 << QStringList{"All", "A", "New", "B"};
    QTest::newRow("past the end") << 9 << QStringList{"All", "A", "B", "New"};
    // Before "All" it could never be taken out again by undo.
    QTest::newRow("before All") << 0 << QStringList{"All", "New", "A", "B"};
}

void TestFixtureGroupCommands::addGroupAtIndex()
{
    QFETCH(int, index);
    QFETCH(QStringList, names);
    rig.addGroup(QStringLiteral("A"));
    rig.addGroup(QStringLiteral("B"));
    const QStringList before = rig.groupNames();

    auto *command = new AddFixturesGroupCommand(QStringLiteral("New"), index);
    // The stack owns the command from here on. The pointer stays usable below because nothing is
    // pushed after it or cleared.
    pushUndoCommand(command);
    QCOMPARE(rig.groupNames(), names);
    undoStack()->undo();
    QCOMPARE(rig.groupNames(), before);
    undoStack()->redo();
    QCOMPARE(rig.groupNames(), names);
    // index() must give the place the group really got, not the one asked for: a request of 9 ends
    // at 3, a request of 0 at 1.
    QCOMPARE(rig.project()->fixtureGroupIndex(command->group()), command->index());
    QCOMPARE(command->text(), QStringLiteral("Add Fixture Group"));
}

void TestFixtureGroupCommands::addedGroupMappingsFollowTheGroup()
{
    rig.addGroup(QStringLiteral("A"));
    auto *command = new AddFixturesGroupCommand(QStringLiteral("New"), -1);
    pushUndoCommand(command);
    // The mapping points at the group object, which the command keeps through undo, so redo can
    // bring back both together.
    ProbeAction *mixer = rig.map(231, CTriggerTarget::Group, CTriggerTarget::fromGroup(command->group()), "903c7f");
    QVERIFY(rig.fires("903c7f"));

    undoStack()->undo();
    QVERIFY(!rig.fires("903c7f"));
    // Parked means that the very same action waits in the manager while its trigger no longer
    // fires.
    QCOMPARE(rig.manager()->parkedActions(), QList<CTriggerAction *>{mixer});
    undoStack()->redo();
    QVERIFY(rig.fires("903c7f"));
    // One run before the undo and one after the redo. The press in between must not have counted.
    QCOMPARE(mixer->runs, 2);

    // Dropped while undone: the group and its mappings go with the command.
    undoStack()->undo();
    undoStack()->clear();
    // Both the parked and the live lists must be empty, or a mapping would be left pointing at a
    // deleted group.
    QVERIFY(rig.manager()->parkedMappingsOfKind(TriggerEventMidi).isEmpty());
    QVERIFY(rig.manager()->parkedActions().isEmpty());
    QVERIFY(rig.manager()->mappingsOfKind(TriggerEventMidi).isEmpty());
    QCOMPARE(rig.groupNames(), (QStringList{"All", "A"}));
}

void TestFixtureGroupCommands::moveFollowsTheCurrentTab()
{
    for (const char *name : {"A", "B", "C", "D"})
        rig.addGroup(QString::fromLatin1(name));
    TabBar tabs;
    // The target is the place after the group was taken out: B leaves index 2, C and D move up,
    // and B lands at 4, the last place.
    auto *command = new MoveFixturesGroupCommand(2, 4);
    // Connected before the push, because pushing already performs the move and sends the signal.
    QObject::connect(command, &MoveFixturesGroupCommand::setCurrentIndex, &tabs, &TabBar::onCurrentChanged);
    pushUndoCommand(command);
    QCOMPARE(rig.groupNames(), (QStringList{"All", "A", "C", "D", "B"}));
    QCOMPARE(tabs.current, 4);
    // Undo signals the source index, so the current tab goes back with the group.
    undoStack()->undo();
    QCOMPARE(rig.groupNames(), (QStringList{"All", "A", "B", "C", "D"}));
    QCOMPARE(tabs.current, 2);
}

void TestFixtureGroupCommands::moveAcrossAllIsInert_data()
{
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("target");
    QTest::newRow("onto All's place") << 1 << 0;
    QTest::newRow("All away") << 0 << 2;
}

// "All" stays first: the project takes its first group for the whole patch.
void TestFixtureGroupCommands::moveAcrossAllIsInert()
{
    QFETCH(int, source);
    QFETCH(int, target);
    // Kept to check that the first group is still the same object, not just another one with the
    // same name.
    CFixtureGroup *all = rig.project()->firstFixtureGroup();
    for (const char *name : {"A", "B"})
        rig.addGroup(QString::fromLatin1(name));
    const QStringList names{"All", "A", "B"};
    TabBar tabs;
    auto *command = new MoveFixturesGroupCommand(source, target);
    QObject::connect(command, &MoveFixturesGroupCommand::setCurrentIndex, &tabs, &TabBar::onCurrentChanged);
    pushUndoCommand(command);
    QCOMPARE(rig.groupNames(), names);
    QCOMPARE(rig.project()->firstFixtureGroup(), all);
    undoStack()->undo();
    QCOMPARE(rig.groupNames(), names);
    undoStack()->redo();
    QCOMPARE(rig.groupNames(), names);
    // Still -1 after push, undo and redo: a refused move must not send the tabs anywhere.
    QCOMPARE(tabs.current, -1);
}

void TestFixtureGroupCommands::membersBeforeTheCommandStay_data()
{
    // Fixtures by letter: the group holds the first list, the command acts
    // on the second.
    QTest::addColumn<bool>("adding");
    QTest::addColumn<QString>("members");
    QTest::addColumn<QString>("fixtures");
    QTest::addColumn<QString>("done");
    // A is a member already, so the command adds only B and its undo may take out only B.
    QTest::newRow("add A B to A") << true << "A" << "AB" << "AB";
    // Expected text is in group order, and an added fixture goes to the end: A C plus B reads ACB.
    QTest::newRow("add B to A C") << true << "AC" << "B" << "ACB";
    // B was never a member, so undo must bring back A alone.
    QTest::newRow("remove A B from A") << false << "A" << "AB" << "";
    QTest::newRow("remove C from A C") << false << "AC" << "C" << "A";
}

void TestFixtureGroupCommands::membersBeforeTheCommandStay()
{
    QFETCH(bool, adding);
    QFETCH(QString, members);
    QFETCH(QString, fixtures);
    QFETCH(QString, done);
    QHash<QChar, CFixture *> byLetter;
    int channel = 1;
    for (QChar letter : QStringLiteral("ABC")) {
        byLetter.insert(letter, rig.patch(PatchedProjectRig::Dimmer, channel++));
        // The name is the letter itself, which lets the lambda below spell out the group's members
        // in order.
        byLetter.value(letter)->setName(letter);
    }
    CFixtureGroup *group = rig.addGroup(QStringLiteral("Front"));
    for (QChar letter : members)
        group->append(byLetter.value(letter));
    QList<CFixture *> acting;
    for (QChar letter : fixtures)
        acting << byLetter.value(letter);
    auto letters = [group] {
        QString text;
        for (CFixture *fixture : *group)
            text += fixture->name();
        return text;
    };

    // Index 1 is "Front", right behind "All".
    if (adding)
        pushUndoCommand(new AddFixtureToGroupCommand(acting, 1));
    else
        pushUndoCommand(new RemoveFixtureFromGroupCommand(acting, 1));
    QCOMPARE(letters(), done);
    undoStack()->undo();
    // A removed member comes back at the group's end.
    const QString back = letters();
    // Compared as sets because order may change on undo. The size check that follows catches a
    // fixture added twice, which a set would hide.
    QCOMPARE(QSet<QChar>(back.begin(), back.end()), QSet<QChar>(members.begin(), members.end()));
    QCOMPARE(back.size(), members.size());
    undoStack()->redo();
    QCOMPARE(letters(), done);
}

void TestFixtureGroupCommands::removedGroupParksItsMappings()
{
    CFixture *fixture = rig.patch(PatchedProjectRig::TwoBeam, 1);
    rig.addGroup(QStringLiteral("A"));
    CFixtureGroup *group = rig.addGroup(QStringLiteral("Front"));
    rig.addGroup(QStringLiteral("B"));
    group->append(fixture);
    auto *selection = new CFixtureBeamSelectionsShow(QStringLiteral("Left"));
    selection->addBeam(fixture->beamAt(0));
    // The selection is put into both the project and the group, so the same object is reachable
    // from each.
    rig.project()->insertBeamSelection(selection);
    group->insertBeamSelection(selection, -1);
    CFixtureGroup *other = rig.project()->fixtureGroupAt(1);
    ProbeAction *select = rig.map(250, CTriggerTarget::Selection, CTriggerTarget::fromIndex(0, 5), "903c7f");
    // The mapping is first made by index, then its target is rewritten to carry the selection
    // object itself. That link lets the command find it among the mappings that leave with the
    // group.
    CTriggerTarget selectionTarget = select->getTarget();
    selectionTarget.object = selection;
    select->setTarget(selectionTarget);
    rig.map(231, CTriggerTarget::Group, CTriggerTarget::fromGroup(group), "903d7f");
    // A mapping on another group serves as the control: it has to fire while "Front" is gone.
    rig.map(231, CTriggerTarget::Group, CTriggerTarget::fromGroup(other), "903e7f");

    // Index 2 is "Front". Mappings on the group and on its selection both stop firing.
    pushUndoCommand(new RemoveFixturesGroupCommand(2));
    QCOMPARE(rig.groupNames(), (QStringList{"All", "A", "B"}));
    QVERIFY(!rig.fires("903c7f"));
    QVERIFY(!rig.fires("903d7f"));
    QVERIFY(rig.fires("903e7f"));

    undoStack()->undo();
    QCOMPARE(rig.groupNames(), (QStringList{"All", "A", "Front", "B"}));
    QVERIFY(rig.fires("903c7f"));
    QVERIFY(rig.fires("903d7f"));
    // Only the press after undo ran the action; the one made while the group was out did not reach
    // it.
    QCOMPARE(select->runs, 1);
    // The same group object, with its members and selections.
    QCOMPARE(rig.project()->fixtureGroupAt(2), group);
    QCOMPARE(group->beamSelections(), QList<CFixtureBeamSelectionsShow *>{selection});

    // Redo takes the group out again before the stack is cleared, so the command is destroyed
    // while it holds the group. Only the control mapping is left.
    undoStack()->redo();
    undoStack()->clear();
    QCOMPARE(rig.manager()->mappingsOfKind(TriggerEventMidi).size(), 1);
    QVERIFY(rig.manager()->parkedMappingsOfKind(TriggerEventMidi).isEmpty());
    QVERIFY(rig.manager()->parkedActions().isEmpty());
    // The selection stays the show's.
    QCOMPARE(rig.project()->beamSelections(), QList<CFixtureBeamSelectionsShow *>{selection});
}

void TestFixtureGroupCommands::removalOfAllOrPastTheEndIsInert_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("All") << 0;
    // With "All" at 0 and A at 1, index 2 is the first that names no group.
    QTest::newRow("past the end") << 2;
    QTest::newRow("negative") << -1;
}

void TestFixtureGroupCommands::removalOfAllOrPastTheEndIsInert()
{
    QFETCH(int, index);
    rig.addGroup(QStringLiteral("A"));
    CFixtureGroup *all = rig.project()->firstFixtureGroup();
    rig.map(231, CTriggerTarget::Group, CTriggerTarget::fromGroup(all), "903c7f");
    auto *command = new RemoveFixturesGroupCommand(index);
    // A null group marks a command that has nothing to remove, and it may still be pushed, undone
    // and redone.
    QVERIFY(!command->group());
    pushUndoCommand(command);
    QCOMPARE(rig.groupNames(), (QStringList{"All", "A"}));
    QVERIFY(rig.fires("903c7f"));
    undoStack()->undo();
    undoStack()->redo();
    // Destroys the command, which would take the group with it had the command claimed one.
    undoStack()->clear();
    // Still the project's, and still alive.
    QCOMPARE(rig.project()->firstFixtureGroup(), all);
    QCOMPARE(all->name(), QStringLiteral("All"));
    QVERIFY(rig.fires("903c7f"));
}

void TestFixtureGroupCommands::renameAndBack()
{
    CFixtureGroup *group = rig.addGroup(QStringLiteral("Front"));
    CountingView view;
    pushUndoCommand(new RenameFixturesGroupCommand(group, QStringLiteral("Back"), nullptr, &view));
    QCOMPARE(group->name(), QStringLiteral("Back"));
    undoStack()->undo();
    QCOMPARE(group->name(), QStringLiteral("Front"));
    // The view is updated once by the push and once by the undo.
    QCOMPARE(view.updates, 2);
    // A group index out of range names no group: nothing to change.
    pushUndoCommand(new AddFixtureToGroupCommand(QList<CFixture *>{rig.patch(PatchedProjectRig::Dimmer, 1)}, 7));
    undoStack()->undo();
    QCOMPARE(group->size(), 0);
}

PROGRAM_TEST_MAIN(TestFixtureGroupCommands)
#include "tst_FixtureGroupCommands.moc"
