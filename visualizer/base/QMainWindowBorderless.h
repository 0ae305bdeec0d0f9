#pragma once

#include "QMainWindowBorderlessBase.h"

class QMenuBar;
class QMainWindowBorderlessTitleBar;

// The frame around the visualizer's main window, with its own title bar
// that holds the main window's menus. Full screen hides the title bar and
// the main window's menu, tool and status bars.
class QMainWindowBorderless : public QMainWindowBorderlessBase
{
    Q_OBJECT
public:
    // 0 takes the usual height of 40.
    explicit QMainWindowBorderless(int titleBarHeight = 0, QWidget *parent = nullptr);
    ~QMainWindowBorderless() override;

    // Takes ownership; the frame watches the window's keys, title and icon.
    void setMainWindow(QWidget *window) { setMainWidget(window); }
    QWidget *mainWindow() const { return mainWidget(); }
    // Where the main window puts its menus.
    QMenuBar *menuBar() const;
    void setStayOnTop(bool on);

    QMainWindowBorderlessTitleBar *titleBar() const { return m_titleBar; }
    int borderWidth() const { return m_borderWidth; }
    Win32WindowHelper *nativeFrame() const { return windowHelper(); }
    // Replaces the window helper (owned) and gives it the title bar's
    // clickable widgets.
    void setNativeFrame(Win32WindowHelper *helper);

protected:
    void showTitle(const QString &title) override;
    bool mainWidgetAllowsClose() override;
    QString buttonTip(const char *text) const override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showMainWindowIcon();

    int m_borderWidth = 6;
    QMainWindowBorderlessTitleBar *m_titleBar;
};
