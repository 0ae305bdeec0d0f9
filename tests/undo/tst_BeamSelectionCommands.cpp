#include "UndoTestRig.h"

#include "BeamSelectionCommands.h"
#include "CFixtureBeamSelections.h"
#include "CFixtureGroup.h"
#include "FixturePatchCommands.h"
#include "QVexUuidManager.h"

namespace {

QStringList namesOf(const QList<CFixtureBeamSelectionsShow *> &selections)
{
    QStringList names;
    for (const CFixtureBeamSelectionsShow *selection : selections)
        names << selection->name();
    return names;
}

} // namespace

class tst_BeamSelectionCommands : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_rig.startCase();
        m_x = m_rig.patch(UndoTestRig::TwoBeam, 1, 1, 1);
        m_y = m_rig.patch(UndoTestRig::TwoBeam, 20, 1, 2);
        for (const char *name : {"one", "two", "three"}) {
            auto *selection = new CFixtureBeamSelectionsShow(QString::fromLatin1(name));
            m_rig.show()->insertBeamSelection(selection, -1);
        }
    }
    void cleanupTestCase() { m_rig.endCase(); }

    void addAtTheEnd();
    void removeAndPutBack();
    void modifyItems();
    void modifyKeepsBeamListsInStep();
    void modifyOfASelectionListedTwice();
    void modifiedThenDeletedLeavesNoDanglingList();
    void rename();

private:
    CFixtureBeamSelectionsShow *named(int i) const { return m_rig.show()->beamSelections().at(i); }

    UndoTestRig m_rig;
    CDmxFixture *m_x = nullptr;
    CDmxFixture *m_y = nullptr;
};

void tst_BeamSelectionCommands::addAtTheEnd()
{
    auto *selection = new CFixtureBeamSelectionsShow(QStringLiteral("four"));
    selection->addBeam(m_x->beamAt(1), 1);
    selection->addBeam(m_y->beamAt(0), 2);
    const QString id = selection->uuid();
    auto *command = new AddBeamSelectionCommand(selection, -1);
    QCOMPARE(command->text(), QStringLiteral("Create beam selection"));
    // Another selection arrives before the push: -1 stood for the end at
    // construction, which is now the fourth place.
    m_rig.show()->insertBeamSelection(new CFixtureBeamSelectionsShow(QStringLiteral("late")), -1);
    pushUndoCommand(command);
    QCOMPARE(namesOf(m_rig.show()->beamSelections()), (QStringList{"one", "two", "three", "four", "late"}));
    QVERIFY(m_x->beamAt(1)->selectionsShow().contains(selection));
    QVERIFY(m_y->beamAt(0)->selectionsShow().contains(selection));
    QVERIFY(!command->ownsSelection());

    undoStack()->undo();
    QCOMPARE(namesOf(m_rig.show()->beamSelections()), (QStringList{"one", "two", "three", "late"}));
    QVERIFY(!m_x->beamAt(1)->selectionsShow().contains(selection));
    QVERIFY(!m_y->beamAt(0)->selectionsShow().contains(selection));
    QVERIFY(command->ownsSelection());
    QVERIFY(QVexUuidManager::findByUuid(id) == selection);

    // Dropped while undone: the selection goes with it.
    undoStack()->clear();
    QVERIFY(!QVexUuidManager::findByUuid(id));
}

void tst_BeamSelectionCommands::removeAndPutBack()
{
    CFixtureBeamSelectionsShow *second = named(1);
    second->addBeam(m_x->beamAt(0), 1);
    m_x->beamAt(0)->selectionsShow().append(second);
    const QString id = second->uuid();

    auto *command = new RemoveBeamSelectionCommand(second);
    QCOMPARE(command->text(), QStringLiteral("Delete beam selection"));
    pushUndoCommand(command);
    QCOMPARE(namesOf(m_rig.show()->beamSelections()), (QStringList{"one", "three"}));
    QVERIFY(!m_x->beamAt(0)->selectionsShow().contains(second));
    QVERIFY(command->ownsSelection());

    undoStack()->undo();
    QCOMPARE(namesOf(m_rig.show()->beamSelections()), (QStringList{"one", "two", "three"}));
    QCOMPARE(m_x->beamAt(0)->selectionsShow().count(second), 1);
    QVERIFY(!command->ownsSelection());

    // Dropped while the removal is in force: the selection goes with it.
    undoStack()->redo();
    undoStack()->clear();
    QVERIFY(!QVexUuidManager::findByUuid(id));
    QCOMPARE(namesOf(m_rig.show()->beamSelections()), (QStringList{"one", "three"}));
}

void tst_BeamSelectionCommands::modifyItems()
{
    CFixtureBeamSelectionsShow *first = named(0);
    first->addBeam(m_x->beamAt(0), 3);
    first->addBeam(m_x->beamAt(1), 7);
    CFixtureBeamSelections content;
    content.addBeam(m_y->beamAt(0), 2);

    auto *command = new ModifyBeamSelectionCommand(first, content);
    QCOMPARE(command->text(), QStringLiteral("Modify selection"));
    // The command copied the content; the caller's table is its own again.
    content.addBeam(m_y->beamAt(1), 9);
    pushUndoCommand(command);
    QCOMPARE(first->toList(), QList<CFixtureBeam *>{m_y->beamAt(0)});
    QCOMPARE(int(first->itemAt(0)->number), 2);
    QCOMPARE(int(first->highest()), 2);

    undoStack()->undo();
    QCOMPARE(first->toList(), (QList<CFixtureBeam *>{m_x->beamAt(0), m_x->beamAt(1)}));
    QCOMPARE(int(first->itemAt(0)->number), 3);
    QCOMPARE(int(first->itemAt(1)->number), 7);
    QCOMPARE(int(first->highest()), 7);

    // A plain selection (a group's or the current one) has no back-pointers.
    CFixtureBeamSelections plain;
    plain.addBeam(m_x->beamAt(0), 1);
    pushUndoCommand(new ModifyBeamSelectionCommand(&plain, content));
    QCOMPARE(plain.toList(), (QList<CFixtureBeam *>{m_y->beamAt(0), m_y->beamAt(1)}));
    QCOMPARE(int(plain.highest()), 9);
    undoStack()->undo();
    QCOMPARE(plain.toList(), QList<CFixtureBeam *>{m_x->beamAt(0)});
    undoStack()->clear();
}

void tst_BeamSelectionCommands::modifyKeepsBeamListsInStep()
{
    // "two" made of b1 and b2 the way the user makes one: through the show.
    auto *two = new CFixtureBeamSelectionsShow(QStringLiteral("mine"));
    two->addBeam(m_x->beamAt(0));
    two->addBeam(m_x->beamAt(1));
    m_rig.show()->insertBeamSelection(two, -1);
    CFixtureBeamSelections content;
    content.addBeam(m_x->beamAt(1));
    content.addBeam(m_y->beamAt(0));

    pushUndoCommand(new ModifyBeamSelectionCommand(two, content));
    QCOMPARE(m_x->beamAt(0)->selectionsShow().count(two), 0);
    QCOMPARE(m_x->beamAt(1)->selectionsShow().count(two), 1);
    QCOMPARE(m_y->beamAt(0)->selectionsShow().count(two), 1);

    undoStack()->undo();
    QCOMPARE(m_x->beamAt(0)->selectionsShow().count(two), 1);
    QCOMPARE(m_x->beamAt(1)->selectionsShow().count(two), 1);
    QCOMPARE(m_y->beamAt(0)->selectionsShow().count(two), 0);

    // A selection that no list holds gives its beams nothing to point to.
    auto *loose = new CFixtureBeamSelectionsShow(QStringLiteral("loose"));
    pushUndoCommand(new ModifyBeamSelectionCommand(loose, content));
    QCOMPARE(loose->count(), 2);
    QVERIFY(!m_y->beamAt(0)->selectionsShow().contains(loose));
    undoStack()->clear();
    delete loose;
}

// Listed by the show and by a group, a selection stands twice in each of its
// beams' lists; a joining beam gets both entries, so removing it from both
// places leaves nothing behind.
void tst_BeamSelectionCommands::modifyOfASelectionListedTwice()
{
    auto *shared = new CFixtureBeamSelectionsShow(QStringLiteral("shared"));
    shared->addBeam(m_x->beamAt(0));
    m_rig.show()->insertBeamSelection(shared, -1);
    CFixtureGroup group(QStringLiteral("group"));
    group.insertBeamSelection(shared, -1);
    QCOMPARE(m_x->beamAt(0)->selectionsShow().count(shared), 2);

    CFixtureBeamSelections content;
    content.addBeam(m_x->beamAt(0));
    content.addBeam(m_y->beamAt(1));
    pushUndoCommand(new ModifyBeamSelectionCommand(shared, content));
    QCOMPARE(m_y->beamAt(1)->selectionsShow().count(shared), 2);

    group.removeBeamSelection(shared);
    m_rig.show()->removeBeamSelection(shared);
    QCOMPARE(m_x->beamAt(0)->selectionsShow().count(shared), 0);
    QCOMPARE(m_y->beamAt(1)->selectionsShow().count(shared), 0);
    undoStack()->clear();
    delete shared;
}

// A selection changed from {b1, b2} to {b3} and then deleted: b1 and b2 must
// not keep pointing to it, since deleting their fixture later walks their
// lists. The sanitizer build of this test sees any such pointer read below.
void tst_BeamSelectionCommands::modifiedThenDeletedLeavesNoDanglingList()
{
    auto *doomed = new CFixtureBeamSelectionsShow(QStringLiteral("doomed"));
    doomed->addBeam(m_x->beamAt(0));
    doomed->addBeam(m_x->beamAt(1));
    m_rig.show()->insertBeamSelection(doomed, -1);
    const QString id = doomed->uuid();
    const quintptr address = quintptr(doomed);

    CFixtureBeamSelections content;
    content.addBeam(m_y->beamAt(0));
    pushUndoCommand(new ModifyBeamSelectionCommand(doomed, content));
    pushUndoCommand(new RemoveBeamSelectionCommand(doomed));
    // The removal stays in force until the stack drops it, which deletes the
    // selection.
    undoStack()->clear();
    QVERIFY(!QVexUuidManager::findByUuid(id));

    for (CFixture *fixture : {static_cast<CFixture *>(m_x), static_cast<CFixture *>(m_y)}) {
        for (CFixtureBeam *beam : fixture->beams()) {
            for (CFixtureBeamSelectionsShow *selection : beam->selectionsShow()) {
#ifdef __SANITIZE_ADDRESS__
                // Reads the selection: freed memory here is what the
                // sanitizer reports.
                QVERIFY(!selection->name().isNull());
#endif
                QVERIFY(quintptr(selection) != address);
            }
        }
    }

    // Deleting and restoring the fixture walks the beams' lists.
    pushUndoCommand(new DeleteDmxFixtureCommand({m_x}));
    undoStack()->undo();
    QVERIFY(m_rig.show()->GetFixtures().contains(m_x));
    undoStack()->clear();
}

void tst_BeamSelectionCommands::rename()
{
    CFixtureBeamSelectionsShow *third = named(2);
    auto *command = new RenameBeamSelectionCommand(third, QString());
    QCOMPARE(command->text(), QStringLiteral("Rename selection"));
    pushUndoCommand(command);
    QCOMPARE(third->name(), QString());
    undoStack()->undo();
    QCOMPARE(third->name(), QStringLiteral("three"));
    undoStack()->redo();
    QCOMPARE(third->name(), QString());
}

UNDO_TEST_MAIN(tst_BeamSelectionCommands)
#include "tst_BeamSelectionCommands.moc"
