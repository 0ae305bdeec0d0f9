#include "StepsWindowAccess.h"

#include "QVexApplication.h"
#include "QVexStyle.h"
#include "QZentrova5MainWindow.h"

namespace StepsWindowAccess {

QZentrova5MainWindow *mainWindow(const QWidget *from)
{
    QVexApplication *app = QVexApplication::instance();
    QZentrova5MainWindow *window = app ? qobject_cast<QZentrova5MainWindow *>(app->mainWindow()) : nullptr;
    for (const QWidget *ancestor = from; ancestor && !window; ancestor = ancestor->parentWidget())
        window = qobject_cast<QZentrova5MainWindow *>(const_cast<QWidget *>(ancestor));
    return window;
}

CSceneLive *currentLiveScene()
{
    QZentrova5MainWindow *window = mainWindow();
    return window ? window->currentLiveScene() : nullptr;
}

QList<CStep *> selectedSteps()
{
    QZentrova5MainWindow *window = mainWindow();
    return window ? window->selectedSteps() : QList<CStep *>();
}

int scaled(int length)
{
    return QVexStyle::scaledLength(length);
}

} // namespace StepsWindowAccess
