/*
 * Undoable edits of the project's fixture groups: adding, removing, moving and renaming groups,
 * and changing their members. Add and remove commands pass a group back and forth between the
 * project and themselves; a flag says who holds it, and the destructor deletes the group only
 * while the command does. Around that handover QtVexMappingManager parks the mappings on the way
 * out and restores them on the way in, and discards them when the group is deleted. Member
 * commands note in redo what really changed, so that undo reverts just that.
 */
#include "FixtureGroupCommands.h"

#include "CFixtureGroup.h"
#include "CZentrova5Fixture.h"
#include "CZentrova5Project.h"
#include "QTimerLocker.h"
#include "QtVexMappingManager.h"

namespace {

CFixtureGroup *groupAt(int index)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    return project ? project->fixtureGroupAt(index) : nullptr;
}

// A QList of derived pointers does not convert to a QList of base pointers, so the list is rebuilt
// one pointer at a time.
QList<CFixture *> plainFixtures(const QList<CZentrova5Fixture *> &fixtures)
{
    QList<CFixture *> list;
    list.reserve(fixtures.size());
    for (CZentrova5Fixture *fixture : fixtures)
        list.append(fixture);
    return list;
}

// Takes the group out wherever it stands now and answers whether it left
// the list; the project keeps its first group whatever is asked.
bool takeOutOfProject(CFixtureGroup *group)
{
    CZentrova5Project *project = CZentrova5Project::instance();
    if (!project)
        return false;
    project->removeFixtureGroupAt(project->fixtureGroupIndex(group));
    // The list itself gives the answer: a group that is still in it must not be taken over and
    // later deleted by a command.
    return !project->fixtureGroups().contains(group);
}

} // namespace

// --- AddFixturesGroupCommand -------------------------------------------------------

AddFixturesGroupCommand::AddFixturesGroupCommand(const QString &name, int index, QUndoCommand *parent,
                                                 IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_group(new CFixtureGroup(name))
    , m_index(index)
{
    setText(tr("Add Fixture Group"));
    CZentrova5Project *project = CZentrova5Project::instance();
    const int count = project ? project->fixtureGroupCount() : 0;
    // With 4 groups, -1 and 9 become 4, and 0 becomes 1; in an empty project the index is 0.
    if (m_index < 0 || m_index > count)
        m_index = count;
    // In front of "All" the group could never be taken out again.
    if (m_index == 0 && count > 0)
        m_index = 1;
}

AddFixturesGroupCommand::~AddFixturesGroupCommand()
{
    if (!m_owned)
        return;
    // Parked mappings are dropped while the group they act on still exists.
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->discardGroupMappings(m_group);
    delete m_group;
}

void AddFixturesGroupCommand::redo()
{
    QTimerLocker lock("AddFixturesGroupCommand::redo");
    // Without a project the group is not handed over, m_owned stays true and the destructor still
    // frees it.
    if (CZentrova5Project *project = CZentrova5Project::instance()) {
        project->insertFixtureGroup(m_group, m_index);
        m_owned = false;
    }
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->restoreGroupMappings(m_group);
    emit updateView();
    QVexUndoCommand::redo();
}

void AddFixturesGroupCommand::undo()
{
    QTimerLocker lock("AddFixturesGroupCommand::undo");
    if (QtVexMappingManager *manager = QtVexMappingManager::instance())
        manager->parkGroupMappings(m_group);
    // If the project kept the group, m_owned stays false and the destructor leaves it alone. A
    // group the command already owns, as when redo found no project, is not taken out again.
    if (!m_owned)
        m_owned = takeOutOfProject(m_group);
    emit updateView();
    QVexUndoCommand::undo();
}

// --- RemoveFixturesGroupCommand ----------------------------------------------------

RemoveFixturesGroupCommand::RemoveFixturesGroupCommand(int index, QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_index(index)
{
    setText(tr("Remove Fixture Group"));
    // m_group stays null for index 0 and below, and redo and undo then take their early way out.
    if (index > 0)
        m_group = groupAt(index);
}

RemoveFixturesGroupCommand::~RemoveFixturesGroupCommand()
{
    // True only while the group is out of the project, from a redo that took it out until the
    // undo.
    if (!m_removed)
        return;
    // The group's named selections are read here, so their mappings must go before the group is
    // deleted.
    if (QtVexMappingManager *manager = QtVexMappingManager::instance()) {
        manager->discardGroupMappings(m_group);
        for (CFixtureBeamSelectionsShow *selection : m_group->beamSelections())
            manager->discardSelectionMappings(selection);
    }
    delete m_group;
}

void RemoveFixturesGroupCommand::redo()
{
    // QUndoCommand is called directly: child commands still run, but the QVexUndoCommand step is
    // left out because nothing changed.
    if (!m_group) {
        QUndoCommand::redo();
        return;
    }
    QTimerLocker lock("RemoveFixturesGroupCommand::redo");
    // Mappings on the group and on each of its selections are parked before it leaves the project;
    // undo restores the same set after putting it back.
    if (QtVexMappingManager *manager = QtVexMappingManager::instance()) {
        manager->parkGroupMappings(m_group);
        for (CFixtureBeamSelectionsShow *selection : m_group->beamSelections())
            manager->parkSelectionMappings(selection);
    }
    if (!m_removed)
        m_removed = takeOutOfProject(m_group);
    emit updateView();
    QVexUndoCommand::redo();
}

void RemoveFixturesGroupCommand::undo()
{
    if (!m_group) {
        QUndoCommand::undo();
        return;
    }
    QTimerLocker lock("RemoveFixturesGroupCommand::undo");
    CZentrova5Project *project = CZentrova5Project::instance();
    // Only a group that redo really took out is inserted again, so that it is not listed twice.
    if (m_removed && project) {
        project->insertFixtureGroup(m_group, m_index);
        m_removed = false;
    }
    if (QtVexMappingManager *manager = QtVexMappingManager::instance()) {
        manager->restoreGroupMappings(m_group);
        for (CFixtureBeamSelectionsShow *selection : m_group->beamSelections())
            manager->restoreSelectionMappings(selection);
    }
    emit updateView();
    QVexUndoCommand::undo();
}

// --- MoveFixturesGroupCommand ------------------------------------------------------

MoveFixturesGroupCommand::MoveFixturesGroupCommand(int source, int target, QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_source(source)
    , m_target(target)
{
    setText(tr("Move Fixture Group"));
}

// "All" must stay first: the project takes its first group for the whole
// patch. A move to or from its place changes nothing.
bool MoveFixturesGroupCommand::isInert() const
{
    // Moves from 0 to 3 and from 2 to 0 are inert; 2 to 1 is carried out. Negative indexes count
    // as inert too.
    return m_source <= 0 || m_target <= 0;
}

void MoveFixturesGroupCommand::redo()
{
    if (isInert()) {
        QUndoCommand::redo();
        return;
    }
    QTimerLocker lock("MoveFixturesGroupCommand::redo");
    if (CZentrova5Project *project = CZentrova5Project::instance())
        project->moveFixtureGroup(m_source, m_target);
    emit setCurrentIndex(m_target);
    emit updateView();
    QVexUndoCommand::redo();
}

void MoveFixturesGroupCommand::undo()
{
    if (isInert()) {
        QUndoCommand::undo();
        return;
    }
    QTimerLocker lock("MoveFixturesGroupCommand::undo");
    // The same move with its ends exchanged: 2 to 5 is undone as 5 to 2.
    if (CZentrova5Project *project = CZentrova5Project::instance())
        project->moveFixtureGroup(m_target, m_source);
    emit setCurrentIndex(m_source);
    emit updateView();
    QVexUndoCommand::undo();
}

// --- RenameFixturesGroupCommand ----------------------------------------------------

RenameFixturesGroupCommand::RenameFixturesGroupCommand(CFixtureGroup *group, const QString &name,
                                                       QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_group(group)
    , m_oldName(group ? group->name() : QString())
    , m_newName(name)
{
    setText(tr("Rename Fixture Group"));
}

void RenameFixturesGroupCommand::redo()
{
    QTimerLocker lock("RenameFixturesGroupCommand::redo");
    if (m_group)
        m_group->setName(m_newName);
    emit updateView();
    QVexUndoCommand::redo();
}

void RenameFixturesGroupCommand::undo()
{
    QTimerLocker lock("RenameFixturesGroupCommand::undo");
    if (m_group)
        m_group->setName(m_oldName);
    emit updateView();
    QVexUndoCommand::undo();
}

// --- AddFixtureToGroupCommand ------------------------------------------------------

AddFixtureToGroupCommand::AddFixtureToGroupCommand(const QList<CFixture *> &fixtures, int groupIndex,
                                                   QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_fixtures(fixtures)
    , m_group(groupAt(groupIndex))
{
    // The group is looked up once, here, and kept as a pointer, so a later change of tab order
    // does not send the fixtures to another group.
    setText(tr("Add Fixtures To Group"));
}

AddFixtureToGroupCommand::AddFixtureToGroupCommand(const QList<CZentrova5Fixture *> &fixtures, int groupIndex,
                                                   QUndoCommand *parent, IUndoCommandView *view)
    : AddFixtureToGroupCommand(plainFixtures(fixtures), groupIndex, parent, view)
{
}

void AddFixtureToGroupCommand::redo()
{
    QTimerLocker lock("AddFixtureToGroupCommand::redo");
    // Built anew by each redo. Adding B and C to a group of A and B records only C; a fixture
    // named twice is recorded once, because the second time it is already a member.
    m_appended.clear();
    if (m_group) {
        for (CFixture *fixture : qAsConst(m_fixtures)) {
            if (!m_group->contains(fixture)) {
                m_group->append(fixture);
                m_appended.append(fixture);
            }
        }
    }
    emit updateView();
    QVexUndoCommand::redo();
}

void AddFixtureToGroupCommand::undo()
{
    QTimerLocker lock("AddFixtureToGroupCommand::undo");
    if (m_group) {
        for (CFixture *fixture : qAsConst(m_appended))
            m_group->removeOne(fixture);
    }
    m_appended.clear();
    emit updateView();
    QVexUndoCommand::undo();
}

// --- RemoveFixtureFromGroupCommand -------------------------------------------------

RemoveFixtureFromGroupCommand::RemoveFixtureFromGroupCommand(const QList<CFixture *> &fixtures, int groupIndex,
                                                             QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_fixtures(fixtures)
    , m_group(groupAt(groupIndex))
{
    setText(tr("Remove Fixtures From Group"));
}

RemoveFixtureFromGroupCommand::RemoveFixtureFromGroupCommand(const QList<CZentrova5Fixture *> &fixtures,
                                                             int groupIndex, QUndoCommand *parent, IUndoCommandView *view)
    : RemoveFixtureFromGroupCommand(plainFixtures(fixtures), groupIndex, parent, view)
{
}

void RemoveFixtureFromGroupCommand::redo()
{
    QTimerLocker lock("RemoveFixtureFromGroupCommand::redo");
    // Built anew by each redo, with only the fixtures that were members: taking B and D from A and
    // B records B alone.
    m_removed.clear();
    if (m_group) {
        for (CFixture *fixture : qAsConst(m_fixtures)) {
            if (m_group->contains(fixture)) {
                m_group->removeOne(fixture);
                m_removed.append(fixture);
            }
        }
    }
    emit updateView();
    QVexUndoCommand::redo();
}

void RemoveFixtureFromGroupCommand::undo()
{
    QTimerLocker lock("RemoveFixtureFromGroupCommand::undo");
    if (m_group) {
        for (CFixture *fixture : qAsConst(m_removed)) {
            // A fixture that has become a member again in the meantime is not added a second time.
            if (!m_group->contains(fixture))
                m_group->append(fixture);
        }
    }
    m_removed.clear();
    emit updateView();
    QVexUndoCommand::undo();
}

#include "moc_FixtureGroupCommands.cpp"
