/*
 * Puts a main widget into a frame whose title bar carries the menus and the window buttons. The
 * constructor builds the title bar first, because both the base class and the window helper are
 * then given its buttons. Afterwards events drive the frame: those watched on the main widget
 * refresh the title bar's icon, and the frame's own change of window state hides or shows the
 * bars.
 */
#include "QMainWindowBorderless.h"

#include "QElideLabel.h"
#include "QMainWindowBorderlessTitleBar.h"
#include "Win32WindowHelper.h"

#include <QEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

QMainWindowBorderless::QMainWindowBorderless(int titleBarHeight, QWidget *parent)
    : QMainWindowBorderlessBase(titleBarHeight ? titleBarHeight : 40, titleBarHeight ? titleBarHeight : 40, parent)
{
    setContentsMargins(1, 1, 1, 1);
    m_titleBar = new QMainWindowBorderlessTitleBar(this);
    m_titleBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_titleBar->setMinimumSize(0, 0);
    m_titleBar->setFixedHeight(this->titleBarHeight());
    setTitleBar(m_titleBar, m_titleBar->minimizeButton(), m_titleBar->maximizeButton(), m_titleBar->closeButton(),
                m_titleBar->maximizePixmap(), m_titleBar->restorePixmap());
    // Hands the frame's current helper back in, so that the widgets of the title bar, which did
    // not exist before, are registered with it.
    setNativeFrame(windowHelper());
}

QMainWindowBorderless::~QMainWindowBorderless() = default;

void QMainWindowBorderless::setNativeFrame(Win32WindowHelper *helper)
{
    replaceWindowHelper(helper);
    // Null is allowed: the replacement has happened by now and there is nothing to register with.
    if (!helper)
        return;
    helper->addClickableWidget(m_titleBar->menuBar());
    helper->addClickableWidget(m_titleBar->minimizeButton());
    helper->addClickableWidget(m_titleBar->maximizeButton());
    helper->addClickableWidget(m_titleBar->closeButton());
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
    // Visibility was read before the flag changed, so a frame that was hidden stays hidden.
    if (visible)
        show();
}

void QMainWindowBorderless::showTitle(const QString &title)
{
    m_titleBar->projectName()->setText(QStringLiteral(" - ") + title);
}

bool QMainWindowBorderless::mainWidgetAllowsClose()
{
    return mainWidget()->close();
}

QString QMainWindowBorderless::buttonTip(const char *text) const
{
    return QMainWindowBorderlessTitleBar::translated(text);
}

void QMainWindowBorderless::showMainWindowIcon()
{
    if (!mainWidget())
        return;
    QPixmap pixmap = mainWidget()->windowIcon().pixmap(windowHandle(), QSize(24, 24), QIcon::Normal, QIcon::Off);
    // The ratio says how many pixels make one logical unit: at 2, a pixmap of 48 pixels takes up
    // 24 units in the label.
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    m_titleBar->appIcon()->setPixmap(pixmap);
}

bool QMainWindowBorderless::eventFilter(QObject *watched, QEvent *event)
{
    // A new screen can have another pixel ratio, so the pixmap is made again then too. The event
    // still goes on to the base class.
    if (watched == mainWidget()
        && (event->type() == QEvent::WindowIconChange || event->type() == QEvent::ScreenChangeInternal))
        showMainWindowIcon();
    return QMainWindowBorderlessBase::eventFilter(watched, event);
}

void QMainWindowBorderless::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange) {
        const bool fullScreen = isFullScreen();
        if (QWidget *window = mainWidget()) {
            // The search is recursive, so bars nested deeper inside the main widget are switched
            // as well.
            const auto bars = window->findChildren<QWidget *>();
            for (QWidget *bar : bars) {
                if (qobject_cast<QStatusBar *>(bar) || qobject_cast<QToolBar *>(bar) || qobject_cast<QMenuBar *>(bar))
                    bar->setVisible(!fullScreen);
            }
        }
        m_titleBar->setVisible(!fullScreen);
    }
    QMainWindowBorderlessBase::changeEvent(event);
}
