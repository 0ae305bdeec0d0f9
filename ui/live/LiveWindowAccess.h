#pragma once

#include "QLiveWidget.h"
#include "QVexApplication.h"
#include "QZentrova5MainWindow.h"

class CSceneSelector;

// What the CONTROL page's widgets reach of the main window. Each answers
// null or false while no window is up (a widget on its own in a test).
namespace LiveWindowAccess {

inline QZentrova5MainWindow *mainWindow()
{
    QVexApplication *app = QVexApplication::instance();
    return app ? qobject_cast<QZentrova5MainWindow *>(app->mainWindow()) : nullptr;
}

inline CSceneSelector *sceneSelector()
{
    QZentrova5MainWindow *window = mainWindow();
    return window && window->liveWidget() ? window->liveWidget()->sceneSelector() : nullptr;
}

// Bit 2 of the lock index is the CONTROL page's.
inline bool isControlLocked()
{
    QZentrova5MainWindow *window = mainWindow();
    return window && (window->lockIndex() & 2);
}

} // namespace LiveWindowAccess
