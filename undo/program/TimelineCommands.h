#pragma once

#include "QVexUndoCommand.h"

#include "CTimeLine.h"
#include "CTimeLineAutomation.h"
#include "CTimeLineBlock.h"

#include <QList>

class CRackForSceneWithTimelineLive;
class CSuperSceneTLBlock;
class CSuperSceneTimeline;

// The lanes of a super scene's timeline rack, their blocks and the blocks'
// automation lines. A rack keeps one empty lane at its end: a command that
// puts a block on the last lane brings a new empty one (a spare) with it and
// takes it away again on undo. Every redo and undo holds the engine lock.

class AddTimeLineCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    // A negative index appends.
    AddTimeLineCommand(const QList<CSuperSceneTimeline *> &timelines, CRackForSceneWithTimelineLive *rack,
                       int index, QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);
    ~AddTimeLineCommand() override;

    void redo() override;
    void undo() override;

private:
    // Until the first redo the lanes are the command's: one never pushed
    // frees them.
    bool m_owns = true;
    QList<CSuperSceneTimeline *> m_timelines;
    CRackForSceneWithTimelineLive *m_rack;
    int m_index;
};

class EditTimeLineCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    EditTimeLineCommand(CTimeLine *timeline, const STimeLineSettings &settings, QUndoCommand *parent = nullptr,
                        IUndoCommandView *view = nullptr);

    void redo() override;
    void undo() override;

private:
    CTimeLine *m_timeline;
    STimeLineSettings m_new;
    STimeLineSettings m_old;
};

class MoveTimeLineCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    // The target counts in the lane list without the moved lanes.
    MoveTimeLineCommand(const QList<CSuperSceneTimeline *> &timelines, CRackForSceneWithTimelineLive *rack,
                        int target, QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);
    // A spare out of the rack goes with the command.
    ~MoveTimeLineCommand() override;

    void redo() override;
    void undo() override;

private:
    bool m_spareInRack = false;
    QList<CSuperSceneTimeline *> m_timelines;
    CRackForSceneWithTimelineLive *m_rack;
    int m_target;
    QList<int> m_oldIndexes;
    CSuperSceneTimeline *m_spare = nullptr;
};

class RemoveTimeLineCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    RemoveTimeLineCommand(const QList<CSuperSceneTimeline *> &timelines, CRackForSceneWithTimelineLive *rack,
                          QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);
    ~RemoveTimeLineCommand() override;

    void redo() override;
    void undo() override;

private:
    bool m_owns = false;
    QList<CSuperSceneTimeline *> m_timelines;
    CRackForSceneWithTimelineLive *m_rack;
    QList<int> m_oldIndexes;
};

class AddBlockCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    AddBlockCommand(CSuperSceneTLBlock *block, CSuperSceneTimeline *timeline, QUndoCommand *parent = nullptr,
                    IUndoCommandView *view = nullptr);
    // Undone, the block is the command's; a spare out of the rack always is.
    ~AddBlockCommand() override;

    void redo() override;
    void undo() override;

private:
    // Until the first redo the block is the command's.
    bool m_owns = true;
    bool m_spareInRack = false;
    QList<CSuperSceneTLBlock *> m_blocks;
    CSuperSceneTimeline *m_timeline;
    QList<CSuperSceneTimeline *> m_spares;
};

// Block settings name the lane that holds the block, so an edit may move a
// block to another lane of the same rack.
class EditBlockCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    EditBlockCommand(const QList<CSuperSceneTLBlock *> &blocks, const QList<STimeLineBlockSettings> &settings,
                     QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);
    EditBlockCommand(CSuperSceneTLBlock *block, const STimeLineBlockSettings &settings,
                     QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);
    // A spare out of the rack goes with the command.
    ~EditBlockCommand() override;

    void redo() override;
    void undo() override;

private:
    void place(const QList<STimeLineBlockSettings> &from, const QList<STimeLineBlockSettings> &to);
    void foldEmptied(const QList<STimeLineBlockSettings> &settings);
    void resync();

    QList<CSuperSceneTLBlock *> m_blocks;
    QList<STimeLineBlockSettings> m_new;
    QList<STimeLineBlockSettings> m_old;
    CRackForSceneWithTimelineLive *m_rack = nullptr;
    QList<CSuperSceneTimeline *> m_spares;
    bool m_spareInRack = false;
};

class RemoveBlockCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    RemoveBlockCommand(const QList<CSuperSceneTLBlock *> &blocks, QUndoCommand *parent = nullptr,
                       IUndoCommandView *view = nullptr);
    RemoveBlockCommand(CSuperSceneTLBlock *block, QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);
    ~RemoveBlockCommand() override;

    void redo() override;
    void undo() override;

private:
    bool m_owns = false;
    QList<CTimeLine *> m_timelines;
    QList<CSuperSceneTLBlock *> m_blocks;
};

class AddAutomationCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    AddAutomationCommand(CTimeLineAutomation *line, CTimeLineBlock *block, QUndoCommand *parent = nullptr,
                         IUndoCommandView *view = nullptr);
    // The line is the command's until a redo puts it into the block, and
    // again after undo.
    ~AddAutomationCommand() override;

    void redo() override;
    void undo() override;

private:
    bool m_owns = true;
    CTimeLineBlock *m_block;
    CTimeLineAutomation *m_line;
};

class EditAutomationKeyPointsCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    EditAutomationKeyPointsCommand(CTimeLineAutomation *line, const QList<AutomationKeyPoint> &keyPoints,
                                   QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);

    void redo() override;
    void undo() override;

private:
    void replace(const QList<AutomationKeyPoint> &keyPoints);

    CTimeLineAutomation *m_line;
    QList<AutomationKeyPoint> m_new;
    QList<AutomationKeyPoint> m_old;
};
