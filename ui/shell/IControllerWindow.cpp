#include "IControllerWindow.h"

#include <QWidget>

namespace {

// Tests make a second window while the first lives; the first is the
// window again once the second goes.
QList<IControllerWindow *> &installedWindows()
{
    static QList<IControllerWindow *> windows;
    return windows;
}

} // namespace

IControllerWindow *IControllerWindow::installed()
{
    const QList<IControllerWindow *> &windows = installedWindows();
    return windows.isEmpty() ? nullptr : windows.last();
}

QWidget *IControllerWindow::installedWidget()
{
    IControllerWindow *window = installed();
    return window ? window->windowWidget() : nullptr;
}

IFixtureDataView *IControllerWindow::installedFixtureDataView()
{
    IControllerWindow *window = installed();
    return window ? window->fixtureDataView() : nullptr;
}

void IControllerWindow::install(IControllerWindow *window)
{
    if (window && !installedWindows().contains(window))
        installedWindows().append(window);
}

void IControllerWindow::uninstall(IControllerWindow *window)
{
    installedWindows().removeAll(window);
}
