#pragma once

#include "IControllerWindow.h"
#include "QLiveWidget.h"

class CSceneSelector;

// What the CONTROL page's widgets reach of the main window. Each answers
// null or false while no window is up (a widget on its own in a test).
namespace LiveWindowAccess {

inline CSceneSelector *sceneSelector()
{
    IControllerWindow *window = IControllerWindow::installed();
    return window && window->liveWidget() ? window->liveWidget()->sceneSelector() : nullptr;
}

// Bit 2 of the lock index is the CONTROL page's.
inline bool isControlLocked()
{
    IControllerWindow *window = IControllerWindow::installed();
    return window && (window->lockIndex() & 2);
}

} // namespace LiveWindowAccess
