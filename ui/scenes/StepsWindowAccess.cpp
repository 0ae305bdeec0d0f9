/*
 * Forwards questions about the live scene and the selected steps to the installed controller
 * window, looked up afresh on each call, and passes lengths through the style's scaling.
 */
#include "StepsWindowAccess.h"

#include "IControllerWindow.h"
#include "QVexStyle.h"

namespace StepsWindowAccess {

CSceneLive *currentLiveScene()
{
    IControllerWindow *window = IControllerWindow::installed();
    return window ? window->currentLiveScene() : nullptr;
}

QList<CStep *> selectedSteps()
{
    IControllerWindow *window = IControllerWindow::installed();
    return window ? window->selectedSteps() : QList<CStep *>();
}

int scaled(int length)
{
    return QVexStyle::scaledLength(length);
}

} // namespace StepsWindowAccess
