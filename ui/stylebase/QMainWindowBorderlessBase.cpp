/*
 * Builds a frameless window as a column: the derived class's title bar on top, the main widget
 * below it taking the remaining height. An event filter on the main widget turns its keys into
 * full-screen calls and its title changes into showTitle(). State changes come back through
 * changeEvent(), which keeps the window buttons in step. The close slot ends in closeEvent(),
 * where the derived class may refuse before the application is told to quit. Focus handling passes
 * Tab from the frame itself on to a widget that takes it.
 */
#include "QMainWindowBorderlessBase.h"

#include "Win32WindowHelper.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOption>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The title as Qt shows it on a framed window: "[*]" becomes "*" while the
// widget is modified.
QString borderlessShownTitle(const QWidget *widget)
{
    // For example "Scene[*]" gives "Scene*" while modified and "Scene" otherwise.
    QString title = widget->windowTitle();
    return title.replace(QStringLiteral("[*]"), widget->isWindowModified() ? QStringLiteral("*") : QString());
}

} // namespace

QMainWindowBorderlessBase::QMainWindowBorderlessBase(int captionHeight, int titleBarHeight, QWidget *parent)
    // X11 window managers keep a Qt::Dialog above its parent and out of the
    // task list: a program's top-level window must be a plain window.
    // CustomizeWindowHint is left out, as Qt on X11 gives a frameless window
    // its title bar back when that hint stands beside the button hints.
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
    , m_titleBarHeight(titleBarHeight)
{
    // setWindowFlags() hides a widget that is already visible, so the flags are completed here,
    // before the first show.
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    m_helper = new Win32WindowHelper(this, captionHeight);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

QMainWindowBorderlessBase::~QMainWindowBorderlessBase() = default;

void QMainWindowBorderlessBase::setTitleBar(QWidget *bar, QAbstractButton *minimize, QAbstractButton *maximize,
                                            QAbstractButton *close, const QPixmap &maximizePicture,
                                            const QPixmap &restorePicture)
{
    // Index 0 puts the bar on top even when setMainWidget() ran first.
    m_layout->insertWidget(0, bar);
    // changeEvent() tests only the maximize button for null and then uses all three, so the
    // buttons must be given together.
    m_minimizeButton = minimize;
    m_maximizeButton = maximize;
    m_closeButton = close;
    m_maximizePicture = maximizePicture;
    m_restorePicture = restorePicture;
}

void QMainWindowBorderlessBase::replaceWindowHelper(Win32WindowHelper *helper)
{
    // Passing the current helper again must not delete it, as the same pointer is stored next.
    if (helper != m_helper)
        delete m_helper;
    m_helper = helper;
}

void QMainWindowBorderlessBase::setMainWidget(QWidget *widget)
{
    // With null, eventFilter() matches nothing and closeEvent() closes without asking.
    m_mainWidget = widget;
    if (!widget)
        return;
    m_layout->addWidget(widget, 1);
    widget->setParent(this);
    widget->installEventFilter(this);
}

void QMainWindowBorderlessBase::enterFullScreen()
{
    showFullScreen();
}

void QMainWindowBorderlessBase::leaveFullScreen()
{
    showNormal();
}

void QMainWindowBorderlessBase::onMaximizeButtonClicked()
{
    if (isMaximized())
        showNormal();
    else
        showMaximized();
}

void QMainWindowBorderlessBase::onMinimizeButtonClicked()
{
    showMinimized();
}

void QMainWindowBorderlessBase::onCloseButtonClicked()
{
    close();
}

bool QMainWindowBorderlessBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mainWidget) {
        // The keys are only observed: the event still goes on to the main widget. F11 calls
        // enterFullScreen() even when the window is already full screen, while Escape acts only
        // then.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_F11)
                enterFullScreen();
            else if (key == Qt::Key_Escape && isFullScreen())
                leaveFullScreen();
        } else if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::ModifiedChange) {
            // A ModifiedChange leaves the title text as it was, but the "*" made from it has to
            // come or go.
            showTitle(borderlessShownTitle(m_mainWidget));
        }
    }
    return QWidget::eventFilter(watched, event);
}

void QMainWindowBorderlessBase::focusInEvent(QFocusEvent *event)
{
    // Only Tab and Shift+Tab are passed on; focus gained by a click or by window activation stays
    // on the frame.
    const Qt::FocusReason reason = event->reason();
    if (reason != Qt::TabFocusReason && reason != Qt::BacktabFocusReason)
        return;
    // The focus chain is a ring, so the search ends at this window when nothing in it takes Tab.
    QWidget *widget = nextInFocusChain();
    while (widget != this && !(widget->focusPolicy() & Qt::TabFocus))
        widget = widget->nextInFocusChain();
    if (widget == this)
        return;
    widget->setFocus(reason);
    // These attributes mark the focus as moved by keyboard, which lets styles draw the focus mark.
    widget->setAttribute(Qt::WA_KeyboardFocusChange);
    widget->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    // For Shift+Tab, one step back from the first widget found enters the ring from its far end.
    if (reason == Qt::BacktabFocusReason)
        focusNextPrevChild(false);
}

void QMainWindowBorderlessBase::paintEvent(QPaintEvent *)
{
    // A plain QWidget subclass gets its style sheet background only if it draws PE_Widget itself.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

void QMainWindowBorderlessBase::closeEvent(QCloseEvent *event)
{
    // The close button, the window manager and Alt+F4 all end here: the main
    // widget asks its questions and may keep the program running.
    if (m_mainWidget && !mainWidgetAllowsClose()) {
        event->ignore();
        return;
    }
    hide();
    QCoreApplication::quit();
}

void QMainWindowBorderlessBase::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::WindowStateChange && m_maximizeButton) {
        const bool fullScreen = isFullScreen();
        for (QAbstractButton *button : {m_minimizeButton, m_maximizeButton, m_closeButton})
            button->setVisible(!fullScreen);
        if (!fullScreen) {
            // The property records which picture the button shows, so icon and tip are set only
            // when they differ from the state. It must be true from the start: a missing property
            // reads as false, and the first maximizing would then leave the old icon. In full
            // screen it is left alone and caught up on leaving.
            const bool showsMaximize = m_maximizeButton->property("isMaximizeIcon").toBool();
            if (isMaximized() && showsMaximize) {
                m_maximizeButton->setProperty("isMaximizeIcon", false);
                m_maximizeButton->setToolTip(buttonTip("Show Normal"));
                m_maximizeButton->setIcon(QIcon(m_restorePicture));
            } else if (!isMaximized() && !showsMaximize) {
                m_maximizeButton->setProperty("isMaximizeIcon", true);
                m_maximizeButton->setToolTip(buttonTip("Maximize"));
                m_maximizeButton->setIcon(QIcon(m_maximizePicture));
            }
        }
    }
    QWidget::changeEvent(event);
}

bool QMainWindowBorderlessBase::focusNextPrevChild(bool next)
{
    QWidget *focus = focusWidget();
    if (!focus)
        return false;
    // Going back is refused while the focus is on the window itself.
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

QSize QMainWindowBorderlessBase::minimumOnScreen(const QSize &wanted, const QRect &available)
{
    // Each dimension is limited on its own: 1024 x 768 wanted on 1920 x 700 gives 1024 x 700.
    return available.isEmpty() ? wanted : wanted.boundedTo(available.size());
}

QRect QMainWindowBorderlessBase::firstStartGeometry(const QRect &available)
{
    QRect r(100, 100, 1024, 768);
    if (available.isEmpty() || available.contains(r))
        return r;
    // The size is cut first, so that the moves below can fit it in. With 1280 x 800 available at
    // 0, 0 the size stays, left stays 100, and top becomes min(100, 800 - 768) = 32. With the same
    // room at 1920, 0, left becomes 1920. The + 1 is there because QRect's right() and bottom()
    // name the last pixel inside.
    r.setSize(r.size().boundedTo(available.size()));
    r.moveLeft(std::max(available.left(), std::min(r.left(), available.right() + 1 - r.width())));
    r.moveTop(std::max(available.top(), std::min(r.top(), available.bottom() + 1 - r.height())));
    return r;
}

#include "moc_QMainWindowBorderlessBase.cpp"
