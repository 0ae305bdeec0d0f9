/*
 * Writes a list of transforms onto a list of objects, paired by index, and can take the change
 * back. Construction snapshots the objects, so the command must be made before they are changed;
 * redo and undo both go through apply, with the new or the old list. Objects are held as plain
 * pointers and not owned, so they must outlive the command.
 */
#include "ChangeObjectTransformCommand.h"

#include "CKoObject.h"
#include "CSceneLock.h"
#include "INodeObserver.h"

namespace {

// One hook for the whole process, shared by all commands; null means none.
void (*g_applyProbe)() = nullptr;

QVector3D ChangeObjectTransformCommand_vector(const float *v)
{
    return QVector3D(v[0], v[1], v[2]);
}

// Exact comparison suits a marker that is stored as is and not computed.
bool ChangeObjectTransformCommand_is(const float *v, float x)
{
    return v[0] == x && v[1] == x && v[2] == x;
}

// Keeps each factor at 0.1 or more, so a scale cannot flatten or mirror an object: (0, 2, -1)
// becomes (0.1, 2, 0.1).
QVector3D ChangeObjectTransformCommand_floor(const float *v)
{
    return QVector3D(qMax(v[0], 0.1f), qMax(v[1], 0.1f), qMax(v[2], 0.1f));
}

void ChangeObjectTransformCommand_store(float *to, const QVector3D &v)
{
    to[0] = v.x();
    to[1] = v.y();
    to[2] = v.z();
}

} // namespace

SObjectTransform SObjectTransform::of(CKoObject *object)
{
    SObjectTransform t;
    ChangeObjectTransformCommand_store(t.position, object->position());
    ChangeObjectTransformCommand_store(t.rotation, object->rotation());
    // Stored scalar first, the order in which apply hands the values to the QQuaternion
    // constructor.
    const QQuaternion q = object->orientation();
    t.orientation[0] = q.scalar();
    t.orientation[1] = q.x();
    t.orientation[2] = q.y();
    t.orientation[3] = q.z();
    ChangeObjectTransformCommand_store(t.scale, object->scale());
    ChangeObjectTransformCommand_store(t.size, object->size());
    return t;
}

ChangeObjectTransformCommand::ChangeObjectTransformCommand(const QString &text, const QList<CKoObject *> &objects,
                                                           const QList<SObjectTransform> &transforms,
                                                           QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent), m_objects(objects), m_newTransforms(transforms)
{
    setText(text);
    readOldTransforms();
}

ChangeObjectTransformCommand::ChangeObjectTransformCommand(const QString &text, const QVector<CKoObject *> &objects,
                                                           const QList<SObjectTransform> &transforms,
                                                           QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent), m_newTransforms(transforms)
{
    setText(text);
    m_objects.reserve(objects.size());
    for (CKoObject *object : objects)
        m_objects.append(object);
    readOldTransforms();
}

ChangeObjectTransformCommand::~ChangeObjectTransformCommand() = default;

void ChangeObjectTransformCommand::setApplyProbe(void (*probe)())
{
    g_applyProbe = probe;
}

void ChangeObjectTransformCommand::readOldTransforms()
{
    m_oldTransforms.reserve(m_objects.size());
    for (CKoObject *object : qAsConst(m_objects))
        m_oldTransforms.append(SObjectTransform::of(object));
}

void ChangeObjectTransformCommand::apply(bool forward)
{
    // Released on every way out, also when a setter throws.
    CSceneLockGuard guard(false, true);
    const QList<SObjectTransform> &records = forward ? m_newTransforms : m_oldTransforms;
    // Stops at the shorter list, so surplus objects or records are ignored.
    for (int i = 0; i < m_objects.size() && i < records.size(); ++i) {
        CKoObject *object = m_objects.at(i);
        // The lock is read at the time of each apply, so an object locked after redo also stays
        // put on undo.
        if (object->locked())
            continue;
        if (g_applyProbe)
            g_applyProbe();
        const SObjectTransform &t = records.at(i);
        object->setPosition(ChangeObjectTransformCommand_vector(t.position));
        object->setRotation(ChangeObjectTransformCommand_vector(t.rotation));
        // Must follow setRotation, whose angles it works from, and precede setOrientation, whose
        // explicit value it would otherwise replace.
        object->updateOrientation();
        // Snapshots hold a scale read from the object, not a request, so the -1 markers are not
        // looked for on the way back.
        if (!forward) {
            object->setScale(ChangeObjectTransformCommand_floor(t.scale));
            continue;
        }
        const float *q = t.orientation;
        if (!(q[0] == 1.0f && q[1] == 0.0f && q[2] == 0.0f && q[3] == 0.0f))
            object->setOrientation(QQuaternion(q[0], q[1], q[2], q[3]));
        // Scale wins over size: (2, 2, 2) is applied whatever the size says, while (-1, -1, -1)
        // with size (50, 20, 10) sets the size. All three must be -1; (-1, 1, 1) counts as a scale
        // and is raised to (0.1, 1, 1).
        if (!ChangeObjectTransformCommand_is(t.scale, -1.0f))
            object->setScale(ChangeObjectTransformCommand_floor(t.scale));
        else if (!ChangeObjectTransformCommand_is(t.size, -1.0f))
            object->setSize(ChangeObjectTransformCommand_vector(t.size));
    }
    // Sent once for the whole batch, after the last object is in place and with the scene guard
    // still held.
    INodeObserver::notifyAll(nullptr, INodeObserver::GeometryChanged);
    markModified();
}

void ChangeObjectTransformCommand::redo()
{
    apply(true);
}

void ChangeObjectTransformCommand::undo()
{
    apply(false);
}

// The object lists must match in order as well as content, because records are paired by index.
bool ChangeObjectTransformCommand::canMergeWith(const QUndoCommand *other) const
{
    const auto *next = dynamic_cast<const ChangeObjectTransformCommand *>(other);
    return next && other->id() == id() && next->m_objects == m_objects;
}

bool ChangeObjectTransformCommand::mergeWith(const QUndoCommand *other)
{
    if (!canMergeWith(other))
        return false;
    // The old transforms stay those of the first command: moves from 0 to 5 and from 5 to 9 merge
    // into one from 0 to 9, and undo returns to 0.
    m_newTransforms = static_cast<const ChangeObjectTransformCommand *>(other)->m_newTransforms;
    return true;
}
