#pragma once

#include "QVexUndoCommand.h"

#include "CFixtureAddr.h"

#include <QList>
#include <QVector>

class CFixture;
class CFixtureBeamSelections;
class CFPXFixture;

// Holds fixtures that enter the patch on redo and leave it on undo. While
// they are out of the show the command owns them, so an add that is undone
// and then dropped by the stack frees its fixtures. It has no meta-object of
// its own on purpose: it reports "QVexUndoCommand" to the merge rule.
class AddFixtureCommand : public QVexUndoCommand
{
public:
    explicit AddFixtureCommand(QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);
    ~AddFixtureCommand() override;

    void redo() override;
    void undo() override;

    const QList<CFixture *> &fixtures() const { return m_fixtures; }
    bool ownsFixtures() const { return m_ownsFixtures; }

protected:
    QList<CFixture *> m_fixtures;
    bool m_ownsFixtures = true;
};

// Makes the fixtures: new ones from a profile, or copies of fixtures already
// patched. A start address other than the default one places them one after
// the other on free blocks; fewer are made when the addresses run out.
class AddDmxFixtureCommand : public AddFixtureCommand
{
    Q_OBJECT
public:
    AddDmxFixtureCommand(CFPXFixture *profile, const CFixtureAddr &start, int firstIndex, int count,
                         QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);
    AddDmxFixtureCommand(const QList<CFixture *> &sources, const CFixtureAddr &start, int firstIndex, int copies,
                         QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);

private:
    CFixture *makeFixture(CFPXFixture *profile, int &index);
    CFixture *makeCopy(CFixture *source, int &index);
};

// Takes fixtures out of the patch. The named selections their beams were in
// are copied at construction, so undo gives each selection back its items
// and numbers exactly; while the deletion is in force the command owns the
// fixtures. No meta-object of its own, like the add command.
class DeleteFixtureCommand : public QVexUndoCommand
{
public:
    explicit DeleteFixtureCommand(QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);
    ~DeleteFixtureCommand() override;

    void redo() override;
    void undo() override;

    const QList<CFixture *> &fixtures() const { return m_fixtures; }
    bool isDeleted() const { return m_deleted; }

protected:
    struct SelectionSnapshot
    {
        CFixtureBeamSelections *selection;
        CFixtureBeamSelections *copy;
    };

    void takeFixtures(const QList<CFixture *> &fixtures);

    QList<CFixture *> m_fixtures;
    QList<SelectionSnapshot> m_snapshots;
    bool m_deleted = false;
};

class DeleteDmxFixtureCommand : public DeleteFixtureCommand
{
    Q_OBJECT
public:
    explicit DeleteDmxFixtureCommand(const QList<CFixture *> &fixtures, QUndoCommand *parent = nullptr,
                                     IUndoCommandView *view = nullptr);
};

// Moves fixtures by a channel and a universe offset (a drag on the patch
// grid). Each fixture's address before the move is kept, so undo puts every
// fixture back where it was, including one whose move the show refused.
class ChangeDmxFixtureAddressCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    ChangeDmxFixtureAddressCommand(const QList<CFixture *> &fixtures, int channelOffset, int universeOffset,
                                   bool force, QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);

    void redo() override;
    void undo() override;

private:
    QList<CFixture *> m_fixtures;
    QVector<CDmxAddr> m_before;
    int m_channelOffset;
    int m_universeOffset;
    bool m_force;
};
