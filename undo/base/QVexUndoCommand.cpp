#include "QVexUndoCommand.h"

#include <QUndoStack>

namespace {

// Made before main runs and never owned by any other object, so every part of
// the program reaches the same stack from its first line to exit.
struct UndoState
{
    QUndoStack stack;
    int mergeCounter = 0;
    int macroDepth = 0;
    QString lastClassName;
    QString lastText;
};

UndoState &state()
{
    static UndoState s;
    return s;
}

const bool s_madeBeforeMain = (state(), true);

QVexUndoCommand::ModifiedMark &modifiedMark()
{
    static QVexUndoCommand::ModifiedMark mark;
    return mark;
}

} // namespace

QVexUndoCommand::QVexUndoCommand(IUndoCommandView *view, QUndoCommand *parent)
    : QObject(nullptr)
    , QUndoCommand(parent)
{
    connectUpdateView(this, view);
}

QVexUndoCommand::~QVexUndoCommand() = default;

bool QVexUndoCommand::canMergeWith(const QUndoCommand *) const
{
    return false;
}

void QVexUndoCommand::setModifiedMark(ModifiedMark mark)
{
    modifiedMark() = std::move(mark);
}

void QVexUndoCommand::markModified()
{
    if (const ModifiedMark &mark = modifiedMark())
        mark();
}

void QVexUndoCommand::redo()
{
    QUndoCommand::redo();
    markModified();
}

void QVexUndoCommand::undo()
{
    QUndoCommand::undo();
    markModified();
}

QVexGroupUndoCommand::QVexGroupUndoCommand(IUndoCommandView *view, QUndoCommand *parent)
    : QVexUndoCommand(view, parent)
{
}

// All or nothing: a group that merged some children and dropped the others
// would undo only part of what it stands for.
bool QVexGroupUndoCommand::mergeWith(const QUndoCommand *other)
{
    if (id() != other->id() || childCount() != other->childCount())
        return false;
    for (int i = 0; i < childCount(); ++i) {
        const auto *mine = dynamic_cast<const QVexUndoCommand *>(child(i));
        if (!mine || !mine->canMergeWith(other->child(i)))
            return false;
    }
    for (int i = 0; i < childCount(); ++i) {
        // Children are never pushed; Qt's child() hands out const pointers only.
        const_cast<QUndoCommand *>(child(i))->mergeWith(other->child(i));
    }
    return true;
}

void pushUndoCommand(QVexUndoCommand *command)
{
    UndoState &s = state();
    const QString name = QString::fromLatin1(command->metaObject()->className());
    const QString text = command->text();
    if (name != s.lastClassName || text != s.lastText)
        ++s.mergeCounter;
    command->setId(s.mergeCounter);
    s.lastClassName = name;
    s.lastText = text;
    s.stack.push(command);
}

// Callers never nest macros; a nested begin is ignored and only the end that
// matches the outer begin closes the macro, so an inner pair cannot close it
// early.
void beginUndoMacro(const QString &text)
{
    UndoState &s = state();
    if (s.macroDepth++ > 0)
        return;
    s.stack.beginMacro(text);
}

void endUndoMacro()
{
    UndoState &s = state();
    if (s.macroDepth <= 0)
        return;
    if (--s.macroDepth == 0)
        s.stack.endMacro();
}

QVexUndoCommand *lastUndoCommand()
{
    QUndoStack &stack = state().stack;
    if (stack.count() == 0)
        return nullptr;
    // A macro is a plain QUndoCommand, which is not one of ours.
    return dynamic_cast<QVexUndoCommand *>(const_cast<QUndoCommand *>(stack.command(stack.count() - 1)));
}

QUndoStack *undoStack()
{
    return &state().stack;
}

void undoStackUndo()
{
    state().stack.undo();
}

void undoStackRedo()
{
    state().stack.redo();
}

void undoStackClear()
{
    state().stack.clear();
}

void connectUpdateView(QVexUndoCommand *command, IUndoCommandView *view)
{
    if (view)
        QObject::connect(command, &QVexUndoCommand::updateView, viewLifetime(view, command),
                         [view] { view->OnUpdateView(); });
}

#include "moc_QVexUndoCommand.cpp"
