#include "QPXR5MainWindowBorderless.h"

#include "QDialogBorderless.h"
#include "QGlobalIni.h"
#include "QPXR5AdvancedPushButton.h"
#include "QPXR5MainWindowTitleBar.h"
#include "QVexStyle.h"
#include "QZentrova5MainWindow.h"
#include "QtVexWord.h"
#include "Win32WindowHelper.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

namespace {
const char *const kGeometryKey = "window/wGeometry";
constexpr int kTitleBarHeight = 40;
// The title as Qt shows it on a window: the "[*]" mark becomes "*" while
// the widget is modified.
QString borderlessDisplayedTitle(const QWidget *widget)
{
    QString title = widget->windowTitle();
    return title.replace(QStringLiteral("[*]"), widget->isWindowModified() ? QStringLiteral("*") : QString());
}

} // namespace

QPXR5MainWindowBorderless::QPXR5MainWindowBorderless(const QString &title, QWidget *parent)
    // X11 window managers keep a Qt::Dialog above its parent and out of the
    // task list: the program's one top-level window must be a plain window.
    // CustomizeWindowHint is left out, as Qt on X11 gives a frameless window
    // its title bar back when that hint stands beside the button hints.
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_helper(nullptr)
    , m_titleBarHeight(QVexStyle::scaledLength(kTitleBarHeight))
{
    setObjectName(QStringLiteral("QPXR5MainWindowBorderless"));
    setWindowTitle(title);
    setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    const int rim = QVexStyle::scaledLength(1);
    setContentsMargins(rim, rim, rim, rim);

    m_helper = new Win32WindowHelper(this, kTitleBarHeight);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_titleBar = new QPXR5MainWindowTitleBar(title, this);
    m_layout->addWidget(m_titleBar);
    m_titleBar->setBarHeight(m_titleBarHeight);
}

QPXR5MainWindowBorderless::~QPXR5MainWindowBorderless() = default;

void QPXR5MainWindowBorderless::setMainWidget(QWidget *widget)
{
    m_mainWidget = widget;
    if (!widget)
        return;
    m_layout->addWidget(widget, 1);
    widget->setParent(this);
    widget->installEventFilter(this);
}

void QPXR5MainWindowBorderless::restoreWindowGeometry()
{
    if (isFullScreen())
        return;
    const QGlobalIni ini;
    const QByteArray geometry = ini.value(QLatin1String(kGeometryKey)).toByteArray();
    if (!geometry.isEmpty())
        restoreGeometryOnScreens(this, geometry);
    else
        setGeometry(100, 100, 1024, 768);
}

void QPXR5MainWindowBorderless::saveWindowGeometry()
{
    QGlobalIni ini;
    ini.setValue(QLatin1String(kGeometryKey), saveGeometry());
}

void QPXR5MainWindowBorderless::enterFullScreen()
{
    if (isFullScreen())
        return;
    m_maximizedBeforeFullScreen = isMaximized();
    showFullScreen();
}

void QPXR5MainWindowBorderless::leaveFullScreen()
{
    if (!isFullScreen())
        return;
    if (m_maximizedBeforeFullScreen)
        showMaximized();
    else
        showNormal();
}

void QPXR5MainWindowBorderless::onMaximizeButtonClicked()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void QPXR5MainWindowBorderless::onMinimizeButtonClicked()
{
    showMinimized();
}

void QPXR5MainWindowBorderless::onCloseButtonClicked()
{
    close();
}

bool QPXR5MainWindowBorderless::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mainWidget) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_F11)
                enterFullScreen();
            else if (key == Qt::Key_Escape && isFullScreen())
                leaveFullScreen();
        } else if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::ModifiedChange) {
            m_titleBar->setProjectTitle(borderlessDisplayedTitle(m_mainWidget));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QPXR5MainWindowBorderless::focusInEvent(QFocusEvent *event)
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
        focusNextPrevChild(false);
}

void QPXR5MainWindowBorderless::paintEvent(QPaintEvent *)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void QPXR5MainWindowBorderless::closeEvent(QCloseEvent *event)
{
    // The close button, the window manager and Alt+F4 all end here: the main
    // window asks its questions and may keep the program running.
    if (auto *window = qobject_cast<QZentrova5MainWindow *>(m_mainWidget)) {
        if (!window->canQuit()) {
            event->ignore();
            return;
        }
    }
    hide();
    QCoreApplication::quit();
}

void QPXR5MainWindowBorderless::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange) {
        QPXR5AdvancedPushButton *maximize = m_titleBar->maximizeButton();
        const bool fullScreen = isFullScreen();
        for (QWidget *button : {static_cast<QWidget *>(m_titleBar->minimizeButton()), static_cast<QWidget *>(maximize),
                                static_cast<QWidget *>(m_titleBar->closeButton())})
            button->setVisible(!fullScreen);
        if (!fullScreen) {
            const bool showsMaximize = maximize->property("isMaximizeIcon").toBool();
            if (isMaximized() && showsMaximize) {
                maximize->setProperty("isMaximizeIcon", false);
                maximize->setToolTip(QtVexWord::tr("Show Normal"));
                maximize->setIcon(QIcon(m_titleBar->restorePicture()));
            } else if (!isMaximized() && !showsMaximize) {
                maximize->setProperty("isMaximizeIcon", true);
                maximize->setToolTip(QtVexWord::tr("Maximize"));
                maximize->setIcon(QIcon(m_titleBar->maximizePicture()));
            }
        }
    }
    QWidget::changeEvent(event);
}

bool QPXR5MainWindowBorderless::focusNextPrevChild(bool next)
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

#include "moc_QPXR5MainWindowBorderless.cpp"
