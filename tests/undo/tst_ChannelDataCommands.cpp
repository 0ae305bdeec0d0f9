/*
 * Checks the undo commands that edit or replace a table of fixture channel data, by pushing them
 * onto the shared undo stack and reading bytes back after push, undo and redo. A case builds a
 * small table of changes, hands it to a command together with the address of the table to edit,
 * and frees its own copy. Expected bytes tell a set channel from an unset one and from a fixture
 * without a record. The number of stack entries shows whether successive commands merged. The
 * tables and the stack outlive a single case, so both are emptied between cases.
 */
#include "UndoTestRig.h"

#include "ChannelDataCommands.h"

class CScene;

namespace {

// Channels of the two-beam head: its master dimmer (one preset over 0..255)
// and its shutter (closed 0..9, open 10..19, ...).
constexpr int Master = 0;
constexpr int Shutter = 7;

// Stands for a scene: the commands only hand the pointer on.
CScene *fakeScene(int &anchor)
{
    // The address of the caller's int serves as a unique value to compare. No CScene lives there,
    // so the result must never be dereferenced, and two scenes need two separate ints.
    return reinterpret_cast<CScene *>(&anchor);
}

// Records what the commands report: a counter for general updates and the scenes in order of
// arrival, so a case can check the number, order and target of the calls.
class DataView : public QObject, public IUndoCommandView, public IFixtureDataView
{
    Q_OBJECT
public:
    void OnUpdateView() override { ++updates; }
    void OnFixtureDataChanged(CScene *scene) override { scenes.append(scene); }

public:
    int updates = 0;
    QList<CScene *> scenes;
};

} // namespace

class tst_ChannelDataCommands : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_rig.startCase();
        m_head = m_rig.patch(UndoTestRig::TwoBeam, 1, 1, 1);
        m_dimmer = m_rig.patch(UndoTestRig::Dimmer, 20, 1, 2);
    }
    void cleanup()
    {
        // The commands were built with the addresses of these tables, so they are dropped before
        // the records go. The tables are members of the one test object: without the freeing,
        // records would carry over into the next case, whose init patches its fixtures anew.
        undoStack()->clear();
        freeFixtureDataHash(m_table);
        freeFixtureDataHash(m_other);
    }
    void cleanupTestCase() { m_rig.endCase(); }

    void changeInsertsAndUndoRemoves();
    void faderDragIsOneStep();
    void mergedFadersOnTwoChannelsKeepBoth();
    void otherTableDoesNotMerge();
    void groupsOfChangesMerge();
    void groupsMergeWholeOrNotAtAll_data();
    void groupsMergeWholeOrNotAtAll();
    void callerTablesAreCopied();
    void setWithEmptyTable();
    void viewHearsOnlyTheScene();

private:
    // A changes table with one channel of one fixture set to a byte.
    FixtureDataHash changes(CFixture *fixture, int channel, quint8 byte)
    {
        // The table starts empty, so GetFixtureData has to create the record that is written to
        // here. The returned table holds pointers to records, and the caller releases them with
        // freeFixtureDataHash.
        FixtureDataHash table;
        CShow::GetFixtureData(table, fixture)->setChannelDmx(channel, byte);
        return table;
    }
    // The byte a channel of a fixture's record gives; -1 without a record,
    // -2 when the channel holds nothing.
    static int byteOf(const FixtureDataHash &table, CFixture *fixture, int channel)
    {
        const CDmxFixtureData *record = table.value(fixture);
        // A lookup of an absent fixture yields a null pointer, so this test has to come before any
        // use of the record. Both negative results lie outside 0..255 and can't be mistaken for a
        // byte.
        if (!record)
            return -1;
        if (record->isChannelUnset(channel))
            return -2;
        return record->channelDmxValue(channel);
    }

    UndoTestRig m_rig;
    CDmxFixture *m_head = nullptr;
    CDmxFixture *m_dimmer = nullptr;
    FixtureDataHash m_table;
    FixtureDataHash m_other;
};

void tst_ChannelDataCommands::changeInsertsAndUndoRemoves()
{
    // The head's 50 is a bystander: the change concerns only the dimmer, so this value must
    // survive push and undo alike.
    CShow::GetFixtureData(m_table, m_head)->setChannelDmx(Master, 50);
    FixtureDataHash delta = changes(m_dimmer, 0, 200);
    auto *command = new ChangeFixtureDataCommand(nullptr, &m_table, delta);
    freeFixtureDataHash(delta);
    QCOMPARE(command->text(), QStringLiteral("Change fixture data"));
    pushUndoCommand(command);
    QCOMPARE(byteOf(m_table, m_dimmer, 0), 200);
    QCOMPARE(byteOf(m_table, m_head, Master), 50);
    undoStack()->undo();
    // Undo has to take out the whole record that the command inserted, not just unset its channel,
    // which the table size of 1 confirms.
    QVERIFY(!m_table.contains(m_dimmer));
    QCOMPARE(m_table.size(), 1);
    QCOMPARE(byteOf(m_table, m_head, Master), 50);
    undoStack()->redo();
    QCOMPARE(byteOf(m_table, m_dimmer, 0), 200);
}

void tst_ChannelDataCommands::faderDragIsOneStep()
{
    CShow::GetFixtureData(m_table, m_head)->setChannelDmx(Master, 50);
    // Twenty pushes, 100 to 119, on the same table and channel. Merged into one entry, they must
    // undo straight to the 50 from before the drag, not to 118, and redo to the last value, 119.
    for (int byte = 100; byte < 120; ++byte) {
        FixtureDataHash delta = changes(m_head, Master, quint8(byte));
        pushUndoCommand(new ChangeFixtureDataCommand(nullptr, &m_table, delta));
        freeFixtureDataHash(delta);
    }
    QCOMPARE(undoStack()->count(), 1);
    QCOMPARE(byteOf(m_table, m_head, Master), 119);
    undoStack()->undo();
    QCOMPARE(byteOf(m_table, m_head, Master), 50);
    undoStack()->redo();
    QCOMPARE(byteOf(m_table, m_head, Master), 119);
}

// A trigger action moves one channel, then another, in one chain: a redo
// after the undo must bring back both, not only the last.
void tst_ChannelDataCommands::mergedFadersOnTwoChannelsKeepBoth()
{
    CShow::GetFixtureData(m_table, m_head)->setChannelDmx(Master, 50);
    FixtureDataHash first = changes(m_head, Master, 200);
    FixtureDataHash second = changes(m_head, Shutter, 15);
    pushUndoCommand(new ChangeFixtureDataCommand(nullptr, &m_table, first));
    pushUndoCommand(new ChangeFixtureDataCommand(nullptr, &m_table, second));
    freeFixtureDataHash(first);
    freeFixtureDataHash(second);
    QCOMPARE(undoStack()->count(), 1);
    QCOMPARE(byteOf(m_table, m_head, Master), 200);
    QCOMPARE(byteOf(m_table, m_head, Shutter), 15);

    undoStack()->undo();
    QCOMPARE(byteOf(m_table, m_head, Master), 50);
    // The result is -2 rather than -1: the head had a record before the first push, so undo keeps
    // it and only empties the shutter channel again.
    QCOMPARE(byteOf(m_table, m_head, Shutter), -2);

    undoStack()->redo();
    QCOMPARE(byteOf(m_table, m_head, Master), 200);
    QCOMPARE(byteOf(m_table, m_head, Shutter), 15);
}

void tst_ChannelDataCommands::otherTableDoesNotMerge()
{
    int sceneA = 0;
    FixtureDataHash first = changes(m_head, Master, 200);
    FixtureDataHash second = changes(m_head, Master, 30);
    // Both commands name the same scene, fixture and channel, so the table is the only thing
    // besides the byte that differs and keeps them apart.
    pushUndoCommand(new ChangeFixtureDataCommand(fakeScene(sceneA), &m_table, first));
    pushUndoCommand(new ChangeFixtureDataCommand(fakeScene(sceneA), &m_other, second));
    freeFixtureDataHash(first);
    freeFixtureDataHash(second);
    QCOMPARE(undoStack()->count(), 2);
    QCOMPARE(byteOf(m_table, m_head, Master), 200);
    QCOMPARE(byteOf(m_other, m_head, Master), 30);
    undoStack()->undo();
    QCOMPARE(byteOf(m_other, m_head, Master), -1);
    QCOMPARE(byteOf(m_table, m_head, Master), 200);
    undoStack()->undo();
    QCOMPARE(byteOf(m_table, m_head, Master), -1);
}

// One change per selected step, each in its own table, pushed as a group on
// every value of a fader.
void tst_ChannelDataCommands::groupsOfChangesMerge()
{
    for (int byte = 10; byte <= 12; ++byte) {
        auto *group = new QVexGroupUndoCommand;
        group->setText(QStringLiteral("Change fixture data"));
        FixtureDataHash a = changes(m_head, Master, quint8(byte));
        FixtureDataHash b = changes(m_head, Shutter, quint8(byte));
        // Passing the group as parent makes the command its child, so only the group is pushed and
        // both tables change in one step.
        new ChangeFixtureDataCommand(nullptr, &m_table, a, group);
        new ChangeFixtureDataCommand(nullptr, &m_other, b, group);
        freeFixtureDataHash(a);
        freeFixtureDataHash(b);
        pushUndoCommand(group);
    }
    QCOMPARE(undoStack()->count(), 1);
    QCOMPARE(byteOf(m_table, m_head, Master), 12);
    QCOMPARE(byteOf(m_other, m_head, Shutter), 12);
    undoStack()->undo();
    QCOMPARE(byteOf(m_table, m_head, Master), -1);
    QCOMPARE(byteOf(m_other, m_head, Shutter), -1);
    undoStack()->redo();
    QCOMPARE(byteOf(m_table, m_head, Master), 12);
    QCOMPARE(byteOf(m_other, m_head, Shutter), 12);
}

// A group stands for one edit of several step tables: when the next group
// edits other tables, or more of them, it stays an entry of its own, and
// undoing it leaves the earlier edit whole.
void tst_ChannelDataCommands::groupsMergeWholeOrNotAtAll_data()
{
    // The lists hold indexes into the array of tables, counted from 0, while the row names count
    // steps from 1: "1+3" is {0, 2}. The last column is the number of stack entries expected after
    // both pushes.
    QTest::addColumn<QList<int>>("first");
    QTest::addColumn<QList<int>>("second");
    QTest::addColumn<int>("entries");
    QTest::newRow("steps 1+2, then 1+2") << QList<int>{0, 1} << QList<int>{0, 1} << 1;
    QTest::newRow("steps 1+2, then 1+3") << QList<int>{0, 1} << QList<int>{0, 2} << 2;
    QTest::newRow("step 1, then 1+2") << QList<int>{0} << QList<int>{0, 1} << 2;
    QTest::newRow("steps 1+2, then 1") << QList<int>{0, 1} << QList<int>{0} << 2;
}

void tst_ChannelDataCommands::groupsMergeWholeOrNotAtAll()
{
    QFETCH(QList<int>, first);
    QFETCH(QList<int>, second);
    QFETCH(int, entries);
    // This table is local, so cleanup doesn't reach it and the case has to free it itself.
    FixtureDataHash third;
    FixtureDataHash *tables[] = {&m_table, &m_other, &third};
    // Pushes one group with a child for each listed table, all built from the same delta. The
    // delta can be freed before the push because each command keeps its own copy.
    auto push = [&](const QList<int> &steps, quint8 byte) {
        auto *group = new QVexGroupUndoCommand;
        group->setText(QStringLiteral("Change Fixture Step Data"));
        FixtureDataHash delta = changes(m_head, Master, byte);
        for (int step : steps)
            new ChangeFixtureDataCommand(nullptr, tables[step], delta, group);
        freeFixtureDataHash(delta);
        pushUndoCommand(group);
    };
    push(first, 10);
    push(second, 20);
    QCOMPARE(undoStack()->count(), entries);
    // The later push wins where both touch a table. For {0, 1} then {0, 2} the three tables read
    // 20, 10, 20.
    for (int step = 0; step < 3; ++step)
        QCOMPARE(byteOf(*tables[step], m_head, Master), second.contains(step) ? 20 : first.contains(step) ? 10 : -1);
    undoStack()->undo();
    for (int step = 0; step < 3; ++step) {
        // With two entries, one undo brings back the state after the first push: 10, 10, -1 for
        // {0, 1} then {0, 2}. With one merged entry, it takes back both pushes and every table
        // reads -1.
        const int expected = entries == 2 && first.contains(step) ? 10 : -1;
        QCOMPARE(byteOf(*tables[step], m_head, Master), expected);
    }
    undoStack()->undo();
    for (int step = 0; step < 3; ++step)
        QCOMPARE(byteOf(*tables[step], m_head, Master), -1);
    // The stack is emptied while the third table still exists, since commands on it were given
    // that table's address.
    undoStackClear();
    freeFixtureDataHash(third);
}

void tst_ChannelDataCommands::callerTablesAreCopied()
{
    FixtureDataHash delta = changes(m_head, Master, 80);
    auto *change = new ChangeFixtureDataCommand(nullptr, &m_table, delta);
    // Both edits come after construction: one alters a byte the command has copied, the other adds
    // a fixture it never saw. Neither may show up after the push, so the table gets 80 and no
    // dimmer record.
    CShow::GetFixtureData(delta, m_head)->setChannelDmx(Master, 90);
    CShow::GetFixtureData(delta, m_dimmer)->setChannelDmx(0, 90);
    pushUndoCommand(change);
    QCOMPARE(byteOf(m_table, m_head, Master), 80);
    QVERIFY(!m_table.contains(m_dimmer));

    auto *set = new SetFixtureDataCommand(nullptr, &m_table, delta);
    freeFixtureDataHash(delta);
    pushUndoCommand(set);
    QCOMPARE(byteOf(m_table, m_head, Master), 90);
    QCOMPARE(byteOf(m_table, m_dimmer, 0), 90);
}

void tst_ChannelDataCommands::setWithEmptyTable()
{
    CShow::GetFixtureData(m_table, m_head)->setChannelDmx(Master, 50);
    CShow::GetFixtureData(m_table, m_head)->setChannelDmx(Shutter, 3);
    CShow::GetFixtureData(m_table, m_dimmer)->setChannelDmx(0, 255);
    auto *command = new SetFixtureDataCommand(nullptr, &m_table, FixtureDataHash());
    QCOMPARE(command->text(), QStringLiteral("Set fixture data"));
    pushUndoCommand(command);
    // Setting an empty table removes the records of both fixtures, so undo has to rebuild two
    // records and three bytes, including two channels of the same head.
    QVERIFY(m_table.isEmpty());
    undoStack()->undo();
    QCOMPARE(m_table.size(), 2);
    QCOMPARE(byteOf(m_table, m_head, Master), 50);
    QCOMPARE(byteOf(m_table, m_head, Shutter), 3);
    QCOMPARE(byteOf(m_table, m_dimmer, 0), 255);

    // Set commands never merge.
    pushUndoCommand(new SetFixtureDataCommand(nullptr, &m_table, FixtureDataHash()));
    // Even the same table with the same empty content gives a second entry.
    pushUndoCommand(new SetFixtureDataCommand(nullptr, &m_table, FixtureDataHash()));
    QCOMPARE(undoStack()->count(), 2);
}

void tst_ChannelDataCommands::viewHearsOnlyTheScene()
{
    int sceneA = 0;
    int sceneB = 0;
    DataView view;
    FixtureDataHash delta = changes(m_head, Master, 80);
    pushUndoCommand(new ChangeFixtureDataCommand(fakeScene(sceneA), &m_table, delta, nullptr, &view));
    undoStack()->undo();
    pushUndoCommand(new SetFixtureDataCommand(fakeScene(sceneB), &m_other, delta, nullptr, &view));
    undoStack()->undo();
    freeFixtureDataHash(delta);
    QCOMPARE(view.updates, 0);
    // One report for each push and each undo, in that order, makes two for the first scene and two
    // for the second. The general update stays silent throughout.
    QCOMPARE(view.scenes, (QList<CScene *>{fakeScene(sceneA), fakeScene(sceneA), fakeScene(sceneB), fakeScene(sceneB)}));
}

UNDO_TEST_MAIN(tst_ChannelDataCommands)
#include "tst_ChannelDataCommands.moc"
