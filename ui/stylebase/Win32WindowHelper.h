#pragma once

#include <QAbstractNativeEventFilter>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>

class QScreen;
class QWidget;
class QWindow;

// Gives a frameless window the behaviour of a framed one: resizing from its
// edges, dragging by its caption strip, maximizing by a caption double-click.
// The window system does the moving and resizing (startSystemMove and
// startSystemResize), so snapping and the window manager's rules still apply.
class Win32WindowHelper : public QObject
{
    Q_OBJECT

public:
    // The codes keep the values the window frame has always used for them.
    enum HitCode {
        HTCLIENT = 1,
        HTCAPTION = 2,
        HTLEFT = 10,
        HTRIGHT = 11,
        HTTOP = 12,
        HTTOPLEFT = 13,
        HTTOPRIGHT = 14,
        HTBOTTOM = 15,
        HTBOTTOMLEFT = 16,
        HTBOTTOMRIGHT = 17,
    };

    // Width of the grip along every edge, in logical pixels.
    static constexpr int kResizeBorder = 6;

    // What the hit test needs to know of a window, all in logical pixels
    // of the window.
    struct HitInput
    {
        QSize size;
        QPoint point;
        bool fullScreen = false;
        bool resizableWidth = true;
        bool resizableHeight = true;
        int captionHeight = 0; // already scaled
        bool overClickable = false;
    };
    static int hitTest(const HitInput &input);
    // The window edges a resize code grabs; none for any other code.
    static Qt::Edges edgesOf(int code);

    // captionHeight is before scaling: 30 for dialogs, 40 for the main frame.
    Win32WindowHelper(QWidget *window, int captionHeight);
    ~Win32WindowHelper() override;

    void addClickableWidget(QWidget *widget);
    // The code for a point given in global logical coordinates.
    int hitTest(int x, int y) const;
    // The same for a point in the window's own coordinates.
    int hitTestLocal(const QPoint &point) const;
    bool isMaximized() const;
    // Frame messages of another window system; there are none here.
    bool handleNativeMessage(void *message, long *result);

    QWidget *window() const { return m_window; }
    int captionHeight() const { return m_captionHeight; }

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    // The requests to the window system, apart so that a test can see them
    // where no window manager would answer.
    virtual bool requestSystemMove(QWindow *window);
    virtual bool requestSystemResize(QWindow *window, Qt::Edges edges);

private:
    void updateWindowHandle();
    bool filterWindowEvent(QEvent *event);
    int scaledCaptionHeight() const;
    void setEdgeCursor(int code);

    QWidget *m_window;
    quintptr m_handle = 0;
    QSet<QWidget *> m_clickable;
    QScreen *m_screen = nullptr;
    int m_captionHeight;
    QPointer<QWindow> m_filteredWindow;
    bool m_cursorSet = false;
};

// Keeps which helper answers for which native window. The frame messages
// it once routed have no counterpart under X11, where the window manager
// asks nothing of the client: the tables stay so that a window's helper can
// still be found by its handle.
class NativeWindowFilter : public QAbstractNativeEventFilter
{
public:
    static void setHelper(QWidget *window, Win32WindowHelper *helper);

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

private:
    static NativeWindowFilter *s_instance;
    static QHash<quintptr, Win32WindowHelper *> s_byHandle;
    static QHash<Win32WindowHelper *, quintptr> s_handleOfHelper;
    static QHash<QWidget *, quintptr> s_handleOfWindow;
};
