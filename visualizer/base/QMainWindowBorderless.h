#pragma once

#include <QWidget>

class QMainWindow;
class QVBoxLayout;

// The frame around the visualizer's main window. For now a plain window that
// holds the main window below a title-bar strip of the given height; the
// frameless dragging and resizing come later.
class QMainWindowBorderless : public QWidget
{
    Q_OBJECT
public:
    explicit QMainWindowBorderless(int titleBarHeight = 40, QWidget *parent = nullptr);

    // Takes ownership.
    void setMainWindow(QMainWindow *window);
    QMainWindow *mainWindow() const { return m_mainWindow; }
    int titleBarHeight() const { return m_titleBarHeight; }

private:
    QVBoxLayout *m_layout;
    QMainWindow *m_mainWindow = nullptr;
    int m_titleBarHeight;
};
