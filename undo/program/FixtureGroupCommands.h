#pragma once

#include "QVexUndoCommand.h"

#include <QList>
#include <QString>

class CFixture;
class CFixtureGroup;
class CZentrova5Fixture;

// The tabs of the control panel: named fixture groups of the project. A
// group taken out of the project belongs to the command that took it out,
// and the mappings that act on it (and on its named selections) are parked
// meanwhile, so an undo brings both back unchanged.
class AddFixturesGroupCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    // A negative index puts the group at the end.
    AddFixturesGroupCommand(const QString &name, int index, QUndoCommand *parent = nullptr,
                            IUndoCommandView *view = nullptr);
    ~AddFixturesGroupCommand() override;

    void redo() override;
    void undo() override;

    CFixtureGroup *group() const { return m_group; }
    int index() const { return m_index; }

private:
    CFixtureGroup *m_group;
    int m_index;
    // True until the first redo and whenever undone: the group is ours then.
    bool m_owned = true;
};

// Index 0 ("All") and indexes outside the list give a command that changes
// and owns nothing: the project keeps such a group, so the command must
// never delete it.
class RemoveFixturesGroupCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    explicit RemoveFixturesGroupCommand(int index, QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);
    ~RemoveFixturesGroupCommand() override;

    void redo() override;
    void undo() override;

    CFixtureGroup *group() const { return m_group; }

private:
    CFixtureGroup *m_group = nullptr;
    int m_index;
    bool m_removed = false;
};

class MoveFixturesGroupCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    MoveFixturesGroupCommand(int source, int target, QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);

    void redo() override;
    void undo() override;

signals:
    // The control panel's current tab follows the moved group.
    void setCurrentIndex(int index);

private:
    bool isInert() const;

    int m_source;
    int m_target;
};

class RenameFixturesGroupCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    RenameFixturesGroupCommand(CFixtureGroup *group, const QString &name, QUndoCommand *parent = nullptr,
                               IUndoCommandView *view = nullptr);

    void redo() override;
    void undo() override;

private:
    CFixtureGroup *m_group;
    QString m_oldName;
    QString m_newName;
};

// Undo takes out only the fixtures this command put in: members the group
// had before stay members.
class AddFixtureToGroupCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    AddFixtureToGroupCommand(const QList<CFixture *> &fixtures, int groupIndex, QUndoCommand *parent = nullptr,
                             IUndoCommandView *view = nullptr);
    AddFixtureToGroupCommand(const QList<CZentrova5Fixture *> &fixtures, int groupIndex,
                             QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);

    void redo() override;
    void undo() override;

private:
    QList<CFixture *> m_fixtures;
    CFixtureGroup *m_group;
    QList<CFixture *> m_appended;
};

// Undo puts back only the fixtures this command took out, at the group's
// end; fixtures that were no members stay out.
class RemoveFixtureFromGroupCommand : public QVexUndoCommand
{
    Q_OBJECT
public:
    RemoveFixtureFromGroupCommand(const QList<CFixture *> &fixtures, int groupIndex,
                                  QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);
    RemoveFixtureFromGroupCommand(const QList<CZentrova5Fixture *> &fixtures, int groupIndex,
                                  QUndoCommand *parent = nullptr, IUndoCommandView *view = nullptr);

    void redo() override;
    void undo() override;

private:
    QList<CFixture *> m_fixtures;
    CFixtureGroup *m_group;
    QList<CFixture *> m_removed;
};
