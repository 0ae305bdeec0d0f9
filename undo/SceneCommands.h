#pragma once

#include "QVexUndoCommand.h"

#include "CScene.h"

#include <QList>

class CSceneLive;

// The general properties of one or several scenes: enable flag, name,
// colour and the two fade times, one record per scene.
class ChangeSceneCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    ChangeSceneCommand(const QList<CScene *> &scenes, const QList<SSceneProperties> &records,
                       QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);

    void redo() override;
    void undo() override;

private:
    void apply(const QList<SSceneProperties> &records);

    QList<CScene *> m_scenes;
    QList<SSceneProperties> m_newRecords;
    QList<SSceneProperties> m_oldRecords;
};

// Whether a live scene's values act absolutely or relatively.
class ChangeSceneAttributeValueCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    ChangeSceneAttributeValueCommand(CSceneLive *scene, int mode, QUndoCommand *parent = nullptr,
                                     IUndoCommandView *view = nullptr);

    void redo() override;
    void undo() override;

private:
    QList<CScene *> m_scenes;
    int m_newMode;
    QList<int> m_oldModes;
};
