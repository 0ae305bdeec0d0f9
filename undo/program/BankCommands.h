#pragma once

#include "QVexUndoCommand.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>

class CMappingItem;
class CSceneBank;
class CSceneLive;
class CTimeLine;
class CTimeLineBlock;

// The undoable changes of the project's bank list. Every redo and undo holds
// the engine lock apart from the colour change. A command holding a bank that
// is out of the project frees the bank, and the scenes it then holds, when it
// is destroyed; nothing else refers to them by then.

// A new bank at the end of the list, with one empty scene.
class AddBankCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    explicit AddBankCommand(QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);
    ~AddBankCommand() override;

    void redo() override;
    void undo() override;

    CSceneBank *bank() const { return m_bank; }

private:
    bool m_owns = true;
    CSceneBank *m_bank = nullptr;
};

// The engine does not read the colour: no lock.
class ChangeColorBankCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    ChangeColorBankCommand(CSceneBank *bank, const QColor &color, QUndoCommand *parent = nullptr,
                           IUndoCommandView *view = nullptr);

    void redo() override;
    void undo() override;

private:
    CSceneBank *m_bank;
    QColor m_new;
    QColor m_old;
};

// A copy of a bank and its scenes right after it; the scenes keep their names.
class DuplicateBankCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    DuplicateBankCommand(int index, QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);
    ~DuplicateBankCommand() override;

    void redo() override;
    void undo() override;

    // Null when the index named no bank.
    CSceneBank *bank() const { return m_bank; }

private:
    CSceneBank *m_bank = nullptr;
    bool m_owns = true;
    int m_index = 0;
};

// The live screen keeps the moved bank's tab current through setCurrentIndex.
class MoveBankCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    MoveBankCommand(int from, int to, QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);

    void redo() override;
    void undo() override;

signals:
    void setCurrentIndex(int index);

private:
    int m_from;
    int m_to;
};

// A bank leaves the project with what other banks hold of it: super-scene
// blocks that play its scenes and jump targets naming them.
class RemoveBankCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    // The index is where undo puts the bank back.
    RemoveBankCommand(CSceneBank *bank, int index, QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);
    ~RemoveBankCommand() override;

    void redo() override;
    void undo() override;

private:
    bool m_owns = false;
    int m_index;
    CSceneBank *m_bank;
    QList<QPair<CTimeLine *, CTimeLineBlock *>> m_blocks;
    QList<QPair<CSceneLive *, CSceneLive *>> m_jumps;
    QList<CSceneLive *> m_clearedJumps;
    // The plan's areas of the bank's mapping scenes, off the plan while the
    // bank is out: they are freed with their scenes when this command goes.
    QList<CMappingItem *> m_areas;
};

// The name becomes unique among the banks, so it may differ from the one given.
class RenameBankCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    RenameBankCommand(CSceneBank *bank, const QString &name, QUndoCommand *parent = nullptr,
                      IUndoCommandView *view = nullptr);

    void redo() override;
    void undo() override;

private:
    CSceneBank *m_bank;
    QString m_old;
    QString m_new;
};
