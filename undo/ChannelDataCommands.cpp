/*
 * Makes edits of a fixture-data table undoable, either by merging in changed values or by
 * replacing the content. The base class copies the new values and the table as it stood at
 * construction, and both kinds undo by assigning that copy back. After each redo and undo,
 * fixtureDataChanged passes the scene on to the view.
 */
#include "ChannelDataCommands.h"

#include "QTimerLocker.h"

// The snapshot is taken here, so construct the command before touching the table. A null target
// gives an empty snapshot and leaves redo and undo with nothing to change; a null view means no
// connection.
FixtureDataCommandBase::FixtureDataCommandBase(CScene *scene, FixtureDataHash *target, const FixtureDataHash &data,
                                               QUndoCommand *parent, IFixtureDataView *view)
    : QVexUndoCommand(nullptr, parent)
    , m_scene(scene)
    , m_target(target)
    , m_newData(copyFixtureDataHash(data))
    , m_snapshot(target ? copyFixtureDataHash(*target) : FixtureDataHash())
{
    // The view refreshes only the scene concerned, never the whole screen.
    if (view)
        connect(this, &FixtureDataCommandBase::fixtureDataChanged, viewLifetime(view, this),
                [view](CScene *changed) { view->OnFixtureDataChanged(changed); });
}

FixtureDataCommandBase::~FixtureDataCommandBase()
{
    // The command frees its own two copies; the target table belongs to someone else.
    freeFixtureDataHash(m_newData);
    freeFixtureDataHash(m_snapshot);
}

void FixtureDataCommandBase::restoreSnapshot()
{
    if (m_target)
        assignFixtureDataHash(*m_target, m_snapshot);
}

ChangeFixtureDataCommand::ChangeFixtureDataCommand(CScene *scene, FixtureDataHash *target,
                                                   const FixtureDataHash &changes, QUndoCommand *parent,
                                                   IFixtureDataView *view)
    : FixtureDataCommandBase(scene, target, changes, parent, view)
{
    setText(tr("Change fixture data"));
}

void ChangeFixtureDataCommand::redo()
{
    QTimerLocker lock("ChangeFixtureDataCommand::redo");
    if (m_target)
        mergeFixtureDataHash(*m_target, m_newData);
    emit fixtureDataChanged(m_scene);
    QVexUndoCommand::redo();
}

void ChangeFixtureDataCommand::undo()
{
    QTimerLocker lock("ChangeFixtureDataCommand::undo");
    // The entire table goes back, not just the merged values, so changes made to it outside the
    // undo stack since construction are lost too.
    restoreSnapshot();
    emit fixtureDataChanged(m_scene);
    QVexUndoCommand::undo();
}

// A chain may change several channels one after the other (a trigger action
// pushes each without closing the chain), so the later changes are merged
// into the gathered ones rather than replacing them; a command on another
// table or scene never folds in.
bool ChangeFixtureDataCommand::canMergeWith(const QUndoCommand *other) const
{
    // The cast gives null for a command of another class, which then never merges.
    const auto *next = dynamic_cast<const ChangeFixtureDataCommand *>(other);
    return other->id() == id() && next && next->m_target == m_target && next->m_scene == m_scene;
}

bool ChangeFixtureDataCommand::mergeWith(const QUndoCommand *other)
{
    if (!canMergeWith(other))
        return false;
    // The stack has already run the other command's redo, so only the stored values are joined. If
    // the first edit set one channel to 10 and the next another to 20, a later redo sets both.
    mergeFixtureDataHash(m_newData, static_cast<const ChangeFixtureDataCommand *>(other)->m_newData);
    return true;
}

SetFixtureDataCommand::SetFixtureDataCommand(CScene *scene, FixtureDataHash *target, const FixtureDataHash &data,
                                             QUndoCommand *parent, IFixtureDataView *view)
    : FixtureDataCommandBase(scene, target, data, parent, view)
{
    setText(tr("Set fixture data"));
}

void SetFixtureDataCommand::redo()
{
    QTimerLocker lock("SetFixtureDataCommand::redo");
    // Unlike the merge above, this drops entries that the new data lacks.
    if (m_target)
        assignFixtureDataHash(*m_target, m_newData);
    emit fixtureDataChanged(m_scene);
    QVexUndoCommand::redo();
}

void SetFixtureDataCommand::undo()
{
    QTimerLocker lock("SetFixtureDataCommand::undo");
    restoreSnapshot();
    emit fixtureDataChanged(m_scene);
    QVexUndoCommand::undo();
}

#include "moc_ChannelDataCommands.cpp"
