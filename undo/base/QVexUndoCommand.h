#pragma once

#include <QObject>
#include <QString>
#include <QUndoCommand>

#include "IUndoCommandView.h"

#include <functional>

class QUndoStack;

// Base of every command that changes the project. The merge id is -1 until
// the command is pushed; pushUndoCommand gives it the id of the previous push
// when class name and text match, so commands of one continuous edit fold
// into the first.
class QVexUndoCommand : public QObject, public QUndoCommand
{
    Q_OBJECT
public:
    explicit QVexUndoCommand(IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);
    ~QVexUndoCommand() override;

    void undo() override;
    void redo() override;
    int id() const override { return m_mergeId; }
    void setId(int id) { m_mergeId = id; }
    // Whether mergeWith would take the other command, asked without taking
    // it, since a group merges only when all its children can. A command
    // that does not answer never merges inside a group.
    virtual bool canMergeWith(const QUndoCommand *other) const;

    // What every change marks modified: the program's document, shown by its
    // main window. The application object installs it; while it is empty a
    // change marks nothing.
    using ModifiedMark = std::function<void()>;
    static void setModifiedMark(ModifiedMark mark);

signals:
    void updateView();

protected:
    // Derived commands end their own redo and undo with this, as the base does.
    static void markModified();

private:
    int m_mergeId = -1;
};

// A container whose children merge with the children of the next group of
// the same chain. It deliberately has no meta-object of its own: it reports
// the class name "QVexUndoCommand", which the merge rule relies on.
class QVexGroupUndoCommand : public QVexUndoCommand
{
public:
    explicit QVexGroupUndoCommand(IUndoCommandView *view = nullptr, QUndoCommand *parent = nullptr);
    bool mergeWith(const QUndoCommand *other) override;
};

void pushUndoCommand(QVexUndoCommand *command);
void beginUndoMacro(const QString &text);
void endUndoMacro();
QVexUndoCommand *lastUndoCommand();
QUndoStack *undoStack();
void undoStackUndo();
void undoStackRedo();
void undoStackClear();
// A second screen that redraws after the command, beside the one it was made
// from. The connection ends with the screen.
void connectUpdateView(QVexUndoCommand *command, IUndoCommandView *view);

// What a connection from a command to a screen lives as long as: the screen
// when it is a QObject, so a command undone after its screen closed calls
// nothing; otherwise the command, and the listener must outlive it.
template <typename View>
QObject *viewLifetime(View *view, QObject *command)
{
    QObject *screen = dynamic_cast<QObject *>(view);
    return screen ? screen : command;
}
