#pragma once

#include "QVexUndoCommand.h"

#include <QString>

class CFixtureBeamSelections;
class CFixtureBeamSelectionsShow;

// Puts a named selection into the show's list. After an undo the command
// owns the selection and deletes it when the stack drops the command.
class AddBeamSelectionCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    // A negative index means the end of the show's list.
    AddBeamSelectionCommand(CFixtureBeamSelectionsShow *selection, int index, QUndoCommand *parent = nullptr,
                            IUndoCommandView *view = nullptr);
    ~AddBeamSelectionCommand() override;

    void redo() override;
    void undo() override;

    bool ownsSelection() const { return m_ownsSelection; }

private:
    CFixtureBeamSelectionsShow *m_selection;
    int m_index;
    bool m_ownsSelection = false;
};

// Takes a named selection out of the show; the command owns it while the
// removal is in force, and undo puts it back at its former place.
class RemoveBeamSelectionCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    RemoveBeamSelectionCommand(CFixtureBeamSelectionsShow *selection, QUndoCommand *parent = nullptr,
                               IUndoCommandView *view = nullptr);
    ~RemoveBeamSelectionCommand() override;

    void redo() override;
    void undo() override;

    bool ownsSelection() const { return m_ownsSelection; }

private:
    CFixtureBeamSelectionsShow *m_selection;
    int m_index;
    bool m_ownsSelection = false;
};

// Replaces the items of a selection. For a named selection the beams' own
// lists of the selections that hold them follow: beams that leave it forget
// it, beams that join it learn it, so no beam keeps a pointer to a selection
// that may later be deleted.
class ModifyBeamSelectionCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    ModifyBeamSelectionCommand(CFixtureBeamSelections *target, const CFixtureBeamSelections &content,
                               QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);
    ~ModifyBeamSelectionCommand() override;

    void redo() override;
    void undo() override;

private:
    void apply(const CFixtureBeamSelections &content);

    CFixtureBeamSelections *m_target;
    CFixtureBeamSelections *m_newContent;
    CFixtureBeamSelections *m_oldContent;
};

class RenameBeamSelectionCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    RenameBeamSelectionCommand(CFixtureBeamSelectionsShow *selection, const QString &name,
                               QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);

    void redo() override;
    void undo() override;

private:
    CFixtureBeamSelectionsShow *m_selection;
    QString m_newName;
    QString m_oldName;
};
