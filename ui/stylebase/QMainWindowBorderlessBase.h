#pragma once

#include <QPixmap>
#include <QWidget>

class QAbstractButton;
class QVBoxLayout;
class Win32WindowHelper;

// The outer window both programs put their main window in: no system frame,
// a title bar of the program's own making, and the window system's own
// moving, resizing, snapping and caption double-click through native hit
// testing (Win32WindowHelper). F11 and Escape switch full screen; the title
// bar follows the main widget's title; the window buttons follow the window
// state; a close request goes to the main widget first.
class QMainWindowBorderlessBase : public QWidget
{
    Q_OBJECT

public:
    ~QMainWindowBorderlessBase() override;

    // Takes the widget below the title bar and watches its keys and title.
    void setMainWidget(QWidget *widget);
    QWidget *mainWidget() const { return m_mainWidget; }
    Win32WindowHelper *windowHelper() const { return m_helper; }
    int titleBarHeight() const { return m_titleBarHeight; }

    // A frame's smallest size and its first place, 100, 100, 1024 x 768,
    // on a screen with room `available`: as asked where that fits, else
    // within the screen. A small screen of high density has fewer pixels
    // than its own count (1024 x 768 at 100 dpi is 983 x 737), and a frame
    // larger than its screen hides its own buttons. An empty `available` is
    // no screen at all.
    static QSize minimumOnScreen(const QSize &wanted, const QRect &available);
    static QRect firstStartGeometry(const QRect &available);

    // What F11 and Escape (while full screen) do.
    virtual void enterFullScreen();
    virtual void leaveFullScreen();

public slots:
    void onMaximizeButtonClicked();
    void onMinimizeButtonClicked();
    void onCloseButtonClicked();

protected:
    // captionHeight is the helper's, before scaling; titleBarHeight the
    // bar's own, in pixels.
    QMainWindowBorderlessBase(int captionHeight, int titleBarHeight, QWidget *parent);

    // The program's title bar goes on top; its window buttons and pictures
    // change with the window state.
    void setTitleBar(QWidget *bar, QAbstractButton *minimize, QAbstractButton *maximize, QAbstractButton *close,
                     const QPixmap &maximizePicture, const QPixmap &restorePicture);
    // Replaces the helper, which the frame owns.
    void replaceWindowHelper(Win32WindowHelper *helper);

    // The main widget's title as a framed window would show it.
    virtual void showTitle(const QString &title) = 0;
    // Whether the main widget lets the program end; it may ask first.
    virtual bool mainWidgetAllowsClose() = 0;
    // The window buttons' tool tips in the program's language.
    virtual QString buttonTip(const char *text) const = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    Win32WindowHelper *m_helper = nullptr;
    int m_titleBarHeight;
    QVBoxLayout *m_layout;
    QWidget *m_mainWidget = nullptr;
    QAbstractButton *m_minimizeButton = nullptr;
    QAbstractButton *m_maximizeButton = nullptr;
    QAbstractButton *m_closeButton = nullptr;
    QPixmap m_maximizePicture;
    QPixmap m_restorePicture;
};
