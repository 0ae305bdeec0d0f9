#pragma once

#include <QList>

class CSceneLive;
class CStep;
class QWidget;
class QZentrova5MainWindow;

// What the step panel and the scene properties reach of the main window.
// Each answers null or empty while no window is up (a panel on its own in a
// test).
namespace StepsWindowAccess {

// The application's window, else the first window among the widget's
// ancestors: the window builds its pages before the application knows it.
QZentrova5MainWindow *mainWindow(const QWidget *from = nullptr);
CSceneLive *currentLiveScene();
QList<CStep *> selectedSteps();
int scaled(int length);

} // namespace StepsWindowAccess
