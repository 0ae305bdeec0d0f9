#include "QMainWindowBorderless.h"

#include "QElideLabel.h"
#include "QMainWindowBorderlessTitleBar.h"
#include "Win32WindowHelper.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The title as Qt would show it on a framed window: "[*]" becomes "*" while
// the window is modified.
QString borderlessShownTitle(const QWidget *widget)
{
    QString title = widget->windowTitle();
    return title.replace(QStringLiteral("[*]"), widget->isWindowModified() ? QStringLiteral("*") : QString());
}

} // namespace

QMainWindowBorderless::QMainWindowBorderless(int titleBarHeight, QWidget *parent)
    // X11 window managers keep a Qt::Dialog top level above others and out
    // of the task list, as a transient dialog: the program's window is a
    // plain window. CustomizeWindowHint is left out, as Qt on X11 gives a
    // frameless window its frame back when it stands beside the button hints.
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_titleBarHeight(titleBarHeight ? titleBarHeight : 40)
{
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setContentsMargins(1, 1, 1, 1);
    m_nativeFrame = new Win32WindowHelper(this, m_titleBarHeight);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_titleBar = new QMainWindowBorderlessTitleBar(this);
    m_titleBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_titleBar->setMinimumSize(0, 0);
    m_titleBar->setFixedHeight(m_titleBarHeight);
    m_layout->addWidget(m_titleBar);
    setNativeFrame(m_nativeFrame);
}

QMainWindowBorderless::~QMainWindowBorderless() = default;

void QMainWindowBorderless::setNativeFrame(Win32WindowHelper *helper)
{
    if (helper != m_nativeFrame)
        delete m_nativeFrame;
    m_nativeFrame = helper;
    if (!helper)
        return;
    helper->addClickableWidget(m_titleBar->menuBar());
    helper->addClickableWidget(m_titleBar->minimizeButton());
    helper->addClickableWidget(m_titleBar->maximizeButton());
    helper->addClickableWidget(m_titleBar->closeButton());
}

void QMainWindowBorderless::setMainWindow(QWidget *window)
{
    m_mainWindow = window;
    if (!window)
        return;
    m_layout->addWidget(window, 1);
    window->setParent(this);
    window->installEventFilter(this);
}

QMenuBar *QMainWindowBorderless::menuBar() const
{
    return m_titleBar->menuBar();
}

void QMainWindowBorderless::setStayOnTop(bool on)
{
    // Changing the flags hides the window until it is shown again.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        show();
}

void QMainWindowBorderless::onMaximizeButtonClicked()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void QMainWindowBorderless::onMinimizeButtonClicked()
{
    showMinimized();
}

void QMainWindowBorderless::onCloseButtonClicked()
{
    close();
}

void QMainWindowBorderless::showMainWindowIcon()
{
    if (!m_mainWindow)
        return;
    QPixmap pixmap = m_mainWindow->windowIcon().pixmap(windowHandle(), QSize(24, 24), QIcon::Normal, QIcon::Off);
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    m_titleBar->appIcon()->setPixmap(pixmap);
}

bool QMainWindowBorderless::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mainWindow) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_F11)
                showFullScreen();
            else if (key == Qt::Key_Escape && isFullScreen())
                showNormal();
            break;
        }
        case QEvent::WindowTitleChange:
        case QEvent::ModifiedChange:
            m_titleBar->projectName()->setText(QStringLiteral(" - ") + borderlessShownTitle(m_mainWindow));
            break;
        case QEvent::WindowIconChange:
        case QEvent::ScreenChangeInternal:
            showMainWindowIcon();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QMainWindowBorderless::changeEvent(QEvent *event)
{
    if (event->type() != QEvent::WindowStateChange) {
        QWidget::changeEvent(event);
        return;
    }
    const bool fullScreen = isFullScreen();
    if (m_mainWindow) {
        const auto bars = m_mainWindow->findChildren<QWidget *>();
        for (QWidget *bar : bars) {
            if (qobject_cast<QStatusBar *>(bar) || qobject_cast<QToolBar *>(bar) || qobject_cast<QMenuBar *>(bar))
                bar->setVisible(!fullScreen);
        }
    }
    m_titleBar->setVisible(!fullScreen);
    QToolButton *maximize = m_titleBar->maximizeButton();
    for (QToolButton *button : {m_titleBar->minimizeButton(), maximize, m_titleBar->closeButton()})
        button->setVisible(!fullScreen);
    if (fullScreen)
        return;
    const bool showsMaximize = maximize->property("isMaximizeIcon").toBool();
    if (isMaximized() && showsMaximize) {
        maximize->setProperty("isMaximizeIcon", false);
        maximize->setToolTip(QMainWindowBorderlessTitleBar::translated("Show Normal"));
        maximize->setIcon(m_titleBar->restorePixmap());
    } else if (!isMaximized() && !showsMaximize) {
        maximize->setProperty("isMaximizeIcon", true);
        maximize->setToolTip(QMainWindowBorderlessTitleBar::translated("Maximize"));
        maximize->setIcon(m_titleBar->maximizePixmap());
    }
}

void QMainWindowBorderless::closeEvent(QCloseEvent *event)
{
    // The close button, the window manager and Alt+F4 all end here: the main
    // window asks its questions and may keep the program running.
    if (m_mainWindow && !m_mainWindow->close()) {
        event->ignore();
        return;
    }
    hide();
    QCoreApplication::quit();
}

void QMainWindowBorderless::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
        return;
    QWidget *widget = nextInFocusChain();
    while (widget != this && !(widget->focusPolicy() & Qt::TabFocus))
        widget = widget->nextInFocusChain();
    if (widget == this)
        return;
    widget->setFocus(reason);
    widget->setAttribute(Qt::WA_KeyboardFocusChange);
    widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    if (reason == Qt::BacktabFocusReason)
        QWidget::focusNextPrevChild(false);
}

bool QMainWindowBorderless::focusNextPrevChild(bool next)
{
    QWidget *focus = focusWidget();
    if (!focus)
        return false;
    if (!next)
        return !focus->isWindow() && QWidget::focusNextPrevChild(false);
    // Forward only while a widget that takes Tab focus lies ahead; at the
    // end of the chain the focus stays where it is.
    for (QWidget *widget = focus->nextInFocusChain(); widget != focus; widget = widget->nextInFocusChain()) {
        if (widget->focusPolicy() & Qt::TabFocus)
            return QWidget::focusNextPrevChild(true);
    }
    return false;
}

void QMainWindowBorderless::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}
