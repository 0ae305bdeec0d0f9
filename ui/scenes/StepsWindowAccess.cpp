#include "StepsWindowAccess.h"

#include "IControllerWindow.h"
#include "QVexStyle.h"

namespace StepsWindowAccess {

IControllerWindow *mainWindow()
{
    return IControllerWindow::installed();
}

CSceneLive *currentLiveScene()
{
    IControllerWindow *window = mainWindow();
    return window ? window->currentLiveScene() : nullptr;
}

QList<CStep *> selectedSteps()
{
    IControllerWindow *window = mainWindow();
    return window ? window->selectedSteps() : QList<CStep *>();
}

int scaled(int length)
{
    return QVexStyle::scaledLength(length);
}

} // namespace StepsWindowAccess
