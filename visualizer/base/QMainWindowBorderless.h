#pragma once

#include <QWidget>

class QMenuBar;
class QMainWindowBorderlessTitleBar;
class QVBoxLayout;
class Win32WindowHelper;

// The frame around the visualizer's main window: a frameless top-level
// window with its own title bar. The window system still moves, resizes and
// snaps it (Win32WindowHelper); F11 switches to full screen; closing it asks
// the main window first.
class QMainWindowBorderless : public QWidget
{
    Q_OBJECT
public:
    // 0 takes the usual height of 40.
    explicit QMainWindowBorderless(int titleBarHeight = 0, QWidget *parent = nullptr);
    ~QMainWindowBorderless() override;

    // Takes ownership; the frame watches the window's keys, title and icon.
    void setMainWindow(QWidget *window);
    QWidget *mainWindow() const { return m_mainWindow; }
    // Where the main window puts its menus.
    QMenuBar *menuBar() const;
    void setStayOnTop(bool on);

    QMainWindowBorderlessTitleBar *titleBar() const { return m_titleBar; }
    int titleBarHeight() const { return m_titleBarHeight; }
    int borderWidth() const { return m_borderWidth; }
    Win32WindowHelper *nativeFrame() const { return m_nativeFrame; }
    // Replaces the window helper (owned) and gives it the title bar's
    // clickable widgets.
    void setNativeFrame(Win32WindowHelper *helper);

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
    void showMainWindowIcon();

    Win32WindowHelper *m_nativeFrame = nullptr;
    int m_borderWidth = 6;
    int m_titleBarHeight;
    QVBoxLayout *m_layout;
    QMainWindowBorderlessTitleBar *m_titleBar;
    QWidget *m_mainWindow = nullptr;
};
