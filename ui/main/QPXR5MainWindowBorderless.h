#pragma once

#include <QWidget>

class QPXR5MainWindowTitleBar;
class QVBoxLayout;
class Win32WindowHelper;

// The outer window of the controller: no system frame, its own title bar,
// and the window system's own moving, resizing, snapping and caption
// double-click through native hit testing (Win32WindowHelper). Every close
// request becomes the main window's quit question; F11 switches to full
// screen; the geometry is kept under "window/wGeometry".
class QPXR5MainWindowBorderless : public QWidget
{
    Q_OBJECT

public:
    // The program's frame has no parent; the title is the application name.
    explicit QPXR5MainWindowBorderless(const QString &title, QWidget *parent = nullptr);
    ~QPXR5MainWindowBorderless() override;

    // The frame takes the widget below its title bar and watches its keys
    // and its window title.
    void setMainWidget(QWidget *widget);
    QWidget *mainWidget() const { return m_mainWidget; }
    QPXR5MainWindowTitleBar *titleBar() const { return m_titleBar; }
    Win32WindowHelper *windowHelper() const { return m_helper; }
    int titleBarHeight() const { return m_titleBarHeight; }

    // Nothing while full screen; without a stored geometry 100, 100,
    // 1024 x 768.
    void restoreWindowGeometry();
    // Whatever the window state.
    void saveWindowGeometry();
    // Full screen and back to the state the frame had before it: leaving
    // full screen from a maximised window gives the maximised window again.
    void enterFullScreen();
    void leaveFullScreen();

public slots:
    void onMaximizeButtonClicked();
    void onMinimizeButtonClicked();
    void onCloseButtonClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    Win32WindowHelper *m_helper;
    int m_titleBarHeight;
    QVBoxLayout *m_layout;
    QPXR5MainWindowTitleBar *m_titleBar;
    QWidget *m_mainWidget = nullptr;
    bool m_maximizedBeforeFullScreen = false;
};
