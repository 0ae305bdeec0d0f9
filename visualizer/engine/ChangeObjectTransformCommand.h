#pragma once

#include "QVexUndoCommand.h"

#include <QList>
#include <QVector>

class CKoObject;

// One object's place as a change asks for it. Orientation (1, 0, 0, 0)
// keeps the one the rotation gives; scale (-1, -1, -1) sets the size
// instead, and size (-1, -1, -1) with it leaves both alone.
struct SObjectTransform
{
    float position[3] = {0.0f, 0.0f, 0.0f};
    float rotation[3] = {0.0f, 0.0f, 0.0f};
    float orientation[4] = {1.0f, 0.0f, 0.0f, 0.0f};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    float size[3] = {0.0f, 0.0f, 0.0f};

    // The object's place now, with its extent as size.
    static SObjectTransform of(CKoObject *object);
};

// Moves, turns, scales or sizes visualizer objects as one undo step; the
// steps of one drag merge into the first.
class ChangeObjectTransformCommand : public QVexUndoCommand
{
    // Only for its class name, which the undo push's merge chain compares.
    Q_OBJECT
public:
    ChangeObjectTransformCommand(const QString &text, const QList<CKoObject *> &objects,
                                 const QList<SObjectTransform> &transforms, QUndoCommand *parent = nullptr,
                                 IUndoCommandView *view = nullptr);
    ChangeObjectTransformCommand(const QString &text, const QVector<CKoObject *> &objects,
                                 const QList<SObjectTransform> &transforms, QUndoCommand *parent = nullptr,
                                 IUndoCommandView *view = nullptr);
    ~ChangeObjectTransformCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return QVexUndoCommand::id(); }
    bool mergeWith(const QUndoCommand *other) override;
    bool canMergeWith(const QUndoCommand *other) const override;

    const QList<CKoObject *> &objects() const { return m_objects; }
    const QList<SObjectTransform> &oldTransforms() const { return m_oldTransforms; }
    const QList<SObjectTransform> &newTransforms() const { return m_newTransforms; }

    // Runs inside every apply: tests make it throw to see the lock released.
    static void setApplyProbe(void (*probe)());

private:
    void readOldTransforms();
    void apply(bool forward);

    QList<CKoObject *> m_objects;
    QList<SObjectTransform> m_oldTransforms;
    QList<SObjectTransform> m_newTransforms;
};
