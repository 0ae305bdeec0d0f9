#pragma once

#include <QFuture>

#include <functional>

// The GUI thread's wait for its own task on the global thread pool (project
// loading, fixture deletion, step compression). The window keeps painting
// while it waits, but it takes no user input, and trigger inputs are held:
// anything they would start could replace or change the project the task is
// working on while the GUI thread still holds the engine lock.
namespace QVexPoolWait {

// Told true when a wait begins and false when it ends; the program installs
// the trigger manager's hold here. Null (the default) holds nothing.
using InputHold = std::function<void(bool held)>;
void setInputHold(InputHold hold);

// True while some wait runs; commands and procedures that must not start
// inside another's wait ask this.
bool isWaiting();

void waitFor(const QFuture<void> &task);

} // namespace QVexPoolWait
