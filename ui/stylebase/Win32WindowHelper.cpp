#include "Win32WindowHelper.h"

#include "QVexStyle.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace {

// A press that starts a system move or resize never gets its release: the
// window manager takes the pointer. Widgets must not see half a click.
bool isLeftPress(const QEvent *event)
{
    return static_cast<const QMouseEvent *>(event)->button() == Qt::LeftButton;
}

} // namespace

int Win32WindowHelper::hitTest(const HitInput &in)
{
    const int x = in.point.x();
    const int y = in.point.y();
    if (!in.fullScreen) {
        const bool top = y < kResizeBorder;
        const bool left = x < kResizeBorder;
        const bool right = x > in.size.width() - kResizeBorder;
        const bool bottom = y > in.size.height() - kResizeBorder;
        const bool both = in.resizableWidth && in.resizableHeight;
        int code = 0;
        bool allowed = false;
        switch ((top ? 1 : 0) | (left ? 2 : 0) | (right ? 4 : 0) | (bottom ? 8 : 0)) {
        case 1: code = HTTOP; allowed = in.resizableHeight; break;
        case 2: code = HTLEFT; allowed = in.resizableWidth; break;
        case 4: code = HTRIGHT; allowed = in.resizableWidth; break;
        case 8: code = HTBOTTOM; allowed = in.resizableHeight; break;
        case 1 | 2: code = HTTOPLEFT; allowed = both; break;
        case 1 | 4: code = HTTOPRIGHT; allowed = both; break;
        case 8 | 2: code = HTBOTTOMLEFT; allowed = both; break;
        case 8 | 4: code = HTBOTTOMRIGHT; allowed = both; break;
        default: break;
        }
        if (code && allowed)
            return code;
        // An edge that cannot move is part of what lies under it: the caption
        // strip still drags a fixed-size window by its top border.
    }
    if (in.captionHeight <= 0 || in.fullScreen || y >= in.captionHeight)
        return HTCLIENT;
    return in.overClickable ? HTCLIENT : HTCAPTION;
}

Qt::Edges Win32WindowHelper::edgesOf(int code)
{
    switch (code) {
    case HTLEFT: return Qt::LeftEdge;
    case HTRIGHT: return Qt::RightEdge;
    case HTTOP: return Qt::TopEdge;
    case HTBOTTOM: return Qt::BottomEdge;
    case HTTOPLEFT: return Qt::TopEdge | Qt::LeftEdge;
    case HTTOPRIGHT: return Qt::TopEdge | Qt::RightEdge;
    case HTBOTTOMLEFT: return Qt::BottomEdge | Qt::LeftEdge;
    case HTBOTTOMRIGHT: return Qt::BottomEdge | Qt::RightEdge;
    default: return Qt::Edges();
    }
}

Win32WindowHelper::Win32WindowHelper(QWidget *window, int captionHeight)
    : QObject(window), m_window(window), m_captionHeight(captionHeight)
{
    Q_CHECK_PTR(window);
    m_screen = window->screen();
    if (window->windowFlags() & Qt::FramelessWindowHint)
        window->installEventFilter(this);
}

Win32WindowHelper::~Win32WindowHelper()
{
    NativeWindowFilter::setHelper(m_window, nullptr);
}

void Win32WindowHelper::addClickableWidget(QWidget *widget)
{
    if (widget)
        m_clickable.insert(widget);
}

int Win32WindowHelper::scaledCaptionHeight() const
{
    const QVexStyle *style = QVexStyle::instance();
    const float s = style ? style->scaled(1.0f, false) : 1.0f;
    return int(float(m_captionHeight) * s);
}

int Win32WindowHelper::hitTest(int x, int y) const
{
    return m_window ? hitTestLocal(m_window->mapFromGlobal(QPoint(x, y))) : int(HTCLIENT);
}

int Win32WindowHelper::hitTestLocal(const QPoint &point) const
{
    if (!m_window)
        return HTCLIENT;
    HitInput in;
    in.size = m_window->size();
    in.point = point;
    in.fullScreen = m_window->windowState() & Qt::WindowFullScreen;
    in.resizableWidth = m_window->minimumWidth() < m_window->maximumWidth();
    in.resizableHeight = m_window->minimumHeight() < m_window->maximumHeight();
    in.captionHeight = scaledCaptionHeight();
    if (in.captionHeight > 0 && in.point.y() < in.captionHeight) {
        for (QWidget *w = m_window->childAt(in.point); w && w != m_window; w = w->parentWidget()) {
            if (m_clickable.contains(w)) {
                in.overClickable = true;
                break;
            }
        }
    }
    return hitTest(in);
}

bool Win32WindowHelper::isMaximized() const
{
    return m_window && (m_window->windowState() & Qt::WindowMaximized);
}

bool Win32WindowHelper::handleNativeMessage(void *, long *)
{
    // X11 sends no frame messages to answer; the window's own events carry
    // everything (see filterWindowEvent).
    return false;
}

void Win32WindowHelper::updateWindowHandle()
{
    const quintptr handle = quintptr(m_window->winId());
    if (handle != 0 && handle != m_handle) {
        m_handle = handle;
        NativeWindowFilter::setHelper(m_window, this);
    }
    QWindow *window = m_window->windowHandle();
    if (window != m_filteredWindow) {
        if (m_filteredWindow)
            m_filteredWindow->removeEventFilter(this);
        m_filteredWindow = window;
        // The window sees every mouse event before any widget does, so the
        // caption strip drags even where a child widget lies under it.
        if (window)
            window->installEventFilter(this);
    }
}

void Win32WindowHelper::setEdgeCursor(int code)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (code) {
    case HTLEFT:
    case HTRIGHT: shape = Qt::SizeHorCursor; break;
    case HTTOP:
    case HTBOTTOM: shape = Qt::SizeVerCursor; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: shape = Qt::SizeFDiagCursor; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: shape = Qt::SizeBDiagCursor; break;
    default:
        if (m_cursorSet) {
            m_window->unsetCursor();
            m_cursorSet = false;
        }
        return;
    }
    m_window->setCursor(shape);
    m_cursorSet = true;
}

// Positions come from the event, in the window's own pixels: the window's
// idea of where it sits on the screen can lag behind the window manager's
// placement, and a global point mapped through it misses the caption.
bool Win32WindowHelper::filterWindowEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->buttons() != Qt::NoButton)
            return false;
        setEdgeCursor(hitTestLocal(mouse->pos()));
        // A window manager can leave the window believing it sits where it
        // was first mapped (seen with openbox and resizable dialogs), and the
        // system move then starts from a wrong point and jumps. The pointer
        // tells where the window really is; asking to be there puts it right.
        QWindow *window = m_window->windowHandle();
        const QPoint origin = (mouse->screenPos() - mouse->localPos()).toPoint();
        if (window && !(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
            && window->position() != origin)
            m_window->move(origin);
        return false;
    }
    case QEvent::MouseButtonPress: {
        if (!isLeftPress(event))
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const int code = hitTestLocal(mouse->pos());
        QWindow *window = m_window->windowHandle();
        if (!window)
            return false;
        if (const Qt::Edges edges = edgesOf(code))
            return requestSystemResize(window, edges);
        if (code == HTCAPTION)
            return requestSystemMove(window);
        return false;
    }
    case QEvent::MouseButtonDblClick: {
        if (!isLeftPress(event))
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (hitTestLocal(mouse->pos()) != HTCAPTION)
            return false;
        // A fixed-size window keeps its size, and so does one that names its
        // buttons without a maximize button.
        const Qt::WindowFlags flags = m_window->windowFlags();
        const Qt::WindowFlags buttons =
            Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
        const bool canMaximize = !(flags & buttons) || (flags & Qt::WindowMaximizeButtonHint);
        if (!canMaximize || m_window->minimumSize() == m_window->maximumSize())
            return false;
        if (isMaximized())
            m_window->showNormal();
        else
            m_window->showMaximized();
        return true;
    }
    default:
        return false;
    }
}

bool Win32WindowHelper::requestSystemMove(QWindow *window)
{
    return window->startSystemMove();
}

bool Win32WindowHelper::requestSystemResize(QWindow *window, Qt::Edges edges)
{
    return window->startSystemResize(edges);
}

bool Win32WindowHelper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::WinIdChange:
            updateWindowHandle();
            break;
        case QEvent::ScreenChangeInternal:
            m_screen = m_window->screen();
            break;
        default:
            break;
        }
    } else if (watched == m_filteredWindow && filterWindowEvent(event)) {
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// --- NativeWindowFilter ------------------------------------------------------------

NativeWindowFilter *NativeWindowFilter::s_instance = nullptr;
QHash<quintptr, Win32WindowHelper *> NativeWindowFilter::s_byHandle;
QHash<Win32WindowHelper *, quintptr> NativeWindowFilter::s_handleOfHelper;
QHash<QWidget *, quintptr> NativeWindowFilter::s_handleOfWindow;

void NativeWindowFilter::setHelper(QWidget *window, Win32WindowHelper *helper)
{
    Q_CHECK_PTR(window);
    if (!s_instance && QCoreApplication::instance()) {
        s_instance = new NativeWindowFilter;
        QCoreApplication::instance()->installNativeEventFilter(s_instance);
    }
    if (helper) {
        const quintptr handle = quintptr(window->winId());
        const quintptr old = s_handleOfHelper.value(helper, 0);
        if (handle == old)
            return;
        s_byHandle.insert(handle, helper);
        s_byHandle.remove(old);
        s_handleOfHelper.insert(helper, handle);
        s_handleOfWindow.insert(window, handle);
        return;
    }
    const quintptr handle = s_handleOfWindow.take(window);
    if (Win32WindowHelper *owner = s_byHandle.take(handle))
        s_handleOfHelper.remove(owner);
    for (auto it = s_handleOfHelper.begin(); it != s_handleOfHelper.end();) {
        if (it.key()->window() == window)
            it = s_handleOfHelper.erase(it);
        else
            ++it;
    }
}

bool NativeWindowFilter::nativeEventFilter(const QByteArray &, void *, long *)
{
    // The frame messages this filter answered elsewhere do not exist under
    // X11; every event takes its normal way.
    return false;
}

#include "moc_Win32WindowHelper.cpp"
