#pragma once

#include "QVexUndoCommand.h"

#include "CSceneLive.h"
#include "VEXTime.h"

#include <QList>
#include <QSharedPointer>

class CMappingItem;
class CRackForScene;
class CSceneBank;
class CTimeLine;
class CTimeLineBlock;
class CTimeTrigger;

// The undoable changes of the live screen's scenes. Every redo and undo holds
// the engine lock for its whole run unless its class says otherwise. A command
// that takes scenes, racks or blocks out of the project owns them while they
// are out, and frees what it owns when it is destroyed.

// A new scene at the end of a bank.
class AddPXRSceneCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    // A new empty scene, owned by the command until the first redo.
    explicit AddPXRSceneCommand(CSceneBank *bank, QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);
    AddPXRSceneCommand(CSceneLive *scene, CSceneBank *bank, QUndoCommand *parent = nullptr,
                       IUndoCommandView *view = nullptr);
    ~AddPXRSceneCommand() override;

    void redo() override;
    void undo() override;

    CSceneLive *scene() const { return m_scene; }

private:
    // Until the first redo the scene is the command's, made by it or not.
    bool m_owns = true;
    CSceneLive *m_scene = nullptr;
    CSceneBank *m_bank = nullptr;
};

// Copies of scenes laid one after the other into a bank from an index.
class CopyPXRSceneCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    // An index of -1 is the end of the target bank as it is now.
    CopyPXRSceneCommand(const QList<CSceneLive *> &scenes, CSceneBank *target, int index,
                        QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);
    ~CopyPXRSceneCommand() override;

    void redo() override;
    void undo() override;

    const QList<CSceneLive *> &copies() const { return m_copies; }

private:
    bool m_owns = true;
    int m_index = 0;
    QList<CSceneLive *> m_copies;
};

// Each scene gets a copy right after it, under a name its bank does not use.
class DuplicatePXRSceneCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    DuplicatePXRSceneCommand(const QList<CSceneLive *> &scenes, QUndoCommand *parent = nullptr,
                             IUndoCommandView *view = nullptr);
    ~DuplicatePXRSceneCommand() override;

    void redo() override;
    void undo() override;

    const QList<CSceneLive *> &copies() const { return m_copies; }

private:
    bool m_owns = true;
    QList<CSceneLive *> m_sources;
    QList<CSceneLive *> m_copies;
};

// Scenes to an index of a bank, their own or another.
class MovePXRSceneCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    // An index of -1 is the end of the target bank as it is now.
    MovePXRSceneCommand(const QList<CSceneLive *> &scenes, CSceneBank *target, int index,
                        QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);

    void redo() override;
    void undo() override;

private:
    struct Record
    {
        CSceneLive *scene = nullptr;
        CSceneBank *bank = nullptr;
        int oldIndex = -1;
    };

    CSceneBank *m_target = nullptr;
    int m_index = 0;
    QList<Record> m_records;
};

// Scenes leave the project with what refers to them: the jump targets of
// other scenes, the super-scene blocks that play them and their pixel-mapping
// areas on the plan.
class RemovePXRSceneCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    RemovePXRSceneCommand(const QList<CSceneLive *> &scenes, QUndoCommand *parent = nullptr,
                          IUndoCommandView *view = nullptr);
    ~RemovePXRSceneCommand() override;

    void redo() override;
    void undo() override;

private:
    struct Record
    {
        CSceneLive *scene = nullptr;
        int index = -1;
        QList<CMappingItem *> areas;
        QList<CSceneLive *> referrers;
    };

    bool m_owns = false;
    QList<Record> m_records;
    QList<CTimeLineBlock *> m_blocks;
    QList<CTimeLine *> m_timelines;
    QList<CSceneLive *> m_clearedJumps;
};

// The play, release and jump settings of scenes, one record per scene. A
// continuous edit folds into its first command while it edits the same scenes.
class EditPXRSceneCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    EditPXRSceneCommand(const QList<CSceneLive *> &scenes, const QList<SceneLiveProperties> &properties,
                        QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);
    EditPXRSceneCommand(CSceneLive *scene, const SceneLiveProperties &properties, QUndoCommand *parent = nullptr,
                        IUndoCommandView *view = nullptr);

    void redo() override;
    void undo() override;
    bool mergeWith(const QUndoCommand *other) override;

private:
    void apply(const QList<SceneLiveProperties> &records);
    // The records name stand-alone triggers the scenes delete when they take
    // new ones; the command keeps copies of its own for them to point to.
    QList<SceneLiveProperties> keepTriggers(QList<SceneLiveProperties> records);

    QList<CSceneLive *> m_scenes;
    QList<SceneLiveProperties> m_new;
    QList<SceneLiveProperties> m_old;
    QList<QSharedPointer<CTimeTrigger>> m_triggers;
};

// One LTP priority for every scene of the list.
class EditPXRSceneLTPPriorityCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    EditPXRSceneLTPPriorityCommand(const QList<CSceneLive *> &scenes, int priority, QUndoCommand *parent = nullptr,
                                   IUndoCommandView *view = nullptr);

    void redo() override;
    void undo() override;

private:
    QList<CSceneLive *> m_scenes;
    int m_priority;
    QList<int> m_old;
};

// The length of every rack of a scene. A continuous edit folds into its first
// command while it edits the same scene.
class ChangeSceneDurationCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    ChangeSceneDurationCommand(CSceneLive *scene, const VEXTime &duration, QUndoCommand *parent = nullptr,
                               IUndoCommandView *view = nullptr);

    void redo() override;
    void undo() override;
    bool mergeWith(const QUndoCommand *other) override;

private:
    void apply(const QList<VEXTime> &durations);

    QList<CSceneLive *> m_scenes;
    QList<VEXTime> m_new;
    QList<VEXTime> m_old;
};

// The live screen's scene selection. It touches no model: no lock, no view
// refresh, and the project does not count as modified.
class ChangeSceneSelectionCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    ChangeSceneSelectionCommand(const QList<CSceneLive *> &selection, const QList<CSceneLive *> &oldSelection,
                                IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);

    void redo() override;
    void undo() override;

signals:
    void sceneSelectionChanged(const QList<CSceneLive *> &selection);

private:
    QList<CSceneLive *> m_new;
    QList<CSceneLive *> m_old;
};

// What kind of scene a scene is: its racks give way to one new rack, or to
// none, and the play settings that no longer apply return to their defaults.
class ChangeSceneTypeCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    // A super scene stops here, under the engine lock. The new rack, when
    // given, is the command's until the first redo.
    ChangeSceneTypeCommand(CSceneLive *scene, CRackForScene *rack, IUndoCommandView *view = nullptr,
                           QUndoCommand *parent = nullptr);
    ~ChangeSceneTypeCommand() override;

    void redo() override;
    void undo() override;

private:
    void refreshNewRack(bool added);

    bool m_ownsOld = false;
    CSceneLive *m_scene = nullptr;
    QList<CRackForScene *> m_oldRacks;
    CRackForScene *m_rack = nullptr;
    int m_loopMode = 0;
    int m_loop = 0;
    bool m_bounceMode = false;
    int m_playDirection = 1;
    int m_playTrigger = 0;
    int m_attributeValueMode = 0;
    // The old racks' areas the plan listed, taken off while the racks are out.
    QList<CMappingItem *> m_oldAreas;
};
