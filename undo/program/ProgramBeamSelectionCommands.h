#pragma once

#include "BeamSelectionCommands.h"

#include "CFixtureBeamSelections.h"

#include <QList>

class CFixtureGroup;
class CRackForScene;
class CSceneLive;

// A named selection also belongs to the fixture group it was made for, and
// mappings may act on it: they are parked while the selection is out of
// the show and discarded with the command that holds it then.
class AddPXRBeamSelectionCommand : public AddBeamSelectionCommand
{
    Q_OBJECT
public:
    AddPXRBeamSelectionCommand(CFixtureGroup *group, CFixtureBeamSelectionsShow *selection, int index,
                               QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);
    ~AddPXRBeamSelectionCommand() override;

    void redo() override;
    void undo() override;

private:
    CFixtureGroup *m_group;
    CFixtureBeamSelectionsShow *m_selection;
};

// The effect racks that follow the selection re-size their effects to its
// new contents.
class ModifyPXRBeamSelectionCommand : public ModifyBeamSelectionCommand
{
    Q_OBJECT
public:
    ModifyPXRBeamSelectionCommand(CFixtureBeamSelectionsShow *selection, const CFixtureBeamSelections &content,
                                  QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);

    void redo() override;
    void undo() override;

private:
    void rebind();

    CFixtureBeamSelectionsShow *m_selection;
    QList<CRackForScene *> m_racks;
};

// Racks that followed the selection fall back to their own beams while it
// is deleted.
class RemovePXRBeamSelectionCommand : public RemoveBeamSelectionCommand
{
    Q_OBJECT
public:
    RemovePXRBeamSelectionCommand(CFixtureGroup *group, CFixtureBeamSelectionsShow *selection,
                                  QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);
    ~RemovePXRBeamSelectionCommand() override;

    void redo() override;
    void undo() override;

private:
    CFixtureGroup *m_group;
    CFixtureBeamSelectionsShow *m_selection;
    int m_index;
    QList<CRackForScene *> m_racks;
    // The project named the removed selection as its active one.
    bool m_wasActive = false;
};

// A screen that shows the plan's selection as it is after a command's redo
// or undo; the view a selection command is given may be one.
class IBeamSelectionView
{
public:
    virtual void onFixtureBeamSelectionChanged(const CFixtureBeamSelections &selection) = 0;

protected:
    ~IBeamSelectionView() = default;
};

// The plan view's current selection. It takes no engine lock and does not
// mark the project modified: choosing beams changes nothing that is saved.
class ChangeBeamSelectionCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    ChangeBeamSelectionCommand(const CFixtureBeamSelections &selection, const CFixtureBeamSelections &old,
                               IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);
    // The named selection also becomes the active one until undone.
    ChangeBeamSelectionCommand(CFixtureBeamSelectionsShow *selection, const CFixtureBeamSelections &old,
                               IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

signals:
    void beamSelectionChanged(const CFixtureBeamSelections &selection);

private:
    void connectView(IUndoCommandView *view);

    CFixtureBeamSelections m_new;
    CFixtureBeamSelections m_old;
    CFixtureBeamSelectionsShow *m_active = nullptr;
};

// The own beams of effect racks. Feature entries switch the beams that
// leave off and the beams that join on, as far as they list them.
class ChangeBeamSelectionFromFxCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    ChangeBeamSelectionFromFxCommand(const QList<CRackForScene *> &racks, const CFixtureBeamSelections &selection,
                                     IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);
    ChangeBeamSelectionFromFxCommand(CRackForScene *rack, const CFixtureBeamSelections &selection,
                                     IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    QList<CRackForScene *> m_racks;
    CFixtureBeamSelections m_new;
    QList<CFixtureBeamSelections> m_old;
};

class ChangeBeamSelectionOfSceneCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    ChangeBeamSelectionOfSceneCommand(const QList<CSceneLive *> &scenes, const CFixtureBeamSelections &selection,
                                      IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    QList<CSceneLive *> m_scenes;
    CFixtureBeamSelections m_new;
    QList<CFixtureBeamSelections> m_old;
};

// Binds an effect rack to a named selection; null binds it to its own beams.
class ChangeBeamSelectionsShowFromFxCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    ChangeBeamSelectionsShowFromFxCommand(CRackForScene *rack, CFixtureBeamSelectionsShow *selection,
                                          IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    CRackForScene *m_rack;
    CFixtureBeamSelectionsShow *m_new;
    CFixtureBeamSelectionsShow *m_old;
};
