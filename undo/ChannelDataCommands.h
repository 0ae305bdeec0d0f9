#pragma once

#include "QVexUndoCommand.h"

#include "CDmxFixtureData.h"

class CScene;

// The screen that shows the tables: it redraws the scene whose table changed.
class IFixtureDataView
{
public:
    virtual void OnFixtureDataChanged(CScene *scene) = 0;

protected:
    ~IFixtureDataView() = default;
};

// Edits of a fixture-data table (a scene's, a step's or the project's). The
// command keeps deep copies of the values it was given and of the table as it
// was, so the caller may change or free its own tables afterwards. The view
// hears of the change through fixtureDataChanged alone, with the scene that
// holds the table.
class FixtureDataCommandBase : public QVexUndoCommand
{
    Q_OBJECT
public:
    ~FixtureDataCommandBase() override;

    CScene *scene() const { return m_scene; }
    FixtureDataHash *target() const { return m_target; }

signals:
    void fixtureDataChanged(CScene *scene);

protected:
    FixtureDataCommandBase(CScene *scene, FixtureDataHash *target, const FixtureDataHash &data,
                           QUndoCommand *parent, IFixtureDataView *view);
    void restoreSnapshot();

    CScene *m_scene;
    FixtureDataHash *m_target;
    FixtureDataHash m_newData;
    FixtureDataHash m_snapshot;
};

// Merges changed values into the table. The pushes of one continuous edit
// fold into the first: its snapshot stays, and it gathers every change of the
// chain, so one undo returns to the table before the edit and a redo brings
// back all of it.
class ChangeFixtureDataCommand : public FixtureDataCommandBase
{
    Q_OBJECT
public:
    ChangeFixtureDataCommand(CScene *scene, FixtureDataHash *target, const FixtureDataHash &changes,
                             QUndoCommand *parent = nullptr, IFixtureDataView *view = nullptr);

    void redo() override;
    void undo() override;
    bool canMergeWith(const QUndoCommand *other) const override;
    bool mergeWith(const QUndoCommand *other) override;
};

// Replaces the table's whole content.
class SetFixtureDataCommand : public FixtureDataCommandBase
{
    Q_OBJECT
public:
    SetFixtureDataCommand(CScene *scene, FixtureDataHash *target, const FixtureDataHash &data,
                          QUndoCommand *parent = nullptr, IFixtureDataView *view = nullptr);

    void redo() override;
    void undo() override;
};
