#pragma once

#include "QVexUndoCommand.h"

#include <QList>
#include <QString>

class AddFixtureObjectCommand;
class CKoObject;

// "Add object": a 3D object imported from a model file, a new group, or
// copies of 3D objects, put under a group or at the top level. The import
// reads the model file once, on the first redo; later redos add the same
// object again. While undone the command owns its objects.
class AddObjectCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    // A model file with no objects, or the one new object to add.
    AddObjectCommand(const QString &modelFile, const QList<CKoObject *> &objects, CKoObject *parent,
                     IUndoCommandView *view = nullptr, QUndoCommand *parentCommand = nullptr);
    // Copies of the 3D objects of the list; other objects are left out.
    AddObjectCommand(const QList<CKoObject *> &sources, CKoObject *parent, IUndoCommandView *view = nullptr,
                     QUndoCommand *parentCommand = nullptr);
    ~AddObjectCommand() override;

    void undo() override;
    void redo() override;

    const QList<CKoObject *> &objects() const { return m_objects; }
    bool ownsObjects() const { return m_ownsObjects; }

protected:
    // Takes the objects out of the scene; the command owns them afterwards.
    void takeOut();

    bool m_ownsObjects = false;
    QString m_modelFile;
    QList<CKoObject *> m_objects;
    CKoObject *m_parent = nullptr;
};

// "Add Folder(s)": copies of groups, each named "#" and the group's name,
// with copies of their 3D objects, groups and fixtures inside (motors and
// lights belong to their fixtures and are not copied on their own).
class AddFolderObjectCommand : public AddObjectCommand
{
    Q_OBJECT
public:
    AddFolderObjectCommand(const QList<CKoObject *> &groups, CKoObject *parent, IUndoCommandView *view = nullptr,
                           QUndoCommand *parentCommand = nullptr);
    ~AddFolderObjectCommand() override;

    void undo() override;
    void redo() override;

    const QList<AddObjectCommand *> &childObjectCommands() const { return m_childObjectCommands; }
    const QList<AddFixtureObjectCommand *> &childFixtureCommands() const { return m_childFixtureCommands; }

private:
    QList<AddObjectCommand *> m_childObjectCommands;
    QList<AddFixtureObjectCommand *> m_childFixtureCommands;
};
