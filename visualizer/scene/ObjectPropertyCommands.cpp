/*
 * Undoable edits of object names, flags and material slots, each followed by a notification to the
 * node observers. Name and flag commands store one old value per object, in the same order as the
 * objects. The two material commands first gather the 3D objects below the given nodes and copy
 * the chosen slot of each one. Redo and undo then walk these records rather than the original
 * list, and undo puts the whole slot back through one shared helper. Objects are held by plain
 * pointers and must outlive the commands.
 */
#include "ObjectPropertyCommands.h"

#include "CEngine.h"
#include "CKoObject3D.h"
#include "CVideoSource.h"
#include "INodeObserver.h"
#include "QtVexWord.h"
#include "SMaterial.h"

#include <QOpenGLContext>

namespace {

// Accepts null and returns null for other node types, so the result also serves as a test.
CKoObject3D *ObjectPropertyCommands_object3D(CKoObject *object)
{
    return object && object->type() == CKoObject::Object3DType ? static_cast<CKoObject3D *>(object) : nullptr;
}

// Goes depth first, a parent before its children, and also descends through nodes that are not 3D
// objects, such as a folder. The node itself must not be null.
void ObjectPropertyCommands_collect(CKoObject *node, QVector<CKoObject *> &found)
{
    if (ObjectPropertyCommands_object3D(node))
        found.append(node);
    for (CKoObject *child : node->children())
        ObjectPropertyCommands_collect(child, found);
}

// Slot by slot, what the material held before the command; objects with
// fewer slots are left out.
QVector<SMaterialSlotState> ObjectPropertyCommands_record(const QVector<CKoObject *> &objects, int slot)
{
    QVector<SMaterialSlotState> states;
    for (CKoObject *object : ChangeObjectMaterialColorCommand::collect3DObjects(objects)) {
        auto *object3D = static_cast<CKoObject3D *>(object);
        // Leaving these out here lets redo use the slot number without testing the range again.
        if (slot < 0 || slot >= object3D->materials().size())
            continue;
        SMaterialSlotState state;
        state.object = object;
        // A real copy, so later edits of the live material do not reach it. For an empty slot the
        // pointer stays null, which tells the restore to clear the slot.
        if (const SMaterial *material = object3D->materials().at(slot))
            state.material = std::make_shared<SMaterial>(*material);
        states.append(state);
    }
    return states;
}

// Replaces the video source of a material; an empty name leaves it without one. The old source
// goes through deleteLater, so it lives until control is back in the event loop.
void ObjectPropertyCommands_setVideo(SMaterial *material, const QString &file)
{
    if (material->video)
        material->video->deleteLater();
    material->video = file.isEmpty() ? nullptr : new CVideoSource(file);
}

// The slot as it was: the recorded copy, or no material at all.
void ObjectPropertyCommands_restore(const SMaterialSlotState &state, int slot)
{
    auto *object3D = static_cast<CKoObject3D *>(state.object);
    if (!state.material) {
        object3D->clearMaterial(slot);
    } else {
        SMaterial *material = object3D->materialForEdit(slot);
        const bool video = isVideoFile(state.material->textureFile);
        // Worked out before the copy below, which overwrites the texture name that this test
        // compares.
        const bool sameVideo = video && material->video && material->textureFile == state.material->textureFile;
        *material = *state.material;
        if (!sameVideo)
            ObjectPropertyCommands_setVideo(material, video ? state.material->textureFile : QString());
    }
    INodeObserver::notifyAll(state.object, INodeObserver::VisualAspectChanged);
}

} // namespace

// Judges by the ending alone, in any letter case, and does not open the file: Clip.MOV is a video,
// clip.mov.png is not.
bool isVideoFile(const QString &path)
{
    const QString lower = path.toLower();
    return lower.endsWith(QLatin1String(".mov")) || lower.endsWith(QLatin1String(".avi")) ||
           lower.endsWith(QLatin1String(".mp4"));
}

// Records the old names in the order of the objects, so undo can pair them by index. No entry may
// be null.
ChangeObjectNameCommand::ChangeObjectNameCommand(const QVector<CKoObject *> &objects, const QString &name,
                                                 QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_objects(objects)
    , m_name(name)
{
    for (CKoObject *object : objects)
        m_oldNames.append(object->name());
    setText(QtVexWord::tr("Object properties changed"));
}

// All the objects get the same name; only undo tells them apart again.
void ChangeObjectNameCommand::redo()
{
    for (CKoObject *object : qAsConst(m_objects)) {
        object->setName(m_name);
        INodeObserver::notifyAll(object, INodeObserver::Renamed);
    }
}

void ChangeObjectNameCommand::undo()
{
    for (int i = 0; i < m_objects.size(); ++i) {
        m_objects.at(i)->setName(m_oldNames.at(i));
        INodeObserver::notifyAll(m_objects.at(i), INodeObserver::Renamed);
    }
}

// The object lists must match in order too, since the old names are paired by index.
bool ChangeObjectNameCommand::canMergeWith(const QUndoCommand *other) const
{
    const auto *name = dynamic_cast<const ChangeObjectNameCommand *>(other);
    return name && other->id() == id() && name->m_objects == m_objects;
}

// Takes the newer name but keeps the old names already stored. Renaming A to B and then to C
// becomes one step, and its undo goes straight back to A.
bool ChangeObjectNameCommand::mergeWith(const QUndoCommand *other)
{
    if (!canMergeWith(other))
        return false;
    m_name = static_cast<const ChangeObjectNameCommand *>(other)->m_name;
    return true;
}

// Stores the present value of the chosen flag for each object, so a mixed selection can be put
// back exactly. No entry may be null.
ChangeObjectFlagCommand::ChangeObjectFlagCommand(Flag flag, const QVector<CKoObject *> &objects, bool value,
                                                 QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_flag(flag)
    , m_objects(objects)
    , m_value(value)
{
    for (CKoObject *object : objects) {
        switch (flag) {
        case Visible:
            m_oldValues.append(object->visible());
            break;
        case Locked:
            m_oldValues.append(object->locked());
            break;
        case Selectable:
            m_oldValues.append(object->selectable());
            break;
        case DrawTexture:
            m_oldValues.append(object->drawTexture());
            break;
        }
    }
    setText(flag == Visible ? QtVexWord::tr("Object visibility change") : QtVexWord::tr("Object properties changed"));
}

// Shared by redo and undo, so both directions send the same notifications. Visible and Locked also
// send Renamed, and only Visible marks the scene as changed in the engine.
void ChangeObjectFlagCommand::apply(CKoObject *object, bool value)
{
    switch (m_flag) {
    case Visible:
        object->setVisible(value);
        INodeObserver::notifyAll(object, INodeObserver::FlagsChanged);
        INodeObserver::notifyAll(object, INodeObserver::Renamed);
        CEngine::instance()->setSceneChanged(true);
        break;
    case Locked:
        object->setLocked(value);
        INodeObserver::notifyAll(object, INodeObserver::FlagsChanged);
        INodeObserver::notifyAll(object, INodeObserver::Renamed);
        break;
    case Selectable:
        object->setSelectable(value);
        INodeObserver::notifyAll(object, INodeObserver::FlagsChanged);
        break;
    case DrawTexture:
        object->setDrawTexture(value);
        INodeObserver::notifyAll(object, INodeObserver::FlagsChanged);
        break;
    }
}

void ChangeObjectFlagCommand::redo()
{
    for (CKoObject *object : qAsConst(m_objects))
        apply(object, m_value);
}

// Each object gets back its own value, not simply the opposite of the new one.
void ChangeObjectFlagCommand::undo()
{
    for (int i = 0; i < m_objects.size(); ++i)
        apply(m_objects.at(i), m_oldValues.at(i));
}

// This class and the three after it only fix the flag; the work is done in
// ChangeObjectFlagCommand.
ChangeObjectVisibilityCommand::ChangeObjectVisibilityCommand(const QVector<CKoObject *> &objects, bool value,
                                                             QUndoCommand *parent, IUndoCommandView *view)
    : ChangeObjectFlagCommand(Visible, objects, value, parent, view)
{
}

ChangeObjectLockedCommand::ChangeObjectLockedCommand(const QVector<CKoObject *> &objects, bool value,
                                                     QUndoCommand *parent, IUndoCommandView *view)
    : ChangeObjectFlagCommand(Locked, objects, value, parent, view)
{
}

ChangeObjectSelectableCommand::ChangeObjectSelectableCommand(const QVector<CKoObject *> &objects, bool value,
                                                             QUndoCommand *parent, IUndoCommandView *view)
    : ChangeObjectFlagCommand(Selectable, objects, value, parent, view)
{
}

ChangeObjectDrawTextureCommand::ChangeObjectDrawTextureCommand(const QVector<CKoObject *> &objects, bool value,
                                                               QUndoCommand *parent, IUndoCommandView *view)
    : ChangeObjectFlagCommand(DrawTexture, objects, value, parent, view)
{
}

// Skips null entries. When a node and one of its descendants are both given, the descendant is
// found twice; both records are made before any change and hold the same state, so undo still ends
// in the right place.
QVector<CKoObject *> ChangeObjectMaterialColorCommand::collect3DObjects(const QVector<CKoObject *> &objects)
{
    QVector<CKoObject *> found;
    for (CKoObject *object : objects) {
        if (object)
            ObjectPropertyCommands_collect(object, found);
    }
    return found;
}

// The slot is recorded here, before the first redo can change it. Objects without such a slot drop
// out and are not touched later.
ChangeObjectMaterialColorCommand::ChangeObjectMaterialColorCommand(const QVector<CKoObject *> &objects, int slot,
                                                                   const QColor &colour, QUndoCommand *parent,
                                                                   IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_old(ObjectPropertyCommands_record(objects, slot))
    , m_colour(colour)
    , m_slot(slot)
{
    setText(QtVexWord::tr("Object texture changed"));
}

// Opaque Qt::gray stands for no colour of its own and resets the slot; any other colour is written
// to it. The comparison includes alpha, so a half transparent grey counts as an ordinary colour.
void ChangeObjectMaterialColorCommand::redo()
{
    const bool reset = m_colour == QColor(Qt::gray);
    for (const SMaterialSlotState &state : qAsConst(m_old)) {
        auto *object3D = static_cast<CKoObject3D *>(state.object);
        if (reset) {
            // An empty slot has nothing to reset, and no material is created for it.
            if (SMaterial *material = object3D->materials().at(m_slot)) {
                material->colour = Qt::gray;
                material->transparency = 0.0f;
                // Slot 0 is the object's own: without a texture a grey one
                // is the same as none, and the model's colour shows again.
                if (material->textureFile.isEmpty() && m_slot < 1)
                    object3D->clearMaterial(m_slot);
            }
        } else {
            // The result is used without a null test: materialForEdit has to yield a material even
            // where the slot was recorded as empty.
            SMaterial *material = object3D->materialForEdit(m_slot);
            material->colour = m_colour;
            material->transparency = float(m_colour.alphaF());
        }
        INodeObserver::notifyAll(state.object, INodeObserver::VisualAspectChanged);
    }
}

// Restores the whole recorded material rather than just the colour, so a slot that redo cleared or
// filled returns to its earlier state.
void ChangeObjectMaterialColorCommand::undo()
{
    for (const SMaterialSlotState &state : qAsConst(m_old))
        ObjectPropertyCommands_restore(state, m_slot);
}

// Records the slots in full for undo and, beside them, the texture values alone.
ChangeObjectMaterialTextureCommand::ChangeObjectMaterialTextureCommand(const QVector<CKoObject *> &objects,
                                                                       const QString &file, const QVector2D &offset,
                                                                       const QVector2D &scale, int slot,
                                                                       QUndoCommand *parent, IUndoCommandView *view)
    : QVexUndoCommand(view, parent)
    , m_old(ObjectPropertyCommands_record(objects, slot))
    , m_slot(slot)
    , m_file(file)
    , m_offset(offset)
    , m_scale(scale)
{
    for (const SMaterialSlotState &state : qAsConst(m_old)) {
        // An empty slot is entered as no file with zero offset and scale, which keeps m_oldStates
        // in step with m_old.
        STextureState texture{QString(), QVector2D(0.0f, 0.0f), QVector2D(0.0f, 0.0f)};
        if (state.material)
            texture = {state.material->textureFile, state.material->textureOffset, state.material->textureScale};
        m_oldStates.append(texture);
    }
    setText(QtVexWord::tr("Object texture changed"));
}

void ChangeObjectMaterialTextureCommand::redo()
{
    const bool video = isVideoFile(m_file);
    // The image is loaded once for all the objects, where a context is
    // there to hold it; the renderer loads it itself otherwise.
    if (!m_file.isEmpty() && !video && QOpenGLContext::currentContext())
        CEngine::instance()->texture(m_file);
    for (const SMaterialSlotState &state : qAsConst(m_old)) {
        auto *object3D = static_cast<CKoObject3D *>(state.object);
        // An empty file name means the texture is to be removed; offset and scale are then left as
        // they are.
        if (m_file.isEmpty()) {
            if (SMaterial *material = object3D->materials().at(m_slot)) {
                material->textureFile.clear();
                ObjectPropertyCommands_setVideo(material, QString());
                // Grey without a texture says nothing more than an empty slot does, so the
                // material is dropped. Here this holds for any slot, whereas the colour command
                // does it only for slot 0.
                if (material->colour == QColor(Qt::gray))
                    object3D->clearMaterial(m_slot);
            }
        } else {
            SMaterial *material = object3D->materialForEdit(m_slot);
            material->textureFile = m_file;
            material->textureOffset = m_offset;
            material->textureScale = m_scale;
            // Each object gets a video source of its own; for a still image the empty name removes
            // the source of an earlier video.
            ObjectPropertyCommands_setVideo(material, video ? m_file : QString());
        }
        INodeObserver::notifyAll(state.object, INodeObserver::VisualAspectChanged);
    }
}

// Puts back the full material, including the colour, and empties the slots that had none.
void ChangeObjectMaterialTextureCommand::undo()
{
    for (const SMaterialSlotState &state : qAsConst(m_old))
        ObjectPropertyCommands_restore(state, m_slot);
}
