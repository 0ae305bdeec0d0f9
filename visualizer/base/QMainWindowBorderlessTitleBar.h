#pragma once

#include <QLabel>
#include <QPixmap>

class QElideLabel;
class QHBoxLayout;
class QMainWindowBorderless;
class QMenuBar;
class QToolButton;

// The application's icon at the left end of the frame's title bar.
class QWidgetAppIcon : public QLabel
{
    Q_OBJECT
public:
    explicit QWidgetAppIcon(QWidget *parent = nullptr);

signals:
    void mouseEntered();
    void pressed();

public slots:
    void onFrameChanged(int frame);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;

private:
    QPixmap m_pixmap;
};

// The frame's own title bar: icon, the main window's menus, the program's
// and the project's names and the three window buttons.
class QMainWindowBorderlessTitleBar : public QWidget
{
    Q_OBJECT
public:
    explicit QMainWindowBorderlessTitleBar(QMainWindowBorderless *frame);

    QToolButton *minimizeButton() const { return m_minimizeButton; }
    QToolButton *maximizeButton() const { return m_maximizeButton; }
    QToolButton *closeButton() const { return m_closeButton; }
    QWidgetAppIcon *appIcon() const { return m_appIcon; }
    QMenuBar *menuBar() const { return m_menuBar; }
    QLabel *applicationName() const { return m_applicationName; }
    QElideLabel *projectName() const { return m_projectName; }
    const QPixmap &restorePixmap() const { return m_restorePixmap; }
    const QPixmap &maximizePixmap() const { return m_maximizePixmap; }

    // The translation library's text, or the text itself without it.
    static QString translated(const char *text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QToolButton *m_minimizeButton;
    QToolButton *m_maximizeButton;
    QToolButton *m_closeButton;
    QPixmap m_restorePixmap;
    QPixmap m_maximizePixmap;
    QHBoxLayout *m_leftLayout;
    QHBoxLayout *m_rightLayout;
    QWidgetAppIcon *m_appIcon;
    QMenuBar *m_menuBar;
    QLabel *m_applicationName;
    QElideLabel *m_projectName;
    QMainWindowBorderless *m_frame;
};
