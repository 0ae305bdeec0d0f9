#pragma once

// A screen that made a command and redraws after the command's redo and undo.
// Typed, so that a screen handing itself to a command without the refresh is
// a compile error rather than a connection that fails at run time.
class IUndoCommandView
{
public:
    virtual void OnUpdateView() = 0;

protected:
    ~IUndoCommandView() = default;
};
