/*
 * Adds 3D objects and whole folders to the scene as undoable steps. AddObjectCommand imports a
 * model on its first redo() or adds objects it was given or copied, then selects them; takeOut()
 * reverses this and keeps the objects for the next redo(). AddFolderObjectCommand copies the
 * groups itself and builds one further command for each copied child, nested folders included,
 * with the group copy as target. Its redo() and undo() run the group step first and then the
 * children's.
 */
#include "AddObjectCommand.h"

#include "AddFixtureObjectCommand.h"
#include "CEngine.h"
#include "CKoFixture.h"
#include "CKoObject3D.h"
#include "CKoProject.h"
#include "CSceneLock.h"
#include "INodeObserver.h"
#include "QTimerLocker.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace {

// Lets the busy overlay and the panels paint between objects, but no key or
// click in: one could push or undo a command in the middle of the walk.
void AddObjectCommand_processEvents()
{
    QTimerLocker::processEventsWhenFree();
}

void AddObjectCommand_finish()
{
    CKoProject::instance()->rebuildRenderLists();
    CKoProject::instance()->setTransformsDirty(true);
    CEngine::instance()->setGBufferDirty(true);
}

} // namespace

AddObjectCommand::AddObjectCommand(const QString &modelFile, const QList<CKoObject *> &objects, CKoObject *parent,
                                   IUndoCommandView *view, QUndoCommand *parentCommand)
    : QVexUndoCommand(view, parentCommand), m_modelFile(modelFile), m_objects(objects), m_parent(parent)
{
    setText(tr("Add object"));
}

// The copies are made here and not in redo(), so later changes to the sources do not reach them.
// The type check is what permits the static cast.
AddObjectCommand::AddObjectCommand(const QList<CKoObject *> &sources, CKoObject *parent, IUndoCommandView *view,
                                   QUndoCommand *parentCommand)
    : QVexUndoCommand(view, parentCommand), m_parent(parent)
{
    setText(tr("Adds object"));
    for (CKoObject *source : sources) {
        if (source->type() == CKoObject::Object3DType)
            m_objects.append(new CKoObject3D(*static_cast<CKoObject3D *>(source)));
    }
}

AddObjectCommand::~AddObjectCommand()
{
    if (m_ownsObjects)
        qDeleteAll(m_objects);
}

void AddObjectCommand::redo()
{
    m_ownsObjects = false;
    CSceneLockGuard locks(true, true);
    CKoProject *project = CKoProject::instance();
    if (m_objects.isEmpty()) {
        // Nothing to import and nothing copied, for instance when no source was a 3D object: the
        // selection stays as it was.
        if (m_modelFile.isEmpty())
            return;
        // Keeping the imported object makes the list non-empty, which sends later redos down the
        // other branch.
        m_objects.append(project->addObject3D(m_modelFile));
    } else {
        for (CKoObject *object : qAsConst(m_objects))
            project->addObjectTree(object);
    }
    for (CKoObject *object : qAsConst(m_objects)) {
        // Only objects without a given parent are announced as created from here.
        if (m_parent)
            object->setParent(m_parent);
        else
            INodeObserver::notifyAll(object, INodeObserver::Created);
        AddObjectCommand_processEvents();
    }
    AddObjectCommand_finish();
    // What was added is what is selected next, not one more among the
    // objects selected before.
    project->clearSelection();
    for (CKoObject *object : qAsConst(m_objects))
        object->setSelected(true, true);
}

void AddObjectCommand::takeOut()
{
    m_ownsObjects = true;
    CSceneLockGuard locks(true, true);
    CKoProject *project = CKoProject::instance();
    for (CKoObject *object : qAsConst(m_objects)) {
        // Deselected while still part of the scene, then removed and detached; observers hear of
        // the deletion last, when the object no longer has a parent.
        object->setSelected(false, true);
        project->removeObject(object, true);
        object->setParent(nullptr);
        INodeObserver::notifyAll(object, INodeObserver::Deleted);
    }
    project->rebuildRenderLists();
    project->purgeMeshes(false);
    project->setTransformsDirty(true);
    CEngine::instance()->setGBufferDirty(true);
}

void AddObjectCommand::undo()
{
    takeOut();
}

// The base gets no file and no objects; the group copies are put into m_objects here, so the
// base's redo() and takeOut() handle them like other objects. A group holding one 3D object, one
// subgroup and one fixture yields two object commands and one fixture command.
AddFolderObjectCommand::AddFolderObjectCommand(const QList<CKoObject *> &groups, CKoObject *parent, IUndoCommandView *view,
                                               QUndoCommand *parentCommand)
    : AddObjectCommand(QString(), QList<CKoObject *>(), parent, view, parentCommand)
{
    setText(tr("Add Folder(s)"));
    for (CKoObject *group : groups) {
        // Only plain groups are copied; other types in the list are ignored.
        if (group->type() != CKoObject::ObjectType)
            continue;
        auto *copy = new CKoObject(*group);
        copy->setName(QStringLiteral("#") + group->name());
        m_objects.append(copy);
        for (CKoObject *child : group->children()) {
            switch (child->type()) {
            case CKoObject::Object3DType: {
                auto *command = new AddObjectCommand(
                    QString(), {new CKoObject3D(*static_cast<CKoObject3D *>(child))}, copy, view, parentCommand);
                command->setText(tr("Add object"));
                m_childObjectCommands.append(command);
                break;
            }
            case CKoObject::ObjectType:
                // The nested command does the same for its own children, to whatever depth the
                // tree has. It is kept as an AddObjectCommand, and the virtual redo() and undo()
                // reach the folder versions.
                m_childObjectCommands.append(new AddFolderObjectCommand({child}, copy, view, parentCommand));
                break;
            case CKoObject::FixtureType:
                m_childFixtureCommands.append(
                    new AddFixtureObjectCommand({static_cast<CKoFixture *>(child)}, copy, view, parentCommand));
                break;
            default:
                break;
            }
        }
    }
}

AddFolderObjectCommand::~AddFolderObjectCommand()
{
    // The children's commands first: while undone they own the children,
    // which the group copies only point at.
    qDeleteAll(m_childFixtureCommands);
    // The group copies themselves go last, in the base destructor, if the command owns them.
    qDeleteAll(m_childObjectCommands);
}

void AddFolderObjectCommand::redo()
{
    // The groups enter the scene before anything that is to hang under them.
    AddObjectCommand::redo();
    for (AddObjectCommand *command : qAsConst(m_childObjectCommands))
        command->redo();
    for (AddFixtureObjectCommand *command : qAsConst(m_childFixtureCommands)) {
        command->redo();
        // The fixture takes its profile's size on redo; the copy keeps the
        // source's.
        const QList<CKoFixture *> &fixtures = command->fixtures();
        for (int i = 0; i < fixtures.size() && i < command->scales().size(); ++i)
            fixtures.at(i)->setScale(command->scales().at(i));
    }
}

void AddFolderObjectCommand::undo()
{
    takeOut();
    // Each child command detaches its objects from the group copy and takes ownership of them, so
    // a group copy and its former children are held by different commands.
    for (AddObjectCommand *command : qAsConst(m_childObjectCommands))
        command->undo();
    for (AddFixtureObjectCommand *command : qAsConst(m_childFixtureCommands))
        command->undo();
}
