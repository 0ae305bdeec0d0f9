#pragma once

#include <QList>

class CSceneLive;
class CStep;
class IControllerWindow;

// What the step panel and the scene properties reach of the main window.
// Each answers null or empty while no window is up (a panel on its own in a
// test).
namespace StepsWindowAccess {

IControllerWindow *mainWindow();
CSceneLive *currentLiveScene();
QList<CStep *> selectedSteps();
int scaled(int length);

} // namespace StepsWindowAccess
