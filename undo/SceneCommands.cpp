/*
 * Two undoable scene edits that capture the old values in their constructors and later write
 * either the new or the old set through the scenes' own setters. Each redo and undo takes the lock
 * first, writes, emits updateView, and ends with the base call, which runs child commands and
 * marks the project modified. The scenes are held by plain pointer and not freed here, so they
 * must still exist whenever a command is redone or undone.
 */
#include "SceneCommands.h"

#include "CSceneLive.h"
#include "QTimerLocker.h"

namespace {

// The name is the one the scene has when the command is made.
QString changeText(const QList<CScene *> &scenes, const QString &prefix, const QString &multiple)
{
    // first() is reached only with exactly one scene; an empty list takes the plural text, as two
    // scenes do.
    return prefix + (scenes.size() == 1 ? scenes.first()->name() : multiple);
}

} // namespace

ChangeSceneCommand::ChangeSceneCommand(const QList<CScene *> &scenes, const QList<SSceneProperties> &records,
                                       QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_scenes(scenes)
    , m_newRecords(records)
{
    setText(changeText(scenes, tr("Change parameters of "), tr("multiple scenes")));
    // Read before the first redo and in scene order, so that record i belongs to scene i when undo
    // applies them.
    for (const CScene *scene : scenes)
        m_oldRecords.append(scene->getProperties());
}

void ChangeSceneCommand::apply(const QList<SSceneProperties> &records)
{
    // The shorter list sets the count: three scenes with two records change the first two and
    // leave the third alone.
    const int n = qMin(m_scenes.size(), records.size());
    for (int i = 0; i < n; ++i)
        m_scenes.at(i)->setProperties(records.at(i));
}

void ChangeSceneCommand::redo()
{
    QTimerLocker lock("ChangeSceneCommand::redo");
    apply(m_newRecords);
    emit updateView();
    QVexUndoCommand::redo();
}

void ChangeSceneCommand::undo()
{
    QTimerLocker lock("ChangeSceneCommand::undo");
    apply(m_oldRecords);
    emit updateView();
    QVexUndoCommand::undo();
}

ChangeSceneAttributeValueCommand::ChangeSceneAttributeValueCommand(CSceneLive *scene, int mode,
                                                                   QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_newMode(mode)
{
    // A null scene leaves both lists empty; redo and undo then change no scene but still refresh
    // the view.
    if (scene)
        m_scenes.append(scene);
    setText(changeText(m_scenes, tr("Change parameters of "), tr("multiple scenes")));
    for (const CScene *s : qAsConst(m_scenes))
        m_oldModes.append(s->attributeValueMode());
}

void ChangeSceneAttributeValueCommand::redo()
{
    QTimerLocker lock("ChangeSceneAttributeValueCommand::redo");
    for (CScene *scene : qAsConst(m_scenes))
        scene->setAttributeValueMode(m_newMode);
    emit updateView();
    QVexUndoCommand::redo();
}

void ChangeSceneAttributeValueCommand::undo()
{
    QTimerLocker lock("ChangeSceneAttributeValueCommand::undo");
    // m_oldModes was filled in the order of m_scenes, so one index serves both.
    for (int i = 0; i < m_scenes.size(); ++i)
        m_scenes.at(i)->setAttributeValueMode(m_oldModes.at(i));
    emit updateView();
    QVexUndoCommand::undo();
}

#include "moc_SceneCommands.cpp"
