#pragma once

#include "QMainWindowBorderlessBase.h"

class QPXR5MainWindowTitleBar;

// The outer window of the controller, with its own title bar
// (QPXR5MainWindowTitleBar). Every close request becomes the main window's
// quit question; leaving full screen gives back a maximised window; the
// geometry is kept under "window/wGeometry".
class QPXR5MainWindowBorderless : public QMainWindowBorderlessBase
{
    Q_OBJECT

public:
    // The program's frame has no parent; the title is the application name.
    explicit QPXR5MainWindowBorderless(const QString &title, QWidget *parent = nullptr);
    ~QPXR5MainWindowBorderless() override;

    QPXR5MainWindowTitleBar *titleBar() const { return m_titleBar; }

    // Nothing while full screen; without a stored geometry 100, 100,
    // 1024 x 768, or as much of it as the frame's screen has room for.
    void restoreWindowGeometry();
    // The same on a screen with room `available`, whichever the frame is on.
    void restoreWindowGeometry(const QRect &available);
    // Whatever the window state.
    void saveWindowGeometry();
    // Full screen and back to the state the frame had before it: leaving
    // full screen from a maximised window gives the maximised window again.
    void enterFullScreen() override;
    void leaveFullScreen() override;

protected:
    void showTitle(const QString &title) override;
    bool mainWidgetAllowsClose() override;
    QString buttonTip(const char *text) const override;

private:
    QPXR5MainWindowTitleBar *m_titleBar;
    bool m_maximizedBeforeFullScreen = false;
};
