#include "QMainWindowBorderless.h"

#include <QMainWindow>
#include <QVBoxLayout>

QMainWindowBorderless::QMainWindowBorderless(int titleBarHeight, QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
    , m_titleBarHeight(titleBarHeight)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addSpacing(m_titleBarHeight);
}

void QMainWindowBorderless::setMainWindow(QMainWindow *window)
{
    if (m_mainWindow == window)
        return;
    delete m_mainWindow;
    m_mainWindow = window;
    if (!window)
        return;
    window->setParent(this);
    window->setWindowFlags(Qt::Widget);
    m_layout->addWidget(window, 1);
}
