#pragma once

#include <QKeySequence>
#include <QList>

// The platform's redo keys and Ctrl+Y, as in most programs a designer comes
// from: the same in both programs.
QList<QKeySequence> redoKeyBindings();
