#pragma once

#include "QVexUndoCommand.h"

#include <QList>

class CRackForScene;
class CRackForSceneWithSteps;
class CSceneLive;
class CStep;

// The racks (layers) of a live scene and the steps of a steps rack. Every
// redo and undo holds the engine lock; the step commands also move the
// scene's play position and hand the main window the steps to select.

class AddSceneRackCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    // A negative index, or one at or past the end, appends.
    AddSceneRackCommand(CSceneLive *scene, CRackForScene *rack, int index, IUndoCommandView *view = nullptr,
                        QUndoCommand *parent = nullptr);
    // A rack whose addition is undone is the command's.
    ~AddSceneRackCommand() override;

    void redo() override;
    void undo() override;

private:
    CSceneLive *m_scene;
    CRackForScene *m_rack;
    int m_index;
    // Until the first redo the rack is the command's: one never pushed
    // frees it.
    bool m_owns = true;
};

class MoveSceneRackCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    MoveSceneRackCommand(CSceneLive *scene, const QList<CRackForScene *> &racks, int target,
                         IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    CSceneLive *m_scene;
    QList<CRackForScene *> m_racks;
    int m_target;
    QList<int> m_oldIndexes;
};

// Removing the last position or curve rack of a relative scene makes it
// absolute again, since nothing is left that a relative value could act on.
class RemoveSceneRackCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    RemoveSceneRackCommand(CSceneLive *scene, CRackForScene *rack, IUndoCommandView *view = nullptr,
                           QUndoCommand *parent = nullptr);
    // A removed rack is the command's, with its pixel-mapping area.
    ~RemoveSceneRackCommand() override;

    void redo() override;
    void undo() override;

private:
    CSceneLive *m_scene;
    CRackForScene *m_rack;
    int m_index;
    int m_attributeValueMode;
    int m_areaIndex = -1;
    bool m_owns = false;
};

class AddStepCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    // A negative index appends.
    AddStepCommand(CRackForSceneWithSteps *rack, const QList<CStep *> &steps, int index,
                   IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);
    AddStepCommand(CRackForSceneWithSteps *rack, CStep *step, int index, IUndoCommandView *view = nullptr,
                   QUndoCommand *parent = nullptr);
    ~AddStepCommand() override;

    void redo() override;
    void undo() override;

private:
    // Until the first redo the steps are the command's.
    bool m_owns = true;
    CRackForSceneWithSteps *m_rack;
    QList<CStep *> m_steps;
    int m_index;
};

// The new steps replace the old ones object for object, at the old ones'
// places; the set that is out of the rack stays with the command.
class ModifyStepCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    ModifyStepCommand(CRackForSceneWithSteps *rack, const QList<CStep *> &oldSteps,
                      const QList<CStep *> &newSteps, IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);
    ~ModifyStepCommand() override;

    void redo() override;
    void undo() override;

private:
    void apply(const QList<CStep *> &steps);

    bool m_done = false;
    CRackForSceneWithSteps *m_rack;
    QList<int> m_indexes;
    QList<CStep *> m_oldSteps;
    QList<CStep *> m_newSteps;
};

class MoveStepCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    // A target of -1 is the last place.
    MoveStepCommand(CRackForSceneWithSteps *rack, const QList<CStep *> &steps, int target,
                    IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

private:
    CRackForSceneWithSteps *m_rack;
    QList<CStep *> m_steps;
    int m_target;
    QList<int> m_oldIndexes;
};

class RemoveStepCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    RemoveStepCommand(CRackForSceneWithSteps *rack, const QList<CStep *> &steps, IUndoCommandView *view = nullptr,
                      QUndoCommand *parent = nullptr);
    ~RemoveStepCommand() override;

    void redo() override;
    void undo() override;

private:
    bool m_owns = false;
    CRackForSceneWithSteps *m_rack;
    QList<CStep *> m_steps;
    QList<int> m_indexes;
};

// Runs of equal steps fold into the first step of the run. The new list is
// computed once, at construction, on the thread pool while the GUI thread
// holds the engine lock and keeps painting.
class CompressStepsCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    CompressStepsCommand(CRackForSceneWithSteps *rack, float tolerance, IUndoCommandView *view = nullptr,
                         QUndoCommand *parent = nullptr);
    // Whichever list is out of the rack goes with the command.
    ~CompressStepsCommand() override;

    void redo() override;
    void undo() override;

    const QList<CStep *> &newSteps() const { return m_newSteps; }

private:
    void exchange(const QList<CStep *> &out, const QList<CStep *> &in);

    CRackForSceneWithSteps *m_rack;
    QList<CStep *> m_oldSteps;
    QList<CStep *> m_newSteps;
    bool m_applied = false;
};
