/*
 * Takes objects out of the scene, groups them or moves them under another parent, each as a
 * command that can be undone. The constructors keep the topmost objects of the list and note their
 * parents at the same index, so undo can pair the two lists. Redo and undo work under the scene
 * lock, and deleting and grouping end with one rebuild of the project's render lists. In those two
 * commands m_done tells the destructor which side of the change stands, and so whether the command
 * still owns what it took out.
 */
#include "SceneStructureCommands.h"

#include "CEngine.h"
#include "CKoFixture.h"
#include "CKoObject.h"
#include "CKoProject.h"
#include "CSceneLock.h"
#include "INodeObserver.h"
#include "QTimerLocker.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace {

// Paints may happen between objects; keys and clicks wait until the walk is
// over, or one could push or undo a command in its middle.
void SceneStructureCommands_processEvents()
{
    QTimerLocker::processEventsWhenFree();
}

// Runs once after the whole walk, so the render lists are rebuilt a single time however many
// objects moved. Only a deletion asks for the mesh purge; undoing it or grouping passes false.
void SceneStructureCommands_finish(bool purge)
{
    CKoProject *project = CKoProject::instance();
    project->rebuildRenderLists();
    if (purge)
        project->purgeMeshes(false);
    project->setTransformsDirty(true);
    CEngine::instance()->setGBufferDirty(true);
}

// The objects of the list whose direct parent is not in the list too.
QList<CKoObject *> SceneStructureCommands_topmost(const QList<CKoObject *> &objects)
{
    // Acting on a child as well as its parent would take the child out of the subtree that is to
    // move whole. With a group G and its child A both listed, only G is kept.
    QList<CKoObject *> kept;
    for (CKoObject *object : objects) {
        if (!object->parent() || !objects.contains(object->parent()))
            kept.append(object);
    }
    return kept;
}

bool SceneStructureCommands_inScene(CKoObject *object)
{
    return CKoProject::instance()->allObjects().contains(object);
}

// A group lets its children go when deleted, since the project owns them;
// out of the project, the subtree is the command's to free.
void SceneStructureCommands_deleteTree(CKoObject *node)
{
    // The loop takes the last child until none is left, so it relies on a deleted child leaving
    // its parent's list. Nodes of other types are deleted directly, without this walk.
    if (node->type() == CKoObject::ObjectType) {
        while (node->hasChildren())
            SceneStructureCommands_deleteTree(node->children().last());
    }
    delete node;
}

// The fixtures in a subtree: they leave the patch with their objects, or the
// patch would keep a fixture the command frees once it is dropped.
void SceneStructureCommands_fixtures(CKoObject *node, QList<CKoFixture *> &found)
{
    if (auto *fixture = dynamic_cast<CKoFixture *>(node)) {
        found.append(fixture);
        // The search stops at a fixture; what lies below it is not looked at.
        return;
    }
    for (CKoObject *child : node->children())
        SceneStructureCommands_fixtures(child, found);
}

} // namespace

DeleteObjectCommand::DeleteObjectCommand(const QList<CKoObject *> &objects, IUndoCommandView *view,
                                         QUndoCommand *parentCommand)
    : QVexUndoCommand(view, parentCommand), m_objects(SceneStructureCommands_topmost(objects))
{
    setText(tr("Delete object(s)"));
    for (CKoObject *object : qAsConst(m_objects))
        m_parents.append(object->parent());
}

DeleteObjectCommand::~DeleteObjectCommand()
{
    // While the deletion is undone the objects are back in the scene, and the command must not
    // free them.
    if (!m_done)
        return;
    for (CKoObject *object : qAsConst(m_objects)) {
        if (!object->parent() && !SceneStructureCommands_inScene(object))
            SceneStructureCommands_deleteTree(object);
    }
}

void DeleteObjectCommand::redo()
{
    CSceneLockGuard locks(true, true);
    CKoProject *project = CKoProject::instance();
    for (CKoObject *object : qAsConst(m_objects)) {
        // Each object is deselected, its fixtures leave the patch, and then it leaves the project
        // and its parent. Those last two steps make the conditions the destructor tests before it
        // frees the object.
        object->setSelected(false, true);
        QList<CKoFixture *> fixtures;
        SceneStructureCommands_fixtures(object, fixtures);
        for (CKoFixture *fixture : qAsConst(fixtures))
            project->DeleteFixture(fixture);
        project->removeObject(object, false);
        object->setParent(nullptr);
        INodeObserver::notifyAll(object, INodeObserver::Deleted);
        SceneStructureCommands_processEvents();
    }
    SceneStructureCommands_finish(true);
    m_done = true;
}

void DeleteObjectCommand::undo()
{
    CSceneLockGuard locks(true, true);
    CKoProject *project = CKoProject::instance();
    for (int i = 0; i < m_objects.size(); ++i) {
        CKoObject *object = m_objects.at(i);
        // The reverse of redo: the subtree joins the project again before its fixtures return to
        // the patch and the object to its parent. A top-level object has no parent to be given, so
        // its Created event is sent here.
        project->addObjectTree(object);
        QList<CKoFixture *> fixtures;
        SceneStructureCommands_fixtures(object, fixtures);
        for (CKoFixture *fixture : qAsConst(fixtures))
            project->addPatchFixture(fixture);
        if (CKoObject *parent = m_parents.at(i))
            object->setParent(parent);
        else
            INodeObserver::notifyAll(object, INodeObserver::Created);
        SceneStructureCommands_processEvents();
    }
    SceneStructureCommands_finish(false);
    m_done = false;
}

GroupObjectCommand::GroupObjectCommand(const QList<CKoObject *> &objects, CKoObject *group, CKoObject *groupParent,
                                       IUndoCommandView *view, QUndoCommand *parentCommand)
    : QVexUndoCommand(view, parentCommand), m_objects(SceneStructureCommands_topmost(objects)),
      m_groupParent(groupParent), m_group(group)
{
    setText(tr("Group object(s)"));
    for (CKoObject *object : qAsConst(m_objects))
        m_oldParents.append(object->parent());
}

GroupObjectCommand::~GroupObjectCommand()
{
    // m_done starts false, so a command dropped without ever being run frees its group as well.
    if (!m_done && !m_group->parent() && !SceneStructureCommands_inScene(m_group))
        delete m_group;
}

void GroupObjectCommand::redo()
{
    CSceneLockGuard locks(true, true);
    CKoProject *project = CKoProject::instance();
    project->addObjectTree(m_group);
    m_group->setParent(m_groupParent);
    for (CKoObject *object : qAsConst(m_objects)) {
        object->setParent(m_group);
        // The object's position becomes an offset from the group: at x = 150 in a group at x = 100
        // it gets 50. Undo adds the group's position back, 50 + 100 = 150, so it needs the group
        // where redo found it.
        object->setPosition(object->position() - m_group->position());
        SceneStructureCommands_processEvents();
    }
    project->clearSelection();
    SceneStructureCommands_finish(false);
    m_done = true;
}

void GroupObjectCommand::undo()
{
    CSceneLockGuard locks(true, true);
    CKoProject *project = CKoProject::instance();
    INodeObserver::notifyAll(m_group, INodeObserver::Deleted);
    // The objects go back to their old parents first, so the group no longer holds them when it
    // leaves the project below.
    for (int i = 0; i < m_objects.size(); ++i) {
        CKoObject *object = m_objects.at(i);
        object->setParent(m_oldParents.at(i));
        if (!m_oldParents.at(i))
            INodeObserver::notifyAll(object, INodeObserver::Created);
        object->setPosition(object->position() + m_group->position());
        SceneStructureCommands_processEvents();
    }
    m_group->setSelected(false, true);
    project->removeObject(m_group, true);
    // Without a parent and out of the project, the group meets the destructor's test and is freed
    // with the undone command.
    m_group->setParent(nullptr);
    project->clearSelection();
    SceneStructureCommands_finish(false);
    m_done = false;
}

MoveObjectCommand::MoveObjectCommand(const QList<CKoObject *> &objects, CKoObject *target, IUndoCommandView *view,
                                     QUndoCommand *parentCommand)
    : QVexUndoCommand(view, parentCommand), m_objects(SceneStructureCommands_topmost(objects)), m_target(target)
{
    setText(tr("Deplace object(s)"));
    for (CKoObject *object : qAsConst(m_objects))
        m_oldParents.append(object->parent());
}

void MoveObjectCommand::redo()
{
    CSceneLockGuard locks(true, true);
    for (CKoObject *object : qAsConst(m_objects))
        object->setParent(m_target);
    CKoProject::instance()->clearSelection();
}

void MoveObjectCommand::undo()
{
    CSceneLockGuard locks(true, true);
    for (int i = 0; i < m_objects.size(); ++i) {
        CKoObject *object = m_objects.at(i);
        object->setParent(m_oldParents.at(i));
        // An object that returns to the top level is announced with a Created event, as the other
        // commands' undo does.
        if (!m_oldParents.at(i))
            INodeObserver::notifyAll(object, INodeObserver::Created);
    }
    CKoProject::instance()->clearSelection();
}
