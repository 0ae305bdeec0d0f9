#pragma once

#include "QVexUndoCommand.h"

#include <QList>
#include <QVector>

class CKoObject;

// "Delete object(s)": the objects leave the scene with their subtrees; an
// object whose parent is deleted too goes with the parent. Undo puts each
// back last among its parent's children.
class DeleteObjectCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    explicit DeleteObjectCommand(const QList<CKoObject *> &objects, IUndoCommandView *view = nullptr,
                                 QUndoCommand *parentCommand = nullptr);
    // Frees, while done, the objects no one else holds any more: out of the
    // project and without a parent.
    ~DeleteObjectCommand() override;

    void undo() override;
    void redo() override;

    const QList<CKoObject *> &objects() const { return m_objects; }

private:
    QList<CKoObject *> m_objects;
    QList<CKoObject *> m_parents;
    bool m_done = false;
};

// "Group object(s)": a new group under groupParent (null: the top level)
// takes the objects; their positions become relative to the group's.
class GroupObjectCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    GroupObjectCommand(const QList<CKoObject *> &objects, CKoObject *group, CKoObject *groupParent,
                       IUndoCommandView *view = nullptr, QUndoCommand *parentCommand = nullptr);
    // Frees the group while undone, when it is out of the scene.
    ~GroupObjectCommand() override;

    void undo() override;
    void redo() override;

    const QList<CKoObject *> &objects() const { return m_objects; }
    CKoObject *group() const { return m_group; }

private:
    QList<CKoObject *> m_objects;
    QVector<CKoObject *> m_oldParents;
    CKoObject *m_groupParent;
    CKoObject *m_group;
    bool m_done = false;
};

// "Deplace object(s)": the objects move into the target group and keep
// their local positions.
class MoveObjectCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    MoveObjectCommand(const QList<CKoObject *> &objects, CKoObject *target, IUndoCommandView *view = nullptr,
                      QUndoCommand *parentCommand = nullptr);

    void undo() override;
    void redo() override;

    const QList<CKoObject *> &objects() const { return m_objects; }

private:
    QList<CKoObject *> m_objects;
    QVector<CKoObject *> m_oldParents;
    CKoObject *m_target;
};
