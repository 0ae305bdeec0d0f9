#pragma once

#include "QVexUndoCommand.h"

#include <QColor>
#include <QString>
#include <QVector2D>
#include <QVector>

#include <memory>

class CKoObject;
struct SMaterial;

// True for the files a material plays as a video: ".mov", ".avi", ".mp4"
// in any case.
bool isVideoFile(const QString &path);

// The texture of one material slot; an empty slot is the empty file with
// offset and scale (0, 0).
struct STextureState
{
    QString file;
    QVector2D offset;
    QVector2D scale;
};

// "Object properties changed": the objects' name. Commands pushed one after
// the other for the same objects form one undo step.
class ChangeObjectNameCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    ChangeObjectNameCommand(const QVector<CKoObject *> &objects, const QString &name,
                            QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);

    void undo() override;
    void redo() override;
    bool mergeWith(const QUndoCommand *other) override;
    bool canMergeWith(const QUndoCommand *other) const override;

private:
    QVector<CKoObject *> m_objects;
    QVector<QString> m_oldNames;
    QString m_name;
};

// The commands of one display flag: the objects' flag, then the node events
// that tell the tree and the views.
class ChangeObjectFlagCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    enum Flag { Visible, Locked, Selectable, DrawTexture };

    void undo() override;
    void redo() override;

protected:
    ChangeObjectFlagCommand(Flag flag, const QVector<CKoObject *> &objects, bool value, QUndoCommand *parent,
                            IUndoCommandView *view);

private:
    void apply(CKoObject *object, bool value);

    Flag m_flag;
    QVector<CKoObject *> m_objects;
    QVector<bool> m_oldValues;
    bool m_value;
};

// "Object visibility change".
class ChangeObjectVisibilityCommand : public ChangeObjectFlagCommand
{
    Q_OBJECT
public:
    ChangeObjectVisibilityCommand(const QVector<CKoObject *> &objects, bool value, QUndoCommand *parent = nullptr,
                                  IUndoCommandView *view = nullptr);
};

class ChangeObjectLockedCommand : public ChangeObjectFlagCommand
{
    Q_OBJECT
public:
    ChangeObjectLockedCommand(const QVector<CKoObject *> &objects, bool value, QUndoCommand *parent = nullptr,
                              IUndoCommandView *view = nullptr);
};

class ChangeObjectSelectableCommand : public ChangeObjectFlagCommand
{
    Q_OBJECT
public:
    ChangeObjectSelectableCommand(const QVector<CKoObject *> &objects, bool value, QUndoCommand *parent = nullptr,
                                  IUndoCommandView *view = nullptr);
};

class ChangeObjectDrawTextureCommand : public ChangeObjectFlagCommand
{
    Q_OBJECT
public:
    ChangeObjectDrawTextureCommand(const QVector<CKoObject *> &objects, bool value, QUndoCommand *parent = nullptr,
                                   IUndoCommandView *view = nullptr);
};

// What a material command keeps of one 3D object's slot to give it back
// exactly: whether it held a material, and a full copy of it.
struct SMaterialSlotState
{
    CKoObject *object = nullptr;
    std::shared_ptr<SMaterial> material;
};

// "Object texture changed": the colour of one material slot of every 3D
// object among the objects and their descendants. Qt::gray is a reset.
class ChangeObjectMaterialColorCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    ChangeObjectMaterialColorCommand(const QVector<CKoObject *> &objects, int slot, const QColor &colour,
                                     QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);

    void undo() override;
    void redo() override;

    // The 3D objects among the objects, each followed by its 3D
    // descendants, depth first.
    static QVector<CKoObject *> collect3DObjects(const QVector<CKoObject *> &objects);

private:
    QVector<SMaterialSlotState> m_old;
    QColor m_colour;
    int m_slot;
};

// "Object texture changed": the texture of one material slot of every 3D
// object among the objects and their descendants. An empty file is a reset.
class ChangeObjectMaterialTextureCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    ChangeObjectMaterialTextureCommand(const QVector<CKoObject *> &objects, const QString &file,
                                       const QVector2D &offset, const QVector2D &scale, int slot,
                                       QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);

    void undo() override;
    void redo() override;

    const QVector<STextureState> &oldStates() const { return m_oldStates; }

private:
    QVector<SMaterialSlotState> m_old;
    int m_slot;
    QVector<STextureState> m_oldStates;
    QString m_file;
    QVector2D m_offset;
    QVector2D m_scale;
};
