#pragma once

#include <QList>

class CSceneLive;
class CStep;

// What the step panel and the scene properties reach of the main window.
// Each answers null or empty while no window is up (a panel on its own in a
// test).
namespace StepsWindowAccess {

CSceneLive *currentLiveScene();
QList<CStep *> selectedSteps();
int scaled(int length);

} // namespace StepsWindowAccess
